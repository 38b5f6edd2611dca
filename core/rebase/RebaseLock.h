#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// One Tavrick process at a time drives the rebase of a git directory: a lock file in that
// directory, held while a run goes on and while its stop waits for the user. Within a process
// the lock is shared (the session keeps its tabs apart); a process that ends, however it ends,
// leaves nothing that blocks the next one.
class RebaseLock {
public:
    struct Claim {
        std::shared_ptr<RebaseLock> lock; // set when this process holds the lock
        QString refusal;                  // otherwise: who holds it, or why it cannot be taken
    };
    // The lock on `gitDir` for this process.
    static Claim claim(const QString& gitDir);

    RebaseLock(const RebaseLock&) = delete;
    RebaseLock& operator=(const RebaseLock&) = delete;

    static QString fileName() { return QStringLiteral("tavrick.lock"); }

private:
    explicit RebaseLock(const QString& path);

    QLockFile m_file;
};
