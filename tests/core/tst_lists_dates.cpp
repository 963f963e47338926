// The quick date ranges: every zt on chosen todays (a Monday, a Sunday,
// 31 March of a leap year, 1 January), the ones that do nothing, and the
// menu that calls them.

#include "core/lists/ListKit.h"
#include "platform/base/Clock.h"

#include <QDateEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

// Pins today through Clock, has Set_Select_Date fill two date editors and click a button, then
// compares the dates and the number of clicks. QtTest runs ranges once per row of ranges_data; the
// other tests set their own today. The editors, the button and the click counter are members
// shared by the tests, so clicks is zeroed before a call whose clicks are counted. The menu test
// reaches the same ranges by triggering an action.
class TstListsDates : public QObject {
    Q_OBJECT
    QDateEdit from, to;
    QPushButton query;
    int clicks = 0;

private Q_SLOTS:
    void initTestCase()
    {
        // Connected once for the whole run, so the count keeps growing until a test zeroes it. The
        // slot runs directly inside the click, so the count is already right when the call under
        // test returns.
        connect(&query, &QPushButton::clicked, this, [this] { ++clicks; });
    }
    // Runs after each test function and each data row, also when a failed QCOMPARE has left the
    // function early, so a pinned today can't leak into the next one.
    void cleanup() { Clock::reset(); }

