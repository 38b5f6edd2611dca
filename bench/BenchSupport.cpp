/*
 * Shared helpers for the benchmark programs: timing, statistics, table rows, running git, and
 * building repositories to measure against. Timed actions go through runInterleaved, and statsOf
 * reduces each per-round series to median, min and max. The row builders turn those into
 * tab-separated ROW lines, which a driver reads back with parseRow and renders with markdownTable.
 * Every git run goes through bareGit; git adds a fatal exit on failure for setup steps. FastImport
 * builds up a fast-import stream commit by commit and only touches disk in writeRepository, so
 * every commit call must come before that. The waiting helpers turn the Qt event loop with spin
 * rather than blocking, so the session's signals keep arriving while they wait.
 */
#include "BenchSupport.h"
#include "RebaseSession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>

namespace Bench {

namespace {
// Resolved once when the program starts, so no timed git run pays for the PATH search. When git is
// not on PATH the fixed path is used, and if that file is missing too, bareGit fails to start it.
const QString gitExecutable = [] {
    const QString found = QStandardPaths::findExecutable(QStringLiteral("git"));
    return found.isEmpty() ? QStringLiteral("/usr/bin/git") : found;
}();

// Fewer decimals as values grow, so table cells stay short: 3.14159 gives "3.14", 42.71 gives
// "42.7", 123.4 gives "123".
QString number(double value) {
    const int decimals = value < 10 ? 2 : value < 100 ? 1 : 0;
    return QString::number(value, 'f', decimals);
}
} // namespace

// Takes the list by value because it sorts it; an empty list gives all zeros.
Stats statsOf(QList<double> values) {
    if (values.isEmpty())
        return {};
    std::sort(values.begin(), values.end());
    // For an odd size the middle element is the median; for an even size the two around the middle
    // are averaged. [4, 1, 3, 2] sorts to 1, 2, 3, 4, so middle is 2, the median is (2 + 3) / 2 =
    // 2.5, min is 1 and max is 4.
    const qsizetype middle = values.size() / 2;
    const double median =
        values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    return {median, values.first(), values.last()};
}

double elapsedMs(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    // nsecsElapsed divided by 1e6 keeps the sub-millisecond part that elapsed() would drop.
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

QList<QList<double>> runInterleaved(int runs, const QList<std::function<double()>>& actions) {
    // The warm-up round: its results are discarded, so first-time costs stay out of the series.
    for (const auto& action : actions)
        action();
    // One series per action, in the order of `actions`. With runs 3 and actions A, B the calls go
    // A, B (discarded), then A, B, A, B, A, B, and values[0] ends up holding A's three times.
    QList<QList<double>> values(actions.size());
    for (int run = 0; run < runs; ++run) {
        for (qsizetype i = 0; i < actions.size(); ++i)
            values[i].append(actions[i]());
    }
    return values;
}

// The Stats come back in the order of `actions`, which callers rely on when they index the result.
QList<Stats> timeInterleaved(int runs, const QList<std::function<double()>>& actions) {
    QList<Stats> stats;
    for (const QList<double>& series : runInterleaved(runs, actions))
        stats.append(statsOf(series));
    return stats;
}

void emitRow(const Row& row) {
    // The field order here must match parseRow and the columns of markdownTable.
    const QStringList fields{QStringLiteral("ROW"),
                             row.id,
                             row.measure,
                             row.tavrick,
                             row.floor,
                             row.ratio,
                             row.goal,
                             row.result};
    std::printf("%s\n", fields.join(QLatin1Char('\t')).toUtf8().constData());
    // Flushed after every row, so a driver reading through a pipe gets each row at once and keeps
    // the rows already printed if the child dies later.
    std::fflush(stdout);
}

std::optional<Row> parseRow(const QString& line) {
    const QStringList fields = line.split(QLatin1Char('\t'));
    // Only a line of exactly eight tab-separated fields led by ROW counts as a row; any other line
    // gives nullopt, so mixed output can be filtered line by line.
    if (fields.size() != 8 || fields[0] != QLatin1String("ROW"))
        return std::nullopt;
    return Row{fields[1], fields[2], fields[3], fields[4], fields[5], fields[6], fields[7]};
}

QString markdownRow(const Row& row) {
    return QStringLiteral("| ") +
           QStringList{row.id, row.measure, row.tavrick, row.floor, row.ratio, row.goal, row.result}
               .join(QStringLiteral(" | ")) +
           QStringLiteral(" |\n");
}

QString markdownTable(const QList<Row>& rows) {
    // The header's seven columns line up with the seven fields markdownRow joins.
    QString table = QStringLiteral("| # | Measure | Tavrick: median (min–max) | "
                                   "Floor: median (min–max) | Ratio | Goal | Result |\n"
                                   "|---|---|---|---|---|---|---|\n");
    for (const Row& row : rows)
        table += markdownRow(row);
    return table;
}

QString formatMs(const Stats& stats) {
    // Median first, then the range: median 12.345, min 10.2 and max 15 give "12.3 ms (10.2–15.0)".
    return QStringLiteral("%1 ms (%2–%3)")
        .arg(number(stats.median), number(stats.min), number(stats.max));
}

Row ratioRow(const QString& id, const QString& measure, const Stats& tavrick, const Stats& floor,
             std::optional<double> goal) {
    // A zero floor median gives a ratio of 0 instead of a division by zero. Medians of 30 and 20
    // give 1.50; with goal 2 the row reads "≤ 2.00" and PASS, and with goal 1.2 it reads MISS.
    const double ratio = floor.median > 0 ? tavrick.median / floor.median : 0;
    Row row =
        noteRow(id, measure, formatMs(tavrick), formatMs(floor), QString::number(ratio, 'f', 2));
    // Without a goal the row keeps noteRow's dashes in the goal and result columns.
    if (goal) {
        row.goal = QStringLiteral("≤ %1").arg(*goal, 0, 'f', 2);
        row.result = ratio <= *goal ? QStringLiteral("PASS") : QStringLiteral("MISS");
    }
    return row;
}

Row limitRow(const QString& id, const QString& measure, const Stats& value, const QString& unit,
             double goal) {
    // Only the median decides the verdict; min and max are shown but never compared. The goal
    // prints with arg's default formatting, so 500 shows as "≤ 500 ms".
    return Row{id,
               measure,
               QStringLiteral("%1 %4 (%2–%3)")
                   .arg(number(value.median), number(value.min), number(value.max), unit),
               QStringLiteral("—"),
               QStringLiteral("—"),
               QStringLiteral("≤ %1 %2").arg(goal).arg(unit),
               value.median <= goal ? QStringLiteral("PASS") : QStringLiteral("MISS")};
}

Row noteRow(const QString& id, const QString& measure, const QString& tavrick, const QString& floor,
            const QString& ratio) {
    return Row{id, measure, tavrick, floor, ratio, QStringLiteral("—"), QStringLiteral("—")};
}

GitOutput bareGit(const QString& cwd, const QStringList& args, const QMap<QString, QString>& env,
                  const std::optional<QByteArray>& input) {
    // Waits for git to exit with no timeout. Only a failure to start is fatal; a failing git is
    // reported through exitCode.
    QProcess process;
    process.setProgram(gitExecutable);
    process.setArguments(args);
    process.setWorkingDirectory(cwd);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Entries of `env` override or add to the inherited environment.
    for (auto it = env.cbegin(); it != env.cend(); ++it)
        environment.insert(it.key(), it.value());
    process.setProcessEnvironment(environment);
    // With no input, git shares this process's stdin. With input, the bytes are written and the
    // channel is closed so git sees end of file.
    if (!input)
        process.setInputChannelMode(QProcess::ForwardedInputChannel);
    process.start();
    if (!process.waitForStarted(-1))
        qFatal("cannot start git: %s", qPrintable(process.errorString()));
    if (input) {
        process.write(*input);
        process.closeWriteChannel();
    }
    process.waitForFinished(-1);
    // A crash gives exit code -1, so a caller testing for 0 treats it as a failure.
    return {process.readAllStandardOutput(), process.readAllStandardError(),
            process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1};
}

QByteArray git(const QString& cwd, const QStringList& args,
               const std::optional<QByteArray>& input) {
    // No extra environment. Any nonzero exit, including the -1 of a crash, ends the program and
    // prints git's stderr.
    const GitOutput output = bareGit(cwd, args, {}, input);
    if (output.exitCode != 0)
        qFatal("git %s failed: %s", qPrintable(args.join(QLatin1Char(' '))),
               output.standardError.constData());
    return output.standardOutput;
}

QList<QStringList> loadPlanCommands(qint64 depth) {
    // The log asks for one commit more than the depth, so depth 10 gives "-11". The fields are
    // separated by tabs (%x09), so subjects containing spaces stay whole.
    return {{QStringLiteral("rev-parse"), QStringLiteral("--show-toplevel")},
            {QStringLiteral("symbolic-ref"), QStringLiteral("--short"), QStringLiteral("-q"),
             QStringLiteral("HEAD")},
            {QStringLiteral("rev-list"), QStringLiteral("--count"), QStringLiteral("--no-merges"),
             QStringLiteral("HEAD")},
            {QStringLiteral("log"), QStringLiteral("-%1").arg(depth + 1),
             QStringLiteral("--no-merges"), QStringLiteral("--date=format:%b %-d, %Y"),
             QStringLiteral("--pretty=format:%H%x09%h%x09%an%x09%ad%x09%ct%x09%s")}};
}

void FastImport::commit(const QString& subject, const Files& files) {
    // Marks count up from 1 with the commits, and each commit's time is a fixed base plus 60 s per
    // mark, so the same sequence of calls always produces the same hashes.
    ++m_count;
    const QByteArray stamp = QByteArray::number(1700000000 + 60 * m_count) + " +0000\n";
    const QByteArray message = subject.toUtf8() + '\n';
    // With no from line, fast-import puts each commit on top of the branch's previous commit in
    // the stream, which makes the history linear. data takes a byte count, so sizes are taken
    // after the UTF-8 conversion.
    m_stream += "commit refs/heads/main\nmark :" + QByteArray::number(m_count) +
                "\nauthor Bench Author <bench@example.com> " + stamp +
                "committer Bench Author <bench@example.com> " + stamp + "data " +
                QByteArray::number(message.size()) + '\n' + message;
    // Each listed file is replaced in full, inline, with mode 100644; files that are not listed
    // carry over from the parent.
    for (const auto& [path, content] : files)
        m_stream += "M 100644 inline " + path.toUtf8() + "\ndata " +
                    QByteArray::number(content.size()) + '\n' + content + '\n';
    // The blank line ends the commit command.
    m_stream += '\n';
}

void FastImport::writeRepository(const QString& path, WorkTree workTree) const {
    // mkpath creates any missing parents. init then names the first branch main, matching the ref
    // the stream writes.
    QDir().mkpath(path);
    git(path, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"),
               QStringLiteral("main")});
    // No housekeeping in the middle of a timed run: every run must do the same work.
    git(path, {QStringLiteral("config"), QStringLiteral("gc.auto"), QStringLiteral("0")});
    git(path,
        {QStringLiteral("config"), QStringLiteral("maintenance.auto"), QStringLiteral("false")});
    // The stream goes in on stdin. fast-import writes only objects and refs, leaving the index and
    // work tree empty.
    git(path, {QStringLiteral("fast-import"), QStringLiteral("--quiet")}, m_stream);
    // The hard reset fills the index and work tree from main's tip.
    if (workTree == WorkTree::CheckedOut)
        git(path, {QStringLiteral("reset"), QStringLiteral("-q"), QStringLiteral("--hard")});
}

FastImport partsHistory(int count) {
    FastImport history;
    history.commit(QStringLiteral("Start the project"),
                   {{QStringLiteral("README.md"), "A project to rebase.\n"}});
    // Paths are zero-padded to three digits (part 7 becomes parts/part007.txt), so they sort in
    // commit order up to 999.
    for (int i = 1; i <= count; ++i)
        history.commit(QStringLiteral("Add part %1").arg(i),
                       {{QStringLiteral("parts/part%1.txt").arg(i, 3, 10, QLatin1Char('0')),
                         "Part " + QByteArray::number(i) + "\nwritten for the benchmark\n"}});
    return history;
}

FastImport reworkHistory(int fileCount, int lineCount) {
    FastImport history;
    FastImport::Files before;
    FastImport::Files after;
    // before and after list the same paths in the same order, so the second commit rewrites every
    // file.
    for (int file = 0; file < fileCount; ++file) {
        QByteArray original;
        QByteArray reworked;
        for (int line = 0; line < lineCount; ++line) {
            const QByteArray text = "    int value" + QByteArray::number(line) + " = compute(" +
                                    QByteArray::number(file) + ", " + QByteArray::number(line) +
                                    "); // sample\n";
            original += text;
            // Only lines where line % 12 == 6 change; every other line passes through unchanged.
            if (line % 12 != 6) {
                reworked += text;
                continue;
            }
            switch (line / 12 % 3) {
            case 0:
                reworked += "    int value" + QByteArray::number(line) + " = adjust(" +
                            QByteArray::number(file) + ") + 1;\n";
                break;
            case 1:
                break;
            default:
                reworked += text + "    log(\"value\", value" + QByteArray::number(line) + ");\n";
            }
        }
        // File numbers are padded to four digits, so file 42 becomes src/unit0042.cpp.
        const QString path = QStringLiteral("src/unit%1.cpp").arg(file, 4, 10, QLatin1Char('0'));
        before.append({path, original});
        after.append({path, reworked});
    }
    history.commit(QStringLiteral("Add the units"), before);
    history.commit(QStringLiteral("Rework the units"), after);
    return history;
}

QString head(const QString& repo) {
    // trimmed drops the newline that ends rev-parse's output.
    return QString::fromUtf8(
        git(repo, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}).trimmed());
}

