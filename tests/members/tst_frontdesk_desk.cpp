// The front desk as a desk meets it, against a real Pranaserver and driven
// from the screens: the check-in's ticket and message; entry and exit on a
// card with a time window and a daily count, and the exit on a card that
// stopped being usable while its member was inside; the renewal's receipt and
// message; the add's fee receipt and message with the server's dates;
// the introducer picker; edits of members whose stored values are no
// longer offered; the amount boxes and an overpayment in add and
// renewal; the panel after an action (cleared or looked up again); the
// picker's place; the grids in Grid.ini; the renewal dialog's layout.

#include "members/members.h"
#include "core/lists/ListKit.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/net/TCM.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "core/public/Setup.h"
#include "core/shell/ScreenHooks.h"
#include "core/sms/SmsSettings.h"
#include "core/shared/TF_Send_SMS.h"
#include "core/state/AppState.h"
#include "members/frontdesk/TF_Hyxf_Jsdj.h"
#include "members/frontdesk/p_Hyxf.h"
#include "members/member/p_Hygl_Hjxf.h"
#include "members/member/p_Hygl_HyxxAdd.h"
#include "members/pickers/p_Fkts.h"
#include "core/shared/p_SelectHy.h"
#include "members/pickers/p_Sfts.h"
#include "platform/base/Clock.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/text/Gbk.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/grid/DataGrid.h"
#include "platform/ui/print/RawPrinter.h"
#include "tests/support/ClientQueries.h"
#include "tests/support/ClientSession.h"
#include "tests/support/ClientStateFixture.h"
#include "tests/support/DialogDriving.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

using namespace frontdesk;

namespace {

// Tuesday 2026-03-10, 10:00 on both clocks.
const char kFixture[] =
    "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_Hyxf_je, Hylx_Sd, Hylx_Sdzt, Hylx_Sd_Rq1, "
    "Hylx_Sd_Rq2, Hylx_Sd_Rq3, Hylx_Sd_Cs, Hylx_zt) values "
    "('01', '年卡', 0, 365, 1200, 100, 0, 0, '', '', '', 0, 1),"
    "('02', '次卡', 10, 0, 500, 0, 0, 0, '', '', '', 0, 1),"
    "('03', '日场卡', 0, 30, 300, 0, 1, 1, '09:00', '21:30', '', 1, 1),"
    "('04', '早场卡', 0, 30, 300, 0, 1, 1, '06:00', '09:45', '', 0, 1),"
    "('09', '旧卡', 0, 30, 100, 0, 0, 0, '', '', '', 0, 0);"
    "insert into Personnel (Personnel_Mc, Personnel_Zw, Personnel_Zt, Chain_Name) values "
    "('王教练', '教练', 0, '总店'), ('李顾问', '会籍顾问', 0, '总店'), ('张教练', '教练', 0, '东店'),"
    "('陈教练', '教练', 1, '总店'), ('周顾问', '会籍顾问', 1, '总店');"
    "update Xtcs set Fkfs = '现金' + char(13) + char(10) + '银行卡';"
    "insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_Ts, M_Jrrq, M_Kkrq, M_Dqrq, M_zt, M_Money, M_Jf, M_Lxdh, "
    "M_Fkfs, M_Ssje, M_Jsjl, M_Hjgw, Chain_ID) values "
    "('U01', '不限', '01', -1, 365, '2026-01-01', '2026-01-01', '2026-12-31', 0, 0, 0, '13900000001', '现金', 0, '', '', '01'),"
    "('V01', '五次', '02', 5, -1, '2026-01-01', '2026-01-01', '', 0, 0, 0, '13900000002', '现金', 0, '', '', '01'),"
    "('W01', '日场', '03', -1, 30, '2026-03-01', '2026-03-01', '2026-03-31', 0, 0, 0, '', '现金', 0, '', '', '01'),"
    "('W02', '早场', '04', -1, 30, '2026-03-01', '2026-03-01', '2026-03-31', 0, 0, 0, '', '现金', 0, '', '', '01'),"
    "('R01', '续费', '01', -1, 365, '2025-04-01', '2025-04-01', '2026-04-01', 0, 88, 7, '13900000003', '现金', 1200, '', '', '01'),"
    "('R02', '多付', '02', 3, -1, '2026-01-01', '2026-01-01', '', 0, 0, 0, '', '现金', 500, '', '', '01'),"
    "('E01', '旧会员', '09', -1, 30, '2025-01-01', '2025-01-01', '2025-01-31', 1, 0, 0, '', '支票', 100, '张教练', '赵顾问', '01'),"
    "('E02', '老学员', '01', -1, 365, '2026-01-01', '2026-01-01', '2026-12-31', 0, 0, 0, '', '现金', 1200, '陈教练', '周顾问', '01'),"
    "('J01', '介绍人甲', '01', -1, 365, '2026-01-01', '2026-01-01', '2026-12-31', 0, 0, 0, '', '现金', 0, '', '', '01');"
    "insert into Member_Sk (M_Hykh, Sk_Rq, Tc_Rq, Sk_Zt, Tc_Zt, Chain_Name) values ('W02', '2026-03-10 09:00:00', '', 0, 0, '总店')";

} // namespace

