// The main window with the screens this build registers, against a real
// Pranaserver: no menu item does nothing (it opens its screen, or says the
// screen is not built, or that the operator may not), "付款方式设置" edits the
// payment methods, "操作日志" opens the log, and the card types, opened
// from the menu, show their grid menu in its order and close on Esc
// without the exit question.

#include "backoffice/backoffice.h"
#include "core/lists/ListKit.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/net/TCM.h"
#include "core/public/AppPaths.h"
#include "core/deskshell/MainWindow.h"
#include "members/members.h"
#include "platform/base/devices/fingerprint/SimulatedFingerprintEngine.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/grid/DataGrid.h"
#include "tests/support/ClientSession.h"
#include "tests/support/ClientStateFixture.h"
#include "tests/support/TestServer.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QtTest>

class TstShellMenus : public QObject {
    Q_OBJECT
    TestServer server;
    RecordingSink sink;
    QTemporaryDir tmp;
    TCM cm;
    ClientStateFixture state;
    std::unique_ptr<TForm1> w;
    QStringList dialogs; // class names of the dialogs that ran

    QTabWidget *tabs() { return w->AdvPageControl1; }
    void closePages()
    {
        for (int guard = 0; tabs()->count() > 1 && guard < 20; ++guard) {
            tabs()->setCurrentIndex(tabs()->count() - 1);
            w->TabClose();
            QCoreApplication::processEvents();
        }
        QTRY_COMPARE(tabs()->count(), 1);
    }

private Q_SLOTS:
    void initTestCase()
    {
        setMessageSink(&sink);
        apppaths::setBaseDir(tmp.path());
        QVERIFY(connectClient(server));
        state.signInAdmin().useDataModule(&cm).buildMemberSql();
        registerMemberScreens();
        registerBackofficeScreens();
        // Dialogs shown through the list kit are recorded, not shown.
        lists::setDialogRunner([this](QDialog *d) {
            dialogs << QString::fromLatin1(d->metaObject()->className());
            return int(QDialog::Rejected);
        });
        w = std::make_unique<TForm1>(std::make_unique<SimulatedFingerprintEngine>());
        w->resize(1200, 800);
    }
    void init()
    {
        sink.clear();
        dialogs.clear();
    }
    void cleanupTestCase()
    {
        lists::setDialogRunner({});
        sink.pushAnswer(MsgYes);
        w.reset();
        setMessageSink(nullptr);
    }

    void everyMenuItemDoesSomething()
    {
        // Dialogs that run their own exec() are closed as soon as they are up.
        QStringList modal;
        QTimer watchdog;
        connect(&watchdog, &QTimer::timeout, this, [&modal] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                modal << QString::fromLatin1(d->metaObject()->className());
                d->reject();
            }
        });
        watchdog.start(20);
        QList<QAction *> items;
        for (QAction *top : w->menuBar()->actions())
            for (QAction *a : top->menu()->actions())
                if (!a->isSeparator())
                    items << a;
        items += w->PopupMenu1->actions();
        QCOMPARE(items.size(), 38); // five menus of frame buttons, four more settings items, the shift menu
        QStringList silent, notBuilt;
        for (QAction *a : items) {
            sink.clear();
            dialogs.clear();
            modal.clear();
            const int pages = tabs()->count();
            a->trigger();
            QCoreApplication::processEvents();
            if (tabs()->count() == pages && dialogs.isEmpty() && modal.isEmpty() && sink.count() == 0)
                silent << a->text();
            if (sink.containsText(TForm1::notBuiltText(a->text())))
                notBuilt << a->text();
            closePages();
        }
        QVERIFY2(silent.isEmpty(), qPrintable(silent.join(QLatin1Char(' '))));
        qInfo("not built in this build: %s", qPrintable(notBuilt.join(QLatin1Char(' '))));
    }

    void paymentMethodsItemEditsTheStoredList()
    {
        QVERIFY(Exec_SQL(QStringLiteral("update Xtcs set Fkfs=%1").arg(QuotedStr(QStringLiteral("现金\r\n刷卡\r\n微信"))), Saving::background()));
        QString title, shown;
        lists::setDialogRunner([&](QDialog *d) {
            d->show(); // loads the list of its Tag
            title = d->windowTitle();
            shown = d->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->toPlainText();
            d->hide();
            return int(QDialog::Rejected);
        });
        w->menuAction(QStringLiteral("系统设置"), QStringLiteral("付款方式设置"))->trigger();
        lists::setDialogRunner([this](QDialog *d) {
            dialogs << QString::fromLatin1(d->metaObject()->className());
            return int(QDialog::Rejected);
        });
        QCOMPARE(title, QStringLiteral("编辑付款方式"));
        QCOMPARE(shown, QStringLiteral("现金\n刷卡\n微信"));
    }

    void operatorLogItemOpensTheLog()
    {
        w->menuAction(QStringLiteral("系统设置"), QStringLiteral("操作日志"))->trigger();
        QCOMPARE(dialogs, QStringList{QStringLiteral("TF_Log")});
        QCOMPARE(sink.count(), 0);
    }

    void cardTypesMenuOrderAndEsc()
    {
        w->show();
        QApplication::setActiveWindow(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        w->menuAction(QStringLiteral("系统设置"), QStringLiteral("会员类型"))->trigger();
        QCOMPARE(tabs()->count(), 2);
        QWidget *page = tabs()->currentWidget();
        auto *grid = page->findChild<DataGrid *>(QStringLiteral("DBGridEh1"));
        QVERIFY(grid);
        auto *menu = grid->findChild<QMenu *>(QStringLiteral("PopupMenu1"));
        QVERIFY(menu);
        QStringList texts;
        for (QAction *a : menu->actions())
            texts << a->text();
        QCOMPARE(texts, (QStringList{"设置显示列", "添加", "修改", "删除", "导出", "打印"}));

        grid->view()->setFocus();
        QTest::keyClick(grid->view(), Qt::Key_Escape);
        QTRY_COMPARE(tabs()->count(), 1);
        QCOMPARE(sink.count(), 0);
        QVERIFY(w->isVisible());
        w->hide();
    }
};

QTEST_MAIN(TstShellMenus)
#include "tst_shell_menus.moc"
