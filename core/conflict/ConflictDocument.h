#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

// A conflicted text file cut into what merged cleanly and the regions where the two sides
// differ. Every line keeps its own bytes and terminator ("\n", "\r\n", or none on a last line
// without one), so any mix of the pieces is written back exactly.
struct ConflictChunk {
    bool conflict = false;
    QList<QByteArray> merged; // a clean stretch
    // A conflict region: what both started from (empty without a base), the branch rewritten
    // so far, and the commit being applied.
    QList<QByteArray> base;
    QList<QByteArray> branch;
    QList<QByteArray> commit;

    bool operator==(const ConflictChunk&) const = default;
};

struct ConflictDocument {
    QList<ConflictChunk> chunks;

    qsizetype regionCount() const;
    bool operator==(const ConflictDocument&) const = default;
};

// What the user chose for one conflict region.
struct RegionChoice {
    enum class Kind { Open, Commit, Branch, CommitThenBranch, BranchThenCommit, Edited };
    Kind kind = Kind::Open;
    QByteArray edited; // the region's bytes as written, for Edited

    bool operator==(const RegionChoice&) const = default;
};

// A region's text as it is offered for editing, and how to write it back.
struct RegionEdit {
    QString text; // without the last line's terminator; lines joined by "\n"
    QByteArray lineEnd;
    bool endsWithoutNewline = false; // the last line had no terminator (the file's end)
};

namespace ConflictText {
// The lines of `bytes`, each with its terminator.
QList<QByteArray> splitLines(const QByteArray& bytes);
// The region's lines for `choice`; none while it is open.
std::optional<QList<QByteArray>> regionLines(const ConflictChunk& region,
                                             const RegionChoice& choice);
// The whole file with one choice per region, in order; none while any region is open.
std::optional<QByteArray> compose(const ConflictDocument& document,
                                  const QList<RegionChoice>& choices);
// Bytes as text: UTF-8 kept byte for byte (GitText), or Latin-1 for a file that is not UTF-8.
QString decode(const QByteArray& bytes, bool latin1);
QByteArray encode(const QString& text, bool latin1);
// These lines as text to edit; `editedBytes` turns the edited text back into the region's
// bytes with the same line ends and final newline.
RegionEdit editOf(const QList<QByteArray>& lines, bool latin1);
QByteArray editedBytes(const RegionEdit& edit, const QString& text, bool latin1);
// "\r\n" when most of these lines end so, else "\n".
QByteArray dominantLineEnd(const QList<QByteArray>& lines);
} // namespace ConflictText
