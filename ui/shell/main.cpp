#include "Appearance.h"
#include "BuildInfo.h"
#include "CommandLine.h"
#include "TavrickApp.h"
#include "TodoEditorApp.h"

#include <QGuiApplication>
#include <QQuickStyle>

#ifdef TAVRICK_TEST_KEYS
#include "TestKeys.h"
#endif

namespace {
void name(QCoreApplication& app) {
    app.setOrganizationName(QStringLiteral("Tavrick"));
    app.setApplicationName(QStringLiteral("Tavrick"));
    app.setApplicationVersion(BuildInfo::version());
}

// The test build lets a test press keys in the window; the shipped program has no such door.
void showing([[maybe_unused]] QWindow* window) {
#ifdef TAVRICK_TEST_KEYS
    TestKeys::pressFromEnvironment(window);
#endif
}
} // namespace

int main(int argc, char* argv[]) {
    CommandLine command;
    {
        QCoreApplication terminal(argc, argv);
        name(terminal);
        command = CommandLine::read(terminal);
    }
    if (command.action == CommandLine::Action::Exit)
        return command.exitCode;

    QGuiApplication app(argc, argv);
    name(app);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tavrick"));
    QGuiApplication::setDesktopFileName(QStringLiteral("tavrick"));
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    Appearance::follow(Preferences::shared());

    if (command.action == CommandLine::Action::EditTodo) {
        TodoEditorApp editor;
        if (!editor.start(command.todoFile))
            return 1;
        showing(editor.window());
        QGuiApplication::exec();
        return editor.exitCode();
    }

    TavrickApp tavrick;
    if (!tavrick.start())
        return 1;
    tavrick.open(command.repositories);
    showing(tavrick.window());
    return QGuiApplication::exec();
}
