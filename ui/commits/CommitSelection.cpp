#include "CommitSelection.h"

#include "CommitListLogic.h"
#include "PlanFilterModel.h"
#include "RebaseSession.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

void CommitSelection::setSession(RebaseSession* session) {
    if (session == m_session)
        return;
    m_session = session;
    connectAll();
    emit sessionChanged();
}

void CommitSelection::setRows(PlanFilterModel* rows) {
    if (rows == m_rows)
        return;
    m_rows = rows;
    connectAll();
    emit rowsChanged();
}

void CommitSelection::connectAll() {
    for (const QMetaObject::Connection& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    if (m_session) {
        m_connections.append(connect(m_session, &RebaseSession::selectedIDChanged, this,
                                     &CommitSelection::followCurrent));
    }
    // Whatever hides, drops, replaces or reorders rows: the filter passes the plan's own on.
    // Rows come and go only within a replacement, which is looked at once it is whole.
    if (m_rows) {
        const auto on = [&](auto signal) {
            m_connections.append(connect(m_rows, signal, this, &CommitSelection::prune));
        };
        on(&QAbstractItemModel::modelReset);
        on(&QAbstractItemModel::layoutChanged);
        on(&QAbstractItemModel::rowsMoved);
        on(&PlanFilterModel::rowsReplaced);
        // The list may hand the filter its plan after this selection was given its rows.
        on(&PlanFilterModel::planChanged);
    }
    m_ids.clear();
    m_anchor.clear();
    followCurrent();
}

QString CommitSelection::currentId() const {
    return m_session ? m_session->selectedID() : QString();
}

void CommitSelection::refreshShown() {
    // Looked up one by one: a selection is a few rows, a plan can be a hundred thousand.
    QList<std::pair<int, QString>> shown;
    if (m_rows) {
        for (const QString& id : std::as_const(m_ids)) {
            if (const int row = m_rows->rowOf(id); row >= 0)
                shown.append({row, id});
        }
    }
    std::sort(shown.begin(), shown.end());
    QStringList ids;
    for (const auto& entry : std::as_const(shown))
        ids.append(entry.second);
    if (ids == m_shown)
        return;
    m_shown = ids;
    m_shownSet = QSet<QString>(m_shown.cbegin(), m_shown.cend());
    ++m_revision;
    emit idsChanged();
}

void CommitSelection::setSelection(const QSet<QString>& ids, const QString& anchor) {
    m_anchor = anchor;
    m_ids = ids;
    refreshShown();
}

void CommitSelection::makeCurrent(const QString& id) {
    if (m_session && m_session->selectedID() != id)
        m_session->selectCommit(id);
}

void CommitSelection::followCurrent() {
    // A row chosen elsewhere (a load, another key) starts a selection of its own.
    const QString current = currentId();
    if (!m_ids.contains(current))
        setSelection(current.isEmpty() ? QSet<QString>{} : QSet<QString>{current}, current);
}

void CommitSelection::prune() {
    QSet<QString> kept;
    if (m_rows) {
        for (const QString& id : std::as_const(m_ids)) {
            if (m_rows->rowOf(id) >= 0)
                kept.insert(id);
        }
        const QString current = currentId();
        if (kept.isEmpty() && m_rows->rowOf(current) >= 0)
            kept.insert(current);
    }
    m_ids = kept;
    if (!m_ids.contains(m_anchor))
        m_anchor = currentId();
    // Moved rows change the order of what is shown even when the ids stay.
    refreshShown();
}

void CommitSelection::click(int row, int modifiers) {
    if (modifiers & Qt::ShiftModifier)
        extendTo(row);
    else if (modifiers & Qt::ControlModifier)
        toggle(row);
    else
        selectOnly(row);
}

void CommitSelection::selectOnly(int row) {
    const QString id = m_rows ? m_rows->idAt(row) : QString();
    if (id.isEmpty())
        return;
    setSelection({id}, id);
    makeCurrent(id);
}

void CommitSelection::extendTo(int row) {
    const QString id = m_rows ? m_rows->idAt(row) : QString();
    if (id.isEmpty())
        return;
    const int anchor = m_rows->rowOf(m_anchor);
    if (anchor < 0) {
        selectOnly(row);
        return;
    }
    QSet<QString> range;
    for (int r = std::min(anchor, row); r <= std::max(anchor, row); ++r)
        range.insert(m_rows->idAt(r));
    setSelection(range, m_anchor);
    makeCurrent(id);
}

void CommitSelection::toggle(int row) {
    const QString id = m_rows ? m_rows->idAt(row) : QString();
    if (id.isEmpty())
        return;
    QSet<QString> ids = m_ids;
    if (!ids.contains(id)) {
        ids.insert(id);
        setSelection(ids, id);
        makeCurrent(id);
        return;
    }
    if (ids.size() == 1)
        return; // the current row stays selected
    ids.remove(id);
    // The current row moves to the nearest one still selected.
    QString nearest;
    int distance = INT_MAX;
    for (const QString& other : std::as_const(ids)) {
        const int d = std::abs(m_rows->rowOf(other) - row);
        if (d < distance) {
            distance = d;
            nearest = other;
        }
    }
    setSelection(ids, m_anchor == id ? nearest : m_anchor);
    makeCurrent(nearest);
}

bool CommitSelection::applyVerb(const QString& verb) {
    const std::optional<Verb> parsed = verbFromText(verb);
    const QStringList targets = m_shown;
    if (!m_session || !parsed || targets.isEmpty() || m_session->isApplying())
        return false;
    if (*parsed != Verb::Reword && *parsed != Verb::Edit) {
        for (const QString& id : targets)
            m_session->setVerb(id, *parsed);
        return true;
    }
    const QString current = currentId();
    const int planRow = m_session->planModel()->indexOf(current);
    if (!targets.contains(current) || planRow < 0)
        return false;
    setSelection({current}, current);
    if (*parsed == Verb::Edit &&
        !CommitListLogic::canSplit(m_session->planModel()->hunkCounts().value(current, -1)))
        return false;
    m_session->setVerb(current, *parsed);
    return true;
}

bool CommitSelection::move(int delta) {
    if (!m_session || !m_rows || m_rows->active() || m_session->isApplying())
        return false;
    const PlanListModel* plan = m_session->planModel();
    QList<int> rows;
    for (const QString& id : std::as_const(m_ids))
        rows.append(plan->indexOf(id));
    rows.removeAll(-1);
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty())
        return false;
    // The row nearest the way they go moves first, so each steps over an unselected row.
    if (delta > 0)
        std::reverse(rows.begin(), rows.end());
    const CommitListLogic logic;
    if (logic.moveDestination(rows.first(), delta, plan->count()) < 0)
        return false;
    for (const int row : std::as_const(rows))
        m_session->movePlanItems({row}, logic.moveDestination(row, delta, plan->count()));
    return true;
}
