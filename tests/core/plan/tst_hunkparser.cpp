/*
 * Tests HunkParser, which turns git diff text into files with headers and hunks, picks a path for
 * each file, gives each hunk an id and line counts, and rebuilds patch text from a chosen set of
 * ids. Each `*_data` slot fills a table that the slot of the same name reads row by row through
 * QFETCH. The `toString` overload below lets QCOMPARE print both parsed structures when they
 * differ. The last slot builds a throwaway git repository with seeded random edits. It checks that
 * `git show` and a working-tree diff yield the same hunk ids, and that the reassembled patch,
 * applied to the parent's tree, gives each commit's tree.
 */
#include "GitRepoFixture.h"
#include "HunkParser.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>

namespace {

// Builds the expected DiffFile by aggregate initialization in field order: path, header, hunks,
// binary flag. The defaults let rows for files without hunks, such as a pure rename or a mode
// change, leave out the last two arguments.
DiffFile diffFile(const QString& path, const QString& header, const QList<Hunk>& hunks = {},
                  bool isBinary = false) {
    return DiffFile{path, header, hunks, isBinary};
}

// Keeps the order of allHunks, so callers can compare against a QStringList and catch hunks that
// come out reordered as well as ones that are missing.
QStringList idsOf(const ParsedDiff& diff) {
    QStringList ids;
    for (const Hunk& hunk : diff.allHunks())
        ids.append(hunk.id());
    return ids;
}

// Takes the string by value because QString::replace changes it in place. Escaping CR and LF keeps
// each multi-line header or body on one line of a failure message; for example, "r1\r\n" prints as
// r1\r\n.
QString visible(QString text) {
    return text.replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n"));
}

} // namespace

// Lets QCOMPARE show what differs instead of only saying that something does.
char* toString(const ParsedDiff& diff) {
    // Builds one indented line per file and one per hunk, so a mismatch shows where a header or
    // body boundary landed.
    QString out;
    for (const DiffFile& file : diff.files) {
        out += QStringLiteral("\n  file %1%2 header \"%3\"")
                   .arg(visible(file.path), file.isBinary ? QStringLiteral(" (binary)") : QString(),
                        visible(file.header));
        for (const Hunk& hunk : file.hunks)
            out += QStringLiteral("\n    hunk %1 \"%2\" body \"%3\"")
                       .arg(visible(hunk.file), visible(hunk.header), visible(hunk.body));
    }
    // QTest frees the returned string with delete[], which is why it is copied with qstrdup. A
    // ParsedDiff with no files prints a placeholder so that an empty result never shows up as a
    // blank.
    return qstrdup(out.isEmpty() ? "(no files)" : qPrintable(out));
}

// QTest runs every private slot as a test, and it feeds each data-driven slot from the `_data`
// slot that shares its name.
class TestHunkParser : public QObject {
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void extractPath_data();
    void extractPath();
    void hunkLines_data();
    void hunkLines();
    void reassemble_data();
    void reassemble();
    void wholeFileChanges_data();
    void wholeFileChanges();
    void reassembleBesideWholeFileChanges();
    void realCommitsRoundTrip();
};

