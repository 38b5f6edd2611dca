/*
 * Builds what the rebase confirmation shows. ConfirmPreviewModel passes the session's plan model
 * through unchanged and adds two roles: a "+N" badge drawn from each row's fold count, and a tone
 * for the subject. ConfirmSummary listens to the plan model and to several session signals, and on
 * each of them recomputes every text at once through textsFor. It emits textsChanged only when the
 * result differs. Setting its session also sets the preview's, so both always follow the same
 * session.
 */
#include "ConfirmSummary.h"

#include "Counted.h"
#include "InlineMarkup.h"
#include "RebaseSession.h"

ConfirmPreviewModel::ConfirmPreviewModel(QObject* parent)
    : QIdentityProxyModel(parent) {}

void ConfirmPreviewModel::setSession(RebaseSession* session) {
    // The old source's connections to this proxy are dropped before the swap, so the badge lambda
    // of a previous plan model stops forwarding into this proxy.
    if (sourceModel())
        disconnect(sourceModel(), nullptr, this, nullptr);
    m_session = session;
    // With no session the proxy has no source and shows no rows.
    setSourceModel(session ? session->planModel() : nullptr);
    if (!session)
        return;
    // The plan tells which rows' fold counts changed; the badge is drawn from them.
    connect(sourceModel(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight,
                   const QList<int>& roles) {
                // Only fold-count changes are echoed, as badge changes. Other roles already reach
                // views through the identity proxy's own forwarding. Rows map one to one, so the
                // same range is reported.
                if (roles.contains(PlanListModel::AbsorbedCountRole))
                    emit dataChanged(mapFromSource(topLeft), mapFromSource(bottomRight),
                                     {AbsorbedBadgeRole});
            });
}

QVariant ConfirmPreviewModel::data(const QModelIndex& index, int role) const {
    switch (role) {
    // Derived from the source's fold count on each read, for example 3 gives "+3" and 0 gives no
    // badge.
    case AbsorbedBadgeRole:
        return absorbedBadge(
            QIdentityProxyModel::data(index, PlanListModel::AbsorbedCountRole).toInt());
    case SubjectToneRole:
        // The tone is read from the session's plan by row number, which works because the identity
        // proxy keeps plan rows in order. With no session or an invalid index the result is an
        // empty variant.
        if (!m_session || !checkIndex(index, CheckIndexOption::IndexIsValid))
            return {};
        return toneOf(m_session->plan()[index.row()]);
    default:
        return QIdentityProxyModel::data(index, role);
    }
}

// Extends the source's names so QML can reach the badge and the tone beside the plan's own roles.
QHash<int, QByteArray> ConfirmPreviewModel::roleNames() const {
    QHash<int, QByteArray> names = QIdentityProxyModel::roleNames();
    names.insert(AbsorbedBadgeRole, "absorbedBadge");
    names.insert(SubjectToneRole, "subjectTone");
    return names;
}

ConfirmPreviewModel::Tone ConfirmPreviewModel::toneOf(const PlanItem& item) {
    // A reword counts as reworded only when it carries a new message. Without one it is drawn
    // plain, like a pick.
    if (item.verb == Verb::Reword && item.newMessage)
        return Reworded;
    return item.verb == Verb::Drop ? Dropped : Plain;
}

QString ConfirmPreviewModel::absorbedBadge(int absorbedCount) {
    // Zero or a negative count yields an empty string, so no badge is drawn.
    return absorbedCount >= 1 ? QLatin1Char('+') + QString::number(absorbedCount) : QString();
}

ConfirmSummary::ConfirmSummary(QObject* parent)
    : QObject(parent)
    , m_texts(textsFor({}, false, {})) {}

void ConfirmSummary::setSession(RebaseSession* session) {
    // The same session again leaves the connections in place and emits nothing.
    if (m_session == session)
        return;
    if (m_session) {
        disconnect(m_session, nullptr, this, nullptr);
        disconnect(m_session->planModel(), nullptr, this, nullptr);
    }
    m_session = session;
    m_preview.setSession(session);
    // Every plan or session change that can alter a text leads to a full recompute rather than a
    // partial update.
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
    // This also runs when the session becomes null, which returns the texts to the empty-plan
    // state.
    refresh();
}

QString ConfirmSummary::nothingText() {
    return tr("Nothing — every commit is set to pick, in the original order.");
}

