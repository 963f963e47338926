// Saves whose reply is lost: the desk talks to a real Pranaserver through a
// relay that closes the link once the server's reply to a chosen call has
// come, so the save is booked and the desk never hears of it. A check-in,
// a top-up, a sale, a renewal, a points change, a lesson sale and a member
// join are each booked once, whether the call path's own repeat gets
// through, the operator repeats the save, or the server is restarted
// before the repeat; a join repeated with another number typed is refused,
// not booked as a second member; what became of a save the desk could not
// hear of is settled at the next call, or after the next log-on of a desk
// killed meanwhile; a reply held back frees the desk at the bound the
// server's limits give, or at once when the operator stops waiting.

#include "contract/packets/PointsPacket.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/net/TCM.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "core/shared/U_Public.h"
#include "core/public/Setup.h"
#include "core/shell/ScreenHooks.h"
#include "core/state/AppState.h"
#include "platform/base/Clock.h"
#include "members/logic/FrontDeskLogic.h"
#include "members/frontdesk/p_Hyxf_Spxs.h"
#include "members/lessons/p_Hygl_SjglAdd.h"
#include "members/member/p_Hygl_Hjxf.h"
#include "members/member/p_Hygl_HyxxAdd.h"
#include "members/money/CardDialogs.h"
#include "members/money/MoneyDialogs.h"
#include "platform/base/ui/MessageSink.h"
#include "tests/support/ClientQueries.h"
#include "tests/support/ClientSession.h"
#include "tests/support/ClientStateFixture.h"
#include "tests/support/DialogDriving.h"
#include "tests/support/MemberScreensCase.h"
#include "tests/support/Relay.h"
#include "tests/support/ServerDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QTcpServer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace frontdesk;

namespace {

const char kFixture[] =
    "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_zt) values ('02', '月卡', 0, 30, 300, 1);"
    "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_zt) values ('03', '十次卡', 10, 0, 500, 1);"
    "insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_Ts, M_Kkrq, M_Dqrq, M_zt, M_Money, M_Jf, Chain_ID) values "
    "('C01', '上课', '03', 100, -1, '2026-01-01', '', 0, 0, 0, '01'),"
    "('T01', '充值', '02', -1, 30, '2026-12-01', '2026-12-31', 0, 0, 0, '01'),"
    "('S01', '买家', '02', -1, 30, '2026-12-01', '2026-12-31', 0, 1000, 0, '01'),"
    "('R01', '续费', '02', -1, 30, '2026-11-14', '2026-12-14', 0, 0, 0, '01'),"
    "('P01', '积分', '02', -1, 30, '2026-12-01', '2026-12-31', 0, 0, 10, '01'),"
    "('K01', '私教', '02', -1, 30, '2026-12-01', '2026-12-31', 0, 0, 0, '01');"
    "insert into Personnel (Personnel_ID, Personnel_Mc, Personnel_Zw, Personnel_Zt) values ('1', '王教练', '教练', 0);"
    "insert into Sjxm (Sjxm_Mc, Sjxm_Je) values ('瑜伽', 300);"
    "insert into Goods (Goods_ID, Goods_Mc, Goods_dw, Goods_Kcsp, Goods_Xsje, Goods_zt) values ('W1', '矿泉水', '瓶', 0, 5, 1);"
    "insert into Stock (Goods_ID, Chain_ID, Chain_Name, Stock_Sl) values ('W1', '01', '总店', 1000);"
    "update Xtcs set Fkfs = '现金'";

// What the operator is told when the save may have gone through.
const QString kMayHaveSaved = QStringLiteral("刚才的保存可能已经完成");

// The recording sink, which also runs `onShow` at the moment a box is
// shown: what the desk has written, and what is on the screen, while the
// box is up.
struct WatchedSink : RecordingSink {
    std::function<void(const QString &)> onShow;
    int show(MsgIcon icon, const QString &title, const QString &text, int buttons, int defaultButton) override
    {
        if (onShow)
            onShow(text);
        return RecordingSink::show(icon, title, text, buttons, defaultButton);
    }
};

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool putFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// How a save's lost reply is met: by the call path's own repeat (one reply
// lost), by the operator's (two lost: the repeat's too), or by the
// operator's after the server was restarted.
enum class Repeat { CallPath, Operator, AfterRestart };

// Drives a wait for the server from its own painting, by the program's
// clock (fixed here: it moves only as the test moves it), once
// `waiting()` says the awaited step has begun: nothing is shown at
// 0.9 s, the window with the seconds waited at 2.5 s, it paints as they
// go on, and then "停止等待" is pressed.
struct WaitDriver {
    std::function<bool()> waiting;
    // The last step, once the window has painted: "停止等待" pressed, unless set.
    std::function<void()> finish;
    QTimer timer;
    int step = 0;
    bool shownEarly = false;
    QString shown;
    int painted = 0;
    struct Paints : QObject {
        int *count;
        explicit Paints(int *c) : count(c) {}
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                ++*count;
            return QObject::eventFilter(o, e);
        }
    } paints{&painted};

