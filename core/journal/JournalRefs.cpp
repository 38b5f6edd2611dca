/*
 * Maps between a backup ref, its stamp, its companion ref and branch short names, and reads
 * current ref values in a single for-each-ref run.
 */
#include "JournalRefs.h"

#include "RewriteJournal.h"

QString JournalRefs::stampOf(const QString& backupRef) {
    // Drops the backup namespace prefix without checking that the ref starts with it.
    return backupRef.mid(QLatin1String(RewriteJournal::backupNamespace).size());
}

QString JournalRefs::afterRefOf(const QString& backupRef) {
    return QLatin1String(RewriteJournal::afterNamespace) + stampOf(backupRef);
}

// A failed run yields empty output, so the answer is simply empty.
QHash<QString, QString> JournalRefs::refValues(const GitRunner& git, const QStringList& refs) {
    const QString output =
        git.runImpl(QStringList{QStringLiteral("for-each-ref"),
                                QStringLiteral("--format=%(refname)%00%(objectname)")} +
                    refs)
            .standardOutput;
    QHash<QString, QString> values;
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString name = line.section(QChar(0), 0, 0);
        // Example: asking for refs/heads/a also lists refs/heads/a/b; only exact names are kept.
        if (refs.contains(name)) // a name also matches the refs below it
            values.insert(name, line.section(QChar(0), 1, 1));
    }
    return values;
}

QString JournalRefs::branchOf(const QString& ref) {
    // Drops the length of "refs/heads/" without checking the prefix.
    return ref.mid(QStringLiteral("refs/heads/").size());
}
