/*
 * Converts between git's raw bytes and QString without losing any. decode tries a strict UTF-8
 * pass first. Only when that pass reports an error does it walk the bytes, copying each valid run
 * through fromUtf8 and turning each stray byte into a lone surrogate. encode reverses this
 * exactly, and forDisplay replaces those surrogates with U+FFFD.
 */
#include "GitText.h"

#include <QStringDecoder>

namespace {
// A stray byte b, always 0x80 or above, becomes escapeBase + b; for example 0xFF becomes U+DCFF.
// That is why isEscapedByte checks exactly U+DC80 to U+DCFF.
constexpr char16_t escapeBase = 0xDC00;

bool isEscapedByte(char16_t unit) {
    return unit >= 0xDC80 && unit <= 0xDCFF;
}

// Length of the valid UTF-8 sequence starting at `at`, or 0 when the byte there starts none.
int validSequenceLength(const unsigned char* data, qsizetype size, qsizetype at) {
    const unsigned char lead = data[at];
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // overlong
        else if (lead == 0xED)
            high = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90; // overlong
        else if (lead == 0xF4)
            high = 0x8F; // beyond U+10FFFF
    } else {
        return 0;
    }
    // A sequence cut short by the end of the buffer counts as invalid. Its lead byte is then
    // escaped, and each continuation byte after it is escaped in turn, since none of them is a
    // valid lead.
    if (at + length > size)
        return 0;
    if (data[at + 1] < low || data[at + 1] > high)
        return 0;
    for (int i = 2; i < length; ++i) {
        if (data[at + i] < 0x80 || data[at + i] > 0xBF)
            return 0;
    }
    return length;
}
} // namespace

QString GitText::decode(const QByteArray& bytes) {
    QStringDecoder strict(QStringDecoder::Utf8);
    QString text = strict(bytes);
    if (!strict.hasError())
        return text;

    text.clear();
    text.reserve(bytes.size());
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    qsizetype runStart = 0;
    const auto flushRun = [&](qsizetype end) {
        if (end > runStart)
            text += QString::fromUtf8(bytes.constData() + runStart, end - runStart);
    };
    // ASCII bytes and valid sequences only move the cursor forward. They are copied in one piece
    // when the next stray byte, or the end, flushes the run. For the bytes 61 FF 62, "a" is
    // flushed, FF becomes U+DCFF, and "b" is flushed at the end.
    for (qsizetype at = 0; at < size;) {
        if (data[at] < 0x80) {
            ++at;
            continue;
        }
        const int length = validSequenceLength(data, size, at);
        if (length > 0) {
            at += length;
            continue;
        }
        flushRun(at);
        text += QChar(char16_t(escapeBase + data[at]));
        runStart = ++at;
    }
    flushRun(size);
    return text;
}

QByteArray GitText::encode(QStringView text) {
    qsizetype from = 0;
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (!isEscapedByte(unit))
            continue;
        // A real pair never has a low surrogate here: a high one always comes before it.
        if (i > from && QChar::isHighSurrogate(text[i - 1].unicode()))
            continue;
        // Everything since the last escape is encoded as UTF-8, then the escaped unit turns back
        // into its single byte.
        bytes += text.sliced(from, i - from).toUtf8();
        bytes += char(unit - escapeBase);
        from = i + 1;
    }
    // The tail after the last escape, or the whole text when there was none.
    bytes += text.sliced(from).toUtf8();
    return bytes;
}

QString GitText::forDisplay(const QString& text) {
    QString shown = text;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // Uses the same high-surrogate test as encode, so a real surrogate pair is shown intact.
        if (isEscapedByte(shown[i].unicode()) &&
            (i == 0 || !QChar::isHighSurrogate(shown[i - 1].unicode())))
            shown[i] = QChar::ReplacementCharacter;
    }
    return shown;
}
