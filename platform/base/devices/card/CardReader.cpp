/*
 * Serves card reads from a simulated reader or from devices on a serial line. For 4442 cards,
 * auto_init() comes first and returns a positive handle, the card commands pass that handle back,
 * and ic_exit() ends its validity. The serial backend checks the handle and hands each command to
 * a plugged-in protocol together with the open line. The M1 backend needs no handle, as it opens
 * its line anew for each read. The protocol comes from a factory shared by the whole process and
 * guarded by a mutex.
 */
#include "platform/base/devices/card/CardReader.h"

#include <QElapsedTimer>
#include <QMutex>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace cardreader {

Mwic32::~Mwic32() = default;
M1Reader::~M1Reader() = default;
Protocol4442::~Protocol4442() = default;

short Mwic32::asc_hex(const QByteArray &hex, unsigned char *bytes, short count)
{
    if (count < 0 || hex.size() < 2 * count)
        return -1;
    for (short i = 0; i < count; ++i) {
        bool ok = false;
        // Bytes before a bad pair are already written when the call fails: "FFZZ" stores FF and
        // then returns -1. Use the buffer only after a 0.
        const int v = hex.mid(2 * i, 2).toInt(&ok, 16);
        if (!ok)
            return -1;
        bytes[i] = static_cast<unsigned char>(v);
    }
    return 0;
}

// ---- simulated 4442 reader ----

Simulated4442::Simulated4442() : memory(256, '\0') {}

void Simulated4442::putCardNumber(const QString &number)
{
    QByteArray area(20, '\0');
    const QString n = number.left(10);
    for (int i = 0; i < n.size(); ++i) {
        const char16_t u = n.at(i).unicode();
        // Low byte first: "1" (0x0031) is stored as 31 00.
        area[2 * i] = char(u & 0xFF);
        area[2 * i + 1] = char(u >> 8);
    }
    // Twenty bytes replace twenty, so the memory keeps its size and nothing of a longer earlier
    // number remains.
    memory.replace(32, 20, area);
}

int Simulated4442::auto_init(short port, int baud)
{
    // Journaled before the fault is looked at, so failed calls appear too.
    journal.append(QStringLiteral("auto_init %1 %2").arg(port).arg(baud));
    if (fault == Fault::Open)
        return -1;
    m_open = 7;
    return m_open;
}

short Simulated4442::ic_exit(int icdev)
{
    journal.append(QStringLiteral("ic_exit %1").arg(icdev));
    // A closed reader has m_open 0; the second test keeps a handle of 0 from matching it.
    if (icdev == m_open && m_open > 0) {
        m_open = 0;
        return 0;
    }
    return -1;
}

short Simulated4442::chk_4442(int icdev)
{
    journal.append(QStringLiteral("chk_4442"));
    return (icdev == m_open && m_open > 0 && fault != Fault::NoCard) ? 0 : 1;
}

short Simulated4442::csc_4442(int icdev, short len, const unsigned char *code)
{
    // QByteArray takes a negative length to mean zero-terminated text, so such lengths become an
    // empty code instead.
    const QByteArray given = len > 0 ? QByteArray(reinterpret_cast<const char *>(code), len) : QByteArray();
    journal.append(QStringLiteral("csc_4442 %1").arg(QString::fromLatin1(given.toHex().toUpper())));
    return (icdev == m_open && m_open > 0 && given == psc) ? 0 : 1;
}

short Simulated4442::srd_4442(int icdev, short offset, short len, unsigned char *buffer)
{
    journal.append(QStringLiteral("srd_4442 %1 %2").arg(offset).arg(len));
    // The sum is computed as int, so two shorts cannot overflow it. Offset 250 with length 10
    // gives 260, past the 256 bytes, and fails with the buffer untouched.
    if (icdev != m_open || m_open <= 0 || fault == Fault::Read || offset < 0 || len < 0 || offset + len > memory.size())
        return 1;
    memcpy(buffer, memory.constData() + offset, size_t(len));
    return 0;
}

short Simulated4442::dv_beep(int icdev, short msec)
{
    journal.append(QStringLiteral("dv_beep %1").arg(msec));
    return 0;
}

// ---- serial line ----

namespace {
speed_t speedOf(int baud)
{
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    // An unlisted rate becomes 9600 without an error.
    default: return B9600;
    }
}
} // namespace

SerialLine::~SerialLine() { close(); }

bool SerialLine::open(const QString &device, int baud, QString *error)
{
    close();
    const QByteArray path = device.toLocal8Bit();
    // O_NOCTTY keeps the device from becoming the controlling terminal, and O_CLOEXEC keeps it out
    // of programs started later. O_NONBLOCK avoids waiting for a carrier on opening and leaves all
    // waiting to poll().
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) {
        if (error)
            *error = QString::fromLocal8Bit(strerror(errno));
        ::close(fd);
        return false;
    }
    // Turns off echo, line editing and character translation, so bytes arrive as sent. The flags
    // below ignore the modem lines and set one stop bit, no parity and no hardware flow control.
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS);
    cfsetispeed(&tio, speedOf(baud));
    cfsetospeed(&tio, speedOf(baud));
    if (tcsetattr(fd, TCSANOW, &tio) != 0) {
        if (error)
            *error = QString::fromLocal8Bit(strerror(errno));
        ::close(fd);
        return false;
    }
    // Discards bytes queued before the line had its settings.
    tcflush(fd, TCIOFLUSH);
    // Set only after every step succeeded, so isOpen() implies a configured line.
    m_fd = fd;
    return true;
}

