// The front desk against a real Pranaserver: the look-up (scope, no / one /
// several rows, a failed query), the panel it fills, and the check-in chain
// from the permission to the recorded visit, its counters and its exit.

#include "members/members.h"
#include "core/lists/ListKit.h"
#include "contract/security/PasswordHash.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/net/TCM.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "core/public/Setup.h"
#include "core/state/AppState.h"
#include "members/frontdesk/TF_Hyxf_Jsdj.h"
#include "core/shared/TF_Hyxf_Mm.h"
#include "members/frontdesk/p_Hyxf.h"
#include "platform/base/Clock.h"
#include "platform/base/devices/fingerprint/SimulatedFingerprintEngine.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/grid/DataGrid.h"
#include "tests/support/ClientQueries.h"
#include "tests/support/ClientSession.h"
#include "tests/support/ClientStateFixture.h"
#include "tests/support/DialogDriving.h"
#include "tests/support/TestServer.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QtTest>

using namespace frontdesk;

// A single frame, built at the end of initTestCase, serves every slot, and the slots run in the
// order they are declared. That order matters: refusals records the first visit of A04,
// goodCheckinAndExit takes A01 from 5 visits to 4, and ticketAndMessageCount counts on from there.
// Calls go straight to the frame's handlers; the outcome is read from its labels, from the
// messages caught in the sink and from the server's tables. Password, confirmation and picker
// dialogs are answered through hooks, so nothing waits for a user.
class TstFrontdeskFrame : public QObject {
    Q_OBJECT
    TestServer server{TestServer::Options{QStringLiteral("2026-03-10 10:00:00")}}; // a Tuesday
    RecordingSink sink;
    QTemporaryDir tmp;
    TCM cm;
    ClientStateFixture state;
    // Declared after the server, sink, data module and state, so it is destroyed before them. It
    // is a pointer because the frame can be built only once the connection and the rows exist.
    std::unique_ptr<TF_Hyxf> f;
    // Counts the runs of the confirmation hook. The refusals slot compares it with 0 and 1
    // outright, so no slot before that one may get as far as a confirmation.
    int confirms = 0;

