#pragma once

#include <QLocalServer>
#include <QObject>
#include <QStringList>

class QLocalSocket;

// One Tavrick window per user and settings location: a later launch hands its repositories to
// the running one over a local socket and ends. Only the user's own processes can reach the
// socket, and the running window takes nothing from it but absolute paths to open.
namespace SingleInstance {
enum class HandOff { Delivered, NoneRunning, Unanswered };

// The socket's path: in the user's runtime folder, named after the user and the settings
// file, so a run with its own HOME or XDG folders never meets another.
QString socketPath();
// Sends `repositories` (absolute paths) to the running instance and waits until it took them.
HandOff handOff(const QStringList& repositories);
} // namespace SingleInstance

// The running instance's end: every later launch's repositories arrive as `openRequested`.
class InstanceServer : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    // Claims the socket, replacing one a crashed instance left behind. False when it cannot,
    // and then this window simply runs alone.
    bool listen();

signals:
    void openRequested(const QStringList& repositories);

private:
    void accept();
    void read(QLocalSocket* socket);

    QLocalServer m_server;
};
