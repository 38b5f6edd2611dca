#pragma once

#include <QString>
#include <QStringList>

// What applying a plan, or one step after a conflict, ended in.
struct RebaseOutcome {
    enum class Kind { Success, Failed, Conflicted };

    Kind kind = Kind::Success;
    QStringList conflictedFiles; // repository-relative, never empty when Conflicted
    QString log;
    QString backupRef;
    // Failed after changing the branch or working tree: the caller puts them back from the
    // backup ref. False when git refused to start, so that nothing of the user's is reset.
    bool needsRestore = false;

    bool operator==(const RebaseOutcome&) const = default;
};
