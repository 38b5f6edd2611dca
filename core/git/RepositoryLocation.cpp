#include "RepositoryLocation.h"

#include "GitRunner.h"

#include <QDir>
#include <QFileInfo>

RepositoryLocation::TopLevel RepositoryLocation::topLevel(const QString& folder) {
    const QFileInfo info(folder);
    if (!info.exists())
        return {{}, QStringLiteral("No such folder.")};
    if (!info.isDir())
        return {{}, QStringLiteral("Not a folder.")};

    GitRunner::Result result;
    try {
        result = GitRunner(folder).runImpl(
            {QStringLiteral("rev-parse"), QStringLiteral("--show-toplevel"),
             QStringLiteral("--show-cdup")},
            {{QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0")}}, QString());
    } catch (const GitLaunchError& error) {
        return {{}, error.description()};
    }
    // Paths may end in spaces: only the line breaks are git's.
    const QStringList lines = result.standardOutput.split(QLatin1Char('\n'));
    if (result.exitCode != 0 || lines.value(0).isEmpty()) {
        QString reason = result.standardError.trimmed();
        if (reason.startsWith(QLatin1String("fatal: ")))
            reason = reason.mid(7);
        if (reason.isEmpty())
            reason = QStringLiteral("Not inside a git repository.");
        else
            reason[0] = reason[0].toUpper();
        return {{}, reason};
    }

    // git names the top level by its real path; the user's own spelling (through a symbolic
    // link, say) is kept when it leads to the same folder, so the repository is not opened
    // twice under two names.
    const QString real = lines[0];
    const QString spelt = QDir::cleanPath(folder + QLatin1Char('/') + lines.value(1));
    if (QFileInfo(spelt).canonicalFilePath() == QFileInfo(real).canonicalFilePath())
        return {spelt, {}};
    return {real, {}};
}
