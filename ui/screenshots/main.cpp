// Renders the main window and its sheets offscreen over demo repositories, for the README
// and for reviewing the views: `tavrick-screenshots <output folder>`. Every view is shot in
// Light (NAME.png) and in Dark (NAME-dark.png).
#include "AheadResolver.h"
#include "Appearance.h"
#include "ConflictResolver.h"
#include "DemoRepository.h"
#include "GitRunner.h"
#include "HunkParser.h"
#include "PlanPreviewer.h"
#include "Preferences.h"
#include "RebaseEngine.h"
#include "RewordSheetModel.h"
#include "SplitSheetModel.h"
#include "TodoEditor.h"
#include "ViewSettings.h"
#include "Workspace.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>

namespace {
// Settings, git configuration and repositories live in a folder of our own, so taking
// screenshots never reads or changes the user's.
void isolate(const QString& root) {
    // Four folders, each named by one environment variable set below.
    for (const char* folder : {"home", "config", "runtime", "tmp"})
        QDir().mkpath(root + QLatin1Char('/') + QLatin1String(folder));
    // The runtime folder is limited to its owner, as the XDG base directory rules expect of
    // XDG_RUNTIME_DIR.
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Called before QGuiApplication exists, so Qt and every git process started later see these
    // values.
    qputenv("HOME", (root + QStringLiteral("/home")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (root + QStringLiteral("/runtime")).toUtf8());
    qputenv("TMPDIR", (root + QStringLiteral("/tmp")).toUtf8());
    // Git reads neither the system nor the global configuration; the Demo identity lets git make
    // commits where no names are passed explicitly.
    qputenv("GIT_CONFIG_NOSYSTEM", "1");
    qputenv("GIT_CONFIG_GLOBAL", "/dev/null");
    qputenv("GIT_AUTHOR_NAME", "Demo");
    qputenv("GIT_AUTHOR_EMAIL", "demo@example.com");
    qputenv("GIT_COMMITTER_NAME", "Demo");
    qputenv("GIT_COMMITTER_EMAIL", "demo@example.com");
    // Offscreen rendering needs no display; a platform the caller already chose is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Finds a plan row by exact subject and returns its full hash, which later calls use as the row's
// id; the first match wins, and an empty QString comes back when none matches.
QString idOf(const RebaseSession& session, const QString& subject) {
    for (const PlanItem& item : session.plan()) {
        if (item.commit.subject == subject)
            return item.commit.fullHash;
    }
    return {};
}

// Every verb on one plan: an edit row split three ways, a drop, a reword, a squash, a fixup.
void editEveryVerb(RebaseSession& session) {
    // The cart commit's diff parsed into hunks in file order.
    const QString cart = idOf(session, QStringLiteral("Count quantities in the cart"));
    const QList<Hunk> hunks =
        HunkParser::parse(RebaseEngine(GitRunner(session.repoPath())).diff(cart)).allHunks();
    EditPlan plan;
    // Three buckets, the last with an empty subject.
    const QStringList subjects{QStringLiteral("Multiply prices by quantity"),
                               QStringLiteral("Count items by quantity"), QString()};
    // Bucket i gets hunk i only when that hunk exists, so fewer hunks leave later buckets empty
    // instead of reading past the list.
    for (qsizetype i = 0; i < subjects.size(); ++i) {
        Bucket bucket;
        bucket.subject = subjects[i];
        if (i < hunks.size())
            bucket.hunkIDs.insert(hunks[i].id());
        plan.buckets.append(bucket);
    }
    // The verb comes first, then its plan, then the split sheet is closed so no sheet covers the
    // shots that follow.
    session.setVerb(cart, Verb::Edit);
    session.setEditPlan(cart, plan);
    session.closeSplitSheet();
    // The row gets the new message saved against its original subject.
    session.setVerb(idOf(session, QStringLiteral("WIP readme")), Verb::Reword);
    session.saveReword(idOf(session, QStringLiteral("WIP readme")),
                       QStringLiteral("Explain how to start the shop"),
                       QStringLiteral("WIP readme"));
    // Three more verbs, each row found by its subject in the shop history.
    session.setVerb(idOf(session, QStringLiteral("fix typo in format")), Verb::Fixup);
    session.setVerb(idOf(session, QStringLiteral("debug logging (do not merge)")), Verb::Drop);
    session.setVerb(idOf(session, QStringLiteral("Add the logo")), Verb::Squash);
    // Leaves the split commit selected for the shot.
    session.selectCommit(cart);
}
} // namespace

int main(int argc, char* argv[]) {
    // Removed with its contents when main returns, taking the demo repositories and settings with
    // it.
    QTemporaryDir temp;
    isolate(temp.path());
    QGuiApplication app(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Tavrick"));
    QGuiApplication::setApplicationName(QStringLiteral("Tavrick"));
    // Fusion keeps the controls' look the same on every platform.
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    // Starts in Light; shootWindow switches to Dark and back for each view.
    Preferences::shared().setAppearance(Preferences::LightAppearance);
    Appearance::follow(Preferences::shared());
    // Output folder from the first argument, docs/screenshots when none is given.
    const QString output = app.arguments().value(1, QStringLiteral("docs/screenshots"));
    QDir().mkpath(output);

    // Both demo repositories go under work inside the temporary folder.
    const QString repos = temp.path() + QStringLiteral("/work");
    const QString shop = DemoRepository::createShop(repos, QStringLiteral("shop-frontend"));
    const QString docs = DemoRepository::createDocs(repos, QStringLiteral("docs-site"));

    Workspace workspace;
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The root QML object receives the workspace before it is created.
    engine.setInitialProperties({{QStringLiteral("workspace"), QVariant::fromValue(&workspace)}});
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Tavrick/Ui/shell/Main.qml")));
    // Exit code 1 when the main QML fails to load, since nothing can be shot.
    if (engine.rootObjects().isEmpty())
        return 1;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    // Every main-window shot is 1280 by 800.
    window->resize(1280, 800);
    auto* viewSettings =
        engine.singletonInstance<ViewSettings*>(qmlTypeId("Tavrick.Ui", 1, 0, "ViewSettings"));

    // Counts timeouts and failed saves; shooting carries on, and any non-zero count makes the exit
    // code 1.
    int failures = 0;
    // Tabs open and sessions read git on workers: wait until each has what it asked for.
    const auto settle = [&] {
        // Polls up to ten seconds for no tab opening, no session loading its plan or diff and no
        // stop refreshing conflicts; a timeout counts as a failure but the shot is still taken.
        const bool idle = QTest::qWaitFor(
            [&] {
                return !workspace.opening() &&
                       std::none_of(workspace.sessions().cbegin(), workspace.sessions().cend(),
                                    [](const RebaseSession* session) {
                                        return session->isLoading() || session->isLoadingDiff() ||
                                               session->stop()->isRefreshingConflicts();
                                    });
            },
            10000);
        if (!idle)
            ++failures;
    };
    const auto grab = [&](QQuickWindow* shown, const QString& file) {
        settle();
        QTest::qWait(900); // let hunk counts, layouts, transitions and popups settle
        const QImage image = shown->grabWindow();
        // A null grab or failed write counts as a failure; success logs the path.
        if (image.isNull() || !image.save(file))
            ++failures;
        else
            qInfo("wrote %s", qPrintable(file));
    };
    const auto shootWindow = [&](QQuickWindow* shown, const QString& name) {
        const QString base = output + QLatin1Char('/') + name;
        // Light, then Dark, then back to Light, so each following step starts in Light.
        grab(shown, base + QStringLiteral(".png"));
        Preferences::shared().setAppearance(Preferences::DarkAppearance);
        grab(shown, base + QStringLiteral("-dark.png"));
        Preferences::shared().setAppearance(Preferences::LightAppearance);
    };
    const auto shoot = [&](const QString& name) { shootWindow(window, name); };

    // First shot, before any repository is open.
    shoot(QStringLiteral("empty"));
    // Open Repo… with a typed path that is no repository.
    workspace.openPicker();
    // Objects are found by objectName anywhere under the window.
    QObject* openSheet = window->findChild<QObject*>(QStringLiteral("openRepoSheet"));
    QObject* pathField = window->findChild<QObject*>(QStringLiteral("repoPathField"));
    // Gives the sheet time to appear before its field is set.
    QTest::qWait(300);
    // The work folder contains both repositories but is none itself, so tryOpen shows its refusal.
    pathField->setProperty("text", repos);
    QMetaObject::invokeMethod(openSheet, "tryOpen");
    shoot(QStringLiteral("open-repo"));
    QMetaObject::invokeMethod(openSheet, "close");
    workspace.openRepo(shop);
    shoot(QStringLiteral("one-repo"));
    workspace.openRepo(docs);
    shoot(QStringLiteral("two-tabs"));
    // Makes the shop, opened first, the active tab again.
    workspace.setActiveSessionID(workspace.sessions().first()->id());
    // The plan must be read before editEveryVerb looks rows up by subject.
    settle();
    editEveryVerb(*workspace.activeSession());
    // Wrap off for the main shot, on for its own shot, then off for the rest.
    viewSettings->setWordWrap(false);
    shoot(QStringLiteral("main"));
    viewSettings->setWordWrap(true);
    shoot(QStringLiteral("word-wrap"));
    viewSettings->setWordWrap(false);

    // The commit list's filter, then its keys.
    QObject* filterField = window->findChild<QObject*>(QStringLiteral("filterField"));
    // The filter text narrows the commit list for one shot; clearing it restores the full list.
    filterField->setProperty("text", QStringLiteral("cart"));
    shoot(QStringLiteral("filter"));
    filterField->setProperty("text", QString());
    QObject* keys = window->findChild<QObject*>(QStringLiteral("keysOverlay"));
    QMetaObject::invokeMethod(keys, "open");
    shoot(QStringLiteral("keys"));
    QMetaObject::invokeMethod(keys, "close");

    // The sheets, over the shop's plain plan.
    RebaseSession& session = *workspace.activeSession();
    // Undoes editEveryVerb, so the sheets appear over the unchanged plan.
    session.resetPlan();
    settle();
    QObject* content = window->findChild<QObject*>(QStringLiteral("contentView"));

    const QString logo = idOf(session, QStringLiteral("Add the logo"));
    // Setting Edit brings up the split sheet; its model is found by type and the shot waits until
    // it stops loading.
    session.setVerb(logo, Verb::Edit);
    auto* split = window->findChild<SplitSheetModel*>();
    if (!QTest::qWaitFor([&] { return !split->loading(); }, 10000))
        ++failures;
    // Two assignments and a first subject give the sheet content to show.
    split->assign(0, 0);
    split->assign(1, 1);
    split->setSubject(0, QStringLiteral("Show the logo in the readme"));
    shoot(QStringLiteral("split-sheet"));
    // Cancelling and going back to Pick leaves the row as it was.
    split->cancel();
    session.setVerb(logo, Verb::Pick);

    const QString wip = idOf(session, QStringLiteral("WIP readme"));
    // Reword brings up the reword sheet; the first shot waits for the message read from git.
    session.setVerb(wip, Verb::Reword);
    auto* reword = window->findChild<RewordSheetModel*>();
    if (!QTest::qWaitFor([&] { return reword->loaded(); }, 10000))
        ++failures;
    // Three shots cover the three statuses in turn: untouched text, a new message, then empty
    // text.
    shoot(QStringLiteral("reword-unchanged"));
    reword->setText(QStringLiteral("Explain how to start the shop\n\nRun npm start from the "
                                   "project folder; the shop opens on port 8080."));
    shoot(QStringLiteral("reword-changed"));
    reword->setText(QString());
    shoot(QStringLiteral("reword-empty"));
    // Closes through the session, dropping the edited text.
    session.cancelReword();

    // Every verb again plus one move: row 8 goes to position 6.
    editEveryVerb(session);
    session.movePlanItems({8}, 6);
    // The confirm sheet follows a property on the content view; it is closed and the property
    // cleared before going on.
    content->setProperty("showConfirm", true);
    shoot(QStringLiteral("confirm"));
    QObject* confirm = window->findChild<QObject*>(QStringLiteral("confirmSheet"));
    QMetaObject::invokeMethod(confirm, "close");
    content->setProperty("showConfirm", false);

    // The spy is connected before apply, so a quick finish is not missed; the wait gives up after
    // thirty seconds.
    const auto applyAndWait = [&](RebaseSession& target) {
        QSignalSpy finished(&target, &RebaseSession::operationFinished);
        target.apply();
        finished.wait(30000);
    };
    // Each result is shot twice, as the summary and with the full log, then the sheet is closed
    // and the property cleared.
    const auto showResult = [&](const QString& name) {
        content->setProperty("showOutcome", true);
        shoot(name);
        QObject* result = window->findChild<QObject*>(QStringLiteral("resultSheet"));
        result->setProperty("showFullLog", true);
        shoot(name + QStringLiteral("-log"));
        QMetaObject::invokeMethod(result, "close");
        content->setProperty("showOutcome", false);
    };
    applyAndWait(session);
    // The undo becoming available marks the rewrite as done before the result is shot.
    if (!QTest::qWaitFor([&] { return session.canUndoRewrite(); }, 10000))
        ++failures;
    showResult(QStringLiteral("result-success"));

    QObject* journal = window->findChild<QObject*>(QStringLiteral("journalSheet"));
    // The journal shot waits until its model stops reading.
    QMetaObject::invokeMethod(journal, "open");
    if (!QTest::qWaitFor([&] { return !session.journalModel()->isBusy(); }, 10000))
        ++failures;
    shoot(QStringLiteral("journal"));
    QMetaObject::invokeMethod(journal, "close");

    // git refuses: a hook of the repository's own says no.
    workspace.setActiveSessionID(workspace.sessions()[1]->id());
    RebaseSession& docsSession = *workspace.activeSession();
    // A pre-rebase hook that prints to stderr and exits 1 makes git refuse; it only runs with the
    // owner's execute bit set.
    QFile hook(docs + QStringLiteral("/.git/hooks/pre-rebase"));
    hook.open(QIODevice::WriteOnly);
    hook.write("#!/bin/sh\necho 'Rebasing is paused during the release freeze.' >&2\nexit 1\n");
    hook.close();
    hook.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A move gives apply something to do.
    docsSession.movePlanItems({0}, 2);
    applyAndWait(docsSession);
    showResult(QStringLiteral("result-failed"));

    // Someone commits after the plan was read: the apply refuses before touching anything.
    hook.remove();
    const QString ada = QStringLiteral("Ada Lovelace");
    const QString adaMail = QStringLiteral("ada@example.com");
    GitRunner(docs).runImpl({QStringLiteral("commit"), QStringLiteral("-q"),
                             QStringLiteral("--allow-empty"), QStringLiteral("-m"),
                             QStringLiteral("Mention the changelog")},
                            {{QStringLiteral("GIT_AUTHOR_NAME"), ada},
                             {QStringLiteral("GIT_AUTHOR_EMAIL"), adaMail},
                             {QStringLiteral("GIT_COMMITTER_NAME"), ada},
                             {QStringLiteral("GIT_COMMITTER_EMAIL"), adaMail}});
    applyAndWait(docsSession);
    showResult(QStringLiteral("result-moved"));

    // A third tab; the code takes the active session after settle to be this one.
    const QString conflicted = DemoRepository::createConflicted(repos, QStringLiteral("shipping"));
    workspace.openRepo(conflicted);
    settle();
    RebaseSession& stopped = *workspace.activeSession();
    // Dropping the second commit makes the third replay over content it was not made on.
    stopped.setVerb(idOf(stopped, QStringLiteral("Raise the free shipping limit")), Verb::Drop);
    // Before Apply, the forecast already knows: the mark, the header, and the hunks.
    PlanPreviewer* forecast = stopped.preview();
    // A timeout, no forecast or no problem row counts as a failure; otherwise the problem row is
    // selected for the shot.
    if (!QTest::qWaitFor([&] { return !forecast->checking(); }, 10000) || !forecast->forecast() ||
        forecast->forecast()->problemRow < 0)
        ++failures;
    else
        stopped.selectCommit(stopped.plan()[forecast->forecast()->problemRow].id());
    forecast->showConflict();
    shoot(QStringLiteral("forecast-conflict"));
    // The same conflict resolved ahead: the sheet on the forecast's conflict, then the row
    // marked and the forecast going on past it. Forgotten again for the stop that follows.
    if (forecast->forecast() && forecast->forecast()->problemRow >= 0) {
        const QString rowId = stopped.plan()[forecast->forecast()->problemRow].id();
        // The ahead sheet holds both resolvers; missing either counts as a failure and skips this
        // part.
        stopped.openResolveAhead(rowId);
        QObject* sheet = window->findChild<QObject*>(QStringLiteral("aheadSheet"));
        auto* ahead = sheet ? sheet->findChild<AheadResolver*>() : nullptr;
        auto* resolver = sheet ? sheet->findChild<ConflictResolver*>() : nullptr;
        if (!ahead || !resolver) {
            ++failures;
        } else {
            // One file's side taken, then the price file shown and awaited until it has two
            // regions, and region 0 given the commit's side for the shot.
            ahead->takeSide(QStringLiteral("config/shipping.json"), true);
            sheet->setProperty("selectedPath", QStringLiteral("src/price.js"));
            if (!QTest::qWaitFor([&] { return resolver->regionCount() == 2; }, 10000))
                ++failures;
            resolver->choose(0, ConflictResolver::Commit);
            shoot(QStringLiteral("resolve-ahead"));
            // Every path gets a side before save, so the forecast can recheck past the row.
            for (const QString& path : ahead->paths())
                ahead->takeSide(path, true);
            ahead->save();
            if (!QTest::qWaitFor([&] { return !forecast->checking(); }, 10000))
                ++failures;
            shoot(QStringLiteral("resolve-ahead-row"));
            // Forgetting the resolution lets the real apply stop on this conflict; the wait lets
            // the forecast finish rechecking first.
            stopped.forgetResolution(rowId);
            if (!QTest::qWaitFor([&] { return !forecast->checking(); }, 10000))
                ++failures;
        }
    }
    // Apply with the drop now stops on the conflict.
    applyAndWait(stopped);
    shoot(QStringLiteral("conflict"));
    // The resolver on the file with two regions: one decided, the other being edited.
    if (QObject* sheet = window->findChild<QObject*>(QStringLiteral("conflictSheet"))) {
        sheet->setProperty("selectedPath", QStringLiteral("src/price.js"));
        auto* resolver = window->findChild<ConflictResolver*>();
        if (!resolver || !QTest::qWaitFor([&] { return resolver->regionCount() == 2; }, 10000)) {
            ++failures;
        } else {
            shoot(QStringLiteral("conflict-resolver"));
            // Region 0 decided and region 1 opened for editing for the choices shot, then region 1
            // decided too.
            resolver->choose(0, ConflictResolver::Commit);
            resolver->edit(1);
            shoot(QStringLiteral("conflict-resolver-choices"));
            resolver->choose(1, ConflictResolver::BranchThenCommit);
        }
        // Switches back to the JSON file before the diff shot.
        sheet->setProperty("selectedPath", QStringLiteral("config/shipping.json"));
    }
    if (QObject* sheet = window->findChild<QObject*>(QStringLiteral("conflictSheet"))) {
        // Loads the stopped commit's diff before the sheet shows it.
        stopped.stop()->loadStoppedDiff();
        sheet->setProperty("showDiff", true);
        shoot(QStringLiteral("conflict-diff"));
        sheet->setProperty("showDiff", false);
    }
    // Writes final contents for the two edited files straight into the work tree.
    for (const QString& file :
         {QStringLiteral("config/shipping.json"), QStringLiteral("src/price.js")}) {
        QFile resolved(conflicted + QLatin1Char('/') + file);
        resolved.open(QIODevice::WriteOnly);
        resolved.write(file.endsWith(QLatin1String(".json")) ? "{ \"free_above\": 75 }\n"
                                                             : "export const vat = 0.21;\n");
    }
    stopped.stop()->markAllResolved(); // the deletion conflict still waits for Keep or Delete
    shoot(QStringLiteral("conflict-deletion"));
    // The deleted file is resolved by deleting it, the last open conflict.
    stopped.stop()->markResolved(QStringLiteral("src/legacy.js"), QStringLiteral("delete"));
    shoot(QStringLiteral("conflict-resolved"));

    // The preferences window is a QQuickWindow of its own, so it is shown and shot separately.
    auto* preferences = window->findChild<QQuickWindow*>(QStringLiteral("preferencesWindow"));
    preferences->show();
    shootWindow(preferences, QStringLiteral("preferences-general"));
    preferences->close();

    // git's sequence editor over the shop's todo list, with a few rows changed.
    const QString todo = temp.path() + QStringLiteral("/git-rebase-todo");
    GitRunner(shop).runImpl({QStringLiteral("rebase"), QStringLiteral("-i"),
                             QStringLiteral("--exec"), QStringLiteral("make check"),
                             QStringLiteral("HEAD~6")},
                            {{QStringLiteral("GIT_SEQUENCE_EDITOR"),
                              QStringLiteral("sh -c 'cp \"$1\" \"$TODO_COPY\"; exit 1' -")},
                             {QStringLiteral("TODO_COPY"), todo}},
                            QString());
    TodoEditor editor;
    // A load failure counts but the window is still shot.
    if (!editor.load(todo, shop))
        ++failures;
    // Row 3 moves to 1 first, so the verbs on rows 2 and 3 refer to rows after the move.
    editor.moveRow(3, 1);
    editor.setVerb(2, QStringLiteral("fixup"));
    editor.setVerb(3, QStringLiteral("drop"));
    // A second engine with the editor as its initial property.
    QQmlApplicationEngine editorEngine;
    editorEngine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    editorEngine.setInitialProperties({{QStringLiteral("editor"), QVariant::fromValue(&editor)}});
    editorEngine.load(
        QUrl(QStringLiteral("qrc:/qt/qml/Tavrick/Ui/todoeditor/TodoEditorWindow.qml")));
    if (editorEngine.rootObjects().isEmpty())
        return 1;
    auto* editorWindow = qobject_cast<QQuickWindow*>(editorEngine.rootObjects().first());
    shootWindow(editorWindow, QStringLiteral("sequence-editor"));
    // Exit code 0 only when no failure was counted.
    return failures == 0 ? 0 : 1;
}
