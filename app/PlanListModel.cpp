#include "PlanListModel.h"

#include <algorithm>

PlanListModel::PlanListModel(QObject* parent)
    : QAbstractListModel(parent) {}

int PlanListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant PlanListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const PlanItem& item = m_items[index.row()];
    switch (role) {
    case CommitIdRole:
        return item.commit.fullHash;
    case ShortHashRole:
        return item.commit.shortHash;
    case Qt::DisplayRole:
    case SubjectRole:
        return item.displaySubject();
    case OriginalSubjectRole:
        return item.commit.subject;
    case AuthorRole:
        return item.commit.author;
    case DateRole:
        return item.commit.date;
    case AgeRole:
        return item.commit.relativeAge();
    case VerbRole:
        return verbText(item.verb);
    case AbsorbedCountRole:
        return PlanInspector::absorbedCount(index.row(), m_items);
    case HunkCountRole:
        return m_hunkCounts.value(item.commit.fullHash, -1);
    case BucketCountRole:
        return item.editPlan ? static_cast<int>(item.editPlan->buckets.size()) : 0;
    case NewMessageRole:
        return item.newMessage.value_or(QString());
    case HasEditPlanRole:
        return item.editPlan.has_value();
    case BucketSubjectsRole: {
        QStringList subjects;
        if (item.editPlan) {
            for (const Bucket& bucket : item.editPlan->buckets)
                subjects.append(bucket.subject);
        }
        return subjects;
    }
    case BranchesRole:
        return m_branches.value(item.commit.fullHash);
    case RowNumberRole:
        return index.row() + 1;
    default:
        return {};
    }
}

QHash<int, QByteArray> PlanListModel::roleNames() const {
    return {{CommitIdRole, "commitId"},
            {ShortHashRole, "shortHash"},
            {SubjectRole, "subject"},
            {OriginalSubjectRole, "originalSubject"},
            {AuthorRole, "author"},
            {DateRole, "date"},
            {AgeRole, "age"},
            {VerbRole, "verb"},
            {AbsorbedCountRole, "absorbedCount"},
            {HunkCountRole, "hunkCount"},
            {BucketCountRole, "bucketCount"},
            {NewMessageRole, "newMessage"},
            {HasEditPlanRole, "hasEditPlan"},
            {BucketSubjectsRole, "bucketSubjects"},
            {BranchesRole, "branches"},
            {RowNumberRole, "rowNumber"}};
}

bool PlanListModel::moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                             const QModelIndex& destinationParent, int destinationChild) {
    if (!m_movable || sourceParent.isValid() || destinationParent.isValid() || count <= 0 ||
        sourceRow < 0 || sourceRow + count > this->count() || destinationChild < 0 ||
        destinationChild > this->count() ||
        (destinationChild >= sourceRow && destinationChild <= sourceRow + count))
        return false;
    beginMoveRows({}, sourceRow, sourceRow + count - 1, {}, destinationChild);
    const auto first = m_items.begin() + sourceRow;
    if (destinationChild < sourceRow)
        std::rotate(m_items.begin() + destinationChild, first, first + count);
    else
        std::rotate(first, first + count, m_items.begin() + destinationChild);
    endMoveRows();
    // Which rows fold into which depends on the neighbours; the moved span is numbered anew.
    emit dataChanged(index(0), index(this->count() - 1), {AbsorbedCountRole});
    const int top = std::min(sourceRow, destinationChild);
    const int bottom = std::max(sourceRow + count, destinationChild) - 1;
    emit dataChanged(index(top), index(bottom), {RowNumberRole});
    return true;
}

bool PlanListModel::moveRow(int from, int to) {
    if (from == to)
        return false;
    return moveRows({}, from, 1, {}, to > from ? to + 1 : to);
}

int PlanListModel::indexOf(const QString& commitId) const {
    const auto it = std::find_if(m_items.cbegin(), m_items.cend(), [&](const PlanItem& item) {
        return item.commit.fullHash == commitId;
    });
    return it == m_items.cend() ? -1 : static_cast<int>(it - m_items.cbegin());
}

QVariantMap PlanListModel::get(int row) const {
    QVariantMap map;
    if (row < 0 || row >= count())
        return map;
    const QHash<int, QByteArray> roles = roleNames();
    for (auto it = roles.cbegin(); it != roles.cend(); ++it)
        map.insert(QString::fromLatin1(it.value()), data(index(row), it.key()));
    return map;
}

QStringList PlanListModel::ids() const {
    QStringList ids;
    ids.reserve(m_items.size());
    for (const PlanItem& item : m_items)
        ids.append(item.commit.fullHash);
    return ids;
}

void PlanListModel::setItems(const QList<PlanItem>& items) {
    const int oldCount = count();
    beginResetModel();
    m_items = items;
    endResetModel();
    if (oldCount != count())
        emit countChanged();
}

void PlanListModel::setItem(int row, const PlanItem& item) {
    if (row < 0 || row >= count() || m_items[row] == item)
        return;
    m_items[row] = item;
    emit dataChanged(index(0), index(count() - 1));
}

void PlanListModel::moveItems(QList<int> offsets, int destination) {
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    offsets.removeIf([this](int offset) { return offset < 0 || offset >= count(); });
    destination = std::clamp(destination, 0, count());
    if (offsets.isEmpty() || !m_movable)
        return;
    if (offsets.last() - offsets.first() + 1 == offsets.size()) {
        moveRows({}, offsets.first(), static_cast<int>(offsets.size()), {}, destination);
        return;
    }
    // Scattered rows: rebuild the order in one layout change.
    QList<PlanItem> moved;
    QList<PlanItem> rest;
    int insertAt = 0;
    for (int i = 0; i < count(); ++i) {
        if (i == destination)
            insertAt = static_cast<int>(rest.size());
        (offsets.contains(i) ? moved : rest).append(m_items[i]);
    }
    if (destination == count())
        insertAt = static_cast<int>(rest.size());
    emit layoutAboutToBeChanged();
    const QStringList before = ids();
    for (qsizetype i = 0; i < moved.size(); ++i)
        rest.insert(insertAt + i, moved[i]);
    m_items = rest;
    const QStringList after = ids();
    for (const QModelIndex& old : persistentIndexList())
        changePersistentIndex(old, index(static_cast<int>(after.indexOf(before[old.row()]))));
    emit layoutChanged();
    emit dataChanged(index(0), index(count() - 1), {AbsorbedCountRole, RowNumberRole});
}

void PlanListModel::setHunkCounts(const QHash<QString, int>& counts) {
    if (counts == m_hunkCounts)
        return;
    m_hunkCounts = counts;
    if (count() > 0)
        emit dataChanged(index(0), index(count() - 1), {HunkCountRole});
}
