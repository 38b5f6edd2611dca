#pragma once

#include "GitRunner.h"
#include "PlanItem.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// One rewrite Tavrick made: the backup taken before it and what the branch became.
struct JournalEntry {
    QString backupRef;    // refs/tavrick-backup/<UTC time>
    QString backupCommit; // what the branch pointed to before the rewrite
    QDateTime when;       // UTC, from the ref's name; invalid for a name Tavrick did not make
    QString branch;       // short name; empty when unknown (a backup without a journal note)
    QString summary;      // e.g. "reordered 3, reworded 1"
    QString afterCommit;  // what the branch pointed to after the rewrite; empty when unknown

    bool operator==(const JournalEntry&) const = default;
};

// The journal of rewrites is kept in git itself, so it survives restarts and needs no file:
// each backup ref's reflog message holds the branch and the plan's summary, and a companion
// ref under refs/tavrick-journal/ (same name) holds the commit the branch pointed to after the
// rewrite (git writes no reflog entry for an update that leaves a ref where it is, so the
// backup's own reflog cannot carry it).
namespace RewriteJournal {
inline constexpr auto backupNamespace = "refs/tavrick-backup/";
inline constexpr auto afterNamespace = "refs/tavrick-journal/";

// The reflog message a backup ref is created with.
QString backupNote(const QString& branch, const QString& summary);
// "reordered 3, reworded 1, split 1 into 3, dropped 2", or "no changes".
QString planSummary(const QStringList& originalOrder, const QList<PlanItem>& plan);

// Saves `commit` under a new backup ref named by the UTC time, never moving an existing one
// (a second backup within a second gets "-2", …); `note` becomes its reflog message.
QString createBackup(const GitRunner& git, const QString& commit, const QString& note);

// Newest first.
QList<JournalEntry> entries(const GitRunner& git);
// Remembers where the branch ended up after the rewrite that `backupRef` was taken for.
void recordAfter(const GitRunner& git, const QString& backupRef, const QString& commit);
// The same, started to run beside other work; a failure shows in its exit status.
GitRunner::Pending startRecordingAfter(const GitRunner& git, const QString& backupRef,
                                       const QString& commit);
// The newest entry of `branch` whose rewrite left the branch where it still is, if any.
std::optional<JournalEntry> undoableEntry(const GitRunner& git, const QString& branch);

// Moves the entry's branch back to its backup, after saving where the branch is now as a
// backup of its own (so a restore can be undone too). Refuses, with a reason the user can act
// on, over uncommitted changes, while another git operation runs, when the branch is checked
// out in another worktree or is gone, or for a backup of a detached HEAD. Returns the new
// backup ref.
QString restore(const GitRunner& git, const JournalEntry& entry);

// Deletes the backup ref and its companion, but only while the backup still points where the
// entry says.
void remove(const GitRunner& git, const JournalEntry& entry);
// Deletes entries older than `days` (measured from `now`), never the newest of a branch.
// Returns how many went.
int prune(const GitRunner& git, int days, const QDateTime& now);
} // namespace RewriteJournal
