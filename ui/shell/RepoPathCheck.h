#pragma once

#include "LatestRequest.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Whether a typed path leads into a repository, asked of git on a worker so the Open sheet
// keeps drawing however long git takes. Only the newest check answers.
class RepoPathCheck : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool checking READ checking NOTIFY checkingChanged)

public:
    explicit RepoPathCheck(QObject* parent = nullptr);

    bool checking() const { return m_checking; }
    // Answers with `checked`: the folder meant, and why it cannot be opened (empty when it can).
    Q_INVOKABLE void check(const QString& typed);
    // An answer still to come is not given.
    Q_INVOKABLE void cancel();

signals:
    void checkingChanged();
    void checked(const QString& folder, const QString& problem);

private:
    void setChecking(bool checking);

    bool m_checking = false;
    LatestRequest<QString> m_request{this};
};
