/*
 * Tests the split sheet model against real repositories. A RebaseSession loads a plan; marking a
 * row Edit makes the sheet load that commit's diff in the background. The sheet then offers three
 * list models: one for hunks, one for buckets, and one for the choice of bucket. Tests assign
 * hunks to buckets by index or by key, set bucket subjects, and check the counts, the status text,
 * and the EditPlan the sheet builds and gives back to the session on save. Harness connects
 * session and sheet and puts a QAbstractItemModelTester on each model, so every change is also
 * checked for model consistency.
 */
#include "DiffLineModel.h"
#include "GitRepoFixture.h"
#include "RebaseSession.h"
#include "SessionWaits.h"
#include "SplitSheetModel.h"
#include "TestEnvironment.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

namespace {
// numberedLines(3) gives "1\n2\n3\n".
QByteArray numberedLines(int count) {
    QByteArray lines;
    for (int i = 1; i <= count; ++i)
        lines += QByteArray::number(i) + '\n';
    return lines;
}

// "Base", then "Three places" changing lines 3, 15 and 27 of a 30-line file (three hunks,
// 1, 2 and 3 lines added, one removed each), then "Later".
QString threeHunkCommit(GitRepoFixture& repo) {
    const QByteArray lines = numberedLines(30);
    repo.commitFile(QStringLiteral("notes.txt"), lines, QStringLiteral("Base"));
    QByteArray changed = lines;
    changed.replace("\n3\n", "\nthree\n")
        .replace("\n15\n", "\nfifteen\nand a half\n")
        .replace("\n27\n", "\ntwenty\nseven\n!\n");
    const QString hash =
        repo.commitFile(QStringLiteral("notes.txt"), changed, QStringLiteral("Three places"));
    repo.commitFile(QStringLiteral("later.txt"), "later\n", QStringLiteral("Later"));
    // The hash of the middle commit, the one the tests split.
    return hash;
}

QStringList hunkIDsOf(const GitRepoFixture& repo, const QString& hash) {
    QStringList ids;
    // These ids are the ones bucket plans store, so tests can build an EditPlan by hand.
    const ParsedDiff diff = HunkParser::parse(repo.git(
        {QStringLiteral("show"), QStringLiteral("--patch"), QStringLiteral("--no-color"), hash}));
    for (const Hunk& hunk : diff.allHunks())
        ids.append(hunk.id());
    return ids;
}

bool waitForLoad(const SplitSheetModel& sheet) {
    // Processes events while polling for up to 30 seconds; false means the load did not finish.
    return QTest::qWaitFor([&] { return !sheet.loading(); }, 30000);
}

QVariant hunkData(SplitSheetModel& sheet, int row, SplitHunkListModel::Role role) {
    return sheet.hunkModel()->index(row).data(role);
}

QVariant bucketData(SplitSheetModel& sheet, int row, SplitBucketListModel::Role role) {
    return sheet.bucketModel()->index(row).data(role);
}

QStringList choicesOf(SplitSheetModel& sheet) {
    QStringList choices;
    for (int row = 0; row < sheet.choiceModel()->rowCount(); ++row)
        choices.append(sheet.choiceModel()->index(row).data().toString());
    return choices;
}

// Each hunk's bucket as its "@@ " row shows it.
QList<int> assignmentsOf(SplitSheetModel& sheet) {
    // -1 means unassigned. Each hunk's "@@ " row is found through rowOf(file, hunk).
    QList<int> buckets;
    for (int hunk = 0; hunk < sheet.hunkTotal(); ++hunk) {
        const int row = sheet.rowOf(sheet.hunk(hunk).file, hunk);
        buckets.append(hunkData(sheet, row, SplitHunkListModel::BucketIndexRole).toInt());
    }
    return buckets;
}

QList<bool> removableOf(SplitSheetModel& sheet) {
    QList<bool> removable;
    for (int row = 0; row < sheet.bucketCount(); ++row)
        removable.append(bucketData(sheet, row, SplitBucketListModel::CanRemoveRole).toBool());
    return removable;
}

QStringList subjectsOf(const EditPlan& plan) {
    QStringList subjects;
    for (const Bucket& bucket : plan.buckets)
        subjects.append(bucket.subject);
    return subjects;
}

// A session over `repo` with the sheet following it, both checked for model consistency.
struct Harness {
    // The session must finish loading before setSession, so the sheet follows a session that
    // already holds the plan.
    explicit Harness(const GitRepoFixture& repo) {
        if (!loaded(session, repo.path()))
            qWarning("The session did not load in time.");
        sheet.setSession(&session);
    }
    // The id must be in the plan; the result of find_if is dereferenced without a check.
    const PlanItem& row(const QString& id) const {
        return *std::find_if(session.plan().cbegin(), session.plan().cend(),
                             [&](const PlanItem& item) { return item.id() == id; });
    }
    // Setting the verb to Edit is what opens the sheet. The result is false if no load started or
    // if it did not finish in time.
    bool open(const QString& id) {
        session.setVerb(id, Verb::Edit);
        return sheet.loading() && waitForLoad(sheet);
    }

