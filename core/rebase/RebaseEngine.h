#pragma once

#include "ActiveRebase.h"
#include "ApplyRoute.h"
#include "Commit.h"
#include "ConflictedFile.h"
#include "GitPathReason.h"
#include "GitRunner.h"
#include "InMemoryReplay.h"
#include "NewHistory.h"
#include "PlanItem.h"
#include "PlanRange.h"
#include "RebaseOutcome.h"
#include "RepositoryHooks.h"
#include "RestoreResult.h"
#include "WorkingTreeMove.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>

// What a plan was read from: the commit it starts after, and what HEAD named then. A plan
// applies only while HEAD still names the same.
struct PlanOrigin {
    QString base;
    QString head;   // the commit
    QString branch; // "" when HEAD is detached

    bool operator==(const PlanOrigin&) const = default;
};

struct LoadedPlan {
    QList<PlanItem> plan; // oldest first
    QString base;
    QString branch; // "" when HEAD is detached
    QString head;   // the commit HEAD named (a merge at the tip is not in the plan)
    qint64 chopableTotal = 0;
    // "a rebase", "a merge", ... when git is in the middle of one (found by the first git run).
    std::optional<QString> operationInProgress;
    // With rebase.updateRefs: the other branches that point at a row's commit, by its hash;
    // they move with their commits.
    QMap<QString, QStringList> movingBranches;
    // Every other local branch that points at a row's commit, by its hash.
    QMap<QString, QStringList> branchesAt;
    // The range from the base to HEAD with its merges; empty when it is linear.
    RangeGraph graph;

    PlanOrigin origin() const { return {base, head, branch}; }

    bool operator==(const LoadedPlan&) const = default;
};

// What a run that moved the branch itself knows of the repository right after: enough to read
// the history again without asking git where the repository is and what HEAD names.
struct RepositoryAfter {
    QString gitDir;
    QString topLevel;
    QString branch; // HEAD is attached to it
    QString head;   // the branch's new tip
    bool updateRefs = false;

    bool operator==(const RepositoryAfter&) const = default;
};

struct RebaseRun {
    RebaseOutcome outcome;
    std::shared_ptr<ActiveRebase> active; // set exactly when the outcome is a conflict
    // The run's claim on the repository, kept while the caller rolls a failed run back.
    std::shared_ptr<RebaseLock> lock = {};
    std::optional<RepositoryAfter> after = {}; // a successful in-memory run's
};

// Drives git for one repository. Holds nothing but its runner and what it looked up about
// the repository, so callers make a new one per operation.
class RebaseEngine {
public:
    explicit RebaseEngine(GitRunner runner)
        : m_runner(std::move(runner)) {}

    const GitRunner& runner() const { return m_runner; }

    // History
    // With `known`, what a run just made sure of is taken as it is instead of read again.
    LoadedPlan loadPlan(qint64 depth, const std::optional<QString>& customBase,
                        const std::optional<RepositoryAfter>& known = std::nullopt) const;
    // The commits between `base` and `head`, merges included.
    RangeGraph rangeGraph(const QString& base, const QString& head) const;
    // The commit's header, stat and patch, for the eye (bytes that are not UTF-8 shown as
    // U+FFFD).
    QString diff(const QString& hash) const;
    // The same text with every byte kept (GitText), for parsing hunks.
    QString commitPatch(const QString& hash, bool stat = false) const;
    // The commit's full message in UTF-8; "" when git cannot tell.
    QString message(const QString& hash) const;
    int hunkCount(const QString& hash) const;
    // The same counts for many commits from one git process.
    QHash<QString, int> hunkCounts(const QStringList& hashes) const;
    static QString timestampString();
    static std::optional<Commit> parseCommitLine(QStringView line);

    // Applying a plan
    // `summary` describes the plan in the rewrite journal. GitRebase always runs `git rebase -i`;
    // InMemory fails before anything changes when the plan or repository needs git's path.
    RebaseRun apply(const QList<PlanItem>& plan, const PlanOrigin& origin,
                    const QString& summary = {}, ApplyRoute route = ApplyRoute::Automatic) const;
    // Which path Apply takes with this plan now, and why; `forecastConflicts` when the preview
    // says a row will conflict, `resolvedFold` the subject of a squash or fixup whose conflict
    // the preview settles with a resolution made ahead. Runs git: call it on a worker.
    ApplyPath applyPath(const QList<PlanItem>& plan, bool forecastConflicts = false,
                        const std::optional<QString>& resolvedFold = std::nullopt) const;
    RebaseRun driveLoop(const QList<PlanItem>& plan,
                        const std::shared_ptr<ActiveRebase>& active) const;
    // Splits the commit git stopped at; `madeSubjects` gets the subject of every commit made.
    QString runSplit(const EditPlan& plan, const QString& originalSubject,
                     QStringList* madeSubjects = nullptr) const;
    static QString todoLine(const PlanItem& item);
    static QString todoText(const QList<PlanItem>& plan,
                            const QMap<QString, QStringList>& branchesAt = {});
    // Why git could not carry out this plan, before anything is touched; none when it can.
    static std::optional<QString> planProblem(const QList<PlanItem>& plan);
    // "rebase --abort" of a rebase Tavrick started whose HEAD is still its own, whatever
    // happens; never cancelled. Anyone else's rebase is left as it is.
    void abortQuietly() const;

