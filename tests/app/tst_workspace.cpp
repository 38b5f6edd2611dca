/*
 * Tests Workspace, which keeps one RebaseSession per opened folder as a tab, tracks the active tab
 * and stores the open paths in QSettings under Workspace::storageKey. Each test starts from an
 * empty stored list because init removes the key. storedPaths waits for pending settings writes
 * before reading, so checks see what was actually written. openRepo resolves folders
 * asynchronously, and the tests wait with opened and settled before checking tabs. The cases cover
 * restoring from settings, one tab per repository however its path is spelled, the order of
 * concurrent opens, which tab becomes active after a close, confirming a close while a plan is
 * edited or git is busy, and the folder picker request.
 */
#include "GitRepoFixture.h"
#include "SessionWaits.h"
#include "SettingsWrites.h"
#include "TestEnvironment.h"
#include "Workspace.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

namespace {
QStringList storedPaths() {
    // Settings are written asynchronously, so reading before the pending writes finish could
    // return an older list.
    SettingsWrites::wait();
    return QSettings().value(QLatin1String(Workspace::storageKey)).toStringList();
}

QStringList openPaths(const Workspace& workspace) {
    // Tab order, as the workspace lists its sessions.
    QStringList paths;
    for (const RebaseSession* session : workspace.sessions())
        paths.append(session->repoPath());
    return paths;
}
} // namespace

class TestWorkspace : public QObject {
    Q_OBJECT

    QString folder(const QString& name) {
        // mkpath succeeds if the folder already exists, so a name reused across tests gives the
        // same plain, non-repository folder.
        const QString path = QDir::tempPath() + QLatin1Char('/') + name;
        QDir().mkpath(path);
        return path;
    }

private slots:
    // QTest runs init before each test function, so no test restores tabs left behind by another.
    void init() {
        SettingsWrites::wait();
        QSettings().remove(QLatin1String(Workspace::storageKey));
    }

    void startsEmptyWithoutWriting() {
        Workspace workspace;
        QVERIFY(workspace.sessions().isEmpty());
        QCOMPARE(workspace.activeSession(), nullptr);
        // A workspace that restored nothing and opened nothing writes no key at all.
        QVERIFY(!QSettings().contains(QLatin1String(Workspace::storageKey)));
    }

    void restoreDropsMissingFolders() {
        const QString a = folder(QStringLiteral("A"));
        const QString c = folder(QStringLiteral("C"));
        // The missing folder sits in the middle so the test shows it is dropped without disturbing
        // the order of the others.
        QSettings().setValue(QLatin1String(Workspace::storageKey),
                             QStringList{a, QDir::tempPath() + QStringLiteral("/B-missing"), c});
        Workspace workspace;
        QCOMPARE(openPaths(workspace), (QStringList{a, c}));
        // The last restored tab becomes the active one.
        QCOMPARE(workspace.activeSession()->repoPath(), c);
        // The missing folder is also removed from storage, not just left unopened.
        QCOMPARE(storedPaths(), (QStringList{a, c}));
        // Not repositories, but still tabs that say so.
        QVERIFY(settled(*workspace.sessions()[0]));
        QVERIFY(
            workspace.sessions()[0]->status().startsWith(QLatin1String("Not a git repository.")));
    }

    void openingTwiceActivatesTheTab() {
        GitRepoFixture repo;
        repo.commitSeries(2);
        const QString other = folder(QStringLiteral("other"));
        Workspace workspace;
        // Checks the session model's signals for consistency while tabs are added and activated.
        QAbstractItemModelTester tester(workspace.sessionModel());
        workspace.openRepo(repo.path());
        QVERIFY(opened(workspace));
        const QString first = workspace.activeSessionID();
        QVERIFY(settled(*workspace.activeSession()));
        // Two commits give a plan of one row once the tab settles.
        QCOMPARE(workspace.activeSession()->plan().size(), 1);
        workspace.openRepo(other);
        QVERIFY(opened(workspace));
        QCOMPARE(workspace.sessions().size(), 2);
        // A deep subfolder and a symlink give more spellings that all lead to the same repository.
        QDir().mkpath(repo.path() + QStringLiteral("/src/deep"));
        const QString link = QDir::tempPath() + QStringLiteral("/link-to-repo");
        QFile::remove(link);
        QVERIFY(QFile::link(repo.path(), link));
        // A trailing slash, a dot, a parent step, the link, a folder inside through the link and a
        // deep subfolder must each find the first tab instead of adding one.
        for (const QString& spelling :
             {repo.path() + QLatin1Char('/'), repo.path() + QStringLiteral("/."),
              repo.path() + QStringLiteral("/sub/.."), link, link + QStringLiteral("/src"),
              repo.path() + QStringLiteral("/src/deep")}) {
            // Activates the other tab first, so each pass proves openRepo itself switched back to
            // the repository's tab.
            workspace.setActiveSessionID(workspace.sessions().last()->id());
            // Passed as a file URL, so openRepo is also exercised with URL input.
            workspace.openRepo(QUrl::fromLocalFile(spelling));
            QVERIFY(opened(workspace));
            QCOMPARE(workspace.activeSessionID(), first);
        }
        QCOMPARE(workspace.sessions().size(), 2);
        // Storage still holds the repository's own path and the other folder, not any of the
        // spellings.
        QCOMPARE(storedPaths(), (QStringList{repo.path(), other}));
    }