class TstFrontdeskDesk : public QObject {
    Q_OBJECT
    TestServer server{TestServer::Options{QStringLiteral("2026-03-10 10:00:00")}};
    RecordingSink sink;
    QTemporaryDir tmp;
    TCM cm;
    ClientStateFixture state;
    RecordingRawPrinter printer;
    std::unique_ptr<TF_Hyxf> f;

    // What the dialogs the desk opens are to do, by class name; a dialog
    // without an entry is cancelled.
    QHash<QString, std::function<int(QDialog *)>> answer;
    QStringList messages; // text messages the send dialog was given

    QString label(const char *name) { return control<QLabel>(f.get(), name)->text(); }
    void show(const QString &card)
    {
        f->SelectHyxx(card, true);
        QCOMPARE(f->shownCard(), card);
    }
    QString receipts() const
    {
        QString all;
        for (const RecordedRawJob &j : printer.jobs())
            all += gbk::fromAnsi(j.data);
        return all;
    }
    // The next send dialog's text is recorded and the dialog closed unsent.
    QTimer *catchMessage()
    {
        return onModal<TF_Send_SMS>([this](TF_Send_SMS *d) {
            messages << control<QPlainTextEdit>(d, "Memo1")->toPlainText();
            d->reject();
        });
    }
    void setXp(const char *key, const QString &value)
    {
        IniFile(apppaths::sysSetupIni()).writeString(QStringLiteral("xp"), QLatin1String(key), value);
    }

private Q_SLOTS:
    void initTestCase()
    {
        shell::wireScreenHooks(); // the text-message dialog of a check-in
        registerMemberScreens();
        QVERIFY(tmp.isValid());
        apppaths::setBaseDir(tmp.path());
        setMessageSink(&sink);
        Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
        QVERIFY(connectClient(server));
        state.signInAdmin().useDataModule(&cm).buildMemberSql();
        QVERIFY(Exec_SQL(QString::fromUtf8(kFixture), Saving::background()));
        rawprint::useRecorder(&printer);
        lists::setDialogRunner([this](QDialog *d) -> int {
            const auto act = answer.value(QString::fromLatin1(d->metaObject()->className()));
            return act ? act(d) : int(QDialog::Rejected);
        });
        f = std::make_unique<TF_Hyxf>();
        f->resize(1100, 640);
    }
    void init()
    {
        sink.clear();
        printer.clear();
        messages.clear();
        answer.clear();
        QFile::remove(apppaths::sysSetupIni());
        setXp("Print_Name", QStringLiteral("POS58"));
        setXp("CheckBox_Dyxp", QStringLiteral("1"));
        setXp("RadioButton_Xp", QStringLiteral("0"));
    }
    void cleanupTestCase()
    {
        f.reset();
        lists::setDialogRunner({});
        rawprint::setFactory({});
        setMessageSink(nullptr);
        Clock::reset();
        state.useDataModule(nullptr);
    }

    // --- check-in ---------------------------------------------------------------------------

