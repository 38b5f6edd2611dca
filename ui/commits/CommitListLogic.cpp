/*
 * Supplies the commit list's labels, menu entries, key help and row arithmetic as pure functions
 * of the counts, verb texts and rows the view passes in. Verbs arrive as their display text and
 * are turned back with verbFromText or compared against verbText, so every verb rule keys on the
 * same strings that verbs() lists. Menu entries come back as MenuChoice values rather than bare
 * strings. The row functions return -1 for no row, which CommitSelection takes as a refusal to
 * move.
 */
#include "CommitListLogic.h"

#include "Counted.h"

#include "Verb.h"

#include <QCoreApplication>

#include <algorithm>

namespace {
// Both forms are translated under the CommitListLogic context, since a free function has no tr;
// counted picks between them by the count.
QString commits(qint64 count) {
    return counted(count, QCoreApplication::translate("CommitListLogic", "%1 commit"),
                   QCoreApplication::translate("CommitListLogic", "%1 commits"));
}

// The switch names all six verbs; the return after it covers a value outside them.
QString verbDescription(Verb verb) {
    switch (verb) {
    case Verb::Pick:
        return QCoreApplication::translate("CommitListLogic", "Keep this commit as-is");
    case Verb::Reword:
        return QCoreApplication::translate("CommitListLogic", "Edit this commit's message");
    case Verb::Edit:
        return QCoreApplication::translate("CommitListLogic",
                                           "Split this commit into multiple smaller commits");
    case Verb::Squash:
        return QCoreApplication::translate(
            "CommitListLogic", "Combine into the previous commit, keeping both messages");
    case Verb::Fixup:
        return QCoreApplication::translate(
            "CommitListLogic", "Combine into the previous commit, dropping this message");
    case Verb::Drop:
        return QCoreApplication::translate("CommitListLogic", "Remove this commit entirely");
    }
    return {};
}
} // namespace

// Any negative count is treated as unknown, not only -1. For example, 2 gives true, 1 or 0 gives
// false, and -1 gives true.
bool CommitListLogic::canSplit(int hunkCount) {
    // There must be two hunks to share out; an unknown count doesn't block it.
    return hunkCount < 0 || hunkCount >= 2;
}

// Follows allVerbs' order, so this list and verbForKey's search run through the verbs in the same
// order.
QStringList CommitListLogic::verbs() const {
    QStringList texts;
    for (Verb verb : allVerbs)
        texts.append(verbText(verb));
    return texts;
}

QVariantList CommitListLogic::keyHelp() const {
    // The overlay reads each entry by the keys "keys" and "action". Literal key glyphs and letters
    // stay untranslated, while named keys go through tr.
    const auto line = [](const QString& keys, const QString& action) {
        return QVariantMap{{QStringLiteral("keys"), keys}, {QStringLiteral("action"), action}};
    };
    return {
        line(QStringLiteral("↑  ↓"), tr("Select the commit above or below")),
        line(tr("Home  End  PgUp  PgDn"), tr("Select the first, the last, or a page away")),
        line(tr("Shift with any of these,  Shift+click"), tr("Select a range")),
        line(tr("Ctrl+click"), tr("Add a commit to the selection")),
        line(tr("Alt+↑  ↓"), tr("Move the selected commits")),
        line(QStringLiteral("P  S  F  D"), tr("Pick, squash, fixup or drop the selected commits")),
        line(QStringLiteral("R"), tr("Reword the current commit")),
        line(QStringLiteral("E"), tr("Split the current commit")),
        line(QStringLiteral("C"), tr("Resolve the current commit's forecast conflict now")),
        line(tr("Space"), tr("Open the verb menu")),
        line(tr("Menu,  Shift+F10"), tr("Open the commit's menu")),
        line(tr("Ctrl+F"), tr("Filter by subject, hash or author")),
        line(tr("Escape"), tr("Clear the filter")),
        line(tr("Ctrl+Return"), tr("Apply the plan")),
        line(tr("Ctrl+Tab,  Ctrl+PgDn"), tr("Show the next tab")),
        line(tr("Ctrl+Shift+Tab,  Ctrl+PgUp"), tr("Show the previous tab")),
        line(QStringLiteral("?"), tr("Show or hide these keys")),
    };
}

QString CommitListLogic::matchLabel(qint64 matches, qint64 count) const {
    return tr("%1 of %2 match").arg(matches).arg(count);
}

