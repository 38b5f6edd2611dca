#pragma once

#include "LatestRequest.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <limits>
#include <optional>

class QJSEngine;
class QQmlEngine;

// The user's settings, one instance for the whole app. Every assignment is written to the
// settings store at once, so a crash never loses a change made in the preferences window.
class Preferences : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(
        qint64 defaultDepth READ defaultDepth WRITE setDefaultDepth NOTIFY defaultDepthChanged)
    // The depth as an index into depthChoices, so QML never handles allDepth: a JavaScript number
    // cannot hold it exactly.
    Q_PROPERTY(int defaultDepthChoice READ defaultDepthChoice WRITE setDefaultDepthChoice NOTIFY
                   defaultDepthChanged)
    Q_PROPERTY(
        QString customGitPath READ customGitPath WRITE setCustomGitPath NOTIFY customGitPathChanged)
    // What is wrong with the git Tavrick would run, as checkGitPath last found; empty when all
    // is well.
    Q_PROPERTY(QString gitPathNote READ gitPathNote NOTIFY gitPathNoteChanged)
    Q_PROPERTY(bool checkingGitPath READ checkingGitPath NOTIFY gitPathNoteChanged)
    Q_PROPERTY(EditorMode editorMode READ editorMode WRITE setEditorMode NOTIFY editorModeChanged)
    Q_PROPERTY(
        QString editorAppPath READ editorAppPath WRITE setEditorAppPath NOTIFY editorAppPathChanged)
    Q_PROPERTY(QString editorShellCommand READ editorShellCommand WRITE setEditorShellCommand NOTIFY
                   editorShellCommandChanged)
    // 0 keeps backups for ever.
    Q_PROPERTY(int keepBackupsDays READ keepBackupsDays WRITE setKeepBackupsDays NOTIFY
                   keepBackupsDaysChanged)
    Q_PROPERTY(Appearance appearance READ appearance WRITE setAppearance NOTIFY appearanceChanged)

public:
    enum EditorMode { SystemDefault, SpecificApp, ShellCommand };
    Q_ENUM(EditorMode)
    // Light or dark colours, or whatever the desktop uses.
    enum Appearance { SystemAppearance, LightAppearance, DarkAppearance };
    Q_ENUM(Appearance)

    static constexpr qint64 initialDefaultDepth = 12;
    // "All": the whole history.
    static constexpr qint64 allDepth = std::numeric_limits<qint64>::max();
    // The depths the preferences window offers, in its order.
    static constexpr std::array<qint64, 5> depthChoices{12, 25, 50, 100, allDepth};

    static constexpr auto defaultDepthKey = "Tavrick.defaultDepth";
    static constexpr auto editorModeKey = "Tavrick.editorMode";
    static constexpr auto editorAppPathKey = "Tavrick.editorAppPath";
    static constexpr auto editorShellCommandKey = "Tavrick.editorShellCommand";
    static constexpr auto keepBackupsDaysKey = "Tavrick.keepBackupsDays";
    static constexpr auto appearanceKey = "Tavrick.appearance";

    static Preferences& shared();
    static Preferences* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    qint64 defaultDepth() const { return m_defaultDepth; }
    void setDefaultDepth(qint64 depth);
    // -1 when the stored depth is none of the choices.
    int defaultDepthChoice() const;
    // An index out of range changes nothing.
    void setDefaultDepthChoice(int index);
    QString customGitPath() const { return m_customGitPath; }
    void setCustomGitPath(const QString& path);
    EditorMode editorMode() const { return m_editorMode; }
    void setEditorMode(EditorMode mode);
    QString editorAppPath() const { return m_editorAppPath; }
    void setEditorAppPath(const QString& path);
    QString editorShellCommand() const { return m_editorShellCommand; }
    void setEditorShellCommand(const QString& command);
    int keepBackupsDays() const { return m_keepBackupsDays; }
    // Below 0 counts as 0.
    void setKeepBackupsDays(int days);
    Appearance appearance() const { return m_appearance; }
    void setAppearance(Appearance appearance);

    // Reads the store again, e.g. after something else changed it.
    void reload();

    Q_INVOKABLE static QString resolvedGitPath();
    const QString& gitPathNote() const { return m_gitPathNote; }
    bool checkingGitPath() const { return m_checkingGitPath; }
    // Sets gitPathNote at once to a typed path that is not used and why; with `probe` it then
    // runs the program once on a worker and adds that it is not git, if so.
    Q_INVOKABLE void checkGitPath(bool probe);
    // Opens the file the way the user chose. Empty, or why nothing could be started for it
    // (what the started program does afterwards is its own business).
    Q_INVOKABLE QString openFileForEditing(const QString& filePath) const;

signals:
    void defaultDepthChanged();
    void customGitPathChanged();
    void editorModeChanged();
    void editorAppPathChanged();
    void editorShellCommandChanged();
    void keepBackupsDaysChanged();
    void appearanceChanged();
    void gitPathNoteChanged();

private:
    Preferences();
    void setGitPathNote(const QString& note, bool checking);

    qint64 m_defaultDepth = initialDefaultDepth;
    QString m_customGitPath;
    EditorMode m_editorMode = SystemDefault;
    QString m_editorAppPath;
    QString m_editorShellCommand;
    int m_keepBackupsDays = 0;
    QString m_gitPathNote;
    bool m_checkingGitPath = false;
    LatestRequest<QString> m_gitProbe{this};
    Appearance m_appearance = SystemAppearance;
};

// Building the shell command of the ShellCommand editor mode.
namespace EditorCommand {
// The script the shell runs: every $FILE refers to the first positional parameter, quoted for
// the place it stands in (outside quotes, in "…" or '…'). A template without $FILE (or the
// shell's own $1, $@, $*) gets that reference as the last argument of its one command; nothing when
// it holds more shell syntax than that (`gvim &`, `cat >`, `a; b`, `subl # x`) or no command
// (`EDITOR=vi`), where the appended file could run as a command or be written to.
std::optional<QString> shellScript(const QString& trimmedTemplate);
// The shell's arguments: login, the script, a name for $0, then the path as $1.
std::optional<QStringList> shellArguments(const QString& trimmedTemplate,
                                          const QString& absoluteFilePath);
// The shell that runs the command: the first of zsh, bash, sh that exists; empty when none.
QString shell();
} // namespace EditorCommand
