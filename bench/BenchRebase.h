#pragma once

#include "BenchSupport.h"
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

// `git rebase -i --no-autostash base` with those editors, run bare.
GitOutput bareRebase(const QString& repo, const QString& base,
                     const QMap<QString, QString>& editors);

} // namespace Bench
