#include "EngineError.h"
#include "GitPath.h"
#include "GitRepoFixture.h"
#include "HunkParser.h"
#include "PlanPreview.h"
#include "PreviewGit.h"
#include "RebaseEngine.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

namespace {
using Kind = RowForecast::Kind;
using Status = PlanForecast::Status;

LoadedPlan load(const GitRepoFixture& repo, qint64 depth) {
    return RebaseEngine(repo.runner()).loadPlan(depth, std::nullopt);
}

PlanForecast predict(const GitRepoFixture& repo, const LoadedPlan& loaded,
                     const QList<PlanItem>& plan) {
    QStringList original;
    for (const PlanItem& item : loaded.plan)
        original.append(item.id());
    return PlanPreview::predict({repo.path(), plan, loaded.base, original});
}

QString kindText(Kind kind) {
    static const QStringList names{"clean",   "conflict", "empty",   "split",
                                   "emptied", "nothing",  "dropped", "not checked"};
    return names[static_cast<int>(kind)];
}

// "clean clean conflict not-checked" for a forecast's rows.
QString kindsOf(const PlanForecast& forecast) {
    QStringList kinds;
    for (const RowForecast& row : forecast.rows)
        kinds.append(kindText(row.kind).replace(QLatin1Char(' '), QLatin1Char('-')));
    return kinds.join(QLatin1Char(' '));
}

// Everything of a repository the preview must leave alone, in one comparable text.
QString repositoryState(const GitRepoFixture& repo) {
    const auto git = [&](const QStringList& args) { return repo.git(args); };
    const QString gitDir =
        git({QStringLiteral("rev-parse"), QStringLiteral("--absolute-git-dir")}).trimmed();
    QString state = git({QStringLiteral("count-objects"), QStringLiteral("-v")}) +
                    git({QStringLiteral("for-each-ref")}) +
                    git({QStringLiteral("--no-optional-locks"), QStringLiteral("status"),
                         QStringLiteral("--porcelain=v2"), QStringLiteral("--branch"),
                         QStringLiteral("--untracked-files=all")});
    for (const QString& file : {QStringLiteral("/index"), QStringLiteral("/logs/HEAD")}) {
        const QFileInfo info(gitDir + file);
        state += file + QString::number(info.lastModified().toMSecsSinceEpoch()) +
                 QString::number(info.size());
    }
    return state;
}

QStringList previewFolders() {
    return QDir(QDir::tempPath())
        .entryList({QStringLiteral("tavrick-preview-*")}, QDir::AllEntries | QDir::Hidden);
}

// A branch of random commits over a few small files, so reordered and dropped rows meet on
// overlapping lines, renamed and deleted files, and binary content.
class RandomHistory {
public:
    RandomHistory(GitRepoFixture& repo, quint32 seed)
        : m_repo(repo)
        , m_random(seed) {
        for (int i = 0; i < 4; ++i) {
            QByteArray text;
            for (int line = 1; line <= 12; ++line)
                text += "f" + QByteArray::number(i) + " line " + QByteArray::number(line) + '\n';
            put(QStringLiteral("dir/f%1.txt").arg(i), text);
        }
        put(QStringLiteral("blob.bin"), QByteArray("\x00\x01\x02 binary\n", 12));
        m_repo.commit(QStringLiteral("Base"));
        m_snapshots.append(m_files);
    }

    void commit(int number) {
        const int edits = 1 + m_random.bounded(2);
        for (int edit = 0; edit < edits; ++edit)
            change(number);
        finish(number);
    }
    // Puts every file back as it was after commit `number` (0: the base), so that a later
    // commit can undo or redo earlier ones: plans then make rows that become empty.
    void restore(int number, int as) {
        const QMap<QString, QByteArray> target = m_snapshots[number];
        for (const QString& path : m_files.keys()) {
            if (!target.contains(path))
                remove(path);
        }
        for (auto it = target.cbegin(); it != target.cend(); ++it)
            put(it.key(), it.value());
        finish(as);
    }

private:
    void finish(int number) {
        m_repo.commit(QStringLiteral("C%1").arg(number));
        m_snapshots.append(m_files);
    }
    void put(const QString& path, const QByteArray& content) {
        m_files[path] = content;
        m_repo.write(path, content);
    }
    void remove(const QString& path) {
        m_files.remove(path);
        QFile::remove(m_repo.path() + QLatin1Char('/') + path);
    }
    QString anyFile() {
        const QStringList paths = m_files.keys();
        return paths[m_random.bounded(static_cast<int>(paths.size()))];
    }