// The total is ignored while a custom base is set. For example, "abc1234def^" is chopped to
// "abc1234def" and cut to "abc1234", so a count of 3 gives "3 commits from abc1234".
QString CommitListLogic::countLabel(qint64 count, qint64 total, const QString& customBase) const {
    if (!customBase.isEmpty()) {
        // The base is stored as "<commit>^"; the label names the commit itself.
        const QString commit =
            customBase.endsWith(QLatin1Char('^')) ? customBase.chopped(1) : customBase;
        return counted(count, tr("%1 commit from %2"), tr("%1 commits from %2"))
            .arg(commit.left(7));
    }
    // For example, count 25 of total 40 gives "25 of 40 commits"; count 40 of 40, or any count
    // with an unknown total of 0, gives "40 commits".
    if (total >= 1 && count < total)
        return tr("%1 of %2 commits").arg(count).arg(total);
    return commits(count);
}

// For example, count 25 with total 40 offers 12 and 25. Count 100 with total 40 offers 12, 25 and
// 100. A total of 0 offers all four. The order follows depths().
QList<int> CommitListLogic::offeredDepths(qint64 count, qint64 total) const {
    QList<int> offered;
    for (int depth : depths()) {
        if (total < 1 || depth < total || depth == count)
            offered.append(depth);
    }
    return offered;
}

// The entry is checked when it is the depth shown now. It is always enabled and has no icon.
MenuChoice CommitListLogic::depthChoice(qint64 depth, qint64 count) const {
    return {tr("Last %1 commits").arg(depth), {}, count == depth, true};
}

// While the total is unknown the entry can't be compared with the count, so it is never checked.
MenuChoice CommitListLogic::allChoice(qint64 count, qint64 total) const {
    if (total < 1)
        return {tr("All commits"), {}, false, true};
    return {tr("All %1 commits").arg(total), {}, count == total, true};
}

MenuChoice CommitListLogic::clearBaseChoice() const {
    return {tr("Switch to depth-based loading"), QStringLiteral("arrow.uturn.backward"), false,
            true};
}

// Zero or a negative count gives an empty string, so the note can be hidden.
QString CommitListLogic::mergeNote(int merges) const {
    if (merges < 1)
        return {};
    return counted(merges,
                   tr("%1 merge commit in this range is not listed; Apply flattens those above "
                      "the first row it changes."),
                   tr("%1 merge commits in this range are not listed; Apply flattens those above "
                      "the first row it changes."));
}

// 3 gives "+3"; 0 or any negative count gives an empty string.
QString CommitListLogic::absorbedBadge(int absorbed) const {
    return absorbed < 1 ? QString() : QStringLiteral("+%1").arg(absorbed);
}

QString CommitListLogic::absorbedToolTip(int absorbed) const {
    return absorbed < 1 ? QString()
                        : counted(absorbed, tr("%1 commit below will merge into this one"),
                                  tr("%1 commits below will merge into this one"));
}

// Only an edit row with a stored split shows its bucket count, for example "(3)"; every other verb
// gives an empty string.
QString CommitListLogic::splitCountText(const QString& verb, bool hasEditPlan,
                                        int bucketCount) const {
    if (verb != verbText(Verb::Edit) || !hasEditPlan)
        return {};
    return QStringLiteral("(%1)").arg(bucketCount);
}

// Drop is tested first, so a dropped row is dimmed even if it carries a message. A reword with an
// empty new message stays Primary. The reword tone gives way to OnSelection while the row is
// selected.
CommitListLogic::SubjectTone
CommitListLogic::subjectTone(const QString& verb, const QString& newMessage, bool selected) const {
    if (verb == verbText(Verb::Drop))
        return SubjectTone::Dimmed;
    if (verb == verbText(Verb::Reword) && !newMessage.isEmpty())
        return selected ? SubjectTone::OnSelection : SubjectTone::Reworded;
    return SubjectTone::Primary;
}

QString CommitListLogic::bucketTitle(const QString& subject) const {
    return subject.isEmpty() ? tr("(unnamed commit)") : subject;
}

