/*
 * Turns a PlanForecast into the window's words: summary picks the header line from the forecast's
 * status, mark gives one row its kind and tooltip, and tipLine describes the final tree. mark
 * first looks at a resolution made ahead (used or stale) and otherwise falls through to kindMark,
 * which switches on the row's forecast kind; conflictTip and splitTip build the longer tooltips,
 * and fileList keeps file lists short. Rows index both forecast.rows and the plan, so callers pass
 * the plan the forecast was made for. Every string goes through QCoreApplication::translate under
 * the "ForecastTexts" context, and counted is given a one and a many wording with each count.
 */
#include "ForecastTexts.h"

#include "Counted.h"

#include <QCoreApplication>

namespace {
using Kind = RowForecast::Kind;
using Status = PlanForecast::Status;
// At most this many names are spelled out; the rest are only counted.
constexpr int namedFiles = 5;

// "a.txt, b.txt and 3 more files"
QString fileList(const QStringList& files) {
    // mid(0, 5) yields at most the first five names, so seven files give "a, b, c, d, e" here.
    const QString text = files.mid(0, namedFiles).join(QStringLiteral(", "));
    if (files.size() <= namedFiles)
        return text;
    // The list sits in %2 so that, once the count has taken %1, the arg call fills the list; seven
    // files read "a, b, c, d, e and 2 more files".
    return counted(files.size() - namedFiles,
                   QCoreApplication::translate("ForecastTexts", "%2 and %1 more file"),
                   QCoreApplication::translate("ForecastTexts", "%2 and %1 more files"))
        .arg(text);
}

// Rows are zero-based inside and one-based on screen, so row 6 reads "row 7 (short hash,
// subject)"; the two-argument arg fills %2 and %3 in one pass.
QString rowName(const QList<PlanItem>& plan, int row) {
    return QCoreApplication::translate("ForecastTexts", "row %1 (%2 %3)")
        .arg(row + 1)
        .arg(plan[row].commit.shortHash, plan[row].displaySubject());
}

// The conflicting files first, then one line for each row the change builds on, then the hint that
// the mark opens the hunks.
QString conflictTip(const RowForecast& forecast, const QList<PlanItem>& plan) {
    QString tip = QCoreApplication::translate("ForecastTexts", "Will conflict in %1.")
                      .arg(fileList(forecast.files));
    for (int other : forecast.buildsOn) {
        tip +=
            QLatin1Char('\n') +
            (plan[other].verb == Verb::Drop
                 ? QCoreApplication::translate("ForecastTexts",
                                               "It builds on the change of %1, which is dropped.")
                 : QCoreApplication::translate(
                       "ForecastTexts", "It builds on the change of %1, which now comes after it."))
                .arg(rowName(plan, other));
    }
    return tip + QLatin1Char('\n') +
           QCoreApplication::translate("ForecastTexts", "Click to see the conflicting hunks.");
}

// One clause for each bucket that makes no commit and one for leftover hunks, joined by
// semicolons: buckets 2 and 3 empty plus 1 leftover hunk give "bucket 2 …; bucket 3 …; 1 hunk will
// go to a leftover commit".
QString splitTip(const RowForecast& forecast) {
    QStringList parts;
    for (int bucket : forecast.emptyBuckets)
        parts.append(
            QCoreApplication::translate(
                "ForecastTexts", "bucket %1 finds none of its hunks here and makes no commit")
                .arg(bucket));
    // A zero or negative leftover count adds no clause.
    if (forecast.leftoverHunks > 0)
        parts.append(counted(
            forecast.leftoverHunks,
            QCoreApplication::translate("ForecastTexts", "%1 hunk will go to a leftover commit"),
            QCoreApplication::translate("ForecastTexts", "%1 hunks will go to a leftover commit")));
    return QCoreApplication::translate(
               "ForecastTexts",
               "Applies, but the split does not rebuild this commit from its buckets: %1.")
        .arg(parts.join(QStringLiteral("; ")));
}

// The mark of what git does with the row, before any resolution made ahead.
ForecastTexts::Mark kindMark(const PlanForecast& forecast, const QList<PlanItem>& plan, int row) {
    const RowForecast& rowForecast = forecast.rows[row];
    switch (rowForecast.kind) {
    case Kind::Clean:
        // A row that applies but whose fold target vanishes gets a warning rather than the clean
        // mark.
        if (rowForecast.foldsFurtherUp)
            return {QStringLiteral("warning"),
                    QCoreApplication::translate(
                        "ForecastTexts",
                        "Applies, but the commit it folds into becomes empty: git folds "
                        "it into the commit before that one, or into the base.")};
        return {QStringLiteral("clean"),
                QCoreApplication::translate("ForecastTexts", "Applies cleanly.")};
    case Kind::Conflict:
        return {QStringLiteral("conflict"), conflictTip(rowForecast, plan)};
    case Kind::BecomesEmpty:
        return {QStringLiteral("empty"),
                QCoreApplication::translate(
                    "ForecastTexts",
                    "Becomes empty: its change is already there. git stops on it and "
                    "Apply drops it.")};
    case Kind::SplitMismatch:
        return {QStringLiteral("split"), splitTip(rowForecast)};
    // The verb is named in the text, since this kind arises from a row that folds.
    case Kind::EmptiesFold:
        return {QStringLiteral("error"),
                QCoreApplication::translate(
                    "ForecastTexts",
                    "This %1 undoes the commit it folds into: git will not make the "
                    "empty commit and stops here, and Apply rolls back.")
                    .arg(verbText(plan[row].verb))};
    case Kind::NothingBefore:
        return {QStringLiteral("error"),
                QCoreApplication::translate(
                    "ForecastTexts",
                    "A %1 needs a commit above it to fold into: git refuses the whole "
                    "plan.")
                    .arg(verbText(plan[row].verb))};
    // A dropped row carries no mark: empty kind and tooltip.
    case Kind::Dropped:
        return {};
    case Kind::NotChecked:
        // While the plan stops at a conflict, rows past it are unknown until it is resolved;
        // problemRow is zero-based, so it is shown plus one.
        if (forecast.status == Status::Conflict)
            return {QStringLiteral("unchecked"),
                    QCoreApplication::translate(
                        "ForecastTexts",
                        "Not checked: depends on how the conflict at row %1 is resolved.")
                        .arg(forecast.problemRow + 1)};
        return {QStringLiteral("unchecked"),
                QCoreApplication::translate("ForecastTexts",
                                            "Not checked: git refuses the plan as it stands.")};
    }
    // Reached only for a kind value outside the listed cases.
    return {};
}

} // namespace

