/*
 * Normalises the typed text with RepoPathInput, then asks for the repository top level through a
 * LatestRequest and reports only the error text through checked. The checking property tells
 * whether an answer is still pending.
 */
#include "RepoPathCheck.h"

#include "RepoPathInput.h"
#include "RepositoryLocation.h"

RepoPathCheck::RepoPathCheck(QObject* parent)
    : QObject(parent) {}

void RepoPathCheck::check(const QString& typed) {
    const QString folder = RepoPathInput::folderPath(typed);
    // Empty input is answered at once. Any pending check is cancelled first, so its later answer
    // cannot override this one.
    if (folder.isEmpty()) {
        cancel();
        emit checked(folder, tr("Type or paste the path of a repository."));
        return;
    }
    setChecking(true);
    // The worker returns only the lookup's error, where an empty string means the folder opens;
    // the second lambda delivers it back.
    m_request.submit([folder] { return RepositoryLocation::topLevel(folder).error; },
                     [this, folder](const QString& problem) {
                         setChecking(false);
                         emit checked(folder, problem);
                     });
}

void RepoPathCheck::cancel() {
    m_request.drop();
    setChecking(false);
}

void RepoPathCheck::setChecking(bool checking) {
    // The notify signal fires only on a real change.
    if (m_checking == checking)
        return;
    m_checking = checking;
    emit checkingChanged();
}
