#pragma once

#include "JournalRecord.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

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
    // The user stopped the run; it is rolled back like a failure.
    bool cancelled = false;
    // Rows git left out because their changes were already there ("abc1234 Subject").
    QStringList droppedAsEmpty;
    // Where the finished history differs from the plan; a success with any is not plain.
    QStringList differences;
    // The branch the run rewrote, as git's head-name ("refs/heads/x" or "detached HEAD").
    QString headName;
    // The commit the finished history ends at, as read to check it; "" when not known.
    QString newHead;
    // With rebase.updateRefs: the other branches the run moves, full ref name → commit before.
    QMap<QString, QString> movingRefs;
    // The run took the in-memory path rather than `git rebase -i`.
    bool inMemory = false;
    // The journal's record of a success, when the run made the backup and moved every ref
    // itself; otherwise the journal reads the refs back.
    std::optional<KnownRecord> record;

    bool operator==(const RebaseOutcome&) const = default;
};