// Each row gives raw diff text, the full ParsedDiff expected from it, and the hunk ids in file
// order. The rows show that a header loses the newline before the first "@@" or the next "diff
// --git", and that a body keeps a newline only at the very end of the text. An id is the path,
// "::", and only the changed lines, joined by newlines.
void TestHunkParser::parse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<ParsedDiff>("expected");
    QTest::addColumn<QStringList>("ids");

    // The "--- /dev/null" side is ignored and the path comes from "+++ b/new.txt". The id has no
    // trailing newline even though the body keeps one.
    QTest::newRow("new file")
        << QStringLiteral("diff --git a/new.txt b/new.txt\n"
                          "new file mode 100644\n"
                          "index 0000000..2fe4df4\n"
                          "--- /dev/null\n"
                          "+++ b/new.txt\n"
                          "@@ -0,0 +1,2 @@\n"
                          "+n1\n"
                          "+n2\n")
        << ParsedDiff{{diffFile(QStringLiteral("new.txt"),
                                QStringLiteral("diff --git a/new.txt b/new.txt\n"
                                               "new file mode 100644\n"
                                               "index 0000000..2fe4df4\n"
                                               "--- /dev/null\n"
                                               "+++ b/new.txt"),
                                {Hunk{QStringLiteral("new.txt"), QStringLiteral("@@ -0,0 +1,2 @@"),
                                      QStringLiteral("+n1\n+n2\n")}})}}
        << QStringList{QStringLiteral("new.txt::+n1\n+n2")};

    // The new side is /dev/null, so the path is taken from "--- a/gone.txt". A text that stops
    // without a newline leaves the body ending in "-me".
    QTest::newRow("deleted file, no final newline")
        << QStringLiteral("diff --git a/gone.txt b/gone.txt\n"
                          "deleted file mode 100644\n"
                          "index 243154c..0000000\n"
                          "--- a/gone.txt\n"
                          "+++ /dev/null\n"
                          "@@ -1,2 +0,0 @@\n"
                          "-keep\n"
                          "-me")
        << ParsedDiff{{diffFile(QStringLiteral("gone.txt"),
                                QStringLiteral("diff --git a/gone.txt b/gone.txt\n"
                                               "deleted file mode 100644\n"
                                               "index 243154c..0000000\n"
                                               "--- a/gone.txt\n"
                                               "+++ /dev/null"),
                                {Hunk{QStringLiteral("gone.txt"), QStringLiteral("@@ -1,2 +0,0 @@"),
                                      QStringLiteral("-keep\n-me")}})}}
        << QStringList{QStringLiteral("gone.txt::-keep\n-me")};

    // The new name wins over "mv.txt". The context lines " a" and " d" stay in the body but are
    // left out of the id "moved.txt::-c\n+C".
    QTest::newRow("rename with changes")
        << QStringLiteral("diff --git a/mv.txt b/moved.txt\n"
                          "similarity index 80%\n"
                          "rename from mv.txt\n"
                          "rename to moved.txt\n"
                          "index 9405325..d7ec9f7 100644\n"
                          "--- a/mv.txt\n"
                          "+++ b/moved.txt\n"
                          "@@ -1,3 +1,3 @@\n"
                          " a\n"
                          "-c\n"
                          "+C\n"
                          " d\n")
        << ParsedDiff{{diffFile(
               QStringLiteral("moved.txt"),
               QStringLiteral("diff --git a/mv.txt b/moved.txt\n"
                              "similarity index 80%\n"
                              "rename from mv.txt\n"
                              "rename to moved.txt\n"
                              "index 9405325..d7ec9f7 100644\n"
                              "--- a/mv.txt\n"
                              "+++ b/moved.txt"),
               {Hunk{QStringLiteral("moved.txt"), QStringLiteral("@@ -1,3 +1,3 @@"),
                     QStringLiteral(" a\n-c\n+C\n d\n")}})}}
        << QStringList{QStringLiteral("moved.txt::-c\n+C")};

    // Without hunks the final empty line has nowhere to go but the header.
    QTest::newRow("pure rename") << QStringLiteral("diff --git a/pure.txt b/pure2.txt\n"
                                                   "similarity index 100%\n"
                                                   "rename from pure.txt\n"
                                                   "rename to pure2.txt\n")
                                 << ParsedDiff{{diffFile(
                                        QStringLiteral("pure2.txt"),
                                        QStringLiteral("diff --git a/pure.txt b/pure2.txt\n"
                                                       "similarity index 100%\n"
                                                       "rename from pure.txt\n"
                                                       "rename to pure2.txt\n"))}}
                                 << QStringList{};

    // A second "diff --git" line ends the first file even though that file had no hunks. The
    // "Binary files ... differ" line marks img.bin as binary and stays in its header.
    QTest::newRow("mode only, then a binary file")
        << QStringLiteral("diff --git a/mode.sh b/mode.sh\n"
                          "old mode 100644\n"
                          "new mode 100755\n"
                          "diff --git a/img.bin b/img.bin\n"
                          "index 4f1514f..41124b6 100644\n"
                          "Binary files a/img.bin and b/img.bin differ\n")
        << ParsedDiff{{diffFile(QStringLiteral("mode.sh"),
                                QStringLiteral("diff --git a/mode.sh b/mode.sh\n"
                                               "old mode 100644\n"
                                               "new mode 100755")),
                       diffFile(QStringLiteral("img.bin"),
                                QStringLiteral("diff --git a/img.bin b/img.bin\n"
                                               "index 4f1514f..41124b6 100644\n"
                                               "Binary files a/img.bin and b/img.bin differ"),
                                {}, true)}}
        << QStringList{};

    QTest::newRow("no newline at end of file")
        << QStringLiteral("diff --git a/nonl.txt b/nonl.txt\n"
                          "index 94debdd..656814b 100644\n"
                          "--- a/nonl.txt\n"
                          "+++ b/nonl.txt\n"
                          "@@ -1,2 +1,2 @@\n"
                          " last\n"
                          "-line\n"
                          "\\ No newline at end of file\n"
                          "+line\n")
        << ParsedDiff{{diffFile(QStringLiteral("nonl.txt"),
                                QStringLiteral("diff --git a/nonl.txt b/nonl.txt\n"
                                               "index 94debdd..656814b 100644\n"
                                               "--- a/nonl.txt\n"
                                               "+++ b/nonl.txt"),
                                {Hunk{QStringLiteral("nonl.txt"), QStringLiteral("@@ -1,2 +1,2 @@"),
                                      QStringLiteral(" last\n-line\n"
                                                     "\\ No newline at end of file\n+line\n")}})}}
        << QStringList{QStringLiteral("nonl.txt::-line\n+line")};

    // Carriage returns belong to the content. The id splits only on LF, so its last line keeps a
    // bare "\r": "-r2\r\n+R2\r".
    QTest::newRow("CRLF content")
        << QStringLiteral("diff --git a/crlf.txt b/crlf.txt\n"
                          "index df4fbd4..a9d5c60 100644\n"
                          "--- a/crlf.txt\n"
                          "+++ b/crlf.txt\n"
                          "@@ -1,2 +1,2 @@\n"
                          " r1\r\n"
                          "-r2\r\n"
                          "+R2\r\n")
        << ParsedDiff{{diffFile(QStringLiteral("crlf.txt"),
                                QStringLiteral("diff --git a/crlf.txt b/crlf.txt\n"
                                               "index df4fbd4..a9d5c60 100644\n"
                                               "--- a/crlf.txt\n"
                                               "+++ b/crlf.txt"),
                                {Hunk{QStringLiteral("crlf.txt"), QStringLiteral("@@ -1,2 +1,2 @@"),
                                      QStringLiteral(" r1\r\n-r2\r\n+R2\r\n")}})}}
        << QStringList{QStringLiteral("crlf.txt::-r2\r\n+R2\r")};

    // Text after the second "@@" (" int main()") stays part of the hunk header. The newline before
    // the next "@@" or "diff --git" belongs to neither hunk, so "-x\n+y" has no trailing newline.
    QTest::newRow("two hunks, then the next file")
        << QStringLiteral("diff --git a/a.c b/a.c\n"
                          "--- a/a.c\n"
                          "+++ b/a.c\n"
                          "@@ -1 +1 @@\n"
                          "-x\n"
                          "+y\n"
                          "@@ -10,2 +10,2 @@ int main()\n"
                          " {\n"
                          "-  return 1;\n"
                          "+  return 0;\n"
                          "diff --git a/b.c b/b.c\n"
                          "--- a/b.c\n"
                          "+++ b/b.c\n"
                          "@@ -3 +3 @@\n"
                          "-p\n"
                          "+q")
        << ParsedDiff{{diffFile(QStringLiteral("a.c"),
                                QStringLiteral("diff --git a/a.c b/a.c\n--- a/a.c\n+++ b/a.c"),
                                {Hunk{QStringLiteral("a.c"), QStringLiteral("@@ -1 +1 @@"),
                                      QStringLiteral("-x\n+y")},
                                 Hunk{QStringLiteral("a.c"),
                                      QStringLiteral("@@ -10,2 +10,2 @@ int main()"),
                                      QStringLiteral(" {\n-  return 1;\n+  return 0;")}}),
                       diffFile(QStringLiteral("b.c"),
                                QStringLiteral("diff --git a/b.c b/b.c\n--- a/b.c\n+++ b/b.c"),
                                {Hunk{QStringLiteral("b.c"), QStringLiteral("@@ -3 +3 @@"),
                                      QStringLiteral("-p\n+q")}})}}
        << QStringList{QStringLiteral("a.c::-x\n+y"),
                       QStringLiteral("a.c::-  return 1;\n+  return 0;"),
                       QStringLiteral("b.c::-p\n+q")};

    // Output of `git show --stat --patch`. The commit message, an indented quoted diff inside it
    // and the stat block all come before the first "diff --git" at the start of a line, and none
    // of them makes a file or a hunk.
    QTest::newRow("commit header and stat first")
        << QStringLiteral("commit 742ac93198fa86ee5e88584a82712332808dc18d\n"
                          "Author: A <a@example.com>\n"
                          "Date:   Tue Dec 15 02:53:19 2026 +0000\n"
                          "\n"
                          "    Quote a diff\n"
                          "    \n"
                          "    diff --git a/not.txt b/not.txt\n"
                          "    @@ -1 +1 @@\n"
                          "---\n"
                          " old.txt | 2 +-\n"
                          " 1 file changed, 1 insertion(+), 1 deletion(-)\n"
                          "\n"
                          "diff --git a/old.txt b/old.txt\n"
                          "index 4cb29ea..f04eb26 100644\n"
                          "--- a/old.txt\n"
                          "+++ b/old.txt\n"
                          "@@ -1,3 +1,3 @@\n"
                          " one\n"
                          "-two\n"
                          "+2\n"
                          " three\n")
        << ParsedDiff{{diffFile(QStringLiteral("old.txt"),
                                QStringLiteral("diff --git a/old.txt b/old.txt\n"
                                               "index 4cb29ea..f04eb26 100644\n"
                                               "--- a/old.txt\n"
                                               "+++ b/old.txt"),
                                {Hunk{QStringLiteral("old.txt"), QStringLiteral("@@ -1,3 +1,3 @@"),
                                      QStringLiteral(" one\n-two\n+2\n three\n")}})}}
        << QStringList{QStringLiteral("old.txt::-two\n+2")};

    // A hunk header with nothing after it still makes a hunk, with an empty body and the id "x::".
    QTest::newRow("hunk header ends the text")
        << QStringLiteral("diff --git a/x b/x\n--- a/x\n+++ b/x\n@@ -1 +1 @@")
        << ParsedDiff{{diffFile(QStringLiteral("x"),
                                QStringLiteral("diff --git a/x b/x\n--- a/x\n+++ b/x"),
                                {Hunk{QStringLiteral("x"), QStringLiteral("@@ -1 +1 @@"), {}}})}}
        << QStringList{QStringLiteral("x::")};

    // Text with no "diff --git" line, and an empty string, both give a ParsedDiff with no files
    // and no ids.
    QTest::newRow("no diff at all")
        << QStringLiteral("commit abc\n\n    Empty\n") << ParsedDiff{} << QStringList{};
    QTest::newRow("empty text") << QString() << ParsedDiff{} << QStringList{};
}