    void ranges_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("zt");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        auto d = [](int y, int m, int day) { return QDate(y, m, day); };
        struct Case { const char *name; QDate today; int zt; QDate first, last; };
        // Weeks start on Monday, and the current week and month end on today rather than on their
        // last day. Wednesday 1 January 2025 goes back two days for zt 3, giving 30 December to 1
        // January; zt 4 is then the full week before, 23 to 29 December.
        const Case cases[] = {
            // Monday 1 April 2024
            {"mon today", d(2024, 4, 1), 0, d(2024, 4, 1), d(2024, 4, 1)},
            {"mon yesterday", d(2024, 4, 1), 1, d(2024, 3, 31), d(2024, 3, 31)},
            {"mon before yesterday", d(2024, 4, 1), 2, d(2024, 3, 30), d(2024, 3, 30)},
            {"mon this week", d(2024, 4, 1), 3, d(2024, 4, 1), d(2024, 4, 1)},
            {"mon last week", d(2024, 4, 1), 4, d(2024, 3, 25), d(2024, 3, 31)},
            {"mon this month", d(2024, 4, 1), 5, d(2024, 4, 1), d(2024, 4, 1)},
            {"mon last month", d(2024, 4, 1), 6, d(2024, 3, 1), d(2024, 3, 31)},
            {"mon all", d(2024, 4, 1), 7, d(2000, 1, 1), d(2024, 4, 1)},
            // Sunday 31 December 2023: the week began on Monday the 25th
            {"sun today", d(2023, 12, 31), 0, d(2023, 12, 31), d(2023, 12, 31)},
            {"sun yesterday", d(2023, 12, 31), 1, d(2023, 12, 30), d(2023, 12, 30)},
            {"sun before yesterday", d(2023, 12, 31), 2, d(2023, 12, 29), d(2023, 12, 29)},
            {"sun this week", d(2023, 12, 31), 3, d(2023, 12, 25), d(2023, 12, 31)},
            {"sun last week", d(2023, 12, 31), 4, d(2023, 12, 18), d(2023, 12, 24)},
            {"sun this month", d(2023, 12, 31), 5, d(2023, 12, 1), d(2023, 12, 31)},
            {"sun last month", d(2023, 12, 31), 6, d(2023, 11, 1), d(2023, 11, 30)},
            {"sun all", d(2023, 12, 31), 7, d(2000, 1, 1), d(2023, 12, 31)},
            // 31 March 2024 (a leap year; also a Sunday)
            {"leap today", d(2024, 3, 31), 0, d(2024, 3, 31), d(2024, 3, 31)},
            {"leap yesterday", d(2024, 3, 31), 1, d(2024, 3, 30), d(2024, 3, 30)},
            {"leap before yesterday", d(2024, 3, 31), 2, d(2024, 3, 29), d(2024, 3, 29)},
            {"leap this week", d(2024, 3, 31), 3, d(2024, 3, 25), d(2024, 3, 31)},
            {"leap last week", d(2024, 3, 31), 4, d(2024, 3, 18), d(2024, 3, 24)},
            {"leap this month", d(2024, 3, 31), 5, d(2024, 3, 1), d(2024, 3, 31)},
            {"leap last month", d(2024, 3, 31), 6, d(2024, 2, 1), d(2024, 2, 29)},
            {"leap all", d(2024, 3, 31), 7, d(2000, 1, 1), d(2024, 3, 31)},
            {"common year last month", d(2023, 3, 31), 6, d(2023, 2, 1), d(2023, 2, 28)},
            // Wednesday 1 January 2025: ranges reach into the old year
            {"jan today", d(2025, 1, 1), 0, d(2025, 1, 1), d(2025, 1, 1)},
            {"jan yesterday", d(2025, 1, 1), 1, d(2024, 12, 31), d(2024, 12, 31)},
            {"jan before yesterday", d(2025, 1, 1), 2, d(2024, 12, 30), d(2024, 12, 30)},
            {"jan this week", d(2025, 1, 1), 3, d(2024, 12, 30), d(2025, 1, 1)},
            {"jan last week", d(2025, 1, 1), 4, d(2024, 12, 23), d(2024, 12, 29)},
            {"jan this month", d(2025, 1, 1), 5, d(2025, 1, 1), d(2025, 1, 1)},
            {"jan last month", d(2025, 1, 1), 6, d(2024, 12, 1), d(2024, 12, 31)},
            {"jan all", d(2025, 1, 1), 7, d(2000, 1, 1), d(2025, 1, 1)},
        };
        for (const Case &c : cases)
            QTest::newRow(c.name) << c.today << c.zt << c.first << c.last;
    }

    void ranges()
    {
        QFETCH(QDate, today);
        QFETCH(int, zt);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        // The last second of the day: the time part must not push a range into tomorrow.
        Clock::setFixed(QDateTime(today, QTime(23, 59, 59)));
        // A date before the earliest expected one, 1 January 2000, so an editor that was left
        // alone fails the comparison.
        from.setDate(QDate(1999, 9, 9));
        to.setDate(QDate(1999, 9, 9));
        clicks = 0;
        Set_Select_Date(&from, &to, &query, zt);
        QCOMPARE(from.date(), first);
        QCOMPARE(to.date(), last);
        // One click for the pair of dates, not one for each editor.
        QCOMPARE(clicks, 1);
    }

    void otherValuesDoNothing()
    {
        Clock::setFixed(QDateTime(QDate(2024, 4, 1), QTime(8, 0)));
        // 8 is the first value past the last range, -1 lies just below the first, and 100 is far
        // outside.
        for (int zt : {8, -1, 100}) {
            // The two dates differ, so copying one editor into the other would show up as well.
            from.setDate(QDate(2010, 5, 6));
            to.setDate(QDate(2010, 5, 7));
            clicks = 0;
            Set_Select_Date(&from, &to, &query, zt);
            QCOMPARE(from.date(), QDate(2010, 5, 6));
            QCOMPARE(to.date(), QDate(2010, 5, 7));
            QCOMPARE(clicks, 0);
        }
    }

    // Only the date part may be replaced: the start keeps 00:00:00 and the end 23:59:59, so the
    // pair still covers whole days. The null button shows that the query button is optional.
    void dateTimePickersKeepTheirTime()
    {
        Clock::setFixed(QDateTime(QDate(2024, 4, 1), QTime(8, 0)));
        QDateTimeEdit a, b;
        a.setDateTime(QDateTime(QDate(2020, 1, 1), QTime(0, 0, 0)));
        b.setDateTime(QDateTime(QDate(2020, 1, 1), QTime(23, 59, 59)));
        Set_Select_Date(&a, &b, nullptr, 4);
        QCOMPARE(a.dateTime(), QDateTime(QDate(2024, 3, 25), QTime(0, 0, 0)));
        QCOMPARE(b.dateTime(), QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59)));
    }

    void menuItemsCarryTheirTags()
    {
        Clock::setFixed(QDateTime(QDate(2024, 3, 31), QTime(8, 0)));
        QWidget page;
        QMenu *menu = CreateDateMenu(&page, &from, &to, &query);
        QStringList texts;
        QList<int> separatorsAfter;
        int tag = 0;
        for (QAction *a : menu->actions()) {
            if (a->isSeparator()) {
                // The tag has already moved on, so tag - 1 is the entry above the separator: after
                // entries 0, 1 and 2 the tag is 3 and 2 is noted.
                separatorsAfter << tag - 1;
                continue;
            }
            texts << a->text();
            // Separators skip this line, so the tags must run from 0 without a gap; they are the
            // zt values of the ranges.
            QCOMPARE(a->data().toInt(), tag++);
        }
        QCOMPARE(texts, (QStringList{QStringLiteral("今天"), QStringLiteral("昨天"), QStringLiteral("前天"), QStringLiteral("本周"),
                                     QStringLiteral("上周"), QStringLiteral("本月"), QStringLiteral("上月"), QStringLiteral("所有")}));
        QCOMPARE(separatorsAfter, (QList<int>{2, 6}));
        clicks = 0;
        // Last month on 31 March 2024 must end on 29 February, which shows that the triggered
        // entry passes its own tag on to the editors and the button.
        for (QAction *a : menu->actions())
            if (a->text() == QStringLiteral("上月"))
                a->trigger();
        QCOMPARE(from.date(), QDate(2024, 2, 1));
        QCOMPARE(to.date(), QDate(2024, 2, 29));
        QCOMPARE(clicks, 1);
    }
};

QTEST_MAIN(TstListsDates)
#include "tst_lists_dates.moc"
