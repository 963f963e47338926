// Every page the desk registers, docked as the desk docks it: the preview
// of "打印" on its bar and in its grid menus is titled as the page (or, on
// a page of tabs, as the tab whose list it prints), never by its objectName
// nor the main window's; its "退出" closes the page alone (the desk stays,
// asking nothing); and its bars stand in the order the page gives them.

#include "backoffice/backoffice.h"
#include "core/lists/ListKit.h"
#include "core/net/TCM.h"
#include "core/deskshell/MainWindow.h"
#include "core/public/AppPaths.h"
#include "core/shell/ShellRegistry.h"
#include "members/members.h"
#include "platform/base/devices/fingerprint/SimulatedFingerprintEngine.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/grid/DataGrid.h"
#include "tests/support/ClientSession.h"
#include "tests/support/ClientStateFixture.h"
#include "tests/support/TestServer.h"

#include <QAbstractButton>
#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

class TstListPages : public QObject {
    Q_OBJECT
    TestServer server;
    ClientStateFixture state;
    TCM cm;
    RecordingSink sink;
    QTemporaryDir tmp;

    // A grid with nothing to show prints nothing: the page's query runs
    // ("查询" where the page waits for it), and each grid left empty gets
    // a blank row (of its columns where no query ran).
    static void fillGrids(QWidget *page)
    {
        for (QAbstractButton *b : page->findChildren<QAbstractButton *>())
            if (b->text() == QStringLiteral("查询") && b->isEnabled())
                b->click();
        for (DataGrid *grid : page->findChildren<DataGrid *>()) {
            DataSet *ds = grid->dataSet();
            if (!ds || (ds->active() && ds->recordCount() > 0))
                continue;
            if (ds->active()) {
                ds->append();
                ds->post();
                continue;
            }
            QVector<FieldDef> fields;
            QVariantList row;
            for (int i = 0; i < grid->columnCount(); ++i) {
                fields.append({grid->column(i).fieldName, FieldType::String, 20});
                row.append(QString());
            }
            if (!fields.isEmpty())
                ds->loadPacket(Packet{fields, {row}});
        }
    }

    // The buttons of each row that holds a "退出", in the row's order, by
    // their captions ("导出 打印 退出"); a page of tabs has a row for each.
    static QStringList barsOf(QWidget *page)
    {
        QStringList bars;
        for (QHBoxLayout *row : page->findChildren<QHBoxLayout *>()) {
            QStringList captions;
            bool exits = false;
            for (int i = 0; i < row->count(); ++i)
                if (auto *b = qobject_cast<QAbstractButton *>(row->itemAt(i)->widget())) {
                    captions << b->text();
                    exits = exits || b->text() == QStringLiteral("退出");
                }
            if (exits)
                bars << captions.join(QLatin1Char(' '));
        }
        return bars;
    }

    std::unique_ptr<TForm1> desk;

    QWidget *dock(const QString &name)
    {
        QWidget *page = desk->openScreen(name);
        QCoreApplication::processEvents();
        return page;
    }

private Q_SLOTS:
    void initTestCase()
    {
        registerMemberScreens();
        registerBackofficeScreens();
        setMessageSink(&sink);
        apppaths::setBaseDir(tmp.path());
        QVERIFY(connectClient(server));
        state.signInAdmin().useDataModule(&cm).buildMemberSql();
        desk = std::make_unique<TForm1>(std::make_unique<SimulatedFingerprintEngine>());
        desk->resize(1280, 860);
        desk->show();
        QTest::qWait(10);
        desk->Timer_Mrtx->stop();
    }
    void cleanupTestCase()
    {
        sink.pushAnswer(MsgYes);
        desk.reset();
        lists::setDialogRunner({});
        apppaths::setBaseDir(QString());
        setMessageSink(nullptr);
    }

