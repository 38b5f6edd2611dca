#pragma once

#include "AheadConflict.h"
#include "PlanItem.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What `git rebase -i` will do with one row, told before anything is rewritten.
struct RowForecast {
    enum class Kind {
        Clean,         // applies (a fold whose change is already there folds quietly too)
        Conflict,      // git stops here with unmerged files
        BecomesEmpty,  // its change is already there: git stops, and Apply skips it
        SplitMismatch, // applies, but its buckets do not rebuild the commit at its new place
        EmptiesFold,   // a squash or fixup that undoes the commit it folds into: git stops
        NothingBefore, // a squash or fixup with no commit to fold into: git refuses the plan
        Dropped,       // a drop row
        NotChecked,    // after a conflict or a refused plan: depends on what happens there
    };

    Kind kind = Kind::NotChecked;
    QStringList files; // Conflict: the conflicting paths
    // Conflict: rows it came after that change those files and are now dropped or below it:
    // their change is missing under it.
    QList<int> buildsOn;
    // SplitMismatch: buckets (from 1) with none of their hunks here, which make no commit
    QList<int> emptyBuckets;
    int leftoverHunks = 0; // SplitMismatch: hunks no bucket takes, which go to a leftover commit
    // A squash or fixup whose commit above becomes empty: git folds it into the commit before
    // that one, or into the base of the plan when there is none.
    bool foldsFurtherUp = false;
    // A row resolved before Apply: its resolution settles the conflict it meets now (the row
    // applies with it), or it no longer fits (the row conflicts otherwise, or not at all) and
    // is never used.
    enum class Resolution { None, Used, Stale };
    Resolution resolution = Resolution::None;

    bool operator==(const RowForecast&) const = default;
};

struct PlanForecast {
    enum class Status {
        Clean,       // every row applies
        Conflict,    // stops at `problemRow`, with unmerged files or on a fold left empty
        PlanError,   // git refuses the plan as written: `problemRow` folds into nothing
        Unavailable, // the preview could not run; `reason` says why
    };

    Status status = Status::Unavailable;
    QList<RowForecast> rows; // one per plan row, in plan order
    int problemRow = -1;     // the conflicting or refused row; -1 when none
    QString reason;          // Unavailable: why
    // The conflicting hunks of `problemRow`, both sides between conflict markers, as a diff of
    // the tree before that row against git's merged tree.
    QString conflictDiff;
    // The conflict of `problemRow` with its stages' contents, to resolve it ahead; empty when
    // too large to copy.
    AheadConflict conflict;
    // Known when every row was checked: the paths whose content after Apply differs from today's
    // tip (empty: the trees are equal).
    std::optional<QStringList> differsFromTip;

    bool operator==(const PlanForecast&) const = default;
};

namespace PlanPreview {
struct Request {
    QString repoPath;
    QList<PlanItem> plan;
    QString base;              // as loaded: the plan is replayed onto it
    QStringList originalOrder; // row ids as loaded, to tell which change a conflict misses

    bool operator==(const Request&) const = default;
};

// Replays the plan with git's own merge in a private object folder. `cancelled` is polled
// between rows and while git works; a cancelled forecast is Unavailable with reason "".
PlanForecast predict(const Request& request, const std::function<bool()>& cancelled = {});
} // namespace PlanPreview
