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
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iterator>

namespace {

constexpr int kLogonTimeoutMs = 10000;
// How long the listener rests when accept finds no descriptor free.
constexpr int kAcceptPauseMs = 100;
// How long a connection's thread looks for the next request after a reply
// before it sleeps on the socket: a desk's calls come in runs, and a
// sleeping thread's wake-up on an idle machine costs about as much as a
// look-up itself.
constexpr int kLookAheadUs = 200;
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

bool outOfDescriptors(int err)
{
    return err == EMFILE || err == ENFILE || err == ENOBUFS || err == ENOMEM;
}

} // namespace

RpcServer::RpcServer(RpcServerOptions options, SessionFactory factory, Logger log)
    : m_opt(std::move(options)), m_factory(std::move(factory)), m_log(std::move(log)), m_gate(m_opt.maxRunningCalls)
{
}

RpcServer::~RpcServer()
{
    stop();
    if (m_listenFd >= 0)
        ::close(m_listenFd);
    for (int &p : m_wakePipe)
        if (p >= 0)
            ::close(p);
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
    if (m_sessionCap < m_opt.maxSessions)
        m_log(QStringLiteral("sessions limited to %1 (max_sessions %2): the process may open %3 descriptors")
                  .arg(m_sessionCap).arg(m_opt.maxSessions).arg(fds));
    return true;
}

void RpcServer::stop()
{
    std::vector<std::unique_ptr<Connection>> owned;
    {
        // Under the lock, so that the accept loop starts no connection
        // after this point.
        std::lock_guard<std::mutex> g(m_mutex);
        if (!m_stopping.exchange(true) && m_wakePipe[1] >= 0)
            wake();
        // Wakes every connection blocked on its socket; each one closes
        // its own descriptor when it leaves.
        for (const auto &c : m_connections)
            if (c->open)
                ::shutdown(c->fd, SHUT_RDWR);
        owned.swap(m_connections);
    }
    for (auto &c : owned)
        if (c->thread.joinable())
            c->thread.join();
}

void RpcServer::reapFinished()
{
    std::vector<std::unique_ptr<Connection>> done;
    {
        std::lock_guard<std::mutex> g(m_mutex);
        auto firstDone = std::stable_partition(m_connections.begin(), m_connections.end(),
                                               [](const auto &c) { return !c->finished.load(); });
        std::move(firstDone, m_connections.end(), std::back_inserter(done));
        m_connections.erase(firstDone, m_connections.end());
    }
    for (auto &c : done)
        c->thread.join();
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
    Clock::time_point pausedUntil{};
    Clock::time_point lastDropLog{};
    int droppedSinceLog = 0;
    std::vector<pollfd> fds;
    std::vector<Connection *> watched;
    while (!m_stopping.load()) {
        reapFinished();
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
        const int timeout = listening ? -1
            : int(std::chrono::duration_cast<std::chrono::milliseconds>(pausedUntil - now).count()) + 1;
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
            std::lock_guard<std::mutex> g(m_mutex);
            watched[i]->watched = false;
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
        c->thread = std::thread([this, raw] {
            serve(raw);
            closeConnection(raw);
            raw->finished.store(true);
            wake();
        });
        m_connections.push_back(std::move(c));
        // A newcomer never waits behind connections that say nothing: the
        // oldest of those still in log-on makes room.
        const auto pending = std::count_if(m_connections.begin(), m_connections.end(),
                                           [](const auto &x) { return x->open && !x->loggedOn && !x->dropped; });
        if (pending > qMax(1, m_opt.maxPending))
            droppedSinceLog += dropOldestPendingLocked(false) ? 1 : 0;
    }
    reapFinished();
}

void RpcServer::closeConnection(Connection *c)
{
    {
        std::lock_guard<std::mutex> g(m_mutex);
        c->open = false;
    }
    ::close(c->fd);
}

