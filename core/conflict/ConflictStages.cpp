/*
 * Reads the index's unmerged entries into one ConflictStages per path. read runs git ls-files from
 * the top level, and parse groups its NUL-separated entries by path, keeping each path where it
 * first appeared. blob fetches a single stage's content with cat-file.
 */
#include "ConflictStages.h"

#include "RebaseEngine.h"

#include <QHash>

QList<ConflictStages> ConflictStageReader::parse(const QString& lsFilesOutput) {
    // "<mode> <object> <stage>\t<path>" per entry; one path has up to three.
    QList<ConflictStages> paths;
    QHash<QString, qsizetype> indexOf;
    for (const QString& entry : lsFilesOutput.split(QChar(u'\0'), Qt::SkipEmptyParts)) {
        const qsizetype tab = entry.indexOf(u'\t');
        // An entry with no tab, or with a tab too early to follow any fields, is skipped. So is
        // one whose fields do not split into exactly three.
        if (tab < 2)
            continue;
        const QStringList fields = entry.left(tab).split(QLatin1Char(' '));
        if (fields.size() != 3)
            continue;
        // The path is everything after the first tab, so any spaces in it are kept.
        const QString path = entry.mid(tab + 1);
        auto found = indexOf.constFind(path);
        if (found == indexOf.cend()) {
            found = indexOf.insert(path, paths.size());
            paths.append(ConflictStages{path, {}, {}, {}});
        }
        ConflictStages& stages = paths[*found];
        const StageEntry stage{fields[0], fields[1]};
        // Stage numbers other than 1, 2 and 3 are ignored, including a field that is not a number
        // and so reads as 0.
        switch (fields[2].toInt()) {
        case 1:
            stages.base = stage;
            break;
        case 2:
            stages.branch = stage;
            break;
        case 3:
            stages.commit = stage;
            break;
        default:
            break;
        }
    }
    return paths;
}

QList<ConflictStages> ConflictStageReader::read(const RebaseEngine& engine) {
    // ls-files answers for the runner's folder only, so it runs from the top level.
    const GitRunner::Result result =
        engine.runner()
            .in(engine.topLevel())
            .runImpl(
                {QStringLiteral("ls-files"), QStringLiteral("--unmerged"), QStringLiteral("-z")});
    return result.exitCode == 0 ? parse(result.standardOutput) : QList<ConflictStages>{};
}

std::optional<QByteArray> ConflictStageReader::blob(const RebaseEngine& engine,
                                                    const StageEntry& entry) {
    const GitRunner::RawResult result =
        engine.runner().runRaw({QStringLiteral("cat-file"), QStringLiteral("blob"), entry.object});
    if (result.exitCode != 0)
        return std::nullopt;
    return result.standardOutput;
}
