/*
 * Tests the preview that forecasts a rebase plan in the background, and the texts that turn a
 * forecast into a summary, row marks and tooltips. followsThePlan drives a real repository through
 * RebaseSession: it edits the plan during the preview's delay and checks that only the newest plan
 * is forecast. dropsAForecastANewerPlanOvertook replaces the forecaster with a function held back
 * by semaphores, so an older forecast answers after a newer plan has started and must be
 * discarded. texts and tipLines call ForecastTexts directly on hand-built PlanForecast values,
 * with no git involved.
 */
#include "ForecastTexts.h"
#include "GitRepoFixture.h"
#include "LatestRequest.h"
#include "PlanListModel.h"
#include "PlanPreviewer.h"
#include "RebaseSession.h"
#include "TestEnvironment.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <atomic>

namespace {
using Kind = RowForecast::Kind;
using Status = PlanForecast::Status;

// The short hash is the first seven characters of the hash, which is why the tooltips expected in
// texts_data name a row as "bbbbbbb Second".
PlanItem row(const QString& hash, const QString& subject, Verb verb = Verb::Pick) {
    return PlanItem{Commit{hash, hash.left(7), subject, {}, {}, 0}, verb, std::nullopt,
                    std::nullopt};
}

// Only the kind is set and every other field keeps its default, so each data row sets just the
// fields it exercises.
RowForecast rowOf(Kind kind) {
    RowForecast forecast;
    forecast.kind = kind;
    return forecast;
}

// The kinds are taken in the order of `ids`, so the result reads top to bottom like the plan rows,
// for example "conflict unchecked unchecked".
QString markKinds(const PlanPreviewer::Marks& marks, const QStringList& ids) {
    QStringList kinds;
    for (const QString& id : ids)
        kinds.append(marks.value(id).kind);
    return kinds.join(QLatin1Char(' '));
}
} // namespace

// Needed so that QTest::addColumn<PlanForecast> and QFETCH can carry whole forecasts through the
// data table.
Q_DECLARE_METATYPE(PlanForecast)

