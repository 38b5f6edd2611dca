/*
 * Runs the rebase engine against real temporary git repositories and checks what it leaves behind.
 * Most slots build a history with GitRepoFixture, read a plan with loadPlan, and change verbs,
 * order, messages or split buckets. They then apply the plan through git rebase and compare the
 * rewritten history, the log text, the backup refs and the files the user owns. Conflict slots
 * stop a run, act on the ActiveRebase it returns (continue, skip, abort, mark resolved), then hand
 * that same object to driveLoop or abortConflict, so the order apply, act, resume matters. A few
 * slots change process-wide state (environment variables, TMPDIR, QSettings) and set it back
 * before their assertions.
 */
#include "EngineError.h"
#include "GitPath.h"
#include "GitRepoFixture.h"
#include "GitText.h"
#include "HunkParser.h"
#include "MessageEditor.h"
#include "RebaseEngine.h"
#include "RebaseMark.h"
#include "ShellQuote.h"
#include "TemporaryFolders.h"
#include "TestEnvironment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

namespace {
// One apply's result as plain data. It holds either the run with an empty error, or a default run
// with the description of the TavrickError that apply threw. Tests can then compare refusal text
// with QCOMPARE instead of catching.
struct Applied {
    RebaseRun run;
    // Empty when apply returned normally, so tests compare it with QString() to show nothing was
    // refused.
    QString error;
};

// Builds a fresh engine on the fixture's runner and applies through the git rebase route, with an
// empty third argument. Only TavrickError is turned into text. Any other exception still escapes
// and fails the slot.
Applied applyPlan(const GitRepoFixture& repo, const QList<PlanItem>& plan,
                  const PlanOrigin& origin) {
    try {
        return {RebaseEngine(repo.runner()).apply(plan, origin, {}, ApplyRoute::GitRebase), {}};
    } catch (const TavrickError& error) {
        return {{}, error.description()};
    }
}

// Reads the plan from HEAD back, at most depth rows, with std::nullopt as the second argument.
// Rows come oldest first: the last row's hash is the old tip, as appliesPlans checks against the
// backup ref. Some slots pass 1 or 2 to read only the newest rows.
LoadedPlan load(const GitRepoFixture& repo, qint64 depth = 12) {
    return RebaseEngine(repo.runner()).loadPlan(depth, std::nullopt);
}

// Returns a reference into the plan, so a slot can change a row's verb or edit plan in place by
// subject rather than by index. The first match wins. If no subject matches, qFatal ends the whole
// test binary instead of letting a typo pass.
PlanItem& rowWithSubject(QList<PlanItem>& plan, const QString& subject) {
    for (PlanItem& item : plan) {
        if (item.commit.subject == subject)
            return item;
    }
    qFatal("no row %s", qPrintable(subject));
}

// The tree hash of a revision via rev^{tree}. Equal trees show that a rewrite kept the final
// content while commits and hashes changed.
QString tree(const GitRepoFixture& repo, const QString& rev) {
    return repo.git({QStringLiteral("rev-parse"), rev + QStringLiteral("^{tree}")}).trimmed();
}

// Full names of refs under refs/tavrick-backup/, one per output line. SkipEmptyParts drops the
// trailing newline, so no refs give an empty list, which slots compare with QStringList() to show
// a refused apply made no backup.
QStringList backupRefs(const GitRepoFixture& repo) {
    return repo
        .git({QStringLiteral("for-each-ref"), QStringLiteral("--format=%(refname)"),
              QStringLiteral("refs/tavrick-backup/")})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Parses the diff and keeps, in diff order, the ids of hunks whose file name starts with file,
// then returns count of them from index first. mid clips quietly, so asking for 99 returns as many
// as exist, and callers check the size they expect. As a prefix match, a request for 'new.txt'
// would also match a longer name such as 'new.txt.bak'.
QStringList hunkIDs(const QString& diffText, const QString& file, int first, int count) {
    QStringList ids;
    for (const Hunk& hunk : HunkParser::parse(diffText).allHunks()) {
        if (hunk.file.startsWith(file)) // git ends a name with spaces with a tab
            ids.append(hunk.id());
    }
    return ids.mid(first, count);
}

// The id of the file's change as a whole (a rename, a mode, a binary file), or empty.
QString wholeFileID(const QString& diffText, const QString& file) {
    // Uses the same prefix match as hunkIDs, but over parsed files. The first matching file
    // decides. The empty result for an absent file is what callers reject with
    // contains(QString()).
    for (const DiffFile& diffFile : HunkParser::parse(diffText).files) {
        if (diffFile.path.startsWith(file))
            return diffFile.wholeFileID();
    }
    return {};
}

// A split bucket from a subject and hunk ids. The ids go into a set, so duplicates collapse and
// their order carries no meaning.
Bucket bucket(const QString& subject, const QStringList& ids) {
    Bucket result;
    result.subject = subject;
    result.hunkIDs = QSet<QString>(ids.cbegin(), ids.cend());
    return result;
}

// Writes a shell hook and makes it executable for its owner only. git skips a hook file that lacks
// the execute bit, so without setPermissions the hook would never run.
void writeHook(const GitRepoFixture& repo, const QString& name, const QByteArray& body) {
    repo.write(QStringLiteral(".git/hooks/") + name, "#!/bin/sh\n" + body);
    QFile::setPermissions(repo.path() + QStringLiteral("/.git/hooks/") + name,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The raw message of one commit via %B. git log ends it with an extra newline, which is why
// expectations append '\n'.
QString fullMessage(const GitRepoFixture& repo, const QString& rev) {
    return repo.git(
        {QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--format=%B"), rev});
}

QByteArray numberedLines(int count, const QByteArray& tag = {}) {
    QByteArray text;
    for (int i = 1; i <= count; ++i)
        text += QByteArray::number(i) + (i % 10 == 0 ? tag : QByteArray()) + '\n';
    return text;
}

// Whether the process runs: one that exited and that nobody reaped does not.
bool processRuns(qint64 pid) {
    // Reads /proc/<pid>/stat, so it needs a Linux-style proc filesystem. A missing entry means the
    // process is gone.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The state letter follows the command name in parentheses, and that name may itself hold ')'
    // or spaces, so the search starts after the last ')' and skips one space. For "123 (sh) S 1"
    // the letter read is 'S'; a zombie's 'Z' counts as not running.
    return line.mid(line.lastIndexOf(')') + 2, 1) != "Z";
}

// Sets environment variables for one scope, as if Tavrick had been started with them.
class InheritedEnvironment {
public:
    // Sets each variable with qputenv and keeps only the names. On leaving the scope each name is
    // unset, whatever value it had before the scope began.
    explicit InheritedEnvironment(const QMap<QString, QString>& variables)
        : m_names(variables.keys()) {
        for (auto it = variables.cbegin(); it != variables.cend(); ++it)
            qputenv(it.key().toUtf8(), it.value().toUtf8());
    }
    ~InheritedEnvironment() {
        for (const QString& name : m_names)
            qunsetenv(name.toUtf8());
    }

private:
    // Keys in QMap order: the names the destructor unsets.
    QStringList m_names;
};

// Adds `file` in a commit whose message is `message` byte for byte, under an `encoding`
// header ("" for none). git would re-encode a message with no header that is not UTF-8, as
// older gits and other tools did not.
QString rawCommit(const GitRepoFixture& repo, const QString& file, const QByteArray& message,
                  const QByteArray& encoding) {
    // The content is the file's own name plus a newline, so each call stages a different blob.
    repo.write(file, file.toUtf8() + '\n');
    repo.git({QStringLiteral("add"), file});
    const QByteArray identity = "Ada <ada@example.com> 1700000000 +0000\n";
    // Builds the commit object by hand: the tree of the current index, HEAD as the only parent,
    // one fixed identity and timestamp for author and committer, an optional encoding header, a
    // blank line, then the message bytes as given. hash-object -w stores that text as it is.
    QByteArray object = "tree " + repo.git({QStringLiteral("write-tree")}).trimmed().toLatin1() +
                        "\nparent " + repo.head().toLatin1() + "\nauthor " + identity +
                        "committer " + identity;
    if (!encoding.isEmpty())
        object += "encoding " + encoding + '\n';
    object += '\n' + message;
    const QString commit = QString::fromLatin1(
        repo.runner()
            .runRaw({QStringLiteral("hash-object"), QStringLiteral("-t"), QStringLiteral("commit"),
                     QStringLiteral("-w"), QStringLiteral("--stdin")},
                    {}, object)
            .standardOutput.trimmed());
    // update-ref on HEAD follows the symbolic ref, so the checked-out branch moves to the new
    // commit, and the next rawCommit uses it as parent.
    repo.git({QStringLiteral("update-ref"), QStringLiteral("HEAD"), commit});
    return commit;
}

// A commit's encoding header ("" for none) and message, as stored.
std::pair<QByteArray, QByteArray> storedMessage(const GitRepoFixture& repo, const QString& rev) {
    // cat-file returns the object as stored, so the header and message bytes are seen without
    // log's re-encoding.
    const QByteArray object =
        repo.runner()
            .runRaw({QStringLiteral("cat-file"), QStringLiteral("commit"), rev})
            .standardOutput;
    // Headers end at the first blank line. "encoding " is nine bytes, so mid(9) keeps just the
    // header's value, and end + 2 skips both newlines to reach the message.
    const qsizetype end = object.indexOf("\n\n");
    QByteArray encoding;
    for (const QByteArray& line : object.left(end).split('\n')) {
        if (line.startsWith("encoding "))
            encoding = line.mid(9);
    }
    return {encoding, object.mid(end + 2)};
}

} // namespace

// Qt Test slots; slots that need a repository build their own GitRepoFixture, so no git state
// passes from one slot to the next.
class TestRebaseEngine : public QObject {
    Q_OBJECT

private slots:
    void todoTexts() {
        QList<PlanItem> plan;
        plan.append(PlanItem{Commit{QStringLiteral("aaa"), {}, QStringLiteral("Old A"), {}, {}, 0},
                             Verb::Reword, std::nullopt, QStringLiteral("New A")});
        plan.append(PlanItem{Commit{QStringLiteral("bbb"), {}, QString(), {}, {}, 0}, Verb::Drop,
                             std::nullopt, std::nullopt});
        QCOMPARE(RebaseEngine::todoText(plan), QStringLiteral("reword aaa Old A\ndrop bbb \n"));
        QCOMPARE(RebaseEngine::todoText({}), QStringLiteral("\n"));

        QCOMPARE(shellQuoted(QStringLiteral("/tmp/it's here")),
                 QStringLiteral("'/tmp/it'\\''s here'"));
    }

    // format renders a result as "label → exit N", then standard output and standard error, each
    // trimmed and ending in a newline. Parts that are blank after trimming are left out, so both
    // empty give the header alone. In the third case 'out' comes before 'err', which fixes the
    // order of the fields. Carriage returns and the terminal escape collapse the progress lines to
    // the text that was finally shown.
    void logEntries() {
        QCOMPARE(format({QString(), QString(), 0}, QStringLiteral("rebase -i")),
                 QStringLiteral("rebase -i → exit 0\n"));
        QCOMPARE(format({QStringLiteral(" \n"), QStringLiteral("\nerror: nope\n"), 1},
                        QStringLiteral("rebase --continue")),
                 QStringLiteral("rebase --continue → exit 1\nerror: nope\n"));
        QCOMPARE(format({QStringLiteral("out\n"), QStringLiteral("err"), 128}, QStringLiteral("x")),
                 QStringLiteral("x → exit 128\nout\nerr\n"));
        // What git draws for a terminal reads as the terminal would show it.
        QCOMPARE(format({QString(),
                         QStringLiteral(
                             "Rebasing (1/2)\rRebasing (2/2)\r\x1b[KSuccessfully rebased.\r\n"),
                         0},
                        QStringLiteral("rebase -i")),
                 QStringLiteral("rebase -i → exit 0\nSuccessfully rebased.\n"));
    }

    void cleanupRemovesOnlyItsFiles() {
        const QString dir = QDir::tempPath();
        ActiveRebase active;
        active.todoFile = dir + QStringLiteral("/todo.txt");
        // Each QFile temporary creates an empty file and closes it when the statement ends.
        QFile(active.todoFile).open(QIODevice::WriteOnly);
        const QString neighbour = dir + QStringLiteral("/neighbour.txt");
        QFile(neighbour).open(QIODevice::WriteOnly);
        active.cleanup();
        active.cleanup();
        QVERIFY(!QFileInfo::exists(active.todoFile));
        QVERIFY(QFileInfo::exists(neighbour));
    }

    // Verb edits on a five-commit branch, checked on the rewritten history.
    void appliesPlans_data() {
        QTest::addColumn<QStringList>("verbs");    // one per row, oldest first; "" keeps pick
        QTest::addColumn<QList<int>>("order");     // new order of the rows
        QTest::addColumn<QStringList>("messages"); // new messages of reworded rows, by row
        QTest::addColumn<QStringList>("expected"); // full messages after the rebase, oldest first
        // 'same' keeps rows in their loaded order. 'none' has no entries, so value() gives every
        // row a null message.
        const QList<int> same{0, 1, 2, 3, 4};
        const QStringList none;
        QTest::newRow("all pick") << QStringList{} << same << none
                                  << QStringList{"C1", "C2", "C3", "C4", "C5"};
        QTest::newRow("reorder") << QStringList{} << QList<int>{4, 0, 2, 1, 3} << none
                                 << QStringList{"C5", "C1", "C3", "C2", "C4"};
        // C2 and C4 are dropped, leaving three commits. The tree check below is skipped for such
        // rows because f2 and f4 vanish.
        QTest::newRow("drop") << QStringList{"", "drop", "", "drop", ""} << same << none
                              << QStringList{"C1", "C3", "C5"};
        // Two fixups fold C2 and C3 into C1, and only C1's message remains.
        QTest::newRow("fixup chain") << QStringList{"", "fixup", "fixup", "", ""} << same << none
                                     << QStringList{"C1", "C4", "C5"};
        // The squash appends C3's message to C2's with one blank line between them.
        QTest::newRow("squash keeps both messages")
            << QStringList{"", "", "squash", "", ""} << same << none
            << QStringList{"C1", "C2\n\nC3", "C4", "C5"};
        // A fixup's message never joins a squash's, wherever it is in the chain.
        QTest::newRow("squash, then fixup") << QStringList{"", "", "squash", "fixup", ""} << same
                                            << none << QStringList{"C1", "C2\n\nC3", "C5"};
        // C3 folds into C2 without its message, then C4's squash appends C4's message.
        QTest::newRow("fixup, then squash") << QStringList{"", "", "fixup", "squash", ""} << same
                                            << none << QStringList{"C1", "C2\n\nC4", "C5"};
        // The typed message loses its leading spaces and trailing blank lines, and C2's fixup adds
        // nothing to it.
        QTest::newRow("reword with body, then fixup")
            << QStringList{"reword", "fixup", "", "", ""} << same
            << QStringList{"  New one\n\nBody line\n\n", "", "", "", ""}
            << QStringList{"New one\n\nBody line", "C3", "C4", "C5"};
        // A reword whose new text is only white space counts as no new message, so C3 keeps its
        // own.
        QTest::newRow("white-space message keeps the old one")
            << QStringList{"", "", "reword", "", ""} << same
            << QStringList{"", "", " \n\t\n", "", ""} << QStringList{"C1", "C2", "C3", "C4", "C5"};
        // A message given to a row whose verb stays pick has no effect.
        QTest::newRow("new message on a pick row is ignored")
            << QStringList{} << same << QStringList{"", "Ignored", "", "", ""}
            << QStringList{"C1", "C2", "C3", "C4", "C5"};
        // An edit row with no split plan pauses, and the run goes on past it by itself, leaving
        // history as it was. The log names the pause with the commit's short hash.
        QTest::newRow("edit without a split plan")
            << QStringList{"", "edit", "", "", ""} << same << none
            << QStringList{"C1", "C2", "C3", "C4", "C5"};
    }
    void appliesPlans() {
        QFETCH(QStringList, verbs);
        QFETCH(QList<int>, order);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, expected);
        // A base commit plus C1 to C5, each adding its own file. Any reorder applies without
        // conflict, and the final tree stays the same unless a row is dropped.
        GitRepoFixture repo;
        repo.commitFile(QStringLiteral("base.txt"), "base\n", QStringLiteral("Base"));
        for (int i = 1; i <= 5; ++i)
            repo.commitFile(QStringLiteral("f%1.txt").arg(i), "x\n", QStringLiteral("C%1").arg(i));
        const QString headTree = tree(repo, QStringLiteral("HEAD"));

        const LoadedPlan loaded = load(repo);
        QList<PlanItem> plan;
        // Rows are taken in the new order, but verbs and messages are looked up by the original
        // index, so they travel with their commit when it moves.
        for (int index : order) {
            PlanItem item = loaded.plan[index];
            // value() gives an empty string past the end, so an empty verbs list leaves every row
            // a pick.
            if (!verbs.value(index).isEmpty())
                item.verb = *verbFromText(verbs[index]);
            // A non-empty message is always set. For a reword given an empty string, that empty
            // string is still set, so the engine sees a reword with nothing typed. A row with a
            // null message gets none.
            if (!messages.value(index).isNull() && !messages[index].isEmpty())
                item.newMessage = messages[index];
            else if (verbs.value(index) == QLatin1String("reword"))
                item.newMessage = messages.value(index);
            plan.append(item);
        }

        const Applied applied = applyPlan(repo, plan, loaded.origin());
        QCOMPARE(applied.error, QString());
        QCOMPARE(applied.run.outcome.kind, RebaseOutcome::Kind::Success);
        QVERIFY(!applied.run.active);
        // A successful run's log begins with the header format writes for the rebase -i step.
        QVERIFY2(applied.run.outcome.log.startsWith(QStringLiteral("rebase -i → exit 0")),
                 qPrintable(applied.run.outcome.log));
        // The backup ref points at the old tip, the last loaded row, so the history before the
        // rewrite stays reachable.
        QVERIFY(applied.run.outcome.backupRef.startsWith(QLatin1String("refs/tavrick-backup/")));
        QCOMPARE(repo.git({QStringLiteral("rev-parse"), applied.run.outcome.backupRef}).trimmed(),
                 loaded.plan.last().commit.fullHash);

        // %B%x00 ends each message with a NUL, so multi-line bodies can be split apart. Trimming
        // drops the newline git puts between entries, and blank entries are skipped.
        const QString log =
            repo.git({QStringLiteral("log"), QStringLiteral("--reverse"),
                      QStringLiteral("--format=%B%x00"), loaded.base + QStringLiteral("..HEAD")});
        QStringList bodies;
        for (const QString& body : log.split(QChar(0), Qt::SkipEmptyParts)) {
            if (!body.trimmed().isEmpty())
                bodies.append(body.trimmed());
        }
        QCOMPARE(bodies, expected);
        // Reordering, folding and rewording keep the final tree; only a drop removes files.
        if (!verbs.contains(QLatin1String("drop")))
            QCOMPARE(tree(repo, QStringLiteral("HEAD")), headTree);
        // Only the 'edit' row has an edit verb, on row 1, so the pause line must name that row's
        // short hash.
        if (verbs.contains(QLatin1String("edit")))
            QVERIFY(applied.run.outcome.log.contains(QStringLiteral("── Pausing on edit ") +
                                                     loaded.plan[1].commit.shortHash));
        // Temporary files are gone.
        QCOMPARE(QDir(QDir::tempPath()).entryList({QStringLiteral("tavrick-*")}), QStringList());
    }

    void splitsCommits_data() {
        // Each inner list holds indexes into the three hunk ids of big.txt, one list per bucket.
        QTest::addColumn<QList<QList<int>>>("buckets"); // hunk indexes of big.txt per bucket
        QTest::addColumn<QStringList>("expected");      // subjects of the split commits
        QTest::newRow("two buckets cover it")
            << QList<QList<int>>{{0, 2}, {1}} << QStringList{"Part one", "Part two"};
        // The third bucket is empty and unnamed. Hunk 2, which no bucket claims, ends in a commit
        // under the original subject plus " (leftover)".
        QTest::newRow("three buckets with leftover")
            << QList<QList<int>>{{0}, {1}, {}}
            << QStringList{"Part one", "Part two", "Big (leftover)"};
        // The first bucket already takes hunk 1, so the second finds nothing left to commit and
        // makes no commit.
        QTest::newRow("bucket claimed twice has no live hunks")
            << QList<QList<int>>{{0, 1, 2}, {1}} << QStringList{"Part one"};
    }
    void splitsCommits() {
        QFETCH(QList<QList<int>>, buckets);
        QFETCH(QStringList, expected);
        GitRepoFixture repo;
        // Thirty lines whose 10th, 20th and 30th lines change in 'Big', giving three hunks.
        repo.commitFile(QStringLiteral("big.txt"), numberedLines(30), QStringLiteral("Base"));
        repo.commitFile(QStringLiteral("big.txt"), numberedLines(30, " changed"),
                        QStringLiteral("Big"));
        // A later commit checks that the rebase carries on after the split.
        repo.commitFile(QStringLiteral("after.txt"), "after\n", QStringLiteral("After"));
        const QString headTree = tree(repo, QStringLiteral("HEAD"));
        LoadedPlan loaded = load(repo);
        PlanItem& big = rowWithSubject(loaded.plan, QStringLiteral("Big"));
        // The ids come from the engine's own diff of the commit, in its hunk order, and the first
        // three are kept.
        const QString diff = RebaseEngine(repo.runner()).diff(big.commit.fullHash);
        const QStringList ids = hunkIDs(diff, QStringLiteral("big.txt"), 0, 3);
        QCOMPARE(ids.size(), 3);

        EditPlan editPlan;
        // Bucket b takes names[b]; the third name is empty.
        const QStringList names{QStringLiteral("Part one"), QStringLiteral("Part two"), QString()};
        for (qsizetype b = 0; b < buckets.size(); ++b) {
            QStringList chosen;
            for (int index : buckets[b])
                chosen.append(ids[index]);
            editPlan.buckets.append(bucket(names[b], chosen));
        }
        big.verb = Verb::Edit;
        big.editPlan = editPlan;
        repo.write(QStringLiteral("untracked.txt"), "mine\n"); // never part of a leftover

        const Applied applied = applyPlan(repo, loaded.plan, loaded.origin());
        QCOMPARE(applied.error, QString());
        QVERIFY2(applied.run.outcome.kind == RebaseOutcome::Kind::Success,
                 qPrintable(applied.run.outcome.log));
        // subjects lists commits from base to HEAD, oldest first, so the split parts must stand
        // where 'Big' was, before 'After'.
        QCOMPARE(repo.subjects(loaded.base + QStringLiteral("..HEAD")),
                 expected + QStringList{"After"});
        QCOMPARE(tree(repo, QStringLiteral("HEAD")), headTree);
        QCOMPARE(repo.read(QStringLiteral("untracked.txt")), QByteArray("mine\n"));
        // An empty differences list means the engine's check of the result against the plan found
        // nothing to report.
        QCOMPARE(applied.run.outcome.differences, QStringList());
        // As after any rebase, ORIG_HEAD names the old tip, whatever the split moved.
        QCOMPARE(repo.git({QStringLiteral("rev-parse"), QStringLiteral("ORIG_HEAD")}).trimmed(),
                 loaded.head);
        const QString& log = applied.run.outcome.log;
        // The split log shows the reset to the parent first, and it counts the plan's buckets,
        // empty ones included. For example, 'bucket claimed twice' still logs "into 2 commits"
        // though only one commit results.
        QVERIFY2(
            log.contains(QStringLiteral("── Splitting %1 into %2 commits ──\n  reset HEAD^ → 0\n")
                             .arg(big.commit.shortHash)
                             .arg(buckets.size())),
            qPrintable(log));
        if (QTest::currentDataTag() == QLatin1String("two buckets cover it"))
            QVERIFY(log.contains(QLatin1String("  Bucket 1 (Part one): 2 hunks committed\n"
                                               "  Bucket 2 (Part two): 1 hunk committed\n")));
        if (QTest::currentDataTag() == QLatin1String("bucket claimed twice has no live hunks"))
            QVERIFY(
                log.contains(QLatin1String("  Bucket 2 (Part two): no live hunks, skipping\n")));
        if (expected.last().endsWith(QLatin1String("(leftover)")))
            QVERIFY(log.contains(
                QLatin1String("  Leftover changes: committed under 'Big (leftover)'\n")));
    }

    // New files, renames and binary files go where they were assigned; the user's own
    // untracked files never end up in a commit; the split commits add up to the original.
    void splitKeepsEveryKindOfChange() {
        GitRepoFixture repo;
        repo.write(QStringLiteral("old name.txt"), numberedLines(20));
        repo.write(QStringLiteral("sub/code.txt"), numberedLines(20));
        repo.commit(QStringLiteral("Base"));
        repo.git(
            {QStringLiteral("mv"), QStringLiteral("old name.txt"), QStringLiteral("new name.txt")});
        repo.write(QStringLiteral("new name.txt"), numberedLines(20, " renamed"));
        repo.write(QStringLiteral("sub/code.txt"), numberedLines(20, " edited"));
        repo.write(QStringLiteral("sub/added.txt"), "brand new\n");
        // Content with NUL bytes, which git treats as binary and shows with no hunks.
        repo.write(QStringLiteral("image.bin"), QByteArray("\0\1\2\3", 4));
        const QString original = repo.commit(QStringLiteral("Mixed"));
        // Written after the commit, so it stays untracked through the whole split.
        repo.write(QStringLiteral("untracked-notes.txt"), "mine\n");
        const QString originalTree = tree(repo, QStringLiteral("HEAD"));

        LoadedPlan loaded = load(repo);
        const QString diff = RebaseEngine(repo.runner()).diff(original);
        // The first bucket gets the new file's single hunk, the renamed file's two hunks, and the
        // whole-file ids of the rename and the binary: 1 + 2 + 1 + 1 = 5, as checked below.
        QStringList toFirst = hunkIDs(diff, QStringLiteral("sub/added.txt"), 0, 1);
        toFirst += hunkIDs(diff, QStringLiteral("new name.txt"), 0, 99);
        toFirst += wholeFileID(diff, QStringLiteral("new name.txt"));
        toFirst += wholeFileID(diff, QStringLiteral("image.bin"));
        // Every hunk of sub/code.txt goes to the second bucket.
        const QStringList toSecond = hunkIDs(diff, QStringLiteral("sub/code.txt"), 0, 99);
        QCOMPARE(toFirst.size(), 5);
        QVERIFY(!toFirst.contains(QString()));
        QVERIFY(!toSecond.isEmpty());
        // The root commit serves as the base, so the only row, plan[0], is 'Mixed'.
        loaded.plan[0].verb = Verb::Edit;
        loaded.plan[0].editPlan = EditPlan{{bucket(QStringLiteral("Added and renamed"), toFirst),
                                            bucket(QStringLiteral("Code"), toSecond)}};

        // Opened at a subfolder, as a user may do.
        RebaseRun run = RebaseEngine(GitRunner(repo.path() + QStringLiteral("/sub")))
                            .apply(loaded.plan, loaded.origin(), {}, ApplyRoute::GitRebase);
        QVERIFY2(run.outcome.kind == RebaseOutcome::Kind::Success, qPrintable(run.outcome.log));
        QVERIFY2(repo.subjects(loaded.base + QStringLiteral("..HEAD")) ==
                     (QStringList{"Added and renamed", "Code"}),
                 qPrintable(run.outcome.log));
        QCOMPARE(tree(repo, QStringLiteral("HEAD")), originalTree);
        // --name-status with an empty format lists only the status letter and path of each change
        // in the first part, HEAD^.
        const QString first = repo.git({QStringLiteral("show"), QStringLiteral("--name-status"),
                                        QStringLiteral("--format="), QStringLiteral("HEAD^")});
        QVERIFY2(first.contains(QLatin1String("A\tsub/added.txt")), qPrintable(first));
        QVERIFY(first.contains(QLatin1String("A\timage.bin")));
        // A rename prints as R plus a similarity score, so only the letter and the new name are
        // checked.
        QVERIFY(first.contains(QLatin1String("R")) &&
                first.contains(QLatin1String("new name.txt")));
        QVERIFY(!first.contains(QLatin1String("sub/code.txt")));
        QCOMPARE(repo.read(QStringLiteral("untracked-notes.txt")), QByteArray("mine\n"));
        QVERIFY(repo.git({QStringLiteral("status"), QStringLiteral("--porcelain")})
                    .contains(QLatin1String("?? untracked-notes.txt")));
    }

    // A rename, a mode change and a binary file are changes of their own: each part of the
    // split holds exactly what went to its bucket, whichever comes first, the renamed file's
    // lines before its new name or after it.
    void splitCarriesWholeFileChangesToTheirBuckets_data() {
        QTest::addColumn<bool>("structureFirst");
        QTest::newRow("rename and mode first") << true;
        QTest::newRow("lines and binary first") << false;
    }
    void splitCarriesWholeFileChangesToTheirBuckets() {
        QFETCH(bool, structureFirst);
        GitRepoFixture repo;
        repo.write(QStringLiteral("old.txt"), numberedLines(20));
        repo.write(QStringLiteral("run.sh"), "echo hi\n");
        repo.write(QStringLiteral("notes.txt"), numberedLines(30));
        repo.write(QStringLiteral("keep.bin"), QByteArray("\0\1\2", 3));
        const QString base = repo.commit(QStringLiteral("Base"));
        repo.git({QStringLiteral("mv"), QStringLiteral("old.txt"), QStringLiteral("new.txt")});
        // The moved file has its tenth line replaced, giving one content hunk on top of the
        // rename.
        repo.write(QStringLiteral("new.txt"), numberedLines(20).replace("\n10\n", "\nten\n"));
        const QString script = repo.path() + QStringLiteral("/run.sh");
        // Adding the owner execute bit makes a change of mode only, with no hunks.
        QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
        QByteArray notes = numberedLines(30);
        const QByteArray notesWithThree = QByteArray(notes).replace("\n3\n", "\nthree\n");
        const QByteArray notesWithTwentySeven =
            QByteArray(notes).replace("\n27\n", "\ntwenty-seven\n");
        repo.write(QStringLiteral("notes.txt"),
                   notes.replace("\n3\n", "\nthree\n").replace("\n27\n", "\ntwenty-seven\n"));
        // The binary file changes content, shown as one whole-file change.
        repo.write(QStringLiteral("keep.bin"), QByteArray("\0\3\2\1", 4));
        const QString original = repo.commit(QStringLiteral("Every kind"));

        const QString diff = RebaseEngine(repo.runner()).diff(original);
        const QStringList renamedLines = hunkIDs(diff, QStringLiteral("new.txt"), 0, 99);
        const QStringList notesHunks = hunkIDs(diff, QStringLiteral("notes.txt"), 0, 99);
        // Structure takes the rename, the mode change and the first notes hunk. Content takes the
        // renamed file's line change, the binary change and the second notes hunk. Each bucket
        // thus holds one hunk and two whole-file changes, the count the log line below checks.
        const QStringList structure{wholeFileID(diff, QStringLiteral("new.txt")),
                                    wholeFileID(diff, QStringLiteral("run.sh")),
                                    notesHunks.value(0)};
        const QStringList content{renamedLines.value(0),
                                  wholeFileID(diff, QStringLiteral("keep.bin")),
                                  notesHunks.value(1)};
        QCOMPARE(renamedLines.size(), 1);
        QCOMPARE(notesHunks.size(), 2);
        // value() gives an empty string for a missing index, and wholeFileID gives one for a
        // missing file, so this catches anything not found.
        QVERIFY(!structure.contains(QString()) && !content.contains(QString()));

        LoadedPlan loaded = load(repo);
        loaded.plan[0].verb = Verb::Edit;
        loaded.plan[0].editPlan = structureFirst
                                      ? EditPlan{{bucket(QStringLiteral("Structure"), structure),
                                                  bucket(QStringLiteral("Content"), content)}}
                                      : EditPlan{{bucket(QStringLiteral("Content"), content),
                                                  bucket(QStringLiteral("Structure"), structure)}};
        const RebaseRun run = RebaseEngine(repo.runner())
                                  .apply(loaded.plan, loaded.origin(), {}, ApplyRoute::GitRebase);
        QVERIFY2(run.outcome.kind == RebaseOutcome::Kind::Success, qPrintable(run.outcome.log));
        QVERIFY2(
            run.outcome.log.contains(QLatin1String(": 1 hunk, 2 whole-file changes committed\n")),
            qPrintable(run.outcome.log));
        QCOMPARE(repo.subjects(base + QStringLiteral("..HEAD")),
                 structureFirst ? QStringList({"Structure", "Content"})
                                : QStringList({"Content", "Structure"}));
        // Whatever the order, the last part's tree equals the original commit's.
        QCOMPARE(tree(repo, QStringLiteral("HEAD")), tree(repo, original));

        // The first part, file by file: mode, blob, name.
        const auto blob = [&](const QString& rev, const QString& path) {
            // rev:path names the blob at that path in that revision.
            return repo.git({QStringLiteral("rev-parse"), rev + u':' + path}).trimmed();
        };
        // One line of ls-tree output: mode, type, hash, a tab, then the path.
        const auto entry = [](const QString& mode, const QString& hash, const QString& path) {
            return mode + QStringLiteral(" blob ") + hash + u'\t' + path;
        };
        // ls-tree -r lists the first part's files sorted by path, so the expectations below are in
        // that order.
        const QStringList firstPart =
            repo.git({QStringLiteral("ls-tree"), QStringLiteral("-r"), QStringLiteral("HEAD^")})
                .split(u'\n', Qt::SkipEmptyParts);
        if (structureFirst) {
            QCOMPARE(firstPart,
                     QStringList({entry("100644", blob(base, "keep.bin"), "keep.bin"),
                                  entry("100644", blob(base, "old.txt"), "new.txt"),
                                  entry("100644", blob("HEAD^", "notes.txt"), "notes.txt"),
                                  entry("100755", blob(base, "run.sh"), "run.sh")}));
            QCOMPARE(repo.git({QStringLiteral("show"), QStringLiteral("HEAD^:notes.txt")}).toUtf8(),
                     notesWithThree);
        } else {
            QCOMPARE(firstPart,
                     QStringList({entry("100644", blob(original, "keep.bin"), "keep.bin"),
                                  entry("100644", blob("HEAD^", "notes.txt"), "notes.txt"),
                                  entry("100644", blob(original, "new.txt"), "old.txt"),
                                  entry("100644", blob(base, "run.sh"), "run.sh")}));
            QCOMPARE(repo.git({QStringLiteral("show"), QStringLiteral("HEAD^:notes.txt")}).toUtf8(),
                     notesWithTwentySeven);
        }
    }

    // A conflict stops the run; continue, skip and abort each end it as the user chose.
    void conflictFlow_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("expected"); // subjects after the base
        // Resolving keeps 'Second change'. Skip leaves it out. Abort restores the three old
        // commits.
        QTest::newRow("continue") << "continue" << QStringList{"Second change", "Later"};
        QTest::newRow("skip") << "skip" << QStringList{"Later"};
        QTest::newRow("abort") << "abort" << QStringList{"First change", "Second change", "Later"};
    }
    void conflictFlow() {
        QFETCH(QString, action);
        QFETCH(QStringList, expected);
        GitRepoFixture repo;
        // The pair changes shared.txt twice, so the second change depends on the first.
        repo.commitConflictingPair();
        repo.commitFile(QStringLiteral("later.txt"), "later\n", QStringLiteral("Later"));
        const QString before = repo.head();
        LoadedPlan loaded = load(repo);
        loaded.plan[0].verb = Verb::Drop; // "Second change" no longer applies cleanly
        loaded.plan[2].verb = Verb::Reword;
        loaded.plan[2].newMessage = QStringLiteral("Later, reworded");
        // The reword of 'Later' takes effect only when the run goes on. After an abort the old
        // subject remains.
        if (action == QLatin1String("continue") || action == QLatin1String("skip"))
            expected.last() = QStringLiteral("Later, reworded");

        const RebaseEngine engine(repo.runner());
        // Dropping the first change makes the second one conflict in shared.txt, and apply returns
        // with the run still active.
        RebaseRun run = engine.apply(loaded.plan, loaded.origin(), {}, ApplyRoute::GitRebase);
        QCOMPARE(run.outcome.kind, RebaseOutcome::Kind::Conflicted);
        QCOMPARE(run.outcome.conflictedFiles, QStringList{QStringLiteral("shared.txt")});
        QVERIFY(run.active);
        QVERIFY(QFileInfo::exists(run.active->todoFile));
        const std::optional<QList<PlanItem>> remaining = engine.readRemainingTodo();
        QVERIFY(remaining);
        QCOMPARE(remaining->size(), 1);
        QCOMPARE(remaining->first().commit.fullHash, loaded.plan[2].commit.fullHash);
        QCOMPARE(remaining->first().verb, Verb::Reword);

        // The shared pointer keeps the ActiveRebase alive into driveLoop, which appends to its log
        // and goes on from it.
        const std::shared_ptr<ActiveRebase> active = run.active;
        if (action == QLatin1String("abort")) {
            const RebaseEngine::Aborted aborted = engine.abortConflict(*active);
            const RebaseOutcome& outcome = aborted.outcome;
            QVERIFY2(aborted.restore.restored, qPrintable(aborted.restore.detail));
            QCOMPARE(outcome.kind, RebaseOutcome::Kind::Failed);
            QVERIFY(outcome.log.endsWith(QLatin1String("\nAborted by user.\n")));
            QCOMPARE(repo.head(), before);
            QCOMPARE(repo.git({QStringLiteral("rev-parse"), outcome.backupRef}).trimmed(), before);
            QVERIFY(!engine.isRebaseInProgress());
            // A second abort, with nothing left to abort, still reports the backup.
            QCOMPARE(engine.abortConflict(*active).outcome.backupRef, outcome.backupRef);
        } else {
            // For continue, the conflict is resolved by writing the second side and staging it.
            // For skip, nothing is resolved and the stopped commit is left out.
            QString label = QStringLiteral("rebase --skip");
            if (action == QLatin1String("continue")) {
                repo.write(QStringLiteral("shared.txt"), "second\n");
                repo.git({QStringLiteral("add"), QStringLiteral("shared.txt")});
                label = QStringLiteral("rebase --continue");
            }
            engine.writeRemainingTodo(*remaining);
            // The step runs with the run's environment, active->env, which carries the editors the
            // rebase was started with. Its result goes into the run's log in the engine's own
            // format before driveLoop takes over from where git stopped.
            const GitRunner::Result step = repo.runner().runImpl(
                {QStringLiteral("rebase"), QStringLiteral("--") + action}, active->env);
            active->log += format(step, label);
            run = engine.driveLoop(loaded.plan, active);
            QVERIFY2(run.outcome.kind == RebaseOutcome::Kind::Success, qPrintable(run.outcome.log));
            QVERIFY(run.outcome.log.contains(label + QStringLiteral(" → exit")));
            QVERIFY(!QFileInfo::exists(active->todoFile));
        }
        QCOMPARE(repo.subjects(loaded.base + QStringLiteral("..HEAD")), expected);
    }

    void remainingTodoRoundTripKeepsGitsOwnLines() {
        GitRepoFixture repo;
        repo.commitConflictingPair();
        const QStringList later = repo.commitSeries(3, QStringLiteral("Later"));
        // With rebase.abbreviateCommands, git writes 'p' for pick, which the engine must still
        // read.
        repo.git({QStringLiteral("config"), QStringLiteral("rebase.abbreviateCommands"),
                  QStringLiteral("true")});
        LoadedPlan loaded = load(repo);
        std::swap(loaded.plan[0], loaded.plan[1]);
        const RebaseEngine engine(repo.runner());
        RebaseRun run = engine.apply(loaded.plan, loaded.origin(), {}, ApplyRoute::GitRebase);
        QCOMPARE(run.outcome.kind, RebaseOutcome::Kind::Conflicted);

        // What git has left, with lines of its own between ours.
        const QString todoFile =
            repo.git({QStringLiteral("rev-parse"), QStringLiteral("--git-path"),
                      QStringLiteral("rebase-merge/git-rebase-todo")})
                .trimmed();
        QFile todo(repo.path() + QLatin1Char('/') + todoFile);
        QVERIFY(todo.open(QIODevice::WriteOnly));
        todo.write(
            QStringLiteral("p %1 Later 1\nexec true\n# note\nfixup -C %2 Later 2\np %3 Later 3\n")
                .arg(later[0], later[1], later[2])
                .toUtf8());
        todo.close();

        QList<PlanItem> remaining = *engine.readRemainingTodo();
        QCOMPARE(remaining.size(), 2); // exec and "fixup -C" are not rows
        QCOMPARE(remaining[0].verb, Verb::Pick);
        QCOMPARE(remaining[0].commit.subject, QStringLiteral("Later 1"));
        // Swapping the two readable rows and writing them back moves the commits between the two
        // pick slots and spells 'p' out as 'pick'. Every other line keeps its place.
        std::swap(remaining[0], remaining[1]);
        engine.writeRemainingTodo(remaining);
        QVERIFY(todo.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(todo.readAll()),
                 QStringLiteral(
                     "pick %3 Later 3\nexec true\n# note\nfixup -C %2 Later 2\npick %1 Later 1\n")
                     .arg(later[0], later[1], later[2]));
        todo.close();

        // A row git no longer plans to run takes no real commit's slot.
        PlanItem gone = remaining[0];
        gone.commit.fullHash = loaded.plan[0].commit.fullHash;
        engine.writeRemainingTodo({gone, remaining[1], remaining[0]});
        QVERIFY(todo.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(todo.readAll()),
                 QStringLiteral(
                     "pick %1 Later 1\nexec true\n# note\nfixup -C %2 Later 2\npick %3 Later 3\n")
                     .arg(later[0], later[1], later[2]));
        todo.close();

        // Leaving a row out of the list never drops its commit.
        engine.writeRemainingTodo({remaining[1]});
        // Only 'Later 1' was written, yet Later 3's line is still in the file.
        QVERIFY(todo.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(todo.readAll()).contains(later[2]));
    }

    void remainingTodoParsing() {
        GitRepoFixture repo;
        repo.commitSeries(2);
        const RebaseEngine engine(repo.runner());
        QCOMPARE(engine.readRemainingTodo(), std::nullopt);
        QDir().mkpath(repo.path() + QStringLiteral("/.git/rebase-merge"));
        QFile todo(repo.path() + QStringLiteral("/.git/rebase-merge/git-rebase-todo"));
        const QString hash = QStringLiteral("0123456789012345678901234567890123456789");
        todo.open(QIODevice::WriteOnly);
        todo.write(QStringLiteral("# only a comment\n\n").toUtf8());
        todo.close();
        QCOMPARE(engine.readRemainingTodo(), QList<PlanItem>{});
        todo.open(QIODevice::WriteOnly);
        // Leading spaces before the verb are skipped, and the subject is everything after the one
        // space following the hash. So " two spaces" keeps a leading space and loses its trailing
        // tab. A line with no subject gives an empty one, and comments and blank lines are
        // skipped. The short hash is the first seven characters of the full one.
        todo.write(QStringLiteral("  pick %1  two spaces\t\n# c\n\nedit %1\nsquash %1 x\n")
                       .arg(hash)
                       .toUtf8());
        todo.close();
        const QList<PlanItem> rows = *engine.readRemainingTodo();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].commit.shortHash, hash.left(7));
        QCOMPARE(rows[0].commit.subject, QStringLiteral(" two spaces"));
        QCOMPARE(rows[1].commit.subject, QString());
        QCOMPARE(rows[2].verb, Verb::Squash);
        // The folder was made by hand, not by a rebase, so it is removed by hand.
        QDir(repo.path() + QStringLiteral("/.git/rebase-merge")).removeRecursively();
    }

    // git refuses to start: the outcome says so, and nothing of the user's is touched.
    void refusedStartIsAFailure_data() {
        QTest::addColumn<QString>("cause");
        QTest::newRow("local changes") << "local changes";
        QTest::newRow("pre-rebase hook") << "hook";
        QTest::newRow("stale index lock") << "lock";
    }
    void refusedStartIsAFailure() {
        QFETCH(QString, cause);
        GitRepoFixture repo;
        repo.commitSeries(3);
        const QString before = repo.head();
        // Each case starts from an unsaved edit to a tracked file. In 'local changes' the edit
        // stays in the work tree, and git refuses to rebase over it.
        repo.write(QStringLiteral("file1.txt"), "my unsaved work\n");
        // The edit ends up staged and stashed, leaving a clean tree, so only the hook that exits 1
        // can refuse the start.
        if (cause == QLatin1String("hook")) {
            repo.git({QStringLiteral("stash"), QStringLiteral("-q")});
            repo.write(QStringLiteral(".git/hooks/pre-rebase"),
                       "#!/bin/sh\necho 'not today' >&2\nexit 1\n");
            QFile::setPermissions(repo.path() + QStringLiteral("/.git/hooks/pre-rebase"),
                                  QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            repo.git({QStringLiteral("stash"), QStringLiteral("pop"), QStringLiteral("-q")});
            repo.git({QStringLiteral("add"), QStringLiteral("file1.txt")});
            repo.git({QStringLiteral("stash"), QStringLiteral("-q")});
        }
        // A leftover index.lock with a clean tree: git can not take the index and refuses to
        // start.
        if (cause == QLatin1String("lock")) {
            repo.git({QStringLiteral("stash"), QStringLiteral("-q")});
            repo.write(QStringLiteral(".git/index.lock"), "");
        }
        // Snapshots of the file and of porcelain status, to show afterwards that the refused start
        // changed neither.
        const QByteArray worktree = repo.read(QStringLiteral("file1.txt"));
        const QString status = repo.git({QStringLiteral("status"), QStringLiteral("--porcelain")});

        LoadedPlan loaded = load(repo);
        std::swap(loaded.plan[0], loaded.plan[1]);
        const Applied applied = applyPlan(repo, loaded.plan, loaded.origin());
        // A refused start is a Failed outcome rather than a thrown error. needsRestore stays false
        // because nothing was rewritten.
        QCOMPARE(applied.error, QString());
        QCOMPARE(applied.run.outcome.kind, RebaseOutcome::Kind::Failed);
        QVERIFY(!applied.run.outcome.needsRestore);
        QVERIFY(applied.run.outcome.log.contains(QLatin1String("did not start")));
        QCOMPARE(repo.head(), before);
        QCOMPARE(repo.read(QStringLiteral("file1.txt")), worktree);
        QCOMPARE(repo.git({QStringLiteral("status"), QStringLiteral("--porcelain")}), status);
        if (cause == QLatin1String("hook"))
            QVERIFY(applied.run.outcome.log.contains(QLatin1String("not today")));
        // Removes the lock the 'lock' case left.
        QFile::remove(repo.path() + QStringLiteral("/.git/index.lock"));
    }

    void refusesWhileAnotherOperationRuns_data() {
        QTest::addColumn<QString>("operation");
        QTest::newRow("merge") << "merge";
        QTest::newRow("rebase") << "rebase";
        QTest::newRow("cherry-pick") << "cherry-pick";
    }
    void refusesWhileAnotherOperationRuns() {
        QFETCH(QString, operation);
        GitRepoFixture repo;
        // 'other' holds the first side of the pair. 'theirs' starts from the common parent and
        // changes shared.txt its own way, so merging, rebasing onto or cherry-picking 'other'
        // stops on a conflict in shared.txt.
        repo.commitConflictingPair();
        repo.git({QStringLiteral("branch"), QStringLiteral("other"), QStringLiteral("HEAD^")});
        repo.git({QStringLiteral("reset"), QStringLiteral("-q"), QStringLiteral("--hard"),
                  QStringLiteral("HEAD^")});
        repo.git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-b"),
                  QStringLiteral("theirs"), QStringLiteral("HEAD^")});
        repo.commitFile(QStringLiteral("shared.txt"), "theirs\n", QStringLiteral("Theirs"));
        repo.commitFile(QStringLiteral("x.txt"), "x\n", QStringLiteral("X"));
        const GitRunner git = repo.runner();
        // Results are not checked: each command is expected to stop on the conflict, leaving git
        // in the middle of that operation.
        if (operation == QLatin1String("merge"))
            git.runImpl({QStringLiteral("merge"), QStringLiteral("other")});
        else if (operation == QLatin1String("rebase"))
            git.runImpl({QStringLiteral("rebase"), QStringLiteral("other")});
        else
            git.runImpl({QStringLiteral("cherry-pick"), QStringLiteral("other")});
        const QString head = repo.head();

        const RebaseEngine engine(git);
        QCOMPARE(engine.operationInProgress().has_value(), true);
        // Depth 1 reads only the newest row, enough for apply to reach its refusal.
        const LoadedPlan loaded = load(repo, 1);
        const Applied applied = applyPlan(repo, loaded.plan, loaded.origin());
        // The refusal names the operation in parentheses, for example "(a merge)".
        QVERIFY2(applied.error.contains(QStringLiteral("(a ") + operation + QLatin1Char(')')),
                 qPrintable(applied.error));
        QCOMPARE(repo.head(), head);
        // The conflict is left as it was: shared.txt is still unmerged.
        QCOMPARE(engine.unmergedFiles(), QStringList{QStringLiteral("shared.txt")});
        QCOMPARE(backupRefs(repo), QStringList());
    }

