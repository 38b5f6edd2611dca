/*
 * Exercises the plan data types with Qt Test: relative commit ages, verb text round trips, the
 * subject a row shows, how many following rows a row absorbs, PlanItem equality, EditPlan JSON
 * round trips and EngineError texts. Each data-driven slot has a _data partner, and QTest feeds
 * its rows one at a time to the slot of the same name through QFETCH. The helper row builds a
 * PlanItem from a verb and an optional hash, so each test changes only the field it checks.
 */
#include "EditPlan.h"
#include "EngineError.h"
#include "PlanItem.h"
#include "TestEnvironment.h"

#include <QJsonArray>
#include <QTest>

namespace {
// Every row carries the subject text "subject", which displaySubject falls back to when no new
// message is set.
PlanItem row(Verb verb, const QString& hash = QString()) {
    return PlanItem{Commit{hash, hash.left(7), QStringLiteral("subject"), {}, {}, 0}, verb,
                    std::nullopt, std::nullopt};
}
} // namespace

class TestPlanModel : public QObject {
    Q_OBJECT

private slots:
    // Boundaries of the age buckets: anything under 60 s, negative ages included, reads "now".
    // 31535999 s is one second short of 365 days and still reads 12mo, while 31536000 s (365 ×
    // 86400) is the first 1y. The extra 5 s in the last row must not change the year count.
    void relativeAge_data() {
        QTest::addColumn<double>("age");
        QTest::addColumn<QString>("expected");
        QTest::newRow("future") << -5.0 << "now";
        QTest::newRow("59 s") << 59.0 << "now";
        QTest::newRow("60 s") << 60.0 << "1m";
        QTest::newRow("59 min") << 3599.0 << "59m";
        QTest::newRow("1 h") << 3600.0 << "1h";
        QTest::newRow("1 d") << 86400.0 << "1d";
        QTest::newRow("1 w") << 604800.0 << "1w";
        QTest::newRow("just under a year") << 31535999.0 << "12mo";
        QTest::newRow("1 y") << 31536000.0 << "1y";
        QTest::newRow("3 y") << 3 * 31536000.0 + 5 << "3y";
    }
    void relativeAge() {
        QFETCH(double, age);
        QFETCH(QString, expected);
        Commit commit;
        commit.timestamp = 1'700'000'000;
        // The current time passed in is the timestamp plus the age, so only their difference
        // decides the result.
        QCOMPARE(commit.relativeAge(commit.timestamp + age), expected);
    }

    // verbFromText accepts only the exact text verbText produces: no other case, no leading blank
    // and no one-letter abbreviation.
    void verbsRoundTripExactly() {
        for (Verb verb : allVerbs)
            QCOMPARE(verbFromText(verbText(verb)), verb);
        QCOMPARE(verbFromText(QStringLiteral("Pick")), std::nullopt);
        QCOMPARE(verbFromText(QStringLiteral(" pick")), std::nullopt);
        QCOMPARE(verbFromText(QStringLiteral("p")), std::nullopt);
    }

    // A new message replaces the commit subject, and only its first line shows; an empty message,
    // or one that starts with a line break, shows an empty subject rather than the old one.
    void displaySubject_data() {
        QTest::addColumn<std::optional<QString>>("newMessage");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no message") << std::optional<QString>() << "subject";
        QTest::newRow("subject and body")
            << std::optional<QString>(QStringLiteral("New\n\nBody")) << "New";
        QTest::newRow("empty") << std::optional<QString>(QString()) << "";
        QTest::newRow("starts with a line break")
            << std::optional<QString>(QStringLiteral("\nBody")) << "";
    }
    void displaySubject() {
        QFETCH(std::optional<QString>, newMessage);
        QFETCH(QString, expected);
        PlanItem item = row(Verb::Reword);
        item.newMessage = newMessage;
        QCOMPARE(item.displaySubject(), expected);
    }

