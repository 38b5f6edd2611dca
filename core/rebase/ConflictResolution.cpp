#include "RebaseEngine.h"

#include "ConflictStages.h"
#include "GitText.h"
#include "NativeFile.h"

namespace {
// One entry for --pathspec-from-file: the name taken as it is (no globbing) and from the top
// level, wherever the runner stands. Standard input carries the name's own bytes (GitText); an
// argument could carry only valid text.
QString literalPathspecEntry(const QString& path) {
    return QStringLiteral(":(top,literal)") + path + QChar(u'\0');
}

QStringList withPathspecFromInput(QStringList args) {
    return args << QStringLiteral("--pathspec-from-file=-")
                << QStringLiteral("--pathspec-file-nul");
}

bool isMarkerLine(QByteArrayView line, char mark, int size) {
    if (line.size() < size)
        return false;
    for (int i = 0; i < size; ++i) {
        if (line[i] != mark)
            return false;
    }
    // git follows the marker with a space and a label, or ends the line there.
    return line.size() == size || line[size] == ' ' || line[size] == '\r';
}

// The first line (1-based) that opens or closes a conflict, or 0. A lone "=======" is left
// alone: resolved text may well hold one (a heading underline, a separator).
qsizetype firstMarkerLine(const QByteArray& content, int size) {
    qsizetype number = 0;
    for (qsizetype start = 0; start <= content.size();) {
        qsizetype end = content.indexOf('\n', start);
        if (end < 0)
            end = content.size();
        const QByteArrayView line(content.constData() + start, end - start);
        ++number;
        if (isMarkerLine(line, '<', size) || isMarkerLine(line, '>', size))
            return number;
        start = end + 1;
    }
    return 0;
}
} // namespace

QList<ConflictedFile> RebaseEngine::conflictedFiles() const {
    // ls-files answers for the runner's folder only, so it runs from the top level.
    GitRunner::Result result;
    try {
        result = m_runner.in(layout().topLevel)
                     .runImpl({QStringLiteral("ls-files"), QStringLiteral("--unmerged"),
                               QStringLiteral("-z")});
    } catch (const GitLaunchError&) {
        return {};
    }
    if (result.exitCode != 0)
        return {};
    const QList<ConflictStages> unmerged = ConflictStageReader::parse(result.standardOutput);
    QList<ConflictedFile> files;
    for (const ConflictStages& stages : unmerged) {
        ConflictedFile file{stages.path, ConflictedFile::Kind::Content};
        if (!stages.branch)
            file.kind = ConflictedFile::Kind::DeletedInNewBase;
        else if (!stages.commit)
            file.kind = ConflictedFile::Kind::DeletedByCommit;
        files.append(file);
    }
    if (files.isEmpty()) {
        // Names that are not UTF-8 decode to nothing; "nothing unmerged" must not follow from
        // that. git's quoted listing is plain ASCII: its entries at least keep Continue shut.
        const GitRunner::Result quoted =
            GitRunner(layout().topLevel)
                .runImpl({QStringLiteral("ls-files"), QStringLiteral("-u")});
        QStringList seen;
        for (const QString& entry :
             quoted.standardOutput.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QString name = entry.section(QLatin1Char('\t'), 1);
            if (!name.isEmpty() && !seen.contains(name)) {
                seen.append(name);
                files.append(ConflictedFile{name, ConflictedFile::Kind::Content});
            }
        }
    }
    return files;
}

QStringList RebaseEngine::unmergedFiles() const {
    QStringList paths;
    for (const ConflictedFile& file : conflictedFiles())
        paths.append(file.path);
    return paths;
}

int RebaseEngine::conflictMarkerSize(const QString& path) const {
    constexpr int gitDefault = 7;
    try {
        // check-attr takes paths relative to the folder it runs in.
        const GitRunner::Result result =
            m_runner.in(layout().topLevel)
                .runImpl({QStringLiteral("check-attr"), QStringLiteral("-z"),
                          QStringLiteral("--stdin"), QStringLiteral("conflict-marker-size")},
                         {}, path + QChar(u'\0'));
        // "<path>\0conflict-marker-size\0<value>\0"
        const QStringList fields = result.standardOutput.split(QChar(u'\0'));
        bool ok = false;
        const int size = fields.value(2).toInt(&ok);
        return ok && size > 0 ? size : gitDefault;
    } catch (const GitLaunchError&) {
        return gitDefault;
    }
}

std::optional<QString> RebaseEngine::markResolved(const QString& path, Resolution how) const {
    const QString file = layout().topLevel + QLatin1Char('/') + path;
    const QString shown = GitText::forDisplay(path);
    if (how == Resolution::Delete) {
        // Without --ignore-unmatch: a name that matches nothing removes nothing, and says so.
        const GitRunner::Result removed =
            m_runner.runImpl(withPathspecFromInput({QStringLiteral("rm"), QStringLiteral("-q")}),
                             {}, literalPathspecEntry(path));
        if (removed.exitCode != 0)
            return QStringLiteral("git rm: ") +
                   GitText::forDisplay(removed.standardError.trimmed());
        return std::nullopt;
    }
    const NativeFile::Type type = NativeFile::type(file);
    if (type == NativeFile::Type::Missing)
        return QStringLiteral("%1 is not in the working tree any more; choose Delete to let it go.")
            .arg(shown);
    // git writes no markers into a link or a binary file; the user picked the version to keep.
    if (how == Resolution::AsEdited && type != NativeFile::Type::SymbolicLink) {
        QString error;
        const std::optional<QByteArray> bytes = NativeFile::read(file, error);
        if (!bytes)
            return QStringLiteral("Could not read %1: %2").arg(shown, error);
        if (!bytes->left(8000).contains('\0')) {
            if (const qsizetype line = firstMarkerLine(*bytes, conflictMarkerSize(path)))
                return QStringLiteral("%1 still has conflict markers (line %2).")
                    .arg(shown)
                    .arg(line);
        }
    }
    const GitRunner::Result added = m_runner.runImpl(withPathspecFromInput({QStringLiteral("add")}),
                                                     {}, literalPathspecEntry(path));
    if (added.exitCode != 0)
        return QStringLiteral("git add: ") + GitText::forDisplay(added.standardError.trimmed());
    return std::nullopt;
}
