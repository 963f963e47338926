// Points redemption on screen against a real Pranaserver: the days dialog
// as a table (250, 99, no rate, no days per block, no expiry); the goods list with the
// pseudo row first and its filter; a scan into the goods list; two lines that each fit but together
// do not; leaving with lines asks; and the desk's round trip — redeemed
// through "添加商品", listed on page 4, cancelled through "删除商品" with the
// points back.

#include "core/lists/ListKit.h"
#include "core/net/CallPath.h"
#include "core/net/TCM.h"
#include "core/public/AppPaths.h"
#include "core/public/Setup.h"
#include "members/frontdesk/p_Hyxf.h"
#include "members/members.h"
#include "members/points/PointsDialogs.h"
#include "platform/base/Clock.h"
#include "platform/base/ui/MessageSink.h"
#include "tests/support/ClientQueries.h"
#include "tests/support/ClientSession.h"
#include "tests/support/ClientStateFixture.h"
#include "tests/support/MemberScreensCase.h"
#include "tests/support/DialogDriving.h"
#include "tests/support/EnterKeys.h"
#include "platform/ui/grid/DataGrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One block is 100 points for 30 days. A3 has Goods_Dhjfzt 0 and must not be offered. A1 has a
// stock of 10 that a redemption lowers, while A2 has no Stock row and has Goods_Kcsp 1. R2's 300
// points cover one A2 at 200 but not two, which the test of joint lines relies on.
const char kFixture[] =
    "update Xtcs set Xtcs_Dhjf = 100, Xtcs_Dhhj = 30, Xtcs_Lkcxs = 0;"
    "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Ts, Hylx_zt) values ('01', '年卡', 365, 1);"
    "insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_Jf, M_Ts, M_Kkrq, M_Dqrq, M_zt, Chain_ID) values "
    "('R1', '甲', '01', -1, 1000, 365, '2026-01-01', '2027-01-01', 0, '01'),"
    "('R2', '乙', '01', -1, 300, 365, '2026-01-01', '2027-01-01', 0, '01');"
    "insert into Goods (Goods_ID, Goods_Mc, Goods_Mcjm, Goods_Kcsp, Goods_zt, Goods_Dhjfzt, Goods_Dhjf) values "
    "('A1', '毛巾', 'mj', 0, 1, 1, 50), ('A2', '水杯', 'sb', 1, 1, 1, 200), ('A3', '不兑换', 'bdh', 0, 1, 0, 10);"
    "insert into Stock (Goods_ID, Chain_ID, Chain_Name, Stock_Sl) values ('A1', '01', '总店', 10)";

} // namespace

// The dialogs that other dialogs open go through the runner set in initTestCase, which fills them
// in and presses their buttons, so no modal loop waits for a user. The tests share the server's
// rows: R2 ends with fewer points, while R1 gets his back at the desk.
class TstPoints : public QObject {
    Q_OBJECT
    TestServer server{TestServer::Options{QStringLiteral("2026-12-14 10:00:00")}};
    RecordingSink sink;
    QTemporaryDir tmp;
    TCM *cm = nullptr;
    ClientStateFixture state;
    // What the sub-dialogs are typed: the goods quantity, the days points.
    QString goodsQuantity = QStringLiteral("2"), dayPoints = QStringLiteral("250");
    // Class names of the dialogs handed to the runner, in order of opening; emptied before each
    // test.
    QStringList opened;

    static bool chooseGoods(TF_Hyxf_Dhsp &dlg, const QString &id)
    {
        return dlg.CDS_Spxx.locate(QStringLiteral("Goods_ID"), id);
    }

