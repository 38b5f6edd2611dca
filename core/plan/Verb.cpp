#include "Verb.h"

QString verbText(Verb verb) {
    switch (verb) {
    case Verb::Pick:
        return QStringLiteral("pick");
    case Verb::Reword:
        return QStringLiteral("reword");
    case Verb::Edit:
        return QStringLiteral("edit");
    case Verb::Squash:
        return QStringLiteral("squash");
    case Verb::Fixup:
        return QStringLiteral("fixup");
    case Verb::Drop:
        return QStringLiteral("drop");
    }
    // Reached only for a value outside the six enumerators; it gives an empty string.
    return {};
}

std::optional<Verb> verbFromText(const QString& text) {
    // Compares against each full word, so "Pick" or "p" gives none.
    for (Verb verb : allVerbs) {
        if (verbText(verb) == text)
            return verb;
    }
    return std::nullopt;
}

bool verbFoldsIntoAbove(Verb verb) {
    return verb == Verb::Squash || verb == Verb::Fixup;
}
