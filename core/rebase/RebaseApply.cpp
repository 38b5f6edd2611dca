#include "CommitEncoding.h"
#include "EngineError.h"
#include "GitFormat.h"
#include "GitText.h"
#include "MessageEditor.h"
#include "RebaseEngine.h"
#include "RebaseMark.h"
#include "RewriteJournal.h"
#include "SplitParts.h"
#include "TemporaryFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {
QString rebaseNotStartedLine(const QString& operation) {
    return QStringLiteral("Another git operation is in progress in this repository (%1). "
                          "Finish or abort it with git first; Tavrick leaves it as it is.")
        .arg(operation);
}

bool isFolded(Verb verb) {
    return verb == Verb::Squash || verb == Verb::Fixup;
}

// The rows that fold into row `head` (squash and fixup rows below it, passing over drops), in
// order; the same rows PlanInspector counts.
QList<qsizetype> foldedInto(const QList<PlanItem>& plan, qsizetype head) {
    QList<qsizetype> rows;
    for (qsizetype i = head + 1; i < plan.size(); ++i) {
        if (plan[i].verb == Verb::Drop)
            continue;
        if (!isFolded(plan[i].verb))
            break;
        rows.append(i);
    }
    return rows;
}

// git's whitespace clean-up of a message: no trailing blanks, no runs of empty lines, none at
// either end, one final newline.
QString stripSpace(const QString& message, const std::optional<QChar>& comment) {
    QStringList kept;
    bool pendingBlank = false;
    for (const QString& raw : message.split(QLatin1Char('\n'))) {
        if (comment && raw.startsWith(*comment))
            continue;
        qsizetype end = raw.size();
        while (end > 0 && raw[end - 1].isSpace())
            --end;
        const QString line = raw.left(end);
        if (line.isEmpty()) {
            pendingBlank = !kept.isEmpty();
            continue;
        }
        if (pendingBlank)
            kept.append(QString());
        pendingBlank = false;
        kept.append(line);
    }
    return kept.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// One message of a squash as git would take it in, cleaned up as the user's commit.cleanup
// asks; git's own comment block is never part of it.
QString cleanedUp(const QString& message, const QString& cleanup, const QString& commentChar) {
    if (cleanup == QLatin1String("verbatim"))
        return message;
    if (cleanup == QLatin1String("whitespace") || cleanup == QLatin1String("scissors"))
        return stripSpace(message, std::nullopt);
    // "strip" (also git's default when a message is edited): with core.commentChar=auto git
    // picks a character no line starts with, so nothing of the messages is a comment.
    if (commentChar.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0)
        return stripSpace(message, std::nullopt);
    return stripSpace(message, commentChar.isEmpty() ? QChar(u'#') : commentChar[0]);
}

QString joinedMessages(const QStringList& parts) {
    QStringList trimmed;
    for (QString part : parts) {
        while (part.endsWith(QLatin1Char('\n')))
            part.chop(1);
        if (!part.isEmpty())
            trimmed.append(part);
    }
    return trimmed.join(QStringLiteral("\n\n")) + QLatin1Char('\n');
}

// A file of the run's private folder: git reads it only after it is complete and it is removed
// when the run ends, so it needs neither a swap into place nor a flush to disk.
void writeScratchFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        file.write(content) != content.size() || !file.flush())
        throw FileSystemError(
            QStringLiteral("Could not write %1: %2").arg(path, file.errorString()));
}

// Adds commit.cleanup=verbatim to what git gets from `-c` options: the message editor writes
// every message git asks for exactly as it must be committed, so git must not clean it again.
QString verbatimCleanupParameter() {
    const QString inherited = qEnvironmentVariable("GIT_CONFIG_PARAMETERS");
    const QString ours = QStringLiteral("'commit.cleanup=verbatim'");
    return inherited.isEmpty() ? ours : inherited + QLatin1Char(' ') + ours;
}
} // namespace

QString RebaseEngine::todoLine(const PlanItem& item) {
    return verbText(item.verb) + QLatin1Char(' ') + item.commit.fullHash + QLatin1Char(' ') +
           item.commit.subject;
}

PlanItem RebaseEngine::asRun(PlanItem item) {
    // A reword without a usable new message keeps the old one: git is told to pick it, so it
    // never opens an editor on a message nobody prepared.
    if (item.verb == Verb::Reword && (!item.newMessage || item.newMessage->trimmed().isEmpty()))
        item.verb = Verb::Pick;
    return item;
}

