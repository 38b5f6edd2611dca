/*
 * Runs one tab's rebase work: it loads a repository's history into the plan list model in the
 * background, lets the user change verbs, order, messages, splits and ahead-resolutions of the
 * rows, and runs the rewrite on a worker before taking the reread history back as a load would.
 * Loads and diffs go through m_loadRequest and m_diffRequest, whose submit takes a worker function
 * and a reply handler, while rewrites go through runRewrite and end in finishOperation. A rewrite
 * claims the repository in a process-wide set and finishOperation releases it, so a second
 * session's rewrite of the same repository is refused meanwhile. The stop (a rebase halted on a
 * conflict), the journal of backups and the previewer are kept in step through the signals wired
 * in the constructor. Edits are accepted only while canEdit holds, and each one ends in
 * recomputeChangedFlag so isReordered and hasChanges follow the rows.
 */
#include "RebaseSession.h"

#include "CommitDiffText.h"
#include "Counted.h"
#include "EngineError.h"
#include "Preferences.h"
#include "RebaseEngine.h"
#include "RewriteJournal.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <limits>
#include <utility>

namespace {
// Repositories (by their common git directory) with an operation running in some tab.
QSet<QString>& busyRepositories() {
    // One set for the whole process, shared by every session; claimRepository keys it by the
    // identity's common directory, or by the cleaned repository path before an identity is known.
    static QSet<QString> busy;
    return busy;
}

// A rewrite's result with the reloaded history's rows, made ready on the worker.
struct FinishedRewrite {
    // rows stays empty when the rewrite reread no history; runRewrite fills it only from
    // result.reloaded.
    RewriteResult result;
    PlanRows rows;
};

} // namespace

// The requested depth is read from Preferences once, here; a later change of the default depth
// does not reach a session that already exists.
RebaseSession::RebaseSession(QObject* parent)
    : QObject(parent)
    , m_plan(this)
    , m_requestedDepth(Preferences::shared().defaultDepth())
    , m_journal(this) {
    // canUndoRewrite reads both the journal's undoable backup and whether it is writing, so both
    // journal signals re-announce it.
    connect(&m_journal, &RewriteJournalModel::undoableChanged, this,
            &RebaseSession::canUndoRewriteChanged);
    connect(&m_journal, &RewriteJournalModel::isBusyChanged, this,
            &RebaseSession::canUndoRewriteChanged);
    // An empty journal message is not forwarded, so the journal clearing its message leaves the
    // session's own action message as it is.
    connect(&m_journal, &RewriteJournalModel::messageChanged, this, [this] {
        if (!m_journal.message().isEmpty())
            setActionMessage(m_journal.message());
    });
    // After a restore the rows no longer match the branch: the journal's message is held in
    // m_messageAfterLoad until takeLoaded shows it, both sheets close, and the history is loaded
    // again.
    connect(&m_journal, &RewriteJournalModel::branchRestored, this, [this] {
        m_messageAfterLoad = m_journal.message();
        setSplitSheetCommitID({});
        setRewordSheetCommitID({});
        load(m_repoPath);
    });
    connect(&Preferences::shared(), &Preferences::customGitPathChanged, this,
            &RebaseSession::retryAfterGitPathChange);
    // Any reordering the model reports, not only one made through movePlanItems, updates
    // isReordered and hasChanges.
    connect(&m_plan, &QAbstractItemModel::rowsMoved, this, &RebaseSession::recomputeChangedFlag);
    connect(&m_plan, &QAbstractItemModel::layoutChanged, this,
            &RebaseSession::recomputeChangedFlag);
    // status reads the row count, so a change of count can change the status text.
    connect(&m_plan, &PlanListModel::countChanged, this, &RebaseSession::refreshStatus);
    // Seeded with the starting text so refreshStatus emits statusChanged only when the text really
    // differs from it.
    m_lastStatus = status();
    // The forecast depends on the base and on whether a rewrite runs, so either one asks the
    // previewer again.
    connect(this, &RebaseSession::baseHashChanged, &m_preview, &PlanPreviewer::planChanged);
    connect(this, &RebaseSession::isApplyingChanged, &m_preview, &PlanPreviewer::planChanged);
    connect(&m_stop, &RebaseStop::isStoppedChanged, this, &RebaseSession::stopChanged);
    // A conflict shown for one row is hidden as soon as the selection moves to another.
    connect(this, &RebaseSession::selectedIDChanged, &m_preview, &PlanPreviewer::hideConflict);
}

