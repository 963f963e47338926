#include "server/net/RpcServer.h"

#include "platform/base/rpc/Logon.h"
#include "platform/base/rpc/Messages.h"
#include "platform/base/wire/Cbor.h"
#include "platform/base/wire/Codec.h"
#include "platform/base/wire/Frame.h"

#include <QCborMap>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <linux/sockios.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iterator>
#include <limits>
#include <system_error>

namespace {

constexpr int kLogonTimeoutMs = 10000;
// How many calls a client may send ahead of their replies.
constexpr int kCallsAhead = 16;
// How long the listener rests when accept finds no descriptor free.
constexpr int kAcceptPauseMs = 100;
// How long a worker looks for the next request after a call before it
// sleeps: a desk's calls come in runs, and a sleeping thread's wake-up on
// an idle machine costs about as much as a look-up itself.
constexpr int kLookAheadUs = 200;

// Looks for `found` for kLookAheadUs, yielding the processor between looks.
template <typename Found>
bool lookAhead(Found found)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(kLookAheadUs);
    for (;;) {
        if (found())
            return true;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        sched_yield();
    }
}
// How often the accept loop looks at the deadlines while one may pass.
constexpr int kSweepMs = 250;
// What the packets of any call may take decoded, however small its frame.
constexpr qint64 kDecodeFloor = 32 * 1024 * 1024;

using Clock = std::chrono::steady_clock;

// A frame that holds exactly one well-formed CBOR item: a wrong call in it
// is answered; anything else ends the connection.
bool isOneItem(const QByteArray &body)
{
    CborReader r(body);
    return r.skip() && r.atEnd();
}

// Bytes the peer has sent that no one has read yet.
bool bytesWaiting(int fd)
{
    int n = 0;
    return ::ioctl(fd, FIONREAD, &n) == 0 && n > 0;
}

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1);
}

bool outOfDescriptors(int err)
{
    return err == EMFILE || err == ENFILE || err == ENOBUFS || err == ENOMEM;
}

qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

// Two a core, so that the calls rarely take the processors from one
// another halfway; at least 16, so that calls waiting on a write lock or
// the disk leave room on a small machine. On 8 cores with 200 desks, 16
// workers gave 33,000 look-ups a second with p99 14 ms; 64 gave as many
// with p99 35 ms, the calls being interrupted more often.
int workerCount(int setting)
{
    if (setting > 0)
        return setting;
    return qMax(16, 2 * int(std::thread::hardware_concurrency()));
}

} // namespace

// A call's reply as it is built: its buffers take their room from the
// bound of reply memory.
class RpcServer::ReplyBudget final : public GrowthBudget {
public:
    ReplyBudget(RpcServer *server, Connection *c, bool mayWait) : m_server(server), m_c(c), m_mayWait(mayWait) {}
    bool take(qsizetype bytes) override { return m_server->reserveReply(m_c, bytes, m_mayWait, &m_why); }
    QString refusal() const override { return m_why; }

private:
    RpcServer *m_server;
    Connection *m_c;
    bool m_mayWait;
    QString m_why;
};

RpcServer::RpcServer(RpcServerOptions options, SessionFactory factory, Logger log)
    : m_opt(std::move(options)), m_factory(std::move(factory)), m_log(std::move(log))
{
}

RpcServer::~RpcServer()
{
    stop();
    if (m_listenFd >= 0)
        ::close(m_listenFd);
    for (int fd : {m_wakePipe[0], m_wakePipe[1], m_epoll, m_stopEvent})
        if (fd >= 0)
            ::close(fd);
}

int RpcServer::activeConnections() const
{
    std::lock_guard<std::mutex> g(m_mutex);
    return int(std::count_if(m_connections.begin(), m_connections.end(), [](const auto &c) { return c->open; }));
}

void RpcServer::wake()
{
    const char c = 0;
    // A full pipe already holds a wake-up.
    [[maybe_unused]] ssize_t r = ::write(m_wakePipe[1], &c, 1);
}

