// Every page the desk registers prints under its own title: the preview of
// "打印" on its bar and in its grid menus is titled as the page (or, on a
// page of tabs, as the tab whose list it prints), never by its objectName.

#include "backoffice/backoffice.h"
#include "core/lists/ListKit.h"
#include "core/net/TCM.h"
#include "core/public/AppPaths.h"
#include "core/shell/ShellRegistry.h"
#include "members/members.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/grid/DataGrid.h"
#include "tests/support/ClientSession.h"
#include "tests/support/ClientStateFixture.h"
#include "tests/support/TestServer.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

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

private Q_SLOTS:
    void initTestCase()
    {
        registerMemberScreens();
        registerBackofficeScreens();
        setMessageSink(&sink);
        apppaths::setBaseDir(tmp.path());
        QVERIFY(connectClient(server));
        state.signInAdmin().useDataModule(&cm).buildMemberSql();
    }
    void cleanupTestCase()
    {
        lists::setDialogRunner({});
        apppaths::setBaseDir(QString());
        setMessageSink(nullptr);
    }

    void everyPagePrintsUnderItsTitle()
    {
        QStringList titles;
        lists::setDialogRunner([&titles](QDialog *d) {
            if (qobject_cast<QPrintPreviewDialog *>(d))
                titles << d->windowTitle();
            return int(QDialog::Rejected);
        });
        QStringList printed;
        for (const QString &name : shell::registeredScreens()) {
            std::unique_ptr<QWidget> page(shell::screenFactory(name)());
            QVERIFY2(page, qPrintable(name));
            fillGrids(page.get());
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
            for (QTabWidget *tabs : page->findChildren<QTabWidget *>())
                for (int i = 0; i < tabs->count(); ++i)
                    own << tabs->tabText(i);
            for (const QString &t : titles)
                QVERIFY2(own.contains(t) && !t.isEmpty(),
                         qPrintable(name + QStringLiteral(": ") + t + QStringLiteral(" / ") + page->windowTitle()));
            if (asked)
                printed << name;
        }
        // The pages whose print this was written for are among them.
        for (const char *name : {"F_Hygl_Hyqj", "F_Hygl_Yxhy", "F_Xtsz_Hyklx", "F_Hygl_Hyxx"})
            QVERIFY2(printed.contains(QLatin1String(name)), name);
    }
};

QTEST_MAIN(TstListPages)
#include "tst_list_pages.moc"
