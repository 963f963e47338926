#include "platform/base/data/RecentlyUsed.h"

#include <QString>
#include <QtTest>

class TstRecentlyUsed : public QObject {
    Q_OBJECT
private slots:
    // A look-up makes an entry the most recent, so the one left untouched
    // longest goes; a replaced value hands back the old one and takes no
    // second place.
    void lettingGoByUse()
    {
        RecentlyUsed<QString, int> kept(3);
        QVERIFY(!kept.insert(QStringLiteral("a"), 1));
        QVERIFY(!kept.insert(QStringLiteral("b"), 2));
        QVERIFY(!kept.insert(QStringLiteral("c"), 3));
        QVERIFY(kept.find(QStringLiteral("a"))); // b is now the oldest
        QCOMPARE(kept.insert(QStringLiteral("d"), 4), std::optional<int>(2));
        QVERIFY(!kept.find(QStringLiteral("b")));
        QCOMPARE(kept.insert(QStringLiteral("c"), 30), std::optional<int>(3));
        QCOMPARE(kept.size(), 3);
        QCOMPARE(*kept.find(QStringLiteral("c")), 30);
        // Oldest now: a (touched before d and c).
        QCOMPARE(kept.insert(QStringLiteral("e"), 5), std::optional<int>(1));
        QList<int> order;
        kept.forEach([&](int v) { order.append(v); });
        QCOMPARE(order, (QList<int>{5, 30, 4}));
    }

    // A long run of new keys through a small map: the one looked up after
    // every insert lives through it all, the others are the last three.
    void longRunKeepsTheLastUsed()
    {
        RecentlyUsed<int, int> kept(4);
        for (int i = 0; i < 1000; ++i) {
            kept.insert(i, i * 10);
            QVERIFY(kept.find(0));
        }
        QCOMPARE(kept.size(), 4);
        QList<int> order;
        kept.forEach([&](int v) { order.append(v); });
        QCOMPARE(order, (QList<int>{0, 9990, 9980, 9970}));
        QVERIFY(!kept.find(996));
        kept.clear();
        QCOMPARE(kept.size(), 0);
        QVERIFY(!kept.find(999));
    }
};

QTEST_GUILESS_MAIN(TstRecentlyUsed)
#include "tst_recently_used.moc"
