/*
 * Supplies the preferences window's derived text: depth titles from Preferences, backup-retention
 * titles and the parse back to days, note HTML whose code spans can't line-break, and local paths
 * from dialog URLs. Every function is static. The instance only forwards the shared Preferences'
 * depth change as a change of the depth title, so QML rereads it.
 */
#include "PreferencesLogic.h"

#include "Counted.h"

#include "InlineMarkup.h"
#include "Preferences.h"

#include <QRegularExpression>

PreferencesLogic::PreferencesLogic(QObject* parent)
    : QObject(parent) {
    connect(&Preferences::shared(), &Preferences::defaultDepthChanged, this,
            &PreferencesLogic::defaultDepthTitleChanged);
}

QString PreferencesLogic::depthTitle(qint64 depth) {
    // The all-history depth gets a word, not a count.
    if (depth == Preferences::allDepth)
        return tr("All");
    return counted(depth, QStringLiteral("commit"));
}

QStringList PreferencesLogic::depthChoiceTitles() {
    QStringList titles;
    for (const qint64 depth : Preferences::depthChoices)
        titles.append(depthTitle(depth));
    return titles;
}

QString PreferencesLogic::defaultDepthTitle() {
    return depthTitle(Preferences::shared().defaultDepth());
}

QString PreferencesLogic::noteHtml(const QString& text) {
    // A command broken over two lines reads as two commands: code keeps its spaces and hyphens
    // from breaking (no-break space, word joiner after each hyphen).
    static const QRegularExpression code(QStringLiteral("<code>([^<]*)</code>"));
    const QString html = InlineMarkup::toHtml(text);
    QString kept;
    qsizetype done = 0;
    // Copies html up to each code span's captured text, then that text with spaces and hyphens
    // replaced. `done` marks how far html is already copied, so "<code>git log -p</code>" keeps
    // its tags around "git&nbsp;log&nbsp;-&#8288;p".
    for (const QRegularExpressionMatch& match : code.globalMatch(html)) {
        QString words = match.captured(1);
        words.replace(QLatin1Char(' '), QLatin1StringView("&nbsp;"))
            .replace(QLatin1Char('-'), QLatin1StringView("-&#8288;"));
        kept += html.sliced(done, match.capturedStart(1) - done) + words;
        done = match.capturedEnd(1);
    }
    return kept + html.sliced(done);
}

QString PreferencesLogic::localPath(const QUrl& url) {
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

QString PreferencesLogic::keepBackupsTitle(int days) {
    // Zero and any negative count both mean no limit.
    return days <= 0 ? tr("Forever") : counted(days, QStringLiteral("day"));
}

int PreferencesLogic::keepBackupsDays(const QString& text) {
    static const QRegularExpression leadingNumber(QStringLiteral("^\\s*(\\d+)"));
    const QRegularExpressionMatch match = leadingNumber.match(text);
    // Only leading digits count: "45 days" gives 45, while "days", "" or a number too large for
    // int gives 0, which keepBackupsTitle shows as Forever.
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}
