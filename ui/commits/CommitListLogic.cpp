#include "CommitListLogic.h"

#include "Counted.h"

#include "Verb.h"

#include <algorithm>

namespace {
QString commits(qint64 count) {
    return counted(count, QStringLiteral("commit"));
}

QString verbDescription(Verb verb) {
    switch (verb) {
    case Verb::Pick:
        return QStringLiteral("Keep this commit as-is");
    case Verb::Reword:
        return QStringLiteral("Edit this commit's message");
    case Verb::Edit:
        return QStringLiteral("Split this commit into multiple smaller commits");
    case Verb::Squash:
        return QStringLiteral("Combine into the previous commit, keeping both messages");
    case Verb::Fixup:
        return QStringLiteral("Combine into the previous commit, dropping this message");
    case Verb::Drop:
        return QStringLiteral("Remove this commit entirely");
    }
    return {};
}
} // namespace

bool CommitListLogic::canSplit(int hunkCount) {
    // There must be two hunks to share out; an unknown count doesn't block it.
    return hunkCount < 0 || hunkCount >= 2;
}

QStringList CommitListLogic::verbs() const {
    QStringList texts;
    for (Verb verb : allVerbs)
        texts.append(verbText(verb));
    return texts;
}

QVariantList CommitListLogic::keyHelp() const {
    const auto line = [](const QString& keys, const QString& action) {
        return QVariantMap{{QStringLiteral("keys"), keys}, {QStringLiteral("action"), action}};
    };
    return {
        line(QStringLiteral("↑  ↓"), QStringLiteral("Select the commit above or below")),
        line(QStringLiteral("Home  End  PgUp  PgDn"),
             QStringLiteral("Select the first, the last, or a page away")),
        line(QStringLiteral("Shift with any of these,  Shift+click"),
             QStringLiteral("Select a range")),
        line(QStringLiteral("Ctrl+click"), QStringLiteral("Add a commit to the selection")),
        line(QStringLiteral("Alt+↑  ↓"), QStringLiteral("Move the selected commits")),
        line(QStringLiteral("P  S  F  D"),
             QStringLiteral("Pick, squash, fixup or drop the selected commits")),
        line(QStringLiteral("R"), QStringLiteral("Reword the current commit")),
        line(QStringLiteral("E"), QStringLiteral("Split the current commit")),
        line(QStringLiteral("Space"), QStringLiteral("Open the verb menu")),
        line(QStringLiteral("Menu,  Shift+F10"), QStringLiteral("Open the commit's menu")),
        line(QStringLiteral("Ctrl+F"), QStringLiteral("Filter by subject, hash or author")),
        line(QStringLiteral("Escape"), QStringLiteral("Clear the filter")),
        line(QStringLiteral("Ctrl+Return"), QStringLiteral("Apply the plan")),
        line(QStringLiteral("?"), QStringLiteral("Show or hide these keys")),
    };
}

QString CommitListLogic::matchLabel(qint64 matches, qint64 count) const {
    return QStringLiteral("%1 of %2 match").arg(matches).arg(count);
}

QString CommitListLogic::countLabel(qint64 count, qint64 total, const QString& customBase) const {
    if (!customBase.isEmpty()) {
        // The base is stored as "<commit>^"; the label names the commit itself.
        const QString commit =
            customBase.endsWith(QLatin1Char('^')) ? customBase.chopped(1) : customBase;
        return commits(count) + QStringLiteral(" from ") + commit.left(7);
    }
    if (total >= 1 && count < total)
        return QStringLiteral("%1 of %2 commits").arg(count).arg(total);
    return commits(count);
}

MenuChoice CommitListLogic::depthChoice(qint64 depth, qint64 count, qint64 total) const {
    // Asking for more than the branch has only helps while not everything is loaded yet.
    return {QStringLiteral("Last %1 commits").arg(depth),
            {},
            count == depth,
            !(total < depth && count >= total)};
}

MenuChoice CommitListLogic::allChoice(qint64 count, qint64 total) const {
    if (total < 1)
        return {QStringLiteral("All commits"), {}, false, true};
    return {QStringLiteral("All %1 commits").arg(total), {}, count == total, true};
}

