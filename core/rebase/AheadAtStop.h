#pragma once

#include "PlanItem.h"

#include <QList>

class ActiveRebase;
class RebaseEngine;

// git's rebase stopped on a conflict of a row resolved ahead: when the index holds exactly the
// conflict the resolution was made for, its result goes into the index and the working tree
// (the same objects the in-memory path writes) and the rebase continues, with no sheet shown.
namespace AheadAtStop {
// True when it settled the stop and ran `rebase --continue`; false leaves the stop as it is.
bool settle(const RebaseEngine& engine, const QList<PlanItem>& plan, ActiveRebase& active);
} // namespace AheadAtStop
