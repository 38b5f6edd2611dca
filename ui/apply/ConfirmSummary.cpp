#include "ConfirmSummary.h"

#include "InlineMarkup.h"
#include "RebaseSession.h"

namespace {
QString counted(qsizetype count, const QString& one, const QString& many) {
    return QString::number(count) + QStringLiteral(" commit") + (count == 1 ? one : many);
}
} // namespace

ConfirmPreviewModel::ConfirmPreviewModel(QObject* parent)
    : QIdentityProxyModel(parent) {}

void ConfirmPreviewModel::setSession(RebaseSession* session) {
    if (sourceModel())
        disconnect(sourceModel(), nullptr, this, nullptr);
    m_session = session;
    setSourceModel(session ? session->planModel() : nullptr);
    if (!session)
        return;
    // The plan tells which rows' fold counts changed; the badge is drawn from them.
    connect(sourceModel(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight,
                   const QList<int>& roles) {
                if (roles.contains(PlanListModel::AbsorbedCountRole))
                    emit dataChanged(mapFromSource(topLeft), mapFromSource(bottomRight),
                                     {AbsorbedBadgeRole});
            });
}

QVariant ConfirmPreviewModel::data(const QModelIndex& index, int role) const {
    switch (role) {
    case AbsorbedBadgeRole:
        return absorbedBadge(
            QIdentityProxyModel::data(index, PlanListModel::AbsorbedCountRole).toInt());
    case SubjectToneRole:
        if (!m_session || !checkIndex(index, CheckIndexOption::IndexIsValid))
            return {};
        return toneOf(m_session->plan()[index.row()]);
    default:
        return QIdentityProxyModel::data(index, role);
    }
}

QHash<int, QByteArray> ConfirmPreviewModel::roleNames() const {
    QHash<int, QByteArray> names = QIdentityProxyModel::roleNames();
    names.insert(AbsorbedBadgeRole, "absorbedBadge");
    names.insert(SubjectToneRole, "subjectTone");
    return names;
}

ConfirmPreviewModel::Tone ConfirmPreviewModel::toneOf(const PlanItem& item) {
    if (item.verb == Verb::Reword && item.newMessage)
        return Reworded;
    return item.verb == Verb::Drop ? Dropped : Plain;
}

QString ConfirmPreviewModel::absorbedBadge(int absorbedCount) {
    return absorbedCount >= 1 ? QLatin1Char('+') + QString::number(absorbedCount) : QString();
}

ConfirmSummary::ConfirmSummary(QObject* parent)
    : QObject(parent)
    , m_texts(textsFor({}, false, {})) {}

void ConfirmSummary::setSession(RebaseSession* session) {
    if (m_session == session)
        return;
    if (m_session) {
        disconnect(m_session, nullptr, this, nullptr);
        disconnect(m_session->planModel(), nullptr, this, nullptr);
    }
    m_session = session;
    m_preview.setSession(session);
    if (session) {
        PlanListModel* plan = session->planModel();
        connect(plan, &QAbstractItemModel::dataChanged, this, &ConfirmSummary::refresh);
        connect(plan, &QAbstractItemModel::modelReset, this, &ConfirmSummary::refresh);
        connect(plan, &QAbstractItemModel::rowsMoved, this, &ConfirmSummary::refresh);
        connect(plan, &QAbstractItemModel::layoutChanged, this, &ConfirmSummary::refresh);
        connect(session, &RebaseSession::branchChanged, this, &ConfirmSummary::refresh);
        connect(session, &RebaseSession::isReorderedChanged, this, &ConfirmSummary::refresh);
        connect(session, &RebaseSession::moveBranchesAlongChanged, this, &ConfirmSummary::refresh);
        connect(session, &RebaseSession::mergeCountChanged, this, &ConfirmSummary::refresh);
    }
    emit sessionChanged();
    refresh();
}

QString ConfirmSummary::nothingText() {
    return QStringLiteral("Nothing — every commit is set to pick, in the original order.");
}

QString ConfirmSummary::backupNoticeHtml() {
    return InlineMarkup::toHtml(
        QStringLiteral("A backup ref will be saved at `refs/tavrick-backup/<timestamp>` first. "
                       "If the rebase fails, Tavrick puts the branch back to it; if a commit "
                       "conflicts, Tavrick stops and shows the files to resolve, and you "
                       "continue, skip the commit or abort back to the backup."));
}

