#pragma once

#include <QString>

// Some of the sheets' texts mark a command or a ref as `code`; Qt's text items want HTML.
namespace InlineMarkup {
// Qt rich text for `text`: each pair of backquotes becomes monospaced code without the quotes,
// and everything else is escaped. A backquote without a partner stays as written.
QString toHtml(const QString& text);
} // namespace InlineMarkup
