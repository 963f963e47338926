// Sessions are bounded: a real Pranaserver refuses a log-on over its
// session cap (and logs why) while it serves the others, closes a session
// idle past its time-out (but not one whose request waits for a worker),
// bounds the replies it holds for peers that do not read them, and under a
// flood of connections that never log on, with few descriptors or few
// threads, still lets a good client in without spinning or ending.

#include "contract/ServerProxy.h"
#include "platform/base/config/ProcStatus.h"
#include "platform/base/rpc/Messages.h"
#include "platform/base/wire/Codec.h"
#include "tests/support/RawPeer.h"
#include "tests/support/ServerQueries.h"
#include "tests/support/TestServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QtTest>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <thread>
#include <vector>

namespace {

// The CPU time (user and system) the process has used so far, in seconds.
double cpuSeconds(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = f.readAll();
    // The fields after the command name, which is in parentheses.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

bool serving(const TestServer &server)
{
    try {
        // Not signed in: the sign-in is a write, which would wait for one under way.
        auto c = server.connect(testIdentity(QStringLiteral("TEST")), QString());
        TServerMethods1Client proxy(c.get());
        return proxy.EchoString(QStringLiteral("ok")) == QLatin1String("ok");
    } catch (const RpcError &) {
        return false;
    }
}

// Connections that never log on.
std::vector<std::unique_ptr<QTcpSocket>> silentFlood(const TestServer &server, int count)
{
    std::vector<std::unique_ptr<QTcpSocket>> flood;
    for (int i = 0; i < count; ++i) {
        auto s = std::make_unique<QTcpSocket>();
        s->connectToHost(QStringLiteral("127.0.0.1"), server.port());
        flood.push_back(std::move(s));
    }
    for (auto &s : flood)
        s->waitForConnected(5000);
    return flood;
}

// A good client gets in within 30 s, trying again every 100 ms.
bool admittedThroughFlood(const TestServer &server)
{
    for (int i = 0; i < 300; ++i)
        if (serving(server) || (QThread::msleep(100), false))
            return true;
    return false;
}

QByteArray echoFrame(const QString &text)
{
    return frame::encodeBody(messages::encodeCall(QStringLiteral("TServerMethods1.EchoString"), {WireValue::ofText(text)}));
}

// Sends past Qt, which would read the reply while it writes; waits at
// most `timeoutMs` at a time for the server to take more.
bool sendRaw(RawPeer &peer, const QByteArray &bytes, int timeoutMs = 5000)
{
    const int fd = int(peer.sock.socketDescriptor());
    for (qsizetype sent = 0; sent < bytes.size();) {
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, timeoutMs) != 1)
            return false;
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN)
            return false;
        sent += qMax<ssize_t>(n, 0);
    }
    return true;
}

// What the kernel may buffer of a reply to a peer that reads nothing: the
// sender's buffer at its largest and the receiver's as it starts (the
// third and second figures of tcp_wmem and tcp_rmem).
qint64 socketBuffering()
{
    auto figure = [](const char *path, int i, qint64 fallback) {
        QFile f(QString::fromLatin1(path));
        if (!f.open(QIODevice::ReadOnly))
            return fallback;
        const QList<QByteArray> parts = f.readAll().simplified().split(' ');
        return parts.size() > i ? parts[i].toLongLong() : fallback;
    };
    return figure("/proc/sys/net/ipv4/tcp_wmem", 2, 4 * 1024 * 1024) + figure("/proc/sys/net/ipv4/tcp_rmem", 1, 128 * 1024);
}

// A line of /proc/<pid>/status ("VmRSS", "VmHWM") in bytes; -1 when unread.
qint64 memoryOf(qint64 pid, const char *field)
{
    return procstatus::bytes(field, pid);
}

QString inMb(qint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1);
}

// Waits until the server has begun to answer (or has closed) the peer.
bool answerBegun(RawPeer &peer, int timeoutMs = 120000)
{
    pollfd p{int(peer.sock.socketDescriptor()), POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) == 1;
}

QByteArray execFrame(const QString &sql)
{
    return frame::encodeBody(messages::encodeCall(QStringLiteral("TServerMethods1.Exe_SQL"),
                                                  {WireValue::ofText(QString()), WireValue::ofText(sql)}));
}

