#pragma once

#include "ApplyRoute.h"
#include "ForecastTexts.h"
#include "PlanPreview.h"
#include "PlanRange.h"

#include <QFutureWatcher>
#include <QObject>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class PlanListModel;

// Keeps a forecast of a plan current: every change of the plan starts a new one on a worker
// after a short pause, and a newer plan cancels the older forecast, whose answer is dropped. The
// UI thread never waits for it; until it arrives `checking` is true.
class PlanPreviewer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each session has one")

    // False when there is no forecast to show (no plan, a rebase running, or the git in use
    // cannot make one): the marks are hidden and `summary` says why, or is empty.
    Q_PROPERTY(bool available READ available NOTIFY changed)
    Q_PROPERTY(bool checking READ checking NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    // Clean, Problem (a conflict or plan error), or Neutral (checking, nothing to say).
    Q_PROPERTY(int tone READ tone NOTIFY changed)
    // Counts the forecasts shown: rows read their mark with markFor() and bind to this, so a
    // new forecast reaches the rows in view without handing every row's mark to each of them.
    Q_PROPERTY(int marksRevision READ marksRevision NOTIFY marksChanged)
    Q_PROPERTY(QString tipLine READ tipLine NOTIFY changed)
    Q_PROPERTY(QString conflictDiff READ conflictDiff NOTIFY changed)
    // The diff pane shows `conflictDiff` in place of the selected commit's diff.
    Q_PROPERTY(bool showingConflict READ showingConflict NOTIFY showingConflictChanged)
    // Which way Apply will rewrite the branch, and why; "" until known.
    Q_PROPERTY(QString applyPathLine READ applyPathLine NOTIFY changed)
    // "Local changes in 3 files stay as they are." when Apply leaves them alone; else "".
    Q_PROPERTY(QString localChangesLine READ localChangesLine NOTIFY changed)

public:
    enum Tone { Neutral, Clean, Problem };
    Q_ENUM(Tone)

    // What a forecast is made of, read whenever the plan changes. The owner keeps these alive
    // and calls planChanged() when one changes other than through the rows' model.
    struct Inputs {
        const PlanListModel& plan;
        const QString& repoPath;
        const QString& base; // where the plan was read from: the rows are replayed onto it
        const QStringList& originalOrder; // the row ids as loaded
        // False while the plan may not be forecast: a rebase is running or stopped.
        std::function<bool()> mayRun;
        // The history's merges above the base; none: a linear history.
        const RangeGraph* graph = nullptr;
    };
    using Forecaster = std::function<PlanForecast(const PlanPreview::Request&,
                                                  const std::function<bool()>& cancelled)>;

    PlanPreviewer(Inputs inputs, QObject* parent);
    ~PlanPreviewer() override;

    bool available() const;
    bool checking() const { return m_checking; }
    QString summary() const;
    int tone() const;
    using Marks = QHash<QString, ForecastTexts::Mark>;
    // By commit id; rows without a mark are absent. While `checking`, the last forecast's.
    const Marks& marks() const { return m_marks; }
    int marksRevision() const { return m_marksRevision; }
    // { kind, toolTip } of the row's mark, or null.
    Q_INVOKABLE QVariant markFor(const QString& id) const;
    QString tipLine() const;
    QString conflictDiff() const;
    bool showingConflict() const { return m_showingConflict; }
    const std::optional<PlanForecast>& forecast() const { return m_forecast; }
    QString applyPathLine() const;
    QString localChangesLine() const;

    // The pause between the last edit and the forecast (tests shorten it).
    void setDelay(int ms) { m_delay.setInterval(ms); }
    // What makes a forecast on the worker; PlanPreview::predict unless a test holds it back.
    void setForecaster(Forecaster forecaster) { m_forecaster = std::move(forecaster); }
    Q_INVOKABLE void showConflict();
    // Another row is selected: the diff pane shows its own diff again.
    void hideConflict() { setShowingConflict(false); }
    void planChanged();

signals:
    void changed();
    void marksChanged();
    void showingConflictChanged();
    void forecastReady();

private:
    void start();
    void setShowingConflict(bool showing);
    // What a forecast is asked of, told apart by the plan's revision rather than by its rows:
    // holding a copy of those would make the next edit copy every row on the UI thread.
    struct Asked {
        QString repoPath;
        quint64 planRevision = 0;
        QString base;
        QStringList originalOrder;

        bool operator==(const Asked&) const = default;
    };
    std::optional<Asked> currentAsk() const;
    struct Answer {
        PlanForecast forecast;
        Marks marks;
        std::optional<ApplyPath> applyPath;
    };
    static Answer answer(const PlanForecast& forecast, const QList<PlanItem>& plan);
    static void discard(Marks marks, std::optional<PlanForecast> forecast);

    Inputs m_inputs;
    Forecaster m_forecaster = PlanPreview::predict;
    QTimer m_delay;
    std::optional<Asked> m_requested;       // what the last forecast was asked for
    std::optional<PlanForecast> m_forecast; // its answer, once it came
    Marks m_marks;                          // made with the answer, on the worker
    int m_marksRevision = 0;
    std::optional<ApplyPath> m_applyPath; // and the path Apply takes with it
    bool m_checking = false;
    bool m_showingConflict = false;
    quint64 m_generation = 0;
    std::shared_ptr<std::atomic<bool>> m_cancel;
};
