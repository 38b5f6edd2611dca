/*
 * Tests resolving conflicted files in a rebase that git really stopped. stopOnConflict commits a
 * base, a branch side and a commit side of one file, then rebases so git leaves that file
 * unmerged. ConflictFile::load reads it into regions. A resolution is written in one of two ways:
 * whole-side choices go through ConflictWriter::resolveWithSide, while per-region choices are
 * composed by ConflictText::compose and written with resolveWithContent. Each row then checks that
 * the working file and the index hold the expected bytes and that git lists no unmerged file.
 * Further tests check that regions come from the index stages whatever the conflict style, that
 * edits survive a round trip without a final newline or with CRLF, and that merged output which
 * does not parse is refused.
 */
#include "ConflictFile.h"
#include "ConflictRegions.h"
#include "ConflictWriter.h"
#include "GitRepoFixture.h"
#include "RebaseEngine.h"
#include "TestEnvironment.h"

#include <QFileInfo>
#include <QTest>

namespace {
// What each side did to one file: absent content means the side has no such file.
struct Sides {
    std::optional<QByteArray> base;
    std::optional<QByteArray> branch;
    std::optional<QByteArray> commit;
    QByteArray attributes; // .gitattributes, committed with the base
};

// A topic commit rebased onto a branch that changed the same file: git stops with the file
// unmerged, stage 2 the branch and stage 3 the commit, as in an apply's conflict.
void stopOnConflict(GitRepoFixture& repo, const QString& path, const Sides& sides) {
    // Writes a side's content, or removes the file when that side has none.
    const auto put = [&](const std::optional<QByteArray>& content) {
        if (content)
            repo.write(path, *content);
        else
            QFile::remove(repo.path() + QLatin1Char('/') + path);
    };
    // other.txt gives the base commit something to record even when the file is absent on the
    // base, as in the add/add rows.
    repo.write(QStringLiteral("other.txt"), "other\n");
    if (!sides.attributes.isEmpty())
        repo.write(QStringLiteral(".gitattributes"), sides.attributes);
    put(sides.base);
    repo.commit(QStringLiteral("Base"));
    // topic starts at the base; main then takes the branch side, and topic takes the commit side
    // after the checkout.
    repo.git({QStringLiteral("branch"), QStringLiteral("topic")});
    put(sides.branch);
    repo.commit(QStringLiteral("Branch side"));
    repo.git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("topic")});
    put(sides.commit);
    repo.commit(QStringLiteral("Commit side"));
    // Called directly so the expected non-zero exit is read instead of being treated as a failure;
    // --no-fork-point makes the rebase use the plain merge base.
    const GitRunner::Result rebase =
        repo.runner().runImpl({QStringLiteral("rebase"), QStringLiteral("-q"),
                               QStringLiteral("--no-fork-point"), QStringLiteral("main")});
    if (rebase.exitCode == 0)
        qFatal("the rebase did not stop");
}

QByteArray indexBlob(const GitRepoFixture& repo, const QString& path) {
    // ":path" names the path's stage-0 index entry, which exists only once the conflict is
    // resolved.
    const GitRunner::RawResult shown = repo.runner().runRaw(
        {QStringLiteral("cat-file"), QStringLiteral("blob"), QStringLiteral(":") + path});
    // A failed lookup returns a marker that no expected content equals, so an unresolved or
    // missing entry fails the comparison.
    return shown.exitCode == 0 ? shown.standardOutput : QByteArray("<not in the index>");
}

// The first five choices map one-to-one onto RegionChoice kinds and apply to every region.
// FileCommit and FileBranch take a whole side, and Keep and Delete handle files that one side
// deleted.
enum class Choice {
    Commit,
    Branch,
    CommitThenBranch,
    BranchThenCommit,
    Edit,
    FileCommit,
    FileBranch,
    Keep,
    Delete
};
} // namespace

Q_DECLARE_METATYPE(Sides)
Q_DECLARE_METATYPE(Choice)
Q_DECLARE_METATYPE(ConflictFile::Kind)

using Kind = ConflictFile::Kind;

