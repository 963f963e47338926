#pragma once
// The server end of the remote-method transport: a listening TCP socket
// and one thread per client connection. A fault on one connection (a bad
// frame, a frame over the cap, a peer that goes away) ends that connection
// only.
//
// Bounds against careless and hostile peers: a cap on logged-on sessions
// (kept within the process's descriptors, with a reserve for the
// listener), a cap on connections still in log-on (the oldest is dropped
// for a newer one, so a flood of silent connections cannot keep a good
// client out), an idle time-out, and a pause of the listener when accept
// runs out of descriptors instead of a busy loop.
//
// The calls themselves pass a gate (CallGate): no more run at once than
// max_running_calls, the others wait in the order they came. Hundreds of
// desks then take the processors in turns instead of all at once, which
// keeps the slowest call's wait near the average one's.

#include "platform/base/wire/WireValue.h"
#include "server/net/CallGate.h"

#include <QString>
#include <QVector>
#include <atomic>
#include <chrono>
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
    // Given once, before the first call: the flag is set (by another
    // thread) as soon as the peer has gone, so that a call under way can
    // stop its work. It outlives the session.
    virtual void watchPeer(const std::atomic<bool> *peerGone) { (void)peerGone; }
};

struct RpcServerOptions {
    QString bindAddress = QStringLiteral("0.0.0.0");
    quint16 port = 8080;
    quint32 frameCap = 64u * 1024u * 1024u;
    QString password;
    int idleTimeoutMs = -1;  // a logged-on client idle this long is closed; < 0: never
    int maxSessions = 200;   // logged-on connections at once (lowered to what the descriptors allow)
    int maxPending = 64;     // connections still in log-on at once
    int maxRunningCalls = 0; // calls carried out at once; <= 0: eight per processor core (CallGate)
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
    // The session cap in force: the setting, or less when the process's
    // descriptors would not carry that many.
    int sessionCap() const { return m_sessionCap; }

    // Descriptors one logged-on session may hold (socket, database, its
    // journal files), and those kept back for the listener and the server.
    static constexpr int kFdsPerSession = 4;
    static constexpr int kReservedFds = 32;

private:
    struct Connection {
        int fd = -1;
        QString peer;
        std::thread thread;
        std::atomic<bool> finished{false};
        std::atomic<bool> peerGone{false};
        // Guarded by m_mutex.
        bool open = true;        // the socket is not closed yet
        bool loggedOn = false;   // counts against the session cap
        bool dropped = false;    // shut down to make room for a newer log-on
        bool watched = true;     // the accept loop still watches it for the peer's close
        quint64 serial = 0;      // accept order
        std::chrono::steady_clock::time_point acceptedAt{};
    };

    // One connection from log-on to its end; the socket stays open.
    void serve(Connection *c);
    // The calls of a logged-on connection, until it ends.
    void callLoop(int fd, const QString &peer, RpcSession &session, const std::atomic<bool> &peerGone);
    // Takes the connection out of the live set, then releases its socket,
    // so that a descriptor number reused by the next accept never meets a
    // stale entry.
    void closeConnection(Connection *c);
    // Joins the threads of connections that have ended.
    void reapFinished();
    // Takes a session place for a connection whose proof was good; false
    // when the cap is reached (with the count in *open).
    bool takeSessionPlace(Connection *c, int *open);
    // Shuts down the oldest connection still in log-on; unless `anyAge`,
    // only one silent for longer than a client's log-on takes. Under m_mutex.
    bool dropOldestPendingLocked(bool anyAge);
    void wake();

    RpcServerOptions m_opt;
    SessionFactory m_factory;
    Logger m_log;
    int m_listenFd = -1;
    int m_wakePipe[2] = {-1, -1};
    quint16 m_port = 0;
    int m_sessionCap = 0;
    quint64 m_serial = 0;
    std::atomic<bool> m_stopping{false};
    CallGate m_gate;
    // Connection threads looking for their next request before they sleep.
    std::atomic<int> m_lookingAhead{0};
    mutable std::mutex m_mutex;
    // Guarded by m_mutex: every connection whose thread has not been joined.
    std::vector<std::unique_ptr<Connection>> m_connections;
};
