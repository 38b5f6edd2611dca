/*
 * Builds throwaway git repositories with a scripted history by writing files and committing them
 * one after another. A Builder owns one repository folder: its constructor creates and initialises
 * it, write puts bytes into a file under it, and commit stages everything and records a commit
 * whose names and dates come through the environment. Each create function drives one Builder
 * strictly in order, so every commit captures exactly the files written or removed since the one
 * before, and returns the folder path. The cart helper yields two versions of one module, so the
 * commit that swaps them differs from its parent in separate places.
 */
#include "DemoRepository.h"

#include "GitRunner.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
class Builder {
public:
    // The folder is created with any missing parents, and the repository starts on a branch named
    // main whatever git's configured default is.
    Builder(const QString& parent, const QString& name)
        : m_path(parent + QLatin1Char('/') + name) {
        QDir().mkpath(m_path);
        git({QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"),
             QStringLiteral("main")});
    }

    // Overwrites the file given relative to the repository, creating its folders first; content is
    // written as raw bytes, so callers supply their own newlines.
    void write(const QString& file, const QByteArray& content) {
        const QString full = m_path + QLatin1Char('/') + file;
        QDir().mkpath(QFileInfo(full).path());
        QFile out(full);
        out.open(QIODevice::WriteOnly);
        out.write(content);
    }

    // Stages every change, deletions made straight on disk included, then commits with one name as
    // both author and committer.
    void commit(const QString& message, const QString& author, int hoursAgo) {
        git({QStringLiteral("add"), QStringLiteral("-A")});
        // Git's raw date form, seconds since the epoch with a UTC offset; hoursAgo 30 gives now
        // minus 108000 seconds, so the history is always recent relative to when it is built.
        const QString date = QStringLiteral("@%1 +0000")
                                 .arg(QDateTime::currentSecsSinceEpoch() - qint64(hoursAgo) * 3600);
        const QString email =
            author.section(QLatin1Char(' '), 0, 0).toLower() + QStringLiteral("@example.com");
        git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), message},
            {{QStringLiteral("GIT_AUTHOR_NAME"), author},
             {QStringLiteral("GIT_AUTHOR_EMAIL"), email},
             {QStringLiteral("GIT_COMMITTER_NAME"), author},
             {QStringLiteral("GIT_COMMITTER_EMAIL"), email},
             {QStringLiteral("GIT_AUTHOR_DATE"), date},
             {QStringLiteral("GIT_COMMITTER_DATE"), date}});
    }

    // Each call builds a fresh GitRunner on this folder and passes args and env through; its
    // result is not read.
    void git(const QStringList& args, const QMap<QString, QString>& env = {}) {
        GitRunner(m_path).runImpl(args, env, QString());
    }

    const QString& path() const { return m_path; }

private:
    QString m_path;
};

// Joins with newlines and appends one more, so each file ends in a newline; an empty list gives a
// lone newline.
QByteArray lines(const QStringList& list) {
    return list.join(QLatin1Char('\n')).toUtf8() + '\n';
}

// The cart module before and after counting quantities: three changes far enough apart to
// be three hunks, so the split sheet has something to split.
QByteArray cart(bool withQuantities) {
    // Header comment lines, the same in both versions.
    QStringList text{"// The shopping cart.", "//", "// Items are { name, price, quantity }.", ""};
    // With quantities, each price is multiplied by its quantity and the sum rounded to cents;
    // without, prices are summed as they are.
    text << "export function total(items) {"
         << "  let sum = 0;"
         << "  for (const item of items) {"
         << (withQuantities ? "    sum += item.price * item.quantity;" : "    sum += item.price;")
         << "  }" << (withQuantities ? "  return Math.round(sum * 100) / 100;" : "  return sum;")
         << "}"
         << "";
    // The filler lines are identical in both versions, so they only put distance between the
    // changed lines.
    for (int i = 1; i <= 6; ++i)
        text << QStringLiteral("// Rule %1 of the cart: keep it simple.").arg(i);
    text << ""
         << "export function count(items) {"
         << (withQuantities ? "  return items.reduce((n, item) => n + item.quantity, 0);"
                            : "  return items.length;")
         << "}"
         << "";
    // A second run of filler, numbered on from the first so no two lines repeat.
    for (int i = 7; i <= 12; ++i)
        text << QStringLiteral("// Rule %1 of the cart: keep it simple.").arg(i);
    // Only the new version gains isEmpty at the end, the third change; checkout imports it in a
    // later commit.
    if (withQuantities)
        text << ""
             << "export function isEmpty(items) {"
             << "  return items.length === 0;"
             << "}";
    return lines(text);
}
} // namespace

