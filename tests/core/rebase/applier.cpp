// Applies a reordered plan in memory to the repository given, as the app would, so a test can
// kill it part way (its pid is in TAVRICK_APPLIER_PID for the repository's hooks).
#include "RebaseEngine.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    qputenv("TAVRICK_APPLIER_PID", QByteArray::number(QCoreApplication::applicationPid()));
    const RebaseEngine engine{GitRunner(QString::fromLocal8Bit(argv[1]))};
    const LoadedPlan loaded = engine.loadPlan(6, std::nullopt);
    QList<PlanItem> plan = loaded.plan;
    plan.swapItemsAt(0, 1);
    const RebaseRun run = engine.apply(plan, loaded.origin(), {}, ApplyRoute::InMemory);
    return run.outcome.kind == RebaseOutcome::Kind::Success ? 0 : 1;
}
