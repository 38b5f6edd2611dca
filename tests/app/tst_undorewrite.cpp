/*
 * Tests undoing a branch rewrite through RebaseSession and its journal model, against real
 * repositories from GitRepoFixture. Most tests start from applySwap, which applies a reordered
 * plan and returns the rewritten head. They then call undoRewrite or journal.restore and poll
 * until the repository head, the plan's subjects and the status text reach the expected state. Git
 * work finishes asynchronously, so each check waits on a signal or polls within one shared
 * timeout. The cases cover undoing an undo, the depth kept after a fold, and refusals when the
 * branch moved on, the working tree is dirty or a rebase is stopped. They also cover a second
 * branch moved by rebase.updateRefs and the pruning of old backups when a repository opens.
 */
#include "GitRepoFixture.h"
#include "Preferences.h"
#include "RebaseSession.h"
#include "RewriteJournal.h"
#include "TestEnvironment.h"

#include <QAbstractItemModelTester>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

namespace {
// Sixty seconds in milliseconds, used by every wait and poll in this file so a slow git run fails
// the check instead of hanging it.
constexpr int timeout = 60000;

// Collects the subjects in plan order, so a test can compare the whole visible order with one list
// such as {"Commit 2", "Commit 4", "Commit 3"}.
QStringList subjectsOf(const RebaseSession& session) {
    QStringList subjects;
    for (const PlanItem& item : session.plan())
        subjects.append(item.commit.subject);
    return subjects;
}

// Loads four commits and applies the plan with the newest two swapped.
QString applySwap(GitRepoFixture& repo, RebaseSession& session) {
    // Four commits load as three plan rows, just as six load as five and three as two in the tests
    // below. Waiting on that row count is how the helper knows the asynchronous load is done.
    repo.commitSeries(4);
    session.load(repo.path());
    // qFatal rather than QVERIFY because the QVERIFY macros return void, which cannot compile in a
    // function returning QString.
    if (!QTest::qWaitFor([&] { return session.plan().size() == 3; }, timeout))
        qFatal("the history did not load: %s", qPrintable(session.status()));
    // Moves the row at index 2 to index 1, which turns Commit 2, Commit 3, Commit 4 into Commit 2,
    // Commit 4, Commit 3.
    session.movePlanItems({2}, 1);
    // The spy is attached before apply so that a quick operationFinished cannot be emitted before
    // anything listens.
    QSignalSpy finished(&session, &RebaseSession::operationFinished);
    session.apply();
    if (!finished.wait(timeout) || session.lastOutcomeKind() != QLatin1String("success"))
        qFatal("apply did not succeed: %s", qPrintable(session.lastOutcomeLog()));
    return repo.head();
}
} // namespace

class TestUndoRewrite : public QObject {
    Q_OBJECT

private slots:
    void undoRightAfterApplyAndUndoTheUndo() {
        GitRepoFixture repo;
        RebaseSession session;
        // Checks the journal model's row signals and indexes for consistency on every change it
        // makes during the test.
        QAbstractItemModelTester tester(session.journalModel());
        const QString rewritten = applySwap(repo, session);
        RewriteJournalModel& journal = *session.journalModel();
        // Undo is offered only once the journal holds the backup, which can arrive after
        // operationFinished, so this polls instead of checking once.
        QTRY_VERIFY_WITH_TIMEOUT(session.canUndoRewrite(), timeout);
        QCOMPARE(journal.count(), 1);
        QCOMPARE(journal.entries().first().summary, QStringLiteral("reordered 1"));
        QCOMPARE(journal.entries().first().branch, QStringLiteral("main"));
        // The entry Undo would use is the same backup ref the apply reported in its outcome.
        QCOMPARE(journal.undoableBackupRef(), session.lastOutcomeBackupRef());
        // The backup commit is where main stood before the apply, so Undo must bring the head back
        // to it.
        const QString before = journal.entries().first().backupCommit;

        session.undoRewrite();
        QTRY_COMPARE_WITH_TIMEOUT(repo.head(), before, timeout);
        QTRY_COMPARE_WITH_TIMEOUT(subjectsOf(session),
                                  (QStringList{"Commit 2", "Commit 3", "Commit 4"}), timeout);
        QVERIFY2(session.status().startsWith(QLatin1String("main is back at")),
                 qPrintable(session.status()));

        // The restore saved where the branch was, so it can be undone too.
        QTRY_VERIFY_WITH_TIMEOUT(session.canUndoRewrite(), timeout);
        // The restore added its own journal entry next to the apply's, giving two.
        QCOMPARE(journal.count(), 2);
        session.undoRewrite();
        // Undoing the restore brings back the rewritten head and the swapped order.
        QTRY_COMPARE_WITH_TIMEOUT(repo.head(), rewritten, timeout);
        QTRY_COMPARE_WITH_TIMEOUT(subjectsOf(session),
                                  (QStringList{"Commit 2", "Commit 4", "Commit 3"}), timeout);
    }

