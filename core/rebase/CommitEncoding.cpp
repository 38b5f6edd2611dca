#include "CommitEncoding.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {
// GitText's escape of a byte that is not UTF-8: U+DC80 + (byte − 0x80), never after a high
// surrogate.
std::optional<char> escapedByte(QStringView text, qsizetype at) {
    const char16_t unit = text[at].unicode();
    if (unit < 0xDC80 || unit > 0xDCFF || (at > 0 && text[at - 1].isHighSurrogate()))
        return std::nullopt;
    return char(unit - 0xDC00);
}

QStringList unwritableCharacters(QStringView run, const QByteArray& encoding) {
    QStringList found;
    for (qsizetype at = 0; at < run.size();) {
        const qsizetype length =
            run[at].isHighSurrogate() && at + 1 < run.size() && run[at + 1].isLowSurrogate() ? 2
                                                                                             : 1;
        const QStringView character = run.sliced(at, length);
        QStringEncoder alone(encoding.constData());
        const QByteArray ignored = alone.encode(character); // encoding happens on conversion
        if (alone.hasError() && !found.contains(character))
            found.append(character.toString());
        at += length;
    }
    return found;
}
} // namespace

CommitEncoding::CommitEncoding(const QString& name)
    : m_name(name.isEmpty() ? QStringLiteral("UTF-8") : name) {
    const std::optional<QStringConverter::Encoding> builtIn =
        QStringConverter::encodingForName(m_name.toLatin1().constData());
    m_utf8 = builtIn == QStringConverter::Utf8;
}

bool CommitEncoding::isKnown() const {
    return m_utf8 || QStringEncoder(m_name.toLatin1().constData()).isValid();
}

std::optional<QByteArray> CommitEncoding::encode(const QString& message,
                                                 QStringList* unwritable) const {
    if (m_utf8) {
        // git reads bytes of a message that are not UTF-8 as Latin-1 when it commits it as
        // UTF-8; doing the same here hands git what it will store.
        QString text = message;
        for (qsizetype at = 0; at < text.size(); ++at) {
            if (const std::optional<char> byte = escapedByte(text, at))
                text[at] = QChar(uchar(*byte));
        }
        return text.toUtf8();
    }
    // Bytes git could not read keep their place as they were, whatever the encoding.
    const QByteArray encoding = m_name.toLatin1();
    QByteArray bytes;
    QStringList missing;
    qsizetype runStart = 0;
    const auto flushRun = [&](qsizetype end) {
        const QStringView run = QStringView(message).sliced(runStart, end - runStart);
        QStringEncoder encoder(encoding.constData());
        bytes += QByteArray(encoder.encode(run));
        if (encoder.hasError()) {
            for (const QString& character : unwritableCharacters(run, encoding)) {
                if (!missing.contains(character))
                    missing.append(character);
            }
        }
    };
    for (qsizetype at = 0; at < message.size(); ++at) {
        if (const std::optional<char> byte = escapedByte(message, at)) {
            flushRun(at);
            bytes += *byte;
            runStart = at + 1;
        }
    }
    flushRun(message.size());
    if (!missing.isEmpty()) {
        if (unwritable)
            *unwritable = missing;
        return std::nullopt;
    }
    return bytes;
}

QString CommitEncoding::decode(const QByteArray& bytes) const {
    if (m_utf8)
        return QString::fromUtf8(bytes);
    QStringDecoder decoder(m_name.toLatin1().constData());
    return decoder.decode(bytes);
}
