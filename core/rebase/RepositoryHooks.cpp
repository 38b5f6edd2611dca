/*
 * Works out which of git's hooks exist in one repository and runs them. pathArgs builds the
 * `rev-parse` arguments that print one hook path per name, and the constructor pairs those output
 * lines with the same names by position. It keeps only the executable files, so has, anyOf and run
 * all answer from that set. run hands a hook without input to `git hook run`, and starts a hook
 * with input itself.
 */
#include "RepositoryHooks.h"

#include "GitText.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

const QStringList& RepositoryHooks::duringRebase() {
    // Built once, on the first call, and shared by every caller after that.
    static const QStringList names{
        QStringLiteral("pre-rebase"),       QStringLiteral("post-checkout"),
        QStringLiteral("post-rewrite"),     QStringLiteral("prepare-commit-msg"),
        QStringLiteral("post-commit"),      QStringLiteral("pre-commit"),
        QStringLiteral("commit-msg"),       QStringLiteral("reference-transaction"),
        QStringLiteral("post-index-change")};
    return names;
}

QStringList RepositoryHooks::pathArgs(const QStringList& names) {
    // The absolute format makes the printed paths independent of the folder rev-parse runs in.
    // Each name adds one pair: {"pre-commit"} gives --path-format=absolute --git-path
    // hooks/pre-commit.
    QStringList args{QStringLiteral("--path-format=absolute")};
    for (const QString& name : names)
        args << QStringLiteral("--git-path") << QStringLiteral("hooks/") + name;
    return args;
}

RepositoryHooks::RepositoryHooks(const GitRunner& git, const QStringList& names,
                                 const QStringList& paths)
    : m_git(git) {
    // Names and paths pair by index. The shorter list sets the count, so a name with no matching
    // line counts as absent.
    for (qsizetype i = 0; i < names.size() && i < paths.size(); ++i) {
        const QFileInfo hook(paths[i]);
        // A hook that is missing, is a folder, or lacks the execute bit is never recorded, so
        // has() is false for it.
        if (hook.isFile() && hook.isExecutable()) {
            m_present.insert(names[i]);
            m_paths.insert(names[i], hook.absoluteFilePath());
        }
    }
}

// The order of `names` decides which hook wins when several exist.
QString RepositoryHooks::anyOf(const QStringList& names) const {
    for (const QString& name : names) {
        if (has(name))
            return name;
    }
    return {};
}

std::optional<GitRunner::Result> RepositoryHooks::run(const QString& name, const QStringList& args,
                                                      const QByteArray& input) const {
    if (!has(name))
        return std::nullopt;
    if (input.isEmpty()) {
        // git's own runner: its environment, its working folder, its handling of scripts.
        return m_git.runImpl(QStringList{QStringLiteral("hook"), QStringLiteral("run"),
                                         QStringLiteral("--ignore-missing"), name,
                                         QStringLiteral("--")} +
                             args);
    }
    // `git hook run` gives a hook no input before git 2.42; post-rewrite needs its list, so
    // the hook runs here, from the working tree's top as git runs it.
    const QString path = m_paths.value(name);
    QFile file(path);
    // Only a file that opens and starts with "#!" runs directly. An unreadable file falls to the
    // shell branch.
    const bool script = file.open(QIODevice::ReadOnly) && file.read(2) == "#!";
    QProcess process;
    process.setWorkingDirectory(m_git.cwd());
    process.setProcessEnvironment(GitRunner::inheritedEnvironment());
    if (script) {
        process.setProgram(path);
        process.setArguments(args);
    } else {
        // git runs a hook its system cannot execute with the shell.
        process.setProgram(QStringLiteral("/bin/sh"));
        process.setArguments(QStringList{path} + args);
    }
    process.start();
    process.write(input);
    process.closeWriteChannel();
    // -1 means no timeout: the caller blocks until the hook exits. A crash is reported as exit
    // code -1.
    process.waitForFinished(-1);
    return GitRunner::Result{GitText::decode(process.readAllStandardOutput()),
                             GitText::decode(process.readAllStandardError()),
                             process.exitStatus() == QProcess::NormalExit ? process.exitCode()
                                                                          : -1};
}
