/*
 * Reads a commit's diff through a RebaseEngine on the repository's GitRunner, returning a
 * TavrickError's description as translated text instead.
 */
#include "CommitDiffText.h"

#include "RebaseEngine.h"
#include "TavrickError.h"

#include <QCoreApplication>

QString commitDiffText(const QString& repoPath, const QString& hash) {
    try {
        return RebaseEngine(GitRunner(repoPath)).diff(hash);
    } catch (const TavrickError& error) {
        return QCoreApplication::translate("RebaseSession", "Could not load diff:\n") +
               error.description();
    }
}
