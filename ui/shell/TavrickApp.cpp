/*
 * Owns the workspace and the QML engine for the whole run. start passes the workspace to Main.qml
 * as an initial property and loads it. window treats the engine's first root object as the main
 * window, so openAndRaise can only show anything after start has succeeded.
 */
#include "TavrickApp.h"

#include "LatestRequest.h"
#include "TemporaryFolders.h"

#include <QQmlContext>
#include <QWindow>

TavrickApp::TavrickApp(QObject* parent)
    : QObject(parent) {}

bool TavrickApp::start() {
    // What a killed earlier run left in the temporary folder goes, without delaying the window.
    TemporaryFolders::removeStaleInBackground(backgroundPool());
    m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Initial properties must be set before load for the root object to receive them.
    m_engine.setInitialProperties(
        {{QStringLiteral("workspace"), QVariant::fromValue(&m_workspace)}});
    m_engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Tavrick/Ui/shell/Main.qml")));
    // The engine reports a failed load only as an empty list of root objects.
    return !m_engine.rootObjects().isEmpty();
}

void TavrickApp::open(const QStringList& repositories) {
    for (const QString& path : repositories)
        m_workspace.openRepo(path);
}

void TavrickApp::openAndRaise(const QStringList& repositories) {
    open(repositories);
    QWindow* shown = window();
    if (!shown)
        return;
    // A minimised window is restored with showNormal; show on its own would leave it minimised.
    if (shown->windowStates() & Qt::WindowMinimized)
        shown->showNormal();
    else
        shown->show();
    shown->raise();
    shown->requestActivate();
}

QWindow* TavrickApp::window() const {
    const QList<QObject*> roots = m_engine.rootObjects();
    return roots.isEmpty() ? nullptr : qobject_cast<QWindow*>(roots.first());
}
