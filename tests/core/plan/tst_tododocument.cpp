#include "TestEnvironment.h"
#include "TodoDocument.h"

#include <QTest>

namespace {
using Commit = TodoDocument::Commit;

// What git writes with --rebase-merges, --update-refs and an autosquashed "amend!" commit,
// abbreviated, plus a subject that is not UTF-8.
const QByteArray mixedTodo = "label onto\n"
                             "\n"
                             "# Branch side\n"
                             "reset onto\n"
                             "p 1111111 First\n"
                             "fixup -C 2222222 amend! First\n"
                             "x make test\n"
                             "update-ref refs/heads/side\n"
                             "pick 3333333 Caf\xe9 latin-1\n"
                             "break\n"
                             "merge -C 4444444 side # Merge side\n"
                             "s 5555555 Fold me\n"
                             "\n"
                             "# Rebase 0000000..5555555 onto 0000000 (9 commands)\n"
                             "#\n"
                             "# Commands:\n"
                             "# p, pick <commit> = use commit\n";

// Indexes may repeat or be left out, which lets the refusal test build lists that lose or double a
// commit.
QList<Commit> reordered(const QList<Commit>& commits, const QList<int>& order) {
    QList<Commit> result;
    for (int index : order)
        result.append(commits[index]);
    return result;
}
} // namespace

