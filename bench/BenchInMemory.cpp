/*
 * Measures the in-memory route of RebaseEngine::apply: its time against `git rebase -i` on a
 * 20,000-file tree and a 201-file tree, how many working-tree files each route rewrites, the time
 * of a plan with one split row, and the longest wait for a frame in the main window while a
 * session applies. File counts compare modification times read before and after each apply with
 * the number of files that differ between the old and new tips. The frame measure opens the
 * repository as a Workspace tab, builds the QML main window over it and records frame gaps around
 * each apply.
 */
#include "BenchRebase.h"
#include "BenchSupport.h"
#include "BenchWindow.h"
#include "HunkParser.h"
#include "Measures.h"
#include "RebaseEngine.h"
#include "RebaseSession.h"
#include "Workspace.h"

#include <QDir>
#include <QDirIterator>
#include <QHash>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QThread>

#include <sys/stat.h>

namespace Bench {

namespace {
// Passed to the history builders and used as the long plan's depth.
constexpr int rowCount = 200;
// The short plan's depth; its middle row, index 6, is the one dropped or split.
constexpr int shortPlan = 12;

// Every working-tree file's modification time, in nanoseconds.
QHash<QString, qint64> modificationTimes(const QString& repo) {
    QHash<QString, qint64> times;
    // Hidden files are listed too, so dot files in the working tree are compared.
    QDirIterator files(repo, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    const QString gitDir = repo + QStringLiteral("/.git/");
    while (files.hasNext()) {
        const QString path = files.next();
        // Files under .git change during any apply; only working-tree files are compared.
        if (path.startsWith(gitDir))
            continue;
        struct stat status {};
        // A file that fails to stat is left out; the time is seconds times 10^9 plus nanoseconds,
        // so two writes within one second still differ.
        if (::stat(QFile::encodeName(path).constData(), &status) == 0)
            times.insert(path, qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec);
    }
    return times;
}

// Files written, added or removed between the two readings.
int touchedFiles(const QHash<QString, qint64>& before, const QHash<QString, qint64>& after) {
    int touched = 0;
    // Counts keys new in after or whose time changed, then keys gone from after. Before {a: 1, b:
    // 2} and after {a: 1, b: 3, c: 4} give 2: b rewritten and c added.
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        touched += !before.contains(it.key()) || before.value(it.key()) != it.value();
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        touched += !after.contains(it.key());
    return touched;
}

int filesThatDiffer(const QString& repo, const QString& from, const QString& to) {
    // With -z each path ends in a NUL, so counting NULs counts paths; --no-renames lists a rename
    // as a removal and an addition, two paths, matching how touchedFiles counts it.
    return static_cast<int>(
        git(repo, {QStringLiteral("diff"), QStringLiteral("--no-renames"),
                   QStringLiteral("--name-only"), QStringLiteral("-z"), from, to})
            .count('\0'));
}

// The files an apply writes, against the files its result needs written: in memory, and by
// `git rebase -i` with the same todo.
void measureTouchedFiles(const Options& options, const QString& repo, const QString& tip,
                         const QString& id, const QString& what, bool dropOne) {
    resetBranch(repo, tip);
    const LoadedPlan loaded = RebaseEngine(GitRunner(repo)).loadPlan(shortPlan, std::nullopt);
    QList<PlanItem> plan = swapped(loaded.plan);
    // The middle row is dropped, so the result leaves out one commit of the reorder.
    if (dropOne)
        plan[shortPlan / 2].verb = Verb::Drop;
    const QMap<QString, QString> editors =
        todoEditors(options.workDir + QStringLiteral("/todo-touched-%1.txt").arg(id), plan);

    // Each route starts from the tip; a failed apply aborts the run, so a count is only reported
    // for a successful rewrite.
    const auto touchedBy = [&](const std::function<bool()>& apply, const char* who) {
        resetBranch(repo, tip);
        const QHash<QString, qint64> before = modificationTimes(repo);
        QThread::msleep(50); // past the file system's clock tick
        if (!apply())
            qFatal("%s failed", who);
        return touchedFiles(before, modificationTimes(repo));
    };
    const int inMemory = touchedBy(
        [&] {
            const RebaseRun run = RebaseEngine(GitRunner(repo))
                                      .apply(plan, loaded.origin(), {}, ApplyRoute::InMemory);
            return run.outcome.kind == RebaseOutcome::Kind::Success;
        },
        "the in-memory apply");
    // Read while HEAD is still the in-memory result and before the git route resets the branch;
    // the row shows PASS only when the in-memory count equals this number of differing files.
    const int differ = filesThatDiffer(repo, tip, QStringLiteral("HEAD"));
    const int byGit = touchedBy(
        [&] { return bareRebase(repo, loaded.base, editors).exitCode == 0; }, "git rebase -i");
    emitRow(Row{id,
                QStringLiteral("Working-tree files whose modification time changes, %1: in "
                               "memory vs `git rebase -i`")
                    .arg(what),
                QString::number(inMemory), QString::number(byGit), QStringLiteral("—"),
                QStringLiteral("= %1 (files that differ between the tips)").arg(differ),
                inMemory == differ ? QStringLiteral("PASS") : QStringLiteral("MISS")});
}

// The 12-row plan with one row split into two parts: in memory against git's path, both
// through RebaseEngine::apply (git's path stops at the split and makes the parts there).
void measureSplit(const Options& options, const QString& repo, const QString& tip) {
    resetBranch(repo, tip);
    const RebaseEngine engine{GitRunner(repo)};
    const LoadedPlan loaded = engine.loadPlan(shortPlan, std::nullopt);
    QList<PlanItem> plan = swapped(loaded.plan);
    PlanItem& row = plan[shortPlan / 2];
    // The change ids of the row's patch as HunkParser reports them; a patch with none cannot be
    // split.
    QStringList ids = HunkParser::parse(engine.commitPatch(row.id())).changeIDs().values();
    if (ids.isEmpty())
        qFatal("the row to split changes nothing");
    // Sorting fixes which change goes to the first part, since a set's values come in no fixed
    // order.
    ids.sort();
    row.verb = Verb::Edit;
    // Two buckets: the first holds the lowest sorted change id, the second every other one.
    row.editPlan = EditPlan{
        {Bucket{QUuid::createUuid(), QStringLiteral("First part"), QSet<QString>{ids.value(0)}},
         Bucket{QUuid::createUuid(), QStringLiteral("Second part"),
                QSet<QString>(ids.cbegin() + 1, ids.cend())}}};
    const auto applied = [&](ApplyRoute route) {
        resetBranch(repo, tip);
        RebaseRun run;
        const double ms = elapsedMs(
            [&] { run = RebaseEngine(GitRunner(repo)).apply(plan, loaded.origin(), {}, route); });
        // Each route must succeed and report inMemory exactly when the in-memory route was asked
        // for, so an in-memory request that ends up applied by git aborts instead of being timed
        // under the wrong label.
        if (run.outcome.kind != RebaseOutcome::Kind::Success ||
            run.outcome.inMemory != (route == ApplyRoute::InMemory))
            qFatal("the split plan did not apply: %s", qPrintable(run.outcome.log));
        return ms;
    };
    const QList<Stats> stats =
        timeInterleaved(options.runsOr(21), {[&] { return applied(ApplyRoute::InMemory); },
                                             [&] { return applied(ApplyRoute::GitRebase); }});
    emitRow(ratioRow(QStringLiteral("13g"),
                     QStringLiteral("Apply the 12-row plan with one row split in two, 201-file "
                                    "tree: in memory vs RebaseEngine::apply by `git rebase -i`"),
                     stats[0], stats[1], std::nullopt));
}
} // namespace

void measureInMemoryApply(const Options& options) {
    const QString wide = options.workDir + QStringLiteral("/in-memory-wide");
    // The 20,000-file repository serves only row 13 and is deleted right after, before the smaller
    // repository is built.
    wideHistory(20000, rowCount).writeRepository(wide);
    measureApplyPlan(options, {wide,
                               head(wide),
                               rowCount,
                               ApplyRoute::InMemory,
                               QStringLiteral(", 20,000-file tree"),
                               {QStringLiteral("13")},
                               0.15,
                               std::nullopt,
                               std::nullopt});
    QDir(wide).removeRecursively();

    const QString repo = options.workDir + QStringLiteral("/in-memory");
    partsHistory(rowCount).writeRepository(repo);
    const QString tip = head(repo);
    // The 201-file repository is reused for the 200-row and 12-row timings, both file counts and
    // the split, each starting from the same tip.
    measureApplyPlan(options, {repo,
                               tip,
                               rowCount,
                               ApplyRoute::InMemory,
                               QStringLiteral(", 201-file tree"),
                               {QStringLiteral("13a")},
                               0.40,
                               std::nullopt,
                               std::nullopt});
    measureApplyPlan(options,
                     {repo,
                      tip,
                      shortPlan,
                      ApplyRoute::InMemory,
                      QStringLiteral(", 201-file tree"),
                      {QStringLiteral("13b"), QStringLiteral("13c"), QStringLiteral("13d")},
                      0.80,
                      std::nullopt,
                      1.0});
    measureTouchedFiles(options, repo, tip, QStringLiteral("13e"),
                        QStringLiteral("12-row pure reorder (same final tree)"), false);
    measureTouchedFiles(options, repo, tip, QStringLiteral("13f"),
                        QStringLiteral("the same reorder dropping one row"), true);
    measureSplit(options, repo, tip);
}

void measureInMemoryFrameGaps(const Options& options) {
    const QString repo = options.workDir + QStringLiteral("/in-memory-frames");
    wideHistory(20000, rowCount).writeRepository(repo);
    const QString tip = head(repo);
    const LoadedPlan loaded = RebaseEngine(GitRunner(repo)).loadPlan(rowCount, std::nullopt);
    // applyPath reports whether the swapped 200-row plan takes the in-memory route or, if not,
    // why; row 14's label states it.
    const ApplyPath path = RebaseEngine(GitRunner(repo)).applyPath(swapped(loaded.plan));

    Workspace workspace;
    // Opened as a Workspace tab so the main window built next shows it; the first hunk counts are
    // awaited before any frame is recorded.
    RebaseSession* session = openTab(workspace, repo);
    awaitSession(*session, &RebaseSession::hunkCountsLoaded);
    QQmlApplicationEngine engine;
    QQuickWindow* window = mainWindow(engine, workspace, options);
    FrameRecorder recorder(window);
    // The reload's counts may come while the window is still watched: count them as they come.
    int countsLoaded = 0;
    // Each round resets this counter before applying and waits for it to move afterwards, so no
    // round starts while the previous reload is still counting.
    QObject::connect(session, &RebaseSession::hunkCountsLoaded, [&] { ++countsLoaded; });

    QList<double> applyMs;
    const auto applyOnce = [&] {
        resetBranch(repo, tip);
        // Each round reloads the 200-row plan from the reset tip and moves rows as
        // measureApplyPlan does, so every apply rewrites the same plan.
        loadFully(*session, repo, rowCount);
        for (int row = 0; row + 1 < rowCount; row += swapStride)
            session->movePlanItems({row + 1}, row);
        spin(500); // the forecast of the edited plan comes and goes untimed
        countsLoaded = 0;
        recorder.start();
        const double ms = elapsedMs([&] {
            session->apply();
            awaitSession(*session, &RebaseSession::operationFinished);
        });
        // The window takes the reloaded history after the signal; keep watching a while.
        spin(500);
        // The longest gap between frames from start to here, covering the apply and the half
        // second after it.
        const double gap = recorder.stop("apply");
        if (session->lastOutcomeKind() != QLatin1String("success"))
            qFatal("the apply failed: %s", qPrintable(session->lastOutcomeLog()));
        while (countsLoaded == 0)
            spin(50);
        // The apply's own time is kept aside, since timeInterleaved's stats are built from the
        // returned gap.
        applyMs.append(ms);
        return gap;
    };
    const QList<Stats> stats = timeInterleaved(options.runsOr(5), {applyOnce});
    // Row 14 sets the gap stats against a 50 ms limit.
    emitRow(limitRow(QStringLiteral("14"),
                     QStringLiteral("Main window: longest gap between frames while the 200-row "
                                    "plan on the 20,000-file tree is applied (%1)")
                         .arg(path.inMemory ? QStringLiteral("in memory")
                                            : QStringLiteral("by git: ") + path.reason),
                     stats[0], QStringLiteral("ms"), 50));
    emitRow(noteRow(QStringLiteral("14a"),
                    QStringLiteral("… the apply, until operationFinished (warm-up included)"),
                    formatMs(statsOf(applyMs))));
}

} // namespace Bench