QString ConfirmSummary::backupNoticeHtml() {
    return InlineMarkup::toHtml(
        tr("A backup ref will be saved at `refs/tavrick-backup/<timestamp>` first. "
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
        // Matches toneOf: a reword without a new message is not counted.
        rewords += item.verb == Verb::Reword && item.newMessage.has_value();
        // A split counts only with more than one bucket, and each bucket after the first adds a
        // commit. For example, three buckets give one split and two added commits.
        if (item.verb == Verb::Edit && item.editPlan && item.editPlan->buckets.size() > 1) {
            ++splits;
            addedBySplits += item.editPlan->buckets.size() - 1;
        }
    }

    Texts texts;
    if (reordered)
        texts.bullets.append(tr("Commit order has been changed."));
    if (drops > 0)
        texts.bullets.append(
            counted(drops, tr("%1 commit will be dropped."), tr("%1 commits will be dropped.")));
    if (squashes > 0)
        texts.bullets.append(counted(
            squashes, tr("%1 commit will be squashed into the one above it (messages combined)."),
            tr("%1 commits will be squashed into the one above each of them (messages "
               "combined).")));
    if (fixups > 0)
        texts.bullets.append(
            counted(fixups,
                    tr("%1 commit will be fixed up into the one above it (this commit's message "
                       "discarded)."),
                    tr("%1 commits will be fixed up into the one above each of them (their "
                       "messages discarded).")));
    if (rewords > 0)
        texts.bullets.append(counted(rewords, tr("%1 commit's message will be rewritten."),
                                     tr("%1 commits' messages will be rewritten.")));
    if (splits > 0)
        texts.bullets.append(
            counted(splits, tr("%1 commit will be split."), tr("%1 commits will be split.")));

    // Branches are gathered in plan order through each row's full hash. A hash with no entry adds
    // nothing.
    QStringList moving;
    for (const PlanItem& item : plan)
        moving += movingBranches.value(item.commit.fullHash);
    if (!moving.isEmpty())
        texts.bullets.append(
            (moving.size() == 1
                 ? tr("Branch %1 will move with the rewritten commits (rebase.updateRefs).")
                 : tr("Branches %1 will move with the rewritten commits (rebase.updateRefs)."))
                .arg(moving.join(QStringLiteral(", "))));
    const QString staying = reach.stayingBranches.join(QStringLiteral(", "));
    const bool one = reach.stayingBranches.size() == 1;
    // Branches outside the rewritten commits are described as moving when they are moved along,
    // and as staying otherwise. An empty list adds no bullet.
    if (!staying.isEmpty() && reach.movingAlong)
        texts.bullets.append((one ? tr("Branch %1 will move with the rewritten commits.")
                                  : tr("Branches %1 will move with the rewritten commits."))
                                 .arg(staying));
    else if (!staying.isEmpty())
        texts.bullets.append((one ? tr("Branch %1 stays on the old commits.")
                                  : tr("Branches %1 stay on the old commits."))
                                 .arg(staying));
    texts.stayingBranches = reach.stayingBranches;
    if (reach.flattenedMerges > 0)
        texts.bullets.append(counted(reach.flattenedMerges,
                                     tr("%1 merge commit in this range will be flattened."),
                                     tr("%1 merge commits in this range will be flattened.")));

    // A squash or fixup folds its commit into another, so each removes one. For example, 10 rows
    // with 1 drop, 2 squashes, 1 fixup and one split into 3 give 10 − 1 − 2 − 1 + 2 = 8.
    texts.resultingCount =
        static_cast<int>(plan.size() - drops - squashes - fixups + addedBySplits);
    // An empty branch name stands for a detached HEAD.
    texts.title = tr("Apply rebase to %1?").arg(branch.isEmpty() ? tr("(detached HEAD)") : branch);
    // The subtitle's wording depends on the untouched count: none, just row 1, or rows 1 to N. For
    // example, 8 rows with 3 untouched read "5 commits will be rewritten in place; rows 1–3 stay
    // as they are."
    const qsizetype rewritten = plan.size() - reach.untouchedRows;
    texts.subtitle =
        reach.untouchedRows == 0 ? counted(rewritten, tr("%1 commit will be rewritten in place."),
                                           tr("%1 commits will be rewritten in place."))
        : reach.untouchedRows == 1
            ? counted(rewritten, tr("%1 commit will be rewritten in place; row 1 stays as it is."),
                      tr("%1 commits will be rewritten in place; row 1 stays as it "
                         "is."))
            : counted(rewritten,
                      tr("%1 commit will be rewritten in place; rows 1–%2 stay as "
                         "they are."),
                      tr("%1 commits will be rewritten in place; rows 1–%2 stay as "
                         "they are."))
                  .arg(reach.untouchedRows);
    // This text is HTML, so the branch name is escaped. An empty name reads "branch".
    texts.afterApplyHtml = counted(texts.resultingCount, tr("After Apply: <b>%1</b> commit on %2."),
                                   tr("After Apply: <b>%1</b> commits on %2."))
                               .arg((branch.isEmpty() ? tr("branch") : branch).toHtmlEscaped());
    return texts;
}

void ConfirmSummary::refresh() {
    // Without a session the texts stay those of an empty plan.
    Texts texts = textsFor({}, false, {});
    if (m_session) {
        const PlanStart start = m_session->planStart();
        // The start's first row and flattened merges are taken only when the start plan has rows;
        // otherwise both are zero.
        texts = textsFor(m_session->plan(), m_session->isReordered(), m_session->branch(),
                         m_session->movingBranches(),
                         {start.plan.isEmpty() ? 0 : start.firstRow,
                          start.plan.isEmpty() ? 0 : start.flattenedMerges,
                          m_session->stayingBranches(start), m_session->moveBranchesAlong()});
    }
    // Several signals can fire for one edit, so the texts are compared and textsChanged is emitted
    // only on a real difference.
    if (m_texts == texts)
        return;
    m_texts = texts;
    emit textsChanged();
}
