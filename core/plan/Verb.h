#pragma once

#include <QString>

#include <array>
#include <optional>

// What the rebase does with a row. The text form is also the word in git's todo list.
enum class Verb { Pick, Reword, Edit, Squash, Fixup, Drop };

inline constexpr std::array allVerbs = {Verb::Pick,   Verb::Reword, Verb::Edit,
                                        Verb::Squash, Verb::Fixup,  Verb::Drop};

QString verbText(Verb verb);
// Exact, case-sensitive match of the six texts.
std::optional<Verb> verbFromText(const QString& text);
// squash and fixup fold their commit into the row above.
bool verbFoldsIntoAbove(Verb verb);
