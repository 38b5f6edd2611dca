#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The encoding git writes new commit messages in (i18n.commitEncoding). git stores the bytes
// of a message it is handed as they are, under a header naming that encoding, so a message
// Tavrick hands git must be in it already.
class CommitEncoding {
public:
    // As configured; "" is UTF-8.
    explicit CommitEncoding(const QString& name);

    const QString& name() const { return m_name; }
    // Whether Tavrick can write this encoding at all.
    bool isKnown() const;
    // `message` (GitText: bytes git could not read as UTF-8 are escapes) in this encoding, or
    // none when characters of it have no place there; `unwritable` lists those characters.
    std::optional<QByteArray> encode(const QString& message, QStringList* unwritable) const;
    // What git shows for those bytes when asked for UTF-8.
    QString decode(const QByteArray& bytes) const;

private:
    QString m_name;
    bool m_utf8 = true;
};
