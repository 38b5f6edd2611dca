#include "CommitObject.h"
#include "EngineError.h"
#include "GitPathReason.h"
#include "GitText.h"
#include "InMemoryReplay.h"
#include "PreviewGit.h"
#include "RebaseEngine.h"
#include "RepositoryHooks.h"

namespace {
bool editsMessages(const QList<PlanItem>& plan) {
    return std::any_of(plan.cbegin(), plan.cend(), [](const PlanItem& row) {
        return row.verb == Verb::Reword || row.verb == Verb::Squash || row.verb == Verb::Fixup;
    });
}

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
    const qsizetype headerEnd = object.indexOf("\n\n");
    QList<QByteArray> kept;
    bool inSignature = false;
    for (const QByteArray& line : object.left(headerEnd).split('\n')) {
        if (line.startsWith("gpgsig ")) {
            inSignature = true;
            continue;
        }
        if (inSignature && line.startsWith(' '))
            continue;
        inSignature = false;
        kept.append(line);
    }
    return kept.join('\n') + object.mid(headerEnd);
}
} // namespace

std::optional<GitPathReasonText>
RebaseEngine::inMemoryObstacle(const QList<PlanItem>& plan, const RewriteConfig& config,
                               const RepositoryHooks& hooks) const {
    const auto because = [](GitPathReason reason, const QString& detail = {}) {
        return GitPathReasonText{reason, gitPathText(reason, detail)};
    };
    for (const PlanItem& row : plan) {
        if (row.verb == Verb::Edit)
            return because(GitPathReason::EditStop);
    }
    if (layout().branch.isEmpty())
        return because(GitPathReason::DetachedHead);
    if (config.notesRewrite || !qEnvironmentVariableIsEmpty("GIT_NOTES_REWRITE_REF"))
        return because(GitPathReason::NotesRewrite);
    if (PreviewGit::unsupportedReason())
        return because(GitPathReason::OldGit);
    // Hooks git runs at every commit, or around every ref and index update, see states the
    // in-memory path never passes through.
    QStringList perStep{QStringLiteral("prepare-commit-msg"), QStringLiteral("post-commit"),
                        QStringLiteral("reference-transaction"),
                        QStringLiteral("post-index-change")};
    if (std::any_of(plan.cbegin(), plan.cend(),
                    [](const PlanItem& row) { return asRun(row).verb == Verb::Reword; }))
        perStep << QStringLiteral("pre-commit") << QStringLiteral("commit-msg");
    // post-rewrite also hears of every amend (each reword, squash and fixup step).
    if (editsMessages(plan))
        perStep << QStringLiteral("post-rewrite");
    if (const QString hook = hooks.anyOf(perStep); !hook.isEmpty())
        return because(GitPathReason::Hook, hook);
    return std::nullopt;
}