    // Conflicts and recovery
    bool isRebaseInProgress() const;
    // "a rebase", "a merge", "a cherry-pick" or "a revert" when git is in the middle of one.
    std::optional<QString> operationInProgress() const;
    // Paths relative to the top level, from git's NUL-separated output (never C-quoted).
    QStringList unmergedFiles() const;
    QList<ConflictedFile> conflictedFiles() const;
    // Marks one conflicted file resolved the way the user chose; the reason when it is refused
    // (conflict markers left, the file gone, git's error).
    std::optional<QString> markResolved(const QString& path, Resolution how) const;
    // The length of the marker lines git writes into `path` (its conflict-marker-size).
    int conflictMarkerSize(const QString& path) const;
    std::optional<QString> readStoppedSha() const;
    std::optional<QList<PlanItem>> readRemainingTodo() const;
    void writeRemainingTodo(const QList<PlanItem>& items) const;

    // Puts the branch `headName` (git's form: "refs/heads/x", or "detached HEAD") back at
    // `backupRef`, touching only what is ours: our own rebase (our mark for this backup, HEAD
    // still detached on our branch) is aborted; once it is over the branch moves by name, and
    // only from `expectedTip`, the commit our run left there. Checked afterwards.
    RestoreResult restore(const QString& backupRef, const QString& headName,
                          const std::optional<QString>& expectedTip = std::nullopt) const;
    // The same after the engine gave up on its own run: what the branch points at now is what
    // the run left there.
    RestoreResult rollBack(const QString& backupRef, const QString& headName) const;
    struct Aborted {
        RebaseOutcome outcome; // failed, with the log and the backup ref
        RestoreResult restore;
    };
    Aborted abortConflict(ActiveRebase& active) const;
    // A rebase Tavrick started and left stopped (the tab was closed, the app quit or was killed):
    // recognised by our mark in git's rebase folder, naming the backup that holds the rebase's
    // orig-head, with HEAD still detached by the rebase. Its temporary files are gone, so git's
    // editors are replaced by no-ops. None when another Tavrick process holds the rebase;
    // `heldElsewhere` then says so.
    std::shared_ptr<ActiveRebase> resumeStoppedRebase(QString* heldElsewhere = nullptr) const;
    // The rebase in progress is the one `active` stands for (not ended, replaced or taken over
    // outside): it carries the run's mark, on the run's branch, with HEAD still detached.
    bool isOwnRebase(const ActiveRebase& active) const;
    // The commit git stopped on, with its subject.
    std::optional<Commit> stoppedCommit() const;

