#include "GitPath.h"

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

QString trimSpacesAndTabs(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(start, end - start);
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
        trimSpacesAndTabs(QSettings().value(QLatin1String(customGitPathKey)).toString());
    if (!custom.isEmpty() && isExecutableFile(custom))
        return custom;
    const QString found = gitOnSearchPath();
    if (!found.isEmpty() && isExecutableFile(found))
        return found;
    return fallbackGitPath;
}
