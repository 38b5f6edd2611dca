// Both ways of applying a plan make the same history: random plans over random histories,
// applied once in memory and once by `git rebase -i` in a twin repository, must leave the
// same commits (byte for byte), refs, index and working tree.
//
// Replay a failure with the seed and case it names:
//   TAVRICK_APPLY_SEED=<seed> TAVRICK_APPLY_CASE=<case> tst_applypaths
// TAVRICK_APPLY_CASES sets how many cases run (60).

#include "GitRepoFixture.h"
#include "HunkParser.h"
#include "PropertyCases.h"
#include "RandomHistory.h"
#include "RebaseEngine.h"
#include "RepositorySnapshot.h"
#include "TavrickError.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
constexpr quint32 defaultSeed = 20261215;
constexpr int defaultCases = 60;
// Every new commit of both runs carries this committer date, so their hashes compare.
const char* const committerDate = "@1780000000 +0200";

// What a case sets up besides its history; both repositories get the same.
struct Setup {
    bool latin1Config = false; // i18n.commitEncoding=ISO-8859-1
    QString cleanup;           // commit.cleanup; "" unset
    bool updateRefs = false;
    bool signing = false;
    QList<int> branchRows; // with updateRefs: rows (0 = the oldest) other branches point at

    QString describe() const {
        QStringList parts;
        if (latin1Config)
            parts << QStringLiteral("i18n.commitEncoding=ISO-8859-1");
        if (!cleanup.isEmpty())
            parts << QStringLiteral("commit.cleanup=") + cleanup;
        if (updateRefs) {
            QStringList rows;
            for (int row : branchRows)
                rows << QString::number(row);
            parts << QStringLiteral("rebase.updateRefs with branches at rows ") +
                         rows.join(QLatin1Char(','));
        }
        if (signing)
            parts << QStringLiteral("ssh signing");
        return parts.isEmpty() ? QStringLiteral("default configuration")
                               : parts.join(QStringLiteral("; "));
    }
};

void build(GitRepoFixture& repo, const RandomHistory& history, const Setup& setup,
           const QString& signingKey) {
    history.importInto(repo);
    const auto config = [&](const QString& key, const QString& value) {
        repo.git({QStringLiteral("config"), key, value});
    };
    if (setup.latin1Config)
        config(QStringLiteral("i18n.commitEncoding"), QStringLiteral("ISO-8859-1"));
    if (!setup.cleanup.isEmpty())
        config(QStringLiteral("commit.cleanup"), setup.cleanup);
    if (setup.updateRefs) {
        config(QStringLiteral("rebase.updateRefs"), QStringLiteral("true"));
        for (int i = 0; i < setup.branchRows.size(); ++i)
            repo.git(
                {QStringLiteral("branch"), QStringLiteral("side%1").arg(i + 1),
                 QStringLiteral("HEAD~%1").arg(history.commitCount - 1 - setup.branchRows[i])});
    }
    if (setup.signing) {
        config(QStringLiteral("gpg.format"), QStringLiteral("ssh"));
        config(QStringLiteral("user.signingKey"), signingKey);
        config(QStringLiteral("commit.gpgSign"), QStringLiteral("true"));
    }
    repo.write(QStringLiteral("notes.local"), "the user's own, never committed\n");
}

int bounded(QRandomGenerator& random, qsizetype size) {
    return random.bounded(static_cast<int>(size));
}