class ConflictResolverTest : public QObject {
    Q_OBJECT

private slots:
    // Each choice on each kind of conflict: what the file and the index hold afterwards, and
    // that git no longer lists the file as unmerged.
    void choiceTable_data() {
        QTest::addColumn<Sides>("sides");
        QTest::addColumn<ConflictFile::Kind>("kind");
        // The number of conflict regions load must find: zero for whole-file and deletion
        // conflicts.
        QTest::addColumn<int>("regions");
        QTest::addColumn<Choice>("choice");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QByteArray>("expected"); // empty: the file is gone

        // Only the middle line differs, giving one region between the unchanged "a" and "c" lines.
        const Sides lines{
            QByteArray("a\nb\nc\n"), QByteArray("a\nB\nc\n"), QByteArray("a\nC\nc\n"), {}};
        const Kind text = ConflictFile::Kind::Text;
        QTest::newRow("text, this commit")
            << lines << text << 1 << Choice::Commit << QString() << QByteArray("a\nC\nc\n");
        QTest::newRow("text, the branch")
            << lines << text << 1 << Choice::Branch << QString() << QByteArray("a\nB\nc\n");
        QTest::newRow("text, commit then branch") << lines << text << 1 << Choice::CommitThenBranch
                                                  << QString() << QByteArray("a\nC\nB\nc\n");
        QTest::newRow("text, branch then commit") << lines << text << 1 << Choice::BranchThenCommit
                                                  << QString() << QByteArray("a\nB\nC\nc\n");
        // The edit's two lines replace the region, and the file's line ending is added after each
        // one.
        QTest::newRow("text, edited") << lines << text << 1 << Choice::Edit
                                      << QStringLiteral("X\nY") << QByteArray("a\nX\nY\nc\n");
        QTest::newRow("text, whole file of the commit")
            << lines << text << 1 << Choice::FileCommit << QString() << QByteArray("a\nC\nc\n");

        // The same change with CRLF endings; the edit below uses \n, but the result keeps CRLF
        // throughout.
        const Sides crlf{QByteArray("a\r\nb\r\nc\r\n"),
                         QByteArray("a\r\nB\r\nc\r\n"),
                         QByteArray("a\r\nC\r\nc\r\n"),
                         {}};
        QTest::newRow("CRLF, branch then commit")
            << crlf << text << 1 << Choice::BranchThenCommit << QString()
            << QByteArray("a\r\nB\r\nC\r\nc\r\n");
        QTest::newRow("CRLF, edited keeps CRLF")
            << crlf << text << 1 << Choice::Edit << QStringLiteral("X\nY")
            << QByteArray("a\r\nX\r\nY\r\nc\r\n");

        // The conflict touches the last line, which has no final newline on any side, and every
        // choice must keep it that way.
        const Sides open{QByteArray("a\nb"), QByteArray("a\nB"), QByteArray("a\nC"), {}};
        QTest::newRow("no final newline, this commit")
            << open << text << 1 << Choice::Commit << QString() << QByteArray("a\nC");
        QTest::newRow("no final newline, both")
            << open << text << 1 << Choice::BranchThenCommit << QString() << QByteArray("a\nB\nC");
        QTest::newRow("no final newline, edited")
            << open << text << 1 << Choice::Edit << QStringLiteral("X") << QByteArray("a\nX");
        const Sides mixed{QByteArray("a\nb\n"), QByteArray("a\nB"), QByteArray("a\nC\n"), {}};
        QTest::newRow("newline on one side only, the branch")
            << mixed << text << 1 << Choice::Branch << QString() << QByteArray("a\nB");

        // Bytes that are not valid UTF-8, so the file is read as Latin-1 and an edit's characters
        // are written back as single Latin-1 bytes.
        const Sides latin1{QByteArray("caf\xe9\nb\n"),
                           QByteArray("caf\xe9\nb\xe9\n"),
                           QByteArray("caf\xe9\nc\xe9\n"),
                           {}};
        QTest::newRow("Latin-1, this commit")
            << latin1 << text << 1 << Choice::Commit << QString() << QByteArray("caf\xe9\nc\xe9\n");
        QTest::newRow("Latin-1, edited")
            << latin1 << text << 1 << Choice::Edit << QStringLiteral("d\u00e9j\u00e0")
            << QByteArray("caf\xe9\nd\xe9j\xe0\n");

        // Lines that look like git's markers are content here; the attribute tells git (and the
        // check before marking) to use longer ones.
        const Sides markers{QByteArray("<<<<<<< x\n=======\nb\n>>>>>>> y\n"),
                            QByteArray("<<<<<<< x\n=======\nB\n>>>>>>> y\n"),
                            QByteArray("<<<<<<< x\n=======\nC\n>>>>>>> y\n"),
                            QByteArray("*.txt conflict-marker-size=12\n")};
        QTest::newRow("conflict-marker-size, this commit")
            << markers << text << 1 << Choice::Commit << QString()
            << QByteArray("<<<<<<< x\n=======\nC\n>>>>>>> y\n");

        const Sides two{QByteArray("1\n2\n3\n4\n5\n6\n7\n8\n"),
                        QByteArray("1\nB\n3\n4\n5\n6\nB\n8\n"),
                        QByteArray("1\nC\n3\n4\n5\n6\nC\n8\n"),
                        {}};
        QTest::newRow("two regions, both taken from the branch")
            << two << text << 2 << Choice::Branch << QString()
            << QByteArray("1\nB\n3\n4\n5\n6\nB\n8\n");

        // No base file: both sides add it with the same first line, and all their differing lines
        // form one region.
        const Sides added{
            std::nullopt, QByteArray("same\nbranch\n"), QByteArray("same\ncommit\n"), {}};
        QTest::newRow("add/add, this commit")
            << added << text << 1 << Choice::Commit << QString() << QByteArray("same\ncommit\n");
        QTest::newRow("add/add, branch then commit")
            << added << text << 1 << Choice::BranchThenCommit << QString()
            << QByteArray("same\nbranch\ncommit\n");

        const Kind whole = ConflictFile::Kind::WholeFile;
        // The explicit lengths keep the leading NUL byte, which makes git treat the file as
        // binary: one whole-file conflict with no regions.
        const Sides binary{
            QByteArray("\0base", 5), QByteArray("\0branch", 7), QByteArray("\0commit", 7), {}};
        QTest::newRow("binary, the commit's file")
            << binary << whole << 0 << Choice::FileCommit << QString() << QByteArray("\0commit", 7);
        QTest::newRow("binary, the branch's file")
            << binary << whole << 0 << Choice::FileBranch << QString() << QByteArray("\0branch", 7);

        // The commit deletes the file while the branch changes it, so the expected empty content
        // means the file must be gone after Delete.
        const Sides deletedByCommit{QByteArray("a\n"), QByteArray("a\nbranch\n"), std::nullopt, {}};
        QTest::newRow("deleted by the commit, keep")
            << deletedByCommit << ConflictFile::Kind::DeletedByCommit << 0 << Choice::Keep
            << QString() << QByteArray("a\nbranch\n");
        QTest::newRow("deleted by the commit, delete")
            << deletedByCommit << ConflictFile::Kind::DeletedByCommit << 0 << Choice::Delete
            << QString() << QByteArray();
        const Sides deletedInBranch{QByteArray("a\n"), std::nullopt, QByteArray("a\ncommit\n"), {}};
        QTest::newRow("deleted in the branch, keep")
            << deletedInBranch << ConflictFile::Kind::DeletedInBranch << 0 << Choice::Keep
            << QString() << QByteArray("a\ncommit\n");
        QTest::newRow("deleted in the branch, delete")
            << deletedInBranch << ConflictFile::Kind::DeletedInBranch << 0 << Choice::Delete
            << QString() << QByteArray();
    }

