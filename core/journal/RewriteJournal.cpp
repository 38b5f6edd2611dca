#include "RewriteJournal.h"

#include "EngineError.h"
#include "RebaseEngine.h"

#include <QHash>
#include <QSet>
#include <QTimeZone>

#include <algorithm>

namespace {
const QString notePrefix = QStringLiteral("Tavrick backup of ");

QString output(const GitRunner& git, const QStringList& args) {
    const GitRunner::Result result = git.runImpl(args);
    return result.exitCode == 0 ? result.standardOutput.trimmed() : QString();
}

void runOrThrow(const GitRunner& git, const QStringList& args, const QString& what) {
    const GitRunner::Result result = git.runImpl(args);
    if (result.exitCode != 0)
        throw EngineError::gitFailed(what + QStringLiteral(": ") + result.standardError.trimmed());
}

QString stampOf(const QString& backupRef) {
    return backupRef.mid(QLatin1String(RewriteJournal::backupNamespace).size());
}

QString afterRefOf(const QString& backupRef) {
    return QLatin1String(RewriteJournal::afterNamespace) + stampOf(backupRef);
}

QDateTime whenOf(const QString& backupRef) {
    QDateTime when =
        QDateTime::fromString(stampOf(backupRef).left(15), QStringLiteral("yyyyMMdd-HHmmss"));
    when.setTimeZone(QTimeZone::utc());
    return when;
}

// The suffix a second backup within one second gets ("-2") orders it after the first.
int sequenceOf(const QString& backupRef) {
    const QString rest = stampOf(backupRef).mid(15);
    return rest.startsWith(QLatin1Char('-')) ? rest.mid(1).toInt() : 1;
}

// How many rows must be dragged to get from one order to the other: the rows outside the
// longest run that kept its relative order.
qsizetype movedRows(const QStringList& originalOrder, const QList<PlanItem>& plan) {
    QList<qsizetype> positions;
    for (const PlanItem& item : plan) {
        const qsizetype position = originalOrder.indexOf(item.commit.fullHash);
        if (position >= 0)
            positions.append(position);
    }
    QList<qsizetype> tails; // tails[k]: smallest last position of an increasing run of k + 1
    for (const qsizetype position : positions) {
        const auto slot = std::lower_bound(tails.begin(), tails.end(), position);
        if (slot == tails.end())
            tails.append(position);
        else
            *slot = position;
    }
    return positions.size() - tails.size();
}

// Where the branch is checked out: "" for nowhere, "here" for this worktree, else a path.
QString checkoutOf(const GitRunner& git, const QString& branch) {
    const QString ref = QStringLiteral("refs/heads/") + branch;
    if (output(git, {QStringLiteral("symbolic-ref"), QStringLiteral("-q"),
                     QStringLiteral("HEAD")}) == ref)
        return QStringLiteral("here");
    const QStringList fields = git.runImpl({QStringLiteral("worktree"), QStringLiteral("list"),
                                            QStringLiteral("--porcelain"), QStringLiteral("-z")})
                                   .standardOutput.split(QChar(0));
    QString worktree;
    for (const QString& field : fields) {
        if (field.startsWith(QLatin1String("worktree ")))
            worktree = field.mid(9);
        else if (field == QStringLiteral("branch ") + ref)
            return worktree;
    }
    return {};
}

} // namespace

QString RewriteJournal::createBackup(const GitRunner& git, const QString& commit,
                                     const QString& note) {
    const QString stamp =
        QLatin1String(RewriteJournal::backupNamespace) + RebaseEngine::timestampString();
    for (int attempt = 1;; ++attempt) {
        const QString ref = attempt == 1 ? stamp : stamp + QStringLiteral("-%1").arg(attempt);
        // An empty old value makes git refuse to overwrite a ref that exists.
        const GitRunner::Result result =
            git.runImpl({QStringLiteral("update-ref"), QStringLiteral("--create-reflog"),
                         QStringLiteral("-m"), note, ref, commit, QString()});
        if (result.exitCode == 0)
            return ref;
        const bool taken = git.runImpl({QStringLiteral("show-ref"), QStringLiteral("--verify"),
                                        QStringLiteral("--quiet"), ref})
                               .exitCode == 0;
        if (!taken || attempt >= 100)
            throw EngineError::gitFailed(QStringLiteral("backup ref: ") +
                                         result.standardError.trimmed());
    }
}

QString RewriteJournal::backupNote(const QString& branch, const QString& summary) {
    // A branch name never holds ": ", so the note splits back unambiguously.
    return notePrefix + (branch.isEmpty() ? QStringLiteral("(detached)") : branch) +
           QStringLiteral(": ") + summary;
}

