#include "platform/base/wire/Frame.h"

#include <QCborStreamReader>
#include <QElapsedTimer>

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace frame {

namespace {

quint32 lengthOf(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
}

// The length of the frame at the start of `buffer`, its head included:
// Ok with *whole once the head has come (whether or not the rest has),
// NeedMore before it, TooLarge for a frame over the cap.
Result frameLength(const QByteArray &buffer, quint32 cap, qsizetype *whole)
{
    if (buffer.size() < 4)
        return Result::NeedMore;
    const quint32 n = lengthOf(buffer.constData());
    if (n > cap)
        return Result::TooLarge;
    *whole = qsizetype(n) + 4;
    return Result::Ok;
}

bool decodeItem(const QByteArray &bytes, QCborValue *out)
{
    QCborParserError err;
    QCborValue v = QCborValue::fromCbor(bytes, &err);
    if (err.error != QCborError::NoError || err.offset != bytes.size())
        return false;
    *out = std::move(v);
    return true;
}

// Waits until fd is readable/writable or the deadline passes.
bool waitFor(int fd, short events, const QElapsedTimer &clock, int timeoutMs)
{
    for (;;) {
        int left = -1;
        if (timeoutMs >= 0) {
            left = timeoutMs - int(clock.elapsed());
            if (left <= 0)
                return false;
        }
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, left);
        if (r > 0)
            return true;
        if (r == 0)
            return false;
        if (errno != EINTR)
            return false;
    }
}

Result readExactly(int fd, char *dst, qsizetype n, const QElapsedTimer &clock, int timeoutMs)
{
    qsizetype got = 0;
    while (got < n) {
        if (!waitFor(fd, POLLIN, clock, timeoutMs))
            return Result::Timeout;
        const ssize_t r = ::recv(fd, dst + got, size_t(n - got), 0);
        if (r == 0)
            return Result::Closed;
        if (r < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return Result::Error;
        }
        got += r;
    }
    return Result::Ok;
}

} // namespace

QByteArray encode(const QCborValue &item)
{
    return encodeBody(item.toCbor());
}

QByteArray encodeBody(const QByteArray &body)
{
    QByteArray out;
    out.reserve(body.size() + 4);
    const quint32 n = quint32(body.size());
    out.append(char((n >> 24) & 0xff));
    out.append(char((n >> 16) & 0xff));
    out.append(char((n >> 8) & 0xff));
    out.append(char(n & 0xff));
    out.append(body);
    return out;
}

Result parse(const QByteArray &buffer, quint32 cap, QCborValue *out, qsizetype *consumed)
{
    qsizetype whole = 0;
    const Result r = frameLength(buffer, cap, &whole);
    if (r != Result::Ok)
        return r;
    if (buffer.size() < whole)
        return Result::NeedMore;
    if (!decodeItem(buffer.mid(4, whole - 4), out))
        return Result::BadCbor;
    *consumed = whole;
    return Result::Ok;
}

Result read(int fd, quint32 cap, int timeoutMs, QCborValue *out)
{
    QByteArray body;
    const Result r = readBody(fd, cap, timeoutMs, &body);
    if (r != Result::Ok)
        return r;
    return decodeItem(body, out) ? Result::Ok : Result::BadCbor;
}

Result readBody(int fd, quint32 cap, int timeoutMs, QByteArray *out)
{
    QElapsedTimer clock;
    clock.start();
    char head[4];
    Result r = readExactly(fd, head, 4, clock, timeoutMs);
    if (r != Result::Ok)
        return r;
    const quint32 n = lengthOf(head);
    if (n > cap)
        return Result::TooLarge;
    QByteArray body(qsizetype(n), Qt::Uninitialized);
    r = readExactly(fd, body.data(), body.size(), clock, timeoutMs);
    if (r != Result::Ok)
        return r;
    *out = std::move(body);
    return Result::Ok;
}

Result takeBody(int fd, quint32 cap, QByteArray *pending, QByteArray *body, bool read, bool wholeAtOnce)
{
    // Small requests come whole in one read. The buffer of a long one grows
    // with what has come, not with what its length claims, so that a peer
    // that announces a large frame and sends little holds little.
    constexpr qsizetype kChunk = 16 * 1024;
    for (;;) {
        qsizetype whole = 4; // until the head has come, the head
        const Result head = frameLength(*pending, cap, &whole);
        if (head == Result::TooLarge)
            return head;
        if (head == Result::Ok && pending->size() >= whole) {
            if (pending->size() == whole && whole > kChunk) {
                // A long frame's buffer goes with it, not kept behind.
                *body = std::move(*pending);
                body->remove(0, 4);
                pending->clear();
            } else if (pending->size() == whole) {
                // A short one is copied out, and the buffer kept for the
                // next read: a buffer of a chunk made anew for every call
                // costs more than the copy.
                *body = QByteArray(pending->constData() + 4, whole - 4);
                pending->resize(0);
            } else {
                *body = pending->mid(4, whole - 4);
                pending->remove(0, whole);
            }
            return Result::Ok;
        }
        if (!read)
            return Result::NeedMore;
        const qsizetype want = whole - pending->size();
        const qsizetype had = pending->size();
        if (wholeAtOnce && head == Result::Ok && pending->capacity() < whole)
            pending->reserve(whole);
        const qsizetype ask = had < 4 ? kChunk - had : qMin(want, qMax(kChunk, had));
        pending->resize(had + ask);
        const ssize_t r = ::recv(fd, pending->data() + had, size_t(ask), MSG_DONTWAIT);
        pending->resize(had + qMax<ssize_t>(r, 0));
        if (r == 0)
            return Result::Closed;
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return errno == EAGAIN || errno == EWOULDBLOCK ? Result::NeedMore : Result::Error;
        }
    }
}