    RebaseSession session;
    SplitSheetModel sheet;
    // Members start in the order they are declared, so the testers must stay below sheet; above
    // it, they would take models from a sheet not yet built.
    QAbstractItemModelTester hunkTester{sheet.hunkModel()};
    QAbstractItemModelTester bucketTester{sheet.bucketModel()};
    QAbstractItemModelTester choiceTester{sheet.choiceModel()};
};
} // namespace

class TestSplitSheetModel : public QObject {
    Q_OBJECT

private slots:
    void freshSplitWalksTheStatusRules() {
        GitRepoFixture repo;
        const QString id = threeHunkCommit(repo);
        Harness h(repo);
        QVERIFY(!h.sheet.active());
        QVERIFY(h.open(id));

        QCOMPARE(h.sheet.planItemID(), id);
        QCOMPARE(h.sheet.shortHash(), h.row(id).commit.shortHash);
        QCOMPARE(h.sheet.commitSubject(), QStringLiteral("Three places"));
        QVERIFY(!h.sheet.failed());
        QCOMPARE(h.sheet.hunkTotal(), 3);
        QCOMPARE(choicesOf(h.sheet), (QStringList{"Unassigned", "Bucket 1", "Bucket 2"}));
        QCOMPARE(assignmentsOf(h.sheet), (QList<int>{-1, -1, -1}));
        QCOMPARE(hunkData(h.sheet, 0, SplitHunkListModel::FilePathRole),
                 QStringLiteral("notes.txt"));
        QVERIFY(hunkData(h.sheet, h.sheet.rowOf(0, 1), SplitHunkListModel::HunkHeaderRole)
                    .toString()
                    .startsWith(QLatin1String("@@ -12,7 +12,8 @@")));
        QCOMPARE(hunkData(h.sheet, h.sheet.rowOf(0, 2), SplitHunkListModel::AddedCountRole), 3);
        QCOMPARE(hunkData(h.sheet, h.sheet.rowOf(0, 2), SplitHunkListModel::RemovedCountRole), 1);
        // A fresh sheet has two empty buckets and refuses to remove either.
        QCOMPARE(removableOf(h.sheet), (QList<bool>{false, false}));
        QCOMPARE(bucketData(h.sheet, 1, SplitBucketListModel::SubjectRole), QString());

        QSignalSpy summary(&h.sheet, &SplitSheetModel::summaryChanged);
        const auto expect = [&](const QString& status) {
            QCOMPARE(h.sheet.statusText(), status);
            const bool valid = status == QLatin1String("All hunks assigned");
            QCOMPARE(h.sheet.isValid(), valid);
            QCOMPARE(h.sheet.statusKind(), valid ? SplitSheetModel::StatusKind::Valid
                                                 : SplitSheetModel::StatusKind::Warning);
        };
        // The status shows one problem at a time: unassigned hunks first, then empty buckets, then
        // missing messages.
        expect(QStringLiteral("3 hunks unassigned"));
        h.sheet.assign(0, 0);
        h.sheet.assign(1, 0);
        expect(QStringLiteral("1 hunk unassigned"));
        h.sheet.assign(2, 0);
        expect(QStringLiteral("1 bucket empty"));
        QCOMPARE(h.sheet.unassignedCount(), 0);
        QCOMPARE(h.sheet.emptyBucketCount(), 1);
        QCOMPARE(h.sheet.missingSubjectCount(), 2);
        QCOMPARE(bucketData(h.sheet, 0, SplitBucketListModel::HunkCountRole), 3);
        // With all three hunks in bucket 0, its totals are 1+2+3 = 6 lines added and 1+1+1 = 3
        // removed.
        QCOMPARE(bucketData(h.sheet, 0, SplitBucketListModel::AddedLinesRole), 6);
        QCOMPARE(bucketData(h.sheet, 0, SplitBucketListModel::RemovedLinesRole), 3);
        h.sheet.assign(1, 1);
        expect(QStringLiteral("2 buckets need a message"));
        QCOMPARE(assignmentsOf(h.sheet), (QList<int>{0, 1, 0}));
        // Moving hunk 1 gives bucket 1 its two added lines.
        QCOMPARE(bucketData(h.sheet, 1, SplitBucketListModel::AddedLinesRole), 2);
        h.sheet.setSubject(0, QStringLiteral("First"));
        expect(QStringLiteral("1 bucket needs a message"));
        // A subject of only spaces and tabs still counts as missing.
        h.sheet.setSubject(1, QStringLiteral(" \t "));
        expect(QStringLiteral("1 bucket needs a message"));
        const int changes = static_cast<int>(summary.count());
        h.sheet.assign(1, 1); // already there
        h.sheet.setSubject(1, QStringLiteral(" \t "));
        // An assignment already in place and an unchanged subject emit no summaryChanged.
        QCOMPARE(summary.count(), changes);
        h.sheet.setSubject(1, QStringLiteral("\n"));
        expect(QStringLiteral("All hunks assigned"));
        h.sheet.assign(2, -1);
        expect(QStringLiteral("1 hunk unassigned"));
    }

