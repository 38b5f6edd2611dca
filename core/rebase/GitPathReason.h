#pragma once

#include <QString>

// Why a plan takes `git rebase -i` rather than the in-memory path: each case where replaying
// in memory would not give exactly what git gives, or where git must stop for the user.
enum class GitPathReason {
    EditStop,          // an edit row without a split: git stops there
    SplitBeforeFold,   // a squash or fixup folds into a split's last part
    SplitDiffers,      // a split whose parts do not come out in memory as git makes them
    ForecastConflict,  // the preview says a row conflicts; the conflict flow needs git's stop
    Conflict,          // a merge conflicted while replaying
    ResolvedFold,      // a squash or fixup resolved ahead: git amends it in its own way
    EmptyBeforeFold,   // a pick that becomes empty with a squash or fixup after it
    EmptiedFold,       // a squash or fixup chain whose result changes nothing: git stops
    EmptyReword,       // a reword of an empty commit git fast-forwards: its amend stops
    RootCommit,        // a row without a parent
    DetachedHead,      // no branch to move
    NotesRewrite,      // notes.rewriteRef: git copies notes to the new commits
    Hook,              // a hook git runs during the rebase that cannot be run the same way
    OldGit,            // git without `merge-tree --write-tree`
    Attributes,        // .gitattributes changes along the plan or locally: git's merges read
                       // the file from a working tree that moves with every row
    AuthorEncoding,    // an author line git would re-encode (a non-UTF-8 commit encoding)
    SignatureMismatch, // a signed commit came out otherwise than git would write it
    IdentityUnknown,   // git cannot tell who commits (no user.email, ...)
    Unreadable,        // the plan's commits could not be read
};

struct GitPathReasonText {
    GitPathReason reason;
    QString text;
};

// One sentence for the confirmation sheet and the log: why Apply runs `git rebase -i`.
QString gitPathText(GitPathReason reason, const QString& detail = {});
