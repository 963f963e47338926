// The settings lists' add/change/delete bar: which button runs what, the
// order of the bar and of the grid menu, and the names each list keeps.

#include "core/lists/EditListBar.h"
#include "core/lists/ListKit.h"
#include "platform/ui/grid/DataGrid.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QtTest>

class TstEditListBar : public QObject {
    Q_OBJECT

private slots:
    void buttonsRunTheirActions_data()
    {
        QTest::addColumn<int>("set");
        QTest::newRow("tool buttons") << 0;
        QTest::newRow("speed buttons") << 1;
    }

    void buttonsRunTheirActions()
    {
        QFETCH(int, set);
        const lists::EditListBarNames &names =
            set == 0 ? lists::kToolButtonNames : lists::kSpeedButtonNames;
        const QString hint = set == 0 ? QStringLiteral("快捷键是：Esc") : QString();
        QWidget page;
        auto *bar = new QHBoxLayout(&page);
        const lists::EditListBar b = lists::addEditListBar(&page, bar, names, hint);
        auto *grid = new DataGrid(&page);

        QStringList ran;
        const lists::RowActions rows{[&] { ran << QStringLiteral("add"); }, [&] { ran << QStringLiteral("edit"); },
                                     [&] { ran << QStringLiteral("remove"); }};
        lists::connectEditListBar(b, &page, grid, rows, [&] { ran << QStringLiteral("exit"); });

        // The bar's order and texts, found by each list's own names.
        const QStringList texts{QStringLiteral("添加"), QStringLiteral("修改"), QStringLiteral("删除"),
                                QStringLiteral("打印"), QStringLiteral("退出"), QStringLiteral("导出")};
        for (int i = 0; i < 6; ++i) {
            auto *button = page.findChild<QToolButton *>(QString::fromLatin1(names[size_t(i)]));
            QVERIFY2(button, names[size_t(i)]);
            QCOMPARE(bar->indexOf(button), i);
            QCOMPARE(button->text(), texts[i]);
        }
        QCOMPARE(b.exit->toolTip(), hint);

        // Printing an empty list does nothing (a list with rows opens the preview).
        for (QToolButton *button : {b.add, b.edit, b.remove, b.print, b.exit})
            button->click();
        emit grid->doubleClicked(QModelIndex());
        QCOMPARE(ran, (QStringList{QStringLiteral("add"), QStringLiteral("edit"), QStringLiteral("remove"),
                                   QStringLiteral("exit"), QStringLiteral("edit")}));

        // "导出" exports this grid: it asks for a file name (here: cancelled).
        DataSet ds;
        ds.loadPacket(Packet{{{QStringLiteral("name"), FieldType::String, 10}}, {{QStringLiteral("一")}}});
        grid->setDataSet(&ds);
        int asked = 0;
        lists::setSaveNameChooser([&](QWidget *, const QString &) { ++asked; return QString(); });
        b.exportTo->click();
        lists::setSaveNameChooser({});
        QCOMPARE(asked, 1);
        QCOMPARE(ran.size(), 5);
    }

    void rowMenuPutsTheRowActionsBeforeExport()
    {
        QWidget page;
        auto *grid = new DataGrid(&page);
        QStringList ran;
        QMenu *menu = lists::addRowMenu(&page, grid,
                                        {[&] { ran << QStringLiteral("add"); }, [&] { ran << QStringLiteral("edit"); },
                                         [&] { ran << QStringLiteral("remove"); }});
        QStringList texts;
        for (QAction *a : menu->actions())
            if (!a->isSeparator())
                texts << a->text();
        QCOMPARE(texts, (QStringList{QStringLiteral("设置显示列"), QStringLiteral("添加"), QStringLiteral("修改"),
                                     QStringLiteral("删除"), QStringLiteral("导出"), QStringLiteral("打印")}));
        for (QAction *a : menu->actions())
            if (a->text() == QStringLiteral("修改") || a->text() == QStringLiteral("删除"))
                a->trigger();
        QCOMPARE(ran, (QStringList{QStringLiteral("edit"), QStringLiteral("remove")}));
    }
};

QTEST_MAIN(TstEditListBar)
#include "tst_edit_list_bar.moc"
