// The client's call path against a real Pranaserver: the probe and its one
// silent reconnect, the three failure messages, datasets loaded from query
// results, quoting, calls from a worker thread, and a saving call made
// with no save named, which is not sent.

#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/public/Login.h"
#include "core/shell/Login.h"
#include "platform/base/ui/MessageSink.h"
#include "tests/support/ClientQueries.h"
#include "tests/support/ClientSession.h"
#include "tests/support/ServerDatabase.h"
#include "tests/support/TestServer.h"

#include <QtTest>
#include <thread>

class TstCallPath : public QObject {
    Q_OBJECT
    TestServer server;
    RecordingSink sink;

private Q_SLOTS:
    void initTestCase()
    {
        setMessageSink(&sink);
        QVERIFY(connectClient(server));
        // A desk past its login: a silent reconnect signs it in again.
        U_Name = QStringLiteral("admin");
    }
    void init() { sink.clear(); }
    void cleanupTestCase()
    {
        U_Name.clear();
        setMessageSink(nullptr);
    }

    void identityHasItsFixedForm()
    {
        QCOMPARE(sGUID.size(), 39);
        QVERIFY(sGUID.startsWith(QStringLiteral("vemrix-")));
        QVERIFY(QRegularExpression(QStringLiteral("^vemrix-[0-9A-F]{32}$")).match(sGUID).hasMatch());
    }

    void emptyResultLoadsFieldsAndNoRows()
    {
        DataSet ds;
        QVERIFY(Select_SQL(QStringLiteral("select U_Name, ID from Users where U_Name = 'nobody'"), ds));
        QCOMPARE(ds.recordCount(), 0);
        QCOMPARE(ds.fields().size(), 2);
        QCOMPARE(sink.count(), 0);
    }

    void apostropheArrivesDoubledInsideTheLiteral()
    {
        const QString name = QStringLiteral("O'Neil'; drop table Users --");
        QVERIFY(Exec_SQL(QStringLiteral("insert into UseLog (U_Name, Date_Time, Content) values (%1, '2026-01-01 10:00:00', 'x')")
                             .arg(QuotedStr(name)), Saving::background()));
        DataSet ds;
        QVERIFY(Select_SQL(QStringLiteral("select U_Name from UseLog where U_Name = %1").arg(QuotedStr(name)), ds));
        QCOMPARE(ds.recordCount(), 1);
        QCOMPARE(ds.asString(QStringLiteral("U_Name")), name);
        QVERIFY(Select_SQL(QStringLiteral("select count(*) as n from Users"), ds));
        QVERIFY(ds.asInteger(QStringLiteral("n")) >= 1);
    }

    // A saving method sent with no save named is not sent at all: the
    // operator reads a local prompt naming the method, and the server sees
    // nothing. The same call goes out once a save is named around it, and
    // a read or the sign-in needs no name.
    void saveWithoutNameIsNotSent()
    {
        const QString insert =
            QStringLiteral("insert into UseLog (U_Name, Date_Time, Content) values ('unnamed', '2026-01-01 10:00:00', 'x')");
        const QString count = QStringLiteral("select count(*) as n from UseLog where U_Name = 'unnamed'");
        const auto rows = [&] {
            DataSet ds;
            return Select_SQL(count, ds) ? ds.asInteger(QStringLiteral("n")) : -1;
        };
        const auto send = [&] { return CallServer([&](TServerMethods1Client &s, QString &r) { return s.Exe_SQL(r, insert); }); };
        const auto adjust = [] {
            return CallServer([](TServerMethods1Client &s, QString &r) {
                int after = 0;
                return s.Update_Hyjf(r, QStringLiteral("NOBODY"), 5, 1, QString(), QStringLiteral("01"), after);
            });
        };
        {
            // A test run stops at such a call; here it is the product's path.
            const QByteArray testRun = qgetenv("PRANA_TEST");
            qunsetenv("PRANA_TEST");
            const bool sent = send();
            const bool adjusted = adjust();
            qputenv("PRANA_TEST", testRun);
            QVERIFY(!sent);
            QVERIFY(!adjusted);
        }
        QCOMPARE(sink.texts(), (QStringList{QStringLiteral("本地提示：\r这项保存没有名称，本机未发送（Exe_SQL）"),
                                            QStringLiteral("本地提示：\r这项保存没有名称，本机未发送（Update_Hyjf）")}));
        QCOMPARE(rows(), 0);
        {
            const Saving saving(QStringLiteral("日志保存"));
            QVERIFY(send());
        }
        QCOMPARE(rows(), 1);
        QVERIFY(signInOnServer());
        QCOMPARE(sink.count(), 2);
    }

    void loadingClearsTheSortIndexSoRowsArriveInServerOrder()
    {
        DataSet ds;
        QVERIFY(Select_SQL(QStringLiteral("select 'b' as k union all select 'a' union all select 'c'"), ds));
        ds.addIndex(QStringLiteral("px"), QStringLiteral("k"), QString());
        ds.setIndexName(QStringLiteral("px"));
        QVERIFY(Select_SQL(QStringLiteral("select 'z' as k union all select 'y'"), ds));
        QCOMPARE(ds.indexName(), QString());
        ds.first();
        QCOMPARE(ds.asString(QStringLiteral("k")), QStringLiteral("z"));
    }

