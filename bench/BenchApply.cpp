#include "BenchRebase.h"
#include "BenchSupport.h"
#include "Measures.h"
#include "RebaseEngine.h"
#include "RebaseSession.h"

namespace Bench {

namespace {
// Subjects of the commits after base, oldest first, one per line; skipping empty parts keeps the
// trailing newline from adding an empty last entry, so the list compares directly with the planned
// subjects.
QStringList subjectsSince(const QString& repo, const QString& base) {
    return QString::fromUtf8(
               git(repo, {QStringLiteral("log"), QStringLiteral("--reverse"),
                          QStringLiteral("--format=%s"), base + QStringLiteral("..")}))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

void measureApplyPlan(const Options& options, const ApplyMeasure& measure) {
    const QString& repo = measure.repo;
    const int depth = measure.depth;
    resetBranch(repo, measure.tip);
    // Loaded once from the tip and reused by every action, so every route applies the same rows
    // onto the same base.
    const LoadedPlan loaded = RebaseEngine(GitRunner(repo)).loadPlan(depth, std::nullopt);
    const QList<PlanItem> plan = swapped(loaded.plan);
    QStringList expected;
    for (const PlanItem& item : plan)
        expected.append(item.commit.subject);
    // A route passes only if it reports success and leaves the commits after the base with the
    // planned subjects in the planned order; anything else aborts the whole run.
    const auto verify = [&](bool succeeded, const char* who) {
        if (!succeeded || subjectsSince(repo, loaded.base) != expected)
            qFatal("%s did not rewrite the branch as planned", who);
    };

    const QMap<QString, QString> editors =
        todoEditors(options.workDir + QStringLiteral("/todo-%1.txt").arg(depth), plan);

    // The git runs of a session reload, loadPlan's commands for this depth plus the show of HEAD,
    // timed in bare git by the last action.
    QList<QStringList> reloadCommands = loadPlanCommands(depth);
    reloadCommands.append({QStringLiteral("show"), QStringLiteral("--stat"),
                           QStringLiteral("--patch"), QStringLiteral("--no-color"),
                           QStringLiteral("HEAD")});
    const auto timedRebase = [&] {
        resetBranch(repo, measure.tip);
        GitOutput output;
        const double ms = elapsedMs([&] { output = bareRebase(repo, loaded.base, editors); });
        verify(output.exitCode == 0, "git rebase -i");
        return ms;
    };

    const bool inMemory = measure.route == ApplyRoute::InMemory;
    RebaseSession session;
    QList<std::function<double()>> actions{
        [&] {
            resetBranch(repo, measure.tip);
            RebaseRun run;
            const double ms = elapsedMs([&] {
                run = RebaseEngine(GitRunner(repo)).apply(plan, loaded.origin(), {}, measure.route);
            });
            verify(run.outcome.kind == RebaseOutcome::Kind::Success &&
                       run.outcome.inMemory == inMemory,
                   "RebaseEngine::apply");
            return ms;
        },
        [&] { return timedRebase(); },
    };
    // Only a measure with three ids gets the two session actions; with one id the stats hold just
    // the engine and git timings.
    const bool withSession = measure.ids.size() == 3;
    if (withSession) {
        actions += {
            [&] {
                resetBranch(repo, measure.tip);
                session.load(repo, depth);
                awaitSession(session, &RebaseSession::hunkCountsLoaded);
                // Moves row + 1 above row at each stride step. With depth 12 and a stride s, rows
                // 0, s, 2s, … are moved while row + 1 < 12, which is (12 − 2) / s + 1 moves, the
                // count the row label reports.
                for (int row = 0; row + 1 < depth; row += swapStride)
                    session.movePlanItems({row + 1}, row);
                // The timing covers the apply and the wait for operationFinished; loading, hunk
                // counting and the moves before it stay untimed.
                const double ms = elapsedMs([&] {
                    session.apply();
                    awaitSession(session, &RebaseSession::operationFinished);
                });
                verify(session.lastOutcomeKind() == QLatin1String("success"),
                       "RebaseSession::apply");
                // The reload after the apply counts hunks again; let that finish untimed.
                awaitSession(session, &RebaseSession::hunkCountsLoaded);
                return ms;
            },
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
    }
    // Plans deeper than 20 rows get 11 rounds by default and shorter ones 21, unless the options
    // set a run count.
    const QList<Stats> stats = timeInterleaved(options.runsOr(depth > 20 ? 11 : 21), actions);
    const QString rows = QStringLiteral("%1-row plan (%2 swaps)%3")
                             .arg(depth)
                             .arg((depth - 2) / swapStride + 1)
                             .arg(measure.what);
    // stats follow the actions' order: 0 the engine, 1 git rebase, 2 the session, 3 git rebase
    // plus the reload commands.
    emitRow(ratioRow(measure.ids[0],
                     QStringLiteral("Apply a %1: RebaseEngine::apply%2 vs `git rebase -i` with the "
                                    "same todo")
                         .arg(rows, inMemory ? QStringLiteral(" in memory") : QString()),
                     stats[0], stats[1], measure.engineGoal));
    if (!withSession)
        return;
    emitRow(ratioRow(measure.ids[1],
                     QStringLiteral("… RebaseSession::apply until operationFinished (worker "
                                    "thread, reload and diff included)"),
                     stats[2], stats[1], measure.sessionGoal));
    emitRow(ratioRow(measure.ids[2],
                     QStringLiteral("… the same against `git rebase -i` plus the reload's git "
                                    "runs (the 4 of loadPlan and `git show`)"),
                     stats[2], stats[3], measure.sessionReloadGoal));
}

void measureApply(const Options& options) {
    constexpr int commitCount = 200;
    const QString repo = options.workDir + QStringLiteral("/apply");
    // One 200-commit repository serves both measures, each resetting the branch to tip before
    // every timed run.
    partsHistory(commitCount).writeRepository(repo);
    const QString tip = head(repo);

    // The engine rows keep timing git's path; the session takes whichever path Apply chooses.
    measureApplyPlan(options, {repo,
                               tip,
                               commitCount,
                               ApplyRoute::GitRebase,
                               {},
                               {QStringLiteral("3"), QStringLiteral("3a"), QStringLiteral("3b")},
                               1.10,
                               1.10,
                               std::nullopt});
    measureApplyPlan(options, {repo,
                               tip,
                               12,
                               ApplyRoute::GitRebase,
                               {},
                               {QStringLiteral("3c"), QStringLiteral("3d"), QStringLiteral("3e")},
                               1.25,
                               std::nullopt,
                               1.35});
}

} // namespace Bench
