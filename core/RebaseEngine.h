#pragma once

#include "ActiveRebase.h"
#include "Commit.h"
#include "GitRunner.h"
#include "PlanItem.h"
#include "RebaseOutcome.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

struct LoadedPlan {
    QList<PlanItem> plan; // oldest first
    QString base;
    QString branch; // "" when HEAD is detached
    qint64 chopableTotal = 0;

    bool operator==(const LoadedPlan&) const = default;
};

struct RebaseRun {
    RebaseOutcome outcome;
    std::shared_ptr<ActiveRebase> active; // set exactly when the outcome is a conflict
};

// Drives git for one repository. Holds nothing but its runner and what it looked up about
// the repository, so callers make a new one per operation.
class RebaseEngine {
public:
    explicit RebaseEngine(GitRunner runner)
        : m_runner(std::move(runner)) {}

    const GitRunner& runner() const { return m_runner; }

    // History
    LoadedPlan loadPlan(qint64 depth, const std::optional<QString>& customBase) const;
    QString diff(const QString& hash) const;
    int hunkCount(const QString& hash) const;
    // The same counts for many commits from one git process.
    QHash<QString, int> hunkCounts(const QStringList& hashes) const;
    static QString timestampString();
    static std::optional<Commit> parseCommitLine(QStringView line);

    // Applying a plan
    // `summary` describes the plan in the rewrite journal.
    RebaseRun apply(const QList<PlanItem>& plan, const QString& base,
                    const QString& summary = {}) const;
    RebaseRun driveLoop(const QList<PlanItem>& plan,
                        const std::shared_ptr<ActiveRebase>& active) const;
    QString runSplit(const EditPlan& plan, const QString& originalSubject) const;
    static QString todoText(const QList<PlanItem>& plan);
    static QString rewordHelperScript();
    static QString shellQuoted(const QString& text);

    // Conflicts and recovery
    bool isRebaseInProgress() const;
    // "a rebase", "a merge", "a cherry-pick" or "a revert" when git is in the middle of one.
    std::optional<QString> operationInProgress() const;
    QStringList unmergedFiles() const;
    // Marks conflicted text files the user has finished editing (no conflict markers left)
    // as resolved, as `git add` would; binary files and files with markers stay unmerged.
    void stageResolvedFiles() const;
    std::optional<QString> readStoppedSha() const;
    std::optional<QList<PlanItem>> readRemainingTodo() const;
    void writeRemainingTodo(const QList<PlanItem>& items) const;
    void restore(const QString& ref) const;
    RebaseOutcome abortConflict(ActiveRebase& active) const;

private:
    struct Layout {
        QString gitDir;   // absolute; a linked worktree or submodule has its own
        QString topLevel; // absolute working-tree root
    };
    const Layout& layout() const;
    QString gitPath(const QString& relative) const;
    QString createBackupRef(const QString& summary) const;
    RebaseOutcome finish(ActiveRebase& active) const;
    bool stoppedOnEmptyPick() const;

    GitRunner m_runner;
    mutable std::optional<Layout> m_layout;
};
