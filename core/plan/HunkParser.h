#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// One "@@ " section of a file's diff.
struct Hunk {
    QString file;   // path of the owning DiffFile
    QString header; // the "@@ " line as it stands
    QString body;   // lines after the header, joined with "\n"

    // Stable identity: survives changed line numbers and context, so a hunk chosen in a
    // commit's own diff can be found again in a working-tree diff. Stored in split plans.
    QString id() const;
    int addedCount() const;
    int removedCount() const;

    bool operator==(const Hunk&) const = default;
};

struct DiffFile {
    QString path;
    QString header;
    QList<Hunk> hunks;
    bool isBinary = false;

    bool operator==(const DiffFile&) const = default;
};

struct ParsedDiff {
    QList<DiffFile> files;

    QList<Hunk> allHunks() const;
    bool operator==(const ParsedDiff&) const = default;
};

namespace HunkParser {
ParsedDiff parse(const QString& text);
QString extractPath(const QStringList& headerLines);
QString reassemble(const ParsedDiff& diff, const QSet<QString>& includingHunks);
} // namespace HunkParser

size_t qHash(const Hunk& hunk, size_t seed = 0);
size_t qHash(const DiffFile& file, size_t seed = 0);
