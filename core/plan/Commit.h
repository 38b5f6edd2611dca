#pragma once

#include <QString>

struct Commit {
    QString fullHash;
    QString shortHash;
    QString subject;
    QString author;
    QString date; // as git formatted it, e.g. "Dec 4, 2026"
    // Author time, seconds since the epoch: a rewrite gives every commit a new committer time,
    // which would make each rewritten row "now".
    double timestamp = 0;

    const QString& id() const { return fullHash; }
    // Short age for the commit list ("now", "5m", "3h", "2d", "1w", "4mo", "2y").
    QString relativeAge() const;
    QString relativeAge(double nowSeconds) const;

    bool operator==(const Commit&) const = default;
};

size_t qHash(const Commit& commit, size_t seed = 0);