    // Declared after the members it is given, because C++ initialises members in the order of
    // their declaration.
    MemberScreensCase client{server, sink, tmp, state, cm};

private Q_SLOTS:
    void initTestCase()
    {
        // The same moment as the server's clock above, so dates worked out on either side agree.
        QVERIFY(client.start(QDateTime(QDate(2026, 12, 14), QTime(10, 0)), kFixture));
        // The client's copy of the rate, equal to the one the fixture writes to Xtcs.
        Xtcs_Dhjf = 100;
        Xtcs_Dhhj = 30;
        // Stands in for running a dialog modally: it notes the class, acts by type and returns the
        // result the dialog set itself. A type it does not know is rejected, so an unexpected
        // dialog changes nothing and still appears in opened.
        lists::setDialogRunner([this](QDialog *dlg) -> int {
            opened << dlg->metaObject()->className();
            if (auto *d = qobject_cast<TF_Hyxf_DhspAdd *>(dlg)) {
                control<QLineEdit>(d, "AdvEdit_Jf")->setText(goodsQuantity);
                d->Button1Click();
                return d->result();
            }
            if (auto *d = qobject_cast<TF_Hyxf_Dhhj *>(dlg)) {
                control<QLineEdit>(d, "AdvEdit_Jf")->setText(dayPoints);
                d->Button1Click();
                return d->result();
            }
            // The two Button1Click calls come back into this runner. A1 opens the quantity dialog
            // and the pseudo row the days dialog, both handled by the branches above; Button3Click
            // then redeems the two lines together.
            if (auto *d = qobject_cast<TF_Hyxf_Dhsp *>(dlg)) {
                if (!chooseGoods(*d, QStringLiteral("A1")))
                    return QDialog::Rejected;
                d->Button1Click();
                d->CDS_Spxx.first(); // the pseudo row
                d->Button1Click();
                d->Button3Click();
                return d->result();
            }
            return QDialog::Rejected;
        });
    }
    void cleanupTestCase()
    {
        client.finish();
    }
    void init()
    {
        sink.clear();
        opened.clear();
    }

    void daysDialog_data()
    {
        QTest::addColumn<int>("perBlock");  // Xtcs_Dhjf
        QTest::addColumn<int>("blockDays"); // Xtcs_Dhhj
        QTest::addColumn<QString>("expiry");
        QTest::addColumn<QString>("points");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refusal"); // empty: OK
        // Only whole blocks count: 250 / 100 gives 2, and 2 x 30 = 60 days. From 2027-01-01 that
        // is 31 days of January, 28 of February and one more, hence 2027-03-02.
        QTest::newRow("250 at 100 for 30") << 100 << 30 << "2027-01-01" << "250" << 60 << "会籍增加60天，截止日期到：2027-03-02" << "";
        QTest::newRow("99 buys nothing") << 100 << 30 << "2027-01-01" << "99" << 0 << "会籍增加0天，截止日期到：2027-01-01"
                                         << "兑换的积分不足以兑换会籍，请重新输入！";
        // A rate of 0 must give 0 days and the usual refusal, not a division by zero.
        QTest::newRow("no rate") << 0 << 30 << "2027-01-01" << "500" << 0 << "会籍增加0天，截止日期到：2027-01-01"
                                 << "兑换的积分不足以兑换会籍，请重新输入！";
        QTest::newRow("no days per block") << 100 << 0 << "2027-01-01" << "500" << 0 << "会籍增加0天，截止日期到：2027-01-01"
                                           << "兑换的积分不足以兑换会籍，请重新输入！";
        // Without an expiry date the days are still counted and accepted; the date in the text
        // just stays empty.
        QTest::newRow("no expiry") << 100 << 30 << "" << "100" << 30 << "会籍增加30天，截止日期到：" << "";
        // Zero points also buy zero days, but the message asks for points, so this check has to
        // come before the one for too few.
        QTest::newRow("nothing typed") << 100 << 30 << "2027-01-01" << "0" << 0 << "会籍增加0天，截止日期到：2027-01-01"
                                       << "请输入要兑换的积分！";
        // The member has 1000 points. The label still works out 10 blocks, 300 days, for 1001; the
        // refusal comes when the button is pressed.
        QTest::newRow("over the points") << 100 << 30 << "2027-01-01" << "1001" << 300 << "会籍增加300天，截止日期到：2027-10-28"
                                         << "兑换的积分大于会员的可用积分，请重新输入！";
    }
    void daysDialog()
    {
        QFETCH(int, perBlock);
        QFETCH(int, blockDays);
        QFETCH(QString, expiry);
        QFETCH(QString, points);
        QFETCH(int, days);
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        ClientStateFixture keep;
        // The rate reaches the dialog through these globals, as its constructor takes the points,
        // the expiry and the card.
        Xtcs_Dhjf = perBlock;
        Xtcs_Dhhj = blockDays;
        TF_Hyxf_Dhhj dlg({QStringLiteral("1000"), expiry, QStringLiteral("R1")});
        control<QLineEdit>(&dlg, "AdvEdit_Jf")->setText(points);
        QCOMPARE(dlg.state().days, days);
        QCOMPARE(control<QLabel>(&dlg, "Label5")->text(), text);
        dlg.Button1Click();
        if (refusal.isEmpty()) {
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            QCOMPARE(dlg.outcome().days, days);
            // The points typed are handed back in full, 250 and not the 200 that the two blocks
            // would need.
            QCOMPARE(dlg.outcome().points, points.toInt());
            QCOMPARE(dlg.outcome().remark, text);
        } else {
            QCOMPARE(dlg.result(), 0);
            QCOMPARE(sink.last().text, refusal);
        }
    }

