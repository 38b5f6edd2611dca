/*
 * Implements the RebaseEngine steps that put a branch back on its backup ref after Apply, and the
 * steps that resume, abort or inspect a rebase carrying a mark. restore reads the rebase folders,
 * HEAD and the branch tip before acting. It aborts only a rebase whose mark names this backup,
 * leaves any other operation alone, and moves a branch only while it still sits at the expected
 * tip. It then decides success by reading the repository again. rollBack and abortConflict are its
 * two callers, and they differ in the expected tip they pass.
 */
#include "RebaseEngine.h"
#include "RebaseLock.h"
#include "RebaseMark.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {
// The head name a resumed rebase gets when its head-name file is empty.
const QString detachedHeadName = QStringLiteral("detached HEAD");

QString firstLineOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Empty when the file is missing or unreadable; only the first line is used.
    return QString::fromUtf8(file.readLine()).trimmed();
}

// "main", or "the detached HEAD" for a run that started detached.
QString branchWords(const QString& headName) {
    // 11 is the length of "refs/heads/", so "refs/heads/main" gives "main". Anything else,
    // "detached HEAD" included, gives the detached wording.
    return headName.startsWith(QLatin1String("refs/heads/")) ? headName.mid(11)
                                                             : QStringLiteral("the detached HEAD");
}

// Where the run's branch lives: the branch ref itself, or HEAD for a detached run.
QString positionOf(const QString& headName) {
    // "refs/heads/main" stays as it is; "detached HEAD" becomes "HEAD".
    return headName.startsWith(QLatin1String("refs/")) ? headName : QStringLiteral("HEAD");
}

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString canonical(const QString& path) {
    const QString resolved = QFileInfo(path).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, so the cleaned path stands in and
    // the result is still comparable.
    return resolved.isEmpty() ? QDir::cleanPath(path) : resolved;
}
} // namespace

QString RebaseEngine::commitOf(const QString& rev) const {
    // ^{commit} peels a tag to its commit. With -q --verify a bad rev prints nothing and exits
    // non-zero, so an empty result means no such commit.
    const GitRunner::Result result =
        m_runner.runImpl({QStringLiteral("rev-parse"), QStringLiteral("--verify"),
                          QStringLiteral("-q"), rev + QStringLiteral("^{commit}")});
    return result.exitCode == 0 ? result.standardOutput.trimmed() : QString();
}

std::optional<RebaseEngine::RebaseFiles> RebaseEngine::readRebaseFiles() const {
    // rebase-merge is checked first, and the first folder that exists wins. A file missing inside
    // it gives an empty field.
    for (const QString& folder : {QStringLiteral("rebase-merge"), QStringLiteral("rebase-apply")}) {
        if (!QFileInfo::exists(gitPath(folder)))
            continue;
        return RebaseFiles{firstLineOf(gitPath(folder + QStringLiteral("/head-name"))),
                           firstLineOf(gitPath(folder + QStringLiteral("/orig-head"))),
                           contentOf(gitPath(folder + QLatin1Char('/') + RebaseMark::fileName()))};
    }
    return std::nullopt;
}

QString RebaseEngine::attachedBranch() const {
    // The exit code is ignored: a detached HEAD prints nothing, so an empty result means detached.
    return m_runner
        .runImpl({QStringLiteral("symbolic-ref"), QStringLiteral("-q"), QStringLiteral("HEAD")})
        .standardOutput.trimmed();
}

QString RebaseEngine::describeLeftState(const QString& backupRef, const QString& headName,
                                        const QString& gitError) const {
    const QString keep = QStringLiteral(" The state before Apply is kept at %1.").arg(backupRef);
    const QString because =
        gitError.isEmpty() ? QString() : QStringLiteral(" git said: ") + gitError;
    if (isRebaseInProgress()) {
        // The first 7 characters as a short hash; empty when HEAD does not resolve.
        const QString head = commitOf(QStringLiteral("HEAD")).left(7);
        return QStringLiteral("The rebase is still in progress (HEAD detached at %1).").arg(head) +
               because +
               QStringLiteral(" Finish or abort it with git (git rebase --abort), then reload.") +
               keep;
    }
    const QString tip = commitOf(positionOf(headName)).left(7);
    return QStringLiteral("%1 points at %2, not at the backup.").arg(branchWords(headName), tip) +
           because + keep +
           QStringLiteral(" To go back: git reset --keep %1 on that branch.").arg(backupRef);
}