RebaseSession::~RebaseSession() {
    // A session destroyed while it holds a claim would otherwise leave its repository marked busy
    // for every other session.
    releaseRepository();
}

void RebaseSession::parkStop() {
    // The stop stays in the repository; reopening it in this run takes the whole of it back.
    if (m_identity && !m_isApplying)
        m_stop.park(m_identity->gitDir);
}

// Falls back to the app's name with no repository open.
QString RebaseSession::repoName() const {
    if (m_repoPath.isEmpty())
        return QStringLiteral("Tavrick");
    // cleanPath strips a trailing separator first, so "/src/repo/" gives "repo" rather than an
    // empty file name.
    return QFileInfo(QDir::cleanPath(m_repoPath)).fileName();
}

// Picks the first that applies: an action message, a foreign operation in progress, nothing
// opened, a partial load, a full load, no rows.
QString RebaseSession::status() const {
    if (m_actionMessage && !m_actionMessage->isEmpty())
        return *m_actionMessage;
    if (!m_externalOperation.isEmpty())
        return tr("This repository is in the middle of %1 that Tavrick did not "
                  "start. Finish or abort it with git, then reload.")
            .arg(m_externalOperation);
    if (m_branch.isEmpty() && m_plan.count() == 0)
        return tr("Open a git repo to begin.");
    const qint64 rows = m_plan.count();
    // Example: 12 rows of 40 on main gives the partial text with 40 and main filled into %2 and
    // %3; rows equal to or above the total take the "(all)" text instead.
    if (rows > 0 && rows < m_totalNonMergeCount)
        return counted(rows, tr("Loaded %1 commit of %2 on %3."),
                       tr("Loaded %1 commits of %2 on %3."))
            .arg(m_totalNonMergeCount)
            .arg(m_branch);
    if (rows > 0)
        return counted(rows, tr("Loaded %1 commit (all) on %2."),
                       tr("Loaded %1 commits (all) on %2."))
            .arg(m_branch);
    return tr("No commits loaded on %1.").arg(m_branch);
}

// Empty when no rewrite has ended yet; the flags set by finishOperation are checked before the
// outcome's own kind.
QString RebaseSession::lastOutcomeKind() const {
    if (!m_lastOutcome)
        return {};
    // Checked first: an abort whose restore failed must not read as restored.
    if (m_lastOutcomeNotRestored)
        return QStringLiteral("unrestored");
    if (m_lastOutcomeAborted)
        return QStringLiteral("aborted");
    // finishOperation sets this for a failure that touched nothing: no restore, no abort and no
    // stale stop.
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
    // Reached only for a kind outside the three the switch handles.
    return {};
}

bool RebaseSession::canUndoRewrite() const {
    // All four must hold: a backup to go back to, a journal not writing, no rewrite running and no
    // stop in place.
    return !m_journal.undoableBackupRef().isEmpty() && !m_journal.isWriting() && !m_isApplying &&
           !m_stop.isStopped();
}

void RebaseSession::undoRewrite() {
    if (canUndoRewrite())
        m_journal.undoLast();
}

PlanStart RebaseSession::planStart() const {
    // From the current rows, the order they were loaded in, the loaded base and the graph, gives
    // the part of the plan a rewrite must carry out and the base it starts from; apply uses both.
    return PlanRange::start(m_plan.items(), m_originalOrder, m_origin.base, m_graph);
}

