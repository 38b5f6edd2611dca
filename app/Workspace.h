#pragma once

#include "RebaseSession.h"
#include "RepositoryLocation.h"

#include <QAbstractListModel>
#include <QFutureWatcher>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// The open repositories in tab order, for the tab strip.
class SessionListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the workspace")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { SessionRole = Qt::UserRole + 1, SessionIdRole, RepoNameRole, RepoPathRole };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(m_sessions.size()); }
    const QList<RebaseSession*>& sessions() const { return m_sessions; }
    void append(RebaseSession* session);
    void removeAt(int row);

signals:
    void countChanged();

private:
    QList<RebaseSession*> m_sessions;
};

// Every open repository, which one is shown, and the list remembered across launches.
class Workspace : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application creates the workspace")
    Q_PROPERTY(SessionListModel* sessions READ sessionModel CONSTANT)
    Q_PROPERTY(QString activeSessionID READ activeSessionID WRITE setActiveSessionID NOTIFY
                   activeSessionIDChanged)
    Q_PROPERTY(RebaseSession* activeSession READ activeSession NOTIFY activeSessionIDChanged)
    Q_PROPERTY(RebaseSession* pendingClose READ pendingClose NOTIFY pendingCloseChanged)
    // Some folder asked for is still being located; its tab appears when git answers.
    Q_PROPERTY(bool opening READ opening NOTIFY openingChanged)

public:
    static constexpr auto storageKey = "TavrickOpenRepos.v1";

    // Restores the remembered repositories at once.
    explicit Workspace(QObject* parent = nullptr);

    SessionListModel* sessionModel() { return &m_sessions; }
    const QList<RebaseSession*>& sessions() const { return m_sessions.sessions(); }
    const QString& activeSessionID() const { return m_activeSessionID; }
    void setActiveSessionID(const QString& id);
    RebaseSession* activeSession() const;
    RebaseSession* pendingClose() const { return m_pendingClose; }
    bool opening() const { return !m_opening.isEmpty(); }

    // Asks the window for a folder; it answers with openRepo.
    Q_INVOKABLE void openPicker();
    // Finds the repository that holds the folder on a worker, then opens its tab or brings
    // its existing tab forward. Folders are taken in the order asked, whenever git answers.
    Q_INVOKABLE void openRepo(const QUrl& url);
    void openRepo(const QString& path);
    // Asks first when the tab has plan edits, is rewriting its branch, or is stopped on a
    // conflict.
    Q_INVOKABLE void requestClose(const QString& id);
    Q_INVOKABLE void confirmPendingClose();
    Q_INVOKABLE void cancelPendingClose();
    Q_INVOKABLE void close(const QString& id);
    // The session is one of the open tabs (a closed one is about to be deleted).
    Q_INVOKABLE bool isOpen(const RebaseSession* session) const;
    // Some tab is rewriting its branch right now.
    Q_INVOKABLE bool isApplying() const;
    // readyToQuit once no tab is rewriting its branch (at once when none is).
    Q_INVOKABLE void quitWhenIdle();

signals:
    void activeSessionIDChanged();
    void pendingCloseChanged();
    void openingChanged();
    void folderPickerRequested();
    void readyToQuit();

private:
    // A folder asked for, and git's answer about where its repository starts.
    struct Locating {
        QString folder;
        QFutureWatcher<RepositoryLocation::TopLevel>* answer;
    };

    void takeAnswers();
    void openLocated(const QString& folder, const RepositoryLocation::TopLevel& top);
    void quitIfIdle();
    void restoreFromDefaults();
    void persist() const;
    RebaseSession* find(const QString& id) const;
    RebaseSession* addSession(const QString& path);
    void setPendingClose(RebaseSession* session);

    SessionListModel m_sessions;
    QString m_activeSessionID;
    RebaseSession* m_pendingClose = nullptr;
    QList<Locating> m_opening; // in the order asked
};
