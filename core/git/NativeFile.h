#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Working-tree files reached by the bytes of their names. git lists a name that is not UTF-8
// with its odd bytes kept as lone surrogates (GitText); QFile would turn those into other bytes
// and miss the file, so these functions open the name GitText::encode gives back.
namespace NativeFile {
enum class Type { Missing, SymbolicLink, Other };
// What is there, without following a symbolic link (a dangling link is there too).
Type type(const QString& path);
// The whole content of a file, never through a symbolic link and never waiting (a pipe with no
// writer reads as empty); nothing, with `error` set, when it cannot be read.
std::optional<QByteArray> read(const QString& path, QString& error);
// Replaces the content of the file in place (its permissions stay), never through a symbolic
// link; a missing file is made. False, with `error` set, when it cannot be written.
bool write(const QString& path, const QByteArray& content, QString& error);
} // namespace NativeFile
