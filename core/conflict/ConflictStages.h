#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class RebaseEngine;

// One version of an unmerged path that git keeps in the index.
struct StageEntry {
    QString mode; // "100644", "100755", "120000" (a symbolic link), "160000" (a submodule)
    QString object;

    bool isRegularFile() const { return mode.startsWith(QLatin1String("100")); }
    bool operator==(const StageEntry&) const = default;
};

// The index stages of one unmerged path: 1 what both started from, 2 the branch rewritten so
// far (HEAD), 3 the commit being applied. A missing stage is a side without the file.
struct ConflictStages {
    QString path; // relative to the top level
    std::optional<StageEntry> base;
    std::optional<StageEntry> branch;
    std::optional<StageEntry> commit;

    bool operator==(const ConflictStages&) const = default;
};

namespace ConflictStageReader {
// git's `ls-files --unmerged -z` output, in git's order.
QList<ConflictStages> parse(const QString& lsFilesOutput);
// Every unmerged path of the repository's index; empty when git cannot tell.
QList<ConflictStages> read(const RebaseEngine& engine);
// One stage's content, byte for byte as the repository holds it; none when git cannot read it.
std::optional<QByteArray> blob(const RebaseEngine& engine, const StageEntry& entry);
} // namespace ConflictStageReader
