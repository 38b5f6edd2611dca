#pragma once

#include <QString>

#include <optional>

// The measures. Each runs in a process of its own (so one measure's memory and threads
// never reach the next), builds its repositories under `workDir` and prints its rows.
namespace Bench {

struct Options {
    QString workDir;
    std::optional<int> runs; // timed rounds after the warm-up; each measure has its default
    QString shotDir;         // where the window measures save screenshots; none when empty

    int runsOr(int fallback) const { return runs.value_or(fallback); }
};

void measureOpenRepository(const Options& options);
void measureHunkCounts(const Options& options);
void measureApply(const Options& options);
void measureParse(const Options& options);
void measureDiffPane(const Options& options);
void measureFrameGaps(const Options& options);
void measureWindowStalls(const Options& options);
void measurePreview(const Options& options);
void measurePreviewFrameGaps(const Options& options);
void measureTodoEditor(const Options& options);
void measureResolver(const Options& options);
void measureListKeys(const Options& options);
void measureInMemoryApply(const Options& options);
void measureInMemoryFrameGaps(const Options& options);

} // namespace Bench