// Both the structure and the ids are compared. A body could parse correctly while the id
// derivation drops or keeps the wrong lines.
void TestHunkParser::parse() {
    QFETCH(QString, text);
    QFETCH(ParsedDiff, expected);
    QFETCH(QStringList, ids);

    const ParsedDiff parsed = HunkParser::parse(text);
    QCOMPARE(parsed, expected);
    QCOMPARE(idsOf(parsed), ids);
}

// The rows fix the order of preference. A "+++ b/" line comes first, then "--- a/" when the new
// side is /dev/null, then the second name on the "diff --git" line. When none of these fits, the
// result is the literal "(unknown)".
void TestHunkParser::extractPath_data() {
    QTest::addColumn<QStringList>("headerLines");
    QTest::addColumn<QString>("path");

    QTest::newRow("new side wins")
        << QStringList{QStringLiteral("diff --git a/x b/d"), QStringLiteral("--- a/o"),
                       QStringLiteral("+++ b/n")}
        << QStringLiteral("n");
    QTest::newRow("old side when new is /dev/null")
        << QStringList{QStringLiteral("diff --git a/x b/d"), QStringLiteral("--- a/o"),
                       QStringLiteral("+++ /dev/null")}
        << QStringLiteral("o");
    // The first "+++" line wins, so a later one cannot overwrite the path.
    QTest::newRow("first of a kind")
        << QStringList{QStringLiteral("+++ b/first"), QStringLiteral("+++ b/second")}
        << QStringLiteral("first");
    QTest::newRow("diff line, b/ dropped")
        << QStringList{QStringLiteral("diff --git a/o b/n"), QStringLiteral("similarity 100%")}
        << QStringLiteral("n");
    // Without an "a/" or "b/" prefix, the second name is taken as it stands.
    QTest::newRow("diff line without prefixes")
        << QStringList{QStringLiteral("diff --git o n")} << QStringLiteral("n");
    // Two spaces make the first name empty, and the second name "b/n" still yields "n".
    QTest::newRow("diff line, empty name counts")
        << QStringList{QStringLiteral("diff --git  b/n")} << QStringLiteral("n");
    // Names are not unquoted and git's tab after a name holding a space stays.
    QTest::newRow("diff line, space in the name")
        << QStringList{QStringLiteral("diff --git a/my file b/my file")}
        << QStringLiteral("file b/my file");
    // The tab that git writes after a name containing a space is kept as part of the returned
    // path.
    QTest::newRow("tab after the name")
        << QStringList{QStringLiteral("+++ b/sp ace.txt\t")} << QStringLiteral("sp ace.txt\t");
    QTest::newRow("diff line, one name")
        << QStringList{QStringLiteral("diff --git a/only")} << QStringLiteral("(unknown)");
    // "--- x" and "+++ y" lack the a/ and b/ prefixes, so neither counts and the fallback is used.
    QTest::newRow("nothing to go by")
        << QStringList{QStringLiteral("--- x"), QStringLiteral("+++ y")}
        << QStringLiteral("(unknown)");
    QTest::newRow("no lines") << QStringList{} << QStringLiteral("(unknown)");
}