void SerialLine::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

qint64 SerialLine::write(const QByteArray &data)
{
    if (m_fd < 0)
        return -1;
    qint64 done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(m_fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0) {
            // A full output buffer or a signal is no failure: wait up to 100 ms for room, then try
            // the remaining bytes again.
            if (errno == EAGAIN || errno == EINTR) {
                pollfd p{m_fd, POLLOUT, 0};
                ::poll(&p, 1, 100);
                continue;
            }
            return -1;
        }
        done += n;
    }
    return done;
}

QByteArray SerialLine::read(qint64 maxBytes, int timeoutMs)
{
    QByteArray out;
    if (m_fd < 0)
        return out;
    QElapsedTimer t;
    t.start();
    while (out.size() < maxBytes) {
        // The time-out covers the whole call, not each wait: with 200 of 500 ms gone, poll() gets
        // at most 300. Bytes that trickle in cannot prolong it.
        const int left = timeoutMs - int(t.elapsed());
        if (left <= 0)
            break;
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, left) <= 0)
            break;
        char buf[256];
        const ssize_t n = ::read(m_fd, buf, size_t(qMin<qint64>(sizeof buf, maxBytes - out.size())));
        if (n <= 0)
            break;
        out.append(buf, n);
    }
    return out;
}

QByteArray SerialLine::readLine(int timeoutMs)
{
    QByteArray out;
    QElapsedTimer t;
    t.start();
    while (out.size() < 4096) {
        const int left = timeoutMs - int(t.elapsed());
        if (left <= 0)
            break;
        const QByteArray c = read(1, left);
        if (c.isEmpty())
            break;
        // Line ends before any text are skipped, so the second half of a CR LF pair does not yield
        // an empty line: "\r\n123\r" gives "123". On a time-out the text so far is returned.
        if (c == "\n" || c == "\r") {
            if (!out.isEmpty())
                break;
            continue;
        }
        out.append(c);
    }
    return out;
}

// ---- serial backends ----

Serial4442::Serial4442(SerialMap map, std::unique_ptr<Protocol4442> protocol)
    : m_map(std::move(map)), m_protocol(std::move(protocol))
{
}

int Serial4442::auto_init(short port, int baud)
{
    // The old line and handle go first, so a failed call leaves no earlier handle usable.
    m_line.close();
    m_handle = 0;
    if (port < 0 || port >= m_map.ports4442.size())
        return -1;
    if (!m_line.open(m_map.ports4442.at(port), baud))
        return -1;
    // Port 0 is valid but a handle must be positive, so port 3 gives handle 4.
    m_handle = port + 1;
    return m_handle;
}

short Serial4442::ic_exit(int icdev)
{
    if (icdev <= 0 || icdev != m_handle)
        return -1;
    m_line.close();
    m_handle = 0;
    return 0;
}

bool Serial4442::usable(int icdev) const
{
    // Opening succeeds without a protocol; its absence shows only here, at the first command.
    return icdev > 0 && icdev == m_handle && m_line.isOpen() && m_protocol;
}

short Serial4442::chk_4442(int icdev)
{
    return usable(icdev) ? m_protocol->chk(m_line) : -1;
}

short Serial4442::csc_4442(int icdev, short len, const unsigned char *code)
{
    return usable(icdev) ? m_protocol->csc(m_line, QByteArray(reinterpret_cast<const char *>(code), len)) : -1;
}

short Serial4442::srd_4442(int icdev, short offset, short len, unsigned char *buffer)
{
    return usable(icdev) ? m_protocol->srd(m_line, offset, len, buffer) : -1;
}

short Serial4442::dv_beep(int icdev, short msec)
{
    return usable(icdev) ? m_protocol->beep(m_line, msec) : -1;
}

QString SerialM1::Read_M1()
{
    // Opening flushes older input and the destructor closes the line, so only a number that
    // arrives during this call's 500 ms is seen.
    SerialLine line;
    if (!line.open(m_map.m1Device, m_map.m1Baud))
        return QString();
    return QString::fromLatin1(line.readLine(500)).trimmed();
}

namespace {
QMutex g_protocolMutex;
std::function<std::unique_ptr<Protocol4442>()> g_protocol;
} // namespace

void registerProtocol4442(std::function<std::unique_ptr<Protocol4442>()> factory)
{
    QMutexLocker l(&g_protocolMutex);
    g_protocol = std::move(factory);
}

std::unique_ptr<Protocol4442> makeProtocol4442()
{
    QMutexLocker l(&g_protocolMutex);
    // The factory runs with the mutex held, so it must not call either of these two functions:
    // QMutex is not recursive and the thread would block itself.
    return g_protocol ? g_protocol() : nullptr;
}

} // namespace cardreader