    struct Identity {
        QString gitDir;    // canonical; a linked worktree has its own
        QString topLevel;  // canonical working-tree root; empty for a bare repository
        QString commonDir; // canonical; shared by every worktree of one repository
        bool operator==(const Identity&) const = default;
    };
    // None when the folder is not in a repository.
    std::optional<Identity> identity() const;
    QString topLevel() const { return layout().topLevel; }

private:
    struct Layout {
        QString gitDir;   // absolute; a linked worktree or submodule has its own
        QString topLevel; // absolute working-tree root
        // HEAD's tree, branch ("" when detached) and commit when the layout was read; loadPlan
        // leaves them empty.
        QString headTree;
        QString branch;
        QString headCommit;
    };
    const Layout& layout() const;
    // The same read, started to run beside other work, and taking its result. `more` are
    // further `rev-parse` arguments for the same run; their lines go to `moreLines`.
    GitRunner::Pending startLayoutRead(const QStringList& more = {}) const;
    const Layout& takeLayout(GitRunner::Pending& read, QStringList* moreLines = nullptr) const;
    // The commit `rev` names, or "" when it names none.
    QString commitOf(const QString& rev) const;
    // git's own record of the rebase in progress: the branch it rewrites and where it was.
    struct RebaseFiles {
        QString headName;
        QString origHead;
        QByteArray mark; // ours (RebaseMark); empty in a rebase Tavrick did not start
    };
    std::optional<RebaseFiles> readRebaseFiles() const;
    // The branch HEAD is attached to ("refs/heads/x"); "" while it is detached.
    QString attachedBranch() const;
    QString describeLeftState(const QString& backupRef, const QString& headName,
                              const QString& gitError) const;
    QString gitPath(const QString& relative) const;
    // Why the plan no longer fits what is checked out; none while HEAD names what it did.
    std::optional<QString> headMovedProblem(const PlanOrigin& origin) const;
    struct RewriteConfig {
        bool updateRefs = false;
        QString cleanup;           // commit.cleanup, lower case; "" when unset
        QString commentChar;       // core.commentChar; "" when unset
        QString commitEncoding;    // i18n.commitEncoding; "" when unset
        bool sign = false;         // commit.gpgSign
        bool notesRewrite = false; // notes.rewriteRef names notes to copy
    };
    // Read with startRewriteConfig(), so it runs beside other work.
    GitRunner::Pending startRewriteConfig() const;
    static RewriteConfig rewriteConfig(GitRunner::Pending& read);
    // The local branches other than `headRef` that point at the plan's commits, by hash, from
    // a `for-each-ref` of refs/heads started earlier.
    static QMap<QString, QStringList> branchesAt(const QList<PlanItem>& plan,
                                                 GitRunner::Pending& read, const QString& headRef);
    // With rebase.updateRefs set, the other local branches that point at the plan's commits
    // (not checked out anywhere), by commit hash.
    QMap<QString, QStringList> branchesMovingWith(const QList<PlanItem>& plan,
                                                  const RewriteConfig& config) const;
    QMap<QString, QString> preparedMessages(const QList<PlanItem>& plan,
                                            const RewriteConfig& config) const;
    // The prepared messages as git must be handed them, by row, and what each reads back as.
    struct EncodedMessages {
        QMap<QString, QByteArray> bytes;
        QMap<QString, QString> readBack;
        std::optional<QString> problem; // why one cannot be written
    };
    static EncodedMessages encoded(const QMap<QString, QString>& messages,
                                   const QList<PlanItem>& plan, const QString& encodingName);
    // The row as git's todo runs it.
    static PlanItem asRun(PlanItem item);
    // Per row: the branches that move to where that row ends up (after what folds into it).
    static QList<QStringList> refUpdatesAfter(const QList<PlanItem>& plan,
                                              const QMap<QString, QStringList>& branchesAt);
    // The in-memory path; none when the plan needs git's path after all, nothing having
    // changed but unreachable objects added: `declined` then says why.
    std::optional<RebaseRun> applyInMemory(const QList<PlanItem>& plan, const PlanOrigin& origin,
                                           const QString& summary,
                                           std::optional<GitPathReasonText>& declined) const;
    // From the replayed commits to the moved branch: the checks that need the new tip, the
    // hooks, one ref transaction, the working tree's move and the verification.
    RebaseRun finishInMemory(const QList<PlanItem>& plan, const PlanOrigin& origin,
                             const QString& summary, const InMemoryReplay::Result& replayed,
                             const QMap<QString, QString>& expectedMessages,
                             const QMap<QString, QStringList>& moving, const RepositoryHooks& hooks,
                             const WorkingTreeMove::LocalChanges& local,
                             std::shared_ptr<RebaseLock> lock) const;
    // Why the plan or repository need git's path, as far as is known before replaying.
    std::optional<GitPathReasonText> inMemoryObstacle(const QList<PlanItem>& plan,
                                                      const RewriteConfig& config,
                                                      const RepositoryHooks& hooks) const;
    // Today's path: `git rebase -i` driven to its end.
    RebaseRun applyWithGit(const QList<PlanItem>& plan, const PlanOrigin& origin,
                           const QString& summary) const;
    RebaseRun drive(const QList<PlanItem>& plan, const std::shared_ptr<ActiveRebase>& active) const;
    RebaseRun cancelled(ActiveRebase& active) const;
    RebaseOutcome finish(const QList<PlanItem>& plan, ActiveRebase& active) const;
    // The new history (trees and messages since the base), and how it differs from the plan.
    GitRunner::Pending startNewHistoryRead(const ActiveRebase& active) const;
    static NewHistory newHistory(GitRunner::Pending& read);
    static void verify(const QList<PlanItem>& plan, const ActiveRebase& active,
                       const NewHistory& history, RebaseOutcome& outcome);
    bool stoppedOnEmptyPick() const;
    // Staged or unstaged changes to tracked files, and with `untracked` files git does not
    // track that are not ignored either; true when git cannot tell.
    bool hasUncommittedChanges(bool untracked = false) const;
    bool stoppedForEdit() const;
    QString attemptedCommit() const; // REBASE_HEAD, "" when there is none
    QString splitAt(const PlanItem& row, ActiveRebase& active) const;

    GitRunner m_runner;
    mutable std::optional<Layout> m_layout;
};