void resetBranch(const QString& repo, const QString& tip) {
    git(repo, {QStringLiteral("reset"), QStringLiteral("-q"), QStringLiteral("--hard"), tip});
    // for-each-ref prints one "delete <ref>" line per ref under refs/tavrick-backup/, which is the
    // format update-ref --stdin reads, so all backups go in a single run.
    const QByteArray deletions =
        git(repo, {QStringLiteral("for-each-ref"), QStringLiteral("--format=delete %(refname)"),
                   QStringLiteral("refs/tavrick-backup/")});
    // With no backups the output is empty and the second git run is skipped.
    if (!deletions.isEmpty())
        git(repo, {QStringLiteral("update-ref"), QStringLiteral("--stdin")}, deletions);
}

// The values in that file are in kB, so dividing by 1024 gives MB: "VmRSS:   204800 kB" gives 200.
// Returns 0 when the file can't be read or the field is absent.
double memoryMb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The colon stops a field name from matching a longer name that starts the same way.
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

void awaitSession(const RebaseSession& session, void (RebaseSession::*signal)()) {
    // Uses waitForSignal's default timeout and puts the session's status into the fatal message.
    if (!waitForSignal(&session, signal))
        qFatal("the session did not answer: %s", qPrintable(session.status()));
}

void writeLongHistory(const QString& path, int commitCount) {
    FastImport history;
    // i % 50 cycles through src/file0.txt to src/file49.txt, so commit 50 rewrites file0 again.
    // Each content names its commit, so every commit is a real change.
    for (int i = 1; i <= commitCount; ++i)
        history.commit(QStringLiteral("Change number %1").arg(i),
                       {{QStringLiteral("src/file%1.txt").arg(i % 50),
                         "line written by commit " + QByteArray::number(i) + '\n'}});
    history.writeRepository(path);
    git(path,
        {QStringLiteral("commit-graph"), QStringLiteral("write"), QStringLiteral("--reachable")});
}

