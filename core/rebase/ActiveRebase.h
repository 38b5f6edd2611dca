#pragma once

#include "GitRunner.h"
#include "RebaseLock.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

// What a running rebase must keep until it ends, even across a conflict the user resolves:
// the environment of its git steps, the backup ref, its temporary files, its log and what the
// finished history is checked against. Shared (by pointer) between the engine and the session
// that waits on a conflict.
struct ActiveRebase {
    QMap<QString, QString> env;
    QString backupRef;
    // Our mark in git's rebase folder (RebaseMark): the rebase in progress is this run only
    // while it carries exactly this.
    QByteArray mark;
    // This process's claim on the repository's rebase, held until the run and its stop end.
    std::shared_ptr<RebaseLock> lock;
    QString folder; // private (0700); holds every file below
    // The branch the run rewrites, as git's head-name: "refs/heads/x" or "detached HEAD".
    QString headName;
    QString todoFile;
    QString log;
    // The run has stopped for the user (a conflict, or resumed from the repository): what is
    // uncommitted since may be the user's work, which nothing but their Abort may throw away.
    bool handedToUser = false;
    // For a run resumed from the repository: what could not be carried over.
    QString resumeNote;

    QString base;
    QString originalTree; // of the branch tip before the rebase
    // The full message each row's resulting commit must carry, as git reads it back in UTF-8,
    // by the row's hash (reworded rows, and the last row of a squash).
    QMap<QString, QString> expectedMessages;
    // The subjects of the commits each split made, by the split row's hash.
    QMap<QString, QStringList> splitSubjects;
    QStringList droppedAsEmpty; // "abc1234 Subject" of rows git found empty
    QStringList skipped;        // full hashes of the commits the user skipped at a stop
    // With rebase.updateRefs: the other branches the run moves, full ref name → commit before.
    QMap<QString, QString> movingRefs;

    // Removes the temporary files; harmless to call twice.
    void cleanup() const;
};

// One log entry for one git step: "label → exit N", then git's trimmed output and error.
QString format(const GitRunner::Result& result, const QString& label);
