// System parameters against a real Pranaserver: the Xtcs globals, the
// PC-local switches, the base member query with its computed columns and
// the branch scope, the clock worker's trigger and the date formats.

#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/net/TCM.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "core/net/NetTime.h"
#include "core/public/Setup.h"
#include "core/shell/SetSetup.h"
#include "core/public/ShellHooks.h"
#include "core/state/AppState.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/ui/MessageSink.h"
#include "tests/support/ClientSession.h"
#include "tests/support/ClientStateFixture.h"
#include "tests/support/TestServer.h"

#include <QDateEdit>
#include <QTimeEdit>
#include <QtTest>

// Runs the loading of system parameters against a live test server and compares the resulting
// globals, queries and formats with rows and ini files the tests write themselves. initTestCase
// signs in and seeds the members; init puts the parameters back to their defaults before each
// test. The database is not reset in between, so a change to Xtcs or an added member stays visible
// to later tests unless it is undone. Tests of the member list build Member_SQL and set the login
// globals first, then read the card numbers through cards().
class TstShellSetup : public QObject {
    Q_OBJECT
    TestServer server;
    RecordingSink sink;
    QTemporaryDir tmp;
    TCM cm;
    ClientStateFixture state;

    // Runs Set_Setup and returns what `probe` saw at each announcement.
    QStringList announced(const std::function<QString()> &probe)
    {
        QStringList seen;
        // The lambda holds references to the local list and to the probe, so the connection has to
        // be cut before this function returns. A later announcement would otherwise write into a
        // list that is gone.
        const auto c = connect(&appState().params(), &SystemParams::changed, this, [&] { seen << probe(); });
        Set_Setup();
        disconnect(c);
        return seen;
    }

    QStringList cards(const QString &extra = QString())
    {
        DataSet ds;
        // A failed query yields a marker entry instead of an empty list, so a test that expects no
        // members cannot pass on an SQL error.
        if (!Select_SQL(Member_SQL + MemberChainScope() + extra + QStringLiteral(" order by M_Hykh"), ds))
            return {QStringLiteral("<query failed>")};
        QStringList out;
        for (ds.first(); !ds.eof(); ds.next())
            out << ds.asString(QStringLiteral("M_Hykh"));
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        setMessageSink(&sink);
        apppaths::setBaseDir(tmp.path());
        // A desk past its login: a silent reconnect signs it in again.
        state.signInAdmin().useDataModule(&cm);
        QVERIFY(connectClient(server));
        // Members 000001 to 000003 differ in status, calendar flag, visit count and branch to
        // cover the computed columns. 000004 names card type 99 and 000005 names branch 77,
        // neither of which is added here; they serve the test of incomplete members.
        QVERIFY(Exec_SQL(QStringLiteral(
            "insert into Chain (Chain_ID, Chain_Name) values ('02', '东店');"
            "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Dzl) values ('01', '年卡', 0.9);"
            "insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_zt, M_Srzt, M_Csrq, Chain_ID, M_Money) "
            "values ('000001', '王一', '01', -1, 0, 1, '1990-05-06', '01', 12.5);"
            "insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_zt, M_Srzt, M_Csrq, Chain_ID) "
            "values ('000002', '李二', '01', 12, 1, 0, '1988-11-30', '02');"
            "insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_zt, M_Srzt, Chain_ID) "
            "values ('000003', '张三', '01', 3, 2, 0, '01');"
            "insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_zt, Chain_ID) values ('000004', '无类型', '99', 1, 0, '01');"
            "insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_zt, Chain_ID) values ('000005', '无分店', '01', 1, 0, '77')"), Saving::background()));
    }
    void init()
    {
        sink.clear();
        // Puts the defaults back, so a value seen after Set_Setup was loaded by that run and not
        // left over from the test before.
        ResetSetup();
    }
    void cleanupTestCase()
    {
        setMessageSink(nullptr);
    }

