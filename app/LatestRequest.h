#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>
#include <optional>
#include <utility>

class QThreadPool;

// The threads that read repositories for the views. Kept apart from the pools of long work,
// where a hunk count or an apply must not hold up a diff the user is waiting for.
QThreadPool* readerPool();

// The threads for long work that no view waits on at once (hunk counts, forecasts, an apply,
// parsing a large commit, freeing what a closed sheet held). Qt's global pool is left to Qt:
// its raster painter cuts large fills into pieces there and waits for them, so a frame drawn
// while our long work filled that pool would wait for the work to end.
QThreadPool* backgroundPool();

// One kind of read for one view, run off the UI thread, of which only the newest request
// matters. At most one runs at a time; a request made meanwhile waits and takes the place of
// any request already waiting, and a result is handed back (on the context's thread) only
// while no newer request was made. Clicking through ten commits thus runs at most two reads
// and shows one diff.
template <typename T> class LatestRequest {
public:
    using Work = std::function<T()>;
    using Deliver = std::function<void(const T&)>;

    // `context` owns the watchers and is where results are delivered; it outlives this object.
    explicit LatestRequest(QObject* context)
        : m_context(context) {}
    LatestRequest(const LatestRequest&) = delete;
    LatestRequest& operator=(const LatestRequest&) = delete;

    void submit(Work work, Deliver deliver) {
        m_waiting = Job{std::move(work), std::move(deliver), ++m_generation};
        if (!m_running)
            startWaiting();
    }

    // Nothing requested so far is delivered.
    void drop() {
        ++m_generation;
        m_waiting.reset();
    }

private:
    struct Job {
        Work work;
        Deliver deliver;
        quint64 generation;
    };

    void startWaiting() {
        Job job = std::move(*m_waiting);
        m_waiting.reset();
        m_running = true;
        auto* watcher = new QFutureWatcher<T>(m_context);
        QObject::connect(
            watcher, &QFutureWatcherBase::finished, m_context,
            [this, watcher, deliver = std::move(job.deliver), generation = job.generation] {
                watcher->deleteLater();
                m_running = false;
                if (generation == m_generation)
                    deliver(watcher->result());
                if (m_waiting && !m_running)
                    startWaiting();
            });
        watcher->setFuture(QtConcurrent::run(readerPool(), std::move(job.work)));
    }

    QObject* m_context;
    quint64 m_generation = 0;
    bool m_running = false;
    std::optional<Job> m_waiting;
};
