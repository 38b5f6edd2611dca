/*
 * Holds a rebase this app started that git stopped on a conflict, and drives it on from the UI
 * thread. Continue, skip and abort go to the host's runRewrite. Conflict reads and marks go
 * through m_conflictRequest. The worker closures for both capture copies of the rows, the hash and
 * the shared ActiveRebase rather than this object. Before acting, each worker step that continues,
 * skips or reads checks isOwnRebase, and when the repository has moved on it reports staleStopText
 * instead. A closing tab can park its ActiveRebase by git directory in a process-wide table, and
 * resume adopts it when a load finds the same backup ref.
 */
#include "RebaseStop.h"

#include "CommitDiffText.h"
#include "Counted.h"
#include "GitText.h"
#include "RebaseEngine.h"

#include <QHash>
#include <QVariantMap>

namespace {
// What a stop that is no longer ours turned into, for the status line.
QString staleStopText(const RebaseEngine& engine, const ActiveRebase& active) {
    // The first sentence depends on whether git still reports a rebase in progress: either someone
    // else's rebase replaced this one, or it has ended. Both texts name the backup ref.
    const QString state =
        engine.isRebaseInProgress()
            ? QStringLiteral("A rebase Tavrick did not start is in progress now")
            : QStringLiteral("The rebase was finished or aborted outside Tavrick");
    return state + QStringLiteral(". Tavrick changed nothing; the state before Apply is kept at ") +
           active.backupRef + QLatin1Char('.');
}

// Rebases stopped in tabs that were closed, by git directory: reopening the repository in this
// run picks up the whole stop, reword messages included.
QHash<QString, std::shared_ptr<ActiveRebase>>& parkedStops() {
    // A function-local static, so there is one table for the whole process, shared by every
    // session and built on first use. Its entries hold shared ownership, so a parked ActiveRebase
    // outlives the tab that parked it.
    static QHash<QString, std::shared_ptr<ActiveRebase>> parked;
    return parked;
}

// The stop a load found, whole if a closed tab of this run parked it (reword messages too).
std::shared_ptr<ActiveRebase> adoptStop(const std::shared_ptr<ActiveRebase>& found,
                                        const QString& gitDir) {
    // take removes the entry whatever follows, so a parked stop is adopted or cleaned up at most
    // once. Example: found and parked both with ref X returns the parked object; parked with ref Y
    // is cleaned up and the found one is returned. With nothing found, a parked stop is cleaned up
    // and null is returned.
    const std::shared_ptr<ActiveRebase> parked = parkedStops().take(gitDir);
    if (found && parked && parked->backupRef == found->backupRef)
        return parked;
    if (parked)
        parked->cleanup(); // that stop has ended meanwhile
    return found;
}
} // namespace

RebaseStop::RebaseStop(Host& host, QObject* parent)
    : QObject(parent)
    , m_host(host)
    , m_remainingTodo(this) {}

RebaseStop::~RebaseStop() {
    // Not parked: nothing in this process will pick the stop up again, so its files go. The
    // stop itself stays in the repository.
    if (m_active)
        m_active->cleanup();
}

// Also false with no repository open or no stop held.
bool RebaseStop::canAct() const {
    // Refused while another step runs: two threads must never drive one rebase.
    return !m_host.repoPath().isEmpty() && m_active && !m_host.isApplying();
}

void RebaseStop::continueAfterConflict() {
    continueOrSkip(false);
}

void RebaseStop::skipConflictedCommit() {
    continueOrSkip(true);
}

