#include "PlanPreviewer.h"

#include "Counted.h"
#include "ForecastTexts.h"
#include "LatestRequest.h"
#include "PlanListModel.h"
#include "RebaseEngine.h"

#include <QtConcurrent/QtConcurrentRun>

#include <tuple>
#include <utility>

namespace {
// Long enough that a drag or a run of verb changes makes one forecast, short enough to feel live.
constexpr int defaultDelayMs = 300;

// What Apply will do: git gets the rows from the first one the plan changes, and the rows
// before it stay as they are. Row numbers in the answer are the whole plan's.
// The subject of the first squash or fixup the forecast settles with a resolution made ahead:
// git amends it at its stop, which only git's path reproduces.
std::optional<QString> resolvedFold(const QList<PlanItem>& plan, const PlanForecast& forecast) {
    for (qsizetype i = 0; i < plan.size() && i < forecast.rows.size(); ++i) {
        const Verb verb = plan[i].verb;
        if ((verb == Verb::Squash || verb == Verb::Fixup) &&
            forecast.rows[i].resolution == RowForecast::Resolution::Used)
            return plan[i].commit.subject;
    }
    return {};
}

PlanForecast forecastFromFirstChange(const PlanPreviewer::Forecaster& forecaster,
                                     const PlanPreview::Request& request, const PlanStart& start,
                                     const std::function<bool()>& cancelled) {
    if (start.firstRow == 0)
        return forecaster(request, cancelled);
    PlanForecast forecast;
    if (start.plan.isEmpty()) {
        forecast.status = PlanForecast::Status::Clean;
        forecast.differsFromTip = QStringList();
    } else {
        forecast = forecaster(
            {request.repoPath, start.plan, start.base, request.originalOrder.mid(start.firstRow)},
            cancelled);
        if (forecast.status == PlanForecast::Status::Unavailable)
            return forecast;
    }
    for (RowForecast& row : forecast.rows) {
        for (int& other : row.buildsOn)
            other += start.firstRow;
    }
    RowForecast untouched;
    untouched.kind = RowForecast::Kind::Clean;
    forecast.rows = QList<RowForecast>(start.firstRow, untouched) + forecast.rows;
    if (forecast.problemRow >= 0)
        forecast.problemRow += start.firstRow;
    return forecast;
}
} // namespace

PlanPreviewer::PlanPreviewer(Inputs inputs, QObject* parent)
    : QObject(parent)
    , m_inputs(std::move(inputs)) {
    m_delay.setSingleShot(true);
    m_delay.setInterval(defaultDelayMs);
    connect(&m_delay, &QTimer::timeout, this, &PlanPreviewer::start);

    const PlanListModel* plan = &m_inputs.plan;
    connect(plan, &QAbstractItemModel::modelReset, this, &PlanPreviewer::planChanged);
    connect(plan, &QAbstractItemModel::layoutChanged, this, &PlanPreviewer::planChanged);
    connect(plan, &QAbstractItemModel::rowsMoved, this, &PlanPreviewer::planChanged);
    connect(plan, &QAbstractItemModel::dataChanged, this, &PlanPreviewer::planChanged);
    connect(plan, &QAbstractItemModel::rowsRemoved, this, &PlanPreviewer::planChanged);
    connect(plan, &QAbstractItemModel::rowsInserted, this, &PlanPreviewer::planChanged);
    connect(plan, &PlanListModel::rowsReplaced, this, &PlanPreviewer::planChanged);
}

PlanPreviewer::~PlanPreviewer() {
    if (m_cancel)
        *m_cancel = true;
}

std::optional<PlanPreviewer::Asked> PlanPreviewer::currentAsk() const {
    if (m_inputs.repoPath.isEmpty() || m_inputs.plan.items().isEmpty() || !m_inputs.mayRun())
        return std::nullopt;
    return Asked{m_inputs.repoPath, m_inputs.plan.revision(), m_inputs.base,
                 m_inputs.originalOrder};
}

void PlanPreviewer::planChanged() {
    const std::optional<Asked> request = currentAsk();
    if (request == m_requested)
        return; // hunk counts and other changes that do not touch the plan
    if (m_cancel)
        *m_cancel = true;
    ++m_generation;
    m_requested = request;
    // While the next forecast is made the rows keep their marks, dimmed; with no plan to
    // forecast there is nothing to show.
    if (!request && !m_marks.isEmpty()) {
        discard(std::exchange(m_marks, {}), std::nullopt);
        ++m_marksRevision;
        emit marksChanged();
    }
    if (!request) {
        discard({}, std::exchange(m_forecast, std::nullopt));
        m_applyPath.reset();
    }
    // A drag moves rows one by one: only the first move of a run changes what is shown.
    const bool wasChecking = std::exchange(m_checking, request.has_value());
    setShowingConflict(false);
    if (m_checking)
        m_delay.start();
    else
        m_delay.stop();
    if (!wasChecking || !m_checking)
        emit changed();
}