MenuChoice CommitListLogic::clearBaseChoice() const {
    return {QStringLiteral("Switch to depth-based loading"), QStringLiteral("arrow.uturn.backward"),
            false, true};
}

QString CommitListLogic::mergeNote(int merges) const {
    if (merges < 1)
        return {};
    return (merges == 1 ? QStringLiteral("1 merge commit in this range is")
                        : QStringLiteral("%1 merge commits in this range are").arg(merges)) +
           QStringLiteral(" not listed; Apply flattens those above the first row it changes.");
}

QString CommitListLogic::absorbedBadge(int absorbed) const {
    return absorbed < 1 ? QString() : QStringLiteral("+%1").arg(absorbed);
}

QString CommitListLogic::absorbedToolTip(int absorbed) const {
    return absorbed < 1 ? QString()
                        : commits(absorbed) + QStringLiteral(" below will merge into this one");
}

QString CommitListLogic::splitCountText(const QString& verb, bool hasEditPlan,
                                        int bucketCount) const {
    if (verb != verbText(Verb::Edit) || !hasEditPlan)
        return {};
    return QStringLiteral("(%1)").arg(bucketCount);
}

CommitListLogic::SubjectTone
CommitListLogic::subjectTone(const QString& verb, const QString& newMessage, bool selected) const {
    if (verb == verbText(Verb::Drop))
        return SubjectTone::Dimmed;
    if (verb == verbText(Verb::Reword) && !newMessage.isEmpty())
        return selected ? SubjectTone::OnSelection : SubjectTone::Reworded;
    return SubjectTone::Primary;
}

QString CommitListLogic::bucketTitle(const QString& subject) const {
    return subject.isEmpty() ? QStringLiteral("(unnamed commit)") : subject;
}

MenuChoice CommitListLogic::verbChoice(const QString& verb, const QString& glyph,
                                       const QString& currentVerb, int hunkCount) const {
    const std::optional<Verb> parsed = verbFromText(verb);
    if (!parsed)
        return {};
    const bool splittable = *parsed != Verb::Edit || canSplit(hunkCount);
    const bool current = verb == currentVerb;
    const QString description = splittable
                                    ? verbDescription(*parsed)
                                    : QStringLiteral("Not available — commit has only 1 hunk");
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

QString CommitListLogic::verbForKey(const QString& text, int modifiers) const {
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier) || text.size() != 1)
        return {};
    for (Verb verb : allVerbs) {
        if (verbText(verb).startsWith(text))
            return verbText(verb);
    }
    return {};
}

MenuChoice CommitListLogic::sheetChoice(const QString& verb, bool hasEditPlan,
                                        const QString& newMessage) const {
    if (verb == verbText(Verb::Edit)) {
        return {hasEditPlan ? QStringLiteral("Edit split…") : QStringLiteral("Configure split…"),
                QStringLiteral("rectangle.split.3x1"), false, true};
    }
    if (verb == verbText(Verb::Reword)) {
        return {newMessage.isEmpty() ? QStringLiteral("Edit message…")
                                     : QStringLiteral("Edit message again…"),
                QStringLiteral("pencil.line"), false, true};
    }
    return {};
}

MenuChoice CommitListLogic::baseChoice(int row, int count) const {
    // Nothing is newer than the last row: as the base it would leave an empty plan.
    return {QStringLiteral("Use as base"), QStringLiteral("arrow.down.to.line"), false,
            row >= 0 && row < count - 1};
}

int CommitListLogic::steppedRow(int row, int delta, int count) const {
    if (count < 1)
        return -1;
    if (row < 0 || row >= count)
        return delta > 0 ? 0 : count - 1;
    return std::clamp(row + delta, 0, count - 1);
}

int CommitListLogic::rowForKey(int key, int row, int count, int pageRows) const {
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
        return count - 1;
    default:
        return -1;
    }
}

int CommitListLogic::moveDestination(int row, int delta, int count) const {
    if (row < 0 || row >= count)
        return -1;
    // movePlanItems inserts before the row now at the destination, so down skips one more.
    if (delta < 0)
        return row > 0 ? row - 1 : -1;
    return row < count - 1 ? row + 2 : -1;
}
