/*
 * Reads and writes the user's settings through QSettings, keeps them as members that QML binds to,
 * and opens a file in the editor those settings choose. reload() reads every key and then emits a
 * change signal only for the values that differ, while each setter first stores its value and then
 * emits only if the member changed. The editor mode and the appearance are stored as fixed texts
 * through the Named tables, and any other stored text reads as the table's first entry.
 * checkGitPath reports at once what it knows about the git path and probes the program off the UI
 * thread, dropping any earlier probe. In shell command mode the user's template becomes a script
 * that receives the file as its first positional parameter, so the path is never parsed as shell
 * text.
 */
#include "Preferences.h"

#include "TextTrim.h"

#include "DesktopServices.h"
#include "GitPath.h"

#include <QFileInfo>
#include <QJSEngine>
#include <QRegularExpression>
#include <QSettings>

#include <algorithm>

namespace {
// A setting stored as one of a few fixed texts.
template <typename Enum> struct Named {
    Enum value;
    QLatin1StringView name;
};

// The first entry is what fromStored falls back to, so a missing or unknown stored mode reads as
// SystemDefault; keep it first.
constexpr Named<Preferences::EditorMode> modeNames[] = {
    {Preferences::SystemDefault, QLatin1StringView("system")},
    {Preferences::SpecificApp, QLatin1StringView("app")},
    {Preferences::ShellCommand, QLatin1StringView("command")},
};

// As with modeNames, the first entry is the fallback, so unset or unknown text reads as
// SystemAppearance.
constexpr Named<Preferences::Appearance> appearanceNames[] = {
    {Preferences::SystemAppearance, QLatin1StringView("system")},
    {Preferences::LightAppearance, QLatin1StringView("light")},
    {Preferences::DarkAppearance, QLatin1StringView("dark")},
};

// The value whose text is exactly the stored one; the first value for anything else.
template <typename Enum, size_t N>
Enum fromStored(const Named<Enum> (&names)[N], const QVariant& stored) {
    // Only a string is compared, and the comparison is exact: a stored "Dark" or a stored number
    // both fall through to names[0].
    if (stored.typeId() == QMetaType::QString) {
        for (const Named<Enum>& entry : names) {
            if (stored.toString() == entry.name)
                return entry.value;
        }
    }
    return names[0].value;
}

// None for a number that is none of the values (QML can pass any number).
template <typename Enum, size_t N>
std::optional<QString> storedText(const Named<Enum> (&names)[N], Enum value) {
    // A miss returns nullopt, which makes setEditorMode and setAppearance ignore a value such as 7
    // from QML without storing anything.
    for (const Named<Enum>& entry : names) {
        if (entry.value == value)
            return QString(entry.name);
    }
    return std::nullopt;
}

// A fresh default QSettings for each write, the same store that reload() reads from.
void store(const char* key, const QVariant& value) {
    QSettings().setValue(QLatin1StringView(key), value);
}

// These helpers return an empty string when the editor was started, and otherwise a message for
// the user.
QString openWithSystemDefault(DesktopServices& services, const QString& absolutePath) {
    if (services.openUrl(QUrl::fromLocalFile(absolutePath)))
        return {};
    return Preferences::tr("No application is set up to open %1.").arg(absolutePath);
}

QString openWithApp(DesktopServices& services, const QString& app, const QString& absolutePath) {
    const QFileInfo info(app);
    // A path that does not exist or names a directory stops here, before its suffix or its
    // permissions are looked at.
    if (!info.isFile())
        return Preferences::tr("The editor app %1 was not found.").arg(app);
    if (app.endsWith(QLatin1StringView(".desktop"))) {
        // A desktop entry is not run itself: its Exec line is read and turned into a command for
        // the file, and a failure of either step gives the same message.
        const std::optional<QString> exec = DesktopEntry::readExec(app);
        const std::optional<QStringList> command =
            exec ? DesktopEntry::commandLine(*exec, absolutePath) : std::nullopt;
        if (!command)
            return Preferences::tr("%1 has no command Tavrick can start.").arg(app);
        if (!services.startDetached(command->first(), command->sliced(1)))
            return Preferences::tr("%1 could not be started.").arg(command->first());
        return {};
    }
    // Any other file must itself be executable, and it gets the absolute path as its only
    // argument.
    if (!info.isExecutable())
        return Preferences::tr("The editor app %1 is not executable.").arg(app);
    if (!services.startDetached(app, {absolutePath}))
        return Preferences::tr("%1 could not be started.").arg(app);
    return {};
}
} // namespace