// Lists, sorted, every branch that points at a row's commit but is not among the branches moving
// with that commit. Example: a row with branches a and b where only a moves adds b.
QStringList RebaseSession::stayingBranches(const PlanStart& start) const {
    QStringList staying;
    for (const PlanItem& item : start.plan) {
        const QStringList moving = m_movingBranches.value(item.id());
        for (const QString& branch : m_branchesAt.value(item.id())) {
            if (!moving.contains(branch))
                staying.append(branch);
        }
    }
    staying.sort();
    return staying;
}

void RebaseSession::setMoveBranchesAlong(bool move) {
    if (m_moveBranchesAlong == move)
        return;
    m_moveBranchesAlong = move;
    emit moveBranchesAlongChanged();
}

bool RebaseSession::isReordered() const {
    // The model is given the rows in their original order and follows their moves.
    return m_plan.isReordered();
}

// Loading -----------------------------------------------------------------------------------

void RebaseSession::load(const QString& repoPath, qint64 depth) {
    // A load while another is on its way replaces it; only a rewrite in progress refuses it.
    if (m_isApplying)
        return;
    // Set before the work starts, so the path shows even when the load fails.
    setRepoPath(repoPath);
    // The depth the user chose stays through rewrites, undos and resets; the rows a load
    // finds may be fewer.
    if (depth >= 0)
        setRequestedDepth(depth);
    // Copies, so the worker reads the depth and base as they were at submission even if the user
    // changes them meanwhile.
    const qint64 wanted = m_requestedDepth;
    const std::optional<QString> customBase = m_customBase;
    // Our own stopped rebase is not someone else's operation; one Tavrick left stopped here
    // is taken back.
    const bool lookForOthers = !m_stop.isStopped();
    // The load chooses the selection anew; a diff asked for before it is of no more use.
    m_diffRequest.drop();
    // setIsLoading also re-evaluates whether rows may be moved, through canEdit.
    setIsLoading(true);
    // The first function runs the git work and captures only copies, never the session; the second
    // hands its result to takeLoadResult.
    m_loadRequest.submit(
        [repoPath, wanted, customBase, lookForOthers] {
            SessionLoadResult result;
            const RebaseEngine engine{GitRunner(repoPath)};
            // A TavrickError ends the work early with result.error set, but fields filled before
            // it stay, so an identity read before a failed history load still reaches
            // takeLoadResult.
            try {
                result.identity = engine.identity();
                if (lookForOthers)
                    result.resumed.active = engine.resumeStoppedRebase(&result.heldElsewhere);
                if (result.resumed.active) {
                    result.resumed.conflicts = engine.conflictedFiles();
                    result.resumed.remaining =
                        engine.readRemainingTodo().value_or(QList<PlanItem>());
                    result.resumed.stoppedCommit = engine.stoppedCommit();
                }
                result.loaded = engine.loadPlan(wanted, customBase);
                // Rows are built here on the worker, not in the reply.
                result.rows = PlanRows(result.loaded->plan);
                // Found by the load's first git run.
                if (lookForOthers && !result.resumed.active)
                    result.externalOperation =
                        result.loaded->operationInProgress.value_or(QString());
            } catch (const TavrickError& error) {
                result.error = Rewrite::failureText(error);
            }
            return result;
        },
        [this, lookForOthers](const SessionLoadResult& result) {
            takeLoadResult(result, lookForOthers);
        });
}

// A different git may cure what failed: a failed load is retried, otherwise a preview that was not
// available is asked for again. Nothing happens with no repository, during a rewrite or while
// stopped.
void RebaseSession::retryAfterGitPathChange() {
    if (m_repoPath.isEmpty() || m_isApplying || m_stop.isStopped())
        return;
    if (m_loadFailed) {
        load(m_repoPath);
        return;
    }
    if (!m_preview.available())
        m_preview.planChanged();
}

