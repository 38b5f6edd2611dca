/*
 * Qt Test cases for the logic behind the app's sheets: the reword editor, the apply confirmation
 * and its preview, the result and close texts, inline markup, and the conflict sheet with its
 * resolver rows. Most cases are data-driven. A _data slot adds columns and rows, and the matching
 * slot fetches each row and compares a static function's output with the expected strings. Cases
 * that need real history build a repository with GitRepoFixture, load it into a RebaseSession and
 * wait for it before driving sheet models through that session. A recording DesktopServices
 * replaces the desktop in the file-action case, and the case sets it back to null at its end.
 */
#include "CloseTexts.h"
#include "ConfirmSummary.h"
#include "ConflictSheetLogic.h"
#include "DesktopServices.h"
#include "GitRepoFixture.h"
#include "InlineMarkup.h"
#include "RebaseSession.h"
#include "ResolverRows.h"
#include "ResultTexts.h"
#include "RewordSheetModel.h"
#include "SessionWaits.h"
#include "SettingsWrites.h"
#include "TestEnvironment.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

namespace {
// Stands in for the desktop so no test opens or reveals anything for real.
class RecordingDesktopServices : public DesktopServices {
public:
    // Every URL passed to openUrl, in call order, whether or not the open is reported as handled.
    QList<QUrl> openedUrls;
    // Every path passed to revealInFileManager, in call order.
    QStringList revealedPaths;
    bool opens = true; // false: as if no application handled the file

    // Records the URL before answering, so a refused open still shows up in openedUrls.
    bool openUrl(const QUrl& url) override {
        openedUrls.append(url);
        return opens;
    }
    // Detached starts are not recorded, and this double reports each one as started.
    bool startDetached(const QString&, const QStringList&) override { return true; }
    void revealInFileManager(const QString& path) override { revealedPaths.append(path); }
};

// A plan row from a token: a verb, "reword:<message>" for a reword with a new message, or
// "edit:<n>" for an edit split into n buckets.
PlanItem planItem(const QString& token, int number) {
    // The row number makes each commit distinct. For number 2 the commit gets "c2-full", "c2" and
    // "Subject c2" in its first three fields, so a plan's hashes can key a map, as
    // confirmNamesMovingBranches does.
    PlanItem item;
    const QString name = QStringLiteral("c%1").arg(number);
    item.commit = {
        name + QStringLiteral("-full"), name, QStringLiteral("Subject ") + name, {}, {}, 0};
    // section(':', 0, 0) takes the text before the first colon, or the whole token when it has
    // none: "reword:New words" gives "reword".
    const QString verb = token.section(QLatin1Char(':'), 0, 0);
    // The verb text is taken as valid; the tables only use verbs that verbFromText knows.
    item.verb = verbFromText(verb).value();
    // A bare token leaves editPlan and newMessage unset. This is how plain "reword" stands for a
    // reword that has no new message.
    if (!token.contains(QLatin1Char(':')))
        return item;
    // section(':', 1) keeps everything after the first colon, later colons included. "reword:"
    // therefore yields an empty message, which the tables still count as a set message.
    const QString argument = token.section(QLatin1Char(':'), 1);
    // For edit the argument is a bucket count. toInt gives 0 for empty or non-numeric text, so
    // "edit:0" has an edit plan with no buckets, while bare "edit" has no edit plan at all.
    if (item.verb == Verb::Edit) {
        item.editPlan = EditPlan{};
        // Each bucket gets a fresh random id and the name "Part"; only the number of buckets
        // matters to the tests.
        for (int i = 0; i < argument.toInt(); ++i)
            item.editPlan->buckets.append(Bucket{QUuid::createUuid(), QStringLiteral("Part"), {}});
    } else {
        // Any other verb with an argument, drop or fixup included, gets that argument as its new
        // message.
        item.newMessage = argument;
    }
    return item;
}

// Rows are numbered from 1, so the first token's commit is c1.
QList<PlanItem> planOf(const QStringList& tokens) {
    QList<PlanItem> plan;
    for (int i = 0; i < tokens.size(); ++i)
        plan.append(planItem(tokens[i], i + 1));
    return plan;
}

// A subject, a blank line and a body, so the reword cases can check that the whole message is read
// and compared, not only the subject line.
const QString multiLineMessage =
    QStringLiteral("Tidy the parser\n\nIt had grown two copies of the same loop.");

// "Base", a commit with a subject and a body, "Later"; the session has them loaded.
struct RewordRepo {
    // Owns the temporary repository. It is declared before session, so it is built first and
    // outlives the session.
    GitRepoFixture repo;
    RebaseSession session;
    // Hash returned by commitFile for the middle commit, the one the reword cases work on.
    QString tidyID;

    // Three commits, so the reword target has a commit before it and one after it.
    RewordRepo() {
        repo.commitFile(QStringLiteral("a.txt"), "a\n", QStringLiteral("Base"));
        tidyID = repo.commitFile(QStringLiteral("b.txt"), "b\n", multiLineMessage);
        repo.commitFile(QStringLiteral("c.txt"), "c\n", QStringLiteral("Later"));
        // A load that times out only warns, so each test carries on and fails in its own asserts.
        if (!loaded(session, repo.path()))
            qWarning("The session did not load in time.");
    }
    // Looks the row up afresh through the plan model on every call. The returned reference is only
    // good until the plan changes.
    const PlanItem& tidy() { return session.plan()[session.planModel()->indexOf(tidyID)]; }
};
} // namespace

