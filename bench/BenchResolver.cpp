/*
 * Measures the main window while a rebase stops on 200 conflicts. It records the frame gap from
 * the apply until the conflict resolver shows every region, the gaps while its scroll bar is
 * dragged and keys step through conflicts, and an idle spell of the same window. Each round resets
 * the branch, drops the middle of three commits, applies, and aborts the conflicted rebase at the
 * end so the next round starts over. The first round only saves a screenshot in place of scroll
 * and idle gaps.
 */
#include "BenchSupport.h"
#include "BenchWindow.h"
#include "ConflictResolver.h"
#include "Measures.h"
#include "RebaseSession.h"
#include "Workspace.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <cstdio>

namespace Bench {

namespace {
// A 10,000-line file whose every 50th line two commits change differently: with the first
// dropped, the second stops on 200 conflict regions.
FastImport conflictingHistory() {
    constexpr int lineCount = 10000;
    const auto file = [](const QByteArray& changed) {
        QByteArray content;
        for (int line = 0; line < lineCount; ++line) {
            content += line % 50 == 25 ? changed + QByteArray::number(line)
                                       : "line " + QByteArray::number(line) + " of the ledger";
            content += '\n';
        }
        return content;
    };
    FastImport history;
    history.commit(QStringLiteral("Begin the books"), {{QStringLiteral("README"), "Books\n"}});
    history.commit(QStringLiteral("Start the ledger"),
                   {{QStringLiteral("ledger.txt"), file("entry ")}});
    // Dropping this commit makes the next one meet "entry" lines where it expects "first wording"
    // lines, on each of the 200 changed lines.
    history.commit(QStringLiteral("Reword the entries"),
                   {{QStringLiteral("ledger.txt"), file("first wording ")}});
    history.commit(QStringLiteral("Reword them again"),
                   {{QStringLiteral("ledger.txt"), file("second wording ")}});
    return history;
}
} // namespace

void measureResolver(const Options& options) {
    const QString repo = options.workDir + QStringLiteral("/ledger");
    conflictingHistory().writeRepository(repo);
    const QString tip = head(repo);

    Workspace workspace;
    RebaseSession* session = openTab(workspace, repo);
    QQmlApplicationEngine engine;
    QQuickWindow* window = mainWindow(engine, workspace, options);
    FrameRecorder recorder(window);

    bool firstRound = true;
    QList<double> scrollGaps;
    QList<double> idleGaps;
    const auto stopAndOpen = [&] {
        // True only on the first call.
        const bool warmUp = std::exchange(firstRound, false);
        resetBranch(repo, tip);
        loadFully(*session, repo, 3);
        // Index 1 of the three loaded rows is the middle commit.
        session->setVerb(session->plan()[1].id(), Verb::Drop);
        spin(500);
        recorder.start();
        session->apply();
        awaitSession(*session, &RebaseSession::operationFinished);
        if (!session->stop()->isStopped())
            qFatal("the apply did not stop on the conflict");
        ConflictResolver* resolver = nullptr;
        // The resolver is searched for again after each spin(5) until one exists, has finished
        // loading and reports regions.
        while (!resolver || resolver->loading() || resolver->regionCount() == 0) {
            spin(5);
            resolver = window->findChild<ConflictResolver*>();
        }
        // Half a second more inside the recording, which the row title counts as + 0.5 s.
        spin(500);
        const double openGap = recorder.stop("stop and open the resolver on 200 conflicts");
        // Any count other than the 200 built stops the process.
        if (resolver->regionCount() != 200)
            qFatal("the resolver shows %d regions, not 200", resolver->regionCount());

        QObject* bar = window->findChild<QObject*>(QStringLiteral("regionScrollBar"));
        if (!bar)
            qFatal("the resolver has no scroll bar");
        recorder.start();
        // A drag of the handle top to bottom, then a walk through conflicts by key.
        for (int step = 1; step <= 20; ++step) {
            const double size = bar->property("size").toDouble();
            // Position runs from 0 to 1 - size, where a handle of that size rests at the bottom.
            // With size 0.1, step 10 sets 0.45 and step 20 sets 0.9.
            bar->setProperty("position", (1 - size) * step / 20);
            spin(50);
        }
        for (int key = 0; key < 20; ++key) {
            // Even keys send N and odd ones C, so ten of each alternate, starting with N.
            resolver->handleKey(key % 2 ? Qt::Key_C : Qt::Key_N, Qt::NoModifier);
            spin(50);
        }
        spin(300);
        const double gap = recorder.stop("scroll and choose in the resolver");
        // The same window with nothing to do: what the machine's load alone costs.
        recorder.start();
        spin(2000);
        const double idle = recorder.stop("the resolver left idle");
        // The warm-up round's openGap is still returned to timeInterleaved; only the scroll and
        // idle lists leave it out.
        if (warmUp) {
            saveShot(window, options, QStringLiteral("bench-resolver.png"));
        } else {
            scrollGaps.append(gap);
            idleGaps.append(idle);
        }
        // Aborting takes the repository out of the stopped rebase, and waiting for
        // operationFinished keeps the next round's reset from starting before that is done.
        session->stop()->abortConflictedRebase();
        awaitSession(*session, &RebaseSession::operationFinished);
        return openGap;
    };
    // One action, so stats[0] holds the open gaps; the scroll and idle rows go through statsOf on
    // their lists.
    const QList<Stats> stats = timeInterleaved(options.runsOr(5), {stopAndOpen});

    emitRow(limitRow(QStringLiteral("11"),
                     QStringLiteral("Conflict sheet, longest gap between frames: stopping on a "
                                    "10,000-line file with 200 conflicts until the resolver "
                                    "shows them (+ 0.5 s)"),
                     stats[0], QStringLiteral("ms"), 50));
    emitRow(limitRow(QStringLiteral("11a"),
                     QStringLiteral("… scrolling that file top to bottom in 20 steps, then 20 "
                                    "keys (next conflict, take this commit) 50 ms apart"),
                     statsOf(scrollGaps), QStringLiteral("ms"), 50));
    emitRow(
        noteRow(QStringLiteral("11b"),
                QStringLiteral("… the same window left idle for 2 s (the machine's load alone)"),
                formatMs(statsOf(idleGaps))));
}

} // namespace Bench
