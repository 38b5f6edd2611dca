// Holds the rebase lock of the git directory given, as another Tavrick process would, until it
// is killed.
#include "RebaseLock.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const RebaseLock::Claim claim = RebaseLock::claim(QString::fromLocal8Bit(argv[1]));
    std::fputs(claim.lock ? "locked\n" : "refused\n", stdout);
    std::fflush(stdout);
    return claim.lock ? app.exec() : 1;
}
