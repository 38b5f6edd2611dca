#include "TodoDocument.h"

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
        // Letters and verbs pair up by index, e.g. 's' is Squash. Any other single letter is no
        // verb.
        static constexpr char letters[] = "predsf";
        static constexpr Verb verbs[] = {Verb::Pick, Verb::Reword, Verb::Edit,
                                         Verb::Drop, Verb::Squash, Verb::Fixup};
        for (size_t i = 0; i < sizeof verbs / sizeof verbs[0]; ++i) {
            if (word[0] == letters[i])
                return verbs[i];
        }
        return std::nullopt;
    }
    // Longer words must be the exact full verb name.
    return verbFromText(QString::fromLatin1(word));
}

namespace {
struct ParsedLine {
    TodoDocument::Commit commit;
    qsizetype hashStart = 0; // where "<hash> <subject>" begins
};

std::optional<ParsedLine> parse(const QByteArray& rawLine, const QByteArray& comment) {
    QByteArray line = rawLine;
    // The "\r" is chopped only for parsing; the stored line keeps it.
    if (line.endsWith('\r'))
        line.chop(1);
    const qsizetype verbStart = skipBlanks(line, 0);
    // Comments are recognised after leading blanks, before a first letter could be read as a verb.
    if (verbStart == line.size() || QByteArrayView(line).sliced(verbStart).startsWith(comment))
        return std::nullopt;
    const qsizetype verbEnd = wordEnd(line, verbStart);
    const std::optional<Verb> verb = TodoDocument::verb(line.mid(verbStart, verbEnd - verbStart));
    if (!verb)
        return std::nullopt;

    qsizetype hashStart = skipBlanks(line, verbEnd);
    if (*verb == Verb::Fixup) {
        const QByteArray option = line.mid(hashStart, wordEnd(line, hashStart) - hashStart);
        // For "fixup -C abc123 msg" the hash is taken from "abc123".
        if (option == "-C" || option == "-c")
            hashStart = skipBlanks(line, hashStart + option.size());
    }
    const qsizetype hashEnd = wordEnd(line, hashStart);
    // A line with no word after the verb, or one starting with '-', is not a commit line.
    if (hashEnd == hashStart || line[hashStart] == '-')
        return std::nullopt;

    ParsedLine parsed;
    parsed.commit.verb = *verb;
    parsed.commit.hash = QString::fromLatin1(line.mid(hashStart, hashEnd - hashStart));
    parsed.commit.subject = QString::fromUtf8(line.mid(skipBlanks(line, hashEnd))).trimmed();
    // Only a trailing "\r" was removed, so this offset is also valid in the raw stored line.
    parsed.hashStart = hashStart;
    return parsed;
}
} // namespace

TodoDocument TodoDocument::parse(const QByteArray& text, const QByteArray& comment) {
    TodoDocument document;
    document.m_comment = comment;
    document.m_lines = text.split('\n');
    // "a\nb\n" splits into "a", "b", ""; the last piece is dropped. Empty text splits into one
    // empty piece, which is dropped too.
    document.m_finalNewline = text.isEmpty() || text.endsWith('\n');
    if (document.m_finalNewline)
        document.m_lines.removeLast(); // split's empty piece after the last newline
    for (qsizetype i = 0; i < document.m_lines.size(); ++i) {
        if (std::optional<ParsedLine> parsed = ::parse(document.m_lines[i], comment)) {
            // The line index, not the hash, identifies the commit, since one commit may be named
            // twice.
            parsed->commit.line = int(i);
            document.m_commits.append(parsed->commit);
            document.m_hashStarts.append(parsed->hashStart);
        }
    }
    return document;
}

std::optional<TodoDocument::Commit> TodoDocument::parseLine(const QByteArray& line,
                                                            const QByteArray& comment) {
    const std::optional<ParsedLine> parsed = ::parse(line, comment);
    return parsed ? std::optional<Commit>(parsed->commit) : std::nullopt;
}

QByteArray TodoDocument::commentFromConfig(const QList<QByteArray>& values) {
    QByteArray comment = "#";
    for (const QByteArray& value : values) {
        // The last value that is neither empty nor "auto" wins, so ["%", "auto"] gives "%", and no
        // such value leaves "#".
        if (!value.isEmpty() && value.compare("auto", Qt::CaseInsensitive) != 0)
            comment = value;
    }
    return comment;
}

QString TodoDocument::summary() const {
    const QByteArray start = m_comment + " Rebase ";
    for (const QByteArray& line : m_lines) {
        if (line.startsWith(start))
            return QString::fromUtf8(line.mid(m_comment.size() + 1)).trimmed();
    }
    return {};
}

std::optional<QByteArray> TodoDocument::serialised(const QList<Commit>& order) const {
    if (order.size() != m_commits.size())
        return std::nullopt;
    // Lookups by line keep this linear: git's list may hold a hundred thousand commits.
    QList<qsizetype> commitOfLine(m_lines.size(), -1);
    for (qsizetype i = 0; i < m_commits.size(); ++i)
        commitOfLine[m_commits[i].line] = i;
    QList<qsizetype> sources;
    sources.reserve(order.size());
    QList<bool> seen(m_commits.size(), false);
    for (const Commit& commit : order) {
        // An entry is matched by its line alone. Its hash and subject are ignored, and only its
        // verb is used.
        const qsizetype own =
            commit.line >= 0 && commit.line < m_lines.size() ? commitOfLine[commit.line] : -1;
        // Combined with the size check, this accepts only a permutation of this document's
        // commits.
        if (own < 0 || seen[own])
            return std::nullopt;
        seen[own] = true;
        sources.append(own);
    }

    QList<QByteArray> lines = m_lines;
    for (qsizetype slot = 0; slot < m_commits.size(); ++slot) {
        const Verb verb = order[slot].verb;
        const qsizetype source = sources[slot];
        const QByteArray& original = m_lines[m_commits[source].line];
        // A changed verb is written in full from the hash on, so the abbreviation and any "-C"
        // option are dropped. A trailing "\r" is kept.
        lines[m_commits[slot].line] =
            verb == m_commits[source].verb
                ? original
                : verbText(verb).toLatin1() + ' ' + original.mid(m_hashStarts[source]);
    }
    QByteArray text = lines.join('\n');
    // A document with no lines serialises to an empty array, without a newline.
    if (m_finalNewline && !lines.isEmpty())
        text += '\n';
    return text;
}