    void parametersComeFromXtcs()
    {
        QVERIFY(Exec_SQL(QStringLiteral("update Xtcs set Xtcs_UseID=1, Xtcs_Hytcsk=1, Xtcs_ShowHyxx=1, Xtcs_Hyxfjf=2.56789, "
                                        "Xtcs_Dhjf=100, Xtcs_Dhhj=7, Xtcs_Hydqtx=9, Xtcs_Ygdqtx=4, Xtcs_Hysrtx=5, "
                                        "Xtcs_Lftx=21, Xtcs_Sjtx=0"), Saving::background()));
        // Frames hear of the parameters once, when every value is in place.
        const QStringList seen = announced([] {
            return QStringLiteral("%1 %2 %3").arg(Xtcs_Hytcsk).arg(!Member_SQL.isEmpty()).arg(CM->CDS_Czy.active());
        });
        // One entry means one announcement. Its three ones say that at that moment Xtcs_Hytcsk was
        // already on, Member_SQL was filled and the CDS_Czy data set was open.
        QCOMPARE(seen, QStringList{QStringLiteral("1 1 1")});
        QCOMPARE(sink.count(), 0);
        QVERIFY(Xtcs_UseID);
        QVERIFY(!Xtcs_UseIDcx);
        QVERIFY(Xtcs_Hytcsk);
        QVERIFY(Xtcs_ShowHyxx);
        // The stored 2.56789 arrives rounded to four decimals.
        QCOMPARE(Xtcs_Hyxfjf, 2.5679);
        QCOMPARE(Xtcs_Dhjf, 100);
        QCOMPARE(Xtcs_Dhhj, 7);
        QCOMPARE(Xtcs_Hydqtx, 9);
        QCOMPARE(Xtcs_Ygdqtx, 4);
        // The birthday lead comes from Xtcs_Hysrtx, not the bit column Xtcs_Sjtx.
        QCOMPARE(Xtcs_Sjtx, 5);
        QCOMPARE(Xtcs_Lftx, 21);
        // The closing blank lets a further condition be appended without running into the last
        // word of the query.
        QVERIFY(Member_SQL.endsWith(QLatin1Char(' ')));
        QVERIFY(CM->CDS_Czy.active());
        QVERIFY(CM->CDS_Czy.locate(QStringLiteral("U_Name"), QStringLiteral("admin")));
        QCOMPARE(chartColor(0), QColor(255, 0, 0));
        QCOMPARE(chartColor(8), QColor(0, 255, 255));
        // The colours repeat after nine entries: index 8 is the last of the round and index 9
        // gives the colour of index 0 again.
        QCOMPARE(chartColor(9), QColor(255, 0, 0));
        QCOMPARE(chartColor(4), QColor(128, 0, 128));
    }

    void failedQueryKeepsDefaultsAndGoesOn()
    {
        server.stop();
        Set_Setup();
        // The server comes back before the results are checked, because a failed check leaves the
        // function at once and would leave the following tests without a server.
        QVERIFY(server.restart());
        QVERIFY(sink.count() >= 1);
        QVERIFY(sink.texts().first().startsWith(QStringLiteral("本地提示：")));
        // When the tests run in order, the table still holds 1 for Xtcs_UseID and 5 for
        // Xtcs_Hysrtx from the test before. Finding false and 0 here shows the defaults and not
        // loaded values.
        QVERIFY(!Xtcs_UseID);
        QCOMPARE(Xtcs_Sjtx, 0);
        QVERIFY(!Member_SQL.isEmpty()); // the later steps still ran
    }

