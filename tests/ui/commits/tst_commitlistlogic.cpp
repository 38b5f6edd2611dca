/*
 * Data-driven Qt tests for the presentation rules of CommitListLogic. They cover commit-count
 * labels, the depth and All menu entries, rebase verb entries, sheet entries, row badges, subject
 * tones, keyboard stepping and verb shortcuts, plus PlanFilterModel's static word matcher. Each
 * _data slot builds a table and its paired slot fetches every row and compares MenuChoice fields
 * or plain return values. The last two slots reach the same logic from its key help and from QML,
 * checking that MenuChoice values and the SubjectTone enum arrive there readable.
 */
#include "CommitListLogic.h"
#include "PlanFilterModel.h"
#include "TestEnvironment.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

#include <memory>

class TestCommitListLogic : public QObject {
    Q_OBJECT

private slots:
    // The depth menu and its button together, for the loads a user runs into.
    void depthMenu_data() {
        // count is the number of commits loaded and total the branch size, where 0 means the size
        // is not known. In these rows, offered holds the steps 12, 25, 50 and 100 that do not
        // exceed total, or all four when total is 0. The checked step is the one equal to count.
        QTest::addColumn<qint64>("count");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QList<int>>("offered");
        QTest::addColumn<int>("checkedDepth"); // 0: none
        QTest::addColumn<QString>("allText");
        QTest::addColumn<bool>("allChecked");

        // A branch smaller than the first step offers no depths at all, and All is checked because
        // everything is loaded.
        QTest::newRow("one commit on the branch")
            << qint64(1) << qint64(1) << "1 commit" << QList<int>{} << 0 << "All 1 commits" << true;
        QTest::newRow("10 of 10") << qint64(10) << qint64(10) << "10 commits" << QList<int>{} << 0
                                  << "All 10 commits" << true;
        // 100 would load the whole branch: All says so.
        QTest::newRow("25 of 99") << qint64(25) << qint64(99) << "25 of 99 commits"
                                  << QList<int>{12, 25, 50} << 25 << "All 99 commits" << false;
        // With 100 of 100 loaded, the 100 step is still offered and checked alongside All, so a
        // depth and All can both carry a check.
        QTest::newRow("all 100 loaded")
            << qint64(100) << qint64(100) << "100 commits" << QList<int>{12, 25, 50, 100} << 100
            << "All 100 commits" << true;
        // Smaller depths still trim the list; bigger ones would load nothing new.
        QTest::newRow("all 30 loaded") << qint64(30) << qint64(30) << "30 commits"
                                       << QList<int>{12, 25} << 0 << "All 30 commits" << true;
        // A total of 0 reads as unknown: every step is offered, the one equal to count (12) is
        // checked, and All names no number and stays unchecked.
        QTest::newRow("size not known yet")
            << qint64(12) << qint64(0) << "12 commits" << QList<int>{12, 25, 50, 100} << 12
            << "All commits" << false;
        // A failed load gives count 0 and total 0, so it is treated like an unknown size with no
        // step matching count to check.
        QTest::newRow("failed load") << qint64(0) << qint64(0) << "0 commits"
                                     << QList<int>{12, 25, 50, 100} << 0 << "All commits" << false;
    }
    void depthMenu() {
        QFETCH(qint64, count);
        QFETCH(qint64, total);
        QFETCH(QString, label);
        QFETCH(QList<int>, offered);
        QFETCH(int, checkedDepth);
        QFETCH(QString, allText);
        QFETCH(bool, allChecked);

        // With an empty base the label is "N commits" when count covers the total or the total is
        // unknown, and "N of T commits" only when count is below a known total.
        QCOMPARE(logic.countLabel(count, total, {}), label);
        QCOMPARE(logic.offeredDepths(count, total), offered);
        // Every offered depth is enabled and labelled Last N commits. Only the one equal to
        // checkedDepth is checked, and checkedDepth 0 matches none since 0 is never a step.
        for (int depth : offered) {
            const MenuChoice choice = logic.depthChoice(depth, count);
            QCOMPARE(choice.text, QStringLiteral("Last %1 commits").arg(depth));
            QVERIFY(choice.enabled);
            QCOMPARE(choice.checked, depth == checkedDepth);
        }
        // All stays enabled in every row, even after a failed load.
        const MenuChoice allItem = logic.allChoice(count, total);
        QCOMPARE(allItem.text, allText);
        QCOMPARE(allItem.checked, allChecked);
        QVERIFY(allItem.enabled);
    }