    void aFolderInsideARepositoryOpensItsTopLevel() {
        GitRepoFixture repo;
        repo.commitSeries(2);
        repo.write(QStringLiteral("src/deep/x.txt"), "x\n");
        // Reached through a link, the repository keeps the name the user gave it.
        const QString link = QDir::tempPath() + QStringLiteral("/linked-repo");
        QVERIFY(QFile::link(repo.path(), link));
        Workspace workspace;
        // The deep folder is asked for first, yet both requests end in one tab stored under the
        // link path.
        workspace.openRepo(link + QStringLiteral("/src/deep"));
        workspace.openRepo(link);
        QVERIFY(opened(workspace));
        QCOMPARE(openPaths(workspace), QStringList{link});
        QFile::remove(link);
    }

    // git answers on a worker, in any order; the tabs come in the order asked, the last one
    // in front, and a folder asked for twice before the first answer still gets one tab.
    void opensInTheOrderAsked() {
        GitRepoFixture first;
        first.commitSeries(2);
        GitRepoFixture second;
        second.commitSeries(2);
        const QString plain = folder(QStringLiteral("plain"));
        Workspace workspace;
        // The spy counts how often the opening state flips during the whole batch.
        QSignalSpy opening(&workspace, &Workspace::openingChanged);
        for (const QString& path :
             {first.path(), plain, second.path(), first.path() + "/.", second.path()})
            workspace.openRepo(path);
        // Right after the calls the workspace reports opening and has no tabs yet.
        QVERIFY(workspace.opening());
        QVERIFY(workspace.sessions().isEmpty()); // nothing until git has answered
        QVERIFY(opened(workspace));
        // Two changes for five requests: on when the batch starts and off when the last answer
        // arrives.
        QCOMPARE(opening.count(), 2);
        // first.path() + "/." and the second request for second.path() add no tabs, while the
        // plain folder still gets one.
        QCOMPARE(openPaths(workspace), (QStringList{first.path(), plain, second.path()}));
        QCOMPARE(workspace.activeSession()->repoPath(), second.path());
        QCOMPARE(storedPaths(), openPaths(workspace));
    }

    // A folder that is no repository still gets its tab, which says why.
    void aFolderOutsideARepositorySaysWhy() {
        Workspace workspace;
        workspace.openRepo(folder(QStringLiteral("not-a-repo")));
        QVERIFY(opened(workspace));
        QCOMPARE(workspace.sessions().size(), 1);
        QVERIFY(settled(*workspace.activeSession()));
        QVERIFY2(
            workspace.activeSession()->status().startsWith(QLatin1String("Not a git repository.")),
            qPrintable(workspace.activeSession()->status()));
    }