class TestTodoDocument : public QObject {
    Q_OBJECT

private slots:
    // Verbs are stored as int, and parseLine compares commit->verb converted the same way.
    void parseLine_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("isCommit");
        QTest::addColumn<int>("verb");
        QTest::addColumn<QString>("hash");
        QTest::addColumn<QString>("subject");
        const auto commit = [](const char* name, const QByteArray& line, Verb verb,
                               const QString& hash, const QString& subject) {
            QTest::newRow(name) << line << true << int(verb) << hash << subject;
        };
        const auto other = [](const char* name, const QByteArray& line) {
            QTest::newRow(name) << line << false << 0 << QString() << QString();
        };
        // Accepted: full or one-letter verbs, blanks and tabs around fields, and a -C or -c option
        // after fixup; trailing blanks and a CR are trimmed from the subject, and a missing
        // subject gives an empty one.
        commit("pick", "pick abc1234 Add a thing", Verb::Pick, "abc1234", "Add a thing");
        commit("abbreviated", "f abc1234 Tidy", Verb::Fixup, "abc1234", "Tidy");
        commit("no subject", "d abc1234", Verb::Drop, "abc1234", "");
        commit("blanks", "  edit\tabc1234   Spaced out  ", Verb::Edit, "abc1234", "Spaced out");
        commit("fixup -C", "fixup -C abc1234 amend! x", Verb::Fixup, "abc1234", "amend! x");
        commit("fixup -c", "fixup -c abc1234 y", Verb::Fixup, "abc1234", "y");
        commit("crlf", "squash abc1234 Windows\r", Verb::Squash, "abc1234", "Windows");
        commit("reword", "r abc1234 Words", Verb::Reword, "abc1234", "Words");
        // Rejected: comments, blanks, commands that name no commit to reorder, a capitalised verb,
        // a verb with no hash, any other option and an unknown letter.
        other("comment", "# pick abc1234 Not me");
        other("blank", "   ");
        other("exec", "exec pick abc1234");
        other("merge", "merge -C abc1234 side");
        other("update-ref", "update-ref refs/heads/x");
        other("break", "break");
        other("noop", "noop");
        other("capitalised verb", "Pick abc1234 x");
        other("verb alone", "pick");
        other("option instead of a hash", "pick -x abc1234");
        other("unknown letter", "z abc1234");
    }
    void parseLine() {
        QFETCH(QByteArray, line);
        QFETCH(bool, isCommit);
        const std::optional<Commit> commit = TodoDocument::parseLine(line);
        QCOMPARE(commit.has_value(), isCommit);
        if (!commit)
            return;
        QFETCH(int, verb);
        QFETCH(QString, hash);
        QFETCH(QString, subject);
        QCOMPARE(int(commit->verb), verb);
        QCOMPARE(commit->hash, hash);
        QCOMPARE(commit->subject, subject);
    }

    // Serialising the commits just as parsed must give back the exact input, with or without a
    // final newline, with CRLF, with only noop or empty.
    void untouchedDocumentIsWrittenBackByteForByte_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("mixed") << mixedTodo;
        QTest::newRow("no final newline") << QByteArray("pick a One\nexec true");
        QTest::newRow("only noop") << QByteArray("noop\n");
        QTest::newRow("crlf") << QByteArray("pick a One\r\nexec true\r\n# Rebase a..b\r\n");
        QTest::newRow("empty") << QByteArray();
    }
    void untouchedDocumentIsWrittenBackByteForByte() {
        QFETCH(QByteArray, text);
        const TodoDocument document = TodoDocument::parse(text);
        QCOMPARE(document.serialised(document.commits()), std::optional<QByteArray>(text));
    }

    void reorderingRefillsCommitSlotsAndKeepsEverythingElse() {
        const TodoDocument document = TodoDocument::parse(mixedTodo);
        // Only the p, fixup -C, pick and s lines name commits; the summary is the Rebase comment
        // without its leading "# ".
        QCOMPARE(document.commits().size(), 4);
        QCOMPARE(document.summary(),
                 QStringLiteral("Rebase 0000000..5555555 onto 0000000 (9 commands)"));

        // Slots are refilled in document order, so the slots of old commits 0 to 3 receive
        // 5555555, 3333333, 1111111 and 2222222. A commit whose verb is unchanged keeps its line
        // as written, so "p 1111111" stays abbreviated, while a changed verb is written in full.
        QList<Commit> order = reordered(document.commits(), {3, 2, 0, 1});
        order[0].verb = Verb::Pick; // "s 5555555" becomes a pick
        order[3].verb = Verb::Drop; // "fixup -C" loses its option with its verb
        const QByteArray expected = "label onto\n"
                                    "\n"
                                    "# Branch side\n"
                                    "reset onto\n"
                                    "pick 5555555 Fold me\n"
                                    "pick 3333333 Caf\xe9 latin-1\n"
                                    "x make test\n"
                                    "update-ref refs/heads/side\n"
                                    "p 1111111 First\n"
                                    "break\n"
                                    "merge -C 4444444 side # Merge side\n"
                                    "drop 2222222 amend! First\n"
                                    "\n"
                                    "# Rebase 0000000..5555555 onto 0000000 (9 commands)\n"
                                    "#\n"
                                    "# Commands:\n"
                                    "# p, pick <commit> = use commit\n";
        QCOMPARE(document.serialised(order), std::optional<QByteArray>(expected));
    }

    // Only the verb is git's to reread: the hash and the rest of the line are the commit's own
    // bytes (a subject need not be UTF-8, and a CRLF file keeps its CRs).
    void aNewVerbKeepsTheRestOfTheLineByteForByte() {
        // A new verb replaces the old verb, the blanks after it and any -C option with the full
        // verb and one space. From the hash on the bytes are copied as they are, trailing blanks
        // and CR included, unlike the trimmed subject parseLine reports.
        const TodoDocument document = TodoDocument::parse("s   1111111\tCaf\xe9  two  spaces \r\n"
                                                          "fixup -C 2222222 amend!\xff\r\n"
                                                          "pick 3333333 Same\r\n");
        QList<Commit> order = reordered(document.commits(), {2, 0, 1});
        order[0].verb = Verb::Edit;
        order[1].verb = Verb::Pick;
        order[2].verb = Verb::Drop;
        QCOMPARE(document.serialised(order),
                 std::optional<QByteArray>("edit 3333333 Same\r\n"
                                           "pick 1111111\tCaf\xe9  two  "
                                           "spaces \r\n"
                                           "drop 2222222 amend!\xff\r\n"));
    }

    // With core.commentChar set to a verb letter, git's help text reads like commands.
    void commentLinesFollowTheCommentCharacter_data() {
        QTest::addColumn<QByteArray>("comment");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("hashes");
        QTest::addColumn<QString>("summary");
        // The indented drop line also counts as a comment, so leading blanks are skipped before
        // the comment string is matched.
        QTest::newRow("d") << QByteArray("d")
                           << QByteArray("pick 1111111 One\n"
                                         "  drop 2222222 Two\n"
                                         "\n"
                                         "d Rebase 0000000..2222222 onto 0000000 (2 commands)\n"
                                         "d\n"
                                         "d p, pick <commit> = use commit\n"
                                         "d d, drop <commit> = remove commit\n")
                           << QStringList{"1111111"}
                           << "Rebase 0000000..2222222 onto 0000000 (2 commands)";
        // git then reads its own pick lines as comments, and finds nothing to do.
        QTest::newRow("p") << QByteArray("p")
                           << QByteArray("pick 1111111 One\n"
                                         "edit 2222222 Two\n"
                                         "p Rebase 0000000..2222222 onto 0000000 (2 commands)\n"
                                         "p p, pick <commit> = use commit\n")
                           << QStringList{"2222222"}
                           << "Rebase 0000000..2222222 onto 0000000 (2 commands)";
        // The whole string must match, not just its first character.
        QTest::newRow("a longer string") << QByteArray("//")
                                         << QByteArray("pick 1111111 One\n"
                                                       "// pick 2222222 Two\n"
                                                       "// Rebase 0..1 onto 0\n")
                                         << QStringList{"1111111"} << "Rebase 0..1 onto 0";
    }
    void commentLinesFollowTheCommentCharacter() {
        QFETCH(QByteArray, comment);
        QFETCH(QByteArray, text);
        QFETCH(QStringList, hashes);
        QFETCH(QString, summary);
        const TodoDocument document = TodoDocument::parse(text, comment);
        QStringList found;
        for (const Commit& commit : document.commits())
            found.append(commit.hash);
        QCOMPARE(found, hashes);
        QCOMPARE(document.summary(), summary);
        QList<Commit> order = document.commits();
        // With the first commit turned into a fixup, the line count must stay the same and a
        // reparse must find as many commits, so a rewritten verb neither hides a commit nor
        // creates one.
        order.first().verb = Verb::Fixup;
        const std::optional<QByteArray> written = document.serialised(order);
        QVERIFY(written);
        QCOMPARE(written->count('\n'), text.count('\n'));
        QCOMPARE(TodoDocument::parse(*written, comment).commits().size(), hashes.size());
    }

    void commentFromConfig_data() {
        QTest::addColumn<QList<QByteArray>>("values");
        QTest::addColumn<QByteArray>("comment");
        // Values come in the order git reports them, so the last wins, and with none the comment
        // string is #. An auto value, in any case, leaves the earlier value in place, or # when
        // there is none.
        QTest::newRow("unset") << QList<QByteArray>{} << QByteArray("#");
        QTest::newRow("set") << QList<QByteArray>{"d"} << QByteArray("d");
        QTest::newRow("local over global") << QList<QByteArray>{";", "p"} << QByteArray("p");
        // git picks another character for commit messages only; its todo keeps the last one.
        QTest::newRow("auto") << QList<QByteArray>{"auto"} << QByteArray("#");
        QTest::newRow("auto after a character")
            << QList<QByteArray>{";", "AUTO"} << QByteArray(";");
    }
    void commentFromConfig() {
        QFETCH(QList<QByteArray>, values);
        QFETCH(QByteArray, comment);
        QCOMPARE(TodoDocument::commentFromConfig(values), comment);
    }

    void theSameCommitTwiceStaysTwoLines() {
        // Both lines name hash a, so serialised matches commits to their own lines rather than by
        // hash: swapping them swaps the lines.
        const TodoDocument document = TodoDocument::parse("pick a One\npick a One again\n");
        QCOMPARE(document.serialised(reordered(document.commits(), {1, 0})),
                 std::optional<QByteArray>("pick a One again\npick a One\n"));
    }

    void anOrderThatWouldLoseACommitIsRefused() {
        const TodoDocument document = TodoDocument::parse(mixedTodo);
        const QList<Commit> commits = document.commits();
        // A list that leaves a commit out, or holds one twice in place of another, is refused.
        QVERIFY(!document.serialised(reordered(commits, {0, 1, 2})));
        QVERIFY(!document.serialised(reordered(commits, {0, 1, 2, 2})));
        Commit invented = commits[0];
        invented.line = 1; // a blank line
        QVERIFY(!document.serialised({invented, commits[1], commits[2], commits[3]}));
    }
};

TAVRICK_TEST_MAIN(TestTodoDocument)
#include "tst_tododocument.moc"