    static QWidget *window()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("F_Wait") && w->isVisible())
                return w;
        return nullptr;
    }
    explicit WaitDriver(std::function<bool()> w) : waiting(std::move(w))
    {
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [this] { tick(); });
        timer.start();
    }
    void tick()
    {
        const QDateTime since = serverWaitSince();
        if (!since.isValid() || !waiting())
            return;
        QWidget *w = window();
        switch (step) {
        case 0:
            Clock::setFixed(since.addMSecs(900));
            ++step;
            break;
        case 1:
            shownEarly = w != nullptr;
            Clock::setFixed(since.addMSecs(2500));
            ++step;
            break;
        case 2:
            if (!w)
                return;
            shown = w->findChild<QLabel *>(QStringLiteral("Label_Wait"))->text();
            w->findChild<QLabel *>(QStringLiteral("Label_Wait"))->installEventFilter(&paints);
            Clock::setFixed(since.addMSecs(3500));
            ++step;
            break;
        case 3:
            if (painted == 0)
                return;
            ++step;
            if (finish)
                finish();
            else
                QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Button_Stop")), Qt::LeftButton);
            break;
        }
    }
};

} // namespace

Q_DECLARE_METATYPE(Repeat)

class TstSavedOnce : public QObject {
    Q_OBJECT
    // Small limits: the desk's bound for a reply is a few seconds.
    TestServer server{TestServer::Options{QStringLiteral("2026-12-14 10:00:00"), QStringLiteral("qhwbnt"), 0,
                                          QByteArray("statement_timeout=2\nwrite_lock_timeout=2\n")}};
    WatchedSink sink;
    QTemporaryDir tmp;
    TCM *cm = nullptr;
    ClientStateFixture state;
    MemberScreensCase client{server, sink, tmp, state, cm};
    std::unique_ptr<Relay> relay;
    std::function<void(TF_Hygl_Hjxf *)> renew;

    bool throughRelay()
    {
        relay = std::make_unique<Relay>(server.port());
        return Load_Server(QStringLiteral("127.0.0.1"), relay->portText()) && signInOnServer();
    }

    // Loses the reply to `method` once or twice; with a restart, the
    // server goes down and up again before `repeat` runs.
    void loseReply(const QString &method, Repeat how)
    {
        relay->dropReplyTo(method, how == Repeat::CallPath ? 1 : 2);
    }
    bool afterLoss(Repeat how)
    {
        const bool told = sink.texts().join(QLatin1Char('\n')).contains(kMayHaveSaved);
        if (how == Repeat::CallPath)
            return !told && sink.texts().isEmpty();
        if (!told)
            return false;
        sink.clear();
        return how != Repeat::AfterRestart || server.restart();
    }

    // Presses a dialog's save with the reply to `method` lost and, where the
    // call path's repeat was lost too, presses it again with the dialog
    // still open; true when the dialog ended accepted, the operator told
    // what happened.
    bool pressLosingReply(QDialog &d, QPushButton *save, const QString &method, Repeat how)
    {
        loseReply(method, how);
        QTest::mouseClick(save, Qt::LeftButton);
        if (!afterLoss(how)) {
            qWarning() << sink.texts();
            return false;
        }
        if (how != Repeat::CallPath) {
            if (d.result() == QDialog::Accepted)
                return false;
            QTest::mouseClick(save, Qt::LeftButton);
        }
        return d.result() == QDialog::Accepted;
    }

    static void choose(QComboBox *c, const QString &text)
    {
        c->setCurrentIndex(c->findText(text));
        emit c->activated(c->currentIndex());
    }

    // The join dialog filled for a new member of the month card, paid in cash.
    std::unique_ptr<TF_Hygl_HyxxAdd> joinDialog(const QString &card)
    {
        auto d = std::make_unique<TF_Hygl_HyxxAdd>();
        d->show();
        control<QLineEdit>(d.get(), "AdvEdit_Hykh")->setText(card);
        control<QLineEdit>(d.get(), "AdvEdit_Hyxm")->setText(QStringLiteral("新会员"));
        choose(control<QComboBox>(d.get(), "AdvComboBox_Hylx"), QStringLiteral("月卡"));
        control<QLineEdit>(d.get(), "AdvEdit_Ssje")->setText(QStringLiteral("300"));
        return d;
    }
    static QString joined(const QString &card)
    {
        return queryValue(QStringLiteral("select count(*) from Member where M_Hykh=") + QuotedStr(card)).toString()
            + QLatin1Char('|')
            + queryValue(QStringLiteral("select count(*) from Hyjfjl where Hyjfjl_M_Hykh=") + QuotedStr(card)).toString();
    }

    static MoneyMemberSection section(const QString &card)
    {
        DataSet row;
        Select_SQL(Member_SQL + QStringLiteral(" and M_Hykh=") + QuotedStr(card), row);
        return moneyMemberSection(row);
    }

    struct Desk : CheckinUi {
        bool askPassword(const CheckinMember &) override { return true; }
        bool confirm(const CheckinMember &, CheckinChoice &) override { return true; }
    };
    static CheckinMember member(const QString &card)
    {
        CheckinMember m;
        m.hykh = card;
        m.hyzt = QStringLiteral("可用");
        m.cs = 10;
        return m;
    }

    // A check-in of `card` whose reply is lost, and the call path's repeat's
    // too: the desk keeps it as unsure and has told the operator so.
    bool unsureCheckin(const QString &card)
    {
        Desk desk;
        relay->dropReplyTo(QStringLiteral("Update_HySk"), 2);
        return RunCheckin(member(card), desk, nullptr) == CheckinOutcome::Refused && afterLoss(Repeat::Operator);
    }

