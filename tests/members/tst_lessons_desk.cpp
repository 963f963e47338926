// Private lessons at the front desk, offscreen against a real Pranaserver:
// buy ten lessons, use two, and find eight left in the desk's lists, on
// the use receipt and on its reprint; the status guard of both actions; a
// purchase paid from the stored value shows the balance left, on the panel
// and in the next lesson use, and its receipt names the operator.

#include "core/lists/ListKit.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/net/TCM.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "members/frontdesk/p_Hyxf.h"
#include "members/lessons/LessonActions.h"
#include "members/lessons/p_Hygl_SjglAdd.h"
#include "members/lessons/p_Hyxf_Sjxf.h"
#include "members/members.h"
#include "platform/base/Clock.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/text/Gbk.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/print/RawPrinter.h"
#include "tests/support/ClientQueries.h"
#include "tests/support/ClientSession.h"
#include "tests/support/ClientStateFixture.h"
#include "tests/support/DialogDriving.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// E01 and E03 are active cards, E02 has M_zt 2, the state both desk actions refuse. The one lesson
// item costs 100, so eight lessons take 800 from E03's 1000. The dialog runner finds the coach and
// the item by their texts, so a name changed here must be changed there too.
const char kFixture[] =
    "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Ts, Hylx_zt) values ('01', '年卡', 365, 1);"
    "insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_Ts, M_Kkrq, M_Dqrq, M_zt, Chain_ID) values "
    "('E01', '学员', '01', -1, 365, '2026-01-01', '2027-01-01', 0, '01'),"
    "('E02', '停用', '01', -1, 365, '2026-01-01', '2027-01-01', 2, '01');"
    "insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_Ts, M_Kkrq, M_Dqrq, M_zt, Chain_ID, M_Money) values "
    "('E03', '储值', '01', -1, 365, '2026-01-01', '2027-01-01', 0, '01', 1000);"
    "insert into Personnel (Personnel_ID, Personnel_Mc, Personnel_Zw, Personnel_Zt) values ('1', '王教练', '教练', 0);"
    "insert into Sjxm (Sjxm_Mc, Sjxm_Je) values ('瑜伽', 100)";

} // namespace

// Each test opens its own TF_Hyxf on its own card, while server, sink and recorder are shared. Qt
// Test runs the slots in the order written, and buyTenUseTwo counts on being first: it checks the
// sink and the opened list without clearing them.
class TstLessonsDesk : public QObject {
    Q_OBJECT
    TestServer server{TestServer::Options{QStringLiteral("2026-12-14 10:00:00")}};
    RecordingSink sink;
    RecordingRawPrinter printer;
    QTemporaryDir tmp;
    TCM *cm = nullptr;
    ClientStateFixture state;
    // Class names of the dialogs handed to the runner, in order, including those it rejects.
    QStringList opened;
    // What the runner enters into the next purchase. A test that changes them puts them back.
    QString method = QStringLiteral("现金"), count = QStringLiteral("10");
    QString useBalance; // what the lesson-use dialog showed as the balance

private Q_SLOTS:
    void initTestCase()
    {
        registerMemberScreens();
        QVERIFY(tmp.isValid());
        apppaths::setBaseDir(tmp.path());
        setMessageSink(&sink);
        rawprint::useRecorder(&printer);
        // The same moment the server is started with, so client and server agree on the day; the
        // fixture's cards run to 2027-01-01 and are still valid then.
        Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
        QVERIFY(connectClient(server));
        cm = new TCM;
        state.signInAdmin().useDataModule(cm).buildMemberSql();
        QVERIFY(Exec_SQL(QString::fromUtf8(kFixture), Saving::background()));
        IniFile ini(apppaths::sysSetupIni());
        ini.writeBool(QStringLiteral("xp"), QStringLiteral("CheckBox_Dyxp"), true);
        ini.writeInteger(QStringLiteral("xp"), QStringLiteral("RadioButton_Xp"), 0);
        ini.writeString(QStringLiteral("xp"), QStringLiteral("Print_Name"), QStringLiteral("POS58"));
        // Stands in for showing a dialog: it fills the boxes, presses the save handler and returns
        // the dialog's own result. A dialog that refused to save still has result 0, which equals
        // Rejected.
        lists::setDialogRunner([this](QDialog *dlg) -> int {
            opened << dlg->metaObject()->className();
            if (auto *d = qobject_cast<TF_Hygl_SjglAdd *>(dlg)) {
                auto *coach = control<QComboBox>(d, "AdvComboBox_Jsjl");
                coach->setCurrentIndex(coach->findText(QStringLiteral("王教练")));
                auto *item = control<QComboBox>(d, "AdvComboBox_Xmmc");
                item->setCurrentIndex(item->findText(QStringLiteral("瑜伽")));
                // setCurrentIndex emits no activated signal and setText no textEdited, so the
                // handlers are called directly after each entry and before saving.
                d->AdvComboBox_XmmcChange();
                control<QLineEdit>(d, "AdvEdit_Sl")->setText(count);
                d->AmountChange();
                auto *methods = control<QComboBox>(d, "AdvComboBox_Fkfs");
                methods->setCurrentIndex(methods->findText(method));
                d->Button1Click();
                return d->result();
            }
            if (auto *d = qobject_cast<TF_Hyxf_Sjxf *>(dlg)) {
                // Read before anything is entered, so it is the balance the dialog opened with.
                useBalance = control<QLabel>(d, "Label_Knje")->text();
                control<QLineEdit>(d, "AdvEdit_Sl")->setText(QStringLiteral("2"));
                control<QCheckBox>(d, "CheckBox2")->setChecked(true);
                d->CheckBox2Click();
                d->Button1Click();
                return d->result();
            }
            // An unexpected dialog is turned down instead of waiting for a user.
            return QDialog::Rejected;
        });
    }
    void cleanupTestCase()
    {
        // The runner, the recorder and the sink are held through pointers into this object, so
        // they are released here; the data module is detached from the state before it is deleted.
        lists::setDialogRunner({});
        rawprint::setFactory({});
        setMessageSink(nullptr);
        Clock::reset();
        state.useDataModule(nullptr);
        delete cm;
    }

