/*
 * Reads the branch's history with git to build a rebase plan, and asks git for one commit's diff
 * and for hunk counts. loadPlan checks that the folder is a repository and reads the branch name.
 * It then takes either every non-merge commit after a given base, or the newest `depth` non-merge
 * commits with the one before them as the base. Each log line is split by parseCommitLine into a
 * Commit, and the list is built oldest first. Hunk counts come from counting "@@ " lines in
 * diff-tree patches, and any git failure counts as zero hunks.
 */
#include "EngineError.h"
#include "RebaseEngine.h"

#include <QDateTime>
#include <QTimeZone>

namespace {
// Author dates as a short month name, an unpadded day and the year.
const QString logDateFormat = QStringLiteral("--date=format:%b %-d, %Y");
// Six tab-separated fields: full hash, short hash, author, formatted date, committer time in
// seconds, and subject last.
const QString logPrettyFormat =
    QStringLiteral("--pretty=format:%H%x09%h%x09%an%x09%ad%x09%ct%x09%s");

// git prints newest first; plans are oldest first.
QList<Commit> parseLog(const QString& output) {
    QList<Commit> commits;
    // Empty lines and lines that do not parse are dropped.
    for (QStringView line : QStringView(output).split(u'\n', Qt::SkipEmptyParts)) {
        if (std::optional<Commit> commit = RebaseEngine::parseCommitLine(line))
            commits.prepend(*commit);
    }
    return commits;
}

// Decimal with an optional sign; anything else counts as 0.
qint64 parseCount(const QString& text) {
    bool ok = false;
    // Fails on empty text or trailing characters, which then give 0.
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? value : 0;
}

QList<PlanItem> planOf(QList<Commit>::const_iterator begin, QList<Commit>::const_iterator end) {
    QList<PlanItem> plan;
    plan.reserve(end - begin);
    for (auto it = begin; it != end; ++it)
        plan.append(PlanItem{*it, Verb::Pick, std::nullopt, std::nullopt});
    return plan;
}
} // namespace

std::optional<Commit> RebaseEngine::parseCommitLine(QStringView line) {
    QStringView fields[6];
    int count = 0;
    qsizetype start = 0;
    // Only the first five tabs split, so tabs inside the subject stay in it.
    while (count < 5) {
        const qsizetype tab = line.indexOf(u'\t', start);
        if (tab < 0)
            break;
        fields[count++] = line.mid(start, tab - start);
        start = tab + 1;
    }
    // A line with fewer than five tabs is not a commit line.
    if (count != 5)
        return std::nullopt;
    fields[5] = line.mid(start);
    bool ok = false;
    // An unreadable time gives 0 rather than rejecting the line.
    const double timestamp = fields[4].toDouble(&ok);
    // Fields reordered to full hash, short hash, subject, author, date and time; for example
    // "H\th\tA\tD\t17\tFix a\tb" gives subject "Fix a\tb" and time 17.
    return Commit{fields[0].toString(), fields[1].toString(), fields[5].toString(),
                  fields[2].toString(), fields[3].toString(), ok ? timestamp : 0};
}

