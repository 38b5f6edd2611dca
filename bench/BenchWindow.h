#pragma once

#include "Measures.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <ctime>

class QObject;
class QQmlApplicationEngine;
class QQmlEngine;
class QQuickWindow;
class RebaseSession;
class Workspace;

// What the window measures share: making QML, saving what a window shows, and frame gaps.
namespace Bench {

QQuickWindow* windowOf(QObject* object);
QObject* create(QQmlEngine& engine, const QByteArray& qml, const QString& workDir);
// Saves the window under `name` in the shot folder, when one was given.
void saveShot(QQuickWindow* window, const Options& options, const QString& name);

struct Gap {
    double ms = 0;
    double endMs = 0;     // when the frame that ended it came, counted from `start`
    qsizetype frame = -1; // that frame's place in the list
};

// Opens `repo` in the workspace and waits for its tab (git finds it on a worker).
RebaseSession* openTab(Workspace& workspace, const QString& repo);

// The longest wait for a frame from `start` on; times in nanoseconds of one clock.
Gap longestGap(qint64 start, const QList<qint64>& frames);

// The application's main window over `workspace`, with something always moving in it, so a
// frame is due every refresh and any stall shows as a gap.
QQuickWindow* mainWindow(QQmlApplicationEngine& engine, Workspace& workspace,
                         const Options& options);

// The frames a window draws while recording, timed on one clock. Beside the gaps it keeps
// the UI thread's own CPU time between frames, which the machine's load stretches far less.
class FrameRecorder {
public:
    explicit FrameRecorder(QQuickWindow* window);
    void start();
    // The longest gap since start(), in ms.
    double stop(const char* what);

private:
    QElapsedTimer m_clock;
    QList<qint64> m_frames;
    QList<qint64> m_cpu;     // the UI thread's CPU time at each frame, in nanoseconds
    QList<qint64> m_syncCpu; // and at the start of that frame's sync
    qint64 m_lastSyncCpu = 0;
    qint64 m_start = 0;
    qint64 m_startCpu = 0;
    clockid_t m_uiClock = CLOCK_THREAD_CPUTIME_ID;
    bool m_recording = false;
};

} // namespace Bench
