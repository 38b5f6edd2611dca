/*
 * Holds a rebase plan as a QML list model on top of InPlaceListModel. PlanRows builds the id list
 * and the id-to-row index ahead, and setItems swaps them in through replaceRows so rows that did
 * not change keep their delegates. setItem replaces one row; moveRows, moveRow and moveItems
 * reorder, and each keeps m_rowOf in step through reindex and bumps m_revision. m_loadedRow
 * records for every current row the row it held when the plan was last set, and m_displaced counts
 * rows no longer at that place, kept up to date around each move. m_nonPicks counts rows whose
 * verb is not Pick.
 */
#include "PlanListModel.h"

#include <algorithm>
#include <numeric>

// insert replaces an existing key, so a repeated id maps to its last row.
PlanRows::PlanRows(QList<PlanItem> rows)
    : items(std::move(rows)) {
    ids.reserve(items.size());
    rowOf.reserve(items.size());
    for (qsizetype row = 0; row < items.size(); ++row) {
        ids.append(items[row].id());
        rowOf.insert(items[row].id(), static_cast<int>(row));
    }
}

PlanListModel::PlanListModel(QObject* parent)
    : InPlaceListModel(parent) {}

QVariant PlanListModel::data(const QModelIndex& index, int role) const {
    // Rejects invalid indexes, child indexes and rows past rowCount before m_items is indexed.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const PlanItem& item = m_items[index.row()];
    switch (role) {
    case CommitIdRole:
        return item.commit.fullHash;
    case ShortHashRole:
        return item.commit.shortHash;
    // Both roles give the subject as it will show; OriginalSubjectRole keeps the commit's own.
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
        // Computed from the neighbouring rows on every read, which is why moves and verb changes
        // announce this role for other rows too.
        return PlanInspector::absorbedCount(index.row(), m_items);
    case HunkCountRole:
        // -1 until setHunkCounts has supplied a count for this hash.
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
        // An empty list when the map has no entry for the hash.
        return m_branches.value(item.commit.fullHash);
    case RowNumberRole:
        // One-based, so a moved row must announce this role again.
        return index.row() + 1;
    default:
        return {};
    }
}

QHash<int, QByteArray> PlanListModel::roles() {
    // The names QML delegates read; get() builds its maps from the same table.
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
    // Refused: moves while not movable, child parents, an empty or out-of-range span, and a
    // destination inside the span or just after it, which would leave the order unchanged.
    // destinationChild is the row the span goes before, counted before the move.
    if (!m_movable || sourceParent.isValid() || destinationParent.isValid() || count <= 0 ||
        sourceRow < 0 || sourceRow + count > this->count() || destinationChild < 0 ||
        destinationChild > this->count() ||
        (destinationChild >= sourceRow && destinationChild <= sourceRow + count))
        return false;
    beginMoveRows({}, sourceRow, sourceRow + count - 1, {}, destinationChild);
    const auto first = m_items.begin() + sourceRow;
    // Moving up rotates [destination, source + count) so the span starts at destination; moving
    // down rotates [source, destination) so it ends just before it. Rows A B C D with B (1, count
    // 1) moved to 4 give A C D B.
    if (destinationChild < sourceRow)
        std::rotate(m_items.begin() + destinationChild, first, first + count);
    else
        std::rotate(first, first + count, m_items.begin() + destinationChild);
    // Every row whose position changed lies in [top, bottom]; the example above gives top 1 and
    // bottom 3.
    const int top = std::min(sourceRow, destinationChild);
    const int bottom = std::max(sourceRow + count, destinationChild) - 1;
    // m_displaced is patched over that span only: its displaced rows are taken out, m_loadedRow is
    // rotated exactly like the items, and the span is counted again.
    m_displaced -= displacedIn(top, bottom);
    const auto loaded = m_loadedRow.begin() + sourceRow;
    if (destinationChild < sourceRow)
        std::rotate(m_loadedRow.begin() + destinationChild, loaded, loaded + count);
    else
        std::rotate(loaded, loaded + count, m_loadedRow.begin() + destinationChild);
    m_displaced += displacedIn(top, bottom);
    // Only the span's ids changed rows, so the rest of m_rowOf stays valid.
    reindex(top, bottom);
    ++m_revision;
    endMoveRows();
    // Which rows fold into which depends on the neighbours; the moved span is numbered anew.
    emit dataChanged(index(0), index(this->count() - 1), {AbsorbedCountRole});
    // The moved span is the only range whose row numbers changed.
    emit dataChanged(index(top), index(bottom), {RowNumberRole});
    return true;
}

