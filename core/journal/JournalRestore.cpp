/*
 * Moves a branch back to a journal backup. Each precondition is checked first: entry problems,
 * other git operations, refs in use, and, when the branch is checked out here, local changes and
 * files in the way. It then saves the branch's current tip as a new backup and writes that
 * restore's own journal record. Only after both exist are all refs moved in one update-ref
 * transaction, each from the value the entry saw. The working tree is updated last, and a failure
 * there moves the refs back and drops the saved backup.
 */
#include "BranchesInUse.h"
#include "EngineError.h"
#include "JournalRefs.h"
#include "RebaseEngine.h"
#include "RewriteJournal.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

using namespace JournalRefs;

namespace {
// One ref a restore moves, only from where it is expected to be.
struct Move {
    QString ref;
    QString from;
    QString to;
};

// update-ref's start/prepare/commit protocol applies every command or none; `message` goes into
// the reflog.
GitRunner::Result runTransaction(const GitRunner& git, const QString& message,
                                 const QStringList& commands) {
    return git.runImpl(
        {QStringLiteral("update-ref"), QStringLiteral("-m"), message, QStringLiteral("--stdin")},
        {},
        QStringLiteral("start\n") + commands.join(QLatin1Char('\n')) +
            QStringLiteral("\nprepare\ncommit\n"));
}

// Why the transaction moving `moves` failed: the first ref that is not where it was expected.
QString whyNotMoved(const GitRunner& git, const QList<Move>& moves, const QString& gitError) {
    // Reads all moved refs at once. A missing ref, or one not at its expected value, is reported
    // with 7-character abbreviations. When every ref matches, git's own error is passed on.
    QStringList refs;
    for (const Move& move : moves)
        refs.append(move.ref);
    const QHash<QString, QString> values = refValues(git, refs);
    for (const Move& move : moves) {
        const QString now = values.value(move.ref);
        if (now.isEmpty())
            return QStringLiteral("The branch %1 no longer exists. Nothing was changed.")
                .arg(branchOf(move.ref));
        if (now != move.from)
            return QStringLiteral("The branch %1 has moved on since (it is at %2 now, not at %3). "
                                  "Nothing was changed; reload to see it.")
                .arg(branchOf(move.ref), now.left(7), move.from.left(7));
    }
    return QStringLiteral("restore: ") + gitError;
}

// The first path the backup's tree would write over that git does not track now. read-tree
// refuses to overwrite an untracked file but counts an ignored one as expendable; both are the
// user's.
QString fileInTheWay(const GitRunner& git, const QString& topLevel, const QString& from,
                     const QString& to) {
    // With -z, name-status gives status and path as alternating fields. The trailing empty field
    // after the last NUL is never used as a status by the loop's bound.
    const QStringList fields =
        git.runImpl({QStringLiteral("diff-tree"), QStringLiteral("-r"), QStringLiteral("-z"),
                     QStringLiteral("--name-status"), QStringLiteral("--no-renames"), from, to})
            .standardOutput.split(QChar(0));
    QSet<QString> added;
    QSet<QString> removed;
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2)
        (fields[i] == QLatin1String("D") ? removed : added).insert(fields[i + 1]);
    // An existing folder is no obstacle when tracked files below it are being removed.
    const auto tracksBelow = [&removed](const QString& folder) {
        return std::any_of(removed.cbegin(), removed.cend(), [&](const QString& path) {
            return path.startsWith(folder + QLatin1Char('/'));
        });
    };
    const QDir top(topLevel);
    for (const QString& path : added) {
        const QFileInfo info(top.filePath(path));
        const bool folder = info.isDir() && !info.isSymLink();
        if ((info.exists() || info.isSymLink()) && !(folder && tracksBelow(path)))
            return path;
        // A file where the backup needs a folder is overwritten just the same.
        for (qsizetype slash = path.indexOf(QLatin1Char('/')); slash > 0;
             slash = path.indexOf(QLatin1Char('/'), slash + 1)) {
            const QString leading = path.left(slash);
            const QFileInfo above(top.filePath(leading));
            if ((above.isSymLink() || (above.exists() && !above.isDir())) &&
                !removed.contains(leading))
                return leading;
        }
    }
    return {};
}

} // namespace

