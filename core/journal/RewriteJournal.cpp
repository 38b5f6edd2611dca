#include "RewriteJournal.h"

#include "EngineError.h"
#include "GitText.h"
#include "JournalRefs.h"
#include "RebaseEngine.h"

#include <QHash>
#include <QSet>
#include <QTimeZone>

#include <algorithm>

using namespace JournalRefs;

namespace {
const QString notePrefix = QStringLiteral("Tavrick backup of ");

void runOrThrow(const GitRunner& git, const QStringList& args, const QString& what) {
    const GitRunner::Result result = git.runImpl(args);
    if (result.exitCode != 0)
        throw EngineError::gitFailed(what + QStringLiteral(": ") + result.standardError.trimmed());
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

// A backup's reflog message, as backupNote writes it: the branch ("" when detached) and the
// summary. None for a message Tavrick did not write.
std::optional<std::pair<QString, QString>> parseNote(const QString& note) {
    if (!note.startsWith(notePrefix))
        return std::nullopt;
    const QString rest = note.mid(notePrefix.size());
    const qsizetype colon = rest.indexOf(QLatin1String(": "));
    QString branch = colon < 0 ? rest : rest.left(colon);
    if (branch == QLatin1String("(detached)"))
        branch.clear();
    return std::pair(branch, colon < 0 ? QString() : rest.mid(colon + 2));
}

// The notes of backups written before journal records existed, by backup ref. The first
// reflog entry of each is its creation, with the note; refs without a reflog are not listed.
QHash<QString, QString> notesOf(const GitRunner& git, const QStringList& backupRefs) {
    const auto read = [&git](const QStringList& refs) -> std::optional<QHash<QString, QString>> {
        QStringList args{QStringLiteral("log"), QStringLiteral("-g"), QStringLiteral("-z"),
                         QStringLiteral("--format=%gD%x1f%gs")};
        const GitRunner::Result result = git.runImpl(args + refs);
        if (result.exitCode != 0)
            return std::nullopt;
        QHash<QString, QString> notes;
        for (const QString& record : result.standardOutput.split(QChar(0), Qt::SkipEmptyParts)) {
            const QString selector = record.section(QChar(0x1f), 0, 0);
            const QString ref = selector.left(selector.lastIndexOf(QLatin1String("@{")));
            notes.insert(ref, record.section(QChar(0x1f), 1)); // later (older) entries win
        }
        return notes;
    };
    if (backupRefs.isEmpty())
        return {};
    if (const std::optional<QHash<QString, QString>> all = read(backupRefs))
        return *all;
    // One reflog git cannot walk fails the whole read; one by one, only its note is missing.
    QHash<QString, QString> notes;
    for (const QString& ref : backupRefs)
        if (const std::optional<QHash<QString, QString>> one = read({ref}))
            notes.insert(*one);
    return notes;
}

struct GitObject {
    QByteArray type; // empty when the object is missing
    QByteArray content;
};

// The objects by hash, from one cat-file; a missing one is simply not in the answer.
QHash<QString, GitObject> objectsOf(const GitRunner& git, const QStringList& hashes) {
    const QByteArray output = git.runRaw({QStringLiteral("cat-file"), QStringLiteral("--batch")},
                                         {}, hashes.join(QLatin1Char('\n')).toLatin1() + '\n')
                                  .standardOutput;
    QHash<QString, GitObject> objects;
    qsizetype at = 0;
    while (at < output.size()) {
        const qsizetype end = output.indexOf('\n', at);
        if (end < 0)
            break;
        const QList<QByteArray> header = output.mid(at, end - at).split(' ');
        at = end + 1;
        if (header.size() != 3) // "<hash> missing"
            continue;
        const qsizetype size = header[2].toLongLong();
        objects.insert(QString::fromLatin1(header[0]), {header[1], output.mid(at, size)});
        at += size + 1;
    }
    return objects;
}

QString messageOf(const GitObject& commit) {
    const qsizetype body = commit.content.indexOf("\n\n");
    return body < 0 ? QString() : GitText::decode(commit.content.mid(body + 2));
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
    // git trims a reflog message's trailing space, so an empty summary takes no separator.
    const QString who = branch.isEmpty() ? QStringLiteral("(detached)") : branch;
    return summary.isEmpty() ? notePrefix + who : notePrefix + who + QStringLiteral(": ") + summary;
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
    QHash<QString, QString> companions; // by time stamp
    QHash<QString, QString> tips;       // by branch
    const QString refs = git.runImpl({QStringLiteral("for-each-ref"),
                                      QStringLiteral("--format=%(refname)%00%(objectname)"),
                                      QLatin1String(backupNamespace), QLatin1String(afterNamespace),
                                      QStringLiteral("refs/heads/")})
                             .standardOutput;
    for (const QString& line : refs.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString name = line.section(QChar(0), 0, 0);
        const QString object = line.section(QChar(0), 1, 1);
        if (name.startsWith(QLatin1String(afterNamespace))) {
            companions.insert(name.mid(QLatin1String(afterNamespace).size()), object);
        } else if (name.startsWith(QLatin1String("refs/heads/"))) {
            tips.insert(branchOf(name), object);
        } else {
            JournalEntry entry;
            entry.backupRef = name;
            entry.backupCommit = object;
            entry.when = whenOf(name);
            list.append(entry);
        }
    }
    if (list.isEmpty())
        return list;

    QStringList wanted;
    for (JournalEntry& entry : list) {
        // refs/tavrick-journal/ sorts after refs/tavrick-backup/: companions are all known now.
        entry.record = companions.value(stampOf(entry.backupRef));
        wanted << entry.backupCommit;
        if (!entry.record.isEmpty())
            wanted << entry.record;
    }
    const QHash<QString, GitObject> objects = objectsOf(git, wanted);
    QStringList withoutRecord;
    for (JournalEntry& entry : list) {
        if (objects.value(entry.backupCommit).type != "commit")
            entry.problem = QStringLiteral("The backup names a commit that is not in the "
                                           "repository (%1), so it cannot be restored.")
                                .arg(entry.backupCommit.left(7));
        const GitObject companion = objects.value(entry.record);
        const std::optional<JournalRecord> record =
            companion.type == "commit" ? JournalRecord::parse(messageOf(companion)) : std::nullopt;
        if (record) {
            entry.branch = record->branch.value_or(QString());
            entry.summary = record->summary;
            entry.afterCommit = record->after;
            entry.movedRefs = record->moved;
        } else {
            // An older companion points straight at the after-commit.
            if (companion.type == "commit")
                entry.afterCommit = entry.record;
            if (entry.problem.isEmpty())
                withoutRecord << entry.backupRef;
        }
    }
    const QHash<QString, QString> notes = notesOf(git, withoutRecord);
    for (JournalEntry& entry : list) {
        if (const auto note = parseNote(notes.value(entry.backupRef))) {
            entry.branch = note->first;
            entry.summary = note->second;
        }
        entry.branchTip = entry.branch.isEmpty() ? QString() : tips.value(entry.branch);
    }
    std::sort(list.begin(), list.end(), [](const JournalEntry& a, const JournalEntry& b) {
        if (a.when != b.when)
            return a.when > b.when;
        return sequenceOf(a.backupRef) > sequenceOf(b.backupRef);
    });
    return list;
}

void RewriteJournal::recordAfter(const GitRunner& git, const QString& backupRef,
                                 const QString& commit, const QMap<QString, QString>& moving) {
    GitRunner::Pending noteRead =
        git.start({QStringLiteral("log"), QStringLiteral("-g"), QStringLiteral("-z"),
                   QStringLiteral("--format=%gs"), backupRef});
    const QHash<QString, QString> values = refValues(git, QStringList{backupRef} + moving.keys());
    const QString before = values.value(backupRef);
    if (before.isEmpty())
        throw EngineError::gitFailed(
            QStringLiteral("journal: the backup %1 is gone").arg(backupRef));

    JournalRecord record;
    record.after = commit;
    // The backup never moves, so its reflog has one entry: its creation, with the note.
    if (const auto note = parseNote(
            noteRead.wait().standardOutput.split(QChar(0), Qt::SkipEmptyParts).value(0))) {
        record.branch = note->first;
        record.summary = note->second;
    }
    for (auto it = moving.cbegin(); it != moving.cend(); ++it) {
        // git leaves a branch whose commit was kept as it was where it is.
        const QString now = values.value(it.key());
        if (!now.isEmpty() && now != it.value())
            record.moved.append({it.key(), it.value(), now});
    }
    writeRecord(git, backupRef, before, record);
}

void RewriteJournal::writeRecord(const GitRunner& git, const QString& backupRef,
                                 const QString& before, const JournalRecord& record) {
    runOrThrow(git,
               {QStringLiteral("update-ref"), afterRefOf(backupRef), record.write(git, before)},
               QStringLiteral("journal"));
}

std::optional<JournalEntry> RewriteJournal::undoableEntry(const QList<JournalEntry>& entries,
                                                          const QString& branch) {
    if (branch.isEmpty())
        return std::nullopt;
    for (const JournalEntry& entry : entries) {
        if (entry.branch != branch)
            continue;
        if (entry.problem.isEmpty() && !entry.afterCommit.isEmpty() &&
            entry.afterCommit == entry.branchTip)
            return entry;
        return std::nullopt; // only the last rewrite of the branch can be undone in one step
    }
    return std::nullopt;
}

void RewriteJournal::remove(const GitRunner& git, const JournalEntry& entry) {
    runOrThrow(
        git,
        {QStringLiteral("update-ref"), QStringLiteral("-d"), entry.backupRef, entry.backupCommit},
        QStringLiteral("delete backup"));
    if (!entry.record.isEmpty())
        git.runImpl({QStringLiteral("update-ref"), QStringLiteral("-d"),
                     afterRefOf(entry.backupRef), entry.record});
}

int RewriteJournal::prune(const GitRunner& git, int days, const QDateTime& now) {
    if (days <= 0)
        return 0;
    const QDateTime cutoff = now.addDays(-days);
    QSet<QString> branchesSeen;
    int removed = 0;
    for (const JournalEntry& entry : entries(git)) { // newest first
        // Without its branch an entry may be the only way back for some branch; a broken one is
        // no branch's way back, so it does not stand in for the older ones either.
        if (entry.branch.isEmpty() || !entry.problem.isEmpty())
            continue;
        const bool newestOfBranch = !branchesSeen.contains(entry.branch);
        branchesSeen.insert(entry.branch);
        if (newestOfBranch || !entry.when.isValid() || entry.when >= cutoff)
            continue;
        remove(git, entry);
        ++removed;
    }
    return removed;
}