void RpcServer::serve(Connection *c)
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
        return;
    }
    const QString user = codec::mapValue(answer, QLatin1String(logon::kUser)).toString().left(64);
    const QByteArray proof = codec::mapValue(answer, QLatin1String(logon::kProof)).toByteArray();
    QCborMap no;
    no.insert(QLatin1String(logon::kLogon), false);
    if (!logon::verify(nonce, m_opt.password, proof)) {
        m_log(QStringLiteral("refused log-on from %1 (user \"%2\"): wrong connection password").arg(peer, user));
        frame::write(fd, no, 1000);
        return;
    }
    int open = 0;
    if (!takeSessionPlace(c, &open)) {
        m_log(QStringLiteral("refused log-on from %1 (user \"%2\"): %3 sessions open, the most allowed")
                  .arg(peer, user).arg(open));
        frame::write(fd, no, 1000);
        return;
    }
    std::unique_ptr<RpcSession> session;
    try {
        session = m_factory(user, peer);
    } catch (...) {
    }
    if (!session) {
        m_log(QStringLiteral("could not open a session for %1").arg(peer));
        frame::write(fd, no, 1000);
        return;
    }
    session->watchPeer(&c->peerGone);
    wake(); // the accept loop starts watching this connection
    QCborMap yes;
    yes.insert(QLatin1String(logon::kLogon), true);
    if (frame::write(fd, yes, kLogonTimeoutMs)) {
        m_log(QStringLiteral("log-on from %1 as %2").arg(peer, user));
        callLoop(fd, peer, *session, c->peerGone);
    }
    // The session's own clean-up must not meet the flag of a peer that has gone.
    session->watchPeer(nullptr);
    session.reset();
    m_log(QStringLiteral("%1 disconnected").arg(peer));
}

void RpcServer::callLoop(int fd, const QString &peer, RpcSession &session, const std::atomic<bool> &peerGone)
{
    bool replied = false;
    while (!m_stopping.load()) {
        // Only a few at a time, and only while the server is far from
        // busy, so that the processors are left to the calls.
        if (replied) {
            if (m_lookingAhead.fetch_add(1) < 2 && m_gate.running() < m_gate.width() / 4)
                frame::spinUntilReadable(fd, kLookAheadUs);
            m_lookingAhead.fetch_sub(1);
        }
        QByteArray request;
        const frame::Result r = frame::readBody(fd, m_opt.frameCap, m_opt.idleTimeoutMs, &request);
        if (r != frame::Result::Ok) {
            if (r == frame::Result::TooLarge)
                m_log(QStringLiteral("%1: frame over the cap, connection closed").arg(peer));
            else if (r == frame::Result::Timeout)
                m_log(QStringLiteral("%1: idle for %2 s, connection closed").arg(peer).arg(m_opt.idleTimeoutMs / 1000));
            return;
        }
        QString method, error;
        QVector<WireValue> params;
        bool ok = false;
        bool decoded = false;
        {
            // With the frame itself, a call's decoded packets then hold at
            // most four times what was sent (small calls get a floor).
            codec::DecodeBudget budget(qMax<qint64>(3 * qint64(request.size()), kDecodeFloor));
            decoded = messages::decodeCall(request, &method, &params, &error);
        }
        if (!decoded) {
            // Bytes that are not one item leave the stream in doubt; a
            // well-formed item that is no valid call is answered.
            if (!isOneItem(request)) {
                m_log(QStringLiteral("%1: malformed frame (%2), connection closed").arg(peer, error));
                return;
            }
            m_log(QStringLiteral("%1: wrong call (%2)").arg(peer, error));
            error = QStringLiteral("调用无效：%1").arg(error);
        }
        QByteArray reply;
        qsizetype sent = 0;
        if (decoded) {
            // The reply goes out from the thread that made it, as far as
            // the socket takes it at once: the client does not wait for
            // this thread to be woken. The rest (a long reply, a slow
            // reader) is left to this thread, so no worker waits on a peer.
            const std::function<void()> call = [&] {
                try {
                    ok = session.call(method, params, &error);
                } catch (const std::exception &e) {
                    error = QString::fromUtf8(e.what());
                } catch (...) {
                    error = QStringLiteral("internal error");
                }
                reply = ok ? messages::encodeReply(params) : messages::encodeError(error);
                sent = frame::writeBodyNow(fd, reply);
            };
            // A call whose peer goes while it waits is never run.
            if (!m_gate.run(call, fd, peerGone, m_stopping))
                return;
        } else {
            reply = messages::encodeError(error);
        }
        if (sent < 0 || !frame::writeBody(fd, reply, 60000, sent))
            return;
        replied = true;
    }
}
