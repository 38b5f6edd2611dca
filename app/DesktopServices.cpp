#include "DesktopServices.h"

#include "ShellQuote.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QStringDecoder>

namespace {
class SystemDesktopServices final : public DesktopServices {
public:
    bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }

    bool startDetached(const QString& program, const QStringList& arguments) override {
        return QProcess::startDetached(program, arguments);
    }

    void revealInFileManager(const QString& path) override {
        const QString absolute = QFileInfo(path).absoluteFilePath();
        const QUrl folder = QUrl::fromLocalFile(QFileInfo(absolute).absolutePath());
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            QDesktopServices::openUrl(folder);
            return;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"),
            QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        call << QStringList{QUrl::fromLocalFile(absolute).toString(QUrl::FullyEncoded)}
             << QString();
        // Asynchronous so a slow or absent file manager never stalls the window.
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                         [folder](QDBusPendingCallWatcher* finished) {
                             if (finished->isError())
                                 QDesktopServices::openUrl(folder);
                             finished->deleteLater();
                         });
    }
};

QMutex currentMutex;
std::shared_ptr<DesktopServices> currentServices;

// String-type escapes of desktop entry values; unknown ones stay as written.
QString unescapeValue(const QString& value) {
    QString result;
    result.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\' || i + 1 == value.size()) {
            result += value[i];
            continue;
        }
        const QChar next = value[i + 1];
        if (next == u's')
            result += u' ';
        else if (next == u'n')
            result += u'\n';
        else if (next == u't')
            result += u'\t';
        else if (next == u'r')
            result += u'\r';
        else if (next == u'\\')
            result += u'\\';
        else {
            result += value[i];
            continue;
        }
        ++i;
    }
    return result;
}

// One argument as written: quotes removed, escapes undone, field codes untouched.
struct ExecArgument {
    QString text;
    bool quoted = false; // some of it was quoted or escaped
};

std::optional<QList<ExecArgument>> splitExec(const QString& exec) {
    QList<ExecArgument> arguments;
    ExecArgument current;
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == u'"') {
                quoted = false;
            } else if (c == u'\\' && i + 1 < exec.size() &&
                       QStringView(u"\"`$\\").contains(exec[i + 1])) {
                current.text += exec[++i];
            } else {
                current.text += c;
            }
        } else if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') {
            if (inArgument)
                arguments.append(current);
            current = {};
            inArgument = false;
        } else if (c == u'"') {
            quoted = true;
            current.quoted = true;
            inArgument = true;
        } else if (c == u'\\' && i + 1 < exec.size()) {
            // Not allowed unquoted by the format, but writers mean what a shell would.
            current.text += exec[++i];
            current.quoted = true;
            inArgument = true;
        } else {
            current.text += c;
            inArgument = true;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inArgument)
        arguments.append(current);
    return arguments;
}

bool isFileFieldCode(QChar code) {
    return code == u'f' || code == u'F' || code == u'u' || code == u'U';
}

bool hasFieldCode(const QString& argument) {
    for (qsizetype i = 0; i + 1 < argument.size(); ++i) {
        if (argument[i] == u'%') {
            if (argument[i + 1] != u'%')
                return true;
            ++i;
        }
    }
    return false;
}

// A quoted argument that holds a file code among other text is a command line for a shell
// (`sh -c "edit %f"`): the format leaves it undefined, and a name put there as it is would be
// read as shell text.
bool isShellText(const ExecArgument& argument) {
    return argument.quoted && hasFieldCode(argument.text) &&
           !(argument.text.size() == 2 && argument.text[0] == u'%' &&
             isFileFieldCode(argument.text[1]));
}

// The argument with its field codes expanded: the first file code (across all arguments)
// becomes `file`, `%%` a percent sign, and every other code (%i %c %k, the deprecated ones, a
// second file code) nothing. In shell text the file goes in shell-quoted, and nowhere inside
// the text's own quotes, where no quoting could keep it from being read; nothing then.
std::optional<QString> expandFieldCodes(const ExecArgument& argument, const QString& file,
                                        bool& fileUsed) {
    const bool shellText = isShellText(argument);
    const QString& text = argument.text;
    QChar shellQuote; // ' or " while inside those in shell text
    QString expanded;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'%' || i + 1 == text.size()) {
            expanded += c;
            if (!shellText)
                continue;
            if (c == u'\\' && shellQuote != u'\'' && i + 1 < text.size())
                expanded += text[++i];
            else if ((c == u'\'' || c == u'"') && (shellQuote.isNull() || shellQuote == c))
                shellQuote = shellQuote.isNull() ? c : QChar();
            continue;
        }
        const QChar code = text[++i];
        if (code == u'%') {
            expanded += u'%';
        } else if (isFileFieldCode(code) && !fileUsed) {
            if (shellText && !shellQuote.isNull())
                return std::nullopt;
            expanded += shellText ? shellQuoted(file) : file;
            fileUsed = true;
        }
    }
    return expanded;
}
} // namespace

DesktopServices::~DesktopServices() = default;

std::shared_ptr<DesktopServices> DesktopServices::current() {
    const QMutexLocker lock(&currentMutex);
    if (!currentServices)
        currentServices = std::make_shared<SystemDesktopServices>();
    return currentServices;
}

void DesktopServices::setCurrent(std::shared_ptr<DesktopServices> services) {
    const QMutexLocker lock(&currentMutex);
    currentServices = std::move(services);
}

std::optional<QString> DesktopEntry::readExec(const QString& desktopFilePath) {
    QFile file(desktopFilePath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(file.readAll());
    if (decoder.hasError())
        return std::nullopt;

    bool inMainGroup = false;
    for (const QStringView rawLine : QStringView(text).split(u'\n')) {
        const QStringView line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // Actions have their own Exec lines; only the entry's own one launches the app.
            inMainGroup = line == u"[Desktop Entry]";
            continue;
        }
        if (!inMainGroup)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0 || line.first(equals).trimmed() != u"Exec")
            continue;
        return unescapeValue(line.sliced(equals + 1).trimmed().toString());
    }
    return std::nullopt;
}

std::optional<QStringList> DesktopEntry::commandLine(const QString& exec, const QString& filePath) {
    const std::optional<QList<ExecArgument>> written = splitExec(exec);
    if (!written || written->isEmpty() || written->first().text.isEmpty() ||
        hasFieldCode(written->first().text))
        return std::nullopt;

    QStringList result;
    bool fileUsed = false;
    for (const ExecArgument& argument : *written) {
        const std::optional<QString> expanded = expandFieldCodes(argument, filePath, fileUsed);
        if (!expanded)
            return std::nullopt;
        // An argument made only of dropped codes disappears; a written "" stays.
        if (expanded->isEmpty() && !argument.text.isEmpty())
            continue;
        result.append(*expanded);
    }
    // Without a file code the entry would start without the file, which is never what the user
    // asked for; launchers append it in that case too.
    if (!fileUsed)
        result.append(filePath);
    return result;
}
