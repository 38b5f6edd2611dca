/*
 * Filters a plan's commits by free-text search terms, and keeps a count signal in step with every
 * row change. setText splits the text into terms and refilters only when the terms differ.
 * filterAcceptsRow then keeps a row only if every term is found in its subject, original subject
 * or author, or is a prefix of its hash. idAt and rowOf translate between filtered rows and commit
 * ids.
 */
#include "PlanFilterModel.h"

#include "PlanListModel.h"

#include <algorithm>

PlanFilterModel::PlanFilterModel(QObject* parent)
    : QSortFilterProxyModel(parent) {
    // countChanged fires on inserts, removals, resets and layout changes, since each of these can
    // change the filtered row count.
    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(this, signal, this, &PlanFilterModel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &PlanFilterModel::countChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this, &PlanFilterModel::countChanged);
}

PlanListModel* PlanFilterModel::plan() const {
    // Any source that is not a PlanListModel reads back as null.
    return qobject_cast<PlanListModel*>(sourceModel());
}

void PlanFilterModel::setPlan(PlanListModel* plan) {
    if (plan == this->plan())
        return;
    setSourceModel(plan);
    emit planChanged();
}

void PlanFilterModel::setText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    // Runs of whitespace collapse, so "fix  bug " and "fix bug" produce the same terms, and no
    // refilter happens even though textChanged still fires.
    const QStringList terms = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (terms != m_terms) {
        m_terms = terms;
        invalidateFilter();
    }
    emit textChanged();
}

QString PlanFilterModel::idAt(int row) const {
    // A row outside the filtered range yields an invalid index and so an empty string.
    return index(row, 0).data(PlanListModel::CommitIdRole).toString();
}

int PlanFilterModel::rowOf(const QString& commitId) const {
    const PlanListModel* source = plan();
    if (!source)
        return -1;
    // This gives -1 when the id is not in the plan or its row is filtered out, because both cases
    // map to an invalid index.
    return mapFromSource(source->index(source->indexOf(commitId))).row();
}

bool PlanFilterModel::matches(const QStringList& terms, const QString& subject,
                              const QString& originalSubject, const QString& author,
                              const QString& hash) {
    // Empty terms accept everything. Each term may match a different field, but the hash only
    // matches as a prefix.
    return std::all_of(terms.cbegin(), terms.cend(), [&](const QString& term) {
        return subject.contains(term, Qt::CaseInsensitive) ||
               originalSubject.contains(term, Qt::CaseInsensitive) ||
               author.contains(term, Qt::CaseInsensitive) ||
               hash.startsWith(term, Qt::CaseInsensitive);
    });
}

bool PlanFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    if (m_terms.isEmpty())
        return true;
    const QModelIndex row = sourceModel()->index(sourceRow, 0, sourceParent);
    const auto text = [&row](int role) { return row.data(role).toString(); };
    return matches(m_terms, text(PlanListModel::SubjectRole),
                   text(PlanListModel::OriginalSubjectRole), text(PlanListModel::AuthorRole),
                   text(PlanListModel::CommitIdRole));
}
