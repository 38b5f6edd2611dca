#include "EngineError.h"
#include "RebaseEngine.h"
#include "RewriteJournal.h"

#include <QDir>
#include <QSaveFile>
#include <QUuid>

namespace {
// Temp file names get a fresh UUID, so they do not clash with other files in the shared temp
// folder.
QString newUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// QSaveFile writes to a temporary file and replaces `path` only on commit, so a failed write
// leaves no half-written file; failure of the open, the write or the commit throws FileSystemError
// with Qt's error text.
void writeTextFile(const QString& path, const QString& text) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        throw FileSystemError(
            QStringLiteral("Could not write %1: %2").arg(path, file.errorString()));
}

QString rebaseNotStartedLine(const QString& operation) {
    return QStringLiteral("Another git operation is in progress in this repository (%1). "
                          "Finish or abort it with git first; Tavrick leaves it as it is.")
        .arg(operation);
}
} // namespace

// Each row is verbText, the full hash and the subject, one per line. An empty plan gives a single
// newline rather than an empty string.
QString RebaseEngine::todoText(const QList<PlanItem>& plan) {
    QString text;
    for (const PlanItem& item : plan)
        text += verbText(item.verb) + QLatin1Char(' ') + item.commit.fullHash + QLatin1Char(' ') +
                item.commit.subject + QLatin1Char('\n');
    return text.isEmpty() ? QStringLiteral("\n") : text;
}

QString RebaseEngine::rewordHelperScript() {
    return QStringLiteral(
        "#!/bin/bash\n"
        "# git runs this as its message editor, with the message file as the only argument.\n"
        "# The row git is working on is the last line of the rebase's done file.\n"
        "# If a new message was prepared for that commit, it is copied over git's file.\n"
        "# Otherwise nothing happens and git keeps its message as it is\n"
        "# (the combined message of a squash, or a commit that was not reworded).\n"
        "msgfile=\"$1\"\n"
        "[ -n \"$msgfile\" ] || exit 0\n"
        "gitdir=$(git rev-parse --git-dir 2>/dev/null || echo .git)\n"
        "done=\"$gitdir/rebase-merge/done\"\n"
        "[ -f \"$done\" ] || exit 0\n"
        "sha=$(awk 'NF { last=$2 } END { print last }' \"$done\")\n"
        "[ -n \"$sha\" ] || exit 0\n"
        "[ -n \"$TAVRICK_REWORD_DIR\" ] || exit 0\n"
        "src=\"$TAVRICK_REWORD_DIR/$sha\"\n"
        "[ -f \"$src\" ] || exit 0\n"
        "cp \"$src\" \"$msgfile\"");
}

