// The statistics pages against a real server, on a fixture booked through
// the desk's own methods (stored value, sales with serving staff, a bill on
// account, renewals with commissions, lesson packages and a use, check-ins
// with coaches and an exit) and then moved in time where a case needs it:
// every report statement on the server with the columns its grid names;
// the staff condition's chosen name, list and "无"; the frame's buttons and their permission items; the business report's
// figures, per-method line and section panel; the shift statistics on the
// injectable clock; the consumption report's on-account split; the
// consultants' ranking and the "无" list condition; the commission click;
// the visit report's stay, long absence and month bars; which grids keep
// their layouts.

#include "backoffice/backoffice.h"
#include "backoffice/reports/p_Tjbb.h"
#include "backoffice/reports/p_Tjbb_Hylftj.h"
#include "backoffice/reports/p_Tjbb_Ygyj.h"
#include "backoffice/reports/p_Tjbb_Yybb.h"
#include "contract/packets/CheckinPacket.h"
#include "contract/packets/CommissionPacket.h"
#include "contract/packets/GoodsPacket.h"
#include "contract/packets/LessonPacket.h"
#include "contract/packets/MoneyPackets.h"
#include "contract/packets/RenewalPacket.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/net/TCM.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "core/deskshell/MainWindow.h"
#include "core/public/Permissions.h"
#include "core/shell/ShellRegistry.h"
#include "platform/base/Clock.h"
#include "platform/base/devices/fingerprint/SimulatedFingerprintEngine.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/grid/DataGrid.h"
#include "tests/support/ClientQueries.h"
#include "tests/support/ClientSession.h"
#include "tests/support/ClientStateFixture.h"
#include "tests/support/DialogDriving.h"
#include "tests/support/PacketBuilders.h"
#include "tests/support/PrintedCells.h"
#include "tests/support/TestServer.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

const char kFixture[] =
    "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_zt) values ('02', '月卡', 0, 30, 300, 1);"
    "insert into Chain (Chain_ID, Chain_Name) values ('02', '二店');"
    "insert into Personnel (Personnel_Mc, Personnel_Zw, Personnel_Zt, Chain_Name) values "
    "('顾问甲', '会籍顾问', 0, '总店'), ('顾问乙', '会籍顾问', 0, '总店'), ('王教练', '教练', 0, '总店');"
    "insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_Ts, M_Kkrq, M_Dqrq, M_zt, M_Money, M_Hjgw, M_Lxdh, M_Xb, M_Xxly, Chain_ID) values "
    "('V01', '张一', '02', -1, 30, '2026-01-01', '2027-12-31', 0, 0, '顾问甲', '1391', '女', '朋友介绍', '01'),"
    "('V02', '李二', '02', -1, 30, '2026-01-01', '2027-12-31', 0, 0, '顾问乙', '1392', '男', '网络', '02'),"
    "('V03', '王三', '02', -1, 30, '2026-01-01', '2027-12-31', 0, 0, '顾问甲', '1393', '女', '朋友介绍', '01'),"
    "('V04', '赵四', '02', -1, 30, '2026-01-01', '2027-12-31', 0, 0, '顾问甲', '1394', '男', '', '01'),"
    "('V05', 'O''Neil', '02', -1, 30, '2026-01-01', '2027-12-31', 0, 0, '', '1395', '女', '', '01');"
    "insert into Goods (Goods_ID, Goods_Mc, Goods_dw, Goods_Xsje, Goods_Kcsp, Goods_zt) values "
    "('G1', '毛巾', '条', 10, 1, 1), ('G2', '饮料', '瓶', 20, 1, 1);"
    // Points exchanges today, one at each branch, as the redemption books them.
    "insert into Exchange (Exchange_Hykh, Exchange_Spid, Exchange_Spmc, Exchange_Rq, Exchange_Sl, Exchange_Jf, Exchange_Bz, U_Name, Chain_ID) values "
    "('V01', 'G1', '毛巾', '2026-12-14 11:00:00', 2, 30, '', 'amy', '01'),"
    "('V02', 'G2', '饮料', '2026-12-14 11:30:00', 1, 50, '', 'bob', '02');"
    "update Xtcs set Xtcs_Sksj = 0";

const QString kAmy = QStringLiteral("amy"), kBob = QStringLiteral("bob");

QString labelText(QWidget *w, const QString &field)
{
    auto *l = w->findChild<QLabel *>(QStringLiteral("Label_") + field);
    return l ? l->text() : QStringLiteral("<no label>");
}

// Rows of a dataset: the named fields joined by ",", rows by "|".
QString rowsOf(DataSet &ds, const QStringList &fields)
{
    QStringList rows;
    if (!ds.active())
        return QStringLiteral("<inactive>");
    for (ds.first(); !ds.eof(); ds.next()) {
        QStringList cells;
        for (const QString &f : fields)
            cells << ds.asString(f);
        rows << cells.join(QLatin1Char(','));
    }
    return rows.join(QLatin1Char('|'));
}

QString barsText(const QVector<BarChart::Bar> &bars)
{
    QStringList out;
    for (const BarChart::Bar &b : bars)
        out << b.label + QLatin1Char(':') + QString::number(b.value);
    return out.join(QLatin1Char(' '));
}

bool call(const std::function<int(TServerMethods1Client &, QString &)> &f)
{
    const Saving saving = Saving::background();
    return CallServer(f);
}

Packet saleHeader(const QString &card, double paid, const QString &method, const QString &op, const QString &chain)
{
    const double storedValue = method == QStringLiteral("储值卡") ? paid : 0.0;
    return packetOf(packets::saleHeaderFields(),
                    {{card, paid, 0.0, QString(), op, chain, QString(), method, storedValue, 0, packets::SaleNormal, QString(), QString()}});
}

Packet cart(const QString &goods, double price, double quantity, const QString &staff)
{
    return packetOf(packets::saleLineFields(), {{goods, QString(), QString(), price, quantity, 1.0,
                                                 packets::saleLineTotal(quantity, price, 1).toDouble(), staff, QString(),
                                                 price, 1}});
}