QList<QStringList> RebaseEngine::refUpdatesAfter(const QList<PlanItem>& plan,
                                                 const QMap<QString, QStringList>& branchesAt) {
    // A branch on a row moves to where that row ends up: after everything that folds into
    // the row's commit, so it never points at a commit the squash replaces.
    QList<QStringList> updatesAfter(plan.size());
    qsizetype chainEnd = -1;
    for (qsizetype i = 0; i < plan.size(); ++i) {
        const Verb verb = plan[i].verb;
        qsizetype after = i;
        if (verb != Verb::Drop && !isFolded(verb)) {
            const QList<qsizetype> folded = foldedInto(plan, i);
            chainEnd = folded.isEmpty() ? i : folded.last();
            after = chainEnd;
        } else if (isFolded(verb) && chainEnd >= i) {
            after = chainEnd;
        }
        updatesAfter[after] += branchesAt.value(plan[i].commit.fullHash);
    }
    return updatesAfter;
}

QString RebaseEngine::todoText(const QList<PlanItem>& plan,
                               const QMap<QString, QStringList>& branchesAt) {
    const QList<QStringList> updatesAfter = refUpdatesAfter(plan, branchesAt);
    QString text;
    for (qsizetype i = 0; i < plan.size(); ++i) {
        text += todoLine(asRun(plan[i])) + QLatin1Char('\n');
        for (const QString& branch : updatesAfter[i])
            text += QStringLiteral("update-ref refs/heads/") + branch + QLatin1Char('\n');
    }
    return text.isEmpty() ? QStringLiteral("\n") : text;
}

std::optional<QString> RebaseEngine::planProblem(const QList<PlanItem>& plan) {
    for (const PlanItem& item : plan) {
        if (item.verb == Verb::Drop)
            continue;
        if (isFolded(item.verb))
            return QStringLiteral("“%1” is set to %2, but no commit above it is kept to fold it "
                                  "into. Pick it, or move it below another commit.")
                .arg(item.commit.subject, verbText(item.verb));
        break;
    }
    return std::nullopt;
}

std::optional<QString> RebaseEngine::headMovedProblem(const PlanOrigin& origin) const {
    // A commit made, amended or checked out since the plan was read would be dropped or
    // rewritten by a todo that does not know it.
    const Layout& now = layout();
    if (now.headCommit == origin.head && now.branch == origin.branch)
        return std::nullopt;
    const QString where = now.branch.isEmpty() ? QStringLiteral("a detached HEAD")
                                               : QStringLiteral("“%1”").arg(now.branch);
    return QStringLiteral("The branch changed after Tavrick read it: %1 is checked out at %2 now. "
                          "Nothing was changed.")
        .arg(where, now.headCommit.left(7));
}

GitRunner::Pending RebaseEngine::startRewriteConfig() const {
    return m_runner.start(
        {QStringLiteral("config"), QStringLiteral("-z"), QStringLiteral("--get-regexp"),
         QStringLiteral("^(rebase\\.updaterefs|commit\\.cleanup|core\\.commentchar|"
                        "i18n\\.commitencoding|commit\\.gpgsign|notes\\.rewriteref)$")});
}

namespace {
// git's reading of a boolean setting ("key" alone is true).
bool isTrue(const QString& value) {
    const QString flag = value.trimmed().toLower();
    return flag.isEmpty() || flag == QLatin1String("true") || flag == QLatin1String("yes") ||
           flag == QLatin1String("on") || (flag.toInt() != 0);
}
} // namespace

RebaseEngine::RewriteConfig RebaseEngine::rewriteConfig(GitRunner::Pending& read) {
    RewriteConfig config;
    const GitRunner::Result result = read.wait();
    // Each entry is "key\nvalue\0"; the last one of a key wins, as for git.
    for (const QString& entry : result.standardOutput.split(QChar(0), Qt::SkipEmptyParts)) {
        const QString key = entry.section(QLatin1Char('\n'), 0, 0);
        const QString value = entry.section(QLatin1Char('\n'), 1);
        if (key == QLatin1String("rebase.updaterefs")) {
            config.updateRefs = isTrue(value);
        } else if (key == QLatin1String("commit.cleanup")) {
            config.cleanup = value.trimmed().toLower();
        } else if (key == QLatin1String("core.commentchar")) {
            config.commentChar = value;
        } else if (key == QLatin1String("i18n.commitencoding")) {
            config.commitEncoding = value.trimmed();
        } else if (key == QLatin1String("commit.gpgsign")) {
            config.sign = isTrue(value);
        } else if (key == QLatin1String("notes.rewriteref")) {
            config.notesRewrite = !value.trimmed().isEmpty();
        }
    }
    return config;
}