    // Three plain folders A, B and C are opened. Each row gives the active index, the closed index
    // and the name of the active tab afterwards. For example, active 1 closing 1 leaves C, and
    // active 2 closing 2 leaves B.
    void closingPicksTheNextTab_data() {
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("closed");
        QTest::addColumn<QString>("expected"); // name of the active tab after, "" for none
        QTest::newRow("active first: the next one") << 0 << 0 << "B";
        QTest::newRow("active middle: the right one") << 1 << 1 << "C";
        QTest::newRow("active last: the left one") << 2 << 2 << "B";
        QTest::newRow("inactive: unchanged") << 0 << 2 << "A";
    }
    void closingPicksTheNextTab() {
        QFETCH(int, active);
        QFETCH(int, closed);
        QFETCH(QString, expected);
        Workspace workspace;
        for (const QString& name : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")})
            workspace.openRepo(folder(name));
        QVERIFY(opened(workspace));
        workspace.setActiveSessionID(workspace.sessions()[active]->id());
        workspace.close(workspace.sessions()[closed]->id());
        QCOMPARE(workspace.activeSession()->repoName(), expected);
        // Three tabs minus the closed one leaves two stored paths.
        QCOMPARE(storedPaths().size(), 2);
    }

    void closingTheLastTab() {
        Workspace workspace;
        workspace.openRepo(folder(QStringLiteral("only")));
        QVERIFY(opened(workspace));
        // An unknown id closes nothing.
        workspace.close(QStringLiteral("no-such-id"));
        QCOMPARE(workspace.sessions().size(), 1);
        workspace.close(workspace.activeSessionID());
        // With the last tab closed there is no active session, the active id is empty and the
        // stored list is empty.
        QCOMPARE(workspace.activeSession(), nullptr);
        QCOMPARE(workspace.activeSessionID(), QString());
        QCOMPARE(storedPaths(), QStringList());
    }

    void closingAsksFirstWhenThePlanChanged() {
        GitRepoFixture repo;
        repo.commitSeries(3);
        Workspace workspace;
        workspace.openRepo(repo.path());
        QVERIFY(opened(workspace));
        RebaseSession* session = workspace.activeSession();
        QVERIFY(settled(*session));
        // Moving a row gives the session unsaved plan changes, so requestClose asks instead of
        // closing.
        session->movePlanItems({0}, 2);
        QSignalSpy pending(&workspace, &Workspace::pendingCloseChanged);
        workspace.requestClose(session->id());
        QCOMPARE(workspace.pendingClose(), session);
        QCOMPARE(workspace.sessions().size(), 1);
        workspace.cancelPendingClose();
        QCOMPARE(workspace.pendingClose(), nullptr);
        workspace.requestClose(session->id());
        workspace.confirmPendingClose();
        QCOMPARE(workspace.pendingClose(), nullptr);
        QVERIFY(workspace.sessions().isEmpty());
        // Four changes: set by the first request, cleared by cancel, set again, then cleared by
        // confirm.
        QCOMPARE(pending.count(), 4);
    }

    // A tab that is rewriting its branch, or stopped on a conflict, is not closed unasked; a
    // confirmed close during a rewrite waits for git to finish.
    void closingAsksWhileWorkRuns() {
        GitRepoFixture repo;
        repo.commitConflictingPair();
        // Slows the rebase so the apply is still running when the close is requested.
        repo.slowDownRebases(1);
        Workspace workspace;
        workspace.openRepo(repo.path());
        QVERIFY(opened(workspace));
        RebaseSession* session = workspace.activeSession();
        QVERIFY(settled(*session));
        // A reword: the history keeps its two changes for the conflict below.
        session->saveReword(session->plan().last().id(), QStringLiteral("Reworded"),
                            session->plan().last().commit.subject);
        session->apply();
        QVERIFY(workspace.isApplying());
        workspace.requestClose(session->id());
        QCOMPARE(workspace.pendingClose(), session);
        workspace.confirmPendingClose();
        // The confirmed close is held back while git runs, so the tab is still there.
        QCOMPARE(workspace.sessions().size(), 1); // not while git runs
        QSignalSpy readyToQuit(&workspace, &Workspace::readyToQuit);
        // readyToQuit arrives once git is idle, and by then the held-back close has removed the
        // tab.
        workspace.quitWhenIdle();
        QVERIFY(readyToQuit.wait(60000));
        QVERIFY(workspace.sessions().isEmpty());

        workspace.openRepo(repo.path());
        QVERIFY(opened(workspace));
        session = workspace.activeSession();
        QVERIFY(settled(*session));
        session->movePlanItems({0}, 2); // the two changes swapped: a conflict
        session->apply();
        QVERIFY(QSignalSpy(session, &RebaseSession::operationFinished).wait(60000));
        QVERIFY(session->stop()->isStopped());
        // close removes a stopped tab directly; only requestClose asks first.
        workspace.close(session->id());
        // Reopening picks the stopped rebase up from the repository itself, with no plan edits
        // carried over.
        workspace.openRepo(repo.path()); // the stop comes back, without plan edits
        QVERIFY(opened(workspace));
        session = workspace.activeSession();
        QVERIFY(settled(*session));
        QVERIFY(session->stop()->isStopped());
        // With no plan changes, the request still waits for confirmation because the session is
        // stopped on a conflict.
        QVERIFY(!session->hasChanges());
        workspace.requestClose(session->id());
        QCOMPARE(workspace.pendingClose(), session);
        workspace.cancelPendingClose();
        // Aborting leaves the repository clean, and the test waits for the operation to finish.
        session->stop()->abortConflictedRebase();
        QVERIFY(QSignalSpy(session, &RebaseSession::operationFinished).wait(60000));
    }

    void pickerIsTheWindowsBusiness() {
        Workspace workspace;
        QSignalSpy requested(&workspace, &Workspace::folderPickerRequested);
        // openPicker only emits the request for a folder picker; it opens no tab itself.
        workspace.openPicker();
        QCOMPARE(requested.count(), 1);
        QVERIFY(workspace.sessions().isEmpty());
    }
};

TAVRICK_TEST_MAIN_WITH_APP(QGuiApplication, TestWorkspace)
#include "tst_workspace.moc"
