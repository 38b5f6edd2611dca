/*
 * Builds the plan a rebase starts from and reads per-commit details for display. loadPlan first
 * settles the repository layout and HEAD, either from one rev-parse run or from a known
 * RepositoryAfter. It then starts the branch listing, the configuration read and the commit count
 * so they run beside the log. The log is parsed oldest first into pick rows, and rangeGraph is
 * read only when those rows are not one straight chain on the base. Every Pending started here is
 * waited on exactly once: branchRead in branchesAt, configRead in rewriteConfig.
 */
#include "EngineError.h"
#include "GitFormat.h"
#include "GitText.h"
#include "RebaseEngine.h"

#include <QDateTime>
#include <QSet>
#include <QTimeZone>

#include <limits>

namespace {
// Month name, day without padding and year; git prints this as the fifth tab-separated field,
// which becomes the commit's displayed date.
const QString logDateFormat = QStringLiteral("--date=format:%b %-d, %Y");
// The parents first, then what parseCommitLine reads.
const QString logPrettyFormat =
    QStringLiteral("--pretty=format:%P%x09%H%x09%h%x09%an%x09%ad%x09%at%x09%s");

// One parsed log run, with what loadPlan needs to tell whether the range is linear without a
// second git call.
struct Log {
    QList<Commit> commits; // oldest first
    // Whether each commit's only parent is the one before it.
    bool chained = true;
    QString oldestParents; // the parents of the oldest commit, as git printed them
};

// git prints newest first; plans are oldest first.
Log parseLog(const QString& output) {
    // Lines arrive newest first, so childsParent holds the parent field of the newer commit just
    // read. The commit read next must have exactly that hash for the chain to hold. Example: C
    // with parents "B", then B with parents "A": both match, chained stays true and oldestParents
    // ends as "A". A parent field of two hashes never equals one hash.
    Log log;
    QStringView childsParent;
    for (QStringView line : QStringView(output).split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype tab = line.indexOf(u'\t');
        // A line without a tab carries no parent field; it is skipped and leaves childsParent as
        // it was.
        if (tab < 0)
            continue;
        // A line parseCommitLine rejects is dropped entirely, so it neither breaks the chain nor
        // moves childsParent.
        if (std::optional<Commit> commit = RebaseEngine::parseCommitLine(line.mid(tab + 1))) {
            if (!log.commits.isEmpty() && childsParent != commit->fullHash)
                log.chained = false;
            childsParent = line.first(tab);
            log.commits.prepend(*commit);
        }
    }
    log.oldestParents = childsParent.toString();
    return log;
}

// Decimal with an optional sign; anything else counts as 0.
qint64 parseCount(const QString& text) {
    // Base 10 only, so text such as "0x10" or an empty string gives 0.
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? value : 0;
}

// Every commit becomes a Pick with both optional fields empty; the order of the input range is
// kept.
QList<PlanItem> planOf(QList<Commit>::const_iterator begin, QList<Commit>::const_iterator end) {
    QList<PlanItem> plan;
    plan.reserve(end - begin);
    for (auto it = begin; it != end; ++it)
        plan.append(PlanItem{*it, Verb::Pick, std::nullopt, std::nullopt});
    return plan;
}
} // namespace

// Splits off the first five tab-separated fields and keeps the rest of the line as the sixth. A
// subject containing tabs therefore stays whole. Fewer than five tabs gives no commit, and a
// timestamp that does not parse as a number becomes 0.
std::optional<Commit> RebaseEngine::parseCommitLine(QStringView line) {
    QStringView fields[6];
    int count = 0;
    qsizetype start = 0;
    while (count < 5) {
        const qsizetype tab = line.indexOf(u'\t', start);
        if (tab < 0)
            break;
        fields[count++] = line.mid(start, tab - start);
        start = tab + 1;
    }
    if (count != 5)
        return std::nullopt;
    fields[5] = line.mid(start);
    bool ok = false;
    const double timestamp = fields[4].toDouble(&ok);
    return Commit{fields[0].toString(), fields[1].toString(), fields[5].toString(),
                  fields[2].toString(), fields[3].toString(), ok ? timestamp : 0};
}

