#pragma once

#include "LatestRequest.h"
#include "PlanListModel.h"
#include "PlanPreviewer.h"
#include "RebaseEngine.h"
#include "RebaseOutcome.h"
#include "RebaseStop.h"
#include "RewriteJournalModel.h"
#include "RewriteWork.h"

#include <QFutureWatcher>
#include <QObject>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

// What a history read hands back to the session.
struct SessionLoadResult {
    std::optional<LoadedPlan> loaded;
    PlanRows rows;             // the loaded plan's rows, made ready on the worker
    QString error;             // when nothing was loaded
    QString externalOperation; // someone else's rebase, merge, … found in the repository
    std::optional<RebaseEngine::Identity> identity;
    StopDetails resumed;   // a rebase Tavrick left stopped here
    QString heldElsewhere; // a rebase of ours that another Tavrick process drives
};

// The editing state of one open repository: its plan, the user's edits, the selection and
// its diff, the status line, the rewrites of the branch and a rebase stopped on a conflict
// (`stop`). Every git run happens on a worker so the window stays live (reads superseded by
// newer ones are dropped); everything here changes on the UI thread.
class RebaseSession : public QObject, private RebaseStop::Host {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Sessions are opened by the workspace")

    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString repoPath READ repoPath NOTIFY repoPathChanged)
    Q_PROPERTY(QString repoName READ repoName NOTIFY repoPathChanged)
    Q_PROPERTY(QString branch READ branch NOTIFY branchChanged)
    Q_PROPERTY(PlanListModel* plan READ planModel CONSTANT)
    Q_PROPERTY(QString baseHash READ baseHash NOTIFY baseHashChanged)
    Q_PROPERTY(QString selectedID READ selectedID NOTIFY selectedIDChanged)
    Q_PROPERTY(QString diffText READ diffText NOTIFY diffTextChanged)
    Q_PROPERTY(bool isApplying READ isApplying NOTIFY isApplyingChanged)
    // A history read is on its way; the plan shown is about to be replaced.
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    // The selected commit's diff is on its way; `diffText` still holds the previous one.
    Q_PROPERTY(bool isLoadingDiff READ isLoadingDiff NOTIFY isLoadingDiffChanged)
    // A cancel was asked for and the running operation is rolling back.
    Q_PROPERTY(bool isCancelling READ isCancelling NOTIFY isCancellingChanged)
    Q_PROPERTY(QString actionMessage READ actionMessageText NOTIFY actionMessageChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool hasLastOutcome READ hasLastOutcome NOTIFY lastOutcomeChanged)
    Q_PROPERTY(QString lastOutcomeKind READ lastOutcomeKind NOTIFY lastOutcomeChanged)
    Q_PROPERTY(QString lastOutcomeLog READ lastOutcomeLog NOTIFY lastOutcomeChanged)
    Q_PROPERTY(QString lastOutcomeBackupRef READ lastOutcomeBackupRef NOTIFY lastOutcomeChanged)
    Q_PROPERTY(QStringList lastOutcomeDroppedAsEmpty READ lastOutcomeDroppedAsEmpty NOTIFY
                   lastOutcomeChanged)
    Q_PROPERTY(
        QStringList lastOutcomeDifferences READ lastOutcomeDifferences NOTIFY lastOutcomeChanged)
    Q_PROPERTY(qint64 requestedDepth READ requestedDepth NOTIFY requestedDepthChanged)
    Q_PROPERTY(QString customBase READ customBaseText NOTIFY customBaseChanged)
    Q_PROPERTY(qint64 totalNonMergeCount READ totalNonMergeCount NOTIFY totalNonMergeCountChanged)
    Q_PROPERTY(QString splitSheetCommitID READ splitSheetCommitID NOTIFY splitSheetCommitIDChanged)
    // The row whose forecast conflict is being resolved ahead; "" while none is.
    Q_PROPERTY(
        QString resolveAheadCommitID READ resolveAheadCommitID NOTIFY resolveAheadCommitIDChanged)
    Q_PROPERTY(
        QString rewordSheetCommitID READ rewordSheetCommitID NOTIFY rewordSheetCommitIDChanged)
    Q_PROPERTY(bool hasChanges READ hasChanges NOTIFY hasChangesChanged)
    Q_PROPERTY(bool isReordered READ isReordered NOTIFY isReorderedChanged)
    Q_PROPERTY(QString externalOperation READ externalOperation NOTIFY externalOperationChanged)
    Q_PROPERTY(RewriteJournalModel* journal READ journalModel CONSTANT)
    Q_PROPERTY(bool canUndoRewrite READ canUndoRewrite NOTIFY canUndoRewriteChanged)
    // The working-tree root of the repository (the folder opened may be below it).
    Q_PROPERTY(QString topLevel READ topLevel NOTIFY topLevelChanged)
    Q_PROPERTY(RebaseStop* stop READ stop CONSTANT)
    Q_PROPERTY(PlanPreviewer* preview READ preview CONSTANT)
    // Merge commits between the base and HEAD: the rows list only the others, and a rewrite
    // from below a merge leaves it out.
    Q_PROPERTY(int mergeCount READ mergeCount NOTIFY mergeCountChanged)
    // This Apply also moves the branches that point at rewritten commits (as rebase.updateRefs
    // would); back to false whenever a history is read.
    Q_PROPERTY(bool moveBranchesAlong READ moveBranchesAlong WRITE setMoveBranchesAlong NOTIFY
                   moveBranchesAlongChanged)

