#include "DesktopServices.h"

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

// Arguments as written: quotes removed, escapes undone, field codes untouched.
std::optional<QStringList> splitExec(const QString& exec) {
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == u'"') {
                quoted = false;
            } else if (c == u'\\' && i + 1 < exec.size() &&
                       QStringView(u"\"`$\\").contains(exec[i + 1])) {
                current += exec[++i];
            } else {
                current += c;
            }
        } else if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') {
            if (inArgument)
                arguments.append(current);
            current.clear();
            inArgument = false;
        } else if (c == u'"') {
            quoted = true;
            inArgument = true;
        } else if (c == u'\\' && i + 1 < exec.size()) {
            // Not allowed unquoted by the format, but writers mean what a shell would.
            current += exec[++i];
            inArgument = true;
        } else {
            current += c;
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
    const std::optional<QStringList> written = splitExec(exec);
    if (!written || written->isEmpty() || written->first().isEmpty() ||
        hasFieldCode(written->first()))
        return std::nullopt;

    QStringList result;
    bool fileUsed = false;
    for (const QString& argument : *written) {
        QString expanded;
        for (qsizetype i = 0; i < argument.size(); ++i) {
            if (argument[i] != u'%' || i + 1 == argument.size()) {
                expanded += argument[i];
                continue;
            }
            const QChar code = argument[++i];
            if (code == u'%') {
                expanded += u'%';
            } else if (isFileFieldCode(code) && !fileUsed) {
                expanded += filePath;
                fileUsed = true;
            }
            // Every other code (%i %c %k, the deprecated ones, a second file code) expands to
            // nothing.
        }
        // An argument made only of dropped codes disappears; a written "" stays.
        if (expanded.isEmpty() && !argument.isEmpty())
            continue;
        result.append(expanded);
    }
    // Without a file code the entry would start without the file, which is never what the user
    // asked for; launchers append it in that case too.
    if (!fileUsed)
        result.append(filePath);
    return result;
}
