/*
 * Scans for pairs of backquotes, escaping the plain stretch before each pair and wrapping what
 * lies inside in code tags.
 */
#include "InlineMarkup.h"

QString InlineMarkup::toHtml(const QString& text) {
    const QStringView view(text);
    QString html;
    qsizetype plainStart = 0;
    for (qsizetype open = view.indexOf(u'`'); open >= 0; open = view.indexOf(u'`', plainStart)) {
        const qsizetype close = view.indexOf(u'`', open + 1);
        // An unpaired backquote ends the scan, and it stays in the escaped remainder, so "a `b"
        // comes out unchanged.
        if (close < 0)
            break;
        html += view.sliced(plainStart, open - plainStart).toString().toHtmlEscaped() +
                QStringLiteral("<code>") +
                view.sliced(open + 1, close - open - 1).toString().toHtmlEscaped() +
                QStringLiteral("</code>");
        plainStart = close + 1;
    }
    return html + view.sliced(plainStart).toString().toHtmlEscaped();
}