    static void repeatTable()
    {
        QTest::addColumn<Repeat>("how");
        QTest::newRow("the call path's repeat") << Repeat::CallPath;
        QTest::newRow("the operator's repeat") << Repeat::Operator;
        QTest::newRow("the operator's repeat after a restart") << Repeat::AfterRestart;
    }

private Q_SLOTS:
    void initTestCase()
    {
        shell::wireScreenHooks(); // the call path's waiting window
        QVERIFY(client.start(QDateTime(QDate(2026, 12, 14), QTime(10, 0)), kFixture));
        QVERIFY(throughRelay());
        lists::setDialogRunner([this](QDialog *d) -> int {
            if (auto *r = qobject_cast<TF_Hygl_Hjxf *>(d)) {
                r->show();
                renew(r);
                r->hide();
                return r->result();
            }
            return QDialog::Accepted; // the renewal's prompts
        });
    }
    // Each case is an operator's action of its own: the event loop has run
    // since the last one (a save found booked stays with the action that
    // found it until then).
    void init()
    {
        QCoreApplication::processEvents();
        sink.clear();
        sink.onShow = nullptr;
    }
    void cleanupTestCase()
    {
        relay.reset();
        client.finish();
        apppaths::setBaseDir(QString());
    }

    // The desk's check-in for a member, repeated for the same member.
    void checkinBookedOnce_data() { repeatTable(); }
    void checkinBookedOnce()
    {
        QFETCH(Repeat, how);
        const int before = queryValue(QStringLiteral("select M_Cs from Member where M_Hykh='C01'")).toInt();
        const int visits = queryValue(QStringLiteral("select count(*) from Member_Sk where M_Hykh='C01'")).toInt();
        Desk desk;
        loseReply(QStringLiteral("Update_HySk"), how);
        const CheckinOutcome first = RunCheckin(member(QStringLiteral("C01")), desk, nullptr);
        QVERIFY2(afterLoss(how), qPrintable(sink.texts().join(QLatin1Char('\n'))));
        if (how == Repeat::CallPath) {
            QCOMPARE(first, CheckinOutcome::Done);
        } else {
            QCOMPARE(first, CheckinOutcome::Refused);
            QCOMPARE(RunCheckin(member(QStringLiteral("C01")), desk, nullptr), CheckinOutcome::Done);
        }
        QCOMPARE(sink.texts(), QStringList());
        QCOMPARE(queryValue(QStringLiteral("select M_Cs from Member where M_Hykh='C01'")).toInt(), before - 1);
        QCOMPARE(queryValue(QStringLiteral("select count(*) from Member_Sk where M_Hykh='C01'")).toInt(), visits + 1);
    }

    // The top-up dialog: its save pressed again while it is still open.
    void topUpBookedOnce_data() { repeatTable(); }
    void topUpBookedOnce()
    {
        QFETCH(Repeat, how);
        const double before = queryValue(QStringLiteral("select M_Money from Member where M_Hykh='T01'")).toDouble();
        TF_Hygl_Hycz dlg({section(QStringLiteral("T01")), QString()});
        dlg.show();
        auto *credit = control<QLineEdit>(&dlg, "AdvEdit_Crje");
        credit->setText(QStringLiteral("500"));
        emit credit->textEdited(credit->text());
        QVERIFY(pressLosingReply(dlg, control<QPushButton>(&dlg, "Button1"), QStringLiteral("Update_Hyxf_Hycz"), how));
        QCOMPARE(queryValue(QStringLiteral("select M_Money from Member where M_Hykh='T01'")).toDouble(), before + 500);
    }

    // The sale dialog, paid from the card: paid again while still open.
    void saleBookedOnce_data() { repeatTable(); }
    void saleBookedOnce()
    {
        QFETCH(Repeat, how);
        const double before = queryValue(QStringLiteral("select M_Money from Member where M_Hykh='S01'")).toDouble();
        TF_Hyxf_Add::Input in;
        in.card = QStringLiteral("S01");
        in.name = QStringLiteral("买家");
        in.knje = before;
        TF_Hyxf_Add d(in);
        d.show();
        control<QLineEdit>(&d, "AdvEdit_Sl")->setText(QStringLiteral("1"));
        QTest::keyClicks(control<QLineEdit>(&d, "AdvEdit1"), QStringLiteral("W1"));
        QTest::mouseClick(control<QPushButton>(&d, "Button_Search"), Qt::LeftButton);
        QCOMPARE(d.state().lines.size(), 1);
        QTest::mouseClick(control<QRadioButton>(&d, "RadioButton1"), Qt::LeftButton);
        QVERIFY(pressLosingReply(d, control<QPushButton>(&d, "Button_Pay"), QStringLiteral("Update_Hyxf"), how));
        QCOMPARE(queryValue(QStringLiteral("select M_Money from Member where M_Hykh='S01'")).toDouble(), before - 5);
        QCOMPARE(queryValue(QStringLiteral("select count(*) from Hyjfjl where Hyjfjl_djid=") + QuotedStr(d.state().billId)).toInt(),
                 1);
    }

