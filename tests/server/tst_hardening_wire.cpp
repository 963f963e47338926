// What a careless or hostile peer sends a real Pranaserver: a wrong call
// in a well-formed frame is answered with an error reply and the
// connection goes on; only a frame that is not one CBOR item ends it. What
// a peer supplies cannot forge a line of the server's log, and a failed
// statement leaves none of its values there.

#include "contract/ServerProxy.h"
#include "contract/packets/MoneyPackets.h"
#include "platform/base/wire/Codec.h"
#include "tests/support/OneCellRows.h"
#include "tests/support/PacketBuilders.h"
#include "tests/support/RawPeer.h"
#include "tests/support/ServerDatabase.h"
#include "tests/support/TestServer.h"

#include <QCborArray>
#include <QtTest>

namespace {

// Pairs a type number with a payload without checking that they fit, so a test can build good
// values and broken ones alike: value(0, "again") is a good text, value(0, 5) carries a number
// where text belongs.
QCborArray value(int type, const QCborValue &payload)
{
    return QCborArray{type, payload};
}

// Both parts are taken as plain CBOR values, not as a string and a list, so that a row can put 7
// where the method name goes or 5 where the parameters go. The frame around the call stays correct
// in each case.
QByteArray callFrame(const QCborValue &method, const QCborValue &params)
{
    QCborMap call;
    call.insert(QStringLiteral("call"), method);
    call.insert(QStringLiteral("params"), params);
    return frame::encode(call);
}

const QString kEcho = QStringLiteral("TServerMethods1.EchoString");

} // namespace

// One server serves all the tests. Those that read its log stop it first and start it again at
// their end, because the tests after them log on to the same object.
class TstHardeningWire : public QObject {
    Q_OBJECT
    TestServer server;

    // The raw connection still carries a good call.
    static bool echoes(RawPeer &peer)
    {
        // A good reply lists two values, the parameter and then the result, so the text is looked
        // for in the payload of the second pair. A reply that is no map, or an error reply, yields
        // an empty list and so false.
        peer.sock.write(callFrame(kEcho, QCborArray{value(0, QStringLiteral("again"))}));
        const QCborArray params = peer.readFrame().toMap().value(QStringLiteral("params")).toArray();
        return params.size() == 2 && params.at(1).toArray().at(1).toString() == QLatin1String("again");
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(server.start()); }

    void wrongCallsAreAnswered_data()
    {
        // Each row departs from a good call in one respect and is still one whole CBOR item, which
        // is why an answer is expected and not a closed connection.
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("unknown value type") << callFrame(kEcho, QCborArray{value(9, QStringLiteral("x"))});
        // 2^33 is 8589934592, above the 32-bit maximum of 2147483647. The qint64 cast matters,
        // since an int cannot be shifted that far.
        QTest::newRow("Integer over 32 bits")
            << callFrame(QStringLiteral("TServerMethods1.Auto_id"),
                         QCborArray{value(0, QString()), value(0, QString()), value(1, qint64(1) << 33)});
        QTest::newRow("Integer under 32 bits")
            << callFrame(QStringLiteral("TServerMethods1.Auto_id"),
                         QCborArray{value(0, QString()), value(0, QString()), value(1, -(qint64(1) << 40))});
        QTest::newRow("payload of the wrong kind") << callFrame(kEcho, QCborArray{value(0, 5)});
        QTest::newRow("value not a pair") << callFrame(kEcho, QCborArray{QStringLiteral("x")});
        QTest::newRow("pair of three") << callFrame(kEcho, QCborArray{QCborArray{0, QStringLiteral("x"), 1}});
        QTest::newRow("empty method name") << callFrame(QString(), QCborArray{});
        QTest::newRow("method not text") << callFrame(7, QCborArray{});
        QTest::newRow("parameters not a list") << callFrame(kEcho, 5);
        // Encoded directly, because callFrame always writes a "call" entry.
        QTest::newRow("no method") << frame::encode(QCborMap{{QStringLiteral("params"), QCborArray{}}});
        QTest::newRow("not a map") << frame::encode(QCborArray{1, 2});
        QTest::newRow("unknown method") << callFrame(QStringLiteral("TServerMethods1.NoSuch"), QCborArray{});
    }
    void wrongCallsAreAnswered()
    {
        QFETCH(QByteArray, bytes);
        RawPeer peer;
        // Every row gets a fresh connection that is already logged on, so what is judged is the
        // call and not the log-on.
        QVERIFY(peer.logOn(server.port(), QStringLiteral("qhwbnt")));
        peer.sock.write(bytes);
        const QCborMap reply = peer.readFrame().toMap();
        QVERIFY2(!reply.value(QStringLiteral("error")).toString().isEmpty(), qPrintable(reply.toJsonObject().keys().join(',')));
        // An error reply must not look like a result as well.
        QVERIFY(!reply.contains(QStringLiteral("params")));
        // Sent on the same socket, this shows that the wrong call did not cost the peer its
        // connection.
        QVERIFY(echoes(peer));
    }

