#pragma once

#include "RebaseSession.h"

#include <QTest>

// Sessions read git on workers. These wait until a session has taken in everything it asked
// for: its history, the selected commit's diff, the conflicted files.
inline bool settled(const RebaseSession& session, int timeoutMs = 60000) {
    return QTest::qWaitFor(
        [&] {
            return !session.isLoading() && !session.isLoadingDiff() &&
                   !session.stop()->isRefreshingConflicts();
        },
        timeoutMs);
}

inline bool loaded(RebaseSession& session, const QString& repoPath, qint64 depth = -1) {
    session.load(repoPath, depth);
    return settled(session);
}
