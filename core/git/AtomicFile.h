#pragma once

#include <QByteArray>
#include <QString>

// Replaces the file at `path` with `content` in one step (a temporary file moved into place),
// or throws FileSystemError and leaves the old file as it was.
void writeFileAtomically(const QString& path, const QByteArray& content);