// Rows to join with themselves, for a statement that runs until stopped.
bool fillUseLog(TServerMethods1Client &proxy, int rows)
{
    QStringList values;
    for (int i = 0; i < rows; ++i)
        values << QStringLiteral("('fill%1', '2024-03-01 00:00:00', 'x')").arg(i);
    return ServerQueries(&proxy).exec(QStringLiteral("insert into UseLog (U_Name, Date_Time, Content) values ") + values.join(QStringLiteral(", ")));
}

// Sends `request` from every peer, none of which reads, and waits until
// the server has taken each up: its reply is coming, or it was refused or
// closed. Returns the server's peak resident memory by then; -1 when a
// request could not go or no answer began.
qint64 peakWhileUnread(const TestServer &server, std::vector<std::unique_ptr<RawPeer>> &peers, const QByteArray &request)
{
    for (auto &p : peers)
        if (!sendRaw(*p, request))
            return -1;
    for (auto &p : peers)
        if (!answerBegun(*p))
            return -1;
    return serving(server) ? memoryOf(server.processId(), "VmHWM") : -1;
}

// A long list of `rows` rows of some 210 bytes each, drawn from UseLog
// joined with itself.
QByteArray longListFrame(int rows)
{
    return frame::encodeBody(messages::encodeCall(
        QStringLiteral("TServerMethods1.GetSearchData"),
        {WireValue::ofText(QString()),
         WireValue::ofText(QStringLiteral("select top %1 a.U_Name, replicate('x', 200) as Pad from UseLog a, UseLog b").arg(rows)),
         WireValue::ofPacket(Packet())}));
}

// A server with rows for long lists of about 16 MB: more than the kernel
// buffers between the two ends of a connection, so the server holds
// each one that is not read.
constexpr int kLongListRows = 80000;
bool fillForLongLists(const TestServer &server)
{
    auto c = server.connect();
    TServerMethods1Client proxy(c.get());
    return fillUseLog(proxy, 300);
}

// The workers a server has by default.
int defaultWorkers()
{
    return qMax(16, 2 * int(std::thread::hardware_concurrency()));
}

// The text an echo brought back; empty when no whole reply came.
QString echoed(RawPeer &peer)
{
    QVector<WireValue> values;
    bool isError = true;
    QString serverError, error;
    if (!messages::decodeReply(peer.readFrame().toCbor(), &values, &isError, &serverError, &error) || isError || values.size() != 2)
        return QString();
    return values.last().text;
}

} // namespace

