/*
 * Times how long the main window goes without a frame while the commit list of a 100,000-commit
 * history is driven by keys and by its filter field. The history is written and the window built
 * once. For each of two load depths, the tab is reloaded and the list and filter field are looked
 * up by object name. Three kinds of input then run interleaved under one FrameRecorder, each
 * returning the longest gap its recorder reports. The rows for both depths are gathered and
 * emitted only after both are done.
 */
#include "BenchSupport.h"
#include "BenchWindow.h"
#include "Measures.h"
#include "RebaseSession.h"
#include "Workspace.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <cstdio>

namespace Bench {

namespace {
// A key as the window gets it from the keyboard: to whatever has the focus.
void press(QQuickWindow* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           const QString& text = {}) {
    // sendEvent delivers at once, so when press returns, the window has handled both the press and
    // the release; the text stays empty for navigation keys.
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(window, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(window, &up);
}

// Waits for the tab's view, which is built across frames.
QQuickItem* item(QQuickWindow* window, const char* name) {
    // waited counts tries at 10 per lookup, not time, so the loop gives up after 3000 lookups with
    // spin(10) between them. A view still absent then ends the process through qFatal.
    for (int waited = 0; waited < 30000; waited += 10) {
        if (auto* found = window->findChild<QQuickItem*>(QLatin1String(name)))
            return found;
        spin(10);
    }
    qFatal("the window has no %s", name);
}
} // namespace

void measureListKeys(const Options& options) {
    constexpr int commitCount = 100000;
    const QString repo = options.workDir + QStringLiteral("/long");
    writeLongHistory(repo, commitCount);

    Workspace workspace;
    RebaseSession* session = openTab(workspace, repo);
    awaitReads(*session);
    QQmlApplicationEngine engine;
    QQuickWindow* window = mainWindow(engine, workspace, options);
    window->requestActivate();
    FrameRecorder recorder(window);
    spin(500);

    QList<Row> rows;
    // Depth 10,000 gives the rows 12, 12a and 12b, and commitCount - 1, that is 99,999, gives 12c,
    // 12d and 12e. The list and field are looked up again after each load.
    for (const int depth : {10000, commitCount - 1}) {
        loadFully(*session, repo, depth);
        spin(500);
        QQuickItem* list = item(window, "commitListView");
        QQuickItem* field = item(window, "filterField");
        // English grouping whatever the machine's locale, so 10000 becomes "10,000" and 99999
        // becomes "99,999" in the row titles.
        const QString size = QLocale(QLocale::English).toString(depth);

        // Four characters typed 150 ms apart (each narrows the rows), then the field emptied.
        const auto filter = [&] {
            // Focus goes to the list and End moves to its last row before the recorder starts, so
            // each round begins from the same place.
            list->forceActiveFocus();
            press(window, Qt::Key_End);
            spin(300);
            recorder.start();
            for (const QString& text : {QStringLiteral("9"), QStringLiteral("99"),
                                        QStringLiteral("999"), QStringLiteral("9999"), QString()}) {
                // The property is set directly instead of typed, so each value replaces the last
                // whole. The final empty string clears the filter, leaving the full list for the
                // next action.
                field->setProperty("text", text);
                spin(150);
            }
            spin(300);
            return recorder.stop("filter keystrokes");
        };
        const auto homeEnd = [&] {
            list->forceActiveFocus();
            spin(100);
            recorder.start();
            for (const int key : {Qt::Key_Home, Qt::Key_End, Qt::Key_Home, Qt::Key_End}) {
                press(window, key);
                spin(200);
            }
            spin(300);
            return recorder.stop("Home and End");
        };
        // Ten steps down as a key repeats, then the selected row moved five places up.
        const auto step = [&] {
            list->forceActiveFocus();
            press(window, Qt::Key_Home);
            spin(300);
            recorder.start();
            for (int i = 0; i < 10; ++i) {
                press(window, Qt::Key_Down);
                spin(50);
            }
            for (int i = 0; i < 5; ++i) {
                press(window, Qt::Key_Up, Qt::AltModifier);
                spin(100);
            }
            spin(300);
            const double gap = recorder.stop("selection stepped and moved");
            // The plan is reset after the recorder has stopped, so undoing the five Alt+Up moves
            // and the reload it brings are not timed, and the next round starts from the original
            // order.
            session->resetPlan();
            awaitReads(*session);
            spin(300);
            return gap;
        };
        // stats follows the order of the three lambdas: stats[0] filter, stats[1] Home and End,
        // stats[2] the steps. Each row below is checked against a 50 ms limit.
        const QList<Stats> stats = timeInterleaved(options.runsOr(5), {filter, homeEnd, step});
        const QString prefix =
            QStringLiteral("Commit list of %1 rows, longest gap between frames: ").arg(size);
        const bool small = depth == 10000;
        rows.append(limitRow(small ? QStringLiteral("12") : QStringLiteral("12c"),
                             prefix + QStringLiteral("typing four characters of a filter 150 ms "
                                                     "apart, then emptying it"),
                             stats[0], QStringLiteral("ms"), 50));
        rows.append(limitRow(small ? QStringLiteral("12a") : QStringLiteral("12d"),
                             prefix + QStringLiteral("Home, End, Home, End 200 ms apart"), stats[1],
                             QStringLiteral("ms"), 50));
        rows.append(limitRow(small ? QStringLiteral("12b") : QStringLiteral("12e"),
                             prefix + QStringLiteral("Down ten times 50 ms apart, then the "
                                                     "selected row moved up five times"),
                             stats[2], QStringLiteral("ms"), 50));
    }
    // std::as_const keeps the range-for from detaching the shared QList.
    for (const Row& row : std::as_const(rows))
        emitRow(row);
}

} // namespace Bench