    template <typename T>
    T *control(const char *name)
    {
        // The leading :: is needed: this member hides the support function of the same name, and
        // an unqualified call would find only the member.
        return ::control<T>(f.get(), name);
    }
    // What a value label of the panel shows.
    QString label(const char *name) { return control<QLabel>(name)->text(); }
    // Loads a member by complete card number and checks that the panel followed. A failed QCOMPARE
    // returns from this helper only; the calling slot runs on, already marked as failed.
    void show(const QString &card)
    {
        f->SelectHyxx(card, true);
        QCOMPARE(f->shownCard(), card);
        QCOMPARE(label("Label_Hykh"), card);
    }
    // The card is joined into the SQL as it stands, so pass only plain card numbers without an
    // apostrophe.
    int visits(const QString &card) { return queryRow("select count(*) from Member_Sk where M_Hykh='" + card + "'").toInt(); }

private Q_SLOTS:
    void initTestCase()
    {
        registerMemberScreens();
        setMessageSink(&sink);
        apppaths::setBaseDir(tmp.path());
        state.useDataModule(&cm);
        // The client's clock stands at the same instant as the server's. Leave, expiry, time
        // window and the recorded visit time all depend on it, so change the two together.
        Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
        QVERIFY(connectClient(server));
        state.signInAdmin().buildMemberSql();
        Xtcs_Lftx = 30;
        // The column list is kept apart from the rows below. Each row must give 17 values in this
        // order; the row of A07 is split at M_Mm to take the password hash.
        const QString member = QStringLiteral(
            "insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_Ts, M_zt, M_Kkrq, M_Dqrq, Chain_ID, M_Mm, M_Skcs, "
            "M_Jf, M_Lxdh, M_Idkh, M_Jsjl, M_Money, M_Bz) values ");
        // Each card stands for one rule. A01 has no opening or expiry date yet; A02 has state 2;
        // A03 is on leave until the 12th; A04 has unlimited visits (-1), with leave and card both
        // ending today. A05 may come from 06:00 to 08:00 only; A06 may come once on Tuesdays and
        // was already there at 07:00; A07 has a password; B01 belongs to branch 02.
        QVERIFY(Exec_SQL(QStringLiteral(
            "insert into Chain (Chain_ID, Chain_Name) values ('02', '东店');"
            "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sd, Hylx_Mtdjhy, Hylx_Mtdjhy_jf, Hylx_zt) "
            "  values ('01', '十次卡', 10, 30, 0, 10, 5, 1);"
            "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Sd, Hylx_Sdzt, Hylx_Sd_Rq1, Hylx_Sd_Rq2, Hylx_zt) "
            "  values ('02', '早场卡', 1, 1, '06:00', '08:00', 1);"
            "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Sd, Hylx_Sdzt, Hylx_Sd_Rq3, Hylx_Sd_Cs, Hylx_zt) "
            "  values ('03', '周二卡', 1, 2, '0100000', 1, 1);")
            + member + QStringLiteral(
            "('A01', '张三', '01', 5, 30, 0, '', '', '01', '', 0, 0, '13900000001', 'ID01', '王教练', 50, '老会员'),"
            "('A02', '李四', '01', 5, 30, 2, '2026-01-01', '2026-12-31', '01', '', 0, 0, '', '', '', 0, ''),"
            "('A03', '王五', '01', 5, 30, 0, '2026-01-01', '2026-12-31', '01', '', 0, 0, '', '', '', 0, ''),"
            "('A04', '王六', '01', -1, 30, 0, '2026-01-01', '2026-03-10', '01', '', 0, 0, '', '', '', 0, ''),"
            "('A05', '赵七', '02', -1, 30, 0, '2026-01-01', '2026-12-31', '01', '', 0, 0, '', '', '', 0, ''),"
            "('A06', 'O''Neil', '03', -1, 30, 0, '2026-01-01', '2026-12-31', '01', '', 0, 0, '', '', '', 0, ''),"
            "('A07', '钱八', '01', 5, 30, 0, '2026-01-01', '2026-12-31', '01', ")
            + QuotedStr(security::hashPassword(QStringLiteral("12 34"))) + QStringLiteral(
            ", 0, 0, '', '', '', 0, ''),"
            "('B01', '孙九', '01', 5, 30, 0, '2026-01-01', '2026-12-31', '02', '', 0, 0, '', '', '', 0, '');"
            "insert into Hyqj (Hyqj_Hykh, Hyqj_Begin, Hyqj_End, Hyqj_Ts) values ('A03', '2026-03-08', '2026-03-12', 4);"
            "insert into Hyqj (Hyqj_Hykh, Hyqj_Begin, Hyqj_End, Hyqj_Ts) values ('A04', '2026-03-05', '2026-03-10', 5);"
            "insert into Member_Sk (M_Hykh, Sk_Rq, Sk_Zt, Chain_Name) values ('A06', '2026-03-10 07:00:00', 0, '总店');"
            "insert into Ygxx (Ygxx_ID, Ygxx_zt, Ygxx_Hykh, Ygxx_Dqrq) values ('G12', 1, 'A01', '2026-03-11');"), Saving::background()));
        f = std::make_unique<TF_Hyxf>();
        f->resize(1100, 640);
        // The first hook is left empty, so the frame's own password dialog still runs, which
        // wrongPassword relies on. The second accepts every confirmation and counts it.
        setCheckinDialogs({nullptr, [this](const CheckinMember &, CheckinChoice &) { ++confirms; return true; }});
    }

    // Runs before each slot, so sink.count() and sink.last() speak only of the slot at hand.
    void init() { sink.clear(); }