QString RewriteJournal::planSummary(const QStringList& originalOrder, const QList<PlanItem>& plan) {
    int reworded = 0, squashed = 0, fixedUp = 0, dropped = 0, splits = 0, splitInto = 0;
    for (const PlanItem& item : plan) {
        switch (item.verb) {
        case Verb::Reword:
            reworded += item.newMessage ? 1 : 0;
            break;
        case Verb::Squash:
            ++squashed;
            break;
        case Verb::Fixup:
            ++fixedUp;
            break;
        case Verb::Drop:
            ++dropped;
            break;
        case Verb::Edit:
            if (item.editPlan && !item.editPlan->buckets.isEmpty()) {
                ++splits;
                splitInto += static_cast<int>(item.editPlan->buckets.size());
            }
            break;
        case Verb::Pick:
            break;
        }
    }
    QStringList parts;
    if (const qsizetype moved = movedRows(originalOrder, plan))
        parts << QStringLiteral("reordered %1").arg(moved);
    if (reworded)
        parts << QStringLiteral("reworded %1").arg(reworded);
    if (splits)
        parts << QStringLiteral("split %1 into %2").arg(splits).arg(splitInto);
    if (squashed)
        parts << QStringLiteral("squashed %1").arg(squashed);
    if (fixedUp)
        parts << QStringLiteral("fixed up %1").arg(fixedUp);
    if (dropped)
        parts << QStringLiteral("dropped %1").arg(dropped);
    return parts.isEmpty() ? QStringLiteral("no changes") : parts.join(QStringLiteral(", "));
}

QList<JournalEntry> RewriteJournal::entries(const GitRunner& git) {
    QList<JournalEntry> list;
    QHash<QString, QString> afters;
    const QString refs =
        git.runImpl({QStringLiteral("for-each-ref"),
                     QStringLiteral("--format=%(refname)%00%(objectname)"),
                     QLatin1String(backupNamespace), QLatin1String(afterNamespace)})
            .standardOutput;
    for (const QString& line : refs.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString name = line.section(QChar(0), 0, 0);
        const QString commit = line.section(QChar(0), 1, 1);
        if (name.startsWith(QLatin1String(afterNamespace))) {
            afters.insert(name.mid(QLatin1String(afterNamespace).size()), commit);
            continue;
        }
        JournalEntry entry;
        entry.backupRef = name;
        entry.backupCommit = commit;
        entry.when = whenOf(name);
        list.append(entry);
    }
    if (list.isEmpty())
        return list;

    // The first reflog entry of each backup is its creation, with the note. Refs without a
    // reflog (made by hand, or by an older Tavrick) are simply not listed by git here.
    QStringList args{QStringLiteral("log"), QStringLiteral("-g"), QStringLiteral("-z"),
                     QStringLiteral("--format=%gD%x1f%gs")};
    for (const JournalEntry& entry : list)
        args.append(entry.backupRef);
    QHash<QString, QString> notes;
    for (const QString& record :
         git.runImpl(args).standardOutput.split(QChar(0), Qt::SkipEmptyParts)) {
        const QString selector = record.section(QChar(0x1f), 0, 0);
        const QString ref = selector.left(selector.lastIndexOf(QLatin1String("@{")));
        notes.insert(ref, record.section(QChar(0x1f), 1)); // later (older) entries win
    }

    for (JournalEntry& entry : list) {
        entry.afterCommit = afters.value(stampOf(entry.backupRef));
        const QString note = notes.value(entry.backupRef);
        if (!note.startsWith(notePrefix))
            continue;
        const QString rest = note.mid(notePrefix.size());
        const qsizetype colon = rest.indexOf(QLatin1String(": "));
        entry.branch = colon < 0 ? rest : rest.left(colon);
        if (entry.branch == QLatin1String("(detached)"))
            entry.branch.clear();
        entry.summary = colon < 0 ? QString() : rest.mid(colon + 2);
    }
    std::sort(list.begin(), list.end(), [](const JournalEntry& a, const JournalEntry& b) {
        if (a.when != b.when)
            return a.when > b.when;
        return sequenceOf(a.backupRef) > sequenceOf(b.backupRef);
    });
    return list;
}

void RewriteJournal::recordAfter(const GitRunner& git, const QString& backupRef,
                                 const QString& commit) {
    const GitRunner::Result result = startRecordingAfter(git, backupRef, commit).wait();
    if (result.exitCode != 0)
        throw EngineError::gitFailed(QStringLiteral("journal: ") + result.standardError.trimmed());
}

GitRunner::Pending RewriteJournal::startRecordingAfter(const GitRunner& git,
                                                       const QString& backupRef,
                                                       const QString& commit) {
    return git.start({QStringLiteral("update-ref"), afterRefOf(backupRef), commit});
}

