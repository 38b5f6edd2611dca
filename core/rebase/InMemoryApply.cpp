/*
 * Decides whether a rebase plan can be replayed without git's sequencer and, if it can, replays
 * it. applyInMemory starts every read at once on its own thread: layout with hook paths, rewrite
 * config, raw objects from `cat-file --batch`, committer identity, local changes, and the kept
 * commits that touch `.gitattributes`. It then checks, in a fixed order, each reason the result
 * could differ from git's. A soft reason sets `declined` and returns no run, leaving the plan to
 * `git rebase -i`, while plan, lock, concurrent-operation and moved-head problems throw.
 * readOriginals and reencodedMessages turn the objects into InMemoryReplay input, and the replay
 * writes each commit through a callback that signs through git when asked.
 */
#include "CommitObject.h"
#include "EngineError.h"
#include "GitPathReason.h"
#include "GitText.h"
#include "InMemoryReplay.h"
#include "InMemorySplit.h"
#include "PreviewGit.h"
#include "RebaseEngine.h"
#include "RepositoryHooks.h"

#include <QSet>

#include <future>

namespace {
// Looks at each row's own verb. Any reword, squash or fixup means git amends or rewrites a commit,
// which post-rewrite hears of.
bool editsMessages(const QList<PlanItem>& plan) {
    return std::any_of(plan.cbegin(), plan.cend(), [](const PlanItem& row) {
        return row.verb == Verb::Reword || row.verb == Verb::Squash || row.verb == Verb::Fixup;
    });
}

// Only the fields set here are filled. The backup ref, restore flag and the rest keep their
// defaults, so an outcome built here carries nothing to roll back.
RebaseOutcome failed(const QString& log, const QString& headName) {
    RebaseOutcome outcome;
    outcome.kind = RebaseOutcome::Kind::Failed;
    outcome.inMemory = true;
    outcome.log = log;
    outcome.headName = headName;
    return outcome;
}

// "Name <email> epoch zone" as git's GIT_*_NAME, _EMAIL and _DATE.
QMap<QString, QString> identEnv(const QString& who, const QByteArray& ident) {
    const qsizetype open = ident.indexOf('<');
    const qsizetype close = ident.lastIndexOf('>');
    return {{QStringLiteral("GIT_%1_NAME").arg(who), GitText::decode(ident.left(open).trimmed())},
            {QStringLiteral("GIT_%1_EMAIL").arg(who),
             GitText::decode(ident.mid(open + 1, close - open - 1))},
            {QStringLiteral("GIT_%1_DATE").arg(who),
             QLatin1Char('@') + GitText::decode(ident.mid(close + 1).trimmed())}};
}

// The object without its gpgsig header (and the lines continuing it).
QByteArray unsigned_(const QByteArray& object) {
    // Only header lines are scanned. The message, starting at the blank line, is appended
    // untouched.
    const qsizetype headerEnd = object.indexOf("\n\n");
    QList<QByteArray> kept;
    bool inSignature = false;
    for (const QByteArray& line : object.left(headerEnd).split('\n')) {
        if (line.startsWith("gpgsig ")) {
            inSignature = true;
            continue;
        }
        // A signature's continuation lines start with a space. The first line that doesn't ends
        // the signature, and later headers are kept.
        if (inSignature && line.startsWith(' '))
            continue;
        inSignature = false;
        kept.append(line);
    }
    // `object.mid(headerEnd)` starts with "\n\n", which restores the blank line before the
    // message.
    return kept.join('\n') + object.mid(headerEnd);
}
} // namespace

