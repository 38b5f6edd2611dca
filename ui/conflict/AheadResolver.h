#pragma once

#include "AheadConflict.h"
#include "AheadResolution.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class RebaseSession;

// Resolving a row's forecast conflict before Apply: the conflict copied from the forecast when
// the sheet opens, a decision per file made in the resolver (ConflictResolver with `ahead`
// set), and, once every file has one, the resolution stored with the row.
class AheadResolver : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RebaseSession* session READ session WRITE setSession NOTIFY changed)
    Q_PROPERTY(QString commitId READ commitId WRITE setCommitId NOTIFY changed)
    Q_PROPERTY(QStringList paths READ paths NOTIFY changed)
    Q_PROPERTY(QStringList decidedPaths READ decidedPaths NOTIFY decisionsChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY decisionsChanged)
    Q_PROPERTY(QString commitText READ commitText NOTIFY changed)
    Q_PROPERTY(int rowNumber READ rowNumber NOTIFY changed)
    Q_PROPERTY(QString progressText READ progressText NOTIFY decisionsChanged)

public:
    explicit AheadResolver(QObject* parent = nullptr);

    RebaseSession* session() const { return m_session; }
    void setSession(RebaseSession* session);
    const QString& commitId() const { return m_commitId; }
    void setCommitId(const QString& id);
    QStringList paths() const;
    QStringList decidedPaths() const { return m_decisions.keys(); }
    bool canSave() const;
    const QString& commitText() const { return m_commitText; }
    int rowNumber() const { return m_row + 1; }
    QString progressText() const;
    const AheadConflict& conflict() const { return m_conflict; }
    // The stages of `path` in the conflict; none when it is not one of its paths.
    const ConflictStages* stagesOf(const QString& path) const;

    // One file's result, from the resolver.
    void decide(const PathResolution& decision);
    // The whole file as one side has it (a side without the file deletes it).
    Q_INVOKABLE void takeSide(const QString& path, bool commitSide);
    Q_INVOKABLE QString displayPath(const QString& path) const;
    Q_INVOKABLE bool isDecided(const QString& path) const { return m_decisions.contains(path); }
    // The first file still without a decision after `path`, or before it; "" when none.
    Q_INVOKABLE QString nextOpen(const QString& path) const;
    // Stores the resolution with the row and closes the sheet.
    Q_INVOKABLE void save();
    Q_INVOKABLE void cancel();

signals:
    void changed();
    void decisionsChanged();
    void decided(const QString& path);

private:
    void reload();

    QPointer<RebaseSession> m_session;
    QString m_commitId;
    QString m_commitText;
    int m_row = -1;
    AheadConflict m_conflict;
    QMap<QString, PathResolution> m_decisions;
};