void TestHunkParser::extractPath() {
    QFETCH(QStringList, headerLines);
    QFETCH(QString, path);

    QCOMPARE(HunkParser::extractPath(headerLines), path);
}

void TestHunkParser::hunkLines_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("added");
    QTest::addColumn<int>("removed");

    QTest::newRow("context around a change")
        << QStringLiteral(" a\n-b\n+c\n d") << QStringLiteral("f::-b\n+c") << 1 << 1;
    // "---x" and "+++y" are left out, while "--x", "++y", "-" and "+" count. That gives 2 added
    // and 2 removed.
    QTest::newRow("content starting with - or +") << QStringLiteral("---x\n+++y\n--x\n++y\n-\n+")
                                                  << QStringLiteral("f::--x\n++y\n-\n+") << 2 << 2;
    QTest::newRow("marker and signs inside context")
        << QStringLiteral(" -a\n\\ No newline at end of file\n+b") << QStringLiteral("f::+b") << 1
        << 0;
    QTest::newRow("trailing newline")
        << QStringLiteral("+a\n") << QStringLiteral("f::+a") << 1 << 0;
    QTest::newRow("carriage returns stay")
        << QStringLiteral("-a\r\n+b\r\n") << QStringLiteral("f::-a\r\n+b\r") << 1 << 1;
    // With no LF the body is a single line starting with "+", so "-b" is not counted as removed.
    QTest::newRow("lone carriage return is no break")
        << QStringLiteral("+a\r-b") << QStringLiteral("f::+a\r-b") << 1 << 0;
    // An empty body gives the bare prefix "f::" and zero counts.
    QTest::newRow("empty") << QString() << QStringLiteral("f::") << 0 << 0;
}