bool RpcServer::listen(QString *error)
{
    if (::pipe2(m_wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        *error = QStringLiteral("pipe failed");
        return false;
    }
    const bool v6 = m_opt.bindAddress.contains(QLatin1Char(':'));
    m_listenFd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0) {
        *error = QStringLiteral("socket failed");
        return false;
    }
    int one = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_storage ss{};
    socklen_t len = 0;
    const QByteArray host = m_opt.bindAddress.toLatin1();
    if (v6) {
        auto *a = reinterpret_cast<sockaddr_in6 *>(&ss);
        a->sin6_family = AF_INET6;
        a->sin6_port = htons(m_opt.port);
        if (::inet_pton(AF_INET6, host.constData(), &a->sin6_addr) != 1) {
            *error = QStringLiteral("bad bind address");
            return false;
        }
        len = sizeof *a;
    } else {
        auto *a = reinterpret_cast<sockaddr_in *>(&ss);
        a->sin_family = AF_INET;
        a->sin_port = htons(m_opt.port);
        if (::inet_pton(AF_INET, host.constData(), &a->sin_addr) != 1) {
            *error = QStringLiteral("bad bind address");
            return false;
        }
        len = sizeof *a;
    }
    if (::bind(m_listenFd, reinterpret_cast<sockaddr *>(&ss), len) != 0) {
        *error = QStringLiteral("cannot bind port %1: %2").arg(m_opt.port).arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    if (::listen(m_listenFd, 256) != 0) {
        *error = QStringLiteral("listen failed");
        return false;
    }
    ss = {};
    len = sizeof ss;
    ::getsockname(m_listenFd, reinterpret_cast<sockaddr *>(&ss), &len);
    m_port = ntohs(v6 ? reinterpret_cast<sockaddr_in6 *>(&ss)->sin6_port : reinterpret_cast<sockaddr_in *>(&ss)->sin_port);

    // Sessions are held within the descriptors the process may open, so
    // that the listener, the log-on of a newcomer and the server's own
    // files always find one.
    rlimit lim{};
    qint64 fds = 1 << 20;
    if (::getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY)
        fds = qint64(lim.rlim_cur);
    const qint64 byFds = (fds - kReservedFds - qMax(0, m_opt.maxPending)) / kFdsPerSession;
    m_sessionCap = int(qMax<qint64>(1, qMin<qint64>(qMax(1, m_opt.maxSessions), byFds)));
    // Connections in log-on never take the descriptors kept for sessions;
    // beyond four times max_pending the oldest goes whatever its age.
    m_pendingCap = int(qBound<qint64>(1, fds - kReservedFds - qint64(m_sessionCap) * kFdsPerSession,
                                      4 * qint64(qMax(1, m_opt.maxPending))));
    if (m_sessionCap < m_opt.maxSessions)
        m_log(QStringLiteral("sessions limited to %1 (max_sessions %2): the process may open %3 descriptors")
                  .arg(m_sessionCap).arg(m_opt.maxSessions).arg(fds));

    m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
    m_stopEvent = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    epoll_event stopEv{};
    stopEv.events = EPOLLIN; // level-triggered: once set, every worker sees it
    stopEv.data.ptr = nullptr;
    if (m_epoll < 0 || m_stopEvent < 0 || ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_stopEvent, &stopEv) != 0) {
        *error = QStringLiteral("epoll failed");
        return false;
    }
    m_workerCount = workerCount(m_opt.maxRunningCalls);
    try {
        m_lane = std::thread([this] { writeLane(); });
        for (int i = 0; i < m_workerCount; ++i)
            m_workers.emplace_back([this] { work(); });
    } catch (const std::system_error &e) {
        *error = QStringLiteral("cannot start the server's threads: %1").arg(QString::fromLocal8Bit(e.what()));
        return false;
    }
    return true;
}

void RpcServer::stop()
{
    {
        // Under the lock, so that the accept loop starts no connection
        // after this point.
        std::unique_lock<std::mutex> g(m_mutex);
        if (!m_stopping.exchange(true) && m_wakePipe[1] >= 0)
            wake();
        // Wakes every log-on blocked on its socket and every worker's
        // connection; a reply under way then fails at once.
        for (const auto &c : m_connections)
            if (c->open)
                ::shutdown(c->fd, SHUT_RDWR);
        // Nothing is freed while the accept loop may still look at it.
        m_acceptLoopEnded.wait(g, [this] { return !m_acceptLoopRunning; });
    }
    std::vector<std::thread> logons;
    {
        std::lock_guard<std::mutex> g(m_mutex);
        for (const auto &c : m_connections)
            if (c->logon.joinable())
                logons.push_back(std::move(c->logon));
    }
    for (std::thread &t : logons)
        t.join();
    // A worker in a call finishes it first.
    if (m_stopEvent >= 0) {
        const quint64 one = 1;
        [[maybe_unused]] ssize_t r = ::write(m_stopEvent, &one, sizeof one);
    }
    for (std::thread &t : m_workers)
        t.join();
    m_workers.clear();
    // The lane finishes the write under way; the calls still in line are
    // not carried out, and every session left is closed here.
    {
        std::lock_guard<std::mutex> g(m_laneMutex);
        m_laneStopping = true;
    }
    m_laneWake.notify_all();
    if (m_lane.joinable())
        m_lane.join();
    std::deque<WriteJob> waiting;
    std::vector<std::unique_ptr<RpcSession>> retired;
    {
        std::lock_guard<std::mutex> g(m_laneMutex);
        m_laneGone = true;
        waiting.swap(m_writes);
        retired.swap(m_retired);
    }
    retired.clear();
    for (WriteJob &job : waiting)
        endSession(job.c);
    std::vector<std::unique_ptr<Connection>> owned;
    {
        std::lock_guard<std::mutex> g(m_mutex);
        owned.swap(m_connections);
    }
    for (const auto &c : owned) {
        if (c->session)
            endSession(c.get());
        else if (c->open)
            closeConnection(c.get());
    }
}

void RpcServer::reapFinished()
{
    std::vector<std::thread> ended;
    std::vector<std::unique_ptr<Connection>> over;
    {
        std::lock_guard<std::mutex> g(m_mutex);
        for (const auto &c : m_connections)
            if (c->logonDone.load() && c->logon.joinable())
                ended.push_back(std::move(c->logon));
        // Once its log-on thread is done and its socket closed, nothing
        // refers to a connection any more.
        auto firstOver = std::stable_partition(m_connections.begin(), m_connections.end(), [](const auto &c) {
            return c->open || !c->logonDone.load() || c->logon.joinable();
        });
        std::move(firstOver, m_connections.end(), std::back_inserter(over));
        m_connections.erase(firstOver, m_connections.end());
    }
    for (std::thread &t : ended)
        t.join();
}

