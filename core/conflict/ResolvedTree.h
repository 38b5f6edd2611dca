#pragma once

#include "AheadResolution.h"

#include <QByteArray>
#include <QString>

#include <optional>

class PreviewGit;

// The tree a row makes with its conflict resolved ahead: git's merged tree with each resolved
// path put in its place (or taken out), through an index of the private folder. Every object
// goes to the store the merges write to.
namespace ResolvedTree {
// None when git refuses one of the writes.
std::optional<QString> build(const PreviewGit& git, const QString& mergedTree,
                             const AheadResolution& resolution);
// git's merge of `ours` and `theirs` resolved as `resolution` says; none when the merge's
// conflict is not the one the resolution was made for.
std::optional<QString> resolve(const PreviewGit& git, const QString& ours, const QString& theirs,
                               const AheadResolution& resolution);
// A message as git's commit leaves it after our editor cleaned it at a stop (comments and
// surrounding blank lines stripped); none when nothing is left, which git refuses.
std::optional<QByteArray> cleanedMessage(const PreviewGit& git, const QByteArray& message);
} // namespace ResolvedTree
