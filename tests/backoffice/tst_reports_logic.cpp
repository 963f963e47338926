// The statistics pages' rules without a server: the business report's
// per-method line and amount texts, the periods, and the bar chart drawn
// offscreen from a ranking (the staff condition is tried on a server with
// the statistics pages).

#include "backoffice/reports/ReportsKit.h"
#include "backoffice/reports/ReportsLogic.h"
#include "contract/packets/BusinessReportPacket.h"
#include "core/public/Setup.h"
#include "tests/support/ClientStateFixture.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <QtTest>

using namespace reports;

namespace {

// Rebuilds the data set with the business detail columns and appends the rows one by one. The
// values of a row must stand in the order of those columns: method, amount, section. An empty list
// leaves a data set with columns and no records, which is the "no rows" case.
void fillDetail(DataSet &ds, const QList<QVariantList> &rows)
{
    ds.createDataSet(packets::businessDetailFields());
    for (const QVariantList &r : rows)
        ds.appendRecord(r);
}

} // namespace

class TstReportsLogic : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void methodLine_data()
    {
        QTest::addColumn<QList<QVariantList>>("rows");
        QTest::addColumn<QString>("line");
        // The two cash rows lie in sections 1 and 2 and still make one entry, 100 + 30 = 130. The
        // line ends with the same two spaces that part the entries, so they belong to the expected
        // text.
        QTest::newRow("one method over two sections, in order of first appearance")
            << QList<QVariantList>{{"现金", 100.0, 1}, {"现金", 30.0, 2}, {"储值卡", 40.0, 2}}
            << QStringLiteral("现金：130元  储值卡：40元  ");
        // 0.1 + 0.2 in binary doubles gives 0.30000000000000004, so a plain double sum printed in
        // its shortest form would fail here. 12.25 + 0.25 must come out as 12.5, without a
        // trailing zero.
        QTest::newRow("summed exactly, shortest form")
            << QList<QVariantList>{{"微信", 0.1, 1}, {"现金", 12.25, 2}, {"微信", 0.2, 4}, {"现金", 0.25, 3}}
            << QStringLiteral("微信：0.3元  现金：12.5元  ");
        // 100 - 120 = -20: a method whose sum falls below zero stays in the line with its sign.
        QTest::newRow("a refund nets out") << QList<QVariantList>{{"现金", 100.0, 1}, {"现金", -120.0, 1}}
                                           << QStringLiteral("现金：-20元  ");
        QTest::newRow("no rows") << QList<QVariantList>{} << QString();
    }
    void methodLine()
    {
        QFETCH(QList<QVariantList>, rows);
        QFETCH(QString, line);
        DataSet ds;
        fillDetail(ds, rows);
        QCOMPARE(reports::methodLine(ds), line);
    }

    void totalsTexts()
    {
        Packet p;
        p.fields = packets::businessTotalFields();
        // Starts all columns at 0.0, so a total left unset, such as zje below, must appear as
        // "0.00元" and not as an empty text.
        PacketRow row(p.fields.size(), 0.0);
        row[p.fieldIndex(QStringLiteral("Khsf"))] = 1200.0;
        row[p.fieldIndex(QStringLiteral("Hjxf"))] = -12.5;
        // A count, not an amount: its text has no decimals and ends in 次 where the amounts end in
        // 元.
        row[p.fieldIndex(QStringLiteral("sjgmsl"))] = 12;
        p.rows.append(row);
        const QHash<QString, QString> t = reports::totalsTexts(p);
        // Pins the number of texts, so a total that is added or dropped fails here even if the
        // four checked below are right.
        QCOMPARE(t.size(), 18);
        QCOMPARE(t.value(QStringLiteral("Khsf")), QStringLiteral("1200.00元"));
        QCOMPARE(t.value(QStringLiteral("Hjxf")), QStringLiteral("-12.50元"));
        QCOMPARE(t.value(QStringLiteral("sjgmsl")), QStringLiteral("12次"));
        QCOMPARE(t.value(QStringLiteral("zje")), QStringLiteral("0.00元"));
    }

    void periods()
    {
        // The chosen dates a and b are in reverse order on purpose. Custom has to pass them
        // through as they are, while Today must use neither.
        const QDate today(2026, 12, 14), a(2026, 12, 31), b(2026, 12, 1);
        const Period day = businessPeriod(BusinessPeriod::Today, today, a, b);
        // Joins both ends so that one comparison checks them together; for Today they are the same
        // date.
        QCOMPARE(day.from + day.to, QStringLiteral("2026-12-142026-12-14"));
        QCOMPARE(businessPeriodText(BusinessPeriod::Today, day), QStringLiteral("2026-12-14"));
        const Period month = businessPeriod(BusinessPeriod::Month, today, a, b);
        // The month runs from its first day up to today, the 14th, and not to the end of the
        // month.
        QCOMPARE(businessPeriodText(BusinessPeriod::Month, month), QStringLiteral("2026-12-01至2026-12-14"));
        // Start after end is sent as chosen.
        const Period custom = businessPeriod(BusinessPeriod::Custom, today, a, b);
        QCOMPARE(custom.from + QLatin1Char('|') + custom.to, QStringLiteral("2026-12-31|2026-12-01"));
        // A shift drops the seconds; the login time may carry them.
        QCOMPARE(shiftBound(loginTime(QStringLiteral("2026-12-14 08:30:15"))), QStringLiteral("2026-12-14 08:30"));
        // The seconds are cut off, not rounded: 14:05:59 stays 14:05.
        QCOMPARE(shiftBound(QDateTime(today, QTime(14, 5, 59))), QStringLiteral("2026-12-14 14:05"));
        // The long-absence limit: 30 days before 2020-03-31.
        QCOMPARE(absenceLimit(QDate(2020, 3, 31), 30), QStringLiteral("2020-03-01"));
    }

    void tenBarsTakeTheNineColoursInTurn()
    {
        ClientStateFixture keep;
        DataSet ranking;
        ranking.createDataSet({{QStringLiteral("M_Hjgw"), FieldType::String, 20}, {QStringLiteral("Ssje"), FieldType::Currency, 0}});
        // The amounts fall by 50 from 1000 to 550, so each bar has its own value and a bar in the
        // wrong place shows up in the checks on the series below.
        for (int i = 0; i < 10; ++i)
            ranking.appendRecord({QStringLiteral("顾问%1").arg(i), 1000.0 - 50 * i});
        // Puts the cursor on a middle row. Had barsOf left it at the first or last record after
        // its walk, the check on the current row would fail.
        ranking.moveTo(4);
        const QVector<BarChart::Bar> bars = chartBars(barsOf(ranking, QStringLiteral("M_Hjgw"), QStringLiteral("Ssje")));
        QCOMPARE(ranking.currentRow(), 4); // the grid's row stays
        QCOMPARE(bars.size(), 10);
        // Colours repeat after nine bars: i = 8 takes ys[8], and i = 9 takes ys[0] again.
        for (int i = 0; i < 10; ++i)
            QCOMPARE(bars.at(i).colour, ys[i % 9]);
        QCOMPARE(bars.at(9).colour, bars.at(0).colour);

        BarChart chart;
        chart.setTitle(QStringLiteral("会籍顾问业绩"));
        chart.resize(800, 400);
        for (int round = 0; round < 2; ++round) // a redraw replaces, it does not add
            chart.setBars(bars);
        // Grabbing renders the widget into a pixmap without showing it, so the drawing code runs
        // with no window on the screen.
        const QImage image = chart.grab().toImage();
        QVERIFY(!image.isNull());
        // Had the second setBars added to the first, there would be two series and four axes here.
        QCOMPARE(chart.chart()->series().size(), 1);
        QCOMPARE(chart.chart()->axes().size(), 2);
        auto *series = qobject_cast<QStackedBarSeries *>(chart.chart()->series().first());
        QVERIFY(series);
        QCOMPARE(series->count(), 10);
        auto *x = qobject_cast<QBarCategoryAxis *>(chart.chart()->axes(Qt::Horizontal).first());
        QCOMPARE(x->count(), 10);
        // A bar has a bar set of its own, which gives it its own label and colour. Set i holds its
        // amount at category i: set 3 has 850 at index 3.
        for (int i = 0; i < 10; ++i) {
            QCOMPARE(series->barSets().at(i)->label(), QStringLiteral("顾问%1").arg(i));
            QCOMPARE(series->barSets().at(i)->color(), ys[i % 9]);
            QCOMPARE(series->barSets().at(i)->at(i), 1000.0 - 50 * i);
        }
        // Two bars of one label (one coach, two items) stay two bars.
        chart.setBars({{QStringLiteral("王"), 1, ys[0]}, {QStringLiteral("王"), 2, ys[1]}});
        QCOMPARE(qobject_cast<QBarCategoryAxis *>(chart.chart()->axes(Qt::Horizontal).first())->count(), 2);
        // Whole values: the value axis steps by whole numbers, here by one up to 2.
        auto *y = qobject_cast<QValueAxis *>(chart.chart()->axes(Qt::Vertical).first());
        QVERIFY(y);
        QCOMPARE(y->tickType(), QValueAxis::TicksDynamic);
        QCOMPARE(y->tickInterval(), 1.0);
        QCOMPARE(y->max(), 2.0);
        QCOMPARE(y->labelFormat(), QStringLiteral("%.0f"));
        // The step is the smallest of 1, 2 or 5 times a power of ten that covers the span in at
        // most ten steps. A span of 10 still takes 1, while 11 needs 2. 101 / 10 is just over ten,
        // so it takes 20; 600004 / 50000 is just over twelve, so it takes 100000.
        for (const auto &[span, step] : {std::pair{3.0, 1.0}, {10.0, 1.0}, {11.0, 2.0}, {40.0, 5.0}, {101.0, 20.0}, {600004.0, 100000.0}})
            QCOMPARE(BarChart::wholeStep(span), step);
        // Amounts with cents keep the axis's own scale.
        chart.setBars({{QStringLiteral("甲"), 1.5, ys[0]}});
        // The axis is looked up again after setBars, not taken from the pointer above, because a
        // redraw may have replaced it. One value with a fraction is enough to leave the
        // whole-number steps.
        QCOMPARE(qobject_cast<QValueAxis *>(chart.chart()->axes(Qt::Vertical).first())->tickType(), QValueAxis::TicksFixed);
        // An empty list must clear the axes as well as the series, so nothing of the previous
        // chart stays behind.
        chart.setBars({});
        QVERIFY(chart.chart()->series().isEmpty());
        QVERIFY(chart.chart()->axes().isEmpty());
    }
};

QTEST_MAIN(TstReportsLogic)
#include "tst_reports_logic.moc"