    // The renewal dialog opened from the member's actions: saved again
    // while it is still open.
    void renewalBookedOnce_data() { repeatTable(); }
    void renewalBookedOnce()
    {
        QFETCH(Repeat, how);
        const int before = queryValue(QStringLiteral("select count(*) from Hylxjfjl where Hylxjfjl_M_Hykh='R01'")).toInt();
        bool toldFirst = false, acceptedFirst = false;
        renew = [&](TF_Hygl_Hjxf *d) {
            auto *types = control<QComboBox>(d, "AdvComboBox_Hylx");
            types->setCurrentIndex(types->findText(QStringLiteral("月卡")));
            emit types->activated(types->currentIndex());
            auto *save = control<QPushButton>(d, "Button1");
            loseReply(QStringLiteral("Update_Hyxf_Hj"), how);
            QTest::mouseClick(save, Qt::LeftButton);
            toldFirst = afterLoss(how);
            acceptedFirst = d->result() == QDialog::Accepted;
            if (how != Repeat::CallPath && !acceptedFirst)
                QTest::mouseClick(save, Qt::LeftButton);
        };
        QVERIFY(memberactions::renewMember(nullptr, QStringLiteral("R01")));
        QVERIFY(toldFirst);
        QCOMPARE(acceptedFirst, how == Repeat::CallPath);
        QCOMPARE(sink.texts(), QStringList());
        QCOMPARE(queryValue(QStringLiteral("select count(*) from Hylxjfjl where Hylxjfjl_M_Hykh='R01'")).toInt(), before + 1);
    }

    // A points change of +50 from the member's points dialog.
    void pointsBookedOnce_data() { repeatTable(); }
    void pointsBookedOnce()
    {
        QFETCH(Repeat, how);
        const int before = queryValue(QStringLiteral("select M_Jf from Member where M_Hykh='P01'")).toInt();
        const int rows = queryValue(QStringLiteral("select count(*) from Member_jfjl where Member_jfjl_Hykh='P01'")).toInt();
        TF_Integral_Add dlg({QStringLiteral("P01"), QStringLiteral("积分"), 0, before});
        dlg.show();
        QTest::keyClicks(control<QLineEdit>(&dlg, "AdvEdit1"), QStringLiteral("50"));
        control<QComboBox>(&dlg, "AdvComboBox1")->setEditText(QStringLiteral("活动赠送"));
        QVERIFY(pressLosingReply(dlg, control<QPushButton>(&dlg, "Button1"), QStringLiteral("Update_Hyjf"), how));
        QCOMPARE(queryValue(QStringLiteral("select M_Jf from Member where M_Hykh='P01'")).toInt(), before + 50);
        QCOMPARE(queryValue(QStringLiteral("select count(*) from Member_jfjl where Member_jfjl_Hykh='P01'")).toInt(), rows + 1);
    }

    // Ten lessons at 300 bought in cash from the desk.
    void lessonSaleBookedOnce_data() { repeatTable(); }
    void lessonSaleBookedOnce()
    {
        QFETCH(Repeat, how);
        const QString sold = QStringLiteral("select count(*), coalesce(sum(Sjgl_Sl), 0), coalesce(sum(Sjgl_Ssje), 0) from Sjgl "
                                            "where Sjgl_Hykh='K01'");
        const QStringList before = queryRow(sold).split(QLatin1Char('|'));
        TF_Hygl_SjglAdd::Input in;
        in.fromDesk = true;
        in.member.hykh = QStringLiteral("K01");
        in.member.hymc = QStringLiteral("私教");
        in.member.hylx = QStringLiteral("月卡");
        TF_Hygl_SjglAdd d(in);
        d.show();
        choose(control<QComboBox>(&d, "AdvComboBox_Jsjl"), QStringLiteral("王教练"));
        choose(control<QComboBox>(&d, "AdvComboBox_Xmmc"), QStringLiteral("瑜伽"));
        auto *count = control<QLineEdit>(&d, "AdvEdit_Sl");
        count->selectAll();
        QTest::keyClicks(count, QStringLiteral("10"));
        choose(control<QComboBox>(&d, "AdvComboBox_Fkfs"), QStringLiteral("现金"));
        QVERIFY(pressLosingReply(d, control<QPushButton>(&d, "Button1"), QStringLiteral("Update_Sjgl"), how));
        QCOMPARE(queryRow(sold), QStringLiteral("%1|%2|%3")
                                     .arg(before[0].toInt() + 1)
                                     .arg(before[1].toInt() + 10)
                                     .arg(before[2].toDouble() + 3000));
    }

    // A new member of the month card, paid 300 in cash.
    void memberJoinBookedOnce_data() { repeatTable(); }
    void memberJoinBookedOnce()
    {
        QFETCH(Repeat, how);
        const QString card = QStringLiteral("N%1").arg(int(how));
        auto d = joinDialog(card);
        QVERIFY(pressLosingReply(*d, control<QPushButton>(d.get(), "Button1"), QStringLiteral("Update_Member"), how));
        QCOMPARE(joined(card), QStringLiteral("1|1"));
    }

    // After a join whose outcome is unknown the operator types the next
    // number, as a refusal of the number would have asked: the repeat is
    // not the same join, and is refused instead of booking a second member.
    void joinRepeatedWithAnotherNumberIsRefused()
    {
        auto d = joinDialog(QStringLiteral("N10"));
        loseReply(QStringLiteral("Update_Member"), Repeat::Operator);
        QTest::mouseClick(control<QPushButton>(d.get(), "Button1"), Qt::LeftButton);
        QVERIFY(afterLoss(Repeat::Operator));
        auto *number = control<QLineEdit>(d.get(), "AdvEdit_Hykh");
        number->setText(QStringLiteral("N11"));
        QTest::mouseClick(control<QPushButton>(d.get(), "Button1"), Qt::LeftButton);
        QVERIFY2(sink.texts().join(QLatin1Char('\n')).contains(QStringLiteral("本次内容与上一次未确认的保存不同")),
                 qPrintable(sink.texts().join(QLatin1Char('\n'))));
        QVERIFY(d->result() != QDialog::Accepted);
        QCOMPARE(joined(QStringLiteral("N10")), QStringLiteral("1|1"));
        QCOMPARE(joined(QStringLiteral("N11")), QStringLiteral("0|0"));
    }

