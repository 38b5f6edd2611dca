/*
 * Runs the built program as separate processes and checks what a terminal user or git would see:
 * the exit status, the text on stderr, the settings the program saved, and the state of the
 * repository afterwards. run starts one process with an adjusted environment, gives it no input,
 * and collects its output. openRepos and instanceSockets read the two traces a running window
 * leaves behind: its saved list of open tabs and its socket file. init clears the settings before
 * every test function, so each list the tests compare starts empty. Tests use the shipped
 * executable when nothing has to be pressed, and the test build when the window must act on
 * scripted keys.
 */
#include "GitRepoFixture.h"
#include "RebaseEngine.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTest>

// The program as a terminal runs it: options, repository paths, and git running it as its
// sequence editor. Keys are pressed through the test build of the same program.
namespace {
// Result of one process. exitCode stays -1 when the process crashed or timed out, so a check for 0
// or 1 fails instead of matching by chance.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Entries in env are inserted over the inherited environment before the names in unset are
// removed, so a name listed in both ends up removed. A run that takes longer than 60 seconds is
// killed, and a default Run with empty output is returned.
Run run(const QString& program, const QStringList& args, const QString& cwd,
        const QMap<QString, QString>& env = {}, const QStringList& unset = {}) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto it = env.cbegin(); it != env.cend(); ++it)
        environment.insert(it.key(), it.value());
    for (const QString& name : unset)
        environment.remove(name);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(cwd);
    process.start(program, args);
    // Closing stdin at once means a child that reads input gets end-of-file instead of waiting
    // until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        qWarning("%s did not finish", qPrintable(program));
        return {};
    }
    // A crash counts as -1, not as whatever exit code Qt reports for an abnormal exit.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QStringList openRepos() {
    QSettings settings;
    // sync() rereads the settings store, so values the child process wrote are seen instead of a
    // copy cached in this process.
    settings.sync();
    return settings.value(QStringLiteral("TavrickOpenRepos.v1")).toStringList();
}

// The running window's socket, in the test's own runtime folder.
QFileInfoList instanceSockets() {
    // QDir::System is needed because Qt's filters class a socket as neither a file nor a
    // directory. Without it the list would always be empty.
    return QDir(qEnvironmentVariable("XDG_RUNTIME_DIR"))
        .entryInfoList({QStringLiteral("tavrick-*")}, QDir::System);
}

// Both paths come from build-time macros; the test build is the one that obeys the scripted keys.
const QString shipped = QStringLiteral(TAVRICK_EXECUTABLE);
const QString testBuild = QStringLiteral(TAVRICK_TEST_BUILD);
} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT

