/*
 * Fetches the time from a network server over UDP (SNTP) or TCP (time protocol) and turns it into
 * text or into the system clock's setting. Both queries block the calling thread and report
 * failure by returning false. Update_Time builds on SntpQuery, and StartClockWorker runs it on a
 * thread of its own; PunchTimeText builds on TimeProtocolQuery and falls back to Clock::now().
 */
#include "core/net/NetTime.h"

#include "core/net/DeploySettings.h"
#include "platform/base/Clock.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QtEndian>
#include <atomic>
#include <ctime>
#include <thread>

namespace {

// Seconds from 1900-01-01 (NTP era 0) to 1970-01-01.
constexpr quint64 kNtpUnixOffset = 2208988800ULL;

std::atomic<int> g_workerStarts{0};

// The upper 32 bits hold seconds since 1900, the lower 32 the fraction of a second in units of
// 1/2^32. For 1500 ms the seconds are 2208988801 and the fraction is 500 * 2^32 / 1000 =
// 0x80000000.
quint64 toNtp(qint64 unixMs)
{
    const quint64 secs = quint64(unixMs / 1000) + kNtpUnixOffset;
    const quint64 frac = (quint64(unixMs % 1000) << 32) / 1000;
    return (secs << 32) | frac;
}

qint64 fromNtp(quint64 ntp)
{
    const qint64 secs = qint64(ntp >> 32) - qint64(kNtpUnixOffset);
    // Scales the fraction back to milliseconds, rounding down: 0x80000000 * 1000 / 2^32 = 500.
    const qint64 ms = qint64(((ntp & 0xffffffffULL) * 1000) >> 32);
    return secs * 1000 + ms;
}

bool setSystemClock(const QDateTime &utc)
{
    timespec ts;
    const qint64 ms = utc.toMSecsSinceEpoch();
    ts.tv_sec = time_t(ms / 1000);
    // The remainder in milliseconds becomes nanoseconds: 1234 ms gives 1 s and 234000000 ns.
    ts.tv_nsec = long(ms % 1000) * 1000000L;
    // Needs the right to set the clock; without it the call fails and the
    // PC keeps its own time.
    return clock_settime(CLOCK_REALTIME, &ts) == 0;
}

} // namespace

QString TimeServerHost()
{
    const QString h = DeploySettings::load().timeHost.trimmed();
    return h.isEmpty() ? QStringLiteral("pool.ntp.org") : h;
}

bool SntpQuery(const QString &host, quint16 port, int timeoutMs, QDateTime *now)
{
    QElapsedTimer elapsed;
    elapsed.start();
    QHostAddress address;
    // A literal IP address skips the blocking name lookup; for a host name the first address found
    // is used.
    if (!address.setAddress(host)) {
        const QHostInfo info = QHostInfo::fromName(host);
        if (info.error() != QHostInfo::NoError || info.addresses().isEmpty())
            return false;
        address = info.addresses().first();
    }
    QUdpSocket socket;
    QByteArray request(48, '\0');
    request[0] = 0x1B; // leap 0, version 3, mode 3 (client)
    const qint64 t1 = QDateTime::currentMSecsSinceEpoch();
    const quint64 t1ntp = toNtp(t1);
    // Bytes 40 to 47 are the transmit time, which a server copies to bytes 24 to 31 of its answer.
    // The 64-bit value is kept in t1ntp so that the echo can be compared bit for bit.
    qToBigEndian(t1ntp, reinterpret_cast<uchar *>(request.data()) + 40);
    if (socket.writeDatagram(request, address, port) != request.size())
        return false;
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // Waits in slices of at most one second; a slice that brings nothing goes back to the
        // deadline check.
        if (!socket.hasPendingDatagrams() && !socket.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 1000))))
            continue;
        // Drains what is queued, so a short or foreign datagram is skipped without ending the wait
        // for the real answer.
        while (socket.hasPendingDatagrams()) {
            QByteArray reply(int(socket.pendingDatagramSize()), '\0');
            QHostAddress from;
            if (socket.readDatagram(reply.data(), reply.size(), &from) < 48)
                continue;
            const auto *p = reinterpret_cast<const uchar *>(reply.constData());
            const int mode = p[0] & 0x7;
            const int stratum = p[1];
            // Only the answer to our own request: server mode, a real
            // stratum, and our transmit time echoed as its originate time.
            if ((mode != 4 && mode != 5) || stratum == 0 || stratum > 15 || qFromBigEndian<quint64>(p + 24) != t1ntp)
                continue;
            const qint64 t4 = QDateTime::currentMSecsSinceEpoch();
            const qint64 t2 = fromNtp(qFromBigEndian<quint64>(p + 32));
            const qint64 t3 = fromNtp(qFromBigEndian<quint64>(p + 40));
            // Averages the clock difference seen on the way out and back, which cancels the travel
            // time if both ways take equally long. With t1=1000, t2=1600, t3=1610 and t4=1050 the
            // offset is (600 + 560) / 2 = 580, so the time now is 1630.
            const qint64 offset = ((t2 - t1) + (t3 - t4)) / 2;
            if (now)
                *now = QDateTime::fromMSecsSinceEpoch(t4 + offset, Qt::UTC);
            return true;
        }
    }
    return false;
}

