#pragma once

#include "CommitObject.h"
#include "GitPathReason.h"
#include "NewHistory.h"
#include "PlanItem.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class PreviewGit;

// Thrown while replaying when git's own path is needed after all; nothing has moved yet.
struct Declined {
    GitPathReason reason;
    QString detail;
};

// Replays a plan the way `git rebase -i` runs its todo, without a working tree: git's merge for
// every row onto what the rows before made, and the commit objects the sequencer would write.
// Leading picks that continue the chain from the base are kept as they are, and so is a later
// pick whose parent is where the rebase stands (git's fast-forward).
namespace InMemoryReplay {
// What the replay knows of a row's commit.
struct Original {
    QString parent;
    QString tree;
    QByteArray author;  // as it stands in the object
    QByteArray message; // re-encoded to the commit encoding, as the sequencer reads it
};

struct Input {
    QList<PlanItem> plan; // rewords without a new message are picks already
    QString base;         // full hash
    QString baseTree;
    QMap<QString, Original> originals;     // by row hash, dropped rows too
    QMap<QString, QByteArray> newMessages; // rewords and squash results, encoded, by row hash
    QList<QStringList> refUpdatesAfter;    // per row: branches that move to where it ends up
    QByteArray committer;
    QByteArray encoding; // i18n.commitEncoding; "" for UTF-8
    QString topLevel;    // where splits run git
};

struct Result {
    QString base; // full hash
    QString tip;
    QString tipTree;
    QList<NewCommit> history;                 // from the base to the tip
    QList<QPair<QString, QString>> rewritten; // old → new, as git reports them to post-rewrite
    QMap<QString, QString> branchTargets;     // short branch name → commit
    QStringList droppedAsEmpty;               // "abc1234 Subject"
    QMap<QString, QStringList> splitSubjects; // by split row: the subjects of its parts
    QString log;                              // what the splits did
};

// `write` stores one commit object and returns its hash. Throws Declined, or the errors of
// `git`. A row whose parent's tree is where the rebase stands, or that changes nothing, needs
// no merge: git's three-way merge takes the one side that changed.
Result run(const Input& input, PreviewGit& git,
           const std::function<QString(const CommitObject&)>& write);
} // namespace InMemoryReplay
