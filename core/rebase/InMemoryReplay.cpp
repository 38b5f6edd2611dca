#include "InMemoryReplay.h"

#include "CommitEncoding.h"
#include "GitText.h"
#include "InMemorySplit.h"
#include "PreviewGit.h"
#include "ResolvedTree.h"

#include <optional>
#include <utility>

namespace {
using InMemoryReplay::Input;
using InMemoryReplay::Original;

// A pick with the rows that fold into it, made into one commit once the last one is in.
struct Chain {
    qsizetype headRow = -1;
    qsizetype lastRow = -1;
    QString parent;
    QString parentTree;
    QString tree;
    QByteArray author;
    QByteArray message;
    bool squashed = false; // a squash row is in it: git commits the edited message
    bool reworded = false; // the head's message was edited
    QStringList members;   // row hashes
};

class Replay {
public:
    Replay(const Input& input, PreviewGit& git,
           const std::function<QString(const CommitObject&)>& write)
        : m_in(input)
        , m_git(git)
        , m_write(write)
        , m_encoding(QString::fromLatin1(input.encoding))
        , m_head(input.base)
        , m_headTree(input.baseTree) {}

    InMemoryReplay::Result run() {
        for (qsizetype i = 0; i < m_in.plan.size(); ++i) {
            const PlanItem& row = m_in.plan[i];
            switch (row.verb) {
            case Verb::Drop:
                break;
            case Verb::Pick:
            case Verb::Reword:
                pick(i);
                break;
            case Verb::Squash:
            case Verb::Fixup:
                fold(i);
                break;
            case Verb::Edit:
                split(i);
                break;
            }
            if (m_chain && m_chain->lastRow == i)
                closeChain();
            for (const QString& branch : m_in.refUpdatesAfter.value(i))
                m_result.branchTargets.insert(branch, m_head);
            // An update-ref line ends the picks git leaves untouched at the start.
            if (!m_in.refUpdatesAfter.value(i).isEmpty())
                m_leading = false;
        }
        m_result.base = m_in.base;
        m_result.tip = m_head;
        m_result.tipTree = m_headTree;
        return m_result;
    }

private:
    const Original& original(const PlanItem& row) const {
        const auto it = m_in.originals.constFind(row.commit.fullHash);
        if (it == m_in.originals.cend())
            throw Declined{GitPathReason::Unreadable, row.commit.subject};
        return *it;
    }

    QString treeOf(const QString& commit, const QString& subject) const {
        if (commit == m_in.base)
            return m_in.baseTree;
        const auto it = m_in.originals.constFind(commit);
        if (it != m_in.originals.cend())
            return it->tree;
        // A dropped row is not read with the others; its tree still says whether the commit
        // after it was empty from the start, which git keeps.
        const GitRunner::Result read =
            m_git.run({QStringLiteral("rev-parse"), commit + QStringLiteral("^{tree}")});
        if (read.exitCode != 0)
            throw Declined{GitPathReason::Unreadable, subject};
        return read.standardOutput.trimmed();
    }

    // A message in the commit encoding as git shows it in UTF-8.
    QString shown(const QByteArray& message) const {
        return m_in.encoding.isEmpty() ? GitText::decode(message) : m_encoding.decode(message);
    }

    // The last row that folds into row `head`, or `head` itself.
    qsizetype chainEnd(qsizetype head) const {
        qsizetype end = head;
        for (qsizetype i = head + 1; i < m_in.plan.size(); ++i) {
            const Verb verb = m_in.plan[i].verb;
            if (verb == Verb::Drop)
                continue;
            if (verb != Verb::Squash && verb != Verb::Fixup)
                break;
            end = i;
        }
        return end;
    }

