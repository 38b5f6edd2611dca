/*
 * Shows the rewrite journal of one repository and branch as a list model, and runs reloads,
 * restores and deletions on a background pool. Every job goes through run. run counts busy and
 * writing jobs and, after the job's work, always reads the journal and the undoable entry again,
 * so each reply is a full snapshot. A reply is applied through take when it comes from the newest
 * job, moved a branch, or carries a message. A restore is refused with a message while m_locked is
 * set or another write runs.
 */
#include "RewriteJournalModel.h"

#include "LatestRequest.h"
#include "Preferences.h"

#include <QFutureWatcher>
#include <QLocale>
#include <QtConcurrent/QtConcurrentRun>

namespace {
QString shortHash(const QString& hash) {
    // The first seven characters; a shorter or empty hash comes back whole.
    return hash.left(7);
}

QStringList movedBranches(const JournalEntry& entry) {
    QStringList names;
    for (const MovedRef& moved : entry.movedRefs)
        names.append(moved.ref.mid(QStringLiteral("refs/heads/").size()));
    return names;
}

} // namespace

RewriteJournalModel::RewriteJournalModel(QObject* parent)
    : QAbstractListModel(parent) {}

int RewriteJournalModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant RewriteJournalModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const JournalEntry& entry = m_entries[index.row()];
    switch (role) {
    case BackupRefRole:
        return entry.backupRef;
    case BackupCommitRole:
        return shortHash(entry.backupCommit);
    case WhenRole:
        // An invalid time gives an empty text; otherwise it is local time in the locale's short
        // format.
        return entry.when.isValid()
                   ? QLocale().toString(entry.when.toLocalTime(), QLocale::ShortFormat)
                   : QString();
    case BranchRole:
        return entry.branch;
    case SummaryRole:
        return entry.summary;
    case AfterCommitRole:
        return shortHash(entry.afterCommit);
    case UndoableRole:
        // True only for the row whose backup ref matches the undoable entry.
        return m_undoable && m_undoable->backupRef == entry.backupRef;
    case MovedBranchesRole:
        return movedBranches(entry).join(QStringLiteral(", "));
    case ProblemRole:
        return entry.problem;
    case UnfinishedRole:
        // Only a finished rewrite records where the branch ended up.
        return entry.problem.isEmpty() && entry.afterCommit.isEmpty();
    default:
        return {};
    }
}

QHash<int, QByteArray> RewriteJournalModel::roleNames() const {
    return {{BackupRefRole, "backupRef"}, {BackupCommitRole, "backupCommit"},
            {WhenRole, "whenText"},       {BranchRole, "branchName"},
            {SummaryRole, "summary"},     {AfterCommitRole, "afterCommit"},
            {UndoableRole, "isUndoable"}, {MovedBranchesRole, "movedBranches"},
            {ProblemRole, "problem"},     {UnfinishedRole, "isUnfinished"}};
}

void RewriteJournalModel::setRepository(const QString& path, const QString& branch) {
    m_repoPath = path;
    m_branch = branch;
    refresh();
}

void RewriteJournalModel::refresh() {
    if (m_repoPath.isEmpty())
        return;
    // Old backups are pruned once per repository and run of the app, never while reading.
    const int keepDays = m_pruned ? 0 : Preferences::shared().keepBackupsDays();
    m_pruned = true;
    run(
        [keepDays](const GitRunner& git) {
            if (keepDays > 0)
                RewriteJournal::prune(git, keepDays, QDateTime::currentDateTimeUtc());
            // An empty snapshot, because run fills in entries and undoable after the work.
            return Snapshot{};
        },
        false);
}

void RewriteJournalModel::restore(int row) {
    if (row >= 0 && row < count())
        restoreEntry(m_entries[row]);
}

void RewriteJournalModel::undoLast() {
    if (m_undoable)
        restoreEntry(*m_undoable);
}

