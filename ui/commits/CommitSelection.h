#pragma once

#include "PlanFilterModel.h"
#include "RebaseSession.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The rows selected in the commit list, by commit id, so a move or a filter keeps them. The
// session's selected row is the current one (its diff is shown); it is always among them
// while it is shown. Rows here are the list's rows: the filter's.
class CommitSelection : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RebaseSession* session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(PlanFilterModel* rows READ rows WRITE setRows NOTIFY rowsChanged)
    // The selected rows that are shown, in plan order.
    Q_PROPERTY(QStringList ids READ ids NOTIFY idsChanged)
    Q_PROPERTY(int count READ count NOTIFY idsChanged)
    // Counts the changes of `ids`: a row binds to it and asks contains(), rather than turning
    // every selected id into JavaScript for each row in view.
    Q_PROPERTY(int revision READ revision NOTIFY idsChanged)

public:
    using QObject::QObject;

    RebaseSession* session() const { return m_session; }
    void setSession(RebaseSession* session);
    PlanFilterModel* rows() const { return m_rows; }
    void setRows(PlanFilterModel* rows);
    const QStringList& ids() const { return m_shown; }
    int count() const { return static_cast<int>(m_shown.size()); }
    int revision() const { return m_revision; }
    Q_INVOKABLE bool contains(const QString& id) const { return m_shownSet.contains(id); }

    // A click: alone, with Shift (the range from the last plain click) or with Ctrl (one row
    // in or out). Keys go to selectOnly and extendTo.
    Q_INVOKABLE void click(int row, int modifiers);
    Q_INVOKABLE void selectOnly(int row);
    Q_INVOKABLE void extendTo(int row);
    Q_INVOKABLE void toggle(int row);

    // Gives the selected rows `verb`. A reword or a split is written in a sheet about one
    // commit, so those take the current row alone and narrow the selection to it; a split
    // needs two hunks. Returns whether anything was asked of the session.
    Q_INVOKABLE bool applyVerb(const QString& verb);
    // Moves every selected row one place up (delta -1) or down (+1), or none of them when the
    // first (last) is already at the top (bottom). Not while a filter hides rows.
    Q_INVOKABLE bool move(int delta);

signals:
    void sessionChanged();
    void rowsChanged();
    void idsChanged();

private:
    void connectAll();
    QString currentId() const;
    void setSelection(const QSet<QString>& ids, const QString& anchor);
    void makeCurrent(const QString& id);
    void followCurrent();
    void prune();
    void refreshShown();

    QPointer<RebaseSession> m_session;
    QPointer<PlanFilterModel> m_rows;
    QList<QMetaObject::Connection> m_connections;
    QSet<QString> m_ids;
    QStringList m_shown; // what `ids` gives
    QSet<QString> m_shownSet;
    int m_revision = 0;
    QString m_anchor;
};
