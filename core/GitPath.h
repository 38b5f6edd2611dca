#pragma once

#include <QString>

namespace GitPath {
// Settings key of the user's custom git executable.
inline constexpr auto customGitPathKey = "Tavrick.customGitPath";

// The git executable to run now: the custom path when it names an executable file, else the
// `git` on the search path (as `which git` finds it), else "/usr/bin/git". Reads the settings at every call on purpose,
// so a change in the preferences applies to the next git run.
QString resolved();
} // namespace GitPath
