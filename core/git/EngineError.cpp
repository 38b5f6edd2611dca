/*
 * The constructor is private, so every error comes from one of these factories, each pairing a
 * Kind with its text. notARepo puts a fixed first line above git's own message.
 */
#include "EngineError.h"

EngineError::EngineError(Kind kind, const QString& description)
    : TavrickError(description)
    , m_kind(kind) {}

EngineError EngineError::notARepo(const QString& gitError) {
    return {Kind::NotARepo, QStringLiteral("Not a git repository.\n") + gitError};
}

EngineError EngineError::gitFailed(const QString& message) {
    return {Kind::GitFailed, message};
}

EngineError EngineError::historyMoved(const QString& message) {
    return {Kind::HistoryMoved, message};
}

EngineError EngineError::tooFewCommits() {
    return {Kind::TooFewCommits, QStringLiteral("Need at least 2 commits to rebase.")};
}
