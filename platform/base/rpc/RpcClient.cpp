#include "platform/base/rpc/RpcClient.h"

#include "platform/base/rpc/Logon.h"
#include "platform/base/rpc/Messages.h"
#include "platform/base/wire/Codec.h"
#include "platform/base/wire/Frame.h"

#include <QCborMap>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <numeric>

namespace {

constexpr int kConnectTimeoutMs = 5000;
// A call waits this long before the waiting hook is first called, and
// then calls it this often.
constexpr int kQuietWaitMs = 100;
constexpr int kHookEveryMs = 30;

// Request ids of this process run: one counter for every connection, so
// that an identity shared by two connections never meets an id twice.
std::atomic<quint64> g_lastRequestId{0};

// Connections of this process that are open: a call spins for its reply
// only while its connection is the only one (RpcClient::kSpinForReplyUs).
std::atomic<int> g_openConnections{0};

qint64 steadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// `waitConnected` waits for a connection under way; false when it did not come.
int connectTo(const QString &host, const QString &port, const std::function<bool(int fd)> &waitConnected)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *res = nullptr;
    const QByteArray h = host.trimmed().toUtf8();
    const QByteArray p = port.trimmed().toUtf8();
    if (::getaddrinfo(h.constData(), p.constData(), &hints, &res) != 0 || !res)
        return -1;
    int fd = -1;
    for (addrinfo *ai = res; ai; ai = ai->ai_next) {
        fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0)
            continue;
        // Connect without blocking for ever on an unreachable address.
        const int flags = ::fcntl(fd, F_GETFL, 0);
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
        int r = ::connect(fd, ai->ai_addr, ai->ai_addrlen);
        if (r < 0 && errno == EINPROGRESS) {
            if (waitConnected(fd)) {
                int err = 0;
                socklen_t len = sizeof err;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
                r = err == 0 ? 0 : -1;
            } else {
                r = -1;
            }
        }
        if (r == 0) {
            ::fcntl(fd, F_SETFL, flags);
            int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            break;
        }
        ::close(fd);
        fd = -1;
    }
    ::freeaddrinfo(res);
    return fd;
}

} // namespace

const QString RpcClient::kStoppedText = QStringLiteral("已停止等待服务器应答");

int ServerLimits::replyBoundMs() const
{
    // A limit of 0 is none: the bound falls back on the server's default
    // for it, since a wait without end is what this bound is there to stop.
    const ServerLimits d;
    const qint64 statement = statementMs > 0 ? statementMs : d.statementMs;
    const qint64 wait = writeWaitMs > 0 ? writeWaitMs : d.writeWaitMs;
    const qint64 lock = writeLockMs > 0 ? writeLockMs : d.writeLockMs;
    const qint64 longest = statement + wait + lock;
    return int(qMin<qint64>(longest + qMax<qint64>(3000, longest / 10), 3600 * 1000));
}

quint64 RpcClient::takeRequestId(const char *method)
{
    if (m_savingGate)
        m_savingGate(method);
    m_lastId = m_reuseId ? m_reuseId : g_lastRequestId.fetch_add(1, std::memory_order_relaxed) + 1;
    m_reuseId = 0;
    return m_lastId;
}

RpcClient::~RpcClient()
{
    close();
}

void RpcClient::close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
        g_openConnections.fetch_sub(1, std::memory_order_relaxed);
    }
    m_pending = QByteArray();
    m_answeredAtNs = 0;
    m_planned.clear();
    m_sent.clear();
    m_answered.clear();
}

bool RpcClient::looksAlive() const
{
    if (m_fd < 0)
        return false;
    if (!m_sent.empty())
        return true;
    pollfd p{m_fd, short(POLLIN | POLLRDHUP), 0};
    return ::poll(&p, 1, 0) == 0;
}

