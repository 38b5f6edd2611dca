#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

// What the app asks of the desktop: open a URL, start a program, show a file in the file
// manager. Everything that launches goes through current(), so tests can install a recorder
// and nothing real ever starts from a test.
class DesktopServices {
public:
    virtual ~DesktopServices();

    // False when nothing could be started to open it.
    virtual bool openUrl(const QUrl& url) = 0;
    // Detached: never waited for, inherits our environment, no pipes. False when it could not
    // be started.
    virtual bool startDetached(const QString& program, const QStringList& arguments) = 0;
    // Selects the item in the file manager; opens its folder when that is not possible.
    virtual void revealInFileManager(const QString& path) = 0;

    static std::shared_ptr<DesktopServices> current();
    // nullptr puts the real desktop back.
    static void setCurrent(std::shared_ptr<DesktopServices> services);
};

// Launching a freedesktop.org desktop entry with one file, as the desktop's launchers do.
namespace DesktopEntry {
// The Exec value of the [Desktop Entry] group with the string escapes (\s \n \t \r \\) undone;
// nothing when the file cannot be read or has no such key.
std::optional<QString> readExec(const QString& desktopFilePath);

// Splits an Exec value into the program and its arguments and puts `filePath` in place of the
// first file field code. A quoted argument with a file code among other text is taken as shell
// text (`sh -c "edit %f"`): the path goes in shell-quoted. Nothing when the value is broken
// (open quote, no program) or puts the code inside that text's own quotes.
std::optional<QStringList> commandLine(const QString& exec, const QString& filePath);
} // namespace DesktopEntry
