#include "PlanFilterModel.h"

#include "PlanListModel.h"

#include <algorithm>

PlanFilterModel::PlanFilterModel(QObject* parent)
    : QSortFilterProxyModel(parent) {
    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(this, signal, this, &PlanFilterModel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &PlanFilterModel::countChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this, &PlanFilterModel::countChanged);
}

void PlanFilterModel::setPlan(PlanListModel* plan) {
    if (plan == m_plan)
        return;
    for (const QMetaObject::Connection& connection : std::as_const(m_planConnections))
        disconnect(connection);
    m_plan = plan;
    m_planConnections.clear();
    if (plan) {
        // Unfiltered, the count is the plan's.
        const auto recount = [this] {
            if (!active())
                emit countChanged();
        };
        m_planConnections = {
            connect(plan, &PlanListModel::countChanged, this, recount),
            connect(plan, &QAbstractItemModel::modelReset, this, recount),
        };
    }
    follow();
    emit planChanged();
    emit countChanged();
}

void PlanFilterModel::setText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    const QStringList terms = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (terms != m_terms) {
        // Filtered anew in one reset: invalidating the filter would announce every run of rows
        // that comes or goes, and the list would take each of those apart on its own. Setting
        // the plan as the source, or taking it away, is a reset of its own.
        if (terms.isEmpty() != m_terms.isEmpty()) {
            m_terms = terms;
            follow();
        } else {
            beginResetModel();
            m_terms = terms;
            endResetModel();
        }
    }
    emit textChanged();
}

void PlanFilterModel::follow() {
    QAbstractItemModel* source = active() ? m_plan.data() : nullptr;
    if (source != sourceModel())
        setSourceModel(source);
}

int PlanFilterModel::count() const {
    if (active())
        return rowCount();
    return m_plan ? m_plan->count() : 0;
}

QString PlanFilterModel::idAt(int row) const {
    if (!active())
        return m_plan ? m_plan->index(row).data(PlanListModel::CommitIdRole).toString() : QString();
    return index(row, 0).data(PlanListModel::CommitIdRole).toString();
}

int PlanFilterModel::rowOf(const QString& commitId) const {
    if (!m_plan)
        return -1;
    const int row = m_plan->indexOf(commitId);
    return active() ? mapFromSource(m_plan->index(row)).row() : row;
}

bool PlanFilterModel::matches(const QStringList& terms, const QString& subject,
                              const QString& originalSubject, const QString& author,
                              const QString& hash) {
    return std::all_of(terms.cbegin(), terms.cend(), [&](const QString& term) {
        return subject.contains(term, Qt::CaseInsensitive) ||
               originalSubject.contains(term, Qt::CaseInsensitive) ||
               author.contains(term, Qt::CaseInsensitive) ||
               hash.startsWith(term, Qt::CaseInsensitive);
    });
}

bool PlanFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    if (m_terms.isEmpty() || sourceParent.isValid() || !m_plan)
        return true;
    // Read from the rows themselves: the model's roles would box every field of every row.
    const PlanItem& item = m_plan->items()[sourceRow];
    return matches(m_terms, item.displaySubject(), item.commit.subject, item.commit.author,
                   item.commit.fullHash);
}
