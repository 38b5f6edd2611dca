/*
 * Settles a rebase stop on a row resolved ahead without asking the user. settle finds the plan row
 * git stopped on and checks that the index holds exactly the conflict that row's resolution was
 * made for. It then removes deleted paths with git rm, replaces each kept path's stages with its
 * result through update-index, checks those paths out, and runs rebase --continue. Blobs are
 * written before the index is touched, so a failed blob write leaves the stop as git left it; a
 * later failure returns false with earlier steps already done.
 */
#include "AheadAtStop.h"

#include "ActiveRebase.h"
#include "GitText.h"
#include "RebaseEngine.h"

namespace {
// Matches by prefix: the row whose full hash begins with the hash git reports. It is null when git
// reports none or no row matches.
const PlanItem* stoppedRow(const RebaseEngine& engine, const QList<PlanItem>& plan) {
    const QString stopped = engine.readStoppedSha().value_or(QString());
    if (stopped.isEmpty())
        return nullptr;
    const auto row = std::find_if(plan.cbegin(), plan.cend(), [&](const PlanItem& item) {
        return item.commit.fullHash.startsWith(stopped);
    });
    return row == plan.cend() ? nullptr : &*row;
}

// The entries for `update-index -z --index-info` of the paths the resolution keeps: their
// stages out, then the result in; none when a blob cannot be written.
std::optional<QByteArray> indexEntries(const GitRunner& runner, const AheadResolution& resolution,
                                       qsizetype objectLength) {
    // A mode-0 entry tells update-index to drop every stage of the path before the result entry
    // goes in. Its object is a run of '0' as long as the stage objects' names.
    const QByteArray none = "0 " + QByteArray(objectLength, '0') + '\t';
    QByteArray entries;
    for (const PathResolution& path : resolution.paths) {
        if (path.deleted)
            continue;
        const QByteArray name = GitText::encode(path.path);
        entries += none + name + '\0';
        // For a gitlink (mode 160…), the content is already the commit's hash, so no blob is
        // written.
        QByteArray object = path.content.trimmed();
        if (!path.mode.startsWith(QLatin1String("160"))) {
            // From standard input git applies no filter: the bytes are stored as they are.
            const GitRunner::RawResult blob = runner.runRaw(
                {QStringLiteral("hash-object"), QStringLiteral("-w"), QStringLiteral("--stdin")},
                {}, path.content);
            if (blob.exitCode != 0)
                return std::nullopt;
            object = blob.standardOutput.trimmed();
        }
        // Each kept path gives two entries in order, "0 000…\tname\0" then "100644
        // <blob>\tname\0", so the stages go before the result is staged.
        entries += path.mode.toLatin1() + ' ' + object + '\t' + name + '\0';
    }
    return entries;
}
} // namespace

bool AheadAtStop::settle(const RebaseEngine& engine, const QList<PlanItem>& plan,
                         ActiveRebase& active) {
    // Only a row carrying a resolution can be settled here; any other stop stays for the user.
    const PlanItem* row = stoppedRow(engine, plan);
    if (!row || !row->resolution)
        return false;
    const QList<ConflictStages> stages = ConflictStageReader::read(engine);
    // settles() must accept the stages as they stand, so a conflict that differs from the one
    // resolved is left alone.
    if (!row->resolution->settles(stages))
        return false;
    const GitRunner top = engine.runner().in(engine.topLevel());
    // The hash length is read from the first conflicted path's commit stage, else its branch
    // stage, else its base stage.
    const qsizetype objectLength =
        stages.first()
            .commit
            .value_or(stages.first().branch.value_or(stages.first().base.value_or(StageEntry{})))
            .object.size();
    const std::optional<QByteArray> entries = indexEntries(top, *row->resolution, objectLength);
    // A zero length would give removal entries with no object, so settle stops here too.
    if (!entries || objectLength == 0)
        return false;
    QByteArray removed;
    QByteArray written;
    // Deleted paths go to git rm as literal pathspecs from the top level; kept paths go,
    // NUL-separated, to checkout-index.
    for (const PathResolution& path : row->resolution->paths) {
        if (path.deleted)
            removed += QByteArray(":(top,literal)") + GitText::encode(path.path) + '\0';
        else
            written += GitText::encode(path.path) + '\0';
    }
    // git rm takes an unmerged path's stages and its working-tree file together.
    if (!removed.isEmpty() &&
        top.runRaw({QStringLiteral("rm"), QStringLiteral("-q"), QStringLiteral("-f"),
                    QStringLiteral("--pathspec-from-file=-"),
                    QStringLiteral("--pathspec-file-nul")},
                   {}, removed)
                .exitCode != 0)
        return false;
    if (!written.isEmpty()) {
        if (top.runRaw({QStringLiteral("update-index"), QStringLiteral("-z"),
                        QStringLiteral("--index-info")},
                       {}, *entries)
                .exitCode != 0)
            return false;
        // The working tree follows the index, as after git's own merge.
        if (top.runRaw({QStringLiteral("checkout-index"), QStringLiteral("-f"),
                        QStringLiteral("-z"), QStringLiteral("--stdin")},
                       {}, written)
                .exitCode != 0)
            return false;
    }
    // A conflicted path the resolution did not cover stays unmerged. False here hands the stop to
    // the user with the paths written so far in place.
    if (!engine.unmergedFiles().isEmpty())
        return false;
    // The log notes the row. When the staged index equals HEAD, the row is recorded as dropped
    // empty, as git's own run would report it.
    active.log += QStringLiteral("\n── Resolved ahead: %1 %2 ──\n")
                      .arg(row->commit.shortHash, row->commit.subject);
    // Resolved to what the branch already has: git moves on without a commit.
    if (top.runRaw({QStringLiteral("diff-index"), QStringLiteral("--cached"),
                    QStringLiteral("--quiet"), QStringLiteral("HEAD"), QStringLiteral("--")})
            .exitCode == 0)
        active.droppedAsEmpty.append(row->commit.shortHash + QLatin1Char(' ') +
                                     row->commit.subject);
    const GitRunner::Result continued = engine.runner().runImpl(
        {QStringLiteral("rebase"), QStringLiteral("--continue")}, active.env);
    active.log += format(continued, QStringLiteral("rebase --continue"));
    // True even when --continue failed; its exit code and output are in the log.
    return true;
}