    void lookupRows()
    {
        ClientStateFixture keep;
        // No row: the message, the box emptied, the panel kept.
        show("A01");
        control<QLineEdit>("AdvEdit_Cx")->setText("nobody");
        f->SpeedButton1Click();
        QCOMPARE(sink.last().text, QStringLiteral("查询的会员不存在，请重新输入！"));
        QCOMPARE(sink.last().title, QStringLiteral("系统信息"));
        QCOMPARE(control<QLineEdit>("AdvEdit_Cx")->text(), QString());
        QCOMPARE(label("Label_Hykh"), QStringLiteral("A01"));

        // An apostrophe is searched literally; leading blanks trimmed for equality.
        f->Button4Click();
        // With this setting on, part of a name is enough: "O'Nei" finds O'Neil. With it off again
        // below, the text must equal the card number once the blanks are trimmed.
        Xtcs_Hyskmhcx = true;
        f->SelectHyxx(QStringLiteral("O'Nei"), false);
        QCOMPARE(label("Label_Hykh"), QStringLiteral("A06"));
        Xtcs_Hyskmhcx = false;
        f->SelectHyxx(QStringLiteral("  A03 "), false);
        QCOMPARE(label("Label_Hykh"), QStringLiteral("A03"));

        // Several rows: the picker chooses; cancelled, nothing changes.
        Xtcs_Hyskmhcx = true;
        QStringList offered;
        // The picker answers by moving the dataset's cursor: locate() puts it on A04, and the
        // frame then takes that row. Returning false means cancelled.
        setMemberPicker([&](QWidget *, DataSet &ds) {
            offered.clear();
            for (ds.first(); !ds.eof(); ds.next())
                offered << ds.asString("M_Hykh");
            return ds.locate("M_Hykh", "A04");
        });
        f->SelectHyxx(QStringLiteral("王"), false);
        // Sorted because the order of the rows is not under test. The list also shows that the
        // trainer's name is not searched: A01 has 王教练 there and is not offered.
        offered.sort();
        QCOMPARE(offered, QStringList({"A03", "A04"}));
        QCOMPARE(label("Label_Hykh"), QStringLiteral("A04"));
        setMemberPicker([](QWidget *, DataSet &) { return false; });
        f->SelectHyxx(QStringLiteral("王"), false);
        QCOMPARE(label("Label_Hykh"), QStringLiteral("A04"));
        setMemberPicker({});
        Xtcs_Hyskmhcx = false;

        // A physical card number only, when the ID card is on without like.
        Xtcs_UseID = true;
        f->SelectHyxx(QStringLiteral("ID01"), false);
        QCOMPARE(label("Label_Hykh"), QStringLiteral("A01"));
        // The "nobody" search above left the same text in the sink. Without this clear, the last
        // check would pass even if the look-up of A03 said nothing.
        sink.clear();
        f->SelectHyxx(QStringLiteral("A03"), false);
        QCOMPARE(sink.last().text, QStringLiteral("查询的会员不存在，请重新输入！"));
    }

    void branchScope()
    {
        ClientStateFixture keep;
        Xtcs_ShowHyxx = true;
        f->SelectHyxx(QStringLiteral("B01"), true); // the head-office administrator sees every branch
        QCOMPARE(label("Label_Hykh"), QStringLiteral("B01"));
        // Any operator but the administrator is held to the own branch: A01 of branch 01 is still
        // found, while B01 of branch 02 counts as not existing.
        U_ID = QStringLiteral("07");
        f->SelectHyxx(QStringLiteral("A01"), true);
        QCOMPARE(label("Label_Hykh"), QStringLiteral("A01"));
        sink.clear();
        f->SelectHyxx(QStringLiteral("B01"), true);
        QCOMPARE(sink.last().text, QStringLiteral("查询的会员不存在，请重新输入！"));
        QCOMPARE(label("Label_Hykh"), QStringLiteral("A01"));
    }

    void failedQueryKeepsPanel()
    {
        show("A01");
        const QString saved = Member_SQL;
        // Ends in "where 1=1 " so that the look-up can append its own conditions; only the missing
        // table makes the query fail.
        Member_SQL = QStringLiteral("select * from NoSuchTable where 1=1 ");
        f->SelectHyxx(QStringLiteral("A02"), true);
        // Put back before the first check, because a failing QVERIFY leaves the slot at once and
        // later look-ups would run on the broken query.
        Member_SQL = saved;
        QVERIFY(sink.last().text.startsWith(QStringLiteral("服务器返回提示！")));
        QCOMPARE(label("Label_Hykh"), QStringLiteral("A01"));
        // The dataset behind the panel must keep its row too, not just the labels, since a failed
        // query could otherwise leave the two apart.
        QCOMPARE(cm.CDS_SelectHy.asString("M_Hykh"), QStringLiteral("A01"));
    }

