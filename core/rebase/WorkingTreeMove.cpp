#include "WorkingTreeMove.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {
QStringList nulSeparated(const QString& text) {
    return text.split(QChar(0), Qt::SkipEmptyParts);
}

// A path, or a folder above it, or a file below it: one replaces the other on disk.
bool overlaps(const QString& a, const QString& b) {
    return a == b || a.startsWith(b + QLatin1Char('/')) || b.startsWith(a + QLatin1Char('/'));
}
} // namespace

GitRunner::Pending WorkingTreeMove::startLocalChanges(const GitRunner& git, bool withUntracked) {
    // Porcelain paths are relative to the top of the working tree, wherever git runs.
    return git.start({QStringLiteral("status"), QStringLiteral("--porcelain"), QStringLiteral("-z"),
                      QStringLiteral("--no-renames"), QStringLiteral("--ignore-submodules=none"),
                      withUntracked ? QStringLiteral("--untracked-files=all")
                                    : QStringLiteral("--untracked-files=no")});
}

WorkingTreeMove::LocalChanges WorkingTreeMove::localChanges(GitRunner::Pending& read) {
    const GitRunner::Result status = read.wait();
    LocalChanges local;
    local.unknown = status.exitCode != 0;
    // "XY path", NUL after each; no second path without renames.
    for (const QString& entry : nulSeparated(status.standardOutput)) {
        if (entry.size() < 4)
            continue;
        (entry.startsWith(QLatin1String("??")) ? local.untracked : local.tracked)
            .append(entry.mid(3));
    }
    return local;
}

QStringList WorkingTreeMove::inTheWay(const GitRunner& git, const QString& from, const QString& to,
                                      const LocalChanges& local) {
    const GitRunner::Result diff =
        git.runImpl({QStringLiteral("diff-tree"), QStringLiteral("-r"), QStringLiteral("-z"),
                     QStringLiteral("--no-renames"), QStringLiteral("--name-status"), from, to});
    const QStringList fields = nulSeparated(diff.standardOutput);
    QStringList differing;
    QStringList added;
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
        differing.append(fields[i + 1]);
        if (fields[i] == QLatin1String("A"))
            added.append(fields[i + 1]);
    }
    QSet<QString> blocked;
    for (const QString& changed : local.tracked) {
        for (const QString& path : differing) {
            if (overlaps(changed, path))
                blocked.insert(changed);
        }
    }
    // An untracked or ignored file, or a folder, where a file is added; or a file that is
    // not the move's own where a folder of an added file appears. git would refuse some and
    // overwrite others.
    const QDir top(git.cwd());
    const QSet<QString> moving(differing.cbegin(), differing.cend());
    for (const QString& path : added) {
        QString prefix;
        for (const QString& part : path.split(QLatin1Char('/'))) {
            prefix = prefix.isEmpty() ? part : prefix + QLatin1Char('/') + part;
            const QFileInfo onDisk(top.filePath(prefix));
            if (!onDisk.exists() && !onDisk.isSymLink())
                break;
            const bool leaf = prefix.size() == path.size();
            if (!leaf && (moving.contains(prefix) || (onDisk.isDir() && !onDisk.isSymLink())))
                continue;
            blocked.insert(prefix);
            break;
        }
    }
    QStringList files(blocked.cbegin(), blocked.cend());
    files.sort();
    return files;
}

std::optional<QString> WorkingTreeMove::move(const GitRunner& git, const QString& from,
                                             const QString& to) {
    const GitRunner::Result moved = git.runImpl(
        {QStringLiteral("read-tree"), QStringLiteral("-m"), QStringLiteral("-u"), from, to});
    if (moved.exitCode == 0)
        return std::nullopt;
    return moved.standardError.trimmed();
}