    void localSwitchesComeFromTheIniFiles()
    {
        IniFile(apppaths::sysSetupIni()).writeBool(QStringLiteral("F_Xtsz_Qtsz"), QStringLiteral("CheckBox_Zw"), true);
        IniFile(apppaths::sysSetup2Ini()).writeBool(QStringLiteral("IC"), QStringLiteral("ICzt"), true);
        const auto switches = [] { return QStringLiteral("%1 %2").arg(Xtsc_Zw).arg(Xtsc_ICzt); };
        QCOMPARE(announced(switches), QStringList{QStringLiteral("1 1")});
        QCOMPARE(StatusPaneText(2), QStringLiteral("按F12读卡"));
        QFile::remove(apppaths::sysSetupIni());
        QFile::remove(apppaths::sysSetup2Ini());
        // No reset happens between the two runs, so the zeros show that Set_Setup itself turns the
        // switches off again when the ini files are missing.
        QCOMPARE(announced(switches), QStringList{QStringLiteral("0 0")});
    }

    void memberQueryComputesItsColumns()
    {
        Member_SQL = BuildMember_SQL();
        DataSet ds;
        QVERIFY(Select_SQL(Member_SQL + QStringLiteral(" and M_Hykh in ('000001','000002','000003') order by M_Hykh"), ds));
        QCOMPARE(ds.recordCount(), 3);
        const QStringList names = ds.fieldNames();
        QCOMPARE(names.first(), QStringLiteral("M_Hykh"));
        // Pins the column order: 33 stored columns come first, the three computed ones take
        // indexes 33 to 35, and 11 more follow to make 47.
        QCOMPARE(names.mid(33, 3), (QStringList{"ztsm", "Csrq", "Cssm"}));
        QCOMPARE(names.last(), QStringLiteral("NickName"));
        QCOMPARE(names.size(), 47);
        // Expected texts in card order. M_zt 0, 1 and 2 give the three status texts, M_Srzt 1
        // selects the lunar prefix and 0 the solar one, and M_Cs -1 reads as unlimited while 12
        // stays a number. The third member has no birth date, so its prefix stands alone.
        struct Row { const char *ztsm, *csrq, *cssm; } rows[] = {
            {"可用", "农历1990-05-06", "不限"},
            {"到期", "公历1988-11-30", "12"},
            {"禁用", "公历", "3"},
        };
        for (const Row &r : rows) {
            QCOMPARE(ds.asString(QStringLiteral("ztsm")), QString::fromUtf8(r.ztsm));
            QCOMPARE(ds.asString(QStringLiteral("Csrq")), QString::fromUtf8(r.csrq));
            QCOMPARE(ds.asString(QStringLiteral("Cssm")), QString::fromUtf8(r.cssm));
            ds.next();
        }
        // The loop has moved past the last record, so the data set goes back to member 000001 for
        // the remaining columns.
        ds.first();
        QCOMPARE(ds.asString(QStringLiteral("Hylx_Mc")), QStringLiteral("年卡"));
        QCOMPARE(ds.asString(QStringLiteral("Chain_Name")), QStringLiteral("总店"));
        QCOMPARE(ds.asCurrency(QStringLiteral("M_Money")), 12.5);
    }

    void missingCardTypeOrBranchIsNotListed()
    {
        Member_SQL = BuildMember_SQL();
        // User 01 is not limited to a branch, so the absence of 000004 and 000005 comes from the
        // base query, which needs a matching card type and branch.
        U_ID = QStringLiteral("01");
        QCOMPARE(cards(), (QStringList{"000001", "000002", "000003"}));
    }