class TstHardeningSessions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void logOnOverTheCapIsRefusedWhileOthersAreServed()
    {
        TestServer server{TestServer::Options{QString(), QStringLiteral("qhwbnt"), 0, "max_sessions=3\n"}};
        QVERIFY(server.start());
        std::vector<std::unique_ptr<RpcClient>> held;
        for (int i = 0; i < 3; ++i)
            held.push_back(server.connect(testIdentity(QStringLiteral("HELD%1").arg(i))));
        QVERIFY_THROWS_EXCEPTION(RpcError, server.connect(testIdentity(QStringLiteral("ONEMORE"))));
        for (auto &c : held) {
            TServerMethods1Client proxy(c.get());
            QCOMPARE(proxy.EchoString(QStringLiteral("held")), QStringLiteral("held"));
        }
        // A place freed is a place for the next one.
        held.pop_back();
        bool admitted = false;
        for (int i = 0; i < 100 && !admitted; ++i) {
            admitted = serving(server);
            if (!admitted)
                QThread::msleep(50);
        }
        QVERIFY(admitted);
        server.stop();
        QVERIFY2(server.log().contains(QStringLiteral("refused log-on from 127.0.0.1 (user \"%1\"): 3 sessions open").arg(testIdentity(QStringLiteral("ONEMORE")))),
                 qPrintable(server.log()));
    }

    void idleSessionIsClosedAfterItsTimeOut()
    {
        TestServer server{TestServer::Options{QString(), QStringLiteral("qhwbnt"), 0, "idle_timeout=1\n"}};
        QVERIFY(server.start());
        RawPeer idle;
        QVERIFY(idle.logOn(server.port(), QStringLiteral("qhwbnt")));
        QVERIFY(idle.closedByServer());
        QVERIFY(serving(server));
        server.stop();
        QVERIFY2(server.log().contains(QStringLiteral("idle for 1 s, connection closed")), qPrintable(server.log()));
    }

    void requestWaitingForAWorkerIsNotIdle()
    {
        // One worker, held by a slow query for three seconds; the desks'
        // echoes came at once and wait for it past their idle time-out.
        TestServer server{TestServer::Options{QString(), QStringLiteral("qhwbnt"), 0,
                                              "idle_timeout=1\nmax_running_calls=1\nstatement_timeout=3\n"}};
        QVERIFY(server.start());
        auto slowConnection = server.connect();
        slowConnection->setTimeout(30000);
        TServerMethods1Client slow(slowConnection.get());
        QStringList values;
        for (int i = 0; i < 300; ++i)
            values << QStringLiteral("('idle%1', '2024-03-01 00:00:00', 'x')").arg(i);
        QVERIFY(ServerQueries(&slow).exec(QStringLiteral("insert into UseLog (U_Name, Date_Time, Content) values ")
                                          + values.join(QStringLiteral(", "))));
        std::thread a([&] {
            QString msg;
            Packet p;
            slow.GetSearchData(msg, QStringLiteral("select count(*) from UseLog a, UseLog b, UseLog c, UseLog d"), p);
        });
        QThread::msleep(300); // the one worker is taken
        std::vector<std::unique_ptr<RawPeer>> desks;
        for (int i = 0; i < 3; ++i) {
            desks.push_back(std::make_unique<RawPeer>());
            QVERIFY(desks.back()->logOn(server.port(), QStringLiteral("qhwbnt"), testIdentity(QStringLiteral("WAIT%1").arg(i))));
            QVERIFY(sendRaw(*desks.back(), echoFrame(QStringLiteral("waited%1").arg(i))));
        }
        a.join();
        for (int i = 0; i < 3; ++i)
            QCOMPARE(echoed(*desks[size_t(i)]), QStringLiteral("waited%1").arg(i));
    }

    void unreadRepliesStayWithinReplyMemory()
    {
        // Three replies of 20 MB (an echo holds its text twice) that nobody
        // reads, with room for two: one peer is closed, and the log says it
        // waited longest; the two others get theirs whole. Each request goes
        // once the server has begun to answer the one before, so that the
        // first is the one that waited longest.
        TestServer server{TestServer::Options{QString(), QStringLiteral("qhwbnt"), 0, "reply_memory=52428800\n"}};
        QVERIFY(server.start());
        const QString big(10 * 1024 * 1024, QLatin1Char('r'));
        std::vector<std::unique_ptr<RawPeer>> readers;
        for (int i = 0; i < 3; ++i) {
            readers.push_back(std::make_unique<RawPeer>());
            QVERIFY(readers.back()->logOn(server.port(), QStringLiteral("qhwbnt"), testIdentity(QStringLiteral("SLOW%1").arg(i))));
            QVERIFY(sendRaw(*readers.back(), echoFrame(big), 120000));
            QVERIFY(answerBegun(*readers.back()));
        }
        QVERIFY(serving(server));
        int closed = 0, served = 0;
        for (auto &r : readers) {
            const QString got = echoed(*r);
            served += got == big ? 1 : 0;
            closed += got.isEmpty() && r->closedByServer() ? 1 : 0;
        }
        server.stop();
        QVERIFY2(closed == 1 && served == 2,
                 qPrintable(QStringLiteral("%1 closed, %2 served\n").arg(closed).arg(served) + server.log().right(3000)));
        QVERIFY2(server.log().contains(QStringLiteral("waited longest to be read")), qPrintable(server.log().right(3000)));
    }

    void unreadRepliesHoldNoMoreMemoryThanReplyMemory()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the sanitizers' allocator keeps freed memory: resident memory is measured in the plain build");
