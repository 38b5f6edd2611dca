#pragma once

#include "RebaseSession.h"
#include "Workspace.h"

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

// The workspace finds a folder's repository on a worker: this waits until every folder asked
// for has its tab.
inline bool opened(const Workspace& workspace, int timeoutMs = 60000) {
    return QTest::qWaitFor([&] { return !workspace.opening(); }, timeoutMs);
}