void TestHunkParser::hunkLines() {
    QFETCH(QString, body);
    QFETCH(QString, id);
    QFETCH(int, added);
    QFETCH(int, removed);

    // The file is always "f", so every expected id in the table starts with "f::".
    const Hunk hunk{QStringLiteral("f"), QStringLiteral("@@ -1 +1 @@"), body};
    QCOMPARE(hunk.id(), id);
    QCOMPARE(hunk.addedCount(), added);
    QCOMPARE(hunk.removedCount(), removed);
}

namespace {
// Shared input for reassemble: two hunks in a.txt and one in b.txt, with no newline at the end.
// Each reassembled output ends in a newline that this text lacks.
const QString twoFiles = QStringLiteral("diff --git a/a.txt b/a.txt\n"
                                        "--- a/a.txt\n"
                                        "+++ b/a.txt\n"
                                        "@@ -1 +1 @@\n"
                                        "-a1\n"
                                        "+A1\n"
                                        "@@ -9 +9 @@\n"
                                        "-a2\n"
                                        "+A2\n"
                                        "diff --git a/b.txt b/b.txt\n"
                                        "--- a/b.txt\n"
                                        "+++ b/b.txt\n"
                                        "@@ -1,2 +1,2 @@\n"
                                        " b0\n"
                                        "-b1\n"
                                        "+B1");
} // namespace

