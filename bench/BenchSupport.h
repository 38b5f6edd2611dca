#pragma once

#include <QByteArray>
#include <QEventLoop>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>
#include <utility>

class RebaseSession;

// What every measure shares: timing side by side, git run bare, synthetic repositories and
// the rows of the final table.

namespace Bench {

struct Stats {
    double median = 0;
    double min = 0;
    double max = 0;
};
Stats statsOf(QList<double> values);

// Milliseconds spent in `work`.
double elapsedMs(const std::function<void()>& work);

// Each action does its own untimed preparation and returns the milliseconds of its timed
// part. One untimed round first, then `runs` rounds; within a round the actions take turns,
// so a busy machine slows them all alike. Gives each action's times, round by round.
QList<QList<double>> runInterleaved(int runs, const QList<std::function<double()>>& actions);
// The same, summed up.
QList<Stats> timeInterleaved(int runs, const QList<std::function<double()>>& actions);

// One line of the table. A child process prints its rows; the driver gathers and prints them.
struct Row {
    QString id;
    QString measure;
    QString tavrick;
    QString floor;
    QString ratio;
    QString goal;
    QString result;
};
void emitRow(const Row& row);
std::optional<Row> parseRow(const QString& line);
QString markdownRow(const Row& row);
QString markdownTable(const QList<Row>& rows);

QString formatMs(const Stats& stats);
// Tavrick against its floor, with the goal for the ratio of medians (none: information only).
Row ratioRow(const QString& id, const QString& measure, const Stats& tavrick, const Stats& floor,
             std::optional<double> goal);
// A figure with an absolute goal (a time or a size), and no floor.
Row limitRow(const QString& id, const QString& measure, const Stats& value, const QString& unit,
             double goal);
// Information only: no goal, no verdict.
Row noteRow(const QString& id, const QString& measure, const QString& tavrick,
            const QString& floor = QStringLiteral("—"), const QString& ratio = QStringLiteral("—"));

// git run the way GitRunner runs it (QProcess, the environment, both streams read), but
// with the executable looked up once: the cost every Tavrick git run is compared against.
struct GitOutput {
    QByteArray standardOutput;
    QByteArray standardError;
    int exitCode = 0;
};
GitOutput bareGit(const QString& cwd, const QStringList& args,
                  const QMap<QString, QString>& env = {},
                  const std::optional<QByteArray>& input = std::nullopt);
// The same for setting a benchmark up: a failure ends the program.
QByteArray git(const QString& cwd, const QStringList& args,
               const std::optional<QByteArray>& input = std::nullopt);

// The git runs of RebaseEngine::loadPlan for a depth, as a user would type them.
QList<QStringList> loadPlanCommands(qint64 depth);

// Builds a linear history in one `git fast-import` run. Commits are a minute apart.
class FastImport {
public:
    using Files = QList<std::pair<QString, QByteArray>>;
    void commit(const QString& subject, const Files& files);
    enum class WorkTree { CheckedOut, NotCheckedOut };
    // Creates the repository at `path` on branch main with the history. Measures that only
    // read git's objects skip the checkout.
    void writeRepository(const QString& path, WorkTree workTree = WorkTree::CheckedOut) const;

private:
    QByteArray m_stream;
    int m_count = 0;
};

// A first commit, then `count` commits that each add a file of their own, so any order of
// them applies without conflicts.
FastImport partsHistory(int count);

// Two commits: `fileCount` files of `lineCount` lines, then one that changes every twelfth
// line of each (a replaced, a deleted or an added line by turns), so the second commit's diff
// is one hunk per twelve lines.
FastImport reworkHistory(int fileCount, int lineCount);

// A repository of `commitCount` one-line commits over 50 files, with the commit-graph git's
// own maintenance leaves on a history of that size.
void writeLongHistory(const QString& path, int commitCount);

// The full hash of HEAD.
QString head(const QString& repo);

// Puts a repository back to `tip` and deletes Tavrick's backups, so every run starts alike.
void resetBranch(const QString& repo, const QString& tip);

// From /proc/self/status, in MB: "VmRSS" or "VmHWM".
double memoryMb(const char* field);
// Starts a new peak for VmHWM.
void resetPeakMemory();

// Waits for one of the session's signals; one that never comes ends the program.
void awaitSession(const RebaseSession& session, void (RebaseSession::*signal)());
// Loads `repo` at `depth` and waits for the history, the diff and the hunk counts.
void loadFully(RebaseSession& session, const QString& repo, qint64 depth);
// Waits until the session has its history and the selected commit's diff.
void awaitReads(const RebaseSession& session);
// Keeps the event loop turning for `ms`.
void spin(int ms);

// Waits for `signal` of `sender`; false when `timeoutMs` passed first.
template <typename Object, typename Signal>
bool waitForSignal(const Object* sender, Signal signal, int timeoutMs = 600000) {
    QEventLoop loop;
    QTimer::singleShot(timeoutMs, &loop, [&loop] { loop.exit(1); });
    QObject::connect(sender, signal, &loop, [&loop] { loop.exit(0); });
    return loop.exec() == 0;
}

} // namespace Bench