class TestPlanPreviewer : public QObject {
    Q_OBJECT

private slots:
    // Edits while a forecast is pending or running make one forecast of the newest plan.
    void followsThePlan() {
        GitRepoFixture repo;
        repo.commitConflictingPair();
        repo.commitFile(QStringLiteral("other.txt"), "other\n", QStringLiteral("Other"));
        RebaseSession session;
        PlanPreviewer* preview = session.preview();
        // A short delay keeps the test quick, while the two edits below still both arrive before
        // the forecast starts.
        preview->setDelay(20);
        QSignalSpy ready(preview, &PlanPreviewer::forecastReady);
        QSignalSpy loaded(&session, &RebaseSession::loadFinished);
        // A depth of 3 takes the three commits just made: the conflicting pair and Other.
        session.load(repo.path(), 3);
        QVERIFY(loaded.wait());
        // Loading sets a plan, so a forecast is already pending when loadFinished arrives, and the
        // summary reads "Checking…" until it answers.
        QVERIFY(preview->checking());
        QCOMPARE(preview->summary(), QStringLiteral("Checking…"));
        QVERIFY(ready.wait());
        QCOMPARE(preview->summary(), QStringLiteral("Applies cleanly"));
        QCOMPARE(preview->tipLine(), QStringLiteral("The final tree will equal today's tip."));
        QVERIFY2(preview->applyPathLine().contains(QStringLiteral("new commits directly")),
                 qPrintable(preview->applyPathLine()));
        QCOMPARE(preview->localChangesLine(), QString());
        const QStringList ids = session.planModel()->ids(); // First, Second, Other

        // Two edits in a row: only the second plan is forecast.
        ready.clear();
        session.setVerb(ids[2], Verb::Drop);
        // Until the new forecast comes, the rows keep the last one's marks.
        QVERIFY(preview->checking());
        // While checking, the rows keep the previous forecast's three marks, but the tone goes
        // back to neutral rather than showing the old result.
        QCOMPARE(preview->marks().size(), 3);
        QCOMPARE(preview->tone(), int(PlanPreviewer::Neutral));
        // Putting Second above First makes Second apply without the change it depends on, so the
        // single forecast below must report a conflict at row 1.
        session.movePlanItems({1}, 0); // Second above First
        QVERIFY(ready.wait());
        // Waits past the delay, so that a second forecast, had the first edit started one, would
        // have arrived and made the count 2.
        QTest::qWait(100);
        QCOMPARE(ready.size(), 1);
        // The dropped Other still has a row in the forecast, so there are three rows.
        QCOMPARE(preview->forecast()->rows.size(), 3);
        QCOMPARE(preview->summary(), QStringLiteral("Conflict at row 1 (1 file)"));
        QCOMPARE(preview->tone(), int(PlanPreviewer::Problem));
        // git's own path stops at the conflict for the user.
        QVERIFY2(preview->applyPathLine().startsWith(QStringLiteral("Apply runs git rebase -i")),
                 qPrintable(preview->applyPathLine()));
        // Rows after the conflict are never checked, so only the first row gets a real mark.
        QCOMPARE(markKinds(preview->marks(), session.planModel()->ids()),
                 QStringLiteral("conflict unchecked unchecked"));

        // The conflict's hunks take the diff pane's place until another row is selected.
        preview->showConflict();
        QVERIFY(preview->showingConflict());
        QVERIFY(preview->conflictDiff().contains(QStringLiteral("+>>>>>>> row 1")));
        session.selectCommit(ids[0]);
        QVERIFY(!preview->showingConflict());

        ready.clear();
        // An uncommitted file is written before the next edit, so the new forecast must report it
        // in the local-changes line.
        repo.write(QStringLiteral("notes.txt"), "mine\n");
        session.movePlanItems({1}, 0); // back in order
        QVERIFY(ready.wait());
        QCOMPARE(preview->summary(), QStringLiteral("Applies cleanly"));
        QCOMPARE(preview->localChangesLine(),
                 QStringLiteral("Local changes in 1 file stay as they are."));
        // Other is still dropped, so the final tree lacks other.txt and differs from today's tip
        // there.
        QCOMPARE(preview->tipLine(),
                 QStringLiteral("The final tree will differ from today's tip in other.txt."));
        // Selecting a row leaves the plan as it is, so no forecast starts and checking stays
        // false.
        session.selectCommit(ids[1]); // not a change of the plan
        QVERIFY(!preview->checking());
    }

