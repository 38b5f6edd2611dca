#include "RebaseSession.h"

#include "Counted.h"
#include "EngineError.h"
#include "GitPath.h"
#include "PlanPreviewer.h"
#include "Preferences.h"
#include "RebaseEngine.h"
#include "RewriteJournal.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QThread>
#include <QVariantMap>
#include <QtConcurrent/QtConcurrentRun>

#include <limits>
#include <utility>

// What a worker hands back to the UI thread: the engine's outcome, and what the session
// needs afterwards (a reloaded history, or the rows git still has to run).
struct SessionOperationResult {
    std::optional<RebaseOutcome> outcome; // none when the operation failed outright
    std::shared_ptr<ActiveRebase> active;
    QString error;
    bool keepsStop = false;    // a failed continue or skip leaves the conflict as it was
    bool historyMoved = false; // refused: the branch changed after the plan was read
    std::optional<LoadedPlan> reloaded;
    QString reloadError;
    std::optional<QList<PlanItem>> remaining;
    QList<ConflictedFile> conflicts;
    std::optional<Commit> stoppedCommit;
    std::optional<RestoreResult> restore; // set when the backup was to be put back
    bool aborted = false;                 // the user's own Abort
    // The stop was no longer ours (the rebase was ended or replaced outside): what was found.
    QString staleStop;
};

namespace {
struct LoadRequest {
    QString repoPath;
    qint64 depth;
    std::optional<QString> customBase;
};

// What to read again once a rewrite is over: the same window of history, except that a plan
// that showed all of it shows all of it again, however many commits a split added.
LoadRequest reloadRequest(const RebaseSession& session) {
    const bool whole = session.requestedDepth() >= session.totalNonMergeCount();
    return {session.repoPath(),
            whole ? std::numeric_limits<qint64>::max() : session.requestedDepth(),
            session.customBase()};
}

void reload(const LoadRequest& request, SessionOperationResult& result) {
    try {
        result.reloaded =
            RebaseEngine(GitRunner(request.repoPath)).loadPlan(request.depth, request.customBase);
    } catch (const TavrickError& error) {
        result.reloadError = error.description();
    }
}

// Turns an engine outcome into repository state the user can work with: a failed run is
// rolled back to the backup, and the history is read again once the rebase is over.
void settle(const RebaseEngine& runEngine, const LoadRequest& request, RebaseRun run,
            SessionOperationResult& result) {
    // Putting things back must run to its end even when the run itself was cancelled.
    const RebaseEngine engine(runEngine.runner().uncancellable());
    result.outcome = run.outcome;
    result.active = run.active;
    switch (run.outcome.kind) {
    case RebaseOutcome::Kind::Conflicted:
        result.remaining = engine.readRemainingTodo();
        result.conflicts = engine.conflictedFiles();
        result.stoppedCommit = engine.stoppedCommit();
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
        // The journal remembers where the branch ended up, so the rewrite can be undone; it is
        // written while the history is read again.
        std::optional<GitRunner::Pending> journal;
        try {
            QString head = run.outcome.newHead;
            if (head.isEmpty())
                head = engine.runner()
                           .runImpl({QStringLiteral("rev-parse"), QStringLiteral("HEAD")})
                           .standardOutput.trimmed();
            journal =
                RewriteJournal::startRecordingAfter(engine.runner(), run.outcome.backupRef, head);
        } catch (const TavrickError&) {
        }
        reload(request, result);
        if (journal)
            journal->wait();
        return;
    }
    }
    reload(request, result);
}

// A git that cannot run, or is not git, is the cause, whatever the step that failed said.
QString failureText(const TavrickError& error) {
    const QString reason = GitPath::notGitReason(GitPath::resolved());
    return reason.isEmpty() ? error.description()
                            : reason + QStringLiteral(" Set the git path in Preferences. (") +
                                  error.description() + QLatin1Char(')');
}

// What a stop that is no longer ours turned into, for the status line.
QString staleStopText(const RebaseEngine& engine, const ActiveRebase& active) {
    const QString state =
        engine.isRebaseInProgress()
            ? QStringLiteral("A rebase Tavrick did not start is in progress now")
            : QStringLiteral("The rebase was finished or aborted outside Tavrick");
    return state + QStringLiteral(". Tavrick changed nothing; the state before Apply is kept at ") +
           active.backupRef + QLatin1Char('.');
}

// Rebases stopped in tabs that were closed, by git directory: reopening the repository in this
// run picks up the whole stop, reword messages included.
QHash<QString, std::shared_ptr<ActiveRebase>>& parkedStops() {
    static QHash<QString, std::shared_ptr<ActiveRebase>> parked;
    return parked;
}

// The stop a load found, whole if a closed tab of this run parked it (reword messages too).
std::shared_ptr<ActiveRebase> adoptStop(const std::shared_ptr<ActiveRebase>& found,
                                        const QString& gitDir) {
    const std::shared_ptr<ActiveRebase> parked = parkedStops().take(gitDir);
    if (found && parked && parked->backupRef == found->backupRef)
        return parked;
    if (parked)
        parked->cleanup(); // that stop has ended meanwhile
    return found;
}

