/*
 * Builds commit objects byte for byte as git writes them. bytes() lays out the tree, the parents,
 * the author, the committer, an encoding header only for non-UTF-8 encodings, a blank line and the
 * message. With UTF-8, the whole object goes through asUtf8, which rewrites each byte git would
 * reject as the UTF-8 form of that byte read as Latin-1. normalisedAuthor trims name and email the
 * way git commit does.
 */
#include "CommitObject.h"

namespace {
// The offset of the first byte that is not part of valid UTF-8 as git judges it (no overlong
// forms, no surrogates, nothing past U+10FFFF, no U+xxFFFE/U+xxFFFF), or -1.
qsizetype invalidUtf8(const QByteArray& bytes, qsizetype from) {
    // maxCodepoint[n] is the largest value n+1 bytes can carry. A sequence with k continuation
    // bytes must exceed maxCodepoint[k-1] (otherwise it is overlong) and stay within
    // maxCodepoint[k].
    static constexpr unsigned maxCodepoint[] = {0x7f, 0x7ff, 0xffff, 0x10ffff};
    qsizetype at = from;
    while (at < bytes.size()) {
        unsigned char lead = static_cast<unsigned char>(bytes[at]);
        const qsizetype start = at++;
        if (lead < 0x80)
            continue;
        int more = 0;
        // This counts the one-bits after the top bit. For 0xE2 (1110 0010) two shifts give more =
        // 2; a stray continuation byte (10xxxxxx) gives 0 and is rejected.
        while (lead & 0x40) {
            lead = static_cast<unsigned char>(lead << 1);
            ++more;
        }
        if (more < 1 || more > 3 || bytes.size() - at < more)
            return start;
        // After the shifts, 0xE2 has become 0x88; masked and shifted right by 2 this gives 0x2,
        // the lead byte's payload bits.
        unsigned codepoint = (lead & 0x7fu) >> more;
        for (int i = 0; i < more; ++i, ++at) {
            const auto next = static_cast<unsigned char>(bytes[at]);
            if ((next & 0xc0) != 0x80)
                return start;
            codepoint = (codepoint << 6) | (next & 0x3fu);
        }
        // The mask 0x1ff800 catches D800–DFFF; the mask 0xfffe catches every U+xxFFFE and
        // U+xxFFFF.
        if (codepoint <= maxCodepoint[more - 1] || codepoint > maxCodepoint[more] ||
            (codepoint & 0x1ff800) == 0xd800 || (codepoint & 0xfffe) == 0xfffe)
            return start;
    }
    return -1;
}

QByteArray asUtf8(QByteArray bytes) {
    // Example: a lone 0xE9 becomes C3 A9. Scanning resumes at bad + 2, just past the two bytes
    // inserted.
    for (qsizetype bad = invalidUtf8(bytes, 0); bad >= 0; bad = invalidUtf8(bytes, bad + 2)) {
        const auto c = static_cast<unsigned char>(bytes[bad]);
        const char replacement[2] = {static_cast<char>(0xc0 + (c >> 6)),
                                     static_cast<char>(0x80 + (c & 0x3f))};
        bytes.replace(bad, 1, replacement, 2);
    }
    return bytes;
}

// Crud is every byte up to 32 (space and control characters) plus these punctuation marks.
bool isCrud(char c) {
    return static_cast<unsigned char>(c) <= 32 || c == '.' || c == ',' || c == ':' || c == ';' ||
           c == '<' || c == '>' || c == '"' || c == '\\' || c == '\'';
}

// Crud is trimmed only at the ends; '\n', '<' and '>' are dropped anywhere in between.
QByteArray withoutCrud(const QByteArray& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isCrud(text[begin]))
        ++begin;
    while (end > begin && isCrud(text[end - 1]))
        --end;
    QByteArray kept;
    for (qsizetype i = begin; i < end; ++i) {
        if (text[i] != '\n' && text[i] != '<' && text[i] != '>')
            kept.append(text[i]);
    }
    return kept;
}
} // namespace

bool CommitObject::isUtf8(const QByteArray& encoding) {
    const QByteArray name = encoding.toLower();
    return name.isEmpty() || name == "utf-8" || name == "utf8";
}

QByteArray CommitObject::bytes() const {
    QByteArray object = "tree " + tree.toLatin1() + '\n';
    for (const QString& parent : parents)
        object += "parent " + parent.toLatin1() + '\n';
    object += "author " + author + '\n';
    object += "committer " + committer + '\n';
    if (!isUtf8(encoding))
        object += "encoding " + encoding + '\n';
    object += '\n' + message;
    // The header lines pass through asUtf8 as well, so the whole object conforms.
    return isUtf8(encoding) ? asUtf8(object) : object;
}

QByteArray CommitObject::storedMessage() const {
    return isUtf8(encoding) ? asUtf8(message) : message;
}

QByteArray CommitObject::normalisedAuthor(const QByteArray& author) {
    // Example: ' "Ann", <a@b> rest' becomes 'Ann <a@b> rest'. With no '<', or a last '>' before
    // it, the author is returned unchanged.
    const qsizetype open = author.indexOf('<');
    const qsizetype close = author.lastIndexOf('>');
    if (open < 0 || close < open)
        return author;
    return withoutCrud(author.left(open)) + " <" +
           withoutCrud(author.mid(open + 1, close - open - 1)) + '>' + author.mid(close + 1);
}