// Each private slot is a test; a slot ending in _data feeds its rows to the slot of the same name
// without the suffix.
class TestSheetLogic : public QObject {
    Q_OBJECT

private slots:
    // Reword sheet -------------------------------------------------------------------------

    void rewordStatus_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("original");
        QTest::addColumn<RewordSheetModel::Status>("status");
        QTest::addColumn<QString>("statusText");

        const QString empty = QStringLiteral("Empty — saving will leave the original intact");
        const QString unchanged = QStringLiteral("Unchanged — saving will leave it as-is");
        const QString changed = QStringLiteral("Will rewrite this commit's message");
        // The status depends on the trimmed text. White space alone counts as empty, and white
        // space at either end is ignored, but a change inside the message counts as changed, such
        // as a third newline between subject and body.
        QTest::newRow("empty") << ""
                               << "Subject" << RewordSheetModel::Empty << empty;
        QTest::newRow("only white space") << " \n\t\n"
                                          << "Subject" << RewordSheetModel::Empty << empty;
        QTest::newRow("same") << "Subject\n\nBody"
                              << "Subject\n\nBody" << RewordSheetModel::Unchanged << unchanged;
        QTest::newRow("white space around")
            << "\n  Subject\n\nBody \n\n"
            << "Subject\n\nBody" << RewordSheetModel::Unchanged << unchanged;
        QTest::newRow("inner white space counts")
            << "Subject\n\n\nBody"
            << "Subject\n\nBody" << RewordSheetModel::Changed << changed;
        QTest::newRow("changed") << "Better subject"
                                 << "Subject" << RewordSheetModel::Changed << changed;
    }

    // Checks the static classifier and the text shown for each status, with no sheet or session
    // involved.
    void rewordStatus() {
        QFETCH(QString, text);
        QFETCH(QString, original);
        QFETCH(RewordSheetModel::Status, status);
        QFETCH(QString, statusText);
        QCOMPARE(RewordSheetModel::statusFor(text, original), status);
        QCOMPARE(RewordSheetModel::statusText(status), statusText);
    }

    void rewordLoad_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("hasItem");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("original");
        QTest::addColumn<RewordSheetModel::Status>("status");

        // setup picks a condition that rewordLoad sets up. hasItem means the commit is in the
        // plan; loaded means the sheet can save.
        QTest::newRow("full message from git") << "plain" << true << true << multiLineMessage
                                               << multiLineMessage << RewordSheetModel::Unchanged;
        QTest::newRow("new message shown, compared with git's")
            << "new message" << true << true << QStringLiteral("Tidy the parser properly")
            << multiLineMessage << RewordSheetModel::Changed;
        // With .git removed the full message can't be read. The row's subject is then both the
        // text and the original, and the sheet still counts as loaded.
        QTest::newRow("git fails: the subject") << "git fails" << true << true << "Tidy the parser"
                                                << "Tidy the parser" << RewordSheetModel::Unchanged;
        // An id that is not in the plan yields no row: every text is empty, the status is Empty
        // and nothing can be saved.
        QTest::newRow("id not in the plan") << "unknown id" << false << false << ""
                                            << "" << RewordSheetModel::Empty;
    }

    void rewordLoad() {
        QFETCH(QString, setup);
        QFETCH(bool, hasItem);
        QFETCH(bool, loaded);
        QFETCH(QString, text);
        QFETCH(QString, original);
        QFETCH(RewordSheetModel::Status, status);

        // Each row builds its own repository, so removing .git in one row leaves the others
        // untouched.
        RewordRepo fixture;
        QString id = fixture.tidyID;
        if (setup == QLatin1String("new message")) {
            // The verb is set to reword before saveReword. The saved message is then what the
            // sheet shows, while the original is still the message read from git.
            fixture.session.setVerb(id, Verb::Reword);
            fixture.session.saveReword(id, QStringLiteral("Tidy the parser properly"),
                                       multiLineMessage);
        } else if (setup == QLatin1String("git fails")) {
            // Deleting the git directory after the session has loaded keeps the plan in memory but
            // makes later reads of the repository fail.
            QVERIFY(QDir(fixture.repo.path() + QStringLiteral("/.git")).removeRecursively());
        } else if (setup == QLatin1String("unknown id")) {
            // Forty hex digits shaped like a commit hash that matches no commit in the fixture.
            id = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
        }

        RewordSheetModel sheet;
        sheet.setSession(&fixture.session);
        // Left over from an earlier showing: a new load starts afresh.
        sheet.setText(QStringLiteral("stale"));
        sheet.load(id);
        QCOMPARE(sheet.hasItem(), hasItem);
        QCOMPARE(sheet.shortHash(), hasItem ? fixture.tidy().commit.shortHash : QString());
        QCOMPARE(sheet.subject(), hasItem ? QStringLiteral("Tidy the parser") : QString());
        QCOMPARE(sheet.loaded(), loaded);
        QCOMPARE(sheet.text(), text);
        QCOMPARE(sheet.originalMessage(), original);
        QCOMPARE(sheet.status(), status);
        // Right after load, canSave follows the status: only Changed can be saved.
        QCOMPARE(sheet.canSave(), status == RewordSheetModel::Changed);

        // Save needs a loaded row, whatever the text says.
        sheet.setText(QStringLiteral("Something else entirely"));
        // After any edit, canSave equals loaded, so the unknown-id row stays unsaveable even with
        // new text.
        QCOMPARE(sheet.canSave(), loaded);
    }

    void rewordSaveAndCancel() {
        RewordRepo fixture;
        RebaseSession& session = fixture.session;
        const QString id = fixture.tidyID;
        RewordSheetModel sheet;
        sheet.setSession(&session);
        // Counts canSaveChanged emissions, to show that the signal fires when canSave flips, not
        // on every edit.
        QSignalSpy canSaveChanged(&sheet, &RewordSheetModel::canSaveChanged);

        // Choosing reword for a row is what makes the session name it as the reword sheet's
        // commit.
        session.setVerb(id, Verb::Reword);
        QCOMPARE(session.rewordSheetCommitID(), id);
        sheet.load(id);
        QVERIFY(!sheet.canSave());
        sheet.save(); // unchanged: refused, the sheet stays up
        QCOMPARE(session.rewordSheetCommitID(), id);

        sheet.setText(QStringLiteral("Tidy the parser\n\nOne loop now.\n"));
        QVERIFY(sheet.canSave());
        // One emission, for canSave going from false to true.
        QCOMPARE(canSaveChanged.count(), 1);
        sheet.setText(QStringLiteral("Tidy the parser\n\nOne loop now.\n\n"));
        // An extra trailing newline keeps canSave true, so there is no second emission.
        QCOMPARE(canSaveChanged.count(), 1);
        sheet.save();
        // Saving closes the sheet, which the session shows as an empty commit id.
        QCOMPARE(session.rewordSheetCommitID(), QString());
        QCOMPARE(fixture.tidy().verb, Verb::Reword);
        // The stored message is trimmed: the trailing newlines that were typed are gone.
        QCOMPARE(fixture.tidy().newMessage, QStringLiteral("Tidy the parser\n\nOne loop now."));

        // Cancelling a fresh reword puts the row back to pick.
        const QString laterID = session.plan().last().id();
        session.setVerb(laterID, Verb::Reword);
        sheet.load(laterID);
        sheet.setText(QStringLiteral("Typed, then thought better of it"));
        // Cancelling a reword chosen just now puts the verb back to pick and clears the message,
        // instead of leaving an empty reword.
        sheet.cancel();
        QCOMPARE(session.rewordSheetCommitID(), QString());
        QCOMPARE(session.plan().last().verb, Verb::Pick);
        QCOMPARE(session.plan().last().newMessage, std::nullopt);
    }

    // Confirmation sheet -------------------------------------------------------------------

    void confirmTexts_data() {
        QTest::addColumn<QStringList>("verbs");
        QTest::addColumn<bool>("reordered");
        QTest::addColumn<QString>("branch");
        QTest::addColumn<QStringList>("bullets");
        QTest::addColumn<int>("resultingCount");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("afterApply");

        // Each row gives verb tokens (see planItem), whether the order was changed, and the branch
        // name. The bullets list only what differs from a plain pick, so all picks give none.
        const QStringList threePicks{"pick", "pick", "pick"};
        QTest::newRow("all pick") << threePicks << false << "main" << QStringList() << 3
                                  << "Apply rebase to main?"
                                  << "3 commits will be rewritten in place."
                                  << "After Apply: <b>3</b> commits on main.";

        // Ten rows with 1 drop and 2 squashes. The drop removes its commit and each squash folds
        // into the row above, so 10 - 1 - 2 = 7 commits remain.
        QStringList tenRows(10, QStringLiteral("pick"));
        tenRows[2] = QStringLiteral("drop");
        tenRows[5] = QStringLiteral("squash");
        tenRows[6] = QStringLiteral("squash");
        QTest::newRow("1 drop and 2 squashes in 10")
            << tenRows << false << "main"
            << QStringList{"1 commit will be dropped.",
                           "2 commits will be squashed into the one above each of them "
                           "(messages combined)."}
            << 7 << "Apply rebase to main?"
            << "10 commits will be rewritten in place."
            << "After Apply: <b>7</b> commits on main.";

        // Six rows leave 3, because drop, squash and fixup each remove one: 6 - 3 = 3. The reorder
        // sentence comes first, then one sentence per kind of change.
        QTest::newRow("each sentence once, in order")
            << QStringList{"pick", "squash", "edit", "fixup", "reword:New words", "drop"} << true
            << "topic"
            << QStringList{"Commit order has been changed.", "1 commit will be dropped.",
                           "1 commit will be squashed into the one above it (messages combined).",
                           "1 commit will be fixed up into the one above it (this commit's "
                           "message discarded).",
                           "1 commit's message will be rewritten."}
            << 3 << "Apply rebase to topic?"
            << "6 commits will be rewritten in place."
            << "After Apply: <b>3</b> commits on topic.";

        // Eight rows: 2 fixups and 2 drops take 4 away, which leaves 4. "reword:" has an empty
        // message and counts as rewritten, but bare "reword" has none and does not, so 2 messages
        // are rewritten, not 3.
        QTest::newRow("plurals; an empty new message counts, none does not")
            << QStringList{"pick",          "fixup",  "fixup", "reword:",
                           "reword:Better", "reword", "drop",  "drop"}
            << false << "main"
            << QStringList{"2 commits will be dropped.",
                           "2 commits will be fixed up into the one above each of them (their "
                           "messages discarded).",
                           "2 commits' messages will be rewritten."}
            << 4 << "Apply rebase to main?"
            << "8 commits will be rewritten in place."
            << "After Apply: <b>4</b> commits on main.";

        // Six rows: edit:3 adds 2 commits and edit:2 adds 1, the squash removes 1, and edit:1,
        // edit:0 and bare edit add nothing. That gives 6 + 2 + 1 - 1 = 8, and 2 commits are named
        // as split.
        QTest::newRow("a split adds a commit per bucket; one bucket or none splits nothing")
            << QStringList{"edit:3", "edit:1", "edit:0", "edit", "squash", "edit:2"} << false
            << "main"
            << QStringList{"1 commit will be squashed into the one above it (messages combined).",
                           "2 commits will be split."}
            << 8 << "Apply rebase to main?"
            << "6 commits will be rewritten in place."
            << "After Apply: <b>8</b> commits on main.";

        // An empty branch name reads as a detached HEAD in the title, and the after-apply line
        // then says "branch".
        QTest::newRow("detached HEAD")
            << threePicks << false << "" << QStringList() << 3 << "Apply rebase to (detached HEAD)?"
            << "3 commits will be rewritten in place."
            << "After Apply: <b>3</b> commits on branch.";

        // One commit uses the singular forms.
        QTest::newRow("one row") << QStringList{"pick"} << false << "main" << QStringList() << 1
                                 << "Apply rebase to main?"
                                 << "1 commit will be rewritten in place."
                                 << "After Apply: <b>1</b> commit on main.";

        // The title is plain text and keeps the name as it is, while the after-apply line is HTML
        // and escapes <, > and &. The single drop leaves 0 commits.
        QTest::newRow("branch name escaped in rich text")
            << QStringList{"drop"} << false << "fix/<b>&co"
            << QStringList{"1 commit will be dropped."} << 0 << "Apply rebase to fix/<b>&co?"
            << "1 commit will be rewritten in place."
            << "After Apply: <b>0</b> commits on fix/&lt;b&gt;&amp;co.";
    }

    void confirmTexts() {
        QFETCH(QStringList, verbs);
        QFETCH(bool, reordered);
        QFETCH(QString, branch);
        QFETCH(QStringList, bullets);
        QFETCH(int, resultingCount);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(QString, afterApply);

        // textsFor is static, so this needs neither a session nor a repository.
        const ConfirmSummary::Texts texts =
            ConfirmSummary::textsFor(planOf(verbs), reordered, branch);
        QCOMPARE(texts.bullets, bullets);
        QCOMPARE(texts.resultingCount, resultingCount);
        QCOMPARE(texts.title, title);
        QCOMPARE(texts.subtitle, subtitle);
        QCOMPARE(texts.afterApplyHtml, afterApply);
    }

    // What the rewrite reaches beyond the rows: the rows it leaves, the merges it flattens and
    // the branches left on the old commits (or moved along for this apply).
    void confirmTellsTheReach_data() {
        QTest::addColumn<int>("untouched");
        QTest::addColumn<int>("merges");
        QTest::addColumn<QStringList>("staying");
        QTest::addColumn<bool>("movingAlong");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QStringList>("extraBullets");
        // The columns are the untouched rows, the merges in range, the branches on the old commits
        // and whether those branches move instead. The test's plan always has 4 rows, so untouched
        // rows are taken off the rewritten count in the subtitle.
        QTest::newRow("whole plan") << 0 << 0 << QStringList() << false
                                    << "4 commits will be rewritten in place." << QStringList();
        // 4 rows less 1 untouched row gives 3 rewritten; rows are numbered from 1.
        QTest::newRow("one row kept, one merge")
            << 1 << 1 << QStringList() << false
            << "3 commits will be rewritten in place; row 1 stays as it is."
            << QStringList{"1 merge commit in this range will be flattened."};
        // Two untouched rows read as the range "rows 1–2", and the staying-branch bullet comes
        // before the merge bullet.
        QTest::newRow("rows kept, 89 merges, a branch staying")
            << 2 << 89 << QStringList{"stacked"} << false
            << "2 commits will be rewritten in place; rows 1–2 stay as they are."
            << QStringList{"Branch stacked stays on the old commits.",
                           "89 merge commits in this range will be flattened."};
        // With movingAlong set, the same branch list is said to move with the commits instead of
        // staying.
        QTest::newRow("branches moved along")
            << 0 << 0 << QStringList{"part-1", "part-2"} << true
            << "4 commits will be rewritten in place."
            << QStringList{"Branches part-1, part-2 will move with the rewritten commits."};
    }
    void confirmTellsTheReach() {
        QFETCH(int, untouched);
        QFETCH(int, merges);
        QFETCH(QStringList, staying);
        QFETCH(bool, movingAlong);
        QFETCH(QString, subtitle);
        QFETCH(QStringList, extraBullets);
        // The drop always gives one first bullet. mid(1) skips it, so the comparison covers only
        // the bullets about the reach.
        const QList<PlanItem> plan = planOf({QStringLiteral("pick"), QStringLiteral("pick"),
                                             QStringLiteral("pick"), QStringLiteral("drop")});
        const ConfirmSummary::Texts texts = ConfirmSummary::textsFor(
            plan, false, QStringLiteral("main"), {}, {untouched, merges, staying, movingAlong});
        QCOMPARE(texts.subtitle, subtitle);
        QCOMPARE(texts.bullets.mid(1), extraBullets);
        // stayingBranches echoes the given list even when movingAlong is set.
        QCOMPARE(texts.stayingBranches, staying);
    }

    // With rebase.updateRefs the sheet names the branches that move with the plan's commits.
    void confirmNamesMovingBranches() {
        const QList<PlanItem> plan = planOf({QStringLiteral("pick"), QStringLiteral("reword")});
        // Keys are full hashes. Only branches at commits in the plan are named, so "elsewhere"
        // must not appear.
        const QMap<QString, QStringList> moving{
            {plan[0].commit.fullHash, {QStringLiteral("part-1")}},
            {plan[1].commit.fullHash, {QStringLiteral("part-2")}},
            {QStringLiteral("not-in-the-plan"), {QStringLiteral("elsewhere")}}};
        QCOMPARE(
            ConfirmSummary::textsFor(plan, false, QStringLiteral("main"), moving).bullets.last(),
            QStringLiteral("Branches part-1, part-2 will move with the rewritten commits "
                           "(rebase.updateRefs)."));
        // Without the map, no bullet mentions branches moving.
        QVERIFY(!ConfirmSummary::textsFor(plan, false, QStringLiteral("main"))
                     .bullets.join(u' ')
                     .contains(QLatin1String("will move")));
    }

    void confirmNotices() {
        QCOMPARE(ConfirmSummary::nothingText(),
                 QStringLiteral("Nothing — every commit is set to pick, in the original order."));
        // The placeholder's angle brackets are escaped because the notice is HTML.
        QCOMPARE(ConfirmSummary::backupNoticeHtml(),
                 QStringLiteral("A backup ref will be saved at "
                                "<code>refs/tavrick-backup/&lt;timestamp&gt;</code> first. If the "
                                "rebase fails, Tavrick puts the branch back to it; if a commit "
                                "conflicts, Tavrick stops and shows the files to resolve, and you "
                                "continue, skip the commit or abort back to the backup."));
    }

    // Reworded needs a new message, even an empty one; a bare reword and a fixup both read as
    // plain.
    void previewTone_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<ConfirmPreviewModel::Tone>("tone");
        QTest::newRow("pick") << "pick" << ConfirmPreviewModel::Plain;
        QTest::newRow("reword with a message") << "reword:New" << ConfirmPreviewModel::Reworded;
        QTest::newRow("reword with an empty message") << "reword:" << ConfirmPreviewModel::Reworded;
        QTest::newRow("reword without a message") << "reword" << ConfirmPreviewModel::Plain;
        QTest::newRow("drop") << "drop" << ConfirmPreviewModel::Dropped;
        QTest::newRow("fixup") << "fixup" << ConfirmPreviewModel::Plain;
    }

    void previewTone() {
        QFETCH(QString, token);
        QFETCH(ConfirmPreviewModel::Tone, tone);
        QCOMPARE(ConfirmPreviewModel::toneOf(planItem(token, 1)), tone);
    }

    // The summary and the preview follow the session's plan while the sheet is open.
    void confirmFollowsSession() {
        GitRepoFixture repo;
        const QStringList ids = repo.commitSeries(5); // the root commit is the base
        RebaseSession session;
        QVERIFY(loaded(session, repo.path()));
        ConfirmSummary summary;
        summary.setSession(&session);
        // For as long as it lives, the tester checks that the preview model's signals and indexes
        // stay consistent.
        QAbstractItemModelTester tester(summary.preview());
        QSignalSpy textsChanged(&summary, &ConfirmSummary::textsChanged);
        QSignalSpy previewChanged(summary.preview(), &QAbstractItemModel::dataChanged);
        // Reads the "+n" badge a preview row shows for the commits folded into it.
        const auto badge = [&](int row) {
            return summary.preview()->index(row, 0).data(ConfirmPreviewModel::AbsorbedBadgeRole);
        };

        // With every row a pick, there are no bullets.
        QVERIFY(summary.bullets().isEmpty());
        QCOMPARE(summary.resultingCount(), 4);
        QVERIFY(summary.title().startsWith(QLatin1String("Apply rebase to ")));

        // The two fixups fold into the pick above them at row 0. Row 0 shows +2 and the count
        // drops from 4 to 2, with one textsChanged for each setVerb.
        session.setVerb(ids[2], Verb::Fixup);
        session.setVerb(ids[3], Verb::Fixup);
        QCOMPARE(textsChanged.count(), 2);
        QCOMPARE(summary.resultingCount(), 2);
        QCOMPARE(badge(0), QStringLiteral("+2"));
        QCOMPARE(badge(1), QString());
        // The preview keeps the row's own verb; the fold shows only in the badge.
        QCOMPARE(summary.preview()->index(0, 0).data(PlanListModel::VerbRole),
                 QStringLiteral("pick"));

        // A move changes only the fold counts; the badges must be told as well.
        previewChanged.clear();
        // After this move the +2 belongs to row 1 and row 0 has none, though no row's own data
        // changed.
        session.movePlanItems({3}, 1);
        QCOMPARE(badge(0), QString());
        QCOMPARE(badge(1), QStringLiteral("+2"));
        // The third argument of dataChanged is the role list; at least one emission must name the
        // badge role.
        QVERIFY(std::any_of(previewChanged.cbegin(), previewChanged.cend(), [](const auto& args) {
            return args.at(2).template value<QList<int>>().contains(
                ConfirmPreviewModel::AbsorbedBadgeRole);
        }));
        // The reorder puts the order sentence at the top of the bullets.
        QCOMPARE(summary.bullets().first(), QStringLiteral("Commit order has been changed."));

        textsChanged.clear();
        // Selecting a commit changes nothing in the summary, so textsChanged must not fire.
        session.selectCommit(ids[1]);
        QCOMPARE(textsChanged.count(), 0);
    }

    // Result sheet -------------------------------------------------------------------------

    void resultTexts_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("succeeded");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("explanation");

        // Failed and conflicted share this explanation and the same title.
        const QString failedExplanation = QStringLiteral(
            "git rebase reported an error. Tavrick aborted the rebase and reset HEAD back to the "
            "backup ref — your branch is in the same state as before you hit Apply.");
        QTest::newRow("success")
            << "success" << true << "Rebase complete"
            << "Your branch was rewritten in place. The original tip is preserved at the backup "
               "ref below in case you need to roll back.";
        QTest::newRow("failed") << "failed" << false << "Rebase failed — rolled back"
                                << failedExplanation;
        QTest::newRow("conflicted reads as failed")
            << "conflicted" << false << "Rebase failed — rolled back" << failedExplanation;
        QTest::newRow("aborted reads as the user's abort")
            << "aborted" << false << "Rebase aborted"
            << QStringLiteral("You aborted the rebase. Your branch is back at the backup ref "
                              "below, as it was before you hit Apply.");
        // Unlike failed, this explanation and the one after it claim no rollback.
        QTest::newRow("unrestored claims no rollback")
            << "unrestored" << false << "Rebase stopped — not rolled back"
            << QStringLiteral("Tavrick could not put your branch back at the backup ref, or it "
                              "was not Tavrick's to move. The status line says what state the "
                              "repository is in; the backup ref below still holds the state "
                              "before Apply.");
        QTest::newRow("refused claims no rollback")
            << "refused" << false << "Rebase didn't start"
            << QStringLiteral("The rebase could not start, so nothing was changed: your branch, "
                              "index and working tree are exactly as they were. The details "
                              "below say why.");
    }

    void resultTexts() {
        QFETCH(QString, kind);
        QFETCH(bool, succeeded);
        QFETCH(QString, title);
        QFETCH(QString, explanation);
        QCOMPARE(ResultTexts::succeeded(kind), succeeded);
        QCOMPARE(ResultTexts::title(kind), title);
        QCOMPARE(ResultTexts::explanation(kind), explanation);
    }

    // A finished run that differs from the plan says so; every row left out is named.
    void resultSaysWhatDiffers() {
        const QStringList differences{QStringLiteral("The plan makes 3 commits, but the branch "
                                                     "now has 2.")};
        // A success with differences gets its own title, and its explanation includes the
        // difference text.
        QCOMPARE(ResultTexts::title(QStringLiteral("success"), differences),
                 QStringLiteral("Rebase finished, but not as planned"));
        QVERIFY(ResultTexts::explanation(QStringLiteral("success"), differences)
                    .contains(differences[0]));
        QCOMPARE(ResultTexts::title(QStringLiteral("cancelled")),
                 QStringLiteral("Rebase cancelled — rolled back"));
        // No left-out rows give an empty string.
        QCOMPARE(ResultTexts::droppedText({}), QString());
        // The entries are joined with ", " after a fixed lead-in and end with a period.
        QCOMPARE(ResultTexts::droppedText(
                     {QStringLiteral("abc1234 Fix"), QStringLiteral("def5678 Tidy")}),
                 QStringLiteral("Left out because their changes were already on the branch: "
                                "abc1234 Fix, def5678 Tidy."));
    }

    void restoreHint() {
        const QString ref = QStringLiteral("refs/tavrick-backup/20261215T033000Z");
        // The ref goes into a code span unchanged; an empty ref gives no hint at all.
        QCOMPARE(ResultTexts::restoreHintHtml(ref),
                 QStringLiteral("To restore: <code>git reset --keep "
                                "refs/tavrick-backup/20261215T033000Z</code> on the rewritten "
                                "branch"));
        QCOMPARE(ResultTexts::restoreHintHtml({}), QString());
    }

    void inlineMarkup_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");
        // Text is HTML-escaped both outside and inside spans.
        QTest::newRow("plain, escaped") << "a < b && c"
                                        << "a &lt; b &amp;&amp; c";
        QTest::newRow("two spans") << "`a` and `<b>`"
                                   << "<code>a</code> and <code>&lt;b&gt;</code>";
        // Backticks pair from left to right: the first and second make one span and the third and
        // fourth another. The words between the pairs lose their code look.
        QTest::newRow("quotes pair in order") << "it`s `x` or `y"
                                              << "it<code>s </code>x<code> or </code>y";
        // A backtick with no partner stays as a literal backtick.
        QTest::newRow("lone quote") << "don`t"
                                    << "don`t";
        QTest::newRow("empty span") << "``"
                                    << "<code></code>";
    }

    void inlineMarkup() {
        QFETCH(QString, text);
        QFETCH(QString, html);
        QCOMPARE(InlineMarkup::toHtml(text), html);
    }

    // Conflict sheet -----------------------------------------------------------------------

    void conflictState_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("applying");
        QTest::addColumn<ConflictSheetLogic::Status>("status");
        QTest::addColumn<QString>("statusText");
        QTest::addColumn<bool>("canAct");
        QTest::addColumn<bool>("canContinue");
        QTest::addColumn<QString>("continueHelp");
        QTest::addColumn<QString>("filesHeader");

        // The continue help asks for resolution while any file is listed, even during apply. Ready
        // needs an empty list and nothing running.
        const QString resolveFirst = QStringLiteral("Resolve all listed files first");
        const QString resume = QStringLiteral("Resume the rebase from this commit");
        const QStringList two{"shared.txt", "notes.txt"};
        QTest::newRow("2 files") << two << false << ConflictSheetLogic::Unresolved
                                 << "2 files still unresolved" << true << false << resolveFirst
                                 << "Conflicted files (2)";
        QTest::newRow("1 file") << QStringList{"shared.txt"} << false
                                << ConflictSheetLogic::Unresolved << "1 file still unresolved"
                                << true << false << resolveFirst << "Conflicted files (1)";
        QTest::newRow("none") << QStringList() << false << ConflictSheetLogic::Ready
                              << "Ready to continue" << true << true << resume
                              << "Conflicted files (0)";
        // While applying, the status is Working and neither button acts, whatever the file list
        // holds.
        QTest::newRow("applying") << QStringList() << true << ConflictSheetLogic::Working
                                  << "Working…" << false << false << resume
                                  << "Conflicted files (0)";
        QTest::newRow("applying with files")
            << two << true << ConflictSheetLogic::Working << "Working…" << false << false
            << resolveFirst << "Conflicted files (2)";
    }

    void conflictState() {
        QFETCH(QStringList, files);
        QFETCH(bool, applying);
        QFETCH(ConflictSheetLogic::Status, status);
        QFETCH(QString, statusText);
        QFETCH(bool, canAct);
        QFETCH(bool, canContinue);
        QFETCH(QString, continueHelp);
        QFETCH(QString, filesHeader);

        // Every row passes 0 as the third argument and expects "Remaining commits (0)".
        const ConflictSheetLogic::State state = ConflictSheetLogic::stateFor(files, applying, 0);
        QCOMPARE(state.status, status);
        QCOMPARE(state.statusText, statusText);
        QCOMPARE(state.canAct, canAct);
        QCOMPARE(state.canContinue, canContinue);
        QCOMPARE(state.continueHelp, continueHelp);
        QCOMPARE(state.filesHeader, filesHeader);
        QCOMPARE(state.remainingHeader, QStringLiteral("Remaining commits (0)"));
    }

    // Closing or quitting while git runs or a rebase is stopped says what will happen.
    void closeAndQuitTexts() {
        // Waits for pending settings writes before removing the stored workspace, so nothing saved
        // by earlier tests reaches this one.
        SettingsWrites::wait();
        QSettings().remove(QLatin1String(Workspace::storageKey));
        GitRepoFixture repo;
        repo.commitSeries(3);
        // Slows rebases down so the session is still applying when the texts are read.
        repo.slowDownRebases(1);
        Workspace workspace;
        // An empty workspace gives no quit message, and so does the idle one checked below.
        QCOMPARE(CloseTexts::quitMessage(&workspace), QString());
        workspace.openRepo(repo.path());
        QVERIFY(opened(workspace));
        RebaseSession* session = workspace.activeSession();
        QVERIFY(settled(*session));
        // The repository name in curly quotes, which is how each message starts.
        const QString name =
            QStringLiteral("\u201c") + session->repoName() + QStringLiteral("\u201d");
        QCOMPARE(CloseTexts::quitMessage(&workspace), QString());
        // Moving row 0 to 2 makes the plan differ from plain picks, so apply has work to do.
        session->movePlanItems({0}, 2);
        session->apply();
        // If apply did not start, the failure shows the session status.
        QVERIFY2(session->isApplying(), qPrintable(session->status()));
        QCOMPARE(CloseTexts::closeMessage(session),
                 name + QStringLiteral(" is being rewritten right now. Git is left to finish, and "
                                       "the tab closes when it is done. If git stops on a "
                                       "conflict, the rebase stays stopped in the repository; "
                                       "open the repo again to continue, skip or abort it."));
        QCOMPARE(CloseTexts::closeButton(session), QStringLiteral("Close when done"));
        QCOMPARE(CloseTexts::quitMessage(&workspace),
                 name + QStringLiteral(" is being rewritten right now. Tavrick quits when git is "
                                       "done."));
        QCOMPARE(CloseTexts::quitButton(&workspace), QStringLiteral("Quit when done"));
        // Waits up to 60 s for the slowed rebase. Once it finishes, quitting needs no warning.
        QVERIFY(QSignalSpy(session, &RebaseSession::operationFinished).wait(60000));
        QCOMPARE(CloseTexts::quitMessage(&workspace), QString());
    }

    // A region's rows change in place when a choice shrinks or grows them; the other regions
    // and the context keep their rows, and each header stays findable.
    void resolverRowsFollowChoices() {
        // Each chunk gives whether it conflicts, its context lines, then the base, branch and
        // commit sides, as the row numbers below bear out. Here the base is b, the branch is B1
        // and B2, and the commit is C.
        ConflictChunk first{true, {}, {"b\n"}, {"B1\n", "B2\n"}, {"C\n"}};
        ConflictChunk second{true, {}, {}, {"X\n"}, {"Y\r\n"}};
        const ConflictDocument document{{ConflictChunk{false, {"a\n"}, {}, {}, {}}, first,
                                         ConflictChunk{false, {"m\n"}, {}, {}, {}}, second}};
        const ResolverRows::Labels labels{QStringLiteral("This commit"),
                                          QStringLiteral("The branch"), QStringLiteral("Before")};
        ResolverLines lines;
        QAbstractItemModelTester tester(&lines);
        lines.reset(ResolverRows::document(document, labels, false));
        // a, header, 3 labels with 1 + 2 + 1 lines, m, header, 3 labels with 1 + 1 + nothing
        QCOMPARE(lines.rowCount(), 1 + 1 + 7 + 1 + 1 + 6);
        // rowOfRegion gives the row of a region's header.
        QCOMPARE(lines.rowOfRegion(1), 10);
        QCOMPARE(lines.rows()[10].text, QStringLiteral("Conflict 2 of 2"));
        QCOMPARE(lines.rows()[16].kind, ResolverLines::Nothing);
        QCOMPARE(lines.rows()[12].text, QStringLiteral("Y")); // no CR shown

        ResolverRows::RegionState chosen;
        chosen.choice.kind = RegionChoice::Kind::CommitThenBranch;
        // Choosing commit then branch turns the seven side rows into three result lines, C then B1
        // and B2. The rows after them move up 4, so the second header lands on 6.
        lines.replaceRegion(0, ResolverRows::region(first, 0, 2, chosen, labels, false));
        QCOMPARE(lines.rowOfRegion(1), 6);
        // The header row carries the choice as an int.
        QCOMPARE(lines.rows()[1].choice, static_cast<int>(RegionChoice::Kind::CommitThenBranch));
        QStringList result;
        for (int row = 2; row < 5; ++row)
            result.append(lines.rows()[row].text);
        QCOMPARE(result, (QStringList{"C", "B1", "B2"}));
        QCOMPARE(lines.rows()[5].text, QStringLiteral("m"));

        // An empty state brings back the unchosen rows. The whole list then equals a fresh build,
        // so a replacement leaves no trace in the other regions.
        lines.replaceRegion(0, ResolverRows::region(first, 0, 2, {}, labels, false));
        QCOMPARE(lines.rowOfRegion(1), 10);
        QCOMPARE(lines.rows(), ResolverRows::document(document, labels, false));
    }

    void conflictFileActions() {
        // Installs the recorder as the current desktop services; it is set back to null at the end
        // so later tests don't reach it.
        const auto recorder = std::make_shared<RecordingDesktopServices>();
        DesktopServices::setCurrent(recorder);
        ConflictSheetLogic logic;

        // No repository: nothing to open or reveal.
        RebaseSession empty;
        logic.setSession(&empty);
        logic.openFile(QStringLiteral("shared.txt"));
        logic.revealFile(QStringLiteral("shared.txt"));
        QVERIFY(recorder->openedUrls.isEmpty());
        QVERIFY(recorder->revealedPaths.isEmpty());

        // Opened at a subfolder: git's paths are from the top level, and so are these.
        GitRepoFixture repo;
        repo.commitFile(QStringLiteral("dir/a.txt"), "a\n", QStringLiteral("A"));
        RebaseSession session;
        // The session is opened at the subfolder, not the top level.
        QVERIFY(loaded(session, repo.path() + QStringLiteral("/dir")));
        logic.setSession(&session);
        logic.openFile(QStringLiteral("dir/shared file.txt"));
        logic.revealFile(QStringLiteral("dir/shared file.txt"));
        // The expected path is the top level's canonical path plus the path from git, not a path
        // under the subfolder the session was opened at.
        const QString expected =
            QFileInfo(repo.path()).canonicalFilePath() + QStringLiteral("/dir/shared file.txt");
        QCOMPARE(recorder->openedUrls, QList<QUrl>{QUrl::fromLocalFile(expected)});
        QCOMPARE(recorder->revealedPaths, QStringList{expected});
        // The open was handled, so there is no error.
        QCOMPARE(logic.openError(), QString());
        // Reveal says what it did: the file is gone, so its folder is what the user sees.
        QCOMPARE(logic.notice(), QStringLiteral("dir/shared file.txt is not in the working tree; "
                                                "the file manager shows its folder."));

        // Nothing to open it with: the sheet says so.
        recorder->opens = false;
        // The URL is still passed on, but openUrl reports it unhandled and the error names the
        // file.
        logic.openFile(QStringLiteral("dir/shared file.txt"));
        QVERIFY(
            logic.openError().startsWith(QLatin1String("Could not open dir/shared file.txt: ")));
        DesktopServices::setCurrent(nullptr);
    }
};

// Builds main around a QGuiApplication that runs this test class; the moc include provides the
// Q_OBJECT code.
TAVRICK_TEST_MAIN_WITH_APP(QGuiApplication, TestSheetLogic)
#include "tst_sheetlogic.moc"
