/*
 * Stands between clients and a server on the loopback address, passing bytes both ways with a set
 * delay, counting calls and round trips, and dropping or holding the replies to chosen methods.
 * One thread carries all the traffic: it accepts a client, opens a server connection for it,
 * queues what each side sends and passes on what is due. The public methods reach that thread
 * through a mutex, atomics and a pipe that wakes it. An armed call still goes to the server; only
 * its reply is affected, found by counting frames in order.
 */
#include "tests/support/Relay.h"

#include "platform/base/rpc/Messages.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <chrono>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

namespace {

// Reads the four-byte big-endian length in front of a frame; b must hold at least four bytes. The
// head itself is not counted: 00 00 01 02 gives 258, so the whole frame is 262 bytes.
quint32 frameLength(const QByteArray &b)
{
    const auto *p = reinterpret_cast<const uchar *>(b.constData());
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// Loops because send may take only part of the data. MSG_NOSIGNAL turns a write to a closed peer
// into an error return instead of a SIGPIPE that would end the process.
bool sendAll(int fd, const char *data, qsizetype n)
{
    while (n > 0) {
        const ssize_t w = ::send(fd, data, size_t(n), MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        data += w;
        n -= w;
    }
    return true;
}

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

struct Relay::Pair {
    enum class Fate { Pass, Drop, Hold };
    struct Piece {
        qint64 dueNs;
        QByteArray bytes;
        bool reply; // a whole reply frame (to the client): counted when passed on
    };
    int client = -1;
    int server = -1;
    QByteArray fromClient;  // the frame under way from the client, to spot the armed call
    QByteArray fromServer;  // the frame under way from the server
    std::deque<Fate> fates; // per call sent, oldest first: what becomes of its reply
    int clientFrames = 0;   // the log-on's answer included
    int serverFrames = 0;   // the server's greeting included
    int repliesPassed = 0;  // the log-on's verdict included
    bool holding = false;   // a reply is kept back, and everything behind it
    std::vector<QByteArray> heldFrames;
    // toServer holds raw chunks as received, toClient whole frames; each piece waits for those
    // queued before it.
    std::deque<Piece> toServer, toClient;
    bool closed = false;
};

Relay::Relay(quint16 serverPort) : m_serverPort(serverPort)
{
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // The port stays 0, so the system picks a free one, which getsockname reads back. The socket
    // listens before the thread starts, so a client may connect as soon as the constructor
    // returns.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listenFd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    ::listen(m_listenFd, 16);
    socklen_t len = sizeof a;
    ::getsockname(m_listenFd, reinterpret_cast<sockaddr *>(&a), &len);
    m_port = ntohs(a.sin_port);
    if (::pipe2(m_wake, O_CLOEXEC) != 0)
        m_wake[0] = m_wake[1] = -1;
    m_thread = std::thread([this] { run(); });
}

Relay::~Relay()
{
    // The flag is set before the wake-up so that the loop sees it on waking. The descriptors are
    // closed only after the join, since the thread uses them until then.
    m_stop.store(true);
    release();
    m_thread.join();
    ::close(m_listenFd);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

void Relay::dropReplyTo(const QString &method, int times)
{
    std::lock_guard<std::mutex> g(m_mutex);
    // Each matching call uses up one count, on whatever connection it comes: with times 2, the
    // next two calls of the method match.
    m_armed.push_back({(QStringLiteral("TServerMethods1.") + method).toUtf8(), times, false});
}

void Relay::holdReplyTo(const QString &method)
{
    std::lock_guard<std::mutex> g(m_mutex);
    m_armed.push_back({(QStringLiteral("TServerMethods1.") + method).toUtf8(), 1, true});
    m_released = false;
}

QString Relay::callLog()
{
    std::lock_guard<std::mutex> g(m_mutex);
    return m_callLog;
}

void Relay::resetCounts()
{
    // The loop counts a call and logs it under this same lock, so a reset cannot fall between the
    // two.
    std::lock_guard<std::mutex> g(m_mutex);
    m_roundTrips.store(0);
    m_calls.store(0);
    m_connections.store(0);
    m_callLog.clear();
}

void Relay::release()
{
    {
        std::lock_guard<std::mutex> g(m_mutex);
        // Set ahead of the byte, so the loop finds the flag when the byte wakes it. Only replies
        // already held at that moment are let go; one that arrives later waits for another
        // release.
        m_released = true;
    }
    const char c = 1;
    if (::write(m_wake[1], &c, 1) < 0) {
    }
}

void Relay::run()
{
    std::vector<std::unique_ptr<Pair>> pairs;
    const auto closePair = [](Pair &p) {
        // A second close could hit a descriptor number the system has since given to another
        // connection.
        if (p.closed)
            return;
        ::close(p.client);
        ::close(p.server);
        p.closed = true;
    };
    // The delay applies in each direction: with 5 ms, a call waits 5 ms on its way out and its
    // reply another 5 ms on the way back.
    const auto dueNow = [this] { return nowNs() + qint64(m_delayMs.load()) * 1000000; };
    // Pieces whose time has come go on, in order; false when a side is gone.
    const auto passDue = [this](Pair &p) {
        const qint64 now = nowNs();
        while (!p.toServer.empty() && p.toServer.front().dueNs <= now) {
            if (!sendAll(p.server, p.toServer.front().bytes.constData(), p.toServer.front().bytes.size()))
                return false;
            p.toServer.pop_front();
        }
        while (!p.toClient.empty() && p.toClient.front().dueNs <= now) {
            if (!sendAll(p.client, p.toClient.front().bytes.constData(), p.toClient.front().bytes.size()))
                return false;
            // A reply counts once it is sent to the client, not when it arrives from the server;
            // the round-trip test below depends on that.
            p.repliesPassed += p.toClient.front().reply ? 1 : 0;
            p.toClient.pop_front();
        }
        return true;
    };
    char buf[64 * 1024];
    while (!m_stop.load()) {
        // Woken when the next held piece is due, to the microsecond: a
        // round trip then takes the delay, not the delay rounded up.
        qint64 soonestNs = 200 * qint64(1000000);
        for (const auto &p : pairs) {
            if (p->closed)
                continue;
            for (const auto *q : {&p->toServer, &p->toClient})
                if (!q->empty())
                    soonestNs = qMin(soonestNs, qMax<qint64>(0, q->front().dueNs - nowNs()));
        }
        std::vector<pollfd> fds{{m_listenFd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        const size_t polled = pairs.size(); // a pair accepted below is polled next time
        for (const auto &p : pairs) {
            // Pair i takes slots 2 + 2i and 3 + 2i, so pair 1 is at 4 and 5. Closed pairs keep
            // their slots with descriptor -1, which poll skips.
            fds.push_back({p->closed ? -1 : p->client, POLLIN, 0});
            fds.push_back({p->closed ? -1 : p->server, POLLIN, 0});
        }
        const timespec wait{time_t(soonestNs / 1000000000), long(soonestNs % 1000000000)};
        if (::ppoll(fds.data(), nfds_t(fds.size()), &wait, nullptr) < 0 && errno != EINTR)
            break;
        if (fds[1].revents & POLLIN) {
            if (::read(m_wake[0], buf, sizeof buf) < 0) {
            }
            std::lock_guard<std::mutex> g(m_mutex);
            if (m_released) {
                // Held replies go out now, and what came behind them.
                for (auto &p : pairs)
                    if (p->holding && !p->closed) {
                        // Due time 0 adds no further delay: they go out in this pass unless
                        // earlier pieces still wait in front.
                        for (QByteArray &f : p->heldFrames)
                            p->toClient.push_back({0, std::move(f), true});
                        p->heldFrames.clear();
                        p->holding = false;
                    }
            }
        }
        if (fds[0].revents & POLLIN) {
            const int c = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0) {
                const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                sockaddr_in a{};
                a.sin_family = AF_INET;
                a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                a.sin_port = htons(m_serverPort);
                // If the server cannot be reached, the client is closed as well and not counted as
                // a connection.
                if (::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0) {
                    int one = 1;
                    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                    ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                    auto p = std::make_unique<Pair>();
                    p->client = c;
                    p->server = s;
                    pairs.push_back(std::move(p));
                    m_connections.fetch_add(1);
                } else {
                    ::close(s);
                    ::close(c);
                }
            }
        }
        for (size_t i = 0; i < polled; ++i) {
            Pair &p = *pairs[i];
            if (p.closed)
                continue;
            const short fromClient = fds[2 + 2 * i].revents;
            const short fromServer = fds[3 + 2 * i].revents;
            if (fromClient) {
                const ssize_t n = ::recv(p.client, buf, sizeof buf, 0);
                if (n <= 0) {
                    closePair(p);
                    continue;
                }
                p.toServer.push_back({dueNow(), QByteArray(buf, n), false});
                // Whole frames from the client: does one start a round
                // trip, is one the armed call?
                p.fromClient.append(buf, n);
                while (p.fromClient.size() >= 4 && p.fromClient.size() >= qsizetype(4 + frameLength(p.fromClient))) {
                    const qsizetype whole = 4 + frameLength(p.fromClient);
                    const QByteArray body = p.fromClient.mid(4, whole - 4);
                    p.fromClient.remove(0, whole);
                    const bool logOn = p.clientFrames++ == 0;
                    // A call starts a round trip when every earlier one has been answered. After
                    // the log-on one reply has passed: the first call makes clientFrames 2, and 2
                    // - 1 equals 1, so it starts one; a second call sent before the reply gives 3
                    // - 1 = 2 and does not.
                    const bool starts = !logOn && p.clientFrames - 1 == p.repliesPassed;
                    Pair::Fate fate = Pair::Fate::Pass;
                    QString method, error;
                    QVector<WireValue> params;
                    const bool isCall = messages::decodeCall(body, &method, &params, &error);
                    std::lock_guard<std::mutex> g(m_mutex);
                    if (!logOn) {
                        m_calls.fetch_add(1);
                        m_roundTrips.fetch_add(starts ? 1 : 0);
                        // A bar marks a call that starts a round trip, a space one sent before the
                        // earlier replies came: A, then B and C together, gives "|A|B C".
                        m_callLog += (starts ? QStringLiteral("|") : QStringLiteral(" "))
                            + method.mid(method.indexOf(QLatin1Char('.')) + 1);
                    }
                    if (isCall) {
                        for (Armed &a : m_armed) {
                            if (a.times > 0 && method.toUtf8() == a.method) {
                                --a.times;
                                fate = a.hold ? Pair::Fate::Hold : Pair::Fate::Drop;
                                break;
                            }
                        }
                    }
                    // The log-on's frame gets an entry too, because its verdict takes one off like
                    // any later reply.
                    p.fates.push_back(fate);
                }
            }
            if (fromServer) {
                const ssize_t n = ::recv(p.server, buf, sizeof buf, 0);
                if (n <= 0) {
                    closePair(p);
                    continue;
                }
                p.fromServer.append(buf, n);
                while (p.fromServer.size() >= 4 && p.fromServer.size() >= qsizetype(4 + frameLength(p.fromServer))) {
                    const qsizetype whole = 4 + frameLength(p.fromServer);
                    QByteArray frame = p.fromServer.left(whole);
                    p.fromServer.remove(0, whole);
                    // The greeting answers nothing; every later frame
                    // answers the oldest call still unanswered.
                    Pair::Fate fate = Pair::Fate::Pass;
                    if (p.serverFrames++ > 0 && !p.fates.empty()) {
                        fate = p.fates.front();
                        p.fates.pop_front();
                    }
                    // Frames behind a held reply are kept whatever their own fate, so the client
                    // gets its replies in order.
                    if (p.holding) {
                        p.heldFrames.push_back(std::move(frame));
                    } else if (fate == Pair::Fate::Drop) {
                        // The reply came whole: the server has done the work.
                        m_dropped.fetch_add(1);
                        // Closing also discards what is still queued for either side; the client
                        // sees a lost connection, not an answer.
                        closePair(p);
                        break;
                    } else if (fate == Pair::Fate::Hold) {
                        p.holding = true;
                        m_held.fetch_add(1);
                        p.heldFrames.push_back(std::move(frame));
                    } else {
                        p.toClient.push_back({dueNow(), std::move(frame), p.serverFrames > 1});
                    }
                }
                if (p.closed)
                    continue;
            }
        }
        // Every open pair is visited on each pass, as a piece can fall due without new traffic.
        for (auto &p : pairs)
            if (!p->closed && !passDue(*p))
                closePair(*p);
    }
    for (auto &p : pairs)
        closePair(*p);
}
