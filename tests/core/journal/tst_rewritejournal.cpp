/*
 * Exercises RewriteJournal over real repositories. Each rewrite leaves a backup ref under
 * RewriteJournal::backupNamespace, whose reflog note names the branch and a summary. recordAfter
 * adds a companion ref under refs/tavrick-journal/ holding the commit the branch was left at.
 * entries lists these newest first; undoableEntry picks the one still matching a branch's tip;
 * restore puts the branch back and records itself as a new entry; prune drops old ones. Most tests
 * start from applySwap, a real RebaseEngine apply, and check that a refused restore changes no
 * branch, file or entry count.
 */
#include "EngineError.h"
#include "GitRepoFixture.h"
#include "RebaseEngine.h"
#include "RewriteJournal.h"
#include "TestEnvironment.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

namespace {
// A plan row carrying only a full hash and a verb, enough for planSummary, which here matches rows
// against the original list by the same strings.
PlanItem row(const QString& hash, Verb verb = Verb::Pick) {
    Commit commit;
    commit.fullHash = hash;
    return PlanItem{commit, verb, std::nullopt, std::nullopt};
}

// Returns the failing restore's description, or an empty string when the restore succeeds, so
// checks read as text matches.
QString restoreError(const GitRepoFixture& repo, const JournalEntry& entry) {
    try {
        RewriteJournal::restore(repo.runner(), entry);
    } catch (const TavrickError& error) {
        return error.description();
    }
    return {};
}

// rev-parse --verify -q prints nothing for a missing ref, so an empty result means the ref is
// gone.
QString refValue(const GitRepoFixture& repo, const QString& ref) {
    return repo.runner()
        .runImpl(
            {QStringLiteral("rev-parse"), QStringLiteral("--verify"), QStringLiteral("-q"), ref})
        .standardOutput.trimmed();
}

// A backup as Tavrick makes it, but with a name from another day.
void addBackup(const GitRepoFixture& repo, const QString& stamp, const QString& branch,
               const QString& commit) {
    // The ref gets a reflog whose message is the backup note, from which the journal reads branch
    // and summary; the stamp is the ref name's last part.
    repo.git({QStringLiteral("update-ref"), QStringLiteral("--create-reflog"), QStringLiteral("-m"),
              RewriteJournal::backupNote(branch, QStringLiteral("dropped 1")),
              QLatin1String(RewriteJournal::backupNamespace) + stamp, commit});
}

QString branchTip(const GitRepoFixture& repo, const QString& branch) {
    return refValue(repo, QStringLiteral("refs/heads/") + branch);
}

// The newest entry as a journal read now sees it.
JournalEntry newest(const GitRepoFixture& repo) {
    // value(0) yields a default entry when the journal is empty instead of failing.
    return RewriteJournal::entries(repo.runner()).value(0);
}

// A commit on `branch` made while another branch is checked out, as a terminal would.
QString commitOn(GitRepoFixture& repo, const QString& branch, const QString& file) {
    // Remembers the current branch, commits on the given one and switches back, so HEAD ends where
    // it started while the named branch moves.
    const QString back = repo.git({QStringLiteral("branch"), QStringLiteral("--show-current")});
    repo.git({QStringLiteral("switch"), QStringLiteral("-q"), branch});
    const QString made = repo.commitFile(file, "more\n", QStringLiteral("More on ") + branch);
    repo.git({QStringLiteral("switch"), QStringLiteral("-q"), back.trimmed()});
    return made;
}

// before is HEAD ahead of the apply, after is HEAD following it, and entry is the journal's newest
// entry once the result was recorded.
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
    // The ids are taken before the swap, since planSummary needs the original order to count
    // reordered rows.
    const QStringList original{loaded.plan[0].id(), loaded.plan[1].id()};
    loaded.plan.swapItemsAt(0, 1);
    // The root, Commit 1, is the base, so the plan holds Commit 2 and Commit 3, and swapping them
    // gives the summary reordered 1.
    const RebaseRun run = engine.apply(loaded.plan, loaded.origin(),
                                       RewriteJournal::planSummary(original, loaded.plan));
    if (run.outcome.kind != RebaseOutcome::Kind::Success)
        qFatal("apply failed: %s", qPrintable(run.outcome.log));
    // recordAfter adds the after commit and the refs moved along to the backup's entry.
    RewriteJournal::recordAfter(repo.runner(), run.outcome.backupRef, repo.head(),
                                run.outcome.movingRefs);
    return {before, repo.head(), newest(repo)};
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

