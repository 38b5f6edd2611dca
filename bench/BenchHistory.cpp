/*
 * Times opening a long history and counting hunks. measureOpenRepository builds 100,000 linear
 * commits and interleaves a full RebaseSession load with its parts run in bare git and through
 * RebaseEngine, then splits the load into finding git, the layout rev-parse and a remainder taken
 * round by round. measureHunkCounts builds a history where every commit after the first has nine
 * hunks, and compares the session's counting, RebaseEngine::hunkCounts and one batched `git
 * diff-tree --stdin`, checking each result; a separate few rounds time one git run per commit.
 * Rows take their stats by the index of the action list.
 */
#include "BenchSupport.h"
#include "GitPath.h"
#include "Measures.h"
#include "RebaseEngine.h"
#include "RebaseSession.h"

#include <QElapsedTimer>

#include <cstdio>

namespace Bench {

namespace {
// Percent of whole taken by part, rounded to a whole number, and 0 when whole is not positive:
// part 2 of whole 8 gives "25".
QString shareOf(double part, double whole) {
    return QString::number(whole > 0 ? 100 * part / whole : 0, 'f', 0);
}

// 40 files of 120 lines; every commit rewrites three lines, far apart, in each of three files,
// so git shows nine hunks per commit.
FastImport multiHunkHistory(int commits) {
    constexpr int fileCount = 40;
    constexpr int lineCount = 120;
    // Each file's lines stay in memory so every commit can rewrite a few of them and write the
    // whole file again.
    QList<QList<QByteArray>> files(fileCount);
    const auto content = [&](int file) { return files[file].join('\n') + '\n'; };
    const auto path = [](int file) { return QStringLiteral("src/module%1.txt").arg(file); };
    FastImport history;
    FastImport::Files initial;
    for (int file = 0; file < fileCount; ++file) {
        for (int line = 0; line < lineCount; ++line)
            files[file].append("    value_" + QByteArray::number(line) + " = compute(" +
                               QByteArray::number(file) + ", " + QByteArray::number(line) + ");");
        initial.append({path(file), content(file)});
    }
    history.commit(QStringLiteral("Initial layout"), initial);
    // Commit 0 is the initial layout, so a history of commits commits has commits − 1 tuning
    // commits after it.
    for (int commit = 1; commit < commits; ++commit) {
        FastImport::Files touched;
        for (int k = 0; k < 3; ++k) {
            // Three consecutive files per commit, wrapping at 40: commit 1 touches files 3, 4 and
            // 5.
            const int file = (commit * 3 + k) % fileCount;
            for (int j = 0; j < 3; ++j) {
                const int line = (commit * 7 + j * 40) % lineCount;
                files[file][line] = "    value_" + QByteArray::number(line) + " = adjust(" +
                                    QByteArray::number(commit) + ");";
            }
            touched.append({path(file), content(file)});
        }
        history.commit(QStringLiteral("Tune modules, step %1").arg(commit), touched);
    }
    return history;
}
} // namespace

void measureOpenRepository(const Options& options) {
    constexpr int commitCount = 100000;
    constexpr qint64 depth = 12;
    const QString repo = options.workDir + QStringLiteral("/linear");
    // Building is slow at this size, so its time goes to stderr and stays out of the rows.
    const double buildMs = elapsedMs([&] { writeLongHistory(repo, commitCount); });
    std::fprintf(stderr, "  built %d commits in %.1f s\n", commitCount, buildMs / 1000);

    const QString tip = head(repo);
    const QList<QStringList> commands = loadPlanCommands(depth);
    RebaseSession session;
    int counted = 0;
    // Counts every hunkCountsLoaded; the load action resets the count and waits for it to move.
    QObject::connect(&session, &RebaseSession::hunkCountsLoaded, [&] { ++counted; });
    const QList<std::function<double()>> actions{
        [&] {
            counted = 0;
            // The timed part ends at loadFinished; the reads and checks that follow are untimed.
            const double ms = elapsedMs([&] {
                session.load(repo, depth);
                awaitSession(session, &RebaseSession::loadFinished);
            });
            awaitReads(session);
            // A load that yields a plan of another length or no diff text aborts, showing the
            // session's status.
            if (session.plan().size() != depth || session.diffText().isEmpty())
                qFatal("the session did not load: %s", qPrintable(session.status()));
            // Waits for this round's hunk counting to finish so it does not run during the next
            // timed action.
            while (counted == 0)
                spin(1);
            return ms;
        },
        [&] {
            return elapsedMs([&] {
                for (const QStringList& args : commands)
                    bareGit(repo, args);
            });
        },
        [&] {
            return elapsedMs([&] { RebaseEngine(GitRunner(repo)).loadPlan(depth, std::nullopt); });
        },
        [] { return elapsedMs([] { GitPath::resolved(); }); },
        [&] {
            return elapsedMs([&] {
                bareGit(repo, {QStringLiteral("rev-parse"), QStringLiteral("--absolute-git-dir"),
                               QStringLiteral("--show-toplevel")});
            });
        },
        [&] {
            return elapsedMs([&] {
                bareGit(repo, {QStringLiteral("show"), QStringLiteral("--stat"),
                               QStringLiteral("--patch"), QStringLiteral("--no-color"), tip});
            });
        },
    };
    // runInterleaved keeps the raw times, one list per action in the same order, so the remainder
    // can be taken round by round before reducing to stats.
    const QList<QList<double>> series = runInterleaved(options.runsOr(41), actions);
    QList<Stats> stats;
    for (const QList<double>& times : series)
        stats.append(statsOf(times));
    const Stats& load = stats[0];
    const Stats& bare = stats[1];
    const Stats& which = stats[3];
    // loadPlan's four runs and the layout's rev-parse; the diff is read after the load.
    constexpr int gitRunsInLoad = 5;
    // Round by round, where the machine's load is much the same for every part.
    QList<double> rest;
    // Each round's remainder is the load minus the bare commands, five lookups of git and the
    // rev-parse. A round of 100 ms load, 80 ms bare git, 0.5 ms per lookup and 5 ms rev-parse
    // leaves 100 − 80 − 2.5 − 5 = 12.5 ms.
    for (qsizetype round = 0; round < series[0].size(); ++round)
        rest.append(series[0][round] - series[1][round] - gitRunsInLoad * series[3][round] -
                    series[4][round]);

    emitRow(ratioRow(
        QStringLiteral("1"),
        QStringLiteral("Open 100,000 commits, depth 12: RebaseSession::load vs the 4 git commands"),
        load, bare, 1.15));
    emitRow(ratioRow(QStringLiteral("1a"),
                     QStringLiteral("… RebaseEngine::loadPlan alone (the same 4 runs)"), stats[2],
                     bare, std::nullopt));
    // The lookup's median times five, as a share of the load's median.
    emitRow(
        noteRow(QStringLiteral("1b"),
                QStringLiteral("… finding git (GitPath::resolved), once per git run of the load: "
                               "×%1 = %2% of the load")
                    .arg(gitRunsInLoad)
                    .arg(shareOf(gitRunsInLoad * which.median, load.median)),
                formatMs(which)));
    emitRow(noteRow(QStringLiteral("1c"),
                    QStringLiteral("… the extra `rev-parse --absolute-git-dir --show-toplevel`: "
                                   "%1% of the load")
                        .arg(shareOf(stats[4].median, load.median)),
                    formatMs(stats[4])));
    // Action 5 shows the tip's diff, which the load reads after loadFinished, so it is reported
    // beside the load and not inside it.
    emitRow(noteRow(QStringLiteral("1d"),
                    QStringLiteral("… the newest commit's diff (`git show --stat --patch`), read "
                                   "on a worker after the load, so not part of 1"),
                    formatMs(stats[5])));
    emitRow(noteRow(QStringLiteral("1e"),
                    QStringLiteral("… the rest (Qt, parsing, models, starting the hunk counts): "
                                   "load − the parts above, round by round"),
                    formatMs(statsOf(rest))));
}

void measureHunkCounts(const Options& options) {
    constexpr int depth = 1000;
    const QString repo = options.workDir + QStringLiteral("/hunks");
    // One commit more than the depth, so the 1,000 planned commits can all be tuning commits with
    // nine hunks each, leaving out the initial layout and its forty new files.
    const double buildMs = elapsedMs([&] { multiHunkHistory(depth + 1).writeRepository(repo); });
    std::fprintf(stderr, "  built %d commits in %.1f s\n", depth + 1, buildMs / 1000);

    RebaseSession session;
    loadFully(session, repo, depth);
    const QStringList hashes = session.planModel()->ids();
    if (hashes.size() != depth)
        qFatal("the session did not load: %s", qPrintable(session.status()));
    // The hashes one per line with a final newline, the input `git diff-tree --stdin` reads a
    // commit from per line.
    const QByteArray input = hashes.join(QLatin1Char('\n')).toUtf8() + '\n';
    const RebaseEngine engine{GitRunner(repo)};
    // --root lets a root commit's diff show in full; -p gives the patches whose hunks are counted.
    const QStringList bareArgs{QStringLiteral("diff-tree"), QStringLiteral("--stdin"),
                               QStringLiteral("-p"), QStringLiteral("--no-color"),
                               QStringLiteral("--root")};
    // Every hash must count exactly nine hunks; a hash missing from the result reads as 0 and
    // aborts too.
    const auto checked = [&](const QHash<QString, int>& counts) {
        for (const QString& hash : hashes) {
            if (counts.value(hash) != 9)
                qFatal("commit %s has %d hunks, not 9", qPrintable(hash), counts.value(hash));
        }
    };

    const QList<std::function<double()>> actions{
        [&] {
            // Counting starts as the session takes the history, just before loadFinished.
            session.load(repo, depth);
            awaitSession(session, &RebaseSession::loadFinished);
            // The timer starts only after loadFinished, so the part of counting that runs before
            // the signal is left out.
            QElapsedTimer timer;
            timer.start();
            awaitSession(session, &RebaseSession::hunkCountsLoaded);
            const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
            checked(session.planModel()->hunkCounts());
            return ms;
        },
        [&] {
            QHash<QString, int> counts;
            const double ms = elapsedMs([&] { counts = engine.hunkCounts(hashes); });
            checked(counts);
            return ms;
        },
        [&] { return elapsedMs([&] { bareGit(repo, bareArgs, {}, input); }); },
    };
    const QList<Stats> stats = timeInterleaved(options.runsOr(15), actions);
    // One git run per commit: seconds per round, so fewer rounds.
    const auto oneByOne = [&] {
        return elapsedMs([&] {
            for (const QString& hash : hashes)
                engine.hunkCount(hash);
        });
    };
    // At most three rounds whatever the options ask, since each round starts git a thousand times.
    const QList<Stats> perCommit = timeInterleaved(std::min(options.runsOr(3), 3), {oneByOne});

    emitRow(ratioRow(QStringLiteral("2"),
                     QStringLiteral("Hunk counts of 1,000 commits, through the session (start "
                                    "of counting → hunkCountsLoaded) vs one `git diff-tree "
                                    "--stdin -p --root`"),
                     stats[0], stats[2], 1.5));
    emitRow(ratioRow(QStringLiteral("2a"),
                     QStringLiteral("… RebaseEngine::hunkCounts called directly"), stats[1],
                     stats[2], 1.5));
    emitRow(ratioRow(QStringLiteral("2b"),
                     QStringLiteral("… one `git diff-tree` per commit (RebaseEngine::hunkCount "
                                    "×1,000) vs RebaseEngine::hunkCounts"),
                     perCommit[0], stats[1], std::nullopt));
}

} // namespace Bench
