#include "MessageEditor.h"

#include "ShellQuote.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
bool isExecutableFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

bool isInside(const QString& folder, const QString& root) {
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    if (canonicalRoot.isEmpty())
        return false;
    const QString relative = QDir(canonicalRoot).relativeFilePath(folder);
    return relative != QLatin1String("..") && !relative.startsWith(QLatin1String("../")) &&
           !QDir::isAbsolutePath(relative);
}
} // namespace

QString MessageEditor::program() {
    // Looked up once, by whichever worker applies first; a static starts safely across threads.
    static const QString found = [] {
        const QString here = QCoreApplication::applicationDirPath();
        const QString beside =
            here + QLatin1Char('/') + QStringLiteral(TAVRICK_MESSAGE_EDITOR_NAME);
        if (isExecutableFile(beside))
            return beside;
        // Only a program inside the build tree uses the copy built there: an installed Tavrick
        // never runs a program from the folder it happened to be built in.
        const QString built = QStringLiteral(TAVRICK_BUILT_MESSAGE_EDITOR);
        if (isInside(here, QStringLiteral(TAVRICK_BUILD_DIR)) && isExecutableFile(built))
            return built;
        return QString();
    }();
    return found;
}

QString MessageEditor::missing() {
    return QStringLiteral("Tavrick's message editor, %1, is missing from %2. Reinstall Tavrick.")
        .arg(QStringLiteral(TAVRICK_MESSAGE_EDITOR_NAME),
             QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
}

QString MessageEditor::command(const QString& program, const QString& messagesFolder) {
    return shellQuoted(program) + QLatin1Char(' ') + shellQuoted(messagesFolder);
}
