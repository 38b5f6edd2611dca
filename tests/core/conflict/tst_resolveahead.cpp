// A conflict resolved before Apply gives the history that resolving it at git's stop gives:
// random plans over random histories, each conflict the forecast finds settled ahead by a
// fixed rule, applied in memory in one twin repository and by git's rebase (which settles its
// stops with the resolutions) in another; in the third, git's rebase stops on each conflict
// and the same rule is applied there through the stop's own writer.
//
// Replay a failure with the seed and case it names:
//   TAVRICK_AHEAD_SEED=<seed> TAVRICK_AHEAD_CASE=<case> tst_resolveahead

#include "ConflictFile.h"
#include "ConflictWriter.h"
#include "GitRepoFixture.h"
#include "PlanPreview.h"
#include "PropertyCases.h"
#include "RandomHistory.h"
#include "RebaseEngine.h"
#include "RepositorySnapshot.h"
#include "TavrickError.h"
#include "TestEnvironment.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

namespace {
constexpr quint32 defaultSeed = 20261216;
constexpr int defaultCases = 40;
const char* const committerDate = "@1780000000 +0200";

// How every conflicted path is settled, ahead and at the stop alike.
enum class Rule { CommitSide, BranchSide, BothCommitFirst };

// The rule's result for one path of the forecast's conflict.
PathResolution decideAhead(const ConflictFile& file, const AheadConflict& conflict, Rule rule) {
    const ConflictStages& stages = file.stages;
    PathResolution path{stages.path, false, {}, {}};
    if (rule == Rule::BothCommitFirst && file.kind == ConflictFile::Kind::Text) {
        const QList<RegionChoice> choices(file.document.regionCount(),
                                          {RegionChoice::Kind::CommitThenBranch, {}});
        path.mode = file.mergedMode();
        path.content = *ConflictText::compose(file.document, choices);
        return path;
    }
    const std::optional<StageEntry>& side =
        rule == Rule::BranchSide ? stages.branch : stages.commit;
    if (!side) {
        path.deleted = true;
        return path;
    }
    path.mode = side->mode;
    path.content = side->mode.startsWith(QLatin1String("160"))
                       ? side->object.toLatin1()
                       : conflict.blob(*side).value_or(QByteArray());
    return path;
}

// The same decision made at git's stop, through the stop's own writer.
std::optional<QString> decideAtStop(const RebaseEngine& engine, const QString& path, Rule rule) {
    if (rule == Rule::BothCommitFirst) {
        const ConflictFile file = ConflictFile::load(engine, path);
        if (file.kind == ConflictFile::Kind::Text) {
            const QList<RegionChoice> choices(file.document.regionCount(),
                                              {RegionChoice::Kind::CommitThenBranch, {}});
            return ConflictWriter::resolveWithContent(
                engine, path, *ConflictText::compose(file.document, choices));
        }
    }
    return ConflictWriter::resolveWithSide(engine, path,
                                           rule == Rule::BranchSide ? ConflictWriter::Side::Branch
                                                                    : ConflictWriter::Side::Commit);
}

// The forecast's conflict settled by `rule`; none when a file cannot be read.
std::optional<AheadResolution> resolveAhead(const GitRunner& runner, const AheadConflict& conflict,
                                            Rule rule) {
    AheadResolution resolution{conflict.stages, {}};
    for (const ConflictStages& stages : conflict.stages) {
        const ConflictFile file = ConflictFile::read(
            runner, stages, [&](const StageEntry& entry) { return conflict.blob(entry); });
        if (!file.error.isEmpty())
            return std::nullopt;
        resolution.paths.append(decideAhead(file, conflict, rule));
    }
    return resolution;
}

// Reorders, drops and folds: the edits that make rows meet changes they were not made on.
QList<PlanItem> randomPlan(QList<PlanItem> plan, QRandomGenerator& random) {
    // Often the whole order turned round: later edits of the same lines then come first.
    if (random.bounded(100) < 60)
        std::reverse(plan.begin(), plan.end());
    for (int moves = 1 + random.bounded(4); moves > 0; --moves)
        plan.move(random.bounded(static_cast<int>(plan.size())),
                  random.bounded(static_cast<int>(plan.size())));
    for (PlanItem& row : plan) {
        const int verb = random.bounded(100);
        if (verb < 10)
            row.verb = Verb::Drop;
        else if (verb < 18)
            row.verb = Verb::Fixup;
        else if (verb < 24)
            row.verb = Verb::Squash;
    }
    pickFirstKeptRow(plan);
    return plan;
}

// git's rebase of `plan`, every stop settled by `rule` through the stop's writer.
RebaseRun applyAtStops(const GitRepoFixture& repo, const QList<PlanItem>& plan,
                       const PlanOrigin& origin, Rule rule, QString& problem) {
    const RebaseEngine engine(repo.runner());
    RebaseRun run = engine.apply(plan, origin, {}, ApplyRoute::GitRebase);
    for (int stop = 0; stop < 20 && run.outcome.kind == RebaseOutcome::Kind::Conflicted; ++stop) {
        for (const QString& path : engine.unmergedFiles()) {
            if (const std::optional<QString> refused = decideAtStop(engine, path, rule);
                refused && !refused->isEmpty()) {
                problem = QStringLiteral("the stop refused %1: %2").arg(path, *refused);
                engine.abortConflict(*run.active);
                return run;
            }
        }
        const std::shared_ptr<ActiveRebase> active = run.active;
        repo.runner().runImpl({QStringLiteral("rebase"), QStringLiteral("--continue")},
                              active->env);
        run = engine.driveLoop(plan, active);
    }
    return run;
}

struct Tally {
    int compared = 0;   // resolved ahead and applied both ways
    int inMemory = 0;   // of those, applied in memory
    int resolved = 0;   // conflicts settled ahead in those
    int unresolved = 0; // plans without a conflict, or one the rule cannot settle ahead
};
} // namespace

