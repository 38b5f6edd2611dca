/*
 * Checks GitRunner and GitPath against real git and against small shell scripts that the custom
 * git path setting points at in place of git. Each test builds a throw-away repository with
 * GitRepoFixture, runs commands through runImpl and inspects the exit code and the two output
 * streams, which the Result keeps apart. The setting is state shared by every test: cleanup()
 * removes it after each test function, and tests that change it rely on the runner reading it
 * again on each run.
 */
#include "GitPath.h"
#include "GitRepoFixture.h"
#include "GitRunner.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

class TestGitRunner : public QObject {
    Q_OBJECT

private:
    // A null QVariant removes the key, so git is looked up as usual; any other value is stored as
    // the custom path, and sync() writes it out before the next run reads it.
    static void setCustomGitPath(const QVariant& value) {
        QSettings settings;
        if (value.isNull())
            settings.remove(QLatin1String(GitPath::customGitPathKey));
        else
            settings.setValue(QLatin1String(GitPath::customGitPathKey), value);
        settings.sync();
    }

    // QDir::tempPath() follows TMPDIR, which TestEnvironment points into the test's own folder.
    // The owner gets read and write, plus execute only when asked. The returned path is what tests
    // store as the custom git path.
    static QString makeScript(const QString& name, const QByteArray& body, bool executable) {
        const QString path = QDir::tempPath() + QLatin1Char('/') + name;
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("#!/bin/sh\n" + body);
        file.close();
        QFile::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        if (executable)
            permissions |= QFileDevice::ExeOwner;
        QFile::setPermissions(path, permissions);
        return path;
    }

private slots:
    // Qt Test calls this after every test function, so a fake git set by one test does not reach
    // the next.
    void cleanup() { setCustomGitPath({}); }

    void exitStatusAndStreamsStayApart() {
        GitRepoFixture repo;
        const GitRunner::Result result =
            repo.runner().runImpl({QStringLiteral("rev-parse"), QStringLiteral("no-such-ref")});
        QVERIFY(result.exitCode != 0);
        QVERIFY(result.standardError.contains(QLatin1String("no-such-ref")));
        QCOMPARE(result.standardOutput.trimmed(), QStringLiteral("no-such-ref"));

        const GitRunner::Result ok = repo.runner().runImpl(
            {QStringLiteral("rev-parse"), QStringLiteral("--is-inside-work-tree")});
        QCOMPARE(ok, (GitRunner::Result{QStringLiteral("true\n"), QString(), 0}));
    }

    void environmentAddsToTheInheritedOne() {
        GitRepoFixture repo;
        // The name comes from the extra variable, but the email can only come from the
        // configuration TestEnvironment wrote. That shows the extra variables are added to the
        // inherited environment rather than replacing it.
        const GitRunner::Result result = repo.runner().runImpl(
            {QStringLiteral("var"), QStringLiteral("GIT_AUTHOR_IDENT")},
            {{QStringLiteral("GIT_AUTHOR_NAME"), QStringLiteral("Env Name")}});
        QVERIFY(result.standardOutput.startsWith(QLatin1String("Env Name <author@example.com>")));
    }