    void goodsListAndFilter()
    {
        TF_Hyxf_Dhsp dlg({QStringLiteral("R1"), QStringLiteral("甲"), QString(), QStringLiteral("1000"), QString()});
        DataSet &goods = dlg.CDS_Spxx;
        QCOMPARE(goods.recordCount(), 3); // the pseudo row, A1, A2
        goods.first();
        QCOMPARE(goods.asString(QStringLiteral("Goods_Mc")), QStringLiteral("积分换会籍"));
        // The pseudo row is priced at one block, the client's Xtcs_Dhjf.
        QCOMPARE(goods.asInteger(QStringLiteral("Goods_Dhjf")), 100);
        goods.next();
        QCOMPARE(goods.asString(QStringLiteral("kcsl")).toDouble(), 10.0);
        // The letters do not occur in the Chinese name, so the pseudo row must be found through
        // its initials. It is recognised by its empty Goods_ID.
        control<QLineEdit>(&dlg, "AdvEdit1")->setText(QStringLiteral("JFH"));
        QCOMPARE(goods.recordCount(), 1);
        QCOMPARE(goods.asString(QStringLiteral("Goods_ID")), QString());
        control<QLineEdit>(&dlg, "AdvEdit1")->setText(QStringLiteral("杯"));
        QCOMPARE(goods.recordCount(), 1);
        QCOMPARE(goods.asString(QStringLiteral("Goods_ID")), QStringLiteral("A2"));
        control<QLineEdit>(&dlg, "AdvEdit1")->clear();
        QCOMPARE(goods.recordCount(), 3);
    }