// Throws EngineError when there is no repository, no commit, nothing above the base, or a git run
// fails. The returned plan is always oldest first.
LoadedPlan RebaseEngine::loadPlan(qint64 depth, const std::optional<QString>& customBase,
                                  const std::optional<RepositoryAfter>& known) const {
    // Reads that need nothing from each other run side by side: the configuration (for the
    // branches that move with the plan) beside everything, the count beside the log.
    std::optional<GitRunner::Pending> configRead;
    LoadedPlan loaded;
    QString headRef;
    // With a known state, the rev-parse run and the configuration read are skipped. updateRefs is
    // then taken from `known` further down.
    if (known) {
        m_layout = Layout{known->gitDir, known->topLevel, {}, {}, {}};
        loaded.head = known->head;
        headRef = QStringLiteral("refs/heads/") + known->branch;
    } else {
        configRead = startRewriteConfig();
        // One run answers "is this a repository", where its git directory is (for the
        // operation check) and which branch and commit are checked out; everything after reads
        // from that commit, so the plan is of one moment even while someone commits.
        const GitRunner::Result head =
            m_runner.runImpl({QStringLiteral("rev-parse"), QStringLiteral("--show-toplevel"),
                              QStringLiteral("--absolute-git-dir"), QStringLiteral("HEAD"),
                              QStringLiteral("--symbolic-full-name"), QStringLiteral("HEAD")});
        // rev-parse prints the top level, the absolute git directory, the HEAD hash and HEAD's
        // symbolic name, one a line, in that order.
        const QStringList lines = head.standardOutput.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (lines.size() < 2)
            throw EngineError::notARepo(head.standardError.trimmed());
        m_layout = Layout{lines[1], lines[0], {}, {}, {}};
        // Two lines but a failing exit means HEAD itself did not resolve. The layout is already
        // set at this point.
        if (head.exitCode != 0)
            throw EngineError::tooFewCommits(); // no commit yet
        // value() gives "" for a missing line. A detached HEAD prints "HEAD" as its symbolic name,
        // so loaded.branch stays unset below.
        loaded.head = lines.value(2);
        headRef = lines.value(3);
    }
    if (headRef.startsWith(QLatin1String("refs/heads/")))
        loaded.branch = headRef.mid(11);
    loaded.operationInProgress = operationInProgress();

    // Only starts the log; the caller chooses when to wait, so other reads can run meanwhile.
    const auto startLog = [&](const QStringList& selection) {
        QStringList args{QStringLiteral("log"), QStringLiteral("--no-merges"), logDateFormat,
                         logPrettyFormat};
        args << GitFormat::logOptions() << selection;
        return m_runner.start(args);
    };
    const auto takeLog = [](GitRunner::Pending& run, const QString& failure) {
        const GitRunner::Result log = run.wait();
        if (log.exitCode != 0)
            throw EngineError::gitFailed(failure + log.standardError);
        return parseLog(log.standardOutput);
    };
    // Started before either log so it runs alongside them; branchesAt waits on it.
    GitRunner::Pending branchRead = m_runner.start(
        {QStringLiteral("for-each-ref"), QStringLiteral("--format=%(objectname)%00%(refname)"),
         QStringLiteral("refs/heads/")});
    // Whether the commits above the base are only the plan's rows, one on the other.
    bool linear = false;

    if (customBase) {
        // Custom base: the rows are all non-merge commits in base..head. linear also needs the
        // oldest row's parents to be exactly `customBase` as git prints it, so a base given as a
        // short hash or a name never counts as linear.
        GitRunner::Pending log = startLog({*customBase + QStringLiteral("..") + loaded.head});
        const Log read =
            takeLog(log, QStringLiteral("git log ") + *customBase + QStringLiteral("..HEAD: "));
        const QList<Commit>& commits = read.commits;
        if (commits.isEmpty())
            throw EngineError::tooFewCommits();
        loaded.plan = planOf(commits.cbegin(), commits.cend());
        loaded.base = *customBase;
        loaded.chopableTotal = commits.size();
        linear = read.chained && read.oldestParents == *customBase &&
                 commits.last().fullHash == loaded.head;
    } else {
        if (depth < 0)
            throw EngineError::tooFewCommits();
        GitRunner::Pending count =
            m_runner.start({QStringLiteral("rev-list"), QStringLiteral("--count"),
                            QStringLiteral("--no-merges"), loaded.head});
        // depth + 1 commits, or all there are: the base and up to `depth` rows above it.
        QStringList selection{loaded.head};
        // A depth at or above int's maximum reads the whole history. Example: depth 3 gives "-4
        // <head>", which is the base plus up to three rows.
        if (depth < std::numeric_limits<int>::max())
            selection.prepend(QStringLiteral("-%1").arg(depth + 1));
        GitRunner::Pending log = startLog(selection);
        // The count minus one is how many commits can sit above some base. A one-commit history
        // gives 0 and throws, and so does a depth of 0.
        const qint64 chopable = parseCount(count.wait().standardOutput.trimmed()) - 1;
        if (chopable < 0 || std::min(depth, chopable) == 0)
            throw EngineError::tooFewCommits();
        const Log read = takeLog(log, QStringLiteral("git log: "));
        const QList<Commit>& commits = read.commits;
        if (commits.size() < 2)
            throw EngineError::tooFewCommits();
        // The oldest commit read is the base, so no parents check is needed here as with a custom
        // base.
        loaded.base = commits.first().fullHash;
        loaded.plan = planOf(commits.cbegin() + 1, commits.cend());
        loaded.chopableTotal = chopable;
        linear = read.chained && commits.last().fullHash == loaded.head;
    }
    // The graph costs another git run, so it is read only when the rows are not a single chain
    // ending at HEAD.
    if (!linear)
        loaded.graph = rangeGraph(loaded.base, loaded.head);
    loaded.branchesAt = branchesAt(loaded.plan, branchRead, headRef);
    RewriteConfig config;
    // configRead is set only when `known` is empty, so `known` is always present on the else path.
    if (configRead)
        config = rewriteConfig(*configRead);
    else
        config.updateRefs = known->updateRefs;
    loaded.movingBranches = branchesMovingWith(loaded.plan, config);
    return loaded;
}

