#pragma once

#include "RebaseSession.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// What the conflict sheet shows of a rebase stopped on a conflict, and the per-file actions.
class ConflictSheetLogic : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RebaseSession* session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(Status status READ status NOTIFY stateChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY stateChanged)
    Q_PROPERTY(QString filesHeader READ filesHeader NOTIFY stateChanged)
    Q_PROPERTY(QString remainingHeader READ remainingHeader NOTIFY stateChanged)
    // A step already running refuses another one, so every way on waits for it.
    Q_PROPERTY(bool canAct READ canAct NOTIFY stateChanged)
    Q_PROPERTY(bool canContinue READ canContinue NOTIFY stateChanged)
    Q_PROPERTY(QString continueHelp READ continueHelp NOTIFY stateChanged)
    // Why the last Open failed; empty after one that worked, and once the files change.
    Q_PROPERTY(QString openError READ openError NOTIFY openErrorChanged)
    // What the last Open or Reveal did, in words.
    Q_PROPERTY(QString notice READ notice NOTIFY openErrorChanged)

public:
    enum Status { Working, Unresolved, Ready };
    Q_ENUM(Status)

    struct State {
        Status status = Ready;
        QString statusText;
        QString filesHeader;
        QString remainingHeader;
        bool canAct = true;
        bool canContinue = true;
        QString continueHelp;

        bool operator==(const State&) const = default;
    };

    explicit ConflictSheetLogic(QObject* parent = nullptr);

    RebaseSession* session() const { return m_session; }
    void setSession(RebaseSession* session);
    Status status() const { return m_state.status; }
    const QString& statusText() const { return m_state.statusText; }
    const QString& filesHeader() const { return m_state.filesHeader; }
    const QString& remainingHeader() const { return m_state.remainingHeader; }
    bool canAct() const { return m_state.canAct; }
    bool canContinue() const { return m_state.canContinue; }
    const QString& continueHelp() const { return m_state.continueHelp; }
    const QString& openError() const { return m_openError; }
    const QString& notice() const { return m_notice; }

    static State stateFor(const QStringList& conflictedFiles, bool applying, int remainingCount);

    // `path` is relative to the top level; both do nothing for a session without a repository.
    Q_INVOKABLE void openFile(const QString& path);
    Q_INVOKABLE void revealFile(const QString& path);

signals:
    void sessionChanged();
    void stateChanged();
    void openErrorChanged();

private:
    void refresh();
    QString absolutePath(const QString& path) const;
    void setMessages(const QString& error, const QString& notice);

    QPointer<RebaseSession> m_session;
    State m_state;
    QString m_openError;
    QString m_notice;
};
