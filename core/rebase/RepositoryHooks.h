#pragma once

#include "GitRunner.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

// The hooks git would run in one repository (core.hooksPath honoured, non-executable files
// ignored as git ignores them), and running them the way git does.
class RepositoryHooks {
public:
    // Every hook git may run during the rebase Apply starts.
    static const QStringList& duringRebase();

    // Where git looks for `names`: arguments for a `rev-parse` (from any folder of the
    // repository), which may read other things besides.
    static QStringList pathArgs(const QStringList& names);
    // Which of `names` exist, from the lines of those arguments. `git` runs the hooks: at the
    // top of the working tree.
    RepositoryHooks(const GitRunner& git, const QStringList& names, const QStringList& paths);

    bool has(const QString& name) const { return m_present.contains(name); }
    // The first of `names` that exists, or "".
    QString anyOf(const QStringList& names) const;

    // Runs the hook as git does (from the top of the working tree, git's environment), with
    // `input` on its standard input; none when it does not exist.
    std::optional<GitRunner::Result> run(const QString& name, const QStringList& args,
                                         const QByteArray& input = {}) const;

private:
    GitRunner m_git;
    QSet<QString> m_present;
    QMap<QString, QString> m_paths;
};