// Each rev-list line is a commit followed by its parents. operator[] creates the entry even when a
// commit has no parents, so a root commit maps to an empty list. A failing run throws.
RangeGraph RebaseEngine::rangeGraph(const QString& base, const QString& head) const {
    const GitRunner::Result list =
        m_runner.runImpl({QStringLiteral("rev-list"), QStringLiteral("--parents"),
                          base + QStringLiteral("..") + head});
    if (list.exitCode != 0)
        throw EngineError::gitFailed(QStringLiteral("git rev-list: ") + list.standardError);
    RangeGraph graph;
    for (QStringView line : QStringView(list.standardOutput).split(u'\n', Qt::SkipEmptyParts)) {
        const QList<QStringView> hashes = line.split(u' ', Qt::SkipEmptyParts);
        QStringList& parents = graph.parents[hashes.first().toString()];
        for (qsizetype i = 1; i < hashes.size(); ++i)
            parents.append(hashes[i].toString());
    }
    return graph;
}

// Maps each plan row's hash to the short names of the branches pointing at it. HEAD's own branch
// is left out. Example: "abc…\0refs/heads/topic" with abc a row gives branches["abc…"] =
// {"topic"}. A line without a NUL is dropped by the separator check.
QMap<QString, QStringList> RebaseEngine::branchesAt(const QList<PlanItem>& plan,
                                                    GitRunner::Pending& read,
                                                    const QString& headRef) {
    QSet<QString> rows;
    for (const PlanItem& item : plan)
        rows.insert(item.id());
    QMap<QString, QStringList> branches;
    const GitRunner::Result refs = read.wait();
    for (QStringView line : QStringView(refs.standardOutput).split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype separator = line.indexOf(QChar(0));
        const QStringView name = line.mid(separator + 1);
        if (separator < 0 || name == headRef || !rows.contains(line.first(separator).toString()))
            continue;
        branches[line.first(separator).toString()].append(
            name.mid(QStringLiteral("refs/heads/").size()).toString());
    }
    return branches;
}

