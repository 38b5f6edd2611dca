// Renders the main window and its sheets offscreen over demo repositories, for the README
// and for reviewing the views: `tavrick-screenshots <output folder>`.
#include "DemoRepository.h"
#include "HunkParser.h"
#include "RebaseEngine.h"
#include "ViewSettings.h"
#include "Workspace.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPalette>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {
// Settings, git configuration and repositories live in a folder of our own, so taking
// screenshots never reads or changes the user's.
void isolate(const QString& root) {
    for (const char* folder : {"home", "config", "runtime", "tmp"})
        QDir().mkpath(root + QLatin1Char('/') + QLatin1String(folder));
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", (root + QStringLiteral("/home")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (root + QStringLiteral("/runtime")).toUtf8());
    qputenv("TMPDIR", (root + QStringLiteral("/tmp")).toUtf8());
    qputenv("GIT_CONFIG_NOSYSTEM", "1");
    qputenv("GIT_CONFIG_GLOBAL", "/dev/null");
    qputenv("GIT_AUTHOR_NAME", "Demo");
    qputenv("GIT_AUTHOR_EMAIL", "demo@example.com");
    qputenv("GIT_COMMITTER_NAME", "Demo");
    qputenv("GIT_COMMITTER_EMAIL", "demo@example.com");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

QPalette darkPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2e));
    p.setColor(QPalette::WindowText, QColor(0xe8, 0xe8, 0xea));
    p.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x20));
    p.setColor(QPalette::AlternateBase, QColor(0x26, 0x26, 0x29));
    p.setColor(QPalette::Text, QColor(0xe8, 0xe8, 0xea));
    p.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3e));
    p.setColor(QPalette::ButtonText, QColor(0xe8, 0xe8, 0xea));
    p.setColor(QPalette::Highlight, QColor(0x2f, 0x6f, 0xd6));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(0x3a, 0x3a, 0x3e));
    p.setColor(QPalette::ToolTipText, QColor(0xe8, 0xe8, 0xea));
    p.setColor(QPalette::PlaceholderText, QColor(0x8a, 0x8a, 0x90));
    return p;
}

QString idOf(const RebaseSession& session, const QString& subject) {
    for (const PlanItem& item : session.plan()) {
        if (item.commit.subject == subject)
            return item.commit.fullHash;
    }
    return {};
}

// Every verb on one plan: an edit row split three ways, a drop, a reword, a squash, a fixup.
void editEveryVerb(RebaseSession& session) {
    const QString cart = idOf(session, QStringLiteral("Count quantities in the cart"));
    const QList<Hunk> hunks =
        HunkParser::parse(RebaseEngine(GitRunner(session.repoPath())).diff(cart)).allHunks();
    EditPlan plan;
    const QStringList subjects{QStringLiteral("Multiply prices by quantity"),
                               QStringLiteral("Count items by quantity"), QString()};
    for (qsizetype i = 0; i < subjects.size(); ++i) {
        Bucket bucket;
        bucket.subject = subjects[i];
        if (i < hunks.size())
            bucket.hunkIDs.insert(hunks[i].id());
        plan.buckets.append(bucket);
    }
    session.setVerb(cart, Verb::Edit);
    session.setEditPlan(cart, plan);
    session.closeSplitSheet();
    session.setVerb(idOf(session, QStringLiteral("WIP readme")), Verb::Reword);
    session.saveReword(idOf(session, QStringLiteral("WIP readme")),
                       QStringLiteral("Explain how to start the shop"),
                       QStringLiteral("WIP readme"));
    session.setVerb(idOf(session, QStringLiteral("fix typo in format")), Verb::Fixup);
    session.setVerb(idOf(session, QStringLiteral("debug logging (do not merge)")), Verb::Drop);
    session.setVerb(idOf(session, QStringLiteral("Add the logo")), Verb::Squash);
    session.selectCommit(cart);
}
} // namespace

int main(int argc, char* argv[]) {
    QTemporaryDir temp;
    isolate(temp.path());
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Tavrick"));
    QGuiApplication::setApplicationName(QStringLiteral("Tavrick"));
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    const QString output = app.arguments().value(1, QStringLiteral("docs/screenshots"));
    QDir().mkpath(output);

    const QString repos = temp.path() + QStringLiteral("/work");
    const QString shop = DemoRepository::createShop(repos, QStringLiteral("shop-frontend"));
    const QString docs = DemoRepository::createDocs(repos, QStringLiteral("docs-site"));

    Workspace workspace;
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.setInitialProperties({{QStringLiteral("workspace"), QVariant::fromValue(&workspace)}});
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Tavrick/Ui/qml/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    window->resize(1280, 800);
    auto* viewSettings =
        engine.singletonInstance<ViewSettings*>(qmlTypeId("Tavrick.Ui", 1, 0, "ViewSettings"));

    int failures = 0;
    const auto shoot = [&](const QString& name) {
        QTest::qWait(400); // let hunk counts, layouts and popups settle
        const QImage image = window->grabWindow();
        const QString file = output + QLatin1Char('/') + name + QStringLiteral(".png");
        if (image.isNull() || !image.save(file))
            ++failures;
        else
            qInfo("wrote %s", qPrintable(file));
    };

    shoot(QStringLiteral("empty"));
    workspace.openRepo(shop);
    shoot(QStringLiteral("one-repo"));
    workspace.openRepo(docs);
    shoot(QStringLiteral("two-tabs"));
    workspace.setActiveSessionID(workspace.sessions().first()->id());
    editEveryVerb(*workspace.activeSession());
    viewSettings->setWordWrap(false);
    shoot(QStringLiteral("main"));
    viewSettings->setWordWrap(true);
    shoot(QStringLiteral("word-wrap"));
    viewSettings->setWordWrap(false);
    QGuiApplication::setPalette(darkPalette());
    shoot(QStringLiteral("dark"));
    return failures == 0 ? 0 : 1;
}