RestoreResult RebaseEngine::restore(const QString& backupRef, const QString& headName,
                                    const std::optional<QString>& expectedTip) const {
    RestoreResult result;
    // Resolved before anything moves: with the backup gone there is nothing to compare or restore
    // to.
    const QString backup = commitOf(backupRef);
    if (backup.isEmpty()) {
        result.detail =
            QStringLiteral("The backup ref %1 is gone, so nothing was restored.").arg(backupRef);
        return result;
    }
    const QString position = positionOf(headName);
    const QString attached = attachedBranch();
    QString gitError;
    // Runs one git step and logs it. A failure does not stop restore; it only keeps the latest
    // error text for the final report.
    const auto step = [&](const QStringList& args, const QString& label) {
        const GitRunner::Result done = m_runner.runImpl(args);
        result.log += format(done, label);
        if (done.exitCode != 0)
            gitError = done.standardError.trimmed();
    };

    if (const std::optional<RebaseFiles> rebase = readRebaseFiles()) {
        // Ours: it carries our mark for this backup, started from the backup on our branch, and
        // HEAD is still the rebase's own detached HEAD (a branch checked out meanwhile is the
        // user's work). Anything else is someone else's, however alike its commits.
        const bool ours = RebaseMark::backupRef(rebase->mark) == backupRef &&
                          rebase->origHead == backup && rebase->headName == headName &&
                          attached.isEmpty();
        if (!ours) {
            result.detail =
                QStringLiteral("A rebase that Tavrick did not start is in progress, or the user "
                               "took it over. Tavrick left it alone. The state before Apply is "
                               "kept at %1.")
                    .arg(backupRef);
            return result;
        }
        // The checks above proved orig-head equals the backup, so a successful abort leaves the
        // position at the backup.
        step({QStringLiteral("rebase"), QStringLiteral("--abort")},
             QStringLiteral("rebase --abort"));
    } else if (const std::optional<QString> other = operationInProgress()) {
        result.detail = QStringLiteral("The repository is in the middle of %1 that Tavrick did not "
                                       "start. Tavrick left it alone. The state before Apply is "
                                       "kept at %2.")
                            .arg(*other, backupRef);
        return result;
    } else {
        // The branch or HEAD as it is now; when it already equals the backup, no git step runs.
        const QString current = commitOf(position);
        if (current != backup) {
            // Moved by someone else since our run ended: theirs to keep.
            const bool ourTip = expectedTip && !expectedTip->isEmpty() && current == *expectedTip;
            // A detached run needs HEAD still detached; a branch run needs that same branch
            // checked out.
            const bool headIsOurs =
                position == QLatin1String("HEAD") ? attached.isEmpty() : attached == headName;
            // With no expected tip, as from abortConflict, ourTip is false, so a branch that moved
            // is always left where it is.
            if (!ourTip || (position == QLatin1String("HEAD") && !headIsOurs)) {
                result.detail =
                    QStringLiteral("The rebase was ended outside Tavrick, and %1 now points at "
                                   "%2. Tavrick did not move it. The state before Apply is kept "
                                   "at %3.")
                        .arg(branchWords(headName), current.left(7), backupRef);
                return result;
            }
            // The else branch handles a branch that is not checked out: update-ref with `current`
            // as the old value, which git refuses if the ref moved again, and the working tree is
            // not touched.
            if (headIsOurs)
                // Moves the branch and the working tree, keeping local changes; refuses if one
                // would be overwritten.
                step({QStringLiteral("reset"), QStringLiteral("--keep"), backup},
                     QStringLiteral("reset --keep"));
            else
                step({QStringLiteral("update-ref"), position, backup, current},
                     QStringLiteral("update-ref"));
        }
    }

    // Success is read back from the repository, not inferred from exit codes: no rebase left and
    // the position at the backup.
    result.restored = !isRebaseInProgress() && commitOf(position) == backup;
    if (!result.restored)
        result.detail = describeLeftState(backupRef, headName, gitError);
    return result;
}

RestoreResult RebaseEngine::rollBack(const QString& backupRef, const QString& headName) const {
    // Outside a rebase, the branch's present tip becomes the expected tip, so a branch still where
    // the run left it is moved back. During a rebase the abort path never reads the expected tip.
    const std::optional<QString> tip =
        isRebaseInProgress() ? std::nullopt : std::optional(commitOf(positionOf(headName)));
    return restore(backupRef, headName, tip);
}

RebaseEngine::Aborted RebaseEngine::abortConflict(ActiveRebase& active) const {
    RestoreResult restored;
    // A git that cannot start still lets the active rebase be cleaned up and reported.
    try {
        restored = restore(active.backupRef, active.headName);
    } catch (const GitLaunchError& error) {
        restored.detail = error.description() + QStringLiteral(" Nothing was restored; the state "
                                                               "before Apply is kept at %1.")
                                                    .arg(active.backupRef);
    }
    active.log += restored.log;
    if (!restored.restored)
        active.log += QStringLiteral("\n!! ") + restored.detail + QLatin1Char('\n');
    active.log += QStringLiteral("\nAborted by user.\n");
    const QString log = active.log;
    active.cleanup();
    RebaseOutcome outcome;
    // Failed even when the restore worked; the restore result goes back alongside.
    outcome.kind = RebaseOutcome::Kind::Failed;
    outcome.log = log;
    outcome.backupRef = active.backupRef;
    outcome.headName = active.headName;
    return {outcome, restored};
}

