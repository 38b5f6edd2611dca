#pragma once

#include <QString>

// One argument for a POSIX shell: single quotes, with every quote inside written as '\''.
// Whatever the text holds, the shell reads it back as exactly that text.
inline QString shellQuoted(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}