// Tries each check in order and returns the first reason found: edit or split rows, detached HEAD,
// notes rewriting, a git too old for `merge-tree --write-tree`, then per-step hooks. It returns
// nullopt when none applies.
std::optional<GitPathReasonText>
RebaseEngine::inMemoryObstacle(const QList<PlanItem>& plan, const RewriteConfig& config,
                               const RepositoryHooks& hooks) const {
    const auto because = [](GitPathReason reason, const QString& detail = {}) {
        return GitPathReasonText{reason, gitPathText(reason, detail)};
    };
    if (std::optional<GitPathReasonText> edit = InMemorySplit::obstacle(plan))
        return edit;
    if (layout().branch.isEmpty())
        return because(GitPathReason::DetachedHead);
    // A non-empty GIT_NOTES_REWRITE_REF in the environment counts the same as the config setting.
    if (config.notesRewrite || !qEnvironmentVariableIsEmpty("GIT_NOTES_REWRITE_REF"))
        return because(GitPathReason::NotesRewrite);
    if (PreviewGit::unsupportedReason())
        return because(GitPathReason::OldGit);
    // Hooks git runs at every commit, or around every ref and index update, see states the
    // in-memory path never passes through.
    QStringList perStep{QStringLiteral("prepare-commit-msg"), QStringLiteral("post-commit"),
                        QStringLiteral("reference-transaction"),
                        QStringLiteral("post-index-change")};
    // git commits a reword, and each part of a split, with `git commit`.
    if (std::any_of(plan.cbegin(), plan.cend(), [](const PlanItem& row) {
            // Judged by the verb each row runs as (asRun), or by whether the row splits into
            // several commits.
            return asRun(row).verb == Verb::Reword || InMemorySplit::splits(row);
        }))
        perStep << QStringLiteral("pre-commit") << QStringLiteral("commit-msg");
    // post-rewrite also hears of every amend (each reword, squash and fixup step).
    if (editsMessages(plan))
        perStep << QStringLiteral("post-rewrite");
    // The name of the hook that was found fills the Hook sentence.
    if (const QString hook = hooks.anyOf(perStep); !hook.isEmpty())
        return because(GitPathReason::Hook, hook);
    return std::nullopt;
}