    void change(int number) {
        const QString path = anyFile();
        const QByteArray tag = "c" + QByteArray::number(number);
        const int roll = m_random.bounded(20);
        if (path.endsWith(QLatin1String(".bin"))) {
            put(path, m_files[path] + QByteArray(1, '\0') + tag);
        } else if (roll < 13) {
            // A block of one to three lines rewritten: neighbouring blocks overlap.
            QList<QByteArray> lines = m_files[path].split('\n');
            lines.removeLast();
            if (lines.isEmpty())
                lines.append("seed");
            const int at = m_random.bounded(static_cast<int>(lines.size()));
            const int count =
                std::min(1 + m_random.bounded(3), static_cast<int>(lines.size()) - at);
            for (int i = at; i < at + count; ++i)
                lines[i] = tag + " " + QByteArray::number(i);
            if (roll == 0)
                lines.insert(at, tag + " inserted");
            put(path, lines.join('\n') + '\n');
        } else if (roll < 15 && m_files.size() > 2) {
            remove(path);
        } else if (roll < 18) {
            // Mostly the same content under a new name: git sees a rename.
            const QString renamed =
                QStringLiteral("moved/%1-%2").arg(number).arg(QFileInfo(path).fileName());
            const QByteArray content = m_files[path] + tag + " tail\n";
            remove(path);
            put(renamed, content);
        } else {
            put(QStringLiteral("new/%1.txt").arg(QString::fromLatin1(tag)), tag + " new\n");
        }
    }

