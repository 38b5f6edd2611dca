#pragma once

#include "CommitObject.h"
#include "EditPlan.h"
#include "GitPathReason.h"
#include "PlanItem.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class PreviewGit;

// A split row replayed in memory: the parts git's path makes at the row's edit stop, made by
// the same code (SplitParts) in the replay's private index, and written as the commit objects
// `git commit` writes there.
namespace InMemorySplit {
// The row splits its commit (an edit row with buckets).
bool splits(const PlanItem& row);
// Why the plan's edit rows need git's path: an edit without a split is the user's own stop,
// and a split with a squash or fixup after it is amended by git in its own way.
std::optional<GitPathReasonText> obstacle(const QList<PlanItem>& plan);

struct Input {
    QString topLevel;
    QString row; // the row's commit
    QString subject;
    EditPlan plan;
    // The commit git's pick writes before it stops; none when git fast-forwards to the row's
    // own commit.
    std::optional<CommitObject> picked;
    QString parent; // where the rebase stands before the row
    QString parentTree;
    QByteArray committer;
    QByteArray encoding; // i18n.commitEncoding; "" for UTF-8
};

struct Part {
    QString hash;
    QString tree;
    QByteArray message; // as stored
};

struct Result {
    QList<Part> parts;
    QStringList subjects; // as the check against the plan expects them
    QString log;          // a line for each part
};

// `write` stores one commit object and returns its hash. Throws Declined when the split does
// not come out as git's path makes it.
Result run(const Input& input, const PreviewGit& git,
           const std::function<QString(const CommitObject&)>& write);
} // namespace InMemorySplit