    // Decoded, a frame of one-cell rows takes some forty times its size:
    // the server stops decoding at a bound and answers, the connection
    // going on.
    void aPacketTooCostlyToDecodeIsAnswered()
    {
        // The call is written piece by piece, since the rows arrive as bytes already encoded. Each
        // head announces how many items follow, so the counts must match what is written: two map
        // entries, then three parameters, each a pair.
        QByteArray body;
        CborWriter w(body);
        w.mapHead(2);
        w.text("call", 4);
        w.text(QStringLiteral("TServerMethods1.GetSearchData"));
        w.text("params", 6);
        w.arrayHead(3);
        // The two text parameters that come ahead of the packet.
        for (const char *text : {"", "select 1"}) {
            w.arrayHead(2);
            w.integer(int(WireType::Text));
            w.text(text, qsizetype(qstrlen(text)));
        }
        w.arrayHead(2);
        w.integer(int(WireType::Packet));
        // The raw bytes have to be exactly one item, the payload that completes the third pair.
        w.raw(oneCellRows(1000000));
        RawPeer peer;
        QVERIFY(peer.logOn(server.port(), QStringLiteral("qhwbnt")));
        // encodeBody frames bytes that are already CBOR, where frame::encode takes a value.
        peer.sock.write(frame::encodeBody(body));
        const QCborMap reply = peer.readFrame().toMap();
        QVERIFY2(reply.value(QStringLiteral("error")).toString().contains(QStringLiteral("packet too large")),
                 qPrintable(reply.value(QStringLiteral("error")).toString()));
        QVERIFY(echoes(peer));
    }

