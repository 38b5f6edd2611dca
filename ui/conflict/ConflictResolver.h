#pragma once

#include "AheadResolver.h"
#include "ConflictFile.h"
#include "LatestRequest.h"
#include "ResolverLines.h"
#include "ResolverRows.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class RebaseSession;

// The resolver in the conflict sheet: one conflicted file of the session's stop, read from the
// index on a worker, the user's choice per region, and the resolution handed to the stop,
// which writes it and marks the file resolved. With `ahead` set, the file is one of a
// forecast's conflict instead, and the resolution goes to it.
class ConflictResolver : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RebaseSession* session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(AheadResolver* ahead READ ahead WRITE setAhead NOTIFY aheadChanged)
    Q_PROPERTY(ResolverLines* lines READ lines CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(FileKind kind READ kind NOTIFY fileChanged)
    Q_PROPERTY(QString error READ error NOTIFY fileChanged)
    Q_PROPERTY(QString fileNote READ fileNote NOTIFY fileChanged)
    Q_PROPERTY(QString commitLabel READ commitLabel NOTIFY fileChanged)
    Q_PROPERTY(int regionCount READ regionCount NOTIFY fileChanged)
    Q_PROPERTY(int openCount READ openCount NOTIFY choicesChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY choicesChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY choicesChanged)
    Q_PROPERTY(int currentRegion READ currentRegion NOTIFY currentRegionChanged)
    Q_PROPERTY(int currentRow READ currentRow NOTIFY currentRegionChanged)
    Q_PROPERTY(QVariantList keyHelp READ keyHelp CONSTANT)

public:
    enum FileKind { NoFile, Text, WholeFile, DeletedByCommit, DeletedInBranch };
    Q_ENUM(FileKind)
    // RegionChoice::Kind, in its order.
    enum Choice { Open, Commit, Branch, CommitThenBranch, BranchThenCommit, Edited };
    Q_ENUM(Choice)

    explicit ConflictResolver(QObject* parent = nullptr);

    RebaseSession* session() const { return m_session; }
    void setSession(RebaseSession* session);
    const QString& path() const { return m_path; }
    void setPath(const QString& path);
    AheadResolver* ahead() const { return m_ahead; }
    void setAhead(AheadResolver* ahead);
    ResolverLines* lines() { return &m_lines; }
    bool loading() const { return m_loading; }
    FileKind kind() const;
    const QString& error() const { return m_file.error; }
    QString fileNote() const;
    const QString& commitLabel() const { return m_labels.commit; }
    int regionCount() const { return static_cast<int>(m_states.size()); }
    int openCount() const;
    QString progressText() const;
    bool canSave() const;
    int currentRegion() const { return m_current; }
    int currentRow() const { return m_lines.rowOfRegion(m_current); }
    static QVariantList keyHelp();

    // Region choices; each makes that region the current one.
    Q_INVOKABLE void choose(int region, int choice);
    Q_INVOKABLE void edit(int region);
    // The editor's text becomes the region's result.
    Q_INVOKABLE void finishEdit(int region, const QString& text);
    Q_INVOKABLE void next();
    Q_INVOKABLE void previous();
    Q_INVOKABLE void setCurrentRegion(int region);
    // The whole file: one side's version (a side without the file deletes it).
    Q_INVOKABLE void takeFile(int side);
    // Writes the composed file and marks it resolved; nothing while a region is open.
    Q_INVOKABLE void save();
    // A key pressed in the resolver; true when it was one of its keys.
    Q_INVOKABLE bool handleKey(int key, int modifiers);

signals:
    void sessionChanged();
    void pathChanged();
    void aheadChanged();
    void loadingChanged();
    void fileChanged();
    void choicesChanged();
    void currentRegionChanged();

private:
    struct Loaded {
        ConflictFile file;
        ResolverRows::Labels labels;
        QList<ResolverLines::Row> rows;
    };

    void reload();
    void take(const Loaded& loaded);
    void setLoading(bool loading);
    void showRegion(int region);
    const ConflictChunk* chunkOf(int region) const;

    QPointer<RebaseSession> m_session;
    QString m_path;
    QPointer<AheadResolver> m_ahead;
    ConflictFile m_file;
    ResolverRows::Labels m_labels;
    QList<ResolverRows::RegionState> m_states;
    ResolverLines m_lines;
    int m_current = -1;
    bool m_loading = false;
    LatestRequest<Loaded> m_request{this};
};
