/*
 * Tests Updater and UpdateFeed on several levels. These are pure version comparison and feed-URL
 * rules, evaluation of raw feed bodies, whole checks over HTTP, and the QML UpdateDialog bound to
 * an Updater. The network tests pair a FeedServer, which answers each connection on loopback with
 * one canned response or with silence, with an Updater from makeUpdater whose installed version is
 * 1.9.3. checkAndWait then runs one check to its end and asserts how canCheckForUpdates toggles
 * around it. Every network test makes its own server and Updater, so no state carries between
 * rows.
 */
#include "TestEnvironment.h"
#include "Updater.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {
// Builds a complete HTTP/1.1 reply by hand. Content-Length comes from the body size, so
// httpResponse(404, "Not Found", "gone") declares 4 bytes. "Connection: close" matches the server
// dropping the socket after writing.
QByteArray httpResponse(int status, const QByteArray& reason, const QByteArray& body) {
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
           "\r\nContent-Type: application/json\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// The version is pasted into the JSON unescaped, so it must not contain quotes or backslashes. The
// "\n" in the notes is a JSON escape, which decodes to the real newline checked in
// checkAgainstFeed.
QByteArray feed(const QByteArray& version) {
    return R"({"version": ")" + version +
           R"(", "notes": "Faster splits.\nFewer surprises.", "url": "https://example.org/r"})";
}

// Serves the update feed on 127.0.0.1: every request gets `response`; an empty response
// means the server takes the connection and never answers.
class FeedServer : public QTcpServer {
public:
    // listen() with no port lets the system pick a free loopback port, which url() reads back. If
    // listening fails, the whole run aborts, since no network test could work.
    explicit FeedServer(QByteArray response)
        : m_response(std::move(response)) {
        if (!listen(QHostAddress::LocalHost))
            qFatal("cannot listen on 127.0.0.1");
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several queued connections, so the loop
            // drains them all.
            while (QTcpSocket* socket = nextPendingConnection()) {
                // This counts connections, not parsed requests. checkAgainstFeed expects exactly
                // 1, proving the Updater connects only once per check.
                ++requests;
                // The socket is the context object, so this handler goes away together with the
                // socket.
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // A request may arrive in several pieces, so bytes pile up per socket until
                    // the blank line that ends the headers appears. The request itself is never
                    // parsed.
                    m_received[socket] += socket->readAll();
                    // With an empty response the connection stays open and unanswered, which is
                    // what the timeout test relies on.
                    if (m_response.isEmpty() || !m_received[socket].contains("\r\n\r\n"))
                        return;
                    socket->write(m_response);
                    socket->disconnectFromHost();
                });
            }
        });
    }
    // The path is arbitrary: the server sends the same reply whatever is requested.
    QUrl url() const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/feed.json").arg(serverPort()));
    }

    // Tests read this directly after a check has finished.
    int requests = 0;

private:
    QByteArray m_response;
    // Partial request bytes, keyed by socket, so that simultaneous connections do not mix.
    QHash<QTcpSocket*, QByteArray> m_received;
};

// The installed version is fixed at 1.9.3, which is what every feed version below is compared
// against. The 10 s default stays below checkAndWait's 20 s wait, so a slow failure still reaches
// checkFinished.
std::unique_ptr<Updater> makeUpdater(const QUrl& feedUrl, std::chrono::milliseconds timeout = 10s) {
    return std::make_unique<Updater>(Updater::Config{feedUrl, QStringLiteral("1.9.3"), timeout});
}

