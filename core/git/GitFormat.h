#pragma once

#include <QString>
#include <QStringList>

// The arguments that pin the format of every git read Tavrick parses, whatever the user's
// configuration says (colour, external diff tools, textconv drivers, prefixes, quoted paths,
// signatures, context size, submodule diffs, log formats). Kept here so the diff pane, the
// hunk counts, the split sheet and the split itself read git the same way.
namespace GitFormat {
// `git -c core.quotePath=false <command>`: names with non-ASCII letters arrive as they are.
QStringList command(const QString& name);
// Options for diff, show, diff-tree and log -p.
QStringList diffOptions();
// Options for log and show: messages in UTF-8 whatever the commit's encoding, no signatures.
QStringList logOptions();
// A commit's message header and patch; with `stat`, the stat block between them too.
QStringList showCommit(const QString& hash, bool stat);
} // namespace GitFormat
