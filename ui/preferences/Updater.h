#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

class QNetworkReply;

// Tells the user whether a newer Tavrick exists. It fetches one small JSON file, the update
// feed, and compares the release it names with the running version; it downloads and installs
// nothing, since the package manager owns the installed files. The main window makes the one
// instance (`Updater {}` in QML); tests give theirs a local feed.
class Updater : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString currentVersion READ currentVersion CONSTANT)
    // The rest describe the last finished check.
    Q_PROPERTY(QString latestVersion READ latestVersion NOTIFY stateChanged)
    Q_PROPERTY(QString releaseNotes READ releaseNotes NOTIFY stateChanged)
    Q_PROPERTY(QUrl releaseUrl READ releaseUrl NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)

public:
    enum State { Idle, Checking, UpToDate, UpdateAvailable, Failed };
    Q_ENUM(State)

    // What one check found.
    struct Result {
        State state = Failed; // UpToDate, UpdateAvailable or Failed
        QString latestVersion;
        QString releaseNotes; // plain text
        QUrl releaseUrl;      // https, set when an update is available
        QString errorMessage; // Failed: why, in words for the user
        friend bool operator==(const Result&, const Result&) = default;
    };

    struct Config {
        QUrl feedUrl;
        QString currentVersion;
        std::chrono::milliseconds timeout;
    };
    static constexpr std::chrono::milliseconds defaultTimeout{15000};
    static constexpr qint64 maximumFeedSize = 1024 * 1024;
    // Longest texts taken from the feed; longer notes are cut, a longer version is refused.
    static constexpr qsizetype maximumVersionLength = 64;
    static constexpr qsizetype maximumNotesLength = 4000;
    static constexpr qsizetype maximumUrlLength = 2000;

    // The feed and version this build was made with.
    explicit Updater(QObject* parent = nullptr);
    explicit Updater(Config config, QObject* parent = nullptr);
    ~Updater() override;

    bool canCheckForUpdates() const { return m_state != Checking; }
    State state() const { return m_state; }
    QString currentVersion() const { return m_config.currentVersion; }
    QString latestVersion() const { return m_result.latestVersion; }
    QString releaseNotes() const { return m_result.releaseNotes; }
    QUrl releaseUrl() const { return m_result.releaseUrl; }
    QString errorMessage() const { return m_result.errorMessage; }

    // Does nothing while a check runs.
    Q_INVOKABLE void checkForUpdates();

signals:
    void canCheckForUpdatesChanged();
    void stateChanged();
    // Every check ends with this, whatever it found.
    void checkFinished();

private:
    void abortWith(const QString& message);
    void replyFinished();
    void finish(const Result& result);

    Config m_config;
    QNetworkAccessManager m_network;
    QPointer<QNetworkReply> m_reply;
    QTimer m_deadline;
    QString m_abortMessage;
    State m_state = Idle;
    Result m_result;
};

// The feed is one JSON object naming the newest release:
// {"version": "1.2.0", "notes": "plain text", "url": "https://…/releases/1.2.0"}.
// "notes" may be missing; other keys are ignored so the format can grow. Whatever the feed
// says reaches the window only as plain text: no control or invisible formatting characters
// (bidirectional overrides among them), and no longer than the limits above.
namespace UpdateFeed {
// Negative, zero or positive as `a` is older than, the same as or newer than `b`. A version is
// dotted decimal numbers, compared part by part with a missing part counting as 0, optionally
// followed by a pre-release suffix ("-rc.1": dot-separated letters and digits) that makes it
// older than the same numbers without one. Nothing when either is not of that form or longer
// than Updater::maximumVersionLength.
std::optional<int> compareVersions(const QString& a, const QString& b);
// What a feed body means to the running version.
Updater::Result evaluate(const QByteArray& body, const QString& currentVersion);
// https; http only to this machine, where the tests serve their feeds.
bool isAllowedFeedUrl(const QUrl& url);
} // namespace UpdateFeed
