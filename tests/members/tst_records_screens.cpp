// The member records' screens on a real Pranaserver: the frame's buttons,
// the member list's delete (with a face terminal that fails afterwards)
// and manual opening, the batch cards stopping at a duplicate, the import
// refusing a file, the template download, the leave dialogs and the batch
// leave, the prospects page and a prospect turned member, the member
// list's search box and the capture dialog (start, refusal, second finger).

#include "core/lists/ListKit.h"
#include "core/logic/devices/TemplateDownload.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/net/TCM.h"
#include "core/public/AppPaths.h"
#include "core/shell/ShellRegistry.h"
#include "members/members.h"
#include "members/member/p_Hygl_HyxxAdd.h"
#include "members/records/LeaveScreens.h"
#include "members/records/ProspectScreens.h"
#include "members/records/RecordDialogs.h"
#include "platform/ui/grid/DataGrid.h"
#include "members/records/p_Hygl.h"
#include "members/records/p_Hygl_Hyxx.h"
#include "platform/base/Clock.h"
#include "platform/base/devices/fingerprint/SimulatedFingerprintEngine.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/ui/MessageSink.h"
#include "tests/support/ClientQueries.h"
#include "tests/support/ClientSession.h"
#include "tests/support/ClientStateFixture.h"
#include "tests/support/MemberScreensCase.h"
#include "tests/support/DialogDriving.h"
#include "tests/support/PrintedCells.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Rows the tests share, with each member cast for a particular case: S01 has a leave, a Sjtx row
// and a charge, so a delete has something to remove in each table; S02 rents locker Y01; S03 has
// no opening or expiry date; B002 sits in the middle of the batch B001 to B003; P01 is already on
// leave through December and P04 has state 2. The second prospect's consultant 已离职 has no
// Personnel row. Many expected dates below are computed from these, so changing a date, a day
// count or a price here changes them too.
const char kFixture[] =
    "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_zt) values ('02', '月卡', 0, 30, 300, 1),"
    "('05', '季卡', 0, 90, 800, 1);"
    "insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_Ts, M_Kkrq, M_Dqrq, M_zt, M_Idkh, Chain_ID) values "
    "('S01', '删除我', '02', -1, 30, '2026-12-01', '2026-12-31', 0, 'ID1', '01'),"
    "('S02', '租柜', '02', -1, 30, '2026-12-01', '2026-12-31', 0, '', '01'),"
    "('S03', '未开卡', '02', -1, 30, '', '', 0, '', '01'),"
    "('S04', '请假', '02', -1, 30, '2026-12-01', '2027-01-31', 0, '', '01'),"
    "('B002', '已有', '02', -1, 30, '2026-12-01', '2026-12-31', 0, '', '01'),"
    "('P01', '在假', '05', -1, 90, '2026-10-01', '2027-03-31', 0, '', '01'),"
    "('P02', '可请', '05', -1, 90, '2026-10-01', '2027-03-31', 0, '', '01'),"
    "('P03', '不选', '05', -1, 90, '2026-10-01', '2027-03-31', 0, '', '01'),"
    "('P04', '已停', '05', -1, 90, '2026-10-01', '2027-03-31', 2, '', '01');"
    "insert into Hyqj (Hyqj_Hykh, Hyqj_Begin, Hyqj_End, Hyqj_Ts) values ('S01', '2026-11-01', '2026-11-05', 4),"
    "('P01', '2026-12-01', '2026-12-31', 30);"
    "insert into Sjtx (Sjtx_Hykh, Sjtx_Bz) values ('S01', '回访');"
    "insert into Hylxjfjl (Hylxjfjl_M_Hykh, Hylxjfjl_rq, Hylxjfjl_Hylx, Hylxjfjl_Ysje, Hylxjfjl_Ssje) values "
    "('S01', '2026-12-01 10:00:00', '月卡', 300, 300);"
    "insert into Ygxx (Ygxx_ID, Ygxx_Mc, Ygxx_zt, Chain_ID, Ygxx_Hykh, Ygxx_Dqrq) values ('Y01', '1号柜', 1, '01', 'S02', '2026-12-31');"
    "insert into Personnel (Personnel_Mc, Personnel_Zw, Personnel_Zt, Chain_Name) values ('顾问甲', '会籍顾问', 0, '总店');"
    "insert into Temp_Hyxx (Temp_Mc, Temp_Mcjm, Temp_Lxdh, Temp_Lxdz, Temp_Yg, Temp_Bz, U_Name, Chain_ID, Date_Time) values "
    "('意向甲', 'yxj', '13900000001', '东街1号', '顾问甲', '想学瑜伽', 'admin', '01', '2026-12-14 09:00'),"
    "('意向乙', 'yxy', '13900000002', '西街2号', '已离职', '', 'admin', '01', '2026-12-14 09:30')";

} // namespace

// One server and one database serve the whole class, and Qt Test runs the slots in the order they
// are declared, so a slot sees what the earlier ones left: S01 is gone after the delete test, and
// the prospects page counts on one prospect having been turned into a member. Each slot builds its
// page or dialog, presses its controls by object name, then checks three places: the messages
// caught by the sink, the page's own data set and the rows on the server. Slots that change shared
// rows or the dialog runner put them back where later slots would notice.
class TstRecordsScreens : public QObject {
    Q_OBJECT
    TestServer server{TestServer::Options{QStringLiteral("2026-12-14 10:00:00")}};
    QTemporaryDir tmp;
    TCM *cm = nullptr;
    ClientStateFixture state;
    RecordingSink sink;

    // Builds a member list with CheckBox1 ticked and hands it to the caller, who owns it.
    // setChecked() does not emit clicked(), so the click handler is called directly to have the
    // list react to the box.
    std::unique_ptr<TF_Hygl_Hyxx> listWithAll()
    {
        auto page = std::make_unique<TF_Hygl_Hyxx>();
        control<QCheckBox>(page.get(), "CheckBox1")->setChecked(true);
        page->CheckBox1Click();
        return page;
    }

    // Built from the five members above, so it has to stay declared after them: members are
    // initialised in declaration order and destroyed in reverse.
    MemberScreensCase client{server, sink, tmp, state, cm};

private Q_SLOTS:
    // Runs once before the tests. The client's clock is set to the same moment as the server's,
    // 2026-12-14 10:00, so the dates and times expected below are fixed values whichever side
    // writes them.
    void initTestCase()
    {
        QVERIFY(client.start(QDateTime(QDate(2026, 12, 14), QTime(10, 0)), kFixture));
        // The default answer to a dialog opened through the runner is a refusal, so no test waits
        // for a person. Tests that need another answer install their own runner and put this one
        // back afterwards, since theirs capture local variables by reference.
        lists::setDialogRunner([](QDialog *) { return int(QDialog::Rejected); });
    }
    // Runs before each test, so records().value(0), count() and last() speak about messages of the
    // running test and not of the one before.
    void init() { sink.clear(); }
    void cleanupTestCase()
    {
        client.finish();
    }

