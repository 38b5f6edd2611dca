/*
 * Forecasts a pick's merge with git merge-tree and copies the conflicted stages' contents out of
 * the preview repository. merge returns the merged tree and the stages sorted by path, ready to
 * compare with AheadResolution::merged. copy gathers each distinct non-submodule object and checks
 * their total size with one batch-check before reading the contents with one cat-file --batch. It
 * then splits that concatenated output back into blobs keyed by object name, which blob looks up.
 */
#include "AheadConflict.h"

#include "AheadResolution.h"
#include "GitText.h"
#include "PreviewGit.h"

#include <QSet>

// There is no blob when copy skipped the object (a submodule) or never copied it.
std::optional<QByteArray> AheadConflict::blob(const StageEntry& entry) const {
    const auto found = blobs.constFind(entry.object);
    if (found == blobs.cend())
        return std::nullopt;
    return *found;
}

AheadMerge::Result AheadMerge::merge(const PreviewGit& git, const QString& ours,
                                     const QString& theirs) {
    const GitRunner::RawResult result =
        git.runWithIndex({QStringLiteral("merge-tree"), QStringLiteral("--write-tree"),
                          QStringLiteral("-z"), QStringLiteral("--no-messages"), ours, theirs});
    // The tree, then "<mode> <object> <stage>\t<path>" per stage: ls-files' own form.
    const QString output = GitText::decode(result.standardOutput);
    const qsizetype end = output.indexOf(QChar(u'\0'));
    // merge-tree exits 0 for a clean merge and 1 for conflicts. Any other exit, or output with
    // nothing before the first NUL (no tree), is an error.
    if ((result.exitCode != 0 && result.exitCode != 1) || end <= 0)
        throw PreviewUnavailable(QStringLiteral("git merge-tree: ") +
                                 GitText::forDisplay(GitText::decode(result.standardError)));
    // The tree is the text before the first NUL. The stages are sorted so they compare in the same
    // order AheadResolution keeps.
    return {output.left(end), AheadResolution::sorted(ConflictStageReader::parse(output))};
}

std::optional<AheadConflict>
AheadMerge::copy(const PreviewGit& git, const QList<ConflictStages>& stages, qsizetype limit) {
    AheadConflict conflict{stages, {}};
    QStringList wanted;
    QSet<QString> seen;
    for (const ConflictStages& path : stages) {
        // Modes starting with 160 are submodules, whose commits have no blob here. `seen` makes
        // each object read once even if several stages share it, and `wanted` fixes the request
        // order.
        for (const std::optional<StageEntry>& entry : {path.base, path.branch, path.commit}) {
            if (entry && !entry->mode.startsWith(QLatin1String("160")) &&
                !seen.contains(entry->object)) {
                seen.insert(entry->object);
                wanted.append(entry->object);
            }
        }
    }
    if (wanted.isEmpty())
        return conflict;
    // Sizes first, so a conflict in huge files is never read into memory.
    const QByteArray request = (wanted.join(u'\n') + u'\n').toUtf8();
    const GitRunner::RawResult sizes = git.runWithIndex(
        {QStringLiteral("cat-file"), QStringLiteral("--batch-check=%(objectsize)")}, request);
    if (sizes.exitCode != 0)
        return std::nullopt;
    qsizetype total = 0;
    // One size per line. The empty piece after the final newline adds 0. The loop stops as soon as
    // the running total passes `limit`: with a limit of 1000, sizes 600 then 500 reach 1100 and
    // give up.
    for (const QByteArray& size : sizes.standardOutput.split('\n')) {
        total += size.toLongLong();
        if (total > limit)
            return std::nullopt;
    }
    const GitRunner::RawResult result =
        git.runWithIndex({QStringLiteral("cat-file"), QStringLiteral("--batch")}, request);
    if (result.exitCode != 0)
        return std::nullopt;
    const QByteArray& out = result.standardOutput;
    qsizetype at = 0;
    // Entries come back in request order. If a header ends at 45 with size 10, the bytes are 46 to
    // 55, and the next header starts at 57, past the separating newline.
    for (const QString& object : wanted) {
        // "<object> blob <size>\n<bytes>\n"
        const qsizetype newline = out.indexOf('\n', at);
        if (newline < 0)
            return std::nullopt;
        const QList<QByteArray> header = out.mid(at, newline - at).split(' ');
        if (header.size() != 3 || header[1] != "blob")
            return std::nullopt;
        const qsizetype size = header[2].toLongLong();
        // A truncated output, with fewer bytes than the header promises, gives up rather than
        // storing a short blob.
        if (newline + 1 + size > out.size())
            return std::nullopt;
        conflict.blobs.insert(object, out.mid(newline + 1, size));
        at = newline + 1 + size + 1;
    }
    return conflict;
}
