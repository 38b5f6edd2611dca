/*
 * Runs RebaseEngine against throwaway repositories built by GitRepoFixture and checks what it
 * reads back. This covers loadPlan's rows, base, branch, chopable total, graph and branch labels,
 * and the errors it throws. It also covers the tab-separated lines parseCommitLine accepts, and
 * the per-commit hunk counts, diffs, patches and messages. Every test builds its own repository,
 * so cases share no state. commitSeries makes commits with the subjects Commit 1, Commit 2 and so
 * on, returning their hashes oldest first; the expected subject lists and base indexes rely on
 * that order.
 */
#include "EngineError.h"
#include "GitRepoFixture.h"
#include "HunkParser.h"
#include "RebaseEngine.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {
// Reduces a plan to its subjects in plan order, so whole plans compare as one list.
QStringList subjectsOf(const QList<PlanItem>& plan) {
    QStringList subjects;
    for (const PlanItem& item : plan)
        subjects.append(item.commit.subject);
    return subjects;
}

// Builds the subjects commitSeries gives, inclusive at both ends: numbered(3, 5) is Commit 3,
// Commit 4, Commit 5.
QStringList numbered(int from, int to) {
    QStringList list;
    for (int i = from; i <= to; ++i)
        list.append(QStringLiteral("Commit %1").arg(i));
    return list;
}

// Returns the kind of the EngineError loadPlan throws; a call that returns normally aborts the
// whole run instead of yielding a kind.
EngineError::Kind loadError(const RebaseEngine& engine, qint64 depth,
                            const std::optional<QString>& base = std::nullopt) {
    try {
        engine.loadPlan(depth, base);
    } catch (const EngineError& error) {
        return error.kind();
    }
    qFatal("loadPlan did not throw");
}
} // namespace

class TestHistoryLoading : public QObject {
    Q_OBJECT

private slots:
    void loadsTheLastCommits_data() {
        QTest::addColumn<int>("commits");
        QTest::addColumn<qint64>("depth");
        QTest::addColumn<int>("firstInPlan");
        QTest::addColumn<qint64>("chopableTotal");
        QTest::newRow("two commits") << 2 << qint64(12) << 2 << qint64(1);
        // With 100 commits and depth 12 the plan is Commit 89 to Commit 100, twelve rows, with
        // Commit 88 as the base, and chopableTotal counts every commit but the root, 99. With two
        // commits only Commit 2 is a row, since the root serves as the base.
        QTest::newRow("100 commits, depth 12") << 100 << qint64(12) << 89 << qint64(99);
        QTest::newRow("depth beyond history") << 30 << qint64(50) << 2 << qint64(29);
    }
    void loadsTheLastCommits() {
        QFETCH(int, commits);
        QFETCH(qint64, depth);
        QFETCH(int, firstInPlan);
        QFETCH(qint64, chopableTotal);
        GitRepoFixture repo;
        const QStringList hashes = repo.commitSeries(commits);

        const LoadedPlan loaded = RebaseEngine(repo.runner()).loadPlan(depth, std::nullopt);
        QCOMPARE(subjectsOf(loaded.plan), numbered(firstInPlan, commits));
        // Commit n sits at index n-1 in hashes, so the commit just below the first row is at
        // firstInPlan-2; for firstInPlan 89 that is hashes[87], Commit 88.
        QCOMPARE(loaded.base, hashes[firstInPlan - 2]);
        QCOMPARE(loaded.branch, QStringLiteral("main"));
        QCOMPARE(loaded.chopableTotal, chopableTotal);

        const PlanItem& newest = loaded.plan.last();
        QCOMPARE(newest.verb, Verb::Pick);
        QCOMPARE(newest.editPlan, std::nullopt);
        QCOMPARE(newest.newMessage, std::nullopt);
        QCOMPARE(newest.commit.fullHash, hashes.last());
        QCOMPARE(newest.commit.shortHash, hashes.last().left(7));
        QCOMPARE(newest.commit.author, QStringLiteral("Test Author"));
        QCOMPARE(newest.commit.date, QStringLiteral("Jan 1, 2026"));
        // The fixture spaces commits 60 seconds apart, so the newest of 100 commits is 5940
        // seconds after the first.
        QCOMPARE(newest.commit.timestamp, 1767225600.0 + 60 * (commits - 1));
    }