    GitRepoFixture& m_repo;
    QRandomGenerator m_random;
    QMap<QString, QByteArray> m_files;
    QList<QMap<QString, QByteArray>> m_snapshots;
};

QList<PlanItem> randomPlan(QList<PlanItem> plan, QRandomGenerator& random) {
    const int swaps = random.bounded(4);
    for (int i = 0; i < swaps; ++i)
        plan.swapItemsAt(random.bounded(static_cast<int>(plan.size())),
                         random.bounded(static_cast<int>(plan.size())));
    for (PlanItem& item : plan) {
        const int roll = random.bounded(20);
        item.verb = roll < 11   ? Verb::Pick
                    : roll < 14 ? Verb::Drop
                    : roll < 16 ? Verb::Fixup
                    : roll < 18 ? Verb::Squash
                    : roll < 19 ? Verb::Reword
                                : Verb::Edit;
    }
    // A fold on the first row makes git refuse the whole plan; keep that case rare.
    if (verbFoldsIntoAbove(plan.first().verb) && random.bounded(4) != 0)
        plan.first().verb = Verb::Pick;
    return plan;
}

QString planText(const QList<PlanItem>& plan) {
    QStringList rows;
    for (const PlanItem& item : plan)
        rows.append(verbText(item.verb) + QLatin1Char(' ') + item.commit.subject);
    return rows.join(QStringLiteral(", "));
}

// The subjects a plan leaves on the branch when the forecast's empty rows are dropped. A fold
// with no commit left above it changes the base commit, which then shows in the range.
QStringList expectedSubjects(const QList<PlanItem>& plan, const PlanForecast& forecast, int upTo) {
    QStringList subjects;
    for (int row = 0; row < upTo; ++row) {
        const Kind kind = forecast.rows[row].kind;
        const Verb verb = plan[row].verb;
        if ((kind == Kind::Clean || kind == Kind::SplitMismatch) &&
            (verb == Verb::Pick || verb == Verb::Reword || verb == Verb::Edit))
            subjects.append(plan[row].commit.subject);
        else if (forecast.rows[row].foldsFurtherUp && subjects.isEmpty())
            subjects.append(QStringLiteral("Base"));
    }
    return subjects;
}

QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

// First lines of the branch's messages, oldest first. In the middle of a squash chain git's
// message still starts with its comment lines; they are passed over.
QStringList branchSubjects(const GitRepoFixture& repo, const QString& range) {
    QStringList subjects;
    const QStringList messages = repo.git({QStringLiteral("log"), QStringLiteral("--reverse"),
                                           QStringLiteral("--format=%B%x00"), range})
                                     .split(QChar(0));
    for (const QString& message : messages) {
        for (const QString& line : message.split(QLatin1Char('\n'))) {
            if (!line.trimmed().isEmpty() && !line.startsWith(QLatin1Char('#'))) {
                subjects.append(line);
                break;
            }
        }
    }
    return subjects;
}

// Applies `plan` for real and checks that the forecast told what happened.
void compareWithApply(GitRepoFixture& repo, const LoadedPlan& loaded, const QList<PlanItem>& plan,
                      const PlanForecast& forecast) {
    const QString tip = repo.head();
    const QString tipTree =
        repo.git({QStringLiteral("rev-parse"), QStringLiteral("HEAD^{tree}")}).trimmed();
    RebaseRun run;
    QString refusal; // Apply checks a plan git would refuse before it changes anything
    try {
        run = RebaseEngine(repo.runner()).apply(plan, loaded.origin());
    } catch (const EngineError& error) {
        refusal = error.description();
    }
    QVERIFY2(refusal.isEmpty() || forecast.status == Status::PlanError, qPrintable(refusal));
    const QString range = loaded.base + QStringLiteral("..HEAD");

    switch (forecast.status) {
    case Status::Unavailable:
        QFAIL(qPrintable(QStringLiteral("preview unavailable: ") + forecast.reason));
    case Status::PlanError:
        QVERIFY(!refusal.isEmpty() || run.outcome.kind == RebaseOutcome::Kind::Failed);
        QCOMPARE(repo.head(), tip);
        break;
    case Status::Conflict: {
        if (forecast.rows[forecast.problemRow].kind == Kind::EmptiesFold) {
            QCOMPARE(run.outcome.kind, RebaseOutcome::Kind::Failed);
            QVERIFY2(run.outcome.log.contains(plan[forecast.problemRow].commit.shortHash),
                     qPrintable(run.outcome.log));
            break;
        }
        QCOMPARE(run.outcome.kind, RebaseOutcome::Kind::Conflicted);
        QCOMPARE(sorted(run.outcome.conflictedFiles),
                 sorted(forecast.rows[forecast.problemRow].files));
        const QString gitDir =
            repo.git({QStringLiteral("rev-parse"), QStringLiteral("--absolute-git-dir")}).trimmed();
        const QStringList done =
            QString::fromUtf8(repo.read(QStringLiteral(".git/rebase-merge/done")))
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        Q_UNUSED(gitDir);
        QVERIFY(!done.isEmpty());
        QCOMPARE(done.last().section(QLatin1Char(' '), 1, 1), plan[forecast.problemRow].id());
        QCOMPARE(branchSubjects(repo, range),
                 expectedSubjects(plan, forecast, forecast.problemRow));
        repo.git({QStringLiteral("rebase"), QStringLiteral("--abort")});
        break;
    }
    case Status::Clean: {
        if (run.outcome.kind != RebaseOutcome::Kind::Success)
            qWarning("%s", qPrintable(run.outcome.log));
        QCOMPARE(run.outcome.kind, RebaseOutcome::Kind::Success);
        // A fold whose commit above became empty goes into another commit, whose message
        // then depends on how Apply words squashes; the count of commits still tells.
        const bool foldMoved =
            std::any_of(forecast.rows.cbegin(), forecast.rows.cend(),
                        [](const RowForecast& row) { return row.foldsFurtherUp; });
        if (foldMoved)
            QCOMPARE(branchSubjects(repo, range).size(),
                     expectedSubjects(plan, forecast, plan.size()).size());
        else
            QCOMPARE(branchSubjects(repo, range), expectedSubjects(plan, forecast, plan.size()));
        const QStringList differing =
            repo.git({QStringLiteral("diff-tree"), QStringLiteral("-r"), QStringLiteral("-z"),
                      QStringLiteral("--name-only"), QStringLiteral("--no-renames"),
                      QStringLiteral("HEAD^{tree}"), tipTree})
                .split(QChar(0), Qt::SkipEmptyParts);
        QVERIFY(forecast.differsFromTip.has_value());
        QCOMPARE(sorted(*forecast.differsFromTip), sorted(differing));
        break;
    }
    }
    // A failed run leaves git's rebase for the caller to abort, as the session does.
    if (RebaseEngine(repo.runner()).isRebaseInProgress())
        repo.git({QStringLiteral("rebase"), QStringLiteral("--abort")});
    repo.git({QStringLiteral("reset"), QStringLiteral("-q"), QStringLiteral("--hard"), tip});
}
} // namespace

