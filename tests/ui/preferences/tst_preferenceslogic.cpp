/*
 * Tests PreferencesLogic's static formatting and parsing helpers through data-driven rows, each
 * row pairing an input with the exact expected output. The depth test instead drives the shared
 * Preferences object and checks that a live PreferencesLogic instance both reports the matching
 * title and emits defaultDepthTitleChanged for every change. That test leaves its last setting in
 * Preferences::shared(), so later code in the same process sees depth choice 4.
 */
#include "Preferences.h"
#include "PreferencesLogic.h"
#include "TestEnvironment.h"

#include <QSignalSpy>
#include <QTest>

class TestPreferencesLogic : public QObject {
    Q_OBJECT

private slots:
    void depthTitles() {
        QCOMPARE(PreferencesLogic::depthChoiceTitles(),
                 (QStringList{QStringLiteral("12 commits"), QStringLiteral("25 commits"),
                              QStringLiteral("50 commits"), QStringLiteral("100 commits"),
                              QStringLiteral("All")}));

        // A depth stored by hand is named too, and the title follows every change.
        PreferencesLogic logic;
        // The spy is attached before any setter runs, so all three changes below are counted.
        QSignalSpy changed(&logic, &PreferencesLogic::defaultDepthTitleChanged);
        Preferences::shared().setDefaultDepth(1);
        // A depth of one takes the singular "commit", unlike the plural fixed titles.
        QCOMPARE(logic.defaultDepthTitle(), QStringLiteral("1 commit"));
        Preferences::shared().setDefaultDepth(30);
        QCOMPARE(logic.defaultDepthTitle(), QStringLiteral("30 commits"));
        Preferences::shared().setDefaultDepthChoice(4);
        QCOMPARE(logic.defaultDepthTitle(), QStringLiteral("All"));
        // Three setter calls give exactly three signals, one for each change of title.
        QCOMPARE(changed.count(), 3);
    }

    // Pairing and escaping are InlineMarkup's (tst_sheetlogic); the notes add unbreakable code.
    void noteHtml_data() {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("html");

        // Inside backticks, each space becomes &nbsp; and each hyphen is followed by &#8288; (word
        // joiner), so "--wait" cannot wrap. The " - " outside the code keeps its ordinary space.
        QTest::newRow("code never breaks, prose does")
            << QStringLiteral("run `subl --wait $FILE` - or not")
            << QStringLiteral(
                   "run <code>subl&nbsp;-&#8288;-&#8288;wait&nbsp;$FILE</code> - or not");
        // Spaces between the escaped entities become &nbsp;. The entities themselves stay whole,
        // so "&&" becomes "&amp;&amp;" and gets no joiners.
        QTest::newRow("escaped code keeps its entities")
            << QStringLiteral("a & `x<y && \"z\"` and `b`")
            << QStringLiteral("a &amp; <code>x&lt;y&nbsp;&amp;&amp;&nbsp;&quot;z&quot;</code> and "
                              "<code>b</code>");
    }
    void noteHtml() {
        QFETCH(QString, note);
        QFETCH(QString, html);
        QCOMPARE(PreferencesLogic::noteHtml(note), html);
    }

    void localPath_data() {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("path");

        QTest::newRow("file") << QUrl(QStringLiteral("file:///usr/bin/git"))
                              << QStringLiteral("/usr/bin/git");
        // Percent escapes are decoded, so %20 gives a space and %23 gives '#'.
        QTest::newRow("escaped characters")
            << QUrl(QStringLiteral("file:///opt/my%20tools/git%23next"))
            << QStringLiteral("/opt/my tools/git#next");
        // A non-file scheme and an empty URL both yield an empty string, not a path.
        QTest::newRow("not a local file")
            << QUrl(QStringLiteral("https://example.org/git")) << QString();
        QTest::newRow("empty") << QUrl() << QString();
    }
    void localPath() {
        QFETCH(QUrl, url);
        QFETCH(QString, path);
        QCOMPARE(PreferencesLogic::localPath(url), path);
    }

    void keepBackups_data() {
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("typed");
        // Zero days means keep forever, in both directions: title and parsing.
        QTest::newRow("forever") << 0 << "Forever"
                                 << "Forever";
        QTest::newRow("one day") << 1 << "1 day"
                                 << "1";
        // Parsing tolerates leading whitespace and a trailing unit word: " 30 days" gives 30.
        QTest::newRow("typed with its unit") << 30 << "30 days"
                                             << " 30 days";
        // Unparseable text falls back to 0, the same as "Forever", so a typo never shortens how
        // long backups are kept.
        QTest::newRow("nonsense keeps everything") << 0 << "Forever"
                                                   << "soon";
    }
    void keepBackups() {
        QFETCH(int, days);
        QFETCH(QString, title);
        QFETCH(QString, typed);
        QCOMPARE(PreferencesLogic::keepBackupsTitle(days), title);
        QCOMPARE(PreferencesLogic::keepBackupsDays(typed), days);
    }
};

TAVRICK_TEST_MAIN(TestPreferencesLogic)
#include "tst_preferenceslogic.moc"