LoadedPlan RebaseEngine::loadPlan(qint64 depth, const std::optional<QString>& customBase) const {
    const GitRunner::Result topLevel =
        m_runner.runImpl({QStringLiteral("rev-parse"), QStringLiteral("--show-toplevel")});
    if (topLevel.exitCode != 0)
        throw EngineError::notARepo(topLevel.standardError.trimmed());

    LoadedPlan loaded;
    // With a detached HEAD, -q makes git print nothing, so branch stays empty.
    loaded.branch = m_runner
                        .runImpl({QStringLiteral("symbolic-ref"), QStringLiteral("--short"),
                                  QStringLiteral("-q"), QStringLiteral("HEAD")})
                        .standardOutput.trimmed();

    if (customBase) {
        // base..HEAD covers the commits reachable from HEAD but not from the base.
        const QString range = *customBase + QStringLiteral("..HEAD");
        const GitRunner::Result log =
            m_runner.runImpl({QStringLiteral("log"), QStringLiteral("--no-merges"), logDateFormat,
                              logPrettyFormat, range});
        if (log.exitCode != 0)
            throw EngineError::gitFailed(QStringLiteral("git log ") + range + QStringLiteral(": ") +
                                         log.standardError);
        const QList<Commit> commits = parseLog(log.standardOutput);
        if (commits.isEmpty())
            throw EngineError::tooFewCommits();
        loaded.plan = planOf(commits.cbegin(), commits.cend());
        loaded.base = *customBase;
        loaded.chopableTotal = commits.size();
        return loaded;
    }

    // One commit is held back to serve as the base. A failed rev-list prints nothing, which parses
    // as 0 and gives -1.
    const qint64 chopable =
        parseCount(m_runner
                       .runImpl({QStringLiteral("rev-list"), QStringLiteral("--count"),
                                 QStringLiteral("--no-merges"), QStringLiteral("HEAD")})
                       .standardOutput.trimmed()) -
        1;
    if (chopable < 0 || depth < 0)
        throw EngineError::tooFewCommits();
    // Example: depth 10 in a history of 25 non-merge commits gives chopable 24 and n 10; log -11
    // then yields 11 commits, the oldest becomes the base and ten form the plan.
    const qint64 n = std::min(depth, chopable);
    if (n == 0)
        throw EngineError::tooFewCommits();

    const GitRunner::Result log =
        m_runner.runImpl({QStringLiteral("log"), QStringLiteral("-%1").arg(n + 1),
                          QStringLiteral("--no-merges"), logDateFormat, logPrettyFormat});
    if (log.exitCode != 0)
        throw EngineError::gitFailed(QStringLiteral("git log: ") + log.standardError);
    const QList<Commit> commits = parseLog(log.standardOutput);
    if (commits.size() < 2)
        throw EngineError::tooFewCommits();
    // Commits are oldest first, so the first one is the base.
    loaded.base = commits.first().fullHash;
    loaded.plan = planOf(commits.cbegin() + 1, commits.cend());
    loaded.chopableTotal = chopable;
    return loaded;
}

QString RebaseEngine::diff(const QString& hash) const {
    return m_runner
        .runImpl({QStringLiteral("show"), QStringLiteral("--stat"), QStringLiteral("--patch"),
                  QStringLiteral("--no-color"), hash})
        .standardOutput;
}

int RebaseEngine::hunkCount(const QString& hash) const {
    try {
        const GitRunner::Result result = m_runner.runImpl(
            {QStringLiteral("diff-tree"), QStringLiteral("--no-commit-id"), QStringLiteral("-p"),
             QStringLiteral("--no-color"), QStringLiteral("--root"), hash});
        if (result.exitCode != 0)
            return 0;
        int count = 0;
        for (QStringView line : QStringView(result.standardOutput).split(u'\n')) {
            if (line.startsWith(u"@@ "))
                ++count;
        }
        return count;
    } catch (const GitLaunchError&) {
        return 0;
    }
}

QHash<QString, int> RebaseEngine::hunkCounts(const QStringList& hashes) const {
    QHash<QString, int> counts;
    for (const QString& hash : hashes)
        counts.insert(hash, 0);
    // An empty request returns without starting git.
    if (hashes.isEmpty())
        return counts;
    try {
        // git prints each commit's hash on a line of its own before its patch; unknown
        // hashes print nothing and merges show no patch, so both stay at 0.
        const GitRunner::Result result = m_runner.runImpl(
            {QStringLiteral("diff-tree"), QStringLiteral("--stdin"), QStringLiteral("-p"),
             QStringLiteral("--no-color"), QStringLiteral("--root")},
            {}, hashes.join(QLatin1Char('\n')) + QLatin1Char('\n'));
        if (result.exitCode != 0)
            return counts;
        // Points into counts. No insert happens during the loop, so the pointer stays valid.
        int* current = nullptr;
        for (QStringView line : QStringView(result.standardOutput).split(u'\n')) {
            if (line.startsWith(u"@@ ")) {
                if (current)
                    ++*current;
            } else if (line.size() >= 40 && line.size() <= 64 && line[0].isLetterOrNumber()) {
                if (auto it = counts.find(line.toString()); it != counts.end()) {
                    current = &it.value();
                    *current = 0; // a hash asked for twice is printed twice
                }
            }
        }
    } catch (const GitLaunchError&) {
    }
    return counts;
}

QString RebaseEngine::timestampString() {
    // UTC, zero-padded from year down to seconds, so these strings sort in time order.
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}