        // The original order is a, b, c, d.
        QTest::newRow("unchanged")
            << QList<PlanItem>{row("a"), row("b"), row("c"), row("d")} << "no changes";
        // Moving d to the top leaves a, b, c in order, so one row counts as moved; reversing keeps
        // only one row in order, so three count.
        QTest::newRow("one row dragged to the top")
            << QList<PlanItem>{row("d"), row("a"), row("b"), row("c")} << "reordered 1";
        QTest::newRow("reversed") << QList<PlanItem>{row("d"), row("c"), row("b"), row("a")}
                                  << "reordered 3";
        // Parts come in a fixed order, reworded, split, squashed, dropped, whatever the rows'
        // order; a split reports its bucket count, here three.
        QTest::newRow("every verb")
            << QList<PlanItem>{row("a", Verb::Drop), reworded, edited, row("d", Verb::Squash)}
            << "reworded 1, split 1 into 3, squashed 1, dropped 1";
        // A Reword row with no new message is not counted, and Fixup is reported apart from
        // squash, as fixed up.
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
        QCOMPARE(RewriteJournal::undoableEntry(RewriteJournal::entries(repo.runner()),
                                               QStringLiteral("main")),
                 std::optional<JournalEntry>(rewrite.entry));

        // restore returns the ref of the backup it takes of the branch's current tip before moving
        // it.
        const QString saved = RewriteJournal::restore(repo.runner(), rewrite.entry);
        QCOMPARE(repo.head(), rewrite.before);
        QVERIFY(repo.git({QStringLiteral("status"), QStringLiteral("--porcelain")}).isEmpty());
        QCOMPARE(repo.subjects(), (QStringList{"Commit 1", "Commit 2", "Commit 3"}));

