/*
 * Presents the plan's rows through a filter made of typed words. The rows are either the plan
 * itself (unmapped, where a list row equals a plan row) or an ascending list of plan row numbers
 * (mapped). Each typed change submits a match over a copy of the plan's items and takes a new
 * ticket from the shared counter, so older runs see they are overtaken and stop. A result is taken
 * only while its words and plan revision are still current. Unmapped, the plan's signals pass
 * through row for row; mapped, any structural change empties the list and matches again.
 */
#include "PlanFilterModel.h"

#include <algorithm>

namespace {
// Every word typed before starts a word typed now, so what matches now matched before.
bool narrows(const QStringList& before, const QStringList& now) {
    // Example: before ["fix"], now ["fixup", "ui"]: "fixup" starts with "fix", so true. A field
    // that contains a new word, or a hash that starts with it, also contains or starts with the
    // old one, so the new matches are a subset of the old.
    return std::all_of(before.cbegin(), before.cend(), [&](const QString& old) {
        return std::any_of(now.cbegin(), now.cend(), [&](const QString& word) {
            return word.startsWith(old, Qt::CaseInsensitive);
        });
    });
}
} // namespace

PlanFilterModel::PlanFilterModel(QObject* parent)
    : InPlaceListModel(parent) {
    // countChanged follows every insertion, removal and reset of this model's rows; moves and
    // layout changes leave the count as it is.
    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(this, signal, this, &PlanFilterModel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &PlanFilterModel::countChanged);
}

