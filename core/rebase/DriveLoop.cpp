#include "AheadAtStop.h"
#include "EngineError.h"
#include "GitFormat.h"
#include "RebaseEngine.h"

#include <QFileInfo>

namespace {
const PlanItem* rowOf(const QList<PlanItem>& plan, const QString& hash) {
    if (hash.isEmpty())
        return nullptr;
    const auto row = std::find_if(plan.cbegin(), plan.cend(), [&](const PlanItem& item) {
        return item.commit.fullHash.startsWith(hash);
    });
    return row == plan.cend() ? nullptr : &*row;
}

RebaseOutcome outcomeOf(const ActiveRebase& active, RebaseOutcome::Kind kind, bool needsRestore) {
    RebaseOutcome outcome;
    outcome.kind = kind;
    outcome.log = active.log;
    outcome.backupRef = active.backupRef;
    outcome.needsRestore = needsRestore;
    outcome.droppedAsEmpty = active.droppedAsEmpty;
    outcome.headName = active.headName;
    outcome.movingRefs = active.movingRefs;
    return outcome;
}

QString firstLine(const QString& message) {
    return message.section(QLatin1Char('\n'), 0, 0);
}

QString withoutFinalNewlines(QString text) {
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}
} // namespace

bool RebaseEngine::stoppedForEdit() const {
    // git leaves "amend" behind only when it stopped after making the commit: an edit row,
    // or a reword whose commit a hook rejected.
    return QFileInfo::exists(gitPath(QStringLiteral("rebase-merge/amend")));
}

bool RebaseEngine::hasUncommittedChanges(bool untracked) const {
    const GitRunner::Result status = m_runner.runImpl(
        {QStringLiteral("status"), QStringLiteral("--porcelain"), QStringLiteral("-z"),
         untracked ? QStringLiteral("--untracked-files=normal")
                   : QStringLiteral("--untracked-files=no"),
         QStringLiteral("--ignore-submodules=none")});
    return status.exitCode != 0 || !status.standardOutput.isEmpty();
}

QString RebaseEngine::attemptedCommit() const {
    QFile file(gitPath(QStringLiteral("REBASE_HEAD")));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).trimmed()
                                          : QString();
}

bool RebaseEngine::stoppedOnEmptyPick() const {
    // A pick git attempted (REBASE_HEAD) and did not put back to try again (a refusal such as
    // an untracked file in the way reschedules it), which left nothing staged and nothing
    // changed: applying the commit changes nothing.
    const QString attempted = attemptedCommit();
    if (attempted.isEmpty())
        return false;
    if (const std::optional<QList<PlanItem>> todo = readRemainingTodo();
        todo && !todo->isEmpty() && attempted.startsWith(todo->first().commit.fullHash))
        return false;
    return !hasUncommittedChanges();
}

RebaseRun RebaseEngine::cancelled(ActiveRebase& active) const {
    active.log += QStringLiteral("\n!! Cancelled by user; rolling back to the backup.\n");
    active.cleanup();
    RebaseOutcome outcome = outcomeOf(active, RebaseOutcome::Kind::Failed, true);
    outcome.cancelled = true;
    return {outcome, nullptr, active.lock};
}

RebaseOutcome RebaseEngine::finish(const QList<PlanItem>& plan, ActiveRebase& active) const {
    const bool inProgress = isRebaseInProgress();
    RebaseOutcome outcome =
        outcomeOf(active, inProgress ? RebaseOutcome::Kind::Failed : RebaseOutcome::Kind::Success,
                  inProgress);
    if (inProgress) {
        active.cleanup();
        return outcome;
    }
    // The run's folder goes while git reads the new history.
    GitRunner::Pending history = startNewHistoryRead(active);
    active.cleanup();
    verify(plan, active, newHistory(history), outcome);
    return outcome;
}

QString RebaseEngine::splitAt(const PlanItem& row, ActiveRebase& active) const {
    QStringList made;
    const QString splitLog = runSplit(*row.editPlan, row.commit.subject, &made);
    active.splitSubjects.insert(row.commit.fullHash, made);
    return QStringLiteral("\n── Splitting ") + row.commit.shortHash + QStringLiteral(" into ") +
           QString::number(row.editPlan->buckets.size()) + QStringLiteral(" commits ──\n") +
           splitLog;
}