    void countLabelFromCustomBase_data() {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("label");
        // One trailing caret is dropped and the base is cut to seven characters, so abcdef1234^
        // becomes abcdef1 and abc^^ becomes abc^. A short base such as HEAD~3 stays whole, and a
        // count of 1 takes the singular.
        QTest::newRow("parent of a commit") << qint64(1) << "abcdef1234^"
                                            << "1 commit from abcdef1";
        QTest::newRow("plain hash") << qint64(3) << "0123456789ab"
                                    << "3 commits from 0123456";
        QTest::newRow("only one caret dropped") << qint64(2) << "abc^^"
                                                << "2 commits from abc^";
        QTest::newRow("short") << qint64(0) << "HEAD~3"
                               << "0 commits from HEAD~3";
    }
    void countLabelFromCustomBase() {
        QFETCH(qint64, count);
        QFETCH(QString, base);
        QFETCH(QString, label);
        // The base wins over the depth wording whatever the branch total is.
        QCOMPARE(logic.countLabel(count, 99, base), label);
    }

    void verbMenu_data() {
        QTest::addColumn<QString>("verb");
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("hunkCount");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");

        // Each entry is a check mark and two spaces for the current verb, or four spaces
        // otherwise, then the bullet passed in, two spaces, the capitalised verb and a description
        // after a dash.
        QTest::newRow("current pick")
            << "pick"
            << "pick" << 3 << "✓  •  Pick — Keep this commit as-is" << true;
        QTest::newRow("other verb") << "fixup"
                                    << "pick" << 3
                                    << "    •  Fixup — Combine into the previous commit, "
                                       "dropping this message"
                                    << true;
        // A hunk count of -1 stands for unknown and leaves edit enabled; two or more hunks keep it
        // enabled too.
        QTest::newRow("edit, hunks unknown")
            << "edit"
            << "pick" << -1 << "    •  Edit — Split this commit into multiple smaller commits"
            << true;
        QTest::newRow("edit, two hunks")
            << "edit"
            << "edit" << 2 << "✓  •  Edit — Split this commit into multiple smaller commits"
            << true;
        // With 1 hunk, and equally with 0, edit is disabled and its description becomes Not
        // available, still worded as 1 hunk.
        QTest::newRow("edit, one hunk")
            << "edit"
            << "pick" << 1 << "    •  Edit — Not available — commit has only 1 hunk" << false;
        QTest::newRow("edit, no hunks")
            << "edit"
            << "pick" << 0 << "    •  Edit — Not available — commit has only 1 hunk" << false;
        // Only the edit item depends on the hunks.
        QTest::newRow("drop, one hunk")
            << "drop"
            << "pick" << 1 << "    •  Drop — Remove this commit entirely" << true;
    }
    void verbMenu() {
        QFETCH(QString, verb);
        QFETCH(QString, current);
        QFETCH(int, hunkCount);
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        // Arguments are the verb, the bullet glyph, the plan's current verb and the commit's hunk
        // count.
        const MenuChoice choice = logic.verbChoice(verb, QStringLiteral("•"), current, hunkCount);
        QCOMPARE(choice.text, text);
        QCOMPARE(choice.enabled, enabled);
    }

    void verbMenuListsEveryVerbInOrder() {
        // verbs() fixes the menu order. An unknown verb such as merge yields a default-constructed
        // MenuChoice, which the comparison needs MenuChoice equality for.
        QCOMPARE(logic.verbs(), (QStringList{"pick", "reword", "edit", "squash", "fixup", "drop"}));
        QCOMPARE(logic.verbChoice(QStringLiteral("merge"), {}, QStringLiteral("pick"), 3),
                 MenuChoice());
    }

