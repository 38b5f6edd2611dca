#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <functional>

// A list model whose rows are replaced without a reset. A view answers a reset by destroying
// every row it shows and building each anew; here the rows that keep their place and content
// are left alone, the span between the first and the last row that shows something else is
// announced as changed (a view re-reads it in the delegates it has), and only the rows past
// the shorter of the two lists come or go.
class InPlaceListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;

protected:
    // Shows `count` rows in place of the ones shown. `differs(row)` is asked, before `take`
    // runs, of rows shown before and after; `take` puts the new rows in place. Returns
    // whether anything changed.
    bool replaceRows(int count, const std::function<bool(int)>& differs,
                     const std::function<void()>& take);

    // The rows views were told of. Storage may briefly hold more or fewer while a
    // replacement is announced; subclasses that announce changes of their own keep it.
    int m_shownRows = 0;
};
