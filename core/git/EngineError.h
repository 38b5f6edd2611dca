#pragma once

#include "TavrickError.h"

// What the engine throws when git answers but the operation cannot go on.
class EngineError : public TavrickError {
public:
    enum class Kind { NotARepo, GitFailed, TooFewCommits, HistoryMoved };

    static EngineError notARepo(const QString& gitError);
    static EngineError gitFailed(const QString& message);
    static EngineError tooFewCommits();
    // HEAD no longer names what a plan was read from.
    static EngineError historyMoved(const QString& message);

    Kind kind() const { return m_kind; }

private:
    EngineError(Kind kind, const QString& description);

    Kind m_kind;
};
