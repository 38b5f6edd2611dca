#include "ForecastTexts.h"

#include "Counted.h"

namespace {
using Kind = RowForecast::Kind;
using Status = PlanForecast::Status;
constexpr int namedFiles = 5;

// "a.txt, b.txt and 3 more files"
QString fileList(const QStringList& files) {
    QString text = files.mid(0, namedFiles).join(QStringLiteral(", "));
    if (files.size() > namedFiles)
        text += QStringLiteral(" and ") +
                counted(files.size() - namedFiles, QStringLiteral("more file"));
    return text;
}

QString rowName(const QList<PlanItem>& plan, int row) {
    return QStringLiteral("row %1 (%2 %3)")
        .arg(row + 1)
        .arg(plan[row].commit.shortHash, plan[row].displaySubject());
}

QString conflictTip(const RowForecast& forecast, const QList<PlanItem>& plan) {
    QString tip = QStringLiteral("Will conflict in ") + fileList(forecast.files) + QLatin1Char('.');
    for (int other : forecast.buildsOn) {
        tip += QStringLiteral("\nIt builds on the change of ") + rowName(plan, other) +
               (plan[other].verb == Verb::Drop ? QStringLiteral(", which is dropped.")
                                               : QStringLiteral(", which now comes after it."));
    }
    return tip + QStringLiteral("\nClick to see the conflicting hunks.");
}

QString splitTip(const RowForecast& forecast) {
    QStringList parts;
    for (int bucket : forecast.emptyBuckets)
        parts.append(QStringLiteral("bucket %1 finds none of its hunks here and makes no commit")
                         .arg(bucket));
    if (forecast.leftoverHunks > 0)
        parts.append(counted(forecast.leftoverHunks, QStringLiteral("hunk")) +
                     QStringLiteral(" will go to a leftover commit"));
    return QStringLiteral(
               "Applies, but the split does not rebuild this commit from its buckets: ") +
           parts.join(QStringLiteral("; ")) + QLatin1Char('.');
}
} // namespace

QString ForecastTexts::summary(const PlanForecast& forecast) {
    switch (forecast.status) {
    case Status::Unavailable:
        return forecast.reason;
    case Status::Clean: {
        if (std::all_of(forecast.rows.cbegin(), forecast.rows.cend(),
                        [](const RowForecast& row) { return row.kind == Kind::Dropped; }))
            return QStringLiteral("Applies cleanly; every commit is dropped, so the branch ends "
                                  "at its base");
        const auto empty =
            std::count_if(forecast.rows.cbegin(), forecast.rows.cend(),
                          [](const RowForecast& row) { return row.kind == Kind::BecomesEmpty; });
        if (empty == 0)
            return QStringLiteral("Applies cleanly");
        return QStringLiteral("Applies cleanly; ") + counted(empty, QStringLiteral("row")) +
               (empty == 1 ? QStringLiteral(" becomes empty") : QStringLiteral(" become empty"));
    }
    case Status::Conflict:
        if (forecast.rows[forecast.problemRow].kind == Kind::EmptiesFold)
            return QStringLiteral("Stops at row %1: the fold leaves an empty commit")
                .arg(forecast.problemRow + 1);
        return QStringLiteral("Conflict at row %1 (%2)")
            .arg(forecast.problemRow + 1)
            .arg(counted(forecast.rows[forecast.problemRow].files.size(), QStringLiteral("file")));
    case Status::PlanError:
        return QStringLiteral("Plan error at row %1: nothing above it to fold into")
            .arg(forecast.problemRow + 1);
    }
    return {};
}

ForecastTexts::Mark ForecastTexts::mark(const PlanForecast& forecast, const QList<PlanItem>& plan,
                                        int row) {
    if (forecast.status == Status::Unavailable || row < 0 || row >= forecast.rows.size() ||
        row >= plan.size())
        return {};
    const RowForecast& rowForecast = forecast.rows[row];
    switch (rowForecast.kind) {
    case Kind::Clean:
        if (rowForecast.foldsFurtherUp)
            return {QStringLiteral("warning"),
                    QStringLiteral("Applies, but the commit it folds into becomes empty: git folds "
                                   "it into the commit before that one, or into the base.")};
        return {QStringLiteral("clean"), QStringLiteral("Applies cleanly.")};
    case Kind::Conflict:
        return {QStringLiteral("conflict"), conflictTip(rowForecast, plan)};
    case Kind::BecomesEmpty:
        return {QStringLiteral("empty"),
                QStringLiteral("Becomes empty: its change is already there. git stops on it and "
                               "Apply drops it.")};
    case Kind::SplitMismatch:
        return {QStringLiteral("split"), splitTip(rowForecast)};
    case Kind::EmptiesFold:
        return {QStringLiteral("error"),
                QStringLiteral("This %1 undoes the commit it folds into: git will not make the "
                               "empty commit and stops here, and Apply rolls back.")
                    .arg(verbText(plan[row].verb))};
    case Kind::NothingBefore:
        return {QStringLiteral("error"),
                QStringLiteral("A %1 needs a commit above it to fold into: git refuses the whole "
                               "plan.")
                    .arg(verbText(plan[row].verb))};
    case Kind::Dropped:
        return {};
    case Kind::NotChecked:
        if (forecast.status == Status::Conflict)
            return {
                QStringLiteral("unchecked"),
                QStringLiteral("Not checked: depends on how the conflict at row %1 is resolved.")
                    .arg(forecast.problemRow + 1)};
        return {QStringLiteral("unchecked"),
                QStringLiteral("Not checked: git refuses the plan as it stands.")};
    }
    return {};
}

QString ForecastTexts::tipLine(const PlanForecast& forecast) {
    if (!forecast.differsFromTip)
        return {};
    if (forecast.differsFromTip->isEmpty())
        return QStringLiteral("The final tree will equal today's tip.");
    return QStringLiteral("The final tree will differ from today's tip in ") +
           fileList(*forecast.differsFromTip) + QLatin1Char('.');
}