    // The hunks column reads as a diff, folds per file, and takes its assignments from keys.
    void readableRowsFoldAndTakeKeys() {
        GitRepoFixture repo;
        const QString id = threeHunkCommit(repo);
        Harness h(repo);
        QVERIFY(h.open(id));
        using Kind = SplitSheetModel::RowKind;
        // Reads one role of a row of the hunks column; the same rows hold the file, "@@ " and line
        // kinds.
        const auto data = [&h](int row, SplitHunkListModel::Role role) {
            return hunkData(h.sheet, row, role);
        };

        // The file, then the first hunk's "@@ " row and its lines, coloured by their first
        // character: "-3", "+three" between the context lines 1, 2 and 4, 5, 6.
        QCOMPARE(data(0, SplitHunkListModel::RowKindRole), int(Kind::File));
        QCOMPARE(data(0, SplitHunkListModel::HunkCountRole), 3);
        QCOMPARE(data(1, SplitHunkListModel::RowKindRole), int(Kind::Hunk));
        QStringList lines;
        QList<int> kinds;
        // The first hunk's lines lie between its own "@@ " row and the second hunk's: seven rows,
        // three context lines on each side of the change.
        for (int row = 2; row < h.sheet.rowOf(0, 1); ++row) {
            QCOMPARE(data(row, SplitHunkListModel::RowKindRole), int(Kind::Line));
            QCOMPARE(data(row, SplitHunkListModel::HunkIndexRole), 0);
            lines.append(data(row, SplitHunkListModel::LineTextRole).toString());
            kinds.append(data(row, SplitHunkListModel::LineKindRole).toInt());
        }
        QCOMPARE(lines, (QStringList{" 1", " 2", "-3", "+three", " 4", " 5", " 6"}));
        QCOMPARE(kinds,
                 (QList<int>{DiffLineModel::Plain, DiffLineModel::Plain, DiffLineModel::Removed,
                             DiffLineModel::Added, DiffLineModel::Plain, DiffLineModel::Plain,
                             DiffLineModel::Plain}));
        const int rows = h.sheet.hunkModel()->rowCount();

        // The first hunk has the keys; digits assign, 0 unassigns, numbers past the next
        // bucket and chords do nothing.
        const auto press = [&h](int key, const QString& text = {}, int modifiers = 0) {
            return h.sheet.handleKey(key, text, modifiers);
        };
        QCOMPARE(h.sheet.focusedRow(), 1);
        QVERIFY(press(Qt::Key_2, QStringLiteral("2")));
        // There are only two buckets, so 9 is past the next one: the key is taken but nothing
        // changes.
        QVERIFY(press(Qt::Key_9, QStringLiteral("9")));
        QVERIFY(!press(Qt::Key_1, QStringLiteral("1"), Qt::ControlModifier));
        QVERIFY(!press(Qt::Key_A, QStringLiteral("a")));
        QCOMPARE(assignmentsOf(h.sheet), (QList<int>{1, -1, -1}));
        QCOMPARE(data(2, SplitHunkListModel::BucketIndexRole), 1); // its lines show it too
        QVERIFY(press(Qt::Key_Down));
        QVERIFY(press(Qt::Key_Down));
        // Down reports the key as taken even when the focus cannot move further.
        QVERIFY(press(Qt::Key_Down)); // the last hunk: no further
        QCOMPARE(h.sheet.focusedRow(), h.sheet.rowOf(0, 2));
        press(Qt::Key_1, QStringLiteral("1"));
        QCOMPARE(assignmentsOf(h.sheet), (QList<int>{1, -1, 0}));

        // On the file's row a digit takes the whole file; mixed buckets show as -2.
        for (int i = 0; i < 3; ++i)
            press(Qt::Key_Up);
        QCOMPARE(h.sheet.focusedRow(), 0);
        // The file row shows -2 while its hunks sit in different buckets (1, unassigned, 0 here).
        QCOMPARE(data(0, SplitHunkListModel::BucketIndexRole), -2);
        press(Qt::Key_1, QStringLiteral("1"));
        QCOMPARE(assignmentsOf(h.sheet), (QList<int>{0, 0, 0}));
        QCOMPARE(data(0, SplitHunkListModel::BucketIndexRole), 0);
        press(Qt::Key_0, QStringLiteral("0"));
        QCOMPARE(assignmentsOf(h.sheet), (QList<int>{-1, -1, -1}));
        QCOMPARE(data(0, SplitHunkListModel::BucketIndexRole), -1);

        // Folded, the file is one row and Down has nowhere to go; a hunk folded away hands
        // the keys to its file.
        press(Qt::Key_Left);
        QCOMPARE(h.sheet.hunkModel()->rowCount(), 1);
        QCOMPARE(data(0, SplitHunkListModel::CollapsedRole), true);
        press(Qt::Key_Down);
        QCOMPARE(h.sheet.focusedRow(), 0);
        press(Qt::Key_Right);
        QCOMPARE(h.sheet.hunkModel()->rowCount(), rows);
        press(Qt::Key_Down);
        // From the file row, two Downs reach the second hunk.
        press(Qt::Key_Down);
        QCOMPARE(h.sheet.focusedRow(), h.sheet.rowOf(0, 1));
        press(Qt::Key_Left);
        QCOMPARE(h.sheet.focusedRow(), 0);
        // A hunk inside a folded file has no row, so rowOf gives -1.
        QCOMPARE(h.sheet.rowOf(0, 1), -1);
        h.sheet.setCollapsed(0, false);
        h.sheet.focusRow(h.sheet.rowOf(0, 2) + 3); // a line focuses its hunk
        QCOMPARE(h.sheet.focusedRow(), h.sheet.rowOf(0, 2));
    }

