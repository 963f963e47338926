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
    void stop();
    int activeConnections() const { return m_active.load(); }

private:
    void serve(int fd, QString peer);

    RpcServerOptions m_opt;
    SessionFactory m_factory;
    Logger m_log;
    int m_listenFd = -1;
    int m_wakePipe[2] = {-1, -1};
    quint16 m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_active{0};
    std::mutex m_threadsMutex;
    std::vector<int> m_clientFds;
};