// Takes over a stopped rebase only when its mark names a backup that resolves to orig-head and
// HEAD is detached. Only then is the lock claimed; a refusal goes to `heldElsewhere` when it is
// given.
std::shared_ptr<ActiveRebase> RebaseEngine::resumeStoppedRebase(QString* heldElsewhere) const {
    // Only an interactive rebase can be Tavrick's.
    if (!QFileInfo::exists(gitPath(QStringLiteral("rebase-merge"))))
        return nullptr;
    const std::optional<RebaseFiles> rebase = readRebaseFiles();
    if (!rebase)
        return nullptr;
    // A branch tip often equals a backup (after an undo, a restore, a run rolled back), so a
    // rebase started from there in a terminal is only ours with our mark.
    const std::optional<QString> backupRef = RebaseMark::backupRef(rebase->mark);
    if (!backupRef || rebase->origHead.isEmpty() || commitOf(*backupRef) != rebase->origHead ||
        !attachedBranch().isEmpty())
        return nullptr;
    RebaseLock::Claim claim = RebaseLock::claim(layout().gitDir);
    if (!claim.lock) {
        if (heldElsewhere)
            *heldElsewhere = claim.refusal;
        return nullptr;
    }
    auto active = std::make_shared<ActiveRebase>();
    active->backupRef = *backupRef;
    active->mark = rebase->mark;
    active->lock = std::move(claim.lock);
    active->handedToUser = true;
    active->headName = rebase->headName.isEmpty() ? detachedHeadName : rebase->headName;
    active->env = {{QStringLiteral("GIT_SEQUENCE_EDITOR"), QStringLiteral(":")},
                   {QStringLiteral("GIT_EDITOR"), QStringLiteral(":")},
                   {QStringLiteral("EDITOR"), QStringLiteral(":")}};
    active->log =
        QStringLiteral("Resumed a rebase Tavrick started earlier (backup %1).\n").arg(*backupRef);
    const std::optional<QList<PlanItem>> remaining = readRemainingTodo();
    if (remaining && std::any_of(remaining->cbegin(), remaining->cend(),
                                 [](const PlanItem& item) { return item.verb == Verb::Reword; })) {
        active->resumeNote = QStringLiteral(
            "The new messages for reworded commits still to come were lost with the earlier "
            "run; git keeps their old messages.");
        active->log += QStringLiteral("!! ") + active->resumeNote + QLatin1Char('\n');
    }
    return active;
}

std::optional<RebaseEngine::Identity> RebaseEngine::identity() const {
    const GitRunner::Result result =
        m_runner.runImpl({QStringLiteral("rev-parse"), QStringLiteral("--path-format=absolute"),
                          QStringLiteral("--git-dir"), QStringLiteral("--git-common-dir"),
                          QStringLiteral("--show-toplevel")});
    if (result.exitCode != 0)
        return std::nullopt;
    // rev-parse prints git dir, common dir and top level in that order. A repository with no
    // working tree prints no top level, which leaves two lines and an empty top level.
    const QStringList lines = result.standardOutput.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.size() < 2)
        return std::nullopt;
    return Identity{canonical(lines[0]), lines.size() > 2 ? canonical(lines[2]) : QString(),
                    canonical(lines[1])};
}

bool RebaseEngine::isOwnRebase(const ActiveRebase& active) const {
    const std::optional<RebaseFiles> rebase = readRebaseFiles();
    // An empty mark never matches, so an active rebase without one is never treated as its own.
    return rebase && !active.mark.isEmpty() && rebase->mark == active.mark &&
           rebase->headName == active.headName && attachedBranch().isEmpty();
}

void RebaseEngine::abortQuietly() const {
    // Uncancellable, so the abort is not cut short by a cancel request.
    const GitRunner git = m_runner.uncancellable();
    try {
        const std::optional<RebaseFiles> rebase = readRebaseFiles();
        const bool detached = git.runImpl({QStringLiteral("symbolic-ref"), QStringLiteral("-q"),
                                           QStringLiteral("HEAD")})
                                  .exitCode != 0;
        // Aborts any rebase carrying a mark while HEAD is detached, whichever backup the mark
        // names. Otherwise it does nothing, and launch errors are ignored.
        if (!rebase || !RebaseMark::backupRef(rebase->mark) || !detached)
            return;
        git.runImpl({QStringLiteral("rebase"), QStringLiteral("--abort")});
    } catch (const GitLaunchError&) {
    }
}

std::optional<Commit> RebaseEngine::stoppedCommit() const {
    const std::optional<QString> sha = readStoppedSha();
    if (!sha)
        return std::nullopt;
    const GitRunner::Result result =
        m_runner.runImpl({QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("--no-color"),
                          QStringLiteral("--encoding=UTF-8"), QStringLiteral("--format=%H%x00%s"),
                          *sha, QStringLiteral("--")});
    // The format puts a NUL between hash and subject, so "<hash>\0Fix typo" splits into two
    // fields.
    const QStringList fields = result.standardOutput.trimmed().split(QChar(u'\0'));
    if (result.exitCode != 0 || fields.size() < 2)
        return std::nullopt;
    Commit commit;
    commit.fullHash = fields[0];
    commit.shortHash = fields[0].left(7);
    commit.subject = fields[1];
    return commit;
}