int RpcServer::expireOverdue()
{
    std::lock_guard<std::mutex> g(m_mutex);
    const qint64 now = nowMs();
    bool any = false;
    qint64 soonest = std::numeric_limits<qint64>::max();
    for (const auto &c : m_connections) {
        if (!c->open || !c->served)
            continue;
        const qint64 d = c->deadlineMs.load();
        if (d == 0)
            continue;
        // A connection in a worker's hands has a deadline set anew when
        // it is armed again, without a wake-up: keep looking.
        any = true;
        if (d > now) {
            soonest = qMin(soonest, d);
            continue;
        }
        // A request that has come and waits for a worker is no silence.
        if (!c->armedForWriting.load() && bytesWaiting(c->fd)) {
            soonest = qMin(soonest, now + kSweepMs);
            continue;
        }
        // Only one waiting in the set: the worker that takes its event
        // next finds it expired and ends it.
        int armed = Armed;
        if (c->turn.compare_exchange_strong(armed, Expired))
            ::shutdown(c->fd, SHUT_RDWR);
    }
    if (!any)
        return -1;
    return int(qBound(qint64(0), soonest - now, qint64(kSweepMs)));
}

bool RpcServer::dropOldestPendingLocked(bool anyAge)
{
    // A client logs on in a round trip; one silent this long is not a
    // client in a crowd that reconnects at once.
    const Clock::time_point silentSince = Clock::now() - std::chrono::seconds(2);
    Connection *oldest = nullptr;
    for (const auto &c : m_connections)
        if (c->open && !c->loggedOn && !c->dropped && (anyAge || c->acceptedAt < silentSince)
            && (!oldest || c->serial < oldest->serial))
            oldest = c.get();
    if (!oldest)
        return false;
    oldest->dropped = true;
    ::shutdown(oldest->fd, SHUT_RDWR);
    return true;
}

bool RpcServer::takeSessionPlace(Connection *c, int *open)
{
    std::lock_guard<std::mutex> g(m_mutex);
    *open = int(std::count_if(m_connections.begin(), m_connections.end(),
                              [](const auto &x) { return x->open && x->loggedOn; }));
    if (*open >= m_sessionCap)
        return false;
    c->loggedOn = true;
    return true;
}

void RpcServer::run()
{
    {
        std::lock_guard<std::mutex> g(m_mutex);
        if (m_stopping.load())
            return;
        m_acceptLoopRunning = true;
    }
    Clock::time_point pausedUntil{};
    Clock::time_point lastDropLog{};
    int droppedSinceLog = 0;
    Clock::time_point lastRefusalLog{};
    int refusedSinceLog = 0;
    std::vector<pollfd> fds;
    std::vector<Connection *> watched;
    while (!m_stopping.load()) {
        // Awake: a write queued from here on wakes the loop again, until
        // it knows when it looks next (see queueWrite).
        m_acceptLooksAtMs.store(0);
        reapFinished();
        int sweep = expireOverdue();
        const int refuseIn = refuseOverdueWrites();
        if (refuseIn >= 0)
            sweep = sweep < 0 ? refuseIn : qMin(sweep, refuseIn);
        const Clock::time_point now = Clock::now();
        const bool listening = now >= pausedUntil;
        fds.assign({{m_wakePipe[0], POLLIN, 0}, {listening ? m_listenFd : -1, POLLIN, 0}});
        watched.clear();
        {
            // Logged-on connections are watched for their peer's close,
            // which stops a statement under way at once.
            std::lock_guard<std::mutex> g(m_mutex);
            for (const auto &c : m_connections)
                if (c->open && c->loggedOn && c->watched) {
                    fds.push_back({c->fd, POLLRDHUP, 0});
                    watched.push_back(c.get());
                }
        }
        int timeout = sweep;
        if (!listening) {
            const int pause = int(std::chrono::duration_cast<std::chrono::milliseconds>(pausedUntil - now).count()) + 1;
            timeout = timeout < 0 ? pause : qMin(timeout, pause);
        }
        m_acceptLooksAtMs.store(timeout < 0 ? std::numeric_limits<qint64>::max() : nowMs() + timeout);
        const int r = ::poll(fds.data(), nfds_t(fds.size()), timeout);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents) {
            char drain[64];
            while (::read(m_wakePipe[0], drain, sizeof drain) > 0) {
            }
            if (m_stopping.load())
                break;
        }
        for (size_t i = 0; i < watched.size(); ++i) {
            if (!(fds[i + 2].revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)))
                continue;
            watched[i]->peerGone.store(true);
            {
                std::lock_guard<std::mutex> g(m_mutex);
                watched[i]->watched = false;
            }
            // A write waiting in line for a client that has gone is dropped.
            if (unqueueWrite(watched[i])) {
                m_log(QStringLiteral("%1: gone while its call waited to write; the call was not carried out").arg(watched[i]->peer));
                endSession(watched[i]);
            }
        }
        if (droppedSinceLog > 0 && Clock::now() - lastDropLog > std::chrono::seconds(10)) {
            m_log(QStringLiteral("%1 connections that had not logged on were dropped to make room").arg(droppedSinceLog));
            droppedSinceLog = 0;
            lastDropLog = Clock::now();
        }
        if (!(fds[1].revents & POLLIN))
            continue;
        sockaddr_storage ss{};
        socklen_t len = sizeof ss;
        const int fd = ::accept4(m_listenFd, reinterpret_cast<sockaddr *>(&ss), &len, SOCK_CLOEXEC);
        if (fd < 0) {
            if (outOfDescriptors(errno)) {
                // Waiting clients stay in the backlog: rest the listener
                // instead of spinning on it, and free a descriptor held by
                // a connection that has not logged on.
                std::lock_guard<std::mutex> g(m_mutex);
                const bool dropped = dropOldestPendingLocked(true);
                droppedSinceLog += dropped ? 1 : 0;
                pausedUntil = Clock::now() + std::chrono::milliseconds(dropped ? 10 : kAcceptPauseMs);
            }
            continue;
        }
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        char buf[INET6_ADDRSTRLEN] = {0};
        if (ss.ss_family == AF_INET)
            ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in *>(&ss)->sin_addr, buf, sizeof buf);
        else
            ::inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6 *>(&ss)->sin6_addr, buf, sizeof buf);
        auto c = std::make_unique<Connection>();
        c->fd = fd;
        c->peer = QString::fromLatin1(buf);
        std::lock_guard<std::mutex> g(m_mutex);
        if (m_stopping.load()) {
            ::close(fd);
            break;
        }
        c->serial = ++m_serial;
        c->acceptedAt = Clock::now();
        Connection *raw = c.get();
        try {
            c->logon = std::thread([this, raw] {
                logOn(raw);
                raw->logonDone.store(true);
                wake();
            });
        } catch (const std::system_error &) {
            // No thread to be had: this connection is refused and the server
            // goes on; the oldest still in log-on makes room for the next.
            ::close(fd);
            ++refusedSinceLog;
            if (Clock::now() - lastRefusalLog > std::chrono::seconds(10)) {
                m_log(QStringLiteral("%1 connections refused: no thread could be started for their log-on").arg(refusedSinceLog));
                refusedSinceLog = 0;
                lastRefusalLog = Clock::now();
            }
            droppedSinceLog += dropOldestPendingLocked(true) ? 1 : 0;
            continue;
        }
        m_connections.push_back(std::move(c));
        // A newcomer never waits behind connections that say nothing: the
        // oldest of those still in log-on makes room; past what the
        // descriptors allow, whatever its age.
        const auto pending = std::count_if(m_connections.begin(), m_connections.end(),
                                           [](const auto &x) { return x->open && !x->loggedOn && !x->dropped; });
        if (pending > qMax(1, m_opt.maxPending)) {
            bool dropped = dropOldestPendingLocked(false);
            if (!dropped && pending > m_pendingCap)
                dropped = dropOldestPendingLocked(true);
            droppedSinceLog += dropped ? 1 : 0;
        }
    }
    reapFinished();
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_acceptLoopRunning = false;
    }
    m_acceptLoopEnded.notify_all();
}

