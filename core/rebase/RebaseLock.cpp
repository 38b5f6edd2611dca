#include "RebaseLock.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <mutex>

namespace {
// The locks this process holds, by lock file: everyone in the process shares one.
QHash<QString, std::weak_ptr<RebaseLock>>& heldHere() {
    static QHash<QString, std::weak_ptr<RebaseLock>> held;
    return held;
}

QMutex& heldHereMutex() {
    static QMutex mutex;
    return mutex;
}
} // namespace

RebaseLock::RebaseLock(const QString& path)
    : m_file(path) {
    // Held as long as a stop waits for the user, which has no bound: only a holder that is
    // gone makes the file stale (QLockFile checks its process id and program).
    m_file.setStaleLockTime(0);
}

RebaseLock::Claim RebaseLock::claim(const QString& gitDir) {
    const QString canonicalDir = QFileInfo(gitDir).canonicalFilePath();
    const QString path = QDir(canonicalDir.isEmpty() ? gitDir : canonicalDir).filePath(fileName());
    const std::lock_guard<QMutex> guard(heldHereMutex());
    if (std::shared_ptr<RebaseLock> held = heldHere().value(path).lock())
        return {held, {}};

    std::unique_ptr<RebaseLock> candidate(new RebaseLock(path));
    if (candidate->m_file.tryLock(0)) {
        // Let go under the same mutex, so a claim never meets a lock file on its way out.
        const std::shared_ptr<RebaseLock> lock(candidate.release(), [](RebaseLock* released) {
            const std::lock_guard<QMutex> releasing(heldHereMutex());
            delete released;
        });
        heldHere().insert(path, lock);
        return {lock, {}};
    }
    if (candidate->m_file.error() == QLockFile::LockFailedError) {
        qint64 pid = 0;
        const QString who = candidate->m_file.getLockInfo(&pid, nullptr, nullptr) && pid > 0
                                ? QStringLiteral("Another Tavrick (process %1)").arg(pid)
                                : QStringLiteral("Another Tavrick");
        return {nullptr, who + QStringLiteral(" is rewriting this repository. Finish there, or "
                                              "quit that Tavrick to take the rebase over here.")};
    }
    return {nullptr, QStringLiteral("Tavrick could not lock %1, so it does not drive a rebase "
                                    "here. Check that the folder is writable.")
                         .arg(path)};
}
