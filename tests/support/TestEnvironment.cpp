/*
 * Builds a private root folder for the test process and points HOME, the XDG folders and TMPDIR
 * into it. It then writes a git configuration and sets git's variables so that only this
 * configuration is read. Because it changes the process environment, it has to run before anything
 * reads those variables.
 */
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>

namespace {
// Owner-only access, as the XDG base directory specification requires of the runtime folder.
QString makeFolder(const QString& root, const QString& name) {
    const QString path = root + QLatin1Char('/') + name;
    QDir().mkpath(path);
    QFile::setPermissions(path,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}
} // namespace

// The root is created under the temporary folder as it was before this constructor moves TMPDIR
// inside that root.
TestEnvironment::TestEnvironment()
    : m_root(QDir::tempPath() + QStringLiteral("/tavrick-test-XXXXXX")) {
    if (!m_root.isValid())
        qFatal("cannot create the test's temporary folder");
    m_rootPath = QDir(m_root.path()).canonicalPath();
    const QString home = makeFolder(m_rootPath, QStringLiteral("home"));
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", makeFolder(m_rootPath, QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", makeFolder(m_rootPath, QStringLiteral("data")).toUtf8());
    qputenv("XDG_CACHE_HOME", makeFolder(m_rootPath, QStringLiteral("cache")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", makeFolder(m_rootPath, QStringLiteral("runtime")).toUtf8());
    qputenv("TMPDIR", makeFolder(m_rootPath, QStringLiteral("tmp")).toUtf8());
    qputenv("TZ", "UTC");

    // git: no system or user configuration but ours, and never look above the test's folder.
    const QString gitConfig = home + QStringLiteral("/.gitconfig");
    QFile config(gitConfig);
    if (!config.open(QIODevice::WriteOnly))
        qFatal("cannot write the test's git configuration");
    config.write("[user]\n\tname = Test Author\n\temail = author@example.com\n"
                 "[init]\n\tdefaultBranch = main\n"
                 "[advice]\n\tdetachedHead = false\n");
    config.close();
    qputenv("GIT_CONFIG_NOSYSTEM", "1");
    qputenv("GIT_CONFIG_GLOBAL", gitConfig.toUtf8());
    // Stops git's search for a repository at the root, so a test folder never picks up a
    // repository above it.
    qputenv("GIT_CEILING_DIRECTORIES", m_rootPath.toUtf8());
    // Inherited values could redirect git to another repository or index, fix commit times, or
    // open an editor.
    for (const char* name :
         {"GIT_DIR", "GIT_WORK_TREE", "GIT_INDEX_FILE", "GIT_AUTHOR_DATE", "GIT_COMMITTER_DATE",
          "GIT_EDITOR", "GIT_SEQUENCE_EDITOR", "EDITOR", "VISUAL"})
        qunsetenv(name);
}
