#include "Appearance.h"
#include "BuildInfo.h"
#include "CommandLine.h"
#include "SingleInstance.h"
#include "TavrickApp.h"
#include "TodoEditorApp.h"

#include <QGuiApplication>
#include <QLocale>
#include <QQuickStyle>
#include <QTranslator>

#include <cstdio>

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
        // A window already running takes the repositories; this launch needs no display.
        if (command.action == CommandLine::Action::OpenWindow) {
            switch (SingleInstance::handOff(command.repositories)) {
            case SingleInstance::HandOff::Delivered:
                return 0;
            case SingleInstance::HandOff::Unanswered:
                std::fputs("tavrick: the running Tavrick did not answer\n", stderr);
                return 1;
            case SingleInstance::HandOff::NoneRunning:
                if (!CommandLine::windowCanOpen())
                    return 1;
                break;
            }
        }
    }
    if (command.action == CommandLine::Action::Exit)
        return command.exitCode;

    QGuiApplication app(argc, argv);
    name(app);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tavrick"));
    QGuiApplication::setDesktopFileName(QStringLiteral("tavrick"));
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    // The user's language where a translation is shipped; the texts as written otherwise.
    QTranslator translator;
    if (translator.load(QLocale(), QStringLiteral("tavrick"), QStringLiteral("_"),
                        QStringLiteral(":/i18n")))
        QCoreApplication::installTranslator(&translator);
    Appearance::follow(Preferences::shared());

    if (command.action == CommandLine::Action::EditTodo) {
        TodoEditorApp editor;
        if (!editor.start(command.todoFile))
            return 1;
        showing(editor.window());
        QGuiApplication::exec();
        return editor.exitCode();
    }

    // Listening before the window loads, so a launch during start-up finds this one.
    InstanceServer instance;
    if (!instance.listen())
        qWarning("tavrick: later launches will open windows of their own");
    TavrickApp tavrick;
    QObject::connect(&instance, &InstanceServer::openRequested, &tavrick,
                     &TavrickApp::openAndRaise);
    if (!tavrick.start())
        return 1;
    tavrick.open(command.repositories);
    showing(tavrick.window());
    return QGuiApplication::exec();
}
