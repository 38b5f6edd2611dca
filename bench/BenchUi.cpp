/*
 * Times the QML views: the diff pane drawing a large diff, and the main window's longest pause
 * between frames during an apply and during heavy actions. Each measure builds its repositories
 * with the FastImport helpers, loads them through RebaseSession or Workspace, and hands lambdas to
 * timeInterleaved. Side figures the lambdas collect, such as memory, frame counts and click times,
 * are kept only outside the untimed first round, which a firstRound flag swapped with
 * std::exchange marks. Frames are watched through QQuickWindow::frameSwapped. Views of a given
 * session are found by walking object parents up to one that holds a session property.
 */
#include "BenchSupport.h"
#include "BenchWindow.h"
#include "Measures.h"
#include "RebaseSession.h"
#include "SplitSheetModel.h"
#include "Stopwatch.h"
#include "ViewSettings.h"
#include "Workspace.h"

#include <QElapsedTimer>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <cstdio>

namespace Bench {

namespace {
void waitForFrames(QQuickWindow* window, int count) {
    for (int i = 0; i < count; ++i) {
        // update() asks for a frame even when nothing has changed, so frameSwapped still comes;
        // each of the `count` frames gets 10 s.
        window->update();
        if (!waitForSignal(window, &QQuickWindow::frameSwapped, 10000))
            qFatal("the window stopped drawing");
    }
}

// Whether a visible text item under `item` shows `marker`, i.e. the new text is on screen.
bool showsText(const QQuickItem* item, const QString& marker) {
    // An invisible item hides its whole subtree, so nothing below it counts.
    if (!item->isVisible())
        return false;
    // Items without a text property give an empty string and fall through to their children.
    if (item->property("text").toString().contains(marker))
        return true;
    const QList<QQuickItem*> children = item->childItems();
    return std::any_of(children.cbegin(), children.cend(),
                       [&](const QQuickItem* child) { return showsText(child, marker); });
}

// Whether `object` is part of the view of `session`: the nearest holder of a session says.
bool belongsTo(const QObject* object, const RebaseSession* session) {
    // The object itself or its nearest ancestor with a valid session property decides, even when
    // it holds another session. No holder at all means false.
    for (const QObject* up = object; up; up = up->parent()) {
        const QVariant value = up->property("session");
        if (value.isValid())
            return value.value<QObject*>() == session;
    }
    return false;
}

// The `T` named `name` in the view of `session`, once that view has been built. A tab's view
// stays a moment, hidden, after the next tab's has come forward, so the first found may be
// another tab's.
template <typename T>
T* awaitIn(QQuickWindow* window, const RebaseSession* session, const QString& name = {}) {
    // No timeout: loops in 10 ms event-loop turns until the view exists. An empty name matches any
    // object name, so then only the type and the session select.
    for (;;) {
        const QList<T*> found = window->findChildren<T*>(name);
        for (T* candidate : found) {
            if (belongsTo(candidate, session))
                return candidate;
        }
        spin(10);
    }
}
} // namespace

void measureDiffPane(const Options& options) {
    const QString repo = options.workDir + QStringLiteral("/pane");
    // 100 files of 1,440 lines make the large diff. The note commit on top is a small one to
    // switch away to.
    FastImport history = reworkHistory(100, 1440);
    history.commit(QStringLiteral("Note the rework"),
                   {{QStringLiteral("NOTES.md"), "The units were reworked.\n"}});
    history.writeRepository(repo);
    // Only the large commit's diff contains this path, so seeing it on screen means the large diff
    // is drawn.
    const QString marker = QStringLiteral("src/unit0000.cpp");

    RebaseSession session;
    // Depth 2 loads just the rework and the note.
    loadFully(session, repo, 2);
    const QString large = session.plan().first().id();
    const QString small = session.plan().last().id();

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QObject* root = create(engine,
                           "import QtQuick\nimport Tavrick.Ui\n"
                           "Window {\n    width: 1000; height: 720; visible: true\n"
                           "    property alias pane: pane\n"
                           "    DiffPane { id: pane; anchors.fill: parent }\n}\n",
                           options.workDir);
    QQuickWindow* window = windowOf(root);
    // Bound to the text before the pane is, so it hears each new text first.
    Stopwatch sinceText;
    QObject* probe = create(engine,
                            "import QtQml\nQtObject {\n    property var session\n"
                            "    property var stopwatch\n"
                            "    readonly property string seen: session ? session.diffText : \"\"\n"
                            "    onSeenChanged: if (stopwatch) stopwatch.start()\n}\n",
                            options.workDir);
    probe->setProperty("stopwatch", QVariant::fromValue(&sinceText));
    probe->setProperty("session", QVariant::fromValue(&session));
    QObject* pane = root->property("pane").value<QObject*>();
    pane->setProperty("session", QVariant::fromValue(&session));
    const QObject* paneLines = pane->findChild<QObject*>(QStringLiteral("diffLines"));
    if (!paneLines)
        qFatal("the diff pane has no diffLines model");
    // Runs when the probe starts the clock. If the pane's lines already equal the new text, the
    // pane took it first, and the time would leave out the pane's own work.
    sinceText.onStart = [&] {
        if (paneLines->property("text").toString() == session.diffText())
            qFatal("the pane took the text before the clock started");
    };
    // Lets the window settle before the first round.
    waitForFrames(window, 3);

    qsizetype lineCount = 0;
    QList<double> rss;
    QList<double> clickToFrame;
    bool firstRound = true;
    const auto showLarge = [&] {
        // True only on timeInterleaved's untimed first call.
        const bool warmUp = std::exchange(firstRound, false);
        // Switching to the small commit first, and waiting until it is read and drawn, makes
        // selecting the large one a fresh change every round.
        session.selectCommit(small);
        awaitReads(session);
        waitForFrames(window, 2);
        QElapsedTimer sinceClick;
        double shownMs = -1;
        double clickMs = -1;
        QEventLoop loop;
        // The loop is the connection's context, so the connection ends when the loop is destroyed
        // at the end of the round. Every frame updates both times, and the first frame that shows
        // the marker ends the loop.
        QObject::connect(window, &QQuickWindow::frameSwapped, &loop, [&] {
            const double ms = sinceText.elapsedMs();
            clickMs = static_cast<double>(sinceClick.nsecsElapsed()) / 1e6;
            if (showsText(window->contentItem(), marker)) {
                shownMs = ms;
                loop.quit();
            }
        });
        // If the diff never appears, this ends the loop after 60 s with shownMs still -1.
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        // git shows the commit first; `sinceText` starts when the session takes the text.
        sinceClick.start();
        session.selectCommit(large);
        loop.exec();
        if (shownMs < 0)
            qFatal("the pane never showed the diff");
        // Counted every round; the last round's count labels the row.
        lineCount = session.diffText().count(QLatin1Char('\n'));
        if (!warmUp) {
            clickToFrame.append(clickMs);
            rss.append(memoryMb("VmRSS"));
        }
        return shownMs;
    };
    // The floor for 5b: the same git show run bare, timed on its own.
    const auto bareShow = [&] {
        return elapsedMs([&] {
            bareGit(repo, {QStringLiteral("show"), QStringLiteral("--stat"),
                           QStringLiteral("--patch"), QStringLiteral("--no-color"), large});
        });
    };
    const QList<Stats> stats = timeInterleaved(options.runsOr(15), {showLarge, bareShow});
    saveShot(window, options, QStringLiteral("bench-diff-pane.png"));
    // Read after all rounds, so it is the highest resident size the process has reached.
    const double peak = memoryMb("VmHWM");
    delete probe;
    delete root;

    emitRow(limitRow(QStringLiteral("5"),
                     QStringLiteral("Diff pane, %1-line diff, offscreen: text set → first frame "
                                    "showing it")
                         .arg(QLocale(QLocale::English).toString(lineCount)),
                     stats[0], QStringLiteral("ms"), 300));
    emitRow(limitRow(
        QStringLiteral("5a"),
        QStringLiteral("… process RSS with the diff shown (peak VmHWM %1 MB)").arg(peak, 0, 'f', 0),
        statsOf(rss), QStringLiteral("MB"), 150));
    emitRow(ratioRow(QStringLiteral("5b"),
                     QStringLiteral("… from RebaseSession::selectCommit (its `git show` "
                                    "included) vs that `git show --stat --patch` alone"),
                     statsOf(clickToFrame), stats[1], std::nullopt));
}

void measureFrameGaps(const Options& options) {
    constexpr int depth = 12;
    const QString repo = options.workDir + QStringLiteral("/frames");
    partsHistory(depth).writeRepository(repo);
    // The pre-rebase hook keeps git busy for 3 s at the start of every apply, so a window that
    // waited on git would stop drawing.
    const QString hook = repo + QStringLiteral("/.git/hooks/pre-rebase");
    QFile hookFile(hook);
    if (!hookFile.open(QIODevice::WriteOnly) || hookFile.write("#!/bin/sh\nsleep 3\n") < 0)
        qFatal("cannot write the hook");
    hookFile.close();
    // Owner execute permission, without which git does not run the hook.
    hookFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ExeOwner);
    // The tip before any apply, used to put the branch back every round.
    const QString tip = head(repo);

