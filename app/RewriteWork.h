#pragma once

#include "ActiveRebase.h"
#include "ConflictedFile.h"
#include "RebaseEngine.h"
#include "RebaseOutcome.h"
#include "RestoreResult.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class TavrickError;

// The worker's side of rewriting a branch (Apply, and continue, skip or abort of a stop): what
// it starts from, what it hands back to the UI thread, and the steps every rewrite shares.

// What the conflict sheet shows of a rebase stopped on a conflict, as read from the repository.
struct StopDetails {
    std::shared_ptr<ActiveRebase> active; // none when there is no stop
    QList<ConflictedFile> conflicts;
    QList<PlanItem> remaining; // the rows git still has to run
    std::optional<Commit> stoppedCommit;
};

// The window of history read again once a rewrite is over.
struct HistoryRequest {
    QString repoPath;
    qint64 depth = 0;
    std::optional<QString> customBase;
};

// What every rewrite starts from, taken on the UI thread when it is asked for.
struct RewriteStart {
    HistoryRequest reread;
    QList<PlanItem> plan;
    CancelFlag cancel;
};

// The engine's outcome, and what the session needs afterwards: a reloaded history, or the stop
// git is in.
struct RewriteResult {
    std::optional<RebaseOutcome> outcome; // none when the operation failed outright
    QString error;
    bool keepsStop = false;    // a failed continue or skip leaves the conflict as it was
    bool historyMoved = false; // refused: the branch changed after the plan was read
    std::optional<LoadedPlan> reloaded;
    QString reloadError;
    StopDetails stop;                     // a conflict: where git stopped
    std::optional<RestoreResult> restore; // set when the backup was to be put back
    bool aborted = false;                 // the user's own Abort
    // The stop was no longer ours (the rebase was ended or replaced outside): what was found.
    QString staleStop;
};

using RewriteWork = std::function<RewriteResult(const RewriteStart&)>;

namespace Rewrite {
// With `known`, what the run made sure of about the repository is not read again.
void reread(const HistoryRequest& request, RewriteResult& result,
            const std::optional<RepositoryAfter>& known = std::nullopt);
// Turns an engine outcome into repository state the user can work with: a failed run is
// rolled back to the backup, and the history is read again once the rebase is over.
void settle(const RebaseEngine& runEngine, const HistoryRequest& request, RebaseRun run,
            RewriteResult& result);
// A git that cannot run, or is not git, is the cause, whatever the step that failed said.
QString failureText(const TavrickError& error);
} // namespace Rewrite