bool RpcClient::answeredWithin(int ms) const
{
    if (m_fd < 0 || m_answeredAtNs == 0 || steadyNowNs() - m_answeredAtNs >= qint64(ms) * 1000000)
        return false;
    pollfd p{m_fd, short(POLLIN | POLLRDHUP), 0};
    return ::poll(&p, 1, 0) == 0;
}

RpcClient::Wait RpcClient::waitFor(int fd, short events, qint64 startedNs, qint64 boundMs) const
{
    for (;;) {
        const qint64 waitedMs = (steadyNowNs() - startedNs) / 1000000;
        if (waitedMs >= boundMs)
            return Wait::TimedOut;
        // Quiet at first: most waits end before anything needs painting.
        const bool hooked = m_whileWaiting && waitedMs >= kQuietWaitMs;
        qint64 slice = boundMs - waitedMs;
        if (m_whileWaiting)
            slice = qMin<qint64>(slice, hooked ? kHookEveryMs : kQuietWaitMs - waitedMs);
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, int(qMax<qint64>(slice, 1)));
        if (n > 0)
            return Wait::Ready;
        if (n < 0 && errno != EINTR)
            return Wait::Failed;
        if (n == 0 && hooked && !m_whileWaiting())
            return Wait::Stopped;
    }
}

void RpcClient::open()
{
    close();
    // Each step of the log-on waits as a call does: painted, and stopped
    // when the operator stops waiting.
    bool stopped = false;
    const int fd = connectTo(m_host, m_port, [&](int fd) {
        const Wait w = waitFor(fd, POLLOUT, steadyNowNs(), kConnectTimeoutMs);
        stopped = w == Wait::Stopped;
        return w == Wait::Ready;
    });
    if (fd < 0)
        throw RpcError(stopped ? kStoppedText : QStringLiteral("无法连接到服务器 %1:%2").arg(m_host, m_port));
    auto fail = [&](const QString &why) {
        ::close(fd);
        throw RpcError(why);
    };
    const auto waitToRead = [&] {
        const Wait w = waitFor(fd, POLLIN, steadyNowNs(), kConnectTimeoutMs);
        if (w == Wait::Stopped)
            fail(kStoppedText);
        return w == Wait::Ready;
    };
    QCborValue hello;
    if (!waitToRead() || frame::read(fd, frame::kDefaultCap, kConnectTimeoutMs, &hello) != frame::Result::Ok
        || !hello.isMap())
        fail(QStringLiteral("服务器没有应答"));
    const QByteArray nonce = codec::mapValue(hello, QLatin1String(logon::kNonce)).toByteArray();
    if (nonce.size() < 16)
        fail(QStringLiteral("服务器应答无效"));
    QCborMap answer;
    answer.insert(QLatin1String(logon::kUser), m_user);
    answer.insert(QLatin1String(logon::kProof), logon::proof(nonce, m_password));
    if (!frame::write(fd, answer, kConnectTimeoutMs))
        fail(QStringLiteral("连接中断"));
    QCborValue verdict;
    if (!waitToRead() || frame::read(fd, frame::kDefaultCap, kConnectTimeoutMs, &verdict) != frame::Result::Ok
        || !codec::mapValue(verdict, QLatin1String(logon::kLogon)).toBool())
        fail(QStringLiteral("服务器拒绝了连接"));
    m_limits = ServerLimits();
    const QCborValue limits = codec::mapValue(verdict, QLatin1String(logon::kLimits));
    if (limits.isMap()) {
        const auto limit = [&](const char *key, int fallback) {
            const QCborValue v = codec::mapValue(limits, QLatin1String(key));
            return v.isInteger() && v.toInteger() >= 0 && v.toInteger() <= 24 * 3600 * 1000 ? int(v.toInteger()) : fallback;
        };
        m_limits.statementMs = limit(logon::kStatementMs, m_limits.statementMs);
        m_limits.writeWaitMs = limit(logon::kWriteWaitMs, m_limits.writeWaitMs);
        m_limits.writeLockMs = limit(logon::kWriteLockMs, m_limits.writeLockMs);
    }
    // A server that says nothing of calls ahead takes them one at a time.
    const QCborValue ahead = codec::mapValue(verdict, QLatin1String(logon::kAhead));
    m_aheadLimit = ahead.isInteger() && ahead.toInteger() > 1 ? int(qMin<qint64>(ahead.toInteger(), kAheadMax)) : 0;
    m_fd = fd;
    g_openConnections.fetch_add(1, std::memory_order_relaxed);
}

