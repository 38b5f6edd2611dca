/*
 * Checks an update feed over the network. checkForUpdates vets the feed address, then starts one
 * GET watched by a deadline timer and a size limit. replyFinished turns the reply into a Result
 * through UpdateFeed::evaluate, which parses the JSON and compares versions. An abort from the
 * timer or the size limit leaves its reason in m_abortMessage, so it is reported instead of the
 * cancellation error it causes. Every check, including one refused before any request, ends in
 * finish, which stores the result and emits the change signals. Text from the feed passes through
 * plainText before it can reach the window.
 */
#include "Updater.h"

#include "BuildInfo.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

namespace {
// A failed result that carries only the message; version, notes and link stay empty.
Updater::Result failure(const QString& message) {
    return {Updater::Failed, {}, {}, {}, message};
}

// Compares two runs of decimal digits of any length exactly.
int compareNumbers(QStringView a, QStringView b) {
    // Strips leading zeros but keeps one digit, so "007" equals "7" and "0" stays "0". A longer
    // run is then larger, and runs of equal length compare character by character, which for
    // digits is numeric order; nothing is converted, so no length overflows.
    while (a.size() > 1 && a.front() == QLatin1Char('0'))
        a = a.sliced(1);
    while (b.size() > 1 && b.front() == QLatin1Char('0'))
        b = b.sliced(1);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

// Suffix identifiers as semantic versions order them: numbers by value and before words,
// words by their characters, and a shorter list first when one begins the other.
int compareSuffixes(QStringView a, QStringView b) {
    const QList<QStringView> partsA = a.split(QLatin1Char('.'));
    const QList<QStringView> partsB = b.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < std::min(partsA.size(), partsB.size()); ++i) {
        const bool digitsA =
            std::all_of(partsA[i].begin(), partsA[i].end(), [](QChar c) { return c.isDigit(); });
        const bool digitsB =
            std::all_of(partsB[i].begin(), partsB[i].end(), [](QChar c) { return c.isDigit(); });
        int order = 0;
        // For example, "rc.2" against "rc.10": "rc" ties, then 2 is less than 10 by value. "1"
        // against "beta" gives -1, since numbers come first.
        if (digitsA && digitsB)
            order = compareNumbers(partsA[i], partsB[i]);
        else if (digitsA != digitsB)
            order = digitsA ? -1 : 1;
        else
            order = partsA[i].compare(partsB[i]);
        if (order != 0)
            return order;
    }
    return partsA.size() == partsB.size() ? 0 : partsA.size() < partsB.size() ? -1 : 1;
}

// Feed text as the window may show it: line breaks and tabs kept, other control characters,
// invisible formatting (bidirectional overrides, zero-width characters) and lone surrogates
// dropped, and cut to `maximum` characters.
QString plainText(const QString& text, qsizetype maximum) {
    QString plain;
    // The loop keeps up to maximum + 1 units, so the check after it can tell a cut text from one
    // that fits exactly.
    plain.reserve(std::min(text.size(), maximum + 1));
    for (qsizetype i = 0; i < text.size() && plain.size() <= maximum; ++i) {
        const QChar c = text[i];
        // A valid surrogate pair is judged by its full code point and is kept or dropped whole. A
        // surrogate without a partner falls through as Other_Surrogate and is dropped.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            const char32_t codePoint = QChar::surrogateToUcs4(c, text[i + 1]);
            if (QChar::category(codePoint) != QChar::Other_Format)
                plain += text.sliced(i, 2);
            ++i;
            continue;
        }
        const QChar::Category category = c.category();
        if (c == u'\n' || c == u'\t' ||
            (category != QChar::Other_Control && category != QChar::Other_Format &&
             category != QChar::Other_Surrogate))
            plain += c;
    }
    if (plain.size() <= maximum)
        return plain;
    // Cuts to `maximum` units, or one fewer if that would split a pair, and marks the cut with an
    // ellipsis. For example, maximum 40 with 41 units kept gives 40 units plus "…".
    plain.truncate(plain[maximum - 1].isHighSurrogate() ? maximum - 1 : maximum);
    return plain + QStringLiteral("\u2026");
}