void RewriteJournalModel::restoreEntry(const JournalEntry& entry) {
    if (m_locked || isWriting()) {
        setMessage(tr("Finish the rewrite in progress first."), true);
        return;
    }
    setMessage({});
    run(
        [entry](const GitRunner& git) {
            Snapshot snapshot;
            try {
                const QString saved = RewriteJournal::restore(git, entry);
                // Set only after restore returns, so branchRestored is emitted only for a restore
                // that went through.
                snapshot.moved = true;
                const QStringList along = movedBranches(entry);
                // Example: branch main with topic moved along gives "main is back at abc1234, and
                // topic with it. Where it was is saved as" followed by the saved name.
                snapshot.message =
                    tr("%1 is back at %2%3. Where it was is saved as %4.")
                        .arg(entry.branch, shortHash(entry.backupCommit),
                             along.isEmpty()
                                 ? QString()
                                 : tr(", and %1 with it").arg(along.join(QStringLiteral(", "))),
                             saved);
            } catch (const TavrickError& error) {
                snapshot.message = tr("Not restored: ") + error.description();
                snapshot.refused = true;
            }
            return snapshot;
        },
        true);
}

void RewriteJournalModel::remove(int row) {
    // While a write runs this returns silently, unlike restore, which says why.
    if (row < 0 || row >= count() || isWriting())
        return;
    // Copied, because the model may reset before the job runs.
    const JournalEntry entry = m_entries[row];
    run(
        [entry](const GitRunner& git) {
            Snapshot snapshot;
            try {
                RewriteJournal::remove(git, entry);
                snapshot.message = tr("Deleted %1.").arg(entry.backupRef);
            } catch (const TavrickError& error) {
                snapshot.message = tr("Not deleted: ") + error.description();
                snapshot.refused = true;
            }
            return snapshot;
        },
        true);
}

void RewriteJournalModel::clearMessage() {
    setMessage({});
}

void RewriteJournalModel::run(Work work, bool writes) {
    // Each job gets the next generation number. Only the newest one's snapshot is taken without a
    // message or a move.
    const quint64 generation = ++m_generation;
    m_writing += writes ? 1 : 0;
    ++m_busy;
    // isBusyChanged fires only on the steps from 0 to 1 and from 1 to 0 jobs.
    if (m_busy == 1)
        emit isBusyChanged();
    auto* watcher = new QFutureWatcher<Snapshot>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, writes] {
        watcher->deleteLater();
        const Snapshot snapshot = watcher->result();
        // An overtaken refresh is dropped; what a restore or delete says is always shown.
        if (generation == m_generation || snapshot.moved || !snapshot.message.isEmpty())
            take(snapshot);
        m_writing -= writes ? 1 : 0;
        if (snapshot.moved)
            emit branchRestored();
        if (--m_busy == 0) {
            emit isBusyChanged();
            emit settled();
        }
    });
    // Copied now, so a setRepository before the job ends does not change what this job reads.
    const QString path = m_repoPath;
    const QString branch = m_branch;
    watcher->setFuture(QtConcurrent::run(backgroundPool(), [path, branch, work] {
        const GitRunner git(path);
        // Whatever the work did, the journal is read again after it.
        Snapshot snapshot = work(git);
        snapshot.entries = RewriteJournal::entries(git);
        snapshot.undoable = RewriteJournal::undoableEntry(snapshot.entries, branch);
        return snapshot;
    }));
}

void RewriteJournalModel::take(const Snapshot& snapshot) {
    beginResetModel();
    m_entries = snapshot.entries;
    m_undoable = snapshot.undoable;
    m_loaded = true;
    endResetModel();
    // count and undoable are signalled on every take, whether they changed or not.
    emit countChanged();
    emit undoableChanged();
    // An empty message leaves the current one, so a plain refresh does not clear what a restore
    // said.
    if (!snapshot.message.isEmpty())
        setMessage(snapshot.message, snapshot.refused);
}

void RewriteJournalModel::setMessage(const QString& message, bool refusal) {
    if (m_message == message && m_messageIsRefusal == refusal)
        return;
    m_message = message;
    m_messageIsRefusal = refusal;
    emit messageChanged();
}