// Repositories (by their common git directory) with an operation running in some tab.
QSet<QString>& busyRepositories() {
    static QSet<QString> busy;
    return busy;
}

} // namespace

RebaseSession::RebaseSession(QObject* parent)
    : QObject(parent)
    , m_plan(this)
    , m_requestedDepth(Preferences::shared().defaultDepth())
    , m_remainingTodo(this)
    , m_journal(this) {
    connect(&m_journal, &RewriteJournalModel::undoableChanged, this,
            &RebaseSession::canUndoRewriteChanged);
    connect(&m_journal, &RewriteJournalModel::isBusyChanged, this,
            &RebaseSession::canUndoRewriteChanged);
    connect(&m_journal, &RewriteJournalModel::messageChanged, this, [this] {
        if (!m_journal.message().isEmpty())
            setActionMessage(m_journal.message());
    });
    connect(&m_journal, &RewriteJournalModel::branchRestored, this, [this] {
        m_messageAfterLoad = m_journal.message();
        setSplitSheetCommitID({});
        setRewordSheetCommitID({});
        load(m_repoPath);
    });
    connect(&m_plan, &QAbstractItemModel::rowsMoved, this, &RebaseSession::recomputeChangedFlag);
    connect(&m_plan, &QAbstractItemModel::layoutChanged, this,
            &RebaseSession::recomputeChangedFlag);
    connect(&m_plan, &PlanListModel::countChanged, this, &RebaseSession::refreshStatus);
    m_lastStatus = status();
    m_preview = new PlanPreviewer(this);
}

RebaseSession::~RebaseSession() {
    // Not parked: nothing in this process will pick the stop up again, so its files go. The
    // stop itself stays in the repository.
    if (m_activeRebase)
        m_activeRebase->cleanup();
    releaseRepository();
}

void RebaseSession::parkStop() {
    // The stop stays in the repository; reopening it in this run takes the whole of it back.
    if (!m_activeRebase || !m_identity || m_isApplying)
        return;
    parkedStops().insert(m_identity->gitDir, m_activeRebase);
    clearStop();
}

QString RebaseSession::repoName() const {
    if (m_repoPath.isEmpty())
        return QStringLiteral("Tavrick");
    return QFileInfo(QDir::cleanPath(m_repoPath)).fileName();
}

QString RebaseSession::status() const {
    if (m_actionMessage && !m_actionMessage->isEmpty())
        return *m_actionMessage;
    if (!m_externalOperation.isEmpty())
        return QStringLiteral("This repository is in the middle of %1 that Tavrick did not "
                              "start. Finish or abort it with git, then reload.")
            .arg(m_externalOperation);
    if (m_branch.isEmpty() && m_plan.count() == 0)
        return QStringLiteral("Open a git repo to begin.");
    const qint64 rows = m_plan.count();
    if (rows > 0) {
        const QString tail = rows < m_totalNonMergeCount
                                 ? QStringLiteral(" of %1 on ").arg(m_totalNonMergeCount)
                                 : QStringLiteral(" (all) on ");
        return QStringLiteral("Loaded ") + counted(rows, QStringLiteral("commit")) + tail +
               m_branch + QLatin1Char('.');
    }
    return QStringLiteral("No commits loaded on ") + m_branch + QLatin1Char('.');
}

QString RebaseSession::lastOutcomeKind() const {
    if (!m_lastOutcome)
        return {};
    // Checked first: an abort whose restore failed must not read as restored.
    if (m_lastOutcomeNotRestored)
        return QStringLiteral("unrestored");
    if (m_lastOutcomeAborted)
        return QStringLiteral("aborted");
    if (m_lastOutcomeChangedNothing)
        return QStringLiteral("refused");
    if (m_lastOutcome->cancelled)
        return QStringLiteral("cancelled");
    switch (m_lastOutcome->kind) {
    case RebaseOutcome::Kind::Success:
        return QStringLiteral("success");
    case RebaseOutcome::Kind::Failed:
        return QStringLiteral("failed");
    case RebaseOutcome::Kind::Conflicted:
        return QStringLiteral("conflicted");
    }
    return {};
}

bool RebaseSession::canUndoRewrite() const {
    return !m_journal.undoableBackupRef().isEmpty() && !m_journal.isWriting() && !m_isApplying &&
           !isStopped();
}

void RebaseSession::undoRewrite() {
    if (canUndoRewrite())
        m_journal.undoLast();
}

bool RebaseSession::isReordered() const {
    return m_plan.ids() != m_originalOrder;
}

// Loading -----------------------------------------------------------------------------------

