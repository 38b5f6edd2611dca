#include "TodoDocument.h"

#include <QSet>

#include <algorithm>

namespace {
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

qsizetype skipBlanks(const QByteArray& line, qsizetype at) {
    while (at < line.size() && isBlank(line[at]))
        ++at;
    return at;
}

qsizetype wordEnd(const QByteArray& line, qsizetype at) {
    while (at < line.size() && !isBlank(line[at]))
        ++at;
    return at;
}
} // namespace

// git abbreviates its verbs to one letter when rebase.abbreviateCommands is set.
std::optional<Verb> TodoDocument::verb(const QByteArray& word) {
    if (word.size() == 1) {
        static constexpr char letters[] = "predsf";
        static constexpr Verb verbs[] = {Verb::Pick, Verb::Reword, Verb::Edit,
                                         Verb::Drop, Verb::Squash, Verb::Fixup};
        for (size_t i = 0; i < sizeof verbs / sizeof verbs[0]; ++i) {
            if (word[0] == letters[i])
                return verbs[i];
        }
        return std::nullopt;
    }
    return verbFromText(QString::fromLatin1(word));
}

namespace {
struct ParsedLine {
    TodoDocument::Commit commit;
    qsizetype hashStart = 0; // where "<hash> <subject>" begins
};

std::optional<ParsedLine> parse(const QByteArray& rawLine) {
    QByteArray line = rawLine;
    if (line.endsWith('\r'))
        line.chop(1);
    const qsizetype verbStart = skipBlanks(line, 0);
    if (verbStart == line.size() || line[verbStart] == '#')
        return std::nullopt;
    const qsizetype verbEnd = wordEnd(line, verbStart);
    const std::optional<Verb> verb = TodoDocument::verb(line.mid(verbStart, verbEnd - verbStart));
    if (!verb)
        return std::nullopt;

    qsizetype hashStart = skipBlanks(line, verbEnd);
    if (*verb == Verb::Fixup) {
        const QByteArray option = line.mid(hashStart, wordEnd(line, hashStart) - hashStart);
        if (option == "-C" || option == "-c")
            hashStart = skipBlanks(line, hashStart + option.size());
    }
    const qsizetype hashEnd = wordEnd(line, hashStart);
    if (hashEnd == hashStart || line[hashStart] == '-')
        return std::nullopt;

    ParsedLine parsed;
    parsed.commit.verb = *verb;
    parsed.commit.hash = QString::fromLatin1(line.mid(hashStart, hashEnd - hashStart));
    parsed.commit.subject = QString::fromUtf8(line.mid(skipBlanks(line, hashEnd))).trimmed();
    parsed.hashStart = hashStart;
    return parsed;
}
} // namespace

TodoDocument TodoDocument::parse(const QByteArray& text) {
    TodoDocument document;
    document.m_lines = text.split('\n');
    document.m_finalNewline = text.isEmpty() || text.endsWith('\n');
    if (document.m_finalNewline)
        document.m_lines.removeLast(); // split's empty piece after the last newline
    for (qsizetype i = 0; i < document.m_lines.size(); ++i) {
        if (std::optional<Commit> commit = parseLine(document.m_lines[i])) {
            commit->line = int(i);
            document.m_commits.append(*commit);
        }
    }
    return document;
}

std::optional<TodoDocument::Commit> TodoDocument::parseLine(const QByteArray& line) {
    const std::optional<ParsedLine> parsed = ::parse(line);
    return parsed ? std::optional<Commit>(parsed->commit) : std::nullopt;
}

QString TodoDocument::summary() const {
    for (const QByteArray& line : m_lines) {
        if (line.startsWith("# Rebase "))
            return QString::fromUtf8(line.mid(2)).trimmed();
    }
    return {};
}

std::optional<QByteArray> TodoDocument::serialised(const QList<Commit>& order) const {
    if (order.size() != m_commits.size())
        return std::nullopt;
    QSet<int> seen;
    for (const Commit& commit : order) {
        const bool known = std::any_of(m_commits.begin(), m_commits.end(),
                                       [&](const Commit& own) { return own.line == commit.line; });
        if (!known || seen.contains(commit.line))
            return std::nullopt;
        seen.insert(commit.line);
    }

    QList<QByteArray> lines = m_lines;
    for (qsizetype slot = 0; slot < m_commits.size(); ++slot) {
        const Commit& commit = order[slot];
        const QByteArray& original = m_lines[commit.line];
        const std::optional<ParsedLine> parsed = ::parse(original);
        lines[m_commits[slot].line] =
            commit.verb == parsed->commit.verb
                ? original
                : verbText(commit.verb).toLatin1() + ' ' + original.mid(parsed->hashStart);
    }
    QByteArray text = lines.join('\n');
    if (m_finalNewline && !lines.isEmpty())
        text += '\n';
    return text;
}
