/*
 * Builds a commit's tree without touching the working tree. build loads git's merged tree into the
 * private index, replaces each resolved path with one update-index batch, and writes the index
 * back as a tree. resolve reruns the merge first and builds only when its conflicts match the
 * resolution. Any git failure gives none.
 */
#include "ResolvedTree.h"

#include "AheadConflict.h"
#include "GitText.h"
#include "PreviewGit.h"

std::optional<QString> ResolvedTree::build(const PreviewGit& git, const QString& mergedTree,
                                           const AheadResolution& resolution) {
    if (git.runWithIndex({QStringLiteral("read-tree"), mergedTree}).exitCode != 0)
        return std::nullopt;
    // A mode of 0 takes the path out; merge-tree's tree holds it with its markers, or not at
    // all, and its stages are in neither.
    const QByteArray none = "0 " + QByteArray(mergedTree.size(), '0') + '\t';
    QByteArray entries;
    for (const PathResolution& path : resolution.paths) {
        const QByteArray name = GitText::encode(path.path);
        // Every path is cleared first; a deleted path stops there, while the others then get a
        // stage-0 entry.
        entries += none + name + '\0';
        if (path.deleted)
            continue;
        QByteArray object = path.content.trimmed();
        // For a submodule the content is the commit id itself, so nothing is written. Other
        // content is stored as a blob, and its id is taken from hash-object's output.
        if (!path.mode.startsWith(QLatin1String("160"))) {
            const GitRunner::RawResult blob = git.runWithIndex(
                {QStringLiteral("hash-object"), QStringLiteral("-w"), QStringLiteral("--stdin")},
                path.content);
            if (blob.exitCode != 0)
                return std::nullopt;
            object = blob.standardOutput.trimmed();
        }
        entries += path.mode.toLatin1() + ' ' + object + '\t' + name + '\0';
    }
    if (git.runWithIndex({QStringLiteral("update-index"), QStringLiteral("-z"),
                          QStringLiteral("--index-info")},
                         entries)
            .exitCode != 0)
        return std::nullopt;
    const GitRunner::RawResult tree = git.runWithIndex({QStringLiteral("write-tree")});
    if (tree.exitCode != 0)
        return std::nullopt;
    return QString::fromLatin1(tree.standardOutput.trimmed());
}

std::optional<QString> ResolvedTree::resolve(const PreviewGit& git, const QString& ours,
                                             const QString& theirs,
                                             const AheadResolution& resolution) {
    const AheadMerge::Result merge = AheadMerge::merge(git, ours, theirs);
    if (!resolution.settles(merge.stages))
        return std::nullopt;
    return build(git, merge.tree, resolution);
}

std::optional<QByteArray> ResolvedTree::cleanedMessage(const PreviewGit& git,
                                                       const QByteArray& message) {
    const GitRunner::RawResult cleaned = git.runWithIndex(
        {QStringLiteral("stripspace"), QStringLiteral("--strip-comments")}, message);
    // Empty output means the message held only comments and blank lines.
    if (cleaned.exitCode != 0 || cleaned.standardOutput.isEmpty())
        return std::nullopt;
    return cleaned.standardOutput;
}
