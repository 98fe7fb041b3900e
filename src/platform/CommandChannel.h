// The local channel over which a second copy hands its command line to the running one.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;
class QLocalSocket;

namespace qarn {

// Receiving side. Reads every connection asynchronously, so a sender that stalls or sends
// garbage never blocks the window; a complete record goes to the handler, after which the
// sender gets one byte back and is let go.
class CommandChannelServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const QString& text)>;

    explicit CommandChannelServer(Handler handler, QObject* parent = nullptr);
    ~CommandChannelServer() override;

    // Only the holder of the instance lock may call this: it replaces any stale socket.
    bool listen(const QString& socketPath);
    QString socketPath() const { return m_path; }
    // Stops taking new senders (a closing player can no longer act on them).
    void close();

    // A second start sends its record right after connecting; one that has not sent all of it
    // by then is not one.
    static constexpr int kRecordDeadlineMs = 250;
    static constexpr int kListenBacklog = 256;
    // Senders served at once; a command line is handled in one go, so a few suffice.
    static constexpr int kMaxClients = 64;

private:
    void onNewConnection();
    void onReadyRead(QLocalSocket* socket);
    // Drops the longest-connected sender that has not sent its record; false when there is none.
    bool dropOldestUnfinished();
    void drop(QLocalSocket* socket);

    Handler m_handler;
    QLocalServer* m_server = nullptr;
    QList<QLocalSocket*> m_clients; // in the order they came
    QString m_path;
};

} // namespace qarn
