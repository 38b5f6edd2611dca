#include "RebaseEngine.h"

namespace {
RebaseRun refusedInMemory(const QString& reason) {
    RebaseRun run;
    run.outcome.kind = RebaseOutcome::Kind::Failed;
    run.outcome.inMemory = true;
    run.outcome.log = QStringLiteral("!! The in-memory path cannot apply this plan: ") + reason +
                      QStringLiteral("\n!! Nothing was changed.\n");
    return run;
}
} // namespace

RebaseRun RebaseEngine::apply(const QList<PlanItem>& plan, const PlanOrigin& origin,
                              const QString& summary, ApplyRoute route) const {
    if (route == ApplyRoute::InMemory)
        return refusedInMemory(QStringLiteral("it is not available yet."));
    return applyWithGit(plan, origin, summary);
}

ApplyPath RebaseEngine::applyPath(const QList<PlanItem>&, bool) const {
    return {false, QStringLiteral("Apply runs git rebase -i."), 0};
}
