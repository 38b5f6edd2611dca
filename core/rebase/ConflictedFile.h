#pragma once

#include <QString>

// One unmerged path of a stopped rebase, and how git left it.
struct ConflictedFile {
    enum class Kind {
        Content,          // both sides have the file: markers in text, or a binary to pick
        DeletedInNewBase, // the history being rebuilt no longer has it; the commit changes it
        DeletedByCommit,  // the commit being applied deletes it; the history changed it
    };

    QString path; // relative to the top level
    Kind kind = Kind::Content;

    bool isDeletion() const { return kind != Kind::Content; }
    bool operator==(const ConflictedFile&) const = default;
};

// What the user decided for a conflicted file.
enum class Resolution {
    AsEdited, // the working-tree file is the resolution (refused while markers are left)
    Keep,     // a deletion conflict: keep the file as it is in the working tree
    Delete,   // a deletion conflict: the file goes
};
