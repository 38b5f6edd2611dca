#pragma once

#include <QList>
#include <QString>

#include <optional>

// The commits a rewrite left above its base, as the check against the plan reads them.
struct NewCommit {
    QString hash;
    QString tree;
    QString message; // as `git log --encoding=UTF-8` shows it
};

struct NewHistory {
    QList<NewCommit> commits; // oldest first
    std::optional<QString> unreadable;
};