class TestPlanPreview : public QObject {
    Q_OBJECT

private slots:
    // Small plans over two edits of one line (First change, Second change) and others.
    void forecastsRows_data() {
        QTest::addColumn<QList<int>>("order");  // rows of the loaded plan, in plan order
        QTest::addColumn<QStringList>("verbs"); // by plan position; "" keeps pick
        QTest::addColumn<QString>("kinds");     // the forecast's rows
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("differs"); // from the tip, when the plan is clean

        // Loaded rows: 0 First change, 1 Second change, 2 Other, 3 Again first, 4 Empty.
        QTest::newRow("unchanged")
            << QList<int>{0, 1, 2, 3, 4} << QStringList{} << "clean clean clean clean clean"
            << int(Status::Clean) << QStringList{};
        QTest::newRow("independent rows swapped")
            << QList<int>{0, 2, 1, 3, 4} << QStringList{} << "clean clean clean clean clean"
            << int(Status::Clean) << QStringList{};
        QTest::newRow("dependent rows swapped")
            << QList<int>{1, 0, 2, 3, 4} << QStringList{}
            << "conflict not-checked not-checked not-checked not-checked" << int(Status::Conflict)
            << QStringList{};
        QTest::newRow("dropped row under a later one")
            << QList<int>{0, 1, 2, 3, 4} << QStringList{"drop"}
            << "dropped conflict not-checked not-checked not-checked" << int(Status::Conflict)
            << QStringList{};
        QTest::newRow("a change already there becomes empty")
            << QList<int>{0, 3, 1, 2, 4} << QStringList{} << "clean empty clean clean clean"
            << int(Status::Clean) << QStringList{"shared.txt"};
        QTest::newRow("a fixup already there folds")
            << QList<int>{0, 3, 1, 2, 4} << QStringList{"", "fixup"}
            << "clean clean clean clean clean" << int(Status::Clean) << QStringList{"shared.txt"};
        QTest::newRow("a fixup that undoes its commit stops git")
            << QList<int>{0, 1, 3, 2, 4} << QStringList{"", "", "fixup"}
            << "clean clean emptied not-checked not-checked" << int(Status::Conflict)
            << QStringList{};
        QTest::newRow("dropping the last rows changes the tree")
            << QList<int>{0, 1, 2, 3, 4} << QStringList{"", "", "drop", "drop"}
            << "clean clean dropped dropped clean" << int(Status::Clean)
            << QStringList{"other.txt", "shared.txt"};
        QTest::newRow("fixup with nothing above")
            << QList<int>{0, 1, 2, 3, 4} << QStringList{"drop", "fixup"}
            << "not-checked nothing not-checked not-checked not-checked" << int(Status::PlanError)
            << QStringList{};
        QTest::newRow("every row dropped: the tree is the base's")
            << QList<int>{0, 1, 2, 3, 4} << QStringList{"drop", "drop", "drop", "drop", "drop"}
            << "dropped dropped dropped dropped dropped" << int(Status::Clean)
            << QStringList{"other.txt", "shared.txt"};
    }
    void forecastsRows() {
        QFETCH(QList<int>, order);
        QFETCH(QStringList, verbs);
        QFETCH(QString, kinds);
        QFETCH(int, status);
        QFETCH(QStringList, differs);

        GitRepoFixture repo;
        repo.commitConflictingPair();
        repo.commitFile(QStringLiteral("other.txt"), "other\n", QStringLiteral("Other"));
        repo.commitFile(QStringLiteral("shared.txt"), "first\n", QStringLiteral("Again first"));
        repo.commit(QStringLiteral("Empty")); // starts empty: kept as it is
        const LoadedPlan loaded = load(repo, 5);
        QList<PlanItem> plan;
        for (int row : order)
            plan.append(loaded.plan[row]);
        for (int row = 0; row < verbs.size(); ++row) {
            if (!verbs[row].isEmpty())
                plan[row].verb = *verbFromText(verbs[row]);
        }

        const QString before = repositoryState(repo);
        const PlanForecast forecast = predict(repo, loaded, plan);
        QCOMPARE(kindsOf(forecast), kinds);
        QCOMPARE(int(forecast.status), status);
        if (forecast.status == Status::Clean)
            QCOMPARE(sorted(forecast.differsFromTip.value()), differs);
        else
            QVERIFY(!forecast.differsFromTip);
        QCOMPARE(repositoryState(repo), before);
        PreviewGit::waitForCleanup();
        QVERIFY(previewFolders().isEmpty());
    }

