/*
 * Keeps the open repository tabs, which one is active, and the list of their paths that the next
 * start reopens, saved through SettingsWrites. Opening a folder asks git for its top level on the
 * reader pool, and answers are taken in the order they were asked, so the last folder asked ends
 * up in front. A folder whose repository already has a tab activates that tab instead of adding
 * one. Closing a tab with plan edits, a running rewrite or a stop first sets a pending close the
 * user confirms, and quitting waits until no session is applying.
 */
#include "Workspace.h"

#include "LatestRequest.h"
#include "RecentRepos.h"
#include "SettingsWrites.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {
// "." and ".." and trailing separators go; symbolic links stay as the user named them.
QString standardised(const QString& path) {
    // The path is made absolute against the current directory and then cleaned, so "/a/b/../c/"
    // becomes "/a/c".
    return QDir::cleanPath(QDir(path).absolutePath());
}
} // namespace

int SessionListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant SessionListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // checkIndex has already ensured the row is inside m_sessions.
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
    // The row is looked up at each change because rows shift as other tabs close; between removeAt
    // and the deferred delete the session is no longer listed, and indexOf returns -1.
    connect(session, &RebaseSession::repoPathChanged, this, [this, session] {
        const int row = static_cast<int>(m_sessions.indexOf(session));
        if (row >= 0)
            emit dataChanged(index(row), index(row), {RepoNameRole, RepoPathRole});
    });
    emit countChanged();
}

void SessionListModel::removeAt(int row) {
    beginRemoveRows({}, row, row);
    // deleteLater destroys the session only once control is back in the event loop, after the
    // model has finished removing the row.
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
    SettingsWrites::wait(); // a workspace of before may still be saving its tabs
    const QVariant stored = QSettings().value(QLatin1String(storageKey));
    if (!stored.isValid())
        return;
    const QStringList paths = stored.toStringList();
    // Stored paths that are no longer folders are skipped, so fewer sessions than paths means the
    // stored list is out of date and is written again.
    for (const QString& path : paths) {
        if (QFileInfo(path).isDir())
            addSession(path);
    }
    // The last reopened tab becomes active; with none reopened, the id is empty and there is no
    // active session.
    setActiveSessionID(sessions().isEmpty() ? QString() : sessions().last()->id());
    if (sessions().size() != paths.size())
        persist();
}

void Workspace::persist() const {
    QStringList paths;
    for (const RebaseSession* session : sessions()) {
        // A session without a path has nothing to reopen, so it is left out of the stored list.
        if (!session->repoPath().isEmpty())
            paths.append(session->repoPath());
    }
    SettingsWrites::setValue(QLatin1String(storageKey), paths);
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
    const QString folder = standardised(path);
    auto* answer = new QFutureWatcher<RepositoryLocation::TopLevel>(this);
    connect(answer, &QFutureWatcherBase::finished, this, &Workspace::takeAnswers);
    // openingChanged is emitted only when the queue goes from empty to one entry, and again in
    // takeAnswers when it empties.
    m_opening.append({folder, answer});
    if (m_opening.size() == 1)
        emit openingChanged();
    // git can be slow to answer on a busy machine; the window keeps drawing meanwhile.
    answer->setFuture(
        QtConcurrent::run(readerPool(), [folder] { return RepositoryLocation::topLevel(folder); }));
}

void Workspace::takeAnswers() {
    // A later folder that git answered first waits, so the last one asked ends up in front.
    bool took = false;
    // Only finished answers at the head are taken. Asking for A then B, with B answered first: A
    // is still pending, so nothing opens; when A arrives, A opens and then B, leaving B active.
    while (!m_opening.isEmpty() && m_opening.first().answer->isFinished()) {
        const Locating located = m_opening.takeFirst();
        located.answer->disconnect(this);
        located.answer->deleteLater();
        // deleteLater is deferred, so the watcher's result can still be read here.
        openLocated(located.folder, located.answer->result());
        took = true;
    }
    if (took && m_opening.isEmpty())
        emit openingChanged();
}

