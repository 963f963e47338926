#include "tests/support/Relay.h"

#include "platform/base/rpc/Messages.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cstring>
#include <utility>
#include <vector>

namespace {

quint32 frameLength(const QByteArray &b)
{
    const auto *p = reinterpret_cast<const uchar *>(b.constData());
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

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

} // namespace

struct Relay::Pair {
    int client = -1;
    int server = -1;
    QByteArray fromClient;  // the frame under way from the client, to spot the armed call
    bool replyArmed = false; // the server's next frame is the reply to lose or hold
    bool holding = false;
    bool heldWhole = false; // the held reply has come whole
    QByteArray fromServer;  // the reply under way while armed
    bool closed = false;
};

Relay::Relay(quint16 serverPort) : m_serverPort(serverPort)
{
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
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
    m_armed.push_back({(QStringLiteral("TServerMethods1.") + method).toUtf8(), times, false});
}

void Relay::holdReplyTo(const QString &method)
{
    std::lock_guard<std::mutex> g(m_mutex);
    m_armed.push_back({(QStringLiteral("TServerMethods1.") + method).toUtf8(), 1, true});
    m_released = false;
}

void Relay::release()
{
    {
        std::lock_guard<std::mutex> g(m_mutex);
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
        if (p.closed)
            return;
        ::close(p.client);
        ::close(p.server);
        p.closed = true;
    };
    char buf[64 * 1024];
    while (!m_stop.load()) {
        std::vector<pollfd> fds{{m_listenFd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        const size_t polled = pairs.size(); // a pair accepted below is polled next time
        for (const auto &p : pairs) {
            fds.push_back({p->closed ? -1 : p->client, POLLIN, 0});
            fds.push_back({p->closed ? -1 : p->server, POLLIN, 0});
        }
        if (::poll(fds.data(), nfds_t(fds.size()), 200) < 0 && errno != EINTR)
            break;
        if (fds[1].revents & POLLIN) {
            if (::read(m_wake[0], buf, sizeof buf) < 0) {
            }
            std::lock_guard<std::mutex> g(m_mutex);
            if (m_released) {
                // Held replies go out now.
                for (auto &p : pairs)
                    if (p->holding && !p->closed) {
                        sendAll(p->client, p->fromServer.constData(), p->fromServer.size());
                        p->fromServer.clear();
                        p->holding = p->replyArmed = false;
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
                if (::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0) {
                    auto p = std::make_unique<Pair>();
                    p->client = c;
                    p->server = s;
                    pairs.push_back(std::move(p));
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
                if (n <= 0 || !sendAll(p.server, buf, n)) {
                    closePair(p);
                    continue;
                }
                // Whole frames from the client: is one the armed call?
                p.fromClient.append(buf, n);
                while (p.fromClient.size() >= 4 && p.fromClient.size() >= qsizetype(4 + frameLength(p.fromClient))) {
                    const qsizetype whole = 4 + frameLength(p.fromClient);
                    const QByteArray body = p.fromClient.mid(4, whole - 4);
                    p.fromClient.remove(0, whole);
                    QString method, error;
                    QVector<WireValue> params;
                    if (!messages::decodeCall(body, &method, &params, &error))
                        continue;
                    std::lock_guard<std::mutex> g(m_mutex);
                    for (Armed &a : m_armed) {
                        if (a.times > 0 && method.toUtf8() == a.method) {
                            --a.times;
                            p.replyArmed = true;
                            p.holding = a.hold;
                            break;
                        }
                    }
                }
            }
            if (fromServer) {
                const ssize_t n = ::recv(p.server, buf, sizeof buf, 0);
                if (n <= 0) {
                    closePair(p);
                    continue;
                }
                if (!p.replyArmed) {
                    if (!sendAll(p.client, buf, n))
                        closePair(p);
                    continue;
                }
                p.fromServer.append(buf, n);
                if (p.fromServer.size() >= 4 && p.fromServer.size() >= qsizetype(4 + frameLength(p.fromServer))) {
                    // The reply came whole: the server has done the work.
                    if (!p.holding) {
                        m_dropped.fetch_add(1);
                        closePair(p);
                    } else if (!std::exchange(p.heldWhole, true)) {
                        m_held.fetch_add(1);
                    }
                }
            }
        }
    }
    for (auto &p : pairs)
        closePair(*p);
}
