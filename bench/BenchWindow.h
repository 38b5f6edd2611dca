#pragma once

#include "Measures.h"

#include <QElapsedTimer>
#include <QList>
#include <QQmlApplicationEngine>
#include <QString>

class QObject;
class QQmlEngine;
class QQuickWindow;
class Workspace;

// What the window measures share: making QML, saving what a window shows, and frame gaps.
namespace Bench {

QQuickWindow* windowOf(QObject* object);
QObject* create(QQmlEngine& engine, const QByteArray& qml, const QString& workDir);
// Saves the window under `name` in the shot folder, when one was given.
void saveShot(QQuickWindow* window, const Options& options, const QString& name);
// Something always turning in the window, so a frame is due every refresh and any stall
// shows as a gap.
void addSpinner(QQmlEngine& engine, QQuickWindow* window, const QString& workDir);

struct Gap {
    double ms = 0;
    double endMs = 0; // when the frame that ended it came, counted from `start`
};

// The longest wait for a frame from `start` on; times in nanoseconds of one clock.
Gap longestGap(qint64 start, const QList<qint64>& frames);

// Runs the event loop for `ms`.
void spin(int ms);

// The main window (Main.qml over `workspace`) with a spinner, noting when frames are drawn
// while recording.
class MainWindowFrames {
public:
    MainWindowFrames(Workspace& workspace, const QString& workDir);
    QQuickWindow* window() const { return m_window; }
    // Forgets the frames so far, starts recording, and gives the clock's time now.
    qint64 startRecording();
    void stopRecording() { m_recording = false; }
    const QList<qint64>& frames() const { return m_frames; }
    double msSince(qint64 start) const {
        return static_cast<double>(m_clock.nsecsElapsed() - start) / 1e6;
    }

private:
    QQmlApplicationEngine m_engine;
    QQuickWindow* m_window = nullptr;
    QElapsedTimer m_clock;
    QList<qint64> m_frames;
    bool m_recording = false;
};

} // namespace Bench