void RebaseSession::load(const QString& repoPath, qint64 depth) {
    // A load while another is on its way replaces it; only a rewrite in progress refuses it.
    if (m_isApplying)
        return;
    setRepoPath(repoPath);
    const qint64 wanted = depth >= 0 ? depth : m_requestedDepth;
    const std::optional<QString> customBase = m_customBase;
    // Our own stopped rebase is not someone else's operation; one Tavrick left stopped here
    // is taken back.
    const bool lookForOthers = !m_activeRebase;
    // The load chooses the selection anew; a diff asked for before it is of no more use.
    m_diffRequest.drop();
    setIsLoading(true);
    m_loadRequest.submit(
        [repoPath, wanted, customBase, lookForOthers] {
            SessionLoadResult result;
            const RebaseEngine engine{GitRunner(repoPath)};
            try {
                result.identity = engine.identity();
                if (lookForOthers)
                    result.resumed = engine.resumeStoppedRebase(&result.heldElsewhere);
                if (result.resumed) {
                    result.conflicts = engine.conflictedFiles();
                    result.remaining = engine.readRemainingTodo().value_or(QList<PlanItem>());
                    result.stoppedCommit = engine.stoppedCommit();
                }
                result.loaded = engine.loadPlan(wanted, customBase);
                // Found by the load's first git run.
                if (lookForOthers && !result.resumed)
                    result.externalOperation =
                        result.loaded->operationInProgress.value_or(QString());
            } catch (const TavrickError& error) {
                result.error = error.description();
            }
            return result;
        },
        [this, lookForOthers](const SessionLoadResult& result) {
            takeLoadResult(result, lookForOthers);
        });
}

void RebaseSession::takeLoadResult(const SessionLoadResult& result, bool lookedForStops) {
    setIsLoading(false);
    if (result.identity != m_identity) {
        m_identity = result.identity;
        emit topLevelChanged();
    }
    if (result.loaded)
        takeLoaded(*result.loaded, result.externalOperation);
    else
        takeLoadFailure(result.error);
    if (!result.heldElsewhere.isEmpty())
        setActionMessage(result.heldElsewhere);
    // Mid-rebase the history may not load (HEAD can stand on the base); the stop still shows.
    const std::shared_ptr<ActiveRebase> resumed =
        lookedForStops && !m_activeRebase && m_identity
            ? adoptStop(result.resumed, m_identity->gitDir)
            : nullptr;
    if (resumed) {
        m_resumed = true;
        takeStop(resumed, result.conflicts, result.remaining, result.stoppedCommit);
    } else {
        refreshStopMessage(); // a reload during a stop keeps saying what it waits for
    }
    emit loadFinished();
}

void RebaseSession::takeLoaded(const LoadedPlan& loaded, const QString& externalOperation) {
    m_movingBranches = loaded.movingBranches;
    m_plan.setItems(loaded.plan);
    setOrigin(loaded.origin());
    setBranch(loaded.branch.isEmpty() ? QStringLiteral("(detached)") : loaded.branch);
    setTotalNonMergeCount(loaded.chopableTotal);
    setRequestedDepth(m_plan.count());
    m_originalOrder = m_plan.ids();
    setSelectedID(loaded.plan.isEmpty() ? QString() : loaded.plan.last().commit.fullHash);
    setActionMessage(std::exchange(m_messageAfterLoad, std::nullopt));
    setExternalOperation(externalOperation);
    recomputeChangedFlag();
    loadDiffForSelection();
    loadHunkCountsInBackground();
    m_journal.setRepository(m_repoPath, loaded.branch);
}

void RebaseSession::takeLoadFailure(const QString& description) {
    m_movingBranches.clear();
    setActionMessage(description);
    m_plan.setItems({});
    m_plan.setHunkCounts({});
    setOrigin({});
    setTotalNonMergeCount(0);
    m_originalOrder.clear();
    setSelectedID({});
    setIsLoadingDiff(false);
    setDiffText({});
    setExternalOperation({});
    recomputeChangedFlag();
}

void RebaseSession::loadAll() {
    if (m_totalNonMergeCount < 1 || m_repoPath.isEmpty())
        return;
    load(m_repoPath, m_totalNonMergeCount);
}

void RebaseSession::setCustomBase(const QString& hash) {
    if (m_repoPath.isEmpty() || m_isApplying)
        return;
    setCustomBaseValue(hash);
    load(m_repoPath);
}

void RebaseSession::clearCustomBase() {
    if (m_repoPath.isEmpty() || m_isApplying)
        return;
    setCustomBaseValue(std::nullopt);
    load(m_repoPath);
}

void RebaseSession::resetPlan() {
    if (m_repoPath.isEmpty() || m_isApplying)
        return;
    setSplitSheetCommitID({});
    setRewordSheetCommitID({});
    load(m_repoPath);
}

// Editing -----------------------------------------------------------------------------------

void RebaseSession::setVerb(const QString& id, const QString& verb) {
    if (const std::optional<Verb> parsed = verbFromText(verb))
        setVerb(id, *parsed);
}