void RebaseStop::continueOrSkip(bool skip) {
    if (!canAct())
        return;
    // The rows and the shared rebase are copied out on the UI thread before the hand-off. The
    // worker reads only these copies and what RewriteStart brings.
    const QList<PlanItem> remaining = m_remainingTodo.items();
    const std::shared_ptr<ActiveRebase> active = m_active;
    // Empty when git named no stopped commit. A skip then adds nothing to active->skipped.
    const QString stoppedHash = m_stoppedCommit ? m_stoppedCommit->fullHash : QString();
    m_host.runRewrite(
        [remaining, active, skip, stoppedHash](const RewriteStart& start) {
            RewriteResult result;
            const RebaseEngine engine{GitRunner(start.reread.repoPath, start.cancel)};
            try {
                if (!engine.isOwnRebase(*active)) {
                    // Ended or replaced outside Tavrick: nothing of it is ours to drive on.
                    RebaseOutcome stale;
                    stale.kind = RebaseOutcome::Kind::Failed;
                    stale.log = active->log;
                    stale.backupRef = active->backupRef;
                    stale.headName = active->headName;
                    result.outcome = stale;
                    result.staleStop = staleStopText(engine, *active);
                    // The outcome is Failed but carries the old log, backup ref and head name, so
                    // the result still names where the earlier state is kept.
                    active->cleanup();
                    // The history is read again, so the view shows what the repository holds now.
                    Rewrite::reread(start.reread, result);
                    return result;
                }
                engine.writeRemainingTodo(remaining);
                // The check of the finished history must not expect the skipped commit.
                if (skip && !stoppedHash.isEmpty())
                    active->skipped.append(stoppedHash);
                const QString label =
                    skip ? QStringLiteral("rebase --skip") : QStringLiteral("rebase --continue");
                // The step runs with the rebase's own environment. Its result is not checked here:
                // it goes into the log, and settle gets whatever driveLoop makes of the state git
                // is left in.
                const GitRunner::Result step = engine.runner().runImpl(
                    {QStringLiteral("rebase"),
                     skip ? QStringLiteral("--skip") : QStringLiteral("--continue")},
                    active->env);
                active->log += format(step, label);
                Rewrite::settle(engine, start.reread, engine.driveLoop(start.plan, active), result);
            } catch (const TavrickError& error) {
                result.error = Rewrite::failureText(error);
                result.keepsStop = true;
            }
            return result;
        },
        skip ? QStringLiteral("Skip failed: ") : QStringLiteral("Continue failed: "));
}

void RebaseStop::abortConflictedRebase() {
    if (!canAct())
        return;
    const std::shared_ptr<ActiveRebase> active = m_active;
    m_host.runRewrite(
        [active](const RewriteStart& start) {
            RewriteResult result;
            const RebaseEngine engine{GitRunner(start.reread.repoPath)};
            // Unlike continue and skip, there is no ownership check here. The abort's outcome
            // reaches settle wrapped in a RebaseRun whose second member is null, and restore is
            // passed on in the result.
            RebaseEngine::Aborted aborted = engine.abortConflict(*active);
            result.aborted = true;
            result.restore = aborted.restore;
            Rewrite::settle(engine, start.reread, RebaseRun{aborted.outcome, nullptr}, result);
            return result;
        },
        QString());
}

void RebaseStop::refreshConflictedFiles() {
    // An empty function makes readConflicts skip the marking step and only read the list.
    if (canAct())
        readConflicts({});
}

void RebaseStop::markResolved(const QString& path, const QString& how) {
    if (!canAct())
        return;
    // Any word other than "keep" or "delete" counts as AsEdited, so "edited" and an unknown value
    // behave alike.
    const Resolution resolution = how == QLatin1String("keep")     ? Resolution::Keep
                                  : how == QLatin1String("delete") ? Resolution::Delete
                                                                   : Resolution::AsEdited;
    readConflicts([path, resolution](const RebaseEngine& engine) {
        // markResolved gives a reason only on refusal. A success becomes an empty string, which
        // readConflicts drops before joining.
        return QStringList{engine.markResolved(path, resolution).value_or(QString())};
    });
}

void RebaseStop::markAllResolved() {
    if (!canAct())
        return;
    // Works on the list as last read on the UI thread. Deletion conflicts are never marked here;
    // each adds a refusal sentence instead. Example: two clean content files and one deletion
    // leave one sentence.
    const QList<ConflictedFile> conflicts = m_conflicts;
    readConflicts([conflicts](const RebaseEngine& engine) {
        QStringList refused;
        for (const ConflictedFile& file : conflicts) {
            if (file.isDeletion())
                refused.append(file.path + QStringLiteral(" needs Keep or Delete."));
            else if (const std::optional<QString> reason =
                         engine.markResolved(file.path, Resolution::AsEdited))
                refused.append(*reason);
        }
        return refused;
    });
}