public:
    explicit RebaseSession(QObject* parent = nullptr);
    ~RebaseSession() override;

    QString id() const { return m_id.toString(QUuid::WithoutBraces).toUpper(); }
    const QString& repoPath() const override { return m_repoPath; }
    QString repoName() const;
    const QString& branch() const { return m_branch; }
    PlanListModel* planModel() { return &m_plan; }
    const QList<PlanItem>& plan() const { return m_plan.items(); }
    const QString& baseHash() const { return m_origin.base; }
    // What the plan was read from; an apply refuses once HEAD names something else.
    const PlanOrigin& planOrigin() const { return m_origin; }
    const QString& selectedID() const { return m_selectedID; }
    const QString& diffText() const { return m_diffText; }
    bool isApplying() const override { return m_isApplying; }
    bool isLoading() const { return m_isLoading; }
    bool isLoadingDiff() const { return m_isLoadingDiff; }
    bool isCancelling() const { return m_isCancelling; }
    const std::optional<QString>& actionMessage() const { return m_actionMessage; }
    QString actionMessageText() const { return m_actionMessage.value_or(QString()); }
    QString status() const;
    const std::optional<RebaseOutcome>& lastOutcome() const { return m_lastOutcome; }
    // "success", "failed", "conflicted", "cancelled" (rolled back), "aborted" (the user's Abort,
    // restored), "unrestored" (the backup could not be put back), or "refused" for a failure
    // that changed nothing.
    bool hasLastOutcome() const { return m_lastOutcome.has_value(); }
    QString lastOutcomeKind() const;
    QString lastOutcomeLog() const { return m_lastOutcome ? m_lastOutcome->log : QString(); }
    QString lastOutcomeBackupRef() const {
        return m_lastOutcome ? m_lastOutcome->backupRef : QString();
    }
    QStringList lastOutcomeDroppedAsEmpty() const {
        return m_lastOutcome ? m_lastOutcome->droppedAsEmpty : QStringList();
    }
    QStringList lastOutcomeDifferences() const {
        return m_lastOutcome ? m_lastOutcome->differences : QStringList();
    }
    // With rebase.updateRefs: the other branches on the plan's commits, which move with them.
    const QMap<QString, QStringList>& movingBranches() const { return m_movingBranches; }
    int mergeCount() const { return m_graph.mergeCount(); }
    // Where Apply starts: the plan from its first changed row, onto the commit below it.
    PlanStart planStart() const;
    // The branches that point at commits this Apply rewrites and will not move with them,
    // sorted; `moveBranchesAlong` moves them.
    QStringList stayingBranches(const PlanStart& start) const;
    bool moveBranchesAlong() const { return m_moveBranchesAlong; }
    void setMoveBranchesAlong(bool move);
    qint64 requestedDepth() const { return m_requestedDepth; }
    const std::optional<QString>& customBase() const { return m_customBase; }
    QString customBaseText() const { return m_customBase.value_or(QString()); }
    qint64 totalNonMergeCount() const { return m_totalNonMergeCount; }
    const QString& splitSheetCommitID() const { return m_splitSheetCommitID; }
    const QString& rewordSheetCommitID() const { return m_rewordSheetCommitID; }
    const QString& resolveAheadCommitID() const { return m_resolveAheadCommitID; }
    bool hasChanges() const { return m_hasChanges; }
    bool isReordered() const;
    const QString& externalOperation() const { return m_externalOperation; }
    RewriteJournalModel* journalModel() { return &m_journal; }
    // The last rewrite of this branch can be undone: the branch is still where it left it.
    bool canUndoRewrite() const;
    QString topLevel() const { return m_identity ? m_identity->topLevel : QString(); }
    const std::optional<RebaseEngine::Identity>& identity() const { return m_identity; }
    // The rebase git stopped on a conflict, if any.
    RebaseStop* stop() { return &m_stop; }
    const RebaseStop* stop() const { return &m_stop; }
    // The forecast of what Apply will do with the plan, kept current in the background.
    PlanPreviewer* preview() { return &m_preview; }

    // Loading, on a worker; `loadFinished` follows the newest request. A depth below 0 means
    // "as requested before".
    Q_INVOKABLE void load(const QString& repoPath, qint64 depth = -1);
    Q_INVOKABLE void loadAll();
    Q_INVOKABLE void setCustomBase(const QString& hash);
    Q_INVOKABLE void clearCustomBase();
    Q_INVOKABLE void resetPlan();

    // Editing; refused while a rebase runs.
    Q_INVOKABLE void setVerb(const QString& id, const QString& verb);
    void setVerb(const QString& id, Verb verb);
    Q_INVOKABLE void selectCommit(const QString& id);
    Q_INVOKABLE void movePlanItems(const QList<int>& offsets, int destination);
    void setEditPlan(const QString& id, const std::optional<EditPlan>& editPlan);
    Q_INVOKABLE void saveReword(const QString& id, const QString& newMessage,
                                const QString& original);
    Q_INVOKABLE void cancelReword();
    Q_INVOKABLE void openSplitSheet(const QString& id);
    Q_INVOKABLE void openRewordSheet(const QString& id);
    Q_INVOKABLE void closeSplitSheet();
    // Resolving ahead: the row the forecast says will conflict, whose conflict it copied.
    Q_INVOKABLE bool canResolveAhead(const QString& id) const;
    Q_INVOKABLE void openResolveAhead(const QString& id);
    Q_INVOKABLE void closeResolveAhead();
    // Kept with the row (never in the repository) until the plan is read again; the forecast
    // tells whether it still fits.
    void setResolution(const QString& id, const std::optional<AheadResolution>& resolution);
    Q_INVOKABLE void forgetResolution(const QString& id);
    Q_INVOKABLE bool hasResolution(const QString& id) const;

    // Rewriting the branch, on a worker thread; `operationFinished` follows each (and each
    // continue, skip or abort of the stop).
    Q_INVOKABLE void apply();
    // Stops the running apply, continue or skip; what it changed is rolled back to the backup.
    Q_INVOKABLE void cancelOperation();
    // Hands a stop over to the next session that opens this repository in this run (the tab is
    // closing); the rebase stays stopped in the repository.
    void parkStop();
    // Puts the branch back where the last rewrite found it (through the journal).
    Q_INVOKABLE void undoRewrite();

