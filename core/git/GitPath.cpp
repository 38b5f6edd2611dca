/*
 * Picks the git executable to run and explains why a chosen one is not used. resolved() tries the
 * custom path from QSettings, then the search path, then a fixed fallback, and accepts a candidate
 * only when it is an executable regular file. customPathProblem() reads the same setting again to
 * name the first check the custom path fails. notGitReason() runs a candidate with --version and
 * reads its answer. Each call reads the settings afresh, so the three share no state and may be
 * called in any order.
 */
#include "GitPath.h"
#include "TextTrim.h"

#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

namespace {
// Returned without any check when neither other candidate qualifies.
const QString fallbackGitPath = QStringLiteral("/usr/bin/git");

bool isExecutableFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

// The same search `which git` does, through the PATH we inherited, without starting a
// process before every git run (it cost ~2 ms each, a sixth of opening a repository).
QString gitOnSearchPath() {
    return QStandardPaths::findExecutable(QStringLiteral("git"));
}
} // namespace

QString GitPath::resolved() {
    const QString custom =
        trimmedSpacesAndTabs(QSettings().value(QLatin1String(customGitPathKey)).toString())
            .toString();
    // A custom path that is a folder or lacks the execute bit is passed over here without a word;
    // customPathProblem() reports why.
    if (!custom.isEmpty() && isExecutableFile(custom))
        return custom;
    const QString found = gitOnSearchPath();
    if (!found.isEmpty() && isExecutableFile(found))
        return found;
    return fallbackGitPath;
}

QString GitPath::customPathProblem() {
    const QString custom =
        trimmedSpacesAndTabs(QSettings().value(QLatin1String(customGitPathKey)).toString())
            .toString();
    if (custom.isEmpty())
        return {};
    const QFileInfo info(custom);
    if (!info.exists())
        return QStringLiteral("%1 does not exist.").arg(custom);
    if (info.isDir())
        return QStringLiteral("%1 is a folder.").arg(custom);
    if (!info.isExecutable())
        return QStringLiteral("%1 is not executable.").arg(custom);
    return {};
}

QString GitPath::notGitReason(const QString& program) {
    QProcess process;
    process.setProgram(program);
    process.setArguments({QStringLiteral("--version")});
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    // Both waits stop after five seconds, so a program that hangs cannot freeze the caller. A
    // program that runs past the limit is killed and reaped before the reason is returned.
    if (!process.waitForStarted(5000))
        return QStringLiteral("%1 cannot be run: %2").arg(program, process.errorString());
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
        return QStringLiteral("%1 did not answer --version.").arg(program);
    }
    const QString answer = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    // Only the first 80 characters of the answer go into the message, so a long answer does not
    // flood it.
    if (process.exitCode() != 0 || !answer.startsWith(QLatin1String("git version")))
        return QStringLiteral("%1 is not git (--version answered \"%2\", exit %3).")
            .arg(program, answer.left(80))
            .arg(process.exitCode());
    return {};
}
