/*
 * Tests for GitRunner and GitPath that run git in throwaway repositories from GitRepoFixture and
 * often replace the git executable with a small /bin/sh script written to the temp directory. The
 * replacement goes through the custom git path setting, so each script stands in for git and
 * prints what the runner gave it: arguments, environment, stdin, a terminal or not. The script can
 * also exit with a chosen code or flood a stream, to show how the runner keeps exit status,
 * streams, bytes and cancellation apart. cleanup clears that setting after every test function, so
 * one test's fake git never reaches the next.
 */
#include "GitPath.h"
#include "GitRepoFixture.h"
#include "GitRunner.h"
#include "GitText.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <chrono>
#include <thread>

class TestGitRunner : public QObject {
    Q_OBJECT

private:
    // A null QVariant removes the key instead of storing a value. sync() writes the change out
    // before the next git run reads the setting.
    static void setCustomGitPath(const QVariant& value) {
        QSettings settings;
        if (value.isNull())
            settings.remove(QLatin1String(GitPath::customGitPathKey));
        else
            settings.setValue(QLatin1String(GitPath::customGitPathKey), value);
        settings.sync();
    }

    // Any earlier file of the same name in the shared temp directory is overwritten. Permissions
    // are set to owner read/write, plus owner execute only when asked; resolvedGitPath relies on
    // the non-executable case being refused. The returned path becomes the custom git path, so the
    // arguments given to runImpl reach the script as $1, $2 and so on.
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
    // Qt Test calls this after each test function, even a failed one, so the custom path never
    // outlives the test that set it.
    void cleanup() { setCustomGitPath({}); }

    void exitStatusAndStreamsStayApart() {
        GitRepoFixture repo;
        const GitRunner::Result result =
            repo.runner().runImpl({QStringLiteral("rev-parse"), QStringLiteral("no-such-ref")});
        QVERIFY(result.exitCode != 0);
        QVERIFY(result.standardError.contains(QLatin1String("no-such-ref")));
        // rev-parse prints a name it cannot resolve on stdout while failing on stderr, so a
        // nonzero exit with the name on stdout shows the two streams are not merged.
        QCOMPARE(result.standardOutput.trimmed(), QStringLiteral("no-such-ref"));

        const GitRunner::Result ok = repo.runner().runImpl(
            {QStringLiteral("rev-parse"), QStringLiteral("--is-inside-work-tree")});
        // The whole Result is compared: stdout keeps git's trailing newline, stderr stays empty
        // and the exit code is 0.
        QCOMPARE(ok, (GitRunner::Result{QStringLiteral("true\n"), QString(), 0}));
    }

    void environmentAddsToTheInheritedOne() {
        GitRepoFixture repo;
        const GitRunner::Result result = repo.runner().runImpl(
            {QStringLiteral("var"), QStringLiteral("GIT_AUTHOR_IDENT")},
            {{QStringLiteral("GIT_AUTHOR_NAME"), QStringLiteral("Env Name")}});
        // The email comes from the fixture rather than from the one variable passed, so the extra
        // variable is added to what the run already inherits instead of replacing it.
        QVERIFY(result.standardOutput.startsWith(QLatin1String("Env Name <author@example.com>")));
    }

    // Every variable git itself drops when it moves into another repository (and
    // GIT_NAMESPACE) is gone from what a run inherits; the `-c` configuration git keeps stays.
    void inheritsNoRepositoryLocation() {
        GitRepoFixture repo;
        GitRepoFixture other;
        QStringList variables =
            repo.git({QStringLiteral("rev-parse"), QStringLiteral("--local-env-vars")})
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(variables.contains(QStringLiteral("GIT_DIR")));
        variables.append(QStringLiteral("GIT_NAMESPACE"));
        const QStringList kept{QStringLiteral("GIT_CONFIG_PARAMETERS"),
                               QStringLiteral("GIT_CONFIG_COUNT")};
        // Each variable points at the other repository, so any that leaked into a run would make
        // rev-parse report the other repository's git directory.
        for (const QString& variable : variables)
            qputenv(variable.toUtf8(), other.path().toUtf8() + "/.git");
        // The snapshot is taken while every variable is set; the kept ones are unset straight
        // after, because a path is not configuration git could parse and the run below would fail
        // on it.
        const QProcessEnvironment environment = GitRunner::inheritedEnvironment();
        for (const QString& variable : kept)
            qunsetenv(variable.toUtf8()); // not a configuration git could read
        const GitRunner::Result where = repo.runner().runImpl(
            {QStringLiteral("rev-parse"), QStringLiteral("--absolute-git-dir")});
        // The variables are removed before any check, so a failing QVERIFY2 cannot leave them set
        // for later tests.
        for (const QString& variable : variables)
            qunsetenv(variable.toUtf8());

        for (const QString& variable : variables)
            QVERIFY2(environment.contains(variable) == kept.contains(variable),
                     qPrintable(variable));
        QCOMPARE(where.standardOutput.trimmed(), repo.path() + QStringLiteral("/.git"));
    }

