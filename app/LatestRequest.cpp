#include "LatestRequest.h"

#include <QThreadPool>

namespace {
struct ReaderPool : QThreadPool {
    // Reads mostly wait for git; a few per open tab may run at once.
    ReaderPool() { setMaxThreadCount(4); }
};
Q_GLOBAL_STATIC(ReaderPool, pool)
Q_GLOBAL_STATIC(QThreadPool, background)
} // namespace

QThreadPool* readerPool() {
    return pool();
}

QThreadPool* backgroundPool() {
    return background();
}
