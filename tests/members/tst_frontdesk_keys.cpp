// The front desk under real hands, against a real Pranaserver: keys go to
// the focused widget as a clerk or a barcode scanner types them (the text,
// then Enter). In the sale dialog one Enter is one action: code + Enter adds
// one line and opens no picker, twenty scans in a row add twenty lines,
// Enter in the remark pays once and Enter in the cash dialog's tendered
// amount checks it once. After a check-in or a sale the next swipe is a
// look-up, and a double click on the empty purchases or redemptions of a
// member who bought nothing opens the sale.

#include "core/lists/ListKit.h"
#include "members/frontdesk/TF_Hyxf_Jsdj.h"
#include "members/frontdesk/p_Hyxf.h"
#include "members/frontdesk/p_Hyxf_Spxs.h"
#include "platform/ui/grid/DataGrid.h"
#include "tests/support/ClientQueries.h"
#include "tests/support/DialogDriving.h"
#include "tests/support/EnterKeys.h"
#include "tests/support/MemberScreensCase.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QtTest>

namespace {

const char kFixture[] =
    "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Ts, Hylx_zt) values ('01', '年卡', 365, 1);"
    "insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_Ts, M_Kkrq, M_Dqrq, M_zt, M_Money, Chain_ID) values "
    "('S01', '买家', '01', -1, 365, '2026-01-01', '2027-01-01', 0, 100, '01'),"
    "('K02', '新会员', '01', -1, 365, '2026-01-01', '2027-01-01', 0, 0, '01');"
    "insert into Goods (Goods_ID, Goods_Mc, Goods_dw, Goods_Kcsp, Goods_Xsje, Goods_zt) values "
    "('W1', '矿泉水', '瓶', 0, 5, 1), ('T1', '瑜伽垫', '张', 0, 80, 1), ('T2', '瑜伽砖', '块', 0, 30, 1);"
    "insert into Stock (Goods_ID, Chain_ID, Chain_Name, Stock_Sl) values ('W1', '01', '总店', 50), ('T1', '01', '总店', 50)";

} // namespace

using enterkeys::clickInto;
using enterkeys::showActive;
using enterkeys::typeAndEnter;

class TstFrontdeskKeys : public QObject {
    Q_OBJECT
    TestServer server{TestServer::Options{QStringLiteral("2026-12-14 10:00:00")}};
    RecordingSink sink;
    QTemporaryDir tmp;
    TCM *cm = nullptr;
    ClientStateFixture state;
    MemberScreensCase client{server, sink, tmp, state, cm};
    QHash<QString, std::function<int(QDialog *)>> answer; // by class name; none: rejected
    QStringList opened;                                    // the dialogs run, by class name

    std::unique_ptr<TF_Hyxf_Add> saleDialog()
    {
        TF_Hyxf_Add::Input in;
        in.card = QStringLiteral("S01");
        in.name = QStringLiteral("买家");
        in.knje = 100;
        auto d = std::make_unique<TF_Hyxf_Add>(in);
        d->resize(900, 600);
        return d;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(client.start(QDateTime(QDate(2026, 12, 14), QTime(10, 0)), kFixture));
        lists::setDialogRunner([this](QDialog *d) -> int {
            const QString name = QString::fromLatin1(d->metaObject()->className());
            opened << name;
            const auto act = answer.value(name);
            return act ? act(d) : int(QDialog::Rejected);
        });
    }
    void cleanupTestCase() { client.finish(); }
    void init()
    {
        sink.clear();
        answer.clear();
        opened.clear();
    }