    // git's merge of the row's change onto where the rebase stands.
    QString merged(const PlanItem& row, const Original& commit) {
        const QString parentTree = treeOf(commit.parent, row.commit.subject);
        if (m_headTree == parentTree)
            return commit.tree;
        if (commit.tree == parentTree)
            return m_headTree;
        const QString ours = m_git.commitOnTree(m_headTree, commit.parent);
        const PreviewGit::Merge merge = m_git.merge(ours, row.commit.fullHash);
        if (merge.clean)
            return merge.tree;
        if (row.resolution) {
            if (const std::optional<QString> resolved =
                    ResolvedTree::resolve(m_git, ours, row.commit.fullHash, *row.resolution)) {
                m_resolvedRow = true;
                return *resolved;
            }
        }
        throw Declined{GitPathReason::Conflict, row.commit.subject};
    }

    void pick(qsizetype i) {
        m_resolvedRow = false;
        const PlanItem& row = m_in.plan[i];
        const Original& commit = original(row);
        if (commit.parent.isEmpty())
            throw Declined{GitPathReason::RootCommit, row.commit.subject};
        const bool reword = row.verb == Verb::Reword;
        const qsizetype end = chainEnd(i);
        if (!reword && commit.parent == m_head) {
            if (end > i)
                openChain(i, end, commit, commit.tree, false);
            else if (!m_leading)
                m_result.rewritten.append({row.commit.fullHash, row.commit.fullHash});
            if (end == i)
                m_result.history.append({row.commit.fullHash, commit.tree, shown(commit.message)});
            m_head = row.commit.fullHash;
            m_headTree = commit.tree;
            return;
        }
        m_leading = false;
        const bool originallyEmpty = commit.tree == treeOf(commit.parent, row.commit.subject);
        // git amends a fast-forwarded commit to reword it, and refuses an amend left empty.
        if (reword && commit.parent == m_head && originallyEmpty)
            throw Declined{GitPathReason::EmptyReword, row.commit.subject};
        const QString tree = commit.parent == m_head ? commit.tree : merged(row, commit);
        if (tree == m_headTree && !originallyEmpty) {
            // git stops on a pick that became empty, and Apply skips it; what would fold into
            // it then folds into the commit before, which is git's to sort out.
            if (end > i)
                throw Declined{GitPathReason::EmptyBeforeFold, row.commit.subject};
            m_result.droppedAsEmpty.append(row.commit.shortHash + QLatin1Char(' ') +
                                           row.commit.subject);
            return;
        }
        openChain(i, end, commit, tree, reword);
        // git commits a pick resolved at its stop with `git commit` and our editor, which
        // cleans the message as git's stripspace does.
        if (std::exchange(m_resolvedRow, false) && !reword) {
            const std::optional<QByteArray> cleaned =
                ResolvedTree::cleanedMessage(m_git, commit.message);
            if (!cleaned)
                throw Declined{GitPathReason::Conflict, row.commit.subject};
            m_chain->message = *cleaned;
            m_chain->reworded = true;
        }
        if (end == i)
            closeChain();
    }

    // git picks the row, stops, and the split makes its parts over where the rebase stood.
    void split(qsizetype i) {
        const PlanItem& row = m_in.plan[i];
        const QString& hash = row.commit.fullHash;
        if (!InMemorySplit::splits(row))
            throw Declined{GitPathReason::EditStop, row.commit.subject};
        if (chainEnd(i) > i)
            throw Declined{GitPathReason::SplitBeforeFold, row.commit.subject};
        const Original& commit = original(row);
        if (commit.parent.isEmpty())
            throw Declined{GitPathReason::RootCommit, row.commit.subject};
        m_leading = false;
        m_resolvedRow = false;
        const bool forward = commit.parent == m_head;
        const QString tree = forward ? commit.tree : merged(row, commit);
        // A conflict git stops on is settled and committed there: git's path has no split
        // stop then, and a pick that became empty is skipped at its stop.
        if (std::exchange(m_resolvedRow, false) ||
            (tree == m_headTree && commit.tree != treeOf(commit.parent, row.commit.subject)))
            throw Declined{GitPathReason::SplitDiffers, row.commit.subject};

        InMemorySplit::Input input{.topLevel = m_in.topLevel,
                                   .row = hash,
                                   .subject = row.commit.subject,
                                   .plan = *row.editPlan,
                                   .picked = std::nullopt,
                                   .parent = m_head,
                                   .parentTree = m_headTree,
                                   .committer = m_in.committer,
                                   .encoding = m_in.encoding};
        if (!forward)
            input.picked = CommitObject{.tree = tree,
                                        .parents = {m_head},
                                        .author = commit.author,
                                        .committer = m_in.committer,
                                        .encoding = m_in.encoding,
                                        .message = commit.message};
        const InMemorySplit::Result made = InMemorySplit::run(input, m_git, m_write);
        for (const InMemorySplit::Part& part : made.parts) {
            m_result.history.append({part.hash, part.tree, shown(part.message)});
            m_head = part.hash;
            m_headTree = part.tree;
        }
        // git reports the split commit as rewritten into the last part.
        m_result.rewritten.append({hash, m_head});
        m_result.splitSubjects.insert(hash, made.subjects);
        m_result.log += QStringLiteral("── Splitting %1 into %2 commits ──\n")
                            .arg(row.commit.shortHash)
                            .arg(row.editPlan->buckets.size()) +
                        made.log;
    }

