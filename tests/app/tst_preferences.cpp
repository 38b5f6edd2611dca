/*
 * Tests the shared Preferences object: reading stored settings with fallbacks to defaults, writing
 * on each assignment, change signals, the depth choices, which git runs, and exposure to QML. It
 * also tests how a file is opened for editing through the system default, a chosen app, a shell
 * command or a desktop entry. Before each test, init clears the settings, reloads the shared
 * instance and installs a RecordingDesktopServices through DesktopServices::setCurrent, so
 * launches are only recorded. The tests for shell scripts and desktop entries also run a real
 * /bin/sh on file names full of shell syntax, and check the printed name and that no PWNED file
 * appears.
 */
#include "DesktopServices.h"
#include "GitPath.h"
#include "Preferences.h"
#include "ShellQuote.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJSEngine>
#include <QMetaProperty>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The registration function for the Tavrick.App QML module's types, named the way Qt names such
// functions; it must be called before a component can import that module.
extern void qml_register_types_Tavrick_App();

namespace {
// Stands in for the desktop so no test launches anything.
class RecordingDesktopServices : public DesktopServices {
public:
    // Records each URL handed to the system opener, in call order.
    QList<QUrl> openedUrls;
    // Records each detached start as one list: the program, then its arguments.
    QList<QStringList> startedCommands; // program first
    QStringList revealedPaths;
    // Lets a test make the system opener fail; openUrl still records the URL.
    bool opens = true; // false: as if no application handled the file

    bool openUrl(const QUrl& url) override {
        openedUrls.append(url);
        return opens;
    }
    // Always reports success, so any failure a test sees comes from the checks Preferences makes
    // before starting anything.
    bool startDetached(const QString& program, const QStringList& arguments) override {
        startedCommands.append(QStringList{program} + arguments);
        return true;
    }
    void revealInFileManager(const QString& path) override { revealedPaths.append(path); }
};

// The shell-command row expects this program at the head of the started command: the first
// executable of the three candidates, in the order listed, or an empty string when none of them
// exists.
QString loginShell() {
    for (const char* candidate : {"/bin/zsh", "/bin/bash", "/bin/sh"}) {
        if (QFileInfo(QLatin1String(candidate)).isExecutable())
            return QLatin1String(candidate);
    }
    return {};
}
} // namespace

class TestPreferences : public QObject {
    Q_OBJECT

private:
    // Holds every file the tests write; QTemporaryDir removes it when the test object is
    // destroyed.
    QTemporaryDir m_dir;
    // A shared pointer because DesktopServices::setCurrent takes shared ownership; init replaces
    // it, so each test starts with empty lists.
    std::shared_ptr<RecordingDesktopServices> m_recorder;
    // A shell script with the owner's execute bit, usable wherever an executable path is needed.
    QString m_executable;
    // The same content without the execute bit, for the "not executable" cases.
    QString m_plainFile;
    // Space, quote, dollar and backslash: all must reach the editor as one argument.
    QString m_nastyFile;

    // Every test works on the one shared instance, which is why init clears the settings and
    // reloads it.
    static Preferences& prefs() { return Preferences::shared(); }

    // Creates the missing parent folders first, so names with folders in them work. Any failure is
    // fatal, because every later check depends on the file existing.
    QString writeFile(const QString& name, const QByteArray& content,
                      QFile::Permissions extra = {}) const {
        const QString path = m_dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write a test file");
        file.write(content);
        file.close();
        // Sets the permissions after writing, replacing whatever the process defaults gave: owner
        // read and write, plus only what `extra` adds, such as ExeOwner for scripts.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | extra);
        return path;
    }