    void framesThatAreNotOneItemEndTheConnection_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The frame itself is correct, but its body holds a second item after the first.
        QTest::newRow("two items") << frame::encodeBody(QCborValue(1).toCbor() + QCborValue(2).toCbor());
        // The list takes four bytes, a head announcing three elements and one byte for each.
        // Without the last byte the item promises more than the frame holds.
        QTest::newRow("cut-off item") << frame::encodeBody(QCborArray{1, 2, 3}.toCborValue().toCbor().chopped(1));
    }
    void framesThatAreNotOneItemEndTheConnection()
    {
        QFETCH(QByteArray, bytes);
        RawPeer peer;
        QVERIFY(peer.logOn(server.port(), QStringLiteral("qhwbnt")));
        peer.sock.write(bytes);
        peer.sock.flush();
        QVERIFY(peer.closedByServer());
    }

    // The identity keeps a client's request ids and sign-in apart from every
    // other's: a log-on without one of the stated form ("vemrix-" and 32
    // upper-case hexadecimal digits) is refused, the peer told nothing more
    // than that, and the log says why.
    void malformedIdentityRefused()
    {
        // The bad identities with text in them are made from this good one, so that each breaks a
        // single rule. The prefix has 7 characters and the digits 32, so 26 more make 65, and
        // mid(7) is the digits alone.
        const QString good = testIdentity(QStringLiteral("WELLFORMED"));
        const std::pair<const char *, QCborValue> cases[] = {
            {"missing", QCborValue()},
            {"empty", QCborValue(QString())},
            {"an integer", QCborValue(42)},
            {"65 characters", QCborValue(good + QString(26, QLatin1Char('0')))},
            {"one digit short", QCborValue(good.chopped(1))},
            {"lower-case digits", QCborValue(good.toLower())},
            {"not hexadecimal", QCborValue(good.chopped(1) + QLatin1Char('G'))},
            {"another prefix", QCborValue(QStringLiteral("vemrax-") + good.mid(7))},
        };
        for (const auto &[what, user] : cases) {
            RawPeer peer;
            QCborValue answer;
            QVERIFY2(!peer.logOnAs(server.port(), QStringLiteral("qhwbnt"), user, &answer), what);
            // The whole map is compared, so a reason added to the reply would fail here.
            QVERIFY2(answer == QCborValue(QCborMap{{QStringLiteral("logon"), false}}), what);
            QVERIFY2(peer.closedByServer(), what);
        }
        // The counterpart: the unchanged identity gets in with the same password, so the refusals
        // above came from the identity.
        RawPeer taken;
        QVERIFY(taken.logOnAs(server.port(), QStringLiteral("qhwbnt"), good));
        taken.sock.abort();
        server.stop();
        const QString log = server.log();
        // The count is exact, one line for each case. The pattern accepts any text in the
        // brackets, since what is logged as the user differs from case to case.
        QCOMPARE(log.count(QRegularExpression(QStringLiteral("refused log-on from 127\\.0\\.0\\.1 \\(user [^)]*\\): not \"vemrix-\" and 32 "
                                                             "upper-case hexadecimal digits"))),
                 int(std::size(cases)));
        QVERIFY2(log.contains(QStringLiteral("(user not a text)")), qPrintable(log));
        QVERIFY(server.start());
    }

    void peerTextCannotForgeALogLineNorLeaveValues()
    {
        // Shaped like a line of the log. Sent after a line break, it would stand as an entry of
        // its own if the break were written as it came.
        const QString forged = QStringLiteral("2030-01-01 00:00:00 log-on from 10.9.9.9 as vemrix-FORGED");
        RawPeer refused;
        QVERIFY(!refused.logOn(server.port(), QStringLiteral("wrong"), QStringLiteral("x\n") + forged));
        RawPeer malformed; // the right password, refused for its identity
        // An escape sequence for a terminal and a CR LF pair, to cover control characters other
        // than a bare line feed.
        QVERIFY(!malformed.logOn(server.port(), QStringLiteral("qhwbnt"), QStringLiteral("y\x1b[2K\r\n2030-01-01 00:00:00 stopping")));
        auto c = server.connect();
        TServerMethods1Client proxy(c.get());
        QString msg;
        Packet p;
        QVERIFY(proxy.GetSearchData(msg, QStringLiteral("select convert(int, 'ID-1101-secret')"), p) != 0);
        QVERIFY2(msg.contains(QStringLiteral("ID-1101-secret")), qPrintable(msg)); // the client sees its own value
        // Exe_SQL fails here where GetSearchData failed above. The two are logged with different
        // words, both looked for at the end.
        QVERIFY(proxy.Exe_SQL(msg, QStringLiteral("update Users set Qx_Name = convert(int, 'ID-2202-secret')")) != 0);
        // The error text quotes the value with its inner quote undoubled.
        QVERIFY(proxy.GetSearchData(msg, QStringLiteral("select convert(int, 'O''Brien-3303-secret')"), p) != 0);
        QVERIFY2(msg.contains(QStringLiteral("O'Brien-3303-secret")), qPrintable(msg));
        malformed.sock.abort();
        server.stop();
        const QString log = server.log();
        for (const QString &line : log.split(QLatin1Char('\n')))
            QVERIFY2(!line.contains(QRegularExpression(QStringLiteral("^\\s*2030-01-01"))), qPrintable(line));
        // The break must appear as a backslash and an n, which keeps the peer's text on the line
        // that reports it.
        QVERIFY2(log.contains(QStringLiteral("x\\n2030-01-01 00:00:00 log-on from 10.9.9.9")), qPrintable(log));
        QVERIFY(log.contains(QStringLiteral("y\\u001b[2K\\r\\n2030-01-01 00:00:00 stopping")));
        QVERIFY(!log.contains(QLatin1Char('\x1b')));
        // "Brien" and "3303" are looked for separately: masking that ended at the inner quote
        // would hide the O and leave the rest.
        for (const char *secret : {"ID-1101", "ID-2202", "Brien", "3303"})
            QVERIFY2(!log.contains(QLatin1String(secret)), qPrintable(log));
        // The failures must still be logged, otherwise the checks for absent values would pass on
        // an empty log.
        QVERIFY(log.contains(QStringLiteral("query failed")) && log.contains(QStringLiteral("statement failed")));
        QVERIFY(server.start());
    }

    // A business method's database error is logged masked as well: here a
    // trap makes the card change fail with a value quoted in its text.
    void businessMethodFailureLeavesNoValueInTheLog()
    {
        auto c = server.connect();
        TServerMethods1Client proxy(c.get());
        QString msg;
        QCOMPARE(proxy.Exe_SQL(msg, QStringLiteral("insert into Member (M_Hykh) values ('W01')")), 0);
        // The trigger is written in SQLite's own language, so it goes straight to the database and
        // not through the server's statements.
        std::unique_ptr<Database> direct = openServerDatabase(server);
        // The doubled quotes are one quote each inside the SQL literal, so the raised text quotes
        // ID-4404-secret as a conversion error would.
        QVERIFY(direct->exec(QStringLiteral(
            "CREATE TRIGGER wire_test_block BEFORE INSERT ON Member_Hk BEGIN SELECT RAISE(ABORT, "
            "'Conversion failed when converting the varchar value ''ID-4404-secret'' to data type int'); END")));
        const Packet change = packetOf(packets::cardChangeFields(), {{QStringLiteral("W01"), QStringLiteral("W02"), QStringLiteral("卡丢失"),
                                                                     QStringLiteral("admin"), QStringLiteral("01")}});
        QVERIFY(proxy.Update_Hyhk(msg, change) != 0);
        QVERIFY2(msg.contains(QStringLiteral("ID-4404-secret")), qPrintable(msg)); // the client sees its own value
        // Removed before the restart, or it would block every later insert into Member_Hk.
        QVERIFY(direct->exec(QStringLiteral("DROP TRIGGER wire_test_block")));
        // The proxy was given only the raw pointer, so it must not be called from here on.
        c.reset();
        server.stop();
        const QString log = server.log();
        // Only the quoted value becomes a question mark. The method's name and the rest of the
        // text stay, so the line is still of use.
        QVERIFY2(log.contains(QStringLiteral("Update_Hyhk failed: Conversion failed when converting the varchar value ? to data type int")),
                 qPrintable(log));
        QVERIFY2(!log.contains(QStringLiteral("4404")), qPrintable(log));
        QVERIFY(server.start());
    }
};

// Runs the tests without a GUI application. The include below is needed because the Q_OBJECT class
// is defined in this source file.
QTEST_GUILESS_MAIN(TstHardeningWire)
#include "tst_hardening_wire.moc"
