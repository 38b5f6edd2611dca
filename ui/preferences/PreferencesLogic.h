#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// What the preferences window shows that is more than a binding: the depth menu's titles and
// the notes with inline code.
class PreferencesLogic : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // One title for each of Preferences::depthChoices, in its order.
    Q_PROPERTY(QStringList depthChoiceTitles READ depthChoiceTitles CONSTANT)
    // The title of the stored depth, which may be none of the choices. QML never sees the number:
    // the "All" depth does not fit in a JavaScript number.
    Q_PROPERTY(QString defaultDepthTitle READ defaultDepthTitle NOTIFY defaultDepthTitleChanged)

public:
    explicit PreferencesLogic(QObject* parent = nullptr);

    static QString depthTitle(qint64 depth);
    static QStringList depthChoiceTitles();
    static QString defaultDepthTitle();
    // "Forever" for 0, else "30 days"; and back, from what the user typed ("45", "45 days").
    Q_INVOKABLE static QString keepBackupsTitle(int days);
    Q_INVOKABLE static int keepBackupsDays(const QString& text);
    // Rich text for a note whose `backquoted` words are code (see InlineMarkup); a line never
    // breaks inside code.
    Q_INVOKABLE static QString noteHtml(const QString& text);
    // The path of a file the file dialog chose; empty for anything but a local file.
    Q_INVOKABLE static QString localPath(const QUrl& url);

signals:
    void defaultDepthTitleChanged();
};