namespace {
// The base's hash and tree come from the first object. byHash holds every later object, dropped
// rows included. Once `problem` is set, parsing has stopped and the other fields are partial.
struct Originals {
    QString base;
    QString baseTree;
    QMap<QString, InMemoryReplay::Original> byHash;
    bool reencode = false; // a message is in another encoding than commits are written in
    std::optional<GitPathReasonText> problem;
};

// Two encoding names match when both count as UTF-8 for CommitObject::isUtf8, or when they differ
// only in case, as "ISO-8859-1" and "iso-8859-1" do.
bool sameEncoding(const QByteArray& a, const QByteArray& b) {
    return (CommitObject::isUtf8(a) && CommitObject::isUtf8(b)) ||
           a.compare(b, Qt::CaseInsensitive) == 0;
}

// The raw objects of `cat-file --batch`: the base's, then the rows'. A kept row must be a
// commit of one parent whose author needs no re-encoding; its message is its own bytes up
// to any NUL, as the sequencer reads one already in the commit encoding.
Originals readOriginals(const QByteArray& objects, const QSet<QString>& kept,
                        const QByteArray& targetEncoding) {
    Originals read;
    // Returns a copy of `read` with the problem set, so the caller checks `problem` before
    // anything else.
    const auto problem = [&](GitPathReason reason, const QString& detail) {
        read.problem = GitPathReasonText{reason, gitPathText(reason, detail)};
        return read;
    };
    qsizetype at = 0;
    // Each reply is "hash type size\n", then `size` bytes, then a newline.
    while (at < objects.size()) {
        const qsizetype lineEnd = objects.indexOf('\n', at);
        const QList<QByteArray> header = objects.mid(at, lineEnd - at).split(' ');
        // A reply that isn't "hash commit size" stops the parse, and its first 80 bytes become the
        // detail. This covers a missing object, whose reply has two fields.
        if (lineEnd < 0 || header.size() != 3 || header[1] != "commit")
            return problem(GitPathReason::Unreadable, QString::fromUtf8(objects.mid(at, 80)));
        const qsizetype size = header[2].toLongLong();
        const QByteArray object = objects.mid(lineEnd + 1, size);
        // For the header "h commit 200" ending at byte 14, the next reply starts at 14 + 1 + 200 +
        // 1 = 216.
        at = lineEnd + 1 + size + 1;
        InMemoryReplay::Original commit;
        QByteArray encoding;
        int parents = 0;
        const qsizetype headerEnd = object.indexOf("\n\n");
        // `parents` counts every parent line, but only the first parent is recorded.
        for (const QByteArray& line : object.left(headerEnd).split('\n')) {
            if (line.startsWith("tree "))
                commit.tree = QString::fromLatin1(line.mid(5));
            else if (line.startsWith("parent ") && parents++ == 0)
                commit.parent = QString::fromLatin1(line.mid(7));
            else if (line.startsWith("author "))
                commit.author = line.mid(7);
            else if (line.startsWith("encoding "))
                encoding = line.mid(9);
        }
        const QString hash = QString::fromLatin1(header[0]);
        // The first reply is the peeled base. Only its hash and tree are used, and its message is
        // never parsed.
        if (read.base.isEmpty()) {
            read.base = hash;
            read.baseTree = commit.tree;
            continue;
        }
        // With no blank line after the headers, the message stays empty.
        if (headerEnd >= 0) {
            const QByteArray message = object.mid(headerEnd + 2);
            const qsizetype nul = message.indexOf('\0');
            commit.message = nul < 0 ? message : message.left(nul);
        }
        // The merge and author checks apply only to kept rows. Dropped rows are still stored so
        // the replay can look them up.
        if (kept.contains(hash)) {
            if (parents > 1)
                return problem(GitPathReason::Unreadable,
                               QStringLiteral("%1 is a merge").arg(hash));
            // An all-ASCII author reads the same in any encoding, so no re-encoding can change it.
            const bool ascii =
                std::all_of(commit.author.cbegin(), commit.author.cend(),
                            [](char c) { return static_cast<unsigned char>(c) < 0x80; });
            const bool sameAsTarget = sameEncoding(encoding, targetEncoding);
            // A non-ASCII author whose encoding differs from the commit encoding would be
            // re-encoded by git, which the replay doesn't do.
            if (!ascii && !sameAsTarget)
                return problem(GitPathReason::AuthorEncoding, {});
            // A kept row in another encoding with an ASCII author is still replayed, but its
            // message must be re-read through git.
            read.reencode = read.reencode || !sameAsTarget;
        }
        read.byHash.insert(hash, commit);
    }
    return read;
}

// The messages of `hashes` re-encoded by git to the commit encoding, as the sequencer reads
// them; by hash.
QMap<QString, QByteArray> reencodedMessages(const GitRunner& git, const QStringList& hashes,
                                            const QString& encoding) {
    // `--no-walk=unsorted` shows just the given commits in the given order. `--encoding` makes git
    // convert each message as the sequencer reads it.
    const GitRunner::RawResult log = git.runRaw(
        QStringList{QStringLiteral("log"), QStringLiteral("--no-walk=unsorted"),
                    QStringLiteral("-z"), QStringLiteral("--no-show-signature"),
                    QStringLiteral("--no-color"), QStringLiteral("--encoding=") + encoding,
                    QStringLiteral("--format=%H%x00%B")} +
        hashes);
    // "hash NUL message NUL", one pair per commit.
    QMap<QString, QByteArray> messages;
    // "h1\0m1\0h2\0m2" splits into four fields, read as the pairs at 0 and 2. A trailing unpaired
    // field is ignored, and a failed run with no output yields an empty map.
    const QList<QByteArray> fields = log.standardOutput.split('\0');
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2)
        messages.insert(QString::fromLatin1(fields[i]), fields[i + 1]);
    return messages;
}
} // namespace