// Chooses one header line from the status; Conflict and EmptiesFold read rows[problemRow], so
// problemRow must index rows for those statuses.
QString ForecastTexts::summary(const PlanForecast& forecast) {
    switch (forecast.status) {
    // No preview: the forecast carries its own explanation.
    case Status::Unavailable:
        return forecast.reason;
    case Status::Clean: {
        // all_of is true on no rows as well, so a clean forecast with no rows also takes this
        // wording.
        if (std::all_of(forecast.rows.cbegin(), forecast.rows.cend(),
                        [](const RowForecast& row) { return row.kind == Kind::Dropped; }))
            return QCoreApplication::translate(
                "ForecastTexts", "Applies cleanly; every commit is dropped, so the branch ends "
                                 "at its base");
        const auto empty =
            std::count_if(forecast.rows.cbegin(), forecast.rows.cend(),
                          [](const RowForecast& row) { return row.kind == Kind::BecomesEmpty; });
        const auto resolved =
            std::count_if(forecast.rows.cbegin(), forecast.rows.cend(), [](const RowForecast& row) {
                return row.resolution == RowForecast::Resolution::Used;
            });
        // Resolutions made ahead are mentioned only when no row becomes empty; 1 empty row and 2
        // resolved read "Applies cleanly; 1 row becomes empty".
        if (empty == 0 && resolved > 0)
            return counted(
                resolved,
                QCoreApplication::translate("ForecastTexts",
                                            "Applies cleanly with %1 conflict resolved ahead"),
                QCoreApplication::translate("ForecastTexts",
                                            "Applies cleanly with %1 conflicts resolved ahead"));
        if (empty == 0)
            return QCoreApplication::translate("ForecastTexts", "Applies cleanly");
        return counted(
            empty,
            QCoreApplication::translate("ForecastTexts", "Applies cleanly; %1 row becomes empty"),
            QCoreApplication::translate("ForecastTexts", "Applies cleanly; %1 rows become empty"));
    }
    case Status::Conflict:
        // A fold that empties its target stops git with no conflicting files, so it gets its own
        // wording instead of a file count.
        if (forecast.rows[forecast.problemRow].kind == Kind::EmptiesFold)
            return QCoreApplication::translate("ForecastTexts",
                                               "Stops at row %1: the fold leaves an empty commit")
                .arg(forecast.problemRow + 1);
        // The file count takes %1 and the row %2: problemRow 6 with 2 files reads "Conflict at row
        // 7 (2 files)".
        return counted(
                   forecast.rows[forecast.problemRow].files.size(),
                   QCoreApplication::translate("ForecastTexts", "Conflict at row %2 (%1 file)"),
                   QCoreApplication::translate("ForecastTexts", "Conflict at row %2 (%1 files)"))
            .arg(forecast.problemRow + 1);
    case Status::PlanError:
        return QCoreApplication::translate("ForecastTexts",
                                           "Plan error at row %1: nothing above it to fold into")
            .arg(forecast.problemRow + 1);
    }
    // Reached only for a status outside the listed cases.
    return {};
}

