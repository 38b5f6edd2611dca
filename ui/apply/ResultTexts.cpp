/*
 * Turns the outcome kind of an apply, plus any differences between the resulting history and the
 * plan, into the result sheet's title and explanation, and builds the restore hint and the list of
 * rows git left out. The functions are static and keep no state. title and explanation test the
 * kinds in their own order, and each checks "success" through succeeded. Any kind they don't match
 * falls through to the "failed — rolled back" wording.
 */
#include "ResultTexts.h"

#include "InlineMarkup.h"

// An exact, case-sensitive comparison, so "Success" or "success " counts as not succeeded.
bool ResultTexts::succeeded(const QString& kind) {
    return kind == QLatin1String("success");
}

QString ResultTexts::title(const QString& kind, const QStringList& differences) {
    if (succeeded(kind))
        return differences.isEmpty() ? tr("Rebase complete")
                                     : tr("Rebase finished, but not as planned");
    if (kind == QLatin1String("cancelled"))
        return tr("Rebase cancelled — rolled back");
    if (kind == QLatin1String("aborted"))
        return tr("Rebase aborted");
    if (kind == QLatin1String("unrestored"))
        return tr("Rebase stopped — not rolled back");
    // "refused" and every unrecognised kind share this last test: "failed" or an unknown string
    // both read "Rebase failed — rolled back".
    return kind == QLatin1String("refused") ? tr("Rebase didn't start")
                                            : tr("Rebase failed — rolled back");
}

QString ResultTexts::explanation(const QString& kind, const QStringList& differences) {
    // The success with differences is tested ahead of the plain success, so it never gets the
    // "rewritten in place" text. The differences are joined with single spaces, so each should be
    // a whole sentence.
    if (succeeded(kind) && !differences.isEmpty())
        return tr("git finished, but the new history differs from the plan: %1 The original tip is "
                  "kept at the backup ref below; restore it if this is not what you want.")
            .arg(differences.join(QLatin1Char(' ')));
    if (kind == QLatin1String("cancelled"))
        return tr("You cancelled the rebase. Tavrick stopped git and reset HEAD back "
                  "to the backup ref — your branch is in the same state as before "
                  "you hit Apply.");
    if (succeeded(kind))
        return tr("Your branch was rewritten in place. The original tip is "
                  "preserved at the backup ref below in case you need to roll back.");
    // Claiming a rollback that never happened would send the user looking for lost work.
    if (kind == QLatin1String("refused"))
        return tr("The rebase could not start, so nothing was changed: your branch, "
                  "index and working tree are exactly as they were. The details "
                  "below say why.");
    if (kind == QLatin1String("aborted"))
        return tr("You aborted the rebase. Your branch is back at the backup ref "
                  "below, as it was before you hit Apply.");
    if (kind == QLatin1String("unrestored"))
        return tr("Tavrick could not put your branch back at the backup ref, or it was "
                  "not Tavrick's to move. The status line says what state the "
                  "repository is in; the backup ref below still holds the state "
                  "before Apply.");
    return tr("git rebase reported an error. Tavrick aborted the rebase and "
              "reset HEAD back to the backup ref — your branch is in the same "
              "state as before you hit Apply.");
}

QString ResultTexts::restoreHintHtml(const QString& backupRef) {
    if (backupRef.isEmpty())
        return {};
    // The command is wrapped in backticks before InlineMarkup::toHtml turns the text into rich
    // text.
    return InlineMarkup::toHtml(
        tr("To restore: `git reset --keep %1` on the rewritten branch").arg(backupRef));
}

QString ResultTexts::droppedText(const QStringList& droppedAsEmpty) {
    if (droppedAsEmpty.isEmpty())
        return {};
    // Only the pronoun follows the count. Names are joined with ", ", so {"a", "b"} gives "…their
    // changes were already on the branch: a, b."
    return (droppedAsEmpty.size() == 1
                ? tr("Left out because its changes were already on the branch: %1.")
                : tr("Left out because their changes were already on the branch: %1."))
        .arg(droppedAsEmpty.join(QStringLiteral(", ")));
}
