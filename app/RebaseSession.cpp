#include "RebaseSession.h"

#include "Counted.h"
#include "EngineError.h"
#include "Preferences.h"
#include "RebaseEngine.h"
#include "RewriteJournal.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <limits>
#include <utility>

// What a worker hands back to the UI thread: the engine's outcome, and what the session
// needs afterwards (a reloaded history, or the rows git still has to run).
struct SessionOperationResult {
    std::optional<RebaseOutcome> outcome; // none when the operation failed outright
    std::shared_ptr<ActiveRebase> active;
    QString error;
    bool keepsStop = false; // a failed continue or skip leaves the conflict as it was
    std::optional<LoadedPlan> reloaded;
    QString reloadError;
    std::optional<QList<PlanItem>> remaining;
    bool restored = false;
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
        return;
    case RebaseOutcome::Kind::Failed:
        if (run.outcome.needsRestore) {
            engine.abortQuietly();
            try {
                engine.restore(run.outcome.backupRef);
            } catch (const GitLaunchError&) {
            }
            result.restored = true;
        }
        break;
    case RebaseOutcome::Kind::Success:
        try {
            // The journal remembers where the branch ended up, so the rewrite can be undone.
            const QString head =
                engine.runner()
                    .runImpl({QStringLiteral("rev-parse"), QStringLiteral("HEAD")}, {}, QString())
                    .standardOutput.trimmed();
            RewriteJournal::recordAfter(engine.runner(), run.outcome.backupRef, head);
        } catch (const TavrickError&) {
        }
        break;
    }
    reload(request, result);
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
}

RebaseSession::~RebaseSession() = default;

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
    // Our own stopped rebase is not someone else's operation.
    const bool lookForOthers = !m_activeRebase;
    // The load chooses the selection anew; a diff asked for before it is of no more use.
    m_diffRequest.drop();
    setIsLoading(true);
    m_loadRequest.submit(
        [repoPath, wanted, customBase, lookForOthers] {
            SessionLoadResult result;
            const RebaseEngine engine{GitRunner(repoPath)};
            try {
                result.loaded = engine.loadPlan(wanted, customBase);
                // Found by the load's first git run.
                if (lookForOthers)
                    result.externalOperation =
                        result.loaded->operationInProgress.value_or(QString());
            } catch (const TavrickError& error) {
                result.error = error.description();
            }
            return result;
        },
        [this](const SessionLoadResult& result) { takeLoadResult(result); });
}

void RebaseSession::takeLoadResult(const SessionLoadResult& result) {
    setIsLoading(false);
    if (result.loaded)
        takeLoaded(*result.loaded, result.externalOperation);
    else
        takeLoadFailure(result.error);
    emit loadFinished();
}

void RebaseSession::takeLoaded(const LoadedPlan& loaded, const QString& externalOperation) {
    m_movingBranches = loaded.movingBranches;
    m_plan.setItems(loaded.plan);
    setBaseHash(loaded.base);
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
    setBaseHash({});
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
    if (!result.outcome) {
        setIsCancelling(false);
        setActionMessage(errorPrefix + result.error);
        m_lastOutcomeChangedNothing = true;
        RebaseOutcome failure;
        failure.kind = RebaseOutcome::Kind::Failed;
        failure.log = result.error;
        if (result.keepsStop && m_activeRebase)
            failure.backupRef = m_activeRebase->backupRef;
        setLastOutcome(failure);
        setIsApplying(false);
        emit operationFinished();
        return;
    }

    setIsCancelling(false);
    const RebaseOutcome& outcome = *result.outcome;
    m_lastOutcomeChangedNothing = outcome.kind == RebaseOutcome::Kind::Failed && !result.restored;
    setLastOutcome(outcome);
    if (outcome.kind == RebaseOutcome::Kind::Conflicted) {
        setActiveRebase(result.active);
        setConflictedFiles(outcome.conflictedFiles);
        setActionMessage(QStringLiteral("Conflict in ") +
                         counted(outcome.conflictedFiles.size(), QStringLiteral("file")) +
                         QStringLiteral(" — resolve and continue."));
        m_remainingTodo.setItems(result.remaining.value_or(QList<PlanItem>()));
        setIsApplying(false);
        m_journal.refresh(); // the backup is taken; the journal lists it during the stop too
        emit operationFinished();
        return;
    }

    setActiveRebase(nullptr);
    setConflictedFiles({});
    setIsApplying(false);
    // The history was read again on the worker; take it over as a load would.
    if (result.reloaded)
        takeLoaded(*result.reloaded, QString());
    else
        takeLoadFailure(result.reloadError);
    if (outcome.kind == RebaseOutcome::Kind::Failed)
        setActionMessage(
            !result.restored    ? QStringLiteral("Rebase did not start. Nothing was changed.")
            : outcome.cancelled ? QStringLiteral("Rebase cancelled. Restored from backup.")
                                : QStringLiteral("Rebase failed. Restored from backup."));
    else if (!outcome.differences.isEmpty() || !outcome.droppedAsEmpty.isEmpty())
        setActionMessage(QStringLiteral("Rebase finished, but not quite as planned — see the "
                                        "result."));
    emit operationFinished();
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
    const QString base = m_baseHash;
    const QString summary = RewriteJournal::planSummary(m_originalOrder, plan);
    const CancelFlag cancel = m_cancel;
    runOperation(
        [request, plan, base, summary, cancel] {
            SessionOperationResult result;
            const RebaseEngine engine{GitRunner(request.repoPath, cancel)};
            try {
                settle(engine, request, engine.apply(plan, base, summary), result);
            } catch (const TavrickError& error) {
                result.error = error.description();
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
                result.error = error.description();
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
            settle(engine, request, RebaseRun{engine.abortConflict(*active), nullptr}, result);
            result.restored = true;
            return result;
        },
        QString());
}

void RebaseSession::refreshConflictedFiles() {
    if (m_repoPath.isEmpty() || !m_activeRebase)
        return;
    const QString repoPath = m_repoPath;
    setIsRefreshingConflicts(true);
    m_conflictRequest.submit(
        [repoPath] {
            // Editing a file in the editor is how the user resolves it; no trip to a terminal
            // for `git add` should be needed.
            const RebaseEngine engine{GitRunner(repoPath)};
            try {
                engine.stageResolvedFiles();
            } catch (const GitLaunchError&) {
            }
            return engine.unmergedFiles();
        },
        [this](const QStringList& files) {
            setIsRefreshingConflicts(false);
            // A rewrite that ended meanwhile knows better what is left.
            if (m_activeRebase && !m_isApplying)
                setConflictedFiles(files);
            emit conflictedFilesRefreshed();
        });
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

void RebaseSession::setBaseHash(const QString& hash) {
    if (m_baseHash == hash)
        return;
    m_baseHash = hash;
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

void RebaseSession::setConflictedFiles(const QStringList& files) {
    if (m_conflictedFiles == files)
        return;
    m_conflictedFiles = files;
    emit conflictedFilesChanged();
}

void RebaseSession::setExternalOperation(const QString& operation) {
    if (m_externalOperation == operation)
        return;
    m_externalOperation = operation;
    emit externalOperationChanged();
    refreshStatus();
}