// This is POSIX single quoting: each ' becomes '\'' (close, escaped quote, reopen), so it's
// becomes 'it'\''s' and no character is special to the shell.
QString RebaseEngine::shellQuoted(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// On a detached HEAD, symbolic-ref -q prints nothing, so the journal note gets an empty branch
// name. The backup points at HEAD before anything is rewritten.
QString RebaseEngine::createBackupRef(const QString& summary) const {
    const QString branch = m_runner
                               .runImpl({QStringLiteral("symbolic-ref"), QStringLiteral("--short"),
                                         QStringLiteral("-q"), QStringLiteral("HEAD")})
                               .standardOutput.trimmed();
    return RewriteJournal::createBackup(m_runner, QStringLiteral("HEAD"),
                                        RewriteJournal::backupNote(branch, summary));
}

RebaseRun RebaseEngine::apply(const QList<PlanItem>& plan, const QString& base,
                              const QString& summary) const {
    // Someone else's rebase, merge, cherry-pick or revert is theirs to finish or abort.
    if (const std::optional<QString> operation = operationInProgress())
        throw EngineError::gitFailed(rebaseNotStartedLine(*operation));

    // The backup is taken before any file is written or git is started, so every later failure can
    // point back to it.
    const QString backupRef = createBackupRef(summary);
    const QString tempDir = QDir::tempPath();

    // The ActiveRebase is shared: driveLoop receives it, and it goes back to the caller when the
    // rebase stops on a conflict.
    auto active = std::make_shared<ActiveRebase>();
    active->backupRef = backupRef;
    active->todoFile =
        tempDir + QStringLiteral("/tavrick-todo-") + newUuid() + QStringLiteral(".txt");
    writeTextFile(active->todoFile, todoText(plan));
    active->env = {{QStringLiteral("GIT_SEQUENCE_EDITOR"),
                    QStringLiteral("/bin/cp ") + shellQuoted(active->todoFile)},
                   {QStringLiteral("GIT_EDITOR"), QStringLiteral(":")},
                   {QStringLiteral("EDITOR"), QStringLiteral(":")}};

    // Only reword rows with a non-blank new message get a file. A blank one gets none, so the
    // helper exits and git keeps the old message.
    QList<std::pair<QString, QString>> messages;
    for (const PlanItem& item : plan) {
        if (item.verb != Verb::Reword || !item.newMessage)
            continue;
        const QString message = item.newMessage->trimmed();
        if (!message.isEmpty())
            messages.append({item.commit.fullHash, message});
    }
    if (!messages.isEmpty()) {
        const QString rewordDir = tempDir + QStringLiteral("/tavrick-reword-") + newUuid();
        const QString helper =
            tempDir + QStringLiteral("/tavrick-reword-editor-") + newUuid() + QStringLiteral(".sh");
        active->rewordDir = rewordDir;
        if (!QDir().mkpath(rewordDir))
            throw FileSystemError(QStringLiteral("Could not create %1").arg(rewordDir));
        for (const auto& [hash, message] : messages)
            writeTextFile(rewordDir + QLatin1Char('/') + hash, message + QLatin1Char('\n'));
        active->rewordHelper = helper;
        writeTextFile(helper, rewordHelperScript());
        // The helper needs execute permission (rwxr-xr-x) because git runs it directly as the
        // editor.
        if (!QFile::setPermissions(helper, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                               QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                               QFileDevice::ExeOther))
            throw FileSystemError(QStringLiteral("Could not make %1 executable").arg(helper));
        // git hands its editor to the shell, so the path is quoted like the sequence editor's.
        active->env[QStringLiteral("GIT_EDITOR")] = shellQuoted(helper);
        // The helper only finds the message files through this variable; without it, the helper
        // exits and nothing is reworded.
        active->env[QStringLiteral("TAVRICK_REWORD_DIR")] = rewordDir;
    }

    // --no-autostash makes git refuse to start over local changes rather than stash them; that
    // case is handled just below.
    const GitRunner::Result started = m_runner.runImpl(
        {QStringLiteral("rebase"), QStringLiteral("-i"), QStringLiteral("--no-autostash"), base},
        active->env);
    active->log += format(started, QStringLiteral("rebase -i"));

    // A nonzero exit with no rebase in progress means git never started or gave up at once. A
    // nonzero exit while a rebase is in progress, such as a conflict on the first row, falls
    // through to driveLoop.
    if (started.exitCode != 0 && !isRebaseInProgress()) {
        // git refused to start (local changes, a hook, a lock, ...) or stopped for good at
        // once. Only a moved branch is ours to put back; the user's changes stay untouched.
        const QString head = m_runner.runImpl({QStringLiteral("rev-parse"), QStringLiteral("HEAD")})
                                 .standardOutput.trimmed();
        const QString backup =
            m_runner.runImpl({QStringLiteral("rev-parse"), backupRef}).standardOutput.trimmed();
        // Restoring is needed only when HEAD no longer matches the backup; otherwise a restore
        // could reset the user's uncommitted changes.
        const bool moved = head != backup;
        active->log +=
            moved ? QStringLiteral(
                        "\n!! git stopped the rebase; restoring the branch from the backup\n")
                  : QStringLiteral("\n!! git did not start the rebase; nothing was changed\n");
        // No driveLoop follows on this path, so cleanup runs here.
        active->cleanup();
        // The active pointer is null because the outcome is not a conflict.
        return {RebaseOutcome{RebaseOutcome::Kind::Failed, {}, active->log, backupRef, moved},
                nullptr};
    }
    return driveLoop(plan, active);
}
