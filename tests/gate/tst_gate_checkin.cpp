// The door window against a real Pranaserver: a swipe or a matched finger
// records the visit at once; refusals go to the banner and the voice, and
// a banner hidden by the next look-up stays hidden; the desk's password
// prompt; an exit on a card with a window and a daily count, and on one
// that is no longer usable; the temporary lockers; what arrives while a
// prompt plays waits for the chain; the door's login beside a desk's; the
// template download; a locker hand-out whose reply the link lost, booked
// once; several matches wait for the picker; the locker box after a
// refusal; the splash over the door's start.

#include "gate/GateLogic.h"
#include "gate/GateStartup.h"
#include "gate/GateWindow.h"
#include "gate/gate.h"
#include "contract/ServerProxy.h"
#include "contract/security/PasswordHash.h"
#include "core/devices/p_Hyxx_Xzzw.h"
#include "core/lists/ListKit.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/net/TCM.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "core/shared/TF_Hyxf_Mm.h"
#include "core/shell/Login.h"
#include "core/shared/p_SelectHy.h"
#include "core/public/Setup.h"
#include "core/public/ShellHooks.h"
#include "core/shell/Splash.h"
#include "core/sms/SmsSettings.h"
#include "platform/base/Clock.h"
#include "platform/base/devices/fingerprint/SimulatedFingerprintEngine.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/base/text/Gbk.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/print/RawPrinter.h"
#include "platform/ui/WindowTitle.h"
#include "tests/support/ClientQueries.h"
#include "tests/support/ClientSession.h"
#include "tests/support/ClientStateFixture.h"
#include "tests/support/DialogDriving.h"
#include "tests/support/EnterKeys.h"
#include "tests/support/Relay.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using gate::TForm1;

namespace {

// Records the prompts instead of playing them; `during` runs inside the
// first prompt that plays (what arrives while a sound plays).
struct RecordingPlayer : gate::VoicePlayer {
    QStringList played;
    std::function<void()> during;
    int depth = 0, maxDepth = 0;
    void playAndWait(const QString &path) override
    {
        played << QFileInfo(path).fileName();
        maxDepth = qMax(maxDepth, ++depth);
        if (during) {
            auto f = std::move(during);
            during = {};
            f();
        }
        --depth;
    }
};

} // namespace

class TstGateCheckin : public QObject {
    Q_OBJECT
    TestServer server{TestServer::Options{QStringLiteral("2026-03-10 10:00:00")}}; // a Tuesday
    RecordingSink sink;
    QTemporaryDir tmp;
    TCM cm;
    ClientStateFixture state;
    RecordingPlayer player;
    RecordingRawPrinter printer;
    SimulatedFingerprintEngine engine;
    std::unique_ptr<TForm1> w;

    template <typename T>
    T *control(const char *name)
    {
        return ::control<T>(w.get(), name);
    }
    QString label(const char *name) { return control<QLabel>(name)->text(); }
    void swipe(const QString &card)
    {
        auto *box = control<QLineEdit>("AdvEdit_Cx");
        box->setFocus();
        QTest::keyClicks(box, card);
        QTest::keyClick(box, Qt::Key_Return);
    }
    int visits(const QString &card)
    {
        return queryValue("select count(*) from Member_Sk where M_Hykh=" + QuotedStr(card)).toInt();
    }
    QString ticketText() { return printer.jobs().isEmpty() ? QString() : gbk::fromAnsi(printer.jobs().last().data); }
    void setXp(const char *key, bool on)
    {
        IniFile(apppaths::sysSetupIni()).writeBool(QStringLiteral("xp"), QString::fromLatin1(key), on);
    }

private Q_SLOTS:
    void initTestCase()
    {
        registerGateScreens();
        setMessageSink(&sink);
        QVERIFY(tmp.isValid());
        apppaths::setBaseDir(tmp.path());
        Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
        QVERIFY(connectClient(server));
        state.signIn(QStringLiteral("门卫"), QStringLiteral("07"), QStringLiteral("01"), QStringLiteral("总店")).useDataModule(&cm);
        QVERIFY(Exec_SQL(QStringLiteral(
            "insert into Chain (Chain_ID, Chain_Name) values ('02', '东店');"
            "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sd, Hylx_zt) values ('01', '十次卡', 10, 30, 0, 1);"
            "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Sd, Hylx_Sdzt, Hylx_Sd_Rq1, Hylx_Sd_Rq2, Hylx_zt) "
            "  values ('02', '早场卡', 1, 1, '06:00', '08:00', 1);"
            "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Sd, Hylx_Sdzt, Hylx_Sd_Rq1, Hylx_Sd_Rq2, Hylx_Sd_Cs, Hylx_zt) "
            "  values ('03', '日场卡', 1, 1, '09:00', '21:30', 1, 1);"
            "insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_Ts, M_zt, M_Kkrq, M_Dqrq, Chain_ID, M_Mm, M_Skcs, "
            "  M_Jf, M_Lxdh, M_Jsjl, M_Money, M_Xfje, M_Bz) values "
            "('D01', '张三', '01', 5, 30, 0, '2026-01-01', '2026-12-31', '01', '', 3, 7, '13900000001', '王教练', 50, 120, ''),"
            "('D02', '李四', '01', -1, 30, 0, '2026-01-01', '2026-12-31', '01', '', 0, 0, '', '', 0, 99.5, ''),"
            "('E01', '东店会员', '01', 5, 30, 0, '2026-01-01', '2026-12-31', '02', '', 0, 0, '', '', 0, 0, ''),"
            "('R01', '禁用', '01', 5, 30, 2, '2026-01-01', '2026-12-31', '01', '', 0, 0, '', '', 0, 0, ''),"
            "('R02', '到期', '01', 5, 30, 1, '2026-01-01', '2026-03-01', '01', '', 0, 0, '', '', 0, 0, ''),"
            "('R03', '请假', '01', 5, 30, 0, '2026-01-01', '2026-12-31', '01', '', 0, 0, '', '', 0, 0, ''),"
            "('R04', '早场', '02', -1, 30, 0, '2026-01-01', '2026-12-31', '01', '', 0, 0, '', '', 0, 0, ''),"
            "('W01', '日场', '03', -1, 30, 0, '2026-01-01', '2026-12-31', '01', '', 0, 0, '', '', 0, 0, ''),"
            "('W02', '早场入场', '02', -1, 30, 0, '2026-01-01', '2026-12-31', '01', '', 0, 0, '', '', 0, 0, ''),"
            "('L01', '柜甲', '01', -1, 30, 0, '2026-01-01', '2026-12-31', '01', '', 0, 0, '', '', 0, 0, ''),"
            "('L02', '柜乙', '01', -1, 30, 0, '2026-01-01', '2026-12-31', '01', '', 0, 0, '', '', 0, 0, ''),"
            "('Q01', '甲', '01', -1, 30, 0, '2026-01-01', '2026-12-31', '01', '', 0, 0, '', '', 0, 0, ''),"
            "('Q02', '乙', '01', -1, 30, 0, '2026-01-01', '2026-12-31', '01', '', 0, 0, '', '', 0, 0, ''),"
            "('Q03', '丙', '01', -1, 30, 0, '2026-01-01', '2026-12-31', '01', '', 0, 0, '', '', 0, 0, ''),"
            "('S01', '短信', '01', 5, 30, 0, '2026-01-01', '2026-12-31', '01', '', 0, 0, '13900000009', '', 0, 0, '');"
            "insert into Member_Sk (M_Hykh, Sk_Rq, Tc_Rq, Sk_Zt, Tc_Zt, Chain_Name, Chain_ID) "
            "  values ('W02', '2026-03-10 07:00:00', '', 0, 0, '总店', '01');"
            "insert into Hyqj (Hyqj_Hykh, Hyqj_Begin, Hyqj_End, Hyqj_Ts) values ('R03', '2026-03-08', '2026-03-12', 4);"
            "insert into Ygxx (Ygxx_ID, Ygxx_Mc, Ygxx_Yj, Ygxx_zt, Chain_ID, Ygxx_Hykh, Ygxx_Dqrq) values "
            "('T7', '本店七号', 30, 0, '01', '', ''), ('T7', '东店七号', 80, 0, '02', '', ''),"
            "('X9', '东店九号', 50, 0, '02', '', ''),"
            "('T8', '本店八号', 40, 1, '01', 'L02', '2026-03-10');"), Saving::background()));
        // The door's operator, signed in on the server as the door's login does.
        QVERIFY(Exec_SQL(QStringLiteral("insert into Users (ID, U_Name, Chain_ID, Chain_Name, U_Mm, Qx_Name) "
                                        "values ('07', '门卫', '01', '总店', '', '')"), Saving::background()));
        QVERIFY(signInOnServer(QStringLiteral("门卫")));
        gate::Set_Setup();
        gate::setVoicePlayer(&player);
        rawprint::useRecorder(&printer);
        w = std::make_unique<TForm1>();
        w->setEngine(&engine);
        QCOMPARE(engine.InitEngine(), 0);
        w->resize(1280, 800);
        w->show();
        w->Button2Click();
    }
    void cleanupTestCase()
    {
        w.reset();
        gate::setVoicePlayer(nullptr);
        rawprint::setFactory({});
        setMessageSink(nullptr);
        Clock::reset();
        state.useDataModule(nullptr);
    }
    void init()
    {
        sink.clear();
        player.played.clear();
        player.maxDepth = 0;
        printer.clear();
        gate::Xtcs_YY = true;
        gate::Print_JsXP = true;
        jsdj_SMS = false;
        IniFile(apppaths::sysSetupIni()).writeString(QStringLiteral("xp"), QStringLiteral("Print_Name"), QStringLiteral("POS58"));
    }

