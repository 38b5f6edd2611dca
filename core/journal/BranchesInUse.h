#pragma once

#include "GitRunner.h"

#include <QHash>
#include <QString>

// Where the repository's worktrees hold branches: checked out, or in the middle of a rebase
// (git detaches HEAD then, so only the rebase's own files still name the branch).
struct BranchesInUse {
    struct Use {
        QString worktree; // the worktree's folder
        bool current = false;
        bool rebasing = false;
    };
    QHash<QString, Use> byRef; // full ref name → its use
    QString topLevel;          // this worktree's folder

    // Throws EngineError when git cannot list the worktrees.
    static BranchesInUse read(const GitRunner& git);
};