    // Writes past Preferences with a fresh QSettings on the application's default store, so a test
    // can plant raw values that the setters would never write, and then call reload.
    static void store(const char* key, const QVariant& value) {
        QSettings settings;
        settings.setValue(QLatin1String(key), value);
    }

private slots:
    // The files are made once for the whole run; each test only reads them.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_executable =
            writeFile(QStringLiteral("bin/editor"), "#!/bin/sh\n", QFileDevice::ExeOwner);
        m_plainFile = writeFile(QStringLiteral("bin/not-executable"), "#!/bin/sh\n");
        // The name holds a space in the folder name, plus an apostrophe, a dollar sign, a
        // backslash and double quotes, so any quoting error changes the argument the editor
        // receives.
        m_nastyFile = writeFile(QStringLiteral("my notes/it's $HOME \\ \"x\".txt"), "text\n");
    }

    // Clearing the settings alone is not enough: the shared instance holds values in memory, so
    // reload makes it forget the previous test.
    void init() {
        QSettings().clear();
        prefs().reload();
        m_recorder = std::make_shared<RecordingDesktopServices>();
        DesktopServices::setCurrent(m_recorder);
    }

    // Detaches the recorder and leaves the settings store empty after the last test.
    void cleanupTestCase() {
        DesktopServices::setCurrent(nullptr);
        QSettings().clear();
    }

    // The defaults with an empty store: a depth of 12, no git path, the system editor and the
    // system appearance.
    void defaultsWithNothingStored() {
        QCOMPARE(prefs().defaultDepth(), 12);
        QCOMPARE(prefs().customGitPath(), QString());
        QCOMPARE(prefs().editorMode(), Preferences::SystemDefault);
        QCOMPARE(prefs().editorAppPath(), QString());
        QCOMPARE(prefs().editorShellCommand(), QString());
        QCOMPARE(prefs().appearance(), Preferences::SystemAppearance);
        // Reading must not create the keys it looked for.
        QCOMPARE(QSettings().allKeys(), QStringList());
    }

    // Each row names a QObject property, its settings key, the raw value planted in the store, and
    // what the property must return after reload.
    void loadsStoredValues_data() {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("expected");

        const QByteArray depth = Preferences::defaultDepthKey;
        const QByteArray mode = Preferences::editorModeKey;
        const auto modeValue = [](Preferences::EditorMode m) { return QVariant::fromValue(m); };
        // The settings file hands numbers back as text.
        QTest::newRow("depth as text") << QByteArray("defaultDepth") << depth
                                       << QVariant(QStringLiteral("25")) << QVariant(qint64(25));
        QTest::newRow("depth as number")
            << QByteArray("defaultDepth") << depth << QVariant(qint64(40)) << QVariant(qint64(40));
        QTest::newRow("depth all, exactly")
            << QByteArray("defaultDepth") << depth
            << QVariant(QStringLiteral("9223372036854775807")) << QVariant(Preferences::allDepth);
        QTest::newRow("depth beyond qint64")
            << QByteArray("defaultDepth") << depth
            << QVariant(QStringLiteral("9223372036854775808")) << QVariant(qint64(12));
        QTest::newRow("depth not a number")
            << QByteArray("defaultDepth") << depth << QVariant(QStringLiteral("abc"))
            << QVariant(qint64(12));
        QTest::newRow("depth empty text")
            << QByteArray("defaultDepth") << depth << QVariant(QString()) << QVariant(qint64(12));
        QTest::newRow("depth a list")
            << QByteArray("defaultDepth") << depth
            << QVariant(QStringList{QStringLiteral("1"), QStringLiteral("2")})
            << QVariant(qint64(12));

        // Only the exact words "app" and "command" select a mode; other case, a trailing space or
        // an unknown word reads as SystemDefault.
        QTest::newRow("mode app") << QByteArray("editorMode") << mode
                                  << QVariant(QStringLiteral("app"))
                                  << modeValue(Preferences::SpecificApp);
        QTest::newRow("mode command")
            << QByteArray("editorMode") << mode << QVariant(QStringLiteral("command"))
            << modeValue(Preferences::ShellCommand);
        QTest::newRow("mode unknown")
            << QByteArray("editorMode") << mode << QVariant(QStringLiteral("vim"))
            << modeValue(Preferences::SystemDefault);
        QTest::newRow("mode other case")
            << QByteArray("editorMode") << mode << QVariant(QStringLiteral("App"))
            << modeValue(Preferences::SystemDefault);
        QTest::newRow("mode with a space")
            << QByteArray("editorMode") << mode << QVariant(QStringLiteral("command "))
            << modeValue(Preferences::SystemDefault);

        const QByteArray appearance = Preferences::appearanceKey;
        const auto look = [](Preferences::Appearance a) { return QVariant::fromValue(a); };
        // Appearance words are matched exactly too, so "Dark" falls back to the system appearance.
        QTest::newRow("appearance dark")
            << QByteArray("appearance") << appearance << QVariant(QStringLiteral("dark"))
            << look(Preferences::DarkAppearance);
        QTest::newRow("appearance light")
            << QByteArray("appearance") << appearance << QVariant(QStringLiteral("light"))
            << look(Preferences::LightAppearance);
        QTest::newRow("appearance unknown")
            << QByteArray("appearance") << appearance << QVariant(QStringLiteral("Dark"))
            << look(Preferences::SystemAppearance);

        // Stored strings are loaded untrimmed; the opening rows below show that the app path and
        // the shell command are trimmed only when used.
        const QString untrimmed = QStringLiteral("  code --wait $FILE\t\n");
        QTest::newRow("git path") << QByteArray("customGitPath")
                                  << QByteArray(GitPath::customGitPathKey)
                                  << QVariant(QStringLiteral(" /opt/git ")) // untrimmed
                                  << QVariant(QStringLiteral(" /opt/git "));
        QTest::newRow("app path") << QByteArray("editorAppPath")
                                  << QByteArray(Preferences::editorAppPathKey)
                                  << QVariant(QStringLiteral("/usr/bin/kate"))
                                  << QVariant(QStringLiteral("/usr/bin/kate"));
        QTest::newRow("shell command untrimmed")
            << QByteArray("editorShellCommand") << QByteArray(Preferences::editorShellCommandKey)
            << QVariant(untrimmed) << QVariant(untrimmed);
    }
    // Reads through the property name, so one test body covers every property in the table.
    void loadsStoredValues() {
        QFETCH(QByteArray, property);
        QFETCH(QByteArray, key);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, expected);

        store(key.constData(), stored);
        prefs().reload();
        QCOMPARE(prefs().property(property.constData()), expected);
        // Loading leaves a value it could not use alone.
        QCOMPARE(QSettings().value(QLatin1String(key)), stored);
    }

    // An unknown stored mode reads as SystemDefault but stays in the store until the mode itself
    // is assigned; assigning SystemDefault then writes "system", yet emits no signal, because the
    // value read did not change.
    void unknownModeStaysStoredUntilAssigned() {
        store(Preferences::editorModeKey, QStringLiteral("vim"));
        prefs().reload();
        QCOMPARE(prefs().editorMode(), Preferences::SystemDefault);

        QSignalSpy changed(&prefs(), &Preferences::editorModeChanged);
        prefs().setEditorAppPath(m_executable);
        QCOMPARE(QSettings().value(QLatin1String(Preferences::editorModeKey)),
                 QVariant(QStringLiteral("vim")));

        prefs().setEditorMode(Preferences::SystemDefault);
        QCOMPARE(QSettings().value(QLatin1String(Preferences::editorModeKey)),
                 QVariant(QStringLiteral("system")));
        QCOMPARE(changed.count(), 0);
    }

    // Each row gives a value to assign and the exact text expected in the store; allDepth must be
    // stored as the full nineteen digits.
    void assignmentWritesAtOnceAndNotifiesOnChange_data() {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("stored");

        QTest::newRow("depth") << QByteArray("defaultDepth")
                               << QByteArray(Preferences::defaultDepthKey) << QVariant(qint64(30))
                               << QStringLiteral("30");
        QTest::newRow("depth all")
            << QByteArray("defaultDepth") << QByteArray(Preferences::defaultDepthKey)
            << QVariant(Preferences::allDepth) << QStringLiteral("9223372036854775807");
        QTest::newRow("git path untrimmed")
            << QByteArray("customGitPath") << QByteArray(GitPath::customGitPathKey)
            << QVariant(QStringLiteral(" /opt/git\t")) << QStringLiteral(" /opt/git\t");
        QTest::newRow("mode app") << QByteArray("editorMode")
                                  << QByteArray(Preferences::editorModeKey)
                                  << QVariant::fromValue(Preferences::SpecificApp)
                                  << QStringLiteral("app");
        QTest::newRow("mode command")
            << QByteArray("editorMode") << QByteArray(Preferences::editorModeKey)
            << QVariant::fromValue(Preferences::ShellCommand) << QStringLiteral("command");
        QTest::newRow("app path untrimmed")
            << QByteArray("editorAppPath") << QByteArray(Preferences::editorAppPathKey)
            << QVariant(QStringLiteral("\t/usr/bin/kate ")) << QStringLiteral("\t/usr/bin/kate ");
        QTest::newRow("appearance dark")
            << QByteArray("appearance") << QByteArray(Preferences::appearanceKey)
            << QVariant::fromValue(Preferences::DarkAppearance) << QStringLiteral("dark");
        QTest::newRow("shell command untrimmed")
            << QByteArray("editorShellCommand") << QByteArray(Preferences::editorShellCommandKey)
            << QVariant(QStringLiteral(" subl $FILE\n")) << QStringLiteral(" subl $FILE\n");
    }
    // Finds the property's notify signal through the meta-object, so each row listens to its own
    // property's signal.
    void assignmentWritesAtOnceAndNotifiesOnChange() {
        QFETCH(QByteArray, property);
        QFETCH(QByteArray, key);
        QFETCH(QVariant, value);
        QFETCH(QString, stored);

        const QMetaObject& meta = Preferences::staticMetaObject;
        const QMetaProperty metaProperty = meta.property(meta.indexOfProperty(property));
        QVERIFY(metaProperty.hasNotifySignal());
        QSignalSpy changed(&prefs(), metaProperty.notifySignal());

        // setProperty returns true only for a property that exists and accepts the value.
        QVERIFY(prefs().setProperty(property.constData(), value));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(QSettings().value(QLatin1String(key)).toString(), stored);

        // An equal value is written again (the store may have lost it) but changes nothing.
        QSettings().remove(QLatin1String(key));
        QVERIFY(prefs().setProperty(property.constData(), value));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(QSettings().value(QLatin1String(key)).toString(), stored);

        // Reloading reads back the same value, so again no signal fires.
        prefs().reload();
        QCOMPARE(prefs().property(property.constData()), value);
        QCOMPARE(changed.count(), 1);
    }

    // Reads the raw settings file, because reading through QSettings would parse a rounded or
    // reformatted number back the same way; the exact digits must reach the file.
    void allDepthReachesTheFileAsExactDigits() {
        prefs().setDefaultDepth(Preferences::allDepth);
        const QString fileName = QSettings().fileName();
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(file.readAll().contains("Tavrick.defaultDepth=9223372036854775807"),
                 qPrintable(fileName));
    }

    // Rows map an index in depthChoices to its stored depth: 0 stores 12, 3 stores 100 and 4, the
    // last, stores allDepth.
    void depthChoice_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("stored");

        QTest::newRow("first") << 0 << QStringLiteral("12");
        QTest::newRow("100") << 3 << QStringLiteral("100");
        QTest::newRow("All") << 4 << QStringLiteral("9223372036854775807");
    }
    void depthChoice() {
        QFETCH(int, index);
        QFETCH(QString, stored);

        // A depth of 30 is none of the choices, so the choice index reads -1.
        prefs().setDefaultDepth(30);
        QCOMPARE(prefs().defaultDepthChoice(), -1);
        QSignalSpy changed(&prefs(), &Preferences::defaultDepthChanged);
        prefs().setDefaultDepthChoice(index);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(QSettings().value(QLatin1String(Preferences::defaultDepthKey)).toString(), stored);

        // Out of range, as QML may pass: nothing changes.
        prefs().setDefaultDepthChoice(-1);
        prefs().setDefaultDepthChoice(int(Preferences::depthChoices.size()));
        QCOMPARE(changed.count(), 1);

        // After reload, the choice index is recovered from the stored depth alone.
        prefs().reload();
        QCOMPARE(prefs().defaultDepthChoice(), index);
        QCOMPARE(QString::number(prefs().defaultDepth()), stored);
    }

    // An executable custom path is used as given; a path without execute permission is passed over
    // for some other git.
    void customGitPathDrivesTheResolvedGit() {
        prefs().setCustomGitPath(m_executable);
        QCOMPARE(Preferences::resolvedGitPath(), m_executable);
        prefs().setCustomGitPath(m_plainFile);
        QVERIFY(Preferences::resolvedGitPath() != m_plainFile);
    }

    // create must hand QML the same instance with C++ ownership, so the JavaScript engine's
    // garbage collector never deletes it.
    void qmlSeesTheSharedInstance() {
        QJSEngine jsEngine;
        QCOMPARE(Preferences::create(nullptr, &jsEngine), &prefs());
        QCOMPARE(QJSEngine::objectOwnership(&prefs()), QJSEngine::CppOwnership);

        qml_register_types_Tavrick_App();
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQml\nimport Tavrick.App\nQtObject {\n"
                          "  property bool isCommand: Preferences.editorMode === "
                          "Preferences.ShellCommand\n"
                          "  Component.onCompleted: Preferences.editorAppPath = 'from qml'\n"
                          "}\n",
                          QUrl());
        // The mode is set before the object is created, so the binding sees ShellCommand at once;
        // onCompleted then assigns the app path through the singleton, and the assignment reaches
        // the store.
        prefs().setEditorMode(Preferences::ShellCommand);
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("isCommand"), QVariant(true));
        QCOMPARE(QSettings().value(QLatin1String(Preferences::editorAppPathKey)),
                 QVariant(QStringLiteral("from qml")));
        // Destroying the QML object before reading the value checks that the instance outlived it.
        object.reset();
        // The engine must not have taken the singleton down with it.
        QCOMPARE(prefs().editorAppPath(), QStringLiteral("from qml"));
    }

    // The window says when the typed path is not the git that runs, and when that is not git.
    void gitPathNote_data() {
        // Each row pairs a typed path with the start of the note expected after the check; a blank
        // path gives no note.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("note"); // the start of it; "" for none
        QTest::newRow("blank") << QString() << QString();
        QTest::newRow("missing") << QStringLiteral("/no/such/git")
                                 << QStringLiteral("The path typed above is not used: /no/such/git "
                                                   "does not exist. Tavrick runs ");
        QTest::newRow("a folder") << QStringLiteral("/tmp")
                                  << QStringLiteral("The path typed above is not used: /tmp is a "
                                                    "folder.");
        // /bin/false exists and can run, but it fails the git check, so the note says it is not
        // git.
        QTest::newRow("not git") << QStringLiteral("/bin/false")
                                 << QStringLiteral("/bin/false is not git");
    }
    void gitPathNote() {
        QFETCH(QString, typed);
        QFETCH(QString, note);
        prefs().setCustomGitPath(typed);
        // The check runs in the background: checking is true at once and clears within 30 seconds.
        prefs().checkGitPath(true);
        QVERIFY(prefs().checkingGitPath());
        QTRY_VERIFY_WITH_TIMEOUT(!prefs().checkingGitPath(), 30000);
        const QString shown = prefs().gitPathNote();
        prefs().setCustomGitPath(QString());
        QVERIFY2(note.isEmpty() ? shown.isEmpty() : shown.startsWith(note), qPrintable(shown));
    }

    // Each row turns a command template into the script given to the shell, where "${1}" is the
    // file, passed as the first positional parameter.
    void shellScript_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("expected"); // "": refused
        // $FILE is replaced wherever it stands; with no $FILE, the file is appended as a last
        // word; lower-case $file is left alone.
        QTest::newRow("placeholder")
            << QStringLiteral("code --wait $FILE") << QStringLiteral("code --wait \"${1}\"");
        QTest::newRow("no placeholder")
            << QStringLiteral("subl") << QStringLiteral("subl \"${1}\"");
        QTest::newRow("placeholder twice, glued") << QStringLiteral("diff $FILE $FILE.orig")
                                                  << QStringLiteral("diff \"${1}\" \"${1}\".orig");
        QTest::newRow("placeholder is case-sensitive")
            << QStringLiteral("ed $file") << QStringLiteral("ed $file \"${1}\"");
        QTest::newRow("in double quotes")
            << QStringLiteral("ed \"$FILE\"") << QStringLiteral("ed \"${1}\"");
        // Inside single quotes, the quote is closed, "${1}" is inserted and the quote is reopened,
        // so 'x' around the placeholder becomes ''"${1}"''.
        QTest::newRow("in single quotes")
            << QStringLiteral("ed '$FILE'") << QStringLiteral("ed ''\"${1}\"''");
        QTest::newRow("escaped quote stays escaped")
            << QStringLiteral("ed \\\" $FILE") << QStringLiteral("ed \\\" \"${1}\"");
        // A template that already uses $1 or ${@} gets nothing appended.
        QTest::newRow("the shell's own name for the file")
            << QStringLiteral("code --wait \"$1\"") << QStringLiteral("code --wait \"$1\"");
        QTest::newRow("every argument")
            << QStringLiteral("subl ${@}") << QStringLiteral("subl ${@}");
        QTest::newRow("placeholder, then in the background")
            << QStringLiteral("gvim $FILE &") << QStringLiteral("gvim \"${1}\" &");
        QTest::newRow("appended after assignments and quoted words")
            << QStringLiteral("LANG=C emacsclient -a '' --eval '(a; b)'")
            << QStringLiteral("LANG=C emacsclient -a '' --eval '(a; b)' \"${1}\"");
        QTest::newRow("escaped operator is an argument")
            << QStringLiteral("ed \\;") << QStringLiteral("ed \\; \"${1}\"");

        // Appended, the file would run, be written to, or vanish into a comment.
        for (const char* refused :
             {"gvim &", "make;", "ed | cat", "ed && true", "cat >", "ed\nwc", "$(which subl)",
              "`which subl`", "subl # notes", "EDITOR=vi", "time", "! ed", "ed \"open"})
            QTest::newRow(refused) << QString::fromUtf8(refused) << QString();
    }
    // value_or turns a refusal into the empty string that the refused rows expect.
    void shellScript() {
        QFETCH(QString, command);
        QFETCH(QString, expected);
        QCOMPARE(EditorCommand::shellScript(command).value_or(QString()), expected);
    }

    // Names from a hostile repository reach the editor whole, once, and run nothing, wherever
    // the template puts $FILE. Each file is a script that would leave PWNED if it ran.
    void fileNamesNeverRunInARealShell_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("name");
        const QStringList templates{
            QStringLiteral("printf '[%s]\\n' $FILE"), QStringLiteral("printf '[%s]\\n' \"$FILE\""),
            QStringLiteral("printf '[%s]\\n' '$FILE'"), QStringLiteral("printf '[%s]\\n' $FILE;"),
            QStringLiteral("printf '[%s]\\n'")};
        const QStringList names{QStringLiteral("run.sh"), QStringLiteral("x$(touch PWNED).txt"),
                                QStringLiteral("a;touch PWNED;.txt"),
                                QStringLiteral("b`touch PWNED`.txt"),
                                QStringLiteral("it's \"q\" $HOME.txt")};
        for (const QString& command : templates) {
            for (const QString& name : names)
                QTest::newRow(qPrintable(command + QStringLiteral(" / ") + name))
                    << command << name;
        }
    }
    // Each file is written as an executable script that creates PWNED, so running it by mistake
    // would leave a trace in the working folder.
    void fileNamesNeverRunInARealShell() {
        QFETCH(QString, command);
        QFETCH(QString, name);
        const QString path = writeFile(name, "#!/bin/sh\ntouch PWNED\n", QFileDevice::ExeOwner);
        QProcess shell;
        shell.setWorkingDirectory(m_dir.path());
        // value() expects the template to be accepted; dropping the first argument leaves -c, the
        // script, a name for $0, and the path as $1.
        QStringList arguments = EditorCommand::shellArguments(command, path).value();
        arguments.removeFirst(); // no login shell in a test
        shell.start(QStringLiteral("/bin/sh"), arguments);
        QVERIFY(shell.waitForFinished());
        QFile::remove(path);
        // Exactly one bracketed line holding the full path shows the name arrived whole and once.
        QCOMPARE(QString::fromUtf8(shell.readAllStandardOutput()),
                 QLatin1Char('[') + path + QStringLiteral("]\n"));
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("PWNED"))));
    }

    // Each row sets the mode, app path and shell command, and gives the file to open, the URLs
    // expected at the system opener and the commands expected to start.
    void openFileForEditing_data() {
        QTest::addColumn<Preferences::EditorMode>("mode");
        QTest::addColumn<QString>("appPath");
        QTest::addColumn<QString>("shellCommand");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QList<QUrl>>("expectedUrls");
        QTest::addColumn<QList<QStringList>>("expectedCommands");

        const QString file = m_nastyFile;
        const QList<QUrl> systemOpen{QUrl::fromLocalFile(file)};
        const QString shell = loginShell();
        const QString sh = QStringLiteral("-c");
        const QString login = QStringLiteral("-l");

        // In system-default mode, the app path and the command that are set are ignored.
        QTest::newRow("system default")
            << Preferences::SystemDefault << m_executable << QStringLiteral("subl") << file
            << systemOpen << QList<QStringList>();
        // A relative file is resolved against the current folder before it is handed over as a
        // URL.
        QTest::newRow("relative file is made absolute")
            << Preferences::SystemDefault << QString() << QString() << QStringLiteral("notes.txt")
            << QList<QUrl>{QUrl::fromLocalFile(
                   QDir::current().filePath(QStringLiteral("notes.txt")))}
            << QList<QStringList>();

        QTest::newRow("app: executable")
            << Preferences::SpecificApp << m_executable << QString() << file << QList<QUrl>()
            << QList<QStringList>{{m_executable, file}};
        // Spaces and tabs around the app path are trimmed, but a trailing line break is not: that
        // path does not exist, so nothing starts and nothing falls back to the system opener.
        QTest::newRow("app: spaces and tabs trimmed")
            << Preferences::SpecificApp
            << QStringLiteral(" \t") + m_executable + QStringLiteral("\t ") << QString() << file
            << QList<QUrl>() << QList<QStringList>{{m_executable, file}};
        QTest::newRow("app: line break not trimmed")
            << Preferences::SpecificApp << m_executable + QStringLiteral("\n") << QString() << file
            << QList<QUrl>() << QList<QStringList>();
        // An empty or blank app path falls back to the system opener; a missing file, a file
        // without the execute bit or a folder starts nothing at all.
        QTest::newRow("app: empty") << Preferences::SpecificApp << QString() << QString() << file
                                    << systemOpen << QList<QStringList>();
        QTest::newRow("app: only spaces")
            << Preferences::SpecificApp << QStringLiteral(" \t ") << QString() << file << systemOpen
            << QList<QStringList>();
        QTest::newRow("app: missing")
            << Preferences::SpecificApp << m_dir.filePath(QStringLiteral("missing")) << QString()
            << file << QList<QUrl>() << QList<QStringList>();
        QTest::newRow("app: not executable") << Preferences::SpecificApp << m_plainFile << QString()
                                             << file << QList<QUrl>() << QList<QStringList>();
        QTest::newRow("app: a folder") << Preferences::SpecificApp << m_dir.path() << QString()
                                       << file << QList<QUrl>() << QList<QStringList>();

        // The trimmed command runs through the login shell with -l -c, a fixed name as $0 and the
        // file as $1.
        QTest::newRow("command: appends the file")
            << Preferences::ShellCommand << QString() << QStringLiteral(" \tsubl\t ") << file
            << QList<QUrl>()
            << QList<QStringList>{{shell, login, sh, QStringLiteral("subl \"${1}\""),
                                   QStringLiteral("tavrick-editor"), file}};
        // A command with no safe place for the file starts nothing and does not fall back to the
        // system opener.
        QTest::newRow("command: no safe place for the file")
            << Preferences::ShellCommand << QString() << QStringLiteral("gvim &") << file
            << QList<QUrl>() << QList<QStringList>();
        QTest::newRow("command: empty") << Preferences::ShellCommand << QString() << QString()
                                        << file << systemOpen << QList<QStringList>();
        QTest::newRow("command: only spaces")
            << Preferences::ShellCommand << QString() << QStringLiteral("  \t  ") << file
            << systemOpen << QList<QStringList>();
    }
    void openFileForEditing() {
        QFETCH(Preferences::EditorMode, mode);
        QFETCH(QString, appPath);
        QFETCH(QString, shellCommand);
        QFETCH(QString, file);
        QFETCH(QList<QUrl>, expectedUrls);
        QFETCH(QList<QStringList>, expectedCommands);

        // All three settings are set in every row; only the mode decides which one is used.
        prefs().setEditorMode(mode);
        prefs().setEditorAppPath(appPath);
        prefs().setEditorShellCommand(shellCommand);
        prefs().openFileForEditing(file);
        QCOMPARE(m_recorder->openedUrls, expectedUrls);
        QCOMPARE(m_recorder->startedCommands, expectedCommands);
    }

    // What could not be started is said, so the window can show it.
    void openFailuresAreReported_data() {
        QTest::addColumn<Preferences::EditorMode>("mode");
        QTest::addColumn<QString>("appPath");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("failure"); // its start; "" for none
        QTest::newRow("system default opens")
            << Preferences::SystemDefault << QString() << true << QString();
        QTest::newRow("no handler") << Preferences::SystemDefault << QString() << false
                                    << QStringLiteral("No application is set up to open ");
        QTest::newRow("app missing")
            << Preferences::SpecificApp << m_dir.filePath(QStringLiteral("missing")) << true
            << QStringLiteral("The editor app ");
        QTest::newRow("app not executable")
            << Preferences::SpecificApp << m_plainFile << true << QStringLiteral("The editor app ");
    }
    void openFailuresAreReported() {
        QFETCH(Preferences::EditorMode, mode);
        QFETCH(QString, appPath);
        QFETCH(bool, opens);
        QFETCH(QString, failure);
        // Makes the recorder's system opener fail for the "no handler" row only.
        m_recorder->opens = opens;
        prefs().setEditorMode(mode);
        prefs().setEditorAppPath(appPath);
        const QString said = prefs().openFileForEditing(m_nastyFile);
        m_recorder->opens = true;
        QVERIFY2(failure.isEmpty() ? said.isEmpty() : said.startsWith(failure), qPrintable(said));
    }

    // An app path ending in .desktop is read as a desktop entry: its Exec line is split into a
    // program and arguments, with the file put where a field code asks for it.
    void desktopEntry_data() {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QStringList>("expected"); // empty: nothing may start

        const QString file = m_nastyFile;
        const QString ed = QStringLiteral("ed");
        QTest::newRow("file code")
            << QByteArray("[Desktop Entry]\nExec=kate -b %f\n")
            << QStringList{QStringLiteral("kate"), QStringLiteral("-b"), file};
        QTest::newRow("quoted arguments and escapes")
            << QByteArray("[Desktop Entry]\n"
                          "Exec=\"/opt/My Editor/ed\" --title \"say \\\"hi\\\" \\\\$x `y`\" %U\n")
            << QStringList{QStringLiteral("/opt/My Editor/ed"), QStringLiteral("--title"),
                           QStringLiteral("say \"hi\" $x `y`"), file};
        // The file's four backslashes are halved twice: the string escape makes two, then quoting
        // makes one, giving a\b.
        QTest::newRow("four backslashes make one")
            << QByteArray("[Desktop Entry]\nExec=ed \"a\\\\\\\\b\" %F\n")
            << QStringList{ed, QStringLiteral("a\\b"), file};
        // \s becomes a space before the line is split, so it joins words inside quotes and
        // separates them outside.
        QTest::newRow("string escapes before splitting")
            << QByteArray("[Desktop Entry]\nExec=\"my\\sed\" one\\stwo %u\n")
            << QStringList{QStringLiteral("my ed"), QStringLiteral("one"), QStringLiteral("two"),
                           file};
        // %% gives a literal %, while %i, %c, %k and %d are dropped.
        QTest::newRow("percent sign") << QByteArray("[Desktop Entry]\nExec=ed --zoom=100%% %f\n")
                                      << QStringList{ed, QStringLiteral("--zoom=100%"), file};
        QTest::newRow("icon, caption, location dropped")
            << QByteArray("[Desktop Entry]\nIcon=ed\nExec=ed %i --new %c %k %d %f\n")
            << QStringList{ed, QStringLiteral("--new"), file};
        QTest::newRow("file code inside an argument")
            << QByteArray("[Desktop Entry]\nExec=ed --open=%u\n")
            << QStringList{ed, QStringLiteral("--open=") + file};
        // The file is given once, at the first field code that takes files.
        QTest::newRow("file given once")
            << QByteArray("[Desktop Entry]\nExec=ed %F %f\n") << QStringList{ed, file};
        QTest::newRow("no file code: file appended")
            << QByteArray("[Desktop Entry]\nExec=ed --new-window\n")
            << QStringList{ed, QStringLiteral("--new-window"), file};
        QTest::newRow("empty quoted argument kept")
            << QByteArray("[Desktop Entry]\nExec=ed \"\" %f\n") << QStringList{ed, QString(), file};
        // Only the Exec of the [Desktop Entry] group counts; comments, spaces around = and
        // carriage returns are tolerated.
        QTest::newRow("layout: comments, spaces around =, actions")
            << QByteArray("# editor\n[Desktop Action new]\nExec=wrong %f\n\n"
                          "[Desktop Entry]\nName=Ed\nTryExec=ed\r\nExec = ed %f \r\n"
                          "[Desktop Action other]\nExec=wrong too %f\n")
            << QStringList{ed, file};

        QTest::newRow("quoted file code alone")
            << QByteArray("[Desktop Entry]\nExec=ed \"%f\"\n") << QStringList{ed, file};
        // Inside a quoted argument passed to sh -c, the name is shell-quoted, so the inner shell
        // reads it as one word.
        QTest::newRow("quoted shell command: the name goes in shell-quoted")
            << QByteArray("[Desktop Entry]\nExec=sh -c \"myeditor --new %f\"\n")
            << QStringList{QStringLiteral("sh"), QStringLiteral("-c"),
                           QStringLiteral("myeditor --new ") + shellQuoted(file)};
        QTest::newRow("escaped blanks make shell text too")
            << QByteArray("[Desktop Entry]\nExec=sh -c myeditor\\ %f\n")
            << QStringList{QStringLiteral("sh"), QStringLiteral("-c"),
                           QStringLiteral("myeditor ") + shellQuoted(file)};

        // Refused: an unclosed quote; a field code inside the inner shell's own quotes, where the
        // quoting would break; no Exec, or one only in an action; an empty Exec; a field code in
        // the program's place.
        QTest::newRow("open quote")
            << QByteArray("[Desktop Entry]\nExec=ed \"abc %f\n") << QStringList();
        QTest::newRow("file code in the shell's own single quotes")
            << QByteArray("[Desktop Entry]\nExec=sh -c \"myeditor '%f'\"\n") << QStringList();
        QTest::newRow("file code in the shell's own double quotes")
            << QByteArray("[Desktop Entry]\nExec=sh -c \"myeditor \\\"%f\\\"\"\n") << QStringList();
        QTest::newRow("no Exec") << QByteArray("[Desktop Entry]\nName=Ed\n") << QStringList();
        QTest::newRow("Exec only in an action")
            << QByteArray("[Desktop Entry]\nName=Ed\n[Desktop Action new]\nExec=ed %f\n")
            << QStringList();
        QTest::newRow("empty Exec") << QByteArray("[Desktop Entry]\nExec=\n") << QStringList();
        QTest::newRow("field code for a program")
            << QByteArray("[Desktop Entry]\nExec=%f\n") << QStringList();
    }
    void desktopEntry() {
        QFETCH(QByteArray, entry);
        QFETCH(QStringList, expected);

        // Each row writes its own file, named after the data tag, under apps/.
        const QString desktopFile = writeFile(
            QStringLiteral("apps/%1.desktop").arg(QString::fromUtf8(QTest::currentDataTag())),
            entry);
        prefs().setEditorMode(Preferences::SpecificApp);
        prefs().setEditorAppPath(desktopFile);
        prefs().openFileForEditing(m_nastyFile);

        // A desktop entry never goes to the system opener, whether it is used or refused.
        QCOMPARE(m_recorder->openedUrls, QList<QUrl>());
        if (expected.isEmpty())
            QCOMPARE(m_recorder->startedCommands, QList<QStringList>());
        else
            QCOMPARE(m_recorder->startedCommands, QList<QStringList>{expected});
    }

    // A desktop entry that hands the file to a shell gets a name the shell reads as one word.
    void desktopEntryNamesNeverRunInARealShell_data() {
        QTest::addColumn<QString>("name");
        for (const char* name : {"x$(touch PWNED).txt", "a;touch PWNED;.txt", "b`touch PWNED`.txt",
                                 "it's \"q\" $HOME.txt"})
            QTest::newRow(name) << QString::fromUtf8(name);
    }
    // Runs the command built from a desktop entry in a real shell, to show that the shell-quoted
    // name prints whole and runs nothing.
    void desktopEntryNamesNeverRunInARealShell() {
        QFETCH(QString, name);
        const QString path = m_dir.filePath(name);
        // %%s becomes printf's %s, and %f becomes the shell-quoted path.
        const std::optional<QStringList> command =
            DesktopEntry::commandLine(QStringLiteral("sh -c \"printf '[%%s]' %f\""), path);
        QVERIFY(command.has_value());
        QProcess shell;
        shell.setWorkingDirectory(m_dir.path());
        // The first element is the program; sliced(1) gives the arguments after it.
        shell.start(command->first(), command->sliced(1));
        QVERIFY(shell.waitForFinished());
        QCOMPARE(QString::fromUtf8(shell.readAllStandardOutput()),
                 QLatin1Char('[') + path + QLatin1Char(']'));
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("PWNED"))));
    }
};

TAVRICK_TEST_MAIN_WITH_APP(QGuiApplication, TestPreferences)
#include "tst_preferences.moc"