// An unrecognised verb gives a default MenuChoice with empty text. Edit is disabled when canSplit
// refuses, and its description then says why. With glyph G and the current verb "squash", the text
// reads "✓  G  Squash — Combine into the previous commit, keeping both messages".
MenuChoice CommitListLogic::verbChoice(const QString& verb, const QString& glyph,
                                       const QString& currentVerb, int hunkCount) const {
    const std::optional<Verb> parsed = verbFromText(verb);
    if (!parsed)
        return {};
    const bool splittable = *parsed != Verb::Edit || canSplit(hunkCount);
    const bool current = verb == currentVerb;
    const QString description =
        splittable ? verbDescription(*parsed) : tr("Not available — commit has only 1 hunk");
    // The mark and the spaces keep the glyphs of every item in one column.
    const QString text = (current ? QStringLiteral("✓  ") : QStringLiteral("    ")) + glyph +
                         QStringLiteral("  ") + verb.left(1).toUpper() + verb.mid(1) +
                         QStringLiteral(" — ") + description;
    // The mark is in the text, not in the menu's icon column.
    return {text, {}, false, splittable};
}

QString CommitListLogic::verbKey(const QString& verb) const {
    // The verbs' first letters differ, so each is its own key.
    return verbFromText(verb) ? verb.left(1).toUpper() : QString();
}

// Shift is not rejected. startsWith compares case-sensitively, so the typed character must match
// the case of the verb text, and the first match in allVerbs wins.
QString CommitListLogic::verbForKey(const QString& text, int modifiers) const {
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier) || text.size() != 1)
        return {};
    for (Verb verb : allVerbs) {
        if (verbText(verb).startsWith(text))
            return verbText(verb);
    }
    return {};
}

// Only edit and reword have a sheet; the title shifts once a split or a new message exists. Other
// verbs get a MenuChoice with empty text.
MenuChoice CommitListLogic::sheetChoice(const QString& verb, bool hasEditPlan,
                                        const QString& newMessage) const {
    if (verb == verbText(Verb::Edit)) {
        return {hasEditPlan ? tr("Edit split…") : tr("Configure split…"),
                QStringLiteral("rectangle.split.3x1"), false, true};
    }
    if (verb == verbText(Verb::Reword)) {
        return {newMessage.isEmpty() ? tr("Edit message…") : tr("Edit message again…"),
                QStringLiteral("pencil.line"), false, true};
    }
    return {};
}

// For example, with count 5, rows 0 to 3 are enabled, while row 4 and row -1 are disabled.
MenuChoice CommitListLogic::baseChoice(int row, int count) const {
    // Nothing is newer than the last row: as the base it would leave an empty plan.
    return {tr("Use as base"), QStringLiteral("arrow.down.to.line"), false,
            row >= 0 && row < count - 1};
}

MenuChoice CommitListLogic::resolveChoice(bool enabled) const {
    return {tr("Resolve Now…"), QStringLiteral("checkmark.seal"), false, enabled};
}

MenuChoice CommitListLogic::forgetResolutionChoice(bool enabled) const {
    return {tr("Forget Resolution"), QStringLiteral("xmark"), false, enabled};
}

// A row out of range (-1 with nothing selected) jumps to the first row going down and to the last
// going up. Otherwise the step is clamped, so row 95 of 100 paged down by 10 gives 99.
int CommitListLogic::steppedRow(int row, int delta, int count) const {
    if (count < 1)
        return -1;
    if (row < 0 || row >= count)
        return delta > 0 ? 0 : count - 1;
    return std::clamp(row + delta, 0, count - 1);
}

int CommitListLogic::rowForKey(int key, int row, int count, int pageRows) const {
    // A page below one row is treated as one, so paging always moves.
    const int page = std::max(pageRows, 1);
    switch (key) {
    case Qt::Key_Up:
        return steppedRow(row, -1, count);
    case Qt::Key_Down:
        return steppedRow(row, 1, count);
    case Qt::Key_PageUp:
        return steppedRow(row, -page, count);
    case Qt::Key_PageDown:
        return steppedRow(row, page, count);
    case Qt::Key_Home:
        return count > 0 ? 0 : -1;
    case Qt::Key_End:
        // An empty list gives -1 here as well.
        return count - 1;
    default:
        return -1;
    }
}

// For example, with count 5 and row 2, up gives 1 and down gives 4, because inserting before row 4
// leaves the item at row 3. The first row going up and the last row going down give -1.
int CommitListLogic::moveDestination(int row, int delta, int count) const {
    if (row < 0 || row >= count)
        return -1;
    // movePlanItems inserts before the row now at the destination, so down skips one more.
    if (delta < 0)
        return row > 0 ? row - 1 : -1;
    return row < count - 1 ? row + 2 : -1;
}