void RpcServer::closeConnection(Connection *c)
{
    const int fd = c->fd;
    {
        std::lock_guard<std::mutex> g(m_mutex);
        c->open = false;
    }
    ::close(fd);
    wake(); // the accept loop frees it and stops watching it
}

void RpcServer::endSession(Connection *c)
{
    ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, c->fd, nullptr);
    releaseReply(c);
    // The session's own clean-up must not meet the flag of a peer that has gone.
    c->session->watchPeer(nullptr);
    c->session->release();
    retire(std::move(c->session));
    // Nothing more goes out or comes in: a reply not sent whole is given
    // back at once.
    c->out.discard();
    c->in = QByteArray();
    m_log(QStringLiteral("%1 disconnected").arg(c->peer));
    closeConnection(c);
}

void RpcServer::logOn(Connection *c)
{
    const int fd = c->fd;
    const QString &peer = c->peer;
    // Log-on: the nonce out, the identity and proof back.
    const QByteArray nonce = logon::makeNonce();
    QCborMap hello;
    hello.insert(QLatin1String(logon::kHello), QStringLiteral("Pranaserver"));
    hello.insert(QLatin1String(logon::kNonce), nonce);
    QCborValue answer;
    if (!frame::write(fd, hello, kLogonTimeoutMs)
        || frame::read(fd, 4096, kLogonTimeoutMs, &answer) != frame::Result::Ok || !answer.isMap()) {
        bool dropped = false;
        {
            std::lock_guard<std::mutex> g(m_mutex);
            dropped = c->dropped;
        }
        if (!dropped)
            m_log(QStringLiteral("connection from %1 dropped before log-on").arg(peer));
        closeConnection(c);
        return;
    }
    const QCborValue given = codec::mapValue(answer, QLatin1String(logon::kUser));
    const QString user = given.isString() ? given.toString() : QString();
    const QByteArray proof = codec::mapValue(answer, QLatin1String(logon::kProof)).toByteArray();
    QCborMap no;
    no.insert(QLatin1String(logon::kLogon), false);
    const auto refuse = [&](const QString &why) {
        m_log(why);
        frame::write(fd, no, 1000);
        closeConnection(c);
    };
    if (!logon::verify(nonce, m_opt.password, proof))
        return refuse(QStringLiteral("refused log-on from %1 (user \"%2\"): wrong connection password").arg(peer, user.left(64)));
    // Only a well-formed identity: the request ids and the sign-in are kept
    // under it, so two clients must never share one by a value cut, left
    // out or of another kind.
    if (!logon::isIdentity(user))
        return refuse(QStringLiteral("refused log-on from %1 (user %2): not \"%3\" and 32 upper-case hexadecimal digits")
                          .arg(peer, given.isString() ? QStringLiteral("\"%1\"").arg(user.left(64)) : QStringLiteral("not a text"),
                               QLatin1String(logon::kIdentityPrefix)));
    int open = 0;
    if (!takeSessionPlace(c, &open))
        return refuse(QStringLiteral("refused log-on from %1 (user \"%2\"): %3 sessions open, the most allowed")
                          .arg(peer, user).arg(open));
    std::unique_ptr<RpcSession> session;
    try {
        session = m_factory(user, peer);
    } catch (...) {
    }
    if (!session)
        return refuse(QStringLiteral("could not open a session for %1").arg(peer));
    session->watchPeer(&c->peerGone);
    c->session = std::move(session);
    wake(); // the accept loop starts watching this connection
    QCborMap yes;
    yes.insert(QLatin1String(logon::kLogon), true);
    QCborMap limits;
    limits.insert(QLatin1String(logon::kStatementMs), qMax(m_opt.statementMs, 0));
    limits.insert(QLatin1String(logon::kWriteWaitMs), qMax(m_opt.writeWaitMs, 0));
    limits.insert(QLatin1String(logon::kWriteLockMs), qMax(m_opt.writeLockMs, 0));
    yes.insert(QLatin1String(logon::kLimits), limits);
    // Calls may come ahead of their replies: a connection's calls are read
    // one by one as the one before is answered (the rest waits in the
    // socket), so they run in order on its session, each bounded as ever.
    yes.insert(QLatin1String(logon::kAhead), kCallsAhead);
    bool ending = !frame::write(fd, yes, kLogonTimeoutMs);
    if (!ending)
        m_log(QStringLiteral("log-on from %1 as %2").arg(peer, user));
    {
        std::lock_guard<std::mutex> g(m_mutex);
        ending = ending || m_stopping.load();
        c->served = !ending;
    }
    if (ending)
        return endSession(c);
    // From here on the connection is the workers'.
    arm(c, false, EPOLL_CTL_ADD);
}