// Two or three parts, each change going to one of them or left over.
std::optional<EditPlan> randomSplit(const RebaseEngine& engine, const PlanItem& row,
                                    QRandomGenerator& random) {
    QStringList ids = HunkParser::parse(engine.diff(row.id())).changeIDs().values();
    if (ids.size() < 2)
        return std::nullopt;
    ids.sort(); // the set's order changes from one process to the next
    const int parts = 2 + random.bounded(2);
    EditPlan plan;
    for (int p = 0; p < parts; ++p) {
        // Now and then a subject git's path commits as "(empty)", or one beyond ASCII.
        const int kind = random.bounded(10);
        Bucket bucket;
        bucket.subject = kind == 0 ? QStringLiteral("  ")
                         : kind == 1
                             ? QStringLiteral("Teil %1: Grüße").arg(p + 1)
                             : QStringLiteral("Part %1 of %2").arg(p + 1).arg(row.commit.shortHash);
        plan.buckets.append(bucket);
    }
    for (const QString& id : ids) {
        const int to = random.bounded(parts + 1); // `parts`: left over
        if (to < parts)
            plan.buckets[to].hunkIDs.insert(id);
    }
    return plan;
}

QString rewordMessage(int variant, int row) {
    switch (variant) {
    case 0:
        return QStringLiteral("Reworded %1").arg(row);
    case 1:
        return QStringLiteral("Reworded %1 with détails\n\nAnd a body.").arg(row);
    default:
        return QStringLiteral("Reworded %1\n\n# typed by the user\nTrailing blanks  \n\n").arg(row);
    }
}

QList<PlanItem> randomPlan(QList<PlanItem> plan, const RebaseEngine& engine,
                           QRandomGenerator& random) {
    const int reorder = random.bounded(100);
    if (reorder >= 30) {
        const int at = bounded(random, plan.size() - 1);
        plan.swapItemsAt(at, at + 1);
    }
    if (reorder >= 65)
        plan.move(bounded(random, plan.size()), bounded(random, plan.size()));
    if (reorder >= 90) {
        const int at = bounded(random, plan.size() - 1);
        plan.swapItemsAt(at, at + 1);
    }
    for (int i = 0; i < plan.size(); ++i) {
        PlanItem& row = plan[i];
        const int verb = random.bounded(100);
        if (verb < 58) {
            continue;
        } else if (verb < 72) {
            row.verb = Verb::Reword;
            row.newMessage = rewordMessage(random.bounded(3), i);
        } else if (verb < 81) {
            row.verb = Verb::Squash;
        } else if (verb < 90) {
            row.verb = Verb::Fixup;
        } else {
            row.verb = Verb::Drop;
        }
    }
    // A split in about two plans of five, now and then two.
    for (int splits = random.bounded(100) < 40 ? 1 + (random.bounded(100) < 25) : 0; splits > 0;
         --splits) {
        PlanItem& row = plan[bounded(random, plan.size())];
        if (std::optional<EditPlan> split = randomSplit(engine, row, random)) {
            row.verb = Verb::Edit;
            row.newMessage.reset();
            row.editPlan = split;
        }
    }
    // Results that come out empty: a revert whose commit is dropped, or folded into it; now
    // and then the whole branch.
    for (int i = 0; i < plan.size(); ++i) {
        const QString& subject = plan[i].commit.subject;
        const qsizetype quote = subject.indexOf(QLatin1String("Revert \"")); // maybe "Café: …"
        if (quote < 0)
            continue;
        const QString reverted = subject.mid(quote + 8).chopped(1);
        const auto original = std::find_if(plan.begin(), plan.end(), [&](const PlanItem& row) {
            return row.commit.subject.endsWith(reverted) && &row != &plan[i];
        });
        if (original == plan.end())
            continue;
        const int choice = random.bounded(3);
        if (choice == 0) {
            original->verb = Verb::Drop;
        } else if (choice == 1) {
            PlanItem revert = plan.takeAt(i);
            revert.verb = random.bounded(2) ? Verb::Fixup : Verb::Squash;
            const auto at = std::find_if(plan.begin(), plan.end(), [&](const PlanItem& row) {
                return row.commit.subject.endsWith(reverted);
            });
            plan.insert(at - plan.begin() + 1, revert);
        }
    }
    if (random.bounded(100) < 3) {
        for (PlanItem& row : plan)
            row.verb = Verb::Drop;
    }
    pickFirstKeptRow(plan);
    return plan;
}

