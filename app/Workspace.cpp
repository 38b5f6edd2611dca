#include "Workspace.h"

#include "RecentRepos.h"
#include "RepositoryLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {
// "." and ".." and trailing separators go; symbolic links stay as the user named them.
QString standardised(const QString& path) {
    return QDir::cleanPath(QDir(path).absolutePath());
}
} // namespace

int SessionListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant SessionListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    RebaseSession* session = m_sessions[index.row()];
    switch (role) {
    case SessionRole:
        return QVariant::fromValue(session);
    case SessionIdRole:
        return session->id();
    case Qt::DisplayRole:
    case RepoNameRole:
        return session->repoName();
    case RepoPathRole:
        return session->repoPath();
    default:
        return {};
    }
}

QHash<int, QByteArray> SessionListModel::roleNames() const {
    return {{SessionRole, "session"},
            {SessionIdRole, "sessionId"},
            {RepoNameRole, "repoName"},
            {RepoPathRole, "repoPath"}};
}

void SessionListModel::append(RebaseSession* session) {
    beginInsertRows({}, count(), count());
    m_sessions.append(session);
    endInsertRows();
    connect(session, &RebaseSession::repoPathChanged, this, [this, session] {
        const int row = static_cast<int>(m_sessions.indexOf(session));
        if (row >= 0)
            emit dataChanged(index(row), index(row), {RepoNameRole, RepoPathRole});
    });
    emit countChanged();
}

void SessionListModel::removeAt(int row) {
    beginRemoveRows({}, row, row);
    m_sessions.takeAt(row)->deleteLater();
    endRemoveRows();
    emit countChanged();
}

Workspace::Workspace(QObject* parent)
    : QObject(parent)
    , m_sessions(this) {
    restoreFromDefaults();
}

void Workspace::restoreFromDefaults() {
    const QVariant stored = QSettings().value(QLatin1String(storageKey));
    if (!stored.isValid())
        return;
    const QStringList paths = stored.toStringList();
    for (const QString& path : paths) {
        if (QFileInfo(path).isDir())
            addSession(path);
    }
    setActiveSessionID(sessions().isEmpty() ? QString() : sessions().last()->id());
    if (sessions().size() != paths.size())
        persist();
}

void Workspace::persist() const {
    QStringList paths;
    for (const RebaseSession* session : sessions()) {
        if (!session->repoPath().isEmpty())
            paths.append(session->repoPath());
    }
    QSettings().setValue(QLatin1String(storageKey), paths);
}

RebaseSession* Workspace::find(const QString& id) const {
    for (RebaseSession* session : sessions()) {
        if (session->id() == id)
            return session;
    }
    return nullptr;
}

RebaseSession* Workspace::addSession(const QString& path) {
    auto* session = new RebaseSession(this);
    session->load(path);
    m_sessions.append(session);
    return session;
}

void Workspace::setActiveSessionID(const QString& id) {
    if (m_activeSessionID == id)
        return;
    m_activeSessionID = id;
    emit activeSessionIDChanged();
}

RebaseSession* Workspace::activeSession() const {
    return m_activeSessionID.isEmpty() ? nullptr : find(m_activeSessionID);
}

void Workspace::openPicker() {
    emit folderPickerRequested();
}

void Workspace::openRepo(const QUrl& url) {
    if (url.isLocalFile())
        openRepo(url.toLocalFile());
}

void Workspace::openRepo(const QString& path) {
    // A folder inside a repository opens the repository; one outside any still gets its tab,
    // where the load error says what is wrong.
    const RepositoryLocation::TopLevel top = RepositoryLocation::topLevel(standardised(path));
    const QString folder = standardised(top.path.isEmpty() ? path : top.path);
    if (!top.path.isEmpty())
        RecentRepos::shared().add(folder);
    for (const RebaseSession* session : sessions()) {
        if (!session->repoPath().isEmpty() && standardised(session->repoPath()) == folder) {
            setActiveSessionID(session->id());
            return;
        }
    }
    setActiveSessionID(addSession(folder)->id());
    persist();
}

void Workspace::requestClose(const QString& id) {
    RebaseSession* session = find(id);
    if (!session)
        return;
    if (session->hasChanges())
        setPendingClose(session);
    else
        close(id);
}

void Workspace::confirmPendingClose() {
    if (m_pendingClose)
        close(m_pendingClose->id());
    setPendingClose(nullptr);
}

void Workspace::cancelPendingClose() {
    setPendingClose(nullptr);
}

void Workspace::close(const QString& id) {
    RebaseSession* session = find(id);
    if (!session)
        return;
    const int index = static_cast<int>(sessions().indexOf(session));
    if (m_pendingClose == session)
        setPendingClose(nullptr);
    const bool wasActive = m_activeSessionID == id;
    m_sessions.removeAt(index);
    if (wasActive) {
        if (index < sessions().size())
            setActiveSessionID(sessions()[index]->id());
        else
            setActiveSessionID(sessions().isEmpty() ? QString() : sessions().last()->id());
    }
    persist();
}

void Workspace::setPendingClose(RebaseSession* session) {
    if (m_pendingClose == session)
        return;
    m_pendingClose = session;
    emit pendingCloseChanged();
}
