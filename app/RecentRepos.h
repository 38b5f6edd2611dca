#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The repositories opened last, most recent first, for File ▸ Open Recent. Kept in the
// settings store so the menu survives a restart; a folder that has gone stays listed (the
// menu shows it disabled) until it falls off the end or the list is cleared.
class RecentRepos : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { PathRole = Qt::UserRole + 1, NameRole, ExistsRole };
    Q_ENUM(Role)

    static constexpr auto storageKey = "Tavrick.recentRepos";
    static constexpr int limit = 10;

    static RecentRepos& shared();
    static RecentRepos* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(m_paths.size()); }
    const QStringList& paths() const { return m_paths; }
    // Puts `path` first (once) and stores the list.
    void add(const QString& path);
    // Reads the store again and looks at which folders still exist (before the menu shows).
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void clear();

signals:
    void countChanged();

private:
    RecentRepos();
    void setPaths(const QStringList& paths);

    QStringList m_paths;
};
