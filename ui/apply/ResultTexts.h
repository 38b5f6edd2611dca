#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The result sheet's words for how an apply ended ("success", "failed", …, as the session
// names the outcome kinds) and for getting the old branch back from the backup ref.
class ResultTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Every kind but "success" reads as a failure: a conflict never reaches the sheet. A
    // success with `differences` (the history held against the plan) is "finished, but …".
    Q_INVOKABLE static bool succeeded(const QString& kind);
    Q_INVOKABLE static QString title(const QString& kind, const QStringList& differences = {});
    Q_INVOKABLE static QString explanation(const QString& kind,
                                           const QStringList& differences = {});
    // Names every row git left out because its changes were already there; "" for none.
    Q_INVOKABLE static QString droppedText(const QStringList& droppedAsEmpty);
    // Rich text; empty without a ref.
    Q_INVOKABLE static QString restoreHintHtml(const QString& backupRef);
};
