#pragma once

#include "GitRunner.h"
#include "JournalRecord.h"
#include "PlanItem.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// One rewrite Tavrick made: the backup taken before it and what the branch became.
struct JournalEntry {
    QString backupRef;         // refs/tavrick-backup/<UTC time>
    QString backupCommit;      // what the branch pointed to before the rewrite
    QDateTime when;            // UTC, from the ref's name; invalid for a name Tavrick did not make
    QString branch;            // short name; empty when detached or unknown (a note gc expired)
    QString summary;           // e.g. "reordered 3, reworded 1"
    QString afterCommit;       // what the branch pointed to after the rewrite; empty when unknown
    QList<MovedRef> movedRefs; // the other branches the rewrite moved (rebase.updateRefs)
    // Where the branch pointed when the journal was read: a restore moves it only from there.
    QString branchTip;
    QString record;  // what the companion ref points at; empty when there is none
    QString problem; // why the entry cannot be restored (its backup is broken); empty if it can

    bool operator==(const JournalEntry&) const = default;
};

// The journal of rewrites is kept in git itself, so it survives restarts and needs no file.
// Each backup ref has a companion ref of the same name under refs/tavrick-journal/ pointing at
// a JournalRecord commit, which keeps the entry's facts out of reach of gc. Entries written
// before records existed keep working: their branch and summary are the backup's reflog
// message, and their companion ref points straight at the after-commit.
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

// Newest first. Each entry is read on its own: one whose backup is broken says so in its
// `problem` and leaves the others whole.
QList<JournalEntry> entries(const GitRunner& git);
// Records the rewrite that `backupRef` was taken for: its branch and summary (from the backup's
// note), where the branch ended up (`commit`), and which of `moving` (full ref name → where it
// was before the rewrite) the rewrite moved, and where to.
void recordAfter(const GitRunner& git, const QString& backupRef, const QString& commit,
                 const QMap<QString, QString>& moving = {});
// The same record from facts the rewrite made sure of itself: the backup holds `before`, and
// `record` says where the branch and the ones moved along ended. Nothing is read back.
void writeRecord(const GitRunner& git, const QString& backupRef, const QString& before,
                 const JournalRecord& record);
// The newest entry of `branch` in `entries` (as entries() lists them) whose rewrite left the
// branch where it still is, if any.
std::optional<JournalEntry> undoableEntry(const QList<JournalEntry>& entries,
                                          const QString& branch);

// Moves the entry's branch back to its backup, and the branches the rewrite moved along back
// to where they were, in one transaction; saves where the branch was as a backup of its own
// (so a restore can be undone too). Each ref moves only from where the entry saw it (the
// branch from `branchTip`, the others from where the rewrite left them), so nothing made since
// is lost. Refuses, with a reason the user can act on and changing nothing, over uncommitted
// changes or an untracked or ignored file the backup would overwrite, while another git
// operation runs, when a branch moved on, is gone, is checked out in another worktree or is
// being rebased in one, or for a backup of a detached HEAD. Returns the new backup ref.
QString restore(const GitRunner& git, const JournalEntry& entry);

// Deletes the backup ref and its companion, but only while the backup still points where the
// entry says.
void remove(const GitRunner& git, const JournalEntry& entry);
// Deletes entries older than `days` (measured from `now`), never the newest of a branch and
// never one whose branch is unknown. Returns how many went.
int prune(const GitRunner& git, int days, const QDateTime& now);
} // namespace RewriteJournal
