// The simulated text-message gateway: the result codes of its calls, the
// login it keeps, the failure buffer it fills, and its outbox.

#include "platform/base/devices/sms/SimulatedSmsGateway.h"
#include "platform/base/Clock.h"
#include "platform/base/text/Gbk.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace sms;

namespace {
// The gateway takes and returns text as GBK bytes, so the tests convert on the way in and, with
// fromAnsi, on the way out.
QByteArray g(const QString &s)
{
    return gbk::toAnsi(s);
}

// What one send gives back: the result code and the two number lists, already decoded.
struct SendResult {
    int code;
    QString success;
    QString failure;
};

// Wraps skMultiSend and its output buffers. The two lengths go in as the room available and come
// back as the bytes used, so left() cuts off the unused rest. A small bufferSize lets a test see
// how a list is shortened.
SendResult send(SimulatedSmsGateway &gw, const QString &numbers, const QString &text, int bufferSize = 256)
{
    QByteArray ok(bufferSize, '\0'), fail(bufferSize, '\0');
    int okLen = bufferSize, failLen = bufferSize;
    const int r = gw.skMultiSend(kContentTypeText, {}, {}, g(numbers), g(text), ok, fail, okLen, failLen);
    return {r, gbk::fromAnsi(ok.left(okLen)), gbk::fromAnsi(fail.left(failLen))};
}
} // namespace

