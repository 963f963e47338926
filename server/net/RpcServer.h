#pragma once
// The server end of the remote-method transport: a listening TCP socket,
// a thread per connection for its log-on, a few workers that carry out
// the calls of every logged-on connection as their requests come in, and
// one lane for the calls that write. A
// fault on one connection (a bad frame, a frame over the cap, a peer that
// goes away) ends that connection only.
//
// Bounds against careless and hostile peers: a cap on logged-on sessions
// (kept within the process's descriptors, with a reserve for the
// listener), a cap on connections still in log-on (the oldest is dropped
// for a newer one, so a flood of silent connections cannot keep a good
// client out, nor take the descriptors kept for the sessions the cap
// allows), a connection refused, not the process ended, when no thread
// can be started for its log-on, an idle time-out that counts only
// silence, and a pause of the listener when accept runs out of
// descriptors instead of a busy loop.
//
// The workers: max_running_calls of them wait on one epoll set that holds
// every logged-on connection, each armed for one event at a time. A
// request that has come whole is carried out by the worker that found it,
// which sends the reply and goes on to the next ready connection without
// sleeping while there is one. So no more calls run at once than there are
// workers, the others wait in the order their requests came, and a busy
// server pays no wake-up of a sleeping thread per call, as it would with a
// thread per connection. No worker ever waits on a peer: a frame that has
// not come whole is kept until the rest comes, and a reply the socket does
// not take at once goes out as the peer reads it.
//
// No worker waits for the write lock. The database lets one writer in at
// a time, so calls that write go to the writer's lane: one thread that
// carries them out in the order they came, while the workers go on with
// reads, echoes and log-ons. A call that waits there holds nothing but its
// place in line: when its client goes, it is dropped; when it has waited
// longer than a writer may hold the lock (with a margin), it is refused as
// busy. A reading call that meets a statement that writes moves to the
// lane. The clean-up of a session that ends (a write too) runs on the lane.
//
// Why nothing deadlocks: a session holds no transaction and no database
// lock between its calls (a writing method opens and ends its transaction
// within the call, and client statements cannot open one), readers never
// wait for writers, and the one writer waits only for the server's own
// work outside any call.
//
// Replies held for peers that read slowly are bounded across all sessions
// (reply_memory): past the bound the peer that has waited longest to read
// is closed first.

#include "platform/base/wire/Frame.h"
#include "platform/base/wire/WireValue.h"

#include <QString>
#include <QVector>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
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
    // Whether the method writes: such calls go to the writer's lane.
    virtual bool writes(const QString &method) const
    {
        (void)method;
        return false;
    }
    // The same as call(), on a worker, where the call must not wait for the
    // write lock: when it turns out to write, it returns false with
    // *needsWriter set, nothing of it kept and `params` as they came, and
    // it is carried out again on the writer's lane.
    virtual bool callOnWorker(const QString &method, QVector<WireValue> &params, QString *error, bool *needsWriter)
    {
        *needsWriter = false;
        return call(method, params, error);
    }
    // Answers a call without carrying it out, as refused with `message`
    // (a writing call that waited too long). Touches no database.
    virtual bool refuse(const QString &method, QVector<WireValue> &params, const QString &message, QString *error)
    {
        (void)method;
        (void)params;
        *error = message;
        return false;
    }
    // Before a call that carries a request id (a saving call), and with 0
    // before one that carries none: the session books the id with the
    // call's outcome, and answers a repeat of it from that record.
    virtual void setRequestId(quint64 id) { (void)id; }
    // Given once, before the first call: the flag is set (by another
    // thread) as soon as the peer has gone, so that a call under way can
    // stop its work. It outlives the session.
    virtual void watchPeer(const std::atomic<bool> *peerGone) { (void)peerGone; }
    // On a worker, before a writing call goes into the writer's line: work
    // of the call that needs no lock (so that the lane does not carry it
    // for every writer behind).
    virtual void prepareWrite(const QString &method, const QVector<WireValue> &params)
    {
        (void)method;
        (void)params;
    }
    // When the session ends, before its clean-up waits for the writer's
    // lane: gives back at once what the clean-up does not need (its own
    // database connection), so that sessions ending behind a long write
    // hold no descriptors while they wait.
    virtual void release() {}
};

