/*
 * Builds the resolver's rows from a parsed conflict document. document walks the chunks, giving
 * clean lines as Context rows and each conflict's rows in their default state, numbering the
 * regions in order. region picks, per region, between an editor, the chosen result and the open
 * sides. displayLine turns raw bytes into one display line and is used for every text row.
 */
#include "ResolverRows.h"

#include "GitText.h"

using Row = ResolverLines::Row;

// "\n" is stripped first and then "\r", so both LF and CRLF endings go: "a\r\n" becomes "a". With
// latin1 set, the bytes are read as Latin-1 and GitText decoding is skipped.
QString ResolverRows::displayLine(const QByteArray& line, bool latin1) {
    QByteArray bare = line;
    if (bare.endsWith('\n'))
        bare.chop(1);
    if (bare.endsWith('\r'))
        bare.chop(1);
    return latin1 ? QString::fromLatin1(bare) : GitText::forDisplay(GitText::decode(bare));
}

namespace {
void appendLines(QList<Row>& rows, const QList<QByteArray>& lines, ResolverLines::RowKind kind,
                 int region, ResolverLines::Side side, bool latin1) {
    // A side with no lines still gets one Nothing row, so every side keeps a row under its label.
    if (lines.isEmpty()) {
        rows.append({ResolverLines::Nothing, region, side, {}, 0});
        return;
    }
    for (const QByteArray& line : lines)
        rows.append({kind, region, side, ResolverRows::displayLine(line, latin1), 0});
}
} // namespace

QList<Row> ResolverRows::region(const ConflictChunk& chunk, int index, int count,
                                const RegionState& state, const Labels& labels, bool latin1) {
    QList<Row> rows;
    // The text is 1-based, so index 0 of 3 reads "Conflict 1 of 3", and the row's choice holds the
    // region's choice kind as an int.
    rows.append({ResolverLines::Header, index, ResolverLines::NoSide,
                 QStringLiteral("Conflict %1 of %2").arg(index + 1).arg(count),
                 static_cast<int>(state.choice.kind)});
    // Editing takes precedence over any choice: the region shows only its header and one Editor
    // row.
    if (state.editing) {
        rows.append({ResolverLines::Editor, index, ResolverLines::ResultSide, state.edit.text, 0});
        return rows;
    }
    // When regionLines gives lines for the choice, they become the result rows; when it gives
    // none, the region falls through to showing its sides.
    if (const std::optional<QList<QByteArray>> result =
            ConflictText::regionLines(chunk, state.choice)) {
        appendLines(rows, *result, ResolverLines::ResultLine, index, ResolverLines::ResultSide,
                    latin1);
        return rows;
    }
    const auto side = [&](const QString& label, const QList<QByteArray>& lines,
                          ResolverLines::Side which) {
        rows.append({ResolverLines::SideLabel, index, which, label, 0});
        appendLines(rows, lines, ResolverLines::SideLine, index, which, latin1);
    };
    side(labels.commit, chunk.commit, ResolverLines::CommitSide);
    side(labels.branch, chunk.branch, ResolverLines::BranchSide);
    // A base side is shown only when the labels name one.
    if (!labels.base.isEmpty())
        side(labels.base, chunk.base, ResolverLines::BaseSide);
    return rows;
}

QList<Row> ResolverRows::document(const ConflictDocument& document, const Labels& labels,
                                  bool latin1) {
    QList<Row> rows;
    // count is the total number of regions, used for the "of N" in every header.
    const int count = static_cast<int>(document.regionCount());
    int index = 0;
    for (const ConflictChunk& chunk : document.chunks) {
        if (chunk.conflict) {
            // index advances only on conflict chunks, so region numbers follow the order of
            // headers in the list.
            rows += region(chunk, index++, count, {}, labels, latin1);
            continue;
        }
        for (const QByteArray& line : chunk.merged)
            rows.append(
                {ResolverLines::Context, -1, ResolverLines::NoSide, displayLine(line, latin1), 0});
    }
    return rows;
}