    // The goods list's keys are every picker's: a code scanned while the
    // list has the focus goes to the filter, whose Enter adds its one match
    // (the filter keeps the code); a bare Enter in the list adds the
    // current row.
    void goodsListTakesAScan()
    {
        TF_Hyxf_Dhsp dlg({QStringLiteral("R1"), QStringLiteral("甲"), QString(), QStringLiteral("1000"), QString()});
        QVERIFY(enterkeys::showActive(&dlg));
        auto *filter = control<QLineEdit>(&dlg, "AdvEdit1");
        QTableView *list = control<DataGrid>(&dlg, "DBGridEh1")->view();
        const auto lines = [&dlg] {
            QStringList ids;
            // moveTo returns false past the last line and so ends the loop; the cursor of CDS_Dhjl
            // is moved on the way.
            for (int row = 0; dlg.CDS_Dhjl.moveTo(row); ++row)
                ids << dlg.CDS_Dhjl.asString(QStringLiteral("spid"));
            return ids;
        };
        list->setFocus();
        // The code leaves one row in the filter, Enter opens the quantity dialog, and the runner
        // types 2: 400 points, well within R1's 1000.
        enterkeys::typeAndEnter(QStringLiteral("A2"));
        QCOMPARE(lines(), QStringList{QStringLiteral("A2")});
        QCOMPARE(filter->text(), QStringLiteral("A2"));
        QCOMPARE(opened, QStringList{QStringLiteral("TF_Hyxf_DhspAdd")});

        filter->clear();
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Up); // from A2, still current, to A1
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(lines(), (QStringList{QStringLiteral("A2"), QStringLiteral("A1")}));
    }

    void linesThatTogetherExceedThePoints()
    {
        TF_Hyxf_Dhsp dlg({QStringLiteral("R2"), QStringLiteral("乙"), QString(), QStringLiteral("300"), QString()});
        goodsQuantity = QStringLiteral("1");
        QVERIFY(chooseGoods(dlg, QStringLiteral("A2")));
        // Each click adds a line of 200 points, and either alone fits into 300. The same goods
        // twice make two lines, and their sum of 400 is refused only when Button3 redeems them.
        dlg.Button1Click();
        dlg.Button1Click();
        QCOMPARE(dlg.CDS_Dhjl.recordCount(), 2);
        QCOMPARE(dlg.CDS_Dhjl.asInteger(QStringLiteral("kcsp")), 1);
        dlg.Button3Click();
        QCOMPARE(sink.last().text, QStringLiteral("兑换的积分大于该会员可用的积分！"));
        QCOMPARE(dlg.result(), 0);
        // Read from the server, to show that the refusal came before any points were taken.
        QCOMPARE(queryRows(QStringLiteral("select M_Jf from Member where M_Hykh='R2'")), QStringLiteral("300"));

        // Leaving with lines asks; No keeps the dialog.
        sink.pushAnswer(MsgNo);
        dlg.reject();
        QCOMPARE(sink.last().text, QStringLiteral("有商品在兑换，是否要退出该窗口？"));
        QCOMPARE(dlg.result(), 0);
        // "删除" asks too, and removes the line on Yes.
        sink.pushAnswer(MsgYes);
        dlg.Button2Click();
        QCOMPARE(dlg.CDS_Dhjl.recordCount(), 1);
        // With one line left the sum is 200, so the redemption goes through and R2 keeps 300 - 200
        // = 100 points.
        dlg.Button3Click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(queryRows(QStringLiteral("select M_Jf from Member where M_Hykh='R2'")), QStringLiteral("100"));
        // init() does not reset the quantity, and the desk test below counts on two towels.
        goodsQuantity = QStringLiteral("2");
    }

    void redeemedAndCancelledAtTheDesk()
    {
        TF_Hyxf desk;
        desk.SelectHyxx(QStringLiteral("R1"), true);
        QCOMPARE(desk.shownCard(), QStringLiteral("R1"));
        desk.findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(4);
        // Two towels (100 points) and 250 points for 60 days.
        desk.findChild<QPushButton *>(QStringLiteral("Button22"))->click();
        QVERIFY2(sink.count() == 0, qPrintable(sink.texts().join(';')));
        // The order shows the nesting: the goods dialog first, then the quantity for the towels,
        // then the days for the pseudo row.
        QCOMPARE(opened, (QStringList{"TF_Hyxf_Dhsp", "TF_Hyxf_DhspAdd", "TF_Hyxf_Dhhj"}));
        // Looked up again: the panel and the page's list.
        QCOMPARE(desk.state().panel.member.jf, QStringLiteral("650"));
        // The points are 1000 - 2 x 50 - 250 = 650, and the 60 days move the expiry from
        // 2027-01-01 to this date.
        QCOMPARE(desk.state().panel.member.dqrq, QStringLiteral("2027-03-02"));
        QCOMPARE(desk.CDS_Dhjf.recordCount(), 2);
        QCOMPARE(desk.CDS_Dhjf.asString(QStringLiteral("Exchange_Spmc")), QStringLiteral("积分换会籍"));
        // Two towels left the stock of 10.
        QCOMPARE(queryRows(QStringLiteral("select Stock_Sl from Stock where Goods_ID='A1' and Chain_ID='01'")), QStringLiteral("8"));

        // One click cancels one record and asks once, so a Yes is queued before each. After both,
        // the 250 and the 100 points are back, together with the old expiry and the stock of 10.
        for (int i = 0; i < 2; ++i) {
            sink.pushAnswer(MsgYes);
            desk.findChild<QPushButton *>(QStringLiteral("Button24"))->click();
        }
        // The questions themselves are recorded too, so the message count cannot be expected to be
        // 0 here; the check looks for a failure text instead.
        QVERIFY2(!sink.texts().join(';').contains(QStringLiteral("失败")), qPrintable(sink.texts().join(';')));
        QCOMPARE(desk.CDS_Dhjf.recordCount(), 0);
        QCOMPARE(desk.state().panel.member.jf, QStringLiteral("1000"));
        QCOMPARE(desk.state().panel.member.dqrq, QStringLiteral("2027-01-01"));
        QCOMPARE(queryRows(QStringLiteral("select Stock_Sl from Stock where Goods_ID='A1' and Chain_ID='01'")), QStringLiteral("10"));
    }
};

QTEST_MAIN(TstPoints)
#include "tst_points.moc"
