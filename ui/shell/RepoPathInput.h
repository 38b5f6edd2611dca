#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// A repository path as a person types or pastes it into the Open sheet.
class RepoPathInput : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit RepoPathInput(QObject* parent = nullptr);

    // The absolute folder meant: spaces and quotes around it dropped, "~" for the home folder,
    // a file:// URL as its path, a relative path from the home folder. Empty for empty input.
    Q_INVOKABLE static QString folderPath(const QString& typed);
    // A folder path as the workspace takes it: any character may appear in a path.
    Q_INVOKABLE static QUrl fileUrl(const QString& path);
};
