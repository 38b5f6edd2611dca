#include "GitPath.h"
#include "TextTrim.h"

#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {
const QString fallbackGitPath = QStringLiteral("/usr/bin/git");

bool isExecutableFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

// The same search `which git` does, through the PATH we inherited, without starting a
// process before every git run (it cost ~2 ms each, a sixth of opening a repository).
QString gitOnSearchPath() { return QStandardPaths::findExecutable(QStringLiteral("git")); }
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