    // removeBucket(1) with only two buckets does nothing. Once a third exists, all three may be
    // removed. Removing the middle one moves the third down to index 1, where it keeps its id,
    // subject and hunk, while the removed bucket's hunk becomes unassigned.
    void removingRenumbersAndUnassigns() {
        GitRepoFixture repo;
        const QString id = threeHunkCommit(repo);
        Harness h(repo);
        QVERIFY(h.open(id));
        h.sheet.removeBucket(1);
        QCOMPARE(h.sheet.bucketCount(), 2);

        h.sheet.addBucket();
        QCOMPARE(removableOf(h.sheet), (QList<bool>{true, true, true}));
        QCOMPARE(h.sheet.statusText(), QStringLiteral("3 hunks unassigned"));
        for (int hunk = 0; hunk < 3; ++hunk)
            h.sheet.assign(hunk, hunk);
        h.sheet.setSubject(1, QStringLiteral("Second"));
        h.sheet.setSubject(2, QStringLiteral("Third"));
        const QUuid third = h.sheet.buckets()[2].id;

        h.sheet.removeBucket(1);
        QCOMPARE(choicesOf(h.sheet), (QStringList{"Unassigned", "Bucket 1", "Bucket 2"}));
        QCOMPARE(h.sheet.buckets()[1].id, third);
        // NumberRole counts from 1, so the bucket at index 1 shows 2.
        QCOMPARE(bucketData(h.sheet, 1, SplitBucketListModel::NumberRole), 2);
        QCOMPARE(bucketData(h.sheet, 1, SplitBucketListModel::SubjectRole),
                 QStringLiteral("Third"));
        QCOMPARE(bucketData(h.sheet, 1, SplitBucketListModel::HunkCountRole), 1);
        QCOMPARE(assignmentsOf(h.sheet), (QList<int>{0, -1, 1}));
        // Taken back and given again, a hunk counts once, lines and all.
        h.sheet.assign(0, -1);
        h.sheet.assign(0, 1);
        QCOMPARE(bucketData(h.sheet, 0, SplitBucketListModel::HunkCountRole), 0);
        QCOMPARE(bucketData(h.sheet, 0, SplitBucketListModel::AddedLinesRole), 0);
        QCOMPARE(bucketData(h.sheet, 1, SplitBucketListModel::HunkCountRole), 2);
        QCOMPARE(removableOf(h.sheet), (QList<bool>{false, false}));
        QCOMPARE(h.sheet.statusText(), QStringLiteral("1 hunk unassigned"));
    }

