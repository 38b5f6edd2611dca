#include "LatestRequest.h"

#include <QThreadPool>

namespace {
struct ReaderPool : QThreadPool {
    // Reads mostly wait for git; a few per open tab may run at once.
    ReaderPool() { setMaxThreadCount(4); }
};
Q_GLOBAL_STATIC(ReaderPool, pool)
struct BackgroundPool : QThreadPool {
    // Its work mostly waits for git too, and an apply must not queue behind a forecast and a
    // hunk count, so there are more threads than cores.
    BackgroundPool() { setMaxThreadCount(8); }
};
Q_GLOBAL_STATIC(BackgroundPool, background)
} // namespace

QThreadPool* readerPool() {
    return pool();
}

QThreadPool* backgroundPool() {
    return background();
}