bool RpcClient::readReply(QByteArray *body, bool *timedOut, bool *stopped)
{
    *timedOut = false;
    *stopped = false;
    const int bound = replyTimeoutMs();
    const qint64 startedNs = steadyNowNs();
    // What came after the last reply is the next one's (calls sent ahead);
    // a reply given up closes the connection, which empties it.
    QByteArray &pending = m_pending;
    for (;;) {
        // The reply's length is known from its head: room for all of it is
        // made once, not grown (and copied) read by read, also while the
        // bytes come faster than they are read. The server's length is
        // bounded by the frame cap, which takeBody checks.
        const frame::Result r = frame::takeBody(m_fd, frame::kDefaultCap, &pending, body, true, true);
        if (r == frame::Result::Ok)
            return true;
        if (r != frame::Result::NeedMore)
            return false;
        const qint64 waitedMs = (steadyNowNs() - startedNs) / 1000000;
        if (waitedMs >= bound) {
            *timedOut = true;
            return false;
        }
        // Inside a long reply the rest is on its way: sleeping between
        // the pieces made the server wake this thread for every one.
        // So is the next reply of calls sent together: the server answers
        // them one after another.
        if ((!pending.isEmpty() || m_replyFollows) && g_openConnections.load(std::memory_order_relaxed) == 1
            && frame::spinUntilReadable(m_fd, kSpinInsideReplyUs))
            continue;
        switch (waitFor(m_fd, short(POLLIN | POLLRDHUP), startedNs, bound)) {
        case Wait::Ready:
            break;
        case Wait::TimedOut:
            *timedOut = true;
            return false;
        case Wait::Stopped:
            *stopped = true;
            return false;
        case Wait::Failed:
            return false;
        }
    }
}

QByteArray RpcClient::callKey(const QString &method, const QVector<WireValue> &params, int keyFrom)
{
    QVector<WireValue> named = params;
    for (int i = 0; i < keyFrom && i < named.size(); ++i)
        named[i] = WireValue();
    return messages::encodeCall(method, named, 0);
}

bool RpcClient::writeFrames(const std::vector<QByteArray> &bodies)
{
    if (bodies.size() == 1)
        return frame::writeBody(m_fd, bodies.front(), replyTimeoutMs());
    // One write, so that the frames travel together.
    QByteArray all;
    for (const QByteArray &b : bodies)
        all += frame::encodeBody(b);
    const qint64 startedNs = steadyNowNs();
    qsizetype sent = 0;
    while (sent < all.size()) {
        const ssize_t w = ::send(m_fd, all.constData() + sent, size_t(all.size() - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (w > 0) {
            sent += w;
            continue;
        }
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)
            && waitFor(m_fd, POLLOUT, startedNs, replyTimeoutMs()) == Wait::Ready)
            continue;
        return false;
    }
    return true;
}

QByteArray RpcClient::nextReply()
{
    QByteArray body;
    bool timedOut = false, stopped = false;
    if (!readReply(&body, &timedOut, &stopped)) {
        close();
        throw RpcLinkError(stopped ? kStoppedText : timedOut ? QStringLiteral("服务器响应超时") : QStringLiteral("连接中断"),
                           timedOut || stopped);
    }
    m_answeredAtNs = steadyNowNs();
    return body;
}

QVector<WireValue> RpcClient::decoded(const QByteArray &reply)
{
    QVector<WireValue> values;
    bool isError = false;
    QString serverError, error;
    if (!messages::decodeReply(reply, &values, &isError, &serverError, &error)) {
        close();
        throw RpcError(QStringLiteral("服务器应答无效: ") + error);
    }
    if (isError)
        throw RpcError(serverError);
    return values;
}

