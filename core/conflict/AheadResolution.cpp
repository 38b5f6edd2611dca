/*
 * Orders conflict stages by path and checks whether a stored resolution still matches a fresh
 * merge's stages.
 */
#include "AheadResolution.h"

#include <algorithm>

QList<ConflictStages> AheadResolution::sorted(QList<ConflictStages> stages) {
    std::sort(stages.begin(), stages.end(),
              [](const ConflictStages& a, const ConflictStages& b) { return a.path < b.path; });
    return stages;
}

// Empty stages never settle. The paths must line up one for one with `merged` before the sorted
// stages are compared.
bool AheadResolution::settles(QList<ConflictStages> stages) const {
    if (stages.isEmpty() || paths.size() != merged.size())
        return false;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (paths[i].path != merged[i].path)
            return false;
    }
    return sorted(std::move(stages)) == merged;
}
