#pragma once

#include "RebaseSession.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The reword sheet's state while it is shown: the commit's message as git has it, the text
// being edited, and whether saving would change anything.
class RewordSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RebaseSession* session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(QString planItemID READ planItemID NOTIFY itemChanged)
    // False when the id is not in the plan: no hash line, an empty editor, no Save.
    Q_PROPERTY(bool hasItem READ hasItem NOTIFY itemChanged)
    Q_PROPERTY(QString shortHash READ shortHash NOTIFY itemChanged)
    Q_PROPERTY(QString subject READ subject NOTIFY itemChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString originalMessage READ originalMessage NOTIFY originalMessageChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    Q_PROPERTY(bool hasRealChange READ hasRealChange NOTIFY hasRealChangeChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY canSaveChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusChanged)

public:
    enum Status { Empty, Changed, Unchanged };
    Q_ENUM(Status)

    explicit RewordSheetModel(QObject* parent = nullptr);

    RebaseSession* session() const { return m_session; }
    void setSession(RebaseSession* session);
    const QString& planItemID() const { return m_planItemID; }
    bool hasItem() const { return m_hasItem; }
    const QString& shortHash() const { return m_shortHash; }
    const QString& subject() const { return m_subject; }
    const QString& text() const { return m_text; }
    void setText(const QString& text);
    const QString& originalMessage() const { return m_originalMessage; }
    bool loaded() const { return m_loaded; }
    bool hasRealChange() const { return m_hasRealChange; }
    bool canSave() const { return m_loaded && m_hasRealChange; }
    Status status() const { return m_status; }
    QString statusText() const { return statusText(m_status); }

    static Status statusFor(const QString& text, const QString& originalMessage);
    static QString statusText(Status status);

    // Starts afresh for the plan row `id`: reads its full message from git (the one-line
    // subject when git cannot give it) and offers the row's new message when it has one.
    Q_INVOKABLE void load(const QString& id);
    // Hands the texts, untrimmed, to the session, which stores them and closes the sheet.
    Q_INVOKABLE void save();
    Q_INVOKABLE void cancel();

signals:
    void sessionChanged();
    void itemChanged();
    void textChanged();
    void originalMessageChanged();
    void loadedChanged();
    void hasRealChangeChanged();
    void canSaveChanged();
    void statusChanged();

private:
    void setItem(const QString& id, const QString& shortHash, const QString& subject, bool exists);
    void setOriginalMessage(const QString& message);
    void setLoaded(bool loaded);
    void refreshDerived();

    QPointer<RebaseSession> m_session;
    QString m_planItemID;
    bool m_hasItem = false;
    QString m_shortHash;
    QString m_subject;
    QString m_text;
    QString m_originalMessage;
    bool m_loaded = false;
    bool m_hasRealChange = false;
    bool m_canSave = false;
    Status m_status = Empty;
};
