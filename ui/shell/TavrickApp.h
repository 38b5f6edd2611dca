#pragma once

#include "Workspace.h"

#include <QObject>
#include <QQmlApplicationEngine>

class QWindow;

// The application: one workspace for the whole run and the main window showing it.
class TavrickApp : public QObject {
    Q_OBJECT

public:
    explicit TavrickApp(QObject* parent = nullptr);
    // Loads the main window; false when it could not be created.
    bool start();
    // Opens these repositories as tabs after the remembered ones; the last becomes active.
    void open(const QStringList& repositories);
    // A later launch's repositories: opened, and the window brought to the front.
    void openAndRaise(const QStringList& repositories);
    QWindow* window() const;

private:
    Workspace m_workspace;
    QQmlApplicationEngine m_engine;
};