bool write(int fd, const QCborValue &item, int timeoutMs)
{
    return writeBody(fd, item.toCbor(), timeoutMs);
}

namespace {

// One send of what is left of the frame; the result of sendmsg.
ssize_t sendRest(int fd, const char head[4], const Body &body, qsizetype sent, int flags)
{
    // The head and the pieces still to go, as far as one call takes them.
    constexpr int kMost = 8;
    iovec parts[kMost];
    int count = 0;
    if (sent < 4)
        parts[count++] = {const_cast<char *>(head + sent), size_t(4 - sent)};
    qsizetype skip = qMax<qsizetype>(0, sent - 4 - body.releasedBytes());
    for (const QByteArray &piece : body.pieces()) {
        if (count == kMost)
            break;
        if (skip >= piece.size()) {
            skip -= piece.size();
            continue;
        }
        parts[count++] = {const_cast<char *>(piece.constData() + skip), size_t(piece.size() - skip)};
        skip = 0;
    }
    msghdr m{};
    m.msg_iov = parts;
    m.msg_iovlen = size_t(count);
    return ::sendmsg(fd, &m, MSG_NOSIGNAL | flags);
}

void lengthHead(qsizetype size, char head[4])
{
    const quint32 n = quint32(size);
    head[0] = char((n >> 24) & 0xff);
    head[1] = char((n >> 16) & 0xff);
    head[2] = char((n >> 8) & 0xff);
    head[3] = char(n & 0xff);
}

} // namespace

void Body::releaseSent(qsizetype bytes)
{
    qsizetype gone = 0;
    qsizetype at = m_released;
    while (gone < m_pieces.size() && at + m_pieces[gone].size() <= bytes)
        at += m_pieces[gone++].size();
    if (gone == 0)
        return;
    m_pieces.remove(0, gone);
    m_released = at;
}

void Body::discard()
{
    // Only whole pages inside a piece, and only of a piece nobody else
    // holds: its bytes are never read again, and the allocator's own
    // records lie outside them.
    const qsizetype page = qsizetype(::sysconf(_SC_PAGESIZE));
    for (const QByteArray &piece : m_pieces) {
        if (piece.size() < 16 * page || !piece.isDetached())
            continue;
        const auto from = (quintptr(piece.constData()) + quintptr(page) - 1) & ~quintptr(page - 1);
        const auto to = (quintptr(piece.constData()) + quintptr(piece.size())) & ~quintptr(page - 1);
        if (to > from)
            ::madvise(reinterpret_cast<void *>(from), size_t(to - from), MADV_DONTNEED);
    }
    clear();
}

QByteArray Body::joined() const
{
    if (m_pieces.size() == 1)
        return m_pieces.front();
    QByteArray all;
    all.reserve(m_size);
    for (const QByteArray &piece : m_pieces)
        all.append(piece);
    return all;
}

bool writeBody(int fd, const Body &body, int timeoutMs, qsizetype alreadySent)
{
    // The length and the body go out together from where they lie, so that
    // a long reply is not copied once more just to put four bytes before it.
    char head[4];
    lengthHead(body.size(), head);
    const qsizetype total = body.size() + 4;
    QElapsedTimer clock;
    clock.start();
    qsizetype sent = alreadySent;
    while (sent < total) {
        // Sent at once while the socket takes it; waited for only when it
        // is full (a short request never waits).
        const ssize_t r = sendRest(fd, head, body, sent, MSG_DONTWAIT);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                return false;
            if (!waitFor(fd, POLLOUT, clock, timeoutMs))
                return false;
            continue;
        }
        sent += r;
    }
    return true;
}

qsizetype writeBodyNow(int fd, const Body &body, qsizetype alreadySent)
{
    char head[4];
    lengthHead(body.size(), head);
    const qsizetype total = body.size() + 4;
    qsizetype sent = alreadySent;
    while (sent < total) {
        const ssize_t r = sendRest(fd, head, body, sent, MSG_DONTWAIT);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return errno == EAGAIN || errno == EWOULDBLOCK ? sent : -1;
        }
        sent += r;
    }
    return sent;
}

bool spinUntilReadable(int fd, int spinUs)
{
    if (spinUs <= 0)
        return false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(spinUs);
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 0) != 0)
            return true;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        sched_yield();
    }
}

} // namespace frame
