/*
 * Encodes the three versions as token files, lets git merge-file merge them in a temporary folder,
 * and reads the marked output back into a ConflictDocument. Tokens gives each distinct line one
 * token, in the order lines are first seen, and keeps the lines by id. parseMerged rebuilds the
 * token map from those lines alone through tokenFor. The folder and its files are removed when the
 * QTemporaryDir goes out of scope.
 */
#include "ConflictRegions.h"

#include "GitRunner.h"
#include "GitText.h"
#include "TemporaryFolders.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

namespace {
// Tokens never start with a marker character, so git's seven-character markers are the only
// lines that do.
constexpr int markerSize = 7;

// Only ASCII letters and digits count, so a line made only of other bytes gets a punctuation
// token.
bool hasAlphanumeric(const QByteArray& line) {
    return std::any_of(line.cbegin(), line.cend(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
}

// git joins two conflicts that only lines without letters or digits keep apart; a token
// keeps that property of its line, so the regions come out as git would cut the file.
QByteArray tokenFor(qsizetype id, bool alphanumeric) {
    // Letter tokens are 't' followed by the id in base 36: id 40 gives "t14".
    if (alphanumeric)
        return 't' + QByteArray::number(id, 36);
    // Other ids are written in base 8 over these characters, lowest digit first: id 10 gives
    // "~$#". Neither form is empty, and neither starts with a marker character.
    static constexpr char digits[] = "!#$%&*+-";
    QByteArray token = "~";
    do {
        token += digits[id % 8];
        id /= 8;
    } while (id > 0);
    return token;
}

class Tokens {
public:
    QByteArray encode(const QByteArray& text) {
        QByteArray out;
        // A line keeps its terminator, so "x\n", "x\r\n" and a final "x" without one are three
        // different lines with three tokens. This is how line ends survive the merge.
        for (const QByteArray& line : ConflictText::splitLines(text)) {
            auto found = m_ids.constFind(line);
            if (found == m_ids.cend()) {
                found = m_ids.insert(line, m_lines.size());
                m_tokens.append(tokenFor(m_lines.size(), hasAlphanumeric(line)));
                m_lines.append(line);
            }
            out += m_tokens[*found] + '\n';
        }
        return out;
    }
    const QList<QByteArray>& lines() const { return m_lines; }

private:
    QHash<QByteArray, qsizetype> m_ids;
    QList<QByteArray> m_lines;  // by id
    QList<QByteArray> m_tokens; // by id
};

// A marker is seven equal characters, alone or followed by a space and git's label, as in "<<<<<<<
// branch". An eighth marker character fails the test.
bool isMarker(const QByteArray& line, char mark) {
    return line.size() >= markerSize &&
           std::all_of(line.cbegin(), line.cbegin() + markerSize,
                       [mark](char c) { return c == mark; }) &&
           (line.size() == markerSize || line[markerSize] == ' ');
}

bool writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}
} // namespace

std::optional<ConflictDocument> ConflictRegions::parseMerged(const QByteArray& merged,
                                                             const QList<QByteArray>& lineOfToken) {
    // tokenFor depends only on the id and the line, so this rebuilds exactly the tokens that
    // Tokens::encode handed out.
    QHash<QByteArray, qsizetype> idOfToken;
    for (qsizetype id = 0; id < lineOfToken.size(); ++id)
        idOfToken.insert(tokenFor(id, hasAlphanumeric(lineOfToken[id])), id);

    enum class Part { Clean, Branch, Base, Commit } part = Part::Clean;
    ConflictDocument document;
    ConflictChunk current;
    const auto flushClean = [&] {
        if (!current.merged.isEmpty())
            document.chunks.append(std::exchange(current, {}));
    };
    for (QByteArray line : merged.split('\n')) {
        // The empty piece after the output's last "\n" is skipped; no token is empty, so no real
        // line is lost.
        if (line.isEmpty())
            continue;
        // Markers count only in git's order: "<", an optional "|", "=", then ">". One out of order
        // falls through to the token lookup below and fails it.
        if (isMarker(line, '<') && part == Part::Clean) {
            flushClean();
            current.conflict = true;
            part = Part::Branch;
        } else if (isMarker(line, '|') && part == Part::Branch) {
            part = Part::Base;
        } else if (isMarker(line, '=') && (part == Part::Branch || part == Part::Base)) {
            part = Part::Commit;
        } else if (isMarker(line, '>') && part == Part::Commit) {
            document.chunks.append(std::exchange(current, {}));
            part = Part::Clean;
        } else {
            const auto id = idOfToken.constFind(line);
            // A line that is not a known token means the output is not what was sent, so the whole
            // parse gives up.
            if (id == idOfToken.cend())
                return std::nullopt;
            const QByteArray& original = lineOfToken[*id];
            switch (part) {
            case Part::Clean:
                current.merged.append(original);
                break;
            case Part::Branch:
                current.branch.append(original);
                break;
            case Part::Base:
                current.base.append(original);
                break;
            case Part::Commit:
                current.commit.append(original);
                break;
            }
        }
    }
    if (part != Part::Clean)
        return std::nullopt;
    flushClean();
    return document;
}

std::optional<ConflictDocument> ConflictRegions::compute(const GitRunner& runner,
                                                         const QByteArray& base,
                                                         const QByteArray& branch,
                                                         const QByteArray& commit, QString& error) {
    // One Tokens serves all three versions, so a line they share gets the same token in each,
    // which is what lets git match them.
    Tokens tokens;
    const QByteArray branchTokens = tokens.encode(branch);
    const QByteArray baseTokens = tokens.encode(base);
    const QByteArray commitTokens = tokens.encode(commit);

    // Private: the tokens say nothing of the content, but the folder is ours alone anyway.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/tavrick-XXXXXX"));
    if (!folder.isValid()) {
        error = QStringLiteral("Could not make a temporary folder: ") + folder.errorString();
        return std::nullopt;
    }
    TemporaryFolders::claim(folder.path());
    const QString branchFile = folder.filePath(QStringLiteral("branch"));
    const QString baseFile = folder.filePath(QStringLiteral("base"));
    const QString commitFile = folder.filePath(QStringLiteral("commit"));
    if (!writeFile(branchFile, branchTokens) || !writeFile(baseFile, baseTokens) ||
        !writeFile(commitFile, commitTokens)) {
        error = QStringLiteral("Could not write the temporary files.");
        return std::nullopt;
    }
    // -p writes the result to standard output instead of over branchFile, and -q drops the
    // warnings. The labels are never read back, because markers are recognised by their characters
    // alone.
    const auto merge = [&](const QString& style) {
        return runner.in(folder.path())
            .runRaw({QStringLiteral("merge-file"), QStringLiteral("-p"), QStringLiteral("-q"),
                     style, QStringLiteral("--marker-size=%1").arg(markerSize),
                     QStringLiteral("-L"), QStringLiteral("branch"), QStringLiteral("-L"),
                     QStringLiteral("base"), QStringLiteral("-L"), QStringLiteral("commit"),
                     branchFile, baseFile, commitFile});
    };
    // zdiff3 trims lines both sides share out of a region, as git's own merge does; git
    // before 2.35 knows only diff3.
    GitRunner::RawResult merged = merge(QStringLiteral("--zdiff3"));
    // 129 is git's exit status for a usage error, such as an option it does not know. In that case
    // the merge is run again with diff3.
    if (merged.exitCode == 129)
        merged = merge(QStringLiteral("--diff3"));
    // The exit status counts the conflicts; only git's own failures go above 127.
    if (merged.exitCode < 0 || merged.exitCode > 127) {
        error = QStringLiteral("git merge-file failed: ") +
                GitText::forDisplay(GitText::decode(merged.standardError.trimmed()));
        return std::nullopt;
    }
    std::optional<ConflictDocument> document = parseMerged(merged.standardOutput, tokens.lines());
    if (!document)
        error = QStringLiteral("git merge-file gave an answer Tavrick cannot read.");
    return document;
}