void RebaseSession::setVerb(const QString& id, Verb verb) {
    const int row = rowOf(id);
    if (row < 0 || !canEdit())
        return;
    PlanItem item = m_plan.items()[row];
    const Verb old = item.verb;
    item.verb = verb;
    if (old == Verb::Edit && verb != Verb::Edit) {
        item.editPlan.reset();
    } else if (old == Verb::Reword && verb != Verb::Reword) {
        item.newMessage.reset();
        if (m_rewordSheetCommitID == id)
            setRewordSheetCommitID({});
    }
    m_plan.setItem(row, item);
    recomputeChangedFlag();
    if (verb == Verb::Edit && old != Verb::Edit)
        setSplitSheetCommitID(id);
    else if (verb == Verb::Reword && old != Verb::Reword)
        setRewordSheetCommitID(id);
}

void RebaseSession::selectCommit(const QString& id) {
    setSelectedID(id);
    loadDiffForSelection();
}

void RebaseSession::movePlanItems(const QList<int>& offsets, int destination) {
    if (!canEdit())
        return;
    m_plan.moveItems(offsets, destination);
    recomputeChangedFlag();
}

void RebaseSession::setEditPlan(const QString& id, const std::optional<EditPlan>& editPlan) {
    const int row = rowOf(id);
    if (row < 0 || !canEdit())
        return;
    PlanItem item = m_plan.items()[row];
    item.editPlan = editPlan;
    m_plan.setItem(row, item);
    recomputeChangedFlag();
}

void RebaseSession::saveReword(const QString& id, const QString& newMessage,
                               const QString& original) {
    const int row = rowOf(id);
    if (row < 0 || !canEdit())
        return;
    PlanItem item = m_plan.items()[row];
    const QString message = newMessage.trimmed();
    if (!message.isEmpty() && message != original.trimmed()) {
        item.newMessage = message;
        item.verb = Verb::Reword;
    } else {
        item.newMessage.reset();
        if (item.verb == Verb::Reword)
            item.verb = Verb::Pick;
    }
    m_plan.setItem(row, item);
    setRewordSheetCommitID({});
    recomputeChangedFlag();
}

void RebaseSession::cancelReword() {
    const int row = rowOf(m_rewordSheetCommitID);
    if (row >= 0 && canEdit()) {
        PlanItem item = m_plan.items()[row];
        if (item.verb == Verb::Reword && !item.newMessage) {
            item.verb = Verb::Pick;
            m_plan.setItem(row, item);
            recomputeChangedFlag();
        }
    }
    setRewordSheetCommitID({});
}

void RebaseSession::openSplitSheet(const QString& id) {
    const int row = rowOf(id);
    if (row >= 0 && m_plan.items()[row].verb == Verb::Edit)
        setSplitSheetCommitID(id);
}

void RebaseSession::openRewordSheet(const QString& id) {
    const int row = rowOf(id);
    if (row >= 0 && m_plan.items()[row].verb == Verb::Reword)
        setRewordSheetCommitID(id);
}

void RebaseSession::closeSplitSheet() {
    setSplitSheetCommitID({});
}

void RebaseSession::recomputeChangedFlag() {
    const bool reordered = isReordered();
    if (m_isReordered != reordered) {
        m_isReordered = reordered;
        emit isReorderedChanged();
    }
    const bool changed =
        reordered || std::any_of(m_plan.items().cbegin(), m_plan.items().cend(),
                                 [](const PlanItem& item) { return item.verb != Verb::Pick; });
    if (m_hasChanges != changed) {
        m_hasChanges = changed;
        emit hasChangesChanged();
    }
}

void RebaseSession::loadDiffForSelection() {
    const int row = rowOf(m_selectedID);
    if (m_selectedID.isEmpty() || row < 0 || m_repoPath.isEmpty()) {
        m_diffRequest.drop();
        setIsLoadingDiff(false);
        setDiffText({});
        return;
    }
    const QString repoPath = m_repoPath;
    const QString hash = m_plan.items()[row].commit.fullHash;
    setIsLoadingDiff(true);
    m_diffRequest.submit(
        [repoPath, hash] {
            try {
                return RebaseEngine(GitRunner(repoPath)).diff(hash);
            } catch (const TavrickError& error) {
                return QStringLiteral("Could not load diff:\n") + error.description();
            }
        },
        [this](const QString& text) {
            setDiffText(text);
            setIsLoadingDiff(false);
            emit diffLoaded();
        });
}

void RebaseSession::loadHunkCountsInBackground() {
    if (m_repoPath.isEmpty())
        return;
    const QStringList snapshot = m_plan.ids();
    const QString repoPath = m_repoPath;
    auto* watcher = new QFutureWatcher<QHash<QString, int>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, snapshot] {
        watcher->deleteLater();
        // A plan reloaded or reordered meanwhile keeps the counts it has.
        if (m_plan.ids() != snapshot)
            return;
        m_plan.setHunkCounts(watcher->result());
        emit hunkCountsLoaded();
    });
    watcher->setFuture(QtConcurrent::run([repoPath, snapshot] {
        // The pool thread runs rebases next; it must not keep the low priority.
        QThread* thread = QThread::currentThread();
        const QThread::Priority priority = thread->priority() == QThread::InheritPriority
                                               ? QThread::NormalPriority
                                               : thread->priority();
        thread->setPriority(QThread::LowPriority);
        QHash<QString, int> counts = RebaseEngine(GitRunner(repoPath)).hunkCounts(snapshot);
        thread->setPriority(priority);
        return counts;
    }));
}

