/*
 * Checks which leftover folders TemporaryFolders::removeStale deletes from a parent folder and
 * which it keeps, and that claim ties a folder to the running process. Each case builds a real
 * folder, optionally with a `.tavrick-owner` marker holding a process id and a newline. It then
 * calls removeStale with a time an hour after or an hour before now, so the folder looks an hour
 * old or not yet touched. The returned list must name exactly the folders expected to go, and the
 * disk must match it.
 */
#include "TemporaryFolders.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The number of a process that has ended.
qint64 endedProcess() {
    QProcess process;
    process.start(QStringLiteral("/bin/true"));
    if (!process.waitForStarted())
        qFatal("cannot start /bin/true");
    // Read while the process still runs: QProcess reports 0 once it has finished, so the id is
    // taken before the wait.
    const qint64 pid = process.processId();
    process.waitForFinished();
    return pid;
}

void writeMarker(const QString& folder, const QByteArray& content) {
    // A short or failed write aborts the run, so no case goes on with a half-written marker.
    QFile marker(folder + QStringLiteral("/.tavrick-owner"));
    if (!marker.open(QIODevice::WriteOnly) || marker.write(content) != content.size())
        qFatal("cannot write a marker");
}
} // namespace

class TestTemporaryFolders : public QObject {
    Q_OBJECT

private slots:
    // Only our own folders whose maker is gone and that have been left alone for a while go.
    void removesOnlyStaleFoldersOfOurs_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("marker"); // "" for none; "dead" for an ended process
        QTest::addColumn<bool>("old");
        QTest::addColumn<bool>("removed");

        const QByteArray dead("dead");
        // This test's own id, in the same digits-then-newline form as the dead ones, so only
        // whether the maker runs differs.
        const QByteArray alive = QByteArray::number(QCoreApplication::applicationPid()) + '\n';
        QTest::newRow("killed apply") << "tavrick-Ab12Cd" << dead << true << true;
        QTest::newRow("killed forecast") << "tavrick-preview-xYzAbC" << dead << true << true;
        QTest::newRow("maker still running") << "tavrick-QwErTy" << alive << true << false;
        QTest::newRow("changed recently") << "tavrick-AsDfGh" << dead << false << false;
        QTest::newRow("no marker") << "tavrick-ZxCvBn" << QByteArray() << true << false;
        QTest::newRow("unreadable marker")
            << "tavrick-PoIuYt" << QByteArray("12ab\n") << true << false;
        // Only tavrick- or tavrick-preview- followed by exactly six characters count as ours in
        // these rows; a longer suffix or another middle part is left even though the marker is
        // dead and the folder old.
        QTest::newRow("another name") << "tavrick-test-AbCdEf" << dead << true << false;
        QTest::newRow("not quite ours") << "tavrick-AbCdEfG" << dead << true << false;
    }
    void removesOnlyStaleFoldersOfOurs() {
        QFETCH(QString, name);
        QFETCH(QByteArray, marker);
        QFETCH(bool, old);
        QFETCH(bool, removed);

        QTemporaryDir parent;
        const QString folder = parent.filePath(name);
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/messages")));
        // The "dead" row value becomes a real ended process id here, since such an id exists only
        // at run time.
        if (marker == "dead")
            marker = QByteArray::number(endedProcess()) + '\n';
        if (!marker.isEmpty())
            writeMarker(folder, marker);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Now plus an hour makes the folder look an hour old; now minus an hour makes it look
        // changed after the time given.
        const QStringList gone =
            TemporaryFolders::removeStale(parent.path(), now.addSecs(old ? 3600 : -3600));
        QCOMPARE(gone, removed ? QStringList{folder} : QStringList());
        QCOMPARE(QFileInfo::exists(folder), !removed);
    }

    // A link named like ours is not followed: what it points to stays.
    void leavesLinksAlone() {
        QTemporaryDir parent;
        QTemporaryDir elsewhere;
        writeMarker(elsewhere.path(), QByteArray::number(endedProcess()) + '\n');
        // The link's target carries a marker of an ended process, so following the link would make
        // the target look stale.
        QVERIFY(QFile::link(elsewhere.path(), parent.filePath(QStringLiteral("tavrick-LnKaBc"))));
        const QDateTime later = QDateTime::currentDateTimeUtc().addSecs(3600);
        QCOMPARE(TemporaryFolders::removeStale(parent.path(), later), QStringList());
        QVERIFY(QFileInfo::exists(elsewhere.filePath(QStringLiteral(".tavrick-owner"))));
    }

    // A folder this process claims is its own as long as it runs.
    void claimedFoldersStayWhileTheirMakerRuns() {
        QTemporaryDir parent;
        const QString folder = parent.filePath(QStringLiteral("tavrick-preview-ClAiMs"));
        QVERIFY(QDir().mkpath(folder));
        TemporaryFolders::claim(folder);
        const QDateTime later = QDateTime::currentDateTimeUtc().addSecs(3600);
        QCOMPARE(TemporaryFolders::removeStale(parent.path(), later), QStringList());
        QVERIFY(QFileInfo::exists(folder));
    }
};

TAVRICK_TEST_MAIN(TestTemporaryFolders)
#include "tst_temporaryfolders.moc"
