// A real Pranaserver carries out at most max_running_calls calls at once:
// a call beyond that waits for a place and then completes; a call that
// holds the write lock and the calls waiting for it (some in places, some
// in line) all finish; a call whose client leaves while it waits in
// line is never run; and peers that stall, mid-request or mid-reply, take
// no place from the others.
//
// The slow call is a cross join that the statement limit of three seconds
// stops, so nothing here hangs for longer than that.

#include "contract/ServerProxy.h"
#include "platform/base/rpc/Messages.h"
#include "platform/base/wire/Codec.h"
#include "tests/support/RawPeer.h"
#include "tests/support/ServerQueries.h"
#include "tests/support/TestServer.h"

#include <QElapsedTimer>
#include <QtTest>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <atomic>
#include <thread>
#include <vector>

namespace {

// A few hundred rows, so that a four-way cross join runs until the limit.
bool seed(const ServerQueries &db)
{
    QStringList values;
    for (int i = 0; i < 300; ++i)
        values << QStringLiteral("('load%1', '2024-03-01 00:00:00', 'x')").arg(i);
    return db.exec(QStringLiteral("insert into UseLog (U_Name, Date_Time, Content) values ") + values.join(QStringLiteral(", ")));
}

const char kSlowQuery[] = "select count(*) from UseLog a, UseLog b, UseLog c, UseLog d";
// A write, then a statement that holds the write lock until the limit.
const char kSlowWrite[] =
    "update UseLog set Content = 'held' where U_Name = 'load1';"
    "update UseLog set Content = (select count(*) from UseLog a, UseLog b, UseLog c, UseLog d) where U_Name = 'load0'";

TestServer::Options withCalls(int calls)
{
    return TestServer::Options{QString(), QStringLiteral("qhwbnt"), 0,
                               QStringLiteral("max_running_calls=%1\nstatement_timeout=3\n").arg(calls).toUtf8()};
}

std::unique_ptr<TServerMethods1Client> patientProxy(const TestServer &server)
{
    auto c = server.connect();
    c->setTimeout(30000); // a lock never freed fails the test instead of hanging it
    return std::make_unique<TServerMethods1Client>(c.release(), true);
}

} // namespace

