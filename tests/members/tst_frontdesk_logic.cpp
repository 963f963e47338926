// The front desk's panel values, last visit, swipe timing and fingerprint
// file walk, without a server (the look-up query is tried on a server with
// the member records' rules).

#include "core/public/Setup.h"
#include "members/logic/FrontDeskLogic.h"
#include "platform/base/Clock.h"
#include "platform/base/devices/fingerprint/SimulatedFingerprintEngine.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace frontdesk;

// Qt Test runs the private slots in the order they are declared and calls a slot named with the
// suffix _data first, then the matching test once per row it adds. The tests call the desk's logic
// directly on literal values, on in-memory data sets built on the spot, and on a simulated
// fingerprint engine with a temporary folder. Dates are passed in as arguments or pinned through
// Clock, so the results do not depend on the day of the run. The slots share no members, but the
// pinned clock outlives a statement and has to be released.
class TstFrontdeskLogic : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // An empty expiry date gives an empty text, not zero days. The count stops at zero, so the
    // last valid day and a date long past read the same. From 10 March to 10 April is 21 days left
    // in March plus 10, hence 31.
    void remainingDays_data()
    {
        QTest::addColumn<QString>("dqrq");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << "" << "";
        QTest::newRow("today") << "2026-03-10" << "0天";
        QTest::newRow("past") << "2025-12-31" << "0天";
        QTest::newRow("tomorrow") << "2026-03-11" << "1天";
        QTest::newRow("future") << "2026-04-10" << "31天";
    }
    void remainingDays()
    {
        // QFETCH looks a column up by the variable's name and type, so both must match the
        // addColumn call in the _data slot.
        QFETCH(QString, dqrq);
        QFETCH(QString, text);
        QCOMPARE(RemainingDaysText(dqrq, QDate(2026, 3, 10)), text);
    }

    // The flag sd decides first: without it the text is 无 whatever the kind. Kind 1 joins the two
    // times; kind 2 reads rq3 as seven flags starting at Monday, so 1010001 sets places 1, 3 and 7
    // and gives 一三日.
    void validPeriod_data()
    {
        QTest::addColumn<bool>("sd");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("rq3");
        QTest::addColumn<QString>("text");
        QTest::newRow("no slots") << false << 1 << "" << "无";
        QTest::newRow("daily window") << true << 1 << "" << "08:00至12:00";
        QTest::newRow("weekdays") << true << 2 << "1010001" << "一三日";
        // Seven zeros and an empty string differ: the first yields an empty text, the second 无.
        QTest::newRow("weekdays none ticked") << true << 2 << "0000000" << "";
        QTest::newRow("weekdays empty") << true << 2 << "" << "无";
        // All seven flags are set here to show that a kind other than 1 or 2 ignores them.
        QTest::newRow("unknown kind") << true << 3 << "1111111" << "无";
    }
    void validPeriod()
    {
        QFETCH(bool, sd);
        QFETCH(int, kind);
        QFETCH(QString, rq3);
        QFETCH(QString, text);
        QCOMPARE(YxsdText(sd, kind, QStringLiteral("08:00"), QStringLiteral("12:00"), rq3), text);
    }

    void panelFromRow()
    {
        DataSet ds;
        ds.createDataSet({{"M_Hykh", FieldType::String, 20}, {"M_Hymc", FieldType::String, 20},
                          {"Hylx_Mc", FieldType::String, 20}, {"ztsm", FieldType::String, 4},
                          {"M_Skcs", FieldType::Integer, 0}, {"M_Money", FieldType::Currency, 0},
                          {"M_Jf", FieldType::Integer, 0}, {"M_Cs", FieldType::Integer, 0},
                          {"M_Kkrq", FieldType::String, 10}, {"M_Dqrq", FieldType::String, 10},
                          {"Hylx_Sd", FieldType::Boolean, 0}, {"Hylx_Sdzt", FieldType::Integer, 0},
                          {"Hylx_Sd_Rq1", FieldType::String, 20}, {"Hylx_Sd_Rq2", FieldType::String, 20},
                          {"Hylx_Sd_Rq3", FieldType::String, 20}, {"M_Jsjl", FieldType::String, 20},
                          {"M_Hjgw", FieldType::String, 20}, {"M_Lxdh", FieldType::String, 20},
                          {"M_Jsxq", FieldType::String, 20}, {"M_Bz", FieldType::String, 50},
                          {"M_Ts", FieldType::Integer, 0}, {"M_Hylx", FieldType::String, 20},
                          {"M_Mm", FieldType::String, 50}, {"Hylx_Dzl", FieldType::Float, 0},
                          {"M_Xfje", FieldType::Float, 0}});
        // Values are matched to the fields by position, so a field added or moved above needs the
        // same change here. The row picks the special cases: -1 visits, an empty expiry date and
        // weekday flags under kind 2.
        ds.appendRecord({"A01", "张三", "年卡", "可用", 12, 88.5, 30, -1, "2026-01-01", "", true, 2, "", "", "1100000",
                         "王教练", "李顾问", "13900000000", "减脂", "备注", 365, "07", "secret", 0.85, 1200.0});
        ds.first();
        const PanelValues v = PanelFromRow(ds, QDate(2026, 3, 10));
        // The count -1 stands for unlimited visits: the text says so while csValue keeps the raw
        // number.
        QCOMPARE(v.cs, QStringLiteral("不限次数"));
        QCOMPARE(v.csValue, -1);
        QCOMPARE(v.money, QStringLiteral("88.50元"));
        // With no expiry date the remaining days stay empty, as in the remainingDays table.
        QCOMPARE(v.syts, QString());
        QCOMPARE(v.sd, QStringLiteral("一二"));
        QCOMPARE(v.mm, QStringLiteral("secret"));
        QCOMPARE(v.dzl, 0.85);
        QCOMPARE(v.lxid, QStringLiteral("07"));
        // The same row is changed to an ordinary count, showing that the unlimited wording depends
        // on -1 alone.
        ds.edit();
        ds.setValue("M_Cs", 5);
        ds.post();
        QCOMPARE(PanelFromRow(ds, QDate(2026, 3, 10)).cs, QStringLiteral("5"));
    }

    // State 0 is an entry and 1 an exit. A newest row that is an entry is itself the answer; after
    // a newest exit the row before it is taken, so 1, 0, 1 gives d1. A lone exit has no earlier
    // row and is returned itself.
    void lastVisit_data()
    {
        QTest::addColumn<QVariantList>("states"); // newest first
        QTest::addColumn<QString>("last");
        QTest::newRow("none") << QVariantList{} << "";
        QTest::newRow("entry first") << QVariantList{0, 1} << "d0";
        QTest::newRow("exit first") << QVariantList{1, 0, 1} << "d1";
        QTest::newRow("single exit") << QVariantList{1} << "d0";
    }
    void lastVisit()
    {
        QFETCH(QVariantList, states);
        QFETCH(QString, last);
        DataSet ds;
        ds.createDataSet({{"Sk_Rq", FieldType::String, 19}, {"Sk_Zt", FieldType::Integer, 0}});
        // The row number goes into the date text, so the result names the row that was chosen.
        for (int i = 0; i < states.size(); ++i)
            ds.appendRecord({QStringLiteral("d%1").arg(i), states[i]});
        QCOMPARE(LastVisit(ds), last);
    }

    // The rows pile up through the test, and each check sees all those added before it. A row
    // counts only when it is on account, belongs to the branch asked for and has an empty
    // Hyjfjl_Jzid.
    void settleButtonRule()
    {
        DataSet ds;
        ds.createDataSet({{"Hyjfjl_Fkfs", FieldType::String, 20}, {"Chain_ID", FieldType::String, 20},
                          {"Hyjfjl_Jzid", FieldType::String, 50}});
        QVERIFY(!HasOpenOnAccount(ds, QStringLiteral("01")));
        ds.appendRecord({QStringLiteral("现金"), QStringLiteral("01"), QString()});
        ds.appendRecord({QStringLiteral("挂账"), QStringLiteral("02"), QString()});
        // Cash, or on account at another branch: hidden.
        QVERIFY(!HasOpenOnAccount(ds, QStringLiteral("01")));
        QVERIFY(HasOpenOnAccount(ds, QStringLiteral("02")));
        // A settled bill no longer counts.
        ds.appendRecord({QStringLiteral("挂账"), QStringLiteral("01"), QStringLiteral("000123")});
        QVERIFY(!HasOpenOnAccount(ds, QStringLiteral("01")));
        ds.appendRecord({QStringLiteral("挂账"), QStringLiteral("01"), QString()});
        QVERIFY(HasOpenOnAccount(ds, QStringLiteral("01")));
    }

    void swipeTimer()
    {
        // Time moves only through setFixed, and the timer acts only when poll is called, so the
        // limits can be tested to the millisecond without waiting.
        QDateTime t(QDate(2026, 3, 10), QTime(9, 0));
        Clock::setFixed(t);
        SwipeTimer timer;
        QSignalSpy clears(&timer, &SwipeTimer::clearBox);

        // Typing by hand: cleared 500 ms after the first key, and every
        // 500 ms after that, later keys do not restart the count.
        QVERIFY(!timer.keyPressed('1', true));
        Clock::setFixed(t.addMSecs(300));
        QVERIFY(!timer.keyPressed('2', true));
        timer.poll();
        QCOMPARE(clears.count(), 0);
        // The first key came at 0 ms and the second at 300 ms. A count restarted by the second key
        // would not be due until 800 ms, so a clear at 500 proves it was not.
        Clock::setFixed(t.addMSecs(500));
        timer.poll();
        QCOMPARE(clears.count(), 1);
        // This is 999 ms after the first clear, which holds one full period of 500 ms, so a single
        // further clear is expected.
        Clock::setFixed(t.addMSecs(1499));
        timer.poll();
        QCOMPARE(clears.count(), 2);
        QVERIFY(timer.enabled());

        // Enter stops it; a swipe with its Enter inside 500 ms is never cleared.
        QVERIFY(timer.keyPressed(QChar(13), true));
        QVERIFY(!timer.enabled());
        Clock::setFixed(t.addSecs(10));
        timer.poll();
        QCOMPARE(clears.count(), 2);
        QVERIFY(!timer.keyPressed('A', true));
        Clock::setFixed(t.addSecs(10).addMSecs(120));
        QVERIFY(timer.keyPressed(QChar(13), true));
        Clock::setFixed(t.addSecs(20));
        timer.poll();
        QCOMPARE(clears.count(), 2);

        // Not swipe-only: no timing at all.
        QVERIFY(!timer.keyPressed('1', false));
        Clock::setFixed(t.addSecs(30));
        timer.poll();
        QCOMPARE(clears.count(), 2);
        // The fixed time belongs to Clock, not to this timer, and would otherwise stay in force
        // for the slots that run later.
        Clock::clearFixed();
    }

    void fingerprintFiles()
    {
        QTemporaryDir dir;
        SimulatedFingerprintEngine engine;
        QVERIFY(engine.InitEngine() == 0);
        const QByteArray right = SimulatedFingerprintEngine::templateFor(QStringLiteral("right"));
        const QByteArray left = SimulatedFingerprintEngine::templateFor(QStringLiteral("left"));
        // The card number is the part of the file name before the underscore. One card may have
        // several files, so either finger must lead to A01.
        QVERIFY(engine.SaveTemplate(dir.filePath("A01_1.tpl"), left));
        QVERIFY(engine.SaveTemplate(dir.filePath("A01_2.tpl"), right));
        QVERIFY(engine.SaveTemplate(dir.filePath("B7_1.tpl"), SimulatedFingerprintEngine::templateFor("other")));
        QVERIFY(QDir(dir.path()).mkdir("C9_1.tpl")); // a folder is skipped
        QCOMPARE(FindFingerprintCard(engine, dir.path(), right), QStringLiteral("A01"));
        QCOMPARE(FindFingerprintCard(engine, dir.path(), left), QStringLiteral("A01"));
        QCOMPARE(FindFingerprintCard(engine, dir.path(), SimulatedFingerprintEngine::templateFor("nobody")), QString());
    }

    // An empty mm passes without calling the prompt, which is why the refusing callback still
    // gives true. With a password set, the callback's answer is the result, and the final count of
    // 2 shows one prompt per call.
    void passwordGate()
    {
        CheckinMember m;
        int prompts = 0;
        auto ok = [&] { ++prompts; return true; };
        auto no = [&] { ++prompts; return false; };
        QVERIFY(Select_Hyxx_Mm(m, no)); // no password: no prompt
        QCOMPARE(prompts, 0);
        m.mm = QStringLiteral("x");
        QVERIFY(Select_Hyxx_Mm(m, ok));
        QVERIFY(!Select_Hyxx_Mm(m, no));
        QCOMPARE(prompts, 2);
    }
};

// The guiless main creates a QCoreApplication, so no display is needed. The moc include after it
// is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TstFrontdeskLogic)
#include "tst_frontdesk_logic.moc"
