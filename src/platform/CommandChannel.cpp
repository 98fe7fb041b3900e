// Local-socket channel between a second copy and the running player.
#include "platform/CommandChannel.h"

#include "core/command/ForwardRecord.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <QVariant>

#include <utility>

namespace qarn {

CommandChannelServer::CommandChannelServer(Handler handler, QObject* parent)
    : QObject(parent), m_handler(std::move(handler)) {}

CommandChannelServer::~CommandChannelServer() {
    if (m_server)
        m_server->close();
}

bool CommandChannelServer::listen(const QString& socketPath) {
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        // A full kernel queue refuses a second start, which then tries again a few ms later;
        // a longer queue takes it at once, and the queue is emptied quickly.
        m_server->setListenBacklogSize(kListenBacklog);
        connect(m_server, &QLocalServer::newConnection, this,
                &CommandChannelServer::onNewConnection);
    }
    QLocalServer::removeServer(socketPath);
    if (!m_server->listen(socketPath))
        return false;
    m_path = socketPath;
    return true;
}

void CommandChannelServer::close() {
    if (m_server)
        m_server->close();
}

void CommandChannelServer::onNewConnection() {
    // Taken a few at a time with the event loop between: a second start's record, written right
    // after it connected, is read before later connections could push it out.
    for (int taken = 0; taken < kMaxClients / 4; ++taken) {
        if (!m_server->hasPendingConnections())
            return;
        // At the cap the oldest sender still short of its record makes room: a flood of silent
        // connections then cannot keep a real second start waiting. Beyond the cap with every
        // sender served, connections wait in Qt's and then the kernel's queue.
        if (m_clients.size() >= kMaxClients && !dropOldestUnfinished())
            return;
        QLocalSocket* socket = m_server->nextPendingConnection();
        m_clients.append(socket);
        connect(socket, &QObject::destroyed, this, [this, socket] {
            m_clients.removeOne(socket);
            QTimer::singleShot(0, this, &CommandChannelServer::onNewConnection);
        });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // A second start writes its whole record at once; one that has not is dropped.
        QTimer::singleShot(kRecordDeadlineMs, socket, [this, socket] {
            if (!socket->property("qarnDone").toBool())
                drop(socket);
        });
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
    QTimer::singleShot(0, this, &CommandChannelServer::onNewConnection);
}

bool CommandChannelServer::dropOldestUnfinished() {
    for (QLocalSocket* socket : std::as_const(m_clients)) {
        if (!socket->property("qarnDone").toBool() && !socket->property("qarnDropped").toBool()) {
            drop(socket);
            return true;
        }
    }
    return false;
}

// Its slot is free again at once; the object goes from the event loop.
void CommandChannelServer::drop(QLocalSocket* socket) {
    socket->setProperty("qarnDropped", true);
    m_clients.removeOne(socket);
    socket->abort();
    socket->deleteLater();
}

void CommandChannelServer::onReadyRead(QLocalSocket* socket) {
    if (socket->property("qarnDone").toBool() || socket->property("qarnDropped").toBool()) {
        socket->readAll();
        return;
    }
    QByteArray buffer = socket->property("qarnBuffer").toByteArray();
    buffer += socket->read(kForwardMaxRecord - buffer.size());
    const auto header = peekForwardHeader(buffer);
    if (header && !isAcceptableHeader(*header)) {
        drop(socket);
        return;
    }
    const auto text = decodeForwardRecord(buffer);
    if (!text) {
        socket->setProperty("qarnBuffer", buffer);
        return;
    }
    socket->setProperty("qarnDone", true);
    socket->setProperty("qarnBuffer", QVariant());
    // The handler may open a modal box; the socket must survive a close meanwhile.
    QPointer<QLocalSocket> guard(socket);
    if (m_handler)
        m_handler(*text);
    if (guard) {
        guard->write("\1", 1);
        guard->flush();
        guard->disconnectFromServer();
    }
}

} // namespace qarn
