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
bool seed(const ServerQueries &db, int rows = 300)
{
    QStringList values;
    for (int i = 0; i < rows; ++i)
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

TestServer::Options withSettings(const QByteArray &ini)
{
    return TestServer::Options{QString(), QStringLiteral("qhwbnt"), 0, ini};
}

QString insertRow(const QString &name)
{
    return QStringLiteral("insert into UseLog (U_Name, Date_Time, Content) values ('%1', '2024-03-02 00:00:00', 'w')").arg(name);
}

// A call sent by hand, whose reply is never awaited.
QByteArray callFrame(const QString &method, const QVector<WireValue> &params)
{
    return frame::encodeBody(messages::encodeCall(QStringLiteral("TServerMethods1.") + method, params));
}

// `signIn` false: a desk that only reads, whose sign-in (a write) would
// wait for a write under way.
std::unique_ptr<TServerMethods1Client> patientProxy(const TestServer &server, bool signIn = true)
{
    auto c = server.connect(testIdentity(QStringLiteral("TEST")), signIn ? QStringLiteral("admin") : QString());
    c->setTimeout(30000); // a lock never freed fails the test instead of hanging it
    return std::make_unique<TServerMethods1Client>(c.release(), true);
}

// Desks that each save one row at once, each on its own thread.
struct Writers {
    std::vector<std::unique_ptr<TServerMethods1Client>> desks;
    std::vector<int> status;
    std::vector<QString> messages;
    std::vector<std::thread> threads;

    // The desks sign in at once; start() sends their writes.
    Writers(const TestServer &server, int count) : status(size_t(count), -1), messages(size_t(count))
    {
        for (int i = 0; i < count; ++i)
            desks.push_back(patientProxy(server));
    }
    void start()
    {
        for (int i = 0; i < int(desks.size()); ++i)
            threads.emplace_back([this, i] {
                try {
                    status[size_t(i)] = desks[size_t(i)]->Exe_SQL(messages[size_t(i)], insertRow(QStringLiteral("writer%1").arg(i)));
                } catch (const RpcError &e) {
                    messages[size_t(i)] = e.text();
                }
            });
    }
    // Waits for every one; the message of the first that failed, or empty.
    QString join()
    {
        for (auto &t : threads)
            t.join();
        for (size_t i = 0; i < status.size(); ++i)
            if (status[i] != 0)
                return messages[i].isEmpty() ? QStringLiteral("writer %1 failed").arg(i) : messages[i];
        return QString();
    }
};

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
        constexpr int kWriters = 4;
        Writers writers(server, kWriters);
        std::thread h([&] { holderStatus = holder->Exe_SQL(holderMessage, QString::fromLatin1(kSlowWrite)); });
        QThread::msleep(500); // the holder has the write lock by now
        writers.start();
        const QString failed = writers.join();
        h.join();
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QVERIFY2(holderMessage.contains(QStringLiteral("statement_timeout")), qPrintable(holderMessage));
        const ServerQueries db(holder.get());
        QCOMPARE(db.value(QStringLiteral("select count(*) from UseLog where U_Name like 'writer%'")).toInt(), kWriters);
        // The holder's batch went back as a whole.
        QCOMPARE(db.value(QStringLiteral("select count(*) from UseLog where Content = 'held'")).toInt(), 0);
    }

    void writesWaitingForTheLockLeaveReadsAnswered()
    {
        // The default workers, and more writes waiting for the lock than
        // there are workers: were a worker to wait with each, the echo and
        // the look-up would wait for the long write too.
        TestServer server{withSettings("statement_timeout=8\n")};
        QVERIFY(server.start());
        auto holder = patientProxy(server);
        QVERIFY(seed(ServerQueries(holder.get())));
        // Those with a write signed in before the long write takes the lock.
        std::vector<std::unique_ptr<RawPeer>> leavers;
        for (int i = 0; i < 16; ++i) {
            leavers.push_back(std::make_unique<RawPeer>());
            QVERIFY(leavers.back()->logOn(server.port(), QStringLiteral("qhwbnt"), testIdentity(QStringLiteral("LEAVER%1").arg(i))));
            if (i % 2 == 0)
                QVERIFY(leavers.back()->signIn());
        }
        std::atomic<bool> holderDone{false};
        QString holderMessage;
        constexpr int kWriters = 20;
        Writers writers(server, kWriters);
        std::thread h([&] {
            holder->Exe_SQL(holderMessage, QString::fromLatin1(kSlowWrite));
            holderDone = true;
        });
        QThread::msleep(500); // the holder has the write lock by now
        writers.start();
        // Others leave meanwhile: some with a write in line, some after
        // signing in, whose sessions' clean-up writes too.
        for (int i = 0; i < 16; ++i) {
            RawPeer *p = leavers[size_t(i)].get();
            if (i % 2 == 0) {
                p->sock.write(callFrame(QStringLiteral("Exe_SQL"), {WireValue::ofText(QString()),
                                                                     WireValue::ofText(insertRow(QStringLiteral("leaver%1").arg(i)))}));
            } else {
                p->sock.write(callFrame(QStringLiteral("czydl"), {WireValue::ofText(QString()), WireValue::ofText(QStringLiteral("admin")),
                                                                   WireValue::ofText(testIdentity(QStringLiteral("LEAVER%1").arg(i))), WireValue::ofInt(0)}));
            }
            p->sock.flush();
        }
        QThread::msleep(300); // the writes are in line
        leavers.clear();
        // Another desk is answered while the write still holds the lock.
        auto desk = patientProxy(server, false);
        QElapsedTimer t;
        t.start();
        QCOMPARE(desk->EchoString(QStringLiteral("here")), QStringLiteral("here"));
        const ServerQueries look(desk.get());
        QCOMPARE(look.value(QStringLiteral("select count(*) from UseLog where U_Name = 'load7'")).toInt(), 1);
        const qint64 answeredIn = t.elapsed();
        QVERIFY2(!holderDone, "the long write ended before the desk was answered: the test proves nothing");
        QVERIFY2(answeredIn < 3000, qPrintable(QStringLiteral("the echo and the look-up took %1 ms").arg(answeredIn)));
        const QString failed = writers.join();
        h.join();
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QVERIFY2(holderMessage.contains(QStringLiteral("statement_timeout")), qPrintable(holderMessage));
        QCOMPARE(look.value(QStringLiteral("select count(*) from UseLog where U_Name like 'writer%'")).toInt(), kWriters);
        // A write whose client went while it waited was not carried out.
        QCOMPARE(look.value(QStringLiteral("select count(*) from UseLog where U_Name like 'leaver%'")).toInt(), 0);
        QCOMPARE(look.value(QStringLiteral("select count(*) from UseLog where Content = 'held'")).toInt(), 0);
        server.stop();
        QVERIFY2(server.log().contains(QStringLiteral("gone while its call waited to write")), qPrintable(server.log().right(3000)));
    }

    void batchOverTheWriteLockBoundIsStoppedAndRolledBack()
    {
        // Each statement of the batch runs for a second or so, far inside
        // the statement limit; together they would hold the lock for long
        // past the bound of the call.
        TestServer server{withSettings("statement_timeout=60\nwrite_lock_timeout=2\n")};
        QVERIFY(server.start());
        auto batcher = patientProxy(server);
        QVERIFY(seed(ServerQueries(batcher.get()), 400));
        QStringList batch{QStringLiteral("update UseLog set Content = 'held' where U_Name = 'load1'")};
        for (int i = 0; i < 12; ++i)
            batch << QStringLiteral("update UseLog set Content = (select count(*) from UseLog a, UseLog b, UseLog c) "
                                    "where U_Name = 'load%1'").arg(i + 2);
        int batchStatus = -1;
        QString batchMessage;
        std::thread b([&] {
            try {
                batchStatus = batcher->Exe_SQL(batchMessage, batch.join(QLatin1Char(';')));
            } catch (const RpcError &e) {
                batchMessage = e.text();
            }
        });
        QThread::msleep(500);
        // A check-in beside it waits for the lock and gets it once the
        // batch is stopped, instead of being told the database is busy.
        auto desk = patientProxy(server);
        QString deskMessage;
        const int deskStatus = desk->Exe_SQL(deskMessage, insertRow(QStringLiteral("beside")));
        b.join();
        QVERIFY2(deskStatus == 0, qPrintable(deskMessage));
        QVERIFY(batchStatus != 0);
        QVERIFY2(batchMessage.contains(QStringLiteral("write_lock_timeout")), qPrintable(batchMessage));
        const ServerQueries look(desk.get());
        QCOMPARE(look.value(QStringLiteral("select count(*) from UseLog where Content = 'held'")).toInt(), 0);
        QCOMPARE(look.value(QStringLiteral("select count(*) from UseLog where Content <> 'x'")).toInt(), 1);
        QCOMPARE(look.value(QStringLiteral("select count(*) from UseLog where U_Name = 'beside'")).toInt(), 1);
    }

    void queryThatWritesWaitsWithTheWrites()
    {
        // One worker: a query whose batch writes would hold it while the
        // lock is taken; it waits with the writes instead, and is carried
        // out whole once the lock is free.
        TestServer server{withCalls(1)};
        QVERIFY(server.start());
        auto holder = patientProxy(server);
        QVERIFY(seed(ServerQueries(holder.get())));
        auto querier = patientProxy(server); // signed in before the lock is taken
        std::atomic<bool> holderDone{false};
        std::thread h([&] {
            QString msg;
            holder->Exe_SQL(msg, QString::fromLatin1(kSlowWrite));
            holderDone = true;
        });
        QThread::msleep(500);
        std::atomic<int> status{-1};
        QString message;
        Packet rows;
        std::thread q([&] {
            status = querier->GetSearchData(message, insertRow(QStringLiteral("viaquery"))
                                                         + QStringLiteral("; select count(*) as n from UseLog where U_Name = 'viaquery'"), rows);
        });
        QThread::msleep(300);
        auto desk = patientProxy(server, false);
        QCOMPARE(desk->EchoString(QStringLiteral("here")), QStringLiteral("here"));
        const bool answeredWhileTheQueryWaited = status == -1 && !holderDone;
        q.join();
        h.join();
        QVERIFY(answeredWhileTheQueryWaited);
        QVERIFY2(status == 0, qPrintable(message));
        QCOMPARE(ServerQueries::cell(rows, QStringLiteral("n")).toInt(), 1);
        QCOMPARE(ServerQueries(desk.get()).value(QStringLiteral("select count(*) from UseLog where U_Name = 'viaquery'")).toInt(), 1);
    }

    void callWhoseClientLeftWhileWaitingIsNeverRun()
    {
        TestServer server{withCalls(1)};
        QVERIFY(server.start());
        auto slow = patientProxy(server);
        QVERIFY(seed(ServerQueries(slow.get())));
        RawPeer leaver;
        QVERIFY(leaver.logOn(server.port(), QStringLiteral("qhwbnt")));
        QVERIFY(leaver.signIn());
        std::thread a([&] {
            QString msg;
            Packet p;
            slow->GetSearchData(msg, QString::fromLatin1(kSlowQuery), p);
        });
        QThread::msleep(500); // the one place is taken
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
