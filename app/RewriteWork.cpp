#include "RewriteWork.h"

#include "GitPath.h"
#include "RewriteJournal.h"
#include "TavrickError.h"

#include <future>

namespace {
// The journal remembers where the branch and the ones it moved along ended up, so the rewrite
// can be undone. A journal that cannot be written leaves the rewrite as it is.
void recordAfter(const GitRunner& git, const RebaseOutcome& outcome) {
    try {
        if (outcome.record) {
            RewriteJournal::writeRecord(git, outcome.backupRef, outcome.record->before,
                                        outcome.record->record);
            return;
        }
        QString head = outcome.newHead;
        if (head.isEmpty())
            head = git.runImpl({QStringLiteral("rev-parse"), QStringLiteral("HEAD")})
                       .standardOutput.trimmed();
        RewriteJournal::recordAfter(git, outcome.backupRef, head, outcome.movingRefs);
    } catch (const TavrickError&) {
    }
}
} // namespace

void Rewrite::reread(const HistoryRequest& request, RewriteResult& result,
                     const std::optional<RepositoryAfter>& known) {
    try {
        result.reloaded = RebaseEngine(GitRunner(request.repoPath))
                              .loadPlan(request.depth, request.customBase, known);
    } catch (const TavrickError& error) {
        result.reloadError = error.description();
    }
}

void Rewrite::settle(const RebaseEngine& runEngine, const HistoryRequest& request, RebaseRun run,
                     RewriteResult& result) {
    // Putting things back must run to its end even when the run itself was cancelled.
    const RebaseEngine engine(runEngine.runner().uncancellable());
    result.outcome = run.outcome;
    result.stop.active = run.active;
    switch (run.outcome.kind) {
    case RebaseOutcome::Kind::Conflicted:
        result.stop.remaining = engine.readRemainingTodo().value_or(QList<PlanItem>());
        result.stop.conflicts = engine.conflictedFiles();
        result.stop.stoppedCommit = engine.stoppedCommit();
        return;
    case RebaseOutcome::Kind::Failed:
        if (run.outcome.needsRestore) {
            engine.abortQuietly();
            try {
                result.restore = engine.rollBack(run.outcome.backupRef, run.outcome.headName);
            } catch (const GitLaunchError& error) {
                result.restore = RestoreResult{false, error.description(), {}};
            }
            result.outcome->log += result.restore->log;
            if (!result.restore->restored)
                result.outcome->log +=
                    QStringLiteral("\n!! ") + result.restore->detail + QLatin1Char('\n');
        }
        break;
    case RebaseOutcome::Kind::Success: {
        // The journal's record is written beside the reload: neither reads what the other
        // writes, and both are done before the window hears of either.
        auto recorded = std::async(std::launch::async, [&engine, &outcome = run.outcome] {
            recordAfter(engine.runner(), outcome);
        });
        reread(request, result, run.after);
        recorded.get();
        return;
    }
    }
    reread(request, result);
}

QString Rewrite::failureText(const TavrickError& error) {
    const QString reason = GitPath::notGitReason(GitPath::resolved());
    return reason.isEmpty() ? error.description()
                            : reason + QStringLiteral(" Set the git path in Preferences. (") +
                                  error.description() + QLatin1Char(')');
}