QMap<QString, QStringList> RebaseEngine::branchesMovingWith(const QList<PlanItem>& plan,
                                                            const RewriteConfig& config) const {
    QMap<QString, QStringList> moving;
    if (!config.updateRefs || plan.isEmpty())
        return moving;
    QSet<QString> rows;
    for (const PlanItem& item : plan)
        rows.insert(item.commit.fullHash);
    const GitRunner::Result refs = m_runner.runImpl(
        {QStringLiteral("for-each-ref"),
         QStringLiteral("--format=%(HEAD)%00%(objectname)%00%(worktreepath)%00%(refname)"),
         QStringLiteral("refs/heads/")});
    for (const QString& line : refs.standardOutput.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QChar(0));
        if (fields.size() != 4 || !rows.contains(fields[1]))
            continue;
        // The branch being rewritten, and branches checked out elsewhere, are not ours to move
        // (git leaves them out of its own list too).
        if (fields[0] == QLatin1String("*") || !fields[2].isEmpty())
            continue;
        moving[fields[1]].append(fields[3].mid(QStringLiteral("refs/heads/").size()));
    }
    return moving;
}

QMap<QString, QString> RebaseEngine::preparedMessages(const QList<PlanItem>& plan,
                                                      const RewriteConfig& config) const {
    const auto newMessage = [](const PlanItem& item) -> std::optional<QString> {
        if (item.verb != Verb::Reword || !item.newMessage)
            return std::nullopt;
        const QString message = item.newMessage->trimmed();
        return message.isEmpty() ? std::nullopt : std::optional<QString>(message + u'\n');
    };

    QMap<QString, QString> messages;
    QList<QList<qsizetype>> squashes; // head row, then the rows that fold into it
    QStringList needed;
    for (qsizetype i = 0; i < plan.size(); ++i) {
        if (const std::optional<QString> message = newMessage(plan[i]))
            messages.insert(plan[i].commit.fullHash, *message);
        if (plan[i].verb == Verb::Drop || isFolded(plan[i].verb))
            continue;
        const QList<qsizetype> folded = foldedInto(plan, i);
        const bool squashed = std::any_of(folded.cbegin(), folded.cend(), [&](qsizetype j) {
            return plan[j].verb == Verb::Squash;
        });
        // A split head's last message is only known once it is split: git's own then stands.
        if (!squashed || (plan[i].verb == Verb::Edit && plan[i].editPlan &&
                          !plan[i].editPlan->buckets.isEmpty()))
            continue;
        squashes.append(QList<qsizetype>{i} + folded);
        for (qsizetype row : squashes.last())
            needed.append(plan[row].commit.fullHash);
    }
    if (squashes.isEmpty())
        return messages;

    // git writes the combined message of a squash with a comment block of its own, which
    // core.commentChar=auto makes it keep; the message is made here instead.
    QStringList args{QStringLiteral("log"), QStringLiteral("--no-walk=unsorted"),
                     QStringLiteral("-z"), QStringLiteral("--format=%H%x00%B")};
    args << GitFormat::logOptions() << needed;
    const GitRunner::Result log = m_runner.runImpl(args);
    const QStringList fields = log.standardOutput.split(QChar(0));
    QMap<QString, QString> originals;
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2)
        originals.insert(fields[i], fields[i + 1]);
    for (const QList<qsizetype>& chain : squashes) {
        // What the user typed stays exactly as typed; the commits' own messages are cleaned.
        QStringList parts;
        for (qsizetype row : chain) {
            const PlanItem& item = plan[row];
            if (item.verb == Verb::Fixup)
                continue;
            const std::optional<QString> typed = newMessage(item);
            parts.append(typed ? *typed
                               : cleanedUp(originals.value(item.commit.fullHash), config.cleanup,
                                           config.commentChar));
        }
        messages.insert(plan[chain.last()].commit.fullHash, joinedMessages(parts));
    }
    return messages;
}

