#include "Preferences.h"

#include "TextTrim.h"

#include "DesktopServices.h"
#include "GitPath.h"

#include <QFileInfo>
#include <QJSEngine>
#include <QSettings>

#include <algorithm>

namespace {
// A setting stored as one of a few fixed texts.
template <typename Enum> struct Named {
    Enum value;
    QLatin1StringView name;
};

constexpr Named<Preferences::EditorMode> modeNames[] = {
    {Preferences::SystemDefault, QLatin1StringView("system")},
    {Preferences::SpecificApp, QLatin1StringView("app")},
    {Preferences::ShellCommand, QLatin1StringView("command")},
};

constexpr Named<Preferences::Appearance> appearanceNames[] = {
    {Preferences::SystemAppearance, QLatin1StringView("system")},
    {Preferences::LightAppearance, QLatin1StringView("light")},
    {Preferences::DarkAppearance, QLatin1StringView("dark")},
};

// The value whose text is exactly the stored one; the first value for anything else.
template <typename Enum, size_t N>
Enum fromStored(const Named<Enum> (&names)[N], const QVariant& stored) {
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
    for (const Named<Enum>& entry : names) {
        if (entry.value == value)
            return QString(entry.name);
    }
    return std::nullopt;
}

void store(const char* key, const QVariant& value) {
    QSettings().setValue(QLatin1StringView(key), value);
}

QString openWithSystemDefault(DesktopServices& services, const QString& absolutePath) {
    if (services.openUrl(QUrl::fromLocalFile(absolutePath)))
        return {};
    return QStringLiteral("No application is set up to open %1.").arg(absolutePath);
}

QString openWithApp(DesktopServices& services, const QString& app, const QString& absolutePath) {
    const QFileInfo info(app);
    if (!info.isFile())
        return QStringLiteral("The editor app %1 was not found.").arg(app);
    if (app.endsWith(QLatin1StringView(".desktop"))) {
        const std::optional<QString> exec = DesktopEntry::readExec(app);
        const std::optional<QStringList> command =
            exec ? DesktopEntry::commandLine(*exec, absolutePath) : std::nullopt;
        if (!command)
            return QStringLiteral("%1 has no command Tavrick can start.").arg(app);
        if (!services.startDetached(command->first(), command->sliced(1)))
            return QStringLiteral("%1 could not be started.").arg(command->first());
        return {};
    }
    if (!info.isExecutable())
        return QStringLiteral("The editor app %1 is not executable.").arg(app);
    if (!services.startDetached(app, {absolutePath}))
        return QStringLiteral("%1 could not be started.").arg(app);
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

Preferences* Preferences::create(QQmlEngine*, QJSEngine*) {
    Preferences* instance = &shared();
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

void Preferences::reload() {
    const QSettings settings;

    bool isNumber = false;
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
    store(defaultDepthKey, depth);
    if (depth == m_defaultDepth)
        return;
    m_defaultDepth = depth;
    emit defaultDepthChanged();
}

int Preferences::defaultDepthChoice() const {
    const auto found = std::find(depthChoices.begin(), depthChoices.end(), m_defaultDepth);
    return found == depthChoices.end() ? -1 : int(found - depthChoices.begin());
}

void Preferences::setDefaultDepthChoice(int index) {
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

QString Preferences::gitPathNote(bool probe) {
    const QString resolved = GitPath::resolved();
    QStringList notes;
    if (const QString problem = GitPath::customPathProblem(); !problem.isEmpty())
        notes.append(QStringLiteral("The path typed above is not used: ") + problem +
                     QStringLiteral(" Tavrick runs %1 instead.").arg(resolved));
    if (const QString reason = probe ? GitPath::notGitReason(resolved) : QString();
        !reason.isEmpty())
        notes.append(reason + QStringLiteral(" Rebases cannot run until git is found."));
    return notes.join(QLatin1Char(' '));
}

QString Preferences::openFileForEditing(const QString& filePath) const {
    const std::shared_ptr<DesktopServices> services = DesktopServices::current();
    const QString absolutePath = QFileInfo(filePath).absoluteFilePath();

    if (m_editorMode == SpecificApp) {
        const QString app = trimmedSpacesAndTabs(m_editorAppPath).toString();
        if (!app.isEmpty())
            return openWithApp(*services, app, absolutePath);
    } else if (m_editorMode == ShellCommand) {
        const QString command = trimmedSpacesAndTabs(m_editorShellCommand).toString();
        if (!command.isEmpty()) {
            const QString shell = EditorCommand::shell();
            if (shell.isEmpty())
                return QStringLiteral("No shell was found to run the editor command.");
            if (!services->startDetached(shell,
                                         EditorCommand::shellArguments(command, absolutePath)))
                return QStringLiteral("%1 could not be started.").arg(shell);
            return {};
        }
    }
    return openWithSystemDefault(*services, absolutePath);
}

QString EditorCommand::shellScript(const QString& trimmedTemplate) {
    // The file is the script's first positional parameter; each $FILE becomes a reference to
    // it that is one word wherever it stands, so a file name is never read as shell text.
    enum class Quote { None, Single, Double };
    Quote quote = Quote::None;
    QString script;
    const QLatin1StringView placeholder("$FILE");
    for (qsizetype i = 0; i < trimmedTemplate.size(); ++i) {
        const QChar c = trimmedTemplate[i];
        if (QStringView(trimmedTemplate).sliced(i).startsWith(placeholder)) {
            script += quote == Quote::None     ? QStringLiteral("\"${1}\"")
                      : quote == Quote::Double ? QStringLiteral("${1}")
                                               : QStringLiteral("'\"${1}\"'");
            i += placeholder.size() - 1;
            continue;
        }
        script += c;
        if (c == u'\\' && quote != Quote::Single && i + 1 < trimmedTemplate.size()) {
            script += trimmedTemplate[++i]; // escaped: taken as it stands
        } else if (c == u'\'' && quote != Quote::Double) {
            quote = quote == Quote::Single ? Quote::None : Quote::Single;
        } else if (c == u'"' && quote != Quote::Single) {
            quote = quote == Quote::Double ? Quote::None : Quote::Double;
        }
    }
    return script + QStringLiteral(" \"${1}\"");
}

QStringList EditorCommand::shellArguments(const QString& trimmedTemplate,
                                          const QString& absoluteFilePath) {
    return {QStringLiteral("-l"), QStringLiteral("-c"), shellScript(trimmedTemplate),
            QStringLiteral("tavrick-editor"), absoluteFilePath};
}

QString EditorCommand::shell() {
    for (const char* candidate : {"/bin/zsh", "/bin/bash", "/bin/sh"}) {
        const QFileInfo info(QString::fromLatin1(candidate));
        if (info.isFile() && info.isExecutable())
            return info.filePath();
    }
    return {};
}