struct Applied {
    RebaseRun run;
    QString error; // what apply threw
    bool succeeded() const {
        return error.isEmpty() && run.outcome.kind == RebaseOutcome::Kind::Success;
    }
    // Refused before anything moved, as the in-memory path does with a plan it leaves to git.
    bool declined() const {
        return error.isEmpty() && run.outcome.kind == RebaseOutcome::Kind::Failed &&
               !run.outcome.needsRestore;
    }
};

Applied applyBy(const GitRepoFixture& repo, const QList<PlanItem>& plan, const PlanOrigin& origin,
                ApplyRoute route) {
    ScopedVariable date("GIT_COMMITTER_DATE", committerDate);
    try {
        return {RebaseEngine(repo.runner()).apply(plan, origin, {}, route), {}};
    } catch (const TavrickError& error) {
        return {{}, error.description()};
    }
}

// Leaves the repository as it was after a run that stopped or failed.
void putBack(const GitRepoFixture& repo, Applied& applied) {
    const RebaseEngine engine(repo.runner());
    if (applied.run.outcome.kind == RebaseOutcome::Kind::Conflicted && applied.run.active)
        engine.abortConflict(*applied.run.active);
    else if (applied.run.outcome.needsRestore)
        engine.rollBack(applied.run.outcome.backupRef, applied.run.outcome.headName);
}

QString outcomeText(const Applied& applied) {
    if (!applied.error.isEmpty())
        return QStringLiteral("threw: ") + applied.error;
    const RebaseOutcome& outcome = applied.run.outcome;
    static const char* const kinds[] = {"success", "failed", "conflicted"};
    return QStringLiteral("%1%2; dropped as empty [%3]; differences [%4]")
        .arg(QLatin1String(kinds[static_cast<int>(outcome.kind)]),
             outcome.needsRestore ? QStringLiteral(" (needs restore)") : QString(),
             outcome.droppedAsEmpty.join(QStringLiteral(", ")),
             outcome.differences.join(QStringLiteral(", ")));
}

struct Tally {
    int inMemory = 0;           // applied both ways and compared
    int splits = 0;             // of those, plans with a split
    int declined = 0;           // left to git by the in-memory path
    int conflicts = 0;          // of those, git stopped on a conflict
    int gitFailed = 0;          // of those, git's run failed otherwise
    QMap<QString, int> reasons; // why the in-memory path declined, by its words

    QString describe() const {
        QStringList lines;
        for (auto it = reasons.cbegin(); it != reasons.cend(); ++it)
            lines << QStringLiteral("  %1× %2").arg(it.value()).arg(it.key());
        return lines.join(u'\n');
    }
};