        // The restore is itself a journal entry, so it can be undone in turn.
        const std::optional<JournalEntry> undoRestore = RewriteJournal::undoableEntry(
            RewriteJournal::entries(repo.runner()), QStringLiteral("main"));
        QVERIFY(undoRestore);
        QCOMPARE(undoRestore->backupRef, saved);
        QCOMPARE(undoRestore->backupCommit, rewrite.after);
        RewriteJournal::restore(repo.runner(), *undoRestore);
        QCOMPARE(repo.head(), rewrite.after);
        // Three entries: the apply, the restore, and the restore of the restore.
        QCOMPARE(RewriteJournal::entries(repo.runner()).size(), 3);
    }

    void undoOnlyWhileTheBranchIsWhereTheRewriteLeftIt() {
        GitRepoFixture repo;
        applySwap(repo);
        repo.commitFile(QStringLiteral("later.txt"), "later\n", QStringLiteral("Later work"));
        // A commit after the rewrite moves main off the entry's after commit, so nothing is
        // offered for Undo.
        QCOMPARE(RewriteJournal::undoableEntry(RewriteJournal::entries(repo.runner()),
                                               QStringLiteral("main")),
                 std::nullopt);
    }

    void restoreRefusesWhatWouldLoseWork_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("reason");
        // Each setup names what restore must refuse, paired with a fragment of the message it must
        // give.
        QTest::newRow("modified file") << "modify"
                                       << "uncommitted changes";
        QTest::newRow("staged file") << "stage"
                                     << "uncommitted changes";
        QTest::newRow("untracked file in the way") << "untracked"
                                                   << "would overwrite file1.txt";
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
            // Writing MERGE_HEAD by hand makes the repository look mid-merge without running one.
            repo.write(QStringLiteral(".git/MERGE_HEAD"), rewrite.before.toLatin1() + '\n');
        }
        const QString headBefore = repo.head();
        const qsizetype entriesBefore = RewriteJournal::entries(repo.runner()).size();

        // newest(repo) is the apply's entry; Later work added none of its own.
        const QString error = restoreError(repo, newest(repo));
        QVERIFY2(error.contains(reason), qPrintable(error));
        QCOMPARE(repo.head(), headBefore);
        if (setup == QLatin1String("untracked"))
            QCOMPARE(repo.read(QStringLiteral("file1.txt")), QByteArray("mine, not committed\n"));
        if (setup == QLatin1String("modify"))
            QCOMPARE(repo.read(QStringLiteral("later.txt")), QByteArray("edited\n"));
        // A refused restore writes no backup of its own, so the entry count is unchanged.
        QCOMPARE(RewriteJournal::entries(repo.runner()).size(), entriesBefore);
    }

    void restoreMovesABranchThatIsNotCheckedOutByName() {
        GitRepoFixture repo;
        const Rewritten rewrite = applySwap(repo);
        repo.git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("-c"),
                  QStringLiteral("other")});
        repo.write(QStringLiteral("wip.txt"), "uncommitted on another branch\n");

        // main is not checked out, so only its ref moves while HEAD, the other branch and its
        // uncommitted file stay put.
        RewriteJournal::restore(repo.runner(), rewrite.entry);
        QCOMPARE(refValue(repo, QStringLiteral("refs/heads/main")), rewrite.before);
        // other was made at the rewrite's after commit, so HEAD still reads that.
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
        // An entry without a branch name is refused before anything moves.
        rewrite.entry.branch.clear();
        QVERIFY(restoreError(repo, rewrite.entry).contains(QStringLiteral("which branch")));
        QCOMPARE(repo.head(), rewrite.after);
    }

    void restoreFromAStaleViewLeavesNewerCommits_data() {
        QTest::addColumn<bool>("checkedOut");
        QTest::newRow("branch checked out here") << true;
        QTest::newRow("branch not checked out") << false;
    }

    // The entry was read before a commit was made in a terminal: the restore must not take the
    // branch back past that commit, nor claim to have restored anything.
    void restoreFromAStaleViewLeavesNewerCommits() {
        QFETCH(bool, checkedOut);
        GitRepoFixture repo;
        const Rewritten rewrite = applySwap(repo);
        QString newer;
        // The newer commit lands on main either while it is checked out or, through commitOn,
        // while other is.
        if (checkedOut) {
            newer =
                repo.commitFile(QStringLiteral("later.txt"), "later\n", QStringLiteral("Later"));
        } else {
            repo.git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("-c"),
                      QStringLiteral("other")});
            newer = commitOn(repo, QStringLiteral("main"), QStringLiteral("later.txt"));
        }
        const qsizetype entriesBefore = RewriteJournal::entries(repo.runner()).size();

        const QString error = restoreError(repo, rewrite.entry);
        // The message names the branch; main stays at the newer commit and no restore entry is
        // written.
        QVERIFY2(error.contains(QStringLiteral("main has moved on")), qPrintable(error));
        QCOMPARE(branchTip(repo, QStringLiteral("main")), newer);
        QCOMPARE(RewriteJournal::entries(repo.runner()).size(), entriesBefore);
        if (checkedOut)
            QCOMPARE(repo.read(QStringLiteral("later.txt")), QByteArray("later\n"));
    }

    void restoreKeepsAnIgnoredFileInTheWay_data() {
        QTest::addColumn<QString>("tracked");
        QTest::addColumn<QString>("mine");
        QTest::newRow("the same file") << "notes.log"
                                       << "notes.log";
        // Here the backup tracks a file inside cache.log, and the user's own cache.log is a plain
        // file where the backup needs a folder.
        QTest::newRow("a file where the backup has a folder") << "cache.log/index"
                                                              << "cache.log";
    }

    // The backup tracks a file the rewrite removed (force-added, though ignored); the user has
    // made their own since. git's two-tree read would overwrite it without a word.
    void restoreKeepsAnIgnoredFileInTheWay() {
        QFETCH(QString, tracked);
        QFETCH(QString, mine);
        GitRepoFixture repo;
        repo.commitFile(QStringLiteral(".gitignore"), "*.log\n", QStringLiteral("Ignore logs"));
        repo.write(tracked, "the backup's\n");
        // -f adds the file although .gitignore matches it, so the backup tracks an ignored path.
        repo.git({QStringLiteral("add"), QStringLiteral("-f"), tracked});
        const QString before = repo.commit(QStringLiteral("Keep a log"));
        repo.git({QStringLiteral("rm"), QStringLiteral("-q"), QStringLiteral("--cached"), tracked});
        // The file, and then its emptied folder, are deleted from disk so the path is free for the
        // user's own file.
        QDir(repo.path()).remove(tracked);
        if (tracked.contains(QLatin1Char('/')))
            QDir(repo.path()).rmdir(QFileInfo(tracked).path());
        const QString after = repo.commit(QStringLiteral("Drop the log"));
        // The backup and its record are made directly, without an apply, so recordAfter gets no
        // moved refs.
        const QString backup = RewriteJournal::createBackup(
            repo.runner(), before, RewriteJournal::backupNote("main", "dropped 1"));
        RewriteJournal::recordAfter(repo.runner(), backup, after);
        repo.write(mine, "mine\n");

        const QString error = restoreError(repo, newest(repo));
        // The message names the user's path, and their file, HEAD and the journal stay as they
        // were.
        QVERIFY2(error.contains(QStringLiteral("overwrite ") + mine), qPrintable(error));
        QCOMPARE(repo.read(mine), QByteArray("mine\n"));
        QCOMPARE(repo.head(), after);
        QCOMPARE(RewriteJournal::entries(repo.runner()).size(), 1);
    }

    void restoreRefusesABranchBusyInAnotherWorktree_data() {
        QTest::addColumn<bool>("rebasing");
        QTest::addColumn<QString>("reason");
        QTest::newRow("checked out there") << false << "checked out in another worktree";
        QTest::newRow("being rebased there") << true << "being rebased in the worktree";
    }

    // git's own branch -f refuses both; moving the branch under that worktree would spoil its
    // files or its rebase.
    void restoreRefusesABranchBusyInAnotherWorktree() {
        QFETCH(bool, rebasing);
        QFETCH(QString, reason);
        GitRepoFixture repo;
        const Rewritten rewrite = applySwap(repo);
        repo.git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("-c"),
                  QStringLiteral("other")});
        QTemporaryDir folder;
        const QString worktree = folder.filePath(QStringLiteral("wt"));
        // main is checked out in a second worktree while this one stays on other.
        repo.git({QStringLiteral("worktree"), QStringLiteral("add"), QStringLiteral("-q"), worktree,
                  QStringLiteral("main")});
        if (rebasing)
            repo.git({QStringLiteral("-C"), worktree, QStringLiteral("rebase"),
                      QStringLiteral("-i"), QStringLiteral("HEAD~1")},
                     {{QStringLiteral("GIT_SEQUENCE_EDITOR"), QStringLiteral("sed -i 1ibreak")}});

        const QString error = restoreError(repo, newest(repo));
        QVERIFY2(error.contains(reason), qPrintable(error));
        // main stays at the rewrite's result, and the journal still holds only the apply's entry.
        QCOMPARE(branchTip(repo, QStringLiteral("main")), rewrite.after);
        QCOMPARE(RewriteJournal::entries(repo.runner()).size(), 1);
        // Ends the stopped rebase so nothing is left in progress when the temporary folders go.
        if (rebasing)
            repo.git({QStringLiteral("-C"), worktree, QStringLiteral("rebase"),
                      QStringLiteral("--abort")});
    }

    // With rebase.updateRefs the rewrite moves other branches too: the entry names them, and
    // Undo puts every one back in one go, or none when one of them has moved on.
    void undoPutsBackTheBranchesMovedAlong() {
        GitRepoFixture repo;
        // With rebase.updateRefs, git's rebase also moves branches that point at rewritten
        // commits.
        repo.git({QStringLiteral("config"), QStringLiteral("rebase.updateRefs"),
                  QStringLiteral("true")});
        const QStringList commits = repo.commitSeries(3);
        // topic is on the commit the swap rewrites; kept sits on the one it keeps.
        repo.commitFile(QStringLiteral("file4.txt"), "4\n", QStringLiteral("Commit 4"));
        // topic is on Commit 3 and kept on Commit 2; the rows are Commit 2, 3, 4, and swapping
        // rows 1 and 2 rewrites Commit 3 and 4 but leaves Commit 2 as it was.
        repo.git({QStringLiteral("branch"), QStringLiteral("topic"), commits[2]});
        repo.git({QStringLiteral("branch"), QStringLiteral("kept"), commits[1]});
        const RebaseEngine engine(repo.runner());
        LoadedPlan loaded = engine.loadPlan(12, std::nullopt);
        const QString before = repo.head();
        loaded.plan.swapItemsAt(1, 2);
        const RebaseRun run = engine.apply(loaded.plan, loaded.origin(), QStringLiteral("swap"));
        QCOMPARE(run.outcome.kind, RebaseOutcome::Kind::Success);
        RewriteJournal::recordAfter(repo.runner(), run.outcome.backupRef, repo.head(),
                                    run.outcome.movingRefs);
        const QString after = repo.head();
        const QString topicAfter = branchTip(repo, QStringLiteral("topic"));
        QVERIFY(topicAfter != commits[2]);
        const JournalEntry entry = newest(repo);
        // Only topic is recorded, with its tip before and after; kept did not move and is absent.
        QCOMPARE(entry.movedRefs,
                 (QList<MovedRef>{{QStringLiteral("refs/heads/topic"), commits[2], topicAfter}}));

        RewriteJournal::restore(repo.runner(), entry);
        QCOMPARE(repo.head(), before);
        QCOMPARE(branchTip(repo, QStringLiteral("topic")), commits[2]);
        // Restore sets main and topic back together; kept was never touched.
        QCOMPARE(branchTip(repo, QStringLiteral("kept")), commits[1]);

        // Undoing the undo takes both forward again.
        const std::optional<JournalEntry> undoRestore = RewriteJournal::undoableEntry(
            RewriteJournal::entries(repo.runner()), QStringLiteral("main"));
        QVERIFY(undoRestore);
        RewriteJournal::restore(repo.runner(), *undoRestore);
        QCOMPARE(repo.head(), after);
        QCOMPARE(branchTip(repo, QStringLiteral("topic")), topicAfter);

        // Work on topic since: the undo is refused and names it, and main stays too.
        const QString topicWork = commitOn(repo, QStringLiteral("topic"), QStringLiteral("t.txt"));
        const qsizetype entriesBefore = RewriteJournal::entries(repo.runner()).size();
        const std::optional<JournalEntry> undo = RewriteJournal::undoableEntry(
            RewriteJournal::entries(repo.runner()), QStringLiteral("main"));
        QVERIFY(undo);
        const QString error = restoreError(repo, *undo);
        // The refusal covers every ref in the entry: main, though unchanged since, is not moved
        // back on its own.
        QVERIFY2(error.contains(QStringLiteral("topic has moved on")), qPrintable(error));
        QCOMPARE(repo.head(), after);
        QCOMPARE(branchTip(repo, QStringLiteral("topic")), topicWork);
        QCOMPARE(RewriteJournal::entries(repo.runner()).size(), entriesBefore);
    }

    // Reflogs expire with gc; the journal's facts must not. The records are written whatever
    // the user's identity and signing settings say.
    void theJournalOutlivesGc() {
        GitRepoFixture repo;
        const Rewritten rewrite = applySwap(repo);
        // Empties the identity and turns on signing with a program that always fails, so any
        // journal write relying on them would fail.
        repo.git({QStringLiteral("config"), QStringLiteral("user.name"), QString()});
        repo.git(
            {QStringLiteral("config"), QStringLiteral("commit.gpgSign"), QStringLiteral("true")});
        repo.git(
            {QStringLiteral("config"), QStringLiteral("gpg.program"), QStringLiteral("false")});
        const QString saved = RewriteJournal::restore(repo.runner(), rewrite.entry);
        // Expiring every reflog and pruning drops the reflog notes, so the entries must come from
        // the journal records alone.
        repo.git({QStringLiteral("reflog"), QStringLiteral("expire"),
                  QStringLiteral("--expire=now"), QStringLiteral("--expire-unreachable=now"),
                  QStringLiteral("--all")});
        repo.git({QStringLiteral("gc"), QStringLiteral("-q"), QStringLiteral("--prune=now")});

        const QList<JournalEntry> entries = RewriteJournal::entries(repo.runner());
        QCOMPARE(entries.size(), 2);
        // The restore is newest: its backup is the saved ref, its summary begins with restored,
        // and its after commit is the one it went back to.
        QCOMPARE(entries[0].backupRef, saved);
        QCOMPARE(entries[0].branch, QStringLiteral("main"));
        QVERIFY(entries[0].summary.startsWith(QLatin1String("restored ")));
        QCOMPARE(entries[0].afterCommit, rewrite.before);
        QCOMPARE(entries[1].branch, QStringLiteral("main"));
        QCOMPARE(entries[1].summary, QStringLiteral("reordered 1"));
        QCOMPARE(entries[1].afterCommit, rewrite.after);
        // Restoring the restore after gc still brings main forward to the rewrite's result.
        RewriteJournal::restore(repo.runner(), entries[0]);
        QCOMPARE(repo.head(), rewrite.after);
    }

    // Entries from before records existed keep their facts; a backup naming a missing object
    // is listed as broken without hiding the others, and refuses to restore.
    void olderAndBrokenEntriesStayReadable() {
        GitRepoFixture repo;
        const QStringList hashes = repo.commitSeries(2);
        addBackup(repo, QStringLiteral("20250101-000000"), QStringLiteral("main"), hashes[0]);
        // This companion ref points straight at a commit, and the entry reads that commit as its
        // after commit.
        repo.git({QStringLiteral("update-ref"),
                  QStringLiteral("refs/tavrick-journal/20250101-000000"), hashes[1]});
        // A loose ref file naming an object the repository lacks makes a broken backup; its stamp
        // is newest, so it is listed first.
        repo.write(QStringLiteral(".git/refs/tavrick-backup/20250102-000000"),
                   "0123456789012345678901234567890123456789\n");

        const QList<JournalEntry> entries = RewriteJournal::entries(repo.runner());
        QCOMPARE(entries.size(), 2);
        QVERIFY(entries[0].backupRef.endsWith(QLatin1String("20250102-000000")));
        QVERIFY(!entries[0].problem.isEmpty());
        // restore refuses a broken entry with exactly the text of its problem.
        QCOMPARE(restoreError(repo, entries[0]), entries[0].problem);
        QCOMPARE(entries[1].branch, QStringLiteral("main"));
        QCOMPARE(entries[1].summary, QStringLiteral("dropped 1"));
        QCOMPARE(entries[1].afterCommit, hashes[1]);
        QVERIFY(entries[1].problem.isEmpty());
        // The broken entry does not block Undo: the older one still matches main's tip and is
        // offered.
        QCOMPARE(RewriteJournal::undoableEntry(RewriteJournal::entries(repo.runner()),
                                               QStringLiteral("main")),
                 std::optional<JournalEntry>(entries[1]));

        // remove deletes a broken entry even though its object is missing.
        RewriteJournal::remove(repo.runner(), entries[0]);
        QCOMPARE(RewriteJournal::entries(repo.runner()).size(), 1);
    }

    // git trims a reflog message's trailing space: a backup without a summary still names its
    // branch.
    void aBackupWithoutASummaryNamesItsBranch() {
        GitRepoFixture repo;
        const QString head = repo.commitSeries(1).value(0);
        // backupNote with an empty summary leaves a trailing space that git trims, and the branch
        // must still be read from what remains.
        const QString backup = RewriteJournal::createBackup(
            repo.runner(), head, RewriteJournal::backupNote(QStringLiteral("main"), {}));
        RewriteJournal::recordAfter(repo.runner(), backup, head);
        QCOMPARE(newest(repo).branch, QStringLiteral("main"));
        QCOMPARE(newest(repo).summary, QString());
    }

    void pruneKeepsRecentAndTheNewestOfEachBranch() {
        GitRepoFixture repo;
        const QStringList hashes = repo.commitSeries(2);
        addBackup(repo, QStringLiteral("20250101-000000"), QStringLiteral("main"), hashes[0]);
        addBackup(repo, QStringLiteral("20250301-000000"), QStringLiteral("main"), hashes[0]);
        addBackup(repo, QStringLiteral("20261201-000000"), QStringLiteral("main"), hashes[1]);
        addBackup(repo, QStringLiteral("20250101-000000-2"), QStringLiteral("topic"), hashes[0]);
        // Without a note (its reflog expired): it may be some branch's only way back.
        for (const QString& stamp :
             {QStringLiteral("20240101-000000"), QStringLiteral("20240102-000000")})
            repo.git({QStringLiteral("update-ref"),
                      QLatin1String(RewriteJournal::backupNamespace) + stamp, hashes[0]});
        // Gives the oldest main backup a companion ref, so pruning it must remove that ref too.
        RewriteJournal::recordAfter(
            repo.runner(), QStringLiteral("refs/tavrick-backup/20250101-000000"), hashes[1]);
        // A fixed now, so which backups count as recent does not depend on when the test runs.
        const QDateTime now(QDate(2026, 12, 15), QTime(12, 0), QTimeZone::utc());

        // With 0 as the limit nothing is removed.
        QCOMPARE(RewriteJournal::prune(repo.runner(), 0, now), 0);
        // With 30, the two older main backups go: the newest main one is recent and its branch's
        // newest, topic's only backup is its branch's newest, and both backups without a note
        // stay.
        QCOMPARE(RewriteJournal::prune(repo.runner(), 30, now), 2);
        QStringList left;
        for (const JournalEntry& entry : RewriteJournal::entries(repo.runner()))
            left << entry.backupRef.section(QLatin1Char('/'), -1) + QLatin1Char(' ') + entry.branch;
        // Entries come newest stamp first, and backups without a note list an empty branch.
        QCOMPARE(left, (QStringList{"20261201-000000 main", "20250101-000000-2 topic",
                                    "20240102-000000 ", "20240101-000000 "}));
        // The companion ref went with its backup.
        QVERIFY(refValue(repo, QStringLiteral("refs/tavrick-journal/20250101-000000")).isEmpty());
    }
};

TAVRICK_TEST_MAIN(TestRewriteJournal)
#include "tst_rewritejournal.moc"
