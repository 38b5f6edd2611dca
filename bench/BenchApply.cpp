#include "BenchRebase.h"
#include "BenchSupport.h"
#include "Measures.h"
#include "RebaseEngine.h"
#include "RebaseSession.h"

namespace Bench {

namespace {
QStringList subjectsSince(const QString& repo, const QString& base) {
    return QString::fromUtf8(
               git(repo, {QStringLiteral("log"), QStringLiteral("--reverse"),
                          QStringLiteral("--format=%s"), base + QStringLiteral("..")}))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Times one plan through the engine and through the session against git's own `rebase -i`
// with the same todo list.
struct Goals {
    double engine;                       // the engine against git
    std::optional<double> session;       // the session against git
    std::optional<double> sessionReload; // the session against git plus its reload
};

void measurePlan(const Options& options, const QString& repo, const QString& tip, int depth,
                 const Goals& goals, const QStringList& ids) {
    resetBranch(repo, tip);
    const LoadedPlan loaded = RebaseEngine(GitRunner(repo)).loadPlan(depth, std::nullopt);
    const QList<PlanItem> plan = swapped(loaded.plan);
    QStringList expected;
    for (const PlanItem& item : plan)
        expected.append(item.commit.subject);
    const auto verify = [&](bool succeeded, const char* who) {
        if (!succeeded || subjectsSince(repo, loaded.base) != expected)
            qFatal("%s did not rewrite the branch as planned", who);
    };

    const QMap<QString, QString> editors =
        todoEditors(options.workDir + QStringLiteral("/todo-%1.txt").arg(depth), plan);

    QList<QStringList> reloadCommands = loadPlanCommands(depth);
    reloadCommands.append({QStringLiteral("show"), QStringLiteral("--stat"),
                           QStringLiteral("--patch"), QStringLiteral("--no-color"),
                           QStringLiteral("HEAD")});
    const auto timedRebase = [&] {
        resetBranch(repo, tip);
        GitOutput output;
        const double ms = elapsedMs([&] { output = bareRebase(repo, loaded.base, editors); });
        verify(output.exitCode == 0, "git rebase -i");
        return ms;
    };

    RebaseSession session;
    const QList<std::function<double()>> actions{
        [&] {
            resetBranch(repo, tip);
            RebaseRun run;
            const double ms = elapsedMs(
                [&] { run = RebaseEngine(GitRunner(repo)).apply(plan, loaded.origin()); });
            verify(run.outcome.kind == RebaseOutcome::Kind::Success, "RebaseEngine::apply");
            return ms;
        },
        [&] {
            resetBranch(repo, tip);
            session.load(repo, depth);
            awaitSession(session, &RebaseSession::hunkCountsLoaded);
            for (int row = 0; row + 1 < depth; row += swapStride)
                session.movePlanItems({row + 1}, row);
            const double ms = elapsedMs([&] {
                session.apply();
                awaitSession(session, &RebaseSession::operationFinished);
            });
            verify(session.lastOutcomeKind() == QLatin1String("success"), "RebaseSession::apply");
            // The reload after the apply counts hunks again; let that finish untimed.
            awaitSession(session, &RebaseSession::hunkCountsLoaded);
            return ms;
        },
        [&] { return timedRebase(); },
        // What the session does after git in plain git: reread the history and show the
        // newest commit.
        [&] {
            const double rebaseMs = timedRebase();
            return rebaseMs + elapsedMs([&] {
                       for (const QStringList& args : reloadCommands)
                           bareGit(repo, args);
                   });
        },
    };
    const QList<Stats> stats = timeInterleaved(options.runsOr(depth > 20 ? 11 : 21), actions);
    const QString rows =
        QStringLiteral("%1-row plan (%2 swaps)").arg(depth).arg((depth - 2) / swapStride + 1);
    emitRow(ratioRow(ids[0],
                     QStringLiteral("Apply a %1: RebaseEngine::apply vs `git rebase -i` with the "
                                    "same todo")
                         .arg(rows),
                     stats[0], stats[2], goals.engine));
    emitRow(ratioRow(ids[1],
                     QStringLiteral("… RebaseSession::apply until operationFinished (worker "
                                    "thread, reload and diff included)"),
                     stats[1], stats[2], goals.session));
    emitRow(ratioRow(ids[2],
                     QStringLiteral("… the same against `git rebase -i` plus the reload's git "
                                    "runs (the 4 of loadPlan and `git show`)"),
                     stats[1], stats[3], goals.sessionReload));
}
} // namespace

void measureApply(const Options& options) {
    constexpr int commitCount = 200;
    const QString repo = options.workDir + QStringLiteral("/apply");
    partsHistory(commitCount).writeRepository(repo);
    const QString tip = head(repo);

    measurePlan(options, repo, tip, commitCount, {1.10, 1.10, std::nullopt},
                {QStringLiteral("3"), QStringLiteral("3a"), QStringLiteral("3b")});
    measurePlan(options, repo, tip, 12, {1.25, std::nullopt, 1.35},
                {QStringLiteral("3c"), QStringLiteral("3d"), QStringLiteral("3e")});
}

} // namespace Bench