// Runs one check to its end, checking that no second check can start meanwhile. Callers
// return when QTest::currentTestFailed().
void checkAndWait(Updater& updater) {
    // Both spies exist before the call, so signals emitted during checkForUpdates itself are
    // caught.
    QSignalSpy canCheck(&updater, &Updater::canCheckForUpdatesChanged);
    QSignalSpy finished(&updater, &Updater::checkFinished);
    QVERIFY(updater.canCheckForUpdates());
    updater.checkForUpdates();
    // If checkFinished was already emitted inside checkForUpdates, the check is over and the
    // while-running assertions are skipped.
    if (finished.isEmpty()) {
        QVERIFY(!updater.canCheckForUpdates());
        QCOMPARE(updater.state(), Updater::Checking);
        // A second call during a check must be a no-op. finished.count() being 1 and
        // server.requests being 1 confirm that nothing else started.
        updater.checkForUpdates(); // ignored while a check runs
        QVERIFY(finished.wait(20000));
    }
    QCOMPARE(finished.count(), 1);
    QVERIFY(updater.canCheckForUpdates());
    // Exactly two changes: false when the check starts and true when it ends. This holds even when
    // the check finished inside the call.
    QCOMPARE(canCheck.count(), 2);
}
} // namespace

class TestUpdater : public QObject {
    Q_OBJECT

private slots:
    // The Controls style is set here, before any QML engine exists, because QQuickStyle only takes
    // effect if set before QML is loaded.
    void initTestCase() { QQuickStyle::setStyle(QStringLiteral("Fusion")); }

    void compareVersions_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        // Rows whose order is 2 expect std::nullopt from both argument orders.
        QTest::addColumn<int>("order"); // 2: not comparable