class TestResolveAhead : public QObject {
    Q_OBJECT

private slots:
    void resolvedAheadMatchesResolvedAtTheStop() {
        Tally tally;
        const PropertyCases cases = PropertyCases::run(
            "TAVRICK_AHEAD", defaultSeed, defaultCases,
            [&](quint32 seed, int index) { return runCase(seed, index, tally); });
        qInfo("seed %u: %d plans resolved ahead (%d conflicts) and compared, %d of them in "
              "memory; %d without one",
              cases.seed, tally.compared, tally.resolved, tally.inMemory, tally.unresolved);
        QVERIFY2(cases.failed.isEmpty(),
                 qPrintable(QStringLiteral("the two ways differ in cases ") +
                            cases.failed.join(QStringLiteral(", "))));
        if (!cases.single)
            QVERIFY2(tally.compared * 4 > cases.count && tally.inMemory > 0,
                     "too few plans conflicted to compare");
    }

    // A resolution holds for the conflict it was made on: an edit that leaves the row's merge
    // alone keeps it, one that changes what the row merges makes it stale, and a stale one is
    // never applied, in memory or at git's stop.
    void resolutionFollowsTheRowsMerge() {
        GitRepoFixture repo;
        repo.commitFile(QStringLiteral("shared.txt"), "base\n", QStringLiteral("Base"));
        repo.commitFile(QStringLiteral("shared.txt"), "a\n", QStringLiteral("A"));
        repo.commitFile(QStringLiteral("shared.txt"), "b\n", QStringLiteral("B"));
        repo.commitFile(QStringLiteral("other.txt"), "c\n", QStringLiteral("C"));
        repo.commitFile(QStringLiteral("shared.txt"), "d\n", QStringLiteral("D"));
        const LoadedPlan loaded = RebaseEngine(repo.runner()).loadPlan(4, std::nullopt);
        QStringList order;
        for (const PlanItem& item : loaded.plan)
            order.append(item.id());
        const auto forecast = [&](const QList<PlanItem>& plan) {
            return PlanPreview::predict({repo.path(), plan, loaded.base, order});
        };
        const auto settle = [&](QList<PlanItem>& plan, const PlanForecast& found) {
            QCOMPARE(found.status, PlanForecast::Status::Conflict);
            const std::optional<AheadResolution> resolution =
                resolveAhead(repo.runner(), found.conflict, Rule::CommitSide);
            QVERIFY(resolution);
            plan[found.problemRow].resolution = resolution;
        };
        const PlanItem a = loaded.plan[0], b = loaded.plan[1], c = loaded.plan[2],
                       d = loaded.plan[3];
        const auto dropped = [](PlanItem item) {
            item.verb = Verb::Drop;
            return item;
        };

        // B without A conflicts; resolved ahead, the forecast goes on past it to D.
        QList<PlanItem> plan{dropped(a), b, c, d};
        PlanForecast found = forecast(plan);
        QCOMPARE(found.problemRow, 1);
        QCOMPARE(found.conflict.stages.size(), 1);
        settle(plan, found);
        found = forecast(plan);
        QCOMPARE(found.status, PlanForecast::Status::Clean);
        QCOMPARE(found.rows[1].kind, RowForecast::Kind::Clean);
        QCOMPARE(found.rows[1].resolution, RowForecast::Resolution::Used);
        QCOMPARE(found.rows[3].kind, RowForecast::Kind::Clean);

        // C moved above B changes nothing B merges: the resolution still fits.
        const PlanItem resolvedB = plan[1];
        found = forecast({dropped(a), c, resolvedB, d});
        QCOMPARE(found.rows[2].resolution, RowForecast::Resolution::Used);

        // D moved above B: B now merges onto D's file, and D conflicts first.
        plan = {dropped(a), d, resolvedB, c};
        found = forecast(plan);
        QCOMPARE(found.problemRow, 1);
        QCOMPARE(found.rows[2].resolution, RowForecast::Resolution::None); // not reached
        settle(plan, found);
        found = forecast(plan);
        QCOMPARE(found.rows[1].resolution, RowForecast::Resolution::Used);
        QCOMPARE(found.problemRow, 2);
        QCOMPARE(found.rows[2].kind, RowForecast::Kind::Conflict);
        QCOMPARE(found.rows[2].resolution, RowForecast::Resolution::Stale);

        // A row with a resolution that no longer conflicts: the resolution goes unused.
        QList<PlanItem> unneeded{a, resolvedB, c, d};
        found = forecast(unneeded);
        QCOMPARE(found.status, PlanForecast::Status::Clean);
        QCOMPARE(found.rows[1].resolution, RowForecast::Resolution::Stale);

        // Applied, the stale one is not used: git's rebase stops on B for the user.
        const RebaseEngine engine(repo.runner());
        const RebaseRun run = engine.apply(plan, loaded.origin());
        QVERIFY2(run.outcome.kind == RebaseOutcome::Kind::Conflicted, qPrintable(run.outcome.log));
        QVERIFY(run.outcome.log.contains(QStringLiteral("Resolved ahead: ") + d.commit.shortHash));
        QCOMPARE(engine.readStoppedSha().value_or(QString()).left(7), b.commit.shortHash);
        QCOMPARE(engine.unmergedFiles(), QStringList{QStringLiteral("shared.txt")});
        engine.abortConflict(*run.active);
    }