Packet renewal(const QString &card, double paid)
{
    return packetOf(packets::renewalFields(), {{QStringLiteral("02"), -1, 60, QStringLiteral("2026-01-01"),
                                                QStringLiteral("2027-12-31"), 0, card, QStringLiteral("月卡"), 300.0, paid, 0.0,
                                                kAmy, QStringLiteral("01"), QStringLiteral("现金"), QString(), QString(),
                                                QStringLiteral("02"), -1, 30, QStringLiteral("2026-01-01"),
                                                QStringLiteral("2027-12-31")}});
}

// One check-in at the server's time with the fitness coach, then moved to
// `when`; with `exitAt` also an exit (which keeps its own row at the
// server's time).
bool visit(const QString &card, const QString &when, const QString &coach = QString(), const QString &exitAt = QString())
{
    const bool withExit = !exitAt.isEmpty();
    // Exit recording as the settings store it, which the server goes by.
    auto swipe = [&](bool exitRecording) {
        return Exec_SQL(QStringLiteral("update Xtcs set Xtcs_Hytcsk = %1").arg(exitRecording ? 1 : 0), Saving::background())
            && call([&](TServerMethods1Client &c, QString &m) {
                   return c.Update_HySk(m, packetOf(packets::checkinFields(), {{card, coach, kAmy, QStringLiteral("总店"),
                                                                                 QStringLiteral("01"), exitRecording, QString()}}));
               })
            && Exec_SQL(QStringLiteral("update Xtcs set Xtcs_Hytcsk = 0"), Saving::background());
    };
    if (!swipe(withExit))
        return false;
    const QString id = queryValue(QStringLiteral("select max(ID) from Member_Sk where M_Hykh = '%1' and Sk_Zt = 0").arg(card)).toString();
    if (withExit && !swipe(true))
        return false;
    QString sql = QStringLiteral("update Member_Sk set Sk_Rq = '%1'").arg(when);
    if (withExit)
        sql += QStringLiteral(", Tc_Rq = '%1'").arg(exitAt);
    return Exec_SQL(sql + QStringLiteral(" where ID = ") + id, Saving::background());
}

} // namespace

