/*
 * Chooses between the in-memory replay and git rebase -i for Apply, and tells the confirmation
 * sheet beforehand which one Apply will take. apply tries the in-memory path unless GitRebase is
 * forced. When that path declines, apply either fails with the reason (InMemory route) or runs git
 * rebase -i with the reason at the head of the log. applyPath starts its three git reads together,
 * then takes the first obstacle found.
 */
#include "RebaseEngine.h"

namespace {
// Marks the run as a failed in-memory one whose log ends by saying nothing changed. It fits only
// failures before anything was written.
RebaseRun failedBeforeAnyChange(const QString& log, bool cancelled = false) {
    RebaseRun run;
    run.outcome.kind = RebaseOutcome::Kind::Failed;
    run.outcome.inMemory = true;
    run.outcome.cancelled = cancelled;
    run.outcome.log = log + QStringLiteral("!! Nothing was changed.\n");
    return run;
}

// What the confirmation sheet says of the in-memory path.
QString inMemoryText() {
    return QStringLiteral("Apply writes the new commits directly and moves the branch once, "
                          "touching only the files that differ.");
}

QString gitRebaseText(const QString& why) {
    return QStringLiteral("Apply runs git rebase -i: ") + why;
}
} // namespace

RebaseRun RebaseEngine::apply(const QList<PlanItem>& plan, const PlanOrigin& origin,
                              const QString& summary, ApplyRoute route) const {
    if (route == ApplyRoute::GitRebase)
        return applyWithGit(plan, origin, summary);
    std::optional<GitPathReasonText> declined;
    try {
        // An empty optional means the plan was declined, with the reason left in `declined`; a
        // value is the finished run.
        if (std::optional<RebaseRun> run = applyInMemory(plan, origin, summary, declined))
            return *run;
    } catch (const GitCancelled&) {
        // Cancellation while the replay waited on git is reported as a failure flagged cancelled.
        return failedBeforeAnyChange(QStringLiteral("!! Cancelled.\n"), true);
    }
    // The reason is empty when the in-memory path declined without giving one.
    const QString why = declined ? declined->text : QString();
    if (route == ApplyRoute::InMemory)
        return failedBeforeAnyChange(
            QStringLiteral("!! The in-memory path cannot apply this plan: %1\n").arg(why));
    RebaseRun run = applyWithGit(plan, origin, summary);
    // Under Automatic the log opens with why git rebase was used instead, e.g. "── Apply runs git
    // rebase -i: … ──".
    run.outcome.log.prepend(QStringLiteral("── ") + gitRebaseText(why) + QStringLiteral(" ──\n"));
    return run;
}

ApplyPath RebaseEngine::applyPath(const QList<PlanItem>& plan, bool forecastConflicts,
                                  const std::optional<QString>& resolvedFold) const {
    const QStringList hookNames = RepositoryHooks::duringRebase();
    // All three reads start before any is taken, so their git processes run side by side.
    GitRunner::Pending layoutRead = startLayoutRead(RepositoryHooks::pathArgs(hookNames));
    GitRunner::Pending configRead = startRewriteConfig();
    GitRunner::Pending statusRead = WorkingTreeMove::startLocalChanges(m_runner, true);
    QStringList hookPaths;
    takeLayout(layoutRead, &hookPaths);
    const RewriteConfig config = rewriteConfig(configRead);
    ApplyPath path;
    const WorkingTreeMove::LocalChanges local = WorkingTreeMove::localChanges(statusRead);
    // Tracked and untracked changed files are counted together, e.g. two modified plus one
    // untracked gives 3.
    path.localChanges = static_cast<int>(local.tracked.size() + local.untracked.size());
    std::optional<GitPathReasonText> obstacle;
    // Obstacles are checked in a fixed order: forecast conflicts, a resolved fold, unreadable
    // hooks, then what inMemoryObstacle finds in the plan and config.
    if (forecastConflicts)
        obstacle = GitPathReasonText{GitPathReason::ForecastConflict,
                                     gitPathText(GitPathReason::ForecastConflict)};
    else if (resolvedFold)
        obstacle = GitPathReasonText{GitPathReason::ResolvedFold,
                                     gitPathText(GitPathReason::ResolvedFold, *resolvedFold)};
    else if (hookPaths.size() != hookNames.size())
        obstacle = GitPathReasonText{
            GitPathReason::Unreadable,
            gitPathText(GitPathReason::Unreadable, QStringLiteral("the hooks folder"))};
    else
        obstacle = inMemoryObstacle(
            plan, config, RepositoryHooks(m_runner.in(layout().topLevel), hookNames, hookPaths));
    path.inMemory = !obstacle;
    path.reason = obstacle ? gitRebaseText(obstacle->text) : inMemoryText();
    return path;
}