// Ids are built the way parse builds them: path, "::" and the changed lines. Output follows the
// parsed file and hunk order whatever order the set has. A file appears, with its header, only
// when one of its hunks is selected, and the result always ends with one newline.
void TestHunkParser::reassemble_data() {
    QTest::addColumn<QSet<QString>>("selection");
    QTest::addColumn<QString>("expected");

    const QString a1 = QStringLiteral("a.txt::-a1\n+A1");
    const QString a2 = QStringLiteral("a.txt::-a2\n+A2");
    const QString b1 = QStringLiteral("b.txt::-b1\n+B1");

    QTest::newRow("one from each file") << QSet<QString>{a2, b1}
                                        << QStringLiteral("diff --git a/a.txt b/a.txt\n"
                                                          "--- a/a.txt\n"
                                                          "+++ b/a.txt\n"
                                                          "@@ -9 +9 @@\n"
                                                          "-a2\n"
                                                          "+A2\n"
                                                          "diff --git a/b.txt b/b.txt\n"
                                                          "--- a/b.txt\n"
                                                          "+++ b/b.txt\n"
                                                          "@@ -1,2 +1,2 @@\n"
                                                          " b0\n"
                                                          "-b1\n"
                                                          "+B1\n");
    QTest::newRow("one file only") << QSet<QString>{a1}
                                   << QStringLiteral("diff --git a/a.txt b/a.txt\n"
                                                     "--- a/a.txt\n"
                                                     "+++ b/a.txt\n"
                                                     "@@ -1 +1 @@\n"
                                                     "-a1\n"
                                                     "+A1\n");
    // Selecting every hunk rebuilds the input exactly, plus the final newline.
    QTest::newRow("everything") << QSet<QString>{a1, a2, b1} << twoFiles + u'\n';
    // With nothing to emit, or only ids matching no hunk, the output is a lone newline. Unknown
    // ids are dropped without an error.
    QTest::newRow("nothing") << QSet<QString>{} << QStringLiteral("\n");
    QTest::newRow("unknown id") << QSet<QString>{QStringLiteral("c.txt::+c")}
                                << QStringLiteral("\n");
}

void TestHunkParser::reassemble() {
    QFETCH(QSet<QString>, selection);
    QFETCH(QString, expected);

    QCOMPARE(HunkParser::reassemble(HunkParser::parse(twoFiles), selection), expected);
}

// Each row is one file and the whole-file id expected for it. The id is empty when only lines
// change, including a new file and a copy. Otherwise it is the path, "::" and the header lines
// that state the file-level change: a deletion, a rename, a mode change or a binary change.
void TestHunkParser::wholeFileChanges_data() {
    QTest::addColumn<QString>("diff");
    QTest::addColumn<QString>("id");
    const QString edit = QStringLiteral("@@ -1 +1 @@\n-a\n+b\n");
    QTest::newRow("lines only") << QStringLiteral("diff --git a/t b/t\nindex 1..2 100644\n--- a/t\n"
                                                  "+++ b/t\n") +
                                       edit
                                << QString();
    QTest::newRow("new file with lines")
        << QStringLiteral("diff --git a/t b/t\nnew file mode 100644\nindex 0..2\n--- /dev/null\n"
                          "+++ b/t\n@@ -0,0 +1 @@\n+b\n")
        << QString();
    // A deleted empty file has no hunk, so the id is the only change that represents it.
    QTest::newRow("deleted empty file")
        << QStringLiteral("diff --git a/e b/e\ndeleted file mode 100755\nindex e69de29..0000000\n")
        << QStringLiteral("e::deleted file mode 100755");
    QTest::newRow("pure rename")
        << QStringLiteral("diff --git a/p b/q\nsimilarity index 100%\nrename from p\nrename to q\n")
        << QStringLiteral("q::rename from p\nrename to q");
    // The id leaves out what earlier parts of a split change: similarity, blobs.
    QTest::newRow("rename with lines")
        << QStringLiteral("diff --git a/p b/q\nsimilarity index 80%\nrename from p\nrename to q\n"
                          "index 1..2 100644\n--- a/p\n+++ b/q\n") +
               edit
        << QStringLiteral("q::rename from p\nrename to q");
    QTest::newRow("mode and lines")
        << QStringLiteral("diff --git a/s b/s\nold mode 100644\nnew mode 100755\nindex 1..2\n"
                          "--- a/s\n+++ b/s\n") +
               edit
        << QStringLiteral("s::old mode 100644\nnew mode 100755");
    // A copy's lines cannot land before the copy exists: they travel with it.
    QTest::newRow("copy with lines")
        << QStringLiteral("diff --git a/p b/c\nsimilarity index 80%\ncopy from p\ncopy to c\n"
                          "index 1..2 100644\n--- a/p\n+++ b/c\n") +
               edit
        << QString();
    QTest::newRow("binary")
        << QStringLiteral(
               "diff --git a/i b/i\nindex 1..2 100644\nBinary files a/i and b/i differ\n")
        << QStringLiteral("i::Binary files a/i and b/i differ");
}

// changeIDs is expected to be exactly the hunk ids plus the whole-file id when that id is not
// empty, so every row must parse to a single file.
void TestHunkParser::wholeFileChanges() {
    QFETCH(QString, diff);
    QFETCH(QString, id);
    const ParsedDiff parsed = HunkParser::parse(diff);
    QCOMPARE(parsed.files.size(), 1);
    QCOMPARE(parsed.files[0].wholeFileID(), id);
    QSet<QString> all;
    for (const Hunk& hunk : parsed.files[0].hunks)
        all.insert(hunk.id());
    if (!id.isEmpty())
        all.insert(id);
    QCOMPARE(parsed.changeIDs(), all);
}