    // A fold leaves one commit fewer; Undo brings the rows back at the depth the user chose,
    // not at the count the rewrite left.
    void undoKeepsTheChosenDepth() {
        GitRepoFixture repo;
        repo.commitSeries(6);
        RebaseSession session;
        session.load(repo.path());
        QTRY_COMPARE_WITH_TIMEOUT(session.plan().size(), 5, timeout);
        // Fixup on the last row folds it into the row before, so the five rows become four after
        // the apply.
        session.setVerb(session.plan().last().id(), Verb::Fixup);
        QSignalSpy finished(&session, &RebaseSession::operationFinished);
        session.apply();
        QVERIFY(finished.wait(timeout));
        QCOMPARE(session.lastOutcomeKind(), QStringLiteral("success"));
        QCOMPARE(session.plan().size(), 4);
        QTRY_VERIFY_WITH_TIMEOUT(session.canUndoRewrite(), timeout);
        session.undoRewrite();
        // The row count goes back to five, the default depth, not the four that the fold left
        // behind.
        QTRY_COMPARE_WITH_TIMEOUT(session.plan().size(), 5, timeout);
        QCOMPARE(session.requestedDepth(), Preferences::shared().defaultDepth());
    }

    // A commit made in a terminal after the apply, with the window not reloaded: Undo must
    // not take the branch back past it.
    void undoFromAStaleViewKeepsTheNewerCommit() {
        GitRepoFixture repo;
        RebaseSession session;
        applySwap(repo, session);
        RewriteJournalModel& journal = *session.journalModel();
        QTRY_VERIFY_WITH_TIMEOUT(session.canUndoRewrite(), timeout);
        // This commit moves main past the rewritten head while the session keeps its stale view.
        const QString newer =
            repo.commitFile(QStringLiteral("later.txt"), "later\n", QStringLiteral("Later"));

        // The refusal is reported through the journal's settled signal, so that is what the test
        // waits on.
        QSignalSpy settled(&journal, &RewriteJournalModel::settled);
        session.undoRewrite();
        QVERIFY(settled.wait(timeout));
        QVERIFY2(journal.message().startsWith(
                     QLatin1String("Not restored: The branch main has moved on")),
                 qPrintable(journal.message()));
        QVERIFY(journal.messageIsRefusal());
        // The refused restore leaves the head at the newer commit, adds no journal entry and stops
        // offering Undo.
        QCOMPARE(repo.head(), newer);
        QCOMPARE(journal.count(), 1);
        QVERIFY(!session.canUndoRewrite());
    }

    // With rebase.updateRefs the apply moves a second branch; Undo puts both back.
    void undoPutsBackTheBranchesTheApplyMoved() {
        GitRepoFixture repo;
        // With this setting, the rebase also moves other branches that point into the rewritten
        // range.
        repo.git({QStringLiteral("config"), QStringLiteral("rebase.updateRefs"),
                  QStringLiteral("true")});
        const QStringList commits = repo.commitSeries(3);
        // topic points at the third commit of the series; the check after the apply proves the
        // rewrite moved it.
        repo.git({QStringLiteral("branch"), QStringLiteral("topic"), commits[2]});
        const QString topicRef = QStringLiteral("refs/heads/topic");
        RebaseSession session;
        session.load(repo.path());
        QTRY_COMPARE_WITH_TIMEOUT(session.plan().size(), 2, timeout);
        const QString before = repo.head();
        // Swaps the two plan rows so the apply rewrites both commits.
        session.movePlanItems({1}, 0);
        QSignalSpy finished(&session, &RebaseSession::operationFinished);
        session.apply();
        QVERIFY(finished.wait(timeout));
        QCOMPARE(session.lastOutcomeKind(), QStringLiteral("success"));
        QVERIFY(repo.git({QStringLiteral("rev-parse"), topicRef}).trimmed() != commits[2]);
        QTRY_VERIFY_WITH_TIMEOUT(session.canUndoRewrite(), timeout);

        session.undoRewrite();
        QTRY_COMPARE_WITH_TIMEOUT(repo.head(), before, timeout);
        // Undo restores topic to its original commit as well as main.
        QCOMPARE(repo.git({QStringLiteral("rev-parse"), topicRef}).trimmed(), commits[2]);
        QTRY_VERIFY2_WITH_TIMEOUT(session.status().contains(QLatin1String("and topic with it")),
                                  qPrintable(session.status()), timeout);
    }

