/*
 * Marks temporary folders with the pid of the process that made them, and later deletes folders
 * left by processes that have ended. claim writes the marker. removeStale deletes a folder only
 * when its name matches, it is a real folder owned by the current user, it was last changed before
 * the cutoff, and its marker names a pid that no longer runs. removeStaleInBackground runs this on
 * a pool for the system temp folder.
 */
#include "TemporaryFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThreadPool>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <signal.h>
#include <unistd.h>
#endif

namespace {
const QLatin1StringView ownerFile(".tavrick-owner");

#ifdef Q_OS_UNIX
bool isOurs(const QFileInfo& folder) {
    return folder.ownerId() == ::getuid();
}

bool isRunning(qint64 pid) {
    // EPERM: a process of someone else's holds the number now; it may still be ours.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}
#else
// No portable way to tell: folders are left alone.
bool isOurs(const QFileInfo&) {
    return false;
}

bool isRunning(qint64) {
    return true;
}
#endif

bool makerIsGone(const QString& folder) {
    QFile marker(folder + QLatin1Char('/') + ownerFile);
    // A missing or unreadable marker keeps the folder, as does one that does not hold a positive
    // number.
    if (!marker.open(QIODevice::ReadOnly))
        return false;
    bool isNumber = false;
    const qint64 pid = marker.read(32).trimmed().toLongLong(&isNumber);
    return isNumber && pid > 0 && !isRunning(pid);
}
} // namespace

void TemporaryFolders::claim(const QString& folder) {
    QFile marker(folder + QLatin1Char('/') + ownerFile);
    // A marker that cannot be written is ignored; the folder then never counts as stale.
    if (marker.open(QIODevice::WriteOnly | QIODevice::Truncate))
        marker.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n');
}

QStringList TemporaryFolders::removeStale(const QString& parent, const QDateTime& changedBefore) {
    static const QRegularExpression ourNames(
        QRegularExpression::anchoredPattern(QStringLiteral("tavrick-(preview-)?[A-Za-z0-9]{6}")));
    QStringList removed;
    const QFileInfoList entries =
        QDir(parent).entryInfoList({QStringLiteral("tavrick-*")},
                                   QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    // The wildcard passed to entryInfoList is only a rough filter; the anchored pattern decides,
    // and every other condition must hold too.
    for (const QFileInfo& entry : entries) {
        if (!ourNames.match(entry.fileName()).hasMatch() || entry.isSymLink() || !entry.isDir() ||
            !isOurs(entry) || entry.lastModified() >= changedBefore ||
            !makerIsGone(entry.filePath()))
            continue;
        if (QDir(entry.filePath()).removeRecursively())
            removed.append(entry.filePath());
    }
    return removed;
}

void TemporaryFolders::removeStaleInBackground(QThreadPool* pool) {
    const QString parent = QDir::tempPath();
    // Folders changed in the last twelve hours are kept even if their maker is gone. The cutoff
    // and parent are captured by value, so the pool thread needs nothing from the caller.
    const QDateTime changedBefore = QDateTime::currentDateTimeUtc().addSecs(-12 * 60 * 60);
    pool->start([parent, changedBefore] { removeStale(parent, changedBefore); });
}