    void reopeningStartsFromTheSavedPlan() {
        GitRepoFixture repo;
        const QString id = threeHunkCommit(repo);
        const QStringList hunks = hunkIDsOf(repo, id);
        Harness h(repo);
        h.session.setVerb(id, Verb::Edit);
        QVERIFY(waitForLoad(h.sheet));
        // Cancelling closes this first sheet, so openSplitSheet below starts a new load from the
        // plan set next.
        h.sheet.cancel();

        const Bucket one{QUuid::createUuid(),
                         QStringLiteral("One"),
                         {hunks[0], hunks[1], QStringLiteral("notes.txt::+gone")}};
        const Bucket two{QUuid::createUuid(), QStringLiteral(" Two "), {hunks[1]}};
        const Bucket three{QUuid::createUuid(), QString(), {}};
        h.session.setEditPlan(id, EditPlan{{one, two, three}});
        h.session.openSplitSheet(id);
        QVERIFY(h.sheet.loading());
        QVERIFY(waitForLoad(h.sheet));

        // A later bucket wins a hunk both list; unknown ids go, unlisted hunks stay open.
        QCOMPARE(assignmentsOf(h.sheet), (QList<int>{0, 1, -1}));
        // The cards count what each bucket holds in the end, not what it was first given.
        QCOMPARE(bucketData(h.sheet, 0, SplitBucketListModel::HunkCountRole), 1);
        QCOMPARE(bucketData(h.sheet, 1, SplitBucketListModel::HunkCountRole), 1);
        QCOMPARE(bucketData(h.sheet, 2, SplitBucketListModel::HunkCountRole), 0);
        QCOMPARE(h.sheet.unassignedCount(), 1);
        const EditPlan reopened = h.sheet.buildPlan();
        QCOMPARE(reopened.buckets.size(), 3);
        // Bucket one comes back with only hunks[0]; the other two come back unchanged, including
        // the padded " Two " and the empty subject.
        QCOMPARE(reopened.buckets[0], (Bucket{one.id, one.subject, {hunks[0]}}));
        QCOMPARE(reopened.buckets[1], two);
        QCOMPARE(reopened.buckets[2], three);
        QCOMPARE(removableOf(h.sheet), (QList<bool>{true, true, true}));
    }