// The in-memory path's reason for leaving a plan to git, from the last line of its log that
// gives one, with what names a commit left out so that alike reasons count together.
QString declineReason(const QString& log) {
    const QString marker = QStringLiteral("cannot apply this plan: ");
    const QStringList lines = log.split(u'\n', Qt::SkipEmptyParts);
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        if (const qsizetype at = line->indexOf(marker); at >= 0) {
            QString reason = line->mid(at + marker.size());
            static const QRegularExpression named(QStringLiteral("“[^”]*”"));
            return reason.replace(named, QStringLiteral("“…”"));
        }
    }
    return lines.isEmpty() ? QStringLiteral("(no reason given)") : lines.last();
}
// Applies `plan` in memory in one twin and by git in the other; what differs, or "" when both
// agree. A plan the in-memory path leaves to git must leave its twin untouched.
QString bothWays(const GitRepoFixture& viaGit, const GitRepoFixture& inMemory,
                 const QList<PlanItem>& plan, const LoadedPlan& loaded, bool hashes, Tally& tally) {
    const RepositorySnapshot before = RepositorySnapshot::take(inMemory, loaded.base);
    Applied memory = applyBy(inMemory, plan, loaded.origin(), ApplyRoute::InMemory);
    Applied git = applyBy(viaGit, plan, loaded.origin(), ApplyRoute::GitRebase);
    const QString outcomes =
        QStringLiteral("\nin memory: %1\ngit: %2").arg(outcomeText(memory), outcomeText(git));

    if (memory.declined()) {
        ++tally.declined;
        ++tally.reasons[declineReason(memory.run.outcome.log)];
        tally.conflicts += git.run.outcome.kind == RebaseOutcome::Kind::Conflicted;
        tally.gitFailed +=
            !git.succeeded() && git.run.outcome.kind != RebaseOutcome::Kind::Conflicted;
        putBack(viaGit, git);
        const QStringList moved =
            RepositorySnapshot::take(inMemory, loaded.base).differencesTo(before, true);
        return moved.isEmpty()
                   ? QString()
                   : outcomes + QStringLiteral("\ndeclined, yet changed:\n") + moved.join(u'\n');
    }
    if (!memory.succeeded() || !git.succeeded()) {
        putBack(viaGit, git);
        putBack(inMemory, memory);
        return outcomes;
    }
    ++tally.inMemory;
    tally.splits += std::any_of(plan.cbegin(), plan.cend(),
                                [](const PlanItem& row) { return row.verb == Verb::Edit; });
    QStringList found;
    if (!memory.run.outcome.inMemory)
        found << QStringLiteral("the in-memory route did not say it ran in memory");
    const RebaseOutcome& a = git.run.outcome;
    const RebaseOutcome& b = memory.run.outcome;
    if (a.droppedAsEmpty != b.droppedAsEmpty || a.differences != b.differences ||
        a.movingRefs != b.movingRefs || a.headName != b.headName)
        found << QStringLiteral("the outcomes differ");
    found += RepositorySnapshot::take(viaGit, loaded.base)
                 .differencesTo(RepositorySnapshot::take(inMemory, loaded.base), hashes);
    return found.isEmpty() ? QString()
                           : outcomes + QStringLiteral("\ngit ≠ in memory:\n") + found.join(u'\n');
}
} // namespace

class TestApplyPaths : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // A key for the cases that sign, made here so nothing of the user's is read.
        QProcess keygen;
        keygen.start(QStringLiteral("ssh-keygen"),
                     {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
                      QStringLiteral("-N"), QString(), QStringLiteral("-f"), keyPath()});
        if (keygen.waitForFinished() && keygen.exitCode() == 0)
            m_signingKey = keyPath();
        else
            qWarning("ssh-keygen is missing: no case signs its commits");
    }

    void randomPlansMatchGit() {
        Tally tally;
        const PropertyCases cases = PropertyCases::run(
            "TAVRICK_APPLY", defaultSeed, defaultCases,
            [&](quint32 seed, int index) { return runCase(seed, index, tally); });
        qInfo("seed %u: %d plans applied both ways (%d with a split), %d left to git (%d "
              "conflicts, %d failed in git)",
              cases.seed, tally.inMemory, tally.splits, tally.declined, tally.conflicts,
              tally.gitFailed);
        if (!tally.reasons.isEmpty())
            qInfo("left to git because:\n%s", qPrintable(tally.describe()));
        QVERIFY2(cases.failed.isEmpty(),
                 qPrintable(QStringLiteral("seed %1: the two ways differ in cases %2 (see above)")
                                .arg(cases.seed)
                                .arg(cases.failed.join(QStringLiteral(", ")))));
        // The comparison is only worth as much as the plans that take the in-memory path.
        if (!cases.single)
            QVERIFY2(tally.inMemory * 2 > cases.count, "most plans should apply in memory");
    }

    // Small plans the random ones once found differing, kept so they stay fixed. The history:
    // Base, then A (a file), an empty commit and B (another file).
    void knownCases_data() {
        QTest::addColumn<QList<int>>("order"); // rows of the history, oldest first
        QTest::addColumn<QList<Verb>>("verbs");
        QTest::newRow("empty commit moved first")
            << QList<int>{1, 0, 2} << QList<Verb>{Verb::Pick, Verb::Pick, Verb::Pick};
        QTest::newRow("empty commit reworded after a drop")
            << QList<int>{0, 1, 2} << QList<Verb>{Verb::Drop, Verb::Reword, Verb::Pick};
        QTest::newRow("every row dropped")
            << QList<int>{0, 1, 2} << QList<Verb>{Verb::Drop, Verb::Drop, Verb::Drop};
    }
    void knownCases() {
        QFETCH(QList<int>, order);
        QFETCH(QList<Verb>, verbs);
        GitRepoFixture viaGit;
        GitRepoFixture inMemory;
        for (GitRepoFixture* repo : {&viaGit, &inMemory}) {
            repo->commitFile(QStringLiteral("base.txt"), "base\n", QStringLiteral("Base"));
            repo->commitFile(QStringLiteral("a.txt"), "a\n", QStringLiteral("A"));
            repo->commit(QStringLiteral("Empty"));
            repo->commitFile(QStringLiteral("b.txt"), "b\n", QStringLiteral("B"));
        }
        const LoadedPlan loaded = RebaseEngine(viaGit.runner()).loadPlan(3, std::nullopt);
        QList<PlanItem> plan;
        for (qsizetype i = 0; i < order.size(); ++i) {
            plan.append(loaded.plan[order[i]]);
            plan.last().verb = verbs[i];
            if (verbs[i] == Verb::Reword)
                plan.last().newMessage = QStringLiteral("Reworded");
        }
        Tally tally;
        const QString found = bothWays(viaGit, inMemory, plan, loaded, true, tally);
        QVERIFY2(found.isEmpty(), qPrintable(found));
        QCOMPARE(tally.inMemory, 1);
    }