    // A conflict names its files, the row whose change it needs, and its hunks.
    void explainsConflicts() {
        GitRepoFixture repo;
        repo.commitConflictingPair();
        repo.commitFile(QStringLiteral("other.txt"), "other\n", QStringLiteral("Other"));
        const LoadedPlan loaded = load(repo, 3); // First change, Second change, Other

        QList<PlanItem> plan{loaded.plan[2], loaded.plan[1], loaded.plan[0]};
        const PlanForecast forecast = predict(repo, loaded, plan);
        QCOMPARE(forecast.problemRow, 1);
        QCOMPARE(forecast.rows[1].files, QStringList{"shared.txt"});
        QCOMPARE(forecast.rows[1].buildsOn, QList<int>{2}); // First change, now below it
        QVERIFY(forecast.conflictDiff.contains(QStringLiteral("+<<<<<<< the plan before row 2")));
        QVERIFY(forecast.conflictDiff.contains(QStringLiteral("\n base\n"))); // the plan's side
        QVERIFY(forecast.conflictDiff.contains(QStringLiteral("+second")));
        QVERIFY(forecast.conflictDiff.contains(QStringLiteral("+>>>>>>> row 2 (") +
                                               loaded.plan[1].commit.shortHash +
                                               QStringLiteral(" Second change)")));

        // Opened from a folder below the top: the same forecast, hunks included.
        QVERIFY(QDir(repo.path()).mkpath(QStringLiteral("sub/folder")));
        QStringList original;
        for (const PlanItem& item : loaded.plan)
            original.append(item.id());
        QCOMPARE(PlanPreview::predict(
                     {repo.path() + QStringLiteral("/sub/folder"), plan, loaded.base, original}),
                 forecast);
    }

    // A split is rebuilt from its diff at its new place; hunks that changed there are lost
    // to the buckets.
    void checksSplits() {
        GitRepoFixture repo;
        QByteArray lines;
        for (int i = 1; i <= 30; ++i)
            lines += QByteArray::number(i) + '\n';
        repo.commitFile(QStringLiteral("list.txt"), lines, QStringLiteral("Base"));
        repo.git({QStringLiteral("mv"), QStringLiteral("list.txt"), QStringLiteral("moved.txt")});
        repo.commit(QStringLiteral("Rename"));
        repo.commitFile(QStringLiteral("moved.txt"),
                        QByteArray(lines).replace("\n2\n", "\ntwo\n").replace("\n25\n", "\n25!\n"),
                        QStringLiteral("Two hunks"));
        const LoadedPlan loaded = load(repo, 2);

        const QList<Hunk> hunks =
            HunkParser::parse(RebaseEngine(repo.runner()).diff(loaded.plan[1].id())).allHunks();
        QCOMPARE(hunks.size(), 2);
        EditPlan split;
        split.buckets = {Bucket{QUuid::createUuid(), QStringLiteral("top"), {hunks[0].id()}},
                         Bucket{QUuid::createUuid(), QStringLiteral("bottom"), {hunks[1].id()}}};
        QList<PlanItem> plan = loaded.plan;
        plan[1].verb = Verb::Edit;
        plan[1].editPlan = split;
        QCOMPARE(kindsOf(predict(repo, loaded, plan)), QStringLiteral("clean clean"));

        // A hunk left out of every bucket goes to a leftover commit; an empty bucket makes none.
        plan[1].editPlan->buckets[1].hunkIDs.clear();
        PlanForecast forecast = predict(repo, loaded, plan);
        QCOMPARE(forecast.rows[1].kind, Kind::SplitMismatch);
        QCOMPARE(forecast.rows[1].emptyBuckets, QList<int>{2});
        QCOMPARE(forecast.rows[1].leftoverHunks, 1);
        plan[1].editPlan = split;

        // Without the rename under it, the hunks are another file's: no bucket finds its own.
        plan[0].verb = Verb::Drop;
        forecast = predict(repo, loaded, plan);
        QCOMPARE(forecast.rows[1].kind, Kind::SplitMismatch);
        QCOMPARE(forecast.rows[1].emptyBuckets, (QList<int>{1, 2}));
        QCOMPARE(forecast.rows[1].leftoverHunks, 2);
    }

