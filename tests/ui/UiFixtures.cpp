#include "UiFixtures.h"

#include "AccessibilityAudit.h"
#include "SessionWaits.h"
#include "SettingsWrites.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>

GitRepoFixture& UiFixtures::newRepo() {
    // Each fixture sits behind its own pointer, so the returned reference stays valid as the
    // vector grows, until reset().
    m_repos.push_back(std::make_unique<GitRepoFixture>());
    return *m_repos.back();
}

QString UiFixtures::makeRepo(int count) {
    GitRepoFixture& repo = newRepo();
    repo.commitSeries(count);
    return repo.path();
}

QString UiFixtures::makeMixedRepo() {
    GitRepoFixture& repo = newRepo();
    QByteArray lines;
    for (int i = 1; i <= 30; ++i)
        lines += QByteArray::number(i) + '\n';
    repo.commitFile(QStringLiteral("notes.txt"), lines, QStringLiteral("Add notes"));
    QByteArray changed = lines;
    changed.replace("5\n", "five\n").replace("25\n", "twenty-five\n");
    repo.commitFile(QStringLiteral("notes.txt"), changed, QStringLiteral("Spell out two numbers"));
    // The explicit size of 4 is needed because the first byte is zero and would otherwise end the
    // text.
    repo.commitFile(QStringLiteral("logo.bin"), QByteArray("\0\1\2\3", 4),
                    QStringLiteral("Add a logo"));
    repo.commitFile(QStringLiteral("readme.txt"), "Read me\n", QStringLiteral("Add a readme"));
    repo.commitFile(QStringLiteral("notes.txt"), changed + "31\n", QStringLiteral("One more note"));
    return repo.path();
}

QString UiFixtures::makeConflictRepo(int laterCount) {
    GitRepoFixture& repo = newRepo();
    const std::pair<QByteArray, QString> steps[] = {{"base\n", QStringLiteral("Base")},
                                                    {"first\n", QStringLiteral("First change")},
                                                    {"second\n", QStringLiteral("Second change")}};
    // Each step rewrites both files, so every commit changes the single line of shared.txt and of
    // notes.txt.
    for (const auto& [content, subject] : steps) {
        repo.write(QStringLiteral("shared.txt"), content);
        repo.write(QStringLiteral("notes.txt"), content);
        repo.commit(subject);
    }
    repo.commitSeries(laterCount, QStringLiteral("Later"));
    return repo.path();
}

QString UiFixtures::captureTodo(const QString& repoPath, int count, const QStringList& args) {
    // Counts captures within this process so that each copy gets its own file name.
    static int captured = 0;
    const QString copy = QDir::tempPath() + QStringLiteral("/todo-%1").arg(++captured);
    const GitRunner::Result result =
        GitRunner(repoPath).runImpl(QStringList{QStringLiteral("rebase"), QStringLiteral("-i")} +
                                        args + QStringList{QStringLiteral("HEAD~%1").arg(count)},
                                    {{QStringLiteral("GIT_SEQUENCE_EDITOR"),
                                      QStringLiteral("sh -c 'cp \"$1\" \"$TODO_COPY\"; exit 1' -")},
                                     {QStringLiteral("TODO_COPY"), copy}},
                                    QString());
    if (!QFileInfo::exists(copy))
        qFatal("git wrote no todo list: %s", qPrintable(result.standardError));
    return copy;
}

TodoEditor* UiFixtures::newTodoEditor(const QString& todoFile, const QString& repoPath) {
    m_todoEditors.push_back(std::make_unique<TodoEditor>());
    TodoEditor* editor = m_todoEditors.back().get();
    // Ownership stays with m_todoEditors; without this, QML's garbage collector could delete an
    // editor it received without a parent.
    QQmlEngine::setObjectOwnership(editor, QQmlEngine::CppOwnership);
    editor->load(todoFile, repoPath);
    return editor;
}

QString UiFixtures::readFile(const QString& path) const {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

Workspace* UiFixtures::newWorkspace() {
    SettingsWrites::wait();
    // Removing the stored workspace key lets the new workspace start with nothing remembered.
    QSettings().remove(QLatin1String(Workspace::storageKey));
    m_workspaces.push_back(std::make_unique<Workspace>());
    // Returned to QML without a parent, it would be the garbage collector's to delete.
    QQmlEngine::setObjectOwnership(m_workspaces.back().get(), QQmlEngine::CppOwnership);
    return m_workspaces.back().get();
}

bool UiFixtures::settled(Workspace* workspace, int timeoutMs) {
    // Waits for the tabs first, so the sessions checked include every folder that was opened.
    // ::settled is the SessionWaits.h helper, which this member's own name hides.
    return opened(*workspace, timeoutMs) &&
           std::all_of(workspace->sessions().cbegin(), workspace->sessions().cend(),
                       [timeoutMs](const RebaseSession* session) {
                           return ::settled(*session, timeoutMs);
                       });
}

bool UiFixtures::sessionSettled(RebaseSession* session, int timeoutMs) {
    return ::settled(*session, timeoutMs);
}

QString UiFixtures::git(const QString& repoPath, const QStringList& args) {
    // Unlike GitRepoFixture::git, a failure here is not fatal: the caller gets whatever output
    // there was.
    return GitRunner(repoPath).runImpl(args).standardOutput;
}

void UiFixtures::writeFile(const QString& repoPath, const QString& relativePath,
                           const QString& content) {
    // Only repositories made by these fixtures are written to, matched on their exact path; any
    // other path does nothing.
    for (const auto& repo : m_repos) {
        if (repo->path() == repoPath)
            repo->write(relativePath, content.toUtf8());
    }
}

QString UiFixtures::storedSetting(const QString& key) const {
    return QSettings().value(key).toString();
}

void UiFixtures::setEditPlan(RebaseSession* session, const QString& id,
                             const QStringList& subjects) {
    // Each subject becomes a bucket with a freshly created id and nothing else filled in.
    EditPlan plan;
    for (const QString& subject : subjects)
        plan.buckets.append(Bucket{QUuid::createUuid(), subject, {}});
    session->setEditPlan(id, plan);
}

QString UiFixtures::clipboardText() const {
    return QGuiApplication::clipboard()->text();
}

void UiFixtures::reset() {
    // Editors and workspaces are destroyed before the repositories they were made over.
    m_todoEditors.clear();
    m_workspaces.clear();
    m_repos.clear();
}

QStringList UiFixtures::accessibilityGaps(QObject* windowOrItem) const {
    // An item stands for its window. Anything else is cast to a window, and when that cast yields
    // null, gaps() returns an empty list.
    if (auto* item = qobject_cast<QQuickItem*>(windowOrItem))
        return AccessibilityAudit::gaps(item->window());
    return AccessibilityAudit::gaps(qobject_cast<QQuickWindow*>(windowOrItem));
}
