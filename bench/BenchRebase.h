#pragma once

#include "ApplyRoute.h"
#include "BenchSupport.h"
#include "Measures.h"
#include "PlanItem.h"

#include <QList>
#include <QMap>
#include <QString>

// The plan the apply and preview measures share, and git's own `rebase -i` of it.
namespace Bench {

constexpr int swapStride = 5;

// Every fifth row trades places with the row after it.
QList<PlanItem> swapped(QList<PlanItem> plan);

// Writes the plan's todo list to `path` and gives the editors that hand it to `rebase -i`,
// as Apply does.
QMap<QString, QString> todoEditors(const QString& path, const QList<PlanItem>& plan);

// partsHistory(rowCount) on top of a first commit of `fileCount` files in 100 folders.
FastImport wideHistory(int fileCount, int rowCount);

// `git rebase -i --no-autostash base` with those editors, run bare.
GitOutput bareRebase(const QString& repo, const QString& base,
                     const QMap<QString, QString>& editors);

// One apply measure: the plan that swaps every fifth of the newest `depth` rows, applied by
// RebaseEngine::apply on `route` against `git rebase -i` with the same todo. With three ids
// the session's apply is timed too: against git, and against git plus the session's reload.
struct ApplyMeasure {
    QString repo;
    QString tip;
    int depth = 0;
    ApplyRoute route = ApplyRoute::GitRebase;
    QString what; // how the plan and its tree are named in the table
    QStringList ids;
    std::optional<double> engineGoal;
    std::optional<double> sessionGoal;
    std::optional<double> sessionReloadGoal;
};
void measureApplyPlan(const Options& options, const ApplyMeasure& measure);

} // namespace Bench
