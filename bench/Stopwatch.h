#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <functional>

// A clock QML can start. QML bindings hear a C++ signal before any C++ slot does, so a
// clock that must start before a view reacts to a change has to be started from QML.
class Stopwatch : public QObject {
    Q_OBJECT

public:
    std::function<void()> onStart; // runs at each start, e.g. to check what the views see then

    Q_INVOKABLE void start() {
        m_timer.start();
        if (onStart)
            onStart();
    }
    double elapsedMs() const { return static_cast<double>(m_timer.nsecsElapsed()) / 1e6; }

private:
    QElapsedTimer m_timer;
};
