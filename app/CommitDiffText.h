#pragma once

#include <QString>

// A commit's diff for the diff pane, read on a worker; a failure reads as its own text.
QString commitDiffText(const QString& repoPath, const QString& hash);