void RpcServer::arm(Connection *c, bool forWriting, int op)
{
    if (!forWriting && c->in.isEmpty())
        c->deadlineMs.store(m_opt.idleTimeoutMs >= 0 ? nowMs() + m_opt.idleTimeoutMs : 0);
    c->armedForWriting.store(forWriting);
    epoll_event ev{};
    // A reply still goes to a peer that has closed only its sending end:
    // waiting to write, its close is no event (it would come again at
    // once, every time); a peer gone for good fails the send.
    ev.events = (forWriting ? EPOLLOUT : EPOLLIN | EPOLLRDHUP) | EPOLLONESHOT;
    ev.data.ptr = c;
    const int fd = c->fd;
    // Before the event can come: the worker that takes it claims the turn.
    // From here on the connection may be another worker's as soon as the
    // event is armed, so nothing of it is touched after a good epoll_ctl
    // (the kernel hands the event out only once the call has armed it).
    c->turn.store(Armed);
    if (::epoll_ctl(m_epoll, op, fd, &ev) != 0)
        endSession(c); // no event will come for it: whoever armed it still holds it
}

void RpcServer::work()
{
    bool served = false;
    for (;;) {
        epoll_event ev{};
        int n = 0;
        // Only a few look ahead, and only while the server is far from
        // busy, so that the processors are left to the calls.
        if (served) {
            if (m_lookingAhead.fetch_add(1) < 2 && farFromBusy())
                lookAhead([&] { return (n = ::epoll_wait(m_epoll, &ev, 1, 0)) != 0; });
            m_lookingAhead.fetch_sub(1);
        }
        if (n == 0)
            n = ::epoll_wait(m_epoll, &ev, 1, -1);
        served = false;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (n == 0)
            continue;
        if (!ev.data.ptr)
            return; // stopped
        auto *c = static_cast<Connection *>(ev.data.ptr);
        int turn = Armed;
        if (c->turn.compare_exchange_strong(turn, Busy)) {
            serveReady(c);
            served = true;
        } else if (turn == Expired) {
            if (!c->waitingForReader)
                m_log(QStringLiteral("%1: idle for %2 s, connection closed").arg(c->peer).arg(m_opt.idleTimeoutMs / 1000));
            else if (!c->evict.load())
                m_log(QStringLiteral("%1: a reply of %2 MB was not read for %3 s (%4 MB of it taken): connection closed")
                          .arg(c->peer, megabytes(c->out.size()))
                          .arg(m_opt.replyTimeoutMs / 1000)
                          .arg(megabytes(qMax<qsizetype>(0, c->outSent - 4))));
            endSession(c);
        }
    }
}

void RpcServer::serveReady(Connection *c)
{
    // Once a reply has gone whole, the socket is not read again at once: a
    // client waits for its reply before it sends the next call, so that
    // read would almost always find nothing. The connection is armed
    // instead, and the set reports at once a request already there.
    bool replied = false;
    for (;;) {
        if (!c->out.isEmpty()) {
            const qsizetype sent = frame::writeBodyNow(c->fd, c->out, c->outSent);
            if (sent < 0)
                return endSession(c);
            if (sent < c->out.size() + 4) {
                // The rest goes as the peer reads it, within its own time
                // and while the replies held for slow readers leave room.
                // The time runs from the last bytes the peer took: a slow
                // but steady reader keeps its connection. What has gone is
                // let go at once.
                const bool progress = sent > c->outSent;
                if (!c->waitingForReader || progress)
                    c->deadlineMs.store(nowMs() + m_opt.replyTimeoutMs);
                c->outSent = sent;
                c->out.releaseSent(sent - 4);
                if (!c->waitingForReader) {
                    c->waitingForReader = true;
                    holdReply(c, true);
                    wake();
                } else if (progress) {
                    holdReply(c, false);
                }
                if (c->evict.load())
                    return endSession(c);
                return arm(c, true, EPOLL_CTL_MOD);
            }
            c->out.clear();
            c->outSent = 0;
            c->waitingForReader = false;
            releaseReply(c);
            replied = true;
        }
        if (m_stopping.load())
            return endSession(c);
        QByteArray request;
        const frame::Result r = frame::takeBody(c->fd, m_opt.frameCap, &c->in, &request, !replied);
        if (r == frame::Result::NeedMore) {
            // A long buffer left by a large request is not kept while idle.
            if (c->in.isEmpty() && c->in.capacity() > 64 * 1024)
                c->in = QByteArray();
            return arm(c, false, EPOLL_CTL_MOD);
        }
        if (r != frame::Result::Ok) {
            if (r == frame::Result::TooLarge)
                m_log(QStringLiteral("%1: frame over the cap, connection closed").arg(c->peer));
            return endSession(c);
        }
        // A whole request is no silence, whatever waits for it. It is
        // carried out even when the peer's end has closed since: a peer
        // that half-closes after its request still reads the reply, and
        // one that has gone fails the send.
        c->deadlineMs.store(0);
        switch (answer(c, request, &c->out)) {
        case Answer::Reply: break;
        case Answer::Queued: return; // the writer's lane has the connection now
        case Answer::Close: return endSession(c);
        }
    }
}