    void panel()
    {
        // The values below are those of the fixture, so this slot has to run before any check-in
        // of A01.
        show("A01");
        QCOMPARE(label("Label_Hymc"), QStringLiteral("张三"));
        QCOMPARE(label("Label_Hylx"), QStringLiteral("十次卡"));
        QCOMPARE(label("Label_Hyzt"), QStringLiteral("可用"));
        QCOMPARE(label("Label_Cs"), QStringLiteral("5"));
        QCOMPARE(label("Label_Money"), QStringLiteral("50.00元"));
        // A01 has no expiry date until its first check-in, so there are no remaining days to show.
        QCOMPARE(label("Label_Syts"), QString());
        QCOMPARE(label("Label_Sd"), QStringLiteral("无"));
        QCOMPARE(label("Label_Ygbh"), QStringLiteral("G12"));
        QCOMPARE(label("Label_Ygdq"), QStringLiteral("2026-03-11"));
        QVERIFY2(label("Label_Tsxx").contains(QStringLiteral("衣柜")), qPrintable(label("Label_Tsxx")));
        QCOMPARE(label("Label_Sclf"), QString());
        // isVisibleTo() asks whether the button would show if the frame did. The frame itself is
        // never shown here, so isVisible() would be false in any case.
        QVERIFY(control<QToolButton>("SpeedButton2")->isVisibleTo(f.get()));
        QCOMPARE(f->Hyxx_Cs(), 5);

        // A count of -1 reads as unlimited, and an expiry date of today leaves 0 days, not 1.
        show("A04");
        QCOMPARE(label("Label_Cs"), QStringLiteral("不限次数"));
        QCOMPARE(label("Label_Syts"), QStringLiteral("0天"));
        show("A06");
        // The type's week mask is 0100000, starting with Monday, so the second digit gives
        // Tuesday.
        QCOMPARE(label("Label_Sd"), QStringLiteral("二"));
        QCOMPARE(label("Label_Sclf"), QStringLiteral("2026-03-10 07:00:00"));

        f->Button4Click();
        QCOMPARE(label("Label_Hykh"), QString());
        QCOMPARE(label("Label_Tsxx"), QString());
        QVERIFY(!control<QToolButton>("SpeedButton2")->isVisibleTo(f.get()));
        QCOMPARE(f->Hylx_Dzl(), 1.0);
        QVERIFY(!f->CDS_Hysk.active());
    }

    void refusals()
    {
        // Operator without check-in rights.
        show("A01");
        {
            ClientStateFixture keep;
            // A01 passes every other check, as goodCheckinAndExit shows, so the refusal can only
            // come from the missing right. The block keeps the change away from the cases that
            // follow.
            Qx[1] = QStringLiteral("0111");
            f->Button8Click();
            QCOMPARE(sink.last().text, QStringLiteral("您没有权限操作该功能！"));
        }

        struct Case {
            const char *card;
            QString text;
        } cases[] = {
            {"A02", QStringLiteral("该会员状态为不用，不能登记！")},
            {"A03", QStringLiteral("该会员今天请假，不能登记！")},
        };
        for (const Case &c : cases) {
            sink.clear();
            show(c.card);
            f->Button8Click();
            // Exactly one message: the chain stops at the first refusal and does not go on to the
            // later checks.
            QCOMPARE(sink.count(), 1);
            QCOMPARE(sink.last().text, c.text);
            QCOMPARE(visits(c.card), 0);
        }
        // Outside the window, and over the daily count: the server's own words.
        for (const char *card : {"A05", "A06"}) {
            sink.clear();
            show(card);
            // A06 starts with the seeded visit at 07:00, so the count is compared with its earlier
            // value and not with 0.
            const int before = visits(card);
            f->Button8Click();
            QCOMPARE(sink.count(), 1);
            QVERIFY(!sink.last().text.isEmpty());
            QCOMPARE(sink.last().title, QStringLiteral("系统信息"));
            QCOMPARE(visits(card), before);
        }
        QCOMPARE(confirms, 0);

        // The leave's end day is free.
        show("A04");
        // A04's leave ends on 2026-03-10, which is today, and the card expires today as well; both
        // still let the member in. A03, on leave until the 12th, was refused above.
        f->Button8Click();
        QCOMPARE(confirms, 1);
        QCOMPARE(visits("A04"), 1);
    }