    // A forecast still running when the plan changes describes a plan no longer shown: when it
    // comes back it is dropped, however it ends, and only the newest plan's forecast shows.
    void dropsAForecastANewerPlanOvertook() {
        // Both forecasts run at once, and nothing else runs in the pool: the test counts threads.
        backgroundPool()->waitForDone();
        // At least two threads let both forecasts block at the same time; with one thread the
        // newer forecast would queue behind the older and never start.
        backgroundPool()->setMaxThreadCount(std::max(2, backgroundPool()->maxThreadCount()));
        PlanListModel plan;
        const QString repoPath = QStringLiteral("/repo");
        const QString base = QStringLiteral("base");
        const QStringList originalOrder;
        // The plan model is in memory and the repository path need not exist: the forecaster set
        // below replaces any git work.
        PlanPreviewer preview({plan, repoPath, base, originalOrder, [] { return true; }}, nullptr);
        // With no delay, each setItems starts its forecast at once, which the waits on `started`
        // depend on.
        preview.setDelay(0);
        // Each forecast waits until the test lets it answer. An answer has a row per plan row,
        // so it tells which plan it was made for.
        QSemaphore olderMayAnswer;
        QSemaphore newerMayAnswer;
        // Counts forecaster calls, so the first call can identify itself as the older forecast.
        std::atomic<int> started = 0;
        std::atomic<bool> olderCancelled = false;
        preview.setForecaster(
            [&](const PlanPreview::Request& request, const std::function<bool()>& cancelled) {
                // fetch_add returns the value before the increment, so only the first call sees 0.
                const bool older = started.fetch_add(1) == 0;
                (older ? olderMayAnswer : newerMayAnswer).acquire();
                if (older)
                    olderCancelled = cancelled();
                PlanForecast forecast;
                forecast.status = Status::Clean;
                // One row per plan row: 2 for the older plan and 1 for the newer, so the row count
                // tells which forecast a shown result came from.
                forecast.rows = QList<RowForecast>(request.plan.size(), rowOf(Kind::Clean));
                return forecast;
            });
        // Releases both forecasts and waits for the pool on every exit, including a failed QVERIFY
        // that returns early, so no worker is left blocked on this test's local variables.
        const auto letAllAnswer = qScopeGuard([&] {
            olderMayAnswer.release();
            newerMayAnswer.release();
            backgroundPool()->waitForDone();
        });
        // Gets the row count of each forecast that reaches forecastReady, in arrival order.
        QList<qsizetype> shown; // the rows of each forecast shown
        connect(&preview, &PlanPreviewer::forecastReady, this,
                [&] { shown.append(preview.forecast()->rows.size()); });

        plan.setItems(QList<PlanItem>{row(QStringLiteral("aaaaaaaaaa"), QStringLiteral("First")),
                                      row(QStringLiteral("bbbbbbbbbb"), QStringLiteral("Second"))});
        // Waits until the older forecast is running before replacing the plan, so it is overtaken
        // mid-run rather than cancelled before it starts.
        QVERIFY(QTest::qWaitFor([&] { return started == 1; }, 30000));
        plan.setItems(QList<PlanItem>{row(QStringLiteral("cccccccccc"), QStringLiteral("Third"))});
        QVERIFY(QTest::qWaitFor([&] { return started == 2; }, 30000));

        // The older forecast answers first: its answer reaches the UI thread, and changes nothing.
        olderMayAnswer.release();
        // One active thread means the older worker has returned while the newer one is still
        // blocked; processEvents then delivers the older answer to this thread.
        QVERIFY(QTest::qWaitFor([] { return backgroundPool()->activeThreadCount() == 1; }, 30000));
        QCoreApplication::processEvents();
        QVERIFY(olderCancelled);
        // The stale two-row answer emitted nothing, and the preview still waits for the newer
        // plan.
        QCOMPARE(shown, QList<qsizetype>());
        QVERIFY(preview.checking());
        QCOMPARE(preview.summary(), QStringLiteral("Checking…"));

        newerMayAnswer.release();
        QVERIFY(QTest::qWaitFor([&] { return !preview.checking(); }, 30000));
        // Only the newer plan's single-row answer was shown.
        QCOMPARE(shown, QList<qsizetype>{1});
        QCOMPARE(preview.summary(), QStringLiteral("Applies cleanly"));
        // The marks cover exactly the current plan's ids, so no mark is left over for the replaced
        // rows.
        QCOMPARE(preview.marks().keys(), plan.ids()); // the rows shown, no others
    }

