/*
 * A flat list model for the resolver: the rows sit in one list, and a side index of header
 * positions maps each region number to its header row. reset replaces everything with a model
 * reset, while replaceRegion swaps one region's rows and sends change, insert and remove notices
 * only for the affected rows. Both rebuild the header index afterwards, which rowOfRegion reads.
 */
#include "ResolverLines.h"

int ResolverLines::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant ResolverLines::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& row = m_rows[index.row()];
    switch (role) {
    case KindRole:
        return row.kind;
    case LineTextRole:
        return row.text;
    case RegionRole:
        return row.region;
    case SideRole:
        return row.side;
    case ChoiceRole:
        return row.choice;
    default:
        return {};
    }
}

QHash<int, QByteArray> ResolverLines::roleNames() const {
    return {{KindRole, "rowKind"},
            {LineTextRole, "lineText"},
            {RegionRole, "region"},
            {SideRole, "side"},
            {ChoiceRole, "choice"}};
}

void ResolverLines::reset(const QList<Row>& rows) {
    beginResetModel();
    m_rows = rows;
    index();
    endResetModel();
}

// A region's rows run from its header up to the next header or the first row of another region.
// With 4 old rows and 2 new ones, the first 2 change in place and the last 2 are removed.
void ResolverLines::replaceRegion(int region, const QList<Row>& rows) {
    const int first = rowOfRegion(region);
    // An unknown region leaves the model untouched.
    if (first < 0)
        return;
    int end = first + 1;
    while (end < m_rows.size() && m_rows[end].region == region && m_rows[end].kind != Header)
        ++end;
    const int oldCount = end - first;
    const int newCount = static_cast<int>(rows.size());
    // Rows that stay in place change in place; only the difference is inserted or removed.
    const int common = std::min(oldCount, newCount);
    for (int i = 0; i < common; ++i)
        m_rows[first + i] = rows[i];
    if (common > 0)
        emit dataChanged(createIndex(first, 0), createIndex(first + common - 1, 0));
    if (newCount > oldCount) {
        beginInsertRows({}, first + common, first + newCount - 1);
        for (int i = common; i < newCount; ++i)
            m_rows.insert(first + i, rows[i]);
        endInsertRows();
    } else if (newCount < oldCount) {
        beginRemoveRows({}, first + common, first + oldCount - 1);
        m_rows.remove(first + common, oldCount - newCount);
        endRemoveRows();
    }
    // Headers after this region move when the counts differ, so their positions are collected
    // again.
    index();
}

int ResolverLines::rowOfRegion(int region) const {
    return region >= 0 && region < m_headers.size() ? m_headers[region] : -1;
}

// Headers are found in row order, so the i-th header found becomes region i's entry.
void ResolverLines::index() {
    m_headers.clear();
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows[row].kind == Header)
            m_headers.append(row);
    }
}