void PlanPreviewer::start() {
    // A load sets the plan, its base and its original order one after the other.
    m_requested = currentAsk();
    if (!m_requested) {
        m_checking = false;
        emit changed();
        return;
    }
    const quint64 generation = m_generation;
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    auto* watcher = new QFutureWatcher<Answer>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        if (generation != m_generation)
            return; // a newer plan is being checked
        Answer taken = watcher->result();
        discard(std::exchange(m_marks, std::move(taken.marks)),
                std::exchange(m_forecast, std::move(taken.forecast)));
        m_applyPath = std::move(taken.applyPath);
        ++m_marksRevision;
        m_checking = false;
        emit marksChanged();
        emit changed();
        emit forecastReady();
    });
    PlanPreview::Request asked{m_inputs.repoPath, m_inputs.plan.items(), m_inputs.base,
                               m_inputs.originalOrder};
    watcher->setFuture(QtConcurrent::run(
        backgroundPool(),
        [forecaster = m_forecaster, request = std::move(asked),
         graph = m_inputs.graph ? *m_inputs.graph : RangeGraph(), cancel = m_cancel]() mutable {
            // Rows of its own, copied here: rows still shared with the plan would be copied on the
            // UI thread by the next edit.
            request.plan = QList<PlanItem>(request.plan.cbegin(), request.plan.cend());
            const std::function<bool()> cancelled = [cancel] { return cancel->load(); };
            const PlanStart from =
                PlanRange::start(request.plan, request.originalOrder, request.base, graph);
            Answer taken =
                answer(forecastFromFirstChange(forecaster, request, from, cancelled), request.plan);
            // The forecast is one input to the path Apply takes, for the rows Apply hands on.
            if (!cancelled()) {
                try {
                    taken.applyPath =
                        RebaseEngine(GitRunner(request.repoPath))
                            .applyPath(from.plan,
                                       taken.forecast.status == PlanForecast::Status::Conflict,
                                       resolvedFold(request.plan, taken.forecast));
                } catch (const TavrickError&) {
                    // No line about the path, as for a forecast git could not make.
                }
            }
            return taken;
        }));
}

bool PlanPreviewer::available() const {
    return m_forecast && m_forecast->status != PlanForecast::Status::Unavailable;
}

QString PlanPreviewer::summary() const {
    if (m_checking)
        return tr("Checking…");
    return m_forecast ? ForecastTexts::summary(*m_forecast) : QString();
}

int PlanPreviewer::tone() const {
    if (m_checking || !available())
        return Neutral;
    return m_forecast->status == PlanForecast::Status::Clean ? Clean : Problem;
}

PlanPreviewer::Answer PlanPreviewer::answer(const PlanForecast& forecast,
                                            const QList<PlanItem>& plan) {
    Answer answer{forecast, {}, std::nullopt};
    if (forecast.status == PlanForecast::Status::Unavailable)
        return answer;
    answer.marks.reserve(plan.size());
    for (int row = 0; row < plan.size(); ++row) {
        ForecastTexts::Mark mark = ForecastTexts::mark(forecast, plan, row);
        if (!mark.kind.isEmpty())
            answer.marks.insert(plan[row].id(), std::move(mark));
    }
    return answer;
}

void PlanPreviewer::discard(Marks marks, std::optional<PlanForecast> forecast) {
    // A forecast of a long plan holds a mark and a row for each of its rows: freed on a worker,
    // not in the frame that shows the next one.
    if (marks.isEmpty() && !forecast)
        return;
    backgroundPool()->start([marks = std::move(marks), forecast = std::move(forecast)]() mutable {
        marks.clear();
        forecast.reset();
    });
}

QVariant PlanPreviewer::markFor(const QString& id) const {
    const auto found = m_marks.constFind(id);
    if (found == m_marks.cend())
        return {};
    return QVariantMap{{QStringLiteral("kind"), found->kind},
                       {QStringLiteral("toolTip"), found->toolTip}};
}

QString PlanPreviewer::tipLine() const {
    return m_forecast && !m_checking ? ForecastTexts::tipLine(*m_forecast) : QString();
}

QString PlanPreviewer::conflictDiff() const {
    if (!m_forecast || m_checking || m_forecast->conflictDiff.isEmpty())
        return {};
    return tr("Forecast: row %1 will conflict. Between the markers, above ======= is "
              "the plan before it, below is the row's own change.\n\n")
               .arg(m_forecast->problemRow + 1) +
           m_forecast->conflictDiff;
}

void PlanPreviewer::showConflict() {
    setShowingConflict(!conflictDiff().isEmpty());
}

void PlanPreviewer::setShowingConflict(bool showing) {
    if (m_showingConflict == showing)
        return;
    m_showingConflict = showing;
    emit showingConflictChanged();
}

QString PlanPreviewer::applyPathLine() const {
    return m_applyPath && !m_checking ? m_applyPath->reason : QString();
}

QString PlanPreviewer::localChangesLine() const {
    if (!m_applyPath || m_checking || !m_applyPath->inMemory || m_applyPath->localChanges == 0)
        return {};
    return counted(m_applyPath->localChanges, tr("Local changes in %1 file stay as they are."),
                   tr("Local changes in %1 files stay as they are."));
}