QVariant PlanFilterModel::data(const QModelIndex& index, int role) const {
    if (!m_plan ||
        !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // planRow turns the list row into the plan row: the same number unmapped, m_rows[row] when
    // mapped.
    return m_plan->data(m_plan->index(planRow(index.row())), role);
}

void PlanFilterModel::setPlan(PlanListModel* plan) {
    if (plan == m_plan)
        return;
    // The old plan's signals are cut first so none of them arrives during the reset.
    for (const QMetaObject::Connection& connection : std::as_const(m_planConnections))
        disconnect(connection);
    m_planConnections.clear();
    // Bumping the counter makes a match still running for the old plan see itself overtaken, and
    // drop discards its pending result.
    ++*m_latest;
    m_request.drop();
    // The reset always starts unmapped, with every row of the new plan, whatever words are typed;
    // match() narrows it once its result comes.
    beginResetModel();
    m_plan = plan;
    m_mapped = false;
    m_rows.clear();
    m_shown.reset();
    m_shownRows = plan ? plan->count() : 0;
    endResetModel();
    if (plan)
        follow(plan);
    emit planChanged();
    // Re-runs the typed words on the new plan; with nothing typed or no plan it returns at once.
    match();
}

void PlanFilterModel::follow(PlanListModel* plan) {
    // Every row shown: the plan's changes, row for row. Some rows shown: a change of the plan's
    // order or rows finds them anew.
    m_planConnections = {
        connect(plan, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                    // Unmapped, list rows are plan rows, so the range goes out unchanged.
                    if (!m_mapped) {
                        emit dataChanged(index(from.row()), index(to.row()), roles);
                        return;
                    }
                    // m_rows is ascending, so the shown rows inside the plan's range form one run.
                    // Example: m_rows [2, 5, 9] with plan rows 4 to 9 changed gives indexes 1 and
                    // 3, so list rows 1 to 2 change; a range holding no shown row emits nothing.
                    const auto first = std::lower_bound(m_rows.cbegin(), m_rows.cend(), from.row());
                    const auto last = std::upper_bound(first, m_rows.cend(), to.row());
                    if (first != last)
                        emit dataChanged(index(static_cast<int>(first - m_rows.cbegin())),
                                         index(static_cast<int>(last - m_rows.cbegin()) - 1),
                                         roles);
                }),
        connect(plan, &QAbstractItemModel::rowsAboutToBeInserted, this,
                [this](const QModelIndex&, int first, int last) {
                    // Begin and end are both forwarded only while unmapped, where the plan's row
                    // numbers are this model's own.
                    if (!m_mapped)
                        beginInsertRows({}, first, last);
                }),
        connect(plan, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex&, int first, int last) {
                    // Mapped numbers point into the plan as it was, so the mapping is dropped and
                    // rebuilt rather than shifted.
                    if (m_mapped) {
                        planStructureChanged();
                        return;
                    }
                    // m_shownRows follows the plan's count before the end signal goes out, as
                    // setPlan sets it before endResetModel.
                    m_shownRows += last - first + 1;
                    endInsertRows();
                }),
        connect(plan, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                [this](const QModelIndex&, int first, int last) {
                    if (!m_mapped)
                        beginRemoveRows({}, first, last);
                }),
        connect(plan, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex&, int first, int last) {
                    if (m_mapped) {
                        planStructureChanged();
                        return;
                    }
                    m_shownRows -= last - first + 1;
                    endRemoveRows();
                }),
        connect(
            plan, &QAbstractItemModel::rowsAboutToBeMoved, this,
            [this](const QModelIndex&, int first, int last, const QModelIndex&, int destination) {
                if (!m_mapped)
                    beginMoveRows({}, first, last, {}, destination);
            }),
        connect(plan, &QAbstractItemModel::rowsMoved, this,
                [this] {
                    if (m_mapped) {
                        planStructureChanged();
                        return;
                    }
                    endMoveRows();
                }),
        connect(plan, &QAbstractItemModel::layoutAboutToBeChanged, this,
                [this] {
                    if (m_mapped)
                        return;
                    emit layoutAboutToBeChanged();
                    // For each persistent index of this model, the plan's index at the same row is
                    // kept, so the row it moves to can be read after the plan's layout change.
                    for (const QModelIndex& mine : persistentIndexList())
                        m_layoutSources.append(QPersistentModelIndex(m_plan->index(mine.row())));
                }),
        connect(plan, &QAbstractItemModel::layoutChanged, this,
                [this] {
                    if (m_mapped) {
                        planStructureChanged();
                        return;
                    }
                    const QModelIndexList mine = persistentIndexList();
                    // The two lists are paired by position; the bound on both sizes stops at the
                    // shorter one.
                    for (qsizetype i = 0; i < mine.size() && i < m_layoutSources.size(); ++i)
                        changePersistentIndex(mine[i], index(m_layoutSources[i].row()));
                    m_layoutSources.clear();
                    emit layoutChanged();
                }),
        connect(plan, &QAbstractItemModel::modelAboutToBeReset, this,
                [this] {
                    if (!m_mapped)
                        beginResetModel();
                }),
        connect(plan, &QAbstractItemModel::modelReset, this,
                [this] {
                    if (m_mapped) {
                        planStructureChanged();
                        return;
                    }
                    m_shownRows = m_plan->count();
                    endResetModel();
                }),
        connect(plan, &PlanListModel::rowsReplaced, this,
                [this] {
                    if (m_mapped) {
                        planStructureChanged();
                        return;
                    }
                    // Unmapped, every new row is already shown; the rematch matters only when
                    // words are typed, since match() otherwise returns at once.
                    emit rowsReplaced();
                    match(); // the words typed, over the rows read anew
                }),
    };
}

void PlanFilterModel::setText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    // Example: "  Fix   ui " gives ["Fix", "ui"]. A change of spaces alone leaves the words equal,
    // so only textChanged goes out.
    const QStringList terms = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (terms != m_terms) {
        m_terms = terms;
        if (terms.isEmpty()) {
            // Every row again, at once: nothing to match.
            ++*m_latest;
            m_request.drop();
            show({}, false);
        } else {
            match();
        }
    }
    emit textChanged();
}

void PlanFilterModel::match() {
    if (!m_plan || m_terms.isEmpty())
        return;
    const Words words{m_terms, m_plan->revision()};
    std::optional<QList<int>> candidates;
    // When the shown rows were matched on this same plan revision for words the new ones narrow,
    // only those rows are searched. Example: shown for "fix", now "fixup": only the "fix" rows are
    // looked at.
    if (m_mapped && m_shown && m_shown->revision == words.revision &&
        narrows(m_shown->terms, words.terms))
        candidates = m_rows;
    // Each call takes a new ticket; the worker compares it with the shared counter and gives up
    // once a later call or a reset has moved the counter on.
    const quint64 ticket = ++*m_latest;
    m_request.submit(
        [items = m_plan->items(), words, candidates, ticket, latest = m_latest] {
            const auto overtaken = [&] { return latest->load() != ticket; };
            return Match{matchingRows(items, words.terms, candidates, overtaken), words};
        },
        [this](const Match& found) { take(found); });
}

