#include "ActiveRebase.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

void ActiveRebase::cleanup() const {
    if (!folder.isEmpty())
        QDir(folder).removeRecursively();
    if (!todoFile.isEmpty()) // a resumed run has none
        QFile::remove(todoFile);
}

namespace {
// git draws progress for a terminal even into a pipe: "Rebasing (2/5)\r" overwritten by the
// next line, and an escape sequence that clears it. Keep what a terminal would end up showing.
QString asTerminalShowsIt(const QString& output) {
    static const QRegularExpression escapeSequence(QStringLiteral("\x1b\\[[0-9;?]*[A-Za-z]"));
    QStringList lines = QString(output).remove(escapeSequence).split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        line = line.section(QLatin1Char('\r'), -1);
    }
    return lines.join(QLatin1Char('\n'));
}
} // namespace

QString format(const GitRunner::Result& result, const QString& label) {
    QString entry = label + QStringLiteral(" → exit ") + QString::number(result.exitCode);
    for (const QString& stream : {result.standardOutput, result.standardError}) {
        const QString trimmed = asTerminalShowsIt(stream).trimmed();
        if (!trimmed.isEmpty())
            entry += QLatin1Char('\n') + trimmed;
    }
    return entry + QLatin1Char('\n');
}