// For an error message that quotes the feed.
QString quoted(const QString& text) {
    // Forty characters on one line, so a long or multi-line feed value can't swamp the error
    // message.
    return plainText(text, 40).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

QString secondsText(std::chrono::milliseconds duration) {
    // 15000 ms shows as "15" and 1500 ms as "1.5".
    return QString::number(double(duration.count()) / 1000.0);
}
} // namespace

Updater::Updater(QObject* parent)
    : Updater(Config{BuildInfo::updateFeedUrl(), BuildInfo::version(), defaultTimeout}, parent) {}

Updater::Updater(Config config, QObject* parent)
    : QObject(parent)
    , m_config(std::move(config)) {
    // One deadline per check: each checkForUpdates starts it, and replyFinished stops it.
    m_deadline.setSingleShot(true);
    // The timer only aborts the reply; the message then reaches the user through replyFinished and
    // finish.
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        abortWith(tr("The update feed didn't answer within %1 seconds.")
                      .arg(secondsText(m_config.timeout)));
    });
}

Updater::~Updater() {
    // The reply's finished signal must not reach a half-destroyed updater.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void Updater::checkForUpdates() {
    // A call during a check is ignored, so at most one reply and one running deadline exist.
    if (m_state == Checking)
        return;
    m_state = Checking;
    // These signals go out before any early failure, so QML sees Checking and then the final state
    // even when no request is made.
    emit canCheckForUpdatesChanged();
    emit stateChanged();

    // Any address other than https, or http to this machine, ends the check here with no request.
    if (!UpdateFeed::isAllowedFeedUrl(m_config.feedUrl)) {
        finish(failure(tr("The update feed address is not an https address: %1")
                           .arg(m_config.feedUrl.toDisplayString())));
        return;
    }

    QNetworkRequest request(m_config.feedUrl);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Tavrick/%1").arg(m_config.currentVersion));
    // The feed is always fetched from the network, so a cached copy can't hide a newer release.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    // Cleared before the request, so a reason left by the previous check can't mark this one as
    // aborted.
    m_abortMessage.clear();
    m_reply = m_network.get(request);
    // Aborts once more than maximumFeedSize bytes (1 MiB) have arrived. The announced total is not
    // used, so only bytes actually received count.
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        if (received > maximumFeedSize)
            abortWith(tr("The update feed is larger than a feed can be."));
    });
    connect(m_reply, &QNetworkReply::finished, this, &Updater::replyFinished);
    m_deadline.start(m_config.timeout);
}

// Does nothing once the reply is gone. Otherwise it records the reason before aborting: abort
// makes the reply emit finished, and replyFinished reads m_abortMessage first.
void Updater::abortWith(const QString& message) {
    if (!m_reply)
        return;
    m_abortMessage = message;
    m_reply->abort();
}

void Updater::replyFinished() {
    // m_reply is cleared first, so a late timeout or size signal finds nothing to abort.
    // deleteLater keeps the reply readable until control returns to the event loop.
    m_deadline.stop();
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();

    // A timeout or size abort is reported in its own words, not as the cancellation error the
    // abort produced.
    if (!m_abortMessage.isEmpty()) {
        finish(failure(m_abortMessage));
        return;
    }
    // Checked before the network error, so a 404 reads as HTTP 404 with its reason. A reply with
    // no status attribute skips this step.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
        const QString reason =
            reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        finish(failure(tr("The update feed answered with HTTP %1 %2.")
                           .arg(status.toInt())
                           .arg(quoted(reason))
                           .trimmed()));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        // The error text is cut to maximumUrlLength and stripped like feed text before it is
        // shown.
        finish(failure(tr("Couldn't reach the update feed: %1.")
                           .arg(plainText(reply->errorString(), maximumUrlLength))));
        return;
    }
    // Only a reply without error and with a 2xx status, or with no status at all, gets its body
    // evaluated.
    finish(UpdateFeed::evaluate(reply->readAll(), m_config.currentVersion));
}

void Updater::finish(const Result& result) {
    // The state comes from the result, never Checking, so canCheckForUpdates is true again
    // whenever a check ends.
    m_result = result;
    m_state = result.state;
    emit canCheckForUpdatesChanged();
    emit stateChanged();
    emit checkFinished();
}