#endif
        // Thirty-two peers ask at once for a result of at least 4 MB each
        // and never read it, with room for three; one worker, so that the
        // closed peers' turns come behind the requests still to be
        // answered. The server's peak resident memory stays within what it
        // had before, reply_memory, and what one call under way takes (its
        // rows, its encoded reply: well under six replies). A reply the
        // kernel can buffer whole between the two ends is never held by
        // the server: each is larger than that.
        // (Columns of a million characters, the most replicate makes.)
        const int columns = int(qMax<qint64>(4, (socketBuffering() + 1024 * 1024) / 1000000 + 1));
        const qint64 kReply = columns * 1000000ll;
        const qint64 kReplyMemory = 3 * kReply;
        QStringList select;
        for (int i = 0; i < columns; ++i)
            select << QStringLiteral("replicate('%1', 1000000)").arg(QChar(u'a' + i % 26));
        constexpr int kPeers = 32;
        TestServer server{TestServer::Options{QString(), QStringLiteral("qhwbnt"), 0,
                                              QByteArray("max_running_calls=1\nreply_memory=") + QByteArray::number(kReplyMemory) + '\n'}};
        QVERIFY(server.start());
        const QByteArray request = frame::encodeBody(messages::encodeCall(
            QStringLiteral("TServerMethods1.GetSearchData"),
            {WireValue::ofText(QString()),
             WireValue::ofText(QStringLiteral("select ") + select.join(QStringLiteral(", "))),
             WireValue::ofPacket(Packet())}));
        std::vector<std::unique_ptr<RawPeer>> peers;
        for (int i = 0; i < kPeers; ++i) {
            peers.push_back(std::make_unique<RawPeer>());
            QVERIFY(peers.back()->logOn(server.port(), QStringLiteral("qhwbnt"), testIdentity(QStringLiteral("MEM%1").arg(i))));
        }
        // With every session open, and one such call made and read.
        QVERIFY(sendRaw(*peers.front(), request));
        const QCborValue first = peers.front()->readFrame();
        QVERIFY2(first.isMap() && !first.toMap().contains(QStringLiteral("error")), qPrintable(first.toDiagnosticNotation().left(300)));
        const qint64 before = memoryOf(server.processId(), "VmRSS");
        QVERIFY(before > 0);
        const qint64 peak = peakWhileUnread(server, peers, request);
        const qint64 bound = before + kReplyMemory + 6 * kReply;
        const QString figures = QStringLiteral("resident before %1 MB, peak %2 MB, bound %3 MB (reply_memory %4 MB, %5 replies of %6 MB unread)")
                                    .arg(inMb(before), inMb(peak), inMb(bound), inMb(kReplyMemory))
                                    .arg(kPeers)
                                    .arg(inMb(kReply));
        qInfo("%s", qPrintable(figures));
        peers.clear();
        QVERIFY(serving(server));
        server.stop();
        QVERIFY2(peak > 0 && peak <= bound, qPrintable(figures + QLatin1Char('\n') + server.log().right(2000)));
        QVERIFY2(server.log().contains(QStringLiteral("waited longest to be read")), qPrintable(server.log().right(3000)));
    }

    void manyUnreadRepliesAtOnceStayWithinReplyMemory()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the sanitizers' allocator keeps freed memory: resident memory is measured in the plain build");