void loadFully(RebaseSession& session, const QString& repo, qint64 depth) {
    int counted = 0;
    // Connected before load, so a hunkCountsLoaded emitted during the load is not missed.
    const QMetaObject::Connection connection =
        QObject::connect(&session, &RebaseSession::hunkCountsLoaded, [&] { ++counted; });
    session.load(repo, depth);
    awaitReads(session);
    // An empty plan never gets hunk counts, so the loop stops there and the size check below
    // reports it.
    while (counted == 0 && !session.plan().isEmpty())
        spin(1);
    // The lambda holds the local counter by reference, so the connection has to go before the
    // function returns.
    QObject::disconnect(connection);
    // The plan must hold exactly `depth` commits; a shorter history is fatal.
    if (session.plan().size() != depth)
        qFatal("the session did not load: %s", qPrintable(session.status()));
}

void awaitReads(const RebaseSession& session) {
    QElapsedTimer waited;
    waited.start();
    // Polls in 1 ms event-loop turns so the session's own work keeps running, and gives up after
    // 600,000 ms, which is ten minutes.
    while (session.isLoading() || session.isLoadingDiff()) {
        if (waited.elapsed() > 600000)
            qFatal("the session did not finish reading: %s", qPrintable(session.status()));
        spin(1);
    }
}

void spin(int ms) {
    // A nested event loop rather than a sleep: timers, queued signals and frames all run while it
    // waits.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void resetPeakMemory() {
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    // Written only if the file opens; otherwise the peak is left as it was, without an error.
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

} // namespace Bench
