/*
 * Compares HunkParser parsing one large `git diff` with `git apply --stat` reading the same bytes
 * on stdin. It then reports the memory one more parse takes and the cost of decoding. The
 * repository and its diff are built once. Decoding to QString happens outside the timed actions,
 * so only parsing is compared, and the decode time gets its own row, 4b.
 */
#include "BenchSupport.h"
#include "HunkParser.h"
#include "Measures.h"

#include <cstdio>

namespace Bench {

void measureParse(const Options& options) {
    constexpr int fileCount = 800;
    const QString repo = options.workDir + QStringLiteral("/rework");
    // The build time only goes to the log on stderr, not into any row.
    const double buildMs = elapsedMs([&] {
        reworkHistory(fileCount, 2000).writeRepository(repo, FastImport::WorkTree::NotCheckedOut);
    });
    const QByteArray bytes =
        git(repo, {QStringLiteral("diff"), QStringLiteral("HEAD~1"), QStringLiteral("HEAD")});
    // Decimal megabytes, used by both the row title and the MB/s figures.
    const double megabytes = static_cast<double>(bytes.size()) / 1e6;
    std::fprintf(stderr, "  built a %.1f MB diff in %.1f s\n", megabytes, buildMs / 1000);
    QString text;
    const double decodeMs = elapsedMs([&] { text = QString::fromUtf8(bytes); });

    qsizetype hunkCount = 0;
    const QList<std::function<double()>> actions{
        [&] {
            ParsedDiff parsed;
            const double ms = elapsedMs([&] { parsed = HunkParser::parse(text); });
            // A wrong file count stops the process. hunkCount keeps the count from the latest
            // parse for the title.
            if (parsed.files.size() != fileCount)
                qFatal("parsed %lld files, not %d", qint64(parsed.files.size()), fileCount);
            hunkCount = parsed.allHunks().size();
            return ms;
        },
        [&] {
            GitOutput output;
            const double ms = elapsedMs([&] {
                output =
                    bareGit(repo, {QStringLiteral("apply"), QStringLiteral("--stat")}, {}, bytes);
            });
            if (output.exitCode != 0)
                qFatal("git apply --stat failed: %s", output.standardError.constData());
            return ms;
        },
    };
    const QList<Stats> stats = timeInterleaved(options.runsOr(9), actions);

    // Peak memory of one more parse, above what the process held before it.
    const double before = memoryMb("VmRSS");
    // RSS is read before the peak is reset, so both peak and kept are measured above what the
    // process already held with the diff in memory.
    resetPeakMemory();
    double kept = 0;
    {
        const ParsedDiff parsed = HunkParser::parse(text);
        // Read while parsed is still in scope, so kept counts what the result holds; the peak is
        // read after it is freed.
        kept = memoryMb("VmRSS") - before;
    }
    const double peak = memoryMb("VmHWM") - before;

    // Megabytes over the median in seconds: 50 MB with a 250 ms median gives 200 MB/s.
    const auto throughput = [&](const Stats& time) {
        return QStringLiteral("%1 MB/s").arg(megabytes / (time.median / 1000), 0, 'f', 0);
    };
    Row row = ratioRow(QStringLiteral("4"),
                       QStringLiteral("Parse a %1 MB `git diff` (%2 files, %3 hunks): "
                                      "HunkParser::parse vs `git apply --stat` on stdin")
                           .arg(megabytes, 0, 'f', 1)
                           .arg(fileCount)
                           .arg(hunkCount),
                       stats[0], stats[1], std::nullopt);
    // The MB/s figures are appended to both time cells of row 4.
    row.tavrick += QStringLiteral(" = ") + throughput(stats[0]);
    row.floor += QStringLiteral(" = ") + throughput(stats[1]);
    emitRow(row);
    emitRow(noteRow(
        QStringLiteral("4a"),
        QStringLiteral("… memory of the parse: peak above the %1 MB held before "
                       "(text as UTF-8 and UTF-16), and what the result keeps")
            .arg(before, 0, 'f', 0),
        QStringLiteral("peak +%1 MB, kept +%2 MB").arg(peak, 0, 'f', 0).arg(kept, 0, 'f', 0)));
    emitRow(noteRow(QStringLiteral("4b"),
                    QStringLiteral("… decoding the UTF-8 output to QString first (not in 4)"),
                    QStringLiteral("%1 ms").arg(decodeMs, 0, 'f', 1)));
}

} // namespace Bench