    void checkinTicketAndMessage_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("left");
        QTest::newRow("unlimited visits") << "U01" << QStringLiteral("不限次数");
        QTest::newRow("five visits") << "V01" << QStringLiteral("4");
    }
    void checkinTicketAndMessage()
    {
        QFETCH(QString, card);
        QFETCH(QString, left);
        ClientStateFixture keep;
        jsdj_SMS = true;
        jsdj_nr = QStringLiteral("<会员卡号>剩余<可用次数>");
        // The operator ticks "打印", sets three copies and keeps "登记后发短信".
        bool offered = false, ticked = false;
        answer[QStringLiteral("TF_Hyxf_Jsdj")] = [&](QDialog *d) {
            offered = control<QCheckBox>(d, "CheckBox2")->isVisibleTo(d);
            ticked = control<QCheckBox>(d, "CheckBox2")->isChecked();
            control<QCheckBox>(d, "CheckBox1")->setChecked(true);
            control<QSpinBox>(d, "AdvEdit_Xp")->setValue(3);
            return int(QDialog::Accepted);
        };
        show(card);
        catchMessage();
        control<QPushButton>(f.get(), "Button8")->click();

        QVERIFY(offered);
        QVERIFY(ticked);
        QCOMPARE(sink.texts(), QStringList());
        QCOMPARE(messages, QStringList{card + QStringLiteral("剩余") + left});
        QCOMPARE(printer.jobs().size(), 1); // the copies are one job
        const QString ticket = receipts();
        QCOMPARE(ticket.count(QStringLiteral("健身登记小票")), 3);
        QCOMPARE(ticket.count(QStringLiteral("剩余次数：") + left + QLatin1Char('\n')), 3);
        QCOMPARE(ticket.count(QStringLiteral("会员卡号：") + card), 3);
        // The panel is the member looked up again.
        QCOMPARE(label("Label_Cs"), left);
    }

    // With exits recorded, the second swipe of a one-visit-a-day card and a
    // swipe after the window closed are exits, recorded at the desk; the
    // entry after them is refused in the server's words.
    void checkinAndExitOnALimitedCard_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<bool>("entryFirst");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("one visit a day") << "W01" << true
                                         << QStringLiteral("该会员卡每天最多可使用1次，今天已经登记1次，不能再登记！");
        QTest::newRow("window closed while inside") << "W02" << false
                                                    << QStringLiteral("该会员卡的使用时段为每天06:00至09:45，现在不能登记！");
    }
    void checkinAndExitOnALimitedCard()
    {
        QFETCH(QString, card);
        QFETCH(bool, entryFirst);
        QFETCH(QString, refusal);
        ClientStateFixture keep;
        // "打印" and "登记后发短信" ticked each time: an entry prints its
        // ticket and sends its message, an exit neither.
        jsdj_SMS = true;
        jsdj_nr = QStringLiteral("<会员卡号>剩余<可用次数>");
        answer[QStringLiteral("TF_Hyxf_Jsdj")] = [](QDialog *d) {
            control<QCheckBox>(d, "CheckBox1")->setChecked(true);
            control<QCheckBox>(d, "CheckBox2")->setChecked(true);
            return int(QDialog::Accepted);
        };
        if (entryFirst)
            catchMessage();
        const auto rows = [&] {
            return queryRow(QStringLiteral("select count(*), sum(Sk_Zt) from Member_Sk where M_Hykh=") + QuotedStr(card));
        };
        Xtcs_Hytcsk = true;
        QVERIFY(Exec_SQL(QStringLiteral("update Xtcs set Xtcs_Hytcsk = 1"), Saving::background()));
        show(card);
        if (entryFirst) {
            f->Button8Click();
            QCOMPARE(sink.texts(), QStringList());
            QCOMPARE(rows(), QStringLiteral("1|0"));
        }
        const qsizetype ticketsBefore = printer.jobs().size();
        QCOMPARE(ticketsBefore, entryFirst ? 1 : 0);
        QCOMPARE(messages.size(), entryFirst ? 1 : 0);
        const QPointer<QTimer> unsent = catchMessage(); // would close a message the exit must not open
        f->Button8Click(); // the exit
        const QStringList afterExit = sink.texts();
        const QString exitRows = rows();
        QCOMPARE(printer.jobs().size(), ticketsBefore);
        QCOMPARE(messages.size(), entryFirst ? 1 : 0);
        delete unsent.data();
        f->Button8Click(); // outside again: an entry, refused
        const QStringList afterEntry = sink.texts();
        QVERIFY(Exec_SQL(QStringLiteral("update Xtcs set Xtcs_Hytcsk = 0"), Saving::background()));

        QCOMPARE(afterExit, QStringList());
        QCOMPARE(exitRows, QStringLiteral("2|1"));
        QCOMPARE(afterEntry, QStringList{refusal});
        QCOMPARE(rows(), QStringLiteral("2|1"));
        QCOMPARE(control<DataGrid>(f.get(), "DBGridEh1")->displayText(0, 2), QStringLiteral("退场"));
    }

    // A member inside whose card has since stopped being usable leaves:
    // the exit is recorded from the button; outside again, the card is
    // refused before any server call.
    void exitOnACardNoLongerUsable_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("stop");
        QTest::newRow("disabled") << "Z01" << "update Member set M_zt=2 where M_Hykh='Z01'";
        QTest::newRow("expired") << "Z02" << "update Member set M_zt=1, M_Dqrq='2026-03-09' where M_Hykh='Z02'";
    }
    void exitOnACardNoLongerUsable()
    {
        QFETCH(QString, card);
        QFETCH(QString, stop);
        ClientStateFixture keep;
        // "打印" ticked each time: an entry prints its ticket, an exit none.
        answer[QStringLiteral("TF_Hyxf_Jsdj")] = [](QDialog *d) {
            control<QCheckBox>(d, "CheckBox1")->setChecked(true);
            return int(QDialog::Accepted);
        };
        const auto rows = [&] {
            return queryRow(QStringLiteral("select count(*), sum(Sk_Zt) from Member_Sk where M_Hykh=") + QuotedStr(card));
        };
        QVERIFY(Exec_SQL(QStringLiteral("insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_Ts, M_Jrrq, M_Kkrq, M_Dqrq, "
                                        "M_zt, M_Money, M_Jf, M_Fkfs, M_Ssje, Chain_ID) values (")
                         + QuotedStr(card)
                         + QStringLiteral(", '停卡', '01', -1, 365, '2026-01-01', '2026-01-01', '2026-12-31', 0, 0, 0, '现金', 0, '01')"), Saving::background()));
        Xtcs_Hytcsk = true;
        QVERIFY(Exec_SQL(QStringLiteral("update Xtcs set Xtcs_Hytcsk = 1"), Saving::background()));
        auto *button = control<QPushButton>(f.get(), "Button8");
        show(card);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(rows(), QStringLiteral("1|0"));
        QVERIFY(Exec_SQL(stop, Saving::background()));
        show(card);
        const QString status = label("Label_Hyzt");
        QTest::mouseClick(button, Qt::LeftButton); // the exit
        const QStringList afterExit = sink.texts();
        const QString exitRows = rows();
        QTest::mouseClick(button, Qt::LeftButton); // outside again: an entry, refused
        const QStringList afterEntry = sink.texts();
        QVERIFY(Exec_SQL(QStringLiteral("update Xtcs set Xtcs_Hytcsk = 0"), Saving::background()));

        QVERIFY(status != QStringLiteral("可用"));
        QCOMPARE(afterExit, QStringList());
        QCOMPARE(exitRows, QStringLiteral("2|1"));
        QCOMPARE(control<DataGrid>(f.get(), "DBGridEh1")->displayText(0, 2), QStringLiteral("退场"));
        QCOMPARE(afterEntry, QStringList{QStringLiteral("该会员状态为不用，不能登记！")});
        QCOMPARE(rows(), QStringLiteral("2|1"));
    }

    // --- renewal --------------------------------------------------------------------------------

    void renewalReceiptMessageAndPanel()
    {
        ClientStateFixture keep;
        hjjf_SMS = true;
        hjjf_nr = QStringLiteral("余额<卡内余额>积分<当前积分>到期<到期日期>");
        answer[QStringLiteral("TF_Hygl_Hjxf")] = [this](QDialog *d) {
            d->show();
            catchMessage();
            control<QLineEdit>(d, "AdvEdit_Bz1")->setText(QStringLiteral("续一年"));
            static_cast<TF_Hygl_Hjxf *>(d)->Button1Click();
            d->hide();
            return d->result();
        };
        show("R01");
        control<QPushButton>(f.get(), "Button12")->click();
        QCOMPARE(sink.texts(), QStringList());

        // The receipt carries the payment's serial number.
        const QString serial = queryRow(QStringLiteral("select max(ID) from Hyjfjl where Hyjfjl_M_Hykh='R01'"));
        QVERIFY(!serial.isEmpty());
        const QString receipt = receipts();
        QVERIFY2(receipt.contains(QStringLiteral("流水号：") + serial + QLatin1Char('\n')), qPrintable(receipt));
        QVERIFY(receipt.contains(QStringLiteral("到期日期：2027-04-01")));
        // The message re-reads the member: the balance, and the points the
        // renewal earned (1200 at 100 a point).
        QCOMPARE(messages, QStringList{QStringLiteral("余额88积分19到期2027-04-01")});
        // The panel is looked up again ...
        QCOMPARE(label("Label_Dqrq"), QStringLiteral("2027-04-01"));
        QCOMPARE(label("Label_Jf"), QStringLiteral("19"));

        // ... or cleared, when the settings say so.
        Xtcs_Hyxfzdqc = true;
        hjjf_SMS = false;
        control<QPushButton>(f.get(), "Button12")->click();
        QCOMPARE(f->shownCard(), QString());
        QCOMPARE(queryRow("select M_Dqrq from Member where M_Hykh='R01'"), QStringLiteral("2028-03-31"));
    }

    // --- add ----------------------------------------------------------------------------------------

    void addFeeReceiptAndMessageWithTheServersDates()
    {
        ClientStateFixture keep;
        hjjf_SMS = true;
        hjjf_nr = QStringLiteral("<会员卡号>到期<到期日期>次数<可用次数>");
        QStringList prompts;
        answer[QStringLiteral("TF_Sfts")] = [&](QDialog *) {
            prompts << QStringLiteral("Sfts");
            return int(QDialog::Accepted);
        };
        answer[QStringLiteral("TF_Hygl_HyxxAdd")] = [this](QDialog *dlg) {
            auto *d = static_cast<TF_Hygl_HyxxAdd *>(dlg);
            d->show();
            control<QLineEdit>(d, "AdvEdit_Hykh")->setText(QStringLiteral("N01"));
            control<QLineEdit>(d, "AdvEdit_Hyxm")->setText(QStringLiteral("新人"));
            auto *types = control<QComboBox>(d, "AdvComboBox_Hylx");
            types->setCurrentIndex(types->findText(QStringLiteral("年卡")));
            d->AdvComboBox_HylxChange();
            control<QComboBox>(d, "AdvComboBox_Kkms")->setCurrentIndex(1); // opens today
            catchMessage();
            d->Button1Click();
            d->hide();
            return d->result();
        };
        control<QPushButton>(f.get(), "Button1")->click();
        QCOMPARE(prompts, QStringList{QStringLiteral("Sfts")});
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("保存成功！\r开卡时间为：2026-03-10\r到期时间为：2027-03-10")});
        QCOMPARE(messages, QStringList{QStringLiteral("N01到期2027-03-10次数不限次数")});
        const QString receipt = receipts();
        QVERIFY2(receipt.contains(QStringLiteral("开卡日期：2026-03-10\n到期日期：2027-03-10\n")), qPrintable(receipt));
        QVERIFY(receipt.contains(QStringLiteral("可用次数：不限次数")));
        QVERIFY(receipt.contains(QStringLiteral("添加会员时交费")));
        // The desk shows the new member.
        QCOMPARE(f->shownCard(), QStringLiteral("N01"));
    }

    void introducerPickerChoosesAndClears()
    {
        TF_Hygl_HyxxAdd d;
        answer[QStringLiteral("TF_SelectHy")] = [](QDialog *dlg) {
            auto *p = static_cast<TF_SelectHy *>(dlg);
            QTest::keyClicks(control<QLineEdit>(p, "AdvEdit1"), QStringLiteral("J0"));
            p->AdvEdit1Change();
            p->Button1Click();
            return p->result();
        };
        control<QPushButton>(&d, "SpeedButton3")->click();
        QCOMPARE(control<QLineEdit>(&d, "AdvEdit_Jsr")->text(), QStringLiteral("介绍人甲"));
        QCOMPARE(d.form().introducerId, QStringLiteral("J01"));
        // Cancelled: the introducer stays.
        answer.remove(QStringLiteral("TF_SelectHy"));
        control<QPushButton>(&d, "SpeedButton3")->click();
        QCOMPARE(d.form().introducerId, QStringLiteral("J01"));
        control<QPushButton>(&d, "SpeedButton8")->click();
        QCOMPARE(control<QLineEdit>(&d, "AdvEdit_Jsr")->text(), QString());
        QCOMPARE(d.form().introducerId, QString());
        QCOMPARE(d.form().introducerName, QString());
    }

    // --- edits of values no longer offered ------------------------------------------------------

    // An edit shows the member's stored type, payment method, coach and
    // consultant although no list offers them, and saves them unchanged.
    void editKeepsRetiredValues_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("stored");
        // A card type out of sale, the payment method "支票" no longer
        // listed, a coach of another branch and a consultant not on the staff.
        QTest::newRow("type, method, coach elsewhere") << "E01" << QStringList{"旧卡", "支票", "张教练", "赵顾问"}
                                                       << QStringLiteral("09|支票|张教练|赵顾问");
        // A coach and a consultant of this branch who left (Personnel_Zt 1).
        QTest::newRow("coach and consultant who left") << "E02" << QStringList{"年卡", "现金", "陈教练", "周顾问"}
                                                       << QStringLiteral("01|现金|陈教练|周顾问");
    }
    void editKeepsRetiredValues()
    {
        QFETCH(QString, card);
        QFETCH(QStringList, shown);
        QFETCH(QString, stored);
        DataSet row;
        QVERIFY(Select_SQL(Member_SQL + QStringLiteral(" and M_Hykh=") + QuotedStr(card), row));
        TF_Hygl_HyxxAdd d({TF_Hygl_HyxxAdd::Mode::Edit, &row});
        QCOMPARE((QStringList{control<QComboBox>(&d, "AdvComboBox_Hylx")->currentText(),
                              control<QComboBox>(&d, "AdvComboBox_Fkfs")->currentText(),
                              control<QComboBox>(&d, "AdvComboBox_Jsjl")->currentText(),
                              control<QComboBox>(&d, "AdvComboBox_Hjgw")->currentText()}),
                 shown);
        control<QLineEdit>(&d, "AdvEdit_Lxdh")->setText(QStringLiteral("13700000000"));
        d.Button1Click();
        QCOMPARE(sink.texts(), QStringList());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(queryRow("select M_Hylx, M_Fkfs, M_Jsjl, M_Hjgw, M_Lxdh from Member where M_Hykh=" + QuotedStr(card)),
                 stored + QStringLiteral("|13700000000"));
        // A new member is offered only what is in use.
        TF_Hygl_HyxxAdd add;
        QCOMPARE(control<QComboBox>(&add, "AdvComboBox_Hylx")->findText(QStringLiteral("旧卡")), -1);
        QCOMPARE(control<QComboBox>(&add, "AdvComboBox_Fkfs")->findText(QStringLiteral("支票")), -1);
        for (const QString &gone : {QStringLiteral("张教练"), QStringLiteral("陈教练")})
            QCOMPARE(control<QComboBox>(&add, "AdvComboBox_Jsjl")->findText(gone), -1);
        for (const QString &gone : {QStringLiteral("赵顾问"), QStringLiteral("周顾问")})
            QCOMPARE(control<QComboBox>(&add, "AdvComboBox_Hjgw")->findText(gone), -1);
        QVERIFY(control<QComboBox>(&add, "AdvComboBox_Jsjl")->findText(QStringLiteral("王教练")) >= 0);
    }

    // --- amounts ----------------------------------------------------------------------------------------

    // Typed amounts stay as typed, however long; a save refuses one beyond
    // the largest amount, or a minus where no money goes back, by name and
    // before anything is sent.
    void amountBoxesRefuseBeyondTheLargestAmount()
    {
        const QString nines(20, QLatin1Char('9'));
        const QString beyond = QStringLiteral("实收金额“%1”超过了允许的最大金额99999999.99元！");
        TF_Hygl_HyxxAdd add;
        for (const char *count : {"AdvEdit_Cs", "AdvEdit_Ts"}) // as a card type fills them
            control<QLineEdit>(&add, count)->setText(QStringLiteral("30"));
        auto *paid = control<QLineEdit>(&add, "AdvEdit_Ssje");
        paid->clear();
        QTest::keyClicks(paid, nines);
        QCOMPARE(paid->text(), nines);
        sink.clear();
        add.Button1Click();
        QCOMPARE(sink.texts(), QStringList{beyond.arg(nines)});
        QVERIFY(add.result() != QDialog::Accepted);
        paid->clear();
        QTest::keyClicks(paid, QStringLiteral("-5"));
        QCOMPARE(paid->text(), QStringLiteral("-5"));
        sink.clear();
        add.Button1Click();
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("实收金额不能为负数！")}); // a new card takes no money back
        // The card number as long as the packet carries it.
        auto *card = control<QLineEdit>(&add, "AdvEdit_Hykh");
        card->clear();
        QTest::keyClicks(card, QString(25, QLatin1Char('8')));
        QCOMPARE(card->text().size(), 20);

        // The renewal's box may pay back (a cheaper type), as far as the same limit.
        DataSet row;
        QVERIFY(Select_SQL(Member_SQL + QStringLiteral(" and M_Hykh='R02'"), row));
        TF_Hygl_Hjxf renew(renewal::renewalMember(row, 0));
        auto *renewPaid = control<QLineEdit>(&renew, "AdvEdit_Ssje1");
        renewPaid->clear();
        QTest::keyClicks(renewPaid, QStringLiteral("-") + nines);
        QCOMPARE(renewPaid->text(), QStringLiteral("-") + nines);
        QCOMPARE(ui::numberRefusal(renewPaid, QStringLiteral("实收金额")),
                 QStringLiteral("实收金额“-%1”小于允许的最小金额-99999999.99元！").arg(nines));
        renewPaid->setText(QStringLiteral("-99999999.99"));
        QCOMPARE(ui::numberRefusal(renewPaid, QStringLiteral("实收金额")), QString());
        // The custom renewal's box: the same limit, no minus sign.
        auto *custom = control<QRadioButton>(&renew, "RadioButton2");
        QVERIFY(custom->isEnabled());
        custom->click();
        auto *customPaid = control<QLineEdit>(&renew, "AdvEdit_Ssje2");
        QVERIFY(customPaid->isEnabled());
        customPaid->clear();
        QTest::keyClicks(customPaid, QStringLiteral("-5"));
        QCOMPARE(ui::numberRefusal(customPaid, QStringLiteral("实收金额")), QStringLiteral("实收金额不能为负数！"));
        customPaid->setText(QStringLiteral("99999999.99"));
        QCOMPARE(ui::numberRefusal(customPaid, QStringLiteral("实收金额")), QString());

        // The prompt shows the largest difference exactly.
        TF_Fkts big({0, 99999999.99});
        QCOMPARE(control<QLabel>(&big, "Label2")->text(), QStringLiteral("-99999999.99元"));
    }

    // More paid than due: the prompt comes up, offers only the discount, and
    // add and renewal both book the surplus as a negative discount.
    void overpaymentIsANegativeDiscountInAddAndRenewal()
    {
        QStringList prompts;
        answer[QStringLiteral("TF_Fkts")] = [&](QDialog *d) {
            prompts << control<QLabel>(d, "Label1")->text();
            // "该客户欠款" cannot be chosen for a surplus.
            if (control<QRadioButton>(d, "RadioButton2")->isEnabled())
                prompts << QStringLiteral("debt offered");
            if (!control<QRadioButton>(d, "RadioButton1")->isChecked())
                prompts << QStringLiteral("discount not chosen");
            return int(QDialog::Accepted);
        };
        answer[QStringLiteral("TF_Sfts")] = [&](QDialog *d) {
            prompts << control<QLabel>(d, "Label_Yhje")->text() + QLatin1Char('/') + control<QLabel>(d, "Label_Ssje")->text();
            return int(QDialog::Accepted);
        };
        TF_Hygl_HyxxAdd add;
        control<QLineEdit>(&add, "AdvEdit_Hykh")->setText(QStringLiteral("N02"));
        control<QLineEdit>(&add, "AdvEdit_Hyxm")->setText(QStringLiteral("多付的人"));
        auto *types = control<QComboBox>(&add, "AdvComboBox_Hylx");
        types->setCurrentIndex(types->findText(QStringLiteral("次卡")));
        add.AdvComboBox_HylxChange();
        auto *paid = control<QLineEdit>(&add, "AdvEdit_Ssje");
        paid->clear();
        QTest::keyClicks(paid, QStringLiteral("3200"));
        add.Button1Click();
        QCOMPARE(sink.texts(), QStringList());
        QCOMPARE(prompts, (QStringList{QStringLiteral("原价与实收金额相差-2700.00元，差额处理办法为："),
                                       QStringLiteral("-2700.00元/3200.00元")}));
        QCOMPARE(queryRow("select Hylxjfjl_Ysje, Hylxjfjl_Ssje, Hylxjfjl_Yhje from Hylxjfjl where Hylxjfjl_M_Hykh='N02'"),
                 QStringLiteral("500|3200|-2700"));

        prompts.clear();
        DataSet row;
        QVERIFY(Select_SQL(Member_SQL + QStringLiteral(" and M_Hykh='R02'"), row));
        TF_Hygl_Hjxf renew(renewal::renewalMember(row, 0));
        renew.show();
        auto *renewPaid = control<QLineEdit>(&renew, "AdvEdit_Ssje1");
        QCOMPARE(renewPaid->text(), QStringLiteral("500.00"));
        renewPaid->clear();
        QTest::keyClicks(renewPaid, QStringLiteral("2700"));
        renew.Button1Click();
        renew.hide();
        QCOMPARE(sink.texts(), QStringList());
        QCOMPARE(prompts, QStringList{QStringLiteral("原价与实收金额相差-2200.00元，差额处理办法为：")});
        QCOMPARE(queryRow("select top 1 Hylxjfjl_Ysje, Hylxjfjl_Ssje, Hylxjfjl_Yhje from Hylxjfjl "
                          "where Hylxjfjl_M_Hykh='R02' order by ID desc"),
                 QStringLiteral("500|2700|-2200"));
    }

    // --- placement and layout ------------------------------------------------------------------------

    void pickerSitsBelowTheAddButton()
    {
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.get()));
        auto *add = control<QPushButton>(f.get(), "Button1");
        QPoint placed;
        int width = 0;
        answer[QStringLiteral("TF_SelectHy")] = [&](QDialog *d) {
            d->show();
            placed = d->frameGeometry().topLeft();
            width = d->frameGeometry().width();
            d->hide();
            return int(QDialog::Rejected);
        };
        ClientStateFixture keep;
        Xtcs_Hyskmhcx = true;
        f->SelectHyxx(QStringLiteral("R0"), false); // R01 and R02
        f->hide();
        QVERIFY(width > 0);
        const QPoint bottomLeft = add->mapToGlobal(QPoint(0, add->height()));
        QCOMPARE(placed, QPoint(bottomLeft.x() - width / 2, bottomLeft.y()));
    }

    void allEightGridsAreKeptInGridIni()
    {
        auto *visits = control<DataGrid>(f.get(), "DBGridEh1");
        visits->setColumnWidth(1, 123);
        f->saveGrids();
        visits->setColumnWidth(1, 60);
        f->restoreGrids();
        QCOMPARE(visits->columnWidth(1), 123);
        // The status column still follows the settings.
        QCOMPARE(visits->isColumnVisible(2), f->state().swipeStateColumn);
        // The visit date shows with its time.
        QVERIFY(visits->columnWidth(0)
                >= visits->view()->fontMetrics().horizontalAdvance(QStringLiteral("2026-03-10 10:00:00")));
    }

    void renewalHelpButtonAndHeight()
    {
        DataSet row;
        QVERIFY(Select_SQL(Member_SQL + QStringLiteral(" and M_Hykh='R01'"), row));
        TF_Hygl_Hjxf d(renewal::renewalMember(row, 88));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        auto *help = control<QPushButton>(&d, "SpeedButton1");
        QVERIFY(help->width() < control<QLineEdit>(&d, "AdvEdit_Ssje1")->width() / 2);
        const int height = d.height();
        help->click();
        QVERIFY(control<QLabel>(&d, "Panel1")->isVisible());
        QVERIFY(d.height() > height);
        QTest::mouseClick(control<QLabel>(&d, "Panel1"), Qt::LeftButton);
        QVERIFY(!control<QLabel>(&d, "Panel1")->isVisible());
        QCOMPARE(d.height(), height);
        if (qEnvironmentVariableIsSet("PRANA_RENEWAL_PNG"))
            d.grab().save(qEnvironmentVariable("PRANA_RENEWAL_PNG"));
        d.hide();
    }
};

QTEST_MAIN(TstFrontdeskDesk)
#include "tst_frontdesk_desk.moc"