// Ten commits, the oldest forty days back and the newest one hour back; hoursAgo falls with each
// commit, so dates run in the same order as the history.
QString DemoRepository::createShop(const QString& parent, const QString& name) {
    Builder b(parent, name);
    const QString ada = QStringLiteral("Ada Lovelace");
    const QString grace = QStringLiteral("Grace Hopper");
    const QString linus = QStringLiteral("Linus Torvalds");
    b.write(QStringLiteral("README.md"), "# Shop frontend\n\nThe storefront of the demo shop.\n");
    b.write(QStringLiteral("src/cart.js"), cart(false));
    b.commit(QStringLiteral("Start the storefront"), ada, 24 * 40);
    b.write(QStringLiteral("src/checkout.js"),
            lines({"import { total } from './cart.js';", "", "export function checkout(cart) {",
                   "  const amount = total(cart.items);", "  return { amount, currency: 'EUR' };",
                   "}"}));
    b.commit(QStringLiteral("Add checkout"), grace, 24 * 12);
    // Swapping in the quantity version makes this the commit with three separate changes to one
    // file.
    b.write(QStringLiteral("src/cart.js"), cart(true));
    b.commit(QStringLiteral("Count quantities in the cart"), ada, 24 * 6);
    // Sixteen bytes of binary content; the length is passed because the literal holds zero bytes
    // that would otherwise end it early.
    b.write(QStringLiteral("assets/logo.png"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    b.write(QStringLiteral("src/logo.js"),
            lines({"// The logo in the header.", "export const logo = '/assets/logo.png';", "",
                   "export function logoAlt(shopName) {", "  return `${shopName} logo`;", "}"}));
    b.write(QStringLiteral("README.md"),
            "# Shop frontend\n\nThe storefront of the demo shop.\n\n![logo](assets/logo.png)\n");
    // One commit spanning three files: the binary, a new module and the README.
    b.commit(QStringLiteral("Add the logo"), linus, 24 * 5);
    b.write(QStringLiteral("src/checkout.js"),
            lines({"import { total, isEmpty } from './cart.js';", "",
                   "export function checkout(cart) {", "  if (isEmpty(cart.items)) {",
                   "    throw new Error('The cart is empty');", "  }",
                   "  const amount = total(cart.items);",
                   "  return { amount, currency: cart.currency ?? 'EUR' };", "}"}));
    b.commit(QStringLiteral("Refuse to check out an empty cart"), grace, 24 * 3);
    // A branch stacked on this one: its row carries the name.
    b.git({QStringLiteral("branch"), QStringLiteral("checkout-guard")});
    b.write(QStringLiteral("README.md"), "# Shop frontend\n\nThe storefront of the demo "
                                         "shop.\n\n![logo](assets/logo.png)\n\nRun `npm start`.\n");
    // The last five commits all fall within the last thirty hours.
    b.commit(QStringLiteral("WIP readme"), linus, 30);
    b.write(QStringLiteral("src/format.js"), lines({"export function money(amount, currency) {",
                                                    "  return new Intl.NumberFormat('en', { style: "
                                                    "'currency', currency }).format(amount);",
                                                    "}"}));
    b.commit(QStringLiteral("Format prices"), ada, 20);
    // Only the default currency argument changes, a one-line follow-up to the commit before it.
    b.write(QStringLiteral("src/format.js"),
            lines({"export function money(amount, currency = 'EUR') {",
                   "  return new Intl.NumberFormat('en', { style: 'currency', currency "
                   "}).format(amount);",
                   "}"}));
    b.commit(QStringLiteral("fix typo in format"), ada, 6);
    // A new file that no later commit touches.
    b.write(QStringLiteral("debug.log"), "checkout called\n");
    b.commit(QStringLiteral("debug logging (do not merge)"), grace, 3);
    b.write(
        QStringLiteral("src/checkout.js"),
        lines({"import { total, isEmpty } from './cart.js';",
               "import { money } from './format.js';", "", "export function checkout(cart) {",
               "  if (isEmpty(cart.items)) {", "    throw new Error('The cart is empty');", "  }",
               "  const amount = total(cart.items);", "  const currency = cart.currency ?? 'EUR';",
               "  return { amount, currency, label: money(amount, currency) };", "}"}));
    b.commit(QStringLiteral("Show a formatted total at checkout"), grace, 1);
    return b.path();
}

// Five commits; in each of the first three, shipping.json and price.js change, while legacy.js is
// created, edited and then deleted.
QString DemoRepository::createConflicted(const QString& parent, const QString& name) {
    Builder b(parent, name);
    // Two lines of it change on both sides: the resolver shows two regions amid context.
    const auto price = [](const QString& vat, const QString& label) {
        return lines({QStringLiteral("// Prices shown in the shop, VAT included."),
                      QStringLiteral("export const vat = ") + vat + QLatin1Char(';'),
                      QStringLiteral("export const currency = 'EUR';"), QString(),
                      QStringLiteral("export function gross(net) {"),
                      QStringLiteral("  return Math.round(net * (1 + vat) * 100) / 100;"),
                      QStringLiteral("}"), QString(),
                      QStringLiteral("export function label(amount) {"),
                      QStringLiteral("  return ") + label + QLatin1Char(';'), QStringLiteral("}")});
    };
    const QString ada = QStringLiteral("Ada Lovelace");
    b.write(QStringLiteral("config/shipping.json"), "{ \"free_above\": 50 }\n");
    b.write(QStringLiteral("src/price.js"),
            price(QStringLiteral("0.19"), QStringLiteral("`${amount.toFixed(2)} ${currency}`")));
    b.write(QStringLiteral("src/legacy.js"), "export const legacy = 1;\n");
    b.commit(QStringLiteral("Start the shipping rules"), ada, 24 * 4);
    b.write(QStringLiteral("config/shipping.json"), "{ \"free_above\": 60 }\n");
    b.write(QStringLiteral("src/price.js"),
            price(QStringLiteral("0.2"), QStringLiteral("`€ ${amount.toFixed(2)}`")));
    b.write(QStringLiteral("src/legacy.js"), "export const legacy = 2;\n");
    b.commit(QStringLiteral("Raise the free shipping limit"), ada, 24 * 3);
    b.write(QStringLiteral("config/shipping.json"), "{ \"free_above\": 75 }\n");
    b.write(QStringLiteral("src/price.js"),
            price(QStringLiteral("0.21"),
                  QStringLiteral("`${amount.toFixed(2)} ${currency} incl. VAT`")));
    // Removed straight from disk; commit's add -A stages the deletion.
    QFile::remove(b.path() + QStringLiteral("/src/legacy.js"));
    b.commit(QStringLiteral("Raise it again for the winter"), QStringLiteral("Grace Hopper"),
             24 * 2);
    // The two later commits only add new files.
    b.write(QStringLiteral("src/banner.js"), "export const banner = 'Winter sale';\n");
    b.commit(QStringLiteral("Add the winter banner"), QStringLiteral("Grace Hopper"), 20);
    b.write(QStringLiteral("src/footer.js"), "export const footer = 'Thanks for shopping';\n");
    b.commit(QStringLiteral("Thank shoppers in the footer"), ada, 2);
    return b.path();
}

// Three commits, each adding one markdown file.
QString DemoRepository::createDocs(const QString& parent, const QString& name) {
    Builder b(parent, name);
    b.write(QStringLiteral("index.md"), "# Docs\n");
    b.commit(QStringLiteral("Start the docs"), QStringLiteral("Grace Hopper"), 24 * 9);
    b.write(QStringLiteral("install.md"), "# Install\n\nRun the installer.\n");
    b.commit(QStringLiteral("Explain installing"), QStringLiteral("Grace Hopper"), 24 * 2);
    b.write(QStringLiteral("usage.md"), "# Usage\n\nOpen a repository.\n");
    b.commit(QStringLiteral("Explain usage"), QStringLiteral("Ada Lovelace"), 5);
    return b.path();
}
