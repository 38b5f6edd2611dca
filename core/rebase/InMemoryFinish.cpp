#include "EngineError.h"
#include "RebaseEngine.h"
#include "RefTransaction.h"
#include "RewriteJournal.h"

#include <future>

namespace {
QString reflogAction() {
    const QString action = qEnvironmentVariable("GIT_REFLOG_ACTION");
    return action.isEmpty() ? QStringLiteral("rebase") : action;
}

// Where a branch moved along ends: at the commit its row became, else where it was.
QString targetOf(const InMemoryReplay::Result& replayed, const QString& ref,
                 const QString& before) {
    return replayed.branchTargets.value(ref.mid(QStringLiteral("refs/heads/").size()), before);
}

// What the journal keeps of a run that moved every ref itself: the values its transactions
// set, so none is read back.
JournalRecord journalRecord(const QString& branch, const QString& summary, const QString& tip,
                            const QMap<QString, QString>& moving,
                            const InMemoryReplay::Result& replayed) {
    JournalRecord record;
    record.branch = branch;
    record.summary = summary;
    record.after = tip;
    for (auto it = moving.cbegin(); it != moving.cend(); ++it) {
        if (const QString target = targetOf(replayed, it.key(), it.value()); target != it.value())
            record.moved.append({it.key(), it.value(), target});
    }
    return record;
}

QString postRewriteList(const QList<QPair<QString, QString>>& pairs) {
    QString list;
    for (const auto& [from, to] : pairs)
        list += from + QLatin1Char(' ') + to + QLatin1Char('\n');
    return list;
}
} // namespace

