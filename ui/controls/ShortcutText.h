#pragma once

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// A menu's shortcut as the platform writes it ("Ctrl+O", or "⌘O" on macOS), for the menus
// to show beside their entries. Takes what an Action's `shortcut` holds: a StandardKey or a
// key sequence text; anything else gives "".
class ShortcutText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QString of(const QVariant& shortcut) const;
};
