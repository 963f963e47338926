/*
 * Checks the lunar calendar functions in three ways: against chosen dates at the edges of the
 * covered range, against month words written out in the test, and day by day against a Python
 * library run as a child process. Qt Test runs a slot once per row of the _data slot with the
 * matching name, and QFETCH reads that row's columns. The covered range starts inside lunar 1900
 * and ends with the last day of lunar 2050, so solar and lunar years differ at both ends. The
 * slots share no state and can run alone.
 */
#include "core/logic/LunarCalendar.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

// Converts every day of the covered range with python3-lunardate, an
// implementation independent of ours, one line per day:
// "<lunar year> <month> <day> <1 if in a leap month else 0>".
static const char LunardateScript[] = R"(
import datetime, sys, lunardate
d = datetime.date(1901, 1, 1)
end = datetime.date(2051, 2, 10)
out = []
while d <= end:
    l = lunardate.LunarDate.fromSolarDate(d.year, d.month, d.day)
    out.append('%d %d %d %d' % (l.year, l.month, l.day, 1 if l.isLeapMonth else 0))
    d += datetime.timedelta(days=1)
sys.stdout.write('\n'.join(out) + '\n')
)";

class TstLunar : public QObject {
    Q_OBJECT

private slots:
    void lunarDate_data();
    void lunarDate();
    void formatDate_data();
    void formatDate();
    void tableValues();
    void outsideRange();
    void calcDateDiff_data();
    void calcDateDiff();
    void everyDayAgreesWithLunardate();
};

void TstLunar::lunarDate_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<QString>("form1");

    // The range opens in lunar 1900, so dates before 19 February 1901 must report year 1900. 1
    // January is day 11, which puts day 29 on 19 January and the start of month 12 on the 20th.
    QTest::newRow("first day of the range") << QDate(1901, 1, 1) << 1900 << 11 << 11 << "11-11";
    QTest::newRow("last of lunar 1900 month 11") << QDate(1901, 1, 19) << 1900 << 11 << 29 << "11-29";
    QTest::newRow("first of lunar 1900 month 12") << QDate(1901, 1, 20) << 1900 << 12 << 1 << "12-01";
    QTest::newRow("last of lunar 1900") << QDate(1901, 2, 18) << 1900 << 12 << 30 << "12-30";
    QTest::newRow("lunar 1901 new year") << QDate(1901, 2, 19) << 1901 << 1 << 1 << "01-01";
    QTest::newRow("eve of lunar 2020") << QDate(2020, 1, 24) << 2019 << 12 << 30 << "12-30";
    QTest::newRow("lunar 2020 new year") << QDate(2020, 1, 25) << 2020 << 1 << 1 << "01-01";
    QTest::newRow("month 4 of 2020") << QDate(2020, 4, 23) << 2020 << 4 << 1 << "04-01";
    // A leap month reports the number of the month it repeats. 23 April and 23 May 2020 therefore
    // give the same year, month, day and text, and a lunar date alone does not identify one solar
    // day.
    QTest::newRow("leap month 4 of 2020, unmarked") << QDate(2020, 5, 23) << 2020 << 4 << 1 << "04-01";
    QTest::newRow("after the leap month") << QDate(2020, 6, 21) << 2020 << 5 << 1 << "05-01";
    QTest::newRow("last day of the range") << QDate(2051, 2, 10) << 2050 << 12 << 29 << "12-29";
}

void TstLunar::lunarDate()
{
    QFETCH(QDate, date);
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(QString, form1);

    // No row expects -1, so an output that the call leaves unwritten fails its comparison.
    int y = -1, m = -1, d = -1;
    QVERIFY(GetLunarDate(y, m, d, date));
    QCOMPARE(y, year);
    QCOMPARE(m, month);
    QCOMPARE(d, day);
    QCOMPARE(FormatDate(1, date), form1);
}

