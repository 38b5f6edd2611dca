/*
 * Derives a row's displayed subject, hashes rows, and counts the squash and fixup rows folding
 * into a row.
 */
#include "PlanItem.h"

#include <QHashFunctions>

QString PlanItem::displaySubject() const {
    if (!newMessage)
        return commit.subject;
    return newMessage->section(QLatin1Char('\n'), 0, 0);
}

size_t qHash(const PlanItem& item, size_t seed) {
    return qHashMulti(seed, item.commit, static_cast<int>(item.verb),
                      item.editPlan ? qHash(*item.editPlan) : 0,
                      item.newMessage.value_or(QString()), item.newMessage.has_value());
}

int PlanInspector::absorbedCount(qsizetype index, const QList<PlanItem>& plan) {
    if (index < 0 || index >= plan.size())
        return 0;
    const Verb verb = plan[index].verb;
    // A folding or dropped row absorbs nothing.
    if (verbFoldsIntoAbove(verb) || verb == Verb::Drop)
        return 0;
    int count = 0;
    for (qsizetype i = index + 1; i < plan.size(); ++i) {
        const Verb below = plan[i].verb;
        // For pick, drop, fixup, squash, pick, index 0 gets 2: the drop is passed over, and the
        // second pick ends the run.
        if (verbFoldsIntoAbove(below))
            ++count;
        else if (below != Verb::Drop)
            break;
    }
    return count;
}