RebaseRun RebaseEngine::driveLoop(const QList<PlanItem>& plan,
                                  const std::shared_ptr<ActiveRebase>& active) const {
    try {
        RebaseRun run = drive(plan, active);
        run.lock = active->lock;
        return run;
    } catch (const GitCancelled&) {
        return cancelled(*active);
    }
}

RebaseRun RebaseEngine::drive(const QList<PlanItem>& plan,
                              const std::shared_ptr<ActiveRebase>& active) const {
    const auto failed = [&](const QString& line, bool abort) {
        active->log += line;
        if (active->handedToUser && hasUncommittedChanges(true)) {
            // Rolling back would throw away what the user may have changed or added during the
            // stop (an abort overwrites untracked files the old tip has): the stop goes back to
            // them, to continue or to abort.
            active->log += QStringLiteral(
                "!! There are uncommitted or untracked files, so Tavrick left the rebase stopped. "
                "Commit, move or undo them and continue, or abort the rebase.\n");
            RebaseOutcome outcome = outcomeOf(*active, RebaseOutcome::Kind::Conflicted, false);
            outcome.conflictedFiles = unmergedFiles();
            return RebaseRun{outcome, active, active->lock};
        }
        if (abort)
            abortQuietly();
        active->cleanup();
        return RebaseRun{outcomeOf(*active, RebaseOutcome::Kind::Failed, true), nullptr};
    };

    const qsizetype bound = plan.size() + 4;
    // A stop settled with a resolution made ahead moves git on to another row: it takes no
    // pass of its own, and each row has at most one.
    qsizetype settledAhead = 0;
    for (qsizetype pass = 0; pass < bound; ++pass) {
        // Each pass looks at where git stands now and does the one thing that state needs.
        if (!isRebaseInProgress())
            return {finish(plan, *active), nullptr};
        if (const QStringList files = unmergedFiles(); !files.isEmpty()) {
            if (settledAhead < plan.size() && AheadAtStop::settle(*this, plan, *active)) {
                ++settledAhead;
                --pass;
                continue;
            }
            active->handedToUser = true;
            RebaseOutcome outcome = outcomeOf(*active, RebaseOutcome::Kind::Conflicted, false);
            outcome.conflictedFiles = files;
            return {outcome, active};
        }

        const PlanItem* row = rowOf(plan, readStoppedSha().value_or(QString()));
        const bool madeCommit = stoppedForEdit();
        if (madeCommit && row && row->verb == Verb::Edit) {
            if (row->editPlan && !row->editPlan->buckets.isEmpty()) {
                try {
                    active->log += splitAt(*row, *active);
                } catch (const GitCancelled&) {
                    throw;
                } catch (const TavrickError& error) {
                    return failed(QStringLiteral("\n!! split failed for ") + row->commit.shortHash +
                                      QStringLiteral(": ") + error.description() +
                                      QLatin1Char('\n'),
                                  true);
                }
            } else {
                active->log += QStringLiteral("\n── Pausing on edit ") + row->commit.shortHash +
                               QStringLiteral(" (no split plan, continuing) ──\n");
            }
        } else if (!madeCommit && stoppedOnEmptyPick()) {
            if (const PlanItem* empty = rowOf(plan, attemptedCommit()))
                active->droppedAsEmpty.append(empty->commit.shortHash + QLatin1Char(' ') +
                                              empty->commit.subject);
            active->log += QStringLiteral("\n  Empty cherry-pick — auto-skipping.\n");
            const GitRunner::Result skipped =
                m_runner.runImpl({QStringLiteral("rebase"), QStringLiteral("--skip")}, active->env);
            active->log += format(skipped, QStringLiteral("rebase --skip (auto, empty)"));
            continue;
        } else if (!madeCommit || row) {
            // git stopped for a reason of its own (a hook rejected a reworded commit, a file
            // is in the way, the todo cannot run): going on would skip or lose that step.
            const QString where =
                row ? row->commit.shortHash + QLatin1Char(' ') + row->commit.subject
                    : QStringLiteral("a step it could not carry out");
            return failed(QStringLiteral("\n!! git stopped at ") + where +
                              QStringLiteral("; see git's reason above. Rolling back.\n"),
                          false);
        }
        // Otherwise git stopped after a commit of a row this plan does not know: carry on.

        const GitRunner::Result continued =
            m_runner.runImpl({QStringLiteral("rebase"), QStringLiteral("--continue")}, active->env);
        active->log += format(continued, QStringLiteral("rebase --continue"));
    }

    return failed(QStringLiteral("\n!! pause loop exceeded safety bound; aborting\n"), true);
}