bool RpcClient::dropAhead()
{
    m_planned.clear();
    m_answered.clear();
    try {
        while (!m_sent.empty()) {
            nextReply();
            m_sent.pop_front();
        }
    } catch (const RpcError &) {
        return false;
    }
    return true;
}

QVector<WireValue> RpcClient::call(const QString &method, const QVector<WireValue> &params, quint64 requestId, int keyFrom)
{
    if (m_fd < 0)
        throw RpcError(QStringLiteral("连接未打开"));
    const bool ahead = m_aheadLimit > 0;
    const QByteArray key = ahead ? callKey(method, params, keyFrom) : QByteArray();
    if (m_planning) {
        if (requestId)
            throw RpcError(QStringLiteral("只有查询可以预先发送"));
        const qsizetype bytes = std::accumulate(m_planned.begin(), m_planned.end(), qsizetype(0),
                                                [](qsizetype n, const Ahead &a) { return n + a.body.size(); });
        const QByteArray body = messages::encodeCall(method, params, 0);
        // A read planned, sent or answered already is not planned again;
        // beyond the bounds it simply goes out when it is made.
        const auto same = [&](const Ahead &a) { return !a.stale && a.key == key; };
        const bool known = std::any_of(m_planned.begin(), m_planned.end(), same)
            || std::any_of(m_sent.begin(), m_sent.end(), same)
            || std::any_of(m_answered.begin(), m_answered.end(), [&](const auto &a) { return a.first == key; });
        if (ahead && !known && int(m_planned.size() + m_sent.size()) + 1 < m_aheadLimit
            && bytes + body.size() <= kAheadBytes)
            m_planned.push_back({key, body, false});
        throw RpcPlanned();
    }
    m_lastMethod = method;
    m_lastParams = params;
    if (ahead && !requestId) {
        // Answered already?
        for (auto it = m_answered.begin(); it != m_answered.end(); ++it)
            if (it->first == key) {
                const QByteArray reply = std::move(it->second);
                m_answered.erase(it);
                return decoded(reply);
            }
    } else if (ahead) {
        // What was read before this save is not what the server holds after it.
        m_answered.clear();
        for (Ahead &a : m_sent)
            a.stale = true;
    }
    const auto onItsWay = [&] {
        return !requestId && std::any_of(m_sent.begin(), m_sent.end(), [&](const Ahead &a) { return !a.stale && a.key == key; });
    };
    const qint64 sentAt = steadyNowNs();
    if (!onItsWay()) {
        std::vector<QByteArray> bodies{messages::encodeCall(method, params, requestId)};
        m_sent.push_back({key, QByteArray(), false});
        for (Ahead &a : m_planned) {
            if (!requestId && a.key == key)
                continue;
            bodies.push_back(a.body);
            m_sent.push_back(std::move(a));
        }
        m_planned.clear();
        if (!writeFrames(bodies)) {
            close();
            throw RpcLinkError(QStringLiteral("连接中断"), false);
        }
        if (m_sent.size() == 1 && m_lastRoundTripNs < qint64(kSpinForReplyUs) * 1000
            && g_openConnections.load(std::memory_order_relaxed) == 1)
            frame::spinUntilReadable(m_fd, kSpinForReplyUs);
    }
    // The replies come in the order the calls went: those before this one
    // are kept for their callers (or dropped, when stale).
    for (bool first = true;; first = false) {
        Ahead a = std::move(m_sent.front());
        m_replyFollows = !first;
        const QByteArray reply = nextReply();
        m_replyFollows = false;
        m_sent.pop_front();
        if (a.key == key && !a.stale) {
            m_lastRoundTripNs = m_answeredAtNs - sentAt;
            return decoded(reply);
        }
        if (!a.stale)
            m_answered.emplace_back(std::move(a.key), reply);
    }
}