    void standardInput_data() {
        QTest::addColumn<std::optional<QString>>("input");
        QTest::addColumn<QString>("expectedHash");
        // Hashes of the blobs "hello\n" and "" as git computes them.
        QTest::newRow("text") << std::optional<QString>(QStringLiteral("hello\n"))
                              << QStringLiteral("ce013625030ba8dba906f756967f9e9ca394464a");
        QTest::newRow("empty text still closes the pipe")
            << std::optional<QString>(QString())
            << QStringLiteral("e69de29bb2d1d6434b8b29ae775ad8c2e48c5391");
    }
    void standardInput() {
        QFETCH(std::optional<QString>, input);
        QFETCH(QString, expectedHash);
        GitRepoFixture repo;
        // The third argument is written to git's standard input, which is then closed. With the
        // empty row, git must still see end of input and hash an empty blob instead of waiting.
        const GitRunner::Result result = repo.runner().runImpl(
            {QStringLiteral("hash-object"), QStringLiteral("--stdin")}, {}, input);
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.standardOutput.trimmed(), expectedHash);
    }

    void noInputConnectsNoPipe() {
        // Without input the child's standard input is ours, not a fresh pipe.
        GitRepoFixture repo;
        // The script reports what its standard input is bound to by reading /proc, so this test
        // depends on Linux.
        setCustomGitPath(
            makeScript(QStringLiteral("show-stdin"), "readlink /proc/self/fd/0\n", true));
        const GitRunner::Result inherited = repo.runner().runImpl({});
        QCOMPARE(inherited.standardOutput.trimmed(),
                 QFile::symLinkTarget(QStringLiteral("/proc/self/fd/0")));
        // An empty string, unlike no input at all, makes the runner connect a fresh pipe, which
        // /proc names with a pipe: prefix.
        const GitRunner::Result piped = repo.runner().runImpl({}, {}, QString());
        QVERIFY(piped.standardOutput.startsWith(QLatin1String("pipe:")));
    }

    void largeErrorOutputBeforeOutputDoesNotStall() {
        GitRepoFixture repo;
        // 1 MB to stderr first, then 1 MB to stdout: far beyond any pipe buffer.
        setCustomGitPath(makeScript(
            QStringLiteral("noisy"),
            "head -c 1048576 /dev/zero | tr '\\0' e >&2\nhead -c 1048576 /dev/zero | tr '\\0' o\n"
            "exit 3\n",
            true));
        // The script fills the standard error pipe before writing anything to standard output.
        // This call can only return if the runner drains both streams while it waits. The script's
        // exit code 3 must come back unchanged.
        const GitRunner::Result result = repo.runner().runImpl({});
        QCOMPARE(result.exitCode, 3);
        QCOMPARE(result.standardError.size(), 1048576);
        QCOMPARE(result.standardOutput.size(), 1048576);
    }

    void invalidUtf8GivesEmptyText() {
        GitRepoFixture repo;
        setCustomGitPath(
            makeScript(QStringLiteral("latin1"), "printf 'caf\\351\\n'\nprintf 'ok' >&2\n", true));
        // The octal escape makes standard output invalid UTF-8. Only that stream becomes empty
        // text, while the valid standard error still decodes.
        const GitRunner::Result result = repo.runner().runImpl({});
        QCOMPARE(result.standardOutput, QString());
        QCOMPARE(result.standardError, QStringLiteral("ok"));
    }

    void launchFailureThrows() {
        GitRunner runner(QDir::tempPath() + QStringLiteral("/does-not-exist"));
        QVERIFY_THROWS_EXCEPTION(GitLaunchError, runner.runImpl({QStringLiteral("status")}));
    }

    void resolvedGitPath_data() {
        QTest::addColumn<QString>("custom");
        QTest::addColumn<bool>("useCustom");
        const QString tool = makeScript(QStringLiteral("my git"), "exit 0\n", true);
        const QString plain = makeScript(QStringLiteral("not-executable"), "exit 0\n", false);
        QTest::newRow("trimmed spaces and tabs")
            << QStringLiteral(" \t") + tool + QStringLiteral("\t ") << true;
        // Each row marked false must fall back to the git found on PATH: a file without execute
        // permission, an empty or blank value, and a folder.
        QTest::newRow("not executable") << plain << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("only spaces") << QStringLiteral("   ") << false;
        QTest::newRow("a folder") << QDir::tempPath() << false;
    }
    void resolvedGitPath() {
        QFETCH(QString, custom);
        QFETCH(bool, useCustom);
        setCustomGitPath(custom);
        const QString onPath = QStandardPaths::findExecutable(QStringLiteral("git"));
        QCOMPARE(GitPath::resolved(), useCustom ? custom.trimmed() : onPath);
    }

    void resolvedGitPathFallsBackWithoutGitOnPath() {
        setCustomGitPath({});
        const QByteArray path = qgetenv("PATH");
        const QString empty = QDir::tempPath() + QStringLiteral("/empty-bin");
        QDir().mkpath(empty);
        QFile::link(QStandardPaths::findExecutable(QStringLiteral("which")),
                    empty + QStringLiteral("/which"));
        qputenv("PATH", empty.toUtf8());
        const QString resolved = GitPath::resolved();
        // PATH is restored before comparing, because a failing QCOMPARE returns at once and would
        // leave PATH pointing at a folder that holds only the link to which.
        qputenv("PATH", path);
        QCOMPARE(resolved, QStringLiteral("/usr/bin/git"));
    }

    void customPathIsReadAtEveryRun() {
        GitRepoFixture repo;
        setCustomGitPath(makeScript(QStringLiteral("fake-git"), "echo fake\n", true));
        QCOMPARE(repo.runner().runImpl({}).standardOutput, QStringLiteral("fake\n"));
        setCustomGitPath({});
        QVERIFY(repo.runner()
                    .runImpl({QStringLiteral("--version")})
                    .standardOutput.startsWith(QLatin1String("git version")));
    }
};

// The macro's main sets up TestEnvironment before QCoreApplication and names the organisation and
// application, so QSettings here writes into the test's own configuration folder.
TAVRICK_TEST_MAIN(TestGitRunner)
#include "tst_gitrunner.moc"