struct RpcServerOptions {
    QString bindAddress = QStringLiteral("0.0.0.0");
    quint16 port = 8080;
    quint32 frameCap = 64u * 1024u * 1024u;
    QString password;
    int idleTimeoutMs = -1;  // a logged-on client idle this long is closed; < 0: never
    int maxSessions = 200;   // logged-on connections at once (lowered to what the descriptors allow)
    int maxPending = 64;     // connections still in log-on at once
    // Calls carried out at once, the workers; <= 0: two per processor core,
    // at least 16.
    int maxRunningCalls = 0;
    // A writing call waits in line at most this long, then is refused as
    // busy; < 0: no limit.
    int writeWaitMs = -1;
    // Bytes of replies held for peers that have not read them, across all
    // sessions; 0: no bound.
    qint64 replyMemory = 0;
    // Told to a client at log-on, so that it bounds its wait for a reply by
    // them: a statement's time and a saving call's whole time with the
    // write lock (0: none), beside writeWaitMs.
    int statementMs = 0;
    int writeLockMs = 0;
    // A reply the peer has read nothing of for this long ends its
    // connection; a peer that keeps reading, however slowly, keeps it.
    int replyTimeoutMs = 60000;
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
    // Ends the accept loop, closes every connection and waits for every
    // thread of the server to finish (a call under way is let finish).
    // Never call it from a worker or a log-on thread.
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
    // Who may touch a logged-on connection: a worker that won it from the
    // epoll set (Busy), or, while it waits there (Armed), the accept loop,
    // which may expire it.
    enum Turn : int { Armed, Busy, Expired };
    struct Connection {
        int fd = -1;
        QString peer;
        std::thread logon;                // runs the log-on, then hands the connection to the workers
        std::atomic<bool> logonDone{false};
        std::atomic<bool> peerGone{false};
        // Once logged on; touched only by the worker whose turn it is.
        std::unique_ptr<RpcSession> session;
        std::atomic<int> turn{Busy};
        std::atomic<qint64> deadlineMs{0}; // on the steady clock; 0: none
        QByteArray in;                     // received, not yet a whole frame
        frame::Body out;                   // a reply the socket has not taken whole
        qsizetype outSent = 0;
        bool waitingForReader = false;     // `out` has waited for the peer to read it
        std::atomic<bool> armedForWriting{false}; // its deadline is that of a reply, not of silence
        std::atomic<bool> evict{false};    // its held reply must make room: end it rather than wait
        // Guarded by m_heldMutex: the bytes counted against reply_memory for
        // its reply (being built, then still unsent), and since when; whether the reply
        // waits for the peer (in m_held), since when the peer has read
        // nothing of it, and what the socket still held then.
        qint64 heldBytes = 0;
        quint64 buildOrder = 0; // when the reply began to take room
        bool held = false;
        qint64 readAtMs = 0;
        int queued = 0;
        // Guarded by m_mutex.
        bool open = true;        // the socket is not closed yet
        bool loggedOn = false;   // counts against the session cap
        bool dropped = false;    // shut down to make room for a newer log-on
        bool watched = true;     // the accept loop still watches it for the peer's close
        bool served = false;     // in the workers' epoll set
        quint64 serial = 0;      // accept order
        std::chrono::steady_clock::time_point acceptedAt{};
    };