    void codeAndEnterAddsOneLineAndOpensNoPicker()
    {
        auto d = saleDialog();
        QVERIFY(showActive(d.get()));
        auto *search = control<QLineEdit>(d, "AdvEdit1");
        clickInto(search);
        QCOMPARE(QApplication::focusWidget(), search);
        typeAndEnter(QStringLiteral("W1"));
        QVERIFY2(sink.count() == 0, qPrintable(sink.texts().join(';')));
        QCOMPARE(d->state().lines.size(), 1);
        QCOMPARE(d->state().lines[0].spid, QStringLiteral("W1"));
        QVERIFY(!control<QWidget>(d, "Panel1")->isVisible());
        // Ready for the next code.
        QCOMPARE(QApplication::focusWidget(), search);
        QCOMPARE(search->text(), QString());

        // A code that finds several shows the picker once; Enter in it adds
        // the row the clerk moved to.
        typeAndEnter(QStringLiteral("T"));
        QVERIFY(control<QWidget>(d, "Panel1")->isVisible());
        QCOMPARE(d->state().lines.size(), 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(d->state().lines.size(), 2);
        QVERIFY(!control<QWidget>(d, "Panel1")->isVisible());
        QCOMPARE(QApplication::focusWidget(), search);
    }

    // The cart as a clerk fills it in a wide dialog: after each code + Enter,
    // after a pick from the goods picker (which shrinks the cart while it is
    // open) and after a line is deleted, every row stands one row height
    // under the one above, the first at the top, none taller than another.
    void cartRowsStandInLineAsLinesAreAdded()
    {
        auto d = saleDialog();
        d->resize(1500, 900);
        QVERIFY(showActive(d.get()));
        clickInto(control<QLineEdit>(d, "AdvEdit1"));
        QTableView *cart = control<DataGrid>(d, "DBGridEh2")->view();
        auto inLine = [cart](int rows) -> QString {
            QCoreApplication::processEvents();
            if (cart->model()->rowCount() != rows)
                return QStringLiteral("%1 rows").arg(cart->model()->rowCount());
            const int h = cart->rowHeight(0);
            for (int r = 0; r < rows; ++r)
                if (cart->rowViewportPosition(r) != r * h || cart->rowHeight(r) != h)
                    return QStringLiteral("row %1 at y %2, %3 high (row height %4)").arg(r).arg(cart->rowViewportPosition(r)).arg(cart->rowHeight(r)).arg(h);
            return QString();
        };
        typeAndEnter(QStringLiteral("W1"));
        QCOMPARE(inLine(1), QString());
        typeAndEnter(QStringLiteral("T1"));
        QCOMPARE(inLine(2), QString());
        typeAndEnter(QStringLiteral("T"));
        QVERIFY(control<QWidget>(d, "Panel1")->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(inLine(3), QString());
        sink.pushAnswer(MsgYes); // "是否要删除该消费信息?"
        QTest::mouseClick(control<QPushButton>(d, "Button_Delete"), Qt::LeftButton);
        QCOMPARE(inLine(2), QString());
    }

    // The goods picker opening under the cart at the dialog's own size: the
    // cart keeps four rows and its sums in view (the dialog grows instead),
    // and a code found once, scanned while the picker is still open, adds
    // its line and closes the picker whose list no longer applies.
    void pickerLeavesTheCartItsRows()
    {
        auto d = saleDialog();
        QVERIFY(showActive(d.get()));
        auto *search = control<QLineEdit>(d, "AdvEdit1");
        clickInto(search);
        typeAndEnter(QStringLiteral("W1"));
        typeAndEnter(QStringLiteral("T"));
        auto *panel = control<QWidget>(d, "Panel1");
        QVERIFY(panel->isVisible());
        QCoreApplication::processEvents();
        auto *grid = control<DataGrid>(d, "DBGridEh2");
        QTableView *cart = grid->view();
        const int row = cart->rowHeight(0);
        QVERIFY2(cart->viewport()->height() >= 4 * row,
                 qPrintable(QStringLiteral("cart shows %1 px for rows %2 px high").arg(cart->viewport()->height()).arg(row)));
        QVERIFY(grid->mapTo(d.get(), QPoint(0, grid->height())).y() <= d->height());

        clickInto(search);
        QTest::keyClick(search, Qt::Key_A, Qt::ControlModifier); // over the "T" of the last search
        typeAndEnter(QStringLiteral("T1"));
        QCOMPARE(d->state().lines.size(), 2);
        QVERIFY(!panel->isVisible());
        QCoreApplication::processEvents();
        QCOMPARE(cart->rowViewportPosition(0), 0);
        QCOMPARE(cart->rowViewportPosition(1), row);
        QCOMPARE(QApplication::focusWidget(), search);
    }

    // With the goods picker open after a name search (its list has the
    // focus), a code scanned with its Enter adds the goods scanned, not the
    // row the list highlights, and closes the picker; a scanned code of a
    // listed row adds that row. Enter in the list adds the current row: the
    // one the search put first, or the one the clerk moved to.
    void scanIntoTheOpenPickerAddsWhatWasScanned()
    {
        auto d = saleDialog();
        QVERIFY(showActive(d.get()));
        auto *search = control<QLineEdit>(d, "AdvEdit1");
        auto *panel = control<QWidget>(d, "Panel1");
        QTableView *list = control<DataGrid>(d, "DBGridEh1")->view();
        const auto lines = [&d] {
            QStringList ids;
            for (const sale::CartLine &l : d->state().lines)
                ids << l.spid;
            return ids;
        };
        const auto openPicker = [&] {
            clickInto(search);
            search->setText(QStringLiteral("瑜伽")); // 瑜伽垫 and 瑜伽砖
            QTest::keyClick(search, Qt::Key_Return);
            return panel->isVisible() && QApplication::focusWidget() == list && list->model()->rowCount() == 2;
        };
        QVERIFY(openPicker());
        typeAndEnter(QStringLiteral("W1"));
        QVERIFY2(sink.count() == 0, qPrintable(sink.texts().join(';')));
        QCOMPARE(lines(), QStringList{QStringLiteral("W1")});
        QVERIFY(!panel->isVisible());
        QCOMPARE(QApplication::focusWidget(), search);
        QCOMPARE(search->text(), QString());

        QVERIFY(openPicker());
        const QString second = list->model()->index(1, 0).data().toString();
        typeAndEnter(second);
        QCOMPARE(lines(), (QStringList{QStringLiteral("W1"), second}));
        QVERIFY(!panel->isVisible());

        // The search's Enter, then Enter in the list: the first row; after
        // Down, the row moved to.
        QVERIFY(openPicker());
        const QString first = list->model()->index(0, 0).data().toString();
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(lines().size(), 3);
        QCOMPARE(lines().last(), first);
        QVERIFY(!panel->isVisible());
        QCOMPARE(QApplication::focusWidget(), search);
        QVERIFY(openPicker());
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(lines().size(), 4);
        QCOMPARE(lines().last(), second);
        QVERIFY(!panel->isVisible());

        // A click on a row, then Enter.
        QVERIFY(openPicker());
        QTest::keyClick(list, Qt::Key_Down);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 1)).center());
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(lines().size(), 5);
        QCOMPARE(lines().last(), first);
    }

    void twentyScansInARowAddTwentyLines()
    {
        auto d = saleDialog();
        QVERIFY(showActive(d.get()));
        clickInto(control<QLineEdit>(d, "AdvEdit1"));
        int scans = 0;
        QTimer scanner;
        scanner.setInterval(20);
        connect(&scanner, &QTimer::timeout, this, [&] {
            typeAndEnter(scans % 2 ? QStringLiteral("T1") : QStringLiteral("W1"));
            if (++scans == 20)
                scanner.stop();
        });
        scanner.start();
        QTRY_COMPARE_WITH_TIMEOUT(scans, 20, 120000);
        QVERIFY2(sink.count() == 0, qPrintable(sink.texts().join(';')));
        QCOMPARE(d->state().lines.size(), 20);
        QCOMPARE(std::count_if(d->state().lines.cbegin(), d->state().lines.cend(),
                               [](const sale::CartLine &l) { return l.spid == QStringLiteral("W1"); }),
                 10);
        QVERIFY(!control<QWidget>(d, "Panel1")->isVisible());
    }

    // Enter in the remark pays once (the cash dialog opens once, no search
    // follows); Enter in its tendered amount checks that amount once.
    void enterInTheRemarkAndTheTenderedAmountActOnce()
    {
        auto d = saleDialog();
        QVERIFY(showActive(d.get()));
        clickInto(control<QLineEdit>(d, "AdvEdit1"));
        typeAndEnter(QStringLiteral("W1"));
        clickInto(control<QWidget>(d, "RadioButton2"));
        QVERIFY(d->state().pay == sale::Pay::Cash);
        int refusals = -1;
        answer[QStringLiteral("TF_Hyxf_Fk")] = [&](QDialog *cash) {
            // Shown, as exec() shows it (a dialog picks its default button
            // then); the keys go to the tendered amount, where exec() puts
            // the focus.
            cash->show();
            auto *tendered = control<QLineEdit>(cash, "AdvEdit_Fkje");
            tendered->selectAll();
            QTest::keyClicks(tendered, QStringLiteral("1"));
            QTest::keyClick(tendered, Qt::Key_Return);
            refusals = sink.texts().count(QStringLiteral("付款金额不能小于应付金额！"));
            cash->hide();
            return int(QDialog::Rejected);
        };
        clickInto(control<QLineEdit>(d, "AdvEdit_Bz"));
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(d, "AdvEdit_Bz"));
        typeAndEnter(QStringLiteral("ok"));
        QVERIFY2(opened == QStringList{QStringLiteral("TF_Hyxf_Fk")},
                 qPrintable(opened.join(',') + QLatin1Char('/') + sink.texts().join(';')));
        QCOMPARE(refusals, 1);
        QVERIFY(!control<QWidget>(d, "Panel1")->isVisible());
        QCOMPARE(d->state().lines.size(), 1);
        QVERIFY(d->state().billId.isEmpty());
    }

    // After a check-in and after a sale the focus is back in the look-up
    // box: the next card typed with its Enter shows that member.
    void nextSwipeAfterAnActionIsALookUp()
    {
        TF_Hyxf f;
        f.resize(1100, 640);
        QVERIFY(showActive(&f));
        clickInto(control<QLineEdit>(&f, "AdvEdit_Cx"));
        typeAndEnter(QStringLiteral("S01"));
        QCOMPARE(f.shownCard(), QStringLiteral("S01"));

        answer[QStringLiteral("TF_Hyxf_Jsdj")] = [](QDialog *) { return int(QDialog::Accepted); };
        const QString visits = QStringLiteral("select count(*) from Member_Sk where M_Hykh='S01'");
        const int before = queryValue(visits).toInt();
        QTest::mouseClick(control<QPushButton>(&f, "Button8"), Qt::LeftButton);
        QCOMPARE(queryValue(visits).toInt(), before + 1);
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(&f, "AdvEdit_Cx"));
        typeAndEnter(QStringLiteral("K02"));
        QCOMPARE(f.shownCard(), QStringLiteral("K02"));

        // A sale left without paying: no bill, and the next swipe still finds its member.
        control<QTabWidget>(&f, "PageControl1")->setCurrentIndex(0);
        QTest::mouseClick(control<QPushButton>(&f, "Button9"), Qt::LeftButton);
        QCOMPARE(opened.count(QStringLiteral("TF_Hyxf_Add")), 1);
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(&f, "AdvEdit_Cx"));
        typeAndEnter(QStringLiteral("S01"));
        QCOMPARE(f.shownCard(), QStringLiteral("S01"));
    }

    void doubleClickOnAnEmptyGridSells_data()
    {
        QTest::addColumn<QString>("grid");
        QTest::newRow("purchases") << "DBGridEh2";
        QTest::newRow("redemptions") << "DBGridEh7";
    }
    void doubleClickOnAnEmptyGridSells()
    {
        QFETCH(QString, grid);
        TF_Hyxf f;
        f.resize(1100, 640);
        QVERIFY(showActive(&f));
        f.SelectHyxx(QStringLiteral("K02"), true);
        QCOMPARE(f.shownCard(), QStringLiteral("K02"));
        auto *g = control<DataGrid>(&f, grid);
        auto *pages = control<QTabWidget>(&f, "PageControl1");
        for (int i = 0; i < pages->count(); ++i)
            if (pages->widget(i)->isAncestorOf(g))
                pages->setCurrentIndex(i);
        QTRY_VERIFY(g->isVisible());
        QCOMPARE(g->view()->model()->rowCount(), 0);
        QTest::mouseDClick(g->view()->viewport(), Qt::LeftButton, {}, g->view()->viewport()->rect().center());
        QCOMPARE(opened, QStringList{QStringLiteral("TF_Hyxf_Add")});
    }
};

QTEST_MAIN(TstFrontdeskKeys)
#include "tst_frontdesk_keys.moc"
