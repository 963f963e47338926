// The benchmarks' verdict rule: the least disturbed rounds decide, a wide
// spread needs the typical rounds to agree, sides are paired by round, and
// a report measured at SQLite's own floor is held to that floor.

#include "bench/support/BenchKit.h"

#include <QTest>

using bench::Judgement;

Q_DECLARE_METATYPE(bench::Judgement)

namespace {
using Ms = std::vector<double>;
bench::Rounds rounds(const Ms &ms)
{
    bench::Rounds r;
    for (double m : ms)
        r.add({m, m});
    return r;
}
} // namespace

class TestVerdicts : public QObject {
    Q_OBJECT
private slots:
    void ratio_data()
    {
        QTest::addColumn<Ms>("server");
        QTest::addColumn<Ms>("direct");
        QTest::addColumn<Judgement>("expected");
        const Ms steady = {100, 101, 102, 103, 104, 105, 106, 107, 108};
        QTest::newRow("within, narrow") << Ms{140, 141, 142, 143, 144, 145, 146, 147, 148} << steady << Judgement::Met;
        QTest::newRow("over, narrow") << Ms{160, 161, 162, 163, 164, 165, 166, 167, 168} << steady << Judgement::Missed;
        // Two rounds disturbed on both sides: the minima decide alone.
        QTest::newRow("two disturbed rounds") << Ms{140, 141, 142, 143, 144, 145, 146, 400, 400} << Ms{100, 100, 100, 100, 100, 100, 100, 300, 300}
                                              << Judgement::Met;
        QTest::newRow("within by the minima only") << Ms{140, 300, 300, 300, 300, 300, 300, 300, 300} << steady << Judgement::Unsure;
        QTest::newRow("over, wide, agreed") << Ms{170, 400, 400, 400, 400, 400, 400, 400, 400} << steady << Judgement::WideMissed;
        // A slow stretch that lands on both sides of the same rounds: the
        // sides' medians come from different rounds (server 300, direct
        // 100) and would disagree with the minima; round by round, most
        // rounds are within.
        QTest::newRow("paired by round") << Ms{140, 140, 140, 140, 300, 300, 300, 300, 300}
                                         << Ms{100, 100, 100, 100, 100, 250, 250, 250, 250} << Judgement::WideMet;
        // Sides of different round counts cannot be paired: their medians decide.
        QTest::newRow("unpaired, medians") << Ms{140, 140, 140, 140, 300, 300, 300, 300, 300}
                                           << Ms{100, 100, 100, 100, 100, 250, 250, 250} << Judgement::Unsure;
    }
    void ratio()
    {
        QFETCH(Ms, server);
        QFETCH(Ms, direct);
        QFETCH(Judgement, expected);
        QCOMPARE(bench::judgeRatio(rounds(server), rounds(direct), 1.5, 0), expected);
    }

    void limit()
    {
        QCOMPARE(bench::judgeLimit(rounds(Ms{290, 291, 292, 293, 294, 295, 296, 297, 298}), 300), Judgement::Met);
        QCOMPARE(bench::judgeLimit(rounds(Ms{301, 302, 303, 304, 305, 306, 307, 308, 309}), 300), Judgement::Missed);
        QCOMPARE(bench::judgeLimit(rounds(Ms{250, 400, 400, 400, 400, 400, 400, 400, 400}), 300), Judgement::Unsure);
        // The limit itself is not under it.
        QCOMPARE(bench::judgeLimit(rounds(Ms{300, 301, 302, 303, 304, 305, 306, 307, 308}), 300), Judgement::Missed);
    }

    void limitAtFloor_data()
    {
        QTest::addColumn<double>("server");
        QTest::addColumn<double>("direct");
        QTest::addColumn<Judgement>("expected");
        QTest::newRow("under the limit") << 280.0 << 275.0 << Judgement::Met;
        QTest::newRow("at the limit, SQLite alone under it") << 300.0 << 200.0 << Judgement::Missed;
        QTest::newRow("over, SQLite alone over it too") << 320.0 << 310.0 << Judgement::Met;
        QTest::newRow("over, more than the floor allows") << 400.0 << 310.0 << Judgement::Missed;
        QTest::newRow("over, SQLite alone under it") << 320.0 << 200.0 << Judgement::Missed;
        QTest::newRow("both slower than the ceiling") << 700.0 << 690.0 << Judgement::Missed;
    }
    void limitAtFloor()
    {
        QFETCH(double, server);
        QFETCH(double, direct);
        QFETCH(Judgement, expected);
        Ms s, d;
        for (int i = 0; i < bench::kMinRounds; ++i) {
            s.push_back(server + i);
            d.push_back(direct + i);
        }
        QCOMPARE(bench::judgeLimitAtFloor(rounds(s), rounds(d), 300), expected);
    }
};

QTEST_GUILESS_MAIN(TestVerdicts)
#include "tst_verdicts.moc"