void TstLunar::formatDate_data()
{
    QTest::addColumn<int>("form");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("expected");

    // A one-digit month and day show the padding rule: the month gets a leading zero and the day
    // does not, in each of forms 2 to 6.
    const QDate d(2020, 2, 5);
    QTest::newRow("2: dashes, day unpadded") << 2 << d << "2020-02-5";
    QTest::newRow("3: slashes") << 3 << d << "2020/02/5";
    QTest::newRow("4: Chinese units") << 4 << d << "2020年02月5日";
    QTest::newRow("5: digits ○一二") << 5 << d << "二○二○年○二月五日";
    QTest::newRow("6: capital digits") << 6 << d << "贰零贰零年零贰月伍日";
    QTest::newRow("6: every digit") << 6 << QDate(1987, 6, 30) << "壹玖捌柒年零陆月叁零日";
    // Numbers are spelled digit by digit with no word for ten: 11 gives 一一 and 28 gives 二八.
    QTest::newRow("5: two-digit day") << 5 << QDate(2019, 11, 28) << "二○一九年一一月二八日";
    QTest::newRow("0: unknown form") << 0 << d << "";
    QTest::newRow("7: unknown form") << 7 << d << "";
}

void TstLunar::formatDate()
{
    QFETCH(int, form);
    QFETCH(QDate, date);
    QFETCH(QString, expected);
    QCOMPARE(FormatDate(form, date), expected);
}

void TstLunar::tableValues()
{
    // Month words and leap months of a few years (year, word, leap month).
    struct Row { int year; quint16 word; int leap; };
    // Each word holds one bit per month from bit 15 down, set for 30 days and clear for 29, with a
    // leap month directly after the month it repeats. 2020 is 0x74A8, or 0111 0100 1010 1000:
    // month 4 is the fourth bit (30 days), its leap month the fifth (29).
    const Row rows[] = {
        {1901, 0x4AE0, 0}, {1902, 0xA570, 0}, {2019, 0xA930, 0}, {2020, 0x74A8, 4},
        {2023, 0x4DA8, 2}, {2049, 0xADA0, 0}, {2050, 0x55B0, 3},
    };
    for (const Row &r : rows) {
        QCOMPARE(GetLeapMonth(r.year), r.leap);
        // Rebuild the word from the month lengths in calendar order.
        quint16 word = 0;
        int bit = 15;
        int sum = 0;
        for (int m = 1; m <= 12; ++m) {
            const quint32 v = LunarMonthDays(r.year, m);
            // The low half is the month itself and the high half its leap month. This order
            // matters, because the bits follow the calendar.
            const quint32 lengths[] = {v & 0xFFFF, v >> 16};
            for (quint32 len : lengths) {
                // Zero means there is no leap month. It must not use up a bit, or every later
                // month would shift by one.
                if (len == 0)
                    continue;
                QVERIFY2(len == 29 || len == 30, qPrintable(QString::number(r.year)));
                if (len == 30)
                    word |= quint16(1u << bit);
                --bit;
                sum += int(len);
            }
            // Only the leap month may have a high half; in a year whose leap month is 0, no month
            // may.
            QCOMPARE(v >> 16 != 0, m == r.leap);
        }
        QCOMPARE(word, r.word);
        QCOMPARE(LunarYearDays(r.year), sum);
    }
    // 2020: month 4 of 30 days followed by its leap month of 29.
    QCOMPARE(LunarMonthDays(2020, 4), (29u << 16) | 30u);
    // Seven months of 30 days and six of 29: 210 + 174 = 384.
    QCOMPARE(LunarYearDays(2020), 384);
    QCOMPARE(LunarYearDays(2019), 354);
    QCOMPARE(LunarMonthDays(1900, 11), 30u);
    // Lunar 1900 and 1850 answer a flat 30. By the lunarDate rows month 11 of 1900 ended on day
    // 29, so this is no real month length for those years.
    QCOMPARE(LunarMonthDays(1850, 3), 30u);
}

void TstLunar::outsideRange()
{
    int y, m, d;
    QVERIFY(!GetLunarDate(y, m, d, QDate(1900, 12, 31)));
    QVERIFY(!GetLunarDate(y, m, d, QDate(2051, 2, 11)));
    QVERIFY(!GetLunarDate(y, m, d, QDate(9999, 1, 1)));
    QVERIFY(!GetLunarDate(y, m, d, QDate()));
    QCOMPARE(FormatDate(1, QDate(2051, 2, 11)), QString());
    QCOMPARE(FormatDate(2, QDate()), QString());
    QCOMPARE(GetLeapMonth(2051), 0);
    QCOMPARE(LunarYearDays(2051), 0);
    // Solar forms do not depend on the table.
    QCOMPARE(FormatDate(2, QDate(1850, 1, 1)), QStringLiteral("1850-01-1"));
}