ConfirmSummary::Texts ConfirmSummary::textsFor(const QList<PlanItem>& plan, bool reordered,
                                               const QString& branch,
                                               const QMap<QString, QStringList>& movingBranches,
                                               const Reach& reach) {
    qsizetype drops = 0;
    qsizetype squashes = 0;
    qsizetype fixups = 0;
    qsizetype rewords = 0;
    qsizetype splits = 0;
    // Each bucket of a split becomes a commit of its own: the commits the splits add.
    qsizetype addedBySplits = 0;
    for (const PlanItem& item : plan) {
        drops += item.verb == Verb::Drop;
        squashes += item.verb == Verb::Squash;
        fixups += item.verb == Verb::Fixup;
        rewords += item.verb == Verb::Reword && item.newMessage.has_value();
        if (item.verb == Verb::Edit && item.editPlan && item.editPlan->buckets.size() > 1) {
            ++splits;
            addedBySplits += item.editPlan->buckets.size() - 1;
        }
    }

    Texts texts;
    if (reordered)
        texts.bullets.append(QStringLiteral("Commit order has been changed."));
    if (drops > 0)
        texts.bullets.append(counted(drops, QStringLiteral(" will be dropped."),
                                     QStringLiteral("s will be dropped.")));
    if (squashes > 0)
        texts.bullets.append(counted(
            squashes,
            QStringLiteral(" will be squashed into the one above it (messages combined)."),
            QStringLiteral(
                "s will be squashed into the one above each of them (messages combined).")));
    if (fixups > 0)
        texts.bullets.append(counted(
            fixups,
            QStringLiteral(
                " will be fixed up into the one above it (this commit's message discarded)."),
            QStringLiteral(
                "s will be fixed up into the one above each of them (their messages discarded).")));
    if (rewords > 0)
        texts.bullets.append(counted(rewords, QStringLiteral("'s message will be rewritten."),
                                     QStringLiteral("s' messages will be rewritten.")));
    if (splits > 0)
        texts.bullets.append(
            counted(splits, QStringLiteral(" will be split."), QStringLiteral("s will be split.")));

    QStringList moving;
    for (const PlanItem& item : plan)
        moving += movingBranches.value(item.commit.fullHash);
    if (!moving.isEmpty())
        texts.bullets.append(
            (moving.size() == 1 ? QStringLiteral("Branch ") : QStringLiteral("Branches ")) +
            moving.join(QStringLiteral(", ")) +
            QStringLiteral(" will move with the rewritten commits "
                           "(rebase.updateRefs)."));
    const QString staying = reach.stayingBranches.join(QStringLiteral(", "));
    const bool one = reach.stayingBranches.size() == 1;
    if (!staying.isEmpty() && reach.movingAlong)
        texts.bullets.append((one ? QStringLiteral("Branch ") : QStringLiteral("Branches ")) +
                             staying + QStringLiteral(" will move with the rewritten commits."));
    else if (!staying.isEmpty())
        texts.bullets.append((one ? QStringLiteral("Branch ") + staying +
                                        QStringLiteral(" stays on the old commits.")
                                  : QStringLiteral("Branches ") + staying +
                                        QStringLiteral(" stay on the old commits.")));
    texts.stayingBranches = reach.stayingBranches;
    if (reach.flattenedMerges > 0)
        texts.bullets.append(
            reach.flattenedMerges == 1
                ? QStringLiteral("1 merge commit in this range will be flattened.")
                : QStringLiteral("%1 merge commits in this range will be flattened.")
                      .arg(reach.flattenedMerges));

    texts.resultingCount =
        static_cast<int>(plan.size() - drops - squashes - fixups + addedBySplits);
    texts.title = QStringLiteral("Apply rebase to ") +
                  (branch.isEmpty() ? QStringLiteral("(detached HEAD)") : branch) +
                  QLatin1Char('?');
    const qsizetype rewritten = plan.size() - reach.untouchedRows;
    texts.subtitle =
        counted(rewritten, QStringLiteral(" will be rewritten in place"),
                QStringLiteral("s will be rewritten in place")) +
        (reach.untouchedRows == 0 ? QStringLiteral(".")
         : reach.untouchedRows == 1
             ? QStringLiteral("; row 1 stays as it is.")
             : QStringLiteral("; rows 1–%1 stay as they are.").arg(reach.untouchedRows));
    texts.afterApplyHtml =
        QStringLiteral("After Apply: <b>") + QString::number(texts.resultingCount) +
        QStringLiteral("</b> commit") +
        (texts.resultingCount == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" on ") +
        (branch.isEmpty() ? QStringLiteral("branch") : branch).toHtmlEscaped() + QLatin1Char('.');
    return texts;
}

void ConfirmSummary::refresh() {
    Texts texts = textsFor({}, false, {});
    if (m_session) {
        const PlanStart start = m_session->planStart();
        texts = textsFor(m_session->plan(), m_session->isReordered(), m_session->branch(),
                         m_session->movingBranches(),
                         {start.plan.isEmpty() ? 0 : start.firstRow,
                          start.plan.isEmpty() ? 0 : start.flattenedMerges,
                          m_session->stayingBranches(start), m_session->moveBranchesAlong()});
    }
    if (m_texts == texts)
        return;
    m_texts = texts;
    emit textsChanged();
}