    void saveHandsOverTheTypedPlanAndCancelKeepsTheRow() {
        GitRepoFixture repo;
        const QString id = threeHunkCommit(repo);
        Harness h(repo);
        QVERIFY(h.open(id));
        h.sheet.assign(0, 0);
        h.sheet.assign(1, 0);
        h.sheet.assign(2, 1);
        h.sheet.setSubject(0, QStringLiteral("  Leading and trailing \t"));
        h.sheet.setSubject(1, QStringLiteral("Second\nline"));
        const EditPlan built = h.sheet.buildPlan();
        // Saving gives the plan to the row, closes the sheet, and empties all its models.
        h.sheet.save();

        QCOMPARE(h.session.splitSheetCommitID(), QString());
        QCOMPARE(h.row(id).editPlan, built);
        QCOMPARE(subjectsOf(*h.row(id).editPlan),
                 (QStringList{"  Leading and trailing \t", "Second\nline"}));
        QCOMPARE(h.row(id).editPlan->buckets[0].hunkIDs.size(), 2);
        QVERIFY(!h.sheet.active());
        QCOMPARE(h.sheet.bucketCount(), 0);
        QCOMPARE(h.sheet.hunkModel()->rowCount(), 0);

        // Edits after reopening vanish with Cancel; the verb and the saved plan stay.
        h.session.openSplitSheet(id);
        QVERIFY(waitForLoad(h.sheet));
        h.sheet.addBucket();
        h.sheet.setSubject(0, QStringLiteral("Changed"));
        h.sheet.cancel();
        QCOMPARE(h.row(id).verb, Verb::Edit);
        QCOMPARE(h.row(id).editPlan, built);

        // An invalid sheet does not save.
        h.session.openSplitSheet(id);
        QVERIFY(waitForLoad(h.sheet));
        h.sheet.assign(0, -1);
        h.sheet.save();
        // The sheet is still open, and the row keeps the plan saved earlier.
        QCOMPARE(h.session.splitSheetCommitID(), id);
        QCOMPARE(h.row(id).editPlan, built);
    }

    // A rename, a mode change and a binary file have no lines, and still are changes the user
    // puts in a bucket: a row each, under their file, taken by the file's menu too.
    void everyFileChangeIsARowToAssign() {
        GitRepoFixture repo;
        repo.write(QStringLiteral("old name.txt"), numberedLines(20));
        repo.write(QStringLiteral("run.sh"), "echo hi\n");
        repo.commitFile(QStringLiteral("my notes.txt"), numberedLines(30), QStringLiteral("Base"));
        // The rename needs old name.txt already committed in Base, as the git mv here requires.
        repo.git({QStringLiteral("mv"), QStringLiteral("old name.txt"), QStringLiteral("new.txt")});
        QFile::setPermissions(repo.path() + QStringLiteral("/run.sh"),
                              QFile::permissions(repo.path() + QStringLiteral("/run.sh")) |
                                  QFileDevice::ExeOwner);
        QByteArray changed = numberedLines(30);
        changed.replace("\n3\n", "\nthree\n").replace("\n27\n", "\ntwenty-seven\n");
        repo.write(QStringLiteral("my notes.txt"), changed);
        repo.write(QStringLiteral("logo.bin"), QByteArray("\0\1\2\3", 4));
        // The commit holds four file changes: a binary added, two hunks of text, a rename and a
        // mode change, five entries in all.
        const QString id = repo.commit(QStringLiteral("Every kind"));
        Harness h(repo);
        QVERIFY(h.open(id));

        using Kind = SplitSheetModel::RowKind;
        struct Expected {
            Kind kind;
            QString path;
            QString text;
        };
        // git lists the files by name, a rename under its new one.
        const QList<Expected> rows{
            {Kind::File, "logo.bin", {}},
            {Kind::WholeFile, "logo.bin", "Binary file added (mode 100644)"},
            {Kind::File, "my notes.txt", {}},
            {Kind::Hunk, "my notes.txt", {}},
        };
        // Only the first four rows are checked by position; the rename and the mode change are
        // found by path below.
        for (int row = 0; row < rows.size(); ++row) {
            QCOMPARE(hunkData(h.sheet, row, SplitHunkListModel::RowKindRole), int(rows[row].kind));
            QCOMPARE(hunkData(h.sheet, row, SplitHunkListModel::FilePathRole), rows[row].path);
            if (!rows[row].text.isEmpty())
                QCOMPARE(hunkData(h.sheet, row, SplitHunkListModel::HunkHeaderRole),
                         rows[row].text);
        }
        // Finds the row of the whole-file entry for a path, or -1 if there is none.
        const auto wholeRowOf = [&](const QString& path) {
            for (int hunk = 0; hunk < h.sheet.hunkTotal(); ++hunk) {
                if (h.sheet.hunk(hunk).wholeFile &&
                    h.sheet.file(h.sheet.hunk(hunk).file).path == path)
                    return h.sheet.rowOf(h.sheet.hunk(hunk).file, hunk);
            }
            return -1;
        };
        QCOMPARE(hunkData(h.sheet, wholeRowOf("new.txt"), SplitHunkListModel::HunkHeaderRole),
                 QStringLiteral("Renamed from old name.txt"));
        QCOMPARE(hunkData(h.sheet, wholeRowOf("run.sh"), SplitHunkListModel::HunkHeaderRole),
                 QStringLiteral("Mode 100644 → 100755"));
        QCOMPARE(h.sheet.hunkTotal(), 5);
        QCOMPARE(h.sheet.statusText(), QStringLiteral("5 hunks unassigned"));

        // The keys reach them like hunks; the file's menu takes them with its hunks.
        h.sheet.focusRow(0);
        QVERIFY(h.sheet.handleKey(Qt::Key_Down, {}, Qt::NoModifier));
        QCOMPARE(h.sheet.focusedRow(), 1);
        // Row 1 is the binary file's entry, and 2 puts it in bucket 1.
        QVERIFY(h.sheet.handleKey(Qt::Key_2, QStringLiteral("2"), Qt::NoModifier));
        QCOMPARE(hunkData(h.sheet, 1, SplitHunkListModel::BucketIndexRole), 1);
        // Files are numbered in display order, logo.bin first, so files 1 to 3 are the notes (two
        // hunks), the rename and the mode change: four ids for bucket 0.
        for (int file = 1; file < 4; ++file)
            h.sheet.assignFile(file, 0);
        h.sheet.setSubject(0, QStringLiteral("Text"));
        h.sheet.setSubject(1, QStringLiteral("Logo"));
        QVERIFY(h.sheet.isValid());
        const EditPlan plan = h.sheet.buildPlan();
        QCOMPARE(plan.buckets[1].hunkIDs.size(), 1);
        // Entry ids start with the file path and "::".
        QVERIFY(plan.buckets[1].hunkIDs.begin()->startsWith(QLatin1String("logo.bin::")));
        QCOMPARE(plan.buckets[0].hunkIDs.size(), 4);
    }

