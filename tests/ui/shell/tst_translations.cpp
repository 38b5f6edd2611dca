/*
 * Checks the texts the build writes for translators, and that QML hands its visible texts to them.
 * initTestCase reads the generated .ts file once and stores each source text as "context|text" in
 * m_texts, which holdsTheTexts looks up for every data row. qmlTextsGoThroughQsTr scans every QML
 * file for user-facing properties given a bare string literal and reports all of them at once.
 */
#include "TestEnvironment.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QXmlStreamReader>

// A translator starts from the list of texts the build writes: every text the window shows is
// in it, under the name of the file or class that shows it.
class TestTranslations : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QFile file(QStringLiteral(TAVRICK_SOURCE_TS));
        QVERIFY2(file.open(QIODevice::ReadOnly), TAVRICK_SOURCE_TS);
        QXmlStreamReader xml(&file);
        QString context;
        // context holds the most recent name element, so each source that follows is filed under
        // the context that encloses it.
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == QLatin1String("name"))
                context = xml.readElementText();
            else if (xml.name() == QLatin1String("source"))
                m_texts.insert(context + QLatin1Char('|') + xml.readElementText());
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    }

    void holdsTheTexts_data() {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("text");
        // From QML, and from the C++ that words sheets, marks and the status line.
        QTest::newRow("menu") << "Main"
                              << "&File";
        QTest::newRow("row") << "CommitRow"
                             << "Verb: %1";
        QTest::newRow("sheet") << "SplitCommitSheet"
                               << "Remove bucket %1";
        QTest::newRow("forecast") << "ForecastTexts"
                                  << "Conflict at row %2 (%1 files)";
        QTest::newRow("result") << "ResultTexts"
                                << "Rebase didn't start";
        QTest::newRow("confirmation") << "ConfirmSummary"
                                      << "%1 commits will be dropped.";
        QTest::newRow("keys") << "CommitListLogic"
                              << "Show the next tab";
        QTest::newRow("status") << "RebaseSession"
                                << "Loaded %1 commits of %2 on %3.";
    }
    void holdsTheTexts() {
        QFETCH(QString, context);
        QFETCH(QString, text);
        QVERIFY2(m_texts.contains(context + QLatin1Char('|') + text), qPrintable(text));
    }

    // A text written straight into a QML property never reaches a translator.
    void qmlTextsGoThroughQsTr() {
        // Only lines that start with one of these property names followed by a colon are checked.
        // A property whose value starts on a later line is not seen.
        static const QRegularExpression property(
            QStringLiteral("^\\s*(text|title|placeholderText|ToolTip\\.text|Accessible\\.name|"
                           "Accessible\\.description|label|acceptLabel|tip|displayText)\\s*:"));
        // Group 1 catches an optional "qsTr(" prefix and group 2 the string body, escapes
        // included. An empty group 1 marks a bare literal.
        static const QRegularExpression literal(
            QStringLiteral("(qsTr\\(\\s*)?\"((?:[^\"\\\\]|\\\\.)*)\""));
        // Two ASCII letters in a row count as words, so texts such as "%1", ":" or a single letter
        // need no translation.
        static const QRegularExpression words(QStringLiteral("[A-Za-z]{2}"));
        // Names, commands and examples, the same in every language; verbs are git's own words.
        static const QSet<QString> untranslated{
            QStringLiteral("Tavrick"),
            QStringLiteral("git rebase -i"),
            QStringLiteral("~/src/my-project"),
            QStringLiteral("/usr/share/applications/code.desktop"),
            QStringLiteral("code --wait $FILE"),
            QStringLiteral("squash"),
            QStringLiteral("edit")};
        const QString ui = QStringLiteral(TAVRICK_UI_SOURCE);
        QStringList bareTexts;
        QDirIterator files(ui, {QStringLiteral("*.qml")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            // The path relative to the UI source folder, used in the report.
            const QString name = path.mid(ui.size() + 1);
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            int number = 0;
            // number counts lines from 1, giving reports in the form "file:line: text".
            for (const QByteArray& bytes : file.readAll().split('\n')) {
                ++number;
                const QString line = QString::fromUtf8(bytes);
                if (!property.match(line).hasMatch())
                    continue;
                for (const QRegularExpressionMatch& match : literal.globalMatch(line)) {
                    const QString text = match.captured(2);
                    if (match.captured(1).isEmpty() && text.contains(words) &&
                        !untranslated.contains(text))
                        bareTexts.append(
                            QStringLiteral("%1:%2: %3").arg(name).arg(number).arg(text));
                }
            }
        }
        QVERIFY2(bareTexts.isEmpty(), qPrintable(bareTexts.join(QLatin1Char('\n'))));
    }

private:
    QSet<QString> m_texts;
};

TAVRICK_TEST_MAIN(TestTranslations)
#include "tst_translations.moc"
