/*
 * Tests that the engine's in-memory rebase route writes the same history as the git rebase route,
 * and that it refuses or hands over to git where it must. Most tests build a small repository with
 * GitRepoFixture, load a plan of recent commits with RebaseEngine::loadPlan, rewrite it from a
 * short script through planned(), and run apply() on a chosen ApplyRoute. Comparison tests repeat
 * the same steps in a fresh repository per route and compare git log, ref, reflog and status text
 * gathered after each run. A fixed committer date set through ScopedEnvironment keeps new commit
 * hashes comparable across the two repositories. Refusal tests snapshot repositoryState() before
 * the run and expect the same snapshot afterwards.
 */
#include "GitRepoFixture.h"
#include "HunkParser.h"
#include "RebaseEngine.h"
#include "RewriteJournal.h"
#include "TavrickError.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

namespace {
// Every new commit gets this committer date, so the two paths write byte-identical objects.
const QByteArray fixedDate = "@1767300000 +0100";

// Sets environment variables for one scope, as if Tavrick had been started with them.
class ScopedEnvironment {
public:
    // Puts each variable with qputenv and keeps only the names, which is all the destructor needs
    // to unset them.
    explicit ScopedEnvironment(const QMap<QByteArray, QByteArray>& variables)
        : m_names(variables.keys()) {
        for (auto it = variables.cbegin(); it != variables.cend(); ++it)
            qputenv(it.key(), it.value());
    }
    // Runs whenever the test slot returns, including the early return of a failed QVERIFY or
    // QCOMPARE, so later tests in the same process never see the variables.
    ~ScopedEnvironment() {
        for (const QByteArray& name : m_names)
            qunsetenv(name);
    }

private:
    // The map's keys in its sorted order; there are no duplicates, since QMap keys are unique.
    QList<QByteArray> m_names;
};

// Writes a shell script into .git/hooks and makes it executable by its owner; git only runs hooks
// that are executable, so without the permission change the hook would be skipped.
void writeHook(const GitRepoFixture& repo, const QString& name, const QByteArray& body) {
    // The shebang is prepended here, so callers pass only the commands, each ended by a newline.
    repo.write(QStringLiteral(".git/hooks/") + name, "#!/bin/sh\n" + body);
    QFile::setPermissions(repo.path() + QStringLiteral("/.git/hooks/") + name,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Six commits: a file each, one more change to a.txt, a deletion, a binary file and a Latin-1
// message; "stacked" sits on the third.
void buildHistory(GitRepoFixture& repo) {
    // This first commit is the base of the six-row plans the tests load; rows 1 to 6 are the next
    // six commits in order, so row 4 is "Grow a", row 5 "Remove c" and row 6 the Latin-1 "Add d".
    repo.commitFile(QStringLiteral("base.txt"), "base\n", QStringLiteral("Base"));
    repo.commitFile(QStringLiteral("a.txt"), "one\ntwo\nthree\n", QStringLiteral("Add a"));
    repo.commitFile(QStringLiteral("b.bin"), QByteArray("\x00\x01\x02", 3),
                    QStringLiteral("Add binary b"));
    repo.commitFile(QStringLiteral("c.txt"), "c\n", QStringLiteral("Add c"));
    // stacked points at "Add c", row 3 of the plan, which the updateRefs and split tests need a
    // rebase to move.
    repo.git({QStringLiteral("branch"), QStringLiteral("stacked")});
    repo.commitFile(QStringLiteral("a.txt"), "one\ntwo\nthree\nfour\n", QStringLiteral("Grow a"));
    // Row 5 removes c.txt; a plan that drops it brings c.txt back, which localChanges uses to put
    // a file in the way.
    QFile::remove(repo.path() + QStringLiteral("/c.txt"));
    repo.commit(QStringLiteral("Remove c"));
    repo.write(QStringLiteral("d.txt"), "d\n");
    // The message file sits beside the repository, outside the working tree, so it never shows up
    // as untracked or in repositoryState.
    repo.write(QStringLiteral("../latin1-message"), "Add d \xe9t\xe9\n");
    repo.git({QStringLiteral("add"), QStringLiteral("d.txt")});
    // -c sets the commit encoding for this one command only, so the commit records an encoding
    // header while the repository config stays unchanged; the fixed author and committer dates
    // give this commit the same hash in every repository built here.
    repo.git({QStringLiteral("-c"), QStringLiteral("i18n.commitEncoding=ISO-8859-1"),
              QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-F"),
              repo.path() + QStringLiteral("/../latin1-message")},
             {{QStringLiteral("GIT_AUTHOR_DATE"), QStringLiteral("@1767240000 +0200")},
              {QStringLiteral("GIT_COMMITTER_DATE"), QStringLiteral("@1767240000 +0200")}});
}

// Builds a plan from a script: each word picks a loaded row by its 1-based number and may carry a
// verb letter in front; rows the script leaves out are not in the plan at all. Example: "1 f4 2"
// gives row 1 as loaded, row 4 as Fixup, then row 2 as loaded.
QList<PlanItem> planned(const LoadedPlan& loaded, const QString& script) {
    // "2 1 f3 s4 d5 r6" style: row numbers from 1 in their new order, with a verb letter.
    QList<PlanItem> plan;
    for (const QString& word : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // SkipEmptyParts drops the gaps repeated spaces would leave, so each word has a first
        // character.
        const QChar verb = word[0];
        // A digit means the whole word is the number, otherwise the letter is cut off first; "s3"
        // gives index 2. A letter none of the branches below knows keeps the row's loaded verb.
        PlanItem item = loaded.plan[(verb.isDigit() ? word : word.mid(1)).toInt() - 1];
        if (verb == u'f')
            item.verb = Verb::Fixup;
        else if (verb == u's')
            item.verb = Verb::Squash;
        else if (verb == u'd')
            item.verb = Verb::Drop;
        else if (verb == u'e')
            item.verb = Verb::Edit;
        else if (verb == u'x') { // a split: one part, and whatever it misses left over
            // The single bucket gets a fresh QUuid on each call and no hunks; splitsAsGitDoes
            // replaces this editPlan with its own buckets, while pathChoice keeps it as is.
            item.verb = Verb::Edit;
            item.editPlan = EditPlan{{Bucket{QUuid::createUuid(), QStringLiteral("Part"), {}}}};
        } else if (verb == u'r') {
            item.verb = Verb::Reword;
            // Only the subject is prefixed, so signsNewCommits expects "Reworded Remove c" for row
            // 5.
            item.newMessage = QStringLiteral("Reworded ") + item.commit.subject;
        }
        // Appended in script order, which is the new order of the commits.
        plan.append(item);
    }
    return plan;
}

// Every ref, HEAD, the index and the working tree's files: what "nothing changed" compares.
// `refs` narrows the refs compared.
QString repositoryState(const GitRepoFixture& repo, const QString& refs = QStringLiteral("refs/")) {
    // ls-files --debug adds each index entry's stat data to its mode and hash, so an index
    // rewritten with the same contents still changes the state.
    QString state =
        repo.git({QStringLiteral("for-each-ref"),
                  QStringLiteral("--format=%(refname) %(objectname)"), refs}) +
        repo.git({QStringLiteral("symbolic-ref"), QStringLiteral("HEAD")}) +
        repo.git({QStringLiteral("ls-files"), QStringLiteral("-s"), QStringLiteral("--debug")});
    QDir top(repo.path());
    // Only regular files at the top of the working tree, hidden ones included, are read, as hex;
    // folders such as .git are not walked.
    for (const QString& name : top.entryList(QDir::Files | QDir::Hidden))
        state += name + QLatin1Char(' ') + QString::fromLatin1(repo.read(name).toHex()) + u'\n';
    const QString gitDir = repo.path() + QStringLiteral("/.git/");
    // A rebase writes ORIG_HEAD, so its contents are part of the state, and a fixed line stands
    // for its absence so that a newly created ORIG_HEAD also shows as a change.
    state += QFileInfo::exists(gitDir + QStringLiteral("ORIG_HEAD"))
                 ? QString::fromLatin1(repo.read(QStringLiteral(".git/ORIG_HEAD")))
                 : QStringLiteral("no ORIG_HEAD");
    return state;
}

// Each call constructs a new RebaseEngine on the repository's runner, so no engine object carries
// over from one run to the next.
RebaseRun apply(const GitRepoFixture& repo, const QList<PlanItem>& plan, const PlanOrigin& origin,
                ApplyRoute route) {
    return RebaseEngine(repo.runner()).apply(plan, origin, QStringLiteral("test"), route);
}

// One block per commit in the range: hash, tree and parents, then author with a raw date, then the
// full message. Equal text from two repositories means equal commit hashes, and so equal committer
// lines too.
QString log(const GitRepoFixture& repo, const QString& range) {
    return repo.git({QStringLiteral("log"), QStringLiteral("--format=%H %T %P%n%an <%ae> %ad%n%B"),
                     QStringLiteral("--date=raw"), range});
}
} // namespace

// Qt Test class: each private slot runs as one test, and a slot with a _data sibling runs once per
// row that sibling adds.
class TestInMemoryApply : public QObject {
    Q_OBJECT

private slots:
    // The same plan applied both ways in two identical repositories gives byte-identical
    // commits (so the same hashes), the same refs and the same files.
    void bothPathsWriteTheSameHistory_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("updateRefs");
        // Each script lists all six rows in some order; with updateRefs set, rebase.updateRefs is
        // turned on so stacked, at row 3, has to be moved as well.
        QTest::newRow("unchanged") << "1 2 3 4 5 6" << false;
        // Rows 1 and 2 stay first, so their commits can be reused unchanged while the rest are
        // rewritten.
        QTest::newRow("swap keeps the leading picks") << "1 2 4 3 5 6" << false;
        QTest::newRow("reorder") << "3 2 1 6 4 5" << false;
        QTest::newRow("drop") << "1 d2 3 4 5 6" << false;
        // Two folds into earlier rows: row 4 into row 1 and row 3 into row 2 as squash, then row 5
        // into row 6.
        QTest::newRow("fixup and squash") << "1 f4 2 s3 6 f5" << false;
        QTest::newRow("reword then fixup") << "r1 2 f3 4 5 6" << false;
        QTest::newRow("reword the Latin-1 message") << "1 2 3 4 5 r6" << false;
        // Dropping row 3 ("Add c") leaves row 5 ("Remove c") nothing to remove, so both routes
        // must drop row 5 as empty and report it the same way in droppedAsEmpty.
        QTest::newRow("becomes empty: dropped like git's path") << "1 2 d3 4 5 6" << false;
        QTest::newRow("updateRefs moves stacked") << "3 1 2 4 5 6" << true;
        // Row 3, where stacked points, is fixed up into row 2 and row 5 is dropped, so stacked has
        // to follow a commit that no longer stands alone.
        QTest::newRow("updateRefs: stacked folded") << "1 2 f3 4 d5 6" << true;
    }
    void bothPathsWriteTheSameHistory() {
        QFETCH(QString, script);
        QFETCH(bool, updateRefs);
        // Every commit either run writes gets this committer date, so equal content gives equal
        // hashes in both repositories.
        const ScopedEnvironment date({{"GIT_COMMITTER_DATE", fixedDate}});
        GitRepoFixture viaGit;
        GitRepoFixture inMemory;
        // Index 0 holds the git route's results and index 1 the in-memory route's, in the order
        // the loop below visits the repositories.
        QString states[2];
        QString runLogs[2];
        int index = 0;
        // Both repositories are built with the same steps; the final comparison relies on them
        // starting from the same commits.
        for (GitRepoFixture* repo : {&viaGit, &inMemory}) {
            buildHistory(*repo);
            if (updateRefs)
                repo->git({QStringLiteral("config"), QStringLiteral("rebase.updateRefs"),
                           QStringLiteral("true")});
            // Loaded per repository after the config change, so each run's plan and origin come
            // from its own repository.
            const LoadedPlan loaded = RebaseEngine(repo->runner()).loadPlan(6, std::nullopt);
            // Comparing pointers picks the route: the first repository goes through git rebase,
            // the second stays in memory.
            const bool git = repo == &viaGit;
            const RebaseRun run = apply(*repo, planned(loaded, script), loaded.origin(),
                                        git ? ApplyRoute::GitRebase : ApplyRoute::InMemory);
            QVERIFY2(run.outcome.kind == RebaseOutcome::Kind::Success, qPrintable(run.outcome.log));
            // inMemory must match the route asked for, so neither run silently took the other
            // route.
            QCOMPARE(run.outcome.inMemory, !git);
            // Any entry in differences fails the test, with every entry printed.
            QVERIFY2(run.outcome.differences.isEmpty(),
                     qPrintable(run.outcome.differences.join(u'\n')));
            if (!git) {
                // What the run knows of the refs it moved is what the journal reads back.
                QVERIFY(run.outcome.record);
                // Writes the journal entry from the run's own backup ref, new head and moving
                // refs, then reads the first entry back; record must hold the same before commit,
                // branch, summary, after commit and moved refs as that entry.
                RewriteJournal::recordAfter(repo->runner(), run.outcome.backupRef,
                                            run.outcome.newHead, run.outcome.movingRefs);
                // value(0) gives a default JournalEntry on an empty journal, so a missing entry
                // fails the comparisons below instead of indexing out of range.
                const JournalEntry entry = RewriteJournal::entries(repo->runner()).value(0);
                QCOMPARE(run.outcome.record->before, entry.backupCommit);
                QCOMPARE(run.outcome.record->record,
                         (JournalRecord{entry.branch, entry.summary, entry.afterCommit,
                                        entry.movedRefs}));
                // The history read from what the run knows is the one read from scratch.
                QVERIFY(run.after);
                // Passing run.after loads the plan from what the run already knows; it must equal
                // a plan loaded with no such hint.
                QCOMPARE(RebaseEngine(repo->runner()).loadPlan(6, std::nullopt, run.after),
                         RebaseEngine(repo->runner()).loadPlan(6, std::nullopt));
            }
            // The commits dropped as empty are joined into one string per route; in the "becomes
            // empty" row they name row 5.
            runLogs[index] = run.outcome.droppedAsEmpty.join(u',');
            // The state covers both branches' logs, ORIG_HEAD, HEAD's tree, the working tree
            // status and main's newest reflog message, so even the reflog wording must match
            // between routes.
            states[index++] = log(*repo, QStringLiteral("HEAD")) +
                              log(*repo, QStringLiteral("stacked")) +
                              repo->git({QStringLiteral("rev-parse"), QStringLiteral("ORIG_HEAD"),
                                         QStringLiteral("HEAD^{tree}")}) +
                              repo->git({QStringLiteral("status"), QStringLiteral("--porcelain")}) +
                              repo->git({QStringLiteral("reflog"), QStringLiteral("-1"),
                                         QStringLiteral("--format=%gs"), QStringLiteral("main")});
            // stacked's reflog is only compared in the rows that ask for it to move.
            if (updateRefs)
                states[index - 1] +=
                    repo->git({QStringLiteral("reflog"), QStringLiteral("-1"),
                               QStringLiteral("--format=%gs"), QStringLiteral("stacked")});
        }
        // The in-memory state is compared against git's, so a failure prints git's output as the
        // expected side.
        QCOMPARE(states[1], states[0]);
        QCOMPARE(runLogs[1], runLogs[0]);
    }

    // A split in memory makes the parts git's path makes at its edit stop, byte for byte, and
    // reports the split commit rewritten into its last part, as git does.
    void splitsAsGitDoes_data() {
        QTest::addColumn<QString>("script");
        // The plan rows are "Other", "Split me" and "Third"; each script splits row 2, in place,
        // moved to the front, or after row 1 is dropped.
        QTest::newRow("in place: git fast-forwards, then splits") << "1 x2 3";
        QTest::newRow("moved") << "x2 1 3";
        QTest::newRow("after a drop") << "d1 x2 3";
    }
    void splitsAsGitDoes() {
        QFETCH(QString, script);
        const ScopedEnvironment date({{"GIT_COMMITTER_DATE", fixedDate}});
        QString states[2];
        // A fresh repository per route, built with the same steps; states is indexed by whether
        // the route is in memory.
        for (const ApplyRoute route : {ApplyRoute::GitRebase, ApplyRoute::InMemory}) {
            GitRepoFixture repo;
            QByteArray lines;
            for (int i = 1; i <= 30; ++i)
                lines += QByteArray::number(i) + '\n';
            repo.commitFile(QStringLiteral("a.txt"), lines, QStringLiteral("Base"));
            repo.commitFile(QStringLiteral("other.txt"), "other\n", QStringLiteral("Other"));
            repo.write(QStringLiteral("a.txt"),
                       QByteArray(lines).replace("\n2\n", "\ntwo\n").replace("\n28\n", "\nx\n"));
            repo.write(QStringLiteral("new.txt"), "new\n");
            repo.git({QStringLiteral("add"), QStringLiteral("-A")});
            // Two -m options give a subject and a body; the author name has spaces around it and
            // the author date carries a zone offset, details both routes must carry into every
            // part the same way.
            repo.git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"),
                      QStringLiteral("Split me"), QStringLiteral("-m"),
                      QStringLiteral("The story.")},
                     {{QStringLiteral("GIT_AUTHOR_NAME"), QStringLiteral(" Ada Jr. ")},
                      {QStringLiteral("GIT_AUTHOR_EMAIL"), QStringLiteral("ada@example.com")},
                      {QStringLiteral("GIT_AUTHOR_DATE"), QStringLiteral("@1700000000 +0530")}});
            // stacked points at the commit being split, and rebase.updateRefs makes both routes
            // move it.
            repo.git({QStringLiteral("branch"), QStringLiteral("stacked")});
            repo.git({QStringLiteral("config"), QStringLiteral("rebase.updateRefs"),
                      QStringLiteral("true")});
            repo.commitFile(QStringLiteral("a.txt"),
                            QByteArray(lines)
                                .replace("\n2\n", "\ntwo\n")
                                .replace("\n28\n", "\nx\n")
                                .replace("\n15\n", "\nfifteen\n"),
                            QStringLiteral("Third"));
            // The hook appends the rewritten-commit pairs git feeds it on stdin to a file beside
            // the repository, so each route's report can be compared.
            writeHook(repo, QStringLiteral("post-rewrite"), "cat >>../rewritten.log\n");

            const LoadedPlan loaded = RebaseEngine(repo.runner()).loadPlan(3, std::nullopt);
            QList<PlanItem> plan = planned(loaded, script);
            for (PlanItem& row : plan) {
                if (!row.editPlan)
                    continue;
                const ParsedDiff diff =
                    HunkParser::parse(RebaseEngine(repo.runner()).commitPatch(row.id()));
                const QString twoToTwo = diff.allHunks().value(0).id();
                const QString newFile = diff.files.value(1).hunks.value(0).id();
                row.editPlan =
                    EditPlan{{Bucket{QUuid::createUuid(), QStringLiteral("First"), {twoToTwo}},
                              Bucket{QUuid::createUuid(), QStringLiteral(" "), {newFile}}}};
            }
            const RebaseRun run = apply(repo, plan, loaded.origin(), route);
            QVERIFY2(run.outcome.kind == RebaseOutcome::Kind::Success, qPrintable(run.outcome.log));
            QCOMPARE(run.outcome.inMemory, route == ApplyRoute::InMemory);
            QVERIFY2(run.outcome.differences.isEmpty(),
                     qPrintable(run.outcome.differences.join(u'\n')));
            // Subjects of every commit after the plan's base, oldest first.
            const QStringList subjects =
                repo.git({QStringLiteral("log"), QStringLiteral("--reverse"),
                          QStringLiteral("--format=%s"), loaded.base + QStringLiteral("..")})
                    .split(u'\n', Qt::SkipEmptyParts);
            QVERIFY2(subjects.contains(QStringLiteral("First")) &&
                         subjects.contains(QStringLiteral("(empty)")) &&
                         subjects.contains(QStringLiteral("Split me (leftover)")),
                     qPrintable(subjects.join(u'\n')));
            // (Both repositories share the folder the hook writes to.)
            QFile rewritten(repo.path() + QStringLiteral("/../rewritten.log"));
            // The file only exists if the post-rewrite hook ran.
            QVERIFY(rewritten.open(QIODevice::ReadOnly));
            const QString rewrittenPairs = QString::fromLatin1(rewritten.readAll());
            QVERIFY(!rewrittenPairs.isEmpty());
            // Removed now so the next route's hook starts a new file and its pairs are read alone.
            rewritten.remove();
            // The hook's pairs are part of the compared state, so the split commit must be
            // reported as rewritten into the same commit on both routes.
            states[route == ApplyRoute::InMemory] =
                log(repo, QStringLiteral("HEAD")) + log(repo, QStringLiteral("stacked")) +
                rewrittenPairs +
                repo.git({QStringLiteral("status"), QStringLiteral("--porcelain")});
        }
        QCOMPARE(states[1], states[0]);
    }

    // A split git's path would not stop at (its pick became empty) is left to git, which
    // drops it as empty.
    void splitThatBecomesEmptyTakesGitsPath() {
        // a.txt goes "two", then "one", then "two" again; with "1 x3 2", "Two again" comes
        // straight after "Two", where a.txt already reads two, so its pick changes nothing.
        GitRepoFixture repo;
        repo.commitFile(QStringLiteral("base.txt"), "base\n", QStringLiteral("Base"));
        repo.commitFile(QStringLiteral("a.txt"), "two\n", QStringLiteral("Two"));
        repo.commitFile(QStringLiteral("a.txt"), "one\n", QStringLiteral("Back to one"));
        repo.commitFile(QStringLiteral("a.txt"), "two\n", QStringLiteral("Two again"));
        const LoadedPlan loaded = RebaseEngine(repo.runner()).loadPlan(3, std::nullopt);
        const QList<PlanItem> plan = planned(loaded, QStringLiteral("1 x3 2"));
        // Automatic lets the engine choose; it must pick git here and say why in the log.
        const RebaseRun run = apply(repo, plan, loaded.origin(), ApplyRoute::Automatic);
        QVERIFY2(run.outcome.kind == RebaseOutcome::Kind::Success, qPrintable(run.outcome.log));
        QVERIFY(!run.outcome.inMemory);
        QVERIFY2(run.outcome.log.contains(
                     QStringLiteral("the split of “Two again” cannot be made in memory")),
                 qPrintable(run.outcome.log));
        // Each droppedAsEmpty entry is the short hash followed by the subject.
        QCOMPARE(run.outcome.droppedAsEmpty,
                 QStringList{loaded.plan[2].commit.shortHash + QStringLiteral(" Two again")});
        // "Back to one" still applies after the dropped split, so a.txt ends as one.
        QCOMPARE(repo.read(QStringLiteral("a.txt")), QByteArray("one\n"));
    }

    // A split's subjects are written in i18n.commitEncoding on both paths; one the encoding
    // cannot hold is refused before anything changes.
    void splitSubjectsInTheCommitEncoding_data() {
        QTest::addColumn<ApplyRoute>("route");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<bool>("writable");
        // The first subject's letters all exist in ISO-8859-1; the second holds an em dash, which
        // that encoding has no byte for.
        QTest::newRow("git rebase -i") << ApplyRoute::GitRebase << "Grüße" << true;
        QTest::newRow("in memory") << ApplyRoute::InMemory << "Grüße" << true;
        QTest::newRow("git rebase -i, no place for it")
            << ApplyRoute::GitRebase << "Teil — zwei" << false;
        QTest::newRow("in memory, no place for it")
            << ApplyRoute::InMemory << "Teil — zwei" << false;
    }
    void splitSubjectsInTheCommitEncoding() {
        QFETCH(ApplyRoute, route);
        QFETCH(QString, subject);
        QFETCH(bool, writable);
        GitRepoFixture repo;
        // Changes at the first and last of nine lines, far enough apart to make two hunks.
        repo.commitFile(QStringLiteral("a.txt"), "1\n2\n3\n4\n5\n6\n7\n8\n9\n",
                        QStringLiteral("Base"));
        repo.commitFile(QStringLiteral("a.txt"), "one\n2\n3\n4\n5\n6\n7\n8\nnine\n",
                        QStringLiteral("Two ends"));
        // Set in the repository config rather than per command, so both routes write the split's
        // commits in this encoding.
        repo.git({QStringLiteral("config"), QStringLiteral("i18n.commitEncoding"),
                  QStringLiteral("ISO-8859-1")});
        // A one-row plan: just "Two ends".
        const LoadedPlan loaded = RebaseEngine(repo.runner()).loadPlan(1, std::nullopt);
        QList<PlanItem> plan = loaded.plan;
        const QList<Hunk> hunks =
            HunkParser::parse(RebaseEngine(repo.runner()).commitPatch(plan[0].id())).allHunks();
        QCOMPARE(hunks.size(), 2);
        plan[0].verb = Verb::Edit;
        // One bucket takes the first hunk under the subject being tested; the other hunk is left
        // over.
        plan[0].editPlan = EditPlan{{Bucket{QUuid::createUuid(), subject, {hunks[0].id()}}}};
        // Only branch refs are compared in this test's snapshot.
        const QString state = repositoryState(repo, QStringLiteral("refs/heads/"));

        // A refusal can surface as a thrown TavrickError rather than a failed outcome; the lambda
        // turns it into a RebaseRun carrying only the error's description, so both forms are
        // checked the same way.
        const RebaseRun run = [&] {
            try {
                return apply(repo, plan, loaded.origin(), route);
            } catch (const TavrickError& error) {
                RebaseRun refused;
                refused.outcome.log = error.description();
                return refused;
            }
        }();
        if (!writable) {
            // The message must name the problem and quote the character that does not fit.
            QVERIFY2(run.outcome.log.contains(QStringLiteral("cannot hold")) &&
                         run.outcome.log.contains(QStringLiteral("—")),
                     qPrintable(run.outcome.log));
            QCOMPARE(repositoryState(repo, QStringLiteral("refs/heads/")), state);
            return;
        }
        QVERIFY2(run.outcome.kind == RebaseOutcome::Kind::Success &&
                     run.outcome.differences.isEmpty(),
                 qPrintable(run.outcome.log + run.outcome.differences.join(u'\n')));
        QCOMPARE(run.outcome.inMemory, route == ApplyRoute::InMemory);
        // runRaw returns the commit object's raw bytes, which git log would convert before
        // showing.
        const QByteArray stored = repo.runner()
                                      .runRaw({QStringLiteral("cat-file"), QStringLiteral("commit"),
                                               QStringLiteral("HEAD^")})
                                      .standardOutput;
        // The raw object must carry the encoding header and the subject's letters as ISO-8859-1
        // bytes; the literal is split after the second escape because a following "e" would
        // otherwise be read as one more hex digit of that escape.
        QVERIFY2(stored.contains("\nencoding ISO-8859-1\n\nGr\xfc\xdf"
                                 "e\n"),
                 stored.constData());
        // HEAD is the leftover and HEAD^ the first part; --encoding=UTF-8 makes log convert both
        // subjects for the comparison.
        QCOMPARE(repo.git({QStringLiteral("log"), QStringLiteral("--format=%s"),
                           QStringLiteral("--encoding=UTF-8"), QStringLiteral("-2")}),
                 QStringLiteral("Two ends (leftover)\nGrüße\n"));
    }

    // Bytes git fixes when it writes a commit: a message without an encoding header that is
    // not UTF-8 (its bytes read as Latin-1), and an author name with "crud" a reword tidies.
    void oddCommitsComeOutAsGitWritesThem_data() {
        QTest::addColumn<QString>("script");
        // The rows are "Add a", the hand-made commit and "Add b"; each script moves, rewords or
        // folds into the hand-made commit.
        QTest::newRow("moved") << "2 1 3";
        QTest::newRow("reworded") << "1 r2 3";
        QTest::newRow("fixed up") << "2 f3 1";
    }
    void oddCommitsComeOutAsGitWritesThem() {
        QFETCH(QString, script);
        const ScopedEnvironment date({{"GIT_COMMITTER_DATE", fixedDate}});
        QString heads[2];
        for (const ApplyRoute route : {ApplyRoute::GitRebase, ApplyRoute::InMemory}) {
            GitRepoFixture repo;
            repo.commitFile(QStringLiteral("base.txt"), "base\n", QStringLiteral("Base"));
            repo.commitFile(QStringLiteral("a.txt"), "a\n", QStringLiteral("Add a"));
            repo.write(QStringLiteral("odd.txt"), "odd\n");
            repo.git({QStringLiteral("add"), QStringLiteral("odd.txt")});
            // The commit object is written with hash-object so git does not tidy it: a doubled
            // space before the author name and a message in non-UTF-8 bytes with no encoding
            // header.
            const QByteArray object =
                "tree " + repo.git({QStringLiteral("write-tree")}).trimmed().toLatin1() +
                "\nparent " + repo.head().toLatin1() +
                "\nauthor  Ada Jr. <ada@example.com> 1700000000 +0000\n"
                "committer Ada <ada@example.com> 1700000000 +0000\n\ncaf\xe9 \xff\n";
            // hash-object -w reads the object from stdin, stores it and prints its hash.
            const QString odd =
                QString::fromLatin1(repo.runner()
                                        .runRaw({QStringLiteral("hash-object"),
                                                 QStringLiteral("-t"), QStringLiteral("commit"),
                                                 QStringLiteral("-w"), QStringLiteral("--stdin")},
                                                {}, object)
                                        .standardOutput.trimmed());
            // HEAD moves to the hand-made commit, whose tree is the index just written, so the
            // working tree already matches it.
            repo.git({QStringLiteral("update-ref"), QStringLiteral("HEAD"), odd});
            repo.commitFile(QStringLiteral("b.txt"), "b\n", QStringLiteral("Add b"));
            const LoadedPlan loaded = RebaseEngine(repo.runner()).loadPlan(3, std::nullopt);
            const RebaseRun run = apply(repo, planned(loaded, script), loaded.origin(), route);
            QVERIFY2(run.outcome.kind == RebaseOutcome::Kind::Success, qPrintable(run.outcome.log));
            QCOMPARE(run.outcome.inMemory, route == ApplyRoute::InMemory);
            // Only HEAD's log is compared: both routes must write the same bytes for the odd
            // author and message.
            heads[route == ApplyRoute::InMemory] = log(repo, QStringLiteral("HEAD"));
        }
        QCOMPARE(heads[1], heads[0]);
    }

    // Local changes to files the plan does not touch stay byte for byte, untouched on disk;
    // those in the way are named, and nothing changes.
    void localChanges_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("ignored");
        QTest::addColumn<QString>("status"); // git status after a success; "" when refused
        // Dropping "Grow a" and "Add d" changes a.txt and deletes d.txt; dropping "Remove c"
        // brings c.txt back.
        QTest::newRow("unrelated edit stays") << "1 2 3 d4 5 d6"
                                              << "base.txt" << false << " M base.txt\n";
        // Dropping rows 4 and 6 touches a.txt and d.txt only, so notes.txt is not in the way.
        QTest::newRow("untracked file stays") << "1 2 3 d4 5 d6"
                                              << "notes.txt" << false << "?? notes.txt\n";
        QTest::newRow("edit of a file that changes") << "1 2 3 d4 5 d6"
                                                     << "a.txt" << false << "";
        QTest::newRow("edit of a file that goes") << "1 2 3 d4 5 d6"
                                                  << "d.txt" << false << "";
        // Dropping row 5 brings c.txt back to where the local file sits; the next row has the same
        // file ignored and expects it in the way all the same.
        QTest::newRow("untracked file where one comes") << "1 2 3 4 d5 6"
                                                        << "c.txt" << false << "";
        QTest::newRow("ignored file where one comes") << "1 2 3 4 d5 6"
                                                      << "c.txt" << true << "";
    }
    void localChanges() {
        QFETCH(QString, script);
        QFETCH(QString, file);
        QFETCH(bool, ignored);
        QFETCH(QString, status);
        GitRepoFixture repo;
        buildHistory(repo);
        // Listing the name in .git/info/exclude makes the file ignored.
        if (ignored)
            repo.write(QStringLiteral(".git/info/exclude"), file.toUtf8() + '\n');
        // A carriage return and a byte that is never valid UTF-8, so any pass through text
        // handling would change the file.
        const QByteArray content = "local\r\nbytes\xff";
        repo.write(file, content);
        const QString path = repo.path() + u'/' + file;
        // The file's time is set back; a file the run rewrote would get a new modification time,
        // which the success path checks.
        const QDateTime longAgo = QDateTime::fromSecsSinceEpoch(946684800);
        {
            QFile local(path);
            QVERIFY(local.open(QIODevice::ReadWrite));
            QVERIFY(local.setFileTime(longAgo, QFileDevice::FileModificationTime));
        }
        // Snapshot taken before loading the plan, which must not change anything either.
        const QString state = repositoryState(repo);
        const LoadedPlan loaded = RebaseEngine(repo.runner()).loadPlan(6, std::nullopt);
        const RebaseRun run =
            apply(repo, planned(loaded, script), loaded.origin(), ApplyRoute::Automatic);
        // Automatic must pick memory in every row, whether the run then succeeds or refuses.
        QVERIFY(run.outcome.inMemory);
        // The local bytes stay as written whatever the outcome.
        QCOMPARE(repo.read(file), content);
        if (status.isEmpty()) {
            // A refusal must come before anything is written, so no restore is needed and the
            // snapshot still matches.
            QCOMPARE(run.outcome.kind, RebaseOutcome::Kind::Failed);
            QVERIFY(!run.outcome.needsRestore);
            QVERIFY2(run.outcome.log.contains(file), qPrintable(run.outcome.log));
            QVERIFY(run.outcome.log.contains(QStringLiteral("Nothing was changed")));
            QCOMPARE(repositoryState(repo), state);
            return;
        }
        QVERIFY2(run.outcome.kind == RebaseOutcome::Kind::Success, qPrintable(run.outcome.log));
        QCOMPARE(QFileInfo(path).lastModified(), longAgo);
        QCOMPARE(repo.git({QStringLiteral("status"), QStringLiteral("--porcelain")}), status);
        // With rows 4 and 6 dropped, a.txt goes back to row 1's content.
        QCOMPARE(repo.read(QStringLiteral("a.txt")), QByteArray("one\ntwo\nthree\n"));
    }

    // Only the files that differ between the two tips are written: a pure reorder writes none.
    void reorderTouchesNoFile() {
        GitRepoFixture repo;
        buildHistory(repo);
        const LoadedPlan loaded = RebaseEngine(repo.runner()).loadPlan(6, std::nullopt);
        const QDateTime longAgo = QDateTime::fromSecsSinceEpoch(946684800);
        // Only top-level files, all set to the same old time before the run.
        const QStringList names = QDir(repo.path()).entryList(QDir::Files);
        for (const QString& name : names) {
            QFile file(repo.path() + u'/' + name);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(longAgo, QFileDevice::FileModificationTime));
        }
        // A reorder without drops ends at the same tree as before, so no file differs between the
        // old and new tips.
        const RebaseRun run = apply(repo, planned(loaded, QStringLiteral("3 2 1 6 4 5")),
                                    loaded.origin(), ApplyRoute::InMemory);
        QVERIFY2(run.outcome.kind == RebaseOutcome::Kind::Success, qPrintable(run.outcome.log));
        // An unchanged time shows the file was never written.
        for (const QString& name : names)
            QCOMPARE(QFileInfo(repo.path() + u'/' + name).lastModified(), longAgo);
    }

    // A pre-rebase hook that refuses stops both paths with git's words, nothing changed.
    void preRebaseHookRefuses_data() {
        QTest::addColumn<ApplyRoute>("route");
        QTest::newRow("git rebase -i") << ApplyRoute::GitRebase;
        QTest::newRow("in memory") << ApplyRoute::InMemory;
    }
    void preRebaseHookRefuses() {
        QFETCH(ApplyRoute, route);
        GitRepoFixture repo;
        buildHistory(repo);
        // The hook prints its first argument, which the test expects to be the plan's base, and
        // exits 1 to refuse.
        writeHook(repo, QStringLiteral("pre-rebase"), "echo \"no: $1\" >&2\nexit 1\n");
        const LoadedPlan loaded = RebaseEngine(repo.runner()).loadPlan(6, std::nullopt);
        // git's path keeps the backup it took before git refused: a journal entry of a branch
        // that did not move.
        const QString refs = route == ApplyRoute::GitRebase ? QStringLiteral("refs/heads/")
                                                            : QStringLiteral("refs/");
        // Snapshot of the refs chosen above, taken before the run.
        const QString state = repositoryState(repo, refs);
        const RebaseRun run =
            apply(repo, planned(loaded, QStringLiteral("2 1 3 4 5 6")), loaded.origin(), route);
        QCOMPARE(run.outcome.kind, RebaseOutcome::Kind::Failed);
        QVERIFY(!run.outcome.needsRestore);
        QVERIFY2(run.outcome.log.contains(QStringLiteral("The pre-rebase hook refused to rebase.")),
                 qPrintable(run.outcome.log));
        // The hook's own stderr must reach the log on both routes.
        QVERIFY(run.outcome.log.contains(QStringLiteral("no: ") + loaded.base));
        QCOMPARE(repositoryState(repo, refs), state);
    }

    // The hooks git runs around the rebase see what git shows them.
    void hooksAroundTheRebase() {
        GitRepoFixture repo;
        buildHistory(repo);
        // post-checkout gets the old HEAD, the new HEAD and a flag of 1 for a branch checkout;
        // both hooks log to one file beside the repository, in the order they run.
        writeHook(repo, QStringLiteral("post-checkout"), "echo \"checkout $*\" >>../hooks.log\n");
        // post-rewrite gets "rebase" as its argument and the old and new hashes on stdin, both
        // logged.
        writeHook(repo, QStringLiteral("post-rewrite"),
                  "echo \"rewrite $*\" >>../hooks.log\ncat >>../hooks.log\n");
        const LoadedPlan loaded = RebaseEngine(repo.runner()).loadPlan(6, std::nullopt);
        const RebaseRun run = apply(repo, planned(loaded, QStringLiteral("1 2 4 3 5 6")),
                                    loaded.origin(), ApplyRoute::InMemory);
        QVERIFY2(run.outcome.kind == RebaseOutcome::Kind::Success, qPrintable(run.outcome.log));
        const QString newTip = repo.head();
        // The checkout line must name the loaded head and the new tip.
        QStringList expected{QStringLiteral("checkout %1 %2 1").arg(loaded.head, newTip),
                             QStringLiteral("rewrite rebase")};
        // The first two rows are reused and not reported; the rest are, in order.
        const QStringList after =
            repo.git({QStringLiteral("log"), QStringLiteral("--reverse"),
                      QStringLiteral("--format=%H"), QStringLiteral("HEAD~4..HEAD")})
                .split(u'\n', Qt::SkipEmptyParts);
        // Indexes 3, 2, 4 and 5 are rows 4, 3, 5 and 6 in their new order; expected.size() - 2
        // counts the pairs already added, so each old hash pairs with the new commit at the same
        // position, the first with HEAD~3.
        for (int row : {3, 2, 4, 5})
            expected.append(loaded.plan[row].commit.fullHash + u' ' + after[expected.size() - 2]);
        QFile hooksLog(repo.path() + QStringLiteral("/../hooks.log"));
        QVERIFY(hooksLog.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(hooksLog.readAll()).split(u'\n', Qt::SkipEmptyParts), expected);
    }

    // A hook git runs at every commit cannot be run the same way: the path choice says so, and
    // a forced in-memory run refuses before anything changes.
    void pathChoice_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("hook");
        QTest::addColumn<bool>("conflicts");
        QTest::addColumn<bool>("inMemory");
        QTest::addColumn<QString>("reason");
        QTest::newRow("plain") << "2 1 3 4 5 6"
                               << "" << false << true << "directly";
        QTest::newRow("edit stop") << "1 e2 3 4 5 6"
                                   << "" << false << false << "edit";
        QTest::newRow("split") << "1 x2 3 4 5 6"
                               << "" << false << true << "directly";
        // Row 3 is fixed up right after the split row 2 with row 4 dropped in between, so the
        // fixup folds into the split.
        QTest::newRow("split with a fixup after it")
            << "1 x2 d4 f3 5 6"
            << "" << false << false << "folds into the split";
        QTest::newRow("pre-commit hook with a split")
            << "1 x2 3 4 5 6"
            << "pre-commit" << false << false << "pre-commit";
        // The conflict is not in the history but forecast through applyPath's second argument.
        QTest::newRow("forecast conflict") << "2 1 3 4 5 6"
                                           << "" << true << false << "conflict";
        QTest::newRow("post-commit hook") << "2 1 3 4 5 6"
                                          << "post-commit" << false << false << "post-commit";
        // A commit-msg hook alone does not stop the in-memory route when no row is reworded.
        QTest::newRow("commit-msg only for rewords") << "2 1 3 4 5 6"
                                                     << "commit-msg" << false << true << "directly";
        QTest::newRow("commit-msg with a reword") << "r2 1 3 4 5 6"
                                                  << "commit-msg" << false << false << "commit-msg";
        QTest::newRow("post-rewrite with a squash")
            << "1 s2 3 4 5 6"
            << "post-rewrite" << false << false << "post-rewrite";
    }
    void pathChoice() {
        QFETCH(QString, script);
        QFETCH(QString, hook);
        QFETCH(bool, conflicts);
        QFETCH(bool, inMemory);
        QFETCH(QString, reason);
        GitRepoFixture repo;
        buildHistory(repo);
        if (!hook.isEmpty())
            writeHook(repo, hook, "exit 0\n");
        // One change to a tracked file and one untracked file, which every row expects applyPath
        // to count as 2.
        repo.write(QStringLiteral("base.txt"), "local\n");
        repo.write(QStringLiteral("new.txt"), "new\n");
        const LoadedPlan loaded = RebaseEngine(repo.runner()).loadPlan(6, std::nullopt);
        const QList<PlanItem> plan = planned(loaded, script);
        // applyPath only decides the route and gives a reason; nothing is applied here.
        const ApplyPath path = RebaseEngine(repo.runner()).applyPath(plan, conflicts);
        QCOMPARE(path.inMemory, inMemory);
        QVERIFY2(path.reason.contains(reason), qPrintable(path.reason));
        QCOMPARE(path.localChanges, 2);
        // A forecast conflict exists only as applyPath's argument, so a forced run would not see
        // it; those rows, and the rows that stay in memory, stop here.
        if (inMemory || conflicts)
            return;
        const QString state = repositoryState(repo);
        // Forcing memory on a plan the choice sent to git must fail with the same reason and leave
        // the snapshot unchanged.
        const RebaseRun run = apply(repo, plan, loaded.origin(), ApplyRoute::InMemory);
        QCOMPARE(run.outcome.kind, RebaseOutcome::Kind::Failed);
        QVERIFY(!run.outcome.needsRestore);
        QVERIFY2(run.outcome.log.contains(reason), qPrintable(run.outcome.log));
        QCOMPARE(repositoryState(repo), state);
    }

    // A conflict found while replaying hands the plan to git, whose conflict flow stays.
    void conflictFallsBackToGit() {
        GitRepoFixture repo;
        repo.commitConflictingPair();
        const LoadedPlan loaded = RebaseEngine(repo.runner()).loadPlan(2, std::nullopt);
        // The fixture's two commits are swapped, which the test relies on to conflict during the
        // replay.
        const QList<PlanItem> plan{loaded.plan[1], loaded.plan[0]};
        const RebaseRun run = apply(repo, plan, loaded.origin(), ApplyRoute::Automatic);
        QCOMPARE(run.outcome.kind, RebaseOutcome::Kind::Conflicted);
        QVERIFY(!run.outcome.inMemory);
        QVERIFY2(run.outcome.log.contains(QStringLiteral("conflicts")),
                 qPrintable(run.outcome.log));
        // Ends the stopped git rebase that run.active describes, so the repository is not left
        // mid-rebase.
        RebaseEngine(repo.runner()).abortConflict(*run.active);
    }

    // commit.gpgSign with an ssh key: every new commit is signed, the reused ones are not.
    void signsNewCommits() {
        GitRepoFixture repo;
        buildHistory(repo);
        // The key is created beside the repository, outside the working tree.
        const QString key = repo.path() + QStringLiteral("/../signing-key");
        QProcess keygen;
        keygen.start(QStringLiteral("ssh-keygen"),
                     {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
                      QStringLiteral("-N"), QString(), QStringLiteral("-f"), key});
        // An empty passphrase was passed with -N; if the key cannot be made, the test is skipped
        // rather than failed.
        if (!keygen.waitForFinished(-1) || keygen.exitCode() != 0)
            QSKIP("ssh-keygen is not available");
        // gpg.format ssh with user.signingKey pointing at the key file, and commit.gpgSign on for
        // every commit.
        for (const auto& [name, value] :
             {std::pair{QStringLiteral("gpg.format"), QStringLiteral("ssh")},
              std::pair{QStringLiteral("user.signingKey"), key},
              std::pair{QStringLiteral("commit.gpgSign"), QStringLiteral("true")}})
            repo.git({QStringLiteral("config"), name, value});
        const LoadedPlan loaded = RebaseEngine(repo.runner()).loadPlan(6, std::nullopt);
        const RebaseRun run = apply(repo, planned(loaded, QStringLiteral("1 2 4 3 r5 6")),
                                    loaded.origin(), ApplyRoute::InMemory);
        QVERIFY2(run.outcome.kind == RebaseOutcome::Kind::Success, qPrintable(run.outcome.log));
        QVERIFY(run.outcome.differences.isEmpty());
        const auto signedAt = [&](const QString& rev) {
            return repo.git({QStringLiteral("cat-file"), QStringLiteral("commit"), rev})
                .contains(QStringLiteral("\ngpgsig -----BEGIN SSH SIGNATURE-----"));
        };
        // With "1 2 4 3 r5 6" the first two rows are reused, so HEAD to HEAD~3 are new and must be
        // signed, while HEAD~4, row 2, keeps its unsigned original.
        for (int back = 0; back < 4; ++back)
            QVERIFY2(signedAt(QStringLiteral("HEAD~%1").arg(back)),
                     qPrintable(QString::number(back)));
        QVERIFY(!signedAt(QStringLiteral("HEAD~4")));
        QCOMPARE(repo.git({QStringLiteral("log"), QStringLiteral("-1"),
                           QStringLiteral("--format=%s"), QStringLiteral("HEAD~1")})
                     .trimmed(),
                 QStringLiteral("Reworded Remove c"));
    }

    // A run killed before its ref transaction leaves the repository as it was: refs, HEAD,
    // index and files (new objects stay, unreachable).
    void killBeforeTheTransaction() {
        GitRepoFixture repo;
        buildHistory(repo);
        // A local change, so the check covers files the run must leave alone as well as refs.
        repo.write(QStringLiteral("base.txt"), "local\n");
        // The pre-rebase hook runs right before the branch would move.
        writeHook(repo, QStringLiteral("pre-rebase"), "kill -KILL \"$TAVRICK_APPLIER_PID\"\n");
        const QString state = repositoryState(repo);
        QProcess applier;
        // TAVRICK_APPLIER is a string macro naming a helper program run in its own process on this
        // repository, so the hook's kill ends that process and not the test.
        applier.start(QStringLiteral(TAVRICK_APPLIER), {repo.path()});
        QVERIFY(applier.waitForFinished(-1));
        // CrashExit shows the helper was killed by the signal rather than finishing.
        QCOMPARE(applier.exitStatus(), QProcess::CrashExit);
        // Refs, HEAD, index and files must match the snapshot taken before the helper started.
        QCOMPARE(repositoryState(repo), state);
        // git's own locks; Tavrick's lock file is stale once its process is gone.
        QDir gitDir(repo.path() + QStringLiteral("/.git"));
        // A lock file left behind would make the next git command in this repository fail.
        for (const QString& lock :
             {QStringLiteral("index.lock"), QStringLiteral("HEAD.lock"),
              QStringLiteral("ORIG_HEAD.lock"), QStringLiteral("packed-refs.lock")})
            QVERIFY2(!gitDir.exists(lock), qPrintable(lock));
        // Branch ref locks must be gone too.
        QCOMPARE(QDir(gitDir.filePath(QStringLiteral("refs/heads")))
                     .entryList({QStringLiteral("*.lock")}, QDir::Files),
                 QStringList());
    }
};

// The class is declared in this source file, so its meta-object code comes from the moc file
// included below.
TAVRICK_TEST_MAIN(TestInMemoryApply)
#include "tst_inmemoryapply.moc"
