/*
 * Qt tests for DiffLineModel, a list model over one diff text. They cover how setText splits the
 * text into lines, the kind each line is coloured as, the line-number gutter width, the widest
 * line by display columns, and wrapping into rows. setText resets the model and emits only the
 * property signals whose values changed. setWrapColumns rebuilds the rows, where continuation rows
 * carry line number 0, and rowOfLine and lineOfRow map between 0-based lines and rows. The static
 * rowBreaks gives the offsets where rows start, and several slots run QAbstractItemModelTester
 * over the model.
 */
#include "DiffLineModel.h"
#include "TestEnvironment.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

class TestDiffLineModel : public QObject {
    Q_OBJECT

private:
    // Collects each row's LineTextRole in order, so checks compare rows as plain strings.
    static QStringList rows(const DiffLineModel& model) {
        QStringList texts;
        for (int row = 0; row < model.rowCount(); ++row)
            texts.append(model.index(row).data(DiffLineModel::LineTextRole).toString());
        return texts;
    }

private slots:
    void splitsAtEveryNewline_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        // An empty text has no lines, but each newline starts a new line, so a trailing newline
        // gives a final empty line and n newlines make n + 1 lines.
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("no newline") << "diff --git a/x b/x" << QStringList{"diff --git a/x b/x"};
        QTest::newRow("trailing newline") << "a\nb\n" << QStringList{"a", "b", ""};
        QTest::newRow("only newlines") << "\n\n" << QStringList{"", "", ""};
        QTest::newRow("blank inside") << "a\n\n\nb" << QStringList{"a", "", "", "b"};
        QTest::newRow("markup kept as is")
            << "+\t<b>x</b> &amp;\n " << QStringList{"+\t<b>x</b> &amp;", " "};
        // A CRLF file: one row per line, the "\r" part of the break.
        QTest::newRow("crlf") << "a\r\n\r\nb\r\n" << QStringList{"a", "", "b", ""};
        // A carriage return not followed by a newline stays in its row as the U+240D symbol, and
        // one at the very end does too rather than ending a line.
        QTest::newRow("a lone carriage return is shown")
            << "a\rb\r\nc\r" << QStringList{"a\u240db", "c\u240d"};
        // Line separators, form feeds and control characters are replaced by their control-picture
        // symbols, so the whole text stays on one row.
        QTest::newRow("other breaks a text item would make are shown")
            << QStringLiteral("x\u2028y\fz\u0001") << QStringList{"x\u2424y\u240cz\u2401"};
    }
    void splitsAtEveryNewline() {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        DiffLineModel model;
        QAbstractItemModelTester tester(&model);
        model.setText(text);
        QCOMPARE(model.lineCount(), lines.size());
        QCOMPARE(rows(model), lines);
        for (int row = 0; row < model.rowCount(); ++row)
            QCOMPARE(model.index(row).data(DiffLineModel::LineNumberRole).toInt(), row + 1);
        // An index one past the last row returns an empty QVariant rather than text.
        QCOMPARE(model.index(lines.size()).data(DiffLineModel::LineTextRole), QVariant());
    }

    void replacingTheTextResetsTheRows() {
        DiffLineModel model;
        QAbstractItemModelTester tester(&model);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        model.setText(QStringLiteral("one\ntwo\nthree"));
        model.setText(QStringLiteral("four"));
        QCOMPARE(rows(model), QStringList{"four"});
        model.setText(QString());
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.widestLine(), QString());
        // Each of the three setText calls, the empty one included, resets the model exactly once.
        QCOMPARE(resets.size(), 3);
    }

    void colourCategories_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<DiffLineModel::LineKind>("kind");
        // A header is +++ or --- followed by a space or nothing. Other lines starting with + or -
        // are added or removed even when the sign is doubled, @@ starts a hunk, and anything else
        // is plain, including a space before a plus.
        QTest::newRow("new file header") << "+++ b/x" << DiffLineModel::Header;
        QTest::newRow("old file header") << "--- a/x" << DiffLineModel::Header;
        QTest::newRow("bare header") << "---" << DiffLineModel::Header;
        QTest::newRow("added") << "+int x;" << DiffLineModel::Added;
        QTest::newRow("added ++") << "++x;" << DiffLineModel::Added;
        QTest::newRow("added empty") << "+" << DiffLineModel::Added;
        QTest::newRow("removed") << "-int x;" << DiffLineModel::Removed;
        QTest::newRow("removed --") << "--x;" << DiffLineModel::Removed;
        QTest::newRow("hunk") << "@@ -1,2 +1,3 @@ main()" << DiffLineModel::Hunk;
        QTest::newRow("context") << " context" << DiffLineModel::Plain;
        QTest::newRow("context +") << " +not added" << DiffLineModel::Plain;
        QTest::newRow("diff line") << "diff --git a/x b/x" << DiffLineModel::Plain;
        QTest::newRow("commit line") << "commit 0123abc" << DiffLineModel::Plain;
        QTest::newRow("empty") << "" << DiffLineModel::Plain;
    }
    void colourCategories() {
        QFETCH(QString, line);
        QFETCH(DiffLineModel::LineKind, kind);
        DiffLineModel model;
        // Between other lines, so the row's own bounds decide, not the whole text's.
        model.setText(QStringLiteral("+x\n") + line + QStringLiteral("\n-y"));
        // Row 1 holds the line under test, so the +x and -y around it cannot decide its kind.
        QCOMPARE(model.index(1).data(DiffLineModel::LineKindRole).value<int>(), int(kind));
    }

    void gutterFitsTheLastNumber_data() {
        QTest::addColumn<int>("lineCount");
        QTest::addColumn<int>("width");
        // The gutter is 20 for one or two digits and grows by 8 per extra digit of the line count:
        // 100 lines give 28, 1000 give 36, and 100000 (six digits) give 20 + 4 × 8 = 52.
        QTest::newRow("1") << 1 << 20;
        QTest::newRow("9") << 9 << 20;
        QTest::newRow("99") << 99 << 20;
        QTest::newRow("100") << 100 << 28;
        QTest::newRow("999") << 999 << 28;
        QTest::newRow("1000") << 1000 << 36;
        QTest::newRow("100000") << 100000 << 52;
    }
    void gutterFitsTheLastNumber() {
        QFETCH(int, lineCount);
        QFETCH(int, width);
        DiffLineModel model;
        // lineCount - 1 newlines followed by x make exactly lineCount lines, the last one not
        // empty.
        model.setText(QString(lineCount - 1, QLatin1Char('\n')) + QLatin1Char('x'));
        QCOMPARE(model.lineCount(), lineCount);
        QCOMPARE(model.gutterWidth(), width);
    }

    void notifiesOnlyWhatChanged() {
        DiffLineModel model;
        QSignalSpy text(&model, &DiffLineModel::textChanged);
        QSignalSpy count(&model, &DiffLineModel::lineCountChanged);
        QSignalSpy gutter(&model, &DiffLineModel::gutterWidthChanged);
        QSignalSpy widest(&model, &DiffLineModel::widestLineChanged);

        const auto counts = [&] {
            return QList<qsizetype>{text.size(), count.size(), gutter.size(), widest.size()};
        };

        // From empty, "a\nbb" changes the text, the line count and the widest line, but the gutter
        // width does not change.
        model.setText(QStringLiteral("a\nbb"));
        QCOMPARE(counts(), (QList<qsizetype>{1, 1, 0, 1}));
        // The same text again emits no signal at all.
        model.setText(QStringLiteral("a\nbb"));
        QCOMPARE(counts(), (QList<qsizetype>{1, 1, 0, 1}));
        model.setText(QStringLiteral("cc\nd")); // same count, same width, another widest line
        QCOMPARE(counts(), (QList<qsizetype>{2, 1, 0, 2}));
        model.setText(QStringLiteral("cc\nd\ne")); // the widest line stays "cc"
        QCOMPARE(counts(), (QList<qsizetype>{3, 2, 0, 2}));
        // 99 newlines make 100 lines, a three-digit count, so the gutter changes for the first
        // time.
        model.setText(QString(99, QLatin1Char('\n')));
        QCOMPARE(gutter.size(), 1);
    }

    void widestLineCountsColumns_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("widest");
        // Width is counted in display columns. Tabs advance to the next multiple of 8 and come
        // back expanded to spaces, wide East Asian characters and wide emoji take two columns, and
        // the first of equally wide lines wins.
        QTest::newRow("longest") << QStringLiteral("ab\nabcd\nabc") << "abcd";
        QTest::newRow("first of equals") << QStringLiteral("abc\nxyz") << "abc";
        QTest::newRow("trailing newline") << QStringLiteral("abc\n") << "abc";
        QTest::newRow("tab to the next stop") << QStringLiteral("+\tx\nabcdefgh") << "+       x";
        QTest::newRow("tab at a stop")
            << QStringLiteral("abcdefgh\tx\nabcdefghijklmnop") << "abcdefgh        x";
        QTest::newRow("wide characters take two columns")
            << QStringLiteral("\u65e5\u672c\u8a9e\nabcde") << QStringLiteral("\u65e5\u672c\u8a9e");
        // 日 fills columns 0 and 1, the tab becomes six spaces up to column 8, and x makes 9
        // columns, a tie with abcdefghi that the first line wins.
        QTest::newRow("tab after a wide character")
            << QStringLiteral("\u65e5\tx\nabcdefghi") << QStringLiteral("\u65e5      x");
        // Each of these letters outside the BMP is one column though it is two UTF-16 units, so
        // the pair spans 2 columns and loses to abc.
        QTest::newRow("one column for a surrogate pair")
            << QStringLiteral("\U0001D400\U0001D400\nabc") << "abc";
        QTest::newRow("two for a wide one") << QStringLiteral("\U0001F600\U0001F600\nabc")
                                            << QStringLiteral("\U0001F600\U0001F600");
        QTest::newRow("tabs beat more characters")
            << QStringLiteral("\t\tx\nabcdefghijklmno") << QString(16, QLatin1Char(' ')) + "x";
    }
    void widestLineCountsColumns() {
        QFETCH(QString, text);
        QFETCH(QString, widest);
        DiffLineModel model;
        model.setText(text);
        QCOMPARE(model.widestLine(), widest);
    }

    void rowBreaks_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("atSpaces");
        QTest::addColumn<QStringList>("rows");
        // rowBreaks(line, columns, atSpaces) returns the offsets where each following row starts.
        // With atSpaces a row ends after the last space that fits, and a word longer than a row is
        // cut at the column.
        QTest::newRow("fits") << "abcd" << 4 << true << QStringList{"abcd"};
        QTest::newRow("after the last space that fits")
            << "aaa bbb ccc" << 8 << true << QStringList{"aaa bbb ", "ccc"};
        QTest::newRow("a word longer than a row is cut")
            << "ab cdefghijk" << 4 << true << QStringList{"ab ", "cdef", "ghij", "k"};
        QTest::newRow("unwrapped cuts at the column")
            << "aaa bbb ccc" << 8 << false << QStringList{"aaa bbb ", "ccc"};
        QTest::newRow("unwrapped ignores spaces")
            << "a bcdefgh" << 4 << false << QStringList{"a bc", "defg", "h"};
        // Tab stops restart on each row: "+\tab" is + then a tab to column 8 then ab, 10 columns,
        // and "cdefgh\tx" counts again from column 0.
        QTest::newRow("each row has its own tab stops")
            << "+\tabcdefgh\tx" << 10 << false << QStringList{"+\tab", "cdefgh\tx"};
        // a and 日 fill three of the 4 columns, and 本 would need columns 3 and 4, so it opens the
        // next row.
        QTest::newRow("a wide character does not straddle rows")
            << QStringLiteral("a\u65e5\u672c\u8a9e") << 4 << false
            << QStringList{QStringLiteral("a\u65e5"), QStringLiteral("\u672c\u8a9e")};
        // The emoji after ab would end at column 4, past 3, so the break falls before its
        // surrogate pair and never between the halves.
        QTest::newRow("a surrogate pair stays whole")
            << QStringLiteral("ab\U0001F600c") << 3 << false
            << QStringList{QStringLiteral("ab"), QStringLiteral("\U0001F600c")};
        // A wide character in a 1-column row still gets a row of its own, so breaking always
        // advances.
        QTest::newRow("too wide for any row still moves on")
            << QStringLiteral("\u65e5\u672c") << 1 << true
            << QStringList{QStringLiteral("\u65e5"), QStringLiteral("\u672c")};
    }
    void rowBreaks() {
        QFETCH(QString, line);
        QFETCH(int, columns);
        QFETCH(bool, atSpaces);
        QFETCH(QStringList, rows);
        QStringList cut;
        qsizetype start = 0;
        // Each offset ends the previous row, and the text after the last offset is the final row.
        for (const qsizetype next : DiffLineModel::rowBreaks(line, columns, atSpaces)) {
            cut.append(line.mid(start, next - start));
            start = next;
        }
        cut.append(line.mid(start));
        QCOMPARE(cut, rows);
    }

    // Rows are what the view places: every line starts a numbered row, and continuations
    // follow it unnumbered, wherever the width puts the breaks.
    void wrappingMakesRowsOfOneHeight() {
        DiffLineModel model;
        QAbstractItemModelTester tester(&model);
        // The trailing newline makes a fourth, empty line, and \r\n counts as a single break.
        model.setText(QStringLiteral("@@ -1 +1 @@\n+one two three four\r\n-x\n"));
        QCOMPARE(model.rowCount(), 4);
        // At 9 columns the hunk header breaks after its last fitting space into "@@ -1 +1 " and
        // "@@", and the added line into three rows.
        model.setWrapColumns(9);
        QCOMPARE(rows(model),
                 (QStringList{"@@ -1 +1 ", "@@", "+one two ", "three ", "four", "-x", ""}));
        QList<int> numbers;
        QList<int> kinds;
        for (int row = 0; row < model.rowCount(); ++row) {
            numbers.append(model.index(row).data(DiffLineModel::LineNumberRole).toInt());
            kinds.append(model.index(row).data(DiffLineModel::LineKindRole).toInt());
        }
        // Continuation rows have line number 0 but keep their line's kind, and the final empty
        // line is still a plain row.
        QCOMPARE(numbers, (QList<int>{1, 0, 2, 0, 0, 3, 4}));
        QCOMPARE(kinds, (QList<int>{DiffLineModel::Hunk, DiffLineModel::Hunk, DiffLineModel::Added,
                                    DiffLineModel::Added, DiffLineModel::Added,
                                    DiffLineModel::Removed, DiffLineModel::Plain}));
        QCOMPARE(model.rowOfLine(2), 5);
        QCOMPARE(model.lineOfRow(4), 1);
        QCOMPARE(model.lineOfRow(7), -1);
        // Wrap columns of 0 turn wrapping off, so rows and lines match one to one again.
        model.setWrapColumns(0);
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.rowOfLine(2), 2);
    }

    // A minified file on one line: rows of bounded width, wrapped or not, and the widest
    // row is what sizes an unwrapped view.
    void megabyteLineBecomesRows() {
        const QString line = QStringLiteral("+") + QString(1 << 20, QLatin1Char('x'));
        DiffLineModel model;
        model.setText(QStringLiteral("@@ -0,0 +1 @@\n") + line + QStringLiteral("\n"));
        // Even unwrapped, a row holds at most longestRow characters, so the 1048577-character line
        // takes ceil(size / longestRow) rows between the hunk row and the trailing empty row.
        const int unwrapped =
            (line.size() + DiffLineModel::longestRow - 1) / DiffLineModel::longestRow;
        QCOMPARE(model.rowCount(), 1 + unwrapped + 1);
        QCOMPARE(model.widestLine().size(), DiffLineModel::longestRow);
        model.setWrapColumns(100);
        // At 100 columns, (1048577 + 99) / 100 gives 10486 rows, plus the hunk row and the
        // trailing empty row.
        QCOMPARE(model.rowCount(), 1 + (line.size() + 99) / 100 + 1);
        const QModelIndex middle = model.index(model.rowCount() / 2);
        QCOMPARE(middle.data(DiffLineModel::LineTextRole).toString(),
                 QString(100, QLatin1Char('x')));
        // The middle row is a continuation of the long line, so its number is 0. The last row is
        // line index 2, the empty line after the final newline.
        QCOMPARE(middle.data(DiffLineModel::LineNumberRole).toInt(), 0);
        QCOMPARE(model.lineOfRow(model.rowCount() - 1), 2);
    }

    void hugeDiffKeepsOneText() {
        QString text;
        const int count = 100000;
        for (int i = 1; i <= count; ++i)
            text +=
                (i % 2 ? QStringLiteral("+added %1\n") : QStringLiteral("-removed %1\n")).arg(i);
        // Chopping the last newline and extending the last line makes it both the final row and
        // the widest one.
        text.chop(1);
        text += QStringLiteral(" the longest line of them all");

        DiffLineModel model;
        model.setText(text);
        QCOMPARE(model.rowCount(), count);
        // Equal data pointers show the model holds the same implicitly shared QString buffer it
        // was given.
        QCOMPARE(model.text().constData(), text.constData()); // shared, not copied
        QCOMPARE(model.index(0).data(DiffLineModel::LineTextRole).toString(),
                 QStringLiteral("+added 1"));
        QCOMPARE(model.index(1).data(DiffLineModel::LineKindRole).toInt(),
                 int(DiffLineModel::Removed));
        const QModelIndex last = model.index(count - 1);
        QCOMPARE(last.data(DiffLineModel::LineTextRole).toString(),
                 QStringLiteral("-removed 100000 the longest line of them all"));
        // Line numbers are 1-based, so the last row's number equals the count.
        QCOMPARE(last.data(DiffLineModel::LineNumberRole).toInt(), count);
        QCOMPARE(model.widestLine(), last.data(DiffLineModel::LineTextRole).toString());
    }
};

TAVRICK_TEST_MAIN(TestDiffLineModel)
#include "tst_difflinemodel.moc"
