#include "EngineError.h"
#include "GitRepoFixture.h"
#include "RebaseEngine.h"
#include "RewriteJournal.h"
#include "TestEnvironment.h"

#include <QTest>
#include <QTimeZone>

namespace {
PlanItem row(const QString& hash, Verb verb = Verb::Pick) {
    Commit commit;
    commit.fullHash = hash;
    return PlanItem{commit, verb, std::nullopt, std::nullopt};
}

QString restoreError(const GitRepoFixture& repo, const JournalEntry& entry) {
    try {
        RewriteJournal::restore(repo.runner(), entry);
    } catch (const TavrickError& error) {
        return error.description();
    }
    return {};
}

QString refValue(const GitRepoFixture& repo, const QString& ref) {
    return repo.runner()
        .runImpl(
            {QStringLiteral("rev-parse"), QStringLiteral("--verify"), QStringLiteral("-q"), ref})
        .standardOutput.trimmed();
}

// A backup as Tavrick makes it, but with a name from another day.
void addBackup(const GitRepoFixture& repo, const QString& stamp, const QString& branch,
               const QString& commit) {
    repo.git({QStringLiteral("update-ref"), QStringLiteral("--create-reflog"), QStringLiteral("-m"),
              RewriteJournal::backupNote(branch, QStringLiteral("dropped 1")),
              QLatin1String(RewriteJournal::backupNamespace) + stamp, commit});
}

struct Rewritten {
    QString before;
    QString after;
    JournalEntry entry;
};

// Three commits on main, the last two swapped through a real apply.
Rewritten applySwap(GitRepoFixture& repo) {
    repo.commitSeries(3);
    const QString before = repo.head();
    const RebaseEngine engine(repo.runner());
    LoadedPlan loaded = engine.loadPlan(12, std::nullopt);
    const QStringList original{loaded.plan[0].id(), loaded.plan[1].id()};
    loaded.plan.swapItemsAt(0, 1);
    const RebaseRun run = engine.apply(loaded.plan, loaded.origin(),
                                       RewriteJournal::planSummary(original, loaded.plan));
    if (run.outcome.kind != RebaseOutcome::Kind::Success)
        qFatal("apply failed: %s", qPrintable(run.outcome.log));
    RewriteJournal::recordAfter(repo.runner(), run.outcome.backupRef, repo.head());
    return {before, repo.head(), RewriteJournal::entries(repo.runner()).value(0)};
}
} // namespace

class TestRewriteJournal : public QObject {
    Q_OBJECT

private slots:
    void planSummary_data() {
        QTest::addColumn<QList<PlanItem>>("plan");
        QTest::addColumn<QString>("summary");
        EditPlan split;
        split.buckets = {Bucket{}, Bucket{}, Bucket{}};
        PlanItem edited = row(QStringLiteral("c"), Verb::Edit);
        edited.editPlan = split;
        PlanItem reworded = row(QStringLiteral("b"), Verb::Reword);
        reworded.newMessage = QStringLiteral("New");

        QTest::newRow("unchanged")
            << QList<PlanItem>{row("a"), row("b"), row("c"), row("d")} << "no changes";
        QTest::newRow("one row dragged to the top")
            << QList<PlanItem>{row("d"), row("a"), row("b"), row("c")} << "reordered 1";
        QTest::newRow("reversed") << QList<PlanItem>{row("d"), row("c"), row("b"), row("a")}
                                  << "reordered 3";
        QTest::newRow("every verb")
            << QList<PlanItem>{row("a", Verb::Drop), reworded, edited, row("d", Verb::Squash)}
            << "reworded 1, split 1 into 3, squashed 1, dropped 1";
        QTest::newRow("reword sheet cancelled, fixup")
            << QList<PlanItem>{row("a"), row("b", Verb::Reword), row("c", Verb::Fixup), row("d")}
            << "fixed up 1";
    }

    void planSummary() {
        QFETCH(QList<PlanItem>, plan);
        QFETCH(QString, summary);
        QCOMPARE(RewriteJournal::planSummary({"a", "b", "c", "d"}, plan), summary);
    }

    void applyWritesTheJournalAndUndoRestoresIt() {
        GitRepoFixture repo;
        const Rewritten rewrite = applySwap(repo);
        QCOMPARE(rewrite.entry.branch, QStringLiteral("main"));
        QCOMPARE(rewrite.entry.summary, QStringLiteral("reordered 1"));
        QCOMPARE(rewrite.entry.backupCommit, rewrite.before);
        QCOMPARE(rewrite.entry.afterCommit, rewrite.after);
        QVERIFY(rewrite.entry.when.isValid());
        QCOMPARE(RewriteJournal::undoableEntry(repo.runner(), QStringLiteral("main")),
                 std::optional<JournalEntry>(rewrite.entry));

        const QString saved = RewriteJournal::restore(repo.runner(), rewrite.entry);
        QCOMPARE(repo.head(), rewrite.before);
        QVERIFY(repo.git({QStringLiteral("status"), QStringLiteral("--porcelain")}).isEmpty());
        QCOMPARE(repo.subjects(), (QStringList{"Commit 1", "Commit 2", "Commit 3"}));

        // The restore is itself a journal entry, so it can be undone in turn.
        const std::optional<JournalEntry> undoRestore =
            RewriteJournal::undoableEntry(repo.runner(), QStringLiteral("main"));
        QVERIFY(undoRestore);
        QCOMPARE(undoRestore->backupRef, saved);
        QCOMPARE(undoRestore->backupCommit, rewrite.after);
        RewriteJournal::restore(repo.runner(), *undoRestore);
        QCOMPARE(repo.head(), rewrite.after);
        QCOMPARE(RewriteJournal::entries(repo.runner()).size(), 3);
    }

