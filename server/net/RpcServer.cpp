#include "server/net/RpcServer.h"

#include "platform/base/rpc/Logon.h"
#include "platform/base/rpc/Messages.h"
#include "platform/base/wire/Codec.h"
#include "platform/base/wire/Frame.h"

#include <QCborMap>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <iterator>

namespace {
constexpr int kLogonTimeoutMs = 10000;
}

RpcServer::RpcServer(RpcServerOptions options, SessionFactory factory, Logger log)
    : m_opt(std::move(options)), m_factory(std::move(factory)), m_log(std::move(log))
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
    return int(m_liveFds.size());
}

bool RpcServer::listen(QString *error)
{
    if (::pipe2(m_wakePipe, O_CLOEXEC) != 0) {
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
    return true;
}

void RpcServer::stop()
{
    std::vector<std::unique_ptr<Connection>> owned;
    {
        // Under the lock, so that the accept loop starts no connection
        // after this point.
        std::lock_guard<std::mutex> g(m_mutex);
        if (!m_stopping.exchange(true) && m_wakePipe[1] >= 0) {
            const char c = 1;
            [[maybe_unused]] ssize_t r = ::write(m_wakePipe[1], &c, 1);
        }
        // Wakes every connection blocked on its socket; each one closes
        // its own descriptor when it leaves.
        for (int fd : m_liveFds)
            ::shutdown(fd, SHUT_RDWR);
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

void RpcServer::run()
{
    while (!m_stopping.load()) {
        reapFinished();
        pollfd p[2] = {{m_listenFd, POLLIN, 0}, {m_wakePipe[0], POLLIN, 0}};
        const int r = ::poll(p, 2, -1);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (p[1].revents)
            break;
        if (!(p[0].revents & POLLIN))
            continue;
        sockaddr_storage ss{};
        socklen_t len = sizeof ss;
        const int fd = ::accept4(m_listenFd, reinterpret_cast<sockaddr *>(&ss), &len, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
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
        m_liveFds.push_back(fd);
        Connection *raw = c.get();
        c->thread = std::thread([this, raw] {
            serve(raw->fd, raw->peer);
            closeConnection(raw);
            raw->finished.store(true);
        });
        m_connections.push_back(std::move(c));
    }
    reapFinished();
}

void RpcServer::closeConnection(Connection *c)
{
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_liveFds.erase(std::remove(m_liveFds.begin(), m_liveFds.end(), c->fd), m_liveFds.end());
    }
    ::close(c->fd);
}

void RpcServer::serve(int fd, const QString &peer)
{
    // Log-on: the nonce out, the identity and proof back.
    const QByteArray nonce = logon::makeNonce();
    QCborMap hello;
    hello.insert(QLatin1String(logon::kHello), QStringLiteral("Pranaserver"));
    hello.insert(QLatin1String(logon::kNonce), nonce);
    QCborValue answer;
    if (!frame::write(fd, hello, kLogonTimeoutMs)
        || frame::read(fd, 4096, kLogonTimeoutMs, &answer) != frame::Result::Ok || !answer.isMap()) {
        m_log(QStringLiteral("connection from %1 dropped before log-on").arg(peer));
        return;
    }
    const QString user = codec::mapValue(answer, QLatin1String(logon::kUser)).toString();
    const QByteArray proof = codec::mapValue(answer, QLatin1String(logon::kProof)).toByteArray();
    if (!logon::verify(nonce, m_opt.password, proof)) {
        m_log(QStringLiteral("refused log-on from %1 (user \"%2\"): wrong connection password").arg(peer, user.left(64)));
        QCborMap no;
        no.insert(QLatin1String(logon::kLogon), false);
        frame::write(fd, no, 1000);
        return;
    }
    std::unique_ptr<RpcSession> session;
    try {
        session = m_factory(user, peer);
    } catch (...) {
    }
    QCborMap yes;
    yes.insert(QLatin1String(logon::kLogon), bool(session));
    if (!session) {
        m_log(QStringLiteral("could not open a session for %1").arg(peer));
        frame::write(fd, yes, 1000);
        return;
    }
    if (!frame::write(fd, yes, kLogonTimeoutMs))
        return;
    m_log(QStringLiteral("log-on from %1 as %2").arg(peer, user.left(64)));

    while (!m_stopping.load()) {
        QByteArray request;
        const frame::Result r = frame::readBody(fd, m_opt.frameCap, m_opt.idleTimeoutMs, &request);
        if (r != frame::Result::Ok) {
            if (r == frame::Result::TooLarge)
                m_log(QStringLiteral("%1: frame over the cap, connection closed").arg(peer));
            break;
        }
        QString method, error;
        QVector<WireValue> params;
        if (!messages::decodeCall(request, &method, &params, &error)) {
            m_log(QStringLiteral("%1: malformed call (%2), connection closed").arg(peer, error));
            break;
        }
        bool ok = false;
        try {
            ok = session->call(method, params, &error);
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        } catch (...) {
            error = QStringLiteral("internal error");
        }
        const QByteArray reply = ok ? messages::encodeReply(params) : messages::encodeError(error);
        if (!frame::writeBody(fd, reply, 60000))
            break;
    }
    m_log(QStringLiteral("%1 disconnected").arg(peer));
}
