/*
 * Maps each reason for taking the `git rebase -i` path to one sentence, filling the `%1` slot from
 * `detail` for the reasons that name a row, a hook or git's own message.
 */
#include "GitPathReason.h"

// Only SplitBeforeFold, SplitDiffers, Conflict, ResolvedFold, EmptyBeforeFold, EmptiedFold,
// EmptyReword, Hook, IdentityUnknown and Unreadable place `detail` in their text; every other
// reason ignores it.
QString gitPathText(GitPathReason reason, const QString& detail) {
    switch (reason) {
    case GitPathReason::EditStop:
        return QStringLiteral("the plan stops to edit a commit.");
    case GitPathReason::SplitBeforeFold:
        // `detail` is quoted as given, so a detail of "abc123 Fix parser" reads "a squash or fixup
        // folds into the split of “abc123 Fix parser”."
        return QStringLiteral("a squash or fixup folds into the split of “%1”.").arg(detail);
    case GitPathReason::SplitDiffers:
        return QStringLiteral("the split of “%1” cannot be made in memory as git makes it.")
            .arg(detail);
    case GitPathReason::ForecastConflict:
        return QStringLiteral("a row is expected to conflict, and git stops there for you.");
    case GitPathReason::Conflict:
        return QStringLiteral("“%1” conflicts, and git stops there for you.").arg(detail);
    case GitPathReason::ResolvedFold:
        return QStringLiteral("the squash or fixup “%1” was resolved ahead, and git settles it "
                              "at its stop.")
            .arg(detail);
    case GitPathReason::EmptyBeforeFold:
        return QStringLiteral("“%1” becomes empty with a squash or fixup after it.").arg(detail);
    case GitPathReason::EmptiedFold:
        return QStringLiteral("the squash into “%1” changes nothing, and git stops there.")
            .arg(detail);
    case GitPathReason::EmptyReword:
        return QStringLiteral("rewording the empty commit “%1” makes git stop.").arg(detail);
    case GitPathReason::RootCommit:
        return QStringLiteral("the plan starts at the first commit of the repository.");
    case GitPathReason::DetachedHead:
        return QStringLiteral("HEAD is detached.");
    case GitPathReason::NotesRewrite:
        return QStringLiteral("notes.rewriteRef asks git to copy notes to the new commits.");
    case GitPathReason::Hook:
        // `detail` is the hook's name, so "pre-commit" gives "the repository has a pre-commit
        // hook, which git runs at every commit."
        return QStringLiteral("the repository has a %1 hook, which git runs at every commit.")
            .arg(detail);
    case GitPathReason::OldGit:
        return QStringLiteral("this git has no merge-tree --write-tree (it needs 2.38).");
    case GitPathReason::Attributes:
        return QStringLiteral("a .gitattributes file changes along the plan or locally.");
    case GitPathReason::AuthorEncoding:
        return QStringLiteral("an author name would be re-encoded to i18n.commitEncoding.");
    case GitPathReason::SignatureMismatch:
        return QStringLiteral("a signed commit did not come out as git would write it.");
    case GitPathReason::IdentityUnknown:
        // Here `detail` follows the colon as git's own words, not in quotes.
        return QStringLiteral("git cannot tell who is committing: %1").arg(detail);
    case GitPathReason::Unreadable:
        return QStringLiteral("git could not read the plan's commits: %1").arg(detail);
    }
    // Reached only for a value outside the listed enumerators, since each listed one returns
    // above.
    return {};
}
