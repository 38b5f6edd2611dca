#include "PlanPreview.h"

#include "GitFormat.h"
#include "HunkParser.h"
#include "PreviewGit.h"
#include "ResolvedTree.h"

#include <QHash>
#include <QSet>

namespace {
using Kind = RowForecast::Kind;

struct CommitTrees {
    QString tree;
    QString parent; // first parent; empty for a root commit
    QString parentTree;
};

bool picksCommit(Verb verb) {
    return verb == Verb::Pick || verb == Verb::Reword || verb == Verb::Edit;
}

// Object names for revision expressions, from one `cat-file --batch-check`; "" when unknown.
QStringList objectNames(const PreviewGit& git, const QStringList& revisions) {
    const GitRunner::Result result =
        git.run({QStringLiteral("cat-file"), QStringLiteral("--batch-check=%(objectname)")},
                revisions.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    QStringList names = result.standardOutput.split(QLatin1Char('\n'));
    names.resize(revisions.size());
    for (QString& name : names) {
        // Unknown names come back as the question followed by " missing" or " ambiguous".
        if (name.contains(QLatin1Char(' ')))
            name.clear();
    }
    return names;
}

// The paths each commit changes, by full hash, from one `diff-tree --stdin`.
QHash<QString, QSet<QString>> changedPaths(const PreviewGit& git, const QStringList& hashes) {
    const GitRunner::Result result =
        git.run({QStringLiteral("diff-tree"), QStringLiteral("-r"), QStringLiteral("-z"),
                 QStringLiteral("--name-only"), QStringLiteral("--no-renames"),
                 QStringLiteral("--root"), QStringLiteral("--stdin")},
                hashes.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    const QSet<QString> asked(hashes.cbegin(), hashes.cend());
    QHash<QString, QSet<QString>> paths;
    QSet<QString>* current = nullptr;
    for (const QString& field : result.standardOutput.split(QChar(0), Qt::SkipEmptyParts)) {
        if (asked.contains(field))
            current = &paths[field];
        else if (current)
            current->insert(field);
    }
    return paths;
}

bool touchesAny(const QSet<QString>& paths, const QStringList& files) {
    return std::any_of(files.cbegin(), files.cend(),
                       [&](const QString& file) { return paths.contains(file); });
}

// The rows whose change a conflict at `row` misses: it came after them, they touch the
// conflicting files, and they are now dropped or below it.
void explainConflict(const PreviewGit& git, const PlanPreview::Request& request, int row,
                     RowForecast& forecast) {
    const QList<PlanItem>& plan = request.plan;
    const qsizetype own = request.originalOrder.indexOf(plan[row].id());
    if (own < 0)
        return;
    QStringList hashes;
    for (const PlanItem& item : plan)
        hashes.append(item.id());
    const QHash<QString, QSet<QString>> paths = changedPaths(git, hashes);
    for (int other = 0; other < plan.size(); ++other) {
        const bool applied = other < row && plan[other].verb != Verb::Drop;
        const qsizetype was = request.originalOrder.indexOf(plan[other].id());
        if (!applied && other != row && was >= 0 && was < own &&
            touchesAny(paths.value(plan[other].id()), forecast.files))
            forecast.buildsOn.append(other);
    }
}

// A diff of two trees read as the split reads the diff it makes.
QStringList treeDiffArgs(const QString& before, const QString& after) {
    return GitFormat::command(QStringLiteral("diff")) + GitFormat::diffOptions() +
           QStringList{before, after};
}

// The hunks of a conflict, both sides between git's markers, with the markers named after
// the plan instead of throwaway commits.
QString conflictDiff(const PreviewGit& git, const QString& before, const QString& merged,
                     const QStringList& files, const QString& oursName, const PlanItem& row,
                     int rowNumber) {
    const GitRunner::Result result =
        git.run(treeDiffArgs(before, merged) + QStringList{QStringLiteral("--")} + files);
    QString text = result.standardOutput;
    text.replace(QStringLiteral("<<<<<<< ") + oursName,
                 QStringLiteral("<<<<<<< the plan before row %1").arg(rowNumber));
    text.replace(QStringLiteral(">>>>>>> ") + row.commit.fullHash,
                 QStringLiteral(">>>>>>> row %1 (%2 %3)")
                     .arg(rowNumber)
                     .arg(row.commit.shortHash, row.commit.subject));
    return text;
}

// A split rebuilds the commit from the hunks of its diff at its new place. Buckets whose hunks
// are all gone there make no commit, and hunks no bucket takes go to a leftover commit.
void checkSplit(const PreviewGit& git, const EditPlan& split, const QString& before,
                const QString& after, RowForecast& forecast) {
    const GitRunner::Result result = git.run(treeDiffArgs(before, after));
    const ParsedDiff parsed = HunkParser::parse(result.standardOutput);
    // Whole-file changes (renames, modes, binary files) are assigned like hunks.
    QSet<QString> unclaimed = parsed.changeIDs();
    for (int k = 0; k < split.buckets.size(); ++k) {
        const QSet<QString>& ids = split.buckets[k].hunkIDs;
        const bool live = std::any_of(ids.cbegin(), ids.cend(),
                                      [&](const QString& id) { return unclaimed.contains(id); });
        if (!live)
            forecast.emptyBuckets.append(k + 1);
        unclaimed -= ids;
    }
    forecast.leftoverHunks = static_cast<int>(unclaimed.size());
    if (!forecast.emptyBuckets.isEmpty() || forecast.leftoverHunks > 0)
        forecast.kind = Kind::SplitMismatch;
}

// Rules git applies to the whole todo list before it runs any row. (A list of drop lines
// is not empty to git: it drops them all, and the branch ends at the base.)
bool refusedAsWritten(const QList<PlanItem>& plan, PlanForecast& forecast) {
    const auto firstKept = std::find_if(
        plan.cbegin(), plan.cend(), [](const PlanItem& item) { return item.verb != Verb::Drop; });
    if (firstKept == plan.cend() || !verbFoldsIntoAbove(firstKept->verb))
        return false;
    forecast.problemRow = static_cast<int>(firstKept - plan.cbegin());
    forecast.rows[forecast.problemRow].kind = Kind::NothingBefore;
    forecast.status = PlanForecast::Status::PlanError;
    return true;
}

// What a conflict's stages may hold to be copied for resolving it ahead.
constexpr qsizetype aheadCopyLimit = 64 * 1024 * 1024;

// A resolution on a checked row that did not settle its conflict is never used.
void markUnusedResolutions(const QList<PlanItem>& plan, PlanForecast& forecast) {
    for (qsizetype row = 0; row < plan.size(); ++row) {
        RowForecast& rowForecast = forecast.rows[row];
        if (plan[row].resolution && rowForecast.resolution == RowForecast::Resolution::None &&
            rowForecast.kind != Kind::NotChecked && rowForecast.kind != Kind::Dropped)
            rowForecast.resolution = RowForecast::Resolution::Stale;
    }
}

PlanForecast replay(const PlanPreview::Request& request, const std::function<bool()>& cancelled) {
    const QList<PlanItem>& plan = request.plan;
    PlanForecast forecast;
    forecast.rows.resize(plan.size());
    if (refusedAsWritten(plan, forecast))
        return forecast;

    PreviewGit git(request.repoPath, cancelled);
    QStringList revisions{request.base + QStringLiteral("^{tree}"), QStringLiteral("HEAD^{tree}")};
    for (const PlanItem& item : plan)
        revisions << item.id() + QStringLiteral("^{tree}") << item.id() + QStringLiteral("^")
                  << item.id() + QStringLiteral("^^{tree}");
    const QStringList names = objectNames(git, revisions);
    QString tree = names[0];
    const QString tipTree = names[1];
    if (tree.isEmpty())
        throw PreviewUnavailable(QStringLiteral("No preview: git does not know the base ") +
                                 request.base);

    bool lastPickEmpty = false;
    QString chainBase; // the tree under the kept commit that folds go into
    for (int row = 0; row < plan.size(); ++row) {
        if (cancelled && cancelled())
            throw PreviewCancelled();
        const PlanItem& item = plan[row];
        RowForecast& rowForecast = forecast.rows[row];
        if (item.verb == Verb::Drop) {
            rowForecast.kind = Kind::Dropped;
            continue;
        }
        const CommitTrees commit{names[2 + 3 * row], names[3 + 3 * row], names[4 + 3 * row]};
        if (commit.tree.isEmpty() || commit.parent.isEmpty())
            throw PreviewUnavailable(
                QStringLiteral("No preview: %1 is not a commit with a parent git knows")
                    .arg(item.commit.shortHash));

        QString result;
        if (commit.tree == commit.parentTree) {
            result = tree; // an empty commit is kept as it is
        } else if (tree == commit.parentTree) {
            result = commit.tree;
        } else {
            // Its own parent as the merge base, as a pick of it does.
            const QString ours = git.commitOnTree(tree, commit.parent);
            const PreviewGit::Merge merge = git.merge(ours, item.id());
            std::optional<AheadMerge::Result> staged;
            if (!merge.clean) {
                staged = AheadMerge::merge(git, ours, item.id());
                if (item.resolution && item.resolution->settles(staged->stages)) {
                    if (const std::optional<QString> resolved =
                            ResolvedTree::build(git, staged->tree, *item.resolution)) {
                        rowForecast.resolution = RowForecast::Resolution::Used;
                        result = *resolved;
                    }
                }
            }
            if (!merge.clean && result.isEmpty()) {
                rowForecast.kind = Kind::Conflict;
                rowForecast.files = merge.conflicts;
                forecast.status = PlanForecast::Status::Conflict;
                forecast.problemRow = row;
                explainConflict(git, request, row, rowForecast);
                forecast.conflictDiff =
                    conflictDiff(git, tree, merge.tree, merge.conflicts, ours, item, row + 1);
                forecast.conflict =
                    AheadMerge::copy(git, staged->stages, aheadCopyLimit).value_or(AheadConflict{});
                markUnusedResolutions(plan, forecast);
                return forecast; // what follows depends on how the user resolves it
            }
            if (result.isEmpty())
                result = merge.tree;
        }

        if (picksCommit(item.verb)) {
            lastPickEmpty = result == tree && commit.tree != commit.parentTree;
            if (!lastPickEmpty)
                chainBase = tree;
        } else {
            rowForecast.foldsFurtherUp = lastPickEmpty;
            // git will not amend a commit into an empty one: it stops there. (Folded into the
            // base itself, what lies under it is not known here.)
            if (!chainBase.isEmpty() && result == chainBase && result != tree) {
                rowForecast.kind = Kind::EmptiesFold;
                forecast.status = PlanForecast::Status::Conflict;
                forecast.problemRow = row;
                markUnusedResolutions(plan, forecast);
                return forecast;
            }
        }
        if (lastPickEmpty && picksCommit(item.verb)) {
            rowForecast.kind = Kind::BecomesEmpty;
            continue;
        }
        rowForecast.kind = Kind::Clean;
        if (item.verb == Verb::Edit && item.editPlan && !item.editPlan->buckets.isEmpty())
            checkSplit(git, *item.editPlan, tree, result, rowForecast);
        tree = result;
    }

    forecast.status = PlanForecast::Status::Clean;
    markUnusedResolutions(plan, forecast);
    QStringList differing;
    if (tree != tipTree) {
        const GitRunner::Result diff =
            git.run({QStringLiteral("diff-tree"), QStringLiteral("-r"), QStringLiteral("-z"),
                     QStringLiteral("--name-only"), QStringLiteral("--no-renames"), tree, tipTree});
        differing = diff.standardOutput.split(QChar(0), Qt::SkipEmptyParts);
        // The trees differ even when git's answer could not be read: never claim they match.
        if (differing.isEmpty())
            differing.append(QStringLiteral("files whose names could not be read"));
    }
    forecast.differsFromTip = differing;
    return forecast;
}
} // namespace

PlanForecast PlanPreview::predict(const Request& request, const std::function<bool()>& cancelled) {
    PlanForecast forecast;
    try {
        if (const std::optional<QString> reason = PreviewGit::unsupportedReason()) {
            forecast.reason = *reason;
            return forecast;
        }
        return replay(request, cancelled);
    } catch (const PreviewCancelled&) {
        return forecast;
    } catch (const TavrickError& error) {
        forecast.reason = error.description();
        return forecast;
    }
}
