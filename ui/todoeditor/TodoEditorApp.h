#pragma once

#include "TodoEditor.h"

#include <QObject>
#include <QQmlApplicationEngine>

class QWindow;

// Tavrick as git's sequence editor: one window over git's todo file and nothing else (no
// workspace, no tabs). The process's exit status is git's answer: 0 starts the rebase.
class TodoEditorApp : public QObject {
    Q_OBJECT

public:
    explicit TodoEditorApp(QObject* parent = nullptr);
    // Reads the file and shows the window; false (with a message on standard error) when
    // the file cannot be read or the window not be made.
    bool start(const QString& todoFile);
    QWindow* window() const;
    // After the event loop: 0 when the todo was written and the rebase may go on.
    int exitCode() const { return m_editor.started() ? 0 : 1; }

private:
    TodoEditor m_editor;
    QQmlApplicationEngine m_engine;
};
