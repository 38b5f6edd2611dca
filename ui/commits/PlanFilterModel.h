#pragma once

#include "PlanListModel.h"

#include <QPointer>
#include <QSortFilterProxyModel>
#include <QtQml/qqmlregistration.h>

// The plan rows whose subject, author or hash match what the user typed in the list's filter
// field. It only hides rows: the plan model stays the one copy, in its own order. Rows are the
// list's rows whether or not a filter is set, so the list's keys can go through it either way;
// with nothing typed it answers from the plan and leaves it alone, since keeping a mapping
// of a hundred thousand rows up to date would cost the window frames for nothing.
class PlanFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PlanListModel* plan READ plan WRITE setPlan NOTIFY planChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // Something is typed, so some rows may be hidden.
    Q_PROPERTY(bool active READ active NOTIFY textChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit PlanFilterModel(QObject* parent = nullptr);

    PlanListModel* plan() const { return m_plan; }
    void setPlan(PlanListModel* plan);
    const QString& text() const { return m_text; }
    void setText(const QString& text);
    bool active() const { return !m_terms.isEmpty(); }
    int count() const;

    Q_INVOKABLE QString idAt(int row) const;
    Q_INVOKABLE int rowOf(const QString& commitId) const;

    // Every word of the filter is found, ignoring case, in the subject (as shown, or the
    // commit's own), the author, or at the start of the hash.
    static bool matches(const QStringList& terms, const QString& subject,
                        const QString& originalSubject, const QString& author, const QString& hash);

signals:
    void planChanged();
    void textChanged();
    void countChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    void follow();

    QPointer<PlanListModel> m_plan;
    QList<QMetaObject::Connection> m_planConnections;
    QString m_text;
    QStringList m_terms;
};
