/*
 * Fuzzes HunkParser with arbitrary bytes read as UTF-8. It checks each parsed file and hunk for
 * its shape, chooses every other hunk, reassembles a patch from them and parses it back. Any
 * broken rule aborts through require, which libFuzzer records as a crash.
 */
#include "HunkParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const ParsedDiff diff = HunkParser::parse(text);

    QSet<QString> chosen;
    QStringList allIds;
    qsizetype index = 0;
    for (const DiffFile& file : diff.files) {
        require(file.header.startsWith(u"diff --git "), "file header starts its diff line");
        for (const Hunk& hunk : file.hunks) {
            require(hunk.file == file.path, "hunk knows its file");
            require(hunk.header.startsWith(u"@@ "), "hunk header is an @@ line");
            const QString id = hunk.id();
            require(id.startsWith(hunk.file + QStringLiteral("::")), "id starts with the path");
            // Each added or removed line needs a line of its own, and a body with k newlines has
            // at most k+1 lines.
            require(hunk.addedCount() + hunk.removedCount() <= hunk.body.count(u'\n') + 1,
                    "counts stay within the body's lines");
            allIds.append(id);
            // Hunks at even positions across all files are chosen: the first, third, fifth and so
            // on.
            if (index++ % 2 == 0)
                chosen.insert(id);
        }
    }

    // Whatever reassemble writes must parse back to exactly the hunks that were chosen.
    const QString patch = HunkParser::reassemble(diff, chosen);
    require(patch.endsWith(u'\n'), "patch ends with a newline");
    QStringList expected;
    // expected keeps the order of allIds, so the comparison also checks that reassembly kept the
    // hunks in order.
    for (const QString& id : allIds) {
        if (chosen.contains(id))
            expected.append(id);
    }
    QStringList reparsed;
    for (const Hunk& hunk : HunkParser::parse(patch).allHunks())
        reparsed.append(hunk.id());
    require(reparsed == expected, "reassembled hunks parse back to the chosen ones");
    return 0;
}
