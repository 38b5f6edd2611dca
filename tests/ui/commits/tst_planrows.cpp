#include "PlanFilterModel.h"
#include "PlanListModel.h"
#include "TestEnvironment.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

// The plan's rows and the filter over them, as a view sees them: in-place replacements,
// moves passed on, matches swapped in, all checked by Qt's own model tester.
namespace {
PlanItem row(const QString& hash, const QString& subject, Verb verb = Verb::Pick) {
    return PlanItem{Commit{hash, hash.left(7), subject, QStringLiteral("Ada"), {}, 0}, verb,
                    std::nullopt, std::nullopt};
}

// Rows "a".."z" by letter: hash of the letter repeated, subject "Commit <letter>".
QList<PlanItem> rows(const QString& letters) {
    QList<PlanItem> items;
    for (const QChar letter : letters)
        items.append(row(QString(40, letter), QStringLiteral("Commit ") + letter));
    return items;
}

QString subjects(const QAbstractItemModel& model) {
    QString letters;
    for (int i = 0; i < model.rowCount(); ++i)
        letters += model.index(i, 0).data(PlanListModel::SubjectRole).toString().back();
    return letters;
}
} // namespace

class TestPlanRows : public QObject {
    Q_OBJECT

private slots:
    // A plan read anew announces only what changed, and never resets a view.
    void replacementAnnouncesWhatChanged_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("firstChanged"); // -1: no row announced as changed
        QTest::addColumn<int>("lastChanged");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("removed");
        QTest::newRow("the same") << "abcd"
                                  << "abcd" << -1 << -1 << 0 << 0;
        QTest::newRow("rewritten after the first two") << "abcd"
                                                       << "abxy" << 2 << 3 << 0 << 0;
        QTest::newRow("one in the middle") << "abcde"
                                           << "abxde" << 2 << 2 << 0 << 0;
        QTest::newRow("grown at the end") << "ab"
                                          << "abcd" << -1 << -1 << 2 << 0;
        QTest::newRow("shrunk and changed") << "abcd"
                                            << "xb" << 0 << 0 << 0 << 2;
        QTest::newRow("from nothing") << ""
                                      << "abc" << -1 << -1 << 3 << 0;
        QTest::newRow("to nothing") << "abc"
                                    << "" << -1 << -1 << 0 << 3;
    }
    void replacementAnnouncesWhatChanged() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, firstChanged);
        QFETCH(int, lastChanged);
        QFETCH(int, inserted);
        QFETCH(int, removed);
        PlanListModel plan;
        QAbstractItemModelTester tester(&plan,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        plan.setItems(rows(before));
        QSignalSpy changed(&plan, &QAbstractItemModel::dataChanged);
        QSignalSpy insertedSpy(&plan, &QAbstractItemModel::rowsInserted);
        QSignalSpy removedSpy(&plan, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&plan, &QAbstractItemModel::modelReset);
        QSignalSpy replaced(&plan, &PlanListModel::rowsReplaced);
        const quint64 revision = plan.revision();

        plan.setItems(rows(after));
        QCOMPARE(subjects(plan), after);
        QCOMPARE(reset.size(), 0);
        QCOMPARE(changed.size(), firstChanged < 0 ? 0 : 1);
        if (firstChanged >= 0) {
            QCOMPARE(changed[0][0].toModelIndex().row(), firstChanged);
            QCOMPARE(changed[0][1].toModelIndex().row(), lastChanged);
        }
        QCOMPARE(insertedSpy.isEmpty() ? 0
                                       : insertedSpy[0][2].toInt() - insertedSpy[0][1].toInt() + 1,
                 inserted);
        QCOMPARE(removedSpy.isEmpty() ? 0 : removedSpy[0][2].toInt() - removedSpy[0][1].toInt() + 1,
                 removed);
        QCOMPARE(replaced.size(), before == after ? 0 : 1);
        QCOMPARE(plan.revision() != revision, before != after);
        for (int i = 0; i < after.size(); ++i)
            QCOMPARE(plan.indexOf(QString(40, after[i])), i);
        if (before != after && !before.isEmpty() && !after.contains(before[0]))
            QCOMPARE(plan.indexOf(QString(40, before[0])), -1);
    }

    // A row that stops folding changes what the row above it absorbs, though that row is as it
    // was; a branch that moves shows on its row.
    void replacementAnnouncesNeighboursAndBranches() {
        PlanListModel plan;
        QList<PlanItem> folded = rows(QStringLiteral("abc"));
        folded[1].verb = Verb::Squash;
        plan.setItems(folded);
        QCOMPARE(plan.index(0).data(PlanListModel::AbsorbedCountRole).toInt(), 1);
        QSignalSpy changed(&plan, &QAbstractItemModel::dataChanged);
        plan.setItems(rows(QStringLiteral("abc")));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed[0][0].toModelIndex().row(), 0);
        QCOMPARE(plan.index(0).data(PlanListModel::AbsorbedCountRole).toInt(), 0);

        changed.clear();
        plan.setItems(rows(QStringLiteral("abc")), {{QString(40, QLatin1Char('c')), {"topic"}}});
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed[0][0].toModelIndex().row(), 2);
        QCOMPARE(plan.index(2).data(PlanListModel::BranchesRole).toStringList(),
                 QStringList{QStringLiteral("topic")});
    }

    // Moves keep every row findable by its id; hunk counts are not a change of the plan.
    void movesKeepRowsFindable() {
        PlanListModel plan;
        QAbstractItemModelTester tester(&plan,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        plan.setItems(rows(QStringLiteral("abcdef")));
        QVERIFY(plan.moveRow(4, 1));
        QCOMPARE(subjects(plan), QStringLiteral("aebcdf"));
        plan.moveItems({0, 2, 5}, 4); // scattered: a, b and f before d
        QCOMPARE(subjects(plan), QStringLiteral("ecabfd"));
        for (int i = 0; i < plan.count(); ++i)
            QCOMPARE(plan.indexOf(plan.items()[i].id()), i);
        const quint64 revision = plan.revision();
        plan.setHunkCounts({{QString(40, QLatin1Char('a')), 3}});
        QCOMPARE(plan.revision(), revision);
    }

    // Whether the rows are still in the order they were read, and how many are not picks, are
    // kept up as rows move and change: checked against the order itself after every step of
    // a fixed walk of single, block and scattered moves, including moves back.
    void planKnowsWhatChangedWithoutAWalk() {
        PlanListModel plan;
        const QString loaded = QStringLiteral("abcdefghij");
        plan.setItems(rows(loaded));
        QRandomGenerator random(7);
        int back = 0;
        for (int step = 0; step < 400; ++step) {
            const int n = plan.count();
            const int from = random.bounded(n);
            switch (random.bounded(4)) {
            case 0:
                plan.moveRow(from, random.bounded(n));
                break;
            case 1: {
                const int count = 1 + random.bounded(n - from);
                plan.moveRows({}, from, count, {}, random.bounded(n + 1));
                break;
            }
            case 2:
                plan.moveItems({from, random.bounded(n), random.bounded(n)}, random.bounded(n + 1));
                break;
            default: // put the loaded order back one row at a time
                for (int row = 0; row < n; ++row)
                    plan.moveRow(plan.indexOf(QString(40, loaded[row])), row);
                ++back;
            }
            QCOMPARE(plan.isReordered(), subjects(plan) != loaded);
        }
        QVERIFY(back > 50);

        QCOMPARE(plan.nonPickCount(), 0);
        PlanItem item = plan.items()[2];
        item.verb = Verb::Drop;
        plan.setItem(2, item);
        item.verb = Verb::Squash;
        plan.setItem(2, item);
        QCOMPARE(plan.nonPickCount(), 1);
        item.verb = Verb::Pick;
        plan.setItem(2, item);
        QCOMPARE(plan.nonPickCount(), 0);
        QList<PlanItem> read = rows(QStringLiteral("xyz"));
        read[0].verb = Verb::Fixup;
        read[2].verb = Verb::Edit;
        plan.setItems(read);
        QCOMPARE(plan.nonPickCount(), 2);
        QVERIFY(!plan.isReordered());
        plan.moveRow(0, 2);
        QVERIFY(plan.isReordered());
    }

    // Typed words match on a worker; the rows shown are the plan's that match, in its order,
    // whether the words grew (only the rows shown are looked at) or changed.
    void filterShowsTheMatchingRows() {
        PlanListModel plan;
        QList<PlanItem> items;
        for (int i = 0; i < 3000; ++i)
            items.append(row(QStringLiteral("%1").arg(i, 40, 16, QLatin1Char('0')),
                             QStringLiteral("Change number %1").arg(i)));
        plan.setItems(items);
        PlanFilterModel filter;
        QAbstractItemModelTester tester(&filter,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        filter.setPlan(&plan);
        QSignalSpy reset(&filter, &QAbstractItemModel::modelReset);
        const auto expect = [&](const QString& words) {
            QList<int> wanted;
            for (int i = 0; i < items.size(); ++i) {
                if (PlanFilterModel::matches(words.split(QLatin1Char(' '), Qt::SkipEmptyParts),
                                             items[i].commit.subject, items[i].commit.subject,
                                             items[i].commit.author, items[i].commit.fullHash))
                    wanted.append(i);
            }
            return wanted;
        };
        const auto shown = [&] {
            QList<int> rows;
            for (int i = 0; i < filter.count(); ++i)
                rows.append(plan.indexOf(filter.idAt(i)));
            return rows;
        };
        for (const QString& words :
             {QStringLiteral("9"), QStringLiteral("99"), QStringLiteral("99 number"),
              QStringLiteral("1"), QStringLiteral("nothing")}) {
            QSignalSpy replaced(&filter, &PlanFilterModel::rowsReplaced);
            filter.setText(words);
            QVERIFY(filter.active());
            QTRY_COMPARE(shown(), expect(words));
            QVERIFY(!replaced.isEmpty() || expect(words) == shown());
            for (int i = 0; i < filter.count(); ++i)
                QCOMPARE(filter.rowOf(filter.idAt(i)), i);
        }
        filter.setText(QStringLiteral(" "));
        QVERIFY(!filter.active());
        QCOMPARE(filter.count(), plan.count());
        QCOMPARE(reset.size(), 0);
    }

    // A plan read anew while words are typed is matched again; unfiltered, a move reaches the
    // view as a move.
    void filterFollowsThePlan() {
        PlanListModel plan;
        plan.setItems(rows(QStringLiteral("abcd")));
        PlanFilterModel filter;
        QAbstractItemModelTester tester(&filter,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        filter.setPlan(&plan);
        QSignalSpy moved(&filter, &QAbstractItemModel::rowsMoved);
        QVERIFY(plan.moveRow(0, 2));
        QCOMPARE(moved.size(), 1);
        QCOMPARE(subjects(filter), QStringLiteral("bcad"));

        filter.setText(QStringLiteral("ccc")); // a hash prefix: the subjects all hold a "c"
        QTRY_COMPARE(subjects(filter), QStringLiteral("c"));
        plan.setItems(rows(QStringLiteral("xcyc")).mid(0, 2) + rows(QStringLiteral("z")));
        QTRY_COMPARE(subjects(filter), QStringLiteral("c"));
        QCOMPARE(filter.rowOf(QString(40, QLatin1Char('c'))), 0);
        plan.setItems(rows(QStringLiteral("ab")));
        QTRY_COMPARE(filter.count(), 0);
        filter.setText({});
        QCOMPARE(subjects(filter), QStringLiteral("ab"));
    }
};

TAVRICK_TEST_MAIN(TestPlanRows)
#include "tst_planrows.moc"