    // git amends a fixup resolved at its stop in its own way: Apply takes git's path, says why
    // before it starts, and git's stop is settled with the resolution.
    void resolvedFoldIsLeftToGit() {
        GitRepoFixture repo;
        repo.commitFile(QStringLiteral("shared.txt"), "base\n", QStringLiteral("Base"));
        repo.commitFile(QStringLiteral("shared.txt"), "a\n", QStringLiteral("A"));
        repo.commitFile(QStringLiteral("other.txt"), "c\n", QStringLiteral("C"));
        repo.commitFile(QStringLiteral("shared.txt"), "b\n", QStringLiteral("B"));
        const LoadedPlan loaded = RebaseEngine(repo.runner()).loadPlan(3, std::nullopt);
        QStringList order;
        for (const PlanItem& item : loaded.plan)
            order.append(item.id());
        QList<PlanItem> plan = loaded.plan; // A, C, B
        plan[0].verb = Verb::Drop;
        plan[2].verb = Verb::Fixup; // B into C, without the A it changes
        PlanForecast found = PlanPreview::predict({repo.path(), plan, loaded.base, order});
        QCOMPARE(found.problemRow, 2);
        plan[2].resolution = resolveAhead(repo.runner(), found.conflict, Rule::CommitSide);
        QVERIFY(plan[2].resolution);
        found = PlanPreview::predict({repo.path(), plan, loaded.base, order});
        QCOMPARE(found.status, PlanForecast::Status::Clean);
        QCOMPARE(found.rows[2].resolution, RowForecast::Resolution::Used);

        const RebaseEngine engine(repo.runner());
        const ApplyPath path = engine.applyPath(plan, false, plan[2].commit.subject);
        QVERIFY(!path.inMemory);
        QVERIFY2(path.reason.contains(QStringLiteral("resolved ahead")), qPrintable(path.reason));
        const RebaseRun run = engine.apply(plan, loaded.origin());
        QVERIFY2(run.outcome.kind == RebaseOutcome::Kind::Success, qPrintable(run.outcome.log));
        QVERIFY2(run.outcome.log.contains(QStringLiteral("the squash or fixup “B” was resolved")),
                 qPrintable(run.outcome.log));
        QCOMPARE(repo.git({QStringLiteral("show"), QStringLiteral("HEAD:shared.txt")}).trimmed(),
                 QStringLiteral("b"));
    }

private:
    QString runCase(quint32 seed, int index, Tally& tally) {
        const quint32 seeds[] = {seed, static_cast<quint32>(index)};
        QRandomGenerator random(seeds);
        const RandomHistory history = RandomHistory::make(random, random.bounded(100) < 30);
        const Rule rule = static_cast<Rule>(random.bounded(3));
        GitRepoFixture ahead;
        GitRepoFixture atStop;
        GitRepoFixture aheadViaGit;
        history.importInto(ahead);
        history.importInto(atStop);
        history.importInto(aheadViaGit);
        const LoadedPlan loaded =
            RebaseEngine(ahead.runner()).loadPlan(history.commitCount, std::nullopt);
        const QList<PlanItem> plan = randomPlan(loaded.plan, random);
        QStringList originalOrder;
        for (const PlanItem& item : loaded.plan)
            originalOrder.append(item.id());
        const QString context = QStringLiteral("rule %1\ntodo:\n%2")
                                    .arg(static_cast<int>(rule))
                                    .arg(RebaseEngine::todoText(plan));

        // Every conflict the forecast finds, settled ahead, until the forecast is clean.
        QList<PlanItem> resolved = plan;
        int settled = 0;
        for (int round = 0; round <= plan.size(); ++round) {
            const PlanForecast forecast =
                PlanPreview::predict({ahead.path(), resolved, loaded.base, originalOrder});
            if (forecast.status == PlanForecast::Status::Clean)
                break;
            if (forecast.status != PlanForecast::Status::Conflict ||
                forecast.rows[forecast.problemRow].kind != RowForecast::Kind::Conflict ||
                forecast.rows[forecast.problemRow].resolution != RowForecast::Resolution::None) {
                if (forecast.problemRow >= 0 && resolved[forecast.problemRow].resolution)
                    return context + QStringLiteral("\nthe forecast did not use the resolution");
                settled = 0;
                break;
            }
            const std::optional<AheadResolution> resolution =
                resolveAhead(ahead.runner(), forecast.conflict, rule);
            if (!resolution)
                return context + QStringLiteral("\nthe forecast's conflict could not be read");
            resolved[forecast.problemRow].resolution = resolution;
            ++settled;
        }
        if (settled == 0) {
            ++tally.unresolved;
            return {};
        }

        ScopedVariable date("GIT_COMMITTER_DATE", committerDate);
        // In memory where it can be, else by git settling the stops itself.
        const RebaseRun inMemory = RebaseEngine(ahead.runner()).apply(resolved, loaded.origin());
        QString problem;
        const RebaseRun viaGit = applyAtStops(atStop, plan, loaded.origin(), rule, problem);
        const bool memoryOk = inMemory.outcome.kind == RebaseOutcome::Kind::Success;
        const bool gitOk = viaGit.outcome.kind == RebaseOutcome::Kind::Success && problem.isEmpty();
        if (memoryOk != gitOk)
            return context + QStringLiteral("\nresolved ahead: %1\nat the stops: %2 %3")
                                 .arg(inMemory.outcome.log, viaGit.outcome.log, problem);
        if (!memoryOk) {
            ++tally.unresolved; // both fail alike, for a reason of the plan's own
            return {};
        }
        tally.inMemory += inMemory.outcome.inMemory;
        ++tally.compared;
        tally.resolved += settled;
        QStringList found;
        const RepositorySnapshot reference = RepositorySnapshot::take(atStop, loaded.base);
        found += reference.differencesTo(RepositorySnapshot::take(ahead, loaded.base), true);
        // git's own rebase of the resolved plan settles each stop itself, without a sheet.
        const RebaseRun settledByGit =
            RebaseEngine(aheadViaGit.runner())
                .apply(resolved, loaded.origin(), {}, ApplyRoute::GitRebase);
        if (settledByGit.outcome.kind != RebaseOutcome::Kind::Success) {
            found << QStringLiteral("git's rebase of the resolved plan did not finish:\n") +
                         settledByGit.outcome.log;
        } else {
            found +=
                reference.differencesTo(RepositorySnapshot::take(aheadViaGit, loaded.base), true)
                    .replaceInStrings(QRegularExpression(QStringLiteral("^")),
                                      QStringLiteral("(git, resolved ahead) "));
            // Both ways that knew the resolution verify their result and name the same rows
            // left empty by it.
            const QStringList differences =
                inMemory.outcome.differences + settledByGit.outcome.differences;
            if (!differences.isEmpty())
                found << QStringLiteral("verification found differences: ") +
                             differences.join(u'\n');
            if (inMemory.outcome.droppedAsEmpty != settledByGit.outcome.droppedAsEmpty)
                found << QStringLiteral("dropped as empty: %1 in memory, %2 by git")
                             .arg(inMemory.outcome.droppedAsEmpty.join(QStringLiteral(", ")),
                                  settledByGit.outcome.droppedAsEmpty.join(QStringLiteral(", ")));
        }
        return found.isEmpty()
                   ? QString()
                   : context + QStringLiteral("\nahead ≠ at the stop:\n") + found.join(u'\n') +
                         QStringLiteral("\n\nresolved ahead:\n%1\nat the stops:\n%2")
                             .arg(inMemory.outcome.log, viaGit.outcome.log);
    }
};

TAVRICK_TEST_MAIN(TestResolveAhead)
#include "tst_resolveahead.moc"
