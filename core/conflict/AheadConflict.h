#pragma once

#include "ConflictStages.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class PreviewGit;

// A row's conflict as the forecast found it, for resolving it before Apply: the stages git's
// merge leaves on each conflicted path and their contents, copied out of the forecast's
// private store, which is gone once the forecast ends.
struct AheadConflict {
    QList<ConflictStages> stages;     // by path
    QHash<QString, QByteArray> blobs; // by object name; submodules have none

    std::optional<QByteArray> blob(const StageEntry& entry) const;
    bool isEmpty() const { return stages.isEmpty(); }

    bool operator==(const AheadConflict&) const = default;
};

// git's merge of a pick (`ours`: the rewrite so far over the row's parent; `theirs`: the row),
// read again with every conflicted path's stages, as a rebase's stop leaves them in the index.
namespace AheadMerge {
struct Result {
    QString tree;                 // git's merged tree, conflicted files with their markers
    QList<ConflictStages> stages; // by path
};
Result merge(const PreviewGit& git, const QString& ours, const QString& theirs);
// The contents of those stages, from one `cat-file --batch`; none when git cannot give them all
// or they hold more than `limit` bytes.
std::optional<AheadConflict> copy(const PreviewGit& git, const QList<ConflictStages>& stages,
                                  qsizetype limit);
} // namespace AheadMerge
