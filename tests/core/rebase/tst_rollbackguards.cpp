#include "GitPath.h"
#include "GitRepoFixture.h"
#include "RebaseEngine.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

// Putting the branch back after a run of ours: "restored" is said only when the branch is at
// the backup, and a branch that is not checked out moves only from the tip the run left.
namespace {
QString tipOf(const GitRepoFixture& repo, const QString& branch) {
    return repo.git({QStringLiteral("rev-parse"), branch}).trimmed();
}

struct Dropped {
    QString before;
    QString backupRef;
};

// Four commits, "Commit 2" (which adds file2.txt) dropped by a real apply.
Dropped dropSecond(GitRepoFixture& repo) {
    repo.commitSeries(4);
    const QString before = repo.head();
    const RebaseEngine engine(repo.runner());
    LoadedPlan loaded = engine.loadPlan(12, std::nullopt);
    loaded.plan[0].verb = Verb::Drop;
    const RebaseRun run = engine.apply(loaded.plan, loaded.origin(), {}, ApplyRoute::GitRebase);
    if (run.outcome.kind != RebaseOutcome::Kind::Success)
        qFatal("apply failed: %s", qPrintable(run.outcome.log));
    return {before, run.outcome.backupRef};
}
} // namespace

class TestRollBackGuards : public QObject {
    Q_OBJECT

private slots:
    // git refuses to put the branch back over an untracked file the backup has: nothing is
    // in progress any more, yet nothing was restored either.
    void aRefusedRollBackIsNotRestored() {
        GitRepoFixture repo;
        const Dropped run = dropSecond(repo);
        const QString rewritten = repo.head();
        repo.write(QStringLiteral("file2.txt"), "mine\n");

        const RestoreResult result =
            RebaseEngine(repo.runner()).rollBack(run.backupRef, QStringLiteral("refs/heads/main"));
        QVERIFY(!result.restored);
        QVERIFY2(result.detail.contains(QLatin1String("not at the backup")),
                 qPrintable(result.detail));
        QCOMPARE(repo.head(), rewritten);
        QCOMPARE(repo.read(QStringLiteral("file2.txt")), QByteArray("mine\n"));
    }

    // The branch is not checked out, so it moves by name. A commit lands on it between the
    // roll-back's read of the tip and its update (git is wrapped to make it land there): the
    // update must fail on its expected old value and keep that commit.
    void aBranchMovedDuringTheRollBackKeepsItsCommit() {
        GitRepoFixture repo;
        const Dropped run = dropSecond(repo);
        repo.git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("-c"),
                  QStringLiteral("other")});
        const QString newer =
            repo.git({QStringLiteral("commit-tree"), QStringLiteral("-p"), QStringLiteral("main"),
                      QStringLiteral("-m"), QStringLiteral("Made in a terminal"),
                      QStringLiteral("main^{tree}")})
                .trimmed();

        const QString race = repo.path() + QStringLiteral("/.git/race");
        const QString wrapper = repo.path() + QStringLiteral("/.git/git-wrapper");
        QFile script(wrapper);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\n"
                                    "if [ \"$1\" = update-ref ] && [ -s '%1' ]; then\n"
                                    "  '%2' update-ref refs/heads/main \"$(cat '%1')\"\n"
                                    "  : > '%1'\n"
                                    "fi\n"
                                    "exec '%2' \"$@\"\n")
                         .arg(race, QStandardPaths::findExecutable(QStringLiteral("git")))
                         .toUtf8());
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ExeOwner);
        repo.write(QStringLiteral(".git/race"), newer.toLatin1());
        QSettings().setValue(QLatin1String(GitPath::customGitPathKey), wrapper);

        const RestoreResult result =
            RebaseEngine(repo.runner()).rollBack(run.backupRef, QStringLiteral("refs/heads/main"));
        QSettings().remove(QLatin1String(GitPath::customGitPathKey));
        QVERIFY(repo.read(QStringLiteral(".git/race")).isEmpty()); // the commit did land
        QVERIFY(!result.restored);
        QCOMPARE(tipOf(repo, QStringLiteral("main")), newer);
    }
};

TAVRICK_TEST_MAIN(TestRollBackGuards)
#include "tst_rollbackguards.moc"