void TstLunar::calcDateDiff_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<int>("days");

    const QDate d(2020, 3, 1);
    QTest::newRow("same moment") << QDateTime(d, QTime(8, 0)) << QDateTime(d, QTime(8, 0)) << 0;
    QTest::newRow("less than a day") << QDateTime(d, QTime(8, 0)) << QDateTime(d.addDays(1), QTime(7, 59)) << 0;
    QTest::newRow("exactly a day") << QDateTime(d, QTime(8, 0)) << QDateTime(d.addDays(1), QTime(8, 0)) << 1;
    // A null QTime beside a valid date means midnight, so the span is 2 days and 23 hours.
    QTest::newRow("across a leap day") << QDateTime(QDate(2020, 2, 28), QTime()) << QDateTime(d, QTime(23, 0)) << 2;
    QTest::newRow("backwards truncates toward zero") << QDateTime(d.addDays(2), QTime(12, 0)) << QDateTime(d, QTime(0, 0)) << -2;
    QTest::newRow("backwards under a day") << QDateTime(d, QTime(12, 0)) << QDateTime(d, QTime(0, 0)) << 0;
}

void TstLunar::calcDateDiff()
{
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(int, days);
    QCOMPARE(CalcDateDiff(start, end), days);
    // The date overload counts calendar days and ignores the clock: the "less than a day" row
    // gives 0 with times but 1 with dates.
    QCOMPARE(CalcDateDiff(start.date(), end.date()), int(start.date().daysTo(end.date())));
}

void TstLunar::everyDayAgreesWithLunardate()
{
    // Debian's python3 first: another python3 on the PATH may lack the module.
    QStringList candidates{QStringLiteral("/usr/bin/python3")};
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (!onPath.isEmpty())
        candidates << onPath;

    QByteArray output;
    for (const QString &python : candidates) {
        QProcess p;
        p.start(python, {QStringLiteral("-c"), QString::fromLatin1(LunardateScript)});
        // A python that cannot start, runs past two minutes or lacks the module lands here, and
        // the next candidate is tried.
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            continue;
        output = p.readAllStandardOutput();
        break;
    }
    if (output.isEmpty())
        QSKIP("python3 with the lunardate module (Debian package python3-lunardate) is not available");

    const QList<QByteArray> lines = output.split('\n');
    // The lines carry no solar date, so this must start on the script's first day and advance once
    // per line.
    QDate day(1901, 1, 1);
    int compared = 0;
    QMap<int, int> leapSeen; // lunar year -> month of its leap days
    for (const QByteArray &line : lines) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> f = line.split(' ');
        QCOMPARE(f.size(), 4);
        const int ey = f[0].toInt(), em = f[1].toInt(), ed = f[2].toInt();
        const bool leap = f[3] == "1";
        int y = 0, m = 0, d = 0;
        const bool ok = GetLunarDate(y, m, d, day);
        if (!ok || y != ey || m != em || d != ed) {
            QFAIL(qPrintable(QStringLiteral("%1: lunar %2-%3-%4 expected, got %5-%6-%7")
                                 .arg(day.toString(Qt::ISODate))
                                 .arg(ey).arg(em).arg(ed)
                                 .arg(y).arg(m).arg(d)));
        }
        // GetLunarDate does not report leap months, so they are collected here and compared with
        // GetLeapMonth after the loop.
        if (leap)
            leapSeen[ey] = em;
        day = day.addDays(1);
        ++compared;
    }
    // Catches output that stops early or runs on: after the last line the day must be one past the
    // range.
    QCOMPARE(day, QDate(2051, 2, 11));
    QCOMPARE(compared, int(QDate(1901, 1, 1).daysTo(QDate(2051, 2, 11))));
    for (int year = 1901; year <= 2050; ++year)
        QCOMPARE(GetLeapMonth(year), leapSeen.value(year, 0));
}

QTEST_GUILESS_MAIN(TstLunar)
#include "tst_lunar.moc"