void RebaseSession::takeLoadResult(const SessionLoadResult& result, bool lookedForStops) {
    setIsLoading(false);
    // Updated first and even on failure, because the resume below needs the identity's git
    // directory.
    if (result.identity != m_identity) {
        m_identity = result.identity;
        emit topLevelChanged();
    }
    if (result.loaded)
        takeLoaded(*result.loaded, result.rows, result.externalOperation);
    else
        takeLoadFailure(result.error);
    // Set after takeLoaded or takeLoadFailure so it replaces the message they set.
    if (!result.heldElsewhere.isEmpty())
        setActionMessage(result.heldElsewhere);
    // Mid-rebase the history may not load (HEAD can stand on the base); the stop still shows.
    const bool resumed = lookedForStops && !m_stop.isStopped() && m_identity &&
                         m_stop.resume(result.resumed, m_identity->gitDir);
    if (!resumed)
        m_stop.refreshMessage(); // a reload during a stop keeps saying what it waits for
    emit loadFinished();
}

void RebaseSession::takeLoaded(const LoadedPlan& loaded, const PlanRows& rows,
                               const QString& externalOperation) {
    m_loadFailed = false;
    // m_loads counts every load, failed or not; hunk count replies carry the count they started
    // under and are dropped when it has moved on.
    ++m_loads;
    m_movingBranches = loaded.movingBranches;
    m_branchesAt = loaded.branchesAt;
    // Moving branches along is switched off again on every load.
    setMoveBranchesAlong(false);
    // Read while the old graph is still in place, so mergeCountChanged fires only when the new
    // graph's count differs.
    const int merges = mergeCount();
    // Before the rows: the forecast of the new rows reads them.
    m_graph = loaded.graph;
    m_originalOrder = rows.ids;
    // In place: rows that did not change keep what the list shows of them.
    m_plan.setItems(rows, loaded.branchesAt);
    if (merges != mergeCount())
        emit mergeCountChanged();
    setOrigin(loaded.origin());
    // An empty branch name means a detached HEAD; the journal below still gets the empty name.
    setBranch(loaded.branch.isEmpty() ? QStringLiteral("(detached)") : loaded.branch);
    setTotalNonMergeCount(loaded.chopableTotal);
    // The last row of the loaded plan becomes the selection; an empty plan clears it.
    setSelectedID(loaded.plan.isEmpty() ? QString() : loaded.plan.last().commit.fullHash);
    // exchange hands the pending message over and clears it, so it shows after one load only; with
    // none pending the old action message is cleared.
    setActionMessage(std::exchange(m_messageAfterLoad, std::nullopt));
    setExternalOperation(externalOperation);
    recomputeChangedFlag();
    // Diff and hunk counts are both started from the new selection and rows, so they must come
    // after setSelectedID and setItems.
    loadDiffForSelection();
    loadHunkCountsInBackground();
    m_journal.setRepository(m_repoPath, loaded.branch);
}

void RebaseSession::takeLoadFailure(const QString& description) {
    m_loadFailed = true;
    ++m_loads;
    m_movingBranches.clear();
    m_branchesAt.clear();
    // exchange empties the graph and returns the old one, so mergeCountChanged fires only when
    // merges had been counted.
    if (std::exchange(m_graph, {}).mergeCount() > 0)
        emit mergeCountChanged();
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
    // Needs a history already loaded with at least one commit; the maximum depth is the same value
    // as Preferences::allDepth.
    if (m_totalNonMergeCount < 1 || m_repoPath.isEmpty())
        return;
    load(m_repoPath, std::numeric_limits<qint64>::max());
}

// The new base is stored first so the load's copy of m_customBase picks it up.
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

// The reload replaces the rows in takeLoaded, which throws away every edit; the sheets are closed
// first since their rows may vanish.
void RebaseSession::resetPlan() {
    if (m_repoPath.isEmpty() || m_isApplying)
        return;
    setSplitSheetCommitID({});
    setRewordSheetCommitID({});
    load(m_repoPath);
}

// Editing -----------------------------------------------------------------------------------

void RebaseSession::setVerb(const QString& id, const QString& verb) {
    // Text that names no verb is ignored.
    if (const std::optional<Verb> parsed = verbFromText(verb))
        setVerb(id, *parsed);
}

