#pragma once

#include <QString>

// "1 commit", "3 commits": a count with its noun, plural by a trailing "s".
inline QString counted(qint64 count, const QString& noun) {
    return QString::number(count) + QLatin1Char(' ') + noun +
           (count == 1 ? QString() : QStringLiteral("s"));
}

// The same with whole texts, as a translation gives them: `one` and `many` hold "%1".
inline QString counted(qint64 count, const QString& one, const QString& many) {
    return (count == 1 ? one : many).arg(count);
}