    // absorbedCount(i) counts the fixup and squash rows after row i, passing over drops, and stops
    // at the next pick or edit. First row traced: Pick at 0 takes Fixup at 1, skips Drop at 2,
    // takes Squash at 3 and stops at Pick at 4, giving 2.
    void absorbedCount_data() {
        QTest::addColumn<QList<Verb>>("verbs");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("drops are passed over")
            << QList<Verb>{Verb::Pick, Verb::Fixup, Verb::Drop, Verb::Squash, Verb::Pick}
            << QList<int>{2, 0, 0, 0, 0};
        QTest::newRow("a fixup absorbs nothing")
            << QList<Verb>{Verb::Reword, Verb::Fixup, Verb::Fixup, Verb::Fixup}
            << QList<int>{3, 0, 0, 0};
        QTest::newRow("edit stops the walk")
            << QList<Verb>{Verb::Edit, Verb::Squash, Verb::Edit, Verb::Fixup}
            << QList<int>{1, 0, 1, 0};
    }
    void absorbedCount() {
        QFETCH(QList<Verb>, verbs);
        QFETCH(QList<int>, expected);
        QList<PlanItem> plan;
        for (Verb verb : verbs)
            plan.append(row(verb, QString::number(plan.size())));
        for (qsizetype i = 0; i < plan.size(); ++i)
            QCOMPARE(PlanInspector::absorbedCount(i, plan), expected[i]);
        // Indexes outside the plan, below zero or at its size, give 0.
        QCOMPARE(PlanInspector::absorbedCount(-1, plan), 0);
        QCOMPARE(PlanInspector::absorbedCount(plan.size(), plan), 0);
    }

    // Equality must notice the verb, the new message (an empty QString differs from none) and a
    // field inside the commit.
    void equalityCoversEveryField() {
        PlanItem a = row(Verb::Pick, QStringLiteral("abc"));
        PlanItem b = a;
        QCOMPARE(a, b);
        b.verb = Verb::Drop;
        QVERIFY(a != b);
        b = a;
        b.newMessage = QString();
        QVERIFY(a != b);
        b = a;
        b.commit.timestamp = 1;
        QVERIFY(a != b);
    }

    // Each bucket becomes one object in the buckets array, its id written as the upper-case UUID
    // without braces, and fromJson must rebuild an equal plan.
    void editPlanSerialises() {
        Bucket first;
        first.subject = QStringLiteral("First");
        first.hunkIDs = {QStringLiteral("a.txt::+x"), QStringLiteral("b.txt::-y")};
        EditPlan plan{{first, Bucket{}}};
        const QJsonObject json = plan.toJson();
        QCOMPARE(json.value(QStringLiteral("buckets")).toArray().size(), 2);
        const QString id = json[QStringLiteral("buckets")][0][QStringLiteral("id")].toString();
        QCOMPARE(id, first.id.toString(QUuid::WithoutBraces).toUpper());
        QCOMPARE(EditPlan::fromJson(json), plan);

        // A bucket without its hunkIDs key makes the whole plan unreadable, as does an object with
        // no buckets key.
        QJsonObject missingKey = json;
        QJsonArray buckets = missingKey[QStringLiteral("buckets")].toArray();
        QJsonObject bucket = buckets[0].toObject();
        bucket.remove(QStringLiteral("hunkIDs"));
        buckets[0] = bucket;
        missingKey[QStringLiteral("buckets")] = buckets;
        QCOMPARE(EditPlan::fromJson(missingKey), std::nullopt);
        QCOMPARE(EditPlan::fromJson(QJsonObject{}), std::nullopt);
    }

    // Each default-constructed Bucket gets its own id, with subject and hunk list empty.
    void newBucketsAreDistinct() {
        const Bucket a;
        const Bucket b;
        QVERIFY(a.id != b.id);
        QVERIFY(a.subject.isEmpty() && a.hunkIDs.isEmpty());
    }

    // notARepo puts a fixed sentence and a line break before git's output; gitFailed shows the
    // output unchanged.
    void engineErrorTexts() {
        QCOMPARE(EngineError::notARepo(QStringLiteral("fatal: nope")).description(),
                 QStringLiteral("Not a git repository.\nfatal: nope"));
        QCOMPARE(EngineError::gitFailed(QStringLiteral("git log: bad")).description(),
                 QStringLiteral("git log: bad"));
        QCOMPARE(EngineError::tooFewCommits().description(),
                 QStringLiteral("Need at least 2 commits to rebase."));
    }
};

TAVRICK_TEST_MAIN(TestPlanModel)
#include "tst_planmodel.moc"