    void choiceTable() {
        QFETCH(Sides, sides);
        QFETCH(ConflictFile::Kind, kind);
        QFETCH(int, regions);
        QFETCH(Choice, choice);
        QFETCH(QString, edit);
        QFETCH(QByteArray, expected);

        GitRepoFixture repo;
        const QString path = QStringLiteral("file.txt");
        stopOnConflict(repo, path, sides);
        // The engine wraps the fixture's runner; load and both writers work through it.
        const RebaseEngine engine(repo.runner());
        const ConflictFile file = ConflictFile::load(engine, path);
        QCOMPARE(file.error, QString());
        QCOMPARE(file.kind, kind);
        QCOMPARE(file.document.regionCount(), regions);

        // Holds the writer's refusal message; nullopt means the resolution was written.
        std::optional<QString> refused;
        using Side = ConflictWriter::Side;
        switch (choice) {
        case Choice::FileCommit:
            refused = ConflictWriter::resolveWithSide(engine, path, Side::Commit);
            break;
        case Choice::FileBranch:
            refused = ConflictWriter::resolveWithSide(engine, path, Side::Branch);
            break;
        case Choice::Keep:
            // Keep takes the side that still has the file: the branch when the commit deleted it,
            // otherwise the commit.
            refused = ConflictWriter::resolveWithSide(
                engine, path,
                kind == ConflictFile::Kind::DeletedByCommit ? Side::Branch : Side::Commit);
            break;
        case Choice::Delete:
            // Delete takes the side without the file, the opposite of Keep.
            refused = ConflictWriter::resolveWithSide(
                engine, path,
                kind == ConflictFile::Kind::DeletedByCommit ? Side::Commit : Side::Branch);
            break;
        default: {
            QList<RegionChoice> choices;
            // Only conflicting chunks get a choice, and they are appended in file order, one per
            // region.
            for (const ConflictChunk& chunk : file.document.chunks) {
                if (!chunk.conflict)
                    continue;
                RegionChoice region;
                switch (choice) {
                case Choice::Commit:
                    region.kind = RegionChoice::Kind::Commit;
                    break;
                case Choice::Branch:
                    region.kind = RegionChoice::Kind::Branch;
                    break;
                case Choice::CommitThenBranch:
                    region.kind = RegionChoice::Kind::CommitThenBranch;
                    break;
                case Choice::BranchThenCommit:
                    region.kind = RegionChoice::Kind::BranchThenCommit;
                    break;
                default: {
                    // Edited from the commit's side, as the resolver offers it.
                    const RegionEdit start = ConflictText::editOf(chunk.commit, file.latin1);
                    region.kind = RegionChoice::Kind::Edited;
                    region.edited = ConflictText::editedBytes(start, edit, file.latin1);
                    break;
                }
                }
                choices.append(region);
            }
            // Composing with no choices for a file that has regions gives no content instead of a
            // partial file.
            QVERIFY(!ConflictText::compose(file.document, {}).has_value());
            const std::optional<QByteArray> content = ConflictText::compose(file.document, choices);
            QVERIFY(content);
            refused = ConflictWriter::resolveWithContent(engine, path, *content);
        }
        }
        QCOMPARE(refused, std::nullopt);
        // After writing, git must list no conflicted file at all.
        QCOMPARE(engine.conflictedFiles(), QList<ConflictedFile>());
        if (expected.isEmpty()) {
            // An empty expectation means the resolution removed the file from the working tree.
            QVERIFY(!QFileInfo::exists(repo.path() + QLatin1Char('/') + path));
        } else {
            QCOMPARE(repo.read(path), expected);
            // The staged blob must match the working file byte for byte.
            QCOMPARE(indexBlob(repo, path), expected);
        }
    }