    Workspace workspace;
    RebaseSession* session = openTab(workspace, repo);
    awaitSession(*session, &RebaseSession::hunkCountsLoaded);

    QQmlApplicationEngine engine;
    QQuickWindow* window = mainWindow(engine, workspace, options);

    QElapsedTimer clock;
    clock.start();
    QList<qint64> frames;
    bool recording = false;
    // Stamps every frame on one clock, but only while `recording` is set, so frames drawn during
    // setup are left out.
    QObject::connect(window, &QQuickWindow::frameSwapped, [&] {
        if (recording)
            frames.append(clock.nsecsElapsed());
    });
    int countsLoaded = 0;
    QObject::connect(session, &RebaseSession::hunkCountsLoaded, [&] { ++countsLoaded; });

    QList<double> applyMs;
    QList<double> frameCounts;
    bool firstRound = true;
    const auto applyOnce = [&] {
        const bool warmUp = std::exchange(firstRound, false);
        // Undoes the previous round's apply and its backup refs, then reloads, so every round
        // applies the same plan.
        resetBranch(repo, tip);
        loadFully(*session, repo, depth);
        // Moving the second commit to the top gives the apply a reordering to carry out.
        session->movePlanItems({1}, 0);
        // Lets the frames of the reload pass before recording starts.
        spin(500);
        frames.clear();
        countsLoaded = 0;
        recording = true;
        const qint64 start = clock.nsecsElapsed();
        session->apply();
        // Only in the untimed first round: grabbing a window stalls it.
        if (warmUp)
            QTimer::singleShot(1500, window, [&] {
                saveShot(window, options, QStringLiteral("bench-main-applying.png"));
            });
        awaitSession(*session, &RebaseSession::operationFinished);
        const double finishedMs = static_cast<double>(clock.nsecsElapsed() - start) / 1e6;
        // The window takes the reloaded history after the signal; keep watching a while.
        spin(500);
        recording = false;
        if (session->lastOutcomeKind() != QLatin1String("success"))
            qFatal("the apply failed: %s", qPrintable(session->lastOutcomeLog()));
        // The reload after the apply fetches hunk counts again; waiting for them keeps that work
        // out of the next round.
        while (countsLoaded == 0)
            spin(50);

        // The round's value is the longest gap from the apply's start onward, in ms.
        const Gap gap = longestGap(start, frames);
        std::fprintf(stderr,
                     "  longest gap %.0f ms, ending %.0f ms after the apply started "
                     "(operationFinished at %.0f ms)\n",
                     gap.ms, gap.endMs, finishedMs);
        if (!warmUp) {
            applyMs.append(finishedMs);
            frameCounts.append(static_cast<double>(frames.size()));
        }
        return gap.ms;
    };
    // A single action, so interleaving only adds the untimed first round.
    const QList<Stats> stats = timeInterleaved(options.runsOr(7), {applyOnce});
    saveShot(window, options, QStringLiteral("bench-main-after.png"));