// The lines of a renamed file go to its old name until the rename is made, then to its new
// one; names keep git's quoting, and a name with spaces keeps its tab in "---" and "+++".
void TestHunkParser::reassembleBesideWholeFileChanges() {
    // The file is both renamed to a quoted name containing an escaped tab and given a new mode,
    // with one line change. The rename and mode lines belong to the whole-file id, not to the
    // hunk.
    const ParsedDiff parsed = HunkParser::parse(
        QStringLiteral("diff --git a/my file b/\"new\\tname\"\nsimilarity index 80%\n"
                       "rename from my file\nrename to \"new\\tname\"\nold mode 100644\n"
                       "new mode 100755\nindex 1..2\n--- a/my file\t\n+++ \"b/new\\tname\"\n"
                       "@@ -1 +1 @@\n-a\n+b\n"));
    const QString hunk = parsed.files[0].hunks[0].id();
    const QString whole = parsed.files[0].wholeFileID();
    // With only the hunk selected, the rename has not happened yet. Every header line uses the old
    // name "my file", and the "---" and "+++" lines keep their tab.
    QCOMPARE(HunkParser::reassemble(parsed, {hunk}),
             QStringLiteral("diff --git a/my file b/my file\n--- a/my file\t\n+++ b/my file\t\n"
                            "@@ -1 +1 @@\n-a\n+b\n"));
    // With the whole-file change also selected, the hunk is written against the new quoted name on
    // both sides. No rename or mode lines appear in this output.
    QCOMPARE(HunkParser::reassemble(parsed, {hunk, whole}),
             QStringLiteral("diff --git \"a/new\\tname\" \"b/new\\tname\"\n--- \"a/new\\tname\"\n"
                            "+++ \"b/new\\tname\"\n@@ -1 +1 @@\n-a\n+b\n"));
    // A whole-file id produces no hunk text of its own, so selecting it alone leaves only the
    // closing newline.
    QCOMPARE(HunkParser::reassemble(parsed, {whole}), QStringLiteral("\n"));
}

namespace {

// A text file as the property test edits it: lines plus how they end.
struct TextFile {
    // Lines without their ending. eol is "\n" or "\r\n".
    QStringList lines;
    QString eol;
    bool finalEol = true;

    // Example: lines {"a","b"} with eol "\r\n" and finalEol false give the bytes "a\r\nb". With
    // finalEol true they give "a\r\nb\r\n".
    QByteArray bytes() const {
        QString text = lines.join(eol);
        if (finalEol)
            text += eol;
        return text.toUtf8();
    }
};

// Loads the parent's tree into the index, applies the patch to the index only (the working tree is
// untouched), and writes the index out as a tree id. This lets the result be compared directly
// with the commit's tree.
QString treeAfterApplying(const GitRepoFixture& repo, const QString& parent, const QString& patch,
                          const QStringList& options) {
    repo.git({QStringLiteral("read-tree"), parent});
    const GitRunner::Result applied = repo.runner().runImpl(
        QStringList{QStringLiteral("apply"), QStringLiteral("--cached")} + options, {}, patch);
    // Returns the error text instead of a tree id, so a failed apply shows git's message in the
    // QCOMPARE output.
    if (applied.exitCode != 0)
        return QStringLiteral("git apply failed: ") + applied.standardError;
    return repo.git({QStringLiteral("write-tree")}).trimmed();
}

} // namespace

