/*
 * Replays one split row without a working tree, using the private index of the replay. `obstacle`
 * finds edit rows that still need git's path. `run` first makes sure the stopped commit exists,
 * then reads it through SplitParts and loads the parent tree into the index. It then lets
 * SplitParts::make stage each part, and the commit callback writes each part as a commit object on
 * top of the previous one. Any EngineError along the way becomes Declined.
 */
#include "InMemorySplit.h"

#include "EngineError.h"
#include "GitText.h"
#include "InMemoryReplay.h"
#include "PreviewGit.h"
#include "SplitParts.h"

namespace {
// Used only on the output of hash-object and write-tree, which is a single hash line.
QString trimmedOutput(const GitRunner::RawResult& result) {
    return QString::fromLatin1(result.standardOutput.trimmed());
}

// The author `git commit` writes from GIT_AUTHOR_NAME, _EMAIL and _DATE; none when git's path
// could not hand the name over unchanged (bytes that are not UTF-8).
std::optional<QByteArray> authorOf(const SplitParts::Source& source) {
    const QByteArray name = GitText::encode(source.authorName);
    const QByteArray email = GitText::encode(source.authorEmail);
    // GitText::encode must give exactly the UTF-8 bytes of the name and email; if it does not,
    // `git commit` would write a different author, so the split declines.
    if (name != source.authorName.toUtf8() || email != source.authorEmail.toUtf8())
        return std::nullopt;
    return CommitObject::normalisedAuthor(name + " <" + email + "> " +
                                          source.authorDate.toLatin1());
}
} // namespace

bool InMemorySplit::splits(const PlanItem& row) {
    return row.verb == Verb::Edit && row.editPlan && !row.editPlan->buckets.isEmpty();
}

// Returns the first obstacle in plan order. For example, edit (split), drop, fixup gives
// SplitBeforeFold, because drops are passed over.
std::optional<GitPathReasonText> InMemorySplit::obstacle(const QList<PlanItem>& plan) {
    for (qsizetype i = 0; i < plan.size(); ++i) {
        const PlanItem& row = plan[i];
        if (row.verb != Verb::Edit)
            continue;
        if (!splits(row))
            return GitPathReasonText{GitPathReason::EditStop, gitPathText(GitPathReason::EditStop)};
        qsizetype next = i + 1;
        while (next < plan.size() && plan[next].verb == Verb::Drop)
            ++next;
        if (next < plan.size() &&
            (plan[next].verb == Verb::Squash || plan[next].verb == Verb::Fixup))
            return GitPathReasonText{
                GitPathReason::SplitBeforeFold,
                gitPathText(GitPathReason::SplitBeforeFold, row.commit.subject)};
    }
    return std::nullopt;
}

InMemorySplit::Result InMemorySplit::run(const Input& input, const PreviewGit& git,
                                         const std::function<QString(const CommitObject&)>& write) {
    // Every git call runs with `-C topLevel` through runWithIndex, so it works on the replay's
    // index and not the user's.
    const SplitParts::Run run = [&](const QStringList& args, const QByteArray& bytes) {
        return git.runWithIndex(QStringList{QStringLiteral("-C"), input.topLevel} + args, bytes);
    };
    const auto declined = [&] { return Declined{GitPathReason::SplitDiffers, input.subject}; };
    Result result;
    try {
        // The commit git stops at must exist for the split to read it as git's path does.
        QString stopped = input.row;
        // With `picked`, the pick's bytes are stored with hash-object -w, and the split reads that
        // new commit. Without it, the row's own commit is where git stops.
        if (input.picked) {
            const GitRunner::RawResult stored =
                run({QStringLiteral("hash-object"), QStringLiteral("-w"), QStringLiteral("-t"),
                     QStringLiteral("commit"), QStringLiteral("--stdin")},
                    input.picked->bytes());
            if (stored.exitCode != 0)
                throw declined();
            stopped = trimmedOutput(stored);
        }
        const SplitParts::Source source = SplitParts::read(run, stopped);
        const std::optional<QByteArray> author = authorOf(source);
        if (!author)
            throw declined();
        // The index must hold the tree where the rebase stands before SplitParts stages the first
        // part onto it.
        if (run({QStringLiteral("read-tree"), input.parentTree}, {}).exitCode != 0)
            throw declined();

        // The parts form a chain. The first part's parent is `input.parent`, and each later part's
        // parent is the part written before it.
        QString lastCommit = input.parent;
        QString lastTree = input.parentTree;
        // SplitParts::make calls this once for each part, in order. It gets back the tree just
        // committed.
        const SplitParts::Commit commit = [&](const SplitParts::Part& part) {
            const GitRunner::RawResult tree = run({QStringLiteral("write-tree")}, {});
            // git commit refuses a part that changes nothing.
            if (tree.exitCode != 0 || trimmedOutput(tree) == lastTree)
                throw EngineError::gitFailed(part.label + QStringLiteral(" commit failed"));
            CommitObject object;
            object.tree = trimmedOutput(tree);
            object.parents = {lastCommit};
            object.author = *author;
            object.committer = input.committer;
            object.encoding = input.encoding;
            object.message = part.message;
            lastCommit = write(object);
            lastTree = object.tree;
            result.parts.append({lastCommit, lastTree, object.storedMessage()});
            return lastTree;
        };
        result.log = SplitParts::make(run, source, input.parentTree, input.plan, input.subject,
                                      CommitEncoding(QString::fromLatin1(input.encoding)), commit,
                                      &result.subjects);
    } catch (const EngineError&) {
        throw declined();
    }
    return result;
}
