#include "BenchRebase.h"

#include "RebaseEngine.h"
#include "ShellQuote.h"

#include <QFile>

namespace Bench {

QList<PlanItem> swapped(QList<PlanItem> plan) {
    // Pairs start every swapStride rows, (0,1), (5,6) and so on, so a 200-row plan gets 40 swaps.
    // The guard skips a last row that has no partner.
    for (qsizetype row = 0; row + 1 < plan.size(); row += swapStride)
        plan.swapItemsAt(row, row + 1);
    return plan;
}

FastImport wideHistory(int fileCount, int rowCount) {
    FastImport history;
    FastImport::Files files;
    for (int i = 0; i < fileCount; ++i)
        files.append({QStringLiteral("src/d%1/f%2.txt").arg(i % 100).arg(i),
                      "file " + QByteArray::number(i) + "\n"});
    history.commit(QStringLiteral("Start the project"), files);
    // Part numbers are padded to at least three digits, as in part007.txt.
    for (int i = 1; i <= rowCount; ++i)
        history.commit(QStringLiteral("Add part %1").arg(i),
                       {{QStringLiteral("parts/part%1.txt").arg(i, 3, 10, QLatin1Char('0')),
                         "Part " + QByteArray::number(i) + "\nwritten for the benchmark\n"}});
    return history;
}

QMap<QString, QString> todoEditors(const QString& path, const QList<PlanItem>& plan) {
    QFile todoFile(path);
    if (!todoFile.open(QIODevice::WriteOnly) ||
        todoFile.write(RebaseEngine::todoText(plan).toUtf8()) < 0)
        qFatal("cannot write %s", qPrintable(path));
    return {{QStringLiteral("GIT_SEQUENCE_EDITOR"), QStringLiteral("/bin/cp ") + shellQuoted(path)},
            {QStringLiteral("GIT_EDITOR"), QStringLiteral(":")}};
}

GitOutput bareRebase(const QString& repo, const QString& base,
                     const QMap<QString, QString>& editors) {
    return bareGit(
        repo,
        {QStringLiteral("rebase"), QStringLiteral("-i"), QStringLiteral("--no-autostash"), base},
        editors);
}

} // namespace Bench
