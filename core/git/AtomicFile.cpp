#include "AtomicFile.h"

#include "TavrickError.h"

#include <QSaveFile>

// A failed open, a short write or a failed commit throws. The uncommitted temporary file is
// discarded, so the old file stays as it was.
void writeFileAtomically(const QString& path, const QByteArray& content) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        throw FileSystemError(
            QStringLiteral("Could not write %1: %2").arg(path, file.errorString()));
}