// Rewriting the branch ----------------------------------------------------------------------

void RebaseSession::runOperation(Operation work, const QString& errorPrefix) {
    if (!claimRepository()) {
        setActionMessage(QStringLiteral("Another tab is already rewriting this repository. Wait "
                                        "for it to finish, then try again."));
        return;
    }
    // Reads started before the rewrite describe the repository as it was; the operation reads
    // again when it ends.
    m_loadRequest.drop();
    m_conflictRequest.drop();
    setIsLoading(false);
    setIsRefreshingConflicts(false);
    setIsApplying(true);
    auto* watcher = new QFutureWatcher<SessionOperationResult>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, errorPrefix] {
        watcher->deleteLater();
        finishOperation(watcher->result(), errorPrefix);
    });
    watcher->setFuture(QtConcurrent::run(std::move(work)));
}

void RebaseSession::finishOperation(const SessionOperationResult& result,
                                    const QString& errorPrefix) {
    releaseRepository();
    if (!result.outcome) {
        setIsCancelling(false);
        // Edits are the user's work and stay; a plan without any is simply read again.
        const bool rereads = result.historyMoved && !m_hasChanges;
        QString error = result.error;
        if (result.historyMoved)
            error += rereads ? QStringLiteral(" The plan now shows what is there.")
                             : QStringLiteral(" Reset the plan to start from what is there now.");
        setActionMessage(errorPrefix + error);
        m_lastOutcomeChangedNothing = true;
        m_lastOutcomeAborted = false;
        m_lastOutcomeNotRestored = false;
        RebaseOutcome failure;
        failure.kind = RebaseOutcome::Kind::Failed;
        failure.log = error;
        if (result.keepsStop && m_activeRebase)
            failure.backupRef = m_activeRebase->backupRef;
        setLastOutcome(failure);
        setIsApplying(false);
        if (rereads) {
            m_messageAfterLoad = actionMessage();
            load(m_repoPath);
        }
        emit operationFinished();
        return;
    }

    setIsCancelling(false);
    const RebaseOutcome& outcome = *result.outcome;
    const bool wasStopped = isStopped();
    m_lastOutcomeAborted = result.aborted;
    // A stop that ended outside is not ours to put back either.
    m_lastOutcomeNotRestored =
        (result.restore && !result.restore->restored) || !result.staleStop.isEmpty();
    m_lastOutcomeChangedNothing = outcome.kind == RebaseOutcome::Kind::Failed && !result.restore &&
                                  !result.aborted && result.staleStop.isEmpty();
    setLastOutcome(outcome);
    if (outcome.kind == RebaseOutcome::Kind::Conflicted) {
        m_resumed = false;
        takeStop(result.active, result.conflicts, result.remaining.value_or(QList<PlanItem>()),
                 result.stoppedCommit);
        setIsApplying(false);
        m_journal.refresh(); // the backup is taken; the journal lists it during the stop too
        emit operationFinished();
        return;
    }

    clearStop();
    setIsApplying(false);
    // The history was read again on the worker; take it over as a load would.
    if (result.reloaded)
        takeLoaded(*result.reloaded, QString());
    else
        takeLoadFailure(result.reloadError);
    const bool restored = result.restore && result.restore->restored;
    const QString detail = result.restore ? result.restore->detail : QString();
    if (!result.staleStop.isEmpty())
        setActionMessage(result.staleStop);
    else if (result.aborted)
        setActionMessage(restored ? QStringLiteral("Rebase aborted. Restored from backup.")
                                  : QStringLiteral("Rebase aborted, but the backup was not "
                                                   "restored. ") +
                                        detail);
    else if (outcome.kind == RebaseOutcome::Kind::Failed && !result.restore)
        setActionMessage(QStringLiteral("Rebase did not start. Nothing was changed."));
    else if (outcome.kind == RebaseOutcome::Kind::Failed && !restored)
        setActionMessage((outcome.cancelled ? QStringLiteral("Rebase cancelled, but could not be "
                                                             "rolled back. ")
                                            : QStringLiteral("Rebase failed and could not be "
                                                             "rolled back. ")) +
                         detail);
    else if (outcome.kind == RebaseOutcome::Kind::Failed)
        setActionMessage(outcome.cancelled
                             ? QStringLiteral("Rebase cancelled. Restored from backup.")
                             : QStringLiteral("Rebase failed. Restored from backup."));
    else if (!outcome.differences.isEmpty() || !outcome.droppedAsEmpty.isEmpty())
        setActionMessage(QStringLiteral("Rebase finished, but not quite as planned — see the "
                                        "result."));
    emit operationFinished();
    if (wasStopped)
        emit stopEnded();
}