RebaseEngine::EncodedMessages RebaseEngine::encoded(const QMap<QString, QString>& messages,
                                                    const QList<PlanItem>& plan,
                                                    const QString& encodingName) {
    EncodedMessages result;
    const bool splits = std::any_of(plan.cbegin(), plan.cend(), [](const PlanItem& item) {
        return item.verb == Verb::Edit && item.editPlan && !item.editPlan->buckets.isEmpty();
    });
    if (messages.isEmpty() && !splits)
        return result;
    const CommitEncoding encoding(encodingName);
    if (!encoding.isKnown()) {
        result.problem = QStringLiteral("Tavrick cannot write commit messages in %1, the "
                                        "encoding i18n.commitEncoding names.")
                             .arg(encoding.name());
        return result;
    }
    for (auto it = messages.cbegin(); it != messages.cend(); ++it) {
        QStringList unwritable;
        const std::optional<QByteArray> bytes = encoding.encode(it.value(), &unwritable);
        if (!bytes) {
            const auto row = std::find_if(plan.cbegin(), plan.cend(), [&](const PlanItem& item) {
                return item.commit.fullHash == it.key();
            });
            result.problem =
                QStringLiteral("The new message of “%1” has characters %2 cannot hold (the "
                               "encoding i18n.commitEncoding names): %3. Change the message or "
                               "the setting.")
                    .arg(row != plan.cend() ? row->commit.subject : it.key(), encoding.name(),
                         unwritable.join(QLatin1Char(' ')));
            return result;
        }
        result.bytes.insert(it.key(), *bytes);
        result.readBack.insert(it.key(), encoding.decode(*bytes));
    }
    // A split's parts are committed with the subjects typed for them.
    for (const PlanItem& item : plan) {
        if (item.verb != Verb::Edit || !item.editPlan)
            continue;
        for (const QString& subject : SplitParts::subjects(*item.editPlan)) {
            QStringList unwritable;
            if (encoding.encode(subject, &unwritable))
                continue;
            result.problem =
                QStringLiteral("A part of the split of “%1” has characters %2 cannot hold (the "
                               "encoding i18n.commitEncoding names): %3. Change its subject or "
                               "the setting.")
                    .arg(item.commit.subject, encoding.name(), unwritable.join(QLatin1Char(' ')));
            return result;
        }
    }
    return result;
}

