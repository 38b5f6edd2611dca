#pragma once

#include "GitRunner.h"

#include <QList>
#include <QString>

#include <optional>

// A branch a rewrite moved along with the one it rewrote (rebase.updateRefs).
struct MovedRef {
    QString ref;    // full name: refs/heads/<branch>
    QString before; // where the rewrite found it
    QString after;  // where the rewrite left it

    bool operator==(const MovedRef&) const = default;
};

// What the journal knows about one rewrite besides its backup ref. It is kept where gc leaves
// it alone: the companion ref refs/tavrick-journal/<time> points at a small commit whose
// parents are the commit before the rewrite and the one after (so gc keeps both), whose tree
// is the after-commit's, and whose message holds the facts, one a line:
//
//     Tavrick journal entry
//
//     branch <short name>              absent when unknown; nothing after "branch " when detached
//     summary <what the plan did>
//     after <commit>
//     moved <full ref name> <before> <after>      one line per branch moved along, if any
//
// Branch and ref names hold no newline and summaries are ours, so a line is a fact. Lines this
// version does not know are skipped, so a later one can add facts.
struct JournalRecord {
    std::optional<QString> branch; // "" for a detached HEAD
    QString summary;
    QString after;
    QList<MovedRef> moved;

    bool operator==(const JournalRecord&) const = default;

    QString message() const;
    // None when `message` is not a journal record (an older companion ref points straight at
    // the after-commit).
    static std::optional<JournalRecord> parse(const QString& message);
    // Writes the record's commit, `before` being the commit the rewrite started from; returns
    // its hash. Throws EngineError when git refuses.
    QString write(const GitRunner& git, const QString& before) const;
};

// A record its rewrite knows for certain, with the commit the rewrite started from (the one its
// backup holds), so it is written without reading anything back.
struct KnownRecord {
    QString before;
    JournalRecord record;

    bool operator==(const KnownRecord&) const = default;
};