void Workspace::openLocated(const QString& asked, const RepositoryLocation::TopLevel& top) {
    // A folder inside a repository opens the repository; one outside any still gets its tab,
    // where the load error says what is wrong.
    const QString folder = top.path.isEmpty() ? asked : standardised(top.path);
    if (!top.path.isEmpty())
        RecentRepos::shared().add(folder);
    // One repository is one tab, however it was reached: through a symbolic link, a
    // subfolder, or another spelling of the path. A work tree is known by its top level,
    // which the session's own identity holds once it has loaded.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    for (const RebaseSession* session : sessions()) {
        if (session->repoPath().isEmpty())
            continue;
        // A tab matches by cleaned path, by the canonical path behind symbolic links, or by the
        // top level its loaded identity holds; canonical is empty for a folder that does not
        // exist, and then only the cleaned path can match.
        const bool same = standardised(session->repoPath()) == folder ||
                          (!canonical.isEmpty() &&
                           (QFileInfo(session->repoPath()).canonicalFilePath() == canonical ||
                            (session->identity() && session->identity()->topLevel == canonical)));
        if (same) {
            setActiveSessionID(session->id());
            return;
        }
    }
    // Only a new tab changes the stored list, so persisting is needed here and not when an
    // existing tab is activated.
    setActiveSessionID(addSession(folder)->id());
    persist();
}

void Workspace::requestClose(const QString& id) {
    RebaseSession* session = find(id);
    if (!session)
        return;
    // Plan edits would be lost, a running rewrite orphaned, a stop left for later: ask.
    if (session->hasChanges() || session->isApplying() || session->stop()->isStopped())
        setPendingClose(session);
    else
        close(id);
}

void Workspace::confirmPendingClose() {
    RebaseSession* session = m_pendingClose;
    setPendingClose(nullptr);
    if (!session)
        return;
    // The id, not the pointer, is captured for later, so close finds nothing and returns if the
    // tab was closed by other means in the meantime.
    if (!session->isApplying()) {
        close(session->id());
        return;
    }
    // The rewrite runs to its end; the tab goes once git is done.
    const QString id = session->id();
    connect(
        session, &RebaseSession::operationFinished, this, [this, id] { close(id); },
        Qt::SingleShotConnection);
}

bool Workspace::isOpen(const RebaseSession* session) const {
    return std::find(sessions().cbegin(), sessions().cend(), session) != sessions().cend();
}

bool Workspace::isApplying() const {
    return std::any_of(sessions().cbegin(), sessions().cend(),
                       [](const RebaseSession* session) { return session->isApplying(); });
}

void Workspace::quitWhenIdle() {
    if (!isApplying()) {
        emit readyToQuit();
        return;
    }
    // UniqueConnection keeps repeated quit requests from stacking handlers; quitIfIdle checks
    // every session, so readyToQuit waits for the last rewrite to end.
    for (RebaseSession* session : sessions())
        connect(session, &RebaseSession::operationFinished, this, &Workspace::quitIfIdle,
                Qt::UniqueConnection);
}

void Workspace::quitIfIdle() {
    if (!isApplying())
        emit readyToQuit();
}

void Workspace::cancelPendingClose() {
    setPendingClose(nullptr);
}

void Workspace::close(const QString& id) {
    RebaseSession* session = find(id);
    if (!session)
        return;
    // The index is taken before removal so that the tab now at that position, the one after it,
    // becomes active: closing active B among [A, B, C] activates C, and closing C then activates
    // B.
    const int index = static_cast<int>(sessions().indexOf(session));
    // The pending close must not keep pointing at a session that is about to be deleted.
    if (m_pendingClose == session)
        setPendingClose(nullptr);
    const bool wasActive = m_activeSessionID == id;
    session->parkStop();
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
