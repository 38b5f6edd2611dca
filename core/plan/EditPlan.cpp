/*
 * Turns split plans into JSON, reads them back, and hashes them over the same fields their
 * defaulted operator== compares. EditPlan writes a "buckets" array with one object per Bucket, in
 * order. Reading fails as a whole as soon as one bucket is malformed; it never drops just the bad
 * bucket.
 */
#include "EditPlan.h"

#include <QHashFunctions>
#include <QJsonArray>

QJsonObject Bucket::toJson() const {
    QJsonArray ids;
    for (const QString& hunkID : hunkIDs)
        ids.append(hunkID);
    // Ids are written in upper case without braces. QUuid::fromString reads that form back.
    return {{QStringLiteral("id"), id.toString(QUuid::WithoutBraces).toUpper()},
            {QStringLiteral("subject"), subject},
            {QStringLiteral("hunkIDs"), ids}};
}

std::optional<Bucket> Bucket::fromJson(const QJsonObject& json) {
    const QJsonValue id = json.value(QStringLiteral("id"));
    const QJsonValue subject = json.value(QStringLiteral("subject"));
    const QJsonValue hunkIDs = json.value(QStringLiteral("hunkIDs"));
    if (!id.isString() || !subject.isString() || !hunkIDs.isArray())
        return std::nullopt;
    Bucket bucket;
    bucket.id = QUuid::fromString(id.toString());
    // A string that does not parse as a UUID yields a null QUuid, so such a bucket is rejected.
    if (bucket.id.isNull())
        return std::nullopt;
    bucket.subject = subject.toString();
    for (const QJsonValue& hunkID : hunkIDs.toArray()) {
        if (!hunkID.isString())
            return std::nullopt;
        // hunkIDs is a set, so a hunk id listed twice in the array is kept once.
        bucket.hunkIDs.insert(hunkID.toString());
    }
    return bucket;
}

QJsonObject EditPlan::toJson() const {
    QJsonArray list;
    for (const Bucket& bucket : buckets)
        list.append(bucket.toJson());
    return {{QStringLiteral("buckets"), list}};
}

std::optional<EditPlan> EditPlan::fromJson(const QJsonObject& json) {
    const QJsonValue list = json.value(QStringLiteral("buckets"));
    if (!list.isArray())
        return std::nullopt;
    EditPlan plan;
    for (const QJsonValue& value : list.toArray()) {
        std::optional<Bucket> bucket =
            value.isObject() ? Bucket::fromJson(value.toObject()) : std::nullopt;
        if (!bucket)
            return std::nullopt;
        plan.buckets.append(*bucket);
    }
    return plan;
}

size_t qHash(const Bucket& bucket, size_t seed) {
    return qHashMulti(seed, bucket.id, bucket.subject, bucket.hunkIDs);
}

size_t qHash(const EditPlan& plan, size_t seed) {
    return qHashRange(plan.buckets.begin(), plan.buckets.end(), seed);
}
