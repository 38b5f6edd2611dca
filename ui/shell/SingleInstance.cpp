#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QLocalSocket>
#include <QSettings>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {
constexpr QDataStream::Version streamVersion = QDataStream::Qt_6_0;
constexpr char accepted[] = "opened\n";
// More than any command line holds; a peer that sends more is not a Tavrick.
constexpr qint64 largestMessage = 1 << 20;
// The running window may be busy a while reading its repositories at start.
constexpr int answerWaitMs = 30000;

QString userName() {
#ifdef Q_OS_UNIX
    return QString::number(getuid());
#else
    return qEnvironmentVariable("USERNAME");
#endif
}

bool fromThisUser([[maybe_unused]] const QLocalSocket& socket) {
#if defined(Q_OS_LINUX)
    ucred peer{};
    socklen_t size = sizeof peer;
    return getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer,
                      &size) == 0 &&
           peer.uid == getuid();
#elif defined(Q_OS_UNIX)
    uid_t uid = 0;
    gid_t gid = 0;
    return getpeereid(static_cast<int>(socket.socketDescriptor()), &uid, &gid) == 0 &&
           uid == getuid();
#else
    return true; // the pipe's access list already admits the user alone
#endif
}
} // namespace

QString SingleInstance::socketPath() {
    const QByteArray key = (userName() + QLatin1Char('\n') + QSettings().fileName()).toUtf8();
    const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex();
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
           QStringLiteral("/tavrick-") + QString::fromLatin1(hash.left(16));
}

SingleInstance::HandOff SingleInstance::handOff(const QStringList& repositories) {
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(2000))
        return HandOff::NoneRunning; // no socket, or one a crashed instance left
    QDataStream out(&socket);
    out.setVersion(streamVersion);
    out << repositories;
    socket.flush();
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(answerWaitMs))
            return HandOff::Unanswered;
    }
    return socket.readLine() == accepted ? HandOff::Delivered : HandOff::Unanswered;
}

bool InstanceServer::listen() {
    const QString path = SingleInstance::socketPath();
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &InstanceServer::accept,
            Qt::UniqueConnection);
    if (m_server.listen(path))
        return true;
    if (m_server.serverError() != QAbstractSocket::AddressInUseError)
        return false;
    // Nobody answered the hand-off, so the socket is a crashed instance's, unless another
    // launch claimed it a moment ago.
    QLocalSocket probe;
    probe.connectToServer(path);
    if (probe.waitForConnected(2000))
        return false;
    QLocalServer::removeServer(path);
    return m_server.listen(path);
}

void InstanceServer::accept() {
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        if (!fromThisUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        read(socket); // bytes may have come with the connection
    }
}

void InstanceServer::read(QLocalSocket* socket) {
    if (socket->bytesAvailable() > largestMessage) {
        socket->abort();
        return;
    }
    QDataStream in(socket);
    in.setVersion(streamVersion);
    in.startTransaction();
    QStringList paths;
    in >> paths;
    if (!in.commitTransaction())
        return; // the rest is on its way
    QStringList repositories;
    for (const QString& path : std::as_const(paths)) {
        if (QDir::isAbsolutePath(path))
            repositories.append(QDir::cleanPath(path));
    }
    socket->write(accepted);
    socket->disconnectFromServer();
    emit openRequested(repositories);
}