    void restoreOverUncommittedChangesIsRefused() {
        GitRepoFixture repo;
        RebaseSession session;
        const QString rewritten = applySwap(repo, session);
        RewriteJournalModel& journal = *session.journalModel();
        // Waits for the entry directly, because this test restores by index instead of through
        // Undo.
        QTRY_COMPARE_WITH_TIMEOUT(journal.count(), 1, timeout);
        // An edit on disk that is never committed, which the restore must not overwrite.
        repo.write(QStringLiteral("file4.txt"), "my unsaved edit\n");

        QSignalSpy settled(&journal, &RewriteJournalModel::settled);
        journal.restore(0);
        QVERIFY(settled.wait(timeout));
        QVERIFY2(journal.message().startsWith(QLatin1String("Not restored: The working tree has "
                                                            "uncommitted changes")),
                 qPrintable(journal.message()));
        // The session shows the same refusal text as its status line.
        QCOMPARE(session.status(), journal.message());
        QCOMPARE(repo.head(), rewritten);
        QCOMPARE(repo.read(QStringLiteral("file4.txt")), QByteArray("my unsaved edit\n"));
        QCOMPARE(journal.count(), 1);
    }

    void nothingIsRestoredWhileStoppedOnAConflict() {
        GitRepoFixture repo;
        // The conflicting pair, followed by one more commit, loads as three rows.
        repo.commitConflictingPair();
        repo.commitFile(QStringLiteral("later.txt"), "1\n", QStringLiteral("Later"));
        RebaseSession session;
        session.load(repo.path());
        QTRY_COMPARE_WITH_TIMEOUT(session.plan().size(), 3, timeout);
        const auto first =
            std::find_if(session.plan().cbegin(), session.plan().cend(), [](const PlanItem& item) {
                return item.commit.subject == u"First change";
            });
        QVERIFY(first != session.plan().cend());
        // A copy: changing the verb replaces the plan's rows under any reference into them.
        const QString firstID = first->commit.fullHash;
        // Dropping the first change makes the apply stop on a conflict, which the isStopped check
        // confirms.
        session.setVerb(firstID, Verb::Drop);
        QSignalSpy finished(&session, &RebaseSession::operationFinished);
        session.apply();
        QVERIFY(finished.wait(timeout));
        QVERIFY(session.stop()->isStopped());
        // The stopped apply still recorded a journal entry, so there is something that could be
        // restored.
        QTRY_COMPARE_WITH_TIMEOUT(session.journalModel()->count(), 1, timeout);

        QVERIFY(!session.canUndoRewrite());
        // This refusal is checked right after the call with no wait, so it is set synchronously.
        session.journalModel()->restore(0);
        QCOMPARE(session.journalModel()->message(),
                 QStringLiteral("Finish the rewrite in progress first."));
        QVERIFY(session.journalModel()->messageIsRefusal());
        QVERIFY(session.stop()->isStopped());
        // Aborting leaves the repository clean, and the same spy waits for the second
        // operationFinished that the abort emits.
        session.stop()->abortConflictedRebase();
        QVERIFY(finished.wait(timeout));
    }

    void oldBackupsArePrunedWhenTheRepositoryOpens() {
        GitRepoFixture repo;
        const QStringList hashes = repo.commitSeries(3);
        // Two backup refs named by timestamps far older than the 30-day limit. Both point at the
        // first commit and carry a reflog note for main, so the journal reads them as backups of
        // that branch.
        for (const QString& stamp :
             {QStringLiteral("20200101-000000"), QStringLiteral("20200102-000000")})
            repo.git({QStringLiteral("update-ref"), QStringLiteral("--create-reflog"),
                      QStringLiteral("-m"), RewriteJournal::backupNote("main", "dropped 1"),
                      QStringLiteral("refs/tavrick-backup/") + stamp, hashes[0]});
        Preferences::shared().setKeepBackupsDays(30);
        RebaseSession session;
        session.load(repo.path());
        // Pruning happens after the journal loads, so the test waits for both the load and the end
        // of the busy state.
        QTRY_VERIFY_WITH_TIMEOUT(session.journalModel()->isLoaded(), timeout);
        QTRY_VERIFY_WITH_TIMEOUT(!session.journalModel()->isBusy(), timeout);
        QCOMPARE(session.journalModel()->count(), 1); // the newest of the branch stays
        QVERIFY(session.journalModel()->entries().first().backupRef.endsWith(
            QLatin1String("20200102-000000")));
        // Sets the shared preference back so later tests in the same process do not inherit the
        // 30-day limit.
        Preferences::shared().setKeepBackupsDays(0);
    }
};

TAVRICK_TEST_MAIN_WITH_APP(QGuiApplication, TestUndoRewrite)
#include "tst_undorewrite.moc"
