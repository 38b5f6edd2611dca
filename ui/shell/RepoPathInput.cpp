/*
 * Turns typed or pasted text into an absolute, cleaned folder path and turns paths into file URLs.
 */
#include "RepoPathInput.h"

#include <QDir>

RepoPathInput::RepoPathInput(QObject* parent)
    : QObject(parent) {}

QString RepoPathInput::folderPath(const QString& typed) {
    QString text = typed.trimmed();
    // Double quotes are stripped before single ones, one pair each, so "'/a'" wrapped in double
    // quotes becomes /a.
    for (const QChar quote : {QLatin1Char('"'), QLatin1Char('\'')}) {
        if (text.size() >= 2 && text.startsWith(quote) && text.endsWith(quote))
            text = text.mid(1, text.size() - 2);
    }
    if (text.isEmpty())
        return {};
    if (text.startsWith(QLatin1String("file:")))
        text = QUrl(text).toLocalFile();
    if (text == QLatin1String("~") || text.startsWith(QLatin1String("~/")))
        text = QDir::homePath() + text.mid(1);
    // A relative path resolves from the home folder, not from the working directory: "src/x"
    // becomes the home path followed by /src/x.
    return QDir::cleanPath(QDir::home().absoluteFilePath(text));
}

QUrl RepoPathInput::fileUrl(const QString& path) {
    return QUrl::fromLocalFile(path);
}