    // A swipe runs the whole chain: the visit row, the counters, the
    // welcome, the visit list's new top row and a ticket saying the visits
    // left after this one, while the panel keeps the look-up's figure.
    void swipeChecksIn_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("panelCs");
        QTest::addColumn<QString>("left");
        QTest::newRow("five visits") << "D01" << "5" << "4";
        QTest::newRow("unlimited") << "D02" << "不限次数" << "不限次数";
    }
    void swipeChecksIn()
    {
        QFETCH(QString, card);
        QFETCH(QString, panelCs);
        QFETCH(QString, left);
        swipe(card);
        QVERIFY2(sink.count() == 0, qPrintable(sink.texts().join(';')));
        QCOMPARE(label("Label_Hykh"), card);
        QCOMPARE(label("Label_Cs"), panelCs);
        QCOMPARE(queryRow("select Sk_Bz, Chain_ID, Chain_Name, U_Name from Member_Sk where M_Hykh=" + QuotedStr(card)),
                 QStringLiteral("|01|总店|门卫"));
        QCOMPARE(queryValue("select M_Cs from Member where M_Hykh=" + QuotedStr(card)).toString(),
                 left == QStringLiteral("不限次数") ? QStringLiteral("-1") : left);
        QCOMPARE(player.played, QStringList{gate::kWavWelcome});
        QCOMPARE(w->CDS_Hysk.recordCount(), 1);
        w->CDS_Hysk.first();
        QCOMPARE(w->CDS_Hysk.asString("Sk_Rq"), QStringLiteral("2026-03-10 10:00:00"));
        QCOMPARE(printer.jobs().size(), 1);
        QVERIFY(ticketText().contains(QStringLiteral("剩余次数：") + left + "\n"));
        QCOMPARE(control<QLineEdit>("AdvEdit_Cx")->text(), QString());
    }

    // The check-in message carries the visits left after this visit; the
    // door's switch is CheckBox_Sms of section xp, not SMS_SYS.
    void messageSaysVisitsLeft()
    {
        ClientStateFixture keep;
        QVERIFY(Exec_SQL("update SMS_SYS set jsdj=1, jsdj_nr='<会员卡号>剩余<可用次数>次'", Saving::background()));
        setXp("CheckBox_Sms", false);
        gate::SMS_dl();
        QVERIFY(!jsdj_SMS);
        setXp("CheckBox_Sms", true);
        gate::SMS_dl();
        QVERIFY(jsdj_SMS);
        IniFile(apppaths::sysSetupIni()).writeBool(QStringLiteral("SMS"), QStringLiteral("SMS_Send"), true);
        swipe("S01");
        QCOMPARE(label("Label_Cs"), QStringLiteral("5"));
        QTRY_COMPARE_WITH_TIMEOUT(queryValue("select nr from SMS_Record where Tel='13900000009'").toString(),
                                  QStringLiteral("S01剩余4次"), 10000);
        setXp("CheckBox_Sms", false);
    }

    // The door's wrappers word a server refusal "服务器返回错误！"; the
    // routines that call inline (the check-in) keep "服务器返回提示！".
    void refusalWording_data()
    {
        QTest::addColumn<bool>("checkin");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("wrapper") << false << "服务器返回错误！";
        QTest::newRow("check-in") << true << "服务器返回提示！";
    }
    void refusalWording()
    {
        QFETCH(bool, checkin);
        QFETCH(QString, prefix);
        if (checkin) {
            // A second swipe within the minimum interval: the server refuses.
            QVERIFY(Exec_SQL("update Xtcs set Xtcs_Sksj=10", Saving::background()));
            swipe("D01");
            QVERIFY(Exec_SQL("update Xtcs set Xtcs_Sksj=0", Saving::background()));
            QCOMPARE(player.played, QStringList());
        } else {
            QVERIFY(!Exec_SQL("update NoSuchTable set x=1", Saving::background()));
        }
        QVERIFY(sink.count() >= 1);
        QVERIFY2(sink.last().text.startsWith(prefix), qPrintable(sink.last().text));
    }

    void noMemberPromptsAfterTheMessage()
    {
        swipe("D01x"); // no such card: message first, then the prompt
        QCOMPARE(sink.last().text, QStringLiteral("查询的会员不存在，请重新输入！"));
        QCOMPARE(player.played, QStringList{gate::kWavNoMember});
        QCOMPARE(control<QLineEdit>("AdvEdit_Cx")->text(), QString());
        QVERIFY(printer.jobs().isEmpty());
    }

    void anotherBranchsMember()
    {
        ClientStateFixture keep;
        Xtcs_ShowHyxx = true; // ignored at the door
        swipe("E01");
        QCOMPARE(label("Label_Hykh"), QStringLiteral("E01"));
        QCOMPARE(visits("E01"), 1);
        QCOMPARE(queryValue("select Chain_ID from Member_Sk where M_Hykh='E01'").toString(), QStringLiteral("01"));
    }

    void matchedFingerChecksIn()
    {
        QDir(tmp.path()).mkpath("FingerPrint");
        QVERIFY(engine.SaveTemplate(apppaths::file("FingerPrint/Q01_1.tpl"), SimulatedFingerprintEngine::templateFor("q01")));
        engine.placeFinger("q01");
        QCOMPARE(visits("Q01"), 1);
        QCOMPARE(label("Label_Hykh"), QStringLiteral("Q01"));
        QVERIFY(!control<QWidget>("Panel_Zw")->isVisible());
        QCOMPARE(player.played, QStringList{gate::kWavWelcome});

        // No file matches: the download question, answered No.
        sink.pushAnswer(MsgNo);
        engine.placeFinger("stranger");
        QCOMPARE(sink.last().text, QStringLiteral("在本地未找到指纹信息，是否要从服务器上下载指纹信息?"));
        QCOMPARE(visits("Q01"), 1);
    }

    // Refusals: the banner and the notice, the prompt (none for the
    // window), no visit recorded.
    void refusals_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("prompts");
        QTest::newRow("disabled") << "R01" << "该会员状态为不用，不能登记！" << QStringList{gate::kWavNotUsable};
        QTest::newRow("expired") << "R02" << "该会员状态为不用，不能登记！" << QStringList{gate::kWavNotUsable};
        QTest::newRow("on leave") << "R03" << "该会员今天请假，不能登记！" << QStringList{gate::kWavOnLeave};
        QTest::newRow("outside the window") << "R04" << "" << QStringList{};
    }
    void refusals()
    {
        QFETCH(QString, card);
        QFETCH(QString, text);
        QFETCH(QStringList, prompts);
        swipe(card);
        QCOMPARE(sink.count(), 0);
        QCOMPARE(visits(card), 0);
        QCOMPARE(player.played, prompts);
        const gate::Banner &b = w->state().banner;
        QVERIFY(b.blinking);
        QCOMPARE(b.count, 0);
        if (!text.isEmpty())
            QCOMPARE(b.text, text);
        else
            QVERIFY(b.text.contains(QStringLiteral("06:00"))); // the server's own refusal
        QCOMPARE(label("Label_Tsxx"), b.text);
        QCOMPARE(control<QLabel>("Label_Tsxx2")->text(), b.text);
        QVERIFY(printer.jobs().isEmpty());
    }

    // With exits recorded, a member inside leaves through the door although
    // the card's one visit of the day is used or its window has closed
    // (the door runs the front desk's checks); the next swipe is an entry
    // again and is refused in the server's words.
    void exitOfAMemberInsideOnALimitedCard_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<bool>("entryFirst");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("one visit a day") << "W01" << true
                                         << QStringLiteral("该会员卡每天最多可使用1次，今天已经登记1次，不能再登记！");
        QTest::newRow("window closed while inside") << "W02" << false
                                                    << QStringLiteral("该会员卡的使用时段为每天06:00至08:00，现在不能登记！");
    }
    void exitOfAMemberInsideOnALimitedCard()
    {
        QFETCH(QString, card);
        QFETCH(bool, entryFirst);
        QFETCH(QString, refusal);
        ClientStateFixture keep;
        const auto rows = [&] {
            return queryRow("select count(*), sum(Sk_Zt) from Member_Sk where M_Hykh=" + QuotedStr(card));
        };
        Xtcs_Hytcsk = true;
        QVERIFY(Exec_SQL("update Xtcs set Xtcs_Hytcsk = 1", Saving::background()));
        if (entryFirst) {
            swipe(card);
            QCOMPARE(rows(), QStringLiteral("1|0"));
        }
        swipe(card); // the exit
        const QString exitRows = rows();
        const QString exitBanner = label("Label_Tsxx");
        w->CDS_Hysk.first();
        const QString listTop = w->CDS_Hysk.asString("ztsm"); // the visit list read again
        const QStringList exitMessages = sink.texts();
        player.played.clear();
        swipe(card); // outside again: an entry, refused
        const gate::Banner entry = w->state().banner;
        QVERIFY(Exec_SQL("update Xtcs set Xtcs_Hytcsk = 0", Saving::background()));

        QCOMPARE(exitMessages, QStringList());
        QCOMPARE(exitRows, QStringLiteral("2|1"));
        QCOMPARE(exitBanner, QString());
        QCOMPARE(listTop, QStringLiteral("退场"));
        QCOMPARE(sink.texts(), QStringList());
        QVERIFY(entry.blinking);
        QCOMPARE(entry.text, refusal);
        QCOMPARE(player.played, QStringList()); // no prompt for a window or a daily count
        QCOMPARE(rows(), QStringLiteral("2|1"));
    }

    // A member inside leaves through the door although the card has since
    // stopped being usable; outside again, the card is refused.
    void exitOnACardNoLongerUsable_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("stop");
        QTest::newRow("disabled") << "N01" << "update Member set M_zt=2 where M_Hykh='N01'";
        QTest::newRow("expired") << "N02" << "update Member set M_zt=1, M_Dqrq='2026-03-09' where M_Hykh='N02'";
    }
    void exitOnACardNoLongerUsable()
    {
        QFETCH(QString, card);
        QFETCH(QString, stop);
        ClientStateFixture keep;
        const auto rows = [&] {
            return queryRow("select count(*), sum(Sk_Zt) from Member_Sk where M_Hykh=" + QuotedStr(card));
        };
        QVERIFY(Exec_SQL("insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_Ts, M_zt, M_Kkrq, M_Dqrq, Chain_ID, M_Mm) "
                         "values (" + QuotedStr(card) + ", '停卡', '01', -1, 30, 0, '2026-01-01', '2026-12-31', '01', '')", Saving::background()));
        Xtcs_Hytcsk = true;
        QVERIFY(Exec_SQL("update Xtcs set Xtcs_Hytcsk = 1", Saving::background()));
        swipe(card);
        QCOMPARE(rows(), QStringLiteral("1|0"));
        QVERIFY(Exec_SQL(stop, Saving::background()));
        player.played.clear();
        swipe(card); // the exit
        const QString status = label("Label_Hyzt");
        const QString exitRows = rows();
        const QStringList exitPrompts = player.played;
        const QString exitNotice = label("Label_Tsxx"); // the card's own notice at most
        w->CDS_Hysk.first();
        const QString listTop = w->CDS_Hysk.asString("ztsm");
        player.played.clear();
        swipe(card); // outside again: an entry, refused
        const gate::Banner entry = w->state().banner;
        QVERIFY(Exec_SQL("update Xtcs set Xtcs_Hytcsk = 0", Saving::background()));

        QCOMPARE(sink.texts(), QStringList());
        QVERIFY(status != QStringLiteral("可用"));
        QCOMPARE(exitRows, QStringLiteral("2|1"));
        QCOMPARE(exitPrompts, QStringList{gate::kWavWelcome});
        QVERIFY2(!exitNotice.contains(QStringLiteral("不能登记")), qPrintable(exitNotice));
        QCOMPARE(listTop, QStringLiteral("退场"));
        QVERIFY(entry.blinking);
        QCOMPARE(entry.text, QStringLiteral("该会员状态为不用，不能登记！"));
        QCOMPARE(player.played, QStringList{gate::kWavNotUsable});
        QCOMPARE(rows(), QStringLiteral("2|1"));
    }

    // The password prompt is the desk's: it shows the member, a wrong
    // password keeps it open, the right one then records the visit.
    void wrongThenRightPassword()
    {
        ClientStateFixture keep;
        Xtcs_Hyjsmm = true;
        QVERIFY(Exec_SQL("insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_Ts, M_zt, M_Kkrq, M_Dqrq, Chain_ID, M_Mm) "
                         "values ('P01', '密码会员', '01', -1, 30, 0, '2026-01-01', '2026-12-31', '01', "
                         + QuotedStr(security::hashPassword(QStringLiteral("12 34"))) + ")", Saving::background()));
        QStringList shown;
        bool openAfterWrong = false;
        bool titleWhole = false;
        // The prompt is wide enough for its title bar.
        onModal<TF_Hyxf_Mm>([&](TF_Hyxf_Mm *d) {
            titleWhole = d->width() >= wintitle::neededWidth(d, d->windowTitle());
            shown << d->findChild<QLabel *>("Label_Hykh")->text() << d->findChild<QLabel *>("Label_Hymc")->text();
            auto *box = d->findChild<QLineEdit *>("AdvEdit_Mm1");
            QTest::keyClicks(box, "1234");
            QTest::keyClick(box, Qt::Key_Return);
            openAfterWrong = d->isVisible() && d->result() != QDialog::Accepted;
            box->clear();
            QTest::keyClicks(box, "12 34");
            QTest::mouseClick(d->findChild<QPushButton *>("Button1"), Qt::LeftButton);
        });
        swipe("P01");
        QCOMPARE(shown, QStringList({"P01", "密码会员"}));
        QVERIFY(openAfterWrong);
        QVERIFY(titleWhole);
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("消费密码不正确，请重新输入！")});
        QCOMPARE(visits("P01"), 1);
        QCOMPARE(player.played, QStringList{gate::kWavWelcome});
    }

    // A refusal's banner starts blinking; a good swipe 0.4 s later hides
    // it, and it stays hidden: the blinking and its end period stop too.
    void bannerStaysHiddenAfterTheNextSwipe()
    {
        w->Button2Click();
        auto *banner = control<QWidget>("Panel6");
        swipe("R01");
        QTest::qWait(400);
        QVERIFY(w->state().banner.blinking); // it blinks until the fifth tick, 1.5 s on
        swipe("D02");
        QCOMPARE(label("Label_Hykh"), QStringLiteral("D02"));
        QCOMPARE(label("Label_Tsxx"), QString()); // no notice of its own
        bool seen = false;
        for (int i = 0; i < 20; ++i) {
            QTest::qWait(100);
            seen = seen || banner->isVisible();
        }
        QVERIFY(!seen);
        QVERIFY(!w->state().banner.blinking && !w->state().banner.ending);
    }

    // The door signs its operator in on the server (which saves nothing for
    // a connection without one) but says nothing of it: an operator signed
    // in at a desk starts the door without a word, and the desk signing in
    // again hears of the door.
    void operatorSignedInAtADeskStartsTheDoor()
    {
        ClientStateFixture keep;
        QVERIFY(Exec_SQL("update Users set Chain_ID = '02', Chain_Name = '东店', U_Mm = "
                         + QuotedStr(security::hashPassword(QStringLiteral("mm"))) + " where ID = '07'", Saving::background()));
        QVERIFY(signInOnServer()); // the door's connection held by another operator until its login
        auto desk = server.connect(testIdentity(QStringLiteral("DESK")));
        TServerMethods1Client proxy(desk.get());
        QString text;
        QCOMPARE(proxy.czydl(text, QStringLiteral("门卫"), testIdentity(QStringLiteral("DESK")), 0), 0);
        Qx[1] = QStringLiteral("stale");
        onModal<TF_Login>([](TF_Login *d) {
            d->findChild<QComboBox *>("AdvComboBox1")->setCurrentText(QStringLiteral("门卫"));
            QTest::keyClicks(d->findChild<QLineEdit *>("AdvEdit1"), "mm");
            QTest::mouseClick(d->findChild<QPushButton *>("AdvShapeButton1"), Qt::LeftButton);
        });
        gate::Set_Setup();
        QVERIFY(U_Login(0));
        QCOMPARE(sink.texts(), QStringList());
        QCOMPARE(QStringList({U_Name, U_ID, Chain_ID, Chain_Name}), QStringList({"门卫", "07", "02", "东店"}));
        QCOMPARE(Qx[1], QStringLiteral("stale")); // the door sets no rights
        QCOMPARE(proxy.czydl(text, QStringLiteral("门卫"), testIdentity(QStringLiteral("DESK")), 0), 5);
        QVERIFY(Exec_SQL("update Users set Chain_ID = '01', Chain_Name = '总店', U_Mm = '' where ID = '07'", Saving::background()));
        QVERIFY(signInOnServer(QStringLiteral("门卫")));
    }

    // "下载指纹" opens the desk's download dialog, which writes the templates
    // with the door's engine.
    void downloadButtonWritesTemplates()
    {
        ClientStateFixture keep;
        const QByteArray tpl = SimulatedFingerprintEngine::templateFor("f01");
        QVERIFY(Exec_SQL("insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_Ts, M_zt, M_Kkrq, M_Dqrq, Chain_ID, M_Mm, "
                         "FingerPrint2) values ('F01', '指纹', '01', -1, 30, 0, '2026-01-01', '2026-12-31', '01', '', "
                         + QuotedStr(engine.EncodeTemplate1(tpl)) + ")", Saving::background()));
        Xtsc_Zw = true;
        w->applySetup();
        QString title;
        onModal<TF_Hyxx_Xzzw>([&](TF_Hyxx_Xzzw *d) {
            title = d->windowTitle();
            d->findChild<QRadioButton *>("RadioButton2")->setChecked(true);
            d->findChild<QLineEdit *>("AdvEdit1")->setText("F01");
            QTest::mouseClick(d->findChild<QPushButton *>("BitBtn1"), Qt::LeftButton);
            d->reject();
        });
        QTest::mouseClick(control<QPushButton>("Button3"), Qt::LeftButton);
        QCOMPARE(title, QStringLiteral("下载指纹或照片"));
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("下载完成！\n已写入指纹模板1个，照片0张。")});
        QVERIFY(QFileInfo::exists(apppaths::file("FingerPrint/F01_2.tpl")));
        // The download is what a finger now matches against.
        engine.placeFinger("f01");
        QCOMPARE(label("Label_Hykh"), QStringLiteral("F01"));
    }

    void failedLeaveCallShowsOnlyTheFailure()
    {
        // A row whose card the server does not know: the leave call fails.
        QVERIFY(Select_SQL(Member_SQL + " and M_Hykh='D01'", w->CDS_SelectHy));
        w->CDS_SelectHy.edit();
        w->CDS_SelectHy.setValue("M_Hykh", QStringLiteral("GONE"));
        w->CDS_SelectHy.post();
        w->Panel6Click();
        const int before = queryValue("select count(*) from Member_Sk").toInt();
        w->OpenHyxx();
        QVERIFY(sink.count() >= 1);
        QVERIFY2(sink.last().text.startsWith(QStringLiteral("服务器返回错误！")), qPrintable(sink.last().text));
        QCOMPARE(label("Label_Tsxx"), QString()); // no refusal shown
        QVERIFY(player.played.isEmpty());
        QCOMPARE(queryValue("select count(*) from Member_Sk").toInt(), before);
    }

    // The banner's timers as the window runs them.
    void bannerTimers()
    {
        w->Button2Click();
        swipe("R01");
        for (int i = 0; i < 4; ++i)
            w->Timer_TsxxTimer();
        QVERIFY(!control<QWidget>("Panel6")->isVisible()); // shown, hidden, shown, hidden
        w->Timer_TsxxTimer();
        QVERIFY(control<QWidget>("Panel6")->isVisible());
        QVERIFY(w->state().banner.ending);
        // A refusal while the first banner waits for its end: the count
        // starts again, the earlier end period hides the newer banner.
        swipe("R03");
        QCOMPARE(w->state().banner.count, 0);
        QVERIFY(!control<QWidget>("Panel6")->isVisible()); // the new look-up hid it
        for (int i = 0; i < 5; ++i)
            w->Timer_TsxxTimer();
        QVERIFY(control<QWidget>("Panel6")->isVisible());
        w->Timer_TsxxEndTimer();
        QVERIFY(!control<QWidget>("Panel6")->isVisible());
        QVERIFY(!w->state().banner.ending);
        // A click hides a banner at once.
        swipe("R01");
        for (int i = 0; i < 5; ++i)
            w->Timer_TsxxTimer();
        QTest::mouseClick(control<QLabel>("Label_Tsxx2"), Qt::LeftButton);
        QVERIFY(!control<QWidget>("Panel6")->isVisible());
    }

    // The shown banner leaves the card number and the name readable, and
    // a notice of a few lines is not cut.
    void bannerAndNoticeLeaveTheMemberReadable()
    {
        w->Button2Click();
        swipe("R01");
        for (int i = 0; i < 5; ++i)
            w->Timer_TsxxTimer();
        auto *banner = control<QWidget>("Panel6");
        QVERIFY(banner->isVisible());
        // Whom it is about, and why a card was refused: the values and their captions.
        QList<QLabel *> readable;
        for (const char *name : {"Label_Hykh", "Label_Hymc", "Label_Hylx", "Label_Hyzt"})
            readable << control<QLabel>(name);
        for (QLabel *l : w->findChildren<QLabel *>())
            if (l->text() == QStringLiteral("会员类型：") || l->text() == QStringLiteral("会员状态："))
                readable << l;
        QCOMPARE(readable.size(), 6);
        for (QLabel *l : readable) {
            const QRect shown(l->mapTo(banner->parentWidget(), QPoint(0, 0)), l->size());
            QVERIFY2(!banner->geometry().intersects(shown), qPrintable(l->objectName() + l->text()));
        }
        QCOMPARE(label("Label_Hymc"), QStringLiteral("禁用")); // the member refused, not a stale one
        // A notice of some fifty characters is shown whole.
        auto *notice = control<QLabel>("Label_Tsxx");
        notice->setText(QStringLiteral("会员提醒：本月生日，请赠送生日礼品一份；衣柜将于三日后到期，请提醒续租；上次消费挂账未还，请结账。"));
        QTest::qWait(20);
        QVERIFY2(notice->height() >= notice->heightForWidth(notice->width()),
                 qPrintable(QStringLiteral("%1 < %2").arg(notice->height()).arg(notice->heightForWidth(notice->width()))));
        w->Panel6Click();
    }

    // A swipe and a finger arriving while the welcome plays run after the
    // chain, one at a time.
    void arrivalsWaitForTheChain()
    {
        QVERIFY(engine.SaveTemplate(apppaths::file("FingerPrint/Q03_1.tpl"), SimulatedFingerprintEngine::templateFor("q03")));
        player.during = [this] {
            swipe("Q02");
            engine.placeFinger("q03");
            QCOMPARE(visits("Q02"), 0); // not inside this chain
        };
        swipe("D02");
        QCOMPARE(player.maxDepth, 1);
        QCOMPARE(player.played, QStringList({gate::kWavWelcome, gate::kWavWelcome, gate::kWavWelcome}));
        QCOMPARE(queryRows("select M_Hykh from Member_Sk where M_Hykh in ('D02', 'Q02', 'Q03') and ID > "
                           "(select max(ID) from Member_Sk where M_Hykh='D02') - 1 order by ID"),
                 QStringLiteral("D02|Q02|Q03"));
        QCOMPARE(label("Label_Hykh"), QStringLiteral("Q03"));
    }

    void voiceOffPlaysNothing()
    {
        gate::Xtcs_YY = false;
        swipe("R01");
        swipe("nobody");
        QVERIFY(player.played.isEmpty());
    }

    // Temporary lockers: one number in two branches with different deposits.
    void temporaryLocker()
    {
        swipe("L01");
        QVERIFY(control<QLineEdit>("AdvEdit_Ygid")->isVisible());
        QVERIFY(!control<QLabel>("Label_Ygbh")->isVisible());
        auto *box = control<QLineEdit>("AdvEdit_Ygid");
        // On a wide window the box keeps its own width: the row's room
        // stays beside the button.
        w->resize(1600, 900);
        QCoreApplication::processEvents();
        QCOMPARE(box->width(), std::max(box->sizeHint().width(), box->minimumWidth()));
        w->resize(1280, 800);
        QCoreApplication::processEvents();
        // A number only in another branch: refused without a server call.
        box->setText(" X9 ");
        w->SpeedButton3Click();
        QCOMPARE(sink.last().text, QStringLiteral("衣柜编号不存在，请重新输入！"));
        QCOMPARE(queryValue("select Ygxx_zt from Ygxx where Ygxx_ID='X9'").toInt(), 0);
        box->setText(" T7 ");
        w->SpeedButton3Click();
        QCOMPARE(label("Label_Ygbh"), QStringLiteral("T7"));
        QCOMPARE(label("Label_Ygdq"), QStringLiteral("临时租用"));
        QCOMPARE(queryRows("select Chain_ID, Ygxx_zt, Ygxx_Hykh from Ygxx where Ygxx_ID='T7' order by Chain_ID"),
                 QStringLiteral("01,1,L01|02,0,"));
        // Enter in the box gives it back with this locker's deposit.
        sink.clear();
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY2(sink.count() == 0, qPrintable(sink.texts().join(';')));
        QCOMPARE(label("Label_Ygbh"), QString());
        QCOMPARE(label("Label_Ygdq"), QString());
        QCOMPARE(queryRows("select Hyjfjl_zt, Hyjfjl_Jfje from Hyjfjl where Hyjfjl_M_Hykh='L01' order by ID"),
                 QStringLiteral("2,30|8,-30"));
        QCOMPARE(queryValue("select Ygxx_zt from Ygxx where Ygxx_ID='T7' and Chain_ID='01'").toInt(), 0);
        // Empty box.
        box->clear();
        w->SpeedButton3Click();
        QCOMPARE(sink.last().text, QStringLiteral("衣柜编号不能为空，请重新输入！"));
    }

    void lockerEndingTodayIsReturned()
    {
        swipe("L02");
        QVERIFY(control<QLineEdit>("AdvEdit_Ygid")->isVisible());
        QCOMPARE(control<QLineEdit>("AdvEdit_Ygid")->text(), QStringLiteral("T8"));
        w->SpeedButton3Click();
        QVERIFY2(!sink.texts().join(';').contains(QStringLiteral("服务器")), qPrintable(sink.texts().join(';')));
        QCOMPARE(queryValue("select Ygxx_zt from Ygxx where Ygxx_ID='T8'").toInt(), 0);
    }

    void returnAfterTheExitReleasedIt()
    {
        swipe("L01");
        auto *box = control<QLineEdit>("AdvEdit_Ygid");
        box->setText("T7");
        w->SpeedButton3Click();
        QCOMPARE(label("Label_Ygdq"), QStringLiteral("临时租用"));
        // The locker goes back elsewhere (the exit) before this Enter.
        QVERIFY(Exec_SQL("update Ygxx set Ygxx_zt=0, Ygxx_Hykh='', Ygxx_Dqrq='' where Ygxx_ID='T7' and Chain_ID='01'", Saving::background()));
        const QString before = queryRows("select Hyjfjl_zt, Hyjfjl_Jfje from Hyjfjl where Hyjfjl_M_Hykh='L01' order by ID");
        sink.clear();
        w->SpeedButton3Click();
        QVERIFY(sink.count() == 1 && sink.last().text.startsWith(QStringLiteral("服务器返回提示！")));
        QCOMPARE(label("Label_Ygdq"), QStringLiteral("临时租用")); // unchanged
        QCOMPARE(queryRows("select Hyjfjl_zt, Hyjfjl_Jfje from Hyjfjl where Hyjfjl_M_Hykh='L01' order by ID"), before);
    }

    // A hand-out by the keys, then the next member's card typed by the
    // reader with its Enter: the focus went back to the card box, so that
    // member is looked up and checked in, and the locker stays rented. The
    // locker box kept its number: a click into it and Enter takes it back.
    void swipeAfterAHandOutIsTheNextMember()
    {
        QVERIFY(Exec_SQL("insert into Ygxx (Ygxx_ID, Ygxx_Mc, Ygxx_Yj, Ygxx_zt, Chain_ID, Ygxx_Hykh, Ygxx_Dqrq) "
                         "values ('T6', '本店六号', 20, 0, '01', '', '')", Saving::background()));
        QVERIFY(enterkeys::showActive(w.get()));
        auto *card = control<QLineEdit>("AdvEdit_Cx");
        auto *locker = control<QLineEdit>("AdvEdit_Ygid");
        using enterkeys::clickInto;
        using enterkeys::typeAndEnter;
        using enterkeys::typeByHand;
        clickInto(card);
        typeAndEnter("Q02");
        QCOMPARE(label("Label_Hykh"), QStringLiteral("Q02"));
        // A number to correct is said, and the locker box keeps the focus
        // with the number selected: the box holds no rented locker, so a
        // card number typed into it by hand books nothing and checks nobody
        // in (a reader's card is a swipe: lockerBoxAfterARefusal).
        clickInto(locker);
        typeByHand("ZZ");
        QCOMPARE(sink.last().text, QStringLiteral("衣柜编号不存在，请重新输入！"));
        QCOMPARE(QApplication::focusWidget(), locker);
        QCOMPARE(locker->selectedText(), QStringLiteral("ZZ"));
        {
            const int q03 = visits("Q03");
            const QString journal = queryRows("select ID from Hyjfjl order by ID");
            sink.clear();
            typeByHand("Q03");
            QCOMPARE(sink.texts(), QStringList{QStringLiteral("衣柜编号不存在，请重新输入！")});
            QCOMPARE(label("Label_Hykh"), QStringLiteral("Q02"));
            QCOMPARE(visits("Q03"), q03);
            QCOMPARE(queryRows("select ID from Hyjfjl order by ID"), journal);
            QCOMPARE(QApplication::focusWidget(), locker);
        }
        // An empty box is refused the same way.
        QTest::keyClick(locker, Qt::Key_Delete);
        QTest::keyClick(locker, Qt::Key_Return);
        QCOMPARE(sink.last().text, QStringLiteral("衣柜编号不能为空，请重新输入！"));
        QCOMPARE(QApplication::focusWidget(), locker);
        typeByHand("T6");
        QCOMPARE(label("Label_Ygdq"), QStringLiteral("临时租用"));
        QCOMPARE(QApplication::focusWidget(), card);
        QCOMPARE(locker->text(), QStringLiteral("T6"));

        sink.clear();
        const int before = visits("Q03");
        typeAndEnter("Q03");
        QVERIFY2(sink.count() == 0, qPrintable(sink.texts().join(';')));
        QCOMPARE(label("Label_Hykh"), QStringLiteral("Q03"));
        QCOMPARE(visits("Q03"), before + 1);
        QCOMPARE(queryRows("select Ygxx_zt, Ygxx_Hykh from Ygxx where Ygxx_ID='T6'"), QStringLiteral("1,Q02"));
        QCOMPARE(queryValue("select count(*) from Hyjfjl where Hyjfjl_M_Hykh='Q02' and Hyjfjl_Jfje=-20").toInt(), 0);
        QCOMPARE(QApplication::focusWidget(), card);

        // Back to the holder: the second Enter in the locker box returns it,
        // and the focus is back in the card box.
        clickInto(card);
        typeAndEnter("Q02");
        QCOMPARE(locker->text(), QStringLiteral("T6"));
        clickInto(locker);
        QTest::keyClick(locker, Qt::Key_Return);
        QCOMPARE(label("Label_Ygdq"), QString());
        QCOMPARE(queryRows("select Ygxx_zt, Ygxx_Hykh from Ygxx where Ygxx_ID='T6'"), QStringLiteral("0,"));
        QCOMPARE(QApplication::focusWidget(), card);
    }

    // A hand-out and then the return whose replies the link lost (through
    // a relay that drops one once the server has answered), met by the
    // call path's own repeat or, when that was lost too, by the operator's
    // Enter again: the repeat finds the locker as the first left it, is
    // answered from the first's record, and one deposit goes in and out.
    void lockerHandOutBookedOnce_data()
    {
        QTest::addColumn<int>("lost");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("locker");
        QTest::newRow("the call path's repeat") << 1 << "H01" << "T4";
        QTest::newRow("the operator's repeat") << 2 << "H02" << "T5";
    }
    void lockerHandOutBookedOnce()
    {
        QFETCH(int, lost);
        QFETCH(QString, card);
        QFETCH(QString, locker);
        QVERIFY(Exec_SQL(QStringLiteral("insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_Ts, M_zt, M_Kkrq, M_Dqrq, "
                                        "Chain_ID, M_Mm) values (%1, '柜客', '01', -1, 30, 0, '2026-01-01', '2026-12-31', "
                                        "'01', '');"
                                        "insert into Ygxx (Ygxx_ID, Ygxx_Mc, Ygxx_Yj, Ygxx_zt, Chain_ID, Ygxx_Hykh, Ygxx_Dqrq) "
                                        "values (%2, '本店柜', 25, 0, '01', '', '')")
                             .arg(QuotedStr(card), QuotedStr(locker)), Saving::background()));
        Relay relay(server.port());
        struct Direct { // the later tests talk to the server itself again
            TestServer &server;
            ~Direct() { Load_Server(QStringLiteral("127.0.0.1"), server.portText()); }
        } direct{server};
        QVERIFY(Load_Server(QStringLiteral("127.0.0.1"), relay.portText()));
        QVERIFY(enterkeys::showActive(w.get()));
        auto *cardBox = control<QLineEdit>("AdvEdit_Cx");
        auto *box = control<QLineEdit>("AdvEdit_Ygid");
        enterkeys::clickInto(cardBox);
        enterkeys::typeAndEnter(card);
        QCOMPARE(label("Label_Hykh"), card);
        sink.clear();
        relay.dropReplyTo(QStringLiteral("Update_Ygcz"), lost);
        enterkeys::clickInto(box);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        enterkeys::typeByHand(locker);
        if (lost == 2) {
            QVERIFY2(sink.texts().join(';').contains(QStringLiteral("刚才的保存可能已经完成")), qPrintable(sink.texts().join(';')));
            QCOMPARE(label("Label_Ygdq"), QString());
            sink.clear();
            enterkeys::clickInto(box);
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            enterkeys::typeByHand(locker);
        }
        QVERIFY2(sink.count() == 0, qPrintable(sink.texts().join(';')));
        QCOMPARE(label("Label_Ygbh"), locker);
        QCOMPARE(label("Label_Ygdq"), QStringLiteral("临时租用"));
        QCOMPARE(queryRows("select Ygxx_zt, Ygxx_Hykh from Ygxx where Ygxx_ID=" + QuotedStr(locker)), QStringLiteral("1,") + card);
        QCOMPARE(queryRows("select Hyjfjl_zt, Hyjfjl_Jfje from Hyjfjl where Hyjfjl_M_Hykh=" + QuotedStr(card)),
                 QStringLiteral("2,25"));

        relay.dropReplyTo(QStringLiteral("Update_Hytg"), lost);
        enterkeys::clickInto(box);
        QTest::keyClick(box, Qt::Key_Return);
        if (lost == 2) {
            QVERIFY2(sink.texts().join(';').contains(QStringLiteral("刚才的保存可能已经完成")), qPrintable(sink.texts().join(';')));
            QCOMPARE(label("Label_Ygdq"), QStringLiteral("临时租用"));
            sink.clear();
            enterkeys::clickInto(box);
            QTest::keyClick(box, Qt::Key_Return);
        }
        QVERIFY2(sink.count() == 0, qPrintable(sink.texts().join(';')));
        QCOMPARE(label("Label_Ygdq"), QString());
        QCOMPARE(queryRows("select Ygxx_zt, Ygxx_Hykh from Ygxx where Ygxx_ID=" + QuotedStr(locker)), QStringLiteral("0,"));
        QCOMPARE(queryRows("select Hyjfjl_zt, Hyjfjl_Jfje from Hyjfjl where Hyjfjl_M_Hykh=" + QuotedStr(card) + " order by ID"),
                 QStringLiteral("2,25|8,-25"));
    }

    // A locker the shown member holds already (rented elsewhere while the
    // panel was up) is not "不存在": the door says whose it is and shows it,
    // and the next Enter gives it back.
    void lockerTheMemberHoldsIsSaidSo()
    {
        QVERIFY(Exec_SQL("insert into Ygxx (Ygxx_ID, Ygxx_Mc, Ygxx_Yj, Ygxx_zt, Chain_ID, Ygxx_Hykh, Ygxx_Dqrq) "
                         "values ('T2', '本店五号', 20, 0, '01', '', '')", Saving::background()));
        swipe("Q02");
        auto *box = control<QLineEdit>("AdvEdit_Ygid");
        QVERIFY(box->isVisible());
        QCOMPARE(label("Label_Ygdq"), QString());
        const QString today = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
        QVERIFY(Exec_SQL("update Ygxx set Ygxx_zt=1, Ygxx_Hykh='Q02', Ygxx_Dqrq='" + today + "' where Ygxx_ID='T2'", Saving::background()));
        box->setText("T2");
        sink.clear();
        w->SpeedButton3Click();
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("衣柜T2已租给该会员！")});
        QCOMPARE(label("Label_Ygbh"), QStringLiteral("T2"));
        QCOMPARE(label("Label_Ygdq"), today);
        w->SpeedButton3Click();
        QCOMPARE(queryRows("select Ygxx_zt, Ygxx_Hykh from Ygxx where Ygxx_ID='T2'"), QStringLiteral("0,"));
        QCOMPARE(label("Label_Ygbh"), QString());
        // Held by another member: refused as a number that does not exist.
        QVERIFY(Exec_SQL("update Ygxx set Ygxx_zt=1, Ygxx_Hykh='Q03', Ygxx_Dqrq='" + today + "' where Ygxx_ID='T2'", Saving::background()));
        box->setText("T2");
        w->SpeedButton3Click();
        QCOMPARE(sink.last().text, QStringLiteral("衣柜编号不存在，请重新输入！"));
        QCOMPARE(label("Label_Ygbh"), QString());
    }

    // With fuzzy search on (the desk needs it, the door shares it), a text
    // matching several members opens the desk's picker below "系统参数"
    // and books nobody until the operator picks: the pick books that
    // member alone, closing the picker books nobody and empties the box,
    // and an Enter on the empty box looks nothing up.
    void severalMatchesWaitForThePick()
    {
        ClientStateFixture keep;
        Xtcs_Hyskmhcx = true;
        QVERIFY(Exec_SQL(QStringLiteral(
            "insert into Member (M_Hykh, M_Hymc, M_Mcjm, M_Hylx, M_Cs, M_Ts, M_zt, M_Kkrq, M_Dqrq, Chain_ID, M_Mm) values "
            "('Z01', '张小雨', 'zxy', '01', -1, 30, 0, '2026-01-01', '2026-12-31', '01', ''),"
            "('Z02', '赵晓阳', 'zxy', '01', -1, 30, 0, '2026-01-01', '2026-12-31', '01', ''),"
            "('Z03', '周欣怡', 'zxy', '01', -1, 30, 0, '2026-01-01', '2026-12-31', '01', '')"), Saving::background()));
        const auto booked = [] {
            return queryRows("select M_Hykh from Member_Sk where M_Hykh in ('Z01', 'Z02', 'Z03') order by ID");
        };
        const int all = queryValue("select count(*) from Member_Sk").toInt();
        QVERIFY(enterkeys::showActive(w.get()));
        auto *card = control<QLineEdit>("AdvEdit_Cx");
        auto *below = control<QPushButton>("Button1");

        // Closed: nobody booked, the panel as it was, the box empty and
        // focused.
        const QString shown = label("Label_Hykh");
        int rows = 0;
        QPoint at, expected;
        onModal<TF_SelectHy>([&](TF_SelectHy *d) {
            rows = ::control<DataGrid>(d, "DBGridEh1")->rowCount();
            const QPoint bottomLeft = below->mapToGlobal(QPoint(0, below->height()));
            at = d->pos();
            expected = QPoint(bottomLeft.x() - d->frameGeometry().width() / 2, bottomLeft.y());
            QTest::mouseClick(::control<QPushButton>(d, "Button2"), Qt::LeftButton);
        });
        swipe("zxy");
        QCOMPARE(rows, 3);
        QCOMPARE(at, expected);
        QCOMPARE(booked(), QString());
        QCOMPARE(label("Label_Hykh"), shown);
        QCOMPARE(card->text(), QString());
        QCOMPARE(w->focusWidget(), card); // where the keys go once the window is active again

        // The second row picked by the keys: hers alone.
        onModal<TF_SelectHy>([&](TF_SelectHy *d) {
            QTableView *list = ::control<DataGrid>(d, "DBGridEh1")->view();
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Return);
        });
        swipe("zxy");
        QCOMPARE(booked(), QStringLiteral("Z02"));
        QCOMPARE(label("Label_Hykh"), QStringLiteral("Z02"));
        QCOMPARE(w->focusWidget(), card);

        // An empty Enter: no picker, no look-up, nobody booked.
        int pickers = 0;
        QTimer *guard = onModal<TF_SelectHy>([&](TF_SelectHy *d) {
            ++pickers;
            d->reject();
        });
        sink.clear();
        QVERIFY(enterkeys::showActive(w.get()));
        enterkeys::clickInto(card);
        QTest::keyClick(card, Qt::Key_Return); // a picker would be answered inside this call
        delete guard;
        QCOMPARE(pickers, 0);
        QCOMPARE(sink.count(), 0);
        QCOMPARE(queryValue("select count(*) from Member_Sk").toInt(), all + 1);
        QCOMPARE(label("Label_Hykh"), QStringLiteral("Z02"));
    }

    // The locker box after a refusal, by the keys: "已租给该会员" keeps the
    // focus there, and the next Enter gives that locker back; after
    // "不存在" a card the reader sends (all its keys and the Enter at once)
    // is a swipe: its member is checked in, and nothing is rented.
    void lockerBoxAfterARefusal()
    {
        QVERIFY(Exec_SQL("insert into Ygxx (Ygxx_ID, Ygxx_Mc, Ygxx_Yj, Ygxx_zt, Chain_ID, Ygxx_Hykh, Ygxx_Dqrq) "
                         "values ('T3', '本店三号', 20, 0, '01', '', '')", Saving::background()));
        QVERIFY(enterkeys::showActive(w.get()));
        auto *card = control<QLineEdit>("AdvEdit_Cx");
        auto *locker = control<QLineEdit>("AdvEdit_Ygid");
        enterkeys::clickInto(card);
        enterkeys::typeAndEnter("Q01");
        QCOMPARE(label("Label_Hykh"), QStringLiteral("Q01"));
        // Rented to her elsewhere while the panel was up.
        QVERIFY(Exec_SQL("update Ygxx set Ygxx_zt=1, Ygxx_Hykh='Q01', Ygxx_Dqrq='临时租用' where Ygxx_ID='T3'", Saving::background()));
        const int q01 = visits("Q01");
        sink.clear();
        enterkeys::clickInto(locker);
        enterkeys::typeByHand("T3");
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("衣柜T3已租给该会员！")});
        QCOMPARE(QApplication::focusWidget(), locker);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY2(sink.count() == 1, qPrintable(sink.texts().join(';')));
        QCOMPARE(queryRows("select Ygxx_zt, Ygxx_Hykh from Ygxx where Ygxx_ID='T3'"), QStringLiteral("0,"));
        QCOMPARE(label("Label_Ygdq"), QString());
        QCOMPARE(visits("Q01"), q01);
        QCOMPARE(QApplication::focusWidget(), card);

        const QString journal = queryRows("select ID from Hyjfjl order by ID");
        const int q03 = visits("Q03");
        enterkeys::clickInto(locker);
        enterkeys::typeByHand("ZZ");
        QCOMPARE(sink.last().text, QStringLiteral("衣柜编号不存在，请重新输入！"));
        QCOMPARE(QApplication::focusWidget(), locker);
        sink.clear();
        enterkeys::typeAndEnter("Q03"); // the reader: the fixed clock stands still
        QVERIFY2(sink.count() == 0, qPrintable(sink.texts().join(';')));
        QCOMPARE(label("Label_Hykh"), QStringLiteral("Q03"));
        QCOMPARE(visits("Q03"), q03 + 1);
        QCOMPARE(queryRows("select ID from Hyjfjl order by ID"), journal);
        QCOMPARE(QApplication::focusWidget(), card);
        QCOMPARE(card->text(), QString());
    }

    void windowLayout()
    {
        w->resize(1280, 800);
        QCOMPARE(control<QWidget>("Panel1")->pos(), QPoint(128, 35));
        QCOMPARE(control<QWidget>("Panel_Zw")->y(), 132);
        QCOMPARE(control<QWidget>("Panel_Zw")->x(), 640 - control<QWidget>("Panel_Zw")->width() / 2);
        w->resize(1024, 768);
        QCOMPARE(control<QWidget>("Panel1")->pos(), QPoint(0, 0));
        w->resize(1280, 800);

        // With the fingerprint switch off: no download button, no engine start.
        ClientStateFixture keep;
        Xtsc_Zw = false;
        w->applySetup();
        QVERIFY(!control<QPushButton>("Button3")->isVisible());
        SimulatedFingerprintEngine idle;
        w->setEngine(&idle);
        w->FormShow();
        QVERIFY(!idle.initialised());
        w->setEngine(&engine);

        // The photo buttons do nothing while no member is shown.
        w->Button2Click();
        int dialogs = 0;
        lists::setDialogRunner([&](QDialog *) { ++dialogs; return int(QDialog::Rejected); });
        w->Button4Click();
        w->Button5Click();
        lists::setDialogRunner({});
        QCOMPARE(dialogs, 0);
    }

    void gridTitleDoesNotSort()
    {
        swipe("D02");
        QVERIFY(w->CDS_Hysk.recordCount() >= 2);
        w->findChild<DataGrid *>("DBGridEh1")->clickTitle(0);
        QCOMPARE(w->CDS_Hysk.indexName(), QString());
    }

    void clearHidesTheLockerAndBanner()
    {
        swipe("R01");
        w->Button2Click();
        QVERIFY(control<QLabel>("Label_Ygbh")->isVisible());
        QVERIFY(!control<QLineEdit>("AdvEdit_Ygid")->isVisible());
        QVERIFY(!control<QWidget>("Panel6")->isVisible());
        QCOMPARE(label("Label_Hykh"), QString());
        QVERIFY(!w->CDS_Hysk.active());
    }

    // The door's start runs under the shared splash: it is up, under the
    // door's name, while the sequence says its steps, and it ends signed
    // through the connection.
    void doorShowsTheSplashWhileItStarts()
    {
        shell::setPauseScale(0);
        IniFile ini(apppaths::sysSetupIni());
        ini.writeString(QStringLiteral("user"), QStringLiteral("server_name"), QStringLiteral("127.0.0.1"));
        ini.writeString(QStringLiteral("user"), QStringLiteral("server_port"), server.portText());
        QStringList seen;
        QTimer watch;
        watch.setInterval(0);
        connect(&watch, &QTimer::timeout, this, [&] {
            auto *splash = qobject_cast<TF_Welcome *>(QApplication::activeModalWidget());
            if (!splash || !splash->isVisible())
                return;
            const QString text = ::control<QLabel>(splash, "Label1")->text();
            if (seen.isEmpty() || seen.last() != text)
                seen << text;
        });
        watch.start();
        const bool connected = gate::ShowDoorSplash();
        watch.stop();
        shell::setPauseScale(1);
        QVERIFY(connected);
        // Seen whenever the sequence lets the window paint.
        QVERIFY2(seen.size() >= 3, qPrintable(seen.join(';')));
        QCOMPARE(seen.first(), QStringLiteral("正在启动....."));
        QVERIFY2(seen.contains(QStringLiteral("正在更新会员信息....")), qPrintable(seen.join(';')));
        QCOMPARE(seen.last(), QStringLiteral("正在验证用户信息...."));
        // The new connection is the door's operator's again for what follows.
        QVERIFY(signInOnServer(QStringLiteral("门卫")));
    }
};

QTEST_MAIN(TstGateCheckin)
#include "tst_gate_checkin.moc"
