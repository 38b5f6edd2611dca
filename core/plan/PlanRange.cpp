#include "PlanRange.h"

#include <QSet>

#include <algorithm>
#include <optional>

int RangeGraph::mergeCount() const {
    return static_cast<int>(std::count_if(parents.cbegin(), parents.cend(),
                                          [](const QStringList& list) { return list.size() > 1; }));
}

int PlanRange::firstChangedRow(const QList<PlanItem>& plan, const QStringList& originalOrder) {
    int row = 0;
    for (const PlanItem& item : plan) {
        if (row >= originalOrder.size() || item.id() != originalOrder[row] ||
            item.verb != Verb::Pick || item.editPlan || item.newMessage)
            break;
        ++row;
    }
    return row;
}

namespace {
// Merges left out when the rewrite starts on `newBase` after the first `kept` rows; none when
// that start would lose or reorder a commit.
std::optional<int> flattenedAbove(const QList<PlanItem>& plan, int kept, const QString& newBase,
                                  const RangeGraph& graph) {
    if (graph.parents.isEmpty())
        return 0;
    QSet<QString> below;
    QList<QString> pending{newBase};
    while (!pending.isEmpty()) {
        const QString hash = pending.takeLast();
        const auto it = graph.parents.constFind(hash);
        if (it == graph.parents.cend() || below.contains(hash))
            continue;
        below.insert(hash);
        pending.append(*it);
    }
    for (int row = 0; row < plan.size(); ++row) {
        if (below.contains(plan[row].id()) != (row < kept))
            return std::nullopt;
    }
    int commitsAbove = 0;
    int mergesAbove = 0;
    for (auto it = graph.parents.cbegin(); it != graph.parents.cend(); ++it) {
        if (below.contains(it.key()))
            continue;
        ++(it->size() > 1 ? mergesAbove : commitsAbove);
    }
    // A commit of the range that is no row would be lost by starting here.
    if (commitsAbove != plan.size() - kept)
        return std::nullopt;
    return mergesAbove;
}
} // namespace

PlanStart PlanRange::start(const QList<PlanItem>& plan, const QStringList& originalOrder,
                           const QString& base, const RangeGraph& graph) {
    int kept = firstChangedRow(plan, originalOrder);
    if (kept == plan.size())
        return {kept, plan.isEmpty() ? base : plan.last().id(), {}, 0};
    // A fold changes the row it folds into.
    if (verbFoldsIntoAbove(plan[kept].verb))
        kept = std::max(0, kept - 1);
    // The rewrite starts on what the first rewritten row was made on: in a linear history the
    // row before it, else its parent, which may be a merge that then stays as it is. Each try
    // walks the range once; past a few the rewrite simply starts at the base.
    constexpr int maximumTries = 32;
    for (int tries = 0; kept > 0 && tries < maximumTries; ++tries, --kept) {
        const QString newBase = graph.parents.isEmpty()
                                    ? originalOrder[kept - 1]
                                    : graph.parents.value(originalOrder[kept]).value(0);
        if (const std::optional<int> merges = flattenedAbove(plan, kept, newBase, graph))
            return {kept, newBase, plan.mid(kept), *merges};
    }
    return {0, base, plan, graph.mergeCount()};
}