std::optional<int> UpdateFeed::compareVersions(const QString& a, const QString& b) {
    // Anchored, so anything outside the form fails, such as "v1.2", "1.2 " or "1.2+build".
    static const QRegularExpression version(QRegularExpression::anchoredPattern(
        QStringLiteral("([0-9]+(?:\\.[0-9]+)*)(?:-([0-9A-Za-z]+(?:\\.[0-9A-Za-z]+)*))?")));
    // Length is checked first, so an oversized string is refused before the expression runs on it.
    if (a.size() > Updater::maximumVersionLength || b.size() > Updater::maximumVersionLength)
        return std::nullopt;
    const QRegularExpressionMatch matchA = version.match(a);
    const QRegularExpressionMatch matchB = version.match(b);
    if (!matchA.hasMatch() || !matchB.hasMatch())
        return std::nullopt;
    const QList<QStringView> partsA = matchA.capturedView(1).split(QLatin1Char('.'));
    const QList<QStringView> partsB = matchB.capturedView(1).split(QLatin1Char('.'));
    const QStringView zero = u"0";
    // The shorter list is padded with "0": "1.2" equals "1.2.0", and "1.10" is newer than "1.9"
    // because parts compare by value.
    for (qsizetype i = 0; i < std::max(partsA.size(), partsB.size()); ++i) {
        const int order = compareNumbers(i < partsA.size() ? partsA[i] : zero,
                                         i < partsB.size() ? partsB[i] : zero);
        if (order != 0)
            return order;
    }
    const QStringView suffixA = matchA.capturedView(2);
    const QStringView suffixB = matchB.capturedView(2);
    // With a suffix on one side only, the side without it is newer: "1.2.0-rc.1" against "1.2.0"
    // gives -1. With no suffix on either side the result is 0.
    if (suffixA.isEmpty() || suffixB.isEmpty())
        return suffixA.isEmpty() == suffixB.isEmpty() ? 0 : suffixA.isEmpty() ? 1 : -1;
    return compareSuffixes(suffixA, suffixB);
}

Updater::Result UpdateFeed::evaluate(const QByteArray& body, const QString& currentVersion) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    // The error names Qt's parse message and its byte offset.
    if (parseError.error != QJsonParseError::NoError)
        return failure(Updater::tr("The update feed is not valid JSON (%1 at byte %2).")
                           .arg(parseError.errorString())
                           .arg(parseError.offset));
    if (!document.isObject())
        return failure(Updater::tr("The update feed is not a JSON object."));
    const QJsonObject feed = document.object();

    // A missing or non-string version reads as empty and fails here.
    const QString version = feed.value(QLatin1StringView("version")).toString();
    if (version.isEmpty())
        return failure(Updater::tr("The update feed names no version."));
    // If either the feed's or the running version can't be parsed, the whole check fails rather
    // than guessing.
    const std::optional<int> order = compareVersions(version, currentVersion);
    if (!order)
        return failure(Updater::tr("The update feed's version “%1” can't be compared "
                                   "with this version, %2.")
                           .arg(quoted(version), currentVersion));
    const QString notes =
        plainText(feed.value(QLatin1StringView("notes")).toString(), Updater::maximumNotesLength);
    // The same version or an older one counts as up to date. The version and notes are kept for
    // display, and no link is needed.
    if (*order <= 0)
        return {Updater::UpToDate, version, notes, {}, {}};

    // The link is shown as it is: it must read as it leads.
    const QString link = feed.value(QLatin1StringView("url")).toString();
    // StrictMode refuses malformed links instead of correcting them.
    const QUrl url(link, QUrl::StrictMode);
    // Refused when the link is too long, invalid, not https or without a host, or when plainText
    // would change its text, that is, when it holds characters the window would strip.
    if (link.size() > Updater::maximumUrlLength || !url.isValid() ||
        url.scheme() != QLatin1StringView("https") || url.host().isEmpty() ||
        plainText(url.toString(), Updater::maximumUrlLength) != url.toString())
        return failure(
            Updater::tr("The update feed names version %1 but no https link to it.").arg(version));
    return {Updater::UpdateAvailable, version, notes, url, {}};
}

bool UpdateFeed::isAllowedFeedUrl(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1StringView("https"))
        return true;
    if (url.scheme() != QLatin1StringView("http"))
        return false;
    const QHostAddress address(url.host());
    return url.host() == QLatin1StringView("localhost") || address.isLoopback();
}
