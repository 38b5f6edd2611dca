#include "ResultTexts.h"

#include "InlineMarkup.h"

bool ResultTexts::succeeded(const QString& kind) {
    return kind == QLatin1String("success");
}

QString ResultTexts::title(const QString& kind, const QStringList& differences) {
    if (succeeded(kind))
        return differences.isEmpty() ? QStringLiteral("Rebase complete")
                                     : QStringLiteral("Rebase finished, but not as planned");
    if (kind == QLatin1String("cancelled"))
        return QStringLiteral("Rebase cancelled — rolled back");
    if (kind == QLatin1String("aborted"))
        return QStringLiteral("Rebase aborted");
    if (kind == QLatin1String("unrestored"))
        return QStringLiteral("Rebase stopped — not rolled back");
    return kind == QLatin1String("refused") ? QStringLiteral("Rebase didn't start")
                                            : QStringLiteral("Rebase failed — rolled back");
}

QString ResultTexts::explanation(const QString& kind, const QStringList& differences) {
    if (succeeded(kind) && !differences.isEmpty())
        return QStringLiteral("git finished, but the new history differs from the plan: ") +
               differences.join(QLatin1Char(' ')) +
               QStringLiteral(" The original tip is kept at the backup ref below; restore it "
                              "if this is not what you want.");
    if (kind == QLatin1String("cancelled"))
        return QStringLiteral("You cancelled the rebase. Tavrick stopped git and reset HEAD back "
                              "to the backup ref — your branch is in the same state as before "
                              "you hit Apply.");
    if (succeeded(kind))
        return QStringLiteral("Your branch was rewritten in place. The original tip is "
                              "preserved at the backup ref below in case you need to roll back.");
    // Claiming a rollback that never happened would send the user looking for lost work.
    if (kind == QLatin1String("refused"))
        return QStringLiteral("The rebase could not start, so nothing was changed: your branch, "
                              "index and working tree are exactly as they were. The details "
                              "below say why.");
    if (kind == QLatin1String("aborted"))
        return QStringLiteral("You aborted the rebase. Your branch is back at the backup ref "
                              "below, as it was before you hit Apply.");
    if (kind == QLatin1String("unrestored"))
        return QStringLiteral("Tavrick could not put your branch back at the backup ref, or it was "
                              "not Tavrick's to move. The status line says what state the "
                              "repository is in; the backup ref below still holds the state "
                              "before Apply.");
    return QStringLiteral("git rebase reported an error. Tavrick aborted the rebase and "
                          "reset HEAD back to the backup ref — your branch is in the same "
                          "state as before you hit Apply.");
}

QString ResultTexts::restoreHintHtml(const QString& backupRef) {
    if (backupRef.isEmpty())
        return {};
    return InlineMarkup::toHtml(QStringLiteral("To restore: `git reset --keep ") + backupRef +
                                QStringLiteral("` on the rewritten branch"));
}

QString ResultTexts::droppedText(const QStringList& droppedAsEmpty) {
    if (droppedAsEmpty.isEmpty())
        return {};
    return (droppedAsEmpty.size() == 1
                ? QStringLiteral("Left out because its changes were already on the branch: ")
                : QStringLiteral("Left out because their changes were already on the branch: ")) +
           droppedAsEmpty.join(QStringLiteral(", ")) + QLatin1Char('.');
}