QString RebaseEngine::diff(const QString& hash) const {
    // Passes the patch, including its stat, through GitText::forDisplay.
    return GitText::forDisplay(commitPatch(hash, true));
}

QString RebaseEngine::commitPatch(const QString& hash, bool stat) const {
    return m_runner.runImpl(GitFormat::showCommit(hash, stat)).standardOutput;
}

QString RebaseEngine::message(const QString& hash) const {
    QStringList args{QStringLiteral("log"), QStringLiteral("-1"),
                     QStringLiteral("--pretty=format:%B")};
    args << GitFormat::logOptions() << hash;
    const GitRunner::Result result = m_runner.runImpl(args);
    // The full raw message (%B); a failing run gives "".
    return result.exitCode == 0 ? result.standardOutput : QString();
}

namespace {
// An empty hash asks for --stdin mode, where git prints each commit id before its patch. Otherwise
// --no-commit-id leaves only the patch. --root lets a root commit diff against the empty tree.
QStringList hunkCountArgs(const QString& hash) {
    // With --stdin git names each commit before its patch; that line is what splits the counts.
    QStringList args{QStringLiteral("diff-tree"), QStringLiteral("-p"), QStringLiteral("--root")};
    args << GitFormat::diffOptions();
    if (hash.isEmpty())
        args << QStringLiteral("--stdin");
    else
        args << QStringLiteral("--no-commit-id") << hash;
    return args;
}

bool isHunkHeader(QByteArrayView line) {
    return line.startsWith("@@ ");
}
} // namespace

int RebaseEngine::hunkCount(const QString& hash) const {
    try {
        const GitRunner::RawResult result = m_runner.runRaw(hunkCountArgs(hash));
        if (result.exitCode != 0)
            return 0;
        const QByteArray& output = result.standardOutput;
        // Counts hunk headers that start a line: every "\n@@ " plus one when the output itself
        // begins with a header. A failing run or a launch error gives 0.
        return int(output.count("\n@@ ") + (isHunkHeader(output) ? 1 : 0));
    } catch (const GitLaunchError&) {
        return 0;
    }
}

// Every requested hash is in the result, starting at 0, so an empty result from git still answers
// each one.
QHash<QString, int> RebaseEngine::hunkCounts(const QStringList& hashes) const {
    QHash<QString, int> counts;
    for (const QString& hash : hashes)
        counts.insert(hash, 0);
    if (hashes.isEmpty())
        return counts;
    try {
        // Counted on the bytes, commit by commit: git prints each commit's hash on a line of
        // its own before its patch; unknown hashes print nothing and merges show no patch, so
        // both stay at 0. Whatever a commit's content is, it touches only its own count.
        const GitRunner::RawResult result =
            m_runner.runRaw(hunkCountArgs({}), {}, hashes.join(QLatin1Char('\n')).toUtf8() + '\n');
        if (result.exitCode != 0)
            return counts;
        int* current = nullptr;
        const QByteArrayView output(result.standardOutput);
        // Walks the raw bytes line by line; the last line may lack a trailing newline.
        for (qsizetype start = 0; start < output.size();) {
            qsizetype end = output.indexOf('\n', start);
            if (end < 0)
                end = output.size();
            const QByteArrayView line = output.sliced(start, end - start);
            start = end + 1;
            // Patch body lines begin with '+', '-' or a space, so only real hunk headers match.
            // Headers before the first recognised hash are not counted, because current is still
            // null.
            if (isHunkHeader(line)) {
                if (current)
                    ++*current;
            } else if (line.size() >= 40 && line.size() <= 64 &&
                       QChar::isLetterOrNumber(uchar(line[0]))) {
                if (auto it = counts.find(QString::fromLatin1(line)); it != counts.end()) {
                    current = &it.value();
                    *current = 0; // a hash asked for twice is printed twice
                }
            }
        }
    } catch (const GitLaunchError&) {
    }
    return counts;
}

// A UTC stamp in yyyyMMdd-HHmmss form, so stamps sort as text in time order.
QString RebaseEngine::timestampString() {
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}
