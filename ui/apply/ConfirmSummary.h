#pragma once

#include "PlanItem.h"
#include "RebaseSession.h"

#include <QIdentityProxyModel>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The plan rows as the confirmation sheet previews them: the plan's own roles plus the badge
// of the rows folded into each row and the colour its subject is drawn in.
class ConfirmPreviewModel : public QIdentityProxyModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by ConfirmSummary")

public:
    enum Role { AbsorbedBadgeRole = Qt::UserRole + 100, SubjectToneRole };
    Q_ENUM(Role)
    // Reworded: a reword row with a new message (even an empty one); Dropped: a drop row.
    enum Tone { Plain, Reworded, Dropped };
    Q_ENUM(Tone)

    explicit ConfirmPreviewModel(QObject* parent = nullptr);

    void setSession(RebaseSession* session);
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    static Tone toneOf(const PlanItem& item);
    // "+2" under a row that two rows fold into; empty when none do.
    static QString absorbedBadge(int absorbedCount);

private:
    QPointer<RebaseSession> m_session;
};

// What a rewrite reaches beyond the plan's rows.
struct ConfirmReach {
    int untouchedRows = 0;   // rows at the start that stay as they are
    int flattenedMerges = 0; // merge commits above where the rewrite starts
    QStringList stayingBranches;
    bool movingAlong = false; // the staying branches are moved too, for this Apply
};

// What the confirmation sheet says about applying the session's plan, kept current while the
// sheet is open.
class ConfirmSummary : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RebaseSession* session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY textsChanged)
    // Empty when nothing changes; the sheet then says so in `nothingText`.
    Q_PROPERTY(QStringList bullets READ bullets NOTIFY textsChanged)
    Q_PROPERTY(QString nothingText READ nothingText CONSTANT)
    Q_PROPERTY(int resultingCount READ resultingCount NOTIFY textsChanged)
    Q_PROPERTY(QString afterApplyHtml READ afterApplyHtml NOTIFY textsChanged)
    Q_PROPERTY(QString backupNoticeHtml READ backupNoticeHtml CONSTANT)
    Q_PROPERTY(ConfirmPreviewModel* preview READ preview CONSTANT)
    // Branches on rewritten commits that rebase.updateRefs would not move: the sheet offers to
    // move them along.
    Q_PROPERTY(QStringList stayingBranches READ stayingBranches NOTIFY textsChanged)

public:
    struct Texts {
        QString title;
        QString subtitle;
        QStringList bullets;
        int resultingCount = 0;
        QString afterApplyHtml; // the resulting count in bold
        QStringList stayingBranches;

        bool operator==(const Texts&) const = default;
    };
    using Reach = ConfirmReach;

    explicit ConfirmSummary(QObject* parent = nullptr);

    RebaseSession* session() const { return m_session; }
    void setSession(RebaseSession* session);
    const QString& title() const { return m_texts.title; }
    const QString& subtitle() const { return m_texts.subtitle; }
    const QStringList& bullets() const { return m_texts.bullets; }
    static QString nothingText();
    int resultingCount() const { return m_texts.resultingCount; }
    const QString& afterApplyHtml() const { return m_texts.afterApplyHtml; }
    static QString backupNoticeHtml();
    ConfirmPreviewModel* preview() { return &m_preview; }

    // `branch` empty means a detached HEAD; `movingBranches` are the other branches on the
    // plan's commits that move with them (rebase.updateRefs), by commit hash.
    static Texts textsFor(const QList<PlanItem>& plan, bool reordered, const QString& branch,
                          const QMap<QString, QStringList>& movingBranches = {},
                          const Reach& reach = {});
    const QStringList& stayingBranches() const { return m_texts.stayingBranches; }

signals:
    void sessionChanged();
    void textsChanged();

private:
    void refresh();

    QPointer<RebaseSession> m_session;
    Texts m_texts;
    ConfirmPreviewModel m_preview;
};