    void everyDockedPagePrintsUnderItsTitleAndExitsAlone()
    {
        QStringList titles;
        lists::setDialogRunner([&titles](QDialog *d) {
            if (qobject_cast<QPrintPreviewDialog *>(d))
                titles << d->windowTitle();
            return int(QDialog::Rejected);
        });
        QTabWidget *tabs = desk->AdvPageControl1;
        const int docked = tabs->count();
        QStringList printed, exited;
        for (const QString &name : shell::registeredScreens()) {
            QPointer<QWidget> page = dock(name);
            QVERIFY2(page && tabs->count() == docked + 1, qPrintable(name));
            QVERIFY2(page->window() == desk.get(), qPrintable(name));
            fillGrids(page);
            titles.clear();
            int asked = 0;
            for (QAbstractButton *b : page->findChildren<QAbstractButton *>())
                if (b->text() == QStringLiteral("打印") && b->isEnabled()) {
                    b->click();
                    ++asked;
                }
            for (QMenu *menu : page->findChildren<QMenu *>(QStringLiteral("PopupMenu1")))
                for (QAction *a : menu->actions())
                    if (a->text() == QStringLiteral("打印")) {
                        a->trigger();
                        ++asked;
                    }
            QCOMPARE(titles.size(), asked);
            // The page's title; a page of tabs prints a tab's list under
            // that tab's caption.
            QStringList own{page->windowTitle()};
            if (name == QLatin1String("F_Hygl_Sjgl")) // the purchases' two grids print as "汇总" and "明细"
                own << QStringLiteral("汇总") << QStringLiteral("明细");
            for (QTabWidget *pageTabs : page->findChildren<QTabWidget *>())
                for (int i = 0; i < pageTabs->count(); ++i)
                    own << pageTabs->tabText(i);
            for (const QString &t : titles)
                QVERIFY2(own.contains(t) && !t.isEmpty() && t != desk->windowTitle(),
                         qPrintable(name + QStringLiteral(": ") + t + QStringLiteral(" / ") + page->windowTitle()));
            if (asked)
                printed << name;

            // Each "退出" (a page of tabs may have one on each) closes the
            // page and nothing else.
            const QList<QAbstractButton *> all = page->findChildren<QAbstractButton *>();
            const int exits = int(std::count_if(all.cbegin(), all.cend(),
                                                [](QAbstractButton *b) { return b->text() == QStringLiteral("退出"); }));
            for (int i = 0; i < exits; ++i) {
                if (!page)
                    page = dock(name);
                QList<QAbstractButton *> buttons;
                for (QAbstractButton *b : page->findChildren<QAbstractButton *>())
                    if (b->text() == QStringLiteral("退出"))
                        buttons << b;
                QCOMPARE(buttons.size(), exits);
                sink.clear();
                buttons[i]->click();
                QCoreApplication::processEvents();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                QVERIFY2(!sink.containsText(QStringLiteral("是否要退出该系统?")), qPrintable(name));
                QVERIFY2(desk->isVisible(), qPrintable(name));
                QVERIFY2(!page && tabs->count() == docked, qPrintable(name + QStringLiteral(" ") + QString::number(i)));
            }
            if (exits)
                exited << name;
            if (page) {
                desk->AdvPageControl1->setCurrentWidget(desk->pageOf(page));
                desk->TabClose();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
            QCOMPARE(tabs->count(), docked);
        }
        // The pages whose print this was written for are among them.
        for (const char *name : {"F_Hygl_Hyqj", "F_Hygl_Yxhy", "F_Xtsz_Hyklx", "F_Hygl_Hyxx", "F_Ygkq_Kqhz"})
            QVERIFY2(printed.contains(QLatin1String(name)), name);
        // Every page has its 退出 but the staff sign-in, which is no list.
        QStringList lists = shell::registeredScreens();
        lists.removeAll(QStringLiteral("F_Ygkq_Ygkq"));
        QCOMPARE(exited, lists);
    }

    // The rows with a "退出", as each page's description orders its buttons
    // (a query bar's controls before them where the buttons join it).
    void everyBarStandsInItsOrder()
    {
        const QString reportBar = QStringLiteral("▼ 查询 导出 打印 退出");
        const QString editBar = QStringLiteral("添加 修改 删除 打印 退出 导出");
        const QMap<QString, QStringList> expected{
            {"F_Hygl_Hyjf", {"导出 打印 退出", "导出 打印 退出", "导出 打印 退出", "导出 打印 退出 会员还款",
                             "导出 打印 退出 会籍续费 会籍退费 储值交费 储值退费"}},
            {"F_Hygl_Hyqj", {"添加 销假 删除 批量请假 导出 打印 退出"}},
            {"F_Hygl_Hyxx", {"添加会员 修改会员 删除会员 导出会员 导入会员 打印 退出 批量制卡 会籍续费"}},
            {"F_Hygl_Sjgl", {"查询 导出 打印 退出", "导出 打印 退出 删除记录 购买私教 私教项目"}},
            {"F_Hygl_Sjtx", {"所有提醒 会员到期提醒 衣柜到期提醒 会员生日提醒 查询 高级查询 导出 打印 退出"}},
            {"F_Hygl_Yggl", {"导出 打印 退出 衣柜续费 衣柜出租 会员退柜 会员换柜"}},
            {"F_Hygl_Yxhy", {"添加 修改 删除 转正 导出 打印 退出"}},
            {"F_Jbtj", {"查询 打印 开始交班 退出"}},
            {"F_Spgl_Jhcx", {reportBar}},
            {"F_Spgl_Spjh", {"修改 删除 保存 退出"}},
            {"F_Spgl_Spth", {"修改 删除 保存 退出"}},
            {"F_Spgl_Spxx", {"添加商品 修改商品 删除商品 导出商品 导入商品 打印 退出"}},
            {"F_Spgl_Stock", {"查看明细 导出 打印 退出"}},
            {"F_Spgl_Xfcx", {reportBar}},
            {"F_Tjbb_Dhsptj", {reportBar}},
            {"F_Tjbb_Hyjftj", {reportBar}},
            {"F_Tjbb_Hylftj", {"快速日期▼ 导出 打印 退出"}},
            {"F_Tjbb_Hyxftj", {reportBar}},
            {"F_Tjbb_Sjtj", {reportBar}},
            {"F_Tjbb_Ygyj", {"快速日期▼ 导出 打印 退出"}},
            {"F_Tjbb_Yybb", {"当天营业 当月营业 自定义查询 查询 导出 打印 退出"}},
            {"F_Xtsc_Personnel", {editBar}},
            {"F_Xtsc_Qx", {editBar}},
            {"F_Xtsz_Hyklx", {editBar + QStringLiteral(" 显示禁用类型")}},
            {"F_Xtsz_Ygsz", {editBar}},
            {"F_Ygkq_Kqhz", {"导出 打印 退出"}},
            {"F_Ygkq_Kqjl", {"导出 打印 退出"}},
            {"F_Ygkq_Sbsj", {editBar}},
            {"F_Ygkq_Ygkq", {}}, // the sign-in page, no list
            {"F_Ygqk_Ygqj", {"添加 销假 导出 打印 退出"}},
        };
        for (const QString &name : shell::registeredScreens()) {
            std::unique_ptr<QWidget> page(shell::screenFactory(name)());
            QStringList bars = barsOf(page.get());
            QStringList want = expected.value(name);
            bars.sort();
            want.sort();
            QCOMPARE(bars.join(QStringLiteral(" / ")), want.join(QStringLiteral(" / ")));
        }
        QCOMPARE(shell::registeredScreens().size(), expected.size());
    }

    // The grid menus the kit makes, in their order ("设置显示列", the row
    // actions, "导出" "打印").
    void gridMenusStandInTheirOrder()
    {
        const QMap<QString, QStringList> expected{
            {"F_Hygl_Hyqj", {"设置显示列 添加 销假 删除 导出 打印"}},
            {"F_Hygl_Yxhy", {"设置显示列 添加 修改 删除 转正 导出 打印"}},
            {"F_Hygl_Sjtx", {"设置显示列 导出 打印"}},
            {"F_Ygqk_Ygqj", {"设置显示列 添加 销假 导出 打印"}},
            {"F_Xtsz_Hyklx", {"设置显示列 添加 修改 删除 导出 打印"}},
            {"F_Spgl_Spxx", {"设置显示列 添加商品 修改商品 删除商品 导出商品 导入商品 打印 禁用商品"}},
            {"F_Hygl_Yggl", {"设置显示列 衣柜出租 衣柜续费 会员退柜 会员换柜 导出 打印", "设置显示列 导出 打印 补打小票"}},
        };
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            std::unique_ptr<QWidget> page(shell::screenFactory(it.key())());
            QStringList menus;
            for (QMenu *menu : page->findChildren<QMenu *>(QStringLiteral("PopupMenu1"))) {
                QStringList texts;
                for (QAction *a : menu->actions())
                    if (!a->isSeparator())
                        texts << a->text();
                menus << texts.join(QLatin1Char(' '));
            }
            QStringList want = it.value();
            menus.sort();
            want.sort();
            QCOMPARE(menus.join(QStringLiteral(" / ")), want.join(QStringLiteral(" / ")));
        }
    }
};

QTEST_MAIN(TstListPages)
#include "tst_list_pages.moc"
