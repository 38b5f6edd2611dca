#include "RebaseMark.h"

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
    if (lines.size() < 2 || !lines[0].startsWith(backupKey) || !lines[1].startsWith(runKey))
        return std::nullopt;
    const QString ref = QString::fromUtf8(lines[0].mid(backupKey.size()));
    if (!ref.startsWith(QLatin1String("refs/")))
        return std::nullopt;
    return ref;
}

QString RebaseMark::sequenceEditor() {
    // git appends the todo's path and hands the line to the shell; the path becomes $1 of the
    // inner shell. The mark goes first: a todo in place always has its mark beside it.
    return QStringLiteral("/bin/sh -c 'printf %s \"$TAVRICK_MARK\" >\"${1%/*}/") +
           RebaseMark::fileName() +
           QStringLiteral("\" && exec /bin/cp \"$TAVRICK_TODO\" \"$1\"' tavrick-sequence-editor");
}
