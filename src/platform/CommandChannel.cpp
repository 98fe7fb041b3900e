// Local-socket channel between a second copy and the running player.
#include "platform/CommandChannel.h"

#include "core/command/ForwardRecord.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <QVariant>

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
    // Beyond the cap, connections wait in Qt's and then the kernel's queue: a flood of clients
    // costs neither memory nor descriptors, and each waiting sender is let in as others leave.
    while (m_clients < kMaxClients && m_server->hasPendingConnections()) {
        QLocalSocket* socket = m_server->nextPendingConnection();
        ++m_clients;
        connect(socket, &QObject::destroyed, this, [this] {
            --m_clients;
            QTimer::singleShot(0, this, &CommandChannelServer::onNewConnection);
        });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // A sender that never finishes its record is dropped.
        QTimer::singleShot(kIdleTimeoutMs, socket, [socket] {
            if (!socket->property("qarnDone").toBool()) {
                socket->abort();
                socket->deleteLater(); // its slot is free again at once
            }
        });
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void CommandChannelServer::onReadyRead(QLocalSocket* socket) {
    if (socket->property("qarnDone").toBool()) {
        socket->readAll();
        return;
    }
    QByteArray buffer = socket->property("qarnBuffer").toByteArray();
    buffer += socket->read(kForwardMaxRecord - buffer.size());
    const auto header = peekForwardHeader(buffer);
    if (header && !isAcceptableHeader(*header)) {
        socket->abort();
        socket->deleteLater();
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