#endif
        // Forty peers ask at once for a long list of about 16 MB each and
        // never read it, with room for four and the default workers, which
        // build many at once. Each reply counts from its first buffer on,
        // so the server's peak resident memory stays within what it had
        // before, reply_memory, and a stated overhead: per worker one 4 MB
        // buffer the allocator keeps for the worker's next reply (the part
        // of a reply the kernel took is let go, not given back), and 32 MB
        // for the rest. Once the peers have gone it is within that too.
        constexpr int kPeers = 40;
        constexpr qint64 kReplyMemory = 64ll * 1024 * 1024;
        TestServer server{TestServer::Options{QString(), QStringLiteral("qhwbnt"), 0,
                                              QByteArray("reply_memory=") + QByteArray::number(kReplyMemory) + '\n'}};
        QVERIFY(server.start());
        QVERIFY(fillForLongLists(server));
        const QByteArray request = longListFrame(kLongListRows);
        std::vector<std::unique_ptr<RawPeer>> peers;
        for (int i = 0; i < kPeers; ++i) {
            peers.push_back(std::make_unique<RawPeer>());
            QVERIFY(peers.back()->logOn(server.port(), QStringLiteral("qhwbnt"), testIdentity(QStringLiteral("MANY%1").arg(i))));
        }
        // With every session open, and one such list made and read.
        QVERIFY(sendRaw(*peers.front(), request));
        qint64 replySize = 0;
        QVERIFY(readSteadily(int(peers.front()->sock.socketDescriptor()), 1024 * 1024, 0, &replySize) == replySize);
        QVERIFY2(replySize > socketBuffering() + 8 * 1024 * 1024, qPrintable(QString::number(replySize)));
        const qint64 before = memoryOf(server.processId(), "VmRSS");
        QVERIFY(before > 0);
        const qint64 peak = peakWhileUnread(server, peers, request);
        peers.clear();
        QVERIFY(serving(server));
        const qint64 after = memoryOf(server.processId(), "VmRSS");
        const qint64 overhead = defaultWorkers() * 4ll * 1024 * 1024 + 32ll * 1024 * 1024;
        const qint64 bound = before + kReplyMemory + overhead;
        const QString figures = QStringLiteral("resident before %1 MB, peak %2 MB, after the peers left %3 MB, bound %4 MB "
                                               "(reply_memory %5 MB, overhead %6 MB for %7 workers, %8 replies of %9 MB unread)")
                                    .arg(inMb(before), inMb(peak), inMb(after), inMb(bound), inMb(kReplyMemory), inMb(overhead))
                                    .arg(defaultWorkers())
                                    .arg(kPeers)
                                    .arg(inMb(replySize));
        qInfo("%s", qPrintable(figures));
        server.stop();
        QVERIFY2(peak > 0 && peak <= bound && after > 0 && after <= bound, qPrintable(figures + QLatin1Char('\n') + server.log().right(3000)));
        QVERIFY2(server.log().contains(QStringLiteral("waited longest to be read")), qPrintable(server.log().right(3000)));
    }

    void steadyReadersAreAllServedWhenTheirRepliesPassReplyMemory()
    {
        // Twelve desks read a long list of about 16 MB each at a steady
        // pace; together the lists are three times reply_memory. Replies
        // wait for room while the others are read, and count only what is
        // still unsent: every desk gets its list whole, and none is cut.
        constexpr int kDesks = 12;
        TestServer server{TestServer::Options{QString(), QStringLiteral("qhwbnt"), 0, "reply_memory=67108864\n"}};
        QVERIFY(server.start());
        QVERIFY(fillForLongLists(server));
        const QByteArray request = longListFrame(kLongListRows);
        std::vector<std::unique_ptr<RawPeer>> desks;
        for (int i = 0; i < kDesks; ++i) {
            desks.push_back(std::make_unique<RawPeer>());
            QVERIFY(desks.back()->logOn(server.port(), QStringLiteral("qhwbnt"), testIdentity(QStringLiteral("STEADY%1").arg(i))));
        }
        std::vector<qint64> got(kDesks, 0), sizes(kDesks, 0);
        std::vector<std::thread> readers;
        for (int i = 0; i < kDesks; ++i) {
            const int fd = int(desks[size_t(i)]->sock.socketDescriptor());
            QVERIFY(sendRaw(*desks[size_t(i)], request));
            readers.emplace_back([&, i, fd] { got[size_t(i)] = readSteadily(fd, 128 * 1024, 10, &sizes[size_t(i)]); });
        }
        for (auto &t : readers)
            t.join();
        server.stop();
        int whole = 0;
        QString figures;
        for (int i = 0; i < kDesks; ++i) {
            whole += sizes[size_t(i)] > 16 * 1024 * 1024 && got[size_t(i)] == sizes[size_t(i)] ? 1 : 0;
            figures += QStringLiteral("%1 of %2 bytes; ").arg(got[size_t(i)]).arg(sizes[size_t(i)]);
        }
        QVERIFY2(whole == kDesks, qPrintable(figures + QLatin1Char('\n') + server.log().right(3000)));
        QVERIFY2(!server.log().contains(QStringLiteral("connection closed")), qPrintable(server.log().right(3000)));
    }

    void residentMemoryGoesBackAfterABurst()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the sanitizers' allocator keeps freed memory: resident memory is measured in the plain build");