    // A plan read before the branch moved would drop or rewrite commits it never saw.
    void refusesAPlanTheBranchHasMovedFrom_data() {
        QTest::addColumn<QStringList>("change");
        QTest::newRow("commit made") << QStringList{"commit", "-q", "--allow-empty", "-m", "New"};
        QTest::newRow("tip amended")
            << QStringList{"commit", "-q", "--amend", "--allow-empty", "-m", "Amended"};
        QTest::newRow("other branch checked out")
            << QStringList{"checkout", "-q", "-b", "elsewhere", "HEAD~3"};
    }
    void refusesAPlanTheBranchHasMovedFrom() {
        QFETCH(QStringList, change);
        GitRepoFixture repo;
        repo.commitSeries(4);
        // The plan is read before the data row's command moves the branch, so the plan's origin no
        // longer matches the repository.
        const LoadedPlan loaded = load(repo, 2);
        repo.git(change);
        const QString head = repo.head();

        QList<PlanItem> plan = loaded.plan;
        // A real change to the plan, so the apply has work to do before it is refused.
        plan.swapItemsAt(0, 1);
        const Applied applied = applyPlan(repo, plan, loaded.origin());
        QVERIFY2(applied.error.contains(QStringLiteral("branch changed after Tavrick read it")),
                 qPrintable(applied.error));
        QCOMPARE(repo.head(), head);
        QCOMPARE(backupRefs(repo), QStringList());
    }

