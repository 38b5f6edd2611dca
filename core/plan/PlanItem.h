#pragma once

#include "AheadResolution.h"
#include "Commit.h"
#include "EditPlan.h"
#include "Verb.h"

#include <QList>

#include <optional>

// One row of the plan, identified by its commit's full hash.
struct PlanItem {
    Commit commit;
    Verb verb = Verb::Pick;
    std::optional<EditPlan> editPlan;
    std::optional<QString> newMessage;
    // The row's forecast conflict, settled before Apply; used only while it still fits.
    std::optional<AheadResolution> resolution = std::nullopt;

    const QString& id() const { return commit.fullHash; }
    // The first line of the new message when there is one (even an empty one), else the subject.
    QString displaySubject() const;

    bool operator==(const PlanItem&) const = default;
};

size_t qHash(const PlanItem& item, size_t seed = 0);

namespace PlanInspector {
// How many rows below `index` fold into it (squash/fixup, passing over drops).
int absorbedCount(qsizetype index, const QList<PlanItem>& plan);
} // namespace PlanInspector