bool TimeProtocolQuery(const QString &host, quint16 port, int timeoutMs, QDateTime *now)
{
    QDeadlineTimer deadline(timeoutMs);
    QTcpSocket socket;
    socket.connectToHost(host, port, QIODevice::ReadOnly);
    // The floor of 1 ms keeps the argument positive, since Qt takes -1 as a wait without limit.
    if (!socket.waitForConnected(int(qMax<qint64>(1, deadline.remainingTime()))))
        return false;
    QByteArray reply;
    while (reply.size() < 4) {
        // The four bytes may come in pieces, so the loop goes on until it has them all. The second
        // look at bytesAvailable keeps bytes that are already buffered when the wait fails.
        if (socket.bytesAvailable() == 0
            && (deadline.hasExpired() || !socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            && socket.bytesAvailable() == 0)
            break;
        reply += socket.read(4 - reply.size());
    }
    if (reply.size() < 4)
        return false;
    quint64 secs = qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(reply.constData()));
    // The 32-bit count wraps in 2036: a count that would lie before 1968
    // belongs to the next era.
    if (secs < 0x80000000ULL)
        secs += 0x100000000ULL;
    // A count of 0, moved to the next era, is 4294967296; less the offset that is 2085978496, or
    // 2036-02-07 06:28:16 UTC.
    if (now)
        *now = QDateTime::fromSecsSinceEpoch(qint64(secs) - qint64(kNtpUnixOffset), Qt::UTC);
    return true;
}

// Reads the deployment settings at each network request and can hold the caller for the configured
// timeout before falling back.
QString PunchTimeText(bool network)
{
    const QString form = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    if (network) {
        const DeploySettings d = DeploySettings::load();
        QDateTime t;
        if (TimeProtocolQuery(d.timeProtocolHost, d.timeProtocolPort, d.timeProtocolTimeoutMs, &t))
            return t.toLocalTime().toString(form);
    }
    return Clock::now().toString(form);
}

bool Update_Time(bool Get, QString &result)
{
    result.clear();
    QDateTime t;
    if (!SntpQuery(TimeServerHost(), 123, kTimeServerTimeoutMs, &t))
        return false;
    if (Get) {
        result = t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz"));
        return true;
    }
    return setSystemClock(t);
}

void StartClockWorker()
{
    // Counted before the thread exists, so the number tells of starts and not of clocks set.
    ++g_workerStarts;
    std::thread([] {
        QString ignored;
        Update_Time(false, ignored);
    }).detach();
}

int ClockWorkerStarts()
{
    return g_workerStarts.load();
}
