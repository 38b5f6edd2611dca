/*
 * Boots the QML interface with the workspace as the root's initial property, and reports success
 * only if Main.qml produced a root object.
 */
#include "TavrickApp.h"

#include <QQmlContext>

TavrickApp::TavrickApp(QObject* parent)
    : QObject(parent) {}

bool TavrickApp::start() {
    m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    m_engine.setInitialProperties(
        {{QStringLiteral("workspace"), QVariant::fromValue(&m_workspace)}});
    m_engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Tavrick/Ui/qml/Main.qml")));
    return !m_engine.rootObjects().isEmpty();
}