    // The regions come from the index, so git's own markers (whatever their style) play no
    // part, and a line-for-line equal stretch between two changes stays out of both regions.
    void regionsFromTheStagesWhateverTheConflictStyle() {
        GitRepoFixture repo;
        // zdiff3 changes the marker layout git writes into the file, which must not change the
        // regions.
        repo.git({QStringLiteral("config"), QStringLiteral("merge.conflictStyle"),
                  QStringLiteral("zdiff3")});
        const QString path = QStringLiteral("file.txt");
        stopOnConflict(repo, path,
                       {QByteArray("1\n2\n3\n4\n5\n"),
                        QByteArray("1\nB\n3\n4\nB5\n"),
                        QByteArray("1\nC\n3\n4\nC5\n"),
                        {}});
        const ConflictFile file = ConflictFile::load(RebaseEngine(repo.runner()), path);
        QCOMPARE(file.document.regionCount(), 2);
        // chunks[0] holds the unchanged "1\n", so the first region is chunks[1], and chunks[2] is
        // the equal stretch between the two regions.
        const ConflictChunk& first = file.document.chunks[1];
        QCOMPARE(first.base, QList<QByteArray>{"2\n"});
        QCOMPARE(first.branch, QList<QByteArray>{"B\n"});
        QCOMPARE(first.commit, QList<QByteArray>{"C\n"});
        QCOMPARE(file.document.chunks[2].merged, (QList<QByteArray>{"3\n", "4\n"}));
    }

    // An edit that starts from both sides at the end of a file without a final newline keeps
    // them on lines of their own, and writes back what it was given.
    void editOfStackedSidesAtTheEnd() {
        // Two lines with no newline at all, read as not Latin-1: the edit text joins them with \n
        // and records the missing final newline.
        const RegionEdit start = ConflictText::editOf({"B", "C"}, false);
        QCOMPARE(start.text, QStringLiteral("B\nC"));
        QVERIFY(start.endsWithoutNewline);
        // Writing the unchanged text back gives the original bytes, with still no final newline.
        QCOMPARE(ConflictText::editedBytes(start, start.text, false), QByteArray("B\nC"));
        const RegionEdit crlf = ConflictText::editOf({"B\r\n", "C\r\n"}, false);
        // CRLF input makes each edited line end in CRLF, including the last, because the sides
        // ended with one.
        QCOMPARE(ConflictText::editedBytes(crlf, QStringLiteral("B\nX"), false),
                 QByteArray("B\r\nX\r\n"));
    }

    // Token lines stand for content only; anything else in git's answer is refused rather than
    // guessed at.
    void mergedOutputThatDoesNotParseIsRefused() {
        // An unknown line, or a line carrying git's own marker, makes parsing return nothing.
        QVERIFY(!ConflictRegions::parseMerged("unknown\n", {"a\n"}));
        QVERIFY(!ConflictRegions::parseMerged("<<<<<<< branch\nt0\n", {"a\n"}));
        // A single token line over one content line parses to one clean chunk.
        const std::optional<ConflictDocument> clean = ConflictRegions::parseMerged("t0\n", {"a\n"});
        QVERIFY(clean);
        QCOMPARE(clean->chunks.size(), 1);
    }
};

TAVRICK_TEST_MAIN(ConflictResolverTest)
#include "tst_conflictresolver.moc"
