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

    // The header's lines that say what happens to the file as a whole ("rename from …",
    // "old mode …", "new file mode …", "Binary files …"), in order.
    QStringList wholeFileLines() const;
    // The part of the file's change no hunk carries, as a change of its own: a rename, a mode
    // change, a binary file, a file added or deleted without lines, a copy without lines.
    // Empty when the hunks carry it all (a text file edited, added or deleted; a copy with
    // edits, whose lines need the copy). Stored in split plans beside hunk ids, so its
    // formula is a file format: the path, "::" and the whole-file lines, never starting with
    // '+' or '-' as a hunk's do.
    QString wholeFileID() const;

    bool operator==(const DiffFile&) const = default;
};

struct ParsedDiff {
    QList<DiffFile> files;

    QList<Hunk> allHunks() const;
    // What a split assigns: every hunk's id and every whole-file change's.
    QSet<QString> changeIDs() const;
    bool operator==(const ParsedDiff&) const = default;
};

namespace HunkParser {
ParsedDiff parse(const QString& text);
QString extractPath(const QStringList& headerLines);
// A patch of the chosen hunks. A file with a whole-file change gets a header that changes only
// its lines: on its new path and mode when `includingHunks` holds that change too (the caller
// makes it first), else on its old ones.
QString reassemble(const ParsedDiff& diff, const QSet<QString>& includingHunks);
} // namespace HunkParser

size_t qHash(const Hunk& hunk, size_t seed = 0);
size_t qHash(const DiffFile& file, size_t seed = 0);
