// The method contract end to end: every method of the table, called
// through its proxy method against a real Pranaserver, arrives with the
// declared types (the server checks them) and comes back with them (the
// proxy checks them); a served method reaches a handler, an unserved one
// answers with the readable refusal.

#include "contract/ServerMethodTable.h"
#include "contract/ServerProxy.h"
#include "server/methods/MethodContext.h"
#include "tests/support/TestServer.h"

#include <QtTest>
#include <functional>

namespace {

struct ProxyCall {
    const char *name;
    std::function<int(TServerMethods1Client &, QString &)> call;
};

const ProxyCall kCalls[] = {
#include "contract/ProxyCalls.inc"
};

QString unsupported(const char *name)
{
    return QStringLiteral("服务器暂不支持该功能（%1）").arg(QLatin1String(name));
}

} // namespace

class TestContract : public QObject {
    Q_OBJECT

private slots:
    void tableAndProxyAgree()
    {
        const auto &table = methods::table();
        QCOMPARE(int(std::size(kCalls)), table.size());
        for (int i = 0; i < table.size(); ++i) {
            QCOMPARE(QLatin1String(kCalls[i].name), QLatin1String(table[i].name));
            QCOMPARE(table[i].number, i + 1);
            QCOMPARE(methods::find(methods::kClassPrefix + QLatin1String(table[i].name)), &table[i]);
            // The server has a handler exactly for the methods marked served.
            QCOMPARE(methods::callFor(table[i]) != nullptr, table[i].served);
            // Status methods carry the message text first, as a var text.
            if (table[i].hasStatus) {
                QVERIFY(!table[i].params.isEmpty());
                QCOMPARE(QLatin1String(table[i].params[0].name), QLatin1String("Result_Str"));
                QVERIFY(table[i].params[0].isVar);
            } else {
                QVERIFY(!table[i].writes);
            }
        }
    }

    void everyMethodThroughTheServer()
    {
        TestServer server;
        QVERIFY(server.start());
        TServerMethods1Client proxy(server.connect().release(), true);
        for (const ProxyCall &c : kCalls) {
            const MethodSpec *spec = methods::find(QLatin1String(c.name));
            QVERIFY(spec);
            QString reply;
            try {
                c.call(proxy, reply);
            } catch (const RpcError &e) {
                QFAIL(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.name), e.text())));
            }
            if (spec->served)
                QVERIFY2(reply != unsupported(c.name), c.name);
            else
                QCOMPARE(reply, unsupported(c.name));
        }
        // The text methods answer from their own handler.
        QCOMPARE(proxy.EchoString(QStringLiteral("健身")), QStringLiteral("健身"));
        QCOMPARE(proxy.ReverseString(QStringLiteral("abc")), QStringLiteral("cba"));
    }
};

QTEST_GUILESS_MAIN(TestContract)
#include "tst_contract.moc"
