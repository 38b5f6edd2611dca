#include "BenchWindow.h"

#include "Workspace.h"

#include <QEventLoop>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>

namespace Bench {

QQuickWindow* windowOf(QObject* object) {
    auto* window = qobject_cast<QQuickWindow*>(object);
    if (!window)
        qFatal("the QML did not make a window");
    return window;
}

QObject* create(QQmlEngine& engine, const QByteArray& qml, const QString& workDir) {
    QQmlComponent component(&engine);
    component.setData(qml, QUrl::fromLocalFile(workDir + QStringLiteral("/Bench.qml")));
    QObject* object = component.create();
    if (!object)
        qFatal("cannot create the bench's QML: %s", qPrintable(component.errorString()));
    return object;
}

void saveShot(QQuickWindow* window, const Options& options, const QString& name) {
    if (options.shotDir.isEmpty())
        return;
    const QString path = options.shotDir + QLatin1Char('/') + name;
    if (window->grabWindow().save(path))
        std::fprintf(stderr, "  saved %s\n", qPrintable(path));
}

void addSpinner(QQmlEngine& engine, QQuickWindow* window, const QString& workDir) {
    auto* spinner = qobject_cast<QQuickItem*>(
        create(engine,
               "import QtQuick\nRectangle {\n    width: 4; height: 4; color: \"transparent\"\n"
               "    RotationAnimation on rotation {\n"
               "        from: 0; to: 360; duration: 1000; loops: Animation.Infinite\n    }\n}\n",
               workDir));
    spinner->setParentItem(window->contentItem());
}

Gap longestGap(qint64 start, const QList<qint64>& frames) {
    Gap gap;
    qint64 previous = start;
    for (const qint64 frame : frames) {
        const double ms = static_cast<double>(frame - previous) / 1e6;
        if (ms > gap.ms)
            gap = {ms, static_cast<double>(frame - start) / 1e6};
        previous = frame;
    }
    return gap;
}

void spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

MainWindowFrames::MainWindowFrames(Workspace& workspace, const QString& workDir) {
    m_engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    m_engine.setInitialProperties({{QStringLiteral("workspace"), QVariant::fromValue(&workspace)}});
    m_engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Tavrick/Ui/qml/Main.qml")));
    if (m_engine.rootObjects().isEmpty())
        qFatal("Main.qml did not load");
    m_window = windowOf(m_engine.rootObjects().first());
    addSpinner(m_engine, m_window, workDir);
    m_clock.start();
    QObject::connect(m_window, &QQuickWindow::frameSwapped, [this] {
        if (m_recording)
            m_frames.append(m_clock.nsecsElapsed());
    });
}

qint64 MainWindowFrames::startRecording() {
    m_frames.clear();
    m_recording = true;
    return m_clock.nsecsElapsed();
}

} // namespace Bench
