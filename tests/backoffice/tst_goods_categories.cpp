// What the goods screens used to take from the desk's main window now comes
// from owners: the goods categories the program holds (read by the start
// sequence, followed by the main window's tree, copied into each goods page
// as it opens and handed on by the goods page where they are edited), and
// the fingerprint engine of the PC. Against a real server.

#include "backoffice/goods/p_Spgl_Spjh.h"
#include "backoffice/goods/p_Spgl_Spxx.h"
#include "backoffice/goods/p_Spgl_Stock.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/net/TCM.h"
#include "core/public/AppPaths.h"
#include "core/shared/GoodsClassTree.h"
#include "core/shared/SystemCell.h"
#include "core/deskshell/MainWindow.h"
#include "core/state/AppState.h"
#include "platform/base/devices/fingerprint/SimulatedFingerprintEngine.h"
#include "platform/base/ui/MessageSink.h"
#include "tests/support/ClientSession.h"
#include "tests/support/ClientStateFixture.h"
#include "tests/support/DialogDriving.h"
#include "tests/support/TestServer.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {

bool hasNode(QTreeWidget *tree, const QString &num)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (NodeNum(*it) == num)
            return true;
    return false;
}

} // namespace

class TstGoodsCategories : public QObject {
    Q_OBJECT
    TestServer server;
    RecordingSink sink;
    QTemporaryDir tmp;
    ClientStateFixture state;
    TCM cm;

private Q_SLOTS:
    void initTestCase()
    {
        setMessageSink(&sink);
        apppaths::setBaseDir(tmp.path());
        QVERIFY(connectClient(server));
        state.signInAdmin().useDataModule(&cm);
        QVERIFY(Exec_SQL(QStringLiteral(
            "insert into Goods_Class (ID, Father_Num, Child_Num, NoteName) values (2, '00000001', '00000002', '饮料'),"
            "(3, '00000002', '00000003', '果汁'), (4, '00000001', '00000004', '器材')"), Saving::background()));
    }
    void cleanupTestCase()
    {
        apppaths::setBaseDir(QString());
        setMessageSink(nullptr);
    }

    void categoriesGoFromPageToPage()
    {
        // Before the program holds any, a page reads the table itself.
        QVERIFY(!goodsClassTree().held());
        {
            TF_Spgl_Spjh purchase(TF_Spgl_Spjh::Mode::Purchase);
            QVERIFY(hasNode(purchase.tree(), QStringLiteral("00000003")));
        }
        TForm1 desk(std::make_unique<SimulatedFingerprintEngine>());
        auto *shown = control<QTreeWidget>(&desk, "RzTreeView1");
        QCOMPARE(shown->topLevelItemCount(), 0);
        QVERIFY(goodsClassTree().load()); // the start sequence's step
        QVERIFY(hasNode(shown, QStringLiteral("00000003")));

        // A category another desk adds meanwhile shows at the next start:
        // the pages copy what the program holds.
        QVERIFY(Exec_SQL(QStringLiteral("insert into Goods_Class (ID, Father_Num, Child_Num, NoteName) "
                                        "values (9, '00000001', '00000009', '别处的')"), Saving::background()));
        TF_Spgl_Spxx page;
        page.show();
        QVERIFY(!hasNode(page.tree(), QStringLiteral("00000009")));
        QVERIFY(hasNode(page.tree(), QStringLiteral("00000003")));

        // One made on the goods page reaches the pages opened after it closed.
        page.tree()->setCurrentItem(page.tree()->topLevelItem(0));
        QTest::mouseClick(control<QPushButton>(&page, "Button_TreeAdd"), Qt::LeftButton);
        const QString made = NodeNum(page.tree()->currentItem());
        QVERIFY(!made.isEmpty() && made != QLatin1String(GoodsRootNum));
        QVERIFY(!hasNode(shown, made));
        page.close();
        QVERIFY(hasNode(shown, made));
        TF_Spgl_Spjh purchase(TF_Spgl_Spjh::Mode::Purchase);
        QVERIFY(hasNode(purchase.tree(), made));
        CategoryPicker picker;
        QVERIFY(hasNode(picker.tree(), made));
        QVERIFY(!hasNode(picker.tree(), QStringLiteral("00000009")));

        // A failed read keeps what the program holds.
        server.stop();
        QVERIFY(!goodsClassTree().load());
        QVERIFY(server.restart());
        QVERIFY(hasNode(shown, made));
        sink.clear();
    }

    // The desk's main window lends its engine to the screens while it exists.
    void fingerprintEngineWhileTheWindowExists()
    {
        auto engine = std::make_unique<SimulatedFingerprintEngine>();
        FingerprintEngine *made = engine.get();
        {
            TForm1 desk(std::move(engine));
            QCOMPARE(appState().run().devices.fingerprint, made);
            QCOMPARE(desk.ZKFPEngX1(), made);
        }
        QCOMPARE(appState().run().devices.fingerprint, static_cast<FingerprintEngine *>(nullptr));
    }
};

QTEST_MAIN(TstGoodsCategories)
#include "tst_goods_categories.moc"