RebaseRun RebaseEngine::finishInMemory(
    const QList<PlanItem>& plan, const PlanOrigin& origin, const QString& summary,
    const InMemoryReplay::Result& replayed, const QMap<QString, QString>& expectedMessages,
    const QMap<QString, QStringList>& moving, const RepositoryHooks& hooks,
    const WorkingTreeMove::LocalChanges& local, std::shared_ptr<RebaseLock> lock) const {
    const GitRunner top = m_runner.in(layout().topLevel);
    const QString headName = QStringLiteral("refs/heads/") + layout().branch;
    const QString& oldTip = origin.head;
    const QString& newTip = replayed.tip;
    RebaseRun run;
    run.lock = std::move(lock);
    RebaseOutcome& outcome = run.outcome;
    outcome.inMemory = true;
    outcome.headName = headName;
    outcome.droppedAsEmpty = replayed.droppedAsEmpty;
    for (auto it = moving.cbegin(); it != moving.cend(); ++it)
        for (const QString& branch : it.value())
            outcome.movingRefs.insert(QStringLiteral("refs/heads/") + branch, it.key());
    const auto refused = [&](const QString& why) {
        outcome.kind = RebaseOutcome::Kind::Failed;
        outcome.log += QStringLiteral("!! ") + why + QStringLiteral("\n!! Nothing was changed.\n");
        return run;
    };

    outcome.log = QStringLiteral("── Applying in memory onto %1 ──\n").arg(origin.base.left(7)) +
                  replayed.log;
    // The ref transactions' processes start now, so they are ready once the checks and the
    // backup are done.
    const GitRunner git = m_runner.uncancellable();
    RefTransaction branch(
        git, reflogAction() + QStringLiteral(" (finish): %1 onto %2").arg(headName, replayed.base));
    // git moves the other branches with a message of their own, so in a second transaction,
    // prepared before anything moves and committed right after the branch.
    std::optional<RefTransaction> others;
    if (!outcome.movingRefs.isEmpty())
        others.emplace(git, QStringLiteral("rewritten during rebase"));

    // A reorder that ends at the same tree moves no file at all.
    const bool filesMove = replayed.tipTree != layout().headTree;
    if (const QStringList blocking =
            filesMove ? WorkingTreeMove::inTheWay(top, oldTip, newTip, local) : QStringList();
        !blocking.isEmpty())
        return refused(QStringLiteral("Local changes or untracked files would be overwritten: "
                                      "%1. Commit, stash or move them, then apply again.")
                           .arg(blocking.join(QStringLiteral(", "))));
    if (const std::optional<GitRunner::Result> hook =
            hooks.run(QStringLiteral("pre-rebase"), {origin.base});
        hook && hook->exitCode != 0) {
        outcome.log += format(*hook, QStringLiteral("pre-rebase hook"));
        return refused(QStringLiteral("fatal: The pre-rebase hook refused to rebase."));
    }
    // The last moment the user can still stop it: after this, the run goes to its end.
    if (m_runner.cancelFlag() && m_runner.cancelFlag()->load()) {
        outcome.cancelled = true;
        return refused(QStringLiteral("Cancelled."));
    }

    // The backup is made while the transactions lock their refs; it exists before any moves.
    auto backup = std::async(std::launch::async, [&] {
        return RewriteJournal::createBackup(git, oldTip,
                                            RewriteJournal::backupNote(origin.branch, summary));
    });
    const auto withoutBackup = [&](const QString& why) {
        JournalEntry unused;
        unused.backupRef = outcome.backupRef;
        unused.backupCommit = oldTip;
        try {
            RewriteJournal::remove(git, unused);
        } catch (const TavrickError&) {
            // A backup left behind is of a commit that still exists: nothing is lost.
        }
        outcome.backupRef.clear();
        return refused(why);
    };

    // Every ref is locked at its expected value before anything moves; the reflogs say what
    // git's own rebase says.
    if (newTip != oldTip)
        branch.update(headName, newTip, oldTip);
    branch.update(QStringLiteral("ORIG_HEAD"), oldTip);
    for (auto it = outcome.movingRefs.cbegin(); it != outcome.movingRefs.cend(); ++it) {
        const QString target = targetOf(replayed, it.key(), it.value());
        if (target == it.value())
            others->verify(it.key(), it.value());
        else
            others->update(it.key(), target, it.value());
    }
    std::optional<QString> unprepared = branch.prepare();
    if (others && !unprepared)
        unprepared = others->prepare();
    outcome.backupRef = backup.get();
    if (unprepared)
        return withoutBackup(unprepared->trimmed());
    if (filesMove) {
        if (const std::optional<QString> why =
                WorkingTreeMove::move(top.uncancellable(), oldTip, newTip))
            return withoutBackup(QStringLiteral("git could not check out the result: ") + *why);
    }
    if (const std::optional<QString> why = branch.commit()) {
        // The branch is where it was: so must the files be.
        if (filesMove)
            WorkingTreeMove::move(top.uncancellable(), newTip, oldTip);
        return withoutBackup(why->trimmed());
    }
    // git's rebase ends by attaching HEAD to the branch again, which is HEAD's last reflog entry.
    GitRunner::Pending returned =
        git.start({QStringLiteral("symbolic-ref"), QStringLiteral("-m"),
                   reflogAction() + QStringLiteral(" (finish): returning to ") + headName,
                   QStringLiteral("HEAD"), headName});
    const std::optional<QString> othersStayed = others ? others->commit() : std::nullopt;
    if (othersStayed)
        outcome.log += QStringLiteral("!! The other branches did not move: ") + *othersStayed +
                       QLatin1Char('\n');
    else
        outcome.record = KnownRecord{
            oldTip, journalRecord(origin.branch, summary, newTip, outcome.movingRefs, replayed)};

    // git runs post-checkout once per rebase, even when nothing moves.
    if (const std::optional<GitRunner::Result> hook =
            hooks.run(QStringLiteral("post-checkout"), {oldTip, newTip, QStringLiteral("1")}))
        outcome.log += format(*hook, QStringLiteral("post-checkout hook"));
    if (!replayed.rewritten.isEmpty()) {
        if (const std::optional<GitRunner::Result> hook =
                hooks.run(QStringLiteral("post-rewrite"), {QStringLiteral("rebase")},
                          postRewriteList(replayed.rewritten).toLatin1()))
            outcome.log += format(*hook, QStringLiteral("post-rewrite hook"));
    }
    if (const GitRunner::Result result = returned.wait(); result.exitCode != 0)
        outcome.log += format(result, QStringLiteral("symbolic-ref HEAD"));
    outcome.log += QStringLiteral("Successfully rebased and updated %1.\n").arg(headName);

    // The history is checked against the plan as the replay wrote it: git confirmed every
    // commit object's name, and the transaction that the branch moved to its tip.
    ActiveRebase finished;
    finished.base = origin.base;
    finished.originalTree = layout().headTree;
    finished.expectedMessages = expectedMessages;
    finished.droppedAsEmpty = replayed.droppedAsEmpty;
    finished.splitSubjects = replayed.splitSubjects;
    outcome.kind = RebaseOutcome::Kind::Success;
    verify(plan, finished, NewHistory{replayed.history, std::nullopt}, outcome);
    return run;
}
