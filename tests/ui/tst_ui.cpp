/*
 * Harness for the Qt Quick tests: the Setup object's slots run at fixed points, first when the
 * application exists and then when each QML engine exists, to fix the settings names, the style
 * and the appearance, to add the resource import path and to expose the shared fixtures to every
 * test. Its fixtures are reset once all tests end.
 */
#include "Appearance.h"
#include "TestEnvironment.h"
#include "UiFixtures.h"

#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQuickTest>

// Runs one tst_*.qml file (ctest passes it with -input) against the real views.
class Setup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() {
        QGuiApplication::setOrganizationName(QStringLiteral("Tavrick"));
        QGuiApplication::setApplicationName(QStringLiteral("Tavrick"));
        QQuickStyle::setStyle(QStringLiteral("Fusion"));
        Appearance::follow(Preferences::shared());
    }
    void qmlEngineAvailable(QQmlEngine* engine) {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        // Every test file reaches the same fixtures object through the name fixtures.
        engine->rootContext()->setContextProperty(QStringLiteral("fixtures"), &m_fixtures);
    }
    // Runs after the last test, while the fixtures object still exists.
    void cleanupTestCase() { m_fixtures.reset(); }

private:
    TestEnvironment m_environment; // before the application exists
    UiFixtures m_fixtures;
};

QUICK_TEST_MAIN_WITH_SETUP(tavrick_ui, Setup)
#include "tst_ui.moc"
