// The lockers window against a real server: nothing listed before "查询";
// the state item k listing state k − 1; the action guards by state as a
// table, through the window; a double-click by state; an action's dialog
// opened with the locker and the list queried again on OK; the journal's
// rental and return filters; the reprint records of a rental row and of a
// return row with negative amounts.

#include "core/lists/ListKit.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/net/TCM.h"
#include "core/public/AppPaths.h"
#include "core/shell/ShellRegistry.h"
#include "members/logic/LockerLogic.h"
#include "members/lockers/p_Hygl_Yggl.h"
#include "members/lockers/p_Hygl_YgglHyhg.h"
#include "members/lockers/p_Hygl_YgglHytg.h"
#include "members/lockers/p_Hygl_YgglHyxf.h"
#include "members/lockers/p_Xzyg2.h"
#include "members/members.h"
#include "platform/base/Clock.h"
#include "platform/base/ui/MessageSink.h"
#include "tests/support/ClientSession.h"
#include "tests/support/ClientStateFixture.h"
#include "tests/support/MemberScreensCase.h"
#include "tests/support/DialogDriving.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using lockerscreens::Action;

namespace {

// The fixture has one '01' locker in each state 0 to 3 (F1, R1, B1, O1), plus F9 under '02', which
// no expected list below contains. The three journal rows all carry Yhjfjl_zt 0. The return row
// stands out by its negative rent and deposit and its empty dates.
const char kFixture[] =
    "insert into Member (M_Hykh, M_Hymc, M_Ygbh) values ('M1', '甲', 'R1');"
    "insert into Ygxx (Ygxx_ID, Ygxx_Mc, Ygxx_Yj, Ygxx_zt, Chain_ID, Ygxx_Hykh, Ygxx_Dqrq) values "
    "('F1', '空柜', 50, 0, '01', '', ''), ('R1', '租柜', 50, 1, '01', 'M1', '2027-01-01'),"
    "('B1', '坏柜', 50, 2, '01', '', ''), ('O1', '占柜', 50, 3, '01', '', ''), ('F9', '分店柜', 50, 0, '02', '', '');"
    "insert into Yhjfjl (Yhjfjl_Ygbh, Yhjfjl_Hykh, Yhjfjl_rq, Yhjfjl_ksrq, Yhjfjl_jsrq, Yhjfjl_zj, Yhjfjl_yj, Yhjfjl_Znj, "
    "Yhjfjl_bz, Yhjfjl_Fkfs, Yhjfjl_zt, U_Name, Chain_ID) values "
    "('R1', 'M1', '2026-12-01 09:00:00', '2026-12-01', '2027-01-01', 150, 50, 0, '长租', '现金', 0, '前台甲', '01'),"
    "('R0', 'M1', '2026-12-10 09:00:00', '', '', -40, -50, 12.5, '退柜', '现金', 0, '前台乙', '01'),"
    "('R0', 'M1', '2026-11-01 09:00:00', '2026-11-01', '2026-11-30', 40, 50, 0, '', '现金', 0, '前台乙', '01')";

// Walks the whole dataset and joins one field with commas, so a single comparison checks both the
// rows and their order. The cursor ends past the last row, so callers must use first() or locate()
// before they read a record.
QString column(DataSet &ds, const QString &field)
{
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next())
        out << ds.asString(field);
    return out.join(QLatin1Char(','));
}

} // namespace

class TstLockersWindow : public QObject {
    Q_OBJECT
    TestServer server{TestServer::Options{QStringLiteral("2026-12-14 10:00:00")}};
    RecordingSink sink;
    QTemporaryDir tmp;
    TCM *cm = nullptr;
    ClientStateFixture state;
    QStringList opened; // the dialogs the window opened, with what they showed