    void frameButtons()
    {
        // The frame is obtained through the shell's registry, as the shell would get it, so this
        // also checks that the members library registered a factory for its slot.
        const shell::FrameFactory make = shell::frameFactory(shell::FrameSlot::Hygl);
        QVERIFY(make);
        // Made without a parent, so the unique_ptr is the sole owner.
        std::unique_ptr<QWidget> w(make(nullptr));
        auto *frame = qobject_cast<TF_Hygl *>(w.get());
        QVERIFY(frame);
        QVERIFY(frame->buttonEnabled(1)); // 会员信息
        QVERIFY(frame->buttonEnabled(3)); // 会员请假
        // A page no library of this build registers keeps its button off.
        QCOMPARE(frame->buttonEnabled(4), bool(shell::screenFactory(QStringLiteral("F_Hygl_Sjtx"))));
        // What buttonEnabled() reports has to agree with the state of the actual tool button.
        QCOMPARE(control<QToolButton>(frame, "AdvShapeButton4")->isEnabled(), frame->buttonEnabled(4));
    }

    // Deletes S01 with the face terminal switched on at a loopback address where no terminal is
    // expected to answer. The terminal's failure must not undo the delete: it is reported as the
    // last message, while the list row, the photo and the server's rows are gone.
    void deleteWithAFailingFaceTerminal()
    {
        IniFile ini(apppaths::sysSetupIni());
        ini.writeBool(QStringLiteral("Face"), QStringLiteral("CheckBox_Face"), true);
        ini.writeString(QStringLiteral("Face"), QStringLiteral("AdvEdit_Face"), QStringLiteral("127.0.0.9"));
        // A local photo for S01, so that its disappearance after the delete can be checked.
        const QString photoFile = apppaths::fileIn(QStringLiteral("Picture"), QStringLiteral("S01"), QStringLiteral(".jpg"));
        QFile f(photoFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("jpeg");
        f.close();

        auto page = listWithAll();
        QVERIFY(page->CDS_Hyxx.locate(QStringLiteral("M_Hykh"), QVariant(QStringLiteral("S01"))));
        const int rows = page->CDS_Hyxx.recordCount();
        // The answer is queued before the click, because the question is asked and answered inside
        // deleteClick().
        sink.pushAnswer(MsgYes);
        page->deleteClick();
        // Switched off before the first check, because a failing QCOMPARE returns at once and
        // would leave the terminal on for the tests that follow.
        ini.writeBool(QStringLiteral("Face"), QStringLiteral("CheckBox_Face"), false);
        QCOMPARE(sink.records().value(0).text, QStringLiteral("是否要删除该会员信息?"));
        QVERIFY2(sink.last().text.startsWith(QStringLiteral("更新人脸设备失败：")), qPrintable(sink.last().text));
        QCOMPARE(page->CDS_Hyxx.recordCount(), rows - 1);
        QVERIFY(!QFile::exists(photoFile));
        // The fixture gave S01 one row in each of these tables, so 0|0|0|1 means the member, the
        // leave and the Sjtx row went while the charge record stays as part of the accounts.
        QCOMPARE(queryRow(QStringLiteral("select (select count(*) from Member where M_Hykh='S01'), (select count(*) from Hyqj "
                                         "where Hyqj_Hykh='S01'), (select count(*) from Sjtx where Sjtx_Hykh='S01'), "
                                         "(select count(*) from Hylxjfjl where Hylxjfjl_M_Hykh='S01')")),
                 QStringLiteral("0|0|0|1"));
    }

    // Two refusals at different stages. The rented locker is known to the server, so that refusal
    // comes after the operator has said yes and carries the server's prefix; the branch check
    // happens on the client before anything is asked.
    void deleteRefusals()
    {
        auto page = listWithAll();
        QVERIFY(page->CDS_Hyxx.locate(QStringLiteral("M_Hykh"), QVariant(QStringLiteral("S02"))));
        sink.pushAnswer(MsgYes);
        page->deleteClick();
        QCOMPARE(sink.last().text, QStringLiteral("服务器返回提示！该会员还有租用的衣柜，请先退柜！"));
        // The refused member must still be in the list as well as on the server.
        QVERIFY(page->CDS_Hyxx.locate(QStringLiteral("M_Hykh"), QVariant(QStringLiteral("S02"))));

        // Another branch's member is refused before the question.
        ClientStateFixture keep;
        // S02 belongs to branch 01, so signing in at branch 02 makes it another branch's member
        // while the page stays the same.
        keep.signIn(QStringLiteral("张三"), QStringLiteral("02"), QStringLiteral("02"), QStringLiteral("分店"));
        // Cleared so that the exact comparison of texts() below proves a single message. No answer
        // is queued this time, since no question may appear.
        sink.clear();
        page->deleteClick();
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("非本店的会员，不能删除！")});
    }

    // Opens S03, which has 30 days and no dates. Opened on 2026-12-14 it expires 30 days later: 17
    // days reach 2026-12-31 and 13 more give 2027-01-13.
    void manualOpening()
    {
        auto page = listWithAll();
        QVERIFY(page->CDS_Hyxx.locate(QStringLiteral("M_Hykh"), QVariant(QStringLiteral("S03"))));
        page->openCardClick();
        QCOMPARE(sink.last().text, QStringLiteral("开卡成功！\n开卡时间为：2026-12-14\n到期时间为：2027-01-13"));
        // The date is checked in the list's own row and then on the server, so the two cannot
        // drift apart after an opening.
        QCOMPARE(page->CDS_Hyxx.asString(QStringLiteral("M_Dqrq")), QStringLiteral("2027-01-13"));
        QCOMPARE(queryRow(QStringLiteral("select M_Kkrq, M_Dqrq from Member where M_Hykh='S03'")),
                 QStringLiteral("2026-12-14|2027-01-13"));
        // The same row now has an opening date, so a second click must be refused instead of
        // moving the dates again.
        page->openCardClick();
        QCOMPARE(sink.last().text, QStringLiteral("该会员已经开过卡了，不能重复开卡！"));
    }

    // "禁用该会员" sets the state over the one the list showed: a member
    // that expired since keeps that state and the operator is told.
    void disableOverAStateChangedSinceTheList()
    {
        // Both members start in state 0. E01's expiry of 2026-12-01 is already past on the test's
        // day, which makes its later change to state 1 a plausible one; E02 runs until the end of
        // the month.
        QVERIFY(Exec_SQL(QStringLiteral("insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_Ts, M_Kkrq, M_Dqrq, M_zt, Chain_ID) "
                                        "values ('E01', '停用甲', '02', -1, 30, '2026-11-01', '2026-12-01', 0, '01'),"
                                        "('E02', '停用乙', '02', -1, 30, '2026-12-01', '2026-12-31', 0, '01')"), Saving::background()));
        auto page = listWithAll();
        QAction *disable = nullptr;
        // The action is found by its caption, so a change to that wording fails at the QVERIFY
        // below rather than on a null pointer.
        for (QAction *a : page->findChildren<QAction *>())
            if (a->text() == QStringLiteral("禁用该会员"))
                disable = a;
        QVERIFY(disable);

        QVERIFY(page->CDS_Hyxx.locate(QStringLiteral("M_Hykh"), QVariant(QStringLiteral("E01"))));
        // Changed directly on the server after the page has read its rows. The list still holds
        // state 0, which is the mismatch the disable has to detect.
        QVERIFY(Exec_SQL(QStringLiteral("update Member set M_zt=1 where M_Hykh='E01'"), Saving::background()));
        disable->trigger();
        QCOMPARE(sink.last().text, QStringLiteral("该会员的状态已经改变，请确认后再操作！"));
        QCOMPARE(queryRow(QStringLiteral("select M_zt from Member where M_Hykh='E01'")), QStringLiteral("1"));

        // Cleared so that the count of 0 below shows a successful disable says nothing.
        sink.clear();
        QVERIFY(page->CDS_Hyxx.locate(QStringLiteral("M_Hykh"), QVariant(QStringLiteral("E02"))));
        disable->trigger();
        QCOMPARE(sink.count(), 0);
        QCOMPARE(queryRow(QStringLiteral("select M_zt from Member where M_Hykh='E02'")), QStringLiteral("2"));
        // The same action works as a switch: the first trigger took E02 from 0 to 2, and this one,
        // starting from 2, brings it back to 0.
        disable->trigger();
        QCOMPARE(queryRow(QStringLiteral("select M_zt from Member where M_Hykh='E02'")), QStringLiteral("0"));
    }

    // Prefix B, start 1, quantity 3 and width 3 give the cards B001, B002 and B003. B002 is in the
    // fixture, so B001 is saved, B002 is refused by the server and B003 is not attempted. The
    // cards saved before the duplicate stay saved.
    void batchStopsAtADuplicate()
    {
        TF_Hygl_Plzk d;
        control<QLineEdit>(&d, "AdvEdit_Qz")->setText(QStringLiteral("B"));
        control<QLineEdit>(&d, "AdvEdit_Begin")->setText(QStringLiteral("1"));
        control<QLineEdit>(&d, "AdvEdit_Sl")->setText(QStringLiteral("3"));
        control<QLineEdit>(&d, "AdvEdit_Ws")->setText(QStringLiteral("3"));
        d.Button1Click();
        QCOMPARE(d.CDS_Plzk.recordCount(), 3);
        control<QCheckBox>(&d, "CheckBox3")->setChecked(true);
        auto *types = control<QComboBox>(&d, "AdvComboBox_Hylx");
        types->setCurrentIndex(types->findText(QStringLiteral("月卡")));
        // Selecting an index in code does not emit the combo box's activated() signal, so the
        // handler is called directly to apply the chosen type.
        d.AdvComboBox_HylxChange();
        d.BitBtn1Click();
        // A batch that stopped must not close as accepted, or the caller would take it as
        // complete.
        QVERIFY(d.result() != QDialog::Accepted);
        QVERIFY(sink.last().text.startsWith(QStringLiteral("服务器返回提示！")));
        // No names were entered, so the card number serves as the name; the 30 days come from the
        // card type 月卡.
        QCOMPARE(queryRow(QStringLiteral("select M_Hymc, M_Ts from Member where M_Hykh='B001'")), QStringLiteral("B001|30"));
        QCOMPARE(queryRow(QStringLiteral("select count(*) from Member where M_Hykh='B003'")), QStringLiteral("0"));
        // The new card owes its list price.
        QCOMPARE(queryRow(QStringLiteral("select Hylxjfjl_Ysje, Hylxjfjl_Ssje from Hylxjfjl where Hylxjfjl_M_Hykh='B001'")),
                 QStringLiteral("300|0"));
    }

    // The file has an .xls name but plain text inside, so the refusal has to come from reading the
    // contents and not from the extension.
    void importRefusesAnUnreadableFile()
    {
        const QString path = tmp.filePath(QStringLiteral("bad.xls"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a workbook");
        f.close();
        TF_M_InputMerber_New d;
        // The path is passed in directly, which avoids a file chooser. After a failed open the
        // import must stay disabled.
        d.openFile(path);
        QVERIFY(!d.importEnabled());
        QVERIFY(sink.last().text.startsWith(QStringLiteral("打开EXCEL失败,错误信息:")));
        // An unreadable file has its own message; it must not be blamed on a missing Excel
        // installation.
        QVERIFY(!sink.containsText(QStringLiteral("您没有安装Excell,不能进行导入操作")));
    }

    // S04 gets a second finger on the server but no first finger and no photo. The download must
    // write exactly what exists there and leave local files alone where the server has nothing to
    // replace them with.
    void downloadWritesWhatTheServerHolds()
    {
        SimulatedFingerprintEngine engine;
        const QByteArray tpl = SimulatedFingerprintEngine::templateFor(QStringLiteral("right-index"));
        // The template is stored in the engine's encoded text form, the same form the capture
        // dialog's save is checked against further down.
        QVERIFY(Exec_SQL(QStringLiteral("update Member set FingerPrint2=") + QuotedStr(engine.EncodeTemplate1(tpl))
                         + QStringLiteral(" where M_Hykh='S04'"), Saving::background()));
        // A local photo that the server does not have. It must survive the download with its
        // contents intact, as the read at the end of this block checks.
        const QString photoFile = apppaths::fileIn(QStringLiteral("Picture"), QStringLiteral("S04"), QStringLiteral(".jpg"));
        QFile f(photoFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("kept");
        f.close();
        TF_Hyxx_Xzzw d({&engine, QStringLiteral("S04")});
        QTest::mouseClick(control<QPushButton>(&d, "BitBtn1"), Qt::LeftButton);
        QCOMPARE(sink.last().text, QStringLiteral("下载完成！\n已写入指纹模板1个，照片0张。"));
        // The number in the file name is the finger: _2 is written for the stored one, and no
        // empty _1 file may appear for the missing one.
        QVERIFY(QFile::exists(apppaths::file(QStringLiteral("FingerPrint/S04_2.tpl"))));
        QVERIFY(!QFile::exists(apppaths::file(QStringLiteral("FingerPrint/S04_1.tpl"))));
        QFile kept(photoFile);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("kept"));

        // Photos only, and the server has none: nothing was written, and
        // the message says so and for whom.
        control<QCheckBox>(&d, "CheckBox1")->setChecked(false);
        QTest::mouseClick(control<QPushButton>(&d, "BitBtn1"), Qt::LeftButton);
        QCOMPARE(sink.last().text, QStringLiteral("没有写入任何文件！\n已写入照片0张。\n"
                                                  "以下会员在服务器上没有可下载的指纹或照片：S04"));
    }

    // The card the dialog opens on picks "this one"; the bar and the
    // counter show the rows handled once a download ran, and the choice
    // enables the box.
    void downloadShowsItsChoiceAndProgress()
    {
        // Opened on S04, the dialog starts with RadioButton2 and the card filled in. The counter
        // stays blank until a download has run and then reads done/total, here 1/1 for the single
        // card.
        SimulatedFingerprintEngine engine;
        TF_Hyxx_Xzzw d({&engine, QStringLiteral("S04")});
        QCOMPARE(d.state().card, QStringLiteral("S04"));
        QVERIFY(control<QRadioButton>(&d, "RadioButton2")->isChecked());
        QLineEdit *box = control<QLineEdit>(&d, "AdvEdit1");
        QCOMPARE(box->text(), QStringLiteral("S04"));
        QVERIFY(box->isEnabled());
        QLabel *counter = control<QLabel>(&d, "Label2");
        QVERIFY(counter->text().isEmpty());
        QTest::mouseClick(control<QPushButton>(&d, "BitBtn1"), Qt::LeftButton);
        QCOMPARE(counter->text(), QStringLiteral("1/1"));
        QCOMPARE(control<QProgressBar>(&d, "ProgressBar1")->maximum(), 1);
        QCOMPARE(control<QProgressBar>(&d, "ProgressBar1")->value(), 1);
        QCOMPARE(d.downloadState().done, 1);

        // click() is used rather than setChecked(), so that handlers connected to either the click
        // or the toggle run. Switching to this choice disables the card box and clears the "one"
        // flag.
        control<QRadioButton>(&d, "RadioButton1")->click();
        QVERIFY(!box->isEnabled());
        QVERIFY(!d.downloadState().one);

        // A card of nothing but spaces counts as no card, so the dialog falls back to the other
        // choice and keeps the box disabled.
        TF_Hyxx_Xzzw blank({&engine, QStringLiteral("  ")});
        QVERIFY(control<QRadioButton>(&blank, "RadioButton1")->isChecked());
        QVERIFY(!control<QLineEdit>(&blank, "AdvEdit1")->isEnabled());
    }

    // The summary names ten at most, says only what was asked for, and
    // puts its lines in a fixed order.
    void downloadSummaryLines()
    {
        // The tally is filled in the order refused, failed, empty, while the expected text has
        // empty, failed, refused: the order of the lines belongs to summary() and not to the
        // caller.
        download::Tally t;
        t.templates = 2;
        // Twelve entries pass the limit of ten, so the list is cut after 10 and closed with the
        // full count, 等12个.
        for (int i = 1; i <= 12; ++i)
            t.refused << QString::number(i);
        t.failed << QStringLiteral("a.tpl");
        t.empty << QStringLiteral("E");
        // The two flags say what was asked for, templates and then photos. With photos off, the
        // count line mentions templates alone.
        QCOMPARE(download::summary(t, true, false, QStringLiteral("空："), QStringLiteral("拒：")),
                 QStringLiteral("下载完成！\n已写入指纹模板2个。\n空：E\n以下文件写入失败：a.tpl\n"
                                "拒：1、2、3、4、5、6、7、8、9、10 等12个"));
        // With an empty tally the heading changes to say nothing was written, yet both counts
        // appear as 0 because both kinds were asked for.
        QCOMPARE(download::summary({}, true, true, {}, {}), QStringLiteral("没有写入任何文件！\n已写入指纹模板0个，照片0张。"));
        QCOMPARE(download::counterText(3, 7), QStringLiteral("3/7"));
        // Nothing done yet gives an empty text rather than 0/7, which is why the dialog's counter
        // is blank before a run.
        QVERIFY(download::counterText(0, 7).isEmpty());
    }

    // Follows S04's expiry through a chain of leaves: 2027-01-31, +10 to 02-10, -5 to 02-05, +10
    // and +5 to 02-20, then a renewal to 06-30 and -2 to 06-28. Each step starts from the result
    // of the one before, so a changed date has to be carried through the rest.
    void leaveDialogs()
    {
        TF_Hygl_HyqjAdd add({true, {QStringLiteral("S04"), QStringLiteral("请假"), QStringLiteral("月卡"), QStringLiteral("0元"),
                                    QStringLiteral("不限次数"), QStringLiteral("2027-01-31")}});
        control<QDateEdit>(&add, "DateTimePicker1")->setDate(QDate(2026, 12, 20));
        control<QDateEdit>(&add, "DateTimePicker2")->setDate(QDate(2026, 12, 30));
        // Days are the difference between the two dates, the last day not counted: 20 to 30
        // December is 10. The expiry moves by the same number.
        QCOMPARE(add.state().days, 10);
        add.BitBtn1Click();
        QCOMPARE(add.result(), int(QDialog::Accepted));
        QCOMPARE(queryRow(QStringLiteral("select M_Dqrq from Member where M_Hykh='S04'")), QStringLiteral("2027-02-10"));

        // The ending dialog works on one leave record, so its ID is looked up by card and first
        // day.
        const QString id = queryRow(QStringLiteral("select ID from Hyqj where Hyqj_Hykh='S04' and Hyqj_Begin='2026-12-20'"));
        TF_Hygl_Hyxj end({id.toInt(), QStringLiteral("S04"), QStringLiteral("请假"), QString(), QStringLiteral("2026-12-20"),
                          QStringLiteral("2026-12-30"), QStringLiteral("2027-02-10")});
        // Ending on 25 instead of 30 December leaves 5 days unused, and they are taken back from
        // the expiry: 2027-02-10 becomes 2027-02-05.
        control<QDateEdit>(&end, "DateTimePicker1")->setDate(QDate(2026, 12, 25));
        end.BitBtn1Click();
        QCOMPARE(end.result(), int(QDialog::Accepted));
        QCOMPARE(queryRow(QStringLiteral("select M_Dqrq from Member where M_Hykh='S04'")), QStringLiteral("2027-02-05"));

        // Two dialogs opened on the member together, both showing that
        // expiry: 10 and 5 days move it 15 days.
        const TF_Hygl_HyqjAdd::Input shown{true, {QStringLiteral("S04"), QStringLiteral("请假"), QStringLiteral("月卡"),
                                                  QStringLiteral("0元"), QStringLiteral("不限次数"), QStringLiteral("2027-02-05")}};
        // Both exist before either saves, so the second still shows 2027-02-05 when the first has
        // already moved it. Had the second save written its shown date plus 5, the result would be
        // 02-10 and the first ten days would be lost.
        TF_Hygl_HyqjAdd first(shown), second(shown);
        control<QDateEdit>(&first, "DateTimePicker1")->setDate(QDate(2027, 1, 1));
        control<QDateEdit>(&first, "DateTimePicker2")->setDate(QDate(2027, 1, 11));
        // Starts on the very day the first leave ends, 2027-01-11. Touching ends do not count as
        // an overlap, so both are accepted.
        control<QDateEdit>(&second, "DateTimePicker1")->setDate(QDate(2027, 1, 11));
        control<QDateEdit>(&second, "DateTimePicker2")->setDate(QDate(2027, 1, 16));
        first.BitBtn1Click();
        second.BitBtn1Click();
        QCOMPARE(first.result(), int(QDialog::Accepted));
        QCOMPARE(second.result(), int(QDialog::Accepted));
        QCOMPARE(queryRow(QStringLiteral("select M_Dqrq from Member where M_Hykh='S04'")), QStringLiteral("2027-02-20"));
        // A third over the first is refused, and the dialog stays open.
        TF_Hygl_HyqjAdd third(shown);
        // 5 to 8 January lies inside the first leave, 1 to 11 January, and the refusal names that
        // leave's end.
        control<QDateEdit>(&third, "DateTimePicker1")->setDate(QDate(2027, 1, 5));
        control<QDateEdit>(&third, "DateTimePicker2")->setDate(QDate(2027, 1, 8));
        third.BitBtn1Click();
        // The result of a dialog that has not finished is 0, which equals Rejected, so this shows
        // it was not accepted; the expiry below shows nothing was written.
        QCOMPARE(third.result(), int(QDialog::Rejected));
        QCOMPARE(sink.last().text, QStringLiteral("该会员的假期还没有完成，在假期内不能重复请假。\n该会员请假到期时间为：2027-01-11"));
        QCOMPARE(queryRow(QStringLiteral("select M_Dqrq from Member where M_Hykh='S04'")), QStringLiteral("2027-02-20"));

        // A renewal after the list was read: ending the first of them two
        // days early takes two days off the renewed expiry.
        QVERIFY(Exec_SQL(QStringLiteral("update Member set M_Dqrq='2027-06-30' where M_Hykh='S04'"), Saving::background()));
        const QString firstId = queryRow(QStringLiteral("select ID from Hyqj where Hyqj_Hykh='S04' and Hyqj_Begin='2027-01-01'"));
        // Handed the expiry from before the renewal on purpose. Ending on 9 instead of 11 January
        // gives back 2 days, and they must come off the server's 2027-06-30; taken off the shown
        // 2027-02-20 they would wipe out the renewal.
        TF_Hygl_Hyxj early({firstId.toInt(), QStringLiteral("S04"), QStringLiteral("请假"), QString(), QStringLiteral("2027-01-01"),
                            QStringLiteral("2027-01-11"), QStringLiteral("2027-02-20")});
        control<QDateEdit>(&early, "DateTimePicker1")->setDate(QDate(2027, 1, 9));
        early.BitBtn1Click();
        QCOMPARE(early.result(), int(QDialog::Accepted));
        QCOMPARE(queryRow(QStringLiteral("select M_Dqrq from Member where M_Hykh='S04'")), QStringLiteral("2027-06-28"));

        // An empty input means no member was chosen, and saving has to stop there with a message.
        TF_Hygl_HyqjAdd none(TF_Hygl_HyqjAdd::Input{});
        none.BitBtn1Click();
        QCOMPARE(sink.last().text, QStringLiteral("请先选择会员！"));
    }

    void leaveDialogEnterMovesFromDateToDateToRemark()
    {
        TF_Hygl_HyqjAdd add(TF_Hygl_HyqjAdd::Input{});
        add.show();
        // Focus and key events need a window that is really on the screen, so the test waits for
        // it before setting the focus.
        QVERIFY(QTest::qWaitForWindowExposed(&add));
        auto *from = control<QDateEdit>(&add, "DateTimePicker1");
        from->setFocus();
        QTest::keyClick(from, Qt::Key_Return);
        // The dialog's own focusWidget() is asked rather than the application's, so the check does
        // not depend on the window being the active one.
        QCOMPARE(add.focusWidget(), control<QDateEdit>(&add, "DateTimePicker2"));
        QTest::keyClick(control<QDateEdit>(&add, "DateTimePicker2"), Qt::Key_Return);
        QCOMPARE(add.focusWidget(), control<QLineEdit>(&add, "AdvEdit_Bz"));
        // Return in the last field saves. With no member chosen the save is refused, and that
        // message is how the test sees that the save ran.
        QTest::keyClick(control<QLineEdit>(&add, "AdvEdit_Bz"), Qt::Key_Return);
        QCOMPARE(sink.last().text, QStringLiteral("请先选择会员！"));
        QVERIFY(add.isVisible());
    }

    // "批量请假": the card type's usable members, all ticked, one unticked
    // by the keyboard; the leave dialog counts the ticked, refuses a range
    // that ends before it starts and stays open, then records one leave for
    // each ticked member, skipping (and listing) a member already on leave
    // over those days.
    void batchLeaveSkipsTheOverlapping()
    {
        TF_Hygl_Plqj pick;
        pick.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pick));
        auto *tree = control<QTreeWidget>(&pick, "RzTreeView1");
        const QList<QTreeWidgetItem *> type = tree->findItems(QStringLiteral("季卡"), Qt::MatchRecursive);
        QCOMPARE(type.size(), 1);
        // The item has to be scrolled into view first, because the click below goes to the centre
        // of its rectangle in viewport coordinates.
        tree->scrollToItem(type.first());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(type.first()).center());
        QCOMPARE(pick.CDS_Hyxx.recordCount(), 3); // P04 is not usable
        // Ticks P01, P02 and P03 together; the space key then unticks P03, leaving two.
        QTest::mouseClick(control<QCheckBox>(&pick, "CheckBox1"), Qt::LeftButton);
        QTableView *grid = control<DataGrid>(&pick, "DBGridEh1")->view();
        QVERIFY(pick.CDS_Hyxx.locate(QStringLiteral("M_Hykh"), QVariant(QStringLiteral("P03"))));
        grid->setFocus();
        // The data set's current row is used as the grid's row, so the key acts on the member just
        // located.
        grid->setCurrentIndex(grid->model()->index(pick.CDS_Hyxx.currentRow(), 0));
        QTest::keyClick(grid, Qt::Key_Space);
        QVERIFY(!pick.CDS_Hyxx.asBoolean(QStringLiteral("xz")));

        QStringList shown;
        // Runs while the click on Button1 below is still in progress, standing in for the operator
        // inside the leave dialog. It first tries a reversed range, then corrects it and saves,
        // and returns the dialog's own result so the page continues as after a real save.
        lists::setDialogRunner([&](QDialog *dlg) -> int {
            auto *d = qobject_cast<TF_Hygl_PlqjAdd *>(dlg);
            if (!d)
                return QDialog::Rejected;
            auto *from = control<QDateEdit>(d, "DateTimePicker1");
            auto *to = control<QDateEdit>(d, "DateTimePicker2");
            auto *save = control<QPushButton>(d, "BitBtn1");
            from->setDate(QDate(2026, 12, 30));
            to->setDate(QDate(2026, 12, 20));
            QTest::mouseClick(save, Qt::LeftButton);
            // Collects the number of ticked members, the refusal and the result, still 0 because
            // the dialog has not closed. They are compared after the click, since QCOMPARE returns
            // without a value and cannot be used in a lambda that returns int.
            shown << control<QLabel>(d, "Label_Rs")->text() << sink.last().text << QString::number(d->result());
            to->setDate(QDate(2026, 12, 30));
            from->setDate(QDate(2026, 12, 20));
            control<QLineEdit>(d, "AdvEdit_Bz")->setText(QStringLiteral("年假"));
            shown << control<QLabel>(d, "Label_ts")->text();
            QTest::mouseClick(save, Qt::LeftButton);
            return d->result();
        });
        QTest::mouseClick(control<QPushButton>(&pick, "Button1"), Qt::LeftButton);
        lists::setDialogRunner([](QDialog *) { return int(QDialog::Rejected); });
        QCOMPARE(shown, (QStringList{QStringLiteral("2人"), QStringLiteral("开始时间不能大于结束时间，请重新输入！"), QStringLiteral("0"),
                                     QStringLiteral("10天")}));
        // Three messages in order: the reversed range, the list of members skipped, and the
        // closing one, which appears even though a member was skipped.
        QCOMPARE(sink.records().size(), 3);
        QCOMPARE(sink.records().value(1).text, QStringLiteral("以下是批量请假失败的会员：\nP01  假到期时间：2026-12-31\n"));
        QCOMPARE(sink.last().text, QStringLiteral("批量请假完成！"));
        // P02 alone moves, from 2027-03-31 by 10 days to 2027-04-10. P01 was skipped as already on
        // leave, P03 was unticked and P04 was not offered.
        QCOMPARE(queryRows(QStringLiteral("select M_Hykh, M_Dqrq from Member where M_Hykh like 'P0%' order by M_Hykh")),
                 QStringLiteral("P01,2027-03-31|P02,2027-04-10|P03,2027-03-31|P04,2027-03-31"));
        // P01 still has just its fixture leave with an empty remark, so a skipped member gets no
        // second record.
        QCOMPARE(queryRows(QStringLiteral("select Hyqj_Hykh, Hyqj_Begin, Hyqj_End, Hyqj_Bz from Hyqj where Hyqj_Hykh like 'P0%' "
                                          "order by Hyqj_Hykh")),
                 QStringLiteral("P01,2026-12-01,2026-12-31,|P02,2026-12-20,2026-12-30,年假"));
        // The list shows the moved expiry.
        QVERIFY(pick.CDS_Hyxx.locate(QStringLiteral("M_Hykh"), QVariant(QStringLiteral("P02"))));
        QCOMPARE(pick.CDS_Hyxx.asString(QStringLiteral("M_Dqrq")), QStringLiteral("2027-04-10"));
    }

    // "转正": the member dialog opens preset with what the prospect holds;
    // cancelled, the prospect stays; saved, the member is there and the
    // prospect gone. A consultant who is no longer on the list is no choice.
    void prospectBecomesMember()
    {
        TF_Hygl_Yxhy page;
        // The page shows its prospects after this query button is pressed.
        QTest::mouseClick(control<QPushButton>(&page, "BitBtn1"), Qt::LeftButton);
        QCOMPARE(page.CDS_Yxhy.recordCount(), 2);
        QStringList seen;
        // Read by the runner through its reference, so the same runner cancels the first
        // conversion and saves the second.
        bool save = false;
        // A conversion can bring up more than one dialog. The member dialog is recognised by its
        // type and driven; anything else is accepted so that the save can go through.
        lists::setDialogRunner([&](QDialog *dlg) -> int {
            auto *d = qobject_cast<TF_Hygl_HyxxAdd *>(dlg);
            if (!d)
                return QDialog::Accepted; // the charge confirmation
            // Recorded before anything is changed, so it shows exactly what the page preset: name,
            // phone, address, remark and consultant.
            seen << control<QLineEdit>(d, "AdvEdit_Hyxm")->text() + QLatin1Char('|') + control<QLineEdit>(d, "AdvEdit_Lxdh")->text()
                        + QLatin1Char('|') + control<QLineEdit>(d, "AdvEdit_Lxdz")->text() + QLatin1Char('|')
                        + control<QLineEdit>(d, "AdvEdit_Bz")->text() + QLatin1Char('|')
                        + control<QComboBox>(d, "AdvComboBox_Hjgw")->currentText();
            if (!save || d->mode() != TF_Hygl_HyxxAdd::Mode::Add)
                return QDialog::Rejected;
            control<QLineEdit>(d, "AdvEdit_Hykh")->setText(QStringLiteral("Z01"));
            auto *types = control<QComboBox>(d, "AdvComboBox_Hylx");
            types->setCurrentIndex(types->findText(QStringLiteral("月卡")));
            d->AdvComboBox_HylxChange();
            d->Button1Click();
            return d->result();
        });
        QVERIFY(page.CDS_Yxhy.locate(QStringLiteral("Temp_Mc"), QVariant(QStringLiteral("意向乙"))));
        QPushButton *convert = control<QPushButton>(&page, "ToolButton_Zz");
        QTest::mouseClick(convert, Qt::LeftButton);
        // Two fields are empty at the end for different reasons: this prospect has no remark, and
        // its consultant 已离职 is not among the choices, so none is selected.
        QCOMPARE(seen, QStringList{QStringLiteral("意向乙|13900000002|西街2号||")});
        QCOMPARE(queryRow(QStringLiteral("select count(*) from Temp_Hyxx")), QStringLiteral("2"));
        QCOMPARE(page.CDS_Yxhy.recordCount(), 2);

        seen.clear();
        save = true;
        QVERIFY(page.CDS_Yxhy.locate(QStringLiteral("Temp_Mc"), QVariant(QStringLiteral("意向甲"))));
        QTest::mouseClick(convert, Qt::LeftButton);
        // Put back before the comparisons, because this runner refers to local variables that are
        // gone once the test returns.
        lists::setDialogRunner([](QDialog *) { return int(QDialog::Rejected); });
        QCOMPARE(seen, QStringList{QStringLiteral("意向甲|13900000001|东街1号|想学瑜伽|顾问甲")});
        QCOMPARE(queryRow(QStringLiteral("select M_Hymc, M_Lxdh, M_Lxdz, M_Bz, M_Hjgw from Member where M_Hykh='Z01'")),
                 QStringLiteral("意向甲|13900000001|东街1号|想学瑜伽|顾问甲"));
        // The cancelled prospect is the one left. The next tests of the prospects page rely on it
        // being there.
        QCOMPARE(queryRow(QStringLiteral("select Temp_Mc from Temp_Hyxx")), QStringLiteral("意向乙"));
        QCOMPARE(page.CDS_Yxhy.recordCount(), 1);
        QVERIFY(!shell::enrolDialog(shell::EnrolKind::Member)); // the dialog is gone
    }

    // The prospects page: "添加" refuses a blank name, then saves the
    // prospect with its name's initials (found by them), the operator, the
    // branch and the time; a double click edits it and keeps who added it
    // and when; "删除" asks first.
    void prospectPageAddEditDelete()
    {
        TF_Hygl_Yxhy page;
        QStringList seen;
        // Serves both the add and the edit: an empty name box means a new prospect, a filled one
        // means the dialog was opened on an existing row.
        lists::setDialogRunner([&](QDialog *dlg) -> int {
            auto *d = qobject_cast<TF_Hygl_YxhyAdd *>(dlg);
            if (!d)
                return QDialog::Rejected;
            auto *name = control<QLineEdit>(d, "AdvEdit_Mc");
            auto *phone = control<QLineEdit>(d, "AdvEdit_Lxdh");
            auto *consultant = control<QComboBox>(d, "AdvComboBox_Yg");
            seen << name->text() + QLatin1Char('|') + phone->text() + QLatin1Char('|') + consultant->currentText();
            if (name->text().isEmpty()) {
                // The phone is filled in and the name left blank, so the refusal can be put down
                // to the name.
                phone->setText(QStringLiteral("13900000003"));
                QTest::mouseClick(control<QPushButton>(d, "BitBtn1"), Qt::LeftButton);
                seen << sink.last().text;
                // The spaces around the name must be trimmed before saving; the query below looks
                // for the name without them.
                name->setText(QStringLiteral(" 赵六 "));
                consultant->setCurrentIndex(consultant->findText(QStringLiteral("顾问甲")));
            } else {
                phone->setText(QStringLiteral("13900000004"));
            }
            // Saves with Return in the remark box instead of the button, for the add and the edit
            // alike.
            QTest::keyClick(control<QLineEdit>(d, "AdvEdit_Bz"), Qt::Key_Return);
            return d->result();
        });
        QTest::mouseClick(control<QPushButton>(&page, "ToolButton_Add"), Qt::LeftButton);
        // Used after the add, the edit and the delete. The initials are compared in lower case, so
        // the case they are stored in does not matter.
        const QString row = QStringLiteral("select Temp_Mc, lower(Temp_Mcjm), Temp_Lxdh, Temp_Yg, U_Name, Chain_ID, Date_Time from Temp_Hyxx "
                                           "where Temp_Mc='赵六'");
        QCOMPARE(queryRow(row), QStringLiteral("赵六|zl|13900000003|顾问甲|admin|01|2026-12-14 10:00"));
        // The prospect left by the conversion test plus the new one.
        QCOMPARE(page.CDS_Yxhy.recordCount(), 2);

        auto *search = control<QLineEdit>(&page, "AdvEdit1");
        search->setText(QStringLiteral("zl"));
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(page.CDS_Yxhy.recordCount(), 1);
        QCOMPARE(page.CDS_Yxhy.asString(QStringLiteral("Temp_Mc")), QStringLiteral("赵六"));

        // The clock is moved on for the edit alone. If an edit stamped the time again, the row
        // would read 11:30 instead of the 10:00 it was added at. It is set back straight away for
        // the tests that follow.
        Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(11, 30)));
        // The search has narrowed the list to one row, so the first cell belongs to 赵六.
        doubleClickCell(control<DataGrid>(&page, "DBGridEh1")->view(), 0, 0);
        Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
        QCOMPARE(queryRow(row), QStringLiteral("赵六|zl|13900000004|顾问甲|admin|01|2026-12-14 10:00"));
        // The add opened blank and was refused once; the edit opened with the saved values, the
        // name already trimmed.
        QCOMPARE(seen, (QStringList{QStringLiteral("||"), QStringLiteral("会员姓名不能为空，请重新输入！"),
                                    QStringLiteral("赵六|13900000003|顾问甲")}));
        QCOMPARE(page.CDS_Yxhy.asString(QStringLiteral("Temp_Lxdh")), QStringLiteral("13900000004"));

        sink.clear();
        sink.pushAnswer(MsgYes);
        QTest::mouseClick(control<QPushButton>(&page, "ToolButton_Delete"), Qt::LeftButton);
        lists::setDialogRunner([](QDialog *) { return int(QDialog::Rejected); });
        QCOMPARE(sink.records().value(0).text, QStringLiteral("是否要删除该会员信息?"));
        QCOMPARE(queryRow(row), QStringLiteral("<none>"));
        QCOMPARE(page.CDS_Yxhy.recordCount(), 0);
    }

    // The keys the buttons' hints name press those buttons, from the list
    // and from the search box alike: F2 adds, F3 edits the current row, F4
    // asks to delete it, F6 prints the list.
    void prospectPageKeys()
    {
        TF_Hygl_Yxhy page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTest::mouseClick(control<QPushButton>(&page, "BitBtn1"), Qt::LeftButton);
        QVERIFY(!page.CDS_Yxhy.isEmpty());
        // The name F3 is expected to open the dialog with, taken from the current row before a key
        // is pressed.
        const QString current = page.CDS_Yxhy.asString(QStringLiteral("Temp_Mc"));
        QStringList opened;
        // Notes what each key opened and refuses it: the prospect form with the name it shows, any
        // other dialog by its class name. That tells an add, "form:" with nothing after it, from
        // an edit.
        lists::setDialogRunner([&](QDialog *dlg) -> int {
            auto *d = qobject_cast<TF_Hygl_YxhyAdd *>(dlg);
            opened << (d ? QStringLiteral("form:") + control<QLineEdit>(d, "AdvEdit_Mc")->text()
                         : QString::fromLatin1(dlg->metaObject()->className()));
            return QDialog::Rejected;
        });
        QTableView *list = control<DataGrid>(&page, "DBGridEh1")->view();
        auto *search = control<QLineEdit>(&page, "AdvEdit1");
        // One row for each key press: the widget that has the focus, the key, and the single
        // dialog it must open.
        const struct {
            QWidget *focus;
            Qt::Key key;
            QString opens;
        } keys[] = {{list, Qt::Key_F2, QStringLiteral("form:")},
                    {search, Qt::Key_F2, QStringLiteral("form:")},
                    {list, Qt::Key_F3, QStringLiteral("form:") + current},
                    {list, Qt::Key_F6, QStringLiteral("QPrintPreviewDialog")}};
        for (const auto &k : keys) {
            opened.clear();
            k.focus->setFocus();
            QTest::keyClick(k.focus, k.key);
            // Compared as a whole list, so a key that fired twice or opened a second dialog fails
            // too.
            QCOMPARE(opened, QStringList{k.opens});
        }
        sink.clear();
        // F4 asks through the message sink rather than a dialog, so its answer is queued here.
        sink.pushAnswer(MsgNo);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_F4);
        lists::setDialogRunner([](QDialog *) { return int(QDialog::Rejected); });
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("是否要删除该会员信息?")});
        QVERIFY(page.CDS_Yxhy.locate(QStringLiteral("Temp_Mc"), QVariant(current))); // answered No: kept
    }

    void memberListFocusesItsSearchBox()
    {
        TF_Hygl_Hyxx page;
        page.show();
        // Waits for the window to be active, not merely exposed, because the application-wide
        // focus widget checked below exists only in an active window.
        QVERIFY(QTest::qWaitForWindowActive(&page));
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(&page, "AdvEdit1"));
    }

    // What the desk reads on the pages: "打印" puts a sheet under the page's
    // title, and the member list shows 累计消费 as the money it is.
    void pagesPrintUnderTheirTitlesAndShowMoneyAsMoney()
    {
        // S02 gets an amount with cents and the others 0, so the list must show two decimals for
        // both: 88.09 and 0.00.
        QVERIFY(Exec_SQL(QStringLiteral("update Member set M_Xfje=case M_Hykh when 'S02' then 88.09 else 0 end"), Saving::background()));
        QString printed;
        // The window title of the print dialog is where the sheet's title can be read; refusing it
        // then ends the printing.
        lists::setDialogRunner([&printed](QDialog *d) {
            printed = d->windowTitle();
            return int(QDialog::Rejected);
        });
        TF_Hygl_Hyqj leavePage;
        // A range over the whole of 2026 takes in the fixture's leaves, so there is something to
        // print.
        control<QDateEdit>(&leavePage, "DateTimePicker1")->setDate(QDate(2026, 1, 1));
        control<QDateEdit>(&leavePage, "DateTimePicker2")->setDate(QDate(2026, 12, 31));
        leavePage.BitBtn1Click();
        QVERIFY(leavePage.CDS_Hyqj.recordCount() > 0);
        control<QAbstractButton>(&leavePage, "ToolButton_Print")->click();
        QCOMPARE(printed, QStringLiteral("会员请假"));

        auto list = listWithAll();
        printed.clear();
        control<QAbstractButton>(list.get(), "ToolButton_Print")->click();
        QCOMPARE(printed, QStringLiteral("会员信息"));
        lists::setDialogRunner([](QDialog *) { return int(QDialog::Rejected); });

        auto *grid = control<DataGrid>(list.get(), "DBGridEh1");
        // Looked up by field name, so the check holds when the columns are reordered.
        const int spent = grid->dataModel()->columnOfField(QStringLiteral("M_Xfje"));
        QStringList shown;
        for (const QString &card : {QStringLiteral("S03"), QStringLiteral("S02")}) {
            QVERIFY(list->CDS_Hyxx.locate(QStringLiteral("M_Hykh"), card));
            shown << grid->dataModel()->index(list->CDS_Hyxx.currentRow(), spent).data().toString();
        }
        QCOMPARE(shown, (QStringList{QStringLiteral("0.00"), QStringLiteral("88.09")}));
        // Sets the amount back for the tests that follow.
        QVERIFY(Exec_SQL(QStringLiteral("update Member set M_Xfje=0 where M_Hykh='S02'"), Saving::background()));
    }

    // The member list's 25 columns print whole on the page: the amounts,
    // the phone numbers and the titles, which the screen's widths cut.
    void memberListPrintsWholeCells()
    {
        // A phone number, an amount and a long remark give the print cells that would be cut if
        // the screen's column widths were used.
        QVERIFY(Exec_SQL(QStringLiteral("update Member set M_Xfje=310.80, M_Lxdh='13900001234', "
                                        "M_Bz='会员备注写得很长很长很长很长' where M_Hykh='S02'"), Saving::background()));
        auto list = listWithAll();
        auto *grid = control<DataGrid>(list.get(), "DBGridEh1");
        QCOMPARE(grid->displayedColumns().size(), 25);
        // Starts as portrait, the opposite of what is expected, so the check passes only if the
        // helper sets it. The preview's variable below starts the same way for the same reason.
        QPageLayout::Orientation orientation = QPageLayout::Portrait;
        const QStringList cut = cutPrintedCells(grid, list->windowTitle(), &orientation);
        // Puts at most the first twelve cut cells in the failure message, to keep it readable.
        QVERIFY2(cut.isEmpty(), qPrintable(cut.mid(0, 12).join(QStringLiteral(" | "))));
        QCOMPARE(orientation, QPageLayout::Landscape); // too wide for the upright page
        // The preview 打印 opens lays the page out so too.
        QPageLayout::Orientation previewed = QPageLayout::Portrait;
        // The printer belongs to the preview dialog, so its layout is read here while the dialog
        // is open.
        lists::setDialogRunner([&previewed](QDialog *d) {
            if (auto *preview = qobject_cast<QPrintPreviewDialog *>(d))
                previewed = preview->printer()->pageLayout().orientation();
            return int(QDialog::Rejected);
        });
        control<QAbstractButton>(list.get(), "ToolButton_Print")->click();
        lists::setDialogRunner([](QDialog *) { return int(QDialog::Rejected); });
        QCOMPARE(previewed, QPageLayout::Landscape);
        // The phone and remark go back to null, as the fixture does not set them for S02.
        QVERIFY(Exec_SQL(QStringLiteral("update Member set M_Xfje=0, M_Lxdh=null, M_Bz=null where M_Hykh='S02'"), Saving::background()));
    }

    // Double clicking the picture starts a capture: the label says so and the old picture is
    // cleared. S01 itself was deleted by an earlier test, which does not matter because nothing is
    // saved here.
    void captureDialogStartsOnDoubleClick()
    {
        TF_Hygl_Zwcj d({QStringLiteral("S01"), QStringLiteral("删除我"), 2});
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        auto *picture = control<QLabel>(&d, "Image_Zw1");
        // Any picture will do; without one, the empty pixmap checked below would prove nothing.
        picture->setPixmap(QPixmap(20, 20));
        QTest::mouseDClick(picture, Qt::LeftButton);
        QCOMPARE(control<QLabel>(&d, "Label_Zw1")->text(), QStringLiteral("开始采集指纹"));
        QVERIFY(picture->pixmap().isNull());
    }

    // "第二指纹采集": "保存" without a template is refused and the dialog
    // stays; "指纹登记" starts an enrolment on the reader; the template the
    // reader's events hand over is cleared by "清除指纹"; saved, it is the
    // member's second finger, on the server and in card + "_2.tpl", and the
    // first finger is left as it was.
    void captureSavesTheSecondFinger()
    {
        // The first finger gets a recognisable marker and the second is emptied, so the query at
        // the end can tell that one changed and the other did not.
        QVERIFY(Exec_SQL(QStringLiteral("update Member set FingerPrint1='first', FingerPrint2='' where M_Hykh='B002'"), Saving::background()));
        SimulatedFingerprintEngine engine;
        QVERIFY(engine.InitEngine() == 0);
        TF_Hygl_Zwcj d({QStringLiteral("B002"), QStringLiteral("已有"), 2, &engine});
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(d.windowTitle(), QStringLiteral("第二指纹采集"));
        auto *save = control<QPushButton>(&d, "Button3");
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(sink.last().text, QStringLiteral("请先采集指纹！"));
        QVERIFY(d.isVisible());

        QTest::mouseClick(control<QPushButton>(&d, "Button1"), Qt::LeftButton);
        QVERIFY(engine.IsRegister());
        const QByteArray tpl = SimulatedFingerprintEngine::templateFor(QStringLiteral("left-thumb"));
        // Asks the shell for the dialog that is to receive fingerprints, the way the reader's
        // events reach it, and checks that the open dialog registered itself.
        shell::FingerEnrolDialog *route = shell::enrolDialog(shell::EnrolKind::Fingerprint);
        QCOMPARE(route, static_cast<shell::FingerEnrolDialog *>(&d));
        // Stands in for the reader: the template goes to whichever finger the dialog says it is
        // enrolling.
        route->setTemplate(route->fingerUnderEnrolment(), tpl);
        // Clears the template just handed over, so the save that follows must be refused as if no
        // finger had been read.
        QTest::mouseClick(control<QPushButton>(&d, "Button2"), Qt::LeftButton);
        // The refusal's text is the same as the first one, so the sink is cleared to make sure the
        // next check sees a new message.
        sink.clear();
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(sink.last().text, QStringLiteral("请先采集指纹！"));

        route->setTemplate(route->fingerUnderEnrolment(), tpl);
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // The marker first is unchanged and the second column holds the engine's encoded form of
        // the template.
        QCOMPARE(queryRow(QStringLiteral("select FingerPrint1, FingerPrint2 from Member where M_Hykh='B002'")),
                 QStringLiteral("first|") + engine.EncodeTemplate1(tpl));
        QVERIFY(QFile::exists(apppaths::file(QStringLiteral("FingerPrint/B002_2.tpl"))));
        // No file for the first finger, since this dialog was opened for the second.
        QVERIFY(!QFile::exists(apppaths::file(QStringLiteral("FingerPrint/B002_1.tpl"))));
    }
};

// Supplies main() with the application object the widgets need. The class is declared in this
// source file, so its generated .moc has to be included after it.
QTEST_MAIN(TstRecordsScreens)
#include "tst_records_screens.moc"