class TstReports : public QObject {
    Q_OBJECT
    TestServer server{TestServer::Options{QStringLiteral("2026-12-14 10:00:00")}};
    RecordingSink sink;
    QTemporaryDir tmp;
    TCM *cm = nullptr;
    ClientStateFixture state;

private Q_SLOTS:
    void initTestCase()
    {
        registerBackofficeScreens();
        QVERIFY(tmp.isValid());
        apppaths::setBaseDir(tmp.path());
        setMessageSink(&sink);
        Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(14, 5, 40)));
        QVERIFY(connectClient(server));
        cm = new TCM;
        state.signInAdmin().useDataModule(cm).buildMemberSql();
        QVERIFY(Exec_SQL(QString::fromUtf8(kFixture), Saving::background()));
        // Each booking from a desk where its operator is signed in.
        QVERIFY(Exec_SQL(QStringLiteral("insert into Users (ID, U_Name, Chain_ID, Qx_Name) values "
                                        "('02', 'amy', '01', '系统管理员'), ('03', 'bob', '02', '系统管理员')"), Saving::background()));
        QVERIFY(signInOnServer(kAmy));

        // Renewals on 10 December: 顾问甲 300 (V01) and 200 of 300 (V03),
        // 顾问乙 300 (V02), no consultant 100 (V05); commissions today
        // (the server's time): 顾问甲 30 and 20, 顾问乙 30.
        for (const auto &[card, paid, consultant, commission] :
             {std::tuple{"V01", 300.0, "顾问甲", 30.0}, {"V03", 200.0, "顾问甲", 20.0}, {"V02", 300.0, "顾问乙", 30.0}, {"V05", 100.0, "", 0.0}})
            QVERIFY(call([&](TServerMethods1Client &c, QString &m) {
                const QString staff = QString::fromUtf8(consultant);
                return c.Update_Hyxf_Hj(m, renewal(QString::fromLatin1(card), paid),
                                        commissionPacket(staff.isEmpty() ? QList<QPair<QString, double>>{}
                                                                         : QList<QPair<QString, double>>{{staff, commission}}));
            }));
        // Lessons bought on 10 December from 王教练: V01 10 × 100 paid 900 at
        // 01, V02 a gift of 2 × 80 at 02 by bob; V01 takes 2 on 11 December.
        for (const auto &[card, item, price, count, paid, zt, op, chain] :
             {std::tuple{"V01", "瑜伽私教", 100.0, 10, 900.0, packets::lessonBought(), kAmy, "01"},
              {"V02", "普拉提私教", 80.0, 2, 0.0, packets::lessonGift(), kBob, "02"}})
            QVERIFY(signInOnServer(op) && call([&](TServerMethods1Client &c, QString &m) {
                return c.Update_Sjgl(m, packetByName(packets::lessonPurchaseFields(),
                                                     {{"Gmrq", "2026-12-10"}, {"Dqrq", "2027-06-30"}, {"Hykh", card},
                                                      {"Ygmc", "王教练"}, {"Xmmc", item}, {"Dj", price}, {"Sl", count},
                                                      {"Ssje", paid}, {"Fkfs", paid > 0 ? "现金" : ""}, {"U_Name", op},
                                                      {"Chain_ID", chain}, {"Sjgl_Zt", zt}}));
            }));
        const QVariant package = queryValue(QStringLiteral("select ID from Sjgl where Sjgl_Hykh = 'V01'"));
        QVERIFY(signInOnServer(kAmy));
        QVERIFY(call([&](TServerMethods1Client &c, QString &m) {
            return c.Update_Sjxf(m, packetByName(packets::lessonUseFields(), {{"rq", "2026-12-11 10:00:00"}, {"sl", 2}, {"hykh", "V01"},
                                                                               {"U_Name", kAmy}, {"Chain_ID", "01"}, {"id", package}}));
        }));
        QVERIFY(Exec_SQL(QStringLiteral("update Hylxjfjl set Hylxjfjl_rq = '2026-12-10 10:00:00';"
                                        "update Hyjfjl set Hyjfjl_Rq = '2026-12-10 10:00:00' where Hyjfjl_zt in (1, 7);"
                                        "update Sjgl set Sjgl_jrrq = '2026-12-10 10:00:00'"), Saving::background()));
        // Today: amy tops V01 up by 100 and sells it 30 in cash (a service
        // of 王教练) and 40 from the stored value at 01, and V02 50 in cash
        // (a service of 顾问甲) at 02; bob leaves V02 20 on account at 01.
        QVERIFY(call([](TServerMethods1Client &c, QString &m) {
            return c.Update_Hyxf_Hycz(m, packetOf(packets::storedValueFields(), {{"V01", 100.0, 100.0, kAmy, "01", "现金", "", ""}}));
        }));
        QString bill;
        for (const auto &[card, paid, method, op, chain, goods, price, qty, staff] :
             {std::tuple{"V01", 30.0, "现金", kAmy, "01", "G1", 10.0, 3.0, "王教练"}, {"V01", 40.0, "储值卡", kAmy, "01", "G1", 10.0, 4.0, ""},
              {"V02", 50.0, "现金", kAmy, "02", "G1", 10.0, 5.0, "顾问甲"}, {"V02", 0.0, "挂账", kBob, "01", "G2", 20.0, 1.0, ""}})
            QVERIFY(signInOnServer(op) && call([&](TServerMethods1Client &c, QString &m) {
                return c.Update_Hyxf(m, bill, saleHeader(QString::fromLatin1(card), paid, QString::fromUtf8(method), op,
                                                         QString::fromLatin1(chain)),
                                     cart(QString::fromLatin1(goods), price, qty, QString::fromUtf8(staff)));
            }));
        // Visits: V01 09:00-10:30 today and on three earlier days; V02 in
        // the studio; both today with 王教练; V03 last seen on 13 November,
        // V04 on 14 November.
        QVERIFY(signInOnServer());
        QVERIFY(visit("V01", "2026-12-14 09:00:00", QStringLiteral("王教练"), "2026-12-14 10:30:00"));
        QVERIFY(visit("V01", "2026-01-05 10:00:00"));
        QVERIFY(visit("V01", "2025-01-20 10:00:00"));
        QVERIFY(visit("V01", "2026-03-01 10:00:00"));
        QVERIFY(visit("V02", "2026-12-14 10:00:00", QStringLiteral("王教练")));
        QVERIFY(visit("V03", "2026-11-13 10:00:00"));
        QVERIFY(visit("V04", "2026-11-14 10:00:00"));
        QCOMPARE(queryValue(QStringLiteral("select count(*) from Member_Sk where Sk_Zt <> 0")).toInt(), 1); // V01's exit
    }
    void init() { sink.clear(); }
    void cleanup() { lists::setDialogRunner({}); }
    void cleanupTestCase()
    {
        lists::setDialogRunner({});
        setMessageSink(nullptr);
        apppaths::setBaseDir(QString());
        Clock::reset();
        state.useDataModule(nullptr);
        delete cm;
    }

    // Each button checks its own permission item (not its position) and
    // docks its page in the main window.
    void frameOpensPagesByPermission_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("caption");
        QTest::newRow("1 consumption") << 1 << 1 << "F_Tjbb_Hyxftj" << "会员消费统计";
        QTest::newRow("2 payments, item 3") << 2 << 3 << "F_Tjbb_Hyjftj" << "会员交费统计";
        QTest::newRow("3 staff, item 5") << 3 << 5 << "F_Tjbb_Ygyj" << "员工业绩统计";
        QTest::newRow("4 lessons, item 4") << 4 << 4 << "F_Tjbb_Sjtj" << "私教购买及消费统计";
        QTest::newRow("5 exchanges, item 2") << 5 << 2 << "F_Tjbb_Dhsptj" << "兑换商品统计";
        QTest::newRow("6 visits") << 6 << 6 << "F_Tjbb_Hylftj" << "会员来访统计";
    }
    void frameOpensPagesByPermission()
    {
        QFETCH(int, button);
        QFETCH(int, item);
        QFETCH(QString, form);
        QFETCH(QString, caption);
        QVERIFY(shell::screenFactory(QStringLiteral("F_Tjbb_Yybb")) && shell::screenFactory(QStringLiteral("F_Jbtj")));
        ClientStateFixture keep;
        TForm1 window(std::make_unique<SimulatedFingerprintEngine>());
        // The window goes at the end with its page still docked.
        QTabWidget *tabs = window.AdvPageControl1;
        TF_Tjbb frame;
        auto *b = frame.findChild<QToolButton *>(QStringLiteral("AdvShapeButton%1").arg(button));
        QVERIFY(b && b->isEnabled());
        const int pages = tabs->count();
        // Every item but its own: refused, nothing opens.
        QString allowed(10, QLatin1Char('1'));
        allowed[item - 1] = QLatin1Char('0');
        Qx[qx::Tjbb] = allowed;
        b->click();
        QCOMPARE(sink.last().text, QStringLiteral("您没有权限操作该功能！"));
        QCOMPARE(tabs->count(), pages);
        // Its own item only: its page, docked under its caption.
        sink.clear();
        allowed.fill(QLatin1Char('0'));
        allowed[item - 1] = QLatin1Char('1');
        Qx[qx::Tjbb] = allowed;
        b->click();
        QCOMPARE(sink.count(), 0);
        QCOMPARE(tabs->count(), pages + 1);
        QCOMPARE(tabs->currentWidget()->objectName(), form);
        QCOMPARE(tabs->tabText(tabs->currentIndex()), caption);
    }

    // Every report statement runs on the server and gives the columns its
    // grid names (or its chart reads), with values worked out by hand.
    void statementsOnTheServer_data()
    {
        using namespace reports;
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("grid"); // empty: a chart's rows
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("rows");
        const Period today{QStringLiteral("2026-12-14"), QStringLiteral("2026-12-14")};
        const Period dec10{QStringLiteral("2026-12-10"), QStringLiteral("2026-12-10")};
        const Period december{QStringLiteral("2026-12-01"), QStringLiteral("2026-12-14")};
        const Period all{QStringLiteral("2025-01-01"), QStringLiteral("2026-12-31")};
        const QString coaches = QStringLiteral("'王教练'"), staff = QStringLiteral("'顾问甲','顾问乙','王教练'");
        const QString ygyj = QStringLiteral("F_Tjbb_Ygyj"), hylftj = QStringLiteral("F_Tjbb_Hylftj"), yybb = QStringLiteral("F_Tjbb_Yybb");
        QTest::newRow("exchanges: the login branch only")
            << exchangeSql(today, QString(), QStringLiteral("01")) << "F_Tjbb_Dhsptj" << "DBGridEh7"
            << QStringList{"Exchange_Hykh", "M_Hymc", "Exchange_Sl", "Exchange_Jf"} << "V01,张一,2,30";
        QTest::newRow("lesson purchases: item 瑜伽")
            << lessonPurchaseSql({december, QString(), QString(), QStringLiteral("瑜伽"), QString()}) << "F_Tjbb_Sjtj" << "DBGridEh2"
            << QStringList{"Sjgl_Hykh", "Sjgl_Xmmc", "zje", "Sjgl_Ssje", "Sjgl_Sysl"} << "V01,瑜伽私教,1000,900,8";
        QTest::newRow("lesson uses: one coach")
            << lessonUseSql({december, QString(), QStringLiteral("王教练"), QString(), QString()}) << "F_Tjbb_Sjtj" << "DBGridEh4"
            << QStringList{"Sjxf_Hykh", "Sjxf_Xmmc", "Sjxf_Sl", "Sjxf_Jsjl"} << "V01,瑜伽私教,2,王教练";
        QTest::newRow("coach sales: detail, newest first")
            << coachSalesDetailSql({december, QString(), coaches, QString()}) << ygyj << "DBGridEh3"
            << QStringList{"Sjgl_Hykh", "Sjgl_Zt"} << "V02,赠送|V01,购买";
        QTest::newRow("coach sales: ranking")
            << coachSalesRankingSql({december, QString(), coaches, QString()}) << ygyj << "DBGridEh4"
            << QStringList{"Sjgl_Ygmc", "zsl", "zje", "ssje"} << "王教练,12,1160,900";
        QTest::newRow("lessons given: detail")
            << lessonsGivenDetailSql({december, QStringLiteral("王教练"), coaches, QStringLiteral("瑜伽")}) << ygyj << "DBGridEh5"
            << QStringList{"Sjxf_Jsjl", "Sjxf_Hykh", "Sjxf_Sl"} << "王教练,V01,2";
        QTest::newRow("lessons given: ranking per item and coach")
            << lessonsGivenRankingSql({december, QString(), coaches, QString()}) << ygyj << "DBGridEh6"
            << QStringList{"Sjxf_Jsjl", "Sjxf_Xmmc", "zsl"} << "王教练,瑜伽私教,2";
        QTest::newRow("fitness coach: detail, visits only")
            << fitnessDetailSql({today, QString(), coaches, QString()}) << ygyj << "DBGridEh7"
            << QStringList{"M_Hykh", "Sk_Jsjl"} << "V02,王教练|V01,王教练";
        QTest::newRow("fitness coach: ranking")
            << fitnessRankingSql({today, QString(), coaches, QString()}) << ygyj << "DBGridEh8"
            << QStringList{"Sk_Jsjl", "zsl"} << "王教练,2";
        QTest::newRow("services: detail of the chosen one")
            << serviceDetailSql({today, QStringLiteral("王教练"), staff, QString()}) << ygyj << "DBGridEh9"
            << QStringList{"Goods_Mc", "Consumption_yg", "M_Hymc", "zje"} << "毛巾,王教练,张一,30";
        QTest::newRow("services: ranking over the list")
            << serviceRankingSql({today, QString(), staff, QString()}) << ygyj << "DBGridEh10"
            << QStringList{"Consumption_yg", "sl", "zje"} << "顾问甲,5,50|王教练,3,30";
        QTest::newRow("commissions: summary")
            << commissionSummarySql(today, QString()) << ygyj << "DBGridEh11"
            << QStringList{"Personnel_ID", "Personnel_Mc", "tcje"} << "顾问乙,顾问乙,30|顾问甲,顾问甲,50";
        QTest::newRow("commissions: one consultant's rows")
            << commissionDetailSql(today, QStringLiteral("顾问乙")) << ygyj << "DBGridEh12"
            << QStringList{"Tc_Je", "Hylx_Mc", "U_Name"} << "30,月卡,amy";
        QTest::newRow("traffic by day")
            << trafficSql({QStringLiteral("2026-11-01"), QStringLiteral("2026-12-31")}, Traffic::Day) << hylftj << ""
            << QStringList{"fz", "cs"} << "2026-11-13,1|2026-11-14,1|2026-12-14,2";
        QTest::newRow("traffic by card type") << trafficSql(all, Traffic::CardType) << hylftj << "" << QStringList{"fz", "cs"}
                                              << "月卡,7";
        QTest::newRow("traffic by sex") << trafficSql(all, Traffic::Sex) << hylftj << "" << QStringList{"fz", "cs"}
                                        << "女,5|男,2";
        QTest::newRow("business payments: one operator of one branch")
            << businessPaymentsSql({dec10, kBob, QStringLiteral("02")}) << yybb << "DBGridEh1"
            << QStringList{"Hyjfjl_M_Hykh", "jfsm", "Hyjfjl_Jfje", "Hyjfjl_Yhje", "Chain_Name"} << "V02,购买私教,0,160,二店";
        QTest::newRow("business lessons: one branch")
            << businessLessonsSql({dec10, QString(), QStringLiteral("01")}) << yybb << "DBGridEh3"
            << QStringList{"Sjgl_Hykh", "Sjgl_Xmmc", "zje", "Sjgl_Ssje"} << "V01,瑜伽私教,1000,900";
        QTest::newRow("business info sources") << businessSourcesSql(QString()) << yybb << "DBGridEh4"
                                               << QStringList{"M_Xxly", "sl"} << "朋友介绍,2|网络,1";
    }
    void statementsOnTheServer()
    {
        QFETCH(QString, sql);
        QFETCH(QString, form);
        QFETCH(QString, grid);
        QFETCH(QStringList, shown);
        QFETCH(QString, rows);
        DataSet ds;
        QVERIFY2(Select_SQL(sql, ds), qPrintable(sink.texts().join(QLatin1Char('/'))));
        if (!grid.isEmpty()) {
            const std::unique_ptr<QWidget> page(shell::screenFactory(form)());
            const auto *g = page->findChild<DataGrid *>(grid);
            QVERIFY(g);
            for (int i = 0; i < g->columnCount(); ++i)
                QVERIFY2(ds.fieldIndex(g->column(i).fieldName) >= 0, qPrintable(g->column(i).fieldName));
        }
        for (const QString &f : shown)
            QVERIFY2(ds.fieldIndex(f) >= 0, qPrintable(f));
        QCOMPARE(rowsOf(ds, shown), rows);
    }

    // A visit whose card is written in another case is its member's: the
    // visits are counted per card as bytes, and must still fall to the
    // member's card type and sex.
    void trafficCountsACardWrittenInAnotherCase()
    {
        using namespace reports;
        const Period all{QStringLiteral("2025-01-01"), QStringLiteral("2026-12-31")};
        QVERIFY(Exec_SQL(QStringLiteral("insert into Member_Sk (M_Hykh, Sk_Rq, Sk_Zt) values ('v03', '2026-11-20 10:00:00', 0)"), Saving::background()));
        const auto grouped = [&](Traffic by) {
            DataSet ds;
            return Select_SQL(trafficSql(all, by), ds) ? rowsOf(ds, {"fz", "cs"}) : QString();
        };
        const QString byType = grouped(Traffic::CardType);
        const QString bySex = grouped(Traffic::Sex);
        QVERIFY(Exec_SQL(QStringLiteral("delete from Member_Sk where Sk_Rq = '2026-11-20 10:00:00'"), Saving::background()));
        QCOMPARE(byType, QStringLiteral("月卡,8"));
        QCOMPARE(bySex, QStringLiteral("女,6|男,2"));
    }

    // The staff condition as the server reads it, over the consultants'
    // renewals of 10 December: a chosen name (with an apostrophe) beats
    // the list; without one the list's names count; the "无" list of a
    // page without staff, given or made, finds nobody.
    void staffConditionQuotesNames()
    {
        using namespace reports;
        const Period dec10{QStringLiteral("2026-12-10"), QStringLiteral("2026-12-10")};
        const auto cards = [&](const QString &chosen, const QString &listIn) {
            DataSet ds;
            if (!Select_SQL(consultantDetailSql({dec10, chosen, listIn, QString()}), ds))
                return QStringLiteral("<failed>");
            QStringList out;
            for (ds.first(); !ds.eof(); ds.next())
                out << ds.asString(QStringLiteral("Hylxjfjl_M_Hykh"));
            out.sort();
            return out.join(QLatin1Char('|'));
        };
        QVERIFY(Exec_SQL(QStringLiteral("update Member set M_Hjgw='O''Neil' where M_Hykh='V05'"), Saving::background()));
        const QStringList found{cards(QStringLiteral("O'Neil"), QStringLiteral("'顾问甲'")),
                                cards(QString(), QStringLiteral("'顾问甲','顾问乙'")), cards(QString(), QStringLiteral("'无'")),
                                cards(QString(), QString())};
        QVERIFY(Exec_SQL(QStringLiteral("update Member set M_Hjgw='' where M_Hykh='V05'"), Saving::background()));
        QCOMPARE(found, (QStringList{QStringLiteral("V05"), QStringLiteral("V01|V02|V03"), QString(), QString()}));
    }

    void businessReportDayAndSections()
    {
        TF_Tjbb_Yybb page;
        QCOMPARE(labelText(&page, QStringLiteral("Rq")), QStringLiteral("2026-12-14"));
        QVERIFY(!page.CDS_Hyjfqk.active()); // nothing runs until asked
        page.PeriodClick(0); // 当天营业
        QVERIFY2(sink.count() == 0, qPrintable(sink.texts().join(QLatin1Char('/'))));
        QCOMPARE(labelText(&page, QStringLiteral("Czkjf")), QStringLiteral("100.00元"));
        QCOMPARE(labelText(&page, QStringLiteral("Hjxf")), QStringLiteral("0.00元"));
        QCOMPARE(labelText(&page, QStringLiteral("xjxf")), QStringLiteral("80.00元"));
        QCOMPARE(labelText(&page, QStringLiteral("czxf")), QStringLiteral("40.00元"));
        QCOMPARE(labelText(&page, QStringLiteral("gzxf")), QStringLiteral("20.00元"));
        QCOMPARE(labelText(&page, QStringLiteral("Hyxfqk_zje")), QStringLiteral("140.00元"));
        QCOMPARE(labelText(&page, QStringLiteral("sjgmsl")), QStringLiteral("0次"));
        QCOMPARE(labelText(&page, QStringLiteral("zje")), QStringLiteral("180.00元"));
        QCOMPARE(labelText(&page, QStringLiteral("Czy")), QStringLiteral("所有操作员"));
        QCOMPARE(page.state().summary.methodLine, QStringLiteral("现金：180元  储值卡：40元  挂账：20元  "));
        QCOMPARE(labelText(&page, QStringLiteral("Fkfs")), page.state().summary.methodLine);

        // The consumption section's "合计金额：": only its rows and their sum.
        page.findChild<BusinessSummary *>()->clickSection(2);
        QCOMPARE(page.state().summary.section, 2);
        QCOMPARE(rowsOf(page.CDS_Hyjfqk, {"fkfs", "je"}), QStringLiteral("现金,80|储值卡,40|挂账,20"));
        QCOMPARE(page.CDS_Hyjfqk.sum(QStringLiteral("je")), 140.0);
        QCOMPARE(control<QLabel>(&page, "Label_MxTitle")->text(), QStringLiteral("会员消费情况明细"));
        QVERIFY(!control<QWidget>(&page, "Panel_Mx")->isHidden());
        // A new query shows every row again; the panel is gone.
        page.Query();
        QCOMPARE(page.state().summary.section, 0);
        QCOMPARE(page.CDS_Hyjfqk.recordCount(), 4);
        QVERIFY(control<QWidget>(&page, "Panel_Mx")->isHidden());

        // The active tab's detail runs with the query: the bills not on account.
        control<QTabWidget>(&page, "PageControl1")->setCurrentIndex(2);
        page.Query();
        QCOMPARE(rowsOf(page.CDS_Xfqk, {"Consumption_Hykh", "zje", "Hyjfjl_Fkfs"}),
                 QStringLiteral("V01,30,现金|V01,40,储值卡|V02,50,现金"));

        // One branch, as the list sends it.
        control<QComboBox>(&page, "AdvComboBox2")->setCurrentText(QStringLiteral("二店"));
        page.Query();
        QCOMPARE(page.state().summary.methodLine, QStringLiteral("现金：50元  "));
    }

    // The payments tab prints every phone number and time whole.
    void businessReportPaymentsPrintWholeCells()
    {
        QVERIFY(Exec_SQL(QStringLiteral("update Member set M_Lxdh='13912345678' where M_Hykh in ('V01', 'V02')"), Saving::background()));
        const auto restore = qScopeGuard([] {
            Exec_SQL(QStringLiteral("update Member set M_Lxdh='1391' where M_Hykh='V01';"
                                    "update Member set M_Lxdh='1392' where M_Hykh='V02'"), Saving::background());
        });
        TF_Tjbb_Yybb page;
        auto *tabs = control<QTabWidget>(&page, "PageControl1");
        tabs->setCurrentIndex(1);
        page.PeriodClick(0);
        QVERIFY(page.CDS_Jfqk.recordCount() > 0);
        const QStringList cut = cutPrintedCells(control<DataGrid>(&page, "DBGridEh1"), tabs->tabText(1));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.mid(0, 12).join(QStringLiteral(" | "))));
    }

    void businessReportEmptyPeriodAndFailure()
    {
        TF_Tjbb_Yybb page;
        page.PeriodClick(0);
        const QString line = page.state().summary.methodLine;
        QVERIFY(!line.isEmpty());
        // 自定义查询 waits for "查询"; then an empty period empties the line.
        control<QDateEdit>(&page, "DateTimePicker1")->setDate(QDate(2026, 1, 1));
        control<QDateEdit>(&page, "DateTimePicker2")->setDate(QDate(2026, 1, 2));
        page.PeriodClick(2);
        QVERIFY(control<QDateEdit>(&page, "DateTimePicker1")->isEnabled());
        QCOMPARE(labelText(&page, QStringLiteral("Rq")), QStringLiteral("2026-01-01至2026-01-02"));
        QCOMPARE(page.state().summary.methodLine, line);
        page.Query();
        QCOMPARE(page.state().summary.methodLine, QString());
        QCOMPARE(labelText(&page, QStringLiteral("zje")), QStringLiteral("0.00元"));
        // A refused call leaves the figures of the last query.
        page.PeriodClick(1);
        const QString zje = labelText(&page, QStringLiteral("zje"));
        server.stop();
        page.Query();
        QVERIFY(sink.count() > 0);
        QCOMPARE(labelText(&page, QStringLiteral("zje")), zje);
        QVERIFY(reconnectClient(server));
    }

    void summaryPrintsAsShown()
    {
        TF_Tjbb_Yybb page;
        page.PeriodClick(0);
        QImage image(600, 800, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            page.findChild<BusinessSummary *>()->paintOn(p, image.rect());
        }
        int inked = 0;
        for (int y = 0; y < image.height(); y += 4)
            for (int x = 0; x < image.width(); x += 4)
                inked += image.pixelColor(x, y) != QColor(Qt::white);
        QVERIFY(inked > 100);
        QString ran;
        lists::setDialogRunner([&ran](QDialog *d) {
            ran = d->objectName();
            return int(QDialog::Rejected);
        });
        page.PrintClick(); // the summary tab: the preview of the summary
        QCOMPARE(ran, QStringLiteral("PrintPreview_Summary"));
    }

    // "打印" lays the summary out for the page at the device's resolution:
    // the same physical size whatever the resolution, at about dpi/96 of
    // the screen's pixels however wide the page on screen, and without
    // the floating panel. A PDF at 1200 dpi takes it as well.
    void summaryPrintsAtTheDevicesResolution()
    {
        TF_Tjbb_Yybb page;
        page.resize(1600, 900);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.PeriodClick(0);
        auto *summary = page.findChild<BusinessSummary *>();
        QVERIFY(summary->width() > 1000);
        auto inked = [](const QImage &image) {
            QRect box;
            for (int y = 0; y < image.height(); y += 2)
                for (int x = 0; x < image.width(); x += 2)
                    if (image.pixelColor(x, y) != QColor(Qt::white))
                        box |= QRect(x, y, 1, 1);
            return box;
        };
        auto print = [&](int dpi) {
            QImage image(qRound(8.27 * dpi), qRound(11.69 * dpi), QImage::Format_RGB32); // A4
            image.setDotsPerMeterX(qRound(dpi / 0.0254));
            image.setDotsPerMeterY(qRound(dpi / 0.0254));
            image.fill(Qt::white);
            QPainter p(&image);
            summary->paintOn(p, image.rect());
            return image;
        };
        const QImage at150 = print(150), at300 = print(300);
        const QRect box150 = inked(at150), box300 = inked(at300);
        QVERIFY(!box150.isEmpty());
        QVERIFY2(qAbs(box300.height() - 2 * box150.height()) <= box150.height() / 10,
                 qPrintable(QStringLiteral("%1 / %2").arg(box150.height()).arg(box300.height())));
        QVERIFY(box300.width() > at300.width() * 9 / 10);
        QVERIFY(box300.right() < at300.width() - 10); // on the page, not cut at its edge
        // On screen the figures take their layout's height; printed at 300
        // dpi about 300/96 of it (the wide panel squeezed onto the page
        // gave half that).
        const int onScreen = summary->minimumSizeHint().height();
        QVERIFY2(box300.height() > 2.5 * onScreen, qPrintable(QStringLiteral("%1 / %2").arg(onScreen).arg(box300.height())));
        summary->clickSection(2);
        QVERIFY(control<QWidget>(&page, "Panel_Mx")->isVisible());
        QCOMPARE(print(150), at150);

        const QString pdf = tmp.filePath(QStringLiteral("summary.pdf"));
        {
            QPdfWriter writer(pdf);
            writer.setResolution(1200);
            writer.setPageSize(QPageSize(QPageSize::A4));
            QPainter p(&writer);
            summary->paintOn(p, p.viewport());
        }
        QVERIFY(QFileInfo(pdf).size() > 1000);
    }

    void shiftFromLoginToNow()
    {
        ClientStateFixture keep;
        keep.signIn(kAmy, QStringLiteral("02"), QStringLiteral("01"), QStringLiteral("总店"));
        Dl_Date = QStringLiteral("2026-12-14 08:30:15");
        int handedOver = -1;
        TF_Jbtj page({[&handedOver](int zt) {
            handedOver = zt;
            return true;
        }});
        QCOMPARE(labelText(&page, QStringLiteral("Czy")), kAmy);
        page.Query();
        QCOMPARE(page.state().from, QStringLiteral("2026-12-14 08:30"));
        QCOMPARE(page.state().to, QStringLiteral("2026-12-14 14:05"));
        QCOMPARE(labelText(&page, QStringLiteral("Rq")), QStringLiteral("2026-12-14 08:30 至 2026-12-14 14:05"));
        // amy at 01 only: neither her bill at 02 nor bob's at 01 is in her shift.
        QCOMPARE(page.state().summary.methodLine, QStringLiteral("现金：130元  储值卡：40元  "));
        QCOMPARE(labelText(&page, QStringLiteral("zje")), QStringLiteral("130.00元"));
        page.show();
        page.HandOverClick();
        QCOMPARE(handedOver, 1);
        QVERIFY(!page.isVisible());
    }

    void consumptionSplitsOnAccount()
    {
        TF_Tjbb_Hyxftj page;
        page.Query();
        QCOMPARE(rowsOf(page.CDS_Xf, {"Consumption_Hykh", "Hyjfjl_Fkfs", "zje"}),
                 QStringLiteral("V01,现金,30|V01,储值卡,40|V02,现金,50"));
        QCOMPARE(rowsOf(page.CDS_Gz, {"Consumption_Hykh", "Goods_Mc", "zje"}), QStringLiteral("V02,饮料,20"));
        // A quote in the search breaks nothing.
        page.setSearch(QStringLiteral("O'Neil"));
        page.Query();
        QCOMPARE(sink.count(), 0);
        QCOMPARE(page.CDS_Xf.recordCount(), 0);
    }

    void paymentsByKind()
    {
        TF_Tjbb_Hyjftj page;
        page.setPeriod(QDate(2026, 12, 1), QDate(2026, 12, 31));
        control<QComboBox>(&page, "AdvComboBox1")->setCurrentIndex(4); // 储值卡充值
        page.Query();
        QCOMPARE(rowsOf(page.CDS_Jf, {"Hyjfjl_M_Hykh", "jfsm", "Hyjfjl_Jfje", "Hylx_Mc"}), QStringLiteral("V01,储值卡充值,100,月卡"));
    }

    void consultantRanking()
    {
        TF_Tjbb_Ygyj page;
        for (const char *name : {"DateTimePicker1", "DateTimePicker2"})
            control<QDateEdit>(&page, name)->setDate(QDate(2026, 12, 10));
        page.Query(1);
        // rs counts every member naming the consultant; V05 has none.
        QCOMPARE(rowsOf(page.CDS_Ph[0], {"M_Hjgw", "rs", "Ysje", "Ssje", "Qkje"}),
                 QStringLiteral("顾问甲,3,600,500,100|顾问乙,1,300,300,0"));
        QCOMPARE(page.CDS_Mx[0].recordCount(), 3);
        QCOMPARE(barsText(page.state().bars[0]), QStringLiteral("顾问甲:500 顾问乙:300"));
        // A payment booked under the card in another case is its member's:
        // the payments are summed per card as bytes before the look-up.
        QVERIFY(Exec_SQL(QStringLiteral("insert into Hylxjfjl (Hylxjfjl_M_Hykh, Hylxjfjl_rq, Hylxjfjl_Ysje, Hylxjfjl_Ssje, "
                                        "Hylxjfjl_Yhje) values ('v03', '2026-12-10 11:00:00', 50, 40, 0)"), Saving::background()));
        page.Query(1);
        const QString withLowerCase = rowsOf(page.CDS_Ph[0], {"M_Hjgw", "rs", "Ysje", "Ssje", "Qkje"});
        QVERIFY(Exec_SQL(QStringLiteral("delete from Hylxjfjl where Hylxjfjl_rq = '2026-12-10 11:00:00'"), Saving::background()));
        QCOMPARE(withLowerCase, QStringLiteral("顾问甲,3,650,540,110|顾问乙,1,300,300,0"));
        // Choosing one consultant restricts the figures to that one.
        control<QComboBox>(&page, "AdvComboBox1")->setCurrentText(QStringLiteral("顾问乙"));
        page.Query(1);
        QCOMPARE(rowsOf(page.CDS_Ph[0], {"M_Hjgw", "rs", "Ssje"}), QStringLiteral("顾问乙,1,300"));
    }

    void branchWithoutConsultants()
    {
        ClientStateFixture keep;
        keep.signIn(kBob, QStringLiteral("03"), QStringLiteral("02"), QStringLiteral("二店"));
        TF_Tjbb_Ygyj page;
        QCOMPARE(control<QComboBox>(&page, "AdvComboBox1")->count(), 1); // "所有员工" only
        for (const char *name : {"DateTimePicker1", "DateTimePicker2"})
            control<QDateEdit>(&page, name)->setDate(QDate(2026, 12, 10));
        page.Query(1);
        QCOMPARE(sink.count(), 0);
        QCOMPARE(page.CDS_Mx[0].recordCount(), 0);
        QCOMPARE(page.CDS_Ph[0].recordCount(), 0);
        QVERIFY(page.state().bars[0].isEmpty());
    }

    void commissionRowClick()
    {
        TF_Tjbb_Ygyj page;
        page.Query(6);
        QCOMPARE(rowsOf(page.CDS_Mx[5], {"Tc_Je", "Hylx_Mc"}), QStringLiteral("30,月卡")); // the first summary row's
        // A click on 顾问甲's summary row lists his two rows.
        auto *summary = control<DataGrid>(&page, "DBGridEh11");
        summary->view()->setCurrentIndex(summary->view()->model()->index(1, 0));
        QCOMPARE(page.CDS_Mx[5].recordCount(), 2);
        QCOMPARE(page.CDS_Mx[5].sum(QStringLiteral("Tc_Je")), 50.0);
        QCOMPARE(rowsOf(page.CDS_Ph[5], {"Personnel_Mc", "tcje"}), QStringLiteral("顾问乙,30|顾问甲,50"));
        // The chosen consultant only; then a period without commissions
        // empties both grids.
        control<QComboBox>(&page, "AdvComboBox6")->setCurrentText(QStringLiteral("顾问甲"));
        page.Query(6);
        QCOMPARE(rowsOf(page.CDS_Ph[5], {"Personnel_Mc", "tcje"}), QStringLiteral("顾问甲,50"));
        QCOMPARE(page.CDS_Mx[5].recordCount(), 2);
        control<QDateEdit>(&page, "DateTimePicker11")->setDate(QDate(2026, 1, 1));
        control<QDateEdit>(&page, "DateTimePicker12")->setDate(QDate(2026, 1, 31));
        page.Query(6);
        QCOMPARE(sink.count(), 0);
        QCOMPARE(page.CDS_Ph[5].recordCount(), 0);
        QCOMPARE(page.CDS_Mx[5].recordCount(), 0);
    }

    void visitsStayAndInStudio()
    {
        TF_Tjbb_Hylftj page;
        page.Query(1);
        // Newest first: V02 still inside (no stay), V01 90 minutes.
        QCOMPARE(rowsOf(page.CDS_Lfmx, {"M_Hykh", "sj", "Chain_Name_Hy", "Chain_Name_Sk"}),
                 QStringLiteral("V02,,二店,总店|V01,90,总店,总店"));
        page.Query(6);
        QCOMPARE(rowsOf(page.CDS_Zdqk, {"M_Hykh"}), QStringLiteral("V02"));
        control<QDateEdit>(&page, "DateTimePicker3")->setDate(QDate(2025, 1, 1));
        page.Query(2);
        QCOMPARE(rowsOf(page.CDS_Lfhz, {"M_Hykh", "cs"}), QStringLiteral("V01,4|V02,1|V03,1|V04,1"));
        // Visits are counted, not measured: the footer shows a whole number.
        QCOMPARE(control<DataGrid>(&page, "DBGridEh2")->footerValue(3), QStringLiteral("7"));
    }

    void longAbsence()
    {
        TF_Tjbb_Hylftj page;
        // 30 days before 14 December: last seen before 14 November.
        control<QLineEdit>(&page, "AdvEdit_Ts")->setText(QStringLiteral("30"));
        page.Query(4);
        QCOMPARE(rowsOf(page.CDS_Zjlf, {"M_Hykh", "Sk_Rq", "M_Hjgw"}), QStringLiteral("V03,2026-11-13 10:00:00,顾问甲"));
        control<QLineEdit>(&page, "AdvEdit_Ts")->setText(QStringLiteral("29"));
        page.Query(4);
        QCOMPARE(rowsOf(page.CDS_Zjlf, {"M_Hykh"}), QStringLiteral("V03|V04"));
    }

    void monthBars()
    {
        TF_Tjbb_Hylftj page;
        // Two Januaries fall into one "1月"; the exit row is no visit.
        control<QDateEdit>(&page, "DateTimePicker5")->setDate(QDate(2025, 1, 1));
        control<QComboBox>(&page, "AdvComboBox10")->setCurrentIndex(1);
        page.Query(5);
        QCOMPARE(page.state().trafficTitle, QStringLiteral("客流量分析(按月分析)"));
        QCOMPARE(barsText(page.state().trafficBars), QStringLiteral("1月:2 3月:1 11月:2 12月:2"));
        // One member's month report: found by name, three months.
        control<QLineEdit>(&page, "AdvEdit3")->setText(QStringLiteral("张一"));
        page.Query(3);
        QCOMPARE(page.state().monthTitle, QStringLiteral("[张一]来访月报"));
        QCOMPARE(barsText(page.state().monthBars), QStringLiteral("1月:2 3月:1 12月:1"));
        control<QLineEdit>(&page, "AdvEdit3")->setText(QStringLiteral("没有这个人"));
        page.Query(3);
        QCOMPARE(sink.last().text, QStringLiteral("要查询的会员不存在，请重新输入！"));
        QCOMPARE(page.state().monthTitle, QStringLiteral("[张一]来访月报"));
    }

    // Closing a page keeps the layouts of the grids it names, else of all.
    void layoutsKeptOnClose_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QStringList>("grids");
        QTest::newRow("lessons: the purchases only") << "F_Tjbb_Sjtj" << QStringList{"DBGridEh2"};
        QTest::newRow("business report: the tabs, not the section panel")
            << "F_Tjbb_Yybb" << QStringList{"DBGridEh1", "DBGridEh2", "DBGridEh3", "DBGridEh4"};
        QTest::newRow("consumption: every grid") << "F_Tjbb_Hyxftj" << QStringList{"DBGridEh1", "DBGridEh2"};
    }
    void layoutsKeptOnClose()
    {
        QFETCH(QString, form);
        QFETCH(QStringList, grids);
        IniFile(apppaths::gridIni()).eraseSection(form);
        const std::unique_ptr<QWidget> page(shell::screenFactory(form)());
        page->close();
        QStringList saved;
        for (const QString &key : IniFile(apppaths::gridIni()).readSection(form))
            if (key.endsWith(QLatin1String(".Columns")))
                saved << key.chopped(8);
        saved.sort();
        QCOMPARE(saved, grids);
    }
};

QTEST_MAIN(TstReports)
#include "tst_reports.moc"