namespace {
struct Originals {
    QMap<QString, InMemoryReplay::Original> byHash;
    std::optional<GitPathReasonText> problem;
};

bool sameEncoding(const QByteArray& a, const QByteArray& b) {
    return (CommitObject::isUtf8(a) && CommitObject::isUtf8(b)) ||
           a.compare(b, Qt::CaseInsensitive) == 0;
}

// The raw objects of `cat-file --batch`, and the messages as the sequencer reads them.
Originals readOriginals(const QByteArray& objects, const QByteArray& messages,
                        const QByteArray& targetEncoding) {
    Originals read;
    const auto problem = [&](GitPathReason reason, const QString& detail) {
        read.problem = GitPathReasonText{reason, gitPathText(reason, detail)};
        return read;
    };
    qsizetype at = 0;
    while (at < objects.size()) {
        const qsizetype lineEnd = objects.indexOf('\n', at);
        const QList<QByteArray> header = objects.mid(at, lineEnd - at).split(' ');
        if (lineEnd < 0 || header.size() != 3 || header[1] != "commit")
            return problem(GitPathReason::Unreadable, QString::fromUtf8(objects.mid(at, 80)));
        const qsizetype size = header[2].toLongLong();
        const QByteArray object = objects.mid(lineEnd + 1, size);
        at = lineEnd + 1 + size + 1;
        InMemoryReplay::Original commit;
        QByteArray encoding;
        int parents = 0;
        for (const QByteArray& line : object.left(object.indexOf("\n\n")).split('\n')) {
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
        if (parents > 1)
            return problem(GitPathReason::Unreadable, QStringLiteral("%1 is a merge").arg(hash));
        const bool ascii = std::all_of(commit.author.cbegin(), commit.author.cend(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (!ascii && !sameEncoding(encoding, targetEncoding))
            return problem(GitPathReason::AuthorEncoding, {});
        read.byHash.insert(hash, commit);
    }
    // "hash NUL message NUL", one pair per commit.
    const QList<QByteArray> fields = messages.split('\0');
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
        const QString hash = QString::fromLatin1(fields[i]);
        if (read.byHash.contains(hash))
            read.byHash[hash].message = fields[i + 1];
    }
    return read;
}
} // namespace

std::optional<RebaseRun>
RebaseEngine::applyInMemory(const QList<PlanItem>& plan, const PlanOrigin& origin,
                            const QString& summary,
                            std::optional<GitPathReasonText>& declined) const {
    if (const std::optional<QString> problem = planProblem(plan))
        throw EngineError::gitFailed(*problem);
    if (origin.head.isEmpty())
        throw EngineError::gitFailed(QStringLiteral("The plan names no commit to start from."));

    // What the replay needs is read side by side.
    QList<PlanItem> rows;
    QByteArray wanted;
    QStringList hashes;
    for (const PlanItem& item : plan) {
        rows.append(asRun(item));
        if (item.verb != Verb::Drop) {
            hashes.append(item.commit.fullHash);
            wanted += item.commit.fullHash.toLatin1() + '\n';
        }
    }
    GitRunner::Pending layoutRead = startLayoutRead();
    GitRunner::Pending configRead = startRewriteConfig();
    GitRunner::Pending objectsRead =
        m_runner.start({QStringLiteral("cat-file"), QStringLiteral("--batch")}, {}, wanted);
    GitRunner::Pending hooksRead =
        RepositoryHooks::startRead(m_runner, RepositoryHooks::duringRebase());
    GitRunner::Pending statusRead = WorkingTreeMove::startLocalChanges(m_runner, false);
    GitRunner::Pending identRead =
        m_runner.start({QStringLiteral("var"), QStringLiteral("GIT_COMMITTER_IDENT")});
    GitRunner::Pending baseRead =
        m_runner.start({QStringLiteral("rev-parse"), origin.base + QStringLiteral("^{commit}"),
                        origin.base + QStringLiteral("^{tree}")});
    // git's merges read .gitattributes from a working tree that moves with every row.
    GitRunner::Pending attributesRead = m_runner.start(
        QStringList{QStringLiteral("log"), QStringLiteral("--no-walk=unsorted"),
                    QStringLiteral("--format=%H"), QStringLiteral("--no-show-signature")} +
            hashes + QStringList{QStringLiteral("--"), QStringLiteral(":(glob)**/.gitattributes")},
        {{QStringLiteral("GIT_LITERAL_PATHSPECS"), QStringLiteral("0")}});
    takeLayout(layoutRead);
    const RewriteConfig config = rewriteConfig(configRead);
    const QByteArray encoding = config.commitEncoding.toUtf8();
    GitRunner::Pending messagesRead = m_runner.start(
        QStringList{
            QStringLiteral("log"), QStringLiteral("--no-walk=unsorted"), QStringLiteral("-z"),
            QStringLiteral("--no-show-signature"), QStringLiteral("--no-color"),
            QStringLiteral("--encoding=") +
                (CommitObject::isUtf8(encoding) ? QStringLiteral("UTF-8") : config.commitEncoding),
            QStringLiteral("--format=%H%x00%B")} +
        hashes);

    RebaseLock::Claim claim = RebaseLock::claim(layout().gitDir);
    if (!claim.lock)
        throw EngineError::gitFailed(claim.refusal);
    if (const std::optional<QString> operation = operationInProgress())
        throw EngineError::gitFailed(
            QStringLiteral("Another git operation is in progress in this repository (%1). "
                           "Finish or abort it with git first; Tavrick leaves it as it is.")
                .arg(*operation));
    if (const std::optional<QString> moved = headMovedProblem(origin))
        throw EngineError::historyMoved(*moved);
    const GitRunner top = m_runner.in(layout().topLevel);
    const RepositoryHooks hooks(top, RepositoryHooks::duringRebase(), hooksRead);
    if ((declined = inMemoryObstacle(plan, config, hooks)))
        return std::nullopt;
    const EncodedMessages messages =
        encoded(preparedMessages(plan, config), plan, config.commitEncoding);
    if (messages.problem)
        throw EngineError::gitFailed(*messages.problem + QStringLiteral(" Nothing was changed."));

    const auto because = [&](GitPathReason reason, const QString& detail = {}) {
        declined = GitPathReasonText{reason, gitPathText(reason, detail)};
        return std::nullopt;
    };
    const GitRunner::RawResult ident = identRead.waitRaw();
    if (ident.exitCode != 0)
        return because(GitPathReason::IdentityUnknown, GitText::decode(ident.standardError));
    const QStringList base =
        baseRead.wait().standardOutput.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (base.size() != 2)
        return because(GitPathReason::Unreadable, origin.base);
    if (!attributesRead.wait().standardOutput.trimmed().isEmpty())
        return because(GitPathReason::Attributes);
    const Originals originals = readOriginals(objectsRead.waitRaw().standardOutput,
                                              messagesRead.waitRaw().standardOutput, encoding);
    if (originals.problem) {
        declined = originals.problem;
        return std::nullopt;
    }
    const WorkingTreeMove::LocalChanges local = WorkingTreeMove::localChanges(statusRead);
    if (local.unknown)
        return because(GitPathReason::Unreadable, QStringLiteral("git status failed"));
    if (std::any_of(local.tracked.cbegin(), local.tracked.cend(), [](const QString& path) {
            return path.section(QLatin1Char('/'), -1) == QLatin1String(".gitattributes");
        }))
        return because(GitPathReason::Attributes);

    InMemoryReplay::Input input;
    input.plan = rows;
    input.base = base[0];
    input.baseTree = base[1];
    input.originals = originals.byHash;
    input.newMessages = messages.bytes;
    const QMap<QString, QStringList> moving = branchesMovingWith(plan, config);
    input.refUpdatesAfter = refUpdatesAfter(plan, moving);
    input.committer = ident.standardOutput.trimmed();
    input.encoding = CommitObject::isUtf8(encoding) ? QByteArray() : encoding;

    const CancelFlag cancel = m_runner.cancelFlag();
    const auto cancelled = [cancel] { return cancel && cancel->load(); };
    const QString headName = QStringLiteral("refs/heads/") + layout().branch;
    InMemoryReplay::Result replayed;
    try {
        PreviewGit git(layout().topLevel, cancelled, PreviewGit::Writes::Repository);
        const std::function<QString(const CommitObject&)> write =
            [&](const CommitObject& object) -> QString {
            if (!config.sign)
                return git.writeCommit(object.bytes());
            // Only git signs: commit-tree does it as the sequencer does, and the result must
            // be the object git's rebase would write, signature aside.
            QMap<QString, QString> env = identEnv(QStringLiteral("AUTHOR"), object.author);
            env.insert(identEnv(QStringLiteral("COMMITTER"), object.committer));
            const GitRunner::RawResult made =
                m_runner.runRaw({QStringLiteral("commit-tree"), QStringLiteral("-S"), object.tree,
                                 QStringLiteral("-p"), object.parents.value(0)},
                                env, object.message);
            const QString hash = QString::fromLatin1(made.standardOutput.trimmed());
            if (made.exitCode != 0)
                throw Declined{GitPathReason::SignatureMismatch,
                               GitText::decode(made.standardError)};
            const GitRunner::RawResult written =
                m_runner.runRaw({QStringLiteral("cat-file"), QStringLiteral("commit"), hash});
            if (unsigned_(written.standardOutput) != object.bytes())
                throw Declined{GitPathReason::SignatureMismatch, {}};
            return hash;
        };
        replayed = InMemoryReplay::run(input, git, write);
    } catch (const Declined& reason) {
        return because(reason.reason, reason.detail);
    } catch (const PreviewCancelled&) {
        RebaseRun run{failed(QStringLiteral("!! Cancelled; nothing was changed.\n"), headName),
                      nullptr, claim.lock};
        run.outcome.cancelled = true;
        return run;
    } catch (const PreviewUnavailable& error) {
        return because(GitPathReason::Unreadable, error.description());
    }
    return finishInMemory(plan, origin, summary, replayed, messages.readBack, moving, hooks, local,
                          std::move(claim.lock));
}