GitRunner::Pending RebaseEngine::startNewHistoryRead(const ActiveRebase& active) const {
    QStringList args{QStringLiteral("log"), QStringLiteral("--reverse"), QStringLiteral("-z"),
                     QStringLiteral("--format=%H%x00%T%x00%B")};
    args << GitFormat::logOptions() << active.base + QStringLiteral("..HEAD");
    return m_runner.start(args);
}

NewHistory RebaseEngine::newHistory(GitRunner::Pending& read) {
    const GitRunner::Result log = read.wait();
    NewHistory history;
    if (log.exitCode != 0) {
        history.unreadable = log.standardError.trimmed();
        return history;
    }
    // Hash, tree and message of each commit, oldest first.
    const QStringList fields = log.standardOutput.split(QChar(0));
    for (qsizetype i = 0; i + 2 < fields.size(); i += 3)
        history.commits.append({fields[i], fields[i + 1], fields[i + 2]});
    return history;
}

void RebaseEngine::verify(const QList<PlanItem>& plan, const ActiveRebase& active,
                          const NewHistory& history, RebaseOutcome& outcome) {
    // What each row should have become: its commits' expected messages ("" for any), in order.
    struct Expected {
        QString message; // full message, or "" for any
        bool subjectOnly = false;
        QString row;
    };
    QList<Expected> expected;
    QSet<QString> dropped;
    for (const QString& entry : active.droppedAsEmpty)
        dropped.insert(entry.section(QLatin1Char(' '), 0, 0));
    bool dropsRows = false;
    for (const PlanItem& item : plan) {
        const QString label = item.commit.shortHash + QLatin1Char(' ') + item.commit.subject;
        if (item.verb == Verb::Drop || active.skipped.contains(item.commit.fullHash)) {
            dropsRows = true;
            continue;
        }
        if (dropped.contains(item.commit.shortHash))
            continue;
        if (item.verb == Verb::Squash || item.verb == Verb::Fixup) {
            if (const auto it = active.expectedMessages.find(item.commit.fullHash);
                it != active.expectedMessages.cend() && !expected.isEmpty())
                expected.last().message = *it;
            continue;
        }
        if (const auto split = active.splitSubjects.find(item.commit.fullHash);
            split != active.splitSubjects.cend()) {
            for (const QString& subject : *split)
                expected.append({subject, true, label});
            continue;
        }
        expected.append({active.expectedMessages.value(item.commit.fullHash), false, label});
    }

    if (history.unreadable) {
        outcome.differences = {QStringLiteral("The new history could not be read: ") +
                               *history.unreadable};
        return;
    }
    const QList<NewCommit>& made = history.commits;
    const qsizetype commits = made.size();
    if (commits > 0)
        outcome.newHead = made.last().hash;

    QStringList differences;
    if (commits != expected.size()) {
        differences.append(QStringLiteral("The plan makes %1 commits, but the branch now has %2.")
                               .arg(expected.size())
                               .arg(commits));
    } else {
        for (qsizetype i = 0; i < commits; ++i) {
            const Expected& want = expected[i];
            if (want.message.isEmpty())
                continue;
            const QString& got = made[i].message;
            const bool same = want.subjectOnly
                                  ? firstLine(got) == want.message
                                  : withoutFinalNewlines(got) == withoutFinalNewlines(want.message);
            if (!same)
                differences.append(QStringLiteral("%1 has the message “%2”, not the one planned.")
                                       .arg(want.row, firstLine(got)));
        }
    }
    // A conflict resolved, at a stop or ahead, puts what the user chose in the tree.
    const bool resolved =
        active.handedToUser || std::any_of(plan.cbegin(), plan.cend(), [](const PlanItem& item) {
            return item.resolution.has_value();
        });
    if (!dropsRows && !resolved) {
        const QString original = active.originalTree;
        const QString now = commits > 0 ? made.last().tree : QString();
        if (!original.isEmpty() && !now.isEmpty() && original != now)
            differences.append(QStringLiteral(
                "The files at the new tip differ from the original tip's, though nothing was "
                "dropped."));
    }
    outcome.differences = differences;
}