RpcServer::Answer RpcServer::answer(Connection *c, const QByteArray &request, frame::Body *reply)
{
    QString method, error;
    QVector<WireValue> params;
    quint64 requestId = 0;
    bool decoded = false;
    {
        // With the frame itself, a call's decoded packets then hold at
        // most four times what was sent (small calls get a floor).
        codec::DecodeBudget budget(qMax<qint64>(3 * qint64(request.size()), kDecodeFloor));
        decoded = messages::decodeCall(request, &method, &params, &error, &requestId);
    }
    if (!decoded) {
        // Bytes that are not one item leave the stream in doubt; a
        // well-formed item that is no valid call is answered.
        if (!isOneItem(request)) {
            m_log(QStringLiteral("%1: malformed frame (%2), connection closed").arg(c->peer, error));
            return Answer::Close;
        }
        m_log(QStringLiteral("%1: wrong call (%2)").arg(c->peer, error));
        *reply = messages::encodeError(QStringLiteral("调用无效：%1").arg(error));
        return Answer::Reply;
    }
    if (c->session->writes(method)) {
        c->session->prepareWrite(method, params);
        return queueWrite(c, std::move(method), std::move(params), requestId) ? Answer::Queued : Answer::Close;
    }
    bool ok = false;
    bool needsWriter = false;
    m_inCalls.fetch_add(1, std::memory_order_relaxed);
    {
        ReplyBudget budget(this, c, true);
        GrowthBudget::Scope counted(&budget);
        try {
            ok = c->session->callOnWorker(method, params, &error, &needsWriter);
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        } catch (...) {
            error = QStringLiteral("internal error");
        }
    }
    m_inCalls.fetch_sub(1, std::memory_order_relaxed);
    if (needsWriter) {
        releaseReply(c);
        return queueWrite(c, std::move(method), std::move(params), requestId) ? Answer::Queued : Answer::Close;
    }
    *reply = ok ? messages::encodeReply(params) : messages::encodeError(error);
    QString full;
    if (!settleReply(c, true, &full)) {
        // No room for it: the call fails, and its reply is given back now.
        m_log(QStringLiteral("%1: a reply of %2 MB found no room within reply_memory (%3 MB): the call is answered as failed")
                  .arg(c->peer, megabytes(reply->size()), megabytes(m_opt.replyMemory)));
        params.clear();
        reply->discard();
        *reply = messages::encodeError(full);
        releaseReply(c);
    }
    return Answer::Reply;
}

// Calls carried out on the lane are the only ones that may wait for the
// write lock; the connection is the lane's until the reply is made.
bool RpcServer::queueWrite(Connection *c, QString method, QVector<WireValue> params, quint64 requestId)
{
    const qint64 refuseAtMs = m_opt.writeWaitMs >= 0 ? nowMs() + m_opt.writeWaitMs : 0;
    {
        std::lock_guard<std::mutex> g(m_laneMutex);
        if (m_laneStopping)
            return false;
        m_writes.push_back(WriteJob{c, std::move(method), std::move(params), refuseAtMs, requestId});
        m_writesWaiting.store(int(m_writes.size()));
    }
    m_laneWake.notify_one();
    // The accept loop refuses a write that has waited too long. It is
    // woken only when it would look too late for this one: a wake-up for
    // every save cost the saving call a second thread's wake-up.
    const qint64 looksAt = m_acceptLooksAtMs.load();
    if (refuseAtMs != 0 && (looksAt == 0 || refuseAtMs < looksAt))
        wake();
    return true;
}

void RpcServer::writeLane()
{
    std::unique_lock<std::mutex> g(m_laneMutex);
    for (;;) {
        m_laneWake.wait(g, [this] { return m_laneStopping || !m_writes.empty() || !m_retired.empty(); });
        if (!m_retired.empty()) {
            // Sessions that ended first: each holds a database connection
            // until its clean-up has run.
            std::vector<std::unique_ptr<RpcSession>> ended;
            ended.swap(m_retired);
            g.unlock();
            ended.clear();
            g.lock();
            continue;
        }
        if (m_laneStopping)
            return;
        WriteJob job = std::move(m_writes.front());
        m_writes.pop_front();
        m_writesWaiting.store(int(m_writes.size()));
        g.unlock();
        runWrite(job);
        // Saves come in runs (an import, a sale's lines): the lane looks
        // for the next one a moment before it sleeps, while the server is
        // far from busy, so that a worker hands it over without a
        // wake-up.
        if (farFromBusy())
            lookAhead([this] { return m_writesWaiting.load() != 0; });
        g.lock();
    }
}