    void anEmptyCommitHasNothingToSplit() {
        GitRepoFixture repo;
        repo.commitFile(QStringLiteral("a.txt"), "a\n", QStringLiteral("Base"));
        const QString id = repo.commit(QStringLiteral("No changes"));
        Harness h(repo);
        QVERIFY(h.open(id));

        QVERIFY(!h.sheet.failed());
        // A commit with no changes loads without failing but has no rows. Its two default buckets
        // stay empty, so the sheet can never be valid.
        QCOMPARE(h.sheet.hunkTotal(), 0);
        QCOMPARE(h.sheet.hunkModel()->rowCount(), 0);
        QCOMPARE(h.sheet.bucketCount(), 2);
        QCOMPARE(h.sheet.statusText(), QStringLiteral("2 buckets empty"));
        QVERIFY(!h.sheet.isValid());
    }

    // Qt's raster painter cuts a large fill into pieces on the global pool and waits for them,
    // so long work of ours there would hold up the frames drawn meanwhile.
    void longWorkLeavesTheGlobalPoolToPainting() {
        GitRepoFixture repo;
        const QString id = threeHunkCommit(repo);
        QThreadPool* global = QThreadPool::globalInstance();
        // Earlier work is drained first so that only the blocking tasks started below occupy the
        // pool.
        global->waitForDone();
        QSemaphore held;
        // The guard frees the blocked tasks and waits for them even when a check fails and returns
        // early.
        const auto release = qScopeGuard([&] {
            held.release(global->maxThreadCount());
            global->waitForDone();
        });
        // Every thread of the global pool is taken by a task blocked on the semaphore.
        for (int i = 0; i < global->maxThreadCount(); ++i)
            global->start([&held] { held.acquire(); });
        QTRY_COMPARE(global->activeThreadCount(), global->maxThreadCount());

        Harness h(repo);
        // The plan's hunk counts and the sheet's load must both finish while the pool is full, so
        // neither can run there.
        QTRY_VERIFY_WITH_TIMEOUT(h.session.planModel()->hunkCounts().contains(id), 30000);
        QVERIFY(h.open(id));
        QCOMPARE(h.sheet.hunkTotal(), 3);
        // The pool still holds only the blocked tasks.
        QCOMPARE(global->activeThreadCount(), global->maxThreadCount());
    }