// Each case builds its own gateway, so logins, points and forced results never pass from one to
// another. Most log in first, because checking, sending, querying points and changing the password
// are refused without a login.
class TstSmsGateway : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loginCodes_data()
    {
        QTest::addColumn<QString>("hosts");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("networkDown");
        QTest::addColumn<int>("code");
        QTest::newRow("ok") << "h:1" << "门店" << "pw" << false << 0;
        QTest::newRow("no such user") << "h:1" << "nobody" << "pw" << false << 7010;
        // Differs from the right password only in case, so the comparison must be case-sensitive.
        QTest::newRow("wrong password") << "h:1" << "门店" << "PW" << false << 7011;
        // An empty host list gives the same code as a network that is down.
        QTest::newRow("no hosts") << "" << "门店" << "pw" << false << -1;
        QTest::newRow("network down") << "h:1" << "门店" << "pw" << true << -1;
    }
    void loginCodes()
    {
        QFETCH(QString, hosts);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, networkDown);
        QFETCH(int, code);
        SimulatedSmsGateway gw;
        gw.addAccount(QStringLiteral("门店"), QStringLiteral("pw"));
        gw.setNetworkDown(networkDown);
        QCOMPARE(gw.skInit(g(hosts), g(user), g(password)), code);
        // Only code 0 leaves the gateway logged in.
        QCOMPARE(gw.loggedIn(), code == 0);
    }

    // The two "not logged in" codes differ in sign; a logout ends the login.
    void callsWithoutLoginAreRefused()
    {
        SimulatedSmsGateway gw;
        QByteArray err(kCheckErrorBufferSize, '\0');
        QCOMPARE(gw.skCheckContent(g(QStringLiteral("你好")), err), 10054);
        QCOMPARE(send(gw, QStringLiteral("13800000000"), QStringLiteral("你好")).code, -10054);
        int points = -1;
        QCOMPARE(gw.skQueryAccu(points), 10054);
        // No account was added here, and then any user and password are accepted. Once an account
        // exists, as in loginCodes, unknown users get 7010.
        QCOMPARE(gw.skInit("h:1", "u", "p"), 0);
        QCOMPARE(gw.skCheckContent(g(QStringLiteral("你好")), err), 0);
        gw.skLogout();
        QCOMPARE(send(gw, QStringLiteral("13800000000"), QStringLiteral("你好")).code, -10054);
        // Neither refused send left a message behind.
        QVERIFY(gw.sent().isEmpty());
    }

    void sendCodesAndBuffers()
    {
        SimulatedSmsGateway gw;
        QCOMPARE(gw.skInit("h:1", "u", "p"), 0);
        // A message costs 10 points per accepted number. With 25 points, the two good numbers
        // below take 20 and leave 5, too few for the next send.
        gw.setBalance(25);
        QCOMPARE(send(gw, QString(), QStringLiteral("x")).code, -2);
        QCOMPARE(send(gw, QStringLiteral("13800000000"), QString()).code, -2);

        // One number of three is malformed. The good ones are still sent, and 7061 reports the
        // partial failure; the lists come back joined by commas, whatever separated the input.
        SendResult r = send(gw, QStringLiteral("13800000001\r\n12345\r\n13800000002"), QStringLiteral("生日快乐"));
        QCOMPARE(r.code, 7061);
        QCOMPARE(r.success, QStringLiteral("13800000001,13800000002"));
        QCOMPARE(r.failure, QStringLiteral("12345"));
        QCOMPARE(gw.balance(), 5);

        // Not enough points for one more message: refused whole.
        r = send(gw, QStringLiteral("13800000003"), QStringLiteral("再见"));
        QCOMPARE(r.code, 7020);
        // One call makes one entry, even with two receivers, and the send refused with 7020 adds
        // none.
        QCOMPARE(gw.sent().size(), 1);
        QCOMPARE(gw.sent().first().text, QStringLiteral("生日快乐"));

        // A buffer too small is never overrun.
        gw.setBalance(1000);
        // All five numbers are malformed, so the failure list would be "1,2,3,4,5". Only its first
        // 4 bytes fit, which gives "1,2,".
        r = send(gw, QStringLiteral("1;2;3;4;5"), QStringLiteral("x"), 4);
        QCOMPARE(r.code, 7061);
        QCOMPARE(r.failure, QStringLiteral("1,2,"));
    }

    void forcedResultsComeFirst()
    {
        SimulatedSmsGateway gw;
        QCOMPARE(gw.skInit("h:1", "u", "p"), 0);
        // A queued result is used up by one call: the first check returns 7035 with its text, the
        // second is back to 0.
        gw.queueCheckResult(7035, QStringLiteral("含有敏感词(促销)"));
        QByteArray err(kCheckErrorBufferSize, '\0');
        QCOMPARE(gw.skCheckContent("x", err), 7035);
        // The buffer has a fixed size and the text in it ends at the first NUL, so the rest is cut
        // off before decoding.
        QCOMPARE(gbk::fromAnsi(err.left(err.indexOf('\0'))), QStringLiteral("含有敏感词(促销)"));
        QCOMPARE(gw.skCheckContent("x", err), 0);
        gw.queueSendResult(7001);
        QCOMPARE(send(gw, QStringLiteral("13800000000"), QStringLiteral("x")).code, 7001);
        // A forced failure also keeps the message from being recorded as sent.
        QVERIFY(gw.sent().isEmpty());
    }

    void outboxHoldsReadableBlocks()
    {
        QTemporaryDir dir;
        // The folder "out" does not exist yet; the gateway has to create it along with the file.
        const QString path = dir.filePath(QStringLiteral("out/SmsOutbox.txt"));
        // Stops the clock, so that the time stamps in the file can be compared as fixed text.
        Clock::setFixed(QDateTime(QDate(2026, 3, 1), QTime(9, 30, 0)));
        SimulatedSmsGateway gw(path);
        QCOMPARE(gw.skInit("h:1", g(QStringLiteral("门店")), "p"), 0);
        QCOMPARE(send(gw, QStringLiteral("13800000000"), QStringLiteral("尊敬的王'五，生日快乐！")).code, 0);
        // Twelve digits are accepted, while the five of "12345" above are not.
        QCOMPARE(send(gw, QStringLiteral("139000000001"), QStringLiteral("第二条")).code, 0);
        Clock::clearFixed();
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        // Each block holds time, user and number on one line, then the text and an empty line. The
        // file is UTF-8, although user and text went in as GBK, and the second send adds to it
        // instead of replacing it.
        QCOMPARE(text, QStringLiteral("[2026-03-01 09:30:00] 门店 -> 13800000000\n尊敬的王'五，生日快乐！\n\n"
                                      "[2026-03-01 09:30:00] 门店 -> 139000000001\n第二条\n\n"));
    }

    void passwordChangeTakesEffect()
    {
        SimulatedSmsGateway gw;
        gw.addAccount(QStringLiteral("u"), QStringLiteral("old"));
        // Changing the password needs a login first.
        QCOMPARE(gw.skModifyPwd("new"), 10054);
        QCOMPARE(gw.skInit("h:1", "u", "old"), 0);
        QCOMPARE(gw.skModifyPwd("new"), 0);
        // The old password is refused as a wrong one, so the change reached the stored account and
        // not just the current login.
        QCOMPARE(gw.skInit("h:1", "u", "old"), 7011);
        QCOMPARE(gw.skInit("h:1", "u", "new"), 0);
    }
};

QTEST_GUILESS_MAIN(TstSmsGateway)
#include "tst_sms_gateway.moc"