    void wrongPassword()
    {
        ClientStateFixture keep;
        Xtcs_Hyjsmm = true;
        show("A07");
        QStringList tried;
        // Stands in for running a dialog. The password dialog is typed into and its button handler
        // called directly; any other dialog is simply accepted.
        lists::setDialogRunner([&](QDialog *d) {
            auto *mm = qobject_cast<TF_Hyxf_Mm *>(d);
            if (!mm)
                return int(QDialog::Accepted);
            // The password is "12 34". One try lacks the inner blank and the other adds one at the
            // end, so both must fail: blanks count and are not trimmed away.
            for (const QString &pw : {QStringLiteral("1234"), QStringLiteral("12 34 ")}) {
                mm->findChild<QLineEdit *>(QStringLiteral("AdvEdit_Mm1"))->setText(pw);
                mm->Button1Click();
                tried << sink.last().text;
                if (mm->result() == QDialog::Accepted)
                    return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        });
        const int before = confirms;
        f->Button8Click();
        QCOMPARE(tried, QStringList(2, QStringLiteral("消费密码不正确，请重新输入！")));
        QCOMPARE(confirms, before);
        QCOMPARE(visits("A07"), 0);
        // The runner refers to the local list of tries, so it is taken out before the slot ends.
        lists::setDialogRunner({});
    }

    void goodCheckinAndExit()
    {
        ClientStateFixture keep;
        show("A01");
        f->Button8Click();
        QCOMPARE(sink.count(), 0);
        QCOMPARE(queryRow("select Sk_Bz, Sk_Zt, Sk_Jsjl, Sk_Rq from Member_Sk where M_Hykh='A01'"),
                 QStringLiteral("后台|0|王教练|2026-03-10 10:00:00"));
        // The first check-in also opens the card: visits go from 5 to 4, visits made from 0 to 1,
        // the empty opening date becomes today and the points go from 0 to 5.
        QCOMPARE(queryRow("select M_Cs, M_Skcs, M_Kkrq, M_Jf from Member where M_Hykh='A01'"),
                 QStringLiteral("4|1|2026-03-10|5"));
        // Comparing as text works because the dates are written year first with leading zeros; an
        // empty expiry date would sort lower and fail.
        QVERIFY(queryRow("select M_Dqrq from Member where M_Hykh='A01'") > QStringLiteral("2026-03-10"));
        // The panel is the reloaded member with the visit on top.
        QCOMPARE(label("Label_Cs"), QStringLiteral("4"));
        QCOMPARE(label("Label_Kkrq"), QStringLiteral("2026-03-10"));
        QCOMPARE(label("Label_Sclf"), QStringLiteral("2026-03-10 10:00:00"));

        // Entry-and-exit recording, stored as the settings page stores it:
        // the next swipe is the exit, the count stays.
        QVERIFY(Exec_SQL(QStringLiteral("update Xtcs set Xtcs_Hytcsk = 1"), Saving::background()));
        // The setting lives in two places, the server's table and this client variable, and both
        // must agree for the swipe to count as an exit.
        Xtcs_Hytcsk = true;
        appState().params().announce(); // the visit-state column appears
        f->Button8Click();
        // No announce follows, so the frame keeps the visit-state column that the grid check below
        // reads.
        Xtcs_Hytcsk = false;
        QVERIFY(Exec_SQL(QStringLiteral("update Xtcs set Xtcs_Hytcsk = 0"), Saving::background()));
        QCOMPARE(visits("A01"), 2);
        QCOMPARE(queryRow("select M_Cs from Member where M_Hykh='A01'"), QStringLiteral("4"));
        QCOMPARE(f->CDS_Hysk.recordCount(), 2);
        // Row 0 is the newest visit. The clock stands still and both visits carry 10:00:00, so the
        // state, not the time, tells the exit from the entry.
        QCOMPARE(control<DataGrid>("DBGridEh1")->displayText(0, 2), QStringLiteral("退场"));
        QCOMPARE(label("Label_Sclf"), QStringLiteral("2026-03-10 10:00:00"));
        f->grab().save(tmp.filePath("frontdesk.png"));
        if (qEnvironmentVariableIsSet("PRANA_FRONTDESK_PNG"))
            f->grab().save(qEnvironmentVariable("PRANA_FRONTDESK_PNG"));

        // Clear-after: the panel is empty after the check-in.
        Xtcs_Hyxfzdqc = true;
        show("A04");
        f->Button8Click();
        Xtcs_Hyxfzdqc = false;
        // The second visit of A04; the first was recorded in refusals.
        QCOMPARE(visits("A04"), 2);
        QCOMPARE(label("Label_Hykh"), QString());
    }

    void ticketAndMessageCount()
    {
        // What the ticket and message would show: the count read back.
        show("A01");
        // Filled by hand and passed to RunCheckin directly, without the frame. The count of 4 is
        // what goodCheckinAndExit left in the table.
        CheckinMember m;
        m.hykh = "A01";
        m.hyzt = QStringLiteral("可用");
        m.cs = 4;
        struct Ui : CheckinUi {
            bool askPassword(const CheckinMember &) override { return true; }
            bool confirm(const CheckinMember &, CheckinChoice &) override { return true; }
        } ui;
        CheckinResult r;
        QCOMPARE(RunCheckin(m, ui, &r), CheckinOutcome::Done);
        QCOMPARE(r.visitsLeft, QStringLiteral("3"));
        QVERIFY(!r.exit);
        // Only the card changes; m.cs still says 4. The result is unlimited all the same, which
        // shows that the count comes from the stored member and not from m.
        m.hykh = "A04";
        QCOMPARE(RunCheckin(m, ui, &r), CheckinOutcome::Done);
        QCOMPARE(r.visitsLeft, QStringLiteral("不限次数"));
    }

    void fingerprintLookup()
    {
        SimulatedFingerprintEngine engine;
        QCOMPARE(engine.InitEngine(), 0);
        f->setFingerprintEngine(&engine);
        const QByteArray tpl = SimulatedFingerprintEngine::templateFor(QStringLiteral("A07-thumb"));
        // The file name begins with the card number, and the template inside is the one presented
        // below.
        QVERIFY(engine.SaveTemplate(apppaths::file(QStringLiteral("FingerPrint")) + "/A07_2.tpl", tpl));
        // Emptied first, so that A07 can appear only through the finger.
        f->Button4Click();
        f->showFingerPanel();
        f->Select_FingerPrint(tpl);
        QCOMPARE(label("Label_Hykh"), QStringLiteral("A07"));
        QVERIFY(!control<QLabel>("Panel_Zw")->isVisibleTo(f.get()));
        f->Select_FingerPrint(SimulatedFingerprintEngine::templateFor(QStringLiteral("stranger")));
        QCOMPARE(sink.last().text, QStringLiteral("在本地未找到指纹信息，是否要从服务器上下载指纹信息?"));
        QCOMPARE(label("Label_Hykh"), QStringLiteral("A07"));
        // The frame was given the address of a local engine, so it has to let go of it before the
        // slot ends.
        f->setFingerprintEngine(nullptr);
    }

    void followsTheParameters()
    {
        // The frame applies what the parameter owner announces, as the
        // start-up's load does; a frame made later starts from them.
        ClientStateFixture keep;
        Xtcs_Hyznsk = true;
        Xtcs_Hytcsk = true;
        appState().params().announce();
        QVERIFY(f->state().swipeOnly);
        QVERIFY(f->state().swipeStateColumn);
        QCOMPARE(f->state().searchCaption, QStringLiteral("请刷卡(F12)："));
        // Both settings are now on, and the card-reader caption wins over the swipe caption.
        Xtsc_ICzt = true;
        appState().params().announce();
        QCOMPARE(f->state().searchCaption, QStringLiteral("输入会员卡号或按F12读卡："));
        {
            // Built without a further announce, so its state can only come from what the
            // constructor reads.
            TF_Hyxf later;
            QVERIFY(later.state().swipeOnly);
            QVERIFY(later.state().swipeStateColumn);
            QCOMPARE(later.state().searchCaption, QStringLiteral("输入会员卡号或按F12读卡："));
        }
        Xtcs_Hyznsk = false;
        Xtcs_Hytcsk = false;
        // The frame holds its own copy of these settings. Resetting the variables alone would
        // leave the shared frame in swipe mode, so the change is announced too.
        appState().params().announce();
        QVERIFY(!f->state().swipeOnly);
        QVERIFY(!f->state().swipeStateColumn);
    }

    void dialogOptions()
    {
        {
            // A reminder of blanks only counts as none and gives the stock text.
            TF_Hyxf_Jsdj d({QString(), QStringLiteral("  ")});
            QCOMPARE(d.outcome().copies, 1);
            QVERIFY(!d.outcome().print);
            QVERIFY(!d.findChild<QCheckBox *>(QStringLiteral("CheckBox2"))->isVisibleTo(&d));
            // The dialog is neither accepted nor closed by a button after these changes, yet the
            // next one opens with printing on and 3 copies: the choices outlast the dialog without
            // a confirmation.
            d.findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->setChecked(true);
            d.findChild<QSpinBox *>(QStringLiteral("AdvEdit_Xp"))->setValue(3);
            QCOMPARE(d.findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->toPlainText(), QStringLiteral("无提醒内容"));
        }
        TF_Hyxf_Jsdj again({QString(), QStringLiteral("门禁卡已到期")});
        QCOMPARE(again.outcome().copies, 3);
        QVERIFY(again.outcome().print);
        QVERIFY(!again.outcome().sms);
        QCOMPARE(again.findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->toPlainText(), QStringLiteral("门禁卡已到期"));
    }
};

// Creates the application object that the widgets need and runs the slots. The .moc include must
// follow because a Q_OBJECT class is defined in a source file here, not in a header.
QTEST_MAIN(TstFrontdeskFrame)
#include "tst_frontdesk_frame.moc"