    // The log-on of one connection, on its own thread; then the connection
    // is handed to the workers, or closed.
    void logOn(Connection *c);
    // Arms the connection for its next event in the workers' set.
    void arm(Connection *c, bool forWriting, int op);
    // A worker's loop.
    void work();
    // What a worker does with a connection whose event it took: sends what
    // is left of a reply, carries out every request that has come whole,
    // and arms it again or ends it.
    void serveReady(Connection *c);
    // The reply to one request, or the request handed to the writer's lane.
    enum class Answer { Reply, Queued, Close };
    Answer answer(Connection *c, const QByteArray &request, frame::Body *reply);
    // A call for the writer's lane, and the lane's loop.
    struct WriteJob {
        Connection *c = nullptr;
        QString method;
        QVector<WireValue> params;
        qint64 refuseAtMs = 0; // on the steady clock; 0: never
        quint64 requestId = 0;
    };
    bool queueWrite(Connection *c, QString method, QVector<WireValue> params, quint64 requestId);
    void writeLane();
    // Carries out a call on the lane and sends what the socket takes of
    // its reply at once; the rest, and the connection's next request, are
    // a worker's.
    void runWrite(WriteJob &job);
    // Takes the connection's call out of the lane's line; false when it is
    // not there (being carried out, or none).
    bool unqueueWrite(Connection *c);
    // Refuses the calls that have waited in line too long; returns the
    // milliseconds until the next could, or -1.
    int refuseOverdueWrites();
    // A session that ended is closed on the writer's lane (its clean-up
    // writes), or here once the lane is gone.
    void retire(std::unique_ptr<RpcSession> session);
    // The count of a connection's reply against reply_memory. While a call
    // builds it, reserveReply() takes room for its buffers as they grow,
    // making room or waiting for it (when `mayWait`); false when none can
    // be had, with the reason in *why. settleReply() counts the reply as
    // built. A reply the socket does not take whole waits for its reader
    // (holdReply, `first`), counted by what is still unsent (holdReply
    // again as the peer reads), until it has gone or the connection ends
    // (releaseReply).
    class ReplyBudget;
    bool reserveReply(Connection *c, qint64 bytes, bool mayWait, QString *why);
    bool settleReply(Connection *c, bool mayWait, QString *why);
    void holdReply(Connection *c, bool first);
    void releaseReply(Connection *c);
    // Under m_heldMutex: ends the held replies of peers that have read
    // nothing for a while, the one silent longest first, until `bytes`
    // more fit.
    void makeRoomLocked(Connection *c, qint64 bytes);
    // Ends a logged-on connection: its session, its place in the set, its socket.
    void endSession(Connection *c);
    // Takes the connection out of the live set, then releases its socket,
    // so that a descriptor number reused by the next accept never meets a
    // stale entry. The connection may be freed as soon as this returns.
    void closeConnection(Connection *c);
    // Joins the log-on threads that have ended and frees the connections
    // that are over.
    void reapFinished();
    // Expires the connections waiting past their deadline; returns the
    // milliseconds until the next deadline could pass, or -1.
    int expireOverdue();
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
    int m_epoll = -1;
    int m_stopEvent = -1; // readable once stop() is called: every worker leaves
    quint16 m_port = 0;
    int m_sessionCap = 0;
    // Connections in log-on at most, whatever their age: within the
    // descriptors left beside those kept for the sessions the cap allows.
    int m_pendingCap = 1;
    quint64 m_serial = 0;
    std::atomic<bool> m_stopping{false};
    int m_workerCount = 0;
    std::vector<std::thread> m_workers;
    // Workers in a call, and those looking for the next request before they sleep.
    std::atomic<int> m_inCalls{0};
    std::atomic<int> m_lookingAhead{0};
    // Few calls under way: a thread may look for its next work before it
    // sleeps without taking a processor from the calls.
    bool farFromBusy() const { return m_inCalls.load(std::memory_order_relaxed) < m_workerCount / 4; }
    // When the accept loop looks at the deadlines next (ms of nowMs();
    // 0 while it is awake and will look anyway).
    std::atomic<qint64> m_acceptLooksAtMs{0};
    // The writes in m_writes, for the lane to look at without the lock.
    std::atomic<int> m_writesWaiting{0};
    mutable std::mutex m_mutex;
    // Guarded by m_mutex: every connection not yet freed; whether run() is
    // in its loop.
    std::vector<std::unique_ptr<Connection>> m_connections;
    bool m_acceptLoopRunning = false;
    std::condition_variable m_acceptLoopEnded;
    // The writer's lane. Guarded by m_laneMutex: the calls in line, the
    // sessions to close, whether the lane is to stop or is gone.
    std::mutex m_laneMutex;
    std::condition_variable m_laneWake;
    std::deque<WriteJob> m_writes;
    std::vector<std::unique_ptr<RpcSession>> m_retired;
    bool m_laneStopping = false;
    bool m_laneGone = false;
    std::thread m_lane;
    // The replies that wait for their readers; the bytes counted for all
    // replies; the calls that wait for room, and the bytes they hold.
    std::mutex m_heldMutex;
    std::condition_variable m_roomFreed;
    std::vector<Connection *> m_held;
    qint64 m_heldBytes = 0;
    std::vector<Connection *> m_roomWaiters;
    qint64 m_waitingBytes = 0;
    quint64 m_buildOrder = 0;
};
