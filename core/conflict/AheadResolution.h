#pragma once

#include "ConflictStages.h"

#include <QByteArray>
#include <QList>
#include <QString>

// What the user chose for one conflicted path before Apply.
struct PathResolution {
    QString path;
    bool deleted = false;
    QString mode;       // "100644", "100755", "120000" (a link), "160000" (a submodule)
    QByteArray content; // the file's bytes, a link's target, or a submodule's commit id

    bool operator==(const PathResolution&) const = default;
};

// A row's conflict settled before Apply, kept with the plan (never in the repository). It
// holds for the conflict it was made on only: `merged` is that conflict's stages, and a merge
// that leaves other stages (an earlier row changed, a row moved) makes it stale.
struct AheadResolution {
    QList<ConflictStages> merged; // every conflicted path's stages, by path
    QList<PathResolution> paths;  // one per conflicted path, in the same order

    // The resolution settles exactly this conflict: the same stages on the same paths.
    bool settles(QList<ConflictStages> stages) const;
    // Stages in the order `merged` keeps them.
    static QList<ConflictStages> sorted(QList<ConflictStages> stages);

    bool operator==(const AheadResolution&) const = default;
};
