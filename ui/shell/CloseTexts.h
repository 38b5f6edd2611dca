#pragma once

#include "Workspace.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// What the window says before a tab closes or the app quits while something would be lost or
// left behind: plan edits, a rewrite that is running, a rebase stopped on a conflict.
class CloseTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static QString closeMessage(RebaseSession* session);
    Q_INVOKABLE static QString closeButton(RebaseSession* session);
    // Empty when quitting loses and leaves nothing.
    Q_INVOKABLE static QString quitMessage(Workspace* workspace);
    Q_INVOKABLE static QString quitButton(Workspace* workspace);

private:
    static QString stopStays();
};