void RebaseStop::readConflicts(const std::function<QStringList(const RebaseEngine&)>& mark) {
    const QString repoPath = m_host.repoPath();
    const std::shared_ptr<ActiveRebase> active = m_active;
    // Set before submitting. It is cleared at the top of the reply, or by dropReads when the
    // request is dropped.
    setIsRefreshingConflicts(true);
    m_conflictRequest.submit(
        [repoPath, active, mark] {
            ConflictRefresh refresh;
            const RebaseEngine engine{GitRunner(repoPath)};
            try {
                // Checked before mark runs, so no file is marked in a stop that has ended or been
                // replaced.
                if (!engine.isOwnRebase(*active)) {
                    refresh.stale = staleStopText(engine, *active);
                    return refresh;
                }
                if (mark) {
                    QStringList refused = mark(engine);
                    // Empty entries are successes. The rest join into one line, e.g. {"", "a has
                    // markers."} becomes "a has markers.".
                    refused.removeAll(QString());
                    refresh.refused = refused.join(QLatin1Char(' '));
                }
                // Read after marking, so the list already reflects the marks just made.
                refresh.conflicts = engine.conflictedFiles();
            } catch (const GitLaunchError& error) {
                // A git launch failure becomes the error text, and the refresh then carries no
                // conflicts.
                refresh.error = error.description();
            }
            return refresh;
        },
        [this, active](const ConflictRefresh& refresh) {
            setIsRefreshingConflicts(false);
            // A rewrite that ended meanwhile knows better what is left.
            if (m_active == active && !m_host.isApplying()) {
                if (!refresh.stale.isEmpty()) {
                    // For a stale stop, the rebase's files go, the sheet empties, and the host
                    // reads the history again and shows the text.
                    active->cleanup();
                    clear();
                    m_host.rereadAfterStop(refresh.stale);
                } else if (!refresh.error.isEmpty()) {
                    setResolveError(refresh.error);
                } else {
                    setConflicts(refresh.conflicts);
                    // A refusal replaces the earlier text. When every mark worked, the empty
                    // result clears it.
                    setResolveError(refresh.refused);
                }
            }
            // Emitted after every reply, whether it was applied or not, so a waiting view always
            // hears back.
            emit conflictedFilesRefreshed();
        });
}

void RebaseStop::resolveWithContent(const QString& path, const QByteArray& content) {
    if (!canAct())
        return;
    readConflicts([path, content](const RebaseEngine& engine) {
        // Same path as markResolved: ConflictWriter's optional reason becomes a refusal line.
        return QStringList{
            ConflictWriter::resolveWithContent(engine, path, content).value_or(QString())};
    });
}

void RebaseStop::resolveWithSide(const QString& path, ConflictWriter::Side side) {
    if (!canAct())
        return;
    readConflicts([path, side](const RebaseEngine& engine) {
        return QStringList{ConflictWriter::resolveWithSide(engine, path, side).value_or(QString())};
    });
}

void RebaseStop::loadStoppedDiff() {
    // This needs only a repository and a stopped commit, not canAct, so the diff can be read while
    // a rewrite runs.
    if (m_host.repoPath().isEmpty() || !m_stoppedCommit)
        return;
    // Kept until clear, so takeDetails loads the diff of each later stopped commit without being
    // asked again.
    m_diffWanted = true;
    const QString repoPath = m_host.repoPath();
    const QString hash = m_stoppedCommit->fullHash;
    setIsLoadingDiff(true);
    m_diffRequest.submit([repoPath, hash] { return commitDiffText(repoPath, hash); },
                         [this](const QString& text) {
                             setIsLoadingDiff(false);
                             setStoppedDiff(text);
                         });
}

void RebaseStop::setStoppedDiff(const QString& diff) {
    if (diff == m_stoppedDiff)
        return;
    m_stoppedDiff = diff;
    emit stoppedDiffChanged();
}

void RebaseStop::setIsLoadingDiff(bool loading) {
    if (loading == m_isLoadingDiff)
        return;
    m_isLoadingDiff = loading;
    emit isLoadingDiffChanged();
}

QVariantList RebaseStop::conflicts() const {
    QVariantList list;
    for (const ConflictedFile& file : m_conflicts) {
        QString note;
        // Only the two deletion kinds get a note; any other kind shows an empty one.
        if (file.kind == ConflictedFile::Kind::DeletedByCommit)
            note = QStringLiteral("deleted by the commit being applied");
        else if (file.kind == ConflictedFile::Kind::DeletedInNewBase)
            note = QStringLiteral("deleted earlier in the new history");
        list.append(QVariantMap{{QStringLiteral("path"), file.path},
                                {QStringLiteral("displayPath"), GitText::forDisplay(file.path)},
                                {QStringLiteral("deletion"), file.isDeletion()},
                                {QStringLiteral("note"), note}});
    }
    return list;
}

QString RebaseStop::stoppedCommitText() const {
    // The short hash and the subject joined by one space.
    return m_stoppedCommit
               ? m_stoppedCommit->shortHash + QLatin1Char(' ') + m_stoppedCommit->subject
               : QString();
}

void RebaseStop::take(const StopDetails& stop) {
    takeDetails(stop, false);
}