    void undoOnlyWhileTheBranchIsWhereTheRewriteLeftIt() {
        GitRepoFixture repo;
        applySwap(repo);
        repo.commitFile(QStringLiteral("later.txt"), "later\n", QStringLiteral("Later work"));
        QCOMPARE(RewriteJournal::undoableEntry(repo.runner(), QStringLiteral("main")),
                 std::nullopt);
    }

    void restoreRefusesWhatWouldLoseWork_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("reason");
        QTest::newRow("modified file") << "modify"
                                       << "uncommitted changes";
        QTest::newRow("staged file") << "stage"
                                     << "uncommitted changes";
        QTest::newRow("untracked file in the way") << "untracked"
                                                   << "Untracked working tree file";
        QTest::newRow("merge in progress") << "merge"
                                           << "a merge";
    }

    // A restore that cannot be done safely changes nothing: the branch, the files and the
    // journal stay as they were.
    void restoreRefusesWhatWouldLoseWork() {
        QFETCH(QString, setup);
        QFETCH(QString, reason);
        GitRepoFixture repo;
        const Rewritten rewrite = applySwap(repo);
        // "Later work" adds a file the backup does not have; restoring goes back past it.
        repo.commitFile(QStringLiteral("later.txt"), "later\n", QStringLiteral("Later work"));
        if (setup == QLatin1String("modify")) {
            repo.write(QStringLiteral("later.txt"), "edited\n");
        } else if (setup == QLatin1String("stage")) {
            repo.write(QStringLiteral("new.txt"), "staged\n");
            repo.git({QStringLiteral("add"), QStringLiteral("new.txt")});
        } else if (setup == QLatin1String("untracked")) {
            // The backup has file1.txt; an untracked file of that name would be clobbered.
            repo.git({QStringLiteral("rm"), QStringLiteral("-q"), QStringLiteral("file1.txt")});
            repo.commit(QStringLiteral("Remove one"));
            repo.write(QStringLiteral("file1.txt"), "mine, not committed\n");
        } else {
            repo.write(QStringLiteral(".git/MERGE_HEAD"), rewrite.before.toLatin1() + '\n');
        }
        const QString headBefore = repo.head();
        const qsizetype entriesBefore = RewriteJournal::entries(repo.runner()).size();

        QVERIFY2(restoreError(repo, rewrite.entry).contains(reason),
                 qPrintable(restoreError(repo, rewrite.entry)));
        QCOMPARE(repo.head(), headBefore);
        if (setup == QLatin1String("untracked"))
            QCOMPARE(repo.read(QStringLiteral("file1.txt")), QByteArray("mine, not committed\n"));
        if (setup == QLatin1String("modify"))
            QCOMPARE(repo.read(QStringLiteral("later.txt")), QByteArray("edited\n"));
        QCOMPARE(RewriteJournal::entries(repo.runner()).size(), entriesBefore);
    }

    void restoreMovesABranchThatIsNotCheckedOutByName() {
        GitRepoFixture repo;
        const Rewritten rewrite = applySwap(repo);
        repo.git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("-c"),
                  QStringLiteral("other")});
        repo.write(QStringLiteral("wip.txt"), "uncommitted on another branch\n");

        RewriteJournal::restore(repo.runner(), rewrite.entry);
        QCOMPARE(refValue(repo, QStringLiteral("refs/heads/main")), rewrite.before);
        QCOMPARE(repo.head(), rewrite.after);
        QCOMPARE(repo.git({QStringLiteral("symbolic-ref"), QStringLiteral("--short"),
                           QStringLiteral("HEAD")})
                     .trimmed(),
                 QStringLiteral("other"));
        QCOMPARE(repo.read(QStringLiteral("wip.txt")),
                 QByteArray("uncommitted on another branch\n"));
    }

    void restoreRefusesWithoutAKnownBranch() {
        GitRepoFixture repo;
        Rewritten rewrite = applySwap(repo);
        rewrite.entry.branch.clear();
        QVERIFY(restoreError(repo, rewrite.entry).contains(QStringLiteral("which branch")));
        QCOMPARE(repo.head(), rewrite.after);
    }

    void pruneKeepsRecentAndTheNewestOfEachBranch() {
        GitRepoFixture repo;
        const QStringList hashes = repo.commitSeries(2);
        addBackup(repo, QStringLiteral("20250101-000000"), QStringLiteral("main"), hashes[0]);
        addBackup(repo, QStringLiteral("20250301-000000"), QStringLiteral("main"), hashes[0]);
        addBackup(repo, QStringLiteral("20261201-000000"), QStringLiteral("main"), hashes[1]);
        addBackup(repo, QStringLiteral("20250101-000000-2"), QStringLiteral("topic"), hashes[0]);
        RewriteJournal::recordAfter(
            repo.runner(), QStringLiteral("refs/tavrick-backup/20250101-000000"), hashes[1]);
        const QDateTime now(QDate(2026, 12, 15), QTime(12, 0), QTimeZone::utc());

        QCOMPARE(RewriteJournal::prune(repo.runner(), 0, now), 0);
        QCOMPARE(RewriteJournal::prune(repo.runner(), 30, now), 2);
        QStringList left;
        for (const JournalEntry& entry : RewriteJournal::entries(repo.runner()))
            left << entry.backupRef.section(QLatin1Char('/'), -1) + QLatin1Char(' ') + entry.branch;
        QCOMPARE(left, (QStringList{"20261201-000000 main", "20250101-000000-2 topic"}));
        // The companion ref went with its backup.
        QVERIFY(refValue(repo, QStringLiteral("refs/tavrick-journal/20250101-000000")).isEmpty());
    }
};

TAVRICK_TEST_MAIN(TestRewriteJournal)
#include "tst_rewritejournal.moc"
