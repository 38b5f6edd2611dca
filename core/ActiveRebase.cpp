/*
 * Removes a rebase's temporary files and turns one git step's result into a log entry.
 */
#include "ActiveRebase.h"

#include <QDir>
#include <QFile>

void ActiveRebase::cleanup() const {
    // Removing a missing file only fails quietly, so a second cleanup does no harm.
    QFile::remove(todoFile);
    if (rewordDir)
        QDir(*rewordDir).removeRecursively();
    if (rewordHelper)
        QFile::remove(*rewordHelper);
}

QString format(const GitRunner::Result& result, const QString& label) {
    QString entry = label + QStringLiteral(" → exit ") + QString::number(result.exitCode);
    // Output comes before error. A stream that is empty after trimming adds nothing, so a silent
    // step gives just the label line.
    for (const QString& stream : {result.standardOutput, result.standardError}) {
        const QString trimmed = stream.trimmed();
        if (!trimmed.isEmpty())
            entry += QLatin1Char('\n') + trimmed;
    }
    return entry + QLatin1Char('\n');
}
