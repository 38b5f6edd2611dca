#pragma once

#include "InPlaceListModel.h"
#include "LatestRequest.h"
#include "PlanListModel.h"

#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// The list's rows: the plan's rows whose subject, author or hash match what the user typed in
// the filter field, in the plan's order, or every row while nothing is typed. It only hides
// rows; the plan model stays the one copy. Unfiltered it passes the plan's changes on as they
// come (a drag moves the rows the list shows). Rows are matched on a worker, the newest words
// only, and the result replaces the rows in place, so a keystroke costs the window what the
// rows in view cost, whatever the plan's length; until it comes the rows shown stay.
class PlanFilterModel : public InPlaceListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PlanListModel* plan READ plan WRITE setPlan NOTIFY planChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // Something is typed, so some rows may be hidden.
    Q_PROPERTY(bool active READ active NOTIFY textChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit PlanFilterModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override { return PlanListModel::roles(); }

    PlanListModel* plan() const { return m_plan; }
    void setPlan(PlanListModel* plan);
    const QString& text() const { return m_text; }
    void setText(const QString& text);
    bool active() const { return !m_terms.isEmpty(); }
    int count() const { return rowCount(); }

    Q_INVOKABLE QString idAt(int row) const;
    Q_INVOKABLE int rowOf(const QString& commitId) const;

    // Every word of the filter is found, ignoring case, in the subject (as shown, or the
    // commit's own), the author, or at the start of the hash.
    static bool matches(const QStringList& terms, const QString& subject,
                        const QString& originalSubject, const QString& author, const QString& hash);
    // The rows of `items` that match, in order; only `candidates` are looked at when given.
    // Gives up (returns nothing) once `cancelled` says so.
    static QList<int> matchingRows(const QList<PlanItem>& items, const QStringList& terms,
                                   const std::optional<QList<int>>& candidates,
                                   const std::function<bool()>& cancelled);

signals:
    void planChanged();
    void textChanged();
    void countChanged();
    // Other rows are shown: a match came in, the filter was emptied, or the plan was read anew.
    void rowsReplaced();

private:
    // The words a match was made for, and the plan's revision it was made on.
    struct Words {
        QStringList terms;
        quint64 revision = 0;
    };
    struct Match {
        QList<int> rows;
        Words words;
    };

    int planRow(int row) const { return m_mapped ? m_rows[row] : row; }
    void follow(PlanListModel* plan);
    void match();
    void take(const Match& match);
    // Shows the plan rows `rows` (mapped), or the whole plan.
    void show(QList<int> rows, bool mapped);
    void planStructureChanged();

    QPointer<PlanListModel> m_plan;
    QList<QMetaObject::Connection> m_planConnections;
    QString m_text;
    QStringList m_terms;
    bool m_mapped = false;
    QList<int> m_rows;            // the plan rows shown while mapped, in order
    std::optional<Words> m_shown; // what m_rows match, to narrow the next words to them
    LatestRequest<Match> m_request{this};
    std::shared_ptr<std::atomic<quint64>> m_latest = std::make_shared<std::atomic<quint64>>(0);
    // Kept across a layout change of the plan while every row is shown.
    QList<QPersistentModelIndex> m_layoutSources;
};