    emitRow(limitRow(QStringLiteral("6"),
                     QStringLiteral("Main window: longest gap between frames while an apply "
                                    "runs (pre-rebase hook sleeps 3 s)"),
                     stats[0], QStringLiteral("ms"), 100));
    emitRow(noteRow(QStringLiteral("6a"),
                    QStringLiteral("… the apply (until operationFinished), and frames drawn from "
                                   "its start to 0.5 s after it"),
                    QStringLiteral("%1, %2 frames")
                        .arg(formatMs(statsOf(applyMs)))
                        .arg(statsOf(frameCounts).median)));
}

void measureWindowStalls(const Options& options) {
    constexpr int commitCount = 100000;
    const QString longRepo = options.workDir + QStringLiteral("/long");
    const QString paneRepo = options.workDir + QStringLiteral("/pane");
    const QString splitRepo = options.workDir + QStringLiteral("/split");
    // The build time only goes to stderr; it is not a measure.
    const double buildMs = elapsedMs([&] {
        writeLongHistory(longRepo, commitCount);
        // The 100,508-line diff of the diff pane's measure, then nine small commits.
        FastImport pane = reworkHistory(100, 1440);
        for (int i = 1; i <= 9; ++i)
            pane.commit(QStringLiteral("Note %1").arg(i),
                        {{QStringLiteral("NOTES.md"), "Note " + QByteArray::number(i) + "\n"}});
        pane.writeRepository(paneRepo);
        // One hunk per twelve lines: 200 files of 2,400 lines make 40,000 hunks.
        reworkHistory(200, 2400).writeRepository(splitRepo);
    });
    std::fprintf(stderr, "  built the repositories in %.1f s\n", buildMs / 1000);

    Workspace workspace;
    RebaseSession* pane = openTab(workspace, paneRepo);
    // Depth 10 of the 11 commits: the rework and the nine notes, leaving out the first commit.
    loadFully(*pane, paneRepo, 10);
    RebaseSession* split = openTab(workspace, splitRepo);
    // Depth 1 loads only the rework commit, whose diff gives the split sheet its hunks.
    loadFully(*split, splitRepo, 1);

    QQmlApplicationEngine engine;
    QQuickWindow* window = mainWindow(engine, workspace, options);
    auto* viewSettings =
        engine.singletonInstance<ViewSettings*>(qmlTypeId("Tavrick.Ui", 1, 0, "ViewSettings"));
    FrameRecorder recorder(window);
    waitForFrames(window, 3);
    // The pause lets the newly active tab's view come forward before any recording starts.
    const auto activate = [&](RebaseSession* session) {
        workspace.setActiveSessionID(session->id());
        spin(300);
    };

    // Every round opens the long repository in a new tab and closes it at the end, so every round
    // pays for the full open.
    const auto openLong = [&] {
        recorder.start();
        RebaseSession* session = openTab(workspace, longRepo);
        int counted = 0;
        QObject::connect(session, &RebaseSession::hunkCountsLoaded, [&] { ++counted; });
        awaitReads(*session);
        while (counted == 0)
            spin(1);
        spin(500);
        const double gap = recorder.stop("open 100,000 commits");
        if (session->plan().isEmpty())
            qFatal("the long history did not load: %s", qPrintable(session->status()));
        workspace.close(session->id());
        spin(300);
        return gap;
    };

    // One commit after another, as fast as a key repeats; the third is the big one.
    const auto selectTen = [&] {
        // Wrap is turned off so the large diff is laid out unwrapped here, whatever the previous
        // action left.
        viewSettings->setWordWrap(false);
        activate(pane);
        recorder.start();
        // Each selection gets only 100 ms of event loop, so reads may still be pending when the
        // next selection starts; awaitReads then waits out the last one.
        for (const QString& id : pane->planModel()->ids()) {
            pane->selectCommit(id);
            spin(100);
        }
        awaitReads(*pane);
        spin(500);
        return recorder.stop("select ten commits");
    };

    const auto scrollWrapped = [&] {
        activate(pane);
        pane->selectCommit(pane->plan().first().id());
        awaitReads(*pane);
        viewSettings->setWordWrap(true);
        spin(500);
        // Found in the pane tab's view, not in another tab's hidden one.
        QObject* bar = awaitIn<QObject>(window, pane, QStringLiteral("diffScrollBar"));
        recorder.start();
        // What a drag of the handle does: the handle's position, step by step.
        for (int step = 1; step <= 20; ++step) {
            // The size is read at every step, so the last step lands on 1 - size, the bottom. With
            // size 0.1, step 10 sets 0.45 and step 20 sets 0.9.
            const double size = bar->property("size").toDouble();
            bar->setProperty("position", (1 - size) * step / 20);
            spin(50);
        }
        spin(500);
        const double gap = recorder.stop("scroll the wrapped diff");
        // Back to the top and unwrapped, so later rounds and actions start alike.
        bar->setProperty("position", 0);
        viewSettings->setWordWrap(false);
        spin(300);
        return gap;
    };

    const auto openSplit = [&] {
        activate(split);
        // The tab builds its sheets a slice per frame after its view; on a busy machine that
        // takes longer than the pause above, and the measure is of the sheet, not of them.
        auto* sheet = awaitIn<SplitSheetModel>(window, split);
        const QString id = split->plan().first().id();
        recorder.start();
        // Marking the commit as edit opens the split sheet; the wait ends once the sheet has
        // loaded and is active.
        split->setVerb(id, Verb::Edit);
        while (sheet->loading() || !sheet->active())
            spin(1);
        spin(500);
        const double gap = recorder.stop("open the split sheet");
        if (sheet->hunkTotal() != 40000)
            qFatal("the split sheet shows %d hunks, not 40,000", sheet->hunkTotal());
        // Cancelled and set back to pick, so the next round opens the sheet anew.
        sheet->cancel();
        split->setVerb(id, Verb::Pick);
        spin(300);
        return gap;
    };

    const QList<Stats> stats =
        timeInterleaved(options.runsOr(5), {openLong, selectTen, scrollWrapped, openSplit});
    saveShot(window, options, QStringLiteral("bench-main-stalls.png"));

    // One label per action, in the order given to timeInterleaved, because stats[i] is paired with
    // rows[i].
    const std::pair<const char*, const char*> rows[] = {
        {"7", "opening a 100,000-commit repository (until its diff and hunk counts are in, "
              "+ 0.5 s)"},
        {"7a", "selecting ten commits 100 ms apart, one with a 100,508-line diff"},
        {"7b", "that diff wrapped, its scroll bar dragged top to bottom in 20 steps 50 ms apart"},
        {"7c", "opening the split sheet on a 40,000-hunk commit (until it lists them, + 0.5 s)"},
    };
    for (qsizetype i = 0; i < stats.size(); ++i) {
        // All four rows share the same 50 ms goal.
        emitRow(limitRow(QLatin1String(rows[i].first),
                         QStringLiteral("Main window, longest gap between frames: ") +
                             QLatin1String(rows[i].second),
                         stats[i], QStringLiteral("ms"), 50));
    }
}

} // namespace Bench
