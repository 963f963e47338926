#pragma once
// The server end of the remote-method transport: a listening TCP socket
// and one thread per client connection. A fault on one connection (a bad
// frame, a frame over the cap, a peer that goes away) ends that connection
// only.

#include "platform/base/wire/WireValue.h"

#include <QString>
#include <QVector>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// What one logged-on connection does with its calls.
class RpcSession {
public:
    virtual ~RpcSession() = default;
    // Carries out one call. `params` arrive as sent and leave with the
    // values to send back (every parameter, then the status or return
    // value). Returns false with *error when the call cannot be made at all
    // (unknown method, wrong parameters).
    virtual bool call(const QString &method, QVector<WireValue> &params, QString *error) = 0;
};

struct RpcServerOptions {
    QString bindAddress = QStringLiteral("0.0.0.0");
    quint16 port = 8080;
    quint32 frameCap = 64u * 1024u * 1024u;
    QString password;
    int idleTimeoutMs = -1; // a client may stay connected and idle for ever
};

class RpcServer {
public:
    using SessionFactory = std::function<std::unique_ptr<RpcSession>(const QString &user, const QString &peer)>;
    using Logger = std::function<void(const QString &)>;

    RpcServer(RpcServerOptions options, SessionFactory factory, Logger log);
    ~RpcServer();

    bool listen(QString *error);
    quint16 port() const { return m_port; }
    // Accepts connections until stop() is called.
    void run();
    // Ends the accept loop, closes every connection and waits for each
    // connection's thread to finish (a call under way is let finish).
    // Never call it from a connection's own thread.
    void stop();
    // Connections whose socket is still open.
    int activeConnections() const;

private:
    struct Connection {
        int fd = -1;
        QString peer;
        std::thread thread;
        std::atomic<bool> finished{false};
    };

    // One connection from log-on to its end; the socket stays open.
    void serve(int fd, const QString &peer);
    // Takes the connection out of the live set, then releases its socket,
    // so that a descriptor number reused by the next accept never meets a
    // stale entry.
    void closeConnection(Connection *c);
    // Joins the threads of connections that have ended.
    void reapFinished();

    RpcServerOptions m_opt;
    SessionFactory m_factory;
    Logger m_log;
    int m_listenFd = -1;
    int m_wakePipe[2] = {-1, -1};
    quint16 m_port = 0;
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_mutex;
    // Guarded by m_mutex: every connection whose thread has not been
    // joined, and the descriptors of those whose socket is still open.
    std::vector<std::unique_ptr<Connection>> m_connections;
    std::vector<int> m_liveFds;
};
