#pragma once

#include "GitRunner.h"

#include <QString>
#include <QStringList>

#include <optional>

// Moving the working tree and index from one commit to another the way `git checkout` does
// between branches (git's two-tree merge): only files that differ between the two are
// written, and local changes elsewhere stay byte for byte.
namespace WorkingTreeMove {
struct LocalChanges {
    QStringList tracked;   // staged or unstaged changes to tracked files
    QStringList untracked; // not ignored
    bool unknown = false;  // git could not tell
};

// What is uncommitted in the working tree; one `git status`, which may start beside other work.
GitRunner::Pending startLocalChanges(const GitRunner& git, bool withUntracked);
LocalChanges localChanges(GitRunner::Pending& status);

// The files the move would overwrite: local changes to files that differ between `from` and
// `to`, and untracked or ignored files where `to` puts a file. Sorted; empty when it may go.
// `git` runs at the top of the working tree.
QStringList inTheWay(const GitRunner& git, const QString& from, const QString& to,
                     const LocalChanges& local);

// `read-tree -m -u from to`; git's reason when it refused (it then changed nothing).
std::optional<QString> move(const GitRunner& git, const QString& from, const QString& to);
} // namespace WorkingTreeMove