    void tellsWhyItCannotRun_data() {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("reason");
        QTest::newRow("old git") << QByteArray("echo 'git version 2.37.1'")
                                 << "No preview: it needs git 2.38 or newer (this is 2.37).";
        QTest::newRow("not git") << QByteArray("echo hello")
                                 << "No preview: could not tell which git this is.";
    }
    void tellsWhyItCannotRun() {
        QFETCH(QByteArray, script);
        QFETCH(QString, reason);
        GitRepoFixture repo;
        repo.commitSeries(2);
        const LoadedPlan loaded = load(repo, 1);

        const QString fake = QDir::tempPath() + QStringLiteral("/fake-git-") +
                             QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
        QFile file(fake);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + script + '\n');
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QSettings().setValue(QLatin1String(GitPath::customGitPathKey), fake);
        const PlanForecast forecast = predict(repo, loaded, loaded.plan);
        QSettings().remove(QLatin1String(GitPath::customGitPathKey));
        QCOMPARE(int(forecast.status), int(Status::Unavailable));
        QCOMPARE(forecast.reason, reason);
    }

    // Random histories and plans: the forecast tells what a real Apply of the same plan does.
    // The second run hides stdbuf, so merges take one git process each.
    void agreesWithApply_data() {
        QTest::addColumn<bool>("hideStdbuf");
        QTest::newRow("merges streamed") << false;
        QTest::newRow("a process per merge") << true;
    }
    void agreesWithApply() {
        QFETCH(bool, hideStdbuf);
        const QByteArray path = qgetenv("PATH");
        QTemporaryDir bin;
        QFile::link(QStandardPaths::findExecutable(QStringLiteral("git")),
                    bin.filePath(QStringLiteral("git")));
        // Only the forecast runs without stdbuf; Apply's own scripts need the usual tools.
        const auto forecastOf = [&](const GitRepoFixture& repo, const LoadedPlan& loaded,
                                    const QList<PlanItem>& plan) {
            if (hideStdbuf)
                qputenv("PATH", bin.path().toUtf8());
            const PlanForecast forecast = predict(repo, loaded, plan);
            qputenv("PATH", path);
            return forecast;
        };

        const int histories = hideStdbuf ? 2 : 5;
        for (quint32 seed = 1; seed <= quint32(histories); ++seed) {
            GitRepoFixture repo;
            RandomHistory history(repo, seed);
            // C5 undoes C4 and C6 redoes it.
            for (int number = 1; number <= 4; ++number)
                history.commit(number);
            history.restore(3, 5);
            history.restore(4, 6);
            history.commit(7);
            const LoadedPlan loaded = load(repo, 7);
            QRandomGenerator random(seed * 7919);
            for (int round = 0; round < 6; ++round) {
                const QList<PlanItem> plan = randomPlan(loaded.plan, random);
                const PlanForecast forecast = forecastOf(repo, loaded, plan);
                const QString context = QStringLiteral("seed %1 round %2: %3 → %4")
                                            .arg(seed)
                                            .arg(round)
                                            .arg(planText(plan), kindsOf(forecast));
                compareWithApply(repo, loaded, plan, forecast);
                if (QTest::currentTestFailed())
                    qWarning("%s", qPrintable(context));
                QVERIFY(!QTest::currentTestFailed());
            }
        }
    }

    // git drops every commit of a todo made only of drop lines; the forecast says the same.
    void everyRowDroppedAsApplyDoes() {
        GitRepoFixture repo;
        repo.commitConflictingPair();
        repo.commitFile(QStringLiteral("other.txt"), "other\n", QStringLiteral("Other"));
        const LoadedPlan loaded = load(repo, 3);
        QList<PlanItem> plan = loaded.plan;
        for (PlanItem& item : plan)
            item.verb = Verb::Drop;
        const PlanForecast forecast = predict(repo, loaded, plan);
        QCOMPARE(forecast.status, Status::Clean);
        compareWithApply(repo, loaded, plan, forecast);
    }

    // The forecast's folder names its maker, so one a killed forecast leaves is removed by a
    // later start.
    void forecastFolderIsClaimed() {
        GitRepoFixture repo;
        repo.commitConflictingPair();
        const LoadedPlan loaded = load(repo, 2);
        PreviewGit::waitForCleanup(); // earlier forecasts' folders are gone
        QStringList markers;
        const PlanForecast forecast =
            PlanPreview::predict({repo.path(), loaded.plan, loaded.base, {}}, [&markers] {
                for (const QString& folder : previewFolders()) {
                    const QString marker = QDir::tempPath() + QLatin1Char('/') + folder +
                                           QStringLiteral("/.tavrick-owner");
                    if (QFile::exists(marker) && !markers.contains(marker))
                        markers.append(marker);
                }
                return false;
            });
        QCOMPARE(forecast.status, Status::Clean);
        QCOMPARE(markers.size(), 1);
    }
};

TAVRICK_TEST_MAIN(TestPlanPreview)

#include "tst_planpreview.moc"