bool PlanListModel::moveRow(int from, int to) {
    // Moving a row onto itself is refused here, before moveRows turns `to` into a destination.
    if (from == to)
        return false;
    // `to` is the row it ends on, while moveRows wants the row it goes before in the old
    // numbering: moving row 1 down to row 3 passes 4.
    return moveRows({}, from, 1, {}, to > from ? to + 1 : to);
}

int PlanListModel::indexOf(const QString& commitId) const {
    // A row the map no longer places within the rows shown counts as absent.
    const int row = m_rowOf.value(commitId, -1);
    return row < count() ? row : -1;
}

QVariantMap PlanListModel::get(int row) const {
    QVariantMap map;
    // A row outside the list gives an empty map.
    if (row < 0 || row >= count())
        return map;
    const QHash<int, QByteArray> names = roles();
    // Keys are the QML role names from roles(), values what data() gives for that role.
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        map.insert(QString::fromLatin1(it.value()), data(index(row), it.key()));
    return map;
}

QStringList PlanListModel::ids() const {
    QStringList ids;
    ids.reserve(count());
    for (int row = 0; row < count(); ++row)
        ids.append(m_items[row].id());
    return ids;
}

void PlanListModel::setItems(PlanRows rows, QMap<QString, QStringList> branches) {
    const int before = count();
    const QList<PlanItem>& now = rows.items;
    // Comparing the branch maps once lets each row skip its own branch lookup when they are equal.
    const bool sameBranches = branches == m_branches;
    const bool changed = replaceRows(
        static_cast<int>(now.size()),
        [&](int row) {
            const PlanItem& old = m_items[row];
            // A row differs when its item changed, when what it absorbs changed because a
            // neighbour changed, or when the branches pointing at it changed.
            return !(old == now[row]) ||
                   PlanInspector::absorbedCount(row, m_items) !=
                       PlanInspector::absorbedCount(row, now) ||
                   (!sameBranches && m_branches.value(old.id()) != branches.value(now[row].id()));
        },
        [&] {
            m_items = std::move(rows.items);
            m_rowOf = std::move(rows.rowOf);
            m_branches = std::move(branches);
            // The new plan becomes the reference order: each row is at its loaded place, so
            // nothing is displaced.
            m_loadedRow.resize(m_items.size());
            std::iota(m_loadedRow.begin(), m_loadedRow.end(), 0);
            m_displaced = 0;
            m_nonPicks = static_cast<int>(
                std::count_if(m_items.cbegin(), m_items.cend(),
                              [](const PlanItem& item) { return item.verb != Verb::Pick; }));
        });
    // Revision and rowsReplaced only follow a real change; countChanged is judged apart, by the
    // row count alone.
    if (changed) {
        ++m_revision;
        emit rowsReplaced();
    }
    if (before != count())
        emit countChanged();
}

void PlanListModel::setItem(int row, const PlanItem& item) {
    // An out-of-range row or an identical item changes nothing and bumps no revision.
    if (row < 0 || row >= count() || m_items[row] == item)
        return;
    const bool verbChanged = m_items[row].verb != item.verb;
    // The bools subtract as 0 or 1: Pick to Drop adds 1, Drop to Pick removes 1, Drop to Squash
    // leaves it.
    m_nonPicks += (item.verb != Verb::Pick) - (m_items[row].verb != Verb::Pick);
    // The old id is removed first, since the new item may carry another id.
    m_rowOf.remove(m_items[row].id());
    m_items[row] = item;
    m_rowOf.insert(item.id(), row);
    ++m_revision;
    emit dataChanged(index(row), index(row));
    // A row that starts or stops folding changes what the rows above it absorb.
    if (verbChanged && row > 0)
        emit dataChanged(index(0), index(row - 1), {AbsorbedCountRole});
}