void RpcServer::runWrite(WriteJob &job)
{
    Connection *c = job.c;
    // A peer whose end has closed may have gone for good or only stopped
    // sending: the two look the same until a reply fails. A saving call
    // is not carried out for it (nobody may await its outcome), and the
    // log says so.
    if (c->peerGone.load()) {
        m_log(QStringLiteral("%1: closed its end before its call %2 could write; the call was not carried out")
                  .arg(c->peer, job.method));
        return endSession(c);
    }
    bool ok = false;
    QString error;
    {
        // The lane never waits for room: the writers behind would wait too.
        ReplyBudget budget(this, c, false);
        GrowthBudget::Scope counted(&budget);
        try {
            c->session->setRequestId(job.requestId);
            ok = c->session->call(job.method, job.params, &error);
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        } catch (...) {
            error = QStringLiteral("internal error");
        }
    }
    c->out = ok ? messages::encodeReply(job.params) : messages::encodeError(error);
    c->outSent = 0;
    QString unused;
    settleReply(c, false, &unused);
    // The reply goes out at once as far as the socket takes it, without
    // waiting; what is left, and whatever the peer has sent since, is a
    // worker's.
    const qsizetype sent = frame::writeBodyNow(c->fd, c->out, 0);
    if (sent == c->out.size() + 4) {
        c->out.clear();
        releaseReply(c);
        if (c->in.isEmpty())
            return arm(c, false, EPOLL_CTL_MOD);
    } else if (sent > 0) {
        c->outSent = sent;
    }
    arm(c, true, EPOLL_CTL_MOD);
}

bool RpcServer::unqueueWrite(Connection *c)
{
    std::lock_guard<std::mutex> g(m_laneMutex);
    const auto it = std::find_if(m_writes.begin(), m_writes.end(), [c](const WriteJob &j) { return j.c == c; });
    if (it == m_writes.end())
        return false;
    m_writes.erase(it);
    m_writesWaiting.store(int(m_writes.size()));
    return true;
}

int RpcServer::refuseOverdueWrites()
{
    if (m_opt.writeWaitMs < 0)
        return -1;
    std::vector<WriteJob> overdue;
    qint64 soonest = std::numeric_limits<qint64>::max();
    const qint64 now = nowMs();
    {
        std::lock_guard<std::mutex> g(m_laneMutex);
        for (auto it = m_writes.begin(); it != m_writes.end();) {
            if (it->refuseAtMs > now) {
                soonest = qMin(soonest, it->refuseAtMs);
                ++it;
                continue;
            }
            overdue.push_back(std::move(*it));
            it = m_writes.erase(it);
        }
        m_writesWaiting.store(int(m_writes.size()));
    }
    const QString busy = QStringLiteral("数据库忙，请稍后再试（等待保存已超过 %1 秒）").arg(m_opt.writeWaitMs / 1000);
    for (WriteJob &job : overdue) {
        Connection *c = job.c;
        m_log(QStringLiteral("%1: a call waited %2 s to write and was refused as busy").arg(c->peer).arg(m_opt.writeWaitMs / 1000));
        QString error;
        const bool ok = c->session->refuse(job.method, job.params, busy, &error);
        c->out = ok ? messages::encodeReply(job.params) : messages::encodeError(error);
        c->outSent = 0;
        arm(c, true, EPOLL_CTL_MOD);
    }
    if (soonest == std::numeric_limits<qint64>::max())
        return -1;
    return int(qBound(qint64(0), soonest - now, qint64(kSweepMs)));
}

void RpcServer::retire(std::unique_ptr<RpcSession> session)
{
    {
        std::lock_guard<std::mutex> g(m_laneMutex);
        if (!m_laneGone) {
            m_retired.push_back(std::move(session));
            m_laneWake.notify_one();
            return;
        }
    }
    session.reset();
}

bool RpcServer::reserveReply(Connection *c, qint64 bytes, bool mayWait, QString *why)
{
    if (m_opt.replyMemory <= 0 || bytes <= 0)
        return true;
    const qint64 bound = m_opt.replyMemory;
    // As long as a client waits for a statement's answer.
    const qint64 until = nowMs() + (m_opt.statementMs > 0 ? m_opt.statementMs : 30000);
    std::unique_lock<std::mutex> g(m_heldMutex);
    if (c->heldBytes == 0)
        c->buildOrder = ++m_buildOrder;
    bool waiting = false;
    bool ok = false;
    for (;;) {
        if (c->heldBytes + bytes > bound) {
            *why = QStringLiteral("查询结果超过服务器用于回复的内存（reply_memory %1 MB），请缩小查询范围").arg(megabytes(bound));
            break;
        }
        if (m_heldBytes + bytes > bound)
            makeRoomLocked(c, bytes);
        if (m_heldBytes + bytes <= bound) {
            ok = true;
            break;
        }
        *why = QStringLiteral("服务器用于回复的内存（reply_memory %1 MB）已满：请稍后再试，或缩小查询范围").arg(megabytes(bound));
        // Half the workers at most wait, so that the others go on with
        // the calls that need little: a call beyond them fails at once.
        if (!mayWait || c->peerGone.load() || nowMs() >= until)
            break;
        if (!waiting) {
            if (int(m_roomWaiters.size()) >= qMax(1, m_workerCount / 2)) {
                *why = QStringLiteral("服务器用于回复的内存（reply_memory %1 MB）已满，已有%2个查询在等待：请稍后再试，或缩小查询范围")
                           .arg(megabytes(bound))
                           .arg(m_roomWaiters.size());
                break;
            }
            waiting = true;
            m_roomWaiters.push_back(c);
            m_waitingBytes += c->heldBytes;
            m_roomFreed.notify_all(); // see below: the one that began first may now go on
        }
        // Room comes from replies read or let go and from calls that
        // finish. When every byte counted belongs to calls that wait for
        // room themselves, none would come: the call that began first goes
        // on past the bound (by no more than its own reply, which makes
        // room once it is read or let go).
        if (m_heldBytes - m_waitingBytes <= 0
            && c == *std::min_element(m_roomWaiters.begin(), m_roomWaiters.end(),
                                      [](const Connection *a, const Connection *b) { return a->buildOrder < b->buildOrder; })) {
            ok = true;
            break;
        }
        // Looked at again now and then: a peer that stops reading becomes
        // one whose reply may be let go.
        m_roomFreed.wait_for(g, std::chrono::milliseconds(100));
    }
    if (waiting) {
        m_roomWaiters.erase(std::find(m_roomWaiters.begin(), m_roomWaiters.end(), c));
        m_waitingBytes -= c->heldBytes;
        m_roomFreed.notify_all(); // one fewer waiting: the others look again
    }
    if (!ok)
        return false;
    c->heldBytes += bytes;
    m_heldBytes += bytes;
    return true;
}

