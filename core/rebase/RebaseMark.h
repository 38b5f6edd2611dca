#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What makes a rebase Tavrick's: a file of ours inside git's rebase folder. The sequence
// editor writes it while git starts the rebase, so it is there from the first step and git
// removes it with the rebase, however that ends (finished, aborted, --quit). A rebase anyone
// else started has none, whatever its commits or a backup ref say.
namespace RebaseMark {
// Beside git's own files in rebase-merge/.
inline QString fileName() {
    return QStringLiteral("tavrick-run");
}
// A new mark for one run from `backupRef`: the ref and a random id, so no two runs carry the
// same mark.
QByteArray make(const QString& backupRef);
// The backup ref a mark names; none when it is not a mark of ours.
std::optional<QString> backupRef(const QByteArray& mark);
// git's sequence editor for a run: the message editor `program` puts the todo in `todoFile`
// in place, and the mark in `markFile` beside it. git hands the value to a shell, so every
// path is quoted.
QString sequenceEditor(const QString& program, const QString& todoFile, const QString& markFile);
} // namespace RebaseMark
