#pragma once

#include "PlanItem.h"

#include <QAbstractListModel>
#include <QHash>
#include <QMap>
#include <QtQml/qqmlregistration.h>

// Plan rows for the views. The model is the only copy of the rows: the drag in a list and
// the session's own moves both go through moveRows.
class PlanListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Plans belong to a session")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        CommitIdRole = Qt::UserRole + 1,
        ShortHashRole,
        SubjectRole,         // what the row shows: the new message's first line, or the subject
        OriginalSubjectRole, // the commit's own subject
        AuthorRole,
        DateRole,
        AgeRole,
        VerbRole,
        AbsorbedCountRole,
        HunkCountRole, // -1 while unknown
        BucketCountRole,
        NewMessageRole,
        HasEditPlanRole,    // a split is set up, even one with no buckets yet
        BucketSubjectsRole, // the split's commit subjects, in commit order
        BranchesRole,       // the other local branches that point at the row's commit
        RowNumberRole,      // the row's place in the plan, from 1, as forecasts name it
    };
    Q_ENUM(Role)

    explicit PlanListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    bool moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                  const QModelIndex& destinationParent, int destinationChild) override;

    // For the drag in QML: move one row so that it ends up at `to`.
    Q_INVOKABLE bool moveRow(int from, int to);
    Q_INVOKABLE int indexOf(const QString& commitId) const;
    Q_INVOKABLE QVariantMap get(int row) const;

    int count() const { return static_cast<int>(m_items.size()); }
    const QList<PlanItem>& items() const { return m_items; }
    QStringList ids() const;
    void setItems(const QList<PlanItem>& items);
    void setItem(int row, const PlanItem& item);
    // Moves the rows at `offsets` (kept in their order) before the row now at `destination`.
    void moveItems(QList<int> offsets, int destination);
    void setHunkCounts(const QHash<QString, int>& counts);
    // By commit hash; set before the rows they belong to.
    void setBranches(const QMap<QString, QStringList>& branches) { m_branches = branches; }
    const QHash<QString, int>& hunkCounts() const { return m_hunkCounts; }
    // While false (a rebase is running) the rows cannot be moved.
    void setMovable(bool movable) { m_movable = movable; }

signals:
    void countChanged();

private:
    QList<PlanItem> m_items;
    QHash<QString, int> m_hunkCounts;
    QMap<QString, QStringList> m_branches;
    bool m_movable = true;
};
