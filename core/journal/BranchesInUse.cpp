/*
 * Finds which branches the repository's worktrees are using. It reads git's porcelain worktree
 * list for checked-out branches, then each worktree's rebase files for branches a rebase has
 * detached from HEAD. Each use is marked current when its folder, after link resolution, is this
 * worktree's top level. The worktree listing is started first and runs while rev-parse runs.
 */
#include "BranchesInUse.h"

#include "EngineError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// A path that cannot be resolved, for example one that no longer exists, is still compared in
// cleaned form.
QString canonical(const QString& path) {
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? QDir::cleanPath(path) : resolved;
}

// The first line, trimmed; "" when the file cannot be opened.
QString firstLineOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readLine()).trimmed()
                                          : QString();
}

// The branch a rebase in `gitDir` rewrites, "" when none runs there.
QString rebasedBranch(const QString& gitDir) {
    // rebase-merge is checked before rebase-apply. A head-name that does not start with "refs/",
    // such as that of a rebase of a detached HEAD, names no branch.
    for (const QString& folder : {QStringLiteral("rebase-merge"), QStringLiteral("rebase-apply")}) {
        const QString name =
            firstLineOf(gitDir + QLatin1Char('/') + folder + QStringLiteral("/head-name"));
        if (name.startsWith(QLatin1String("refs/")))
            return name;
    }
    return {};
}
} // namespace

BranchesInUse BranchesInUse::read(const GitRunner& git) {
    GitRunner::Pending listing = git.start({QStringLiteral("worktree"), QStringLiteral("list"),
                                            QStringLiteral("--porcelain"), QStringLiteral("-z")});
    const QStringList dirs =
        git.runImpl({QStringLiteral("rev-parse"), QStringLiteral("--git-common-dir"),
                     QStringLiteral("--show-toplevel")})
            .standardOutput.split(QLatin1Char('\n'));
    BranchesInUse uses;
    // git may print the common directory relative to the working directory, so it is resolved
    // against git's cwd.
    const QString commonDir = QDir(git.cwd()).absoluteFilePath(dirs.value(0)); // may be relative
    uses.topLevel = dirs.value(1);
    const QString here = canonical(uses.topLevel);

    QString mainWorktree;
    QString worktree;
    // Without the list a checked-out branch would look free to move.
    const GitRunner::Result listed = listing.wait();
    if (listed.exitCode != 0)
        throw EngineError::gitFailed(QStringLiteral("worktree list: ") +
                                     listed.standardError.trimmed());
    // Each "worktree <path>" field starts a record; a later "branch <ref>" field belongs to the
    // last one seen. The first record is the main worktree.
    for (const QString& field : listed.standardOutput.split(QChar(0))) {
        if (field.startsWith(QLatin1String("worktree "))) {
            worktree = field.mid(9);
            if (mainWorktree.isEmpty())
                mainWorktree = worktree;
        } else if (field.startsWith(QLatin1String("branch "))) {
            uses.byRef.insert(field.mid(7), {worktree, canonical(worktree) == here, false});
        }
    }

    // git's own list of worktrees: the main one in the common directory, each linked one in a
    // folder under worktrees/ whose gitdir file names the worktree's .git.
    QList<std::pair<QString, QString>> gitDirs{{commonDir, mainWorktree}};
    const QDir linked(commonDir + QStringLiteral("/worktrees"));
    for (const QString& id : linked.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString gitDir = linked.filePath(id);
        const QString dotGit = firstLineOf(gitDir + QStringLiteral("/gitdir"));
        // The gitdir file names the worktree's .git; the folder holding it is the worktree. A
        // relative name is resolved against the admin folder.
        gitDirs.append({gitDir, QFileInfo(QDir(gitDir), dotGit).absolutePath()});
    }
    for (const auto& [gitDir, folder] : gitDirs) {
        const QString branch = rebasedBranch(gitDir);
        if (!branch.isEmpty())
            uses.byRef.insert(branch, {folder, canonical(folder) == here, true});
    }
    return uses;
}