    void texts_data() {
        QTest::addColumn<PlanForecast>("forecast");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("firstMark");
        QTest::addColumn<QString>("firstTip"); // the start of row 1's tooltip

        // Row 1 builds on row 2 (index 1 in buildsOn, shown 1-based), and texts() makes row 2 a
        // Drop, so the tooltip names it by short hash and subject.
        PlanForecast conflict;
        conflict.status = Status::Conflict;
        conflict.problemRow = 0;
        conflict.rows = {rowOf(Kind::Conflict), rowOf(Kind::Dropped)};
        conflict.rows[0].files = {"a.txt", "b.txt"};
        conflict.rows[0].buildsOn = {1};
        QTest::newRow("conflict") << conflict << "Conflict at row 1 (2 files)"
                                  << "conflict"
                                  << "Will conflict in a.txt, b.txt.\nIt builds on the change of "
                                     "row 2 (bbbbbbb Second), which is dropped.";

        // A used resolution keeps the status clean, and the summary counts the conflict as
        // resolved ahead.
        PlanForecast resolved;
        resolved.status = Status::Clean;
        resolved.rows = {rowOf(Kind::Clean), rowOf(Kind::Dropped)};
        resolved.rows[0].resolution = RowForecast::Resolution::Used;
        QTest::newRow("resolved ahead")
            << resolved << "Applies cleanly with 1 conflict resolved ahead"
            << "resolved"
            << "Resolved ahead: applies with your resolution";

        // Copied from the conflict case, so the status is still Conflict; only the row's
        // resolution changes its mark to "stale".
        PlanForecast stale = conflict;
        stale.rows[0].resolution = RowForecast::Resolution::Stale;
        QTest::newRow("a resolution out of date")
            << stale << "Conflict at row 1 (2 files)"
            << "stale"
            << "Your resolution is out of date: the plan changed what this row merges";

        // A stale resolution on a row that no longer conflicts is marked clean, and its tooltip
        // explains that the resolution is not needed.
        PlanForecast unused = resolved;
        unused.rows[0].resolution = RowForecast::Resolution::Stale;
        QTest::newRow("a resolution no longer needed")
            << unused << "Applies cleanly"
            << "clean"
            << "Applies cleanly.\nIt no longer conflicts, so your resolution";

        PlanForecast empty;
        empty.status = Status::Clean;
        empty.rows = {rowOf(Kind::BecomesEmpty), rowOf(Kind::Clean)};
        // An empty list of differing files adds no tip wording to the summary.
        empty.differsFromTip = QStringList{};
        QTest::newRow("an empty row") << empty << "Applies cleanly; 1 row becomes empty"
                                      << "empty"
                                      << "Becomes empty";

        // Every row is dropped, so the summary says the branch ends at its base; a dropped first
        // row gets no mark kind and no tooltip.
        PlanForecast allDropped;
        allDropped.status = Status::Clean;
        allDropped.rows = {rowOf(Kind::Dropped), rowOf(Kind::Dropped)};
        allDropped.differsFromTip = QStringList{"a.txt"};
        QTest::newRow("every row dropped")
            << allDropped
            << "Applies cleanly; every commit is dropped, so the branch ends at its base"
            << ""
            << "";

        // texts() makes the first row a Fixup, and nothing is above it, so the plan is refused at
        // row 1.
        PlanForecast refused;
        refused.status = Status::PlanError;
        refused.problemRow = 0;
        refused.rows = {rowOf(Kind::NothingBefore), rowOf(Kind::NotChecked)};
        QTest::newRow("fold with nothing above")
            << refused << "Plan error at row 1: nothing above it to fold into"
            << "error"
            << "A fixup needs a commit above it";

        // With a reason set, the summary is the reason word for word; the status stays at its
        // default, and no row is marked.
        PlanForecast unavailable;
        unavailable.reason =
            QStringLiteral("No preview: it needs git 2.38 or newer (this is 2.30).");
        unavailable.rows = {rowOf(Kind::NotChecked), rowOf(Kind::NotChecked)};
        QTest::newRow("old git") << unavailable << unavailable.reason << ""
                                 << "";
    }
    void texts() {
        QFETCH(PlanForecast, forecast);
        QFETCH(QString, summary);
        QFETCH(QString, firstMark);
        QFETCH(QString, firstTip);
        // Two plan rows match the two RowForecasts of every data row: a Fixup first row and a Drop
        // second row.
        const QList<PlanItem> plan{
            row(QStringLiteral("aaaaaaaaaa"), QStringLiteral("First"), Verb::Fixup),
            row(QStringLiteral("bbbbbbbbbb"), QStringLiteral("Second"), Verb::Drop)};
        QCOMPARE(ForecastTexts::summary(forecast), summary);
        const ForecastTexts::Mark mark = ForecastTexts::mark(forecast, plan, 0);
        QCOMPARE(mark.kind, firstMark);
        // Only the start of the tooltip is compared, so the rest of the text may change freely.
        QCOMPARE(mark.toolTip.left(firstTip.size()), firstTip);
    }

    void tipLines() {
        PlanForecast forecast;
        QCOMPARE(ForecastTexts::tipLine(forecast), QString());
        // Seven files: the first five are named and the remaining two are counted as "and 2 more
        // files".
        forecast.differsFromTip = QStringList{"1", "2", "3", "4", "5", "6", "7"};
        QCOMPARE(ForecastTexts::tipLine(forecast),
                 QStringLiteral("The final tree will differ from today's tip in 1, 2, 3, 4, 5 "
                                "and 2 more files."));
    }
};

TAVRICK_TEST_MAIN(TestPlanPreviewer)

#include "tst_planpreviewer.moc"