void RebaseSession::apply() {
    // A restore from the journal moves the same branch; one operation at a time.
    if (m_repoPath.isEmpty() || m_plan.count() == 0 || !canEdit() || m_journal.isWriting())
        return;
    // A plan git cannot carry out is refused before anything is touched.
    if (const std::optional<QString> problem = RebaseEngine::planProblem(m_plan.items())) {
        setActionMessage(QStringLiteral("Apply refused: ") + *problem);
        return;
    }
    const LoadRequest request = reloadRequest(*this);
    const QList<PlanItem> plan = m_plan.items();
    const PlanOrigin origin = m_origin;
    const QString summary = RewriteJournal::planSummary(m_originalOrder, plan);
    const CancelFlag cancel = m_cancel;
    runOperation(
        [request, plan, origin, summary, cancel] {
            SessionOperationResult result;
            const RebaseEngine engine{GitRunner(request.repoPath, cancel)};
            try {
                settle(engine, request, engine.apply(plan, origin, summary), result);
            } catch (const EngineError& error) {
                result.error = failureText(error);
                result.historyMoved = error.kind() == EngineError::Kind::HistoryMoved;
            } catch (const TavrickError& error) {
                result.error = failureText(error);
            }
            return result;
        },
        QStringLiteral("Apply failed: "));
}

void RebaseSession::continueAfterConflict() {
    continueOrSkip(false);
}

void RebaseSession::skipConflictedCommit() {
    continueOrSkip(true);
}

void RebaseSession::continueOrSkip(bool skip) {
    if (m_repoPath.isEmpty() || !m_activeRebase || m_isApplying)
        return;
    const LoadRequest request = reloadRequest(*this);
    const QList<PlanItem> plan = m_plan.items();
    const QList<PlanItem> remaining = m_remainingTodo.items();
    const std::shared_ptr<ActiveRebase> active = m_activeRebase;
    const CancelFlag cancel = m_cancel;
    runOperation(
        [request, plan, remaining, active, skip, cancel] {
            SessionOperationResult result;
            const RebaseEngine engine{GitRunner(request.repoPath, cancel)};
            try {
                if (!engine.isOwnRebase(*active)) {
                    // Ended or replaced outside Tavrick: nothing of it is ours to drive on.
                    RebaseOutcome stale;
                    stale.kind = RebaseOutcome::Kind::Failed;
                    stale.log = active->log;
                    stale.backupRef = active->backupRef;
                    stale.headName = active->headName;
                    result.outcome = stale;
                    result.staleStop = staleStopText(engine, *active);
                    active->cleanup();
                    reload(request, result);
                    return result;
                }
                engine.writeRemainingTodo(remaining);
                const QString label =
                    skip ? QStringLiteral("rebase --skip") : QStringLiteral("rebase --continue");
                const GitRunner::Result step = engine.runner().runImpl(
                    {QStringLiteral("rebase"),
                     skip ? QStringLiteral("--skip") : QStringLiteral("--continue")},
                    active->env);
                active->log += format(step, label);
                settle(engine, request, engine.driveLoop(plan, active), result);
            } catch (const TavrickError& error) {
                result.error = failureText(error);
                result.keepsStop = true;
            }
            return result;
        },
        skip ? QStringLiteral("Skip failed: ") : QStringLiteral("Continue failed: "));
}

void RebaseSession::cancelOperation() {
    if (!m_isApplying || m_isCancelling)
        return;
    m_cancel->store(true);
    setIsCancelling(true);
}

void RebaseSession::abortConflictedRebase() {
    // Refused while another step runs: two threads must never drive one rebase.
    if (m_repoPath.isEmpty() || !m_activeRebase || m_isApplying)
        return;
    const LoadRequest request = reloadRequest(*this);
    const std::shared_ptr<ActiveRebase> active = m_activeRebase;
    runOperation(
        [request, active] {
            SessionOperationResult result;
            const RebaseEngine engine{GitRunner(request.repoPath)};
            RebaseEngine::Aborted aborted = engine.abortConflict(*active);
            result.aborted = true;
            result.restore = aborted.restore;
            settle(engine, request, RebaseRun{aborted.outcome, nullptr}, result);
            return result;
        },
        QString());
}

void RebaseSession::refreshConflictedFiles() {
    if (m_repoPath.isEmpty() || !m_activeRebase || m_isApplying)
        return;
    readConflicts({});
}

void RebaseSession::markResolved(const QString& path, const QString& how) {
    if (m_repoPath.isEmpty() || !m_activeRebase || m_isApplying)
        return;
    const Resolution resolution = how == QLatin1String("keep")     ? Resolution::Keep
                                  : how == QLatin1String("delete") ? Resolution::Delete
                                                                   : Resolution::AsEdited;
    readConflicts([path, resolution](const RebaseEngine& engine) {
        return QStringList{engine.markResolved(path, resolution).value_or(QString())};
    });
}

void RebaseSession::markAllResolved() {
    if (m_repoPath.isEmpty() || !m_activeRebase || m_isApplying)
        return;
    const QList<ConflictedFile> conflicts = m_conflicts;
    readConflicts([conflicts](const RebaseEngine& engine) {
        QStringList refused;
        for (const ConflictedFile& file : conflicts) {
            if (file.isDeletion())
                refused.append(file.path + QStringLiteral(" needs Keep or Delete."));
            else if (const std::optional<QString> reason =
                         engine.markResolved(file.path, Resolution::AsEdited))
                refused.append(*reason);
        }
        return refused;
    });
}