        // Parts compare as numbers, so 10 beats 9 even though "1.10.0" sorts before "1.9.3" as
        // text.
        QTest::newRow("numeric, not textual") << "1.10.0"
                                              << "1.9.3" << 1;
        QTest::newRow("older") << "0.9"
                               << "0.10" << -1;
        QTest::newRow("same") << "2.0.1"
                              << "2.0.1" << 0;
        // Missing trailing parts count as zero, so 1.2 equals 1.2.0.0. One non-zero extra part, as
        // in the next row, makes the version newer.
        QTest::newRow("missing part is zero") << "1.2"
                                              << "1.2.0.0" << 0;
        QTest::newRow("one more part") << "1.2.0.1"
                                       << "1.2" << 1;
        QTest::newRow("leading zeros") << "1.02"
                                       << "1.2" << 0;
        // These parts overflow 64 bits yet must still compare correctly, so the comparison cannot
        // rely on plain integer conversion.
        QTest::newRow("beyond 64 bits") << "1.99999999999999999999"
                                        << "1.99999999999999999998" << 1;
        // A suffixed version comes before the same version without a suffix. It still beats any
        // older release, as "1.3-rc1" beats "1.2.9".
        QTest::newRow("suffix: before its release") << "1.2.0-beta"
                                                    << "1.2.0" << -1;
        QTest::newRow("suffix: after an older release") << "1.3-rc1"
                                                        << "1.2.9" << 1;
        // Dot-separated suffix parts compare numerically when they are digits (2 < 10), and by
        // letters otherwise.
        QTest::newRow("suffix numbers by value") << "2.0-rc.2"
                                                 << "2.0-rc.10" << -1;
        QTest::newRow("suffix words by letters") << "2.0-beta"
                                                 << "2.0-alpha" << 1;
        // A numeric suffix part sorts before a word. When all shared parts are equal, the suffix
        // with more parts is later.
        QTest::newRow("suffix: a number before a word") << "2.0-1"
                                                        << "2.0-a" << -1;
        QTest::newRow("suffix: the longer later") << "2.0-rc.1"
                                                  << "2.0-rc" << 1;
        // Leading zeros are ignored in the main numbers, even when a suffix follows.
        QTest::newRow("suffix: same") << "2.0-rc.1"
                                      << "2.00-rc.1" << 0;
        // 64 characters is the longest version accepted; at 65 the result is nullopt. The
        // 900,002-character row checks that huge input is rejected too.
        QTest::newRow("longest version") << QString(64, u'9') << "1" << 1;
        QTest::newRow("one character too long") << QString(65, u'9') << "1" << 2;
        QTest::newRow("900,002 characters") << QString(900000, u'9') + ".0"
                                            << "1" << 2;
        // From here on, malformed input is rejected rather than guessed at. That covers an empty
        // suffix, symbols other than letters, digits and dots, format or control characters, a
        // trailing newline, a "v" prefix, an empty part and an empty string.
        QTest::newRow("empty suffix") << "1.2-"
                                      << "1.2" << 2;
        QTest::newRow("suffix of symbols") << "1.2-rc_1"
                                           << "1.2" << 2;
        QTest::newRow("bidirectional override") << "1.2-\u202Erc"
                                                << "1.2" << 2;
        QTest::newRow("line break after it") << "1.2\n"
                                             << "1.2" << 2;
        QTest::newRow("leading v") << "v1.2"
                                   << "1.2" << 2;
        QTest::newRow("empty part") << "1..2"
                                    << "1.2" << 2;
        QTest::newRow("empty") << ""
                               << "1" << 2;
    }
    void compareVersions() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);

        // Both argument orders are evaluated to check that the comparison is antisymmetric.
        const std::optional<int> forward = UpdateFeed::compareVersions(a, b);
        const std::optional<int> backward = UpdateFeed::compareVersions(b, a);
        if (order == 2) {
            QVERIFY(!forward && !backward);
            return;
        }
        QVERIFY(forward && backward);
        // Only the sign of the result matters, so it is folded to -1, 0 or 1 before comparing.
        QCOMPARE(*forward < 0 ? -1 : *forward > 0 ? 1 : 0, order);
        QCOMPARE(*backward < 0 ? -1 : *backward > 0 ? 1 : 0, -order);
    }

    void allowedFeedUrls_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");

        QTest::newRow("https") << "https://example.org/feed.json" << true;
        QTest::newRow("http elsewhere") << "http://example.org/feed.json" << false;
        QTest::newRow("http loopback") << "http://127.0.0.1:8080/feed.json" << true;
        QTest::newRow("http localhost") << "http://localhost/feed.json" << true;
        QTest::newRow("http IPv6 loopback") << "http://[::1]/feed.json" << true;
        // The host must match a loopback name as a whole, not merely begin with one.
        QTest::newRow("host named like loopback") << "http://127.0.0.1.example.org/f" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        // https without a host is still refused.
        QTest::newRow("no host") << "https:///feed.json" << false;
    }
    void allowedFeedUrls() {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(UpdateFeed::isAllowedFeedUrl(QUrl(url)), allowed);
    }

    void checkAgainstFeed_data() {
        QTest::addColumn<QByteArray>("response");
        QTest::addColumn<Updater::State>("state");
        QTest::addColumn<QString>("latestVersion");
        // This column is a substring of the expected message. An empty value instead demands an
        // empty message, since contains("") is always true.
        QTest::addColumn<QString>("error"); // a part of the message

        const QString none;
        QTest::newRow("newer") << httpResponse(200, "OK", feed("1.10.0"))
                               << Updater::UpdateAvailable << "1.10.0" << none;
        // Equal and older feed versions are both UpToDate, yet latestVersion still reports the
        // feed's version.
        QTest::newRow("same") << httpResponse(200, "OK", feed("1.9.3")) << Updater::UpToDate
                              << "1.9.3" << none;
        QTest::newRow("older") << httpResponse(200, "OK", feed("1.9")) << Updater::UpToDate << "1.9"
                               << none;
        QTest::newRow("malformed JSON") << httpResponse(200, "OK", R"({"version": "2.0", )")
                                        << Updater::Failed << none << "not valid JSON";
        QTest::newRow("not an object") << httpResponse(200, "OK", R"(["2.0"])") << Updater::Failed
                                       << none << "not a JSON object";
        // A version given as a JSON number, not a string, counts as no version.
        QTest::newRow("no version") << httpResponse(200, "OK", R"({"version": 2})")
                                    << Updater::Failed << none << "names no version";
        QTest::newRow("newer, with a suffix") << httpResponse(200, "OK", feed("2.0-rc1"))
                                              << Updater::UpdateAvailable << "2.0-rc1" << none;
        // A space makes the version uncomparable, and the message quotes it in curly quotes.
        QTest::newRow("unreadable version")
            << httpResponse(200, "OK", feed("2.0 beta")) << Updater::Failed << none
            << "\u201c2.0 beta\u201d can't be compared";
        // A newer version is still rejected when its link is not https, and latestVersion then
        // stays empty.
        QTest::newRow("newer without an https link")
            << httpResponse(200, "OK",
                            R"json({"version": "2.0", "url": "javascript:alert(1)"})json")
            << Updater::Failed << none << "no https link";
        QTest::newRow("HTTP error") << httpResponse(404, "Not Found", "gone") << Updater::Failed
                                    << none << "HTTP 404 Not Found";
        // Leading spaces are valid JSON whitespace, so only the size, one byte over the limit, can
        // cause this failure.
        QTest::newRow("too large")
            << httpResponse(200, "OK", QByteArray(Updater::maximumFeedSize + 1, ' ') + feed("2"))
            << Updater::Failed << none << "larger than";
    }
    void checkAgainstFeed() {
        QFETCH(QByteArray, response);
        QFETCH(Updater::State, state);
        QFETCH(QString, latestVersion);
        QFETCH(QString, error);

        FeedServer server(response);
        const std::unique_ptr<Updater> updater = makeUpdater(server.url());
        checkAndWait(*updater);
        // A failed QVERIFY inside checkAndWait returns only from the helper, so the caller has to
        // check for failure and stop itself.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(server.requests, 1);
        QCOMPARE(updater->state(), state);
        QCOMPARE(updater->latestVersion(), latestVersion);
        // On failure the actual message is printed, since the expected one is only a fragment.
        QVERIFY2(updater->errorMessage().contains(error), qPrintable(updater->errorMessage()));
        QCOMPARE(updater->errorMessage().isEmpty(), error.isEmpty());
        if (state == Updater::UpdateAvailable) {
            QCOMPARE(updater->releaseNotes(), QStringLiteral("Faster splits.\nFewer surprises."));
            QCOMPARE(updater->releaseUrl(), QUrl(QStringLiteral("https://example.org/r")));
        } else {
            // releaseUrl stays empty for every outcome except UpdateAvailable, so the window never
            // offers a link from a rejected feed.
            QCOMPARE(updater->releaseUrl(), QUrl());
        }
    }

    void unreachableFeed() {
        QUrl url;
        {
            // The server is destroyed at the end of this scope, so url names a loopback port that
            // was just closed and the connection attempt fails.
            FeedServer closed({});
            url = closed.url();
        }
        const std::unique_ptr<Updater> updater = makeUpdater(url);
        checkAndWait(*updater);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(updater->state(), Updater::Failed);
        QVERIFY2(
            updater->errorMessage().startsWith(QStringLiteral("Couldn't reach the update feed")),
            qPrintable(updater->errorMessage()));
    }

    void silentFeedTimesOut() {
        FeedServer silent({});
        // The server accepts the connection but never replies, so only the 300 ms timeout can end
        // the check.
        const std::unique_ptr<Updater> updater = makeUpdater(silent.url(), 300ms);
        checkAndWait(*updater);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(updater->state(), Updater::Failed);
        // The timeout appears in the message in seconds, so 300 ms reads "0.3 seconds".
        QCOMPARE(updater->errorMessage(),
                 QStringLiteral("The update feed didn't answer within 0.3 seconds."));

        // The next check starts afresh and can succeed.
        FeedServer answering(httpResponse(200, "OK", feed("1.9.3")));
        // A fresh Updater and server show that a timeout leaves nothing behind that blocks a later
        // check.
        const std::unique_ptr<Updater> again = makeUpdater(answering.url(), 300ms);
        checkAndWait(*again);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(again->state(), Updater::UpToDate);
    }

    // No server exists for this test: a plain-http, non-loopback address must fail before any
    // request is sent.
    void refusesAFeedOverPlainHttp() {
        const std::unique_ptr<Updater> updater =
            makeUpdater(QUrl(QStringLiteral("http://example.org/feed.json")));
        checkAndWait(*updater);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(updater->state(), Updater::Failed);
        QVERIFY(updater->errorMessage().contains(QStringLiteral("not an https address")));
    }

    void dialogShowsTheOutcome_data() {
        QTest::addColumn<QByteArray>("response");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("detail");

        QTest::newRow("up to date")
            << httpResponse(200, "OK", feed("1.9.3")) << "Tavrick is up to date."
            << "Version 1.9.3 is the newest version available.";
        QTest::newRow("available")
            << httpResponse(200, "OK", feed("2.0.0")) << "Tavrick 2.0.0 is available"
            << "You have version 1.9.3.";
        // An empty body with status 500 yields a detail naming both the code and its reason
        // phrase.
        QTest::newRow("failed") << httpResponse(500, "Internal Server Error", {})
                                << "Couldn't check for updates"
                                << "The update feed answered with HTTP 500 Internal Server Error.";
    }
    void dialogShowsTheOutcome() {
        QFETCH(QByteArray, response);
        QFETCH(QString, headline);
        QFETCH(QString, detail);

        FeedServer server(response);
        const std::unique_ptr<Updater> updater = makeUpdater(server.url());
        QQmlEngine engine;
        // The inline window imports Tavrick.Ui, which is looked up under this resource path.
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        // The required property makes the Updater a creation-time argument, and the alias exposes
        // the dialog to C++.
        component.setData("import QtQuick\nimport QtQuick.Controls\nimport Tavrick.Ui\n"
                          "ApplicationWindow {\n"
                          "  id: window\n"
                          "  required property Updater updater\n"
                          "  property alias dialog: dialog\n"
                          "  width: 640; height: 480; visible: true\n"
                          "  UpdateDialog { id: dialog; updater: window.updater }\n"
                          "}\n",
                          QUrl(QStringLiteral("qrc:/test/Window.qml")));
        // Objects are destroyed in reverse order of declaration, so the window goes before the
        // engine and before the Updater it refers to.
        std::unique_ptr<QObject> window(component.createWithInitialProperties(
            {{QStringLiteral("updater"), QVariant::fromValue(updater.get())}}));
        QVERIFY2(window, qPrintable(component.errorString()));
        QObject* dialog = window->property("dialog").value<QObject*>();

        QSignalSpy finished(updater.get(), &Updater::checkFinished);
        // The headline switches to "Checking…" right away, before any reply from the server has
        // been handled.
        QMetaObject::invokeMethod(dialog, "check");
        QCOMPARE(dialog->findChild<QObject*>(QStringLiteral("headline"))->property("text"),
                 QVariant(QStringLiteral("Checking for updates…")));
        // The dialog may open asynchronously, so the test polls instead of reading "opened" once.
        QTRY_VERIFY(dialog->property("opened").toBool());
        QVERIFY(finished.wait(20000));

        QCOMPARE(dialog->findChild<QObject*>(QStringLiteral("headline"))->property("text"),
                 QVariant(headline));
        QCOMPARE(dialog->findChild<QObject*>(QStringLiteral("detail"))->property("text"),
                 QVariant(detail));
        const bool available = updater->state() == Updater::UpdateAvailable;
        // The release link is visible exactly when an update is available.
        QCOMPARE(dialog->findChild<QObject*>(QStringLiteral("link"))->property("visible"),
                 QVariant(available));
    }

    // What the window shows from the feed is plain text of a bounded size, whatever it sends.
    // (No raw strings: moc would take the "//" of a link in one for a comment.)
    void feedTextReachesTheWindowPlain_data() {
        // The bodies go straight to UpdateFeed::evaluate, with no network involved.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Updater::State>("state");
        QTest::addColumn<QString>("notes");

        // Each body has version 2.0, newer than 1.9.3, and a valid https link. Only the appended
        // members decide the outcome.
        const auto release = [](const QByteArray& more) {
            return "{\"version\": \"2.0\", \"url\": \"https://example.org/r\"" + more + '}';
        };
        const auto link = [](const QByteArray& url) {
            return "{\"version\": \"2.0\", \"url\": \"https://example.org/" + url + "\"}";
        };
        // The right-to-left override, zero-width space and bell are removed, \r\n becomes \n, and
        // the tab is kept. The result is "Fixes gnp.exe\nMore\ttabbed", with the space before
        // "gnp" intact.
        QTest::newRow("controls and invisible formatting dropped")
            << release(", \"notes\": \"Fixes\\u202e gnp.exe\\u200b\\r\\nMore\\u0007\\ttabbed\"")
            << Updater::UpdateAvailable << QStringLiteral("Fixes gnp.exe\nMore\ttabbed");
        // Notes longer than maximumNotesLength are cut to that length and end with an ellipsis,
        // U+2026.
        QTest::newRow("long notes cut")
            << release(", \"notes\": \"" + QByteArray(Updater::maximumNotesLength + 10, 'a') + '"')
            << Updater::UpdateAvailable
            << QString(Updater::maximumNotesLength, u'a') + QStringLiteral("\u2026");
        QTest::newRow("900,002-character version")
            << "{\"version\": \"" + QByteArray(900000, '9') + ".0\"}" << Updater::Failed
            << QString();
        // Unlike the notes, a version with format or control characters is rejected instead of
        // being cleaned.
        QTest::newRow("override in the version")
            << QByteArray("{\"version\": \"2.0\\u202e\\u0007\\n1\"}") << Updater::Failed
            << QString();
        QTest::newRow("override in the link")
            << link("\\u202efdp.exe") << Updater::Failed << QString();
        // The percent-encoded form of the same override is rejected as well, so decoding cannot
        // sneak it into the link.
        QTest::newRow("encoded override in the link")
            << link("%E2%80%AEfdp.exe") << Updater::Failed << QString();
        QTest::newRow("over-long link")
            << link(QByteArray(Updater::maximumUrlLength, 'a')) << Updater::Failed << QString();
    }
    void feedTextReachesTheWindowPlain() {
        QFETCH(QByteArray, body);
        QFETCH(Updater::State, state);
        QFETCH(QString, notes);

        // The second argument is the installed version, matching makeUpdater's 1.9.3.
        const Updater::Result result = UpdateFeed::evaluate(body, QStringLiteral("1.9.3"));
        QCOMPARE(result.state, state);
        QCOMPARE(result.releaseNotes, notes);
        // The message stays under 200 characters even for a 900,002-character version, so it never
        // echoes the input in full.
        QVERIFY2(result.errorMessage.size() < 200, qPrintable(result.errorMessage.left(200)));
        // Every string the window can display is scanned. Apart from \n and \t, no control, format
        // or surrogate code unit may appear, which also rules out characters outside the Basic
        // Multilingual Plane.
        for (const QString& shown : {result.latestVersion, result.releaseNotes, result.errorMessage,
                                     result.releaseUrl.toString()}) {
            for (const QChar c : shown) {
                QVERIFY2(c == u'\n' || c == u'\t' ||
                             (c.category() != QChar::Other_Control &&
                              c.category() != QChar::Other_Format &&
                              c.category() != QChar::Other_Surrogate),
                         qPrintable(QString::number(c.unicode(), 16)));
            }
        }
    }
};

TAVRICK_TEST_MAIN_WITH_APP(QGuiApplication, TestUpdater)
#include "tst_updater.moc"
