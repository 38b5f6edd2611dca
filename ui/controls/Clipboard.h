#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The system clipboard for the views' copy buttons: plain text only, replacing what was there.
class Clipboard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE void setText(const QString& text) const;
};
