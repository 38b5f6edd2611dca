#pragma once

#include "Measures.h"

#include <QList>
#include <QString>

class QObject;
class QQmlEngine;
class QQuickWindow;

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

} // namespace Bench
