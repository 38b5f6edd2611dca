#pragma once

#include <QString>

// Which way Apply rewrites the branch. Automatic replays the plan in memory (git's merges,
// commit objects written directly, one ref transaction, one checkout between the two tips)
// whenever that gives exactly what `git rebase -i` would, and runs `git rebase -i` otherwise.
enum class ApplyRoute { Automatic, GitRebase, InMemory };

// What Apply will do with a plan, told before it starts.
struct ApplyPath {
    bool inMemory = false;
    QString reason;       // why this path: a sentence for the confirmation sheet
    int localChanges = 0; // files with uncommitted or untracked changes that stay as they are

    bool operator==(const ApplyPath&) const = default;
};
