/*
 * Starts the application. It sets the organisation and application names that default QSettings
 * uses to find stored preferences, then the version and the Fusion style, and gives control to
 * TavrickApp.
 */
#include "BuildInfo.h"
#include "TavrickApp.h"

#include <QGuiApplication>
#include <QQuickStyle>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Tavrick"));
    QGuiApplication::setApplicationName(QStringLiteral("Tavrick"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tavrick"));
    QGuiApplication::setApplicationVersion(BuildInfo::version());
    QGuiApplication::setDesktopFileName(QStringLiteral("tavrick"));
    QQuickStyle::setStyle(QStringLiteral("Fusion"));

    TavrickApp tavrick;
    // A failed start exits with status 1 without entering the event loop.
    if (!tavrick.start())
        return 1;
    return QGuiApplication::exec();
}