// Hunks of a commit's own diff must be found again in its working-tree diff, and putting all of
// them back together must rebuild the commit.
void TestHunkParser::realCommitsRoundTrip() {
    GitRepoFixture repo;
    // Commit CRLF bytes as they are.
    repo.git({QStringLiteral("config"), QStringLiteral("core.autocrlf"), QStringLiteral("false")});

    // A fixed seed gives the same files and edits on every run, so a failure can be reproduced.
    QRandomGenerator random(20260101);
    QMap<QString, TextFile> files;
    // Six files cover both line endings and both final-ending states. Odd indices use CRLF, and
    // indices 2 and 5 lack a final line ending. Each file has 12 to 41 lines, since bounded(30)
    // returns 0 to 29.
    for (int i = 0; i < 6; ++i) {
        TextFile file;
        file.eol = i % 2 ? QStringLiteral("\r\n") : QStringLiteral("\n");
        file.finalEol = i % 3 != 2;
        const int lineCount = 12 + random.bounded(30);
        for (int line = 0; line < lineCount; ++line)
            file.lines.append(QStringLiteral("file %1 line %2").arg(i).arg(line));
        files.insert(QStringLiteral("file%1.txt").arg(i), file);
    }
    // The base commit gives the first round a parent to diff against.
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        repo.write(it.key(), it->bytes());
    repo.commit(QStringLiteral("Base"));

    QStringList commits;
    // Eight commits, each with any mix of deletions, edits and untouched files. keys() returns a
    // copy, so removing entries from files inside the loop does not disturb the iteration.
    for (int round = 1; round <= 8; ++round) {
        for (const QString& name : files.keys()) {
            const int roll = random.bounded(12);
            // About one file in twelve is deleted. Deletion happens only while more than two files
            // remain, so at least two are left.
            if (roll == 0 && files.size() > 2) {
                files.remove(name);
                QVERIFY(QFile::remove(repo.path() + u'/' + name));
                continue;
            }
            // In the first round every file that is not deleted gets edited. In later rounds about
            // a third of the files (rolls 0 to 3 that did not delete) stay unchanged.
            if (roll < 4 && round > 1)
                continue;
            TextFile& file = files[name];
            const int edits = 1 + random.bounded(5);
            for (int edit = 0; edit < edits; ++edit) {
                const QString text = QStringLiteral("round %1 edit %2").arg(round).arg(edit);
                // Rolls 0-1 replace a line, 2-3 insert one, 4-5 remove one, and 6 toggles the
                // final line ending. The insert index may equal the size, which appends at the
                // end.
                switch (random.bounded(7)) {
                case 0:
                case 1:
                    file.lines[random.bounded(file.lines.size())] = text;
                    break;
                case 2:
                case 3:
                    file.lines.insert(random.bounded(file.lines.size() + 1), text);
                    break;
                case 4:
                case 5:
                    // An emptied file would change without a hunk to show it.
                    if (file.lines.size() > 1)
                        file.lines.removeAt(random.bounded(file.lines.size()));
                    break;
                default:
                    file.finalEol = !file.finalEol;
                }
            }
            repo.write(name, file.bytes());
        }
        // Each commit's value is later used as a revision in rev-parse, checkout and "commit^".
        commits.append(repo.commit(QStringLiteral("Round %1").arg(round)));
    }

    qsizetype hunksSeen = 0;
    // Each commit is checked against its own parent, so deletions, CRLF bodies and missing final
    // newlines are all exercised.
    for (const QString& commit : commits) {
        const QString parent = repo.git({QStringLiteral("rev-parse"), commit + u'^'}).trimmed();
        // `--stat` adds the message and stat block before the diff, which the parser must skip.
        const ParsedDiff shown = HunkParser::parse(
            repo.git({QStringLiteral("show"), QStringLiteral("--stat"), QStringLiteral("--patch"),
                      QStringLiteral("--no-color"), commit}));
        const QStringList shownIds = idsOf(shown);
        hunksSeen += shownIds.size();

        // A forced, detached checkout puts the commit's files in the working tree. The mixed reset
        // then moves HEAD and the index back to the parent, so `git diff HEAD` shows the same
        // changes as a working-tree diff.
        repo.git({QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-f"),
                  QStringLiteral("--detach"), commit});
        repo.git({QStringLiteral("reset"), QStringLiteral("-q"), QStringLiteral("HEAD^")});
        const ParsedDiff working = HunkParser::parse(repo.git(
            {QStringLiteral("diff"), QStringLiteral("--no-color"), QStringLiteral("HEAD")}));
        // Ids must match in order, not only as a set. This shows that ids depend on changed lines
        // and paths and not on which command produced the diff.
        QCOMPARE(idsOf(working), shownIds);

        // Every shown hunk is selected, so the reassembled patch should hold the whole commit.
        const QString patch =
            HunkParser::reassemble(shown, QSet<QString>(shownIds.cbegin(), shownIds.cend()));
        const QString tree =
            repo.git({QStringLiteral("rev-parse"), commit + QStringLiteral("^{tree}")}).trimmed();
        // With --recount, git recomputes the hunk line counts itself. Without it, git applies the
        // counts written in the hunk headers. Passing both ways checks the content and the
        // reassembled headers separately.
        QCOMPARE(treeAfterApplying(repo, parent, patch, {QStringLiteral("--recount")}), tree);
        QCOMPARE(treeAfterApplying(repo, parent, patch, {}), tree);
    }
    // Guards against edits that cancel out and leave nothing to compare.
    QVERIFY(hunksSeen >= commits.size());
}

TAVRICK_TEST_MAIN(TestHunkParser)

#include "tst_hunkparser.moc"
