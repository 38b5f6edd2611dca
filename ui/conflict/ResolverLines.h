#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The resolver's view of one conflicted text file as rows of one line each, so the list draws
// only what is on screen: clean lines as context, and per region a header with the choices,
// then its sides (while open), its result (once chosen) or an editor.
class ResolverLines : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The resolver owns it")

public:
    enum RowKind { Context, Header, SideLabel, SideLine, ResultLine, Editor, Nothing };
    Q_ENUM(RowKind)
    enum Side { NoSide, CommitSide, BranchSide, BaseSide, ResultSide };
    Q_ENUM(Side)
    enum Role { KindRole = Qt::UserRole + 1, LineTextRole, RegionRole, SideRole, ChoiceRole };

    struct Row {
        RowKind kind = Context;
        int region = -1;
        Side side = NoSide;
        QString text;
        int choice = 0; // a header's: the region's RegionChoice::Kind

        bool operator==(const Row&) const = default;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Every row anew; a region's rows follow its header.
    void reset(const QList<Row>& rows);
    // Region `region`'s rows replaced, the rest kept (so the view keeps its place).
    void replaceRegion(int region, const QList<Row>& rows);
    // The row of the region's header; -1 for none.
    int rowOfRegion(int region) const;
    const QList<Row>& rows() const { return m_rows; }

private:
    void index();

    QList<Row> m_rows;
    QList<int> m_headers; // the row of each region's header
};