    void openChain(qsizetype head, qsizetype end, const Original& commit, const QString& tree,
                   bool reword) {
        const QString& hash = m_in.plan[head].commit.fullHash;
        m_chain = Chain{head,
                        end,
                        m_head,
                        m_headTree,
                        tree,
                        commit.author,
                        reword ? m_in.newMessages.value(hash) : commit.message,
                        false,
                        reword,
                        {hash}};
        m_headTree = tree;
    }

    void fold(qsizetype i) {
        m_resolvedRow = false;
        const PlanItem& row = m_in.plan[i];
        if (!m_chain)
            throw Declined{GitPathReason::EmptyBeforeFold, row.commit.subject};
        m_leading = false;
        const Original& commit = original(row);
        m_chain->tree = merged(row, commit);
        // git amends a fold resolved at its stop in ways of its own: its path settles it.
        if (std::exchange(m_resolvedRow, false))
            throw Declined{GitPathReason::ResolvedFold, row.commit.subject};
        // git amends at every fold, and stops on an amend that leaves the commit empty.
        if (m_chain->tree == m_chain->parentTree)
            throw Declined{GitPathReason::EmptiedFold, m_in.plan[m_chain->headRow].commit.subject};
        m_headTree = m_chain->tree;
        m_chain->members.append(row.commit.fullHash);
        if (row.verb == Verb::Squash)
            m_chain->squashed = true;
        if (i == m_chain->lastRow && m_chain->squashed)
            m_chain->message = m_in.newMessages.value(row.commit.fullHash);
    }

    void closeChain() {
        const Chain chain = *m_chain;
        m_chain.reset();
        // git commits an edited message (a reword, a squash) with `git commit`, which takes the
        // author from the environment and so tidies it.
        const bool edited = chain.reworded || chain.squashed;
        CommitObject object;
        object.tree = chain.tree;
        object.parents = {chain.parent};
        object.author = edited ? CommitObject::normalisedAuthor(chain.author) : chain.author;
        object.committer = m_in.committer;
        object.encoding = m_in.encoding;
        object.message = chain.message;
        const QString made = m_write(object);
        m_result.history.append({made, chain.tree, shown(object.storedMessage())});
        for (const QString& member : chain.members)
            m_result.rewritten.append({member, made});
        m_head = made;
        m_headTree = chain.tree;
    }

    const Input& m_in;
    PreviewGit& m_git;
    const std::function<QString(const CommitObject&)>& m_write;
    const CommitEncoding m_encoding;
    QString m_head;
    QString m_headTree;
    bool m_leading = true;
    bool m_resolvedRow = false; // this row's merge was a conflict resolved ahead
    std::optional<Chain> m_chain;
    InMemoryReplay::Result m_result;
};
} // namespace

InMemoryReplay::Result
InMemoryReplay::run(const Input& input, PreviewGit& git,
                    const std::function<QString(const CommitObject&)>& write) {
    return Replay(input, git, write).run();
}