// Leaving Edit drops the split plan, leaving Reword drops the new message and closes its sheet if
// it is open for this row; entering Edit or Reword opens the matching sheet after the row is
// stored, so the sheet sees the new verb.
void RebaseSession::setVerb(const QString& id, Verb verb) {
    const int row = rowOf(id);
    if (row < 0 || !canEdit())
        return;
    // A copy, changed and written back with setItem so the model notices the change.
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

// The message is compared trimmed. Example: original "Fix bug\n" and new "  Fix bug " are equal,
// so the new message is dropped and a Reword row goes back to Pick; an empty message does the
// same.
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

// A row put on Reword but never given a message goes back to Pick; one with a saved message keeps
// it. The sheet closes either way, even when editing is not allowed.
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

// The split sheet opens only for a row already on Edit, and the reword sheet below only for one on
// Reword.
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

// True only when the forecast's problem row is this row and is forecast as a conflict; the index
// is checked against the current plan before it is read.
bool RebaseSession::isForecastConflictRow(const QString& id) const {
    const std::optional<PlanForecast>& forecast = m_preview.forecast();
    if (!canEdit() || !forecast || forecast->problemRow < 0)
        return false;
    const int row = forecast->problemRow;
    return row < plan().size() && plan()[row].id() == id &&
           forecast->rows[row].kind == RowForecast::Kind::Conflict;
}

bool RebaseSession::canResolveAhead(const QString& id) const {
    // A conflict row whose forecast holds no conflict files cannot be resolved ahead;
    // openResolveAhead says why.
    return isForecastConflictRow(id) && !m_preview.forecast()->conflict.isEmpty();
}

void RebaseSession::openResolveAhead(const QString& id) {
    // Opening the same row again changes nothing and emits nothing.
    if (m_resolveAheadCommitID == id)
        return;
    if (!canResolveAhead(id)) {
        // The row offers it, but the forecast could not copy the conflict's files, which were
        // too big to hold: say so rather than do nothing.
        if (isForecastConflictRow(id))
            setActionMessage(tr("This conflict cannot be resolved ahead: its files are too "
                                "large to copy. Apply will stop at this row, where you can "
                                "resolve it."));
        return;
    }
    m_resolveAheadCommitID = id;
    emit resolveAheadCommitIDChanged();
}

void RebaseSession::closeResolveAhead() {
    if (m_resolveAheadCommitID.isEmpty())
        return;
    m_resolveAheadCommitID.clear();
    emit resolveAheadCommitIDChanged();
}

void RebaseSession::setResolution(const QString& id,
                                  const std::optional<AheadResolution>& resolution) {
    const int row = rowOf(id);
    if (row < 0 || !canEdit())
        return;
    PlanItem item = m_plan.items()[row];
    // An unchanged resolution skips the model update and the flag recomputation.
    if (item.resolution == resolution)
        return;
    item.resolution = resolution;
    m_plan.setItem(row, item);
    recomputeChangedFlag();
}

void RebaseSession::forgetResolution(const QString& id) {
    setResolution(id, std::nullopt);
}

bool RebaseSession::hasResolution(const QString& id) const {
    const int row = rowOf(id);
    return row >= 0 && plan()[row].resolution.has_value();
}

// Emits each signal only when its value flips. hasChanges is true for a reordered plan or any row
// counted by nonPickCount.
void RebaseSession::recomputeChangedFlag() {
    const bool reordered = isReordered();
    if (m_isReordered != reordered) {
        m_isReordered = reordered;
        emit isReorderedChanged();
    }
    const bool changed = reordered || m_plan.nonPickCount() > 0;
    if (m_hasChanges != changed) {
        m_hasChanges = changed;
        emit hasChangesChanged();
    }
}

void RebaseSession::loadDiffForSelection() {
    const int row = rowOf(m_selectedID);
    // With no selection, a selection not among the rows, or no repository, a pending diff is
    // dropped and the shown diff cleared.
    if (m_selectedID.isEmpty() || row < 0 || m_repoPath.isEmpty()) {
        m_diffRequest.drop();
        setIsLoadingDiff(false);
        setDiffText({});
        return;
    }
    const QString repoPath = m_repoPath;
    // The hash is read here from the row, so the worker needs only the path and the hash.
    const QString hash = m_plan.items()[row].commit.fullHash;
    setIsLoadingDiff(true);
    m_diffRequest.submit([repoPath, hash] { return commitDiffText(repoPath, hash); },
                         [this](const QString& text) {
                             setDiffText(text);
                             setIsLoadingDiff(false);
                             emit diffLoaded();
                         });
}

// Example: counts started under load 3 are discarded if load 4 has happened by the time they
// arrive, or if the rows were reordered meanwhile.
void RebaseSession::loadHunkCountsInBackground() {
    if (m_repoPath.isEmpty())
        return;
    // The rows as loaded, made on the worker that read them.
    const QStringList snapshot = m_originalOrder;
    const QString repoPath = m_repoPath;
    // Parented to the session and deleted later in its own finished handler.
    auto* watcher = new QFutureWatcher<QHash<QString, int>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, loads = m_loads] {
        watcher->deleteLater();
        // A plan reloaded or reordered meanwhile keeps the counts it has.
        if (m_loads != loads || isReordered())
            return;
        m_plan.setHunkCounts(watcher->result());
        emit hunkCountsLoaded();
    });
    watcher->setFuture(QtConcurrent::run(backgroundPool(), [repoPath, snapshot] {
        // The pool thread runs rebases next; it must not keep the low priority.
        QThread* thread = QThread::currentThread();
        // setPriority does not take InheritPriority, so a thread that reports it is put back to
        // NormalPriority afterwards.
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

HistoryRequest RebaseSession::rereadRequest() const {
    // The same window of history; "All" is all of it however many commits a split added.
    return {m_repoPath, m_requestedDepth, m_customBase};
}

// A claim refused by another session shows a message and starts nothing; otherwise the rewrite
// holds the claim until finishOperation.
void RebaseSession::runRewrite(RewriteWork work, const QString& errorPrefix) {
    if (!claimRepository()) {
        setActionMessage(tr("Another tab is already rewriting this repository. Wait "
                            "for it to finish, then try again."));
        return;
    }
    // Reads started before the rewrite describe the repository as it was; the operation reads
    // again when it ends.
    m_loadRequest.drop();
    setIsLoading(false);
    m_stop.dropReads();
    // The start carries the reread request, the rows and m_cancel, the flag cancelOperation sets,
    // so the worker never reads the session itself.
    const RewriteStart start{rereadRequest(), m_plan.items(), m_cancel};
    // Set before the work starts, so canEdit turns false and no edit or new rewrite can race the
    // worker.
    setIsApplying(true);
    auto* watcher = new QFutureWatcher<FinishedRewrite>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, errorPrefix] {
        watcher->deleteLater();
        const FinishedRewrite finished = watcher->result();
        finishOperation(finished.result, finished.rows, errorPrefix);
    });
    watcher->setFuture(QtConcurrent::run(backgroundPool(), [work = std::move(work), start] {
        // The reloaded rows are built on the worker, as a load builds them.
        FinishedRewrite finished{work(start), {}};
        if (finished.result.reloaded)
            finished.rows = PlanRows(finished.result.reloaded->plan);
        return finished;
    }));
}

void RebaseSession::finishOperation(const RewriteResult& result, const PlanRows& reloaded,
                                    const QString& errorPrefix) {
    // Released first, on every path, so another session can rewrite as soon as this one has ended.
    releaseRepository();
    // No outcome means the work stopped with an error before git reported a result.
    if (!result.outcome) {
        setIsCancelling(false);
        // Edits are the user's work and stay (a plan without any never reaches git).
        QString error = result.error;
        if (result.historyMoved)
            error += tr(" Reset the plan to start from what is there now.");
        setActionMessage(errorPrefix + error);
        m_lastOutcomeChangedNothing = true;
        m_lastOutcomeAborted = false;
        m_lastOutcomeNotRestored = false;
        RebaseOutcome failure;
        failure.kind = RebaseOutcome::Kind::Failed;
        failure.log = error;
        // A failure that keeps a stop points at that stop's backup.
        if (result.keepsStop && m_stop.isStopped())
            failure.backupRef = m_stop.activeRebase()->backupRef;
        setLastOutcome(failure);
        setIsApplying(false);
        emit operationFinished();
        return;
    }

    setIsCancelling(false);
    const RebaseOutcome& outcome = *result.outcome;
    // Read before the stop is cleared below, so stopEnded can still fire at the end.
    const bool wasStopped = m_stop.isStopped();
    m_lastOutcomeAborted = result.aborted;
    // A stop that ended outside is not ours to put back either.
    m_lastOutcomeNotRestored =
        (result.restore && !result.restore->restored) || !result.staleStop.isEmpty();
    m_lastOutcomeChangedNothing = outcome.kind == RebaseOutcome::Kind::Failed && !result.restore &&
                                  !result.aborted && result.staleStop.isEmpty();
    setLastOutcome(outcome);
    // A conflict leaves the rebase stopped: the stop is taken over and no history is reread.
    if (outcome.kind == RebaseOutcome::Kind::Conflicted) {
        m_stop.take(result.stop);
        setIsApplying(false);
        m_journal.refresh(); // the backup is taken; the journal lists it during the stop too
        emit operationFinished();
        return;
    }

    m_stop.clear();
    setIsApplying(false);
    // A run that changed nothing or was put back leaves the branch where the plan was read
    // from: the user's plan stays to be fixed and tried again. Otherwise the history was read
    // again on the worker; take it over as a load would.
    const bool planStillFits = outcome.kind == RebaseOutcome::Kind::Failed && result.reloaded &&
                               result.reloaded->origin() == m_origin && m_plan.count() > 0;
    if (planStillFits)
        m_journal.refresh(); // a rolled-back run leaves its backup in the journal
    else if (result.reloaded)
        takeLoaded(*result.reloaded, reloaded, QString());
    else
        takeLoadFailure(result.reloadError);
    const bool restored = result.restore && result.restore->restored;
    const QString detail = result.restore ? result.restore->detail : QString();
    // The first matching case sets the message: a stale stop, an abort, a failure that never
    // changed anything, a failure not rolled back, a rolled-back failure, then a finished run that
    // differs from its plan.
    if (!result.staleStop.isEmpty())
        setActionMessage(result.staleStop);
    else if (result.aborted)
        setActionMessage(restored ? tr("Rebase aborted. Restored from backup.")
                                  : tr("Rebase aborted, but the backup was not "
                                       "restored. ") +
                                        detail);
    else if (outcome.kind == RebaseOutcome::Kind::Failed && !result.restore)
        setActionMessage(outcome.cancelled ? tr("Rebase cancelled. Nothing was changed.")
                                           : tr("Rebase did not start. Nothing was changed."));
    else if (outcome.kind == RebaseOutcome::Kind::Failed && !restored)
        setActionMessage((outcome.cancelled ? tr("Rebase cancelled, but could not be "
                                                 "rolled back. ")
                                            : tr("Rebase failed and could not be "
                                                 "rolled back. ")) +
                         detail);
    else if (outcome.kind == RebaseOutcome::Kind::Failed)
        setActionMessage(outcome.cancelled ? tr("Rebase cancelled. Restored from backup.")
                                           : tr("Rebase failed. Restored from backup."));
    else if (!outcome.differences.isEmpty() || !outcome.droppedAsEmpty.isEmpty())
        setActionMessage(tr("Rebase finished, but not quite as planned — see the "
                            "result."));
    emit operationFinished();
    // Fires after operationFinished, only when a stop was held before this operation.
    if (wasStopped)
        emit stopEnded();
}

void RebaseSession::apply() {
    // A restore from the journal moves the same branch; one operation at a time.
    if (m_repoPath.isEmpty() || m_plan.count() == 0 || !canEdit() || m_journal.isWriting())
        return;
    // Rows before the first change are left as they are, with the merges below them.
    const PlanStart from = planStart();
    // A plan that matches the loaded rows gives an empty slice and is refused with a message.
    if (from.plan.isEmpty()) {
        setActionMessage(tr("Nothing to apply: every row is as it was loaded."));
        return;
    }
    // A plan git cannot carry out is refused before anything is touched.
    if (const std::optional<QString> problem = RebaseEngine::planProblem(from.plan)) {
        setActionMessage(tr("Apply refused: ") + *problem);
        return;
    }
    // Base from the slice's start, head and branch from the load, so the engine works from the
    // first changed row.
    const PlanOrigin origin{from.base, m_origin.head, m_origin.branch};
    const QString summary = RewriteJournal::planSummary(m_originalOrder, m_plan.items());
    // Read here, so the worker uses the switch as it stood when Apply was pressed.
    const bool moveBranches = m_moveBranchesAlong;
    runRewrite(
        [origin, summary, plan = from.plan, moveBranches](const RewriteStart& start) {
            RewriteResult result;
            GitRunner runner(start.reread.repoPath, start.cancel);
            // rebase.updateRefs is a git setting that moves branches pointing at rewritten commits
            // along with them; it is set only for this run's GitRunner.
            if (moveBranches)
                runner =
                    runner.withConfig(QStringLiteral("rebase.updateRefs"), QStringLiteral("true"));
            const RebaseEngine engine{runner};
            try {
                Rewrite::settle(engine, start.reread, engine.apply(plan, origin, summary), result);
            } catch (const EngineError& error) {
                result.error = Rewrite::failureText(error);
                // historyMoved makes finishOperation add a hint to reset the plan.
                result.historyMoved = error.kind() == EngineError::Kind::HistoryMoved;
            } catch (const TavrickError& error) {
                result.error = Rewrite::failureText(error);
            }
            return result;
        },
        tr("Apply failed: "));
}

void RebaseSession::cancelOperation() {
    if (!m_isApplying || m_isCancelling)
        return;
    // The worker sees this through its GitRunner; finishOperation later clears the cancelling
    // state, which replaces the flag.
    m_cancel->store(true);
    setIsCancelling(true);
}

void RebaseSession::rereadAfterStop(const QString& message) {
    // Shown once the reload finishes, through takeLoaded.
    m_messageAfterLoad = message;
    load(m_repoPath);
}

// A stop that starts or ends locks the journal and the forecast until it is over.
void RebaseSession::stopChanged() {
    // The journal stays locked while a rewrite runs or a stop is held.
    m_journal.setLocked(m_isApplying || m_stop.isStopped());
    m_preview.planChanged();
    emit canUndoRewriteChanged();
}

bool RebaseSession::claimRepository() {
    // Example: before the first load the key is the cleaned repository path; after it, the
    // identity's common directory.
    const QString key = m_identity ? m_identity->commonDir : QDir::cleanPath(m_repoPath);
    if (busyRepositories().contains(key))
        return false;
    busyRepositories().insert(key);
    m_claimedRepository = key;
    return true;
}

void RebaseSession::releaseRepository() {
    // Nothing was claimed, or the claim was already released.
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
    // canEdit depends on this state, so whether rows can be moved is set again.
    m_plan.setMovable(canEdit());
    m_journal.setLocked(applying || m_stop.isStopped());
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

void RebaseSession::setIsCancelling(bool cancelling) {
    // Every clear installs a fresh flag, even when already not cancelling, so the next run never
    // starts with the flag a cancel had set.
    if (!cancelling)
        m_cancel = std::make_shared<std::atomic<bool>>(false);
    if (m_isCancelling == cancelling)
        return;
    m_isCancelling = cancelling;
    emit isCancellingChanged();
}

// The status is recomputed even when the message is unchanged.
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

// Emits on every call, with no comparison of the outcomes.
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

void RebaseSession::setExternalOperation(const QString& operation) {
    if (m_externalOperation == operation)
        return;
    m_externalOperation = operation;
    emit externalOperationChanged();
    // status shows a foreign operation unless an action message is set, so the text is recomputed
    // here.
    refreshStatus();
}
