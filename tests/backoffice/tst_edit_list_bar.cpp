// The list pages' declared bar: which button runs what, the default order
// of the bar and of the grid menu and the order a page declares, the names each
// list keeps, print under the page's title and the right over print and
// export; and the column table.

#include "core/lists/EditListBar.h"
#include "core/lists/ListKit.h"
#include "platform/ui/grid/DataGrid.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

namespace {

QStringList texts(QHBoxLayout *row)
{
    QStringList out;
    for (int i = 0; i < row->count(); ++i)
        if (auto *b = qobject_cast<QAbstractButton *>(row->itemAt(i)->widget()))
            out << b->objectName() + QLatin1Char('=') + b->text();
    return out;
}

QStringList menuTexts(QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            out << a->text();
    return out;
}

QAction *menuAction(QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// The leave page's bar: 添加 and 删除 of the standard row actions, and
// 销假 and 批量请假 (kept off the menu) of its own; each says what it ran.
lists::BarSpec leaveBar(QStringList &ran)
{
    return {{"ToolButton_Add", nullptr, "ToolButton_Delete", "ToolButton_Print", "ToolButton_Exit", "ToolButton_Export"},
            {[&ran] { ran << QStringLiteral("add"); }, {}, [&ran] { ran << QStringLiteral("remove"); }},
            {{"ToolButton_Xj", QStringLiteral("销假"), [&ran] { ran << QStringLiteral("end"); }},
             {"ToolButton_Plqj", QStringLiteral("批量请假"), [&ran] { ran << QStringLiteral("batch"); }, false}}};
}

void giveARow(DataSet &ds)
{
    ds.loadPacket(Packet{{{QStringLiteral("name"), FieldType::String, 10}}, {{QStringLiteral("一")}}});
}

} // namespace

class TstEditListBar : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        lists::setDialogRunner({});
        lists::setSaveNameChooser({});
    }

    void buttonsRunTheirActions_data()
    {
        QTest::addColumn<int>("set");
        QTest::newRow("tool buttons") << 0;
        QTest::newRow("speed buttons") << 1;
    }

    void buttonsRunTheirActions()
    {
        QFETCH(int, set);
        const lists::EditListBarNames &names = set == 0 ? lists::kToolButtonNames : lists::kSpeedButtonNames;
        QWidget page;
        page.setWindowTitle(QStringLiteral("会员类型"));
        page.setObjectName(QStringLiteral("F_Page"));
        DataSet ds;
        auto *grid = new DataGrid(&page);
        grid->setDataSet(&ds);

        QStringList ran;
        lists::BarSpec spec{names,
                            {[&] { ran << QStringLiteral("add"); }, [&] { ran << QStringLiteral("edit"); },
                             [&] { ran << QStringLiteral("remove"); }}};
        spec.exit = [&] { ran << QStringLiteral("exit"); };
        spec.exitHint = QStringLiteral("快捷键是：Esc");
        const lists::ListBar b = lists::listBar(&page, grid, spec);
        page.setLayout(b.row); // the page owns its bar, as every list page lays it out

        // The bar's order and texts, found by each list's own names.
        const char *captions[6] = {"添加", "修改", "删除", "打印", "退出", "导出"};
        QStringList expected;
        for (int i = 0; i < 6; ++i)
            expected << QString::fromLatin1(names[size_t(i)]) + QLatin1Char('=') + QString::fromUtf8(captions[i]);
        QCOMPARE(texts(b.row), expected);
        QVERIFY(qobject_cast<QToolButton *>(b.add));
        QCOMPARE(b.exit->toolTip(), spec.exitHint);

        for (QAbstractButton *button : {b.add, b.edit, b.remove, b.exit})
            button->click();
        emit grid->doubleClicked(QModelIndex());
        QCOMPARE(ran, (QStringList{QStringLiteral("add"), QStringLiteral("edit"), QStringLiteral("remove"),
                                   QStringLiteral("exit"), QStringLiteral("edit")}));

        // Print: nothing for an empty list; with a row, the preview under
        // the page's title (never its objectName), from the bar and the menu.
        QStringList titles;
        lists::setDialogRunner([&](QDialog *d) {
            if (qobject_cast<QPrintPreviewDialog *>(d))
                titles << d->windowTitle();
            return int(QDialog::Rejected);
        });
        b.print->click();
        QVERIFY(titles.isEmpty());
        giveARow(ds);
        b.print->click();
        menuAction(b.menu, QStringLiteral("打印"))->trigger();
        QCOMPARE(titles, (QStringList{QStringLiteral("会员类型"), QStringLiteral("会员类型")}));

        // "导出" exports this grid: it asks for a file name (here: cancelled).
        int asked = 0;
        lists::setSaveNameChooser([&](QWidget *, const QString &) { ++asked; return QString(); });
        b.exportTo->click();
        QCOMPARE(asked, 1);
        QCOMPARE(ran.size(), 5);
    }

    // A page without some standard buttons and with its own keeps the one
    // order: the standard ones it has, its own after "删除".
    void aPartialBarKeepsTheOrder()
    {
        QWidget page;
        auto *grid = new DataGrid(&page);
        QStringList ran;
        lists::BarSpec spec = leaveBar(ran);
        spec.pushButtons = true;
        spec.captions[5] = QStringLiteral("导出会员");
        const lists::ListBar b = lists::listBar(&page, grid, spec);
        page.setLayout(b.row); // the page owns its bar, as every list page lays it out
        QCOMPARE(texts(b.row), (QStringList{QStringLiteral("ToolButton_Add=添加"), QStringLiteral("ToolButton_Delete=删除"),
                                            QStringLiteral("ToolButton_Xj=销假"), QStringLiteral("ToolButton_Plqj=批量请假"),
                                            QStringLiteral("ToolButton_Print=打印"), QStringLiteral("ToolButton_Exit=退出"),
                                            QStringLiteral("ToolButton_Export=导出会员")}));
        QVERIFY(!b.edit);
        QVERIFY(qobject_cast<QPushButton *>(b.add));
        page.findChild<QAbstractButton *>(QStringLiteral("ToolButton_Xj"))->click();
        page.findChild<QAbstractButton *>(QStringLiteral("ToolButton_Plqj"))->click();
        emit grid->doubleClicked(QModelIndex()); // no 修改: nothing
        QCOMPARE(ran, (QStringList{QStringLiteral("end"), QStringLiteral("batch")}));

        // The menu: the row actions the page has and its own (not those
        // kept off it) between the column chooser and export.
        QCOMPARE(menuTexts(b.menu), (QStringList{QStringLiteral("设置显示列"), QStringLiteral("添加"), QStringLiteral("删除"),
                                                 QStringLiteral("销假"), QStringLiteral("导出"), QStringLiteral("打印")}));
        menuAction(b.menu, QStringLiteral("删除"))->trigger();
        QCOMPARE(ran.last(), QStringLiteral("remove"));
    }

    // A page that declares its order keeps it, on the bar and in the menu,
    // which may differ from the bar's.
    void aDeclaredOrderHolds()
    {
        QWidget page;
        auto *grid = new DataGrid(&page);
        QStringList ran;
        lists::BarSpec spec = leaveBar(ran);
        using P = lists::Place;
        spec.order = {P::Add, P::ownButton(0), P::Remove, P::ownButton(1), P::Export, P::Print, P::Exit};
        spec.menu = {P::Add, P::ownButton(0), P::Remove};
        const lists::ListBar b = lists::listBar(&page, grid, spec);
        page.setLayout(b.row);
        QCOMPARE(texts(b.row), (QStringList{QStringLiteral("ToolButton_Add=添加"), QStringLiteral("ToolButton_Xj=销假"),
                                            QStringLiteral("ToolButton_Delete=删除"), QStringLiteral("ToolButton_Plqj=批量请假"),
                                            QStringLiteral("ToolButton_Export=导出"), QStringLiteral("ToolButton_Print=打印"),
                                            QStringLiteral("ToolButton_Exit=退出")}));
        QCOMPARE(menuTexts(b.menu), (QStringList{QStringLiteral("设置显示列"), QStringLiteral("添加"), QStringLiteral("销假"),
                                                 QStringLiteral("删除"), QStringLiteral("导出"), QStringLiteral("打印")}));
        menuAction(b.menu, QStringLiteral("销假"))->trigger();
        QCOMPARE(ran, QStringList{QStringLiteral("end")});

        // The query pages' order, their own buttons after it.
        QWidget report;
        auto *reportGrid = new DataGrid(&report);
        lists::BarSpec query{{nullptr, nullptr, nullptr, "Button_Print", "Button_Exit", "Button_Export"},
                             {},
                             {{"Button_Xf", QStringLiteral("衣柜续费"), [] {}}}};
        query.order = lists::exportPrintExit(1);
        const lists::ListBar q = lists::listBar(&report, reportGrid, query);
        report.setLayout(q.row);
        QCOMPARE(texts(q.row), (QStringList{QStringLiteral("Button_Export=导出"), QStringLiteral("Button_Print=打印"),
                                            QStringLiteral("Button_Exit=退出"), QStringLiteral("Button_Xf=衣柜续费")}));
    }

    // The page's right guards print and export on the bar and in the menu.
    void theRightGuardsPrintAndExport()
    {
        QWidget page;
        page.setWindowTitle(QStringLiteral("会员信息"));
        DataSet ds;
        giveARow(ds);
        auto *grid = new DataGrid(&page);
        grid->setDataSet(&ds);
        bool allowed = false;
        int checks = 0;
        lists::BarSpec spec{lists::kToolButtonNames};
        spec.mayPrint = [&] { ++checks; return allowed; };
        const lists::ListBar b = lists::listBar(&page, grid, spec);
        page.setLayout(b.row); // the page owns its bar, as every list page lays it out
        int previews = 0, exports = 0;
        lists::setDialogRunner([&](QDialog *) { ++previews; return int(QDialog::Rejected); });
        lists::setSaveNameChooser([&](QWidget *, const QString &) { ++exports; return QString(); });
        const auto all = [&] {
            b.print->click();
            b.exportTo->click();
            menuAction(b.menu, QStringLiteral("打印"))->trigger();
            menuAction(b.menu, QStringLiteral("导出"))->trigger();
        };
        all();
        QCOMPARE(checks, 4);
        QCOMPARE(previews + exports, 0);
        allowed = true;
        all();
        QCOMPARE(checks, 8);
        QCOMPARE(previews, 2);
        QCOMPARE(exports, 2);
    }

    // A bar on one of a page's tabs prints under the page's title and its
    // "退出" closes the page, not the tab.
    void aBarOnATabActsForItsPage()
    {
        QWidget page;
        page.setWindowTitle(QStringLiteral("私教管理"));
        auto *tabs = new QTabWidget(&page);
        auto *inner = new QWidget; // parented when added, as the pages build their tabs
        DataSet ds;
        giveARow(ds);
        auto *grid = new DataGrid(inner);
        grid->setDataSet(&ds);
        const lists::ListBar b =
            lists::listBar(inner, grid, {{nullptr, nullptr, nullptr, "Button_Dy", "Button_Tc", "Button_Dc"}});
        inner->setLayout(b.row);
        tabs->addTab(inner, QStringLiteral("私教综合查询"));
        QStringList titles;
        lists::setDialogRunner([&](QDialog *d) {
            titles << d->windowTitle();
            return int(QDialog::Rejected);
        });
        b.print->click();
        QCOMPARE(titles, QStringList{QStringLiteral("私教管理")});
        page.show();
        b.exit->click();
        QVERIFY(!page.isVisible());
        QVERIFY(inner->isVisibleTo(&page));
    }

    void columnTableMakesTheColumnsAndFooters()
    {
        QWidget page;
        DataSet ds;
        ds.loadPacket(Packet{{{QStringLiteral("a"), FieldType::String, 10}, {QStringLiteral("b"), FieldType::Float, 0},
                              {QStringLiteral("c"), FieldType::String, 10}},
                             {{QStringLiteral("x"), 1.5, QStringLiteral("p")}, {QStringLiteral("y"), 2.25, QStringLiteral("q")}}});
        DataGrid *grid = lists::listGrid(&page, "DBGridEh1", &ds,
                                         {{"a", "甲", 90, lists::Foot::Caption}, {"b", "乙", 70, lists::Foot::Sum},
                                          {"c", "丙", 60, lists::Foot::Count}});
        QCOMPARE(grid->objectName(), QStringLiteral("DBGridEh1"));
        QCOMPARE(grid->dataSet(), &ds);
        QCOMPARE(grid->columnCount(), 3);
        QCOMPARE(grid->columnTitle(1), QStringLiteral("乙"));
        QCOMPARE(grid->columnWidth(0), 90);
        QCOMPARE(grid->footerValue(0), QStringLiteral("记录数："));
        QCOMPARE(grid->footerValue(1), QStringLiteral("3.75"));
        QCOMPARE(grid->footerValue(2), QStringLiteral("2"));
    }
};

QTEST_MAIN(TstEditListBar)
#include "tst_edit_list_bar.moc"