void RebaseSession::readConflicts(const std::function<QStringList(const RebaseEngine&)>& mark) {
    const QString repoPath = m_repoPath;
    const std::shared_ptr<ActiveRebase> active = m_activeRebase;
    setIsRefreshingConflicts(true);
    m_conflictRequest.submit(
        [repoPath, active, mark] {
            ConflictRefresh refresh;
            const RebaseEngine engine{GitRunner(repoPath)};
            try {
                if (!engine.isOwnRebase(*active)) {
                    refresh.stale = staleStopText(engine, *active);
                    return refresh;
                }
                if (mark) {
                    QStringList refused = mark(engine);
                    refused.removeAll(QString());
                    refresh.refused = refused.join(QLatin1Char(' '));
                }
                refresh.conflicts = engine.conflictedFiles();
            } catch (const GitLaunchError& error) {
                refresh.error = error.description();
            }
            return refresh;
        },
        [this, active](const ConflictRefresh& refresh) {
            setIsRefreshingConflicts(false);
            // A rewrite that ended meanwhile knows better what is left.
            if (m_activeRebase == active && !m_isApplying) {
                if (!refresh.stale.isEmpty()) {
                    active->cleanup();
                    clearStop();
                    m_messageAfterLoad = refresh.stale;
                    load(m_repoPath);
                } else if (!refresh.error.isEmpty()) {
                    setResolveError(refresh.error);
                } else {
                    setConflicts(refresh.conflicts);
                    setResolveError(refresh.refused);
                }
            }
            emit conflictedFilesRefreshed();
        });
}

void RebaseSession::loadStoppedDiff() {
    if (m_repoPath.isEmpty() || !m_stoppedCommit)
        return;
    QString text;
    try {
        text = RebaseEngine(GitRunner(m_repoPath)).diff(m_stoppedCommit->fullHash);
    } catch (const TavrickError& error) {
        text = QStringLiteral("Could not load diff:\n") + error.description();
    }
    if (text != m_stoppedDiff) {
        m_stoppedDiff = text;
        emit stoppedDiffChanged();
    }
}

QVariantList RebaseSession::conflicts() const {
    QVariantList list;
    for (const ConflictedFile& file : m_conflicts) {
        QString note;
        if (file.kind == ConflictedFile::Kind::DeletedByCommit)
            note = QStringLiteral("deleted by the commit being applied");
        else if (file.kind == ConflictedFile::Kind::DeletedInNewBase)
            note = QStringLiteral("deleted earlier in the new history");
        list.append(QVariantMap{{QStringLiteral("path"), file.path},
                                {QStringLiteral("deletion"), file.isDeletion()},
                                {QStringLiteral("note"), note}});
    }
    return list;
}

QString RebaseSession::stoppedCommitText() const {
    return m_stoppedCommit
               ? m_stoppedCommit->shortHash + QLatin1Char(' ') + m_stoppedCommit->subject
               : QString();
}

void RebaseSession::takeStop(const std::shared_ptr<ActiveRebase>& active,
                             const QList<ConflictedFile>& conflicts,
                             const QList<PlanItem>& remaining,
                             const std::optional<Commit>& stopped) {
    setActiveRebase(active);
    m_remainingTodo.setItems(remaining);
    if (m_stoppedCommit != stopped) {
        m_stoppedCommit = stopped;
        emit stoppedCommitChanged();
    }
    if (!m_stoppedDiff.isEmpty()) {
        m_stoppedDiff.clear();
        emit stoppedDiffChanged();
    }
    setResolveError({});
    setConflicts(conflicts);
    refreshStopMessage();
}

void RebaseSession::clearStop() {
    setActiveRebase(nullptr);
    setConflicts({});
    setResolveError({});
    m_resumed = false;
    if (m_stoppedCommit) {
        m_stoppedCommit.reset();
        emit stoppedCommitChanged();
    }
}

// The status line follows the sheet: it counts what is still unresolved.
void RebaseSession::refreshStopMessage() {
    if (!m_activeRebase)
        return;
    const qsizetype files = m_conflicts.size();
    QString message = files > 0 ? QStringLiteral("Conflict in ") +
                                      counted(files, QStringLiteral("file")) +
                                      QStringLiteral(" — resolve and continue.")
                                : QStringLiteral("All conflicts resolved — ready to continue.");
    if (m_resumed) {
        message = QStringLiteral("Resumed the rebase Tavrick stopped earlier. ") + message;
        if (!m_activeRebase->resumeNote.isEmpty())
            message += QLatin1Char(' ') + m_activeRebase->resumeNote;
    }
    setActionMessage(message);
}

void RebaseSession::setConflicts(const QList<ConflictedFile>& conflicts) {
    m_conflicts = conflicts;
    QStringList paths;
    for (const ConflictedFile& file : conflicts)
        paths.append(file.path);
    if (m_conflictedFiles != paths) {
        m_conflictedFiles = paths;
        emit conflictedFilesChanged();
    }
    refreshStopMessage();
}

