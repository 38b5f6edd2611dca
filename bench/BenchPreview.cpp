#include "BenchRebase.h"
#include "BenchSupport.h"
#include "BenchWindow.h"
#include "Measures.h"
#include "PlanPreview.h"
#include "PlanPreviewer.h"
#include "PreviewGit.h"
#include "RebaseEngine.h"
#include "RebaseSession.h"
#include "Workspace.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QStandardPaths>

#include <cstdio>

namespace Bench {

namespace {
constexpr int rowCount = 200;

// Loads the newest 200 rows, keeps their ids in the original order, and asks for a preview of the
// swapped order on the same base.
PlanPreview::Request swappedRequest(const QString& repo) {
    const LoadedPlan loaded = RebaseEngine(GitRunner(repo)).loadPlan(rowCount, std::nullopt);
    QStringList original;
    for (const PlanItem& item : loaded.plan)
        original.append(item.id());
    return {repo, swapped(loaded.plan), loaded.base, original};
}

PlanForecast cleanForecast(const PlanPreview::Request& request) {
    const PlanForecast forecast = PlanPreview::predict(request);
    // Any other status stops the process, so every timing below is of a clean forecast.
    if (forecast.status != PlanForecast::Status::Clean)
        qFatal("the preview did not see a clean plan: %s", qPrintable(forecast.reason));
    return forecast;
}

// Runs `work` with a search path that holds git but not stdbuf, as on a system without
// coreutils' stdbuf: the preview then runs one merge-tree per merge.
double withoutStdbuf(const QString& workDir, const std::function<double()>& work) {
    // The folder holds only a link to the git found on the current PATH, looked up before PATH is
    // replaced. On later rounds the link already exists and is used as it is.
    const QString bin = workDir + QStringLiteral("/git-only");
    QDir().mkpath(bin);
    QFile::link(QStandardPaths::findExecutable(QStringLiteral("git")),
                bin + QStringLiteral("/git"));
    const QByteArray path = qgetenv("PATH");
    // PATH is that one folder only while work runs and is put back afterwards, so stdbuf cannot be
    // found while the preview starts git.
    qputenv("PATH", bin.toUtf8());
    const double ms = work();
    qputenv("PATH", path);
    return ms;
}

// The preview of the swapped 200-row plan against `git rebase -i` applying the same todo.
void previewAgainstRebase(const Options& options, const QString& repo, const QStringList& ids,
                          const QString& tree, double goal, int runs) {
    const QString tip = head(repo);
    const PlanPreview::Request request = swappedRequest(repo);
    const QMap<QString, QString> editors =
        todoEditors(options.workDir + QStringLiteral("/todo-") + ids[0], request.plan);
    QList<double> cleanupMs;
    const auto preview = [&] {
        // Until the forecast is there. Its folder goes afterwards, before the next action.
        const double ms = elapsedMs([&] { cleanForecast(request); });
        // Waiting after the timing keeps the cleanup out of the preview's time, and each next
        // action starts with no deletion running. The no-stdbuf rounds call this same lambda, so
        // their cleanups are in cleanupMs too.
        cleanupMs.append(elapsedMs([] { PreviewGit::waitForCleanup(); }));
        return ms;
    };
    QList<std::function<double()>> actions{
        preview, [&] {
            // The rebase rewrites the branch, so it goes back to the recorded tip before each run.
            resetBranch(repo, tip);
            GitOutput output;
            const double ms = elapsedMs([&] { output = bareRebase(repo, request.base, editors); });
            if (output.exitCode != 0)
                qFatal("git rebase -i failed: %s", output.standardError.constData());
            return ms;
        }};
    // Only a third id adds the no-stdbuf action; the 20,000-file call passes two ids.
    if (ids.size() > 2)
        actions.append([&] { return withoutStdbuf(options.workDir, preview); });
    const QList<Stats> stats = timeInterleaved(options.runsOr(runs), actions);
    // Leaves the branch at its recorded tip for whatever runs next in this repository.
    resetBranch(repo, tip);
    // ids[0] sets the preview against the rebase with the given goal. ids[2] sets the no-stdbuf
    // preview against the same rebase times, with no goal.
    emitRow(ratioRow(ids[0],
                     QStringLiteral("Preview of the %1-row plan (every fifth row swapped) in %2: "
                                    "PlanPreview::predict vs `git rebase -i` applying it")
                         .arg(rowCount)
                         .arg(tree),
                     stats[0], stats[1], goal));
    emitRow(noteRow(ids[1],
                    QStringLiteral("… deleting the preview's object folder, in the background "
                                   "after the forecast"),
                    formatMs(statsOf(cleanupMs))));
    if (ids.size() > 2)
        emitRow(ratioRow(ids[2],
                         QStringLiteral("… the same with one `merge-tree` per merge (no stdbuf)"),
                         stats[2], stats[1], std::nullopt));
}

// The whole `count-objects -v` text; two of these differ if objects were added or repacked in
// between.
QString objectStore(const QString& repo) {
    return QString::fromUtf8(git(repo, {QStringLiteral("count-objects"), QStringLiteral("-v")}));
}
} // namespace

void measurePreview(const Options& options) {
    const QString repo = options.workDir + QStringLiteral("/preview");
    partsHistory(rowCount).writeRepository(repo);
    {
        // The probe only decides the text of row 8 and is destroyed at the end of this block,
        // before anything is timed.
        const PreviewGit probe(repo, {});
        emitRow(noteRow(QStringLiteral("8"), QStringLiteral("Preview: how merges reach git"),
                        probe.streamsMerges()
                            ? QStringLiteral("one long-lived `merge-tree --stdin` (stdbuf -o0)")
                            : QStringLiteral("one `merge-tree` per merge")));
    }
    previewAgainstRebase(options, repo,
                         {QStringLiteral("8a"), QStringLiteral("8b"), QStringLiteral("8c")},
                         QStringLiteral("a 201-file tree"), 0.3, 7);

    // Every throwaway object lives in the preview's own folder, gone when it ends.
    const QString before = objectStore(repo);
    const PlanPreview::Request request = swappedRequest(repo);
    // Two previews of the same plan back to back, with their cleanup awaited before the store is
    // read again.
    cleanForecast(request);
    cleanForecast(request);
    PreviewGit::waitForCleanup();
    const QString after = objectStore(repo);
    // Counts every entry in the system temp folder, hidden ones included, whose name starts with
    // tavrick-preview-.
    const int leftovers = static_cast<int>(
        QDir(QDir::tempPath())
            .entryList({QStringLiteral("tavrick-preview-*")}, QDir::AllEntries | QDir::Hidden)
            .size());
    // Any change in the store text or any leftover folder makes 1. The row gets that one number as
    // all three values, against a limit of 0.
    const double added = before == after && leftovers == 0 ? 0 : 1;
    emitRow(limitRow(QStringLiteral("8d"),
                     QStringLiteral("… two previews of the same plan: changes to the repository's "
                                    "object store (`count-objects -v`) or preview folders left"),
                     {added, added, added}, QStringLiteral("changes"), 0));

    const QString wide = options.workDir + QStringLiteral("/preview-wide");
    // 20,000 files in the first commit, then the same 200 part commits. Two ids mean no no-stdbuf
    // action, and 3 goes to runsOr instead of 7.
    wideHistory(20000, rowCount).writeRepository(wide);
    previewAgainstRebase(options, wide, {QStringLiteral("8e"), QStringLiteral("8f")},
                         QStringLiteral("a 20,000-file tree"), 0.1, 3);
}

void measurePreviewFrameGaps(const Options& options) {
    const QString repo = options.workDir + QStringLiteral("/preview-frames");
    partsHistory(rowCount).writeRepository(repo);

    Workspace workspace;
    RebaseSession* session = openTab(workspace, repo);
    session->load(repo, rowCount);
    // The hunk counts are awaited before the window is built, so loading is over before any frame
    // is recorded.
    awaitSession(*session, &RebaseSession::hunkCountsLoaded);
    PlanPreviewer* preview = session->preview();

    QQmlApplicationEngine engine;
    QQuickWindow* window = mainWindow(engine, workspace, options);
    FrameRecorder recorder(window);
    // A forecast already under way for the loaded plan is awaited first, so the first edit starts
    // with the previewer idle.
    if (preview->checking() && !waitForSignal(preview, &PlanPreviewer::forecastReady))
        qFatal("no forecast for the loaded plan");

    QElapsedTimer clock;
    clock.start();
    QList<double> readyMs;
    QList<double> editMs;
    int round = 0;
    const auto editOnce = [&] {
        spin(300);
        // Every other round takes the swaps back, so each round forecasts a changed plan.
        clock.restart();
        // Moving row + 1 to row swaps each pair starting at 0, 5, …, 195, which makes 40 moves.
        // The next round's moves swap the pairs back.
        for (int row = 0; row + 1 < rowCount; row += swapStride)
            session->movePlanItems({row + 1}, row);
        // nsecsElapsed over 1e6 gives milliseconds. This is the UI-thread time of the 40 moves,
        // reported as 9b.
        editMs.append(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        // From here on the window only waits for the forecast and then shows it.
        recorder.start();
        clock.restart();
        if (!waitForSignal(preview, &PlanPreviewer::forecastReady))
            qFatal("the forecast never came");
        const double ready = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        // Round 0 saves the screenshot and keeps no forecast time in readyMs; its edit time is
        // still in editMs.
        if (round++ == 0)
            saveShot(window, options, QStringLiteral("bench-preview.png"));
        else
            readyMs.append(ready);
        spin(300); // the marks of 200 rows change after the signal
        std::fprintf(stderr, "  forecast after %.0f ms\n", ready);
        return recorder.stop("preview");
    };
    // The same wait with nothing to do: what the machine's load alone costs the window.
    const auto idleOnce = [&] {
        spin(300);
        recorder.start();
        // Waits as long as the latest kept forecast took, plus the 300 ms editOnce spends after
        // it. A last forecast of 120 ms gives 420 ms; with none kept yet, it is 400 + 300 = 700
        // ms.
        spin(static_cast<int>(readyMs.isEmpty() ? 400 : readyMs.last()) + 300);
        return recorder.stop("idle");
    };
    // stats[0] holds editOnce's gaps for row 9 and stats[1] idleOnce's gaps for row 9c.
    const QList<Stats> stats = timeInterleaved(options.runsOr(7), {editOnce, idleOnce});
    emitRow(limitRow(QStringLiteral("9"),
                     QStringLiteral("Main window: longest gap between frames after an edit of "
                                    "the 200-row plan, while its forecast is made and shown"),
                     stats[0], QStringLiteral("ms"), 50));
    emitRow(noteRow(QStringLiteral("9a"),
                    QStringLiteral("… from the edit to the forecast (pause after the last edit "
                                   "included)"),
                    formatMs(statsOf(readyMs))));
    emitRow(noteRow(QStringLiteral("9b"),
                    QStringLiteral("… the edit itself on the UI thread (40 moves of a row), "
                                   "before the preview starts"),
                    formatMs(statsOf(editMs))));
    emitRow(noteRow(QStringLiteral("9c"),
                    QStringLiteral("… the same window over the same time with nothing to do (the "
                                   "machine's load alone)"),
                    formatMs(stats[1])));
}

} // namespace Bench
