#pragma once

#include "InPlaceListModel.h"
#include "PlanItem.h"

#include <QHash>
#include <QMap>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// A plan's rows as the model keeps them, made where the history is read (off the UI thread):
// the rows, their ids in order, and the row of each id.
struct PlanRows {
    QList<PlanItem> items;
    QStringList ids;
    QHash<QString, int> rowOf;

    PlanRows(QList<PlanItem> rows = {});
};

// Plan rows for the views. The model is the only copy of the rows: the drag in a list and
// the session's own moves both go through moveRows. A plan read anew replaces the rows in
// place, so a list keeps the rows it shows wherever the plan did not change.
class PlanListModel : public InPlaceListModel {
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

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override { return roles(); }
    static QHash<int, QByteArray> roles();
    bool moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                  const QModelIndex& destinationParent, int destinationChild) override;

    // For the drag in QML: move one row so that it ends up at `to`.
    Q_INVOKABLE bool moveRow(int from, int to);
    Q_INVOKABLE int indexOf(const QString& commitId) const;
    Q_INVOKABLE QVariantMap get(int row) const;

    int count() const { return rowCount(); }
    const QList<PlanItem>& items() const { return m_items; }
    QStringList ids() const;
    // Counts every change of the rows (not of hunk counts), so a copy can tell it is current.
    quint64 revision() const { return m_revision; }
    // A plan read anew, with the other branches on its commits (by hash).
    void setItems(PlanRows rows, QMap<QString, QStringList> branches = {});
    void setItem(int row, const PlanItem& item);
    // Moves the rows at `offsets` (kept in their order) before the row now at `destination`.
    void moveItems(QList<int> offsets, int destination);
    void setHunkCounts(const QHash<QString, int>& counts);
    const QHash<QString, int>& hunkCounts() const { return m_hunkCounts; }
    // While false (a rebase is running) the rows cannot be moved.
    void setMovable(bool movable) { m_movable = movable; }
    // Kept as the rows change, so an edit of a long plan need not look at every row.
    // The rows are in another order than setItems gave them.
    bool isReordered() const { return m_displaced > 0; }
    // Rows whose verb is not pick.
    int nonPickCount() const { return m_nonPicks; }

signals:
    void countChanged();
    // setItems changed the rows: rows may now hold other commits.
    void rowsReplaced();

private:
    void reindex(int first, int last);
    // Rows in [first, last] that are not where setItems put them.
    int displacedIn(int first, int last) const;

    QList<PlanItem> m_items;
    QHash<QString, int> m_rowOf;
    QHash<QString, int> m_hunkCounts;
    QMap<QString, QStringList> m_branches;
    QList<int> m_loadedRow; // for each row, the row setItems gave it
    int m_displaced = 0;
    int m_nonPicks = 0;
    quint64 m_revision = 0;
    bool m_movable = true;
};
