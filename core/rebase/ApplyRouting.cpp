#include "RebaseEngine.h"

namespace {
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
        if (std::optional<RebaseRun> run = applyInMemory(plan, origin, summary, declined))
            return *run;
    } catch (const GitCancelled&) {
        return failedBeforeAnyChange(QStringLiteral("!! Cancelled.\n"), true);
    }
    const QString why = declined ? declined->text : QString();
    if (route == ApplyRoute::InMemory)
        return failedBeforeAnyChange(
            QStringLiteral("!! The in-memory path cannot apply this plan: %1\n").arg(why));
    RebaseRun run = applyWithGit(plan, origin, summary);
    run.outcome.log.prepend(QStringLiteral("── ") + gitRebaseText(why) + QStringLiteral(" ──\n"));
    return run;
}

ApplyPath RebaseEngine::applyPath(const QList<PlanItem>& plan, bool forecastConflicts) const {
    GitRunner::Pending layoutRead = startLayoutRead();
    GitRunner::Pending configRead = startRewriteConfig();
    takeLayout(layoutRead);
    const RewriteConfig config = rewriteConfig(configRead);
    const GitRunner top = m_runner.in(layout().topLevel);
    ApplyPath path;
    const WorkingTreeMove::LocalChanges local = WorkingTreeMove::localChanges(top, true);
    path.localChanges = static_cast<int>(local.tracked.size() + local.untracked.size());
    std::optional<GitPathReasonText> obstacle;
    if (forecastConflicts)
        obstacle = GitPathReasonText{GitPathReason::ForecastConflict,
                                     gitPathText(GitPathReason::ForecastConflict)};
    else
        obstacle =
            inMemoryObstacle(plan, config, RepositoryHooks(top, RepositoryHooks::duringRebase()));
    path.inMemory = !obstacle;
    path.reason = obstacle ? gitRebaseText(obstacle->text) : inMemoryText();
    return path;
}