    // A merge at the tip is not a row of the plan, yet it is what the plan was read from.
    void appliesOverAMergeAtTheTip() {
        GitRepoFixture repo;
        repo.commitSeries(2);
        // A side commit from HEAD~1 is merged back into the branch, so HEAD becomes a merge commit
        // above the last row.
        repo.git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-b"),
                  QStringLiteral("side"), QStringLiteral("HEAD~1")});
        repo.commitFile(QStringLiteral("side.txt"), "side\n", QStringLiteral("Side"));
        repo.git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-")});
        repo.git({QStringLiteral("merge"), QStringLiteral("-q"), QStringLiteral("--no-edit"),
                  QStringLiteral("side")});
        const LoadedPlan loaded = load(repo, 2);
        // The newest row is not HEAD, because the merge itself is not a row.
        QVERIFY(!loaded.plan.isEmpty() && loaded.plan.last().commit.fullHash != repo.head());
        // The unchanged plan applies without error, so the merge at the tip passes the check that
        // the branch has not moved.
        const Applied applied = applyPlan(repo, loaded.plan, loaded.origin());
        QVERIFY2(applied.error.isEmpty(), qPrintable(applied.error));
        QCOMPARE(applied.run.outcome.kind, RebaseOutcome::Kind::Success);
    }

    // A commit whose subject reads like git's empty-pick messages still stops as a conflict;
    // a pick that really became empty is left out (git 2.39 drops it on continue; older
    // versions refuse to continue and the loop skips it).
    void emptyPicksAreFoundByState() {
        GitRepoFixture repo;
        // shared.txt goes base, one, two, one, two. Whether a reordered commit becomes empty or
        // conflicts depends on what comes before it. Two subjects read like git's own messages
        // about empty picks.
        repo.commitFile(QStringLiteral("shared.txt"), "base\n", QStringLiteral("Base"));
        repo.commitFile(QStringLiteral("shared.txt"), "one\n", QStringLiteral("now empty"));
        repo.commitFile(QStringLiteral("shared.txt"), "two\n", QStringLiteral("nothing to commit"));
        repo.commitFile(QStringLiteral("shared.txt"), "one\n", QStringLiteral("Back to one"));
        repo.commitFile(QStringLiteral("shared.txt"), "two\n", QStringLiteral("Two again"));
        LoadedPlan loaded = load(repo);

        // 'nothing to commit' (one→two) comes first, straight onto "base", so it conflicts.
        QList<PlanItem> conflicting{loaded.plan[1], loaded.plan[0], loaded.plan[2], loaded.plan[3]};
        RebaseRun run = RebaseEngine(repo.runner())
                            .apply(conflicting, loaded.origin(), {}, ApplyRoute::GitRebase);
        QCOMPARE(run.outcome.kind, RebaseOutcome::Kind::Conflicted);
        // The subject that looks like an empty-pick message must not make the loop skip a real
        // conflict.
        QVERIFY(!run.outcome.log.contains(QStringLiteral("auto-skipping")));
        // Aborts the stopped run so the repository is free for the next apply.
        RebaseEngine(repo.runner()).abortConflict(*run.active);

        // Dropping "Back to one" leaves "Two again" with nothing to do.
        QList<PlanItem> emptying = loaded.plan;
        // With 'Back to one' dropped, 'Two again' (one→two) lands on a file that already reads
        // "two", so its pick comes out empty.
        emptying[2].verb = Verb::Drop;
        run =
            RebaseEngine(repo.runner()).apply(emptying, loaded.origin(), {}, ApplyRoute::GitRebase);
        QVERIFY2(run.outcome.kind == RebaseOutcome::Kind::Success, qPrintable(run.outcome.log));
        QCOMPARE(repo.subjects(loaded.base + QStringLiteral("..HEAD")),
                 (QStringList{"now empty", "nothing to commit"}));
        // The row git left out is named, and the result holds no other difference.
        QCOMPARE(run.outcome.droppedAsEmpty,
                 QStringList{loaded.plan[3].commit.shortHash + QStringLiteral(" Two again")});
        QCOMPARE(run.outcome.differences, QStringList());

        // A git that refuses to continue an empty pick, in another language: still skipped.
        repo.git({QStringLiteral("reset"), QStringLiteral("-q"), QStringLiteral("--hard"),
                  loaded.plan.last().commit.fullHash});
        // A wrapper that fails "rebase --continue" with a message in another language whenever
        // index and work tree match HEAD, and passes every other command to git. Only the
        // repository's state can then show that the pick is empty.
        const QString wrapper = QDir::tempPath() + QStringLiteral("/strict-git");
        QFile script(wrapper);
        script.open(QIODevice::WriteOnly);
        script.write(
            "#!/bin/sh\n"
            "if [ \"$1 $2\" = 'rebase --continue' ] && git diff --cached --quiet && "
            "git diff --quiet; then echo 'Nichts zum Committen vorgemerkt' >&2; exit 1; fi\n"
            "exec git \"$@\"\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        // The custom git path is stored in QSettings and removed right after the run, so later
        // slots use plain git again.
        QSettings().setValue(QLatin1String(GitPath::customGitPathKey), wrapper);
        run =
            RebaseEngine(repo.runner()).apply(emptying, loaded.origin(), {}, ApplyRoute::GitRebase);
        QSettings().remove(QLatin1String(GitPath::customGitPathKey));
        QVERIFY2(run.outcome.kind == RebaseOutcome::Kind::Success, qPrintable(run.outcome.log));
        QVERIFY(
            run.outcome.log.contains(QStringLiteral("\n  Empty cherry-pick — auto-skipping.\n")));
        QVERIFY(run.outcome.log.contains(QStringLiteral("rebase --skip (auto, empty) → exit 0")));
        QCOMPARE(repo.subjects(loaded.base + QStringLiteral("..HEAD")),
                 (QStringList{"now empty", "nothing to commit"}));
    }

    // Nothing is marked resolved behind the user's back; marking is refused while markers of
    // the file's own size are left, and a deletion conflict is kept or deleted as chosen.
    void markingResolved() {
        GitRepoFixture repo;
        const QString wide = QStringLiteral("wide.txt");
        const QString names = QStringLiteral("caf\u00e9 \u00fc.txt");
        // wide.txt gets conflict markers ten characters long instead of the usual seven.
        repo.write(QStringLiteral(".gitattributes"), "wide.txt conflict-marker-size=10\n");
        repo.write(QStringLiteral("b.bin"), QByteArray("\0base", 5));
        repo.write(QStringLiteral("gone.txt"), "base\n");
        repo.write(wide, "base\n");
        repo.write(names, "base\n");
        repo.commitFile(QStringLiteral("a.txt"), "base\n", QStringLiteral("Base"));
        // Two commits each change every file: a.txt, the binary file, wide.txt and the non-ASCII
        // name. gone.txt is changed by the first and deleted by the second, which makes a delete
        // conflict.
        for (const char* side : {"first", "second"}) {
            repo.write(QStringLiteral("b.bin"), QByteArray("\0") + side);
            repo.write(wide, QByteArray(side) + "\n");
            repo.write(names, QByteArray(side) + "\n");
            if (QByteArray(side) == "first")
                repo.write(QStringLiteral("gone.txt"), "changed\n");
            else
                QFile::remove(repo.path() + QStringLiteral("/gone.txt"));
            repo.commitFile(QStringLiteral("a.txt"), QByteArray(side) + "\n",
                            QString::fromLatin1(side));
        }
        LoadedPlan loaded = load(repo);
        // Dropping 'first' makes 'second' conflict in every file.
        loaded.plan[0].verb = Verb::Drop;
        const RebaseEngine engine(repo.runner());
        const RebaseRun run = engine.apply(loaded.plan, loaded.origin(), {}, ApplyRoute::GitRebase);
        // The conflicted files come in path order.
        QCOMPARE(run.outcome.conflictedFiles,
                 (QStringList{"a.txt", "b.bin", names, "gone.txt", wide}));
        // Index 3 is gone.txt, which the commit being applied deletes.
        QCOMPARE(engine.conflictedFiles()[3].kind, ConflictedFile::Kind::DeletedByCommit);
        QCOMPARE(engine.conflictMarkerSize(wide), 10);

        // a.txt still has git's markers, so marking is refused, with the first marker's line in
        // the reason.
        QVERIFY(engine.markResolved(QStringLiteral("a.txt"), Resolution::AsEdited)
                    ->contains(QLatin1String("conflict markers (line 1)")));
        // Resolved text may hold a separator line of its own.
        repo.write(QStringLiteral("a.txt"), "second\n=======\nby hand\n");
        QCOMPARE(engine.markResolved(QStringLiteral("a.txt"), Resolution::AsEdited), std::nullopt);
        // wide.txt still holds its ten-character markers, which a seven-character check would
        // miss.
        QVERIFY(repo.read(wide).startsWith("<<<<<<<<<< "));
        // Refused, because markers of the configured size remain.
        QVERIFY(engine.markResolved(wide, Resolution::AsEdited).has_value());
        // The binary file has no text markers to look for, so marking it as edited is accepted.
        QCOMPARE(engine.markResolved(QStringLiteral("b.bin"), Resolution::AsEdited), std::nullopt);
        repo.write(names, "both\n");
        QCOMPARE(engine.markResolved(names, Resolution::AsEdited), std::nullopt);
        // Delete removes the file from disk as well as resolving it.
        QCOMPARE(engine.markResolved(QStringLiteral("gone.txt"), Resolution::Delete), std::nullopt);
        QVERIFY(!QFile::exists(repo.path() + QStringLiteral("/gone.txt")));
        // Only wide.txt stays unmerged, since its marking was refused.
        QCOMPARE(engine.unmergedFiles(), QStringList{wide});
        engine.abortConflict(*run.active);
    }

    // A name that is not UTF-8 never makes the list look resolved.
    void undecodableNameStaysUnresolved() {
        GitRepoFixture repo;
        for (const char* side : {"base", "first", "second"}) {
            // Qt would store any name as UTF-8; the shell writes the Latin-1 byte as it is.
            QProcess shell;
            shell.setWorkingDirectory(repo.path());
            // printf writes the side's name as content into a file whose name comes from printf's
            // octal escape, byte for byte. The side is passed as $1, so it needs no quoting.
            shell.start(QStringLiteral("/bin/sh"),
                        {QStringLiteral("-c"),
                         QStringLiteral("printf '%s\\n' \"$1\" > \"$(printf 'caf\\351.txt')\""),
                         QStringLiteral("sh"), QString::fromLatin1(side)});
            QVERIFY(shell.waitForFinished());
            repo.commit(QString::fromLatin1(side));
        }
        LoadedPlan loaded = load(repo);
        loaded.plan[0].verb = Verb::Drop;
        const RebaseEngine engine(repo.runner());
        const RebaseRun run = engine.apply(loaded.plan, loaded.origin(), {}, ApplyRoute::GitRebase);
        QCOMPARE(run.outcome.kind, RebaseOutcome::Kind::Conflicted);
        // The single conflicted file is listed even though its name is not UTF-8.
        QCOMPARE(engine.unmergedFiles().size(), 1);
        engine.abortConflict(*run.active);
        // The glob removes the file whatever bytes its name holds.
        QProcess::execute(QStringLiteral("/bin/sh"),
                          {QStringLiteral("-c"), QStringLiteral("rm -f -- ") + repo.path() +
                                                     QStringLiteral("/caf*.txt")});
    }

    // Opened below the top level, the engine still names and marks files from the top.
    void conflictsFromASubfolder() {
        GitRepoFixture repo;
        repo.write(QStringLiteral("src/f.txt"), "base\n");
        repo.commit(QStringLiteral("Base"));
        repo.commitFile(QStringLiteral("src/f.txt"), "first\n", QStringLiteral("First"));
        repo.commitFile(QStringLiteral("src/f.txt"), "second\n", QStringLiteral("Second"));
        // The engine runs from src, yet it lists and takes paths relative to the top level, such
        // as src/f.txt.
        const RebaseEngine engine{GitRunner(repo.path() + QStringLiteral("/src"))};
        LoadedPlan loaded = engine.loadPlan(12, std::nullopt);
        loaded.plan[0].verb = Verb::Drop;
        const RebaseRun run = engine.apply(loaded.plan, loaded.origin(), {}, ApplyRoute::GitRebase);
        QCOMPARE(engine.unmergedFiles(), QStringList{QStringLiteral("src/f.txt")});
        repo.write(QStringLiteral("src/f.txt"), "second\n");
        QCOMPARE(engine.markResolved(QStringLiteral("src/f.txt"), Resolution::AsEdited),
                 std::nullopt);
        QCOMPARE(engine.unmergedFiles(), QStringList());
        engine.abortConflict(*run.active);
    }

    // Work the user did in a terminal during the stop is theirs: abort says what it found and
    // moves nothing that is not part of the rebase.
    void abortLeavesForeignWorkAlone_data() {
        QTest::addColumn<QString>("outside");
        QTest::addColumn<bool>("restored");
        QTest::newRow("finished, new commit, edit") << "finish" << false;
        QTest::newRow("aborted, other branch, edit") << "switch" << true;
        QTest::newRow("index.lock during the stop") << "lock" << false;
    }
    void abortLeavesForeignWorkAlone() {
        QFETCH(QString, outside);
        QFETCH(bool, restored);
        GitRepoFixture repo;
        repo.commitConflictingPair();
        repo.commitFile(QStringLiteral("later.txt"), "later\n", QStringLiteral("Later"));
        const QString before = repo.head();
        LoadedPlan loaded = load(repo);
        loaded.plan[0].verb = Verb::Drop;
        const RebaseEngine engine(repo.runner());
        const RebaseRun run = engine.apply(loaded.plan, loaded.origin(), {}, ApplyRoute::GitRebase);
        QCOMPARE(run.outcome.kind, RebaseOutcome::Kind::Conflicted);

        QString branchTip = before;
        const QString lock = repo.path() + QStringLiteral("/.git/index.lock");
        // 'finish': the user resolves and ends the rebase by hand (GIT_EDITOR ':' keeps the
        // message), commits, and leaves an uncommitted edit. Abort then finds no rebase, so
        // nothing is restored.
        if (outside == QLatin1String("finish")) {
            repo.write(QStringLiteral("shared.txt"), "second\n");
            repo.git({QStringLiteral("add"), QStringLiteral("shared.txt")});
            repo.git({QStringLiteral("rebase"), QStringLiteral("--continue")},
                     {{QStringLiteral("GIT_EDITOR"), QStringLiteral(":")}});
            branchTip = repo.commitFile(QStringLiteral("new.txt"), "new\n", QStringLiteral("New"));
            repo.write(QStringLiteral("later.txt"), "uncommitted\n");
        } else if (outside == QLatin1String("switch")) {
            repo.git({QStringLiteral("rebase"), QStringLiteral("--abort")});
            repo.git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-b"),
                      QStringLiteral("other"), loaded.base});
            repo.write(QStringLiteral("shared.txt"), "uncommitted\n");
        } else {
            repo.write(QStringLiteral(".git/index.lock"), "");
        }
        const QString head = repo.head();
        const RebaseEngine::Aborted aborted = engine.abortConflict(*run.active);
        QCOMPARE(aborted.restore.restored, restored);
        QCOMPARE(aborted.outcome.backupRef, run.outcome.backupRef);
        if (outside == QLatin1String("lock")) {
            // The claim says what is left, and the rebase can still be aborted once it is free.
            QVERIFY(aborted.restore.detail.contains(QLatin1String("still in progress")));
            QVERIFY(engine.isRebaseInProgress());
            QFile::remove(lock);
            // restore with the backup and the branch name puts main back once the lock is gone.
            QVERIFY(
                engine.restore(run.outcome.backupRef, QStringLiteral("refs/heads/main")).restored);
            QCOMPARE(repo.head(), before);
            return;
        }
        QVERIFY(!engine.isRebaseInProgress());
        QCOMPARE(repo.head(), head);
        // main ends at branchTip: the user's new commit in 'finish', the old tip otherwise.
        QCOMPARE(repo.git({QStringLiteral("rev-parse"), QStringLiteral("main")}).trimmed(),
                 branchTip);
        if (outside == QLatin1String("finish")) {
            QVERIFY(aborted.restore.detail.contains(QLatin1String("ended outside Tavrick")));
            QCOMPARE(repo.read(QStringLiteral("later.txt")), QByteArray("uncommitted\n"));
        } else {
            QCOMPARE(repo.read(QStringLiteral("shared.txt")), QByteArray("uncommitted\n"));
        }
    }

    // After a run of ours ended, the branch moves back by name and from the tip the run left;
    // another branch checked out meanwhile, and local changes, stay as they are.
    void rollBackMovesOnlyOurBranch_data() {
        QTest::addColumn<bool>("onOtherBranch");
        QTest::newRow("HEAD on the branch") << false;
        QTest::newRow("HEAD on another branch") << true;
    }
    void rollBackMovesOnlyOurBranch() {
        QFETCH(bool, onOtherBranch);
        GitRepoFixture repo;
        repo.commitSeries(4);
        const QString before = repo.head();
        LoadedPlan loaded = load(repo);
        // Swapping rows 0 and 2 rewrites three commits without a conflict.
        std::swap(loaded.plan[0], loaded.plan[2]);
        const RebaseEngine engine(repo.runner());
        const RebaseRun run = engine.apply(loaded.plan, loaded.origin(), {}, ApplyRoute::GitRebase);
        QCOMPARE(run.outcome.kind, RebaseOutcome::Kind::Success);
        const QString rewritten = repo.head();
        // Optionally moves HEAD onto a new branch at the base before the rollback.
        if (onOtherBranch)
            repo.git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-b"),
                      QStringLiteral("other"), loaded.base});
        repo.write(QStringLiteral("mine.txt"), "local\n");
        const QString head = repo.head();

        // rollBack moves refs/heads/main back to the backup. With another branch checked out,
        // HEAD, its work tree and 'other' stay where they are, and the local file survives in both
        // cases.
        const RestoreResult result =
            engine.rollBack(run.outcome.backupRef, QStringLiteral("refs/heads/main"));
        QVERIFY2(result.restored, qPrintable(result.detail));
        QCOMPARE(repo.git({QStringLiteral("rev-parse"), QStringLiteral("main")}).trimmed(), before);
        QCOMPARE(repo.head(), onOtherBranch ? head : before);
        QCOMPARE(repo.read(QStringLiteral("mine.txt")), QByteArray("local\n"));
        if (onOtherBranch)
            QCOMPARE(repo.git({QStringLiteral("rev-parse"), QStringLiteral("other")}).trimmed(),
                     loaded.base);

        // A branch moved by someone else since is theirs.
        repo.git({QStringLiteral("update-ref"), QStringLiteral("refs/heads/main"), rewritten});
        // With a third argument that does not match main's current tip, restore refuses and main
        // stays where it was moved to.
        const RestoreResult refused = engine.restore(
            run.outcome.backupRef, QStringLiteral("refs/heads/main"), QStringLiteral("0000000"));
        QVERIFY(!refused.restored);
        QCOMPARE(repo.git({QStringLiteral("rev-parse"), QStringLiteral("main")}).trimmed(),
                 rewritten);
    }

    // A rebase Tavrick left stopped is recognised by its backup ref; anyone else's is not.
    void resumingAStoppedRebase() {
        GitRepoFixture repo;
        repo.commitConflictingPair();
        repo.commitFile(QStringLiteral("later.txt"), "later\n", QStringLiteral("Later"));
        LoadedPlan loaded = load(repo);
        loaded.plan[0].verb = Verb::Drop;
        loaded.plan[2].verb = Verb::Reword;
        loaded.plan[2].newMessage = QStringLiteral("Reworded");
        const RebaseEngine engine(repo.runner());
        // Before any run, there is no stop of ours to resume.
        QCOMPARE(engine.resumeStoppedRebase(), nullptr);
        const RebaseRun run = engine.apply(loaded.plan, loaded.origin(), {}, ApplyRoute::GitRebase);
        // After the conflict, the engine finds the stop again from the repository alone and ties
        // it to the run's backup ref and branch.
        const std::shared_ptr<ActiveRebase> resumed = engine.resumeStoppedRebase();
        QVERIFY(resumed);
        QCOMPARE(resumed->backupRef, run.active->backupRef);
        QCOMPARE(resumed->headName, QStringLiteral("refs/heads/main"));
        // The resume note mentions the reword still to come.
        QVERIFY(resumed->resumeNote.contains(QLatin1String("reworded")));
        QVERIFY(engine.isOwnRebase(*resumed));
        // stoppedCommit names the commit git stopped on.
        QCOMPARE(engine.stoppedCommit()->subject, QStringLiteral("Second change"));
        // Removes the run's own files, so only the repository's state is left to recognise the
        // stop by.
        run.active->cleanup();

        // The backup ref gone: there is nothing to go back to, so it is not offered again.
        repo.git({QStringLiteral("update-ref"), QStringLiteral("-d"), run.active->backupRef});
        QCOMPARE(engine.resumeStoppedRebase(), nullptr);
    }

    // A branch tip often equals a backup (after an undo, a restore, a run rolled back). A
    // rebase started from there outside Tavrick, or ours with a branch checked out since, is
    // someone else's: never resumed, driven, aborted or reset over the user's changes.
    void leavesARebaseThatIsNotOursAlone_data() {
        QTest::addColumn<QString>("situation");
        QTest::newRow("rebase -i in a terminal, stopped at an edit") << "edit";
        QTest::newRow("plain rebase in a terminal, stopped on a conflict") << "conflict";
        QTest::newRow("ours, with a branch checked out since") << "reattached";
    }
    void leavesARebaseThatIsNotOursAlone() {
        QFETCH(QString, situation);
        GitRepoFixture repo;
        repo.commitConflictingPair();
        repo.commitFile(QStringLiteral("later.txt"), "later\n", QStringLiteral("Later"));
        // A backup ref made by hand at HEAD, as an earlier run would have left.
        const QString backupRef = QStringLiteral("refs/tavrick-backup/20260101-000000");
        repo.git({QStringLiteral("update-ref"), backupRef, QStringLiteral("HEAD")});
        const RebaseEngine engine(repo.runner());
        // What a stop of ours from that backup would look like, mark aside.
        auto active = std::make_shared<ActiveRebase>();
        active->backupRef = backupRef;
        active->headName = QStringLiteral("refs/heads/main");
        RebaseRun run;
        // 'edit': an interactive rebase from a terminal, with sed as sequence editor turning the
        // first pick into edit.
        if (situation == QLatin1String("edit")) {
            repo.git(
                {QStringLiteral("rebase"), QStringLiteral("-q"), QStringLiteral("-i"),
                 QStringLiteral("HEAD~2")},
                {{QStringLiteral("GIT_SEQUENCE_EDITOR"), QStringLiteral("sed -i 1s/^pick/edit/")}});
        } else if (situation == QLatin1String("conflict")) {
            // 'conflict': a plain rebase onto a side branch that changed shared.txt, which stops
            // on a conflict.
            repo.git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-b"),
                      QStringLiteral("side"), QStringLiteral("main~3")});
            repo.commitFile(QStringLiteral("shared.txt"), "side\n", QStringLiteral("Side"));
            repo.git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("main")});
            QVERIFY(repo.runner()
                        .runImpl({QStringLiteral("rebase"), QStringLiteral("side")})
                        .exitCode != 0);
        } else {
            // 'reattached': our own run stops on a conflict, then a new branch is checked out with
            // -f, so HEAD no longer names the branch the run rewrote.
            LoadedPlan loaded = load(repo);
            loaded.plan[0].verb = Verb::Drop;
            run = engine.apply(loaded.plan, loaded.origin(), {}, ApplyRoute::GitRebase);
            QCOMPARE(run.outcome.kind, RebaseOutcome::Kind::Conflicted);
            active = run.active;
            repo.git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-f"),
                      QStringLiteral("-b"), QStringLiteral("rescue")});
        }
        QVERIFY(engine.isRebaseInProgress());
        // An uncommitted edit the user made during the stop, which nothing may overwrite.
        repo.write(QStringLiteral("shared.txt"), "mine\n");
        const QString head = repo.head();
        // The ref HEAD is attached to (empty output when detached), to compare after the calls
        // below.
        const QString attached = repo.runner()
                                     .runImpl({QStringLiteral("symbolic-ref"), QStringLiteral("-q"),
                                               QStringLiteral("HEAD")})
                                     .standardOutput;

        // Each way of taking over is refused, and abortQuietly changes nothing, so the rebase,
        // HEAD, its attachment and the edit all remain.
        QCOMPARE(engine.resumeStoppedRebase(), nullptr);
        QVERIFY(!engine.isOwnRebase(*active));
        QVERIFY(!engine.abortConflict(*active).restore.restored);
        QVERIFY(!engine.rollBack(active->backupRef, active->headName).restored);
        engine.abortQuietly();

        QVERIFY(engine.isRebaseInProgress());
        QCOMPARE(engine.operationInProgress().value_or(QString()), QStringLiteral("a rebase"));
        QCOMPARE(repo.head(), head);
        QCOMPARE(repo.runner()
                     .runImpl({QStringLiteral("symbolic-ref"), QStringLiteral("-q"),
                               QStringLiteral("HEAD")})
                     .standardOutput,
                 attached);
        QCOMPARE(repo.read(QStringLiteral("shared.txt")), QByteArray("mine\n"));
    }

    // After a stop the user had, what is uncommitted may be theirs: a step git refuses then
    // hands the stop back instead of rolling back over it.
    void uncommittedWorkAfterAStopIsNeverRolledBack_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("a tracked file changed") << "notes.txt";
        QTest::newRow("an untracked file in a later commit's way") << "later.txt";
    }
    void uncommittedWorkAfterAStopIsNeverRolledBack() {
        QFETCH(QString, path);
        GitRepoFixture repo;
        repo.commitFile(QStringLiteral("notes.txt"), "notes\n", QStringLiteral("Notes"));
        repo.commitConflictingPair();
        repo.commitFile(QStringLiteral("later.txt"), "later\n", QStringLiteral("Later"));
        LoadedPlan loaded = load(repo);
        // Dropping 'First change' makes 'Second change' stop on a conflict, which is resolved
        // below.
        rowWithSubject(loaded.plan, QStringLiteral("First change")).verb = Verb::Drop;
        const RebaseEngine engine(repo.runner());
        const RebaseRun stop =
            engine.apply(loaded.plan, loaded.origin(), {}, ApplyRoute::GitRebase);
        QCOMPARE(stop.outcome.kind, RebaseOutcome::Kind::Conflicted);
        repo.write(QStringLiteral("shared.txt"), "second\n");
        repo.git({QStringLiteral("add"), QStringLiteral("shared.txt")});
        repo.write(path, "mine\n"); // git refuses to go on over it
        const std::shared_ptr<ActiveRebase> active = stop.active;
        // The continue runs the way the engine runs it and fails because of the user's file. Its
        // result goes into the run's log before driveLoop takes over.
        active->log +=
            format(repo.runner().runImpl({QStringLiteral("rebase"), QStringLiteral("--continue")},
                                         active->env),
                   QStringLiteral("rebase --continue"));

        const RebaseRun run = engine.driveLoop(loaded.plan, active);
        // Does what a caller does with a failed run that needs restoring. If the loop wrongly gave
        // up, the rollback would also overwrite the file, and the check below would catch it.
        if (run.outcome.kind == RebaseOutcome::Kind::Failed && run.outcome.needsRestore) {
            engine.abortQuietly(); // what the caller does with a failed run
            engine.rollBack(run.outcome.backupRef, run.outcome.headName);
        }
        QVERIFY2(run.outcome.kind == RebaseOutcome::Kind::Conflicted, qPrintable(run.outcome.log));
        // The same ActiveRebase comes back, so the stop stays this run's own.
        QCOMPARE(run.active, active);
        QVERIFY(engine.isOwnRebase(*active));
        QCOMPARE(repo.read(path), QByteArray("mine\n"));
    }

    // One Tavrick process drives a repository's rebase: another one that holds it keeps it
    // until it ends, and one that died holds nothing.
    void anotherProcessHoldsTheRebase() {
        GitRepoFixture repo;
        repo.commitConflictingPair();
        repo.commitFile(QStringLiteral("later.txt"), "later\n", QStringLiteral("Later"));
        LoadedPlan loaded = load(repo);
        loaded.plan[0].verb = Verb::Drop;
        const RebaseEngine engine(repo.runner());
        QString backupRef;
        {
            const RebaseRun run =
                engine.apply(loaded.plan, loaded.origin(), {}, ApplyRoute::GitRebase);
            QCOMPARE(run.outcome.kind, RebaseOutcome::Kind::Conflicted);
            backupRef = run.outcome.backupRef;
            // cleanup lets this process give up its claim on the stop, so the holder can take it.
            run.active->cleanup();
        } // this process lets go of the stop

        QProcess holder;
        // A helper program built for the tests takes a hold on the .git folder and prints "locked"
        // once it has it.
        holder.start(QStringLiteral(TAVRICK_LOCKHOLDER), {repo.path() + QStringLiteral("/.git")});
        // Waits up to 60 seconds for the helper to print.
        QVERIFY(holder.waitForReadyRead(60000));
        QCOMPARE(holder.readLine(), QByteArray("locked\n"));
        // Refusals name the holder by its process id.
        const QString heldBy = QStringLiteral("process %1").arg(holder.processId());
        QString why;
        QCOMPARE(engine.resumeStoppedRebase(&why), nullptr);
        QVERIFY2(why.contains(heldBy), qPrintable(why));
        const Applied second = applyPlan(repo, loaded.plan, loaded.origin());
        QVERIFY2(second.error.contains(heldBy), qPrintable(second.error));

        // Once the holder is killed and reaped, it holds nothing, so the stop can be resumed and
        // aborted.
        holder.kill();
        QVERIFY(holder.waitForFinished(60000));
        const std::shared_ptr<ActiveRebase> resumed = engine.resumeStoppedRebase(&why);
        QVERIFY(resumed);
        QCOMPARE(resumed->backupRef, backupRef);
        QVERIFY(engine.abortConflict(*resumed).restore.restored);
        QCOMPARE(repo.head(), loaded.head);
    }

    // Cancel returns only once nothing git started runs any more: a hook that ignores SIGTERM
    // must not change the repository after it was put back.
    void cancelEndsEverythingGitStarted() {
        GitRepoFixture repo;
        repo.commitSeries(3);
        const QString pidFile = repo.path() + QStringLiteral("/.git/hook.pid");
        // The hook ignores TERM and writes its shell's process id to a temporary file that is then
        // renamed into place, so the pid file never holds a half-written id. It then loops
        // forever.
        writeHook(repo, QStringLiteral("prepare-commit-msg"),
                  "trap '' TERM\necho $$ >'" + pidFile.toUtf8() + ".new'\nmv '" + pidFile.toUtf8() +
                      ".new' '" + pidFile.toUtf8() + "'\nwhile :; do sleep 1; done\n");
        LoadedPlan loaded = load(repo);
        std::swap(loaded.plan[0], loaded.plan[1]); // a new commit, so the hook runs
        // Shared with the GitRunner below; setting it to true asks the runner to cancel what it
        // runs.
        const CancelFlag cancel = std::make_shared<std::atomic<bool>>(false);
        std::atomic<bool> finished = false;
        // Waits for the pid file, which shows the hook is running, then sets the flag. 'finished'
        // ends the wait if the run returns first.
        std::thread canceller([&] {
            while (!QFileInfo::exists(pidFile) && !finished)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            cancel->store(true);
        });
        const RebaseRun run = RebaseEngine(GitRunner(repo.path(), cancel))
                                  .apply(loaded.plan, loaded.origin(), {}, ApplyRoute::GitRebase);
        finished = true;
        canceller.join();
        QVERIFY(run.outcome.cancelled);
        QFile pid(pidFile);
        QVERIFY(pid.open(QIODevice::ReadOnly));
        // When apply returns, even the hook that ignored TERM must no longer be running.
        QVERIFY(!processRuns(pid.readAll().trimmed().toLongLong()));

        // Then the run is put back the way a caller would, leaving the old head and a clean tree.
        const RebaseEngine engine(repo.runner());
        engine.abortQuietly();
        QVERIFY(engine.rollBack(run.outcome.backupRef, run.outcome.headName).restored);
        QCOMPARE(repo.head(), loaded.head);
        QCOMPARE(repo.git({QStringLiteral("status"), QStringLiteral("--porcelain")}), QString());
    }

    // GIT_DIR and its kind in Tavrick's own environment (started from a hook, or a shell that
    // exported them) must not turn an apply on one repository into a rewrite of another.
    void rewritesTheRepositoryItWasGiven() {
        GitRepoFixture elsewhere;
        elsewhere.commitSeries(3);
        const QString elsewhereHead = elsewhere.head();
        GitRepoFixture repo;
        repo.commitSeries(3);
        // For the whole scope, including load and apply, the variables point at the other
        // repository.
        const InheritedEnvironment inherited(
            {{QStringLiteral("GIT_DIR"), elsewhere.path() + QStringLiteral("/.git")},
             {QStringLiteral("GIT_WORK_TREE"), elsewhere.path()},
             {QStringLiteral("GIT_INDEX_FILE"), elsewhere.path() + QStringLiteral("/.git/index")}});
        LoadedPlan loaded = load(repo);
        std::swap(loaded.plan[0], loaded.plan[1]);
        const Applied applied = applyPlan(repo, loaded.plan, loaded.origin());
        QCOMPARE(applied.error, QString());
        QCOMPARE(applied.run.outcome.kind, RebaseOutcome::Kind::Success);
        QCOMPARE(repo.subjects(loaded.base + QStringLiteral("..HEAD")),
                 (QStringList{"Commit 3", "Commit 2"}));
        QCOMPARE(elsewhere.head(), elsewhereHead);
    }

    // Putting the branch back after a run keeps what the user has not committed: a change
    // the move does not touch stays, one it would overwrite stops the move.
    void rollBackKeepsUncommittedWork_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("restored");
        QTest::newRow("a tracked file the run did not change") << "notes.txt" << true;
        QTest::newRow("a file the backup would bring back") << "file3.txt" << false;
    }
    void rollBackKeepsUncommittedWork() {
        QFETCH(QString, path);
        QFETCH(bool, restored);
        GitRepoFixture repo;
        repo.commitFile(QStringLiteral("notes.txt"), "notes\n", QStringLiteral("Notes"));
        repo.commitSeries(3);
        LoadedPlan loaded = load(repo);
        // Dropping the newest row removes file3.txt from the rewritten history.
        loaded.plan.last().verb = Verb::Drop;
        const RebaseEngine engine(repo.runner());
        const RebaseRun run = engine.apply(loaded.plan, loaded.origin(), {}, ApplyRoute::GitRebase);
        QCOMPARE(run.outcome.kind, RebaseOutcome::Kind::Success);
        const QString rewritten = repo.head();
        // file3.txt becomes untracked content where the backup has a tracked file, so moving back
        // would overwrite it and is refused. notes.txt is tracked on both sides and unchanged by
        // the run, so the move keeps it as a local edit.
        repo.write(path, "mine\n");

        const RestoreResult result = engine.rollBack(run.outcome.backupRef, run.outcome.headName);
        QCOMPARE(result.restored, restored);
        QCOMPARE(repo.head(), restored ? loaded.head : rewritten);
        QCOMPARE(repo.read(path), QByteArray("mine\n"));
    }

    void linkedWorktreeSeesItsOwnRebase() {
        GitRepoFixture repo;
        repo.commitConflictingPair();
        // A linked worktree on its own branch; git keeps that worktree's rebase state apart from
        // the main worktree's.
        const QString worktree = QDir::tempPath() + QStringLiteral("/linked tree");
        repo.git({QStringLiteral("worktree"), QStringLiteral("add"), QStringLiteral("-q"), worktree,
                  QStringLiteral("-b"), QStringLiteral("linked")});
        const RebaseEngine engine{GitRunner(worktree)};
        LoadedPlan loaded = engine.loadPlan(12, std::nullopt);
        std::swap(loaded.plan[0], loaded.plan[1]);
        RebaseRun run = engine.apply(loaded.plan, loaded.origin(), {}, ApplyRoute::GitRebase);
        QCOMPARE(run.outcome.kind, RebaseOutcome::Kind::Conflicted);
        QVERIFY(engine.isRebaseInProgress());
        // The main worktree sees no rebase in progress.
        QVERIFY(!RebaseEngine(repo.runner()).isRebaseInProgress());
        QCOMPARE(engine.unmergedFiles(), QStringList{QStringLiteral("shared.txt")});
        QVERIFY(engine.readRemainingTodo().has_value());
        engine.abortConflict(*run.active);
        QVERIFY(!engine.isRebaseInProgress());
    }

    void temporaryFolderWithQuotesAndSpaces() {
        GitRepoFixture repo;
        repo.commitSeries(3);
        const QByteArray savedTmp = qgetenv("TMPDIR");
        // A folder name with a quote, spaces and a command substitution. If a path under it
        // reached a shell unquoted, the substitution would create a file in the repository, which
        // is checked for below.
        const QString odd = QDir::tempPath() + QStringLiteral("/it's a $(touch pwned) dir");
        QDir().mkpath(odd);
        // The run places its files under TMPDIR. The old value is put back right after apply,
        // before any assertion can return early.
        qputenv("TMPDIR", odd.toUtf8());
        LoadedPlan loaded = load(repo);
        std::swap(loaded.plan[0], loaded.plan[1]);
        loaded.plan[0].verb = Verb::Reword;
        loaded.plan[0].newMessage = QStringLiteral("Reworded");
        const Applied applied = applyPlan(repo, loaded.plan, loaded.origin());
        qputenv("TMPDIR", savedTmp);
        QCOMPARE(applied.error, QString());
        QVERIFY2(applied.run.outcome.kind == RebaseOutcome::Kind::Success,
                 qPrintable(applied.run.outcome.log));
        QCOMPARE(repo.subjects(loaded.base + QStringLiteral("..HEAD")),
                 (QStringList{"Reworded", "Commit 2"}));
        QVERIFY(!QFileInfo::exists(repo.path() + QStringLiteral("/pwned")));
    }

    // git runs its editor through a shell: the message editor's path, quotes and all, stays one
    // word. For a row nothing was prepared for, git's message stays, less git's comments,
    // whatever core.commentChar makes them start with.
    void messageEditorKeepsGitsMessage_data() {
        QTest::addColumn<QString>("commentChar");
        QTest::addColumn<QString>("message");
        QTest::newRow("default comments") << QString() << "Subject\n\nBody\n";
        QTest::newRow("core.commentChar=;") << ";"
                                            << "Subject\n\n#kept, not a comment here\n";
    }
    void messageEditorKeepsGitsMessage() {
        QFETCH(QString, commentChar);
        QFETCH(QString, message);
        GitRepoFixture repo;
        repo.commitFile(QStringLiteral("a.txt"), "a\n", message);
        if (!commentChar.isEmpty())
            repo.git({QStringLiteral("config"), QStringLiteral("core.commentChar"), commentChar});
        // The same kind of folder name, for the message editor's own path.
        const QString folder = QDir::tempPath() + QStringLiteral("/it's a $(touch pwned) dir");
        QDir().mkpath(folder);
        // The message editor program is copied into that folder, so its path holds the quote and
        // the substitution.
        const QString program = MessageEditor::program();
        const QString copy = folder + QLatin1Char('/') + QFileInfo(program).fileName();
        QVERIFY(QFile::copy(program, copy));

        // With commit.cleanup=verbatim only the message editor can remove git's comments.
        repo.git({QStringLiteral("-c"), QStringLiteral("commit.cleanup=verbatim"),
                  QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("--amend")},
                 {{QStringLiteral("GIT_EDITOR"), MessageEditor::command(copy, folder)}});
        // After the amend with verbatim cleanup, the message must be exactly the original. With
        // ';' as comment character, a '#' line counts as text and stays.
        QCOMPARE(fullMessage(repo, QStringLiteral("HEAD")), message + QLatin1Char('\n'));
        QVERIFY(!QFileInfo::exists(repo.path() + QStringLiteral("/pwned")));
        QDir(folder).removeRecursively();
    }

    void backupRefsAreNeverOverwritten() {
        GitRepoFixture repo;
        repo.commitSeries(3);
        // The names the clock will give in the next seconds are taken already.
        const QString older =
            repo.git({QStringLiteral("rev-parse"), QStringLiteral("HEAD~2")}).trimmed();
        // Takes the names for this second and the next four, all pointing at HEAD~2, so a run
        // within that window finds its usual name taken.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QStringList taken;
        for (int second = 0; second < 5; ++second) {
            taken.append(QStringLiteral("refs/tavrick-backup/") +
                         now.addSecs(second).toString(QStringLiteral("yyyyMMdd-HHmmss")));
            repo.git({QStringLiteral("update-ref"), taken.last(), older});
        }
        const LoadedPlan loaded = load(repo);
        // An apply of the unchanged plan, then a new commit and a second apply. Each run must make
        // its backup under a name no ref has.
        const RebaseRun first = RebaseEngine(repo.runner())
                                    .apply(loaded.plan, loaded.origin(), {}, ApplyRoute::GitRebase);
        repo.commitFile(QStringLiteral("more.txt"), "more\n", QStringLiteral("More"));
        const LoadedPlan reloaded = load(repo);
        const RebaseRun second =
            RebaseEngine(repo.runner())
                .apply(reloaded.plan, reloaded.origin(), {}, ApplyRoute::GitRebase);
        QVERIFY(first.outcome.backupRef != second.outcome.backupRef);
        // Both names start with the same first eight characters as the current stamp.
        const QString stamp =
            QStringLiteral("refs/tavrick-backup/") + RebaseEngine::timestampString().left(8);
        QVERIFY(first.outcome.backupRef.startsWith(stamp));
        QVERIFY(second.outcome.backupRef.startsWith(stamp));
        // Five taken names plus one per run, and none of the taken refs moved.
        QCOMPARE(backupRefs(repo).size(), 2 + taken.size());
        for (const QString& ref : taken)
            QCOMPARE(repo.git({QStringLiteral("rev-parse"), ref}).trimmed(), older);
        QCOMPARE(repo.git({QStringLiteral("rev-parse"), first.outcome.backupRef}).trimmed(),
                 loaded.plan.last().commit.fullHash);
    }

    void safetyBoundAbortsARunawayRebase() {
        GitRepoFixture repo;
        repo.commitSeries(9);
        LoadedPlan loaded = load(repo);
        // Every row is an edit, so git pauses at each.
        for (PlanItem& item : loaded.plan)
            item.verb = Verb::Edit;
        // Git stops at eight edits, but the loop was told of only three rows: 7 passes.
        const QList<PlanItem> shortPlan = loaded.plan.mid(0, 3);
        auto active = std::make_shared<ActiveRebase>();
        active->todoFile = QDir::tempPath() + QStringLiteral("/bound-todo.txt");
        QFile todo(active->todoFile);
        todo.open(QIODevice::WriteOnly);
        todo.write(RebaseEngine::todoText(loaded.plan).toUtf8());
        todo.close();
        active->backupRef = QStringLiteral("refs/tavrick-backup/test");
        active->mark = RebaseMark::make(active->backupRef);
        const QString markFile = QDir::tempPath() + QStringLiteral("/bound-mark");
        QFile mark(markFile);
        mark.open(QIODevice::WriteOnly);
        mark.write(active->mark);
        mark.close();
        active->env = {
            {QStringLiteral("GIT_SEQUENCE_EDITOR"),
             RebaseMark::sequenceEditor(MessageEditor::program(), active->todoFile, markFile)}};
        repo.git({QStringLiteral("update-ref"), active->backupRef, QStringLiteral("HEAD")});
        // git rebase -i starts with that editor and pauses at the first edit. driveLoop then takes
        // over with the three-row plan.
        repo.runner().runImpl({QStringLiteral("rebase"), QStringLiteral("-i"), loaded.base},
                              active->env);

        const RebaseEngine engine(repo.runner());
        const RebaseRun run = engine.driveLoop(shortPlan, active);
        QCOMPARE(run.outcome.kind, RebaseOutcome::Kind::Failed);
        QVERIFY(run.outcome.log.endsWith(
            QLatin1String("\n!! pause loop exceeded safety bound; aborting\n")));
        QCOMPARE(run.outcome.log.count(QStringLiteral("rebase --continue → exit 0")), 7);
        QVERIFY(!engine.isRebaseInProgress());
        QVERIFY(!QFileInfo::exists(active->todoFile));
    }
    // The diff settings of the user change nothing of a split, and every part of the split
    // keeps the original authorship; the first keeps the body too.
    void splitUnderAnyConfiguration_data() {
        QTest::addColumn<QStringList>("config");
        QTest::newRow("plain") << QStringList{};
        QTest::newRow("no prefixes") << QStringList{"diff.noprefix", "true"};
        QTest::newRow("mnemonic prefixes") << QStringList{"diff.mnemonicPrefix", "true"};
        QTest::newRow("external diff") << QStringList{"diff.external", "sleep 600; echo"};
        QTest::newRow("textconv") << QStringList{"diff.upper.textconv", "tr a-z A-Z"};
        QTest::newRow("colour always") << QStringList{"color.ui", "always"};
        QTest::newRow("no context") << QStringList{"diff.context", "0"};
        QTest::newRow("white space errors") << QStringList{"apply.whitespace", "error"};
        QTest::newRow("hash comments") << QStringList{"commit.cleanup", "strip"};
    }
    void splitUnderAnyConfiguration() {
        QFETCH(QStringList, config);
        GitRepoFixture repo;
        // Every .txt file gets the 'upper' diff driver, which only the textconv row defines.
        repo.write(QStringLiteral(".gitattributes"), "*.txt diff=upper\n");
        // A file name outside ASCII, and a file whose content is not UTF-8.
        repo.write(QStringLiteral("t\u00e9st.txt"), numberedLines(30));
        repo.write(QStringLiteral("latin1.txt"), "caf\xe9\n");
        repo.commit(QStringLiteral("Base"));
        // Changed lines end in spaces, which apply.whitespace=error would reject if the split
        // applied them under the user's settings.
        repo.write(QStringLiteral("t\u00e9st.txt"), numberedLines(30, " changed  "));
        repo.write(QStringLiteral("latin1.txt"), "caf\xe9 cr\xe8me\n");
        repo.git({QStringLiteral("add"), QStringLiteral("-A")});
        // Two -m options give a subject and a body. The author comes from the environment, so the
        // check at the end can see the split keep it.
        repo.git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"),
                  QStringLiteral("Big"), QStringLiteral("-m"), QStringLiteral("The story.")},
                 {{QStringLiteral("GIT_AUTHOR_NAME"), QStringLiteral("Ada")},
                  {QStringLiteral("GIT_AUTHOR_EMAIL"), QStringLiteral("ada@example.com")},
                  {QStringLiteral("GIT_AUTHOR_DATE"), QStringLiteral("@1700000000 +0200")}});
        repo.commitFile(QStringLiteral("after.txt"), "after\n", QStringLiteral("After"));
        // The settings are made after the history exists, so only reading the plan and splitting
        // see them.
        for (qsizetype i = 0; i + 1 < config.size(); i += 2)
            repo.git({QStringLiteral("config"), config[i], config[i + 1]});
        const QString headTree = tree(repo, QStringLiteral("HEAD"));

        LoadedPlan loaded = load(repo);
        PlanItem& big = rowWithSubject(loaded.plan, QStringLiteral("Big"));
        // What the split sheet reads.
        const QString patch = RebaseEngine(repo.runner()).commitPatch(big.commit.fullHash);
        const QStringList ids = hunkIDs(patch, QStringLiteral("t\u00e9st.txt"), 0, 3);
        QCOMPARE(ids.size(), 3);
        const QStringList latin1 = hunkIDs(patch, QStringLiteral("latin1.txt"), 0, 1);
        QCOMPARE(latin1.size(), 1);
        big.verb = Verb::Edit;
        // The first bucket's subject starts with '#', which commit.cleanup=strip would take for a
        // comment.
        big.editPlan = EditPlan{{bucket(QStringLiteral("#1 part one"), {ids[0], ids[2]}),
                                 bucket(QStringLiteral("Part two"), {ids[1], latin1[0]})}};

        const Applied applied = applyPlan(repo, loaded.plan, loaded.origin());
        QCOMPARE(applied.error, QString());
        QVERIFY2(applied.run.outcome.kind == RebaseOutcome::Kind::Success &&
                     applied.run.outcome.differences.isEmpty(),
                 qPrintable(applied.run.outcome.log));
        QCOMPARE(repo.subjects(loaded.base + QStringLiteral("..HEAD")),
                 (QStringList{"#1 part one", "Part two", "After"}));
        QCOMPARE(tree(repo, QStringLiteral("HEAD")), headTree);
        // The first part keeps the original body under its own subject.
        QCOMPARE(fullMessage(repo, QStringLiteral("HEAD~2")),
                 QStringLiteral("#1 part one\n\nThe story.\n\n"));
        // Both parts keep the original author name, email, and date with its time zone.
        for (const QString& rev : {QStringLiteral("HEAD~2"), QStringLiteral("HEAD~1")})
            QCOMPARE(repo.git({QStringLiteral("log"), QStringLiteral("-1"),
                               QStringLiteral("--format=%an <%ae> %ad"),
                               QStringLiteral("--date=raw"), rev}),
                     QStringLiteral("Ada <ada@example.com> 1700000000 +0200\n"));
    }

    // The message the user typed is the one committed, whatever it starts with; a squash
    // message never keeps git's own comment block.
    void messagesAreExact_data() {
        QTest::addColumn<QStringList>("config");
        QTest::addColumn<QString>("verb");     // of the second row
        QTest::addColumn<QString>("typed");    // new message of the first row, if reworded
        QTest::addColumn<QString>("expected"); // message of the first resulting commit
        // A typed line starting with '#' in the body is kept, not stripped as a comment.
        QTest::newRow("hash line in the body") << QStringList{} << "pick"
                                               << "Fix crash\n\n#43 is related"
                                               << "Fix crash\n\n#43 is related\n";
        QTest::newRow("hash at the start") << QStringList{} << "pick"
                                           << "#42: fix it"
                                           << "#42: fix it\n";
        // core.commentChar=auto lets git choose the comment character, and the squash message must
        // still lose git's comment block.
        QTest::newRow("squash with core.commentChar=auto")
            << QStringList{"core.commentChar", "auto"} << "squash" << QString() << "C1\n\nC2\n";
        QTest::newRow("squash with a reworded head") << QStringList{} << "squash"
                                                     << "New head\n\n#body"
                                                     << "New head\n\n#body\n\nC2\n";
        // commit.cleanup=whitespace keeps '#' lines, so the typed "#kept" stays in the squash.
        QTest::newRow("squash keeps hash lines as the user's cleanup says")
            << QStringList{"commit.cleanup", "whitespace"} << "squash"
            << "Head\n\n#kept"
            << "Head\n\n#kept\n\nC2\n";
    }
    void messagesAreExact() {
        QFETCH(QStringList, config);
        QFETCH(QString, verb);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        GitRepoFixture repo;
        repo.commitFile(QStringLiteral("base.txt"), "base\n", QStringLiteral("Base"));
        repo.commitFile(QStringLiteral("one.txt"), "1\n", QStringLiteral("C1"));
        repo.commitFile(QStringLiteral("two.txt"), "2\n", QStringLiteral("C2"));
        repo.commitFile(QStringLiteral("three.txt"), "3\n", QStringLiteral("C3"));
        for (qsizetype i = 0; i + 1 < config.size(); i += 2)
            repo.git({QStringLiteral("config"), config[i], config[i + 1]});
        LoadedPlan loaded = load(repo);
        // An empty typed string leaves the first row a pick.
        if (!typed.isEmpty()) {
            loaded.plan[0].verb = Verb::Reword;
            loaded.plan[0].newMessage = typed;
        }
        // The second row becomes pick or squash; squash folds C2 into the first commit.
        loaded.plan[1].verb = *verbFromText(verb);

        const Applied applied = applyPlan(repo, loaded.plan, loaded.origin());
        QCOMPARE(applied.error, QString());
        QVERIFY2(applied.run.outcome.kind == RebaseOutcome::Kind::Success,
                 qPrintable(applied.run.outcome.log));
        QCOMPARE(applied.run.outcome.differences, QStringList());
        // The first commit after the base, taken from rev-list in oldest-first order.
        const QString first = repo.git({QStringLiteral("rev-list"), QStringLiteral("--reverse"),
                                        loaded.base + QStringLiteral("..HEAD")})
                                  .section(QLatin1Char('\n'), 0, 0);
        QCOMPARE(fullMessage(repo, first), expected + QLatin1Char('\n'));
    }

    // git stores a message it is handed under the encoding i18n.commitEncoding names, so a new
    // message is written in it, and what the user left alone keeps its bytes.
    void messagesKeepTheirEncoding_data() {
        QTest::addColumn<QByteArray>("stored");  // the commits' encoding header, "" for none
        QTest::addColumn<QString>("configured"); // i18n.commitEncoding when rewriting
        QTest::addColumn<QString>("verb");       // "reword" the first commit, or "squash"
        QTest::addColumn<QByteArray>("header");  // the first new commit's encoding header
        QTest::addColumn<QString>("expected");   // and its message
        const QByteArray latin1("ISO-8859-1");
        // 'reworded' is the new subject over the old body. 'squashed' is both old messages joined
        // by a blank line.
        const QString reworded = QStringLiteral("Résumé\n\nÀ la carte, ça va.\n");
        const QString squashed = QStringLiteral("Café crème\n\nÀ la carte, ça va.\n\nDeuxième\n");
        QTest::newRow("reword, ISO-8859-1") << latin1 << "ISO-8859-1"
                                            << "reword" << latin1 << reworded;
        QTest::newRow("squash, ISO-8859-1") << latin1 << "ISO-8859-1"
                                            << "squash" << latin1 << squashed;
        // Bytes of an old commit that are not UTF-8 keep their place...
        QTest::newRow("reword, Latin-1 bytes with no header, into ISO-8859-1")
            << QByteArray() << "ISO-8859-1"
            << "reword" << latin1 << reworded;
        // ...or become what git takes them for when it writes UTF-8: never "?".
        QTest::newRow("reword, Latin-1 bytes with no header, into UTF-8")
            << QByteArray() << QString() << "reword" << QByteArray() << reworded;
        QTest::newRow("squash, Latin-1 bytes with no header, into UTF-8")
            << QByteArray() << QString() << "squash" << QByteArray() << squashed;
    }
    void messagesKeepTheirEncoding() {
        QFETCH(QByteArray, stored);
        QFETCH(QString, configured);
        QFETCH(QString, verb);
        QFETCH(QByteArray, header);
        QFETCH(QString, expected);
        GitRepoFixture repo;
        repo.commitFile(QStringLiteral("base.txt"), "base\n", QStringLiteral("Base"));
        // Both commits store their messages as Latin-1 bytes, under the row's encoding header or
        // with none.
        rawCommit(repo, QStringLiteral("one.txt"),
                  QStringLiteral("Café crème\n\nÀ la carte, ça va.\n").toLatin1(), stored);
        rawCommit(repo, QStringLiteral("two.txt"), QStringLiteral("Deuxième\n").toLatin1(), stored);
        if (!configured.isEmpty())
            repo.git({QStringLiteral("config"), QStringLiteral("i18n.commitEncoding"), configured});
        LoadedPlan loaded = load(repo);
        if (verb == QLatin1String("reword")) {
            // A new subject over the body as the reword sheet shows it.
            const QString original =
                RebaseEngine(repo.runner()).message(loaded.plan[0].commit.fullHash);
            loaded.plan[0].verb = Verb::Reword;
            loaded.plan[0].newMessage =
                QStringLiteral("Résumé") + original.mid(original.indexOf(QLatin1Char('\n')));
        } else {
            loaded.plan[1].verb = Verb::Squash;
        }

        const Applied applied = applyPlan(repo, loaded.plan, loaded.origin());
        QCOMPARE(applied.error, QString());
        QVERIFY2(applied.run.outcome.kind == RebaseOutcome::Kind::Success,
                 qPrintable(applied.run.outcome.log));
        QCOMPARE(applied.run.outcome.differences, QStringList());
        const QString first = repo.git({QStringLiteral("rev-list"), QStringLiteral("--reverse"),
                                        loaded.base + QStringLiteral("..HEAD")})
                                  .section(QLatin1Char('\n'), 0, 0);
        // The stored bytes must be Latin-1 under an encoding header, or UTF-8 with no header.
        const auto [newHeader, newMessage] = storedMessage(repo, first);
        QCOMPARE(newHeader, header);
        QCOMPARE(newMessage, header.isEmpty() ? expected.toUtf8() : expected.toLatin1());
    }

    void unwritableMessageIsRefused() {
        GitRepoFixture repo;
        repo.commitSeries(3);
        repo.git({QStringLiteral("config"), QStringLiteral("i18n.commitEncoding"),
                  QStringLiteral("ISO-8859-1")});
        LoadedPlan loaded = load(repo);
        loaded.plan[1].verb = Verb::Reword;
        // '€' has no form in ISO-8859-1, so the reword is refused before anything changes. The
        // error names the encoding and the character.
        loaded.plan[1].newMessage = QStringLiteral("Costs 5 € now");
        const QString head = repo.head();
        const Applied applied = applyPlan(repo, loaded.plan, loaded.origin());
        QVERIFY2(applied.error.contains(QStringLiteral("ISO-8859-1")) &&
                     applied.error.contains(QStringLiteral(": €.")) &&
                     applied.error.contains(QLatin1String("Nothing was changed")),
                 qPrintable(applied.error));
        QCOMPARE(repo.head(), head);
        QCOMPARE(backupRefs(repo), QStringList());
    }

    // A step git refuses is a failure with git's reason, never a success or an endless skip.
    void refusedStepsFail_data() {
        QTest::addColumn<QString>("cause");
        QTest::newRow("commit-msg hook rejects the reword") << "commit-msg";
        QTest::newRow("pre-commit hook rejects the reword") << "pre-commit";
        QTest::newRow("untracked file in the way") << "untracked";
    }
    void refusedStepsFail() {
        QFETCH(QString, cause);
        GitRepoFixture repo;
        // History: Base, 'Add gone', 'Remove gone', 'Other'.
        repo.commitFile(QStringLiteral("base.txt"), "base\n", QStringLiteral("Base"));
        repo.commitFile(QStringLiteral("gone.txt"), "tracked\n", QStringLiteral("Add gone"));
        repo.git({QStringLiteral("rm"), QStringLiteral("-q"), QStringLiteral("gone.txt")});
        repo.commit(QStringLiteral("Remove gone"));
        repo.commitFile(QStringLiteral("other.txt"), "other\n", QStringLiteral("Other"));
        LoadedPlan loaded = load(repo);
        QList<PlanItem> plan = loaded.plan;
        if (cause == QLatin1String("untracked")) {
            // "Add gone" after "Remove gone": its file is now in the way.
            plan = {loaded.plan[2], loaded.plan[1], loaded.plan[0]};
            plan[1].verb = Verb::Drop;
            repo.write(QStringLiteral("gone.txt"), "mine, untracked\n");
        } else {
            // Each hook exits 1 with a message, and the reword of the newest row makes git run it.
            writeHook(repo, cause, "echo 'hook says no' >&2\nexit 1\n");
            plan[2].verb = Verb::Reword;
            plan[2].newMessage = QStringLiteral("Reworded");
        }

        const Applied applied = applyPlan(repo, plan, loaded.origin());
        QCOMPARE(applied.error, QString());
        const RebaseOutcome& outcome = applied.run.outcome;
        QVERIFY2(outcome.kind == RebaseOutcome::Kind::Failed, qPrintable(outcome.log));
        QVERIFY2(outcome.needsRestore, qPrintable(outcome.log));
        QVERIFY(!outcome.log.contains(QLatin1String("auto-skipping")));
        QVERIFY2(outcome.log.contains(cause == QLatin1String("untracked")
                                          ? QLatin1String("would be overwritten")
                                          : QLatin1String("hook says no")),
                 qPrintable(outcome.log));
        // gone.txt exists only in the untracked case. Otherwise the history removed it, and it
        // reads as empty.
        QCOMPARE(repo.read(QStringLiteral("gone.txt")).isEmpty(),
                 cause != QLatin1String("untracked"));
    }

    void impossiblePlansAreRefused() {
        GitRepoFixture repo;
        repo.commitSeries(4);
        LoadedPlan loaded = load(repo);
        // Dropping the first row leaves the fixup on row 1 with nothing before it to fold into.
        // planProblem names that row by its subject.
        loaded.plan[0].verb = Verb::Drop;
        loaded.plan[1].verb = Verb::Fixup;
        const std::optional<QString> problem = RebaseEngine::planProblem(loaded.plan);
        QVERIFY(problem && problem->contains(QLatin1String("Commit 3")));
        // apply refuses with the same text, before making any backup ref.
        const Applied applied = applyPlan(repo, loaded.plan, loaded.origin());
        QCOMPARE(applied.error, *problem);
        QCOMPARE(backupRefs(repo), QStringList());
        // With the first row picked again, the fixup has a row to fold into, so the plan is
        // accepted.
        loaded.plan[0].verb = Verb::Pick;
        QCOMPARE(RebaseEngine::planProblem(loaded.plan), std::nullopt);
    }

    // After git says done, the history is held against the plan.
    void successIsVerified() {
        GitRepoFixture repo;
        repo.commitSeries(3);
        // A hook that rewrites messages: the rebase finishes, but not as planned.
        writeHook(repo, QStringLiteral("commit-msg"), "echo 'Changed-by: hook' >>\"$1\"\n");
        LoadedPlan loaded = load(repo);
        // The hook appends a trailer, so the reworded message is not the typed one. The run still
        // succeeds but lists one difference naming the row.
        loaded.plan[1].verb = Verb::Reword;
        loaded.plan[1].newMessage = QStringLiteral("Typed");
        const RebaseRun run = RebaseEngine(repo.runner())
                                  .apply(loaded.plan, loaded.origin(), {}, ApplyRoute::GitRebase);
        QCOMPARE(run.outcome.kind, RebaseOutcome::Kind::Success);
        QCOMPARE(run.outcome.differences.size(), 1);
        QVERIFY(run.outcome.differences[0].contains(loaded.plan[1].commit.shortHash));
    }

    // With rebase.updateRefs, branches inside the range move with their commits.
    void stackedBranchesMove_data() {
        QTest::addColumn<bool>("updateRefs");
        QTest::newRow("updateRefs") << true;
        QTest::newRow("without") << false;
    }
    void stackedBranchesMove() {
        QFETCH(bool, updateRefs);
        GitRepoFixture repo;
        repo.commitSeries(4);
        // 'stacked' points at the middle row and 'squashed' at the oldest row of the three.
        repo.git({QStringLiteral("branch"), QStringLiteral("stacked"), QStringLiteral("HEAD~1")});
        repo.git({QStringLiteral("branch"), QStringLiteral("squashed"), QStringLiteral("HEAD~2")});
        const QString before = repo.git({QStringLiteral("rev-parse"), QStringLiteral("stacked")});
        if (updateRefs)
            repo.git({QStringLiteral("config"), QStringLiteral("rebase.updateRefs"),
                      QStringLiteral("true")});
        LoadedPlan loaded = load(repo);
        // With updateRefs, the plan records 'stacked' as moving with row 1; without it, no branch
        // moves.
        QCOMPARE(loaded.movingBranches.value(loaded.plan[1].commit.fullHash),
                 updateRefs ? QStringList{QStringLiteral("stacked")} : QStringList());
        loaded.plan[0].verb = Verb::Reword;
        loaded.plan[0].newMessage = QStringLiteral("Reworded");
        loaded.plan[1].verb = Verb::Fixup; // "stacked" is on a row that folds into "squashed"
        const RebaseRun run = RebaseEngine(repo.runner())
                                  .apply(loaded.plan, loaded.origin(), {}, ApplyRoute::GitRebase);
        QVERIFY2(run.outcome.kind == RebaseOutcome::Kind::Success, qPrintable(run.outcome.log));
        const auto at = [&](const QString& rev) {
            return repo.git({QStringLiteral("rev-parse"), rev});
        };
        if (updateRefs) {
            // After the fixup, rows 0 and 1 are one commit at HEAD~1, and both branches point at
            // it.
            QCOMPARE(at(QStringLiteral("stacked")), at(QStringLiteral("HEAD~1")));
            QCOMPARE(at(QStringLiteral("squashed")), at(QStringLiteral("HEAD~1")));
        } else {
            QCOMPARE(at(QStringLiteral("stacked")), before);
        }
    }

    // A staged resolution is work, not an empty pick: the loop never skips it away.
    void stagedResolutionIsNeverSkipped() {
        GitRepoFixture repo;
        repo.commitConflictingPair();
        LoadedPlan loaded = load(repo);
        loaded.plan[0].verb = Verb::Drop;
        const RebaseEngine engine(repo.runner());
        RebaseRun run = engine.apply(loaded.plan, loaded.origin(), {}, ApplyRoute::GitRebase);
        QCOMPARE(run.outcome.kind, RebaseOutcome::Kind::Conflicted);
        repo.write(QStringLiteral("shared.txt"), "base\n"); // same as HEAD in the work tree...
        repo.git({QStringLiteral("add"), QStringLiteral("shared.txt")});
        repo.write(QStringLiteral("shared.txt"), "resolved\n"); // ...but not in the index
        repo.git({QStringLiteral("add"), QStringLiteral("shared.txt")});
        // The index now differs from HEAD: a real resolution for the loop to continue with.
        run = engine.driveLoop(loaded.plan, run.active);
        QVERIFY(!run.outcome.log.contains(QLatin1String("auto-skipping")));
        QVERIFY(run.outcome.kind != RebaseOutcome::Kind::Success);
    }

    // The loop's own continue past an edit pause can land on a conflict: that is a stop for
    // the user, not a failure.
    void conflictAfterAnEditPause() {
        GitRepoFixture repo;
        repo.commitConflictingPair();
        repo.commitFile(QStringLiteral("later.txt"), "later\n", QStringLiteral("Later"));
        LoadedPlan loaded = load(repo);
        // 'Later' first and marked edit, then 'Second change' before 'First change', which
        // conflicts once the loop continues past the pause.
        QList<PlanItem> plan{loaded.plan[2], loaded.plan[1], loaded.plan[0]};
        plan[0].verb = Verb::Edit;
        const RebaseRun run =
            RebaseEngine(repo.runner()).apply(plan, loaded.origin(), {}, ApplyRoute::GitRebase);
        QVERIFY2(run.outcome.kind == RebaseOutcome::Kind::Conflicted, qPrintable(run.outcome.log));
        QVERIFY(run.outcome.log.contains(QLatin1String("Pausing on edit")));
        RebaseEngine(repo.runner()).abortConflict(*run.active);
    }

    // A split whose commits do not add up to the original (a hook rejects the leftover, or
    // changes what is committed) fails rather than lose or invent changes.
    void splitMustAddUp_data() {
        QTest::addColumn<QString>("hook");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("reason");
        // A commit-msg hook that rejects the leftover commit by the word in its subject.
        QTest::newRow("leftover rejected")
            << "commit-msg"
            << QByteArray("if grep -q leftover \"$1\"; then echo 'no leftovers' >&2; exit 1; fi\n")
            << "no leftovers";
        // A pre-commit hook that adds a line, so the parts no longer add up to the original.
        QTest::newRow("hook changes the content")
            << "pre-commit" << QByteArray("echo extra >>big.txt && git add big.txt\n")
            << "do not add up";
    }
    void splitMustAddUp() {
        QFETCH(QString, hook);
        QFETCH(QByteArray, body);
        QFETCH(QString, reason);
        GitRepoFixture repo;
        repo.commitFile(QStringLiteral("big.txt"), numberedLines(30), QStringLiteral("Base"));
        repo.commitFile(QStringLiteral("big.txt"), numberedLines(30, " changed"),
                        QStringLiteral("Big"));
        writeHook(repo, hook, body);
        LoadedPlan loaded = load(repo);
        const QString diff =
            RebaseEngine(repo.runner()).commitPatch(loaded.plan[0].commit.fullHash);
        loaded.plan[0].verb = Verb::Edit;
        // One bucket takes the first hunk, leaving the other two for a leftover commit.
        loaded.plan[0].editPlan = EditPlan{
            {bucket(QStringLiteral("Part"), hunkIDs(diff, QStringLiteral("big.txt"), 0, 1))}};
        const RebaseRun run = RebaseEngine(repo.runner())
                                  .apply(loaded.plan, loaded.origin(), {}, ApplyRoute::GitRebase);
        QCOMPARE(run.outcome.kind, RebaseOutcome::Kind::Failed);
        QVERIFY2(run.outcome.log.contains(reason), qPrintable(run.outcome.log));
        QVERIFY(run.outcome.log.contains(QLatin1String("split failed")));
    }

    // Everything an apply writes is in one private folder, gone when the run ends.
    void privateTemporaryFolder() {
        GitRepoFixture repo;
        repo.commitSeries(3);
        // The pre-rebase hook splits GIT_EDITOR as the shell would and writes the octal mode of
        // the folder holding its second word into TMPDIR.
        writeHook(repo, QStringLiteral("pre-rebase"),
                  "eval \"set -- $GIT_EDITOR\"\n" // the message editor, then its folder
                  "stat -c %a \"$(dirname \"$2\")\" >\"$TMPDIR/mode\"\n");
        LoadedPlan loaded = load(repo);
        std::swap(loaded.plan[0], loaded.plan[1]);
        // (A run stopped on a conflict keeps its folder for the steps after it.)
        const QStringList before = QDir(QDir::tempPath()).entryList({QStringLiteral("tavrick-*")});
        const RebaseRun run = RebaseEngine(repo.runner())
                                  .apply(loaded.plan, loaded.origin(), {}, ApplyRoute::GitRebase);
        QCOMPARE(run.outcome.kind, RebaseOutcome::Kind::Success);
        QFile mode(QDir::tempPath() + QStringLiteral("/mode"));
        QVERIFY(mode.open(QIODevice::ReadOnly));
        // 700: only the owner may enter, read or write the folder.
        QCOMPARE(mode.readAll().trimmed(), QByteArray("700"));
        mode.remove();
        // After a successful run, the temporary folder lists the same run folders as before.
        QCOMPARE(QDir(QDir::tempPath()).entryList({QStringLiteral("tavrick-*")}), before);
    }

    // A name that is not UTF-8 is marked, kept and deleted by its own bytes; a Delete that
    // removes nothing is refused.
    void undecodableNamesAreResolvedByTheirBytes() {
        GitRepoFixture repo;
        // Qt would store any name as UTF-8; the shell writes the Latin-1 byte as it is.
        const auto shell = [&](const QString& script, const QString& argument) {
            QProcess sh;
            sh.setWorkingDirectory(repo.path());
            sh.start(QStringLiteral("/bin/sh"),
                     {QStringLiteral("-c"), script, QStringLiteral("sh"), argument});
            QVERIFY(sh.waitForFinished());
            QCOMPARE(sh.exitCode(), 0);
        };
        const QString edited =
            QStringLiteral("f=\"$(printf 'caf\\351.txt')\"; printf '%s\\n' \"$1\" >\"$f\"");
        // The second file is deleted by 'second' and rewritten by the others, which gives a delete
        // conflict.
        const QString gone =
            QStringLiteral("f=\"$(printf 'gon\\351.txt')\"; if [ \"$1\" = second ]; "
                           "then rm \"$f\"; else printf '%s\\n' \"$1\" >\"$f\"; fi");
        for (const char* side : {"base", "first", "second"}) {
            shell(edited, QString::fromLatin1(side));
            shell(gone, QString::fromLatin1(side));
            repo.commit(QString::fromLatin1(side));
        }
        LoadedPlan loaded = load(repo);
        loaded.plan[0].verb = Verb::Drop;
        const RebaseEngine engine(repo.runner());
        const RebaseRun run = engine.apply(loaded.plan, loaded.origin(), {}, ApplyRoute::GitRebase);
        QCOMPARE(run.outcome.kind, RebaseOutcome::Kind::Conflicted);
        // GitText::decode gives the display names the engine lists for those bytes, and marking by
        // those names reaches the files' own bytes.
        const QString cafe = GitText::decode("caf\xe9.txt");
        const QString gon = GitText::decode("gon\xe9.txt");
        QCOMPARE(engine.unmergedFiles(), (QStringList{cafe, gon}));

        const QString refusal = engine.markResolved(cafe, Resolution::AsEdited).value_or("none");
        QVERIFY2(refusal.contains(QLatin1String("conflict markers (line 1)")), qPrintable(refusal));
        shell(edited, QStringLiteral("both"));
        QCOMPARE(engine.markResolved(cafe, Resolution::AsEdited), std::nullopt);
        QCOMPARE(engine.markResolved(gon, Resolution::Delete), std::nullopt);
        QCOMPARE(engine.unmergedFiles(), QStringList());
        // ls-files -z shows that only the edited file is still tracked.
        const QString stagedNames = repo.git({QStringLiteral("ls-files"), QStringLiteral("-z")});
        QCOMPARE(stagedNames.split(QChar(0), Qt::SkipEmptyParts), QStringList{cafe});
        // Exits 0 only if the deleted file is gone from disk.
        shell(QStringLiteral("[ ! -e \"$(printf 'gon\\351.txt')\" ]"), {});
        // Nothing left to remove under that name: a refusal, not a success.
        QVERIFY(engine.markResolved(gon, Resolution::Delete).has_value());
        engine.abortConflict(*run.active);
    }

    // The run's folder names its maker, so one a killed run leaves is removed by a later
    // start; while this process runs, it stays.
    void runFolderIsClaimed() {
        GitRepoFixture repo;
        repo.commitConflictingPair();
        LoadedPlan loaded = load(repo);
        loaded.plan[0].verb = Verb::Drop;
        const RebaseEngine engine(repo.runner());
        const RebaseRun run = engine.apply(loaded.plan, loaded.origin(), {}, ApplyRoute::GitRebase);
        QCOMPARE(run.outcome.kind, RebaseOutcome::Kind::Conflicted);
        // The run's folder holds an owner file naming its maker.
        QVERIFY(QFile::exists(run.active->folder + QStringLiteral("/.tavrick-owner")));
        // Even judged an hour from now, the folder is kept while its maker still runs.
        const QDateTime later = QDateTime::currentDateTimeUtc().addSecs(3600);
        QCOMPARE(TemporaryFolders::removeStale(QDir::tempPath(), later), QStringList());
        QVERIFY(QFileInfo::exists(run.active->todoFile));
        engine.abortConflict(*run.active);
    }
};

TAVRICK_TEST_MAIN(TestRebaseEngine)
#include "tst_rebaseengine.moc"