    void branchScope_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("showOwn");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("admin, scope on") << "01" << true << QStringList{"000001", "000002", "000003"};
        // User 05 works in branch 02, which has 000002 as its one listed member. The same user
        // sees all three once Xtcs_ShowHyxx is off.
        QTest::newRow("other, scope on") << "05" << true << QStringList{"000002"};
        QTest::newRow("other, scope off") << "05" << false << QStringList{"000001", "000002", "000003"};
    }
    void branchScope()
    {
        QFETCH(QString, id);
        QFETCH(bool, showOwn);
        QFETCH(QStringList, expected);
        Member_SQL = BuildMember_SQL();
        U_ID = id;
        Chain_ID = QStringLiteral("02");
        // The switch is set after Member_SQL was built and still takes effect, because cards()
        // asks MemberChainScope for the condition at the time of the query.
        Xtcs_ShowHyxx = showOwn;
        QCOMPARE(cards(), expected);
    }

    // A branch id with an apostrophe scopes the list to that branch's
    // members as the server reads it.
    void branchIdIsQuotedIntoTheCondition()
    {
        U_ID = QStringLiteral("05");
        Chain_ID = QStringLiteral("0'2");
        Xtcs_ShowHyxx = true;
        Member_SQL = BuildMember_SQL();
        // An empty list rather than the failure marker shows that the apostrophe did not break the
        // statement; the branch simply has no members yet.
        QCOMPARE(cards(), QStringList());
        QVERIFY(Exec_SQL(QStringLiteral("insert into Chain (Chain_ID, Chain_Name) values ('0''2', '引号店');"
                                        "insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_zt, Chain_ID) "
                                        "values ('000006', '引号', '01', 1, 0, '0''2')"), Saving::background()));
        // The result is kept and compared after the delete, so a mismatch cannot leave member
        // 000006 behind for other tests' lists.
        const QStringList found = cards();
        QVERIFY(Exec_SQL(QStringLiteral("delete from Member where M_Hykh='000006'; delete from Chain where Chain_ID='0''2'"), Saving::background()));
        QCOMPARE(found, QStringList{QStringLiteral("000006")});
    }

    void networkTimeOnlyWhenTheRulesAskForIt()
    {
        // A time host that answers nothing, so the worker sends no traffic out.
        IniFile deploy(apppaths::file(QCoreApplication::applicationName() + QStringLiteral(".deploy.ini")));
        QVERIFY(deploy.writeString(QStringLiteral("time"), QStringLiteral("host"), QStringLiteral("127.0.0.1")));
        // Starts are compared with this earlier count, not with a fixed number, since other tests
        // in this process also run Set_Setup.
        const int before = ClockWorkerStarts();
        QVERIFY(Exec_SQL(QStringLiteral("update Kq_Setup set NetSj=0"), Saving::background()));
        Set_Setup();
        QCOMPARE(ClockWorkerStarts(), before);
        QVERIFY(Exec_SQL(QStringLiteral("update Kq_Setup set NetSj=1"), Saving::background()));
        QElapsedTimer t;
        t.start();
        Set_Setup();
        QCOMPARE(ClockWorkerStarts(), before + 1);
        QVERIFY(Member_SQL.size() > 0);
        QVERIFY(Exec_SQL(QStringLiteral("update Kq_Setup set NetSj=0"), Saving::background()));
    }

    void dateEditorsUseTheProgramFormats()
    {
        SetDateFormat();
        QDateEdit date;
        QTimeEdit time;
        QDateTimeEdit both;
        QDateEdit own;
        own.setDisplayFormat(QStringLiteral("yyyy年MM月"));
        // The formats are checked once the editors have been shown. The fourth editor got its own
        // format beforehand, and showing it must not replace that.
        for (QWidget *w : std::initializer_list<QWidget *>{&date, &time, &both, &own})
            w->show();
        QCOMPARE(date.displayFormat(), QStringLiteral("yyyy-MM-dd"));
        QCOMPARE(time.displayFormat(), QStringLiteral("HH:mm:ss"));
        QCOMPARE(both.displayFormat(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QCOMPARE(own.displayFormat(), QStringLiteral("yyyy年MM月")); // a screen's own choice stays
        date.setDate(QDate(2026, 2, 3));
        QCOMPARE(date.text(), QStringLiteral("2026-02-03"));
        QCOMPARE(FormatDate(QDate(2026, 2, 3)), QStringLiteral("2026-02-03"));
    }
};

// The date editors are widgets and need the application object that QTEST_MAIN creates; the
// guiless variant used for plain logic would not do.
QTEST_MAIN(TstShellSetup)
#include "tst_shell_setup.moc"