bool RebaseStop::resume(const StopDetails& found, const QString& gitDir) {
    const std::shared_ptr<ActiveRebase> active = adoptStop(found.active, gitDir);
    // Nothing is changed before this point, so with neither a found stop nor a matching parked one
    // the sheet stays as it was.
    if (!active)
        return false;
    StopDetails resumed = found;
    // The rest of the details come from the load; only the ActiveRebase may be swapped for the
    // parked one.
    resumed.active = active;
    takeDetails(resumed, true);
    return true;
}

void RebaseStop::park(const QString& gitDir) {
    if (!m_active)
        return;
    parkedStops().insert(gitDir, m_active);
    // Cleared without cleanup, so the destructor later finds no stop, and the files stay for the
    // session that resumes it.
    clear();
}

void RebaseStop::takeDetails(const StopDetails& stop, bool resumed) {
    // m_resumed is set first and setActive second because setConflicts ends in refreshMessage.
    // That call reads both and returns early with no active stop.
    m_resumed = resumed;
    setActive(stop.active);
    m_remainingTodo.setItems(stop.remaining);
    if (m_stoppedCommit != stop.stoppedCommit) {
        m_stoppedCommit = stop.stoppedCommit;
        emit stoppedCommitChanged();
    }
    // A diff shown was of the commit before: the box shows the new one, never a blank.
    m_diffRequest.drop();
    setIsLoadingDiff(false);
    setStoppedDiff({});
    if (m_diffWanted)
        loadStoppedDiff();
    setResolveError({});
    setConflicts(stop.conflicts);
    refreshMessage();
}

void RebaseStop::clear() {
    // Clearing the stop first makes the refreshMessage inside setConflicts return without showing
    // a message. The ActiveRebase is not cleaned up here, which park relies on.
    setActive(nullptr);
    setConflicts({});
    setResolveError({});
    m_resumed = false;
    m_diffWanted = false;
    // m_diffWanted is reset too, so a later stop does not load a diff unasked.
    m_diffRequest.drop();
    setIsLoadingDiff(false);
    setStoppedDiff({});
    if (m_stoppedCommit) {
        m_stoppedCommit.reset();
        emit stoppedCommitChanged();
    }
}

void RebaseStop::dropReads() {
    // Only conflict reads are dropped; a diff read is left to finish.
    m_conflictRequest.drop();
    setIsRefreshingConflicts(false);
}

void RebaseStop::refreshMessage() {
    if (!m_active)
        return;
    const qsizetype files = m_conflicts.size();
    // Zero files gives the ready line; otherwise the line counts the files through counted.
    QString message = files > 0 ? QStringLiteral("Conflict in ") +
                                      counted(files, QStringLiteral("file")) +
                                      QStringLiteral(" — resolve and continue.")
                                : QStringLiteral("All conflicts resolved — ready to continue.");
    // A resumed stop gets a leading sentence, and the rebase's resumeNote is appended when it has
    // one.
    if (m_resumed) {
        message = QStringLiteral("Resumed the rebase Tavrick stopped earlier. ") + message;
        if (!m_active->resumeNote.isEmpty())
            message += QLatin1Char(' ') + m_active->resumeNote;
    }
    m_host.showStopMessage(message);
}

void RebaseStop::setActive(const std::shared_ptr<ActiveRebase>& active) {
    if (m_active == active)
        return;
    // The signal fires only when the state moves between no stop and some stop, not when one stop
    // replaces another.
    const bool wasStopped = isStopped();
    m_active = active;
    if (wasStopped != isStopped())
        emit isStoppedChanged();
}

void RebaseStop::setConflicts(const QList<ConflictedFile>& conflicts) {
    // m_conflicts is always replaced, but conflictedFilesChanged fires only when the path list
    // differs. The message is refreshed on every call.
    m_conflicts = conflicts;
    QStringList paths;
    for (const ConflictedFile& file : conflicts)
        paths.append(file.path);
    if (m_conflictedFiles != paths) {
        m_conflictedFiles = paths;
        emit conflictedFilesChanged();
    }
    refreshMessage();
}

void RebaseStop::setIsRefreshingConflicts(bool refreshing) {
    if (m_isRefreshingConflicts == refreshing)
        return;
    m_isRefreshingConflicts = refreshing;
    emit isRefreshingConflictsChanged();
}

void RebaseStop::setResolveError(const QString& error) {
    if (m_resolveError == error)
        return;
    m_resolveError = error;
    emit resolveErrorChanged();
}