    void standardInput_data() {
        QTest::addColumn<std::optional<QString>>("input");
        QTest::addColumn<QString>("expectedHash");
        // Hashes of the blobs "hello\n" and "" as git computes them.
        QTest::newRow("text") << std::optional<QString>(QStringLiteral("hello\n"))
                              << QStringLiteral("ce013625030ba8dba906f756967f9e9ca394464a");
        // An empty QString is not std::nullopt: stdin is still opened and closed, so hash-object
        // reads end of input and hashes an empty blob.
        QTest::newRow("empty text still closes the pipe")
            << std::optional<QString>(QString())
            << QStringLiteral("e69de29bb2d1d6434b8b29ae775ad8c2e48c5391");
    }
    void standardInput() {
        QFETCH(std::optional<QString>, input);
        QFETCH(QString, expectedHash);
        GitRepoFixture repo;
        const GitRunner::Result result = repo.runner().runImpl(
            {QStringLiteral("hash-object"), QStringLiteral("--stdin")}, {}, input);
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.standardOutput.trimmed(), expectedHash);
    }

    // Nothing git starts can wait for a person: no input, no terminal, no prompt, no editor.
    void nothingWaitsForAPerson() {
        GitRepoFixture repo;
        setCustomGitPath(makeScript(
            QStringLiteral("ask-someone"),
            "cat\n"
            "if [ -t 0 ]; then echo 'stdin is a terminal'; fi\n"
            "if (: </dev/tty) 2>/dev/null; then echo 'has a terminal'; fi\n"
            "echo \"prompt=$GIT_TERMINAL_PROMPT locks=$GIT_OPTIONAL_LOCKS editor=$GIT_EDITOR\"\n"
            "echo \"sequence=$GIT_SEQUENCE_EDITOR pager=$GIT_PAGER\"\n",
            true));
        // The script's cat copies stdin first; with no input given it must see end of input at
        // once. The expected output lacks both terminal lines, so stdin is not a terminal and
        // /dev/tty cannot be opened.
        const GitRunner::Result result = repo.runner().runImpl({});
        QCOMPARE(result.standardOutput, QStringLiteral("prompt=0 locks=0 editor=:\n"
                                                       "sequence=: pager=cat\n"));
        // A caller's own editor wins over the default.
        const GitRunner::Result withEditor =
            repo.runner().runImpl({}, {{QStringLiteral("GIT_EDITOR"), QStringLiteral("mine")}},
                                  QStringLiteral("typed\n"));
        // typed comes first because cat echoes stdin before the variable lines. startsWith leaves
        // the second line unchecked.
        QVERIFY(withEditor.standardOutput.startsWith(QLatin1String("typed\nprompt=0 locks=0 "
                                                                   "editor=mine\n")));
    }

    void cancelStopsGitAndWhatItStarted() {
        GitRepoFixture repo;
        const QString marker = QDir::tempPath() + QStringLiteral("/child-survived");
        // The background subshell creates the marker after 3 s unless it is stopped, while the
        // script itself sleeps 30 s, far longer than the cancel delay.
        setCustomGitPath(makeScript(
            QStringLiteral("slow"),
            QByteArray("(sleep 3; touch '") + marker.toUtf8() + "') &\nsleep 30\n", true));
        // Both runners below share this one flag, so it stays set after the first cancellation.
        const CancelFlag cancel = std::make_shared<std::atomic<bool>>(false);
        std::thread canceller([cancel] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            cancel->store(true);
        });
        QVERIFY_THROWS_EXCEPTION(GitCancelled, GitRunner(repo.path(), cancel).runImpl({}));
        canceller.join();
        // Whatever git started went with it; a cancelled flag refuses the next run at once.
        QTest::qWait(3500);
        QVERIFY(!QFile::exists(marker));
        QVERIFY_THROWS_EXCEPTION(GitCancelled, GitRunner(repo.path(), cancel).runImpl({}));
        // Putting things back is never cancelled.
        setCustomGitPath({});
        // The custom path was cleared just before, so this is real git. Its exit code 0 shows the
        // uncancellable runner ran despite the flag being set.
        QCOMPARE(GitRunner(repo.path(), cancel)
                     .uncancellable()
                     .runImpl({QStringLiteral("--version")})
                     .exitCode,
                 0);
    }

    // Runs started side by side each keep their own output, whichever is taken first, even
    // when the one taken later has filled its pipes meanwhile.
    void runsStartedSideBySide() {
        GitRepoFixture repo;
        // The script writes 1 MiB of the character given as $1, then exits with $2.
        setCustomGitPath(makeScript(QStringLiteral("chatty"),
                                    "head -c 1048576 /dev/zero | tr '\\0' \"$1\"\nexit $2\n",
                                    true));
        GitRunner::Pending first = repo.runner().start({QStringLiteral("a"), QStringLiteral("4")});
        GitRunner::Pending second = repo.runner().start({QStringLiteral("b"), QStringLiteral("5")});
        // The second run is waited for first while the first run's output exceeds any pipe buffer.
        // Both must still finish with their full output and their own exit code.
        const GitRunner::Result fromSecond = second.wait();
        const GitRunner::Result fromFirst = first.wait();
        QCOMPARE(fromFirst.exitCode, 4);
        QCOMPARE(fromFirst.standardOutput, QString(1048576, QLatin1Char('a')));
        QCOMPARE(fromSecond.exitCode, 5);
        QCOMPARE(fromSecond.standardOutput, QString(1048576, QLatin1Char('b')));
    }

    // The Pending returned by start is discarded at once; the marker is due after 1 s and checked
    // at 1.5 s.
    void aRunNobodyTakesIsStopped() {
        GitRepoFixture repo;
        const QString marker = QDir::tempPath() + QStringLiteral("/untaken-survived");
        setCustomGitPath(makeScript(
            QStringLiteral("slow"),
            QByteArray("(sleep 1; touch '") + marker.toUtf8() + "') &\nsleep 30\n", true));
        // Dropped at once: stopped with what it started, not waited for.
        repo.runner().start({});
        QTest::qWait(1500);
        QVERIFY(!QFile::exists(marker));
    }

    void largeErrorOutputBeforeOutputDoesNotStall() {
        GitRepoFixture repo;
        // 1 MB to stderr first, then 1 MB to stdout: far beyond any pipe buffer.
        setCustomGitPath(makeScript(
            QStringLiteral("noisy"),
            "head -c 1048576 /dev/zero | tr '\\0' e >&2\nhead -c 1048576 /dev/zero | tr '\\0' o\n"
            "exit 3\n",
            true));
        // Had the runner read stdout only until exit, the script would block on a full stderr pipe
        // and never reach its stdout.
        const GitRunner::Result result = repo.runner().runImpl({});
        QCOMPARE(result.exitCode, 3);
        QCOMPARE(result.standardError.size(), 1048576);
        QCOMPARE(result.standardOutput.size(), 1048576);
    }

    // Every byte git writes survives, whatever it is; only the eye sees U+FFFD.
    void bytesSurviveTheRoundTrip() {
        GitRepoFixture repo;
        setCustomGitPath(
            makeScript(QStringLiteral("latin1"),
                       "printf 'caf\\351 \\303\\251 \\355\\240\\200 \\360\\220\\202\\200\\n'\n"
                       "printf 'ok' >&2\n",
                       true));
        const GitRunner::Result result = repo.runner().runImpl({});
        const QByteArray bytes("caf\xe9 \xc3\xa9 \xed\xa0\x80 \xf0\x90\x82\x80\n");
        // encode gives back the exact bytes printed, invalid UTF-8 included, so standardOutput
        // keeps them in a reversible form.
        QCOMPARE(GitText::encode(result.standardOutput), bytes);
        // Per the expected string, the lone byte after caf shows as one U+FFFD and the three-byte
        // group as three, while the valid sequences show as their characters.
        QCOMPARE(GitText::forDisplay(result.standardOutput),
                 QStringLiteral("caf\uFFFD é \uFFFD\uFFFD\uFFFD ") +
                     QString::fromUcs4(U"\U00010080") + QStringLiteral("\n"));
        QCOMPARE(result.standardError, QStringLiteral("ok"));
        // Ordinary UTF-8 decodes to the same text.
        QCOMPARE(GitText::decode("plain é"), QStringLiteral("plain é"));
    }

    // Input reaches git as UTF-8, and bytes read from git go back unchanged.
    void inputIsWrittenAsGitWroteIt() {
        GitRepoFixture repo;
        const auto blob = [&](const std::optional<QString>& input) {
            return repo.runner()
                .runImpl({QStringLiteral("hash-object"), QStringLiteral("--stdin")}, {}, input)
                .standardOutput.trimmed();
        };
        repo.write(QStringLiteral("utf8"), "caf\xc3\xa9\n");
        repo.write(QStringLiteral("latin1"), "caf\xe9\n");
        QCOMPARE(blob(QStringLiteral("café\n")),
                 repo.git({QStringLiteral("hash-object"), QStringLiteral("utf8")}).trimmed());
        // A string decoded from non-UTF-8 bytes hashes like the file holding those bytes, so input
        // is written back as the original bytes rather than re-encoded.
        QCOMPARE(blob(GitText::decode("caf\xe9\n")),
                 repo.git({QStringLiteral("hash-object"), QStringLiteral("latin1")}).trimmed());
    }

    void launchFailureThrows() {
        // The working directory does not exist, so git cannot be launched there.
        GitRunner runner(QDir::tempPath() + QStringLiteral("/does-not-exist"));
        QVERIFY_THROWS_EXCEPTION(GitLaunchError, runner.runImpl({QStringLiteral("status")}));
        // A run started side by side, or a conversation, says so where its answer is taken.
        QVERIFY_THROWS_EXCEPTION(GitLaunchError,
                                 runner.start({QStringLiteral("status")}, {}, "input").wait());
        // The lambda is called in place, so the launch error may come from write or from readLine.
        QVERIFY_THROWS_EXCEPTION(GitLaunchError, [&] {
            GitRunner::Pending talk =
                runner.converse({QStringLiteral("update-ref"), QStringLiteral("--stdin")});
            talk.write("start\n");
            talk.readLine();
        }());
    }

    void resolvedGitPath_data() {
        QTest::addColumn<QString>("custom");
        QTest::addColumn<bool>("useCustom");
        // The name contains a space, so the path must be taken as a whole. Both scripts are made
        // here, before the test rows run.
        const QString tool = makeScript(QStringLiteral("my git"), "exit 0\n", true);
        const QString plain = makeScript(QStringLiteral("not-executable"), "exit 0\n", false);
        QTest::newRow("trimmed spaces and tabs")
            << QStringLiteral(" \t") + tool + QStringLiteral("\t ") << true;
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
        // A trimmed, executable custom path wins. Every rejected value, including a folder, falls
        // back to the git found on PATH.
        QCOMPARE(GitPath::resolved(), useCustom ? custom.trimmed() : onPath);
    }

    void resolvedGitPathFallsBackWithoutGitOnPath() {
        setCustomGitPath({});
        const QByteArray path = qgetenv("PATH");
        const QString empty = QDir::tempPath() + QStringLiteral("/empty-bin");
        QDir().mkpath(empty);
        // PATH is narrowed to a directory holding only a link to which, so no git can be found
        // through it.
        QFile::link(QStandardPaths::findExecutable(QStringLiteral("which")),
                    empty + QStringLiteral("/which"));
        qputenv("PATH", empty.toUtf8());
        const QString resolved = GitPath::resolved();
        // PATH is restored before the comparison, so a failure cannot leave it narrowed.
        qputenv("PATH", path);
        QCOMPARE(resolved, QStringLiteral("/usr/bin/git"));
    }

    void customPathIsReadAtEveryRun() {
        GitRepoFixture repo;
        // The same fixture runner is used across the change of setting. The fake output, then a
        // real version string, show the path is read at each run.
        setCustomGitPath(makeScript(QStringLiteral("fake-git"), "echo fake\n", true));
        QCOMPARE(repo.runner().runImpl({}).standardOutput, QStringLiteral("fake\n"));
        setCustomGitPath({});
        QVERIFY(repo.runner()
                    .runImpl({QStringLiteral("--version")})
                    .standardOutput.startsWith(QLatin1String("git version")));
    }
};

TAVRICK_TEST_MAIN(TestGitRunner)
#include "tst_gitrunner.moc"