void RebaseSession::setResolveError(const QString& error) {
    if (m_resolveError == error)
        return;
    m_resolveError = error;
    emit resolveErrorChanged();
}

bool RebaseSession::claimRepository() {
    const QString key = m_identity ? m_identity->commonDir : QDir::cleanPath(m_repoPath);
    if (busyRepositories().contains(key))
        return false;
    busyRepositories().insert(key);
    m_claimedRepository = key;
    return true;
}

void RebaseSession::releaseRepository() {
    if (m_claimedRepository.isEmpty())
        return;
    busyRepositories().remove(m_claimedRepository);
    m_claimedRepository.clear();
}

// Setters that notify only on a real change -------------------------------------------------

void RebaseSession::setRepoPath(const QString& path) {
    if (m_repoPath == path)
        return;
    m_repoPath = path;
    emit repoPathChanged();
}

void RebaseSession::setBranch(const QString& branch) {
    if (m_branch == branch)
        return;
    m_branch = branch;
    emit branchChanged();
    refreshStatus();
}

void RebaseSession::setOrigin(const PlanOrigin& origin) {
    const bool baseChanged = origin.base != m_origin.base;
    m_origin = origin;
    if (baseChanged)
        emit baseHashChanged();
}

void RebaseSession::setSelectedID(const QString& id) {
    if (m_selectedID == id)
        return;
    m_selectedID = id;
    emit selectedIDChanged();
}

void RebaseSession::setDiffText(const QString& text) {
    if (m_diffText == text)
        return;
    m_diffText = text;
    emit diffTextChanged();
}

void RebaseSession::setIsApplying(bool applying) {
    if (m_isApplying == applying)
        return;
    m_isApplying = applying;
    m_plan.setMovable(canEdit());
    m_journal.setLocked(applying || isStopped());
    emit isApplyingChanged();
    emit canUndoRewriteChanged();
}

void RebaseSession::setIsLoading(bool loading) {
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    m_plan.setMovable(canEdit());
    emit isLoadingChanged();
}

void RebaseSession::setIsLoadingDiff(bool loading) {
    if (m_isLoadingDiff == loading)
        return;
    m_isLoadingDiff = loading;
    emit isLoadingDiffChanged();
}

void RebaseSession::setIsRefreshingConflicts(bool refreshing) {
    if (m_isRefreshingConflicts == refreshing)
        return;
    m_isRefreshingConflicts = refreshing;
    emit isRefreshingConflictsChanged();
}

void RebaseSession::setIsCancelling(bool cancelling) {
    if (!cancelling)
        m_cancel = std::make_shared<std::atomic<bool>>(false);
    if (m_isCancelling == cancelling)
        return;
    m_isCancelling = cancelling;
    emit isCancellingChanged();
}

void RebaseSession::setActionMessage(const std::optional<QString>& message) {
    if (m_actionMessage != message) {
        m_actionMessage = message;
        emit actionMessageChanged();
    }
    refreshStatus();
}

void RebaseSession::refreshStatus() {
    const QString current = status();
    if (m_lastStatus == current)
        return;
    m_lastStatus = current;
    emit statusChanged();
}

void RebaseSession::setLastOutcome(const std::optional<RebaseOutcome>& outcome) {
    m_lastOutcome = outcome;
    emit lastOutcomeChanged();
}

void RebaseSession::setRequestedDepth(qint64 depth) {
    if (m_requestedDepth == depth)
        return;
    m_requestedDepth = depth;
    emit requestedDepthChanged();
}

void RebaseSession::setCustomBaseValue(const std::optional<QString>& base) {
    if (m_customBase == base)
        return;
    m_customBase = base;
    emit customBaseChanged();
}

void RebaseSession::setTotalNonMergeCount(qint64 count) {
    if (m_totalNonMergeCount == count)
        return;
    m_totalNonMergeCount = count;
    emit totalNonMergeCountChanged();
    refreshStatus();
}

void RebaseSession::setSplitSheetCommitID(const QString& id) {
    if (m_splitSheetCommitID == id)
        return;
    m_splitSheetCommitID = id;
    emit splitSheetCommitIDChanged();
}

void RebaseSession::setRewordSheetCommitID(const QString& id) {
    if (m_rewordSheetCommitID == id)
        return;
    m_rewordSheetCommitID = id;
    emit rewordSheetCommitIDChanged();
}

void RebaseSession::setActiveRebase(const std::shared_ptr<ActiveRebase>& active) {
    if (m_activeRebase == active)
        return;
    const bool wasStopped = isStopped();
    m_activeRebase = active;
    m_journal.setLocked(m_isApplying || isStopped());
    if (wasStopped != isStopped()) {
        emit isStoppedChanged();
        emit canUndoRewriteChanged();
    }
}

void RebaseSession::setExternalOperation(const QString& operation) {
    if (m_externalOperation == operation)
        return;
    m_externalOperation = operation;
    emit externalOperationChanged();
    refreshStatus();
}