    void refusalShowsPrefixRunTogetherWithServerText()
    {
        DataSet ds;
        ds.createDataSet({{QStringLiteral("keep"), FieldType::String, 10}});
        ds.append();
        ds.setValue(QStringLiteral("keep"), QStringLiteral("mine"));
        ds.post();
        QVERIFY(!Select_SQL(QStringLiteral("select * from NoSuchTable"), ds));
        QCOMPARE(sink.count(), 1);
        QVERIFY(sink.last().text.startsWith(QStringLiteral("服务器返回提示！查询失败")));
        QVERIFY(sink.last().text.contains(QStringLiteral("NoSuchTable"), Qt::CaseInsensitive));
        // A failed query leaves the dataset as it was.
        QCOMPARE(ds.recordCount(), 1);
        QCOMPARE(ds.asString(QStringLiteral("keep")), QStringLiteral("mine"));
    }

    void restartIsBridgedByOneSilentReconnect()
    {
        QVERIFY(server.restart());
        QVERIFY(Exec_SQL(QStringLiteral("update Xtcs set Xtcs_Qzkk = 0"), Saving::background()));
        QCOMPARE(sink.count(), 0);
    }

    // A call right after an answer goes without the probe only while the
    // socket shows no hang-up: a server that went away is noticed at once,
    // however recent the last answer, and bridged by the silent reconnect.
    void recentAnswerSparesTheProbeUntilThePeerHangsUp()
    {
        QVERIFY(Exec_SQL(QStringLiteral("update Xtcs set Xtcs_Qzkk = 0"), Saving::background()));
        const RpcClient &con = serverConnection();
        QVERIFY(con.answeredWithin(600000));
        server.kill();
        QVERIFY(!con.answeredWithin(600000));
        QVERIFY(server.restart());
        QVERIFY(Exec_SQL(QStringLiteral("update Xtcs set Xtcs_Qzkk = 0"), Saving::background()));
        QVERIFY(Exec_SQL(QStringLiteral("update Xtcs set Xtcs_Qzkk = 0"), Saving::background()));
        QCOMPARE(sink.count(), 0);
    }

    // The server knows the operator from the sign-in; a reconnect (after a
    // restart, or the idle time-out) signs the operator in again. Client SQL
    // cannot read the server's session table: it is read beside the server.
    void reconnectSignsTheOperatorInAgain()
    {
        // A call first: it makes the reconnect, where one is due.
        const auto signedIn = [&] {
            return Exec_SQL(QStringLiteral("update Xtcs set Xtcs_Qzkk = 0"), Saving::background())
                       ? openServerDatabase(server)->scalar(QStringLiteral("SELECT U_Name FROM Srv_Session WHERE AppID = ?"), {sGUID})
                       : QVariant();
        };
        const QString kept = U_Name;
        U_Name = QStringLiteral("admin");
        QVERIFY(Czy_dl());
        QCOMPARE(signedIn().toString(), QStringLiteral("admin"));
        QVERIFY(server.restart());
        QCOMPARE(signedIn().toString(), QStringLiteral("admin"));
        U_Name = kept;
        QCOMPARE(sink.count(), 0);
    }

    void workerThreadCallsAndHandsMessagesOver()
    {
        bool ok = true;
        std::thread t([&] { ok = Exec_SQL(QStringLiteral("update NoSuchTable set a = 1"), Saving::background()); });
        t.join();
        QVERIFY(!ok);
        QTRY_COMPARE(sink.count(), 1);
        QVERIFY(sink.last().text.startsWith(QStringLiteral("服务器返回提示！")));
    }

    void stoppedServerShowsLocalPromptOnTwoLines()
    {
        server.stop();
        QVERIFY(!Exec_SQL(QStringLiteral("update Xtcs set Xtcs_Qzkk = 0"), Saving::background()));
        QCOMPARE(sink.count(), 1);
        QCOMPARE(sink.last().text, QStringLiteral("本地提示：\r连接服务器失败！"));
        QVERIFY(server.restart());
        QVERIFY(Exec_SQL(QStringLiteral("update Xtcs set Xtcs_Qzkk = 0"), Saving::background()));
    }

    // A quiet call shows nothing and hands over the message it would have
    // shown, refusal and local failure alike.
    void quietFailureHandsItsMessageOver()
    {
        QString unshown;
        CallOptions quiet;
        quiet.quiet = true;
        quiet.unshown = &unshown;
        const auto refuse = [](TServerMethods1Client &, QString &r) {
            r = QStringLiteral("不能这样");
            return 1;
        };
        QVERIFY(!CallServer(refuse, quiet));
        QCOMPARE(unshown, QStringLiteral("服务器返回提示！不能这样"));
        unshown.clear();
        QVERIFY(CallServer([](TServerMethods1Client &, QString &) { return 0; }, quiet));
        QVERIFY(unshown.isEmpty());
        server.stop();
        QVERIFY(!CallServer(refuse, quiet));
        QCOMPARE(unshown, QStringLiteral("本地提示：\r连接服务器失败！"));
        QCOMPARE(sink.count(), 0);
        QVERIFY(server.restart());
    }
};

QTEST_MAIN(TstCallPath)
#include "tst_callpath.moc"