// Returns a run, or nullopt with `declined` set. Plan problems, a refused lock, another operation
// in progress, a moved HEAD and unencodable messages throw instead. A cancel returns a failed run
// marked cancelled.
std::optional<RebaseRun>
RebaseEngine::applyInMemory(const QList<PlanItem>& plan, const PlanOrigin& origin,
                            const QString& summary,
                            std::optional<GitPathReasonText>& declined) const {
    if (const std::optional<QString> problem = planProblem(plan))
        throw EngineError::gitFailed(*problem);
    if (origin.head.isEmpty())
        throw EngineError::gitFailed(QStringLiteral("The plan names no commit to start from."));

    // Every read runs side by side, and git's processes for the merges and the commits start
    // beside them. The working tree's state and the attributes are only needed once the
    // commits exist, so they are read while the rows replay.
    QList<PlanItem> rows;
    // This becomes cat-file's standard input: the base peeled to a commit first, then every row's
    // hash, drops included. readOriginals relies on that order.
    QByteArray wanted = origin.base.toLatin1() + "^{commit}\n";
    QStringList kept;
    for (const PlanItem& item : plan) {
        // The replay gets each row in its run form, while `kept` excludes only rows whose own verb
        // is Drop.
        rows.append(asRun(item));
        wanted += item.commit.fullHash.toLatin1() + '\n';
        if (item.verb != Verb::Drop)
            kept.append(item.commit.fullHash);
    }
    // A run's input and output move only while it is waited for, so each read waits on a
    // thread of its own.
    const auto beside = [](auto read) { return std::async(std::launch::async, std::move(read)); };
    const QStringList hookNames = RepositoryHooks::duringRebase();
    auto layoutRead = beside([&] {
        // The layout read also resolves a path for each hook name. The count check below relies on
        // there being one per name.
        GitRunner::Pending read = startLayoutRead(RepositoryHooks::pathArgs(hookNames));
        QStringList hookPaths;
        takeLayout(read, &hookPaths);
        return hookPaths;
    });
    auto configRead = beside([&] {
        GitRunner::Pending read = startRewriteConfig();
        return rewriteConfig(read);
    });
    auto objectsRead = beside([&] {
        return m_runner.runRaw({QStringLiteral("cat-file"), QStringLiteral("--batch")}, {}, wanted);
    });
    auto identRead = beside([&] {
        return m_runner.runRaw({QStringLiteral("var"), QStringLiteral("GIT_COMMITTER_IDENT")});
    });
    auto statusRead = beside([&] {
        GitRunner::Pending read = WorkingTreeMove::startLocalChanges(m_runner, false);
        return WorkingTreeMove::localChanges(read);
    });
    // git's merges read .gitattributes from a working tree that moves with every row.
    auto attributesRead = beside([&] {
        // Lists the kept commits that touch any `.gitattributes`. GIT_LITERAL_PATHSPECS=0 keeps
        // the `:(glob)` magic working even when the environment sets literal pathspecs.
        return m_runner.runImpl(
            QStringList{QStringLiteral("log"), QStringLiteral("--no-walk=unsorted"),
                        QStringLiteral("--format=%H"), QStringLiteral("--no-show-signature")} +
                kept +
                QStringList{QStringLiteral("--"), QStringLiteral(":(glob)**/.gitattributes")},
            {{QStringLiteral("GIT_LITERAL_PATHSPECS"), QStringLiteral("0")}});
    });
    const CancelFlag cancel = m_runner.cancelFlag();
    // The cancel flag may be absent, in which case nothing cancels. PreviewGit polls this lambda.
    const auto cancelled = [cancel] { return cancel && cancel->load(); };
    std::optional<PreviewGit> git;
    std::optional<QString> noGit = PreviewGit::unsupportedReason();
    // A PreviewGit that can't start is not reported yet. Its reason is kept in `noGit` and given
    // only after the obstacle checks, so those reasons come first.
    if (!noGit) {
        try {
            git.emplace(m_runner.cwd(), cancelled, PreviewGit::Writes::Repository);
            git->warmUp(origin.head);
        } catch (const PreviewUnavailable& error) {
            noGit = error.description();
        }
    }

    const QStringList hookPaths = layoutRead.get();
    // Claiming the repository syncs a file to disk: that wait goes beside the others.
    auto claimed = beside([gitDir = layout().gitDir] { return RebaseLock::claim(gitDir); });
    // The commit encoding's name, as bytes, for the comparisons in readOriginals and the replay
    // input.
    const RewriteConfig config = configRead.get();
    const QByteArray encoding = config.commitEncoding.toUtf8();
    // Records the reason and returns nullopt, which converts to an empty optional run.
    const auto because = [&](GitPathReason reason, const QString& detail = {}) {
        declined = GitPathReasonText{reason, gitPathText(reason, detail)};
        return std::nullopt;
    };
    // One path is expected per hook name, and any other count means the hooks folder couldn't be
    // read.
    if (hookPaths.size() != hookNames.size())
        return because(GitPathReason::Unreadable, QStringLiteral("the hooks folder"));
    const GitRunner top = m_runner.in(layout().topLevel);
    const RepositoryHooks hooks(top, hookNames, hookPaths);
    // Assigns and tests at once, so the first obstacle found is the reason returned.
    if ((declined = inMemoryObstacle(plan, config, hooks)))
        return std::nullopt;
    if (noGit)
        return because(GitPathReason::Unreadable, *noGit);
    // An encoding problem throws before the lock is taken from the claim, so no repository state
    // has been touched yet.
    const EncodedMessages messages =
        encoded(preparedMessages(plan, config), plan, config.commitEncoding);
    if (messages.problem)
        throw EngineError::gitFailed(*messages.problem + QStringLiteral(" Nothing was changed."));

    // The claim started beside the other reads is waited for only here. A claim without a lock
    // throws with its refusal text.
    RebaseLock::Claim claim = claimed.get();
    if (!claim.lock)
        throw EngineError::gitFailed(claim.refusal);
    // Checked while the claim is held, so the checks and the replay see one state.
    if (const std::optional<QString> operation = operationInProgress())
        throw EngineError::gitFailed(
            QStringLiteral("Another git operation is in progress in this repository (%1). "
                           "Finish or abort it with git first; Tavrick leaves it as it is.")
                .arg(*operation));
    if (const std::optional<QString> moved = headMovedProblem(origin))
        throw EngineError::historyMoved(*moved);

    // A failed `git var` means git can't name the committer, and its error text becomes the
    // detail.
    const GitRunner::RawResult ident = identRead.get();
    if (ident.exitCode != 0)
        return because(GitPathReason::IdentityUnknown, GitText::decode(ident.standardError));
    Originals originals = readOriginals(objectsRead.get().standardOutput,
                                        QSet<QString>(kept.cbegin(), kept.cend()), encoding);
    if (originals.problem) {
        declined = originals.problem;
        return std::nullopt;
    }
    // When the commit encoding is UTF-8 the name "UTF-8" is passed whatever spelling the config
    // uses. Only hashes already in byHash get their message replaced.
    if (originals.reencode) {
        const QMap<QString, QByteArray> reencoded = reencodedMessages(
            m_runner, kept,
            CommitObject::isUtf8(encoding) ? QStringLiteral("UTF-8") : config.commitEncoding);
        for (auto it = reencoded.cbegin(); it != reencoded.cend(); ++it) {
            if (const auto commit = originals.byHash.find(it.key());
                commit != originals.byHash.end())
                commit->message = it.value();
        }
    }

    InMemoryReplay::Input input;
    input.plan = rows;
    input.base = originals.base;
    input.baseTree = originals.baseTree;
    input.originals = originals.byHash;
    input.newMessages = messages.bytes;
    // Computed once and passed to finishInMemory as well, so both use the same set of moving
    // branches.
    const QMap<QString, QStringList> moving = branchesMovingWith(plan, config);
    input.refUpdatesAfter = refUpdatesAfter(plan, moving);
    input.committer = ident.standardOutput.trimmed();
    input.encoding = CommitObject::isUtf8(encoding) ? QByteArray() : encoding;
    input.topLevel = layout().topLevel;

    const QString headName = QStringLiteral("refs/heads/") + layout().branch;
    InMemoryReplay::Result replayed;
    std::optional<Declined> replayDeclined;
    try {
        // Called by the replay for each new commit. Without signing, PreviewGit writes the
        // object's bytes as given.
        const std::function<QString(const CommitObject&)> write =
            [&](const CommitObject& object) -> QString {
            if (!config.sign)
                return git->writeCommit(object.bytes());
            // Only git signs: commit-tree does it as the sequencer does, and the result must
            // be the object git's rebase would write, signature aside.
            QMap<QString, QString> env = identEnv(QStringLiteral("AUTHOR"), object.author);
            // The author and committer go to commit-tree through the environment, so names and
            // dates match the object the replay built.
            env.insert(identEnv(QStringLiteral("COMMITTER"), object.committer));
            const GitRunner::RawResult made =
                m_runner.runRaw({QStringLiteral("commit-tree"), QStringLiteral("-S"), object.tree,
                                 QStringLiteral("-p"), object.parents.value(0)},
                                env, object.message);
            // The hash is read before the exit code is checked, but it is used only once the run
            // succeeded.
            const QString hash = QString::fromLatin1(made.standardOutput.trimmed());
            if (made.exitCode != 0)
                throw Declined{GitPathReason::SignatureMismatch,
                               GitText::decode(made.standardError)};
            const GitRunner::RawResult written =
                m_runner.runRaw({QStringLiteral("cat-file"), QStringLiteral("commit"), hash});
            // The written object must equal the unsigned bytes once its gpgsig header is removed.
            // Any other difference declines with SignatureMismatch.
            if (unsigned_(written.standardOutput) != object.bytes())
                throw Declined{GitPathReason::SignatureMismatch, {}};
            return hash;
        };
        replayed = InMemoryReplay::run(input, *git, write);
        git->finish();
    } catch (const Declined& reason) {
        replayDeclined = reason;
    } catch (const PreviewCancelled&) {
        // Nothing was written to refs, so the run carries the lock and no active rebase.
        RebaseRun run{failed(QStringLiteral("!! Cancelled; nothing was changed.\n"), headName),
                      nullptr, claim.lock};
        run.outcome.cancelled = true;
        return run;
    } catch (const PreviewUnavailable& error) {
        return because(GitPathReason::Unreadable, error.description());
    }

    if (!attributesRead.get().standardOutput.trimmed().isEmpty())
        return because(GitPathReason::Attributes);
    const WorkingTreeMove::LocalChanges local = statusRead.get();
    if (local.unknown)
        return because(GitPathReason::Unreadable, QStringLiteral("git status failed"));
    // The last path component is compared, so "docs/.gitattributes" counts just as a top-level one
    // does.
    if (std::any_of(local.tracked.cbegin(), local.tracked.cend(), [](const QString& path) {
            return path.section(QLatin1Char('/'), -1) == QLatin1String(".gitattributes");
        }))
        return because(GitPathReason::Attributes);
    if (replayDeclined)
        return because(replayDeclined->reason, replayDeclined->detail);
    // The lock moves into finishInMemory. The moving branches and the messages read back come from
    // the steps above.
    RebaseRun run = finishInMemory(plan, origin, summary, replayed, messages.readBack, moving,
                                   hooks, local, std::move(claim.lock));
    // `after` is filled only on success, from the layout and the replayed tip.
    if (run.outcome.kind == RebaseOutcome::Kind::Success)
        run.after = RepositoryAfter{layout().gitDir, layout().topLevel, layout().branch,
                                    replayed.tip, config.updateRefs};
    return run;
}
