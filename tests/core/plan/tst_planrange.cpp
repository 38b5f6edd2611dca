#include "PlanRange.h"
#include "TestEnvironment.h"

#include <QTest>

namespace {
PlanItem row(const QString& hash, Verb verb = Verb::Pick) {
    return PlanItem{Commit{hash, hash, hash, {}, {}, 0}, verb, std::nullopt, std::nullopt};
}

QList<PlanItem> rows(const QStringList& hashes) {
    QList<PlanItem> plan;
    for (const QString& hash : hashes)
        plan.append(row(hash));
    return plan;
}

// base ─ a ─────── m ─ c      the side branch s is merged at m; by date the rows are a, s, c
//    └── s ───────┘
RangeGraph mergedSide() {
    return {{{QStringLiteral("a"), {QStringLiteral("base")}},
             {QStringLiteral("s"), {QStringLiteral("base")}},
             {QStringLiteral("m"), {QStringLiteral("a"), QStringLiteral("s")}},
             {QStringLiteral("c"), {QStringLiteral("m")}}}};
}
} // namespace

Q_DECLARE_METATYPE(PlanItem)

class TestPlanRange : public QObject {
    Q_OBJECT

private slots:
    // A linear history: the rewrite starts at the first change, a fold takes its target along.
    void linear_data() {
        QTest::addColumn<QList<PlanItem>>("plan");
        QTest::addColumn<int>("firstRow");
        QTest::addColumn<QString>("base");
        const QList<PlanItem> loaded = rows({"a", "b", "c", "d"});
        QList<PlanItem> reworded = loaded;
        reworded[2].verb = Verb::Reword;
        reworded[2].newMessage = QStringLiteral("New");
        QList<PlanItem> folded = loaded;
        folded[2].verb = Verb::Fixup;
        QList<PlanItem> split = loaded;
        split[3].verb = Verb::Edit;
        split[3].editPlan = EditPlan{};
        QTest::newRow("untouched: nothing to rewrite") << loaded << 4 << "d";
        QTest::newRow("reword of row 3") << reworded << 2 << "b";
        QTest::newRow("fixup of row 3 rewrites row 2") << folded << 1 << "a";
        QTest::newRow("split of the last row") << split << 3 << "c";
        QTest::newRow("first two swapped") << rows({"b", "a", "c", "d"}) << 0 << "base";
        QTest::newRow("last two swapped") << rows({"a", "b", "d", "c"}) << 2 << "b";
        QList<PlanItem> first = loaded;
        first[0].verb = Verb::Drop;
        QTest::newRow("first row dropped") << first << 0 << "base";
    }
    void linear() {
        QFETCH(QList<PlanItem>, plan);
        QFETCH(int, firstRow);
        QFETCH(QString, base);
        const PlanStart start =
            PlanRange::start(plan, {"a", "b", "c", "d"}, QStringLiteral("base"), {});
        QCOMPARE(start.firstRow, firstRow);
        QCOMPARE(start.base, base);
        QCOMPARE(start.plan, plan.mid(firstRow));
        QCOMPARE(start.flattenedMerges, 0);
    }

    // With merges, the rewrite starts only where every row kept is below the new base and
    // every commit above it is a row; the merges above it are flattened.
    void merges_data() {
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<int>("changed");
        QTest::addColumn<int>("firstRow");
        QTest::addColumn<QString>("base");
        QTest::addColumn<int>("flattened");
        QTest::newRow("c changed: starts on the merge, which stays")
            << QStringList{"a", "s", "c"} << 2 << 2 << "m" << 0;
        QTest::newRow("rows in another order") << QStringList{"s", "a", "c"} << 2 << 2 << "m" << 0;
        QTest::newRow("s changed: from the base")
            << QStringList{"a", "s", "c"} << 1 << 0 << "base" << 1;
        QTest::newRow("a changed") << QStringList{"a", "s", "c"} << 0 << 0 << "base" << 1;
        // s is no row, but it is below the merge: starting there keeps it.
        QTest::newRow("a side commit that is no row")
            << QStringList{"a", "c"} << 1 << 1 << "m" << 0;
    }
    void merges() {
        QFETCH(QStringList, order);
        QFETCH(int, changed);
        QFETCH(int, firstRow);
        QFETCH(QString, base);
        QFETCH(int, flattened);
        QList<PlanItem> plan = rows(order);
        plan[changed].verb = Verb::Reword;
        plan[changed].newMessage = QStringLiteral("New");
        const PlanStart start = PlanRange::start(plan, order, QStringLiteral("base"), mergedSide());
        QCOMPARE(start.firstRow, firstRow);
        QCOMPARE(start.base, base);
        QCOMPARE(start.flattenedMerges, flattened);
        QCOMPARE(mergedSide().mergeCount(), 1);
    }

    // A side commit that is no row, above where the rewrite would start, would be lost: the
    // rewrite starts at the base, as the plan always did.
    void lostCommitFallsBackToTheBase() {
        // base ─ a ─ b ─ m ─ d    s branches off a and is merged at m; the rows are a, b, d
        //         └─── s ───┘
        const RangeGraph graph{{{QStringLiteral("a"), {QStringLiteral("base")}},
                                {QStringLiteral("b"), {QStringLiteral("a")}},
                                {QStringLiteral("s"), {QStringLiteral("a")}},
                                {QStringLiteral("m"), {QStringLiteral("b"), QStringLiteral("s")}},
                                {QStringLiteral("d"), {QStringLiteral("m")}}}};
        QList<PlanItem> plan = rows({"a", "b", "d"});
        plan[1].verb = Verb::Drop;
        const PlanStart start =
            PlanRange::start(plan, {"a", "b", "d"}, QStringLiteral("base"), graph);
        QCOMPARE(start.firstRow, 0);
        QCOMPARE(start.base, QStringLiteral("base"));
        QCOMPARE(start.flattenedMerges, 1);
    }
};

TAVRICK_TEST_MAIN(TestPlanRange)
#include "tst_planrange.moc"