    void buyTenUseTwo()
    {
        TF_Hyxf desk;
        desk.SelectHyxx(QStringLiteral("E01"), true);
        QCOMPARE(desk.shownCard(), QStringLiteral("E01"));
        lessons::buyAtDesk(desk);
        QVERIFY2(sink.count() == 0, qPrintable(sink.texts().join(';')));
        QCOMPARE(desk.CDS_Sjjl.asString(QStringLiteral("sysl")), QStringLiteral("10"));

        // A purchase prints a receipt of its own, as the next test shows, so the recorder is
        // emptied to count the use receipt alone.
        printer.clear();
        lessons::useAtDesk(desk);
        QCOMPARE(opened, (QStringList{"TF_Hygl_SjglAdd", "TF_Hyxf_Sjxf"}));
        QVERIFY2(sink.count() == 0, qPrintable(sink.texts().join(';')));
        QCOMPARE(desk.CDS_Sjjl.recordCount(), 1);
        // The quantity bought stays 10 while the remainder falls by the two used: 10 - 2 = 8. The
        // use record below carries the same 8.
        QCOMPARE(desk.CDS_Sjjl.asString(QStringLiteral("gmsl")) + QLatin1Char('|') + desk.CDS_Sjjl.asString(QStringLiteral("sysl")),
                 QStringLiteral("10|8"));
        QCOMPARE(desk.CDS_Sjxf.asString(QStringLiteral("Sjxf_Sl")) + QLatin1Char('|') + desk.CDS_Sjxf.asString(QStringLiteral("Sjxf_Sysl")),
                 QStringLiteral("2|8"));
        QCOMPARE(printer.jobs().size(), 1);
        // The job holds GBK bytes and is converted before the search. The line break after the 8
        // keeps a number such as 80 from matching.
        QVERIFY(gbk::fromAnsi(printer.jobs()[0].data).contains(QStringLiteral("剩余次数：8\n")));
        // The option is remembered.
        QVERIFY(IniFile(apppaths::sysSetupIni()).readBool(QStringLiteral("F_Hyxf_Sjxf"), QStringLiteral("CheckBox2")));

        // The reprint must match the first receipt byte for byte.
        lessons::reprintUse(desk);
        QCOMPARE(printer.jobs().size(), 2);
        QCOMPARE(printer.jobs()[1].data, printer.jobs()[0].data);
    }

    void storedValuePurchaseShowsTheBalanceLeft()
    {
        TF_Hyxf desk;
        desk.SelectHyxx(QStringLiteral("E03"), true);
        auto *balance = control<QLabel>(&desk, "Label_Money");
        QCOMPARE(balance->text(), QStringLiteral("1000.00元"));
        // The runner reads these during the click below, so they are set first. They are restored
        // right after it, ahead of the checks, because a failing check leaves the function at
        // once.
        method = QStringLiteral("储值卡");
        count = QStringLiteral("8");
        printer.clear();
        sink.clear();
        control<QPushButton>(&desk, "Button17")->click();
        method = QStringLiteral("现金");
        count = QStringLiteral("10");
        QVERIFY2(sink.count() == 0, qPrintable(sink.texts().join(';')));
        // 1000 - 8 x 100 = 200, checked in the server's row and then on the panel, which must
        // refresh without selecting the member again.
        QCOMPARE(queryValue(QStringLiteral("select M_Money from Member where M_Hykh='E03'")).toDouble(), 200.0);
        QCOMPARE(balance->text(), QStringLiteral("200.00元"));
        QCOMPARE(desk.CDS_Sjjl.asString(QStringLiteral("sysl")), QStringLiteral("8"));
        QCOMPARE(printer.jobs().size(), 1);
        QVERIFY(gbk::fromAnsi(printer.jobs()[0].data).contains(QStringLiteral("\n操作员：admin\n")));
        // The next lesson use offers the balance the card holds.
        control<QPushButton>(&desk, "Button18")->click();
        QCOMPARE(useBalance, QStringLiteral("200.00元"));
    }

    void disabledMemberIsRefused()
    {
        TF_Hyxf desk;
        desk.SelectHyxx(QStringLiteral("E02"), true);
        // Earlier tests left names in the list; it must be empty here to prove that neither action
        // got as far as opening its dialog.
        opened.clear();
        sink.clear();
        lessons::buyAtDesk(desk);
        lessons::useAtDesk(desk);
        QVERIFY(opened.isEmpty());
        QCOMPARE(sink.texts(), (QStringList{QStringLiteral("该会员状态为不用，不能购买私教！"),
                                            QStringLiteral("该会员状态为不用，不能消费私教！")}));
    }
};

QTEST_MAIN(TstLessonsDesk)
#include "tst_lessons_desk.moc"
