#include "GitPath.h"
#include "TextTrim.h"

#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStringDecoder>

namespace {
const QString fallbackGitPath = QStringLiteral("/usr/bin/git");

bool isExecutableFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

QString gitOnSearchPath() {
    QProcess which;
    which.start(QStringLiteral("/usr/bin/env"), {QStringLiteral("which"), QStringLiteral("git")});
    if (!which.waitForStarted(-1))
        return {};
    which.waitForFinished(-1);
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(which.readAllStandardOutput());
    return decoder.hasError() ? QString() : text.trimmed();
}
} // namespace

QString GitPath::resolved() {
    const QString custom =
        trimmedSpacesAndTabs(QSettings().value(QLatin1String(customGitPathKey)).toString())
            .toString();
    if (!custom.isEmpty() && isExecutableFile(custom))
        return custom;
    const QString found = gitOnSearchPath();
    if (!found.isEmpty() && isExecutableFile(found))
        return found;
    return fallbackGitPath;
}
