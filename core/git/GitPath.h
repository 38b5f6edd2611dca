#pragma once

#include <QString>

namespace GitPath {
// Settings key of the user's custom git executable.
inline constexpr auto customGitPathKey = "Tavrick.customGitPath";

// The git executable to run now: the custom path when it names an executable file, else the
// `git` on the search path (as `which git` finds it), else "/usr/bin/git". Reads the settings at
// every call on purpose, so a change in the preferences applies to the next git run.
QString resolved();
// Why the custom path in the settings is not the one used (missing, a folder, not executable);
// empty when it is used or none is set.
QString customPathProblem();
// Why `program` cannot serve as git: it does not start, or does not answer `--version` as git
// does. Empty when it is git. Runs the program once.
QString notGitReason(const QString& program);
} // namespace GitPath