private:
    QString keyPath() const { return m_keys.filePath(QStringLiteral("signing-key")); }

    // One case; what differs, or "" when both ways agree.
    QString runCase(quint32 seed, int index, Tally& tally) {
        const quint32 seeds[] = {seed, static_cast<quint32>(index)};
        QRandomGenerator random(seeds);
        const int encoding = random.bounded(100);
        const RandomHistory history = RandomHistory::make(random, encoding >= 60);
        Setup setup;
        setup.latin1Config = encoding >= 75;
        const QString cleanups[] = {QString(),
                                    QString(),
                                    QStringLiteral("strip"),
                                    QStringLiteral("verbatim"),
                                    QStringLiteral("whitespace"),
                                    QStringLiteral("scissors")};
        setup.cleanup = cleanups[random.bounded(6)];
        setup.updateRefs = random.bounded(100) < 30;
        if (setup.updateRefs) {
            for (int b = 1 + random.bounded(2); b > 0; --b)
                setup.branchRows.append(random.bounded(history.commitCount - 1));
        }
        setup.signing = !m_signingKey.isEmpty() && random.bounded(100) < 10;

        GitRepoFixture viaGit;
        GitRepoFixture inMemory;
        build(viaGit, history, setup, m_signingKey);
        build(inMemory, history, setup, m_signingKey);
        const LoadedPlan loaded =
            RebaseEngine(viaGit.runner()).loadPlan(history.commitCount, std::nullopt);
        const QList<PlanItem> plan = randomPlan(loaded.plan, RebaseEngine(viaGit.runner()), random);
        const QString context =
            QStringLiteral("%1; %2 commits%3\ntodo:\n%4")
                .arg(setup.describe())
                .arg(history.commitCount)
                .arg(history.latin1 ? QStringLiteral(", Latin-1 messages") : QString())
                .arg(RebaseEngine::todoText(plan));
        if (inMemory.head() != loaded.origin().head)
            return context + QStringLiteral("\nthe twin repositories differ before the apply");

        const QString found = bothWays(viaGit, inMemory, plan, loaded, !setup.signing, tally);
        return found.isEmpty() ? QString() : context + found;
    }

    QTemporaryDir m_keys;
    QString m_signingKey;
};

TAVRICK_TEST_MAIN(TestApplyPaths)
#include "tst_applypaths.moc"