    void sheetEntry_data() {
        QTest::addColumn<QString>("verb");
        QTest::addColumn<bool>("hasEditPlan");
        QTest::addColumn<QString>("newMessage");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("symbol");
        // Only edit and reword have a sheet entry. Edit's text turns on whether a split plan
        // exists, and reword's on whether a new message was typed. Other verbs give empty text and
        // symbol whatever the flags are.
        QTest::newRow("edit without a split") << "edit" << false << ""
                                              << "Configure split…"
                                              << "rectangle.split.3x1";
        QTest::newRow("edit with a split") << "edit" << true << ""
                                           << "Edit split…"
                                           << "rectangle.split.3x1";
        QTest::newRow("reword, no message yet") << "reword" << false << ""
                                                << "Edit message…"
                                                << "pencil.line";
        QTest::newRow("reword with a message") << "reword" << false << "New"
                                               << "Edit message again…"
                                               << "pencil.line";
        QTest::newRow("pick") << "pick" << false << ""
                              << ""
                              << "";
        QTest::newRow("squash keeps no sheet") << "squash" << true << "x"
                                               << ""
                                               << "";
    }
    void sheetEntry() {
        QFETCH(QString, verb);
        QFETCH(bool, hasEditPlan);
        QFETCH(QString, newMessage);
        QFETCH(QString, text);
        QFETCH(QString, symbol);
        const MenuChoice choice = logic.sheetChoice(verb, hasEditPlan, newMessage);
        QCOMPARE(choice.text, text);
        QCOMPARE(choice.symbol, symbol);
    }

    void rowTexts() {
        // Zero absorbed commits give an empty badge and tooltip, so a row nothing folds into shows
        // neither; other counts take singular or plural wording.
        QCOMPARE(logic.absorbedBadge(0), QString());
        QCOMPARE(logic.absorbedToolTip(0), QString());
        QCOMPARE(logic.absorbedBadge(1), QStringLiteral("+1"));
        QCOMPARE(logic.absorbedToolTip(1),
                 QStringLiteral("1 commit below will merge into this one"));
        QCOMPARE(logic.absorbedBadge(3), QStringLiteral("+3"));
        QCOMPARE(logic.absorbedToolTip(3),
                 QStringLiteral("3 commits below will merge into this one"));

        // The split count shows in brackets, even as (0), only for an edit row that has a plan.
        // Without the plan, or for any other verb, it is empty.
        QCOMPARE(logic.splitCountText(QStringLiteral("edit"), true, 3), QStringLiteral("(3)"));
        QCOMPARE(logic.splitCountText(QStringLiteral("edit"), true, 0), QStringLiteral("(0)"));
        QCOMPARE(logic.splitCountText(QStringLiteral("edit"), false, 0), QString());
        QCOMPARE(logic.splitCountText(QStringLiteral("pick"), true, 2), QString());

        QCOMPARE(logic.bucketTitle(QStringLiteral("Parser")), QStringLiteral("Parser"));
        // An empty bucket name falls back to a placeholder title instead of a blank one.
        QCOMPARE(logic.bucketTitle({}), QStringLiteral("(unnamed commit)"));
    }

    void subjectTone_data() {
        using Tone = CommitListLogic::SubjectTone;
        QTest::addColumn<QString>("verb");
        QTest::addColumn<QString>("newMessage");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<Tone>("tone");
        // Drop dims the subject even when selected. A reword with a message is Reworded, or
        // OnSelection once selected. A reword without a message yet looks like a pick.
        QTest::newRow("pick") << "pick"
                              << "" << false << Tone::Primary;
        QTest::newRow("pick, selected") << "pick"
                                        << "" << true << Tone::Primary;
        QTest::newRow("drop") << "drop"
                              << "" << false << Tone::Dimmed;
        QTest::newRow("drop, selected") << "drop"
                                        << "" << true << Tone::Dimmed;
        QTest::newRow("reword, message") << "reword"
                                         << "New" << false << Tone::Reworded;
        QTest::newRow("reword, message, selected") << "reword"
                                                   << "New" << true << Tone::OnSelection;
        QTest::newRow("reword, no message yet") << "reword"
                                                << "" << false << Tone::Primary;
    }
    void subjectTone() {
        using Tone = CommitListLogic::SubjectTone;
        QFETCH(QString, verb);
        QFETCH(QString, newMessage);
        QFETCH(bool, selected);
        QFETCH(Tone, tone);
        QCOMPARE(logic.subjectTone(verb, newMessage, selected), tone);
    }