    // A rewritten commit keeps its author time; the age the list shows is that one.
    void ageIsTheAuthorsTime() {
        GitRepoFixture repo;
        repo.commitSeries(1);
        repo.write(QStringLiteral("a"), "a");
        repo.git({QStringLiteral("add"), QStringLiteral("a")});
        repo.git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"),
                  QStringLiteral("Rewritten")},
                 {{QStringLiteral("GIT_AUTHOR_DATE"), QStringLiteral("1600000000 +0000")},
                  {QStringLiteral("GIT_COMMITTER_DATE"), QStringLiteral("1800000000 +0000")}});

        const LoadedPlan loaded = RebaseEngine(repo.runner()).loadPlan(12, std::nullopt);
        // Author time 1600000000 and commit time 1800000000 differ, so this shows which one the
        // timestamp is taken from.
        QCOMPARE(loaded.plan.last().commit.timestamp, 1600000000.0);
    }

    void keepsTabsAndEmptySubjects() {
        GitRepoFixture repo;
        repo.commitSeries(1);
        repo.commitFile(QStringLiteral("a"), "a", QStringLiteral("one\ttwo\tthree"));
        // The empty message is passed as an empty argument, which git accepts only with
        // --allow-empty-message.
        repo.git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("--allow-empty"),
                  QStringLiteral("--allow-empty-message"), QStringLiteral("-m"), QString()});
        const LoadedPlan loaded = RebaseEngine(repo.runner()).loadPlan(12, std::nullopt);
        QCOMPARE(subjectsOf(loaded.plan),
                 (QStringList{QStringLiteral("one\ttwo\tthree"), QString()}));
    }

    void detachedHeadAndSubfolder() {
        GitRepoFixture repo;
        repo.commitSeries(3);
        repo.commitFile(QStringLiteral("sub/dir/x.txt"), "x", QStringLiteral("In a folder"));
        repo.git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("--detach")});
        // The runner starts in a subfolder of a detached checkout; loading still finds the
        // repository, and the rows are Commit 2, Commit 3 and In a folder.
        const LoadedPlan loaded = RebaseEngine(GitRunner(repo.path() + QStringLiteral("/sub/dir")))
                                      .loadPlan(12, std::nullopt);
        // A detached HEAD gives an empty branch name rather than an error.
        QCOMPARE(loaded.branch, QString());
        QCOMPARE(loaded.plan.size(), 3);
    }

    void customBase() {
        GitRepoFixture repo;
        const QStringList hashes = repo.commitSeries(5);
        const QString abbreviated = hashes[1].left(8);
        // With a base given, the depth of 1 does not limit the plan: everything after hashes[1],
        // Commit 3 to Commit 5, is loaded, and the base comes back exactly as typed, abbreviated.
        const LoadedPlan loaded = RebaseEngine(repo.runner()).loadPlan(1, abbreviated);
        QCOMPARE(loaded.base, abbreviated);
        QCOMPARE(subjectsOf(loaded.plan), numbered(3, 5));
        QCOMPARE(loaded.chopableTotal, 3);
    }

    void mergeCommitsAreLeftOut() {
        GitRepoFixture repo;
        repo.commitSeries(2);
        repo.git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-b"),
                  QStringLiteral("side")});
        repo.commitFile(QStringLiteral("side.txt"), "side", QStringLiteral("Side work"));
        repo.git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("main")});
        repo.commitFile(QStringLiteral("main.txt"), "main", QStringLiteral("Main work"));
        repo.git({QStringLiteral("merge"), QStringLiteral("-q"), QStringLiteral("--no-ff"),
                  QStringLiteral("-m"), QStringLiteral("Merge side"), QStringLiteral("side")});
        const LoadedPlan loaded = RebaseEngine(repo.runner()).loadPlan(12, std::nullopt);
        QVERIFY(!subjectsOf(loaded.plan).contains(QStringLiteral("Merge side")));
        // The history holds Commit 1, Commit 2, Side work, Main work and the merge; without the
        // root and the merge three rows remain, and all three count as chopable.
        QCOMPARE(loaded.plan.size(), 3);
        QCOMPARE(loaded.chopableTotal, 3);
    }

    void errors() {
        GitRepoFixture repo;
        const RebaseEngine engine(repo.runner());
        // An empty repository, a lone root, a depth of 0 or -1, and a base equal to HEAD all leave
        // nothing to rewrite, and all give the same error kind.
        QCOMPARE(loadError(engine, 12), EngineError::Kind::TooFewCommits); // no commits at all
        repo.commitSeries(1);
        QCOMPARE(loadError(engine, 12), EngineError::Kind::TooFewCommits);
        repo.commitSeries(3, QStringLiteral("More"));
        QCOMPARE(loadError(engine, 0), EngineError::Kind::TooFewCommits);
        QCOMPARE(loadError(engine, -1), EngineError::Kind::TooFewCommits);
        QCOMPARE(loadError(engine, 12, repo.head()), EngineError::Kind::TooFewCommits);

        try {
            engine.loadPlan(12, QStringLiteral("no-such-base"));
            QFAIL("an unknown base must fail");
        } catch (const EngineError& error) {
            QCOMPARE(error.kind(), EngineError::Kind::GitFailed);
            // The description starts with the failing git command and its arguments, before git's
            // own message.
            QVERIFY(error.description().startsWith(QLatin1String("git log no-such-base..HEAD: ")));
        }

        // A folder under the system temporary path, expected to lie outside any repository.
        const QString plainFolder = QDir::tempPath() + QStringLiteral("/plain-folder");
        QDir().mkpath(plainFolder);
        try {
            RebaseEngine(GitRunner(plainFolder)).loadPlan(12, std::nullopt);
            QFAIL("a plain folder is not a repository");
        } catch (const EngineError& error) {
            QCOMPARE(error.kind(), EngineError::Kind::NotARepo);
            const QStringList lines = error.description().split(QLatin1Char('\n'));
            // The description is exactly two lines: a fixed sentence, then git's error text.
            QCOMPARE(lines.size(), 2);
            QCOMPARE(lines[0], QStringLiteral("Not a git repository."));
            QVERIFY(lines[1].startsWith(QLatin1String("fatal: not a git repository")));
        }
    }

    void parseCommitLine_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<double>("timestamp");
        // The fifth tab-separated field is read as the timestamp, and everything after the fifth
        // tab as the subject, so tabs inside a subject survive.
        QTest::newRow("plain") << "h\ts\ta\td\t12\tSubject" << true << "Subject" << 12.0;
        QTest::newRow("tabs in subject") << "h\ts\ta\td\t12\tx\ty" << true << "x\ty" << 12.0;
        // A timestamp that is not a number gives 0 without rejecting the line.
        QTest::newRow("bad timestamp") << "h\ts\ta\td\tsoon\tS" << true << "S" << 0.0;
        // With only four tabs there is no subject field, and the line is rejected.
        QTest::newRow("four tabs") << "h\ts\ta\td\t12" << false << "" << 0.0;
    }
    void parseCommitLine() {
        QFETCH(QString, line);
        QFETCH(bool, parses);
        QFETCH(QString, subject);
        QFETCH(double, timestamp);
        const std::optional<Commit> commit = RebaseEngine::parseCommitLine(line);
        QCOMPARE(commit.has_value(), parses);
        if (commit) {
            QCOMPARE(commit->subject, subject);
            QCOMPARE(commit->timestamp, timestamp);
        }
    }

    void diffAndHunkCounts() {
        GitRepoFixture repo;
        const QString root = repo.commitFile(
            QStringLiteral("a.txt"), "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n", QStringLiteral("Root"));
        // Changing the first and last of ten lines leaves eight unchanged lines between them, more
        // than two default three-line contexts can bridge, so git makes two hunks.
        const QString twoHunks =
            repo.commitFile(QStringLiteral("a.txt"), "one\n2\n3\n4\n5\n6\n7\n8\n9\nten\n",
                            QStringLiteral("Two hunks"));
        const QString binary = repo.commitFile(QStringLiteral("b.bin"), QByteArray("\0\1\2", 3),
                                               QStringLiteral("Binary"));
        repo.git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-b"),
                  QStringLiteral("side")});
        repo.commitFile(QStringLiteral("side.txt"), "side\n", QStringLiteral("Side"));
        repo.git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("main")});
        repo.commitFile(QStringLiteral("main.txt"), "main\n", QStringLiteral("Main"));
        repo.git({QStringLiteral("merge"), QStringLiteral("-q"), QStringLiteral("--no-ff"),
                  QStringLiteral("-m"), QStringLiteral("Merge"), QStringLiteral("side")});
        const QString merge = repo.head();

        const RebaseEngine engine(repo.runner());
        QCOMPARE(engine.hunkCount(root), 1);
        QCOMPARE(engine.hunkCount(twoHunks), 2);
        // Binary changes, merges and unknown commits each count as 0 hunks rather than failing.
        QCOMPARE(engine.hunkCount(binary), 0);
        QCOMPARE(engine.hunkCount(merge), 0);
        QCOMPARE(engine.hunkCount(QStringLiteral("0123456789abcdef0123456789abcdef01234567")), 0);

        // One git process for many commits gives the same counts, whatever the commit.
        const QString empty = repo.commit(QStringLiteral("Empty"));
        // The list repeats twoHunks, adds every commit again through rev-list, and mixes in an
        // empty commit, an unknown hash and a string that is not a hash at all.
        const QStringList all =
            QStringList{root,
                        twoHunks,
                        binary,
                        merge,
                        empty,
                        twoHunks,
                        QStringLiteral("0123456789abcdef0123456789abcdef01234567"),
                        QStringLiteral("not-a-hash")} +
            repo.git({QStringLiteral("rev-list"), QStringLiteral("HEAD")})
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const QHash<QString, int> batched = engine.hunkCounts(all);
        // Each distinct input gets exactly one key, even the unknown and malformed ones, so the
        // map's size equals the number of distinct strings asked for.
        QCOMPARE(batched.size(), QSet<QString>(all.cbegin(), all.cend()).size());
        for (const QString& hash : all)
            QCOMPARE(batched.value(hash, -1), engine.hunkCount(hash));
        // An empty request gives an empty map.
        QCOMPARE(engine.hunkCounts({}), (QHash<QString, int>{}));

        const QString diff = engine.diff(twoHunks);
        // The diff text opens with git's commit header and carries both a stat line and the patch;
        // an unknown commit gives an empty string instead of an error.
        QVERIFY(diff.startsWith(QStringLiteral("commit ") + twoHunks));
        QVERIFY(diff.contains(QLatin1String("a.txt | 4 ++--")));
        QVERIFY(diff.contains(QLatin1String("\n+ten\n")));
        QCOMPARE(engine.diff(QStringLiteral("no-such-commit")), QString());
    }

    // Whatever the user's configuration and the repository's bytes, the history loads, every
    // commit's hunks are counted on their own, the diff pane shows the commit, and the patch
    // the split sheet parses names the real path with git's a/ b/ sides.
    void readsGitAsItReallyIs_data() {
        // Each row lists git config keys and values in pairs, applied after the Base commit, so
        // every later commit is made and read under them.
        QTest::addColumn<QStringList>("config"); // key, value, key, value, ...
        QTest::newRow("plain") << QStringList{};
        QTest::newRow("Latin-1 messages") << QStringList{"i18n.commitEncoding", "ISO-8859-1"};
        QTest::newRow("no prefixes") << QStringList{"diff.noprefix", "true"};
        QTest::newRow("mnemonic prefixes") << QStringList{"diff.mnemonicPrefix", "true"};
        QTest::newRow("external diff") << QStringList{"diff.external", "echo external"};
        QTest::newRow("textconv") << QStringList{"diff.upper.textconv", "tr a-z A-Z"};
        QTest::newRow("colour always") << QStringList{"color.ui", "always"};
        QTest::newRow("relative diffs") << QStringList{"diff.relative", "true"};
        QTest::newRow("no context") << QStringList{"diff.context", "0"};
        QTest::newRow("pretty log")
            << QStringList{"format.pretty", "oneline", "log.showSignature", "false"};
    }
    void readsGitAsItReallyIs() {
        QFETCH(QStringList, config);
        GitRepoFixture repo;
        // .gitattributes routes *.txt through a diff driver named upper; only the textconv row
        // gives that driver a command.
        repo.write(QStringLiteral(".gitattributes"), "*.txt diff=upper\n");
        repo.commitFile(QStringLiteral("base.txt"), "base\n", QStringLiteral("Base"));
        // Keys and values are taken two at a time; a trailing key without a value is skipped.
        for (qsizetype i = 0; i + 1 < config.size(); i += 2)
            repo.git({QStringLiteral("config"), config[i], config[i + 1]});
        // A non-ASCII path inside sub, the folder the engine later runs from, brings both path
        // quoting and the relative-diff settings into play.
        repo.write(QStringLiteral("sub/t\u00e9st.txt"), "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n");
        const QString nonAscii = repo.commit(QStringLiteral("Add t\u00e9st"));
        repo.write(QStringLiteral("sub/t\u00e9st.txt"), "one\n2\n3\n4\n5\n6\n7\n8\n9\nten\n");
        const QString twoHunks = repo.commit(QStringLiteral("Two hunks"));
        // The byte 0xE9 on its own is not valid UTF-8, so the diff pane is expected to show it as
        // U+FFFD.
        repo.write(QStringLiteral("latin1.txt"), "caf\xe9\n");
        // The message's bytes are Latin-1, as the repository's configuration says.
        repo.write(QStringLiteral("message"), "Caf\xe9 au lait\n");
        repo.git({QStringLiteral("add"), QStringLiteral("latin1.txt")});
        repo.git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-F"),
                  QStringLiteral("message")});
        const QString latin1 = repo.head();
        QFile::remove(repo.path() + QStringLiteral("/message"));
        repo.commitFile(QStringLiteral("last.txt"), "last\n", QStringLiteral("Last"));

        // Running from sub checks that diff.relative does not hide latin1.txt, which lies outside
        // that folder.
        const RebaseEngine engine(GitRunner(repo.path() + QStringLiteral("/sub")));
        const LoadedPlan loaded = engine.loadPlan(12, std::nullopt);
        // Base is the root and stays out, leaving Add tést, Two hunks, the Latin-1 commit and
        // Last; plan[2] is the Latin-1 one.
        QCOMPARE(loaded.plan.size(), 4);
        if (config.contains(QLatin1String("i18n.commitEncoding")))
            QCOMPARE(loaded.plan[2].commit.subject, QStringLiteral("Caf\u00e9 au lait"));

        const QHash<QString, int> counts = engine.hunkCounts({nonAscii, twoHunks, latin1});
        QCOMPARE(counts.value(nonAscii), 1);
        QCOMPARE(counts.value(twoHunks), 2);
        QCOMPARE(counts.value(latin1), 1);
        QCOMPARE(engine.hunkCount(twoHunks), 2);

        const QString shown = engine.diff(latin1);
        // QVERIFY2 prints the whole diff on failure, since the config rows can change its form in
        // many ways.
        QVERIFY2(shown.contains(QStringLiteral("\n+caf\uFFFD\n")), qPrintable(shown));
        QVERIFY(shown.contains(QLatin1String("latin1.txt | 1 +")));

        // The patch given to HunkParser must name the path from the repository root with a/ and b/
        // sides, whatever the prefix and relative settings say.
        const ParsedDiff parsed = HunkParser::parse(engine.commitPatch(twoHunks));
        QCOMPARE(parsed.files.size(), 1);
        QCOMPARE(parsed.files[0].path, QStringLiteral("sub/t\u00e9st.txt"));
        QCOMPARE(parsed.allHunks().size(), 2);
        QCOMPARE(parsed.allHunks()[0].id(), QStringLiteral("sub/t\u00e9st.txt::-1\n+one"));
        const QString message = engine.message(latin1);
        // Only the start is checked, since how é decodes depends on whether the row set
        // i18n.commitEncoding.
        QVERIFY2(message.startsWith(QStringLiteral("Caf")), qPrintable(message));
    }

    // A linear range needs no graph; one with a merge is read whole, merges included. Other
    // branches on the rows are named, the checked-out one is not.
    void mergesAndBranchesOfTheRange() {
        GitRepoFixture repo;
        const QStringList hashes = repo.commitSeries(3);
        repo.git({QStringLiteral("branch"), QStringLiteral("old"), hashes[1]});
        const RebaseEngine engine(repo.runner());
        LoadedPlan loaded = engine.loadPlan(12, std::nullopt);
        // A range without merges leaves the graph empty; other branches are labelled at the commit
        // they point to, while the checked-out main gets no label.
        QVERIFY(loaded.graph.parents.isEmpty());
        QCOMPARE(loaded.branchesAt, (QMap<QString, QStringList>{{hashes[1], {"old"}}}));
        // hashes[0] as base gives a range without merges as well.
        loaded = engine.loadPlan(12, hashes[0]);
        QVERIFY(loaded.graph.parents.isEmpty());

        repo.git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-b"),
                  QStringLiteral("feature"), hashes[1]});
        const QString feature =
            repo.commitFile(QStringLiteral("f.txt"), "f\n", QStringLiteral("Feature"));
        repo.git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("main")});
        repo.git({QStringLiteral("merge"), QStringLiteral("-q"), QStringLiteral("--no-ff"),
                  QStringLiteral("--no-edit"), QStringLiteral("feature")});
        const QString merge = repo.head();
        repo.commitFile(QStringLiteral("t.txt"), "t\n", QStringLiteral("Top"));
        loaded = engine.loadPlan(12, std::nullopt);
        QCOMPARE(loaded.plan.size(), 4);
        // The plan leaves the merge out, four rows: Commit 2, Commit 3, Feature, Top. The graph
        // holds those and the merge, five commits, with the merge listing Commit 3 first and
        // Feature second.
        QCOMPARE(loaded.graph.parents.size(), 5);
        QCOMPARE(loaded.graph.mergeCount(), 1);
        QCOMPARE(loaded.graph.parents.value(merge), (QStringList{hashes[2], feature}));
        QCOMPARE(loaded.branchesAt.value(feature), QStringList{"feature"});
    }

    void timestampString() {
        // Eight digits, a dash and six digits: the same shape as the backup names the journal
        // tests use.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{8}-\\d{6}$"))
                    .match(RebaseEngine::timestampString())
                    .hasMatch());
    }
};

TAVRICK_TEST_MAIN(TestHistoryLoading)
#include "tst_historyloading.moc"
