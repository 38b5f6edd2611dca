#pragma once

#include "PlanItem.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The commits between a plan's base and HEAD, merges included, by hash with their parents.
// Left empty for a linear range (each row's parent is the row before it, the first row's the
// base, and HEAD is the last row): there every row is a sound place to start a rewrite.
struct RangeGraph {
    QHash<QString, QStringList> parents;

    int mergeCount() const;
    bool operator==(const RangeGraph&) const = default;
};

// Where a rewrite of a plan has to start: rows before `firstRow` are as they were loaded and
// stay untouched, with everything below them (merges included).
struct PlanStart {
    int firstRow = 0;
    QString base;            // the commit the rest is replayed onto
    QList<PlanItem> plan;    // the rows from `firstRow` on
    int flattenedMerges = 0; // merge commits above `base` that the rewrite leaves out

    bool operator==(const PlanStart&) const = default;
};

namespace PlanRange {
// The first row that differs from the history as loaded (order, verb, message or split);
// the plan's size when none does.
int firstChangedRow(const QList<PlanItem>& plan, const QStringList& originalOrder);
// Skips the unchanged rows at the start of `plan`, as far as the history allows: the rows kept
// must be exactly the non-merge commits below the new base, and every other non-merge commit
// of the range must be a row after it; otherwise the rewrite starts lower, down to `base`.
PlanStart start(const QList<PlanItem>& plan, const QStringList& originalOrder, const QString& base,
                const RangeGraph& graph);
} // namespace PlanRange
