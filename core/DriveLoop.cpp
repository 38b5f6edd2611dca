/*
 * Drives a started rebase to its end. At each stop it reports conflicts, runs the planned split of
 * an edit commit, continues, and skips picks that became empty. Every pass either returns or runs
 * git rebase --continue, and sometimes --skip. The shared ActiveRebase collects the log and is
 * cleaned up when the run ends. A conflict instead returns it with the outcome, so the session can
 * resume later. The number of passes is bounded, and reaching the bound aborts the rebase.
 */
#include "EngineError.h"
#include "RebaseEngine.h"

namespace {
void abortQuietly(const GitRunner& runner) {
    try {
        // A non-zero exit is ignored too, since runImpl reports it without throwing.
        runner.runImpl({QStringLiteral("rebase"), QStringLiteral("--abort")});
    } catch (const GitLaunchError&) {
    }
}

} // namespace

RebaseOutcome RebaseEngine::finish(ActiveRebase& active) const {
    // Read before cleanup. A rebase still standing after the last step is reported as Failed, and
    // that state is carried in the last field.
    const bool inProgress = isRebaseInProgress();
    active.cleanup();
    return RebaseOutcome{inProgress ? RebaseOutcome::Kind::Failed : RebaseOutcome::Kind::Success,
                         {},
                         active.log,
                         active.backupRef,
                         inProgress};
}

bool RebaseEngine::stoppedOnEmptyPick() const {
    // Decided from the repository, not from git's wording: git stands in a rebase with
    // nothing staged and nothing changed, so the commit it wants to make would be empty.
    const auto quiet = [this](const QStringList& args) {
        // git diff --quiet exits 0 only when there is no difference.
        return m_runner.runImpl(args).exitCode == 0;
    };
    return isRebaseInProgress() &&
           quiet({QStringLiteral("diff"), QStringLiteral("--cached"), QStringLiteral("--quiet")}) &&
           quiet({QStringLiteral("diff"), QStringLiteral("--quiet")});
}

RebaseRun RebaseEngine::driveLoop(const QList<PlanItem>& plan,
                                  const std::shared_ptr<ActiveRebase>& active) const {
    // No rebase is standing, so the first step already finished everything.
    if (!isRebaseInProgress())
        return {finish(*active), nullptr};
    // A conflict hands back the shared state without cleaning it up, so the temporary files and
    // environment last until the session resumes.
    const auto conflicted = [&](const QStringList& files) {
        return RebaseRun{RebaseOutcome{RebaseOutcome::Kind::Conflicted, files, active->log,
                                       active->backupRef, false},
                         active};
    };

    // One pass per planned row plus four more; for example, a three-row plan gets seven passes
    // before the loop gives up.
    const qsizetype bound = plan.size() + 4;
    for (qsizetype pass = 0; pass < bound; ++pass) {
        if (const QStringList files = unmergedFiles(); !files.isEmpty())
            return conflicted(files);

        if (const std::optional<QString> stopped = readStoppedSha()) {
            const auto row = std::find_if(plan.cbegin(), plan.cend(), [&](const PlanItem& item) {
                // The stopped hash may be shorter than the full one, so rows are matched by
                // prefix; only Edit rows act on the stop.
                return item.commit.fullHash.startsWith(*stopped);
            });
            if (row != plan.cend() && row->verb == Verb::Edit) {
                const QString& shortHash = row->commit.shortHash;
                // A split runs only when the edit plan has buckets; otherwise the stop is logged
                // and the loop continues as for a plain pick.
                if (row->editPlan && !row->editPlan->buckets.isEmpty()) {
                    try {
                        const QString splitLog = runSplit(*row->editPlan, row->commit.subject);
                        active->log += QStringLiteral("\n── Splitting ") + shortHash +
                                       QStringLiteral(" into ") +
                                       QString::number(row->editPlan->buckets.size()) +
                                       QStringLiteral(" commits ──\n") + splitLog;
                    } catch (const TavrickError& error) {
                        active->log += QStringLiteral("\n!! split failed for ") + shortHash +
                                       QStringLiteral(": ") + error.description() +
                                       QLatin1Char('\n');
                        // A failed split aborts the whole rebase and removes the temporary files
                        // before it reports Failed.
                        abortQuietly(m_runner);
                        active->cleanup();
                        return {RebaseOutcome{RebaseOutcome::Kind::Failed,
                                              {},
                                              active->log,
                                              active->backupRef,
                                              true},
                                nullptr};
                    }
                } else {
                    active->log += QStringLiteral("\n── Pausing on edit ") + shortHash +
                                   QStringLiteral(" (no split plan, continuing) ──\n");
                }
            }
        }

        const GitRunner::Result continued =
            m_runner.runImpl({QStringLiteral("rebase"), QStringLiteral("--continue")}, active->env);
        active->log += format(continued, QStringLiteral("rebase --continue"));
        if (continued.exitCode == 0) {
            // Success with a rebase still standing means git stopped again, for example on the
            // next edit, so another pass handles it.
            if (isRebaseInProgress())
                continue;
            return {finish(*active), nullptr};
        }

        // A failed continue that left unmerged files is a conflict stop.
        if (const QStringList files = unmergedFiles(); !files.isEmpty())
            return conflicted(files);
        // Any other failure ends the run; finish then reports Failed, because the rebase is still
        // in progress.
        if (!stoppedOnEmptyPick())
            return {finish(*active), nullptr};
        active->log += QStringLiteral("\n  Empty cherry-pick — auto-skipping.\n");
        const GitRunner::Result skipped =
            m_runner.runImpl({QStringLiteral("rebase"), QStringLiteral("--skip")}, active->env);
        active->log += format(skipped, QStringLiteral("rebase --skip (auto, empty)"));
        // A skip that lands on a conflicting commit is a conflict stop, not a failure: the
        // next pass finds the unmerged files.
        if (!isRebaseInProgress())
            return {finish(*active), nullptr};
    }

    // Reached only after every pass continued without the rebase ending.
    active->log += QStringLiteral("\n!! pause loop exceeded safety bound; aborting\n");
    abortQuietly(m_runner);
    active->cleanup();
    return {RebaseOutcome{RebaseOutcome::Kind::Failed, {}, active->log, active->backupRef, true},
            nullptr};
}