    void loadFailures_data() {
        QTest::addColumn<bool>("rowGone");
        QTest::newRow("git fails") << false;
        QTest::newRow("row no longer in the plan") << true;
    }
    void loadFailures() {
        QFETCH(bool, rowGone);
        GitRepoFixture repo;
        const QString id = threeHunkCommit(repo);
        RebaseSession session;
        QVERIFY(loaded(session, repo.path()));
        session.setVerb(id, Verb::Edit);
        if (rowGone) {
            // Going back two commits leaves only Base, so after reloading the commit being split
            // is no longer in the plan.
            repo.git({QStringLiteral("reset"), QStringLiteral("-q"), QStringLiteral("--hard"),
                      QStringLiteral("HEAD~2")});
            QVERIFY(loaded(session, repo.path()));
        } else {
            // Renaming .git makes the next git command fail.
            QVERIFY(QDir(repo.path()).rename(QStringLiteral(".git"), QStringLiteral("moved")));
        }
        // In both cases the session still asks for the sheet of the old id.
        QCOMPARE(session.splitSheetCommitID(), id);

        SplitSheetModel sheet;
        sheet.setSession(&session);
        // Until a diff arrives there is nothing to assign, so the sheet counts as valid; but
        // it cannot be saved yet, or an existing split would be replaced by an empty one.
        QCOMPARE(sheet.loading(), !rowGone);
        QVERIFY(sheet.isValid());
        if (!rowGone) {
            // A save made while loading is ignored: the sheet stays open.
            sheet.save();
            QCOMPARE(session.splitSheetCommitID(), id);
        }
        QVERIFY(waitForLoad(sheet));
        QVERIFY(sheet.failed());
        if (rowGone) {
            QCOMPARE(sheet.loadError(),
                     QStringLiteral("Couldn't find the commit in the current plan."));
        } else {
            QVERIFY2(sheet.loadError().startsWith(QLatin1String("fatal: ")),
                     qPrintable(sheet.loadError()));
            QVERIFY(sheet.loadError().endsWith(u'\n')); // as git wrote it
        }
        QCOMPARE(sheet.bucketCount(), 0);
        QCOMPARE(sheet.hunkTotal(), 0);
        // A failed load leaves nothing to assign and no buckets, so the status reads as if all
        // hunks were assigned.
        QCOMPARE(sheet.statusText(), QStringLiteral("All hunks assigned"));

        // Once the load has failed, save closes the sheet. When the row still exists, it also
        // leaves an empty plan on that row.
        sheet.save();
        QCOMPARE(session.splitSheetCommitID(), QString());
        if (!rowGone)
            QCOMPARE(session.plan()[session.planModel()->indexOf(id)].editPlan, EditPlan{});
    }

    void savedSplitIsAppliedByTheRebase() {
        GitRepoFixture repo;
        const QString id = threeHunkCommit(repo);
        const QString before = repo.head();
        Harness h(repo);
        QVERIFY(h.open(id));
        h.sheet.assign(0, 1);
        h.sheet.assign(1, 0);
        h.sheet.assign(2, 1);
        h.sheet.setSubject(0, QStringLiteral("Middle"));
        h.sheet.setSubject(1, QStringLiteral("Ends"));
        h.sheet.save();

        QSignalSpy finished(&h.session, &RebaseSession::operationFinished);
        h.session.apply();
        QVERIFY(finished.wait(60000));
        QCOMPARE(h.session.lastOutcomeKind(), QStringLiteral("success"));
        QCOMPARE(repo.subjects(), (QStringList{"Base", "Middle", "Ends", "Later"}));
        // The split only redistributes the changes, so the final tree equals the one before the
        // rebase.
        QCOMPARE(repo.git({QStringLiteral("diff"), before, QStringLiteral("HEAD")}), QString());
        // The middle commit holds only the line-15 hunk: 2 lines added and 1 removed in notes.txt.
        QCOMPARE(repo.git({QStringLiteral("diff"), QStringLiteral("--numstat"),
                           QStringLiteral("HEAD~3"), QStringLiteral("HEAD~2")}),
                 QStringLiteral("2\t1\tnotes.txt\n"));
    }
};

TAVRICK_TEST_MAIN_WITH_APP(QGuiApplication, TestSplitSheetModel)
#include "tst_splitsheetmodel.moc"