signals:
    void repoPathChanged();
    void branchChanged();
    void baseHashChanged();
    void selectedIDChanged();
    void diffTextChanged();
    void isApplyingChanged();
    void isLoadingChanged();
    void isLoadingDiffChanged();
    void isCancellingChanged();
    void actionMessageChanged();
    void statusChanged();
    void lastOutcomeChanged();
    void requestedDepthChanged();
    void customBaseChanged();
    void totalNonMergeCountChanged();
    void splitSheetCommitIDChanged();
    void rewordSheetCommitIDChanged();
    void resolveAheadCommitIDChanged();
    void hasChangesChanged();
    void isReorderedChanged();
    void externalOperationChanged();
    void canUndoRewriteChanged();
    void topLevelChanged();
    void mergeCountChanged();
    void moveBranchesAlongChanged();
    // A continue, skip or abort ended the stop: the outcome is in lastOutcome.
    void stopEnded();
    void hunkCountsLoaded();
    void operationFinished();
    void loadFinished();
    void diffLoaded();

private:
    // The row the forecast says will conflict, whether or not its conflict could be copied.
    bool isForecastConflictRow(const QString& id) const;
    void recomputeChangedFlag();
    // A git path changed in Preferences: what failed under the old one is asked again.
    void retryAfterGitPathChange();
    void refreshStatus();
    void takeLoadResult(const SessionLoadResult& result, bool lookedForStops);
    void takeLoaded(const LoadedPlan& loaded, const PlanRows& rows,
                    const QString& externalOperation);
    void takeLoadFailure(const QString& description);
    void loadDiffForSelection();
    void loadHunkCountsInBackground();
    // The plan shown is the one edits apply to: not while git rewrites the branch, nor while
    // a newer history is on its way.
    bool canEdit() const { return !m_isApplying && !m_isLoading; }
    int rowOf(const QString& id) const { return m_plan.indexOf(id); }

    // What a rewrite reads again when it is over.
    HistoryRequest rereadRequest() const;
    // The one place rewrites run: Apply, and continue, skip and abort of the stop.
    void runRewrite(RewriteWork work, const QString& errorPrefix) override;
    void finishOperation(const RewriteResult& result, const PlanRows& reloaded,
                         const QString& errorPrefix);
    void showStopMessage(const QString& message) override { setActionMessage(message); }
    void rereadAfterStop(const QString& message) override;
    void stopChanged();

    void setRepoPath(const QString& path);
    void setBranch(const QString& branch);
    void setOrigin(const PlanOrigin& origin);
    void setSelectedID(const QString& id);
    void setDiffText(const QString& text);
    void setIsApplying(bool applying);
    void setIsLoading(bool loading);
    void setIsLoadingDiff(bool loading);
    void setIsCancelling(bool cancelling);
    void setActionMessage(const std::optional<QString>& message);
    void setLastOutcome(const std::optional<RebaseOutcome>& outcome);
    void setRequestedDepth(qint64 depth);
    void setCustomBaseValue(const std::optional<QString>& base);
    void setTotalNonMergeCount(qint64 count);
    void setSplitSheetCommitID(const QString& id);
    void setRewordSheetCommitID(const QString& id);
    bool claimRepository();
    void releaseRepository();
    void setExternalOperation(const QString& operation);

    QUuid m_id = QUuid::createUuid();
    QString m_repoPath;
    QString m_branch;
    PlanListModel m_plan;
    PlanOrigin m_origin;
    QString m_selectedID;
    QString m_diffText;
    bool m_isApplying = false;
    bool m_loadFailed = false;
    bool m_isLoading = false;
    bool m_isLoadingDiff = false;
    bool m_isCancelling = false;
    CancelFlag m_cancel = std::make_shared<std::atomic<bool>>(false);
    QMap<QString, QStringList> m_movingBranches;
    QMap<QString, QStringList> m_branchesAt;
    RangeGraph m_graph;
    bool m_moveBranchesAlong = false;
    std::optional<QString> m_actionMessage;
    std::optional<RebaseOutcome> m_lastOutcome;
    // A failed run that git refused, or that never reached git: nothing needed rolling back.
    bool m_lastOutcomeChangedNothing = false;
    bool m_lastOutcomeAborted = false;
    bool m_lastOutcomeNotRestored = false; // a restore was tried and the check failed
    qint64 m_requestedDepth;
    std::optional<QString> m_customBase;
    qint64 m_totalNonMergeCount = 0;
    QString m_splitSheetCommitID;
    QString m_rewordSheetCommitID;
    QString m_resolveAheadCommitID;
    bool m_hasChanges = false;
    bool m_isReordered = false;
    QStringList m_originalOrder; // the row ids in the order they were loaded
    quint64 m_loads = 0;         // histories taken (or failed): a count from before is stale
    QString m_externalOperation;
    std::optional<RebaseEngine::Identity> m_identity;
    QString m_claimedRepository;
    QString m_lastStatus;
    RewriteJournalModel m_journal;
    // What a restore said, shown once the history it moved has been read again.
    std::optional<QString> m_messageAfterLoad;
    LatestRequest<SessionLoadResult> m_loadRequest{this};
    LatestRequest<QString> m_diffRequest{this};
    RebaseStop m_stop{*this, this};
    PlanPreviewer m_preview{{m_plan, m_repoPath, m_origin.base, m_originalOrder,
                             [this] { return !m_isApplying && !m_stop.isStopped(); }, &m_graph},
                            this};
};