std::optional<JournalEntry> RewriteJournal::undoableEntry(const GitRunner& git,
                                                          const QString& branch) {
    if (branch.isEmpty())
        return std::nullopt;
    const QString tip = output(git, {QStringLiteral("rev-parse"), QStringLiteral("--verify"),
                                     QStringLiteral("-q"), QStringLiteral("refs/heads/") + branch});
    for (const JournalEntry& entry : entries(git)) {
        if (entry.branch != branch)
            continue;
        if (!entry.afterCommit.isEmpty() && entry.afterCommit == tip)
            return entry;
        return std::nullopt; // only the last rewrite of the branch can be undone in one step
    }
    return std::nullopt;
}

QString RewriteJournal::restore(const GitRunner& git, const JournalEntry& entry) {
    if (entry.branch.isEmpty())
        throw EngineError::gitFailed(
            QStringLiteral("This backup does not say which branch it was taken from. Restore it "
                           "with git: git branch -f <branch> %1")
                .arg(entry.backupRef));
    if (const std::optional<QString> operation = RebaseEngine(git).operationInProgress())
        throw EngineError::gitFailed(
            QStringLiteral("Another git operation is in progress in this repository (%1). "
                           "Finish or abort it with git first.")
                .arg(*operation));
    const QString branchRef = QStringLiteral("refs/heads/") + entry.branch;
    const QString current = output(git, {QStringLiteral("rev-parse"), QStringLiteral("--verify"),
                                         QStringLiteral("-q"), branchRef});
    if (current.isEmpty())
        throw EngineError::gitFailed(
            QStringLiteral("The branch %1 no longer exists.").arg(entry.branch));
    if (current == entry.backupCommit)
        throw EngineError::gitFailed(
            QStringLiteral("The branch %1 is already at this backup.").arg(entry.branch));

    const QString checkout = checkoutOf(git, entry.branch);
    const bool here = checkout == QLatin1String("here");
    if (!here && !checkout.isEmpty())
        throw EngineError::gitFailed(
            QStringLiteral("The branch %1 is checked out in another worktree (%2). Restore it "
                           "there.")
                .arg(entry.branch, checkout));
    if (here) {
        const GitRunner::Result status = git.runImpl(
            {QStringLiteral("status"), QStringLiteral("--porcelain=v1"), QStringLiteral("-z"),
             QStringLiteral("--untracked-files=no"), QStringLiteral("--ignore-submodules=none")});
        if (status.exitCode != 0 || !status.standardOutput.isEmpty())
            throw EngineError::gitFailed(
                QStringLiteral("The working tree has uncommitted changes. Commit or stash them "
                               "first; restoring would overwrite them."));
    }

    const QString saved = createBackup(
        git, current,
        backupNote(entry.branch, QStringLiteral("restored %1").arg(stampOf(entry.backupRef))));
    // By name and with the value just checked: a branch someone moved meanwhile stays put.
    runOrThrow(git,
               {QStringLiteral("update-ref"), QStringLiteral("-m"),
                QStringLiteral("Tavrick: restore ") + entry.backupRef, branchRef,
                entry.backupCommit, current},
               QStringLiteral("restore"));
    if (here) {
        // A two-tree read refuses to overwrite untracked files instead of clobbering them.
        const GitRunner::Result checkedOut =
            git.runImpl({QStringLiteral("read-tree"), QStringLiteral("-m"), QStringLiteral("-u"),
                         current, entry.backupCommit});
        if (checkedOut.exitCode != 0) {
            git.runImpl({QStringLiteral("update-ref"), branchRef, current, entry.backupCommit});
            git.runImpl({QStringLiteral("update-ref"), QStringLiteral("-d"), saved, current});
            throw EngineError::gitFailed(QStringLiteral("restore: ") +
                                         checkedOut.standardError.trimmed());
        }
    }
    recordAfter(git, saved, entry.backupCommit);
    return saved;
}

void RewriteJournal::remove(const GitRunner& git, const JournalEntry& entry) {
    runOrThrow(
        git,
        {QStringLiteral("update-ref"), QStringLiteral("-d"), entry.backupRef, entry.backupCommit},
        QStringLiteral("delete backup"));
    if (!entry.afterCommit.isEmpty())
        git.runImpl({QStringLiteral("update-ref"), QStringLiteral("-d"),
                     afterRefOf(entry.backupRef), entry.afterCommit});
}

int RewriteJournal::prune(const GitRunner& git, int days, const QDateTime& now) {
    if (days <= 0)
        return 0;
    const QDateTime cutoff = now.addDays(-days);
    QSet<QString> branchesSeen;
    int removed = 0;
    for (const JournalEntry& entry : entries(git)) { // newest first
        const bool newestOfBranch = !branchesSeen.contains(entry.branch);
        branchesSeen.insert(entry.branch);
        if (newestOfBranch || !entry.when.isValid() || entry.when >= cutoff)
            continue;
        remove(git, entry);
        ++removed;
    }
    return removed;
}
