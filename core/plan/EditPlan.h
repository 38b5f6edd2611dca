#pragma once

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

// One new commit of a split: a message and the hunks (by id) that go into it.
struct Bucket {
    QUuid id = QUuid::createUuid();
    QString subject;
    QSet<QString> hunkIDs;

    QJsonObject toJson() const;
    // None when a key is missing or of the wrong kind.
    static std::optional<Bucket> fromJson(const QJsonObject& json);

    bool operator==(const Bucket&) const = default;
};

// How one commit is split; bucket order is commit order. No buckets means no split.
struct EditPlan {
    QList<Bucket> buckets;

    QJsonObject toJson() const;
    static std::optional<EditPlan> fromJson(const QJsonObject& json);

    bool operator==(const EditPlan&) const = default;
};

size_t qHash(const Bucket& bucket, size_t seed = 0);
size_t qHash(const EditPlan& plan, size_t seed = 0);