    // Members are constructed in declaration order and destroyed in reverse, so client has to stay
    // below the five objects it is built from.
    MemberScreensCase client{server, sink, tmp, state, cm};

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(client.start(QDateTime(QDate(2026, 12, 14), QTime(10, 0)), kFixture));
        // Stands in for running a dialog: nothing is shown, the name and locker are noted as in
        // "F_Xzyg2:F1", and Rejected comes back, so the window sees each dialog as cancelled. A
        // renewal also notes the expiry it displays, as in "F_Hygl_YgglHyxf:R1:2027-01-01".
        lists::setDialogRunner([this](QDialog *d) -> int {
            opened << d->objectName() + QLatin1Char(':') + control<QLabel>(d, "Label_Ygid")->text();
            if (auto *r = qobject_cast<TF_Hygl_YgglHyxf *>(d))
                opened.last() += QLatin1Char(':') + control<QLabel>(r, "Label_Dqrq")->text();
            // The rental dialog is saved as it stands once the member is chosen.
            return QDialog::Rejected;
        });
    }
    // Qt Test calls this before each test function and before each data row, so the message and
    // dialog counts below start from zero for every row.
    void init()
    {
        sink.clear();
        opened.clear();
    }
    void cleanupTestCase()
    {
        client.finish();
    }

    void emptyUntilQueriedAndStatesByItem()
    {
        QVERIFY(shell::screenFactory(QStringLiteral("F_Hygl_Yggl")));
        TF_Hygl_Yggl page;
        QCOMPARE(page.windowTitle(), QStringLiteral("衣柜管理"));
        // A dataset that was not opened and one that is open without rows both count as nothing
        // listed.
        QVERIFY(!page.CDS_Ygxx.active() || page.CDS_Ygxx.isEmpty());
        QVERIFY(!page.CDS_Ygczjl.active() || page.CDS_Ygczjl.isEmpty());

        auto *states = control<QComboBox>(&page, "AdvComboBox_Ygzt");
        QCOMPARE(states->itemText(0), QStringLiteral("所有衣柜"));
        // The position in this list is the combo index. Index 0 gives the four '01' lockers sorted
        // by id, and index 3 asks for state 2 and gives B1.
        const QStringList expected = {QStringLiteral("B1,F1,O1,R1"), QStringLiteral("F1"), QStringLiteral("R1"),
                                      QStringLiteral("B1"), QStringLiteral("O1")};
        for (int k = 0; k < expected.size(); ++k) {
            states->setCurrentIndex(k);
            page.BitBtn3Click();
            QCOMPARE(column(page.CDS_Ygxx, QStringLiteral("Ygxx_ID")), expected[k]);
        }
        states->setCurrentIndex(3);
        page.BitBtn3Click();
        QCOMPARE(column(page.CDS_Ygxx, QStringLiteral("ztsm")), QStringLiteral("损坏"));
    }

    // Four lockers times four actions give 16 rows. Renting is open to F1 alone, the other three
    // actions to R1 alone, and each remaining pair expects its refusal text.
    void actionGuardsByState_data()
    {
        QTest::addColumn<QString>("locker");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("refusal"); // empty: the dialog opens
        const QString notFree = QStringLiteral("衣柜非可用状态，不能出租！");
        const struct {
            Action a;
            const char *name;
            const char *refusal;
        } actions[] = {{Action::Renew, "renew", "衣柜非出租状态，不能续费！"},
                       {Action::Return, "return", "衣柜非出租状态，不能退柜！"},
                       {Action::Change, "change", "衣柜非出租状态，不能换柜！"}};
        for (const char *locker : {"F1", "R1", "B1", "O1"}) {
            const bool free = QByteArray(locker) == "F1";
            const bool rented = QByteArray(locker) == "R1";
            QTest::addRow("%s rent", locker) << QString::fromLatin1(locker) << int(Action::Rent) << (free ? QString() : notFree);
            for (const auto &a : actions)
                QTest::addRow("%s %s", locker, a.name)
                    << QString::fromLatin1(locker) << int(a.a) << (rented ? QString() : QString::fromUtf8(a.refusal));
        }
    }
    void actionGuardsByState()
    {
        QFETCH(QString, locker);
        QFETCH(int, action);
        QFETCH(QString, refusal);
        TF_Hygl_Yggl page;
        page.BitBtn3Click();
        QVERIFY(page.CDS_Ygxx.locate(QStringLiteral("Ygxx_ID"), locker));
        // act() is false on both paths, because the runner rejects the dialogs that do open. The
        // two cases are therefore told apart by the messages and the opened list.
        QVERIFY(!page.act(Action(action)));
        if (refusal.isEmpty()) {
            QCOMPARE(sink.count(), 0);
            QCOMPARE(opened.size(), 1);
            // The locker is the last part of the entry for most dialogs, but a renewal entry has
            // the expiry after it, so both shapes are accepted.
            QVERIFY2(opened.first().endsWith(QLatin1Char(':') + locker) || opened.first().contains(QLatin1Char(':') + locker + QLatin1Char(':')),
                     qPrintable(opened.first()));
        } else {
            QCOMPARE(sink.texts(), QStringList{refusal});
            QVERIFY(opened.isEmpty());
        }
    }

    void doubleClickByStateAndRequeryAfterOk()
    {
        TF_Hygl_Yggl page;
        page.BitBtn3Click();
        // A free locker leads to the rental dialog and a rented one to the renewal. B1 and O1 must
        // open nothing and, unlike the action buttons, give no message.
        for (const char *locker : {"F1", "R1", "B1", "O1"}) {
            QVERIFY(page.CDS_Ygxx.locate(QStringLiteral("Ygxx_ID"), QString::fromLatin1(locker)));
            page.DBGridEh1DblClick();
        }
        QCOMPARE(opened, (QStringList{QStringLiteral("F_Xzyg2:F1"), QStringLiteral("F_Hygl_YgglHyxf:R1:2027-01-01")}));
        QCOMPARE(sink.count(), 0);

        // A renewal saved in its dialog: the list is queried again, the cursor on the locker.
        lists::setDialogRunner([](QDialog *d) -> int {
            auto *r = qobject_cast<TF_Hygl_YgglHyxf *>(d);
            if (!r)
                return QDialog::Rejected;
            // This runner does not show the dialog, so FormShow() is called by hand before the new
            // date is set and saved.
            r->FormShow();
            control<QDateEdit>(r, "DateTimePicker1")->setDate(QDate(2027, 2, 1));
            r->Button1Click();
            // Hands on what Button1Click() left as the result, so act() is true below only when
            // the save was accepted.
            return r->result();
        });
        QVERIFY(page.CDS_Ygxx.locate(QStringLiteral("Ygxx_ID"), QStringLiteral("R1")));
        page.CDS_Ygxx.first();
        QVERIFY(page.CDS_Ygxx.locate(QStringLiteral("Ygxx_ID"), QStringLiteral("R1")));
        QVERIFY2(page.act(Action::Renew), qPrintable(sink.texts().join('\n')));
        // The query puts B1 first, so finding R1 here shows that the cursor was moved back to the
        // locker after the list was read again.
        QCOMPARE(page.CDS_Ygxx.asString("Ygxx_ID"), QStringLiteral("R1"));
        QCOMPARE(page.CDS_Ygxx.asString("Ygxx_Dqrq"), QStringLiteral("2027-02-01"));
        initTestCase_restoreRunner();
    }

    // The return offers back the deposit the rental took, not the one the
    // locker was given since.
    void returnOffersTheDepositTaken()
    {
        // Gives the locker a deposit of 80 while its rental row in the journal still says 50, so
        // the two possible sources of the offered amount differ.
        QVERIFY(Exec_SQL(QStringLiteral("update Ygxx set Ygxx_Yj = 80 where Ygxx_ID = 'R1'"), Saving::background()));
        QString offered;
        // The lambda holds a reference to the local variable offered, so it must be replaced
        // before this function ends.
        lists::setDialogRunner([&](QDialog *d) -> int {
            if (qobject_cast<TF_Hygl_YgglHytg *>(d))
                offered = control<QLineEdit>(d, "AdvEdit_Yj")->text();
            return QDialog::Rejected;
        });
        TF_Hygl_Yggl page;
        page.BitBtn3Click();
        QVERIFY(page.CDS_Ygxx.locate(QStringLiteral("Ygxx_ID"), QStringLiteral("R1")));
        // Makes sure the list did pick up 80, so the 50.00 offered below cannot have come from the
        // locker record.
        QCOMPARE(page.CDS_Ygxx.asCurrency(QStringLiteral("Ygxx_Yj")), 80.0);
        page.act(Action::Return);
        QCOMPARE(offered, QStringLiteral("50.00"));
        // The tests share one database, so the deposit goes back to its fixture value.
        QVERIFY(Exec_SQL(QStringLiteral("update Ygxx set Ygxx_Yj = 50 where Ygxx_ID = 'R1'"), Saving::background()));
        initTestCase_restoreRunner();
    }

    // Depends on doubleClickByStateAndRequeryAfterOk() having run before it, since the renewal
    // saved there is the third row expected in the first query.
    void journalFiltersAndReprints()
    {
        TF_Hygl_Yggl page;
        control<QDateEdit>(&page, "DateTimePicker1")->setDate(QDate(2026, 12, 1));
        auto *kinds = control<QComboBox>(&page, "AdvComboBox_Zt");
        kinds->setCurrentIndex(0);
        page.BitBtn1Click();
        // November's row lies before the range; the renewal above added one of today.
        QCOMPARE(column(page.CDS_Ygczjl, QStringLiteral("zt")), QStringLiteral("出租,退租,出租"));
        // Item 2 keeps the returns and item 1, used further down, keeps the rentals, while item 0
        // above listed both.
        kinds->setCurrentIndex(2);
        page.BitBtn1Click();
        QCOMPARE(column(page.CDS_Ygczjl, QStringLiteral("Yhjfjl_Ygbh")), QStringLiteral("R0"));

        // A return row with negative amounts prints positive ones.
        page.CDS_Ygczjl.first();
        page.ReprintClick();
        QVERIFY(page.lastReprintWasReturn());
        const TPrint_Ygcz &back = page.lastReprint();
        QCOMPARE(back.yj, QStringLiteral("50.00元"));
        QCOMPARE(back.zj, QStringLiteral("40.00元"));
        QCOMPARE(back.znj, QStringLiteral("12.50元"));
        // The total is deposit plus rent less the late charge: 50 + 40 − 12.50 = 77.50.
        QCOMPARE(back.zje, QStringLiteral("77.50元"));
        QCOMPARE(back.rq_Begin, QString());
        QCOMPARE(back.zt, QStringLiteral("长期租用"));
        // The return slip carries the name admin, not the 前台乙 stored in the row, whereas the
        // rental slip below repeats the row's own 前台甲.
        QCOMPARE(back.u_name, QStringLiteral("admin"));
        QCOMPARE(back.hymc, QStringLiteral("甲"));

        kinds->setCurrentIndex(1);
        page.BitBtn1Click();
        // The renewal is a rental of R1 as well, so the row is found by its remark and not by its
        // locker.
        QVERIFY(page.CDS_Ygczjl.locate(QStringLiteral("Yhjfjl_bz"), QStringLiteral("长租")));
        page.ReprintClick();
        QVERIFY(!page.lastReprintWasReturn());
        const TPrint_Ygcz &rent = page.lastReprint();
        QCOMPARE(rent.ygbh, QStringLiteral("R1"));
        // The name field of the slip holds the locker's id, not its name 租柜.
        QCOMPARE(rent.ygmc, QStringLiteral("R1"));
        QCOMPARE(rent.yj, QStringLiteral("50.00"));
        QCOMPARE(rent.zj, QStringLiteral("150.00"));
        // 150 rent + 50 deposit = 200. Rental amounts are printed without the 元 that the return
        // slip adds.
        QCOMPARE(rent.zje, QStringLiteral("200.00"));
        QCOMPARE(rent.rq_Begin, QStringLiteral("2026-12-01"));
        QCOMPARE(rent.rq_End, QStringLiteral("2027-01-01"));
        QCOMPARE(rent.zt, QStringLiteral("长期租用"));
        QCOMPARE(rent.u_name, QStringLiteral("前台甲"));
    }

private:
    // Puts a recording runner back after a test has installed its own. Unlike the one from
    // initTestCase(), it does not add the expiry to a renewal entry.
    void initTestCase_restoreRunner()
    {
        lists::setDialogRunner([this](QDialog *d) -> int {
            opened << d->objectName() + QLatin1Char(':') + control<QLabel>(d, "Label_Ygid")->text();
            return QDialog::Rejected;
        });
    }
};

QTEST_MAIN(TstLockersWindow)
#include "tst_lockers_window.moc"