    // A save made inside another's (the operator's log line written while
    // a save is open) leaves the open one where it was: its id is kept, and
    // its repeat is answered from the first record.
    void saveInsideAnotherKeepsItsId()
    {
        const QString points = QStringLiteral("select M_Jf from Member where M_Hykh='P01'");
        const int before = queryValue(points).toInt();
        const auto save = [&](bool lose) {
            SameSave same(keptSave(QStringLiteral("pointsbyhand:P01")));
            InsertLog(QStringLiteral("积分加一"));
            if (lose)
                relay->dropReplyTo(QStringLiteral("Exe_SQL"), 2);
            return Exec_SQL(QStringLiteral("update Member set M_Jf = M_Jf + 1 where M_Hykh='P01'"), Saving::background());
        };
        QVERIFY(!save(true));
        QVERIFY(afterLoss(Repeat::Operator));
        QVERIFY(save(false));
        QCOMPARE(queryValue(points).toInt(), before + 1);
    }

    // Saves whose outcome the link left unknown, settled at the next call
    // of any kind: the operator is told what became of each, a dialog
    // still showing a booked one closes as saved, and the same member's
    // next real check-in and top-up are new saves, each booked.
    void unsureSavesSettledThenMadeAnew()
    {
        const QString visitsSql = QStringLiteral("select count(*) from Member_Sk where M_Hykh='C01'");
        const QString moneySql = QStringLiteral("select M_Money from Member where M_Hykh='T01'");
        const int visits = queryValue(visitsSql).toInt();
        const double money = queryValue(moneySql).toDouble();
        Desk desk;
        relay->dropReplyTo(QStringLiteral("Update_HySk"), 2);
        QCOMPARE(RunCheckin(member(QStringLiteral("C01")), desk, nullptr), CheckinOutcome::Refused);
        QVERIFY(afterLoss(Repeat::Operator));
        // The next call, a mere look-up: the check-in was booked.
        QCOMPARE(queryValue(visitsSql).toInt(), visits + 1);
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("刚才的会员C01签到已经保存")});
        sink.clear();

        TF_Hygl_Hycz dlg({section(QStringLiteral("T01")), QString()});
        dlg.show();
        auto *credit = control<QLineEdit>(&dlg, "AdvEdit_Crje");
        credit->setText(QStringLiteral("100"));
        emit credit->textEdited(credit->text());
        relay->dropReplyTo(QStringLiteral("Update_Hyxf_Hycz"), 2);
        QTest::mouseClick(control<QPushButton>(&dlg, "Button1"), Qt::LeftButton);
        QVERIFY(afterLoss(Repeat::Operator));
        QVERIFY(dlg.isVisible());
        // The top-up too; its dialog, still open, closes as saved.
        QCOMPARE(queryValue(moneySql).toDouble(), money + 100);
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("刚才的会员T01的储值交费已经保存")});
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        sink.clear();

        // The member's next real check-in and top-up of the same values,
        // actions of their own from the event loop.
        QCoreApplication::processEvents();
        QCOMPARE(RunCheckin(member(QStringLiteral("C01")), desk, nullptr), CheckinOutcome::Done);
        TF_Hygl_Hycz again({section(QStringLiteral("T01")), QString()});
        again.show();
        credit = control<QLineEdit>(&again, "AdvEdit_Crje");
        credit->setText(QStringLiteral("100"));
        emit credit->textEdited(credit->text());
        QTest::mouseClick(control<QPushButton>(&again, "Button1"), Qt::LeftButton);
        QCOMPARE(again.result(), int(QDialog::Accepted));
        QCOMPARE(sink.texts(), QStringList());
        QCOMPARE(queryValue(visitsSql).toInt(), visits + 2);
        QCOMPARE(queryValue(moneySql).toDouble(), money + 200);
    }

    // The operator's repeat of an unsure save whose screen reads before it
    // saves: the read settles the save (booked) while the repeat is under
    // way, and the repeat's save is answered from the record instead of
    // booked a second time; once the action is over (back in the event
    // loop), the member's next change is a new one.
    void repeatThatReadsFirstIsAnsweredFromTheRecord()
    {
        const QString pointsSql = QStringLiteral("select M_Jf from Member where M_Hykh='T01'");
        const int points = queryValue(pointsSql).toInt();
        const auto save = [] {
            int now = 0;
            SameSave same(keptSave(QStringLiteral("points:T01"), QStringLiteral("会员T01积分调整")));
            return CallServer([&](TServerMethods1Client &s, QString &r) {
                return s.Update_Hyjf(r, QStringLiteral("T01"), 5, packets::PointsAdd, QStringLiteral("赠送"), Chain_ID, now);
            });
        };
        relay->dropReplyTo(QStringLiteral("Update_Hyjf"), 2);
        QVERIFY(!save());
        QVERIFY(afterLoss(Repeat::Operator));
        DataSet member;
        QVERIFY(Select_SQL(pointsSql, member));
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("刚才的会员T01积分调整已经保存")});
        sink.clear();
        QVERIFY(save());
        QCOMPARE(queryValue(pointsSql).toInt(), points + 5);
        QCoreApplication::processEvents();
        QVERIFY(save());
        QCOMPARE(queryValue(pointsSql).toInt(), points + 10);
        QCOMPARE(sink.texts(), QStringList());
    }

    // An unsure save the server never booked (it refused it, and the
    // refusal was lost): the operator is told to make it again, and that
    // is booked.
    void unbookedSaveToldToRedo()
    {
        const QString visitsSql = QStringLiteral("select count(*) from Member_Sk where M_Hykh='C01'");
        const int visits = queryValue(visitsSql).toInt();
        QVERIFY(Exec_SQL(QStringLiteral("update Member set M_Cs = 0 where M_Hykh='C01'"), Saving::background()));
        Desk desk;
        relay->dropReplyTo(QStringLiteral("Update_HySk"), 2);
        QCOMPARE(RunCheckin(member(QStringLiteral("C01")), desk, nullptr), CheckinOutcome::Refused);
        QVERIFY(afterLoss(Repeat::Operator));
        QVERIFY(Exec_SQL(QStringLiteral("update Member set M_Cs = 100 where M_Hykh='C01'"), Saving::background()));
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("刚才的会员C01签到没有保存，请重新操作")});
        sink.clear();
        QCOMPARE(queryValue(visitsSql).toInt(), visits);
        QCOMPARE(RunCheckin(member(QStringLiteral("C01")), desk, nullptr), CheckinOutcome::Done);
        QCOMPARE(queryValue(visitsSql).toInt(), visits + 1);
    }

    // An unsure check-in whose record the server let go meanwhile (a week's
    // closure, another desk saving since): nobody can tell whether it was
    // booked, and the operator is told so and to check the records, never
    // to make it again; the desk forgets it.
    void letGoSaveToldToCheck()
    {
        const QString visitsSql = QStringLiteral("select count(*) from Member_Sk where M_Hykh='C01'");
        const int visits = queryValue(visitsSql).toInt();
        QVERIFY(unsureCheckin(QStringLiteral("C01")));
        QVERIFY(openServerDatabase(server)->exec(
            QStringLiteral("UPDATE Srv_Request SET Done_At = Done_At - 8 * 86400 WHERE AppID = ?"), {sGUID}));
        {
            auto other = server.connect(testIdentity(QStringLiteral("OTHERDESK")));
            TServerMethods1Client proxy(other.get());
            QString r;
            other->reuseRequestId(1);
            QCOMPARE(proxy.Exe_SQL(r, QStringLiteral("update Kq_Xm set Xm_Bz = Xm_Bz where 1 = 0")), 0);
        }
        QCOMPARE(queryValue(visitsSql).toInt(), visits + 1);
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("刚才的会员C01签到已无法查明是否保存，请查看记录核对")});
        QVERIFY(!QFile::exists(RepeatableSaves::filePath()));
        sink.clear();
        Desk desk;
        QCOMPARE(RunCheckin(member(QStringLiteral("C01")), desk, nullptr), CheckinOutcome::Done);
        QCOMPARE(queryValue(visitsSql).toInt(), visits + 2);
        QCOMPARE(sink.texts(), QStringList());
    }

    // The desk killed after an unsure check-in: the identity and the id
    // are in a file of the owner's only; the program run anew (nothing of
    // the old run in memory, a new identity) settles them after its log-on
    // and tells the operator. Booked once; the next check-in is new.
    void restartedDeskSettles()
    {
        const QString visitsSql = QStringLiteral("select count(*) from Member_Sk where M_Hykh='C01'");
        const int visits = queryValue(visitsSql).toInt();
        Desk desk;
        QVERIFY(unsureCheckin(QStringLiteral("C01")));
        QFile file(RepeatableSaves::filePath());
        QVERIFY(file.exists());
        QCOMPARE(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                       | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        const QString oldIdentity = sGUID;

        appState().run().reset();
        GetGUID();
        QVERIFY(sGUID != oldIdentity);
        QVERIFY(throughRelay());
        // Before the log-on a call settles nothing of the earlier run's.
        QCOMPARE(queryValue(visitsSql).toInt(), visits + 1);
        QCOMPARE(sink.texts(), QStringList());
        SettleKeptSaves(); // as the log-on does
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("上次关闭程序前的会员C01签到已经保存")});
        QVERIFY(!file.exists());
        sink.clear();
        QCOMPARE(RunCheckin(member(QStringLiteral("C01")), desk, nullptr), CheckinOutcome::Done);
        QCOMPARE(queryValue(visitsSql).toInt(), visits + 2);
        QCOMPARE(sink.texts(), QStringList());
    }

    // The desk ended while it tells the operator that the check-in may
    // have gone through (a power cut, the window closed as frozen): the
    // file as it stands while that box is up is all the next run has, and
    // the next run settles the check-in from it after its log-on.
    void endedWhileToldSettlesAfterLogOn()
    {
        const QString visitsSql = QStringLiteral("select count(*) from Member_Sk where M_Hykh='C01'");
        const int visits = queryValue(visitsSql).toInt();
        QByteArray left;
        sink.onShow = [&](const QString &text) {
            if (text.contains(kMayHaveSaved))
                left = fileBytes(RepeatableSaves::filePath());
        };
        Desk desk;
        relay->dropReplyTo(QStringLiteral("Update_HySk"), 2);
        QCOMPARE(RunCheckin(member(QStringLiteral("C01")), desk, nullptr), CheckinOutcome::Refused);
        sink.onShow = nullptr;
        QVERIFY(afterLoss(Repeat::Operator));
        QVERIFY2(left.contains(sGUID.toUtf8()), left.constData());

        // The run ended with the box: nothing of it in memory, its file as
        // it was then.
        appState().run().reset();
        QVERIFY(putFile(RepeatableSaves::filePath(), left));
        GetGUID();
        QVERIFY(throughRelay());
        QCOMPARE(sink.texts(), QStringList());
        SettleKeptSaves(); // as the log-on does
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("上次关闭程序前的会员C01签到已经保存")});
        QCOMPARE(queryValue(visitsSql).toInt(), visits + 1);
        QVERIFY(!QFile::exists(RepeatableSaves::filePath()));
    }

    // A desk's file copied into the door's folder (under the door's name)
    // is the desk's: the door neither asks about it nor tells, and the
    // desk tells its save once. A file of the previous version names no
    // program and is taken by the program whose name the file has.
    void doorLeavesTheDesksSaves_data()
    {
        QTest::addColumn<bool>("previousVersion");
        QTest::newRow("the file names the desk") << false;
        QTest::newRow("a file of the previous version") << true;
    }
    void doorLeavesTheDesksSaves()
    {
        QFETCH(bool, previousVersion);
        const QString told = QStringLiteral("上次关闭程序前的会员C01签到已经保存");
        Desk desk;
        relay->dropReplyTo(QStringLiteral("Update_HySk"), 2);
        QCOMPARE(RunCheckin(member(QStringLiteral("C01")), desk, nullptr), CheckinOutcome::Refused);
        QVERIFY(afterLoss(Repeat::Operator));
        const QString deskName = QCoreApplication::applicationName();
        QByteArray copied = fileBytes(RepeatableSaves::filePath());
        QVERIFY(copied.contains("program=" + deskName.toUtf8()));
        if (previousVersion)
            copied.replace("program=" + deskName.toUtf8() + '\n', QByteArray());

        // The door started in a folder holding the copy.
        appState().run().reset();
        QCoreApplication::setApplicationName(QStringLiteral("Pranagate"));
        QVERIFY(putFile(RepeatableSaves::filePath(), copied));
        if (!previousVersion)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("是%1的保存，本程序不查问").arg(deskName)));
        SettleKeptSaves();
        QCoreApplication::setApplicationName(deskName);
        QCOMPARE(sink.texts(), previousVersion ? QStringList{told} : QStringList());
        sink.clear();

        // The desk run anew.
        appState().run().reset();
        SettleKeptSaves();
        QCOMPARE(sink.texts(), QStringList{told});
        QVERIFY(!QFile::exists(RepeatableSaves::filePath()));
        QFile::remove(apppaths::file(QStringLiteral("Pranagate.unsettled.ini")));
    }

    // What no run could settle is not kept for good: an id the server
    // cannot be asked (not a number, above 2^31-1) is dropped with a line
    // in the log, a save left without one with it, and a rewrite of the
    // file carries none of them, nor lines no run reads.
    void fileKeepsOnlyWhatCanBeSettled()
    {
        appState().run().reset();
        const QString me = QCoreApplication::applicationName();
        QVERIFY(putFile(RepeatableSaves::filePath(),
                        QStringLiteral("; written by hand\nstray words\n"
                                       "[save1]\nprogram=%1\nkey=checkin:X1\ncaption=会员X1签到\nidentity=vemrix-A\n"
                                       "ids=abc,3000000000\n"
                                       "[save2]\nkey=checkin:X2\ncaption=会员X2签到\nidentity=vemrix-B\nids=0x10, 7 ,2147483648\n"
                                       "not a value\n")
                            .arg(me)
                            .toUtf8()));
        for (const char *dropped : {"“abc”", "“3000000000”", "会员X1签到：没有可查问的请求编号", "“0x10”", "“2147483648”"})
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(QString::fromUtf8(dropped))));
        RepeatableSaves fresh;
        fresh.takeEarlierRun();
        QCOMPARE(fresh.waiting(), 1);
        fresh.writeFile();
        QCOMPARE(QString::fromUtf8(fileBytes(RepeatableSaves::filePath())),
                 QStringLiteral("[save1]\nprogram=%1\nkey=checkin:X2\ncaption=会员X2签到\nidentity=vemrix-B\nids=7\n").arg(me));
        QFile::remove(RepeatableSaves::filePath());
        appState().run().reset();
    }

    // A reply held back: after a moment the desk shows the waiting window,
    // which paints, and "停止等待" frees the desk at once. A check-in so
    // stopped is unsure and settled at the next call (it was booked); a
    // look-up simply fails and says why.
    void stopWaiting_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("a check-in") << true;
        QTest::newRow("a look-up") << false;
    }
    void stopWaiting()
    {
        QFETCH(bool, save);
        const QString visitsSql = QStringLiteral("select count(*) from Member_Sk where M_Hykh='C01'");
        const int visits = queryValue(visitsSql).toInt();
        const int held = relay->held();
        relay->holdReplyTo(save ? QStringLiteral("Update_HySk") : QStringLiteral("GetSearchData"));
        WaitDriver driver([&] { return relay->held() > held; });
        int underWindow = 0;
        sink.onShow = [&](const QString &) { underWindow += WaitDriver::window() ? 1 : 0; };
        Desk desk;
        if (save)
            QCOMPARE(RunCheckin(member(QStringLiteral("C01")), desk, nullptr), CheckinOutcome::Refused);
        else
            QVERIFY(!queryValue(visitsSql).isValid());
        driver.timer.stop();
        relay->release();
        Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
        QVERIFY(!driver.shownEarly);
        QCOMPARE(driver.shown, QStringLiteral("正在连接服务器，请稍候……（已等待2秒）"));
        QVERIFY(driver.painted > 0);
        QCOMPARE(driver.step, 4);
        QVERIFY(!WaitDriver::window());
        QCOMPARE(underWindow, 0); // the window closed before the box came
        const QString stopped = QStringLiteral("本地提示：\r已停止等待服务器应答");
        if (save) {
            QCOMPARE(sink.texts().size(), 1);
            QVERIFY2(sink.texts().first().startsWith(stopped + QStringLiteral("\r") + kMayHaveSaved), qPrintable(sink.texts().first()));
            sink.clear();
            QCOMPARE(queryValue(visitsSql).toInt(), visits + 1);
            QCOMPARE(sink.texts(), QStringList{QStringLiteral("刚才的会员C01签到已经保存")});
        } else {
            QCOMPARE(sink.texts(), QStringList{stopped});
            sink.clear();
            QCOMPARE(queryValue(visitsSql).toInt(), visits);
            QCOMPARE(sink.texts(), QStringList());
        }
    }

    // The server's refusal, come after the waiting window appeared, is
    // shown once the window has closed.
    void refusalAfterTheWindowComesWithoutIt()
    {
        const int held = relay->held();
        relay->holdReplyTo(QStringLiteral("Exe_SQL"));
        WaitDriver driver([&] { return relay->held() > held; });
        driver.finish = [&] { relay->release(); };
        QStringList underWindow;
        sink.onShow = [&](const QString &text) {
            if (WaitDriver::window())
                underWindow << text;
        };
        QVERIFY(!Exec_SQL(QStringLiteral("update NoSuchTable set a = 1"), Saving::background()));
        driver.timer.stop();
        Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
        QCOMPARE(driver.step, 4);
        QCOMPARE(sink.count(), 1);
        QVERIFY2(sink.last().text.startsWith(QStringLiteral("服务器返回提示！")), qPrintable(sink.last().text));
        QCOMPARE(underWindow, QStringList());
    }

    // Each log-on step of a connection waits as a call does: a server that
    // never greets shows the waiting window, and stopping ends the attempt.
    void stopWaitingForTheLogOn()
    {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        WaitDriver driver([&] { return true; });
        QVERIFY(!Load_Server(QStringLiteral("127.0.0.1"), QString::number(silent.serverPort())));
        driver.timer.stop();
        Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
        QCOMPARE(driver.shown, QStringLiteral("正在连接服务器，请稍候……（已等待2秒）"));
        QCOMPARE(driver.step, 4);
        QVERIFY(throughRelay());
    }

    // The link lost again during the quiet sign-in of the reconnect: one
    // more connection, and the save goes out on it, never on a closed one.
    void signInLostOnReconnectStillSaves()
    {
        const int before = queryValue(QStringLiteral("select M_Cs from Member where M_Hykh='C01'")).toInt();
        relay->dropReplyTo(QStringLiteral("Update_HySk"), 1);
        relay->dropReplyTo(QStringLiteral("czydl"), 1);
        Desk desk;
        QCOMPARE(RunCheckin(member(QStringLiteral("C01")), desk, nullptr), CheckinOutcome::Done);
        QCOMPARE(sink.texts(), QStringList());
        QCOMPARE(queryValue(QStringLiteral("select M_Cs from Member where M_Hykh='C01'")).toInt(), before - 1);
    }

    // A reply held back: the desk is freed once the bound the server's
    // limits give has passed, its window painted meanwhile and the
    // operator's clicks dropped; the check-in made again is booked once.
    void heldReplyFreesTheDesk()
    {
        const int before = queryValue(QStringLiteral("select M_Cs from Member where M_Hykh='C01'")).toInt();
        const int bound = serverConnection().replyTimeoutMs();
        QVERIFY2(bound < 30000, qPrintable(QString::number(bound)));
        QWidget window;
        auto *other = new QPushButton(QStringLiteral("别的操作"), &window);
        int pressed = 0, ticks = 0;
        connect(other, &QPushButton::clicked, this, [&] { ++pressed; });
        window.show();
        QTimer meanwhile;
        meanwhile.setInterval(200);
        connect(&meanwhile, &QTimer::timeout, this, [&] {
            ++ticks;
            QTest::mouseClick(other, Qt::LeftButton);
        });
        meanwhile.start();
        relay->holdReplyTo(QStringLiteral("Update_HySk"));
        Desk desk;
        QElapsedTimer waited;
        waited.start();
        QCOMPARE(RunCheckin(member(QStringLiteral("C01")), desk, nullptr), CheckinOutcome::Refused);
        meanwhile.stop();
        relay->release();
        const QString told = sink.texts().join(QLatin1Char('\n'));
        QVERIFY2(told.contains(QStringLiteral("服务器响应超时")) && told.contains(kMayHaveSaved), qPrintable(told));
        QVERIFY(waited.elapsed() >= bound);
        QVERIFY(ticks > 0);   // the event loop ran during the wait
        QCOMPARE(pressed, 0); // but not the operator's input
        sink.clear();
        QCOMPARE(RunCheckin(member(QStringLiteral("C01")), desk, nullptr), CheckinOutcome::Done);
        QCOMPARE(queryValue(QStringLiteral("select M_Cs from Member where M_Hykh='C01'")).toInt(), before - 1);
    }
};

QTEST_MAIN(TstSavedOnce)
#include "tst_saved_once.moc"