RebaseRun RebaseEngine::applyWithGit(const QList<PlanItem>& plan, const PlanOrigin& origin,
                                     const QString& summary) const {
    if (const std::optional<QString> problem = planProblem(plan))
        throw EngineError::gitFailed(*problem);
    if (origin.head.isEmpty())
        throw EngineError::gitFailed(QStringLiteral("The plan names no commit to start from."));
    const QString messageEditor = MessageEditor::program();
    if (messageEditor.isEmpty())
        throw EngineError::gitFailed(MessageEditor::missing() +
                                     QStringLiteral(" Nothing was changed."));

    // Every git run before the rebase is time the user waits on top of git's own, so the
    // layout, the configuration and the backup are made side by side. The backup is of the
    // commit the plan was read from; it goes again if that is no longer what is checked out.
    GitRunner::Pending layoutRead = startLayoutRead();
    GitRunner::Pending configRead = startRewriteConfig();
    const QString backupRef = RewriteJournal::createBackup(
        m_runner, origin.head, RewriteJournal::backupNote(origin.branch, summary));
    takeLayout(layoutRead); // read afresh: its tree is what the result is checked against
    const RewriteConfig config = rewriteConfig(configRead);
    // Another Tavrick process driving this repository, or someone else's rebase, merge,
    // cherry-pick or revert, is theirs to finish.
    RebaseLock::Claim claim = RebaseLock::claim(layout().gitDir);
    std::optional<EngineError> refusal;
    EncodedMessages messages;
    if (!claim.lock) {
        refusal = EngineError::gitFailed(claim.refusal);
    } else if (const std::optional<QString> operation = operationInProgress()) {
        refusal = EngineError::gitFailed(rebaseNotStartedLine(*operation));
    } else if (const std::optional<QString> moved = headMovedProblem(origin)) {
        refusal = EngineError::historyMoved(*moved);
    } else {
        // git asks for a message at every reword and at the end of every squash; the message
        // editor answers with the one prepared here, in the encoding git stores it under.
        messages = encoded(preparedMessages(plan, config), plan, config.commitEncoding);
        if (messages.problem)
            refusal =
                EngineError::gitFailed(*messages.problem + QStringLiteral(" Nothing was changed."));
    }
    if (refusal) {
        JournalEntry unused;
        unused.backupRef = backupRef;
        unused.backupCommit = origin.head;
        try {
            RewriteJournal::remove(m_runner.uncancellable(), unused);
        } catch (const TavrickError&) {
            // A backup left behind is of a commit that still exists: nothing is lost.
        }
        throw *refusal;
    }

    // Everything the run writes lives in one private folder, removed when the run ends.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/tavrick-XXXXXX"));
    if (!folder.isValid())
        throw FileSystemError(QStringLiteral("Could not create a temporary folder: ") +
                              folder.errorString());
    folder.setAutoRemove(false);
    QFile::setPermissions(folder.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    TemporaryFolders::claim(folder.path());

    auto active = std::make_shared<ActiveRebase>();
    active->backupRef = backupRef;
    active->mark = RebaseMark::make(backupRef);
    active->lock = std::move(claim.lock);
    active->headName = layout().branch.isEmpty() ? QStringLiteral("detached HEAD")
                                                 : QStringLiteral("refs/heads/") + layout().branch;
    active->base = origin.base;
    active->originalTree = layout().headTree;
    active->folder = folder.path();
    active->todoFile = folder.filePath(QStringLiteral("todo.txt"));
    active->expectedMessages = messages.readBack;
    try {
        const QMap<QString, QStringList> moving = branchesMovingWith(plan, config);
        for (auto it = moving.cbegin(); it != moving.cend(); ++it)
            for (const QString& branch : it.value())
                active->movingRefs.insert(QStringLiteral("refs/heads/") + branch, it.key());
        writeScratchFile(active->todoFile, GitText::encode(todoText(plan, moving)));
        const QString markFile = folder.filePath(QStringLiteral("mark"));
        writeScratchFile(markFile, active->mark);
        const QString messagesFolder = folder.filePath(QStringLiteral("messages"));
        if (!QDir().mkpath(messagesFolder))
            throw FileSystemError(QStringLiteral("Could not create %1").arg(messagesFolder));
        for (auto it = messages.bytes.cbegin(); it != messages.bytes.cend(); ++it)
            writeScratchFile(messagesFolder + QLatin1Char('/') + it.key(), it.value());
        // The sequence editor also leaves our mark in git's rebase folder: only a rebase that
        // carries it is ever driven, aborted or resumed as ours. Both editors are the message
        // editor program, so no shell script stands between git and Tavrick.
        active->env = {
            {QStringLiteral("GIT_SEQUENCE_EDITOR"),
             RebaseMark::sequenceEditor(messageEditor, active->todoFile, markFile)},
            {QStringLiteral("GIT_EDITOR"), MessageEditor::command(messageEditor, messagesFolder)},
            {QStringLiteral("EDITOR"), QStringLiteral(":")},
            {QStringLiteral("GIT_CONFIG_PARAMETERS"), verbatimCleanupParameter()}};
    } catch (...) {
        active->cleanup();
        throw;
    }

    try {
        // --empty=ask: a commit that became empty stops, so the loop can name it before it
        // goes (git would drop it without a word).
        const GitRunner::Result started = m_runner.runImpl(
            {QStringLiteral("rebase"), QStringLiteral("-i"), QStringLiteral("--no-autostash"),
             QStringLiteral("--empty=ask"), origin.base},
            active->env);
        active->log += format(started, QStringLiteral("rebase -i"));

        if (started.exitCode != 0 && !isRebaseInProgress()) {
            // git refused to start (local changes, a hook, a lock, ...) or stopped for good at
            // once. Only a moved branch is ours to put back; the user's changes stay untouched.
            // The backup holds origin.head; a HEAD still there was never moved.
            const bool moved = commitOf(QStringLiteral("HEAD")) != origin.head;
            active->log +=
                moved ? QStringLiteral(
                            "\n!! git stopped the rebase; restoring the branch from the backup\n")
                      : QStringLiteral("\n!! git did not start the rebase; nothing was changed\n");
            active->cleanup();
            RebaseOutcome outcome;
            outcome.kind = RebaseOutcome::Kind::Failed;
            outcome.log = active->log;
            outcome.backupRef = backupRef;
            outcome.needsRestore = moved;
            outcome.headName = active->headName;
            return {outcome, nullptr, active->lock};
        }
    } catch (const GitCancelled&) {
        return cancelled(*active);
    } catch (...) {
        active->cleanup();
        throw;
    }
    return driveLoop(plan, active);
}