bool RpcServer::settleReply(Connection *c, bool mayWait, QString *why)
{
    // A small reply is counted only if it has to wait for its reader.
    if (m_opt.replyMemory <= 0 || (c->heldBytes == 0 && c->out.size() <= 64 * 1024))
        return true;
    const qint64 more = qint64(c->out.size()) - c->heldBytes;
    if (more > 0)
        return reserveReply(c, more, mayWait, why);
    std::lock_guard<std::mutex> g(m_heldMutex);
    c->heldBytes += more;
    m_heldBytes += more;
    if (more < 0 && !m_roomWaiters.empty())
        m_roomFreed.notify_all();
    return true;
}

void RpcServer::holdReply(Connection *c, bool first)
{
    if (m_opt.replyMemory <= 0)
        return;
    int queued = 0;
    ::ioctl(c->fd, SIOCOUTQ, &queued);
    std::lock_guard<std::mutex> g(m_heldMutex);
    if (!first && !c->held)
        return; // let go to make room: it ends
    const qint64 unsent = qint64(c->out.size()) - qMax<qint64>(0, c->outSent - 4);
    m_heldBytes += unsent - c->heldBytes;
    c->heldBytes = unsent;
    c->readAtMs = nowMs();
    c->queued = queued;
    if (first) {
        c->held = true;
        m_held.push_back(c);
    }
    if (!m_roomWaiters.empty())
        m_roomFreed.notify_all();
}

void RpcServer::makeRoomLocked(Connection *c, qint64 bytes)
{
    // A reader whose socket took nothing this long is not reading: a desk
    // that reads, however slowly, empties its socket's queue more often.
    constexpr qint64 kSilentMs = 1000;
    const qint64 now = nowMs();
    while (m_heldBytes + bytes > m_opt.replyMemory) {
        Connection *silent = nullptr;
        for (Connection *o : m_held) {
            if (o == c)
                continue;
            // The peer reads when what its socket holds has gone down.
            // A connection in the list is alive: it leaves the list (under
            // this lock) before its socket is closed.
            int queued = 0;
            if (::ioctl(o->fd, SIOCOUTQ, &queued) == 0 && queued < o->queued)
                o->readAtMs = now;
            o->queued = queued;
            if (now - o->readAtMs >= kSilentMs && (!silent || o->readAtMs < silent->readAtMs))
                silent = o;
        }
        if (!silent)
            return;
        Connection *o = silent;
        m_log(QStringLiteral("%1: a reply of %2 MB waited longest to be read (%3 MB of it unsent, nothing read for %4 s) "
                             "while replies passed reply_memory (%5 MB): connection closed")
                  .arg(o->peer, megabytes(o->out.size()), megabytes(o->heldBytes))
                  .arg(double(now - o->readAtMs) / 1000.0, 0, 'f', 1)
                  .arg(megabytes(m_opt.replyMemory)));
        m_heldBytes -= o->heldBytes;
        o->heldBytes = 0;
        o->held = false;
        m_held.erase(std::find(m_held.begin(), m_held.end(), o));
        o->evict.store(true);
        // Waiting for the peer: the worker that takes its event ends it.
        // In a worker's hands: that worker sees the flag.
        // Its reply is given back here, not when a worker next takes the
        // connection up behind the queued work: the bound is one of memory.
        // The worker that ends it touches its buffers only after this lock
        // (in releaseReply).
        int armed = Armed;
        if (o->turn.compare_exchange_strong(armed, Expired)) {
            o->out.discard();
            o->in = QByteArray();
            ::shutdown(o->fd, SHUT_RDWR);
        }
    }
}

void RpcServer::releaseReply(Connection *c)
{
    if (m_opt.replyMemory <= 0)
        return;
    std::lock_guard<std::mutex> g(m_heldMutex);
    // Out of the list, no one can ask it to make room any more.
    c->evict.store(false);
    if (c->held) {
        c->held = false;
        m_held.erase(std::find(m_held.begin(), m_held.end(), c));
    }
    if (c->heldBytes == 0)
        return;
    m_heldBytes -= c->heldBytes;
    c->heldBytes = 0;
    if (!m_roomWaiters.empty())
        m_roomFreed.notify_all();
}
