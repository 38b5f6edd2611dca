#pragma once

#include "PlanItem.h"

#include <QByteArray>
#include <QList>
#include <QRandomGenerator>
#include <QString>

class GitRepoFixture;

// A random history above a base commit, as one `git fast-import` stream, so two repositories
// built from it hold the same objects byte for byte. Its commits edit, add, delete and rename
// text files (often the same lines again), change binary files and modes, revert earlier
// commits and sometimes change nothing; with `latin1` their messages and authors are Latin-1
// under an encoding header, as older tools wrote them.
struct RandomHistory {
    QByteArray stream;   // imports into refs/heads/main
    int commitCount = 0; // above the base
    bool latin1 = false;

    static RandomHistory make(QRandomGenerator& random, bool latin1);
    // Imports it into `repo`, whose branch and working tree then stand at its last commit.
    void importInto(const GitRepoFixture& repo) const;
};

// A random plan's first kept row, when it folds, becomes a pick: it has nothing to fold into.
void pickFirstKeptRow(QList<PlanItem>& plan);
