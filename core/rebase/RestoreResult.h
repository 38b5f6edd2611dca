#pragma once

#include <QString>

// What restoring the backup did; "restored" only after the repository was checked.
struct RestoreResult {
    bool restored = false;
    QString detail; // when not restored: the state the repository is left in, and what to do
    QString log;    // the git steps, for the rebase log

    bool operator==(const RestoreResult&) const = default;
};
