/*
 * Helpers for the window measures: building the application's main window with an item that turns
 * forever, so a frame is due every refresh, creating QML from text, saving screenshots, opening a
 * repository tab and waiting for it, and timing frames. FrameRecorder connects to the window's
 * frameSwapped and beforeSynchronizing signals once, in its constructor. start() clears the lists
 * and marks the start on both the wall clock and the UI thread's CPU clock. stop() passes both
 * series to longestGap and prints the result. Frames that arrive while not recording are dropped.
 */
#include "BenchWindow.h"

#include "BenchSupport.h"
#include "Workspace.h"

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>

#include <pthread.h>

#include <cstdio>
#include <ctime>

namespace Bench {

namespace {
// The CPU time of the thread whose clock this is, read from any thread (frames may be
// announced on the render thread).
qint64 cpuNs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    // Seconds scaled to nanoseconds in 64 bits; for example 2 s and 500 ns give 2000000500.
    return static_cast<qint64>(now.tv_sec) * 1000000000 + now.tv_nsec;
}
} // namespace

QQuickWindow* windowOf(QObject* object) {
    auto* window = qobject_cast<QQuickWindow*>(object);
    if (!window)
        qFatal("the QML did not make a window");
    return window;
}

QObject* create(QQmlEngine& engine, const QByteArray& qml, const QString& workDir) {
    QQmlComponent component(&engine);
    // The URL only sets the component's base, so relative imports and URLs in the text resolve
    // against workDir; no Bench.qml has to exist there.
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
    // A failed save prints nothing; only a saved file is reported.
    if (window->grabWindow().save(path))
        std::fprintf(stderr, "  saved %s\n", qPrintable(path));
}

RebaseSession* openTab(Workspace& workspace, const QString& repo) {
    workspace.openRepo(repo);
    // Polls opening() between calls to spin(1), so the new tab exists before activeSession() is
    // read.
    while (workspace.opening())
        spin(1);
    return workspace.activeSession();
}

// A default Gap (0 ms, frame -1) is returned for an empty list. Example: start 0 and frames at 16,
// 50 and 66 ms give waits of 16, 34 and 16 ms, so the result is {34, 50, 1}; the strict comparison
// keeps the first of equal waits.
Gap longestGap(qint64 start, const QList<qint64>& frames) {
    Gap gap;
    qint64 previous = start;
    for (qsizetype i = 0; i < frames.size(); ++i) {
        const double ms = static_cast<double>(frames[i] - previous) / 1e6;
        if (ms > gap.ms)
            gap = {ms, static_cast<double>(frames[i] - start) / 1e6, i};
        previous = frames[i];
    }
    return gap;
}

QQuickWindow* mainWindow(QQmlApplicationEngine& engine, Workspace& workspace,
                         const Options& options) {
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Set before load(), so the root object already has workspace when it is created.
    engine.setInitialProperties({{QStringLiteral("workspace"), QVariant::fromValue(&workspace)}});
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Tavrick/Ui/shell/Main.qml")));
    if (engine.rootObjects().isEmpty())
        qFatal("Main.qml did not load");
    QQuickWindow* window = windowOf(engine.rootObjects().first());
    auto* spinner = qobject_cast<QQuickItem*>(
        create(engine,
               "import QtQuick\nRectangle {\n    width: 4; height: 4; color: \"transparent\"\n"
               "    RotationAnimation on rotation {\n"
               "        from: 0; to: 360; duration: 1000; loops: Animation.Infinite\n    }\n}\n",
               options.workDir));
    // Reparenting into the content item puts the spinner in the scene, so its animation forces a
    // new frame every refresh.
    spinner->setParentItem(window->contentItem());
    return window;
}

FrameRecorder::FrameRecorder(QQuickWindow* window) {
    m_clock.start();
    // Takes the clock of the constructing thread, so the recorder must be built on the UI thread
    // for the CPU figures to mean that thread.
    pthread_getcpuclockid(pthread_self(), &m_uiClock);
    // The connection has no context object, so nothing disconnects it when the recorder is
    // destroyed; the recorder must outlive the window's frames.
    QObject::connect(window, &QQuickWindow::frameSwapped, [this] {
        if (!m_recording)
            return;
        m_frames.append(m_clock.nsecsElapsed());
        m_cpu.append(cpuNs(m_uiClock));
        // Each frame is paired with the latest sync time, so the three lists always grow together
        // and share indexes.
        m_syncCpu.append(m_lastSyncCpu);
    });
    // The software loop draws on the UI thread: what comes before the sync is events, bindings
    // and layout, what follows it is drawing.
    QObject::connect(window, &QQuickWindow::beforeSynchronizing,
                     [this] { m_lastSyncCpu = cpuNs(m_uiClock); });
}

void FrameRecorder::start() {
    m_frames.clear();
    m_cpu.clear();
    m_syncCpu.clear();
    m_recording = true;
    m_start = m_clock.nsecsElapsed();
    m_startCpu = cpuNs(m_uiClock);
}

double FrameRecorder::stop(const char* what) {
    m_recording = false;
    const Gap gap = longestGap(m_start, m_frames);
    // The busiest frame is found on CPU times, so its index also points into m_cpu and m_syncCpu.
    const Gap busiest = longestGap(m_startCpu, m_cpu);
    // The busiest frame split at its sync.
    const qsizetype i = busiest.frame;
    const qint64 before = i > 0 ? m_cpu[i - 1] : m_startCpu;
    // Drawing is the CPU time from that frame's sync to its swap. It counts as 0 when there were
    // no frames (i is -1) or when the sync time is not after the previous frame. Example: previous
    // 100 ms, sync 104 ms, swap 110 ms gives 6 ms of drawing.
    const double drawingMs =
        i >= 0 && m_syncCpu[i] > before ? static_cast<double>(m_cpu[i] - m_syncCpu[i]) / 1e6 : 0;
    std::fprintf(stderr,
                 "  %s: longest gap %.0f ms, ending %.0f ms in, %lld frames; most UI-thread CPU "
                 "between two frames %.1f ms (%.1f of it drawing)\n",
                 what, gap.ms, gap.endMs, static_cast<long long>(m_frames.size()), busiest.ms,
                 drawingMs);
    // The wall-clock gap is returned, not the CPU figure.
    return gap.ms;
}

} // namespace Bench