private slots:
    // The child processes share this settings store, so clearing it here also resets what they
    // read on start.
    void init() { QSettings().clear(); }

    void versionAndHelpNeedNoDisplay() {
        // With these three variables removed the process has no way to reach a display server, yet
        // --version and --help must still answer.
        const QStringList noDisplay{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("DISPLAY"),
                                    QStringLiteral("WAYLAND_DISPLAY")};
        const Run version =
            run(shipped, {QStringLiteral("--version")}, QDir::tempPath(), {}, noDisplay);
        QCOMPARE(version.exitCode, 0);
        QCOMPARE(version.out.trimmed(), QStringLiteral("Tavrick %1").arg(TAVRICK_VERSION));
        const Run help = run(shipped, {QStringLiteral("--help")}, QDir::tempPath(), {}, noDisplay);
        QCOMPARE(help.exitCode, 0);
        QVERIFY(help.out.contains(QLatin1String("--edit-todo")));
    }

    // git treats any failure of its editor as "keep the list": a clear word and status 1,
    // never Qt's abort (which git would report the same way, with a core dump besides).
    void noDisplayIsAClearRefusal_data() {
        QTest::addColumn<bool>("editTodo");
        QTest::newRow("sequence editor") << true;
        QTest::newRow("window") << false;
    }
    void noDisplayIsAClearRefusal() {
        QFETCH(bool, editTodo);
        GitRepoFixture repo;
        repo.commitSeries(2);
        const QByteArray todo = "pick 1234567 Commit 2\n";
        repo.write(QStringLiteral("todo"), todo);
        const QStringList args =
            editTodo ? QStringList{QStringLiteral("--edit-todo"), QStringLiteral("todo")}
                     : QStringList{QStringLiteral(".")};
        const Run refused = run(shipped, args, repo.path(), {},
                                {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("DISPLAY"),
                                 QStringLiteral("WAYLAND_DISPLAY")});
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.startsWith(QLatin1String("tavrick: no display")),
                 qPrintable(refused.err));
        // Exactly one newline means the refusal is a single line, with no Qt warnings added after
        // it.
        QCOMPARE(refused.err.count(QLatin1Char('\n')), 1);
        QCOMPARE(repo.read(QStringLiteral("todo")), todo);
    }

    // The first path is a subfolder of a repository and must open that repository's root. The
    // missing folder and the plain folder each get their own stderr line without stopping the
    // rest, and "." resolves against the working directory.
    void pathsOpenTheirRepositoriesAndBadOnesAreReported() {
        GitRepoFixture inner;
        inner.commitSeries(2);
        inner.write(QStringLiteral("src/deep/x.txt"), "x\n");
        GitRepoFixture current;
        current.commitSeries(2);
        const QString plain = QDir::tempPath() + QStringLiteral("/plain-folder");
        QDir().mkpath(plain);

        const Run opened =
            run(testBuild,
                {inner.path() + QStringLiteral("/src/deep"), QStringLiteral("/no/such/folder"),
                 plain, QStringLiteral(".")},
                current.path(), {{QStringLiteral("TAVRICK_TEST_KEYS"), "close-window"}});
        QCOMPARE(opened.exitCode, 0);
        QVERIFY2(opened.err.contains(QLatin1String("tavrick: /no/such/folder: No such folder.")),
                 qPrintable(opened.err));
        QVERIFY2(
            opened.err.contains(QStringLiteral("tavrick: %1: Not a git repository").arg(plain)),
            qPrintable(opened.err));
        QSettings settings;
        settings.sync();
        // Open tabs keep the order of the arguments, while the recent list puts the newest first,
        // so the two lists come out reversed.
        QCOMPARE(settings.value(QStringLiteral("TavrickOpenRepos.v1")).toStringList(),
                 (QStringList{inner.path(), current.path()}));
        QCOMPARE(settings.value(QStringLiteral("Tavrick.recentRepos")).toStringList(),
                 (QStringList{current.path(), inner.path()}));

        // Nothing to open: no window at all, and a status that says so.
        const Run refused = run(testBuild, {plain}, QDir::tempPath());
        QCOMPARE(refused.exitCode, 1);
    }

    // git runs an executable named git-tavrick found on PATH as the subcommand "tavrick". It is
    // started from the docs subfolder and must still open the repository root.
    void gitTavrickOpensTheRepositoryYouAreIn() {
        GitRepoFixture repo;
        repo.commitSeries(2);
        repo.write(QStringLiteral("docs/readme.txt"), "r\n");
        // Installed side by side, as the package puts them.
        const QString bin = QDir::tempPath() + QStringLiteral("/bin");
        QDir().mkpath(bin);
        QVERIFY(
            QFile::copy(QStringLiteral(GIT_TAVRICK_SCRIPT), bin + QStringLiteral("/git-tavrick")));
        // The test build is linked in under the name the script sits beside, and bin is put first
        // on PATH below.
        QVERIFY(QFile::link(testBuild, bin + QStringLiteral("/tavrick")));

        const Run opened =
            run(QStringLiteral("git"), {QStringLiteral("tavrick")},
                repo.path() + QStringLiteral("/docs"),
                {{QStringLiteral("PATH"), bin + QLatin1Char(':') + qEnvironmentVariable("PATH")},
                 {QStringLiteral("TAVRICK_TEST_KEYS"), QStringLiteral("close-window")}});
        QCOMPARE(opened.exitCode, 0);
        QSettings settings;
        settings.sync();
        // Only the root is recorded, not the docs subfolder the command ran from.
        QCOMPARE(settings.value(QStringLiteral("TavrickOpenRepos.v1")).toStringList(),
                 QStringList{repo.path()});
    }

    // With a rebase stopped on a conflict, closing the window asks once, then Quit quits and
    // leaves the stop in the repository.
    void quitWhileStoppedLeavesTheStop() {
        GitRepoFixture repo;
        repo.commitConflictingPair();
        LoadedPlan loaded = RebaseEngine(repo.runner()).loadPlan(12, std::nullopt);
        loaded.plan[0].verb = Verb::Drop; // the next change no longer applies cleanly
        // Dropping the first commit makes the next pick conflict, so apply must stop with a
        // Conflicted outcome.
        RebaseRun stopped = RebaseEngine(repo.runner()).apply(loaded.plan, loaded.origin());
        QCOMPARE(stopped.outcome.kind, RebaseOutcome::Kind::Conflicted);
        // Let go of the rebase as a Tavrick that quit would, so the program may take it back.
        stopped.lock.reset();
        stopped.active->lock.reset();

        const Run quit =
            run(testBuild, {repo.path()}, repo.path(),
                {{QStringLiteral("TAVRICK_TEST_KEYS"),
                  QStringLiteral("wait:stoppedCommit;close-window;click:quitButton")}});
        QVERIFY2(quit.exitCode == 0, qPrintable(quit.err));
        // .git/rebase-merge is git's state directory for an interactive rebase in progress; it
        // still being there means the stop was not aborted.
        QVERIFY(QFileInfo::exists(repo.path() + QStringLiteral("/.git/rebase-merge")));
    }

    // A later launch hands its paths, resolved where it was started, to the running window
    // and ends; git's sequence editor and --version still run on their own.
    void laterLaunchesOpenTabsInTheRunningWindow() {
        GitRepoFixture first;
        first.commitSeries(2);
        GitRepoFixture second;
        second.commitSeries(2);
        second.write(QStringLiteral("src/x.txt"), "x\n");
        GitRepoFixture third;
        third.commitSeries(3);

        QProcess running;
        // The running window's output goes straight to the test's own output, since nothing here
        // reads it.
        running.setProcessChannelMode(QProcess::ForwardedChannels);
        running.start(testBuild, {first.path()});
        // The first window is ready once exactly one socket exists and its single tab has been
        // saved; this can take up to 60 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(
            instanceSockets().size() == 1 && openRepos() == QStringList{first.path()}, 60000);
        // Nobody but the user can reach it.
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
        // Masking the socket's permissions with every group and other bit must leave nothing.
        QCOMPARE(instanceSockets().first().permissions() & others, QFileDevice::Permissions());

        // The relative "src" is resolved against second.path() before it is handed over, so the
        // running window gets the second repository. The launch still exits 0 although one of its
        // paths is bad.
        const Run handed = run(shipped, {QStringLiteral("src"), QStringLiteral("/no/such/folder")},
                               second.path(), {}, {QStringLiteral("QT_QPA_PLATFORM")});
        QVERIFY2(handed.exitCode == 0, qPrintable(handed.err));
        QVERIFY2(handed.err.contains(QLatin1String("/no/such/folder: No such folder.")),
                 qPrintable(handed.err));
        // The handoff finishes in the running window after this process ends, so the saved list is
        // polled.
        QTRY_COMPARE_WITH_TIMEOUT(openRepos(), (QStringList{first.path(), second.path()}), 30000);

        const Run version = run(shipped, {QStringLiteral("--version")}, QDir::tempPath());
        QCOMPARE(version.out.trimmed(), QStringLiteral("Tavrick %1").arg(TAVRICK_VERSION));
        // The path is quoted because git runs the sequence editor through the shell.
        const QString editor = QStringLiteral("'%1' --edit-todo").arg(testBuild);
        const Run rebase = run(
            QStringLiteral("git"),
            {QStringLiteral("-c"), QStringLiteral("sequence.editor=") + editor,
             QStringLiteral("rebase"), QStringLiteral("-i"), QStringLiteral("HEAD~2")},
            third.path(), {{QStringLiteral("TAVRICK_TEST_KEYS"), QStringLiteral("d;Ctrl+Return")}});
        QCOMPARE(rebase.exitCode, 0);
        QCOMPARE(third.subjects(),
                 (QStringList{QStringLiteral("Commit 1"), QStringLiteral("Commit 3")}));
        // The unchanged tab list shows the sequence editor did its work in its own process instead
        // of handing it to the window.
        QCOMPARE(openRepos(), (QStringList{first.path(), second.path()}));

        // A crash leaves its socket behind; the next launch starts a window all the same.
        running.kill();
        running.waitForFinished();
        // The killed process had no chance to delete its socket.
        QCOMPARE(instanceSockets().size(), 1);
        const Run afterCrash =
            run(testBuild, {third.path()}, QDir::tempPath(),
                {{QStringLiteral("TAVRICK_TEST_KEYS"), QStringLiteral("close-window")}});
        QCOMPARE(afterCrash.exitCode, 0);
        QCOMPARE(openRepos(), (QStringList{first.path(), second.path(), third.path()}));
        // Closing this new window normally removes the socket, stale one included.
        QVERIFY(instanceSockets().isEmpty());
    }

    // Keys are separated by semicolons and run in order. The two started rows lose Commit 2
    // (folded) or Commit 4 (dropped), and all three exec lines still run. The two cancelled rows
    // keep every commit and run no exec.
    void sequenceEditor_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("rebased");
        QTest::addColumn<QStringList>("subjects");
        QTest::addColumn<int>("execRuns");
        // Rows are Commit 2, 3, 4 with an exec line after each.
        QTest::newRow("move down, fold, start")
            << "Alt+Down;f;Ctrl+Return" << true << QStringList{"Commit 1", "Commit 3", "Commit 4"}
            << 3;
        QTest::newRow("drop the last, start")
            << "Down;Down;d;Ctrl+Return" << true << QStringList{"Commit 1", "Commit 2", "Commit 3"}
            << 3;
        QTest::newRow("window closed")
            << "Down;d;close-window" << false
            << QStringList{"Commit 1", "Commit 2", "Commit 3", "Commit 4"} << 0;
        QTest::newRow("edit, then Escape")
            << "Down;e;Escape" << false
            << QStringList{"Commit 1", "Commit 2", "Commit 3", "Commit 4"} << 0;
    }
    void sequenceEditor() {
        QFETCH(QString, keys);
        QFETCH(bool, rebased);
        QFETCH(QStringList, subjects);
        QFETCH(int, execRuns);

        GitRepoFixture repo;
        const QStringList before = repo.commitSeries(4);
        const QString editor = QStringLiteral("'%1' --edit-todo").arg(testBuild);
        const Run rebase = run(
            QStringLiteral("git"),
            {QStringLiteral("-c"), QStringLiteral("sequence.editor=") + editor,
             QStringLiteral("-c"), QStringLiteral("rebase.abbreviateCommands=true"),
             QStringLiteral("rebase"), QStringLiteral("-i"), QStringLiteral("--exec"),
             QStringLiteral("echo ran >> \"$(git rev-parse --git-dir)/ran\""),
             QStringLiteral("HEAD~3")},
            repo.path(),
            {{QStringLiteral("TAVRICK_TEST_KEYS"), keys}, {QStringLiteral("GIT_EDITOR"), "true"}});

        QCOMPARE(rebase.exitCode == 0, rebased);
        if (!rebased) {
            // "problem with the editor" is git's report when the sequence editor exits with a
            // failure status.
            QVERIFY2(rebase.err.contains(QLatin1String("problem with the editor")),
                     qPrintable(rebase.err));
            QVERIFY2(rebase.err.contains(
                         QLatin1String("tavrick: rebase cancelled; nothing was changed\n")),
                     qPrintable(rebase.err));
        }
        QCOMPARE(repo.subjects(), subjects);
        QVERIFY(!QFileInfo::exists(repo.path() + QStringLiteral("/.git/rebase-merge")));
        // One "ran" line is written per exec line that ran, so a cancelled rebase leaves a count
        // of 0.
        QCOMPARE(repo.read(QStringLiteral(".git/ran")).count("ran\n"), execRuns);
        if (!rebased)
            QCOMPARE(repo.head(), before.last());
    }

    // `git rebase --edit-todo` at an edit stop: the stopped commit is already made, so git
    // lets the first remaining row fold into it.
    void editTodoOfAStoppedRebase_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QStringList>("subjects");
        QTest::newRow("fold the first row")
            << "f;Ctrl+Return" << true << QStringList{"Commit 1", "Commit 2", "Commit 4"};
        QTest::newRow("cancelled")
            << "f;Escape" << false << QStringList{"Commit 1", "Commit 2", "Commit 3", "Commit 4"};
    }
    void editTodoOfAStoppedRebase() {
        QFETCH(QString, keys);
        QFETCH(bool, written);
        QFETCH(QStringList, subjects);

        GitRepoFixture repo;
        repo.commitSeries(4);
        repo.git(
            {QStringLiteral("rebase"), QStringLiteral("-i"), QStringLiteral("HEAD~3")},
            {{QStringLiteral("GIT_SEQUENCE_EDITOR"), QStringLiteral("sed -i 1s/^pick/edit/")}});
        const QString todo = repo.path() + QStringLiteral("/.git/rebase-merge/git-rebase-todo");

        const Run edited = run(QStringLiteral("git"),
                               {QStringLiteral("-c"),
                                QStringLiteral("sequence.editor='%1' --edit-todo").arg(testBuild),
                                QStringLiteral("rebase"), QStringLiteral("--edit-todo")},
                               repo.path(), {{QStringLiteral("TAVRICK_TEST_KEYS"), keys}});
        QCOMPARE(edited.exitCode == 0, written);
        if (!written) {
            QVERIFY2(edited.err.contains(QLatin1String(
                         "tavrick: todo list left as it was; the rebase stays stopped\n")),
                     qPrintable(edited.err));
        }
        repo.git({QStringLiteral("rebase"), QStringLiteral("--continue")});
        QCOMPARE(repo.subjects(), subjects);
        QVERIFY(!QFileInfo::exists(todo));
    }
};

TAVRICK_TEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