#endif
        // Eight desks read a long list each at once and leave; the idle
        // server goes back near its resident memory from before the burst
        // (within 30 s: the allocator's pages age out in 10; looked at for
        // up to a minute, so that a busy machine does not decide it).
        constexpr int kDesks = 8;
        TestServer server;
        QVERIFY(server.start());
        QVERIFY(fillForLongLists(server));
        QVERIFY(serving(server));
        const qint64 idle = memoryOf(server.processId(), "VmRSS");
        QVERIFY(idle > 0);
        {
            const QByteArray request = longListFrame(kLongListRows);
            std::vector<std::unique_ptr<RawPeer>> desks;
            for (int i = 0; i < kDesks; ++i) {
                desks.push_back(std::make_unique<RawPeer>());
                QVERIFY(desks.back()->logOn(server.port(), QStringLiteral("qhwbnt"), testIdentity(QStringLiteral("BURST%1").arg(i))));
                QVERIFY(sendRaw(*desks.back(), request));
            }
            for (auto &d : desks) {
                qint64 size = 0;
                QVERIFY(readSteadily(int(d->sock.socketDescriptor()), 1024 * 1024, 0, &size) == size && size > 16 * 1024 * 1024);
            }
        }
        QVERIFY(serving(server));
        const qint64 burst = memoryOf(server.processId(), "VmHWM");
        const qint64 nearIdle = idle + 24ll * 1024 * 1024;
        QElapsedTimer since;
        since.start();
        qint64 now = memoryOf(server.processId(), "VmRSS");
        while (now > nearIdle && since.elapsed() < 60000) {
            QThread::msleep(250);
            now = memoryOf(server.processId(), "VmRSS");
        }
        const QString figures = QStringLiteral("resident idle %1 MB, at the burst's peak %2 MB, %3 MB after %4 s (near idle: %5 MB)")
                                    .arg(inMb(idle), inMb(burst), inMb(now))
                                    .arg(double(since.elapsed()) / 1000.0, 0, 'f', 1)
                                    .arg(inMb(nearIdle));
        qInfo("%s", qPrintable(figures));
        server.stop();
        QVERIFY2(now <= nearIdle, qPrintable(figures));
    }

    void sessionsEndedDuringALongWriteGiveTheirDescriptorsBack()
    {
        // 128 descriptors, and a write that runs until its client goes.
        // Desks log on and off many times over while it runs: each session
        // that ends gives its database connection back at once, though the
        // clearing of its sign-in waits for the write; every log-on is
        // served, and so is a good client after them.
        TestServer server{TestServer::Options{QString(), QStringLiteral("qhwbnt"), 0,
                                              "statement_timeout=600\nwrite_lock_timeout=600\n", 128}};
        QVERIFY(server.start());
        {
            auto c = server.connect();
            TServerMethods1Client proxy(c.get());
            QVERIFY(fillUseLog(proxy, 300));
        }
        RawPeer writer;
        QVERIFY(writer.logOn(server.port(), QStringLiteral("qhwbnt"), testIdentity(QStringLiteral("WRITER"))));
        QVERIFY(writer.signIn());
        QVERIFY(sendRaw(writer,
                        execFrame(QStringLiteral("insert into UseLog (U_Name, Date_Time, Content) select 'w', '2024-03-01 00:00:00', "
                                                 "count(*) from UseLog a, UseLog b, UseLog c, UseLog d"))));
        QThread::msleep(300); // the write is under way
        int served = 0;
        constexpr int kCycles = 120;
        for (int i = 0; i < kCycles; ++i)
            served += serving(server) ? 1 : 0;
        const bool goodClient = serving(server);
        // The write was under way all along: no answer has come to it.
        const bool writeStillRunning = !answerBegun(writer, 0);
        writer.sock.abort();
        const bool servedAfter = serving(server);
        server.stop();
        QVERIFY2(served == kCycles && goodClient && servedAfter,
                 qPrintable(QStringLiteral("%1 of %2 log-ons served\n").arg(served).arg(kCycles) + server.log().right(3000)));
        QVERIFY(writeStillRunning);
    }

    void floodUnderAThreadLimitRefusesAndGoesOn()
    {
        if (::geteuid() != 0)
            QSKIP("a thread limit is set by running the server as another user, which needs root");
        if (!TestServer::serverRunnableAsNobody())
            QSKIP("the user the limited server runs as cannot reach the build (a checkout in a private folder)");
        // Room for a few dozen threads: a log-on that finds none is refused,
        // the server goes on and a good client gets in.
        TestServer::Options o{QString(), QStringLiteral("qhwbnt"), 0, "max_running_calls=4\n"};
        o.threadLimit = 40;
        TestServer server{o};
        QVERIFY(server.start());
        auto flood = silentFlood(server, 300);
        QVERIFY2(admittedThroughFlood(server), qPrintable(server.log().right(3000)));
        flood.clear();
        QVERIFY(serving(server));
        server.stop();
        QVERIFY2(server.log().contains(QStringLiteral("no thread could be started")), qPrintable(server.log().right(3000)));
    }

    void floodLeavesDescriptorsForEverySessionTheCapAllows()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("descriptor exhaustion cannot be tested under the sanitizers");