    void baseChoice() {
        // baseChoice(row, count) is enabled only for rows 0 to count - 2: the last row (2 of 3), a
        // one-row plan and a negative row are all refused.
        QCOMPARE(logic.baseChoice(0, 3).text, QStringLiteral("Use as base"));
        QCOMPARE(logic.baseChoice(0, 3).symbol, QStringLiteral("arrow.down.to.line"));
        QVERIFY(logic.baseChoice(0, 3).enabled);
        QVERIFY(logic.baseChoice(1, 3).enabled);
        QVERIFY(!logic.baseChoice(2, 3).enabled);
        QVERIFY(!logic.baseChoice(0, 1).enabled);
        QVERIFY(!logic.baseChoice(-1, 3).enabled);
    }

    void keyboard_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("stepped");
        QTest::addColumn<int>("destination");
        // steppedRow clamps at the ends, and with nothing selected (-1) down goes to row 0 and up
        // to the last row. moveDestination is -1 where no move is possible; otherwise it is row -
        // 1 going up and row + 2 going down, so row 2 of 4 moving down gives 4, the count.
        QTest::newRow("middle, down") << 1 << 1 << 4 << 2 << 3;
        QTest::newRow("middle, up") << 2 << -1 << 4 << 1 << 1;
        QTest::newRow("first, up") << 0 << -1 << 4 << 0 << -1;
        QTest::newRow("last, down") << 3 << 1 << 4 << 3 << -1;
        QTest::newRow("next to last, down") << 2 << 1 << 4 << 3 << 4;
        QTest::newRow("nothing selected, down") << -1 << 1 << 4 << 0 << -1;
        QTest::newRow("nothing selected, up") << -1 << -1 << 4 << 3 << -1;
        QTest::newRow("empty plan") << -1 << 1 << 0 << -1 << -1;
    }
    void keyboard() {
        QFETCH(int, row);
        QFETCH(int, delta);
        QFETCH(int, count);
        QFETCH(int, stepped);
        QFETCH(int, destination);
        QCOMPARE(logic.steppedRow(row, delta, count), stepped);
        QCOMPARE(logic.moveDestination(row, delta, count), destination);
    }

    void navigationKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("selected");
        // 100 rows, 10 to a page.
        QTest::newRow("page down") << int(Qt::Key_PageDown) << 5 << 100 << 15;
        // Page moves clamp to the first or last row instead of refusing, and page up with nothing
        // selected lands on the last row.
        QTest::newRow("page down stops at the last") << int(Qt::Key_PageDown) << 95 << 100 << 99;
        QTest::newRow("page up stops at the first") << int(Qt::Key_PageUp) << 5 << 100 << 0;
        QTest::newRow("page up, nothing selected") << int(Qt::Key_PageUp) << -1 << 100 << 99;
        QTest::newRow("home") << int(Qt::Key_Home) << 50 << 100 << 0;
        QTest::newRow("end") << int(Qt::Key_End) << 50 << 100 << 99;
        QTest::newRow("up") << int(Qt::Key_Up) << 50 << 100 << 49;
        // Home and End on an empty plan give -1, as does any key the logic does not handle, such
        // as Left.
        QTest::newRow("end, empty plan") << int(Qt::Key_End) << -1 << 0 << -1;
        QTest::newRow("home, empty plan") << int(Qt::Key_Home) << -1 << 0 << -1;
        QTest::newRow("another key") << int(Qt::Key_Left) << 50 << 100 << -1;
    }
    void navigationKeys() {
        QFETCH(int, key);
        QFETCH(int, row);
        QFETCH(int, count);
        QFETCH(int, selected);
        QCOMPARE(logic.rowForKey(key, row, count, 10), selected);
    }

    void verbKeys_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("verb");
        // Rows come from verbs() itself, so each verb is tested under the lower-case first letter
        // of its name. The menu shows that letter in upper case. The six verbs start with six
        // different letters.
        for (const QString& verb : logic.verbs()) {
            QTest::newRow(qPrintable(verb)) << verb.left(1) << int(Qt::NoModifier) << verb;
            QCOMPARE(logic.verbKey(verb), verb.left(1).toUpper());
        }
        // Shift, Ctrl and Alt chords map to no verb, but the keypad modifier is let through. Empty
        // text, a whole word or an unused letter also give an empty verb.
        QTest::newRow("capital letter") << "D" << int(Qt::ShiftModifier) << "";
        QTest::newRow("Ctrl chord") << "d" << int(Qt::ControlModifier) << "";
        QTest::newRow("Alt chord") << "p" << int(Qt::AltModifier) << "";
        QTest::newRow("keypad keeps the text") << "s" << int(Qt::KeypadModifier) << "squash";
        QTest::newRow("another letter") << "x" << int(Qt::NoModifier) << "";
        QTest::newRow("no text") << "" << int(Qt::NoModifier) << "";
        QTest::newRow("a word") << "pick" << int(Qt::NoModifier) << "";
    }
    void verbKeys() {
        QFETCH(QString, text);
        QFETCH(int, modifiers);
        QFETCH(QString, verb);
        QCOMPARE(logic.verbForKey(text, modifiers), verb);
    }

    // What the filter field matches: every word somewhere, a hash only from its start.
    void filterMatches_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("matches");
        // The candidate has two subject strings, an author and the hash 3fa2b9c0. Matching ignores
        // case, a hash term must match from the hash's start, and every term has to hit some
        // field.
        QTest::newRow("subject, any case") << "PARSER" << true;
        QTest::newRow("the commit's own subject under a new message") << "typo" << true;
        QTest::newRow("author") << "ada" << true;
        QTest::newRow("hash prefix") << "3FA2" << true;
        QTest::newRow("inside the hash") << "a2b" << false;
        QTest::newRow("words in any order and field") << "lovelace  parser 3fa" << true;
        QTest::newRow("one word missing") << "parser lexer" << false;
    }
    void filterMatches() {
        QFETCH(QString, filter);
        QFETCH(bool, matches);
        // simplified() collapses the double space in "lovelace  parser 3fa", so split gives three
        // terms and no empty one.
        const QStringList terms = filter.simplified().split(QLatin1Char(' '));
        QCOMPARE(PlanFilterModel::matches(
                     terms, QStringLiteral("Speed up the parser"), QStringLiteral("Fix a typo"),
                     QStringLiteral("Ada Lovelace"), QStringLiteral("3fa2b9c0")),
                 matches);
    }

    // The Keys overlay lists the keys that switch tabs with the list's own.
    void keysOverlayNamesTheTabKeys() {
        // keyHelp() yields maps whose "keys" entries are joined, so a tab key listed on any line
        // of the overlay counts.
        QStringList keys;
        for (const QVariant& line : logic.keyHelp())
            keys.append(line.toMap().value(QStringLiteral("keys")).toString());
        for (const char* key : {"Ctrl+Tab", "Ctrl+Shift+Tab", "Ctrl+PgDn", "Ctrl+PgUp"})
            QVERIFY2(keys.join(QLatin1Char('\n')).contains(QLatin1String(key)), key);
    }

    // The views read the menu entries as values; a registration slip would leave them empty.
    void menuChoicesReachQml() {
        // The Tavrick.Ui module is looked up under the qrc import path. The QML calls
        // CommitListLogic through its type name and reads MenuChoice fields as properties.
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData("import QtQml\nimport Tavrick.Ui\nQtObject {\n"
                          "  property var choice: CommitListLogic.depthChoice(25, 25)\n"
                          "  property string text: choice.text\n"
                          "  property bool checked: choice.checked\n"
                          "  property int tone: CommitListLogic.subjectTone('drop', '', false)\n"
                          "}",
                          QUrl());
        // create() returns null when the component fails, and errorString() then carries the QML
        // error into the failure message.
        const std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        // depthChoice(25, 25) is the checked Last 25 commits entry, and the enum reaches QML as
        // its int value.
        QCOMPARE(object->property("text").toString(), QStringLiteral("Last 25 commits"));
        QVERIFY(object->property("checked").toBool());
        QCOMPARE(object->property("tone").toInt(),
                 static_cast<int>(CommitListLogic::SubjectTone::Dimmed));
    }

private:
    // Every slot and every data row reuse this one instance.
    CommitListLogic logic;
};

TAVRICK_TEST_MAIN_WITH_APP(QGuiApplication, TestCommitListLogic)
#include "tst_commitlistlogic.moc"
