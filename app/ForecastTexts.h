#pragma once

#include "PlanItem.h"
#include "PlanPreview.h"

#include <QString>

// What the window says about a plan's forecast: the header's summary, each row's mark and
// tooltip, and the confirmation sheet's line about the final tree.
namespace ForecastTexts {
struct Mark {
    // "clean", "conflict", "empty", "split", "error", "warning", "unchecked", "resolved" (a
    // conflict resolved ahead), "stale" (a conflict whose resolution no longer fits); "" for none
    QString kind;
    QString toolTip;

    bool operator==(const Mark&) const = default;
};

// "Applies cleanly", "Conflict at row 7 (2 files)", a plan error, or why there is no preview.
QString summary(const PlanForecast& forecast);
Mark mark(const PlanForecast& forecast, const QList<PlanItem>& plan, int row);
// Whether the branch's final tree equals today's tip, or which files differ; "" when unknown.
QString tipLine(const PlanForecast& forecast);
} // namespace ForecastTexts
