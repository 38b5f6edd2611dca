#pragma once

#include "GitRepoFixture.h"
#include "TodoEditor.h"
#include "Workspace.h"

#include <QObject>
#include <QVariantList>

#include <memory>
#include <vector>

// What the QML tests need from C++: repositories built on the spot and workspaces over them.
// Exposed to every test file as the context property `fixtures`.
class UiFixtures : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // A repository with `count` commits "Commit 1" … each adding its own file; returns its path.
    Q_INVOKABLE QString makeRepo(int count);
    // A repository whose commits exercise every row: hunks, a binary file, a rename.
    Q_INVOKABLE QString makeMixedRepo();
    // "Base", "First change", "Second change" (each rewriting the one line of shared.txt and
    // of notes.txt), then "Later 1" …: dropping "First change" stops on two conflicted files.
    Q_INVOKABLE QString makeConflictRepo(int laterCount);
    // The todo list git writes for `rebase -i HEAD~count` (plus `args`) in `repoPath`, copied
    // to a file of its own; git's rebase itself is called off.
    Q_INVOKABLE QString captureTodo(const QString& repoPath, int count, const QStringList& args);
    // An editor over that file as git in `repoPath` would read it; owned by the fixtures.
    Q_INVOKABLE TodoEditor* newTodoEditor(const QString& todoFile, const QString& repoPath);
    Q_INVOKABLE QString readFile(const QString& path) const;
    // Waits until every session of `workspace` has taken in the reads it started (history,
    // diff, conflicted files); false after the timeout.
    Q_INVOKABLE bool settled(Workspace* workspace, int timeoutMs = 30000);
    Q_INVOKABLE bool sessionSettled(RebaseSession* session, int timeoutMs = 30000);
    // A new workspace with nothing remembered; owned by the fixtures.
    Q_INVOKABLE Workspace* newWorkspace();
    Q_INVOKABLE QString git(const QString& repoPath, const QStringList& args);
    Q_INVOKABLE void writeFile(const QString& repoPath, const QString& relativePath,
                               const QString& content);
    // The settings store's value under `key` as text, as the settings file holds it.
    Q_INVOKABLE QString storedSetting(const QString& key) const;
    // What the copy buttons put on the clipboard.
    Q_INVOKABLE QString clipboardText() const;
    // Splits the edit row `id` into commits with these subjects, as the split sheet would.
    Q_INVOKABLE void setEditPlan(RebaseSession* session, const QString& id,
                                 const QStringList& subjects);
    // What a screen reader could not name in a window, or in the window of an item
    // (AccessibilityAudit).
    Q_INVOKABLE QStringList accessibilityGaps(QObject* windowOrItem) const;
    // Forgets every workspace and repository made so far.
    Q_INVOKABLE void reset();

private:
    GitRepoFixture& newRepo();

    std::vector<std::unique_ptr<GitRepoFixture>> m_repos;
    std::vector<std::unique_ptr<Workspace>> m_workspaces;
    std::vector<std::unique_ptr<TodoEditor>> m_todoEditors;
};
