#pragma once

#include "ConflictDocument.h"

#include <QByteArray>
#include <QString>

#include <optional>

class GitRunner;

// Cuts a conflicted text into clean stretches and conflict regions with git's own three-way
// merge (`git merge-file`), over the index stages rather than the working-tree file: the
// markers there depend on merge.conflictStyle and are ambiguous in a file that holds
// marker-like lines of its own. Each distinct line goes to git as a short token, so the
// output parses without doubt, carriage returns and a missing final newline stay with their
// lines, and the bytes come back exactly.
namespace ConflictRegions {
// `base` is empty for a file both sides added. None, with `error` set, when git fails.
std::optional<ConflictDocument> compute(const GitRunner& runner, const QByteArray& base,
                                        const QByteArray& branch, const QByteArray& commit,
                                        QString& error);
// The same work after the tokens were merged: git's `merge-file -p --diff3` output over token
// lines, and the line each token stands for.
std::optional<ConflictDocument> parseMerged(const QByteArray& merged,
                                            const QList<QByteArray>& lineOfToken);
} // namespace ConflictRegions