ForecastTexts::Mark ForecastTexts::mark(const PlanForecast& forecast, const QList<PlanItem>& plan,
                                        int row) {
    // No preview, or a row outside either the forecast or the plan, gives the empty mark, so a
    // view may ask with a stale row.
    if (forecast.status == Status::Unavailable || row < 0 || row >= forecast.rows.size() ||
        row >= plan.size())
        return {};
    const RowForecast& rowForecast = forecast.rows[row];
    // A used resolution outranks whatever git alone would do; the file count comes from the plan
    // row's resolution, 0 when the row has none.
    if (rowForecast.resolution == RowForecast::Resolution::Used)
        return {QStringLiteral("resolved"),
                counted(plan[row].resolution ? plan[row].resolution->paths.size() : 0,
                        QCoreApplication::translate(
                            "ForecastTexts", "Resolved ahead: applies with your resolution of "
                                             "%1 file, without stopping."),
                        QCoreApplication::translate(
                            "ForecastTexts", "Resolved ahead: applies with your resolution of "
                                             "%1 files, without stopping."))};
    // A stale resolution is ignored by the forecast: if the row still conflicts the tooltip asks
    // for a new resolution before the usual conflict tip, otherwise the row keeps its kind's mark
    // with a note added.
    if (rowForecast.resolution == RowForecast::Resolution::Stale) {
        if (rowForecast.kind == Kind::Conflict)
            return {QStringLiteral("stale"),
                    QCoreApplication::translate(
                        "ForecastTexts",
                        "Your resolution is out of date: the plan changed what this row merges, "
                        "so it is not used. Resolve it again.") +
                        QLatin1Char('\n') + conflictTip(rowForecast, plan)};
        Mark unused = kindMark(forecast, plan, row);
        unused.toolTip += QLatin1Char('\n') +
                          QCoreApplication::translate(
                              "ForecastTexts",
                              "It no longer conflicts, so your resolution made ahead is not used.");
        return unused;
    }
    return kindMark(forecast, plan, row);
}

QString ForecastTexts::tipLine(const PlanForecast& forecast) {
    // An unset differsFromTip means the comparison is unknown, so there is no line.
    if (!forecast.differsFromTip)
        return {};
    // An empty list means no file differs.
    if (forecast.differsFromTip->isEmpty())
        return QCoreApplication::translate("ForecastTexts",
                                           "The final tree will equal today's tip.");
    return QCoreApplication::translate("ForecastTexts",
                                       "The final tree will differ from today's tip in %1.")
        .arg(fileList(*forecast.differsFromTip));
}