void PlanFilterModel::take(const Match& found) {
    // A result for words no longer typed is dropped.
    if (!m_plan || found.words.terms != m_terms)
        return;
    // Rows read anew or moved while it was made: their numbers are not these any more.
    if (found.words.revision != m_plan->revision()) {
        match();
        return;
    }
    m_shown = found.words;
    show(found.rows, true);
}

void PlanFilterModel::show(QList<int> rows, bool mapped) {
    // Unmapped shows the whole plan, its count read from the plan.
    const int count = mapped ? static_cast<int>(rows.size()) : (m_plan ? m_plan->count() : 0);
    // replaceRows gets the new count, a test of whether a row would show another plan row, and the
    // step that installs the new rows; rowsReplaced goes out only when it reports a change.
    const bool changed = replaceRows(
        count, [&](int row) { return planRow(row) != (mapped ? rows[row] : row); },
        [&] {
            m_rows = std::move(rows);
            m_mapped = mapped;
        });
    // Unmapped, there is no matched set for the next words to narrow from.
    if (!mapped)
        m_shown.reset();
    if (changed)
        emit rowsReplaced();
}

void PlanFilterModel::planStructureChanged() {
    // The rows shown are numbers into the plan as it was: none until the words are matched
    // again.
    m_shown.reset();
    // Mapped with no rows: the list stays empty until the new match comes, since the old numbers
    // could point at other commits.
    show({}, true);
    match();
}

QString PlanFilterModel::idAt(int row) const {
    if (!m_plan || row < 0 || row >= rowCount())
        return {};
    const int source = planRow(row);
    return source < m_plan->items().size() ? m_plan->items()[source].id() : QString();
}

int PlanFilterModel::rowOf(const QString& commitId) const {
    const int source = m_plan ? m_plan->indexOf(commitId) : -1;
    if (source < 0)
        return -1;
    // Unmapped, the plan row is the list row.
    if (!m_mapped)
        return source < rowCount() ? source : -1;
    // Example: m_rows [2, 5, 9]; a commit at plan row 5 gives row 1. At plan row 6, lower_bound
    // lands on 9, which is not equal, so the result is -1 (hidden).
    const auto found = std::lower_bound(m_rows.cbegin(), m_rows.cend(), source);
    const int row = static_cast<int>(found - m_rows.cbegin());
    return found != m_rows.cend() && *found == source && row < rowCount() ? row : -1;
}

bool PlanFilterModel::matches(const QStringList& terms, const QString& subject,
                              const QString& originalSubject, const QString& author,
                              const QString& hash) {
    // Every word must be found in at least one field, and in the hash only from its start.
    // Example: ["ui", "ab12"] matches subject "Fix UI crash" with a hash starting "ab12".
    return std::all_of(terms.cbegin(), terms.cend(), [&](const QString& term) {
        return subject.contains(term, Qt::CaseInsensitive) ||
               originalSubject.contains(term, Qt::CaseInsensitive) ||
               author.contains(term, Qt::CaseInsensitive) ||
               hash.startsWith(term, Qt::CaseInsensitive);
    });
}

QList<int> PlanFilterModel::matchingRows(const QList<PlanItem>& items, const QStringList& terms,
                                         const std::optional<QList<int>>& candidates,
                                         const std::function<bool()>& cancelled) {
    QList<int> rows;
    const qsizetype count = candidates ? candidates->size() : items.size();
    for (qsizetype i = 0; i < count; ++i) {
        // Cancellation is checked at rows 0, 1024, 2048 and so on, keeping the check cheap; a
        // cancelled run returns an empty list.
        if (i % 1024 == 0 && cancelled && cancelled())
            return {};
        const int row = candidates ? (*candidates)[i] : static_cast<int>(i);
        // Candidates come from an earlier list, so a number past the items is skipped.
        if (row >= items.size())
            continue;
        const PlanItem& item = items[row];
        if (matches(terms, item.displaySubject(), item.commit.subject, item.commit.author,
                    item.commit.fullHash))
            rows.append(row);
    }
    return rows;
}