QString RewriteJournal::restore(const GitRunner& git, const JournalEntry& entry) {
    // The checks run in this order, and nothing is written until all of them pass.
    if (!entry.problem.isEmpty())
        throw EngineError::gitFailed(entry.problem);
    if (entry.branch.isEmpty())
        throw EngineError::gitFailed(
            QStringLiteral("This backup does not say which branch it was taken from. Restore it "
                           "with git: git branch -f <branch> %1")
                .arg(entry.backupRef));
    if (const std::optional<QString> operation = RebaseEngine(git).operationInProgress())
        throw EngineError::gitFailed(
            QStringLiteral("Another git operation is in progress in this repository (%1). "
                           "Finish or abort it with git first.")
                .arg(*operation));
    if (entry.branchTip.isEmpty())
        throw EngineError::gitFailed(
            QStringLiteral("The branch %1 no longer exists.").arg(entry.branch));
    if (entry.branchTip == entry.backupCommit)
        throw EngineError::gitFailed(
            QStringLiteral("The branch %1 is already at this backup.").arg(entry.branch));

    // Every ref moves only from where the entry saw it: the branch from where the list found
    // it, the branches the rewrite moved along from where the rewrite left them.
    const QString branchRef = QStringLiteral("refs/heads/") + entry.branch;
    // The branch goes from its current tip to the backup; branches moved along go from where the
    // rewrite left them back to where it found them.
    QList<Move> moves{{branchRef, entry.branchTip, entry.backupCommit}};
    for (const MovedRef& moved : entry.movedRefs)
        moves.append({moved.ref, moved.after, moved.before});

    // A rebase in any worktree blocks every move. The branch itself may be checked out only here.
    // A branch moved along blocks when it is checked out anywhere, this worktree included.
    const BranchesInUse uses = BranchesInUse::read(git);
    bool here = false;
    for (const Move& move : moves) {
        const auto use = uses.byRef.constFind(move.ref);
        if (use == uses.byRef.cend())
            continue;
        if (use->rebasing)
            throw EngineError::gitFailed(
                QStringLiteral("The branch %1 is being rebased in the worktree %2. Finish or "
                               "abort that rebase first.")
                    .arg(branchOf(move.ref), use->worktree));
        if (move.ref == branchRef && use->current) {
            here = true;
        } else if (move.ref == branchRef) {
            throw EngineError::gitFailed(
                QStringLiteral("The branch %1 is checked out in another worktree (%2). Restore "
                               "it there.")
                    .arg(entry.branch, use->worktree));
        } else {
            throw EngineError::gitFailed(
                QStringLiteral("The branch %1, which this rewrite moved too, is checked out in "
                               "%2. Switch that worktree to another branch first.")
                    .arg(branchOf(move.ref), use->worktree));
        }
    }
    if (here) {
        const GitRunner::Result status = git.runImpl(
            {QStringLiteral("status"), QStringLiteral("--porcelain=v1"), QStringLiteral("-z"),
             QStringLiteral("--untracked-files=no"), QStringLiteral("--ignore-submodules=none")});
        // Untracked files are left to fileInTheWay; submodule changes count. A failing status also
        // blocks.
        if (status.exitCode != 0 || !status.standardOutput.isEmpty())
            throw EngineError::gitFailed(
                QStringLiteral("The working tree has uncommitted changes. Commit or stash them "
                               "first; restoring would overwrite them."));
        const QString inTheWay =
            fileInTheWay(git, uses.topLevel, entry.branchTip, entry.backupCommit);
        if (!inTheWay.isEmpty())
            throw EngineError::gitFailed(
                QStringLiteral("Restoring would overwrite %1, which git does not track now (an "
                               "untracked or ignored file). Move it away first.")
                    .arg(inTheWay));
    }

    // The restore is itself an entry, with the moved branches the other way round, so it can
    // be undone in turn.
    JournalRecord record;
    record.branch = entry.branch;
    record.summary = QStringLiteral("restored %1").arg(stampOf(entry.backupRef));
    record.after = entry.backupCommit;
    for (const MovedRef& moved : entry.movedRefs)
        record.moved.append({moved.ref, moved.after, moved.before});
    // Saves the branch's current tip as a new backup; `saved` is that ref's name. dropSaved
    // deletes it only while it still points at that tip.
    const QString saved =
        createBackup(git, entry.branchTip, backupNote(entry.branch, record.summary));
    const auto dropSaved = [&] {
        git.runImpl({QStringLiteral("update-ref"), QStringLiteral("-d"), saved, entry.branchTip});
    };
    QString written;
    try {
        // Its parents are the current tip and the backup commit, so gc keeps both.
        written = record.write(git, entry.branchTip);
    } catch (const TavrickError&) {
        dropSaved();
        throw;
    }

    QStringList forward;
    QStringList back;
    for (const Move& move : moves) {
        // update-ref takes the new value before the expected old one. back swaps the two, so it
        // undoes forward only if nothing has moved in between.
        forward << QStringLiteral("update %1 %2 %3").arg(move.ref, move.to, move.from);
        back << QStringLiteral("update %1 %2 %3").arg(move.ref, move.from, move.to);
    }
    forward << QStringLiteral("update %1 %2").arg(afterRefOf(saved), written);
    // The companion ref is created in the same transaction as the moves and deleted with its
    // expected value on the way back.
    back << QStringLiteral("delete %1 %2").arg(afterRefOf(saved), written);
    const QString message = QStringLiteral("Tavrick: restore ") + entry.backupRef;
    // The transaction failing means no ref moved, so only the saved backup has to go.
    const GitRunner::Result moved = runTransaction(git, message, forward);
    if (moved.exitCode != 0) {
        dropSaved();
        throw EngineError::gitFailed(whyNotMoved(git, moves, moved.standardError.trimmed()));
    }
    // The refs have already moved here, so a failing read-tree replays `back` before dropping the
    // saved backup.
    if (here) {
        // A two-tree read refuses to overwrite untracked files instead of clobbering them.
        const GitRunner::Result checkedOut =
            git.runImpl({QStringLiteral("read-tree"), QStringLiteral("-m"), QStringLiteral("-u"),
                         entry.branchTip, entry.backupCommit});
        if (checkedOut.exitCode != 0) {
            runTransaction(git, message, back);
            dropSaved();
            throw EngineError::gitFailed(QStringLiteral("restore: ") +
                                         checkedOut.standardError.trimmed());
        }
    }
    // The name of the backup that holds the state before the restore, which can itself be
    // restored.
    return saved;
}