#endif
        // 128 descriptors allow 8 sessions: with a flood of silent
        // connections that keeps coming back as the server drops them, all
        // 8 still log on and are served at once.
        TestServer server{TestServer::Options{QString(), QStringLiteral("qhwbnt"), 0, {}, 128}};
        QVERIFY(server.start());
        std::atomic<bool> flooding{true};
        std::thread flooder([&] {
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(server.port());
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            std::vector<int> open;
            while (flooding) {
                for (auto it = open.begin(); it != open.end();) {
                    char b[256];
                    const ssize_t n = ::recv(*it, b, sizeof b, MSG_DONTWAIT);
                    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINPROGRESS)) {
                        ::close(*it);
                        it = open.erase(it);
                    } else {
                        ++it;
                    }
                }
                if (open.size() < 300) {
                    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
                    ::connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof to);
                    open.push_back(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            for (int fd : open)
                ::close(fd);
        });
        QThread::msleep(1500); // the flood has taken what it can
        std::vector<std::unique_ptr<RpcClient>> held;
        QElapsedTimer trying;
        trying.start();
        for (int i = 0; i < 8; ++i) {
            while (int(held.size()) == i && trying.elapsed() < 30000) {
                try {
                    held.push_back(server.connect(testIdentity(QStringLiteral("GOOD%1").arg(i))));
                } catch (const RpcError &) {
                    QThread::msleep(100);
                }
            }
            if (int(held.size()) != i + 1)
                break;
        }
        int served = 0;
        for (auto &c : held) {
            TServerMethods1Client proxy(c.get());
            try {
                served += proxy.EchoString(QStringLiteral("in")) == QLatin1String("in") ? 1 : 0;
            } catch (const RpcError &) {
            }
        }
        flooding = false;
        flooder.join();
        server.stop();
        QVERIFY2(served == 8, qPrintable(QStringLiteral("%1 of 8 served\n").arg(served) + server.log().right(3000)));
        QVERIFY2(server.log().contains(QStringLiteral("sessions limited to 8")), qPrintable(server.log().right(3000)));
    }

    void floodOfSilentConnectionsNeitherSpinsNorKeepsAGoodClientOut()
    {
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizers' runtime probes memory through a pipe of its own;
        // with every descriptor taken it reports faults that are not there
        // and stops the server. The plain build runs this case.
        QSKIP("descriptor exhaustion cannot be tested under the sanitizers");
#endif
        // Few descriptors, and more silent connections than they could hold.
        TestServer server{TestServer::Options{QString(), QStringLiteral("qhwbnt"), 0, {}, 256}};
        QVERIFY(server.start());
        auto flood = silentFlood(server, 400);
        // The silent ones that came first make room for a newcomer; the
        // backlog ahead of it is worked through one drop at a time, which a
        // sanitized build on a loaded machine does slowly: allow for that.
        if (!admittedThroughFlood(server)) {
            server.stop();
            QFAIL(qPrintable(QStringLiteral("no log-on got through the flood:\n") + server.log().right(3000)));
        }
        // With the flood still there, the server rests: a busy accept loop
        // would burn the whole interval.
        const double before = cpuSeconds(server.processId());
        QThread::msleep(2000);
        const double used = cpuSeconds(server.processId()) - before;
        QVERIFY(before >= 0);
        QVERIFY2(used < 0.5, qPrintable(QStringLiteral("%1 s of CPU in 2 s").arg(used)));
        QVERIFY(serving(server));
        flood.clear();
        QVERIFY(serving(server));
    }
};

QTEST_GUILESS_MAIN(TstHardeningSessions)
#include "tst_hardening_sessions.moc"
