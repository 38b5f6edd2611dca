/*
 * Builds and reads the mark that ties a rebase to one run, and the shell command git runs as its
 * sequence editor. A mark is two lines: the backup ref after "backup ", then a random id after
 * "run ". backupRef() accepts only that shape, with a ref under refs/.
 */
#include "RebaseMark.h"

#include "ShellQuote.h"

#include <QList>
#include <QUuid>

namespace {
const QByteArray backupKey = "backup ";
const QByteArray runKey = "run ";
} // namespace

QByteArray RebaseMark::make(const QString& backupRef) {
    return backupKey + backupRef.toUtf8() + '\n' + runKey +
           QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + '\n';
}

std::optional<QString> RebaseMark::backupRef(const QByteArray& mark) {
    const QList<QByteArray> lines = mark.split('\n');
    // Only the first two lines are checked, so the trailing newline's empty piece and anything
    // after it are ignored.
    if (lines.size() < 2 || !lines[0].startsWith(backupKey) || !lines[1].startsWith(runKey))
        return std::nullopt;
    const QString ref = QString::fromUtf8(lines[0].mid(backupKey.size()));
    if (!ref.startsWith(QLatin1String("refs/")))
        return std::nullopt;
    return ref;
}

QString RebaseMark::sequenceEditor(const QString& program, const QString& todoFile,
                                   const QString& markFile) {
    // The file name git gives its editor lands after these, as the last argument.
    return shellQuoted(program) + QStringLiteral(" --todo ") + shellQuoted(todoFile) +
           QLatin1Char(' ') + shellQuoted(markFile);
}
