/*
 * Rebuilds a conflicted file's bytes from its chunks. Unconflicted chunks keep their merged lines,
 * and each conflict region takes the lines its choice names; composing fails while any region is
 * Open. It also turns a region into editable text and back, keeping the region's CRLF or LF line
 * end and a missing final newline. regionCount counts only the conflicted chunks.
 */
#include "ConflictDocument.h"

#include "GitText.h"

qsizetype ConflictDocument::regionCount() const {
    return std::count_if(chunks.cbegin(), chunks.cend(),
                         [](const ConflictChunk& chunk) { return chunk.conflict; });
}

// Each line keeps its '\n' (and any '\r' before it), and the last line may lack one. "a\nb" gives
// ["a\n", "b"], and empty input gives an empty list.
QList<QByteArray> ConflictText::splitLines(const QByteArray& bytes) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        end = end < 0 ? bytes.size() : end + 1;
        lines.append(bytes.sliced(start, end - start));
        start = end;
    }
    return lines;
}

std::optional<QList<QByteArray>> ConflictText::regionLines(const ConflictChunk& region,
                                                           const RegionChoice& choice) {
    switch (choice.kind) {
    case RegionChoice::Kind::Open:
        return std::nullopt;
    case RegionChoice::Kind::Commit:
        return region.commit;
    case RegionChoice::Kind::Branch:
        return region.branch;
    case RegionChoice::Kind::CommitThenBranch:
        return region.commit + region.branch;
    case RegionChoice::Kind::BranchThenCommit:
        return region.branch + region.commit;
    case RegionChoice::Kind::Edited:
        return splitLines(choice.edited);
    }
    return std::nullopt;
}

// `region` counts only conflicted chunks, so the nth choice goes to the nth conflict region.
std::optional<QByteArray> ConflictText::compose(const ConflictDocument& document,
                                                const QList<RegionChoice>& choices) {
    QByteArray out;
    qsizetype region = 0;
    for (const ConflictChunk& chunk : document.chunks) {
        const std::optional<QList<QByteArray>> lines =
            chunk.conflict ? regionLines(chunk, choices.value(region++)) : chunk.merged;
        if (!lines)
            return std::nullopt;
        for (const QByteArray& line : *lines) {
            // A side whose last line had no newline, followed by more: it gets one, or the
            // next line would be glued to it.
            if (!out.isEmpty() && !out.endsWith('\n'))
                out += dominantLineEnd(chunk.conflict ? chunk.branch + chunk.commit : *lines);
            out += line;
        }
    }
    return out;
}

QString ConflictText::decode(const QByteArray& bytes, bool latin1) {
    return latin1 ? QString::fromLatin1(bytes) : GitText::decode(bytes);
}

QByteArray ConflictText::encode(const QString& text, bool latin1) {
    return latin1 ? text.toLatin1() : GitText::encode(text);
}

// For example, ["x\r\n", "y\r\n"] gives a line end of "\r\n", joins to "x\r\ny\r\n" and normalises
// to "x\ny", with endsWithoutNewline false.
RegionEdit ConflictText::editOf(const QList<QByteArray>& lines, bool latin1) {
    RegionEdit edit;
    edit.lineEnd = dominantLineEnd(lines);
    QByteArray joined;
    for (const QByteArray& line : lines) {
        // Both sides stacked, the first without a final newline: the lines stay apart.
        if (!joined.isEmpty() && !joined.endsWith('\n'))
            joined += edit.lineEnd;
        joined += line;
    }
    edit.endsWithoutNewline = !joined.isEmpty() && !joined.endsWith('\n');
    joined.replace("\r\n", "\n");
    if (joined.endsWith('\n'))
        joined.chop(1);
    edit.text = decode(joined, latin1);
    return edit;
}

// This is the reverse of editOf. Empty text gives no bytes, so the region vanishes. Otherwise,
// "x\ny" with a CRLF line end becomes "x\r\ny\r\n", and the final line end is left off only if the
// region had none.
QByteArray ConflictText::editedBytes(const RegionEdit& edit, const QString& text, bool latin1) {
    if (text.isEmpty())
        return {};
    QByteArray out = encode(text, latin1);
    out.replace("\r\n", "\n");
    if (edit.lineEnd != "\n")
        out.replace("\n", edit.lineEnd);
    if (!edit.endsWithoutNewline)
        out += edit.lineEnd;
    return out;
}

// CRLF wins only with a strict majority: 2 of 4 lines ending in CRLF gives "\n", and an empty list
// gives "\n".
QByteArray ConflictText::dominantLineEnd(const QList<QByteArray>& lines) {
    qsizetype crlf = 0;
    for (const QByteArray& line : lines)
        crlf += line.endsWith("\r\n") ? 1 : 0;
    return crlf * 2 > lines.size() ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
}
