/*
 * Keeps the recently opened repositories as a list model over paths stored in QSettings, capped at
 * limit entries. One instance is created on first use and never deleted, and QML gets that same
 * object. add and clear write through SettingsWrites and update the model at once. refresh first
 * waits for pending writes and then reads the store again.
 */
#include "RecentRepos.h"

#include "SettingsWrites.h"

#include <QFileInfo>
#include <QJSEngine>
#include <QSettings>

RecentRepos::RecentRepos() {
    refresh();
}

RecentRepos& RecentRepos::shared() {
    // Never destroyed, like the preferences: QML may still reach it during shutdown.
    static RecentRepos* const instance = new RecentRepos();
    return *instance;
}

RecentRepos* RecentRepos::create(QQmlEngine*, QJSEngine*) {
    RecentRepos* instance = &shared();
    // C++ ownership keeps the QML engine from deleting the shared instance.
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

int RecentRepos::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant RecentRepos::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QString& path = m_paths[index.row()];
    switch (role) {
    case PathRole:
        return path;
    case Qt::DisplayRole:
    case NameRole:
        // The display and name roles both give the last path component.
        return QFileInfo(path).fileName();
    case ExistsRole:
        return QFileInfo(path).isDir();
    default:
        return {};
    }
}

QHash<int, QByteArray> RecentRepos::roleNames() const {
    return {{PathRole, "path"}, {NameRole, "name"}, {ExistsRole, "exists"}};
}

void RecentRepos::add(const QString& path) {
    // The list shown is the one saved, or being saved.
    QStringList paths = m_paths;
    paths.removeAll(path);
    paths.prepend(path);
    // Example: with 10 stored and a new path, the oldest, now eleventh, is dropped.
    while (paths.size() > limit)
        paths.removeLast();
    SettingsWrites::setValue(QLatin1String(storageKey), paths);
    setPaths(paths);
}

void RecentRepos::refresh() {
    // Waiting first means a write still pending is not read back as the old list.
    SettingsWrites::wait();
    QStringList paths = QSettings().value(QLatin1String(storageKey)).toStringList();
    paths = paths.mid(0, limit);
    if (paths == m_paths) {
        // Same list; a folder may still have appeared or gone.
        if (!m_paths.isEmpty())
            emit dataChanged(index(0), index(count() - 1), {ExistsRole});
        return;
    }
    setPaths(paths);
}

void RecentRepos::clear() {
    SettingsWrites::remove(QLatin1String(storageKey));
    setPaths({});
}

void RecentRepos::setPaths(const QStringList& paths) {
    // The whole model resets on every change; count is signalled only when the size differs.
    const bool countChanges = paths.size() != m_paths.size();
    beginResetModel();
    m_paths = paths;
    endResetModel();
    if (countChanges)
        emit countChanged();
}
