#pragma once

#include "GitRunner.h"

#include <QMap>
#include <QString>

#include <optional>

// What a running rebase must keep until it ends, even across a conflict the user resolves:
// the environment of its git steps, the backup ref, its temporary files and its log.
// Shared (by pointer) between the engine and the session that waits on a conflict.
struct ActiveRebase {
    QMap<QString, QString> env;
    QString backupRef;
    QString todoFile;
    std::optional<QString> rewordDir;
    std::optional<QString> rewordHelper;
    QString log;

    // Removes the temporary files; harmless to call twice.
    void cleanup() const;
};

// One log entry for one git step: "label → exit N", then git's trimmed output and error.
QString format(const GitRunner::Result& result, const QString& label);
