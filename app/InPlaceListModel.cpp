#include "InPlaceListModel.h"

#include <algorithm>

int InPlaceListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_shownRows;
}

bool InPlaceListModel::replaceRows(int count, const std::function<bool(int)>& differs,
                                   const std::function<void()>& take) {
    const int kept = std::min(count, m_shownRows);
    int first = 0;
    while (first < kept && !differs(first))
        ++first;
    int last = kept - 1;
    while (last > first && !differs(last))
        --last;
    const bool contentChanged = first < kept;
    const bool countChanged = count != m_shownRows;
    // Rows leave while the rest still show what they showed; rows come once the rest show the
    // new content; the changed span is announced last, when count and content agree.
    if (count < m_shownRows) {
        beginRemoveRows({}, count, m_shownRows - 1);
        m_shownRows = count;
        endRemoveRows();
    }
    take();
    if (count > m_shownRows) {
        beginInsertRows({}, m_shownRows, count - 1);
        m_shownRows = count;
        endInsertRows();
    }
    if (contentChanged)
        emit dataChanged(index(first), index(last));
    return contentChanged || countChanged;
}