class TstRunningCalls : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void callBeyondTheWidthWaitsForAPlace_data()
    {
        QTest::addColumn<int>("calls");
        QTest::addColumn<bool>("echoWaits");
        QTest::newRow("one at a time: the echo waits") << 1 << true;
        QTest::newRow("two at a time: the echo passes") << 2 << false;
    }
    void callBeyondTheWidthWaitsForAPlace()
    {
        QFETCH(int, calls);
        QFETCH(bool, echoWaits);
        TestServer server{withCalls(calls)};
        QVERIFY(server.start());
        auto slow = patientProxy(server);
        QVERIFY(seed(ServerQueries(slow.get())));
        auto quick = patientProxy(server);
        int slowStatus = 0;
        QString slowMessage;
        std::thread a([&] {
            Packet p;
            slowStatus = slow->GetSearchData(slowMessage, QString::fromLatin1(kSlowQuery), p);
        });
        QThread::msleep(500); // the slow call has its place by now
        // The slow call runs to its limit of 3 s: an echo behind it waits
        // for well over a second, one beside it answers at once. The two
        // replies come too close together for their order to tell.
        QElapsedTimer echo;
        echo.start();
        QCOMPARE(quick->EchoString(QStringLiteral("here")), QStringLiteral("here"));
        const qint64 waited = echo.elapsed();
        a.join();
        QVERIFY2((waited > 1500) == echoWaits, qPrintable(QStringLiteral("the echo took %1 ms").arg(waited)));
        QVERIFY(slowStatus != 0);
        QVERIFY2(slowMessage.contains(QStringLiteral("statement_timeout")), qPrintable(slowMessage));
    }

    void lockHolderAndItsWaitersAllFinish()
    {
        // Two places: the holder takes one, the first writer waits for the
        // lock in the other, the rest wait in line for a place.
        TestServer server{withCalls(2)};
        QVERIFY(server.start());
        auto holder = patientProxy(server);
        QVERIFY(seed(ServerQueries(holder.get())));
        int holderStatus = 0;
        QString holderMessage;
        std::thread h([&] { holderStatus = holder->Exe_SQL(holderMessage, QString::fromLatin1(kSlowWrite)); });
        QThread::msleep(500); // the holder has the write lock by now
        constexpr int kWriters = 4;
        std::vector<std::unique_ptr<TServerMethods1Client>> writers;
        for (int i = 0; i < kWriters; ++i)
            writers.push_back(patientProxy(server));
        std::vector<int> status(kWriters, -1);
        std::vector<QString> messages(kWriters);
        std::vector<std::thread> w;
        for (int i = 0; i < kWriters; ++i)
            w.emplace_back([&, i] {
                try {
                    status[size_t(i)] = writers[size_t(i)]->Exe_SQL(
                        messages[size_t(i)],
                        QStringLiteral("insert into UseLog (U_Name, Date_Time, Content) values ('writer%1', '2024-03-02 00:00:00', 'w')").arg(i));
                } catch (const RpcError &e) {
                    messages[size_t(i)] = e.text();
                }
            });
        for (auto &t : w)
            t.join();
        h.join();
        for (int i = 0; i < kWriters; ++i)
            QVERIFY2(status[size_t(i)] == 0, qPrintable(messages[size_t(i)]));
        QVERIFY2(holderMessage.contains(QStringLiteral("statement_timeout")), qPrintable(holderMessage));
        const ServerQueries db(holder.get());
        QCOMPARE(db.value(QStringLiteral("select count(*) from UseLog where U_Name like 'writer%'")).toInt(), kWriters);
        // The holder's batch went back as a whole.
        QCOMPARE(db.value(QStringLiteral("select count(*) from UseLog where Content = 'held'")).toInt(), 0);
    }

    void callWhoseClientLeftWhileWaitingIsNeverRun()
    {
        TestServer server{withCalls(1)};
        QVERIFY(server.start());
        auto slow = patientProxy(server);
        QVERIFY(seed(ServerQueries(slow.get())));
        std::thread a([&] {
            QString msg;
            Packet p;
            slow->GetSearchData(msg, QString::fromLatin1(kSlowQuery), p);
        });
        QThread::msleep(500); // the one place is taken
        RawPeer leaver;
        QVERIFY(leaver.logOn(server.port(), QStringLiteral("qhwbnt")));
        QCborMap call;
        call.insert(QStringLiteral("call"), QStringLiteral("TServerMethods1.Exe_SQL"));
        call.insert(QStringLiteral("params"), codec::encodeValues({WireValue::ofText(QString()),
            WireValue::ofText(QStringLiteral("insert into UseLog (U_Name, Date_Time, Content) values ('leaver', '2024-03-02 00:00:00', 'l')"))}));
        leaver.sock.write(frame::encode(call));
        leaver.sock.flush();
        QThread::msleep(100); // in line behind the slow call
        leaver.sock.abort();
        a.join();
        auto later = patientProxy(server);
        QCOMPARE(ServerQueries(later.get()).value(QStringLiteral("select count(*) from UseLog where U_Name = 'leaver'")).toInt(), 0);
    }

    void peersThatStallTakeNoPlace()
    {
        // One place: a worker that waited on either stalled peer would
        // leave the echo unanswered.
        TestServer server{withCalls(1)};
        QVERIFY(server.start());
        const QByteArray echo = frame::encodeBody(messages::encodeCall(
            QStringLiteral("TServerMethods1.EchoString"), {WireValue::ofText(QString(8 * 1024 * 1024, QLatin1Char('y')))}));
        RawPeer halfway;
        QVERIFY(halfway.logOn(server.port(), QStringLiteral("qhwbnt")));
        halfway.sock.write(echo.left(echo.size() / 2));
        halfway.sock.flush();
        // A reply of 16 MB that is not read: more than the sockets hold.
        RawPeer reader;
        QVERIFY(reader.logOn(server.port(), QStringLiteral("qhwbnt")));
        // Past Qt, which would read the reply while it writes.
        const int fd = int(reader.sock.socketDescriptor());
        for (qsizetype sent = 0; sent < echo.size();) {
            pollfd p{fd, POLLOUT, 0};
            QVERIFY(::poll(&p, 1, 5000) == 1);
            const ssize_t n = ::send(fd, echo.constData() + sent, size_t(echo.size() - sent), MSG_NOSIGNAL);
            QVERIFY(n > 0 || errno == EAGAIN);
            sent += qMax<ssize_t>(n, 0);
        }
        QThread::msleep(300);
        auto quick = patientProxy(server);
        QElapsedTimer t;
        t.start();
        QCOMPARE(quick->EchoString(QStringLiteral("here")), QStringLiteral("here"));
        QVERIFY2(t.elapsed() < 5000, qPrintable(QStringLiteral("the echo took %1 ms").arg(t.elapsed())));
        // The stalled reply comes whole once it is read.
        const QCborValue reply = reader.readFrame();
        QVector<WireValue> values;
        bool isError = true;
        QString serverError, error;
        QVERIFY(messages::decodeReply(reply.toCbor(), &values, &isError, &serverError, &error));
        QVERIFY2(!isError, qPrintable(serverError));
        QCOMPARE(values.size(), 2);
        QCOMPARE(values.last().text.size(), 8 * 1024 * 1024);
        QVERIFY(values.last().text.count(QLatin1Char('y')) == 8 * 1024 * 1024);
    }
};

QTEST_GUILESS_MAIN(TstRunningCalls)
#include "tst_running_calls.moc"
