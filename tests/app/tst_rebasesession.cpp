/*
 * Tests RebaseSession against throwaway git repositories that GitRepoFixture builds per test. The
 * tests cover loading history into a plan, editing verbs, rewords and row order, applying the
 * plan, and handling a conflict stop. Each test builds its history, creates a session, and waits
 * for the session's background work before checking the plan, the status text, the outcome kind
 * and the repository's refs. It waits through signal spies or the loaded and settled helpers. The
 * helpers in the anonymous namespace read subjects, find a commit by subject and drive a session
 * into the conflict stop that several tests share.
 */
#include "GitPath.h"
#include "GitRepoFixture.h"
#include "Preferences.h"
#include "RebaseSession.h"
#include "SessionWaits.h"
#include "TestEnvironment.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {
// Collects each row's displaySubject in plan order, so a comparison checks row order after moves;
// idOf matches on commit.subject instead.
QStringList subjectsOf(const RebaseSession& session) {
    QStringList subjects;
    for (const PlanItem& item : session.plan())
        subjects.append(item.displaySubject());
    return subjects;
}

// Returns the full hash of the first row whose original subject matches, or an empty string when
// no row matches, which callers then pass on as an id.
QString idOf(const RebaseSession& session, const QString& subject) {
    for (const PlanItem& item : session.plan()) {
        if (item.commit.subject == subject)
            return item.commit.fullHash;
    }
    return {};
}

// The spy counts only emissions after it is made, so call this after starting an operation and
// before anything turns the event loop; returns false if nothing finishes within 60 s.
bool waitForOperation(RebaseSession& session) {
    QSignalSpy finished(&session, &RebaseSession::operationFinished);
    return finished.wait(60000);
}

// Dropping "First change" makes "Second change" conflict.
void makeConflict(GitRepoFixture& repo) {
    repo.commitConflictingPair();
    repo.commitFile(QStringLiteral("later1.txt"), "1\n", QStringLiteral("Later 1"));
    repo.commitFile(QStringLiteral("later2.txt"), "2\n", QStringLiteral("Later 2"));
}
// Loads the conflict repository and applies a plan without "First change": the session stops.
bool stopOnConflict(const GitRepoFixture& repo, RebaseSession& session) {
    // Returns early on a failed load so the caller's QVERIFY fails instead of editing an empty
    // plan.
    if (!loaded(session, repo.path()))
        return false;
    session.setVerb(idOf(session, QStringLiteral("First change")), Verb::Drop);
    session.apply();
    // Short-circuits: the stop is only asked about once the apply finished in time.
    return waitForOperation(session) && session.stop()->isStopped();
}
} // namespace

// Each private slot is one Qt Test case; a slot ending in _data supplies the rows its namesake
// fetches with QFETCH.
class TestRebaseSession : public QObject {
    Q_OBJECT

private slots:
    // A folder that is not a repository still counts as loaded: the load ends, git's error becomes
    // the status and the plan stays empty.
    void notARepository() {
        // mkpath succeeds when the folder already exists, so repeated runs reuse it.
        const QString folder = QDir::tempPath() + QStringLiteral("/not-a-repo");
        QDir().mkpath(folder);
        RebaseSession session;
        QCOMPARE(session.status(), QStringLiteral("Open a git repo to begin."));
        QCOMPARE(session.repoName(), QStringLiteral("Tavrick"));
        QVERIFY(loaded(session, folder));
        QVERIFY(session.status().startsWith(QLatin1String("Not a git repository.\nfatal:")));
        QCOMPARE(session.plan().size(), 0);
        QVERIFY(!session.hasChanges());
        // Path and name come from the folder even though git refused it; the name is its last path
        // component.
        QCOMPARE(session.repoPath(), folder);
        QCOMPARE(session.repoName(), QStringLiteral("not-a-repo"));
    }