Preferences::Preferences() {
    reload();
}

Preferences& Preferences::shared() {
    // Never destroyed: QML engines and queued signals may still reach it during shutdown.
    static Preferences* const instance = new Preferences();
    return *instance;
}

// The QML singleton factory hands out the shared instance; CppOwnership keeps the JS engine from
// deleting it when an engine is torn down.
Preferences* Preferences::create(QQmlEngine*, QJSEngine*) {
    Preferences* instance = &shared();
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

void Preferences::reload() {
    const QSettings settings;

    bool isNumber = false;
    // A missing key or a non-number gives initialDefaultDepth, while a stored 0 counts as a number
    // and is kept.
    const qint64 depth = settings.value(QLatin1StringView(defaultDepthKey)).toLongLong(&isNumber);
    const qint64 newDepth = isNumber ? depth : initialDefaultDepth;

    const EditorMode newMode =
        fromStored(modeNames, settings.value(QLatin1StringView(editorModeKey)));
    const Appearance newAppearance =
        fromStored(appearanceNames, settings.value(QLatin1StringView(appearanceKey)));

    const QString newGitPath =
        settings.value(QLatin1StringView(GitPath::customGitPathKey)).toString();
    const QString newAppPath = settings.value(QLatin1StringView(editorAppPathKey)).toString();
    const QString newShellCommand =
        settings.value(QLatin1StringView(editorShellCommandKey)).toString();
    // A missing key reads as 0, and a negative stored value is clamped to 0.
    const int newKeepDays =
        std::max(0, settings.value(QLatin1StringView(keepBackupsDaysKey)).toInt());

    // Assigning the members directly: the setters would write back what was just read.
    if (newDepth != m_defaultDepth) {
        m_defaultDepth = newDepth;
        emit defaultDepthChanged();
    }
    if (newGitPath != m_customGitPath) {
        m_customGitPath = newGitPath;
        emit customGitPathChanged();
    }
    if (newMode != m_editorMode) {
        m_editorMode = newMode;
        emit editorModeChanged();
    }
    if (newAppPath != m_editorAppPath) {
        m_editorAppPath = newAppPath;
        emit editorAppPathChanged();
    }
    if (newShellCommand != m_editorShellCommand) {
        m_editorShellCommand = newShellCommand;
        emit editorShellCommandChanged();
    }
    if (newKeepDays != m_keepBackupsDays) {
        m_keepBackupsDays = newKeepDays;
        emit keepBackupsDaysChanged();
    }
    if (newAppearance != m_appearance) {
        m_appearance = newAppearance;
        emit appearanceChanged();
    }
}

void Preferences::setDefaultDepth(qint64 depth) {
    // The value is stored even when it equals the member, so choosing the current depth still
    // writes it; for example, after reload() fell back to initialDefaultDepth because the stored
    // text was not a number, choosing that same depth replaces the bad text.
    store(defaultDepthKey, depth);
    if (depth == m_defaultDepth)
        return;
    m_defaultDepth = depth;
    emit defaultDepthChanged();
}

// The position of the current depth in depthChoices, or -1 when the depth is not one of the
// choices.
int Preferences::defaultDepthChoice() const {
    const auto found = std::find(depthChoices.begin(), depthChoices.end(), m_defaultDepth);
    return found == depthChoices.end() ? -1 : int(found - depthChoices.begin());
}

void Preferences::setDefaultDepthChoice(int index) {
    // An index outside depthChoices is ignored and nothing is stored.
    if (index >= 0 && index < int(depthChoices.size()))
        setDefaultDepth(depthChoices[size_t(index)]);
}

void Preferences::setCustomGitPath(const QString& path) {
    store(GitPath::customGitPathKey, path);
    if (path == m_customGitPath)
        return;
    m_customGitPath = path;
    emit customGitPathChanged();
}

void Preferences::setEditorMode(EditorMode mode) {
    const std::optional<QString> text = storedText(modeNames, mode);
    if (!text)
        return;
    store(editorModeKey, *text);
    if (mode == m_editorMode)
        return;
    m_editorMode = mode;
    emit editorModeChanged();
}

void Preferences::setEditorAppPath(const QString& path) {
    store(editorAppPathKey, path);
    if (path == m_editorAppPath)
        return;
    m_editorAppPath = path;
    emit editorAppPathChanged();
}

void Preferences::setEditorShellCommand(const QString& command) {
    store(editorShellCommandKey, command);
    if (command == m_editorShellCommand)
        return;
    m_editorShellCommand = command;
    emit editorShellCommandChanged();
}

void Preferences::setKeepBackupsDays(int days) {
    // Clamped before storing, so -3 is stored and held as 0.
    days = std::max(0, days);
    store(keepBackupsDaysKey, days);
    if (days == m_keepBackupsDays)
        return;
    m_keepBackupsDays = days;
    emit keepBackupsDaysChanged();
}

void Preferences::setAppearance(Appearance appearance) {
    const std::optional<QString> text = storedText(appearanceNames, appearance);
    if (!text)
        return;
    store(appearanceKey, *text);
    if (appearance == m_appearance)
        return;
    m_appearance = appearance;
    emit appearanceChanged();
}

QString Preferences::resolvedGitPath() {
    return GitPath::resolved();
}

void Preferences::checkGitPath(bool probe) {
    const QString resolved = GitPath::resolved();
    QString note;
    if (const QString problem = GitPath::customPathProblem(); !problem.isEmpty())
        note = tr("The path typed above is not used: ") + problem +
               tr(" Tavrick runs %1 instead.").arg(resolved);
    // An answer about a program no longer chosen would be a stale warning.
    m_gitProbe.drop();
    // With probe true, the checking flag stays set until the probe's answer arrives.
    setGitPathNote(note, probe);
    if (!probe)
        return;
    // A program that is not git may take its time to answer, or never answer: not on the UI
    // thread.
    m_gitProbe.submit([resolved] { return GitPath::notGitReason(resolved); },
                      [this, note](const QString& reason) {
                          QStringList notes{note};
                          if (!reason.isEmpty())
                              notes.append(reason + tr(" Rebases cannot run until git is found."));
                          // Empty parts are removed so the join has no stray space: an empty note
                          // with reason R gives "R Rebases cannot run until git is found.", and
                          // both empty give "".
                          notes.removeAll(QString());
                          setGitPathNote(notes.join(QLatin1Char(' ')), false);
                      });
}

// One signal covers both the note and the checking flag, and none is sent when neither changed.
void Preferences::setGitPathNote(const QString& note, bool checking) {
    if (note == m_gitPathNote && checking == m_checkingGitPath)
        return;
    m_gitPathNote = note;
    m_checkingGitPath = checking;
    emit gitPathNoteChanged();
}

QString Preferences::openFileForEditing(const QString& filePath) const {
    const std::shared_ptr<DesktopServices> services = DesktopServices::current();
    const QString absolutePath = QFileInfo(filePath).absoluteFilePath();

    // An app path or a command that is blank after trimming spaces and tabs falls through to the
    // system default.
    if (m_editorMode == SpecificApp) {
        const QString app = trimmedSpacesAndTabs(m_editorAppPath).toString();
        if (!app.isEmpty())
            return openWithApp(*services, app, absolutePath);
    } else if (m_editorMode == ShellCommand) {
        const QString command = trimmedSpacesAndTabs(m_editorShellCommand).toString();
        if (!command.isEmpty()) {
            const QString shell = EditorCommand::shell();
            if (shell.isEmpty())
                return tr("No shell was found to run the editor command.");
            const std::optional<QStringList> arguments =
                EditorCommand::shellArguments(command, absolutePath);
            // nullopt means shellScript found no reference to the file and no place where one
            // could be appended as an argument.
            if (!arguments)
                return tr("The editor command must say where the file goes: put "
                          "$FILE in it, for example \u201c%1 $FILE\u201d.")
                    .arg(command);
            if (!services->startDetached(shell, *arguments))
                return tr("%1 could not be started.").arg(shell);
            return {};
        }
    }
    return openWithSystemDefault(*services, absolutePath);
}

// The template is walked one character at a time while the quote state is tracked. Each $FILE
// becomes "${1}" outside quotes, a bare ${1} inside double quotes, and inside single quotes it
// closes the quote, adds a double-quoted reference and reopens it, so that code '$FILE' becomes
// code ''"${1}"''.
std::optional<QString> EditorCommand::shellScript(const QString& trimmedTemplate) {
    // The file is the script's first positional parameter; each $FILE becomes a reference to
    // it that is one word wherever it stands, so a file name is never read as shell text.
    enum class Quote { None, Single, Double };
    Quote quote = Quote::None;
    QString script;
    const QStringView text(trimmedTemplate);
    const QLatin1StringView placeholder("$FILE");
    // The shell's own names for the file count too: the preferences suggest "$1".
    static const QRegularExpression positional(
        QStringLiteral("\\$(1|\\{1\\}|@|\\{@\\}|\\*|\\{\\*\\})"));
    bool refersToFile = false;
    // What decides whether a reference appended at the end is an argument of the command.
    bool shellSyntax = false; // an operator, a redirection, a substitution, a comment
    QStringList commandWords; // the words that are not assignments
    qsizetype wordStart = -1;
    const auto endWord = [&](qsizetype at) {
        // Leading words such as FOO=1 are assignments, not the command, so they are left out of
        // commandWords.
        static const QRegularExpression assignment(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*="));
        if (wordStart < 0)
            return;
        const QString word = text.sliced(wordStart, at - wordStart).toString();
        if (!assignment.match(word).hasMatch())
            commandWords.append(word);
        wordStart = -1;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quote == Quote::None) {
            // Words are tracked only outside quotes, so a quoted space stays inside its word.
            if (c == u' ' || c == u'\t') {
                endWord(i);
            } else {
                // A # that starts a word begins a comment, so a reference appended at the end
                // would be swallowed by it.
                if (wordStart < 0 && c == u'#')
                    shellSyntax = true;
                // Operators, redirections, subshells, backticks and newlines would let an appended
                // reference attach to some other command.
                if (QStringView(u";&|<>()`\n").contains(c))
                    shellSyntax = true;
                if (wordStart < 0)
                    wordStart = i;
            }
        }
        // The match runs on trimmedTemplate at offset i, which lines up with text. It finds $1,
        // ${1}, $@, ${@}, $* or ${*} outside single quotes, meaning the template already passes
        // the file.
        if (quote != Quote::Single && c == u'$' &&
            positional
                .match(trimmedTemplate, i, QRegularExpression::NormalMatch,
                       QRegularExpression::AnchorAtOffsetMatchOption)
                .hasMatch())
            refersToFile = true;
        if (text.sliced(i).startsWith(placeholder)) {
            refersToFile = true;
            script += quote == Quote::None     ? QStringLiteral("\"${1}\"")
                      : quote == Quote::Double ? QStringLiteral("${1}")
                                               : QStringLiteral("'\"${1}\"'");
            i += placeholder.size() - 1;
            continue;
        }
        script += c;
        // An escaped character is copied as it stands and skipped, so \" leaves the quote state
        // alone and \$FILE stays literal: the $ is consumed and the following FILE no longer
        // matches.
        if (c == u'\\' && quote != Quote::Single && i + 1 < text.size()) {
            script += text[++i]; // escaped: taken as it stands
        } else if (c == u'\'' && quote != Quote::Double) {
            quote = quote == Quote::Single ? Quote::None : Quote::Single;
        } else if (c == u'"' && quote != Quote::Single) {
            quote = quote == Quote::Double ? Quote::None : Quote::Double;
        }
    }
    if (refersToFile)
        return script;
    // The last word is closed here because the loop ends words only at spaces and tabs.
    endWord(text.size());
    // Words that make the next one a command of its own.
    static const QStringList commandPrefixes{QStringLiteral("!"),     QStringLiteral("{"),
                                             QStringLiteral("time"),  QStringLiteral("if"),
                                             QStringLiteral("while"), QStringLiteral("until"),
                                             QStringLiteral("coproc")};
    // For example, "code --wait" becomes code --wait "${1}", but "if true" or a template made only
    // of assignments gives nullopt.
    if (shellSyntax || quote != Quote::None || commandWords.isEmpty() ||
        commandPrefixes.contains(commandWords.first()))
        return std::nullopt;
    return script + QStringLiteral(" \"${1}\"");
}

std::optional<QStringList> EditorCommand::shellArguments(const QString& trimmedTemplate,
                                                         const QString& absoluteFilePath) {
    const std::optional<QString> script = shellScript(trimmedTemplate);
    if (!script)
        return std::nullopt;
    // With -c the word after the script becomes $0 and the path becomes $1, so the file reaches
    // the script as a parameter rather than as shell text.
    return QStringList{QStringLiteral("-l"), QStringLiteral("-c"), *script,
                       QStringLiteral("tavrick-editor"), absoluteFilePath};
}

QString EditorCommand::shell() {
    // The first of zsh, bash and sh, in that order, that is an executable file; empty when none is
    // found.
    for (const char* candidate : {"/bin/zsh", "/bin/bash", "/bin/sh"}) {
        const QFileInfo info(QString::fromLatin1(candidate));
        if (info.isFile() && info.isExecutable())
            return info.filePath();
    }
    return {};
}