void PlanListModel::moveItems(QList<int> offsets, int destination) {
    // Offsets are sorted, made unique and kept in range, and the destination clamped to [0,
    // count], before anything moves.
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    offsets.removeIf([this](int offset) { return offset < 0 || offset >= count(); });
    destination = std::clamp(destination, 0, count());
    if (offsets.isEmpty() || !m_movable)
        return;
    // A contiguous run goes through moveRows, which may still refuse it, as when the destination
    // falls inside the run.
    if (offsets.last() - offsets.first() + 1 == offsets.size()) {
        moveRows({}, offsets.first(), static_cast<int>(offsets.size()), {}, destination);
        return;
    }
    // Scattered rows: rebuild the order in one layout change.
    QList<PlanItem> moved;
    QList<PlanItem> rest;
    QList<int> movedLoaded;
    QList<int> restLoaded;
    // insertAt is the place in rest that matches the destination: how many unmoved rows come
    // before it. Rows 0 to 5 with offsets {1, 4} and destination 3 give rest 0 2 3 5, insertAt 2
    // and the order 0 2 1 4 3 5.
    int insertAt = 0;
    auto next = offsets.cbegin();
    for (int i = 0; i < count(); ++i) {
        if (i == destination)
            insertAt = static_cast<int>(rest.size());
        const bool picked = next != offsets.cend() && *next == i;
        if (picked)
            ++next;
        (picked ? moved : rest).append(m_items[i]);
        (picked ? movedLoaded : restLoaded).append(m_loadedRow[i]);
    }
    // The loop never reaches a destination equal to count, so the moved rows then go after every
    // other row.
    if (destination == count())
        insertAt = static_cast<int>(rest.size());
    emit layoutAboutToBeChanged();
    // Persistent indexes are remapped by id: the ids are taken before the reorder and looked up in
    // m_rowOf once reindex has rebuilt it.
    const QModelIndexList persistent = persistentIndexList();
    QStringList persistentIds;
    for (const QModelIndex& old : persistent)
        persistentIds.append(m_items[old.row()].id());
    QList<PlanItem> order;
    order.reserve(count());
    order.append(rest.first(insertAt));
    order.append(moved);
    order.append(rest.sliced(insertAt));
    m_items = std::move(order);
    // m_loadedRow is rebuilt in the same order as the items so each row keeps its loaded place.
    m_loadedRow = restLoaded.first(insertAt) + movedLoaded + restLoaded.sliced(insertAt);
    // Any row may have moved, so the displaced count is taken over the whole list.
    m_displaced = displacedIn(0, count() - 1);
    reindex(0, count() - 1);
    ++m_revision;
    for (qsizetype i = 0; i < persistent.size(); ++i)
        changePersistentIndex(persistent[i], index(m_rowOf.value(persistentIds[i])));
    emit layoutChanged();
    // Row numbers and absorbed counts may change anywhere after a scattered move.
    emit dataChanged(index(0), index(count() - 1), {AbsorbedCountRole, RowNumberRole});
}

void PlanListModel::setHunkCounts(const QHash<QString, int>& counts) {
    // An equal hash announces nothing.
    if (counts == m_hunkCounts)
        return;
    m_hunkCounts = counts;
    // Counts are looked up by hash, so every row is announced; an empty list emits nothing.
    if (count() > 0)
        emit dataChanged(index(0), index(count() - 1), {HunkCountRole});
}

// Counts rows in [first, last], both inclusive, that are no longer at the row they held when the
// plan was set.
int PlanListModel::displacedIn(int first, int last) const {
    int displaced = 0;
    for (int row = first; row <= last; ++row)
        displaced += m_loadedRow[row] != row;
    return displaced;
}

// Rewrites the row of each id in [first, last]; ids outside the range keep their entries.
void PlanListModel::reindex(int first, int last) {
    for (int row = first; row <= last; ++row)
        m_rowOf.insert(m_items[row].id(), row);
}