    // With 100 commits the status counts 99: the oldest commit is never offered as a row.
    void loadingAndStatus() {
        GitRepoFixture repo;
        const QStringList hashes = repo.commitSeries(100);
        RebaseSession session;
        // The tester checks the plan model's signals and indexes on every change made during this
        // test.
        QAbstractItemModelTester tester(session.planModel());
        QSignalSpy statusChanged(&session, &RebaseSession::statusChanged);
        QVERIFY(loaded(session, repo.path()));
        QCOMPARE(session.requestedDepth(), 12);
        QCOMPARE(session.status(), QStringLiteral("Loaded 12 commits of 99 on main."));
        // After a load the newest commit is selected and its diff text starts with "commit " and
        // its hash.
        QCOMPARE(session.selectedID(), hashes.last());
        QVERIFY(session.diffText().startsWith(QStringLiteral("commit ") + hashes.last()));
        QVERIFY(statusChanged.count() >= 1);

        session.loadAll();
        QVERIFY(settled(session));
        QCOMPARE(session.plan().size(), 99);
        QCOMPARE(session.status(), QStringLiteral("Loaded 99 commits (all) on main."));

        // Only hashes[99] lies above hashes[98], so the plan holds one row and the status says all
        // of it is loaded.
        session.setCustomBase(hashes[98]);
        QVERIFY(settled(session));
        QCOMPARE(session.status(), QStringLiteral("Loaded 1 commit (all) on main."));
        QCOMPARE(session.baseHash(), hashes[98]);
        session.clearCustomBase();
        QVERIFY(settled(session));
        // Clearing the custom base goes back to the depth last chosen, which loadAll made all 99
        // rows.
        QCOMPARE(session.plan().size(), 99); // back to the depth chosen: all

        // Detaches HEAD at the same commit, so the branch reads "(detached)" and a depth of 3
        // gives three rows.
        repo.git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("--detach")});
        QVERIFY(loaded(session, repo.path(), 3));
        QCOMPARE(session.branch(), QStringLiteral("(detached)"));
        QCOMPARE(session.status(), QStringLiteral("Loaded 3 commits of 99 on (detached)."));
    }

    // Reads run on workers; clicking faster than git answers shows only the last answer.
    void newerRequestsSupersedeOlderOnes() {
        GitRepoFixture repo;
        const QStringList hashes = repo.commitSeries(12);
        RebaseSession session;
        QSignalSpy loadsFinished(&session, &RebaseSession::loadFinished);
        // load returns at once with isLoading true; this first answer is dropped when the second
        // load supersedes it.
        session.load(repo.path(), 3);
        QVERIFY(session.isLoading());
        session.setVerb(hashes.last(), Verb::Drop); // the plan shown is about to be replaced
        session.load(repo.path(), 5);
        QVERIFY(settled(session));
        // Two loads but one loadFinished: a superseded load reports nothing, and the verb set on
        // its plan is lost with it.
        QCOMPARE(loadsFinished.count(), 1);
        QCOMPARE(session.plan().size(), 5);
        QVERIFY(!session.hasChanges());

        // Depth 11 makes hashes[1] to hashes[11] rows, so each of the ten selections below names a
        // row.
        QVERIFY(loaded(session, repo.path(), 11));
        QSignalSpy diffsLoaded(&session, &RebaseSession::diffLoaded);
        QSignalSpy diffTexts(&session, &RebaseSession::diffTextChanged);
        // Ten selections in quick succession; only the last, hashes[10], produces a diffLoaded and
        // a text change.
        for (const QString& hash : hashes.mid(1, 10))
            session.selectCommit(hash);
        QVERIFY(session.isLoadingDiff());
        QVERIFY(settled(session));
        QCOMPARE(diffsLoaded.count(), 1);
        QCOMPARE(diffTexts.count(), 1);
        QVERIFY(session.diffText().startsWith(QStringLiteral("commit ") + hashes[10]));

        // A load selects the newest commit: the diff asked for before it never shows.
        session.selectCommit(hashes[1]);
        session.load(repo.path(), 2);
        QVERIFY(settled(session));
        QCOMPARE(diffTexts.count(), 2);
        QVERIFY(session.diffText().startsWith(QStringLiteral("commit ") + hashes.last()));
    }

    // Row 0 is the oldest row, "Commit 2", since the series' first commit is not a row.
    void verbsOpenAndCloseSheets() {
        GitRepoFixture repo;
        repo.commitSeries(4);
        RebaseSession session;
        QVERIFY(loaded(session, repo.path()));
        const QString id = session.plan()[0].commit.fullHash;

        // Choosing reword opens the reword sheet for that row, and the verb alone already counts
        // as a change.
        session.setVerb(id, Verb::Reword);
        QCOMPARE(session.rewordSheetCommitID(), id);
        QVERIFY(session.hasChanges());
        // The saved message is trimmed at both ends: "  New\n\nBody \n" becomes "New\n\nBody",
        // with the blank line inside kept.
        session.saveReword(id, QStringLiteral("  New\n\nBody \n"), QStringLiteral("Commit 2"));
        QCOMPARE(session.rewordSheetCommitID(), QString());
        QCOMPARE(session.plan()[0].newMessage, QStringLiteral("New\n\nBody"));
        // Going back to pick clears the saved message, and with no other edit the plan has no
        // changes.
        session.setVerb(id, Verb::Pick);
        QCOMPARE(session.plan()[0].newMessage, std::nullopt);
        QVERIFY(!session.hasChanges());

        // Choosing edit opens the split sheet; the edit plan is set after closing it, with one
        // empty Bucket.
        session.setVerb(id, Verb::Edit);
        QCOMPARE(session.splitSheetCommitID(), id);
        session.closeSplitSheet();
        session.setEditPlan(id, EditPlan{{Bucket{}}});
        QVERIFY(session.plan()[0].editPlan);
        // Leaving edit for squash drops the edit plan and leaves the split sheet closed.
        session.setVerb(id, Verb::Squash);
        QCOMPARE(session.plan()[0].editPlan, std::nullopt);
        QCOMPARE(session.splitSheetCommitID(), QString());
        session.setVerb(id, Verb::Squash); // same verb: nothing opens
        QCOMPARE(session.rewordSheetCommitID(), QString());
        session.openSplitSheet(id); // not an edit row
        QCOMPARE(session.splitSheetCommitID(), QString());
    }

    // A null QString cancels while an empty one saves, so the "empty" row tests saving nothing
    // rather than cancelling.
    void rewordSaveAndCancel_data() {
        QTest::addColumn<bool>("alreadySaved");
        QTest::addColumn<QString>("typed"); // a null text cancels
        QTest::addColumn<QString>("verb");
        QTest::addColumn<std::optional<QString>>("message");
        const std::optional<QString> none;
        // Cancelling a reword that was never saved turns the row back to pick with no message.
        QTest::newRow("cancel right after choosing") << false << QString() << "pick" << none;
        QTest::newRow("cancel keeps a saved message")
            << true << QString() << "reword" << std::optional<QString>(QStringLiteral("Saved"));
        // Text equal to the original subject once trimmed (" Commit 2 \n" to "Commit 2") is no
        // reword, and the row returns to pick.
        QTest::newRow("same as original but spaces") << true << " Commit 2 \n"
                                                     << "pick" << none;
        QTest::newRow("empty") << false << ""
                               << "pick" << none;
        QTest::newRow("trimmed") << false << "\n New \n"
                                 << "reword" << std::optional<QString>(QStringLiteral("New"));
    }
    void rewordSaveAndCancel() {
        QFETCH(bool, alreadySaved);
        QFETCH(QString, typed);
        QFETCH(QString, verb);
        QFETCH(std::optional<QString>, message);
        GitRepoFixture repo;
        repo.commitSeries(3);
        RebaseSession session;
        QVERIFY(loaded(session, repo.path()));
        const QString id = session.plan()[0].commit.fullHash;
        // The string overload of setVerb, taking the verb's text.
        session.setVerb(id, QStringLiteral("reword"));
        if (alreadySaved) {
            session.saveReword(id, QStringLiteral("Saved"), QStringLiteral("Commit 2"));
            // Reopens the sheet after a save, so the cancel or save below acts on a row that
            // already has a message.
            session.openRewordSheet(id);
            QCOMPARE(session.rewordSheetCommitID(), id);
        }
        // isNull, not isEmpty: only the QString() rows cancel.
        if (typed.isNull())
            session.cancelReword();
        else
            session.saveReword(id, typed, QStringLiteral("Commit 2"));
        // verbText turns the verb back into the text used in the data rows.
        QCOMPARE(verbText(session.plan()[0].verb), verb);
        QCOMPARE(session.plan()[0].newMessage, message);
        QCOMPARE(session.rewordSheetCommitID(), QString());
    }

    // Five commits give four rows, "Commit 2" to "Commit 5", oldest first.
    void reorderingAndChanges() {
        GitRepoFixture repo;
        repo.commitSeries(5);
        RebaseSession session;
        QVERIFY(loaded(session, repo.path()));
        // The spy starts before the first move, so it counts the change to true and the change
        // back to false.
        QSignalSpy changed(&session, &RebaseSession::hasChangesChanged);
        // Moving row 0 to 2 puts "Commit 2" at index 2, giving the order checked below.
        QVERIFY(session.planModel()->moveRow(0, 2));
        QVERIFY(session.hasChanges());
        QVERIFY(session.isReordered());
        QCOMPARE(subjectsOf(session),
                 (QStringList{"Commit 3", "Commit 4", "Commit 2", "Commit 5"}));
        // A drop then a pick on one row restores its verb, but the order is still changed, so
        // hasChanges stays true.
        session.setVerb(session.plan()[0].commit.fullHash, Verb::Drop);
        session.setVerb(session.plan()[0].commit.fullHash, Verb::Pick);
        QVERIFY(session.hasChanges()); // still reordered
        // Moving "Commit 2" back to index 0 restores the loaded order, and hasChanges falls to
        // false.
        session.movePlanItems({2}, 0);
        QVERIFY(!session.hasChanges());
        QCOMPARE(changed.count(), 2);
        // From Commit 2, 3, 4, 5, rows 0 and 2 (Commit 2 and Commit 4) go to the end in their own
        // order: Commit 3, 5, 2, 4.
        session.movePlanItems({0, 2}, 4); // scattered rows keep their order
        QCOMPARE(subjectsOf(session),
                 (QStringList{"Commit 3", "Commit 5", "Commit 2", "Commit 4"}));
    }

    // A is the oldest commit, so the rows are B and C.
    void hunkCountsArriveUnlessThePlanMoved() {
        GitRepoFixture repo;
        repo.commitFile(QStringLiteral("a.txt"), "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n",
                        QStringLiteral("A"));
        repo.commitFile(QStringLiteral("a.txt"), "one\n2\n3\n4\n5\n6\n7\n8\n9\nten\n",
                        QStringLiteral("B"));
        // C adds a binary file, which has no text hunks, so its count is 0.
        repo.commitFile(QStringLiteral("c.bin"), QByteArray("\0\1", 2), QStringLiteral("C"));
        RebaseSession session;
        QSignalSpy counted(&session, &RebaseSession::hunkCountsLoaded);
        QVERIFY(loaded(session, repo.path()));
        // The counts may already have arrived while loaded waited; only wait if the spy is still
        // empty.
        QVERIFY(!counted.isEmpty() || counted.wait());
        PlanListModel* model = session.planModel();
        QCOMPARE(model->data(model->index(0), PlanListModel::HunkCountRole).toInt(), 2);
        QCOMPARE(model->data(model->index(1), PlanListModel::HunkCountRole).toInt(), 0);

        // Moved the moment the plan arrives, while its counts are still on their way.
        connect(
            &session, &RebaseSession::loadFinished, &session,
            [&session] { session.movePlanItems({0}, 2); }, Qt::SingleShotConnection);
        counted.clear();
        session.load(repo.path());
        // Counts computed for the plan as loaded are dropped once it moved: nothing arrives within
        // 1.5 s.
        QVERIFY(!counted.wait(1500));
        // Moving row 0 of two to index 2 puts A... B at index 1, confirming the move held.
        QCOMPARE(session.plan()[1].commit.subject, QStringLiteral("B"));
    }

    // An apply that takes seconds leaves the event loop turning, and the plan cannot change.
    void applyKeepsTheWindowLive() {
        GitRepoFixture repo;
        repo.commitSeries(4);
        // Makes each rebase run slowly so the checks below happen while the apply is still
        // running.
        repo.slowDownRebases(2);
        RebaseSession session;
        QVERIFY(loaded(session, repo.path()));
        session.movePlanItems({0}, 3);
        const QStringList planned = subjectsOf(session);

        // A 50 ms timer counts how often the event loop served it while the apply ran.
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(50);
        QSignalSpy applying(&session, &RebaseSession::isApplyingChanged);
        session.apply();
        QVERIFY(session.isApplying());
        // While applying, a second apply, a verb change and both kinds of move are all refused;
        // the plan stays as planned.
        session.apply(); // a second start is refused
        session.setVerb(session.plan()[0].commit.fullHash, Verb::Drop);
        session.movePlanItems({0}, 3);
        QVERIFY(!session.planModel()->moveRow(0, 1));
        QCOMPARE(subjectsOf(session), planned);
        QCOMPARE(session.plan()[0].verb, Verb::Pick);

        QVERIFY(waitForOperation(session));
        // At least 20 ticks of 50 ms means the loop kept turning for about a second or more during
        // the apply.
        QVERIFY(ticks >= 20);
        QVERIFY(!session.isApplying());
        // isApplying changes twice: on at the start and off at the end.
        QCOMPARE(applying.count(), 2);
        QCOMPARE(session.lastOutcomeKind(), QStringLiteral("success"));
        // The three newest commits in git match the planned order, so the plan was applied as
        // shown.
        QCOMPARE(repo.subjects(QStringLiteral("HEAD~3..HEAD")), planned);
        QCOMPARE(subjectsOf(session), planned); // reloaded from git
        QVERIFY(!session.hasChanges());
        // After success the session reloads; four commits give three rows, all of them loaded.
        QCOMPARE(session.status(), QStringLiteral("Loaded 3 commits (all) on main."));
    }

    // After dropping "First change" the rebase stops on "Second change", with "Later 1" and "Later
    // 2" left; the test swaps those two before acting. Continue keeps "Second change" and the
    // swapped order; skip leaves it out; abort restores all four.
    void conflictFlow_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("continue, reordered")
            << "continue" << QStringList{"Second change", "Later 2", "Later 1"};
        QTest::newRow("skip") << "skip" << QStringList{"Later 2", "Later 1"};
        QTest::newRow("abort") << "abort"
                               << QStringList{"First change", "Second change", "Later 1",
                                              "Later 2"};
    }
    void conflictFlow() {
        QFETCH(QString, action);
        QFETCH(QStringList, expected);
        GitRepoFixture repo;
        makeConflict(repo);
        // The tip before the apply, compared with the tip after an abort.
        const QString head = repo.head();
        RebaseSession session;
        QVERIFY(stopOnConflict(repo, session));
        QCOMPARE(session.stop()->conflictedFiles(), QStringList{QStringLiteral("shared.txt")});
        QCOMPARE(session.status(), QStringLiteral("Conflict in 1 file — resolve and continue."));
        QCOMPARE(session.stop()->remainingTodo().size(), 2);
        QAbstractItemModelTester tester(session.stop()->remainingTodoModel());
        QVERIFY(session.stop()->remainingTodoModel()->moveRow(1, 0));

        if (action == QLatin1String("abort")) {
            session.stop()->abortConflictedRebase();
        } else {
            if (action == QLatin1String("continue")) {
                // Refresh only reads; marking is the user's call, refused while markers are left.
                session.stop()->markResolved(QStringLiteral("shared.txt"), "edited");
                QVERIFY(settled(session));
                QVERIFY(session.stop()->resolveError().contains(QLatin1String("conflict markers")));
                repo.write(QStringLiteral("shared.txt"), "second\n");
                // A refresh only rereads: shared.txt stays listed although its markers are gone,
                // until it is marked.
                session.stop()->refreshConflictedFiles();
                QVERIFY(settled(session));
                QCOMPARE(session.stop()->conflictedFiles(),
                         QStringList{QStringLiteral("shared.txt")});
                session.stop()->markResolved(QStringLiteral("shared.txt"), "edited");
                QVERIFY(settled(session));
                QCOMPARE(session.stop()->conflictedFiles(), QStringList());
                QCOMPARE(session.stop()->resolveError(), QString());
                QCOMPARE(session.status(),
                         QStringLiteral("All conflicts resolved — ready to continue."));
                session.stop()->continueAfterConflict();
            } else {
                session.stop()->skipConflictedCommit();
            }
        }
        // Made before waiting so the single stopEnded emitted when the stop ends is counted.
        QSignalSpy ended(&session, &RebaseSession::stopEnded);
        QVERIFY(waitForOperation(session));
        QVERIFY(!session.stop()->isStopped());
        QCOMPARE(ended.count(), 1); // the window shows the result
        QCOMPARE(repo.subjects(session.baseHash() + QStringLiteral("..HEAD")).mid(0), expected);
        if (action == QLatin1String("abort")) {
            QCOMPARE(repo.head(), head);
            // An abort puts the branch back from its backup, and the log ends with the user's
            // abort.
            QCOMPARE(session.status(), QStringLiteral("Rebase aborted. Restored from backup."));
            QCOMPARE(session.lastOutcomeKind(), QStringLiteral("aborted"));
            QVERIFY(session.lastOutcomeLog().endsWith(QLatin1String("\nAborted by user.\n")));
        } else {
            QCOMPARE(session.lastOutcomeKind(), QStringLiteral("success"));
            // A skipped commit is one the check of the new history does not expect.
            QCOMPARE(session.lastOutcomeDifferences(), QStringList());
        }
    }

    void continueThatCannotWriteKeepsTheStop() {
        GitRepoFixture repo;
        makeConflict(repo);
        RebaseSession session;
        QVERIFY(stopOnConflict(repo, session));
        const QString todo = repo.path() + QStringLiteral("/.git/rebase-merge/git-rebase-todo");
        QFile::remove(todo);
        QDir().mkpath(todo); // a folder where the file should be: no write can succeed
        session.stop()->continueAfterConflict();
        QVERIFY(waitForOperation(session));
        QVERIFY(session.status().startsWith(QLatin1String("Continue failed: ")));
        QVERIFY(session.stop()->isStopped());
        QVERIFY(!session.isApplying());
        QCOMPARE(session.lastOutcomeKind(), QStringLiteral("refused"));
        QVERIFY(session.lastOutcomeBackupRef().startsWith(QLatin1String("refs/tavrick-backup/")));
        // Removes the folder and aborts so the test ends without a rebase in progress.
        QDir().rmdir(todo);
        session.stop()->abortConflictedRebase();
        QVERIFY(waitForOperation(session));
    }

    // Work done in a terminal during the stop is the user's: the session says what it found,
    // drops the stale stop, reloads, and names the backup.
    void stopEndedOutside_data() {
        QTest::addColumn<QString>("outside");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("says");
        QTest::newRow("finished and committed, then abort") << "finish"
                                                            << "abort"
                                                            << "ended outside Tavrick";
        QTest::newRow("aborted, then continue") << "abort"
                                                << "continue"
                                                << "finished or aborted outside Tavrick";
        QTest::newRow("index.lock, then abort") << "lock"
                                                << "abort"
                                                << "still in progress";
    }
    void stopEndedOutside() {
        QFETCH(QString, outside);
        QFETCH(QString, action);
        QFETCH(QString, says);
        GitRepoFixture repo;
        makeConflict(repo);
        RebaseSession session;
        QVERIFY(stopOnConflict(repo, session));
        // What main must point to afterwards: the new commit after "finish", the restored tip
        // after an outside abort.
        QString tip = repo.head();
        if (outside == QLatin1String("finish")) {
            repo.write(QStringLiteral("shared.txt"), "second\n");
            repo.git({QStringLiteral("add"), QStringLiteral("shared.txt")});
            // GIT_EDITOR ":" is a shell no-op, so the continue keeps the message without waiting
            // on an editor.
            repo.git({QStringLiteral("rebase"), QStringLiteral("--continue")},
                     {{QStringLiteral("GIT_EDITOR"), QStringLiteral(":")}});
            tip = repo.commitFile(QStringLiteral("new.txt"), "new\n", QStringLiteral("New"));
            repo.write(QStringLiteral("later1.txt"), "uncommitted\n");
        } else if (outside == QLatin1String("abort")) {
            repo.git({QStringLiteral("rebase"), QStringLiteral("--abort")});
            tip = repo.head();
        } else {
            // An empty index.lock makes git's index look in use, so the session cannot tell the
            // rebase has ended.
            repo.write(QStringLiteral(".git/index.lock"), "");
        }
        // Read before acting, since the stop is dropped afterwards.
        const QString backup = session.stop()->activeRebase()->backupRef;
        if (action == QLatin1String("abort"))
            session.stop()->abortConflictedRebase();
        else
            session.stop()->continueAfterConflict();
        QVERIFY(waitForOperation(session));
        QVERIFY2(session.status().contains(says), qPrintable(session.status()));
        // The status never claims a restore: nothing is reset over work the user did outside.
        QVERIFY(!session.status().contains(QLatin1String("Restored")));
        QVERIFY(session.status().contains(backup));
        QCOMPARE(session.lastOutcomeKind(), QStringLiteral("unrestored")); // the result sheet
        QCOMPARE(session.lastOutcomeBackupRef(), backup);
        QVERIFY(!session.stop()->isStopped());
        // With the lock left in place the history checks do not apply.
        if (outside == QLatin1String("lock"))
            return;
        // main stays where the outside work left it, and the reloaded plan ends at that commit.
        QCOMPARE(repo.git({QStringLiteral("rev-parse"), QStringLiteral("main")}).trimmed(), tip);
        QCOMPARE(session.plan().last().commit.fullHash, tip); // reloaded
        // The uncommitted edit made outside survives the session's action.
        if (outside == QLatin1String("finish"))
            QCOMPARE(repo.read(QStringLiteral("later1.txt")), QByteArray("uncommitted\n"));
    }

    // A stop outlives its tab and the app: the repository reopens into it, with every way on.
    void reopeningResumesTheStop_data() {
        QTest::addColumn<bool>("restart");
        QTest::newRow("tab closed") << false;
        QTest::newRow("app restarted") << true;
    }
    void reopeningResumesTheStop() {
        QFETCH(bool, restart);
        GitRepoFixture repo;
        makeConflict(repo);
        // Held by unique_ptr so this first session can be destroyed partway through the test.
        auto first = std::make_unique<RebaseSession>();
        QVERIFY(loaded(*first, repo.path()));
        first->setVerb(idOf(*first, QStringLiteral("First change")), Verb::Drop);
        // The reword on "Later 2" tests whether a saved message survives into the resumed stop.
        first->saveReword(idOf(*first, QStringLiteral("Later 2")), QStringLiteral("Later two"),
                          QStringLiteral("Later 2"));
        QString backup;
        if (restart) {
            // Another process stopped there and is gone, with its temporary files.
            const RebaseRun run =
                RebaseEngine(repo.runner()).apply(first->plan(), first->planOrigin());
            QVERIFY(run.active);
            run.active->cleanup();
            backup = run.active->backupRef;
        } else {
            first->apply();
            QVERIFY(waitForOperation(*first) && first->stop()->isStopped());
            backup = first->stop()->activeRebase()->backupRef;
            // Hands the stop over before the session is destroyed by the reset below.
            first->parkStop(); // the tab closes
        }
        first.reset();

        RebaseSession session;
        // A fresh session on the same repository takes up the stop: same backup ref, same
        // conflicted file, and the stopped commit's text after its first space is the subject.
        QVERIFY(loaded(session, repo.path()));
        QVERIFY(session.stop()->isStopped());
        QCOMPARE(session.stop()->activeRebase()->backupRef, backup);
        QCOMPARE(session.stop()->conflictedFiles(), QStringList{QStringLiteral("shared.txt")});
        QCOMPARE(session.stop()->stoppedCommitText().section(QLatin1Char(' '), 1),
                 QStringLiteral("Second change"));
        QVERIFY(session.status().startsWith(QLatin1String("Resumed")));
        // Empty: the rebase in progress is recognised as the session's own and not reported as
        // another git operation.
        QCOMPARE(session.externalOperation(), QString());
        repo.write(QStringLiteral("shared.txt"), "second\n");
        session.stop()->markResolved(QStringLiteral("shared.txt"), "edited");
        QVERIFY(settled(session));
        QCOMPARE(session.stop()->resolveError(), QString());
        session.stop()->continueAfterConflict();
        QVERIFY(waitForOperation(session));
        QCOMPARE(session.lastOutcomeKind(), QStringLiteral("success"));
        // The reword message survives a closed tab; after a restart git keeps the old one.
        QCOMPARE(repo.subjects(QStringLiteral("HEAD~3..HEAD")),
                 (QStringList{"Second change", "Later 1", restart ? "Later 2" : "Later two"}));
    }

    // Two tabs never drive one repository at once.
    void oneOperationPerRepository() {
        GitRepoFixture repo;
        repo.commitSeries(4);
        repo.slowDownRebases(1);
        RebaseSession one;
        RebaseSession two;
        QVERIFY(loaded(one, repo.path()));
        QVERIFY(loaded(two, repo.path()));
        one.movePlanItems({0}, 3);
        two.movePlanItems({1}, 3);
        one.apply();
        two.apply();
        // The second apply is refused at once while the first is running, and the status says so.
        QVERIFY(!two.isApplying());
        QVERIFY(two.status().startsWith(QLatin1String("Another tab is already rewriting")));
        QVERIFY(waitForOperation(one));
        QCOMPARE(one.lastOutcomeKind(), QStringLiteral("success"));
        // The first apply moved the branch, so the second plan is reloaded before it is edited and
        // applied.
        two.resetPlan();
        QVERIFY(settled(two));
        two.movePlanItems({0}, 3);
        two.apply(); // free again
        QVERIFY(waitForOperation(two));
        QCOMPARE(two.lastOutcomeKind(), QStringLiteral("success"));
    }

    // A git path that names some other program is what the failure names.
    void applyNamesAGitThatIsNotGit() {
        GitRepoFixture repo;
        repo.commitSeries(3);
        RebaseSession session;
        QVERIFY(loaded(session, repo.path()));
        session.movePlanItems({0}, 2);
        // The load above used the working git; only the apply runs under the bad path.
        QSettings().setValue(QLatin1String(GitPath::customGitPathKey),
                             QStringLiteral("/bin/false"));
        session.apply();
        // The result is kept so the setting is removed before any check can fail and leave it set
        // for later tests.
        const bool finished = waitForOperation(session);
        QSettings().remove(QLatin1String(GitPath::customGitPathKey));
        QVERIFY(finished);
        QVERIFY2(session.status().startsWith(QLatin1String("Apply failed: /bin/false is not git")),
                 qPrintable(session.status()));
    }

    // A load under a git that is not git says where to fix it; fixed in Preferences, the tab
    // reads the history again and the old words go.
    void loadRetriesOnceTheGitPathIsFixed() {
        GitRepoFixture repo;
        repo.commitSeries(3);
        // Set before the session exists, so its first load already runs the bad path.
        Preferences::shared().setCustomGitPath(QStringLiteral("/bin/false"));
        RebaseSession session;
        // loaded reports that the load ended; here it ended in failure.
        const bool failed = loaded(session, repo.path());
        const QString failure = session.status();
        // Cleared before the checks so nothing later inherits it; clearing it is also what lets
        // the session read the history again.
        Preferences::shared().setCustomGitPath(QString());
        QVERIFY(failed);
        QVERIFY2(failure.startsWith(QLatin1String("/bin/false is not git")), qPrintable(failure));
        QVERIFY(failure.contains(QLatin1String("Set the git path in Preferences.")));
        // The retry needs no call from the test: within 30 s the plan shows the two rows of a
        // three-commit series.
        QVERIFY(QTest::qWaitFor([&] { return session.plan().size() == 2; }, 30000));
        QVERIFY(settled(session));
        QVERIFY2(session.status().startsWith(QLatin1String("Loaded 2 commits")),
                 qPrintable(session.status()));
    }

    // Local changes to a file the rewrite would change: nothing moves, the work stays.
    void refusedStartTouchesNothing() {
        GitRepoFixture repo;
        repo.commitSeries(3);
        // An uncommitted change to a file that the planned rewrite would change.
        repo.write(QStringLiteral("file2.txt"), "unsaved\n");
        RebaseSession session;
        QVERIFY(loaded(session, repo.path()));
        session.setVerb(session.plan()[0].id(), Verb::Drop);
        // The edited plan, compared after the refusal to show no edit was lost.
        const QList<PlanItem> edited = session.plan();
        session.apply();
        QVERIFY(waitForOperation(session));
        // The rebase never started: the plan keeps its drop and the local change is still on disk.
        QCOMPARE(session.status(), QStringLiteral("Rebase did not start. Nothing was changed."));
        QCOMPARE(session.lastOutcomeKind(), QStringLiteral("refused"));
        QCOMPARE(session.plan(), edited);
        QVERIFY(session.hasChanges());
        QCOMPARE(repo.read(QStringLiteral("file2.txt")), QByteArray("unsaved\n"));
    }

    // A commit made outside after the load: the apply is refused and the edits stay for
    // the user to redo on a fresh plan.
    void planTheBranchMovedFromKeepsItsEdits() {
        GitRepoFixture repo;
        repo.commitSeries(3);
        RebaseSession session;
        QVERIFY(loaded(session, repo.path()));
        session.movePlanItems({0}, 2);
        const QList<PlanItem> edited = session.plan();
        // Moves the branch after the load, so the plan no longer starts from the current tip.
        repo.commitFile(QStringLiteral("late.txt"), "late\n", QStringLiteral("Late"));
        const QString head = repo.head();
        session.apply();
        QVERIFY(waitForOperation(session));
        // The failure says the branch changed and ends by pointing to a plan reset; the plan and
        // HEAD are untouched.
        QVERIFY2(session.status().startsWith(QLatin1String("Apply failed: The branch changed")),
                 qPrintable(session.status()));
        QVERIFY(session.status().endsWith(QLatin1String("Reset the plan to start from what is "
                                                        "there now.")));
        QCOMPARE(session.plan(), edited);
        QCOMPARE(repo.head(), head);

        // Reloads from the current history; the same move then applies cleanly.
        session.resetPlan();
        QVERIFY(settled(session));
        session.movePlanItems({0}, 2);
        session.apply();
        QVERIFY(waitForOperation(session));
        QCOMPARE(session.lastOutcomeKind(), QStringLiteral("success"));
    }

    // Without edits nothing is rewritten, whatever happened to the branch meanwhile.
    void unchangedPlanHasNothingToApply() {
        GitRepoFixture repo;
        repo.commitSeries(3);
        RebaseSession session;
        QVERIFY(loaded(session, repo.path()));
        // The branch moves after the load, but with no edits there is nothing to check it against.
        repo.commitFile(QStringLiteral("late.txt"), "late\n", QStringLiteral("Late"));
        QSignalSpy applying(&session, &RebaseSession::isApplyingChanged);
        session.apply();
        // No edits means the apply never starts: no isApplyingChanged and no backup ref under the
        // session's prefix.
        QCOMPARE(applying.count(), 0);
        QCOMPARE(session.status(),
                 QStringLiteral("Nothing to apply: every row is as it was loaded."));
        QCOMPARE(repo.git({QStringLiteral("for-each-ref"), QStringLiteral("refs/tavrick-backup/")}),
                 QString());
    }

    // A conflict whose files are too big to copy cannot be resolved ahead; its row still offers
    // it, so asking says why instead of doing nothing.
    void conflictTooBigToResolveAheadSaysSo() {
        // Each version is about 25,000 lines of about 1,000 bytes, roughly 25 MB.
        GitRepoFixture repo;
        // Three versions of 25 MB each, more than the 64 MiB held; long lines keep git's diff
        // quick.
        QByteArray lines;
        const QByteArray filler(1000, 'x');
        for (int i = 0; i < 25'000; ++i)
            lines += QByteArray::number(i) + filler + '\n';
        repo.commitFile(QStringLiteral("big.txt"), lines, QStringLiteral("Big"));
        // Both changes add a different first line to the same file, so dropping "First change"
        // makes "Second change" conflict.
        repo.commitFile(QStringLiteral("big.txt"), "A\n" + lines, QStringLiteral("First change"));
        repo.commitFile(QStringLiteral("big.txt"), "B\n" + lines, QStringLiteral("Second change"));
        RebaseSession session;
        QVERIFY(loaded(session, repo.path()));
        session.setVerb(idOf(session, QStringLiteral("First change")), Verb::Drop);
        const QString second = idOf(session, QStringLiteral("Second change"));
        // The preview forecast runs in the background; wait up to 60 s for it to name a row that
        // will stop.
        QTRY_VERIFY_WITH_TIMEOUT(
            session.preview()->forecast() && session.preview()->forecast()->problemRow >= 0, 60000);
        // The conflicting row cannot be resolved ahead, and asking opens no sheet but sets a
        // status that says so.
        QVERIFY(!session.canResolveAhead(second));
        session.openResolveAhead(second);
        QCOMPARE(session.resolveAheadCommitID(), QString());
        QVERIFY2(session.status().contains(QStringLiteral("cannot be resolved ahead")),
                 qPrintable(session.status()));
    }

    // A stopped rebase is this window's to resume only when Tavrick started it and no other
    // Tavrick process holds it; otherwise the status says whose it is, and nothing is driven.
    void rebasesNotOursToResume_data() {
        QTest::addColumn<bool>("heldElsewhere");
        QTest::newRow("started in a terminal from a backup's commit") << false;
        QTest::newRow("Tavrick's, held by another Tavrick") << true;
    }
    void rebasesNotOursToResume() {
        QFETCH(bool, heldElsewhere);
        GitRepoFixture repo;
        makeConflict(repo);
        // Declared outside the branch so the cleanup at the end covers both rows.
        QProcess holder;
        QString expected = QStringLiteral("did not start");
        if (heldElsewhere) {
            {
                RebaseSession first;
                QVERIFY(stopOnConflict(repo, first));
            } // its window closed; another Tavrick took the rebase
            // Starts the helper on the repository's .git and waits up to 60 s for its first output
            // before the new session loads; the status must then name its process id.
            holder.start(QStringLiteral(TAVRICK_LOCKHOLDER),
                         {repo.path() + QStringLiteral("/.git")});
            QVERIFY(holder.waitForReadyRead(60000));
            expected = QStringLiteral("Another Tavrick (process %1)").arg(holder.processId());
        } else {
            repo.git({QStringLiteral("update-ref"),
                      QStringLiteral("refs/tavrick-backup/20260101-000000"),
                      QStringLiteral("HEAD")});
            repo.git(
                {QStringLiteral("rebase"), QStringLiteral("-q"), QStringLiteral("-i"),
                 QStringLiteral("HEAD~2")},
                {{QStringLiteral("GIT_SEQUENCE_EDITOR"), QStringLiteral("sed -i 1s/^pick/edit/")}});
        }
        RebaseSession session;
        QVERIFY(loaded(session, repo.path()));
        // In either case the session does not take the stop over, and the status says whose it is.
        QVERIFY(!session.stop()->isStopped());
        QVERIFY2(session.status().contains(expected), qPrintable(session.status()));
        holder.kill();
        holder.waitForFinished();
    }

    void operationStartedElsewhereIsLeftAlone() {
        GitRepoFixture repo;
        makeConflict(repo);
        // A side branch three commits below main changes shared.txt, so merging main into it stops
        // on a conflict.
        repo.git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-b"),
                  QStringLiteral("side"), QStringLiteral("HEAD~3")});
        repo.commitFile(QStringLiteral("shared.txt"), "side\n", QStringLiteral("Side"));
        repo.commitFile(QStringLiteral("x.txt"), "x\n", QStringLiteral("X"));
        // The merge is left in progress, with MERGE_HEAD in place.
        repo.runner().runImpl({QStringLiteral("merge"), QStringLiteral("main")});
        const QString head = repo.head();
        RebaseSession session;
        QVERIFY(loaded(session, repo.path()));
        QCOMPARE(session.externalOperation(), QStringLiteral("a merge"));
        QVERIFY(session.status().contains(QLatin1String("in the middle of a merge")));
        session.setVerb(session.plan().last().id(), Verb::Drop);
        // The apply fails because of the merge: no backup ref, the same HEAD, and the merge still
        // in progress.
        session.apply();
        QVERIFY(waitForOperation(session));
        QVERIFY(session.status().startsWith(QLatin1String("Apply failed: Another git operation")));
        QCOMPARE(session.lastOutcomeBackupRef(), QString());
        QCOMPARE(repo.head(), head);
        QVERIFY(QFile::exists(repo.path() + QStringLiteral("/.git/MERGE_HEAD")));
    }
    // Cancel from the window stops git (and the hook it runs) and puts the branch back.
    void cancelRollsBackToTheBackup() {
        GitRepoFixture repo;
        repo.commitSeries(4);
        const QString before = repo.head();
        // The reword's hook would hold the apply for ten minutes.
        repo.write(QStringLiteral(".git/hooks/commit-msg"), "#!/bin/sh\nsleep 600\n");
        // Owner read and execute so git can run the hook.
        QFile::setPermissions(repo.path() + QStringLiteral("/.git/hooks/commit-msg"),
                              QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        RebaseSession session;
        QVERIFY(loaded(session, repo.path()));
        session.movePlanItems({0}, 3);
        // Rewords the row now first after the move, so the apply runs the hook.
        session.saveReword(session.plan()[0].commit.fullHash, QStringLiteral("Reworded"),
                           session.plan()[0].commit.subject);
        session.cancelOperation(); // nothing runs: nothing to cancel
        QVERIFY(!session.isCancelling());
        const QList<PlanItem> edited = session.plan();
        session.apply();
        QVERIFY(session.isApplying());
        // Gives the apply time to reach the hook before cancelling.
        QTest::qWait(1500);
        session.cancelOperation();
        // isCancelling stays on until the operation finishes, then both flags drop.
        QVERIFY(session.isCancelling());
        QVERIFY(waitForOperation(session));
        QVERIFY(!session.isApplying());
        QVERIFY(!session.isCancelling());
        QCOMPARE(session.lastOutcomeKind(), QStringLiteral("cancelled"));
        QCOMPARE(session.status(), QStringLiteral("Rebase cancelled. Restored from backup."));
        // The branch is back at its old tip, no rebase is in progress, the working tree is clean
        // and the plan keeps its edits.
        QCOMPARE(repo.head(), before);
        QVERIFY(!RebaseEngine(repo.runner()).isRebaseInProgress());
        QCOMPARE(repo.git({QStringLiteral("status"), QStringLiteral("--porcelain")}), QString());
        QCOMPARE(session.plan(), edited); // the plan is the user's to try again

        // The next apply is not cancelled by the last one's flag.
        QFile::remove(repo.path() + QStringLiteral("/.git/hooks/commit-msg"));
        session.apply();
        QVERIFY(waitForOperation(session));
        QCOMPARE(session.lastOutcomeKind(), QStringLiteral("success"));
    }

    // Aborting a stop puts the branch back, and the plan with its order and rewords stays as
    // the user left it, to be fixed and tried again.
    void abortKeepsThePlan() {
        GitRepoFixture repo;
        makeConflict(repo);
        const QString before = repo.head();
        RebaseSession session;
        QVERIFY(loaded(session, repo.path()));
        const QString later = idOf(session, QStringLiteral("Later 2"));
        // The reword and the drop are both checked to survive the abort.
        session.saveReword(later, QStringLiteral("Later, reworded"), QStringLiteral("Later 2"));
        session.setVerb(idOf(session, QStringLiteral("First change")), Verb::Drop);
        const QList<PlanItem> edited = session.plan();
        session.apply();
        QVERIFY(waitForOperation(session));
        QVERIFY(session.stop()->isStopped());
        session.stop()->abortConflictedRebase();
        QVERIFY(waitForOperation(session));
        // Waits for the work that follows the abort before the plan is compared.
        QVERIFY(settled(session));
        QCOMPARE(session.lastOutcomeKind(), QStringLiteral("aborted"));
        QCOMPARE(repo.head(), before);
        // The plan equals the one applied, so its order and reword are kept and it still counts as
        // changed.
        QCOMPARE(session.plan(), edited);
        QVERIFY(session.hasChanges());
    }

    // Rows before the first change are never rewritten: in a history with a merge, a reword of
    // the newest commit keeps the merge and every commit below it.
    void applyStartsAtTheFirstChangedRow() {
        GitRepoFixture repo;
        // Builds a history with one merge: a feature branch merged into main with --no-ff, then
        // "Top" above the merge.
        repo.commitSeries(2);
        repo.git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-b"),
                  QStringLiteral("feature")});
        repo.commitFile(QStringLiteral("f.txt"), "f\n", QStringLiteral("Feature"));
        repo.git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("main")});
        repo.commitFile(QStringLiteral("m.txt"), "m\n", QStringLiteral("Main"));
        repo.git({QStringLiteral("merge"), QStringLiteral("-q"), QStringLiteral("--no-ff"),
                  QStringLiteral("--no-edit"), QStringLiteral("feature")});
        const QString merge = repo.head();
        repo.commitFile(QStringLiteral("t.txt"), "t\n", QStringLiteral("Top"));
        RebaseSession session;
        QVERIFY(loaded(session, repo.path()));
        QCOMPARE(session.mergeCount(), 1);
        QCOMPARE(session.plan().size(), 4);
        // Untouched, nothing would be rewritten; the newest row reworded starts above the merge.
        QVERIFY(session.planStart().plan.isEmpty());
        session.saveReword(session.plan().last().id(), QStringLiteral("Top, reworded"),
                           QStringLiteral("Top"));
        // Rewording only the newest row starts the rewrite at row 3, above the merge, so no merge
        // is flattened.
        const PlanStart start = session.planStart();
        QCOMPARE(start.firstRow, 3);
        QCOMPARE(start.flattenedMerges, 0);
        session.apply();
        QVERIFY(waitForOperation(session));
        QCOMPARE(session.lastOutcomeKind(), QStringLiteral("success"));
        // HEAD's parent is still the merge commit's hash: nothing below the first changed row was
        // rewritten.
        QCOMPARE(repo.git({QStringLiteral("rev-parse"), QStringLiteral("HEAD^")}).trimmed(), merge);
        QCOMPARE(
            repo.git({QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%s")})
                .trimmed(),
            QStringLiteral("Top, reworded"));
    }

    // A branch on a rewritten commit is named on its row, stays on the old commit unless the
    // user asks to move it along, and a branch below the first change needs no moving.
    void branchesOnRewrittenCommits_data() {
        QTest::addColumn<bool>("moveAlong");
        QTest::newRow("left on the old commit") << false;
        QTest::newRow("moved along") << true;
    }
    void branchesOnRewrittenCommits() {
        QFETCH(bool, moveAlong);
        GitRepoFixture repo;
        const QStringList hashes = repo.commitSeries(5);
        // Five commits give rows hashes[1] to hashes[4], so "below" is on row 0 and "stacked" on
        // row 2.
        repo.git({QStringLiteral("branch"), QStringLiteral("below"), hashes[1]});
        repo.git({QStringLiteral("branch"), QStringLiteral("stacked"), hashes[3]});
        RebaseSession session;
        QVERIFY(loaded(session, repo.path()));
        const PlanListModel& plan = *session.planModel();
        QCOMPARE(plan.index(0).data(PlanListModel::BranchesRole).toStringList(),
                 QStringList{"below"});
        QCOMPARE(plan.index(2).data(PlanListModel::BranchesRole).toStringList(),
                 QStringList{"stacked"});
        // Row numbers start at 1: index 2 is row 3.
        QCOMPARE(plan.index(2).data(PlanListModel::RowNumberRole).toInt(), 3);
        // Rewording hashes[2] (row 1) starts the rewrite there, so "stacked" sits on a rewritten
        // commit and "below" does not.
        session.saveReword(hashes[2], QStringLiteral("Reworded"), QStringLiteral("Commit 3"));
        QCOMPARE(session.stayingBranches(session.planStart()), QStringList{"stacked"});
        session.setMoveBranchesAlong(moveAlong);
        session.apply();
        QVERIFY(waitForOperation(session));
        QCOMPARE(session.lastOutcomeKind(), QStringLiteral("success"));
        const QString stacked =
            repo.git({QStringLiteral("rev-parse"), QStringLiteral("stacked")}).trimmed();
        // Moved along, "stacked" ends on HEAD~1, the rewritten copy of hashes[3] under the copy of
        // hashes[4]; otherwise it stays on hashes[3].
        QCOMPARE(stacked,
                 moveAlong
                     ? repo.git({QStringLiteral("rev-parse"), QStringLiteral("HEAD~1")}).trimmed()
                     : hashes[3]);
        QCOMPARE(repo.git({QStringLiteral("rev-parse"), QStringLiteral("below")}).trimmed(),
                 hashes[1]);
        // The move-along choice is off again after the apply.
        QVERIFY(!session.moveBranchesAlong()); // for that apply only
    }

    // A plan git cannot carry out is refused before anything happens.
    void impossiblePlanIsRefused() {
        GitRepoFixture repo;
        repo.commitSeries(4);
        RebaseSession session;
        QVERIFY(loaded(session, repo.path()));
        // Squash on row 0, the oldest row.
        session.setVerb(session.plan()[0].commit.fullHash, Verb::Squash);
        QSignalSpy applying(&session, &RebaseSession::isApplyingChanged);
        session.apply();
        // Refused before starting: isApplying never changes, the status names the row's commit,
        // and no backup ref is made.
        QCOMPARE(applying.count(), 0);
        QVERIFY2(session.status().startsWith(
                     QStringLiteral("Apply refused: “Commit 2” is set to squash")),
                 qPrintable(session.status()));
        QCOMPARE(repo.git({QStringLiteral("for-each-ref"), QStringLiteral("refs/tavrick-backup/")}),
                 QString());
    }
};

// Runs the test class under a QGuiApplication.
TAVRICK_TEST_MAIN_WITH_APP(QGuiApplication, TestRebaseSession)
#include "tst_rebasesession.moc"
