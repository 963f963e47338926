#pragma once
// A TCP relay between a client and a test server, on a loopback port of
// its own, that can lose or hold the reply of a chosen call (the link that
// fails after the server has done the work), hold every piece back for a
// chosen time each way (a branch far from its server), and count the
// round trips a client waited for. Each connection made to the relay gets
// one to the server; frames pass through unchanged and in order, in their
// own thread, so that a client blocked in a call is relayed all the same.
//
//   Relay relay(server.port());
//   relay.dropReplyTo("Update_HySk", 2);   // the next two such replies are lost
//   Load_Server("127.0.0.1", relay.portText());

#include <QByteArray>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class Relay {
public:
    explicit Relay(quint16 serverPort);
    ~Relay();
    Relay(const Relay &) = delete;
    Relay &operator=(const Relay &) = delete;

    quint16 port() const { return m_port; }
    QString portText() const { return QString::number(m_port); }

    // The replies to the next `times` calls of `method` ("Update_HySk"):
    // once such a reply has come whole from the server, both sides of its
    // connection are closed and the reply is not passed on. Several
    // methods may be armed at once.
    void dropReplyTo(const QString &method, int times = 1);
    // The reply to the next call of `method` is kept back, its connection
    // left open, until release() (or the relay's end).
    void holdReplyTo(const QString &method);
    void release();
    // Replies lost, and calls of the armed method seen, so far.
    int dropped() const { return m_dropped.load(); }
    // Replies held back that have come whole from the server so far.
    int held() const { return m_held.load(); }

    // Every piece passes on only `ms` after it came, in each direction: a
    // round trip takes twice that on top of the server's work.
    void setDelayMs(int ms) { m_delayMs.store(ms); }
    // The waits of the clients so far: a call that goes out while every
    // call of its connection has been answered starts a round trip; calls
    // sent behind it before its reply came ride along. A log-on counts as
    // none (connections() counts those).
    int roundTrips() const { return m_roundTrips.load(); }
    // Calls passed on so far (log-ons not counted).
    int calls() const { return m_calls.load(); }
    int connections() const { return m_connections.load(); }
    // The methods called so far, in order, with "|" before each that
    // started a round trip: "|Select_Hyqj Select_Yxsd|Update_HySk".
    QString callLog();
    void resetCounts();

private:
    struct Pair;
    void run();

    int m_listenFd = -1;
    int m_wake[2] = {-1, -1};
    quint16 m_port = 0;
    quint16 m_serverPort = 0;
    struct Armed {
        QByteArray method;
        int times = 0;
        bool hold = false;
    };
    std::mutex m_mutex;
    std::vector<Armed> m_armed; // guarded by m_mutex
    QString m_callLog;          // guarded by m_mutex
    bool m_released = false;
    std::atomic<int> m_dropped{0};
    std::atomic<int> m_held{0};
    std::atomic<int> m_delayMs{0};
    std::atomic<int> m_roundTrips{0};
    std::atomic<int> m_calls{0};
    std::atomic<int> m_connections{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
