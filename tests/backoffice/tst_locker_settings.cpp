// Locker settings against a real server: the range dialog's packet and
// what the server made of it, its checks, a range refused whole; the list
// of the operator's branch; the edit dialog (a number in use refused with
// the dialog open, "损坏" stored, "可用" releasing the tenant, a renumbered
// rental keeping its member, an edit from a list loaded before a rental or
// a return refused); the delete of a rented locker refused with its row
// kept.

#include "backoffice/backoffice.h"
#include "backoffice/lockers/p_Xtsc_YgszAdd.h"
#include "backoffice/lockers/p_Xtsz_Ygsz.h"
#include "backoffice/lockers/p_Xtsz_YgszMod.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/public/AppPaths.h"
#include "core/shell/ShellRegistry.h"
#include "platform/base/ui/MessageSink.h"
#include "tests/support/ClientQueries.h"
#include "tests/support/ClientSession.h"
#include "tests/support/ClientStateFixture.h"
#include "tests/support/DialogDriving.h"
#include "tests/support/TestServer.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Selects the old text first so the keys replace it. Key events go through the field's validator
// and emit textEdited, neither of which setText does, so handlers tied to typing run as they do
// for an operator.
void typeInto(QLineEdit *e, const QString &text)
{
    e->selectAll();
    QTest::keyClicks(e, text);
}

} // namespace

// The slots share one server and its database, and Qt Test runs them in the order they are
// declared. Later cases need the lockers that earlier ones add: rangeRefusals collides with A3,
// the list test edits A1 and A2, and the stale-list test rents A3. Moving a slot or running it
// alone changes what it finds.
class TstLockerSettings : public QObject {
    Q_OBJECT
    TestServer server;
    RecordingSink sink;
    QTemporaryDir tmp;
    ClientStateFixture state;

    // The range dialog as an operator fills it; returns the dialog's result.
    int addRange(TF_Xtsc_YgszAdd &dlg, const QString &first, const QString &last, int rule, const QString &prefix,
                 const QString &deposit)
    {
        typeInto(control<QLineEdit>(&dlg, "AdvEdit_ID1"), first);
        // Typing the first number also sets the last, so the last is typed afterwards or it would
        // be overwritten. An empty `last` keeps the copied number, which gives a range of one
        // locker.
        if (!last.isEmpty())
            typeInto(control<QLineEdit>(&dlg, "AdvEdit_ID2"), last);
        control<QComboBox>(&dlg, "AdvComboBox_Mcgz")->setCurrentIndex(rule);
        control<QLineEdit>(&dlg, "AdvEdit_Idqz")->setText(prefix);
        control<QLineEdit>(&dlg, "AdvEdit_Yj")->setText(deposit);
        // The dialog is never executed; its button handler is called directly. result() stays 0
        // until the dialog is accepted, so callers read 0 as refused and still open.
        dlg.Button1Click();
        return dlg.result();
    }

private Q_SLOTS:
    void initTestCase()
    {
        registerBackofficeScreens();
        setMessageSink(&sink);
        apppaths::setBaseDir(tmp.path());
        QVERIFY(connectClient(server));
        state.signInAdmin();
        // K1 names locker A2 before that locker exists; the range test creates it and the list
        // test rents it to K1. A rental is held on both sides, M_Ygbh on the member and Ygxx_Hykh
        // on the locker. X1 belongs to branch 02 and must stay out of the lists of branch 01.
        QVERIFY(Exec_SQL(QStringLiteral(
            "insert into Member (M_Hykh, M_Hymc, M_Ygbh) values ('K1', '租客', 'A2');"
            "insert into Ygxx (Ygxx_ID, Ygxx_Mc, Ygxx_Yj, Ygxx_zt, Chain_ID) values ('X1', '分店柜', 10, 0, '02')"), Saving::background()));
    }
    // Each case counts messages and reads the last one, so none may carry over from the case
    // before.
    void init() { sink.clear(); }
    // Some runners capture locals of their test by reference, so they must not outlive it.
    void cleanup() { lists::setDialogRunner({}); }
    void cleanupTestCase()
    {
        apppaths::setBaseDir(QString());
        // The sink is a member of this object, so the global pointer to it is dropped before the
        // object goes.
        setMessageSink(nullptr);
    }

    void rangePacketForOneToFifty()
    {
        TF_Xtsc_YgszAdd dlg;
        QCOMPARE(addRange(dlg, QStringLiteral("1"), QStringLiteral("50"), 1, QString(), QStringLiteral("20.00")), int(QDialog::Accepted));
        QCOMPARE(sink.count(), 0);
        dlg.CDS.first();
        QCOMPARE(dlg.CDS.asInteger("Ygxx_ID1"), 1);
        QCOMPARE(dlg.CDS.asInteger("Ygxx_ID2"), 50);
        // The naming rule is sent as the index of the combo box. Rule 1 names a locker by its bare
        // number, so locker 7 is called "7"; rule 0, used in the next test, adds the suffix and
        // gives "A1衣柜".
        QCOMPARE(dlg.CDS.asInteger("mcgz"), 1);
        QCOMPARE(dlg.CDS.asCurrency("Ygxx_Yj"), 20.0);
        QCOMPARE(dlg.CDS.asInteger("Ygxx_zt"), 0);
        QCOMPARE(dlg.CDS.asString("Chain_ID"), QStringLiteral("01"));
        // Equal minimum and maximum show that all fifty rows took the deposit of 20. The branch
        // filter leaves out X1, whose deposit is 10.
        QCOMPARE(queryRows(QStringLiteral("select count(*), min(Ygxx_Yj), max(Ygxx_Yj) from Ygxx where Chain_ID='01'")),
                 QStringLiteral("50,20,20"));
        QCOMPARE(queryRows(QStringLiteral("select Ygxx_Mc from Ygxx where Ygxx_ID='7'")), QStringLiteral("7"));
    }

    void rangeWithPrefixAndOneLocker()
    {
        TF_Xtsc_YgszAdd dlg;
        QCOMPARE(addRange(dlg, QStringLiteral("1"), QStringLiteral("3"), 0, QStringLiteral("A"), QStringLiteral("30")), int(QDialog::Accepted));
        QCOMPARE(queryRows(QStringLiteral("select Ygxx_ID, Ygxx_Mc from Ygxx where Ygxx_ID like 'A%' order by Ygxx_ID")),
                 QStringLiteral("A1,A1衣柜|A2,A2衣柜|A3,A3衣柜"));

        // Typing the first number sets the last: one locker.
        TF_Xtsc_YgszAdd one;
        typeInto(control<QLineEdit>(&one, "AdvEdit_ID1"), QStringLiteral("12"));
        QCOMPARE(control<QLineEdit>(&one, "AdvEdit_ID2")->text(), QStringLiteral("12"));
        QCOMPARE(addRange(one, QStringLiteral("12"), QString(), 0, QStringLiteral("A"), QStringLiteral("30")), int(QDialog::Accepted));
        // In LIKE the underscore stands for exactly one character, so A12 matches and A1 does not.
        // A count of 1 shows that the single number made a single locker.
        QCOMPARE(queryRows(QStringLiteral("select count(*) from Ygxx where Ygxx_ID like 'A1_'")), QStringLiteral("1"));
    }

    void rangeRefusals()
    {
        const QString before = queryRows(QStringLiteral("select count(*) from Ygxx"));
        TF_Xtsc_YgszAdd backwards;
        QCOMPARE(addRange(backwards, QStringLiteral("10"), QStringLiteral("5"), 0, QStringLiteral("B"), QStringLiteral("0")), 0);
        // The bare text, without the "服务器返回提示！" that opens the server's refusal below, is the only
        // message given.
        QCOMPARE(sink.texts(), QStringList{QStringLiteral("起始编号不能大于结束编号，请重新输入！")});
        QCOMPARE(sink.last().title, QStringLiteral("系统信息"));

        sink.clear();
        TF_Xtsc_YgszAdd overlap;
        // Of A3 to A6 only A3 exists already. The unchanged count below proves that A4 to A6 were
        // not added either, so the range is refused as a whole.
        QCOMPARE(addRange(overlap, QStringLiteral("3"), QStringLiteral("6"), 0, QStringLiteral("A"), QStringLiteral("0")), 0);
        QCOMPARE(sink.count(), 1);
        QVERIFY(sink.last().text.startsWith(QStringLiteral("服务器返回提示！")));
        QVERIFY2(sink.last().text.contains(QStringLiteral("A3")), qPrintable(sink.last().text));
        QCOMPARE(queryRows(QStringLiteral("select count(*) from Ygxx")), before);
    }

    void listShowsTheBranchAndEditsOneLocker()
    {
        QVERIFY(shell::screenFactory(QStringLiteral("F_Xtsz_Ygsz")));
        TF_Xtsz_Ygsz page;
        QCOMPARE(page.objectName(), QStringLiteral("F_Xtsz_Ygsz"));
        QCOMPARE(page.windowTitle(), QStringLiteral("衣柜设置"));
        // The constructor has already loaded the list, as no Query() was called yet.
        QVERIFY(!page.CDS_Ygxx.locate(QStringLiteral("Ygxx_ID"), QStringLiteral("X1"))); // another branch
        QVERIFY(page.CDS_Ygxx.locate(QStringLiteral("Ygxx_ID"), QStringLiteral("A1")));
        QCOMPARE(page.CDS_Ygxx.asString("ztsm"), QStringLiteral("可用"));

        // Rents A2 directly in the database. The Query() after it is needed, because an edit from
        // a list that still shows the locker free would be refused as stale and not for its
        // number.
        QVERIFY(Exec_SQL(QStringLiteral("update Ygxx set Ygxx_zt=1, Ygxx_Hykh='K1', Ygxx_Dqrq='2027-01-01' where Ygxx_ID='A2'"), Saving::background()));
        page.Query();

        // A number in use: the server's text, the dialog open, nothing changed.
        QVERIFY(page.CDS_Ygxx.locate(QStringLiteral("Ygxx_ID"), QStringLiteral("A2")));
        // Starts at -1, a value the dialog does not give here, so a 0 afterwards proves that the
        // runner ran and the dialog was not accepted.
        int shownResult = -1;
        // The runner takes the place of showing the dialog modally: EditClick hands it the dialog,
        // and it fills the fields and presses save.
        lists::setDialogRunner([&](QDialog *d) {
            control<QLineEdit>(d, "AdvEdit_ID")->setText(QStringLiteral("A1"));
            qobject_cast<TF_Xtsz_YgszMod *>(d)->Button1Click();
            shownResult = d->result();
            return d->result();
        });
        page.EditClick();
        QCOMPARE(shownResult, 0);
        QVERIFY2(sink.last().text.contains(QStringLiteral("衣柜编号已经存在，请重新输入！")), qPrintable(sink.last().text));
        QCOMPARE(queryRows(QStringLiteral("select Ygxx_ID, Ygxx_Hykh from Ygxx where Ygxx_ID in ('A1','A2') order by Ygxx_ID")),
                 QStringLiteral("A1,|A2,K1"));

        // A rented locker renumbered keeps its member, and set to "损坏" is stored as 2.
        sink.clear();
        QVERIFY(page.CDS_Ygxx.locate(QStringLiteral("Ygxx_ID"), QStringLiteral("A2")));
        lists::setDialogRunner([](QDialog *d) {
            // The spaces around the number are deliberate: the locker must be stored as A22, so
            // the input has to be trimmed.
            control<QLineEdit>(d, "AdvEdit_ID")->setText(QStringLiteral(" A22 "));
            control<QComboBox>(d, "AdvComboBox_zt")->setCurrentIndex(2);
            qobject_cast<TF_Xtsz_YgszMod *>(d)->Button1Click();
            return d->result();
        });
        page.EditClick();
        QCOMPARE(sink.count(), 0);
        // The test does not reload the page, so the list must show the new number and status by
        // itself, with its current row still on the renumbered locker.
        QCOMPARE(page.CDS_Ygxx.asString("Ygxx_ID"), QStringLiteral("A22"));
        QCOMPARE(page.CDS_Ygxx.asString("ztsm"), QStringLiteral("损坏"));
        QCOMPARE(queryRows(QStringLiteral("select Ygxx_zt, Ygxx_Hykh from Ygxx where Ygxx_ID='A22'")), QStringLiteral("2,K1"));
        // The member's side of the rental has to follow the new number, or K1 would point at a
        // locker that no longer exists.
        QCOMPARE(queryRows(QStringLiteral("select M_Ygbh from Member where M_Hykh='K1'")), QStringLiteral("A22"));

        // The delete of a rented locker is refused with its reason; the row stays.
        sink.pushAnswer(MsgYes);
        // The status is now 2, not 1, but K1 is still the tenant, so the delete must be refused
        // all the same. The queued yes answers the question that comes first.
        page.DeleteClick();
        QVERIFY2(sink.last().text.contains(QStringLiteral("该衣柜正在租用，不能删除！")), qPrintable(sink.last().text));
        QCOMPARE(page.CDS_Ygxx.asString("Ygxx_ID"), QStringLiteral("A22"));
        QCOMPARE(queryRows(QStringLiteral("select count(*) from Ygxx where Ygxx_ID='A22'")), QStringLiteral("1"));

        // "可用" frees it by hand: tenant, end and the member's locker cleared.
        sink.clear();
        lists::setDialogRunner([](QDialog *d) {
            control<QComboBox>(d, "AdvComboBox_zt")->setCurrentIndex(0);
            qobject_cast<TF_Xtsz_YgszMod *>(d)->Button1Click();
            return d->result();
        });
        page.EditClick();
        QCOMPARE(sink.count(), 0);
        QCOMPARE(queryRows(QStringLiteral("select Ygxx_zt, Ygxx_Hykh, Ygxx_Dqrq from Ygxx where Ygxx_ID='A22'")), QStringLiteral("0,,"));
        QCOMPARE(queryRows(QStringLiteral("select M_Ygbh from Member where M_Hykh='K1'")), QString());

        // Now free, it is deleted after the question.
        const int count = page.CDS_Ygxx.recordCount();
        sink.pushAnswer(MsgYes);
        page.DeleteClick();
        // The question is still the last message, so no refusal followed it.
        QCOMPARE(sink.last().text, QStringLiteral("是否要删除该衣柜信息?"));
        QCOMPARE(sink.last().defaultButton, int(MsgNo));
        QCOMPARE(page.CDS_Ygxx.recordCount(), count - 1);
        QCOMPARE(queryRows(QStringLiteral("select count(*) from Ygxx where Ygxx_ID='A22'")), QStringLiteral("0"));
    }

    // The list was loaded before another desk rented a locker, and again
    // before it was given back: an edit from that list is refused with the
    // dialog open, and the locker keeps what the other desk booked.
    void editFromAStaleListIsRefused()
    {
        TF_Xtsz_Ygsz page;
        const auto saveFromList = [&](const QString &id) {
            QVERIFY(page.CDS_Ygxx.locate(QStringLiteral("Ygxx_ID"), id));
            int shownResult = -1;
            lists::setDialogRunner([&](QDialog *d) {
                // Only the remark changes, so neither the number nor a chosen status can be the
                // cause of the refusal.
                control<QLineEdit>(d, "AdvEdit_Bz")->setText(QStringLiteral("换锁"));
                // Finds the save button by its caption and clicks it, which also tests its
                // connection; the other cases call Button1Click directly.
                for (QPushButton *b : d->findChildren<QPushButton *>())
                    if (b->text() == QStringLiteral("保存"))
                        QTest::mouseClick(b, Qt::LeftButton);
                shownResult = d->result();
                return d->result();
            });
            page.EditClick();
            QCOMPARE(shownResult, 0);
            QCOMPARE(sink.last().text, QStringLiteral("服务器返回提示！该衣柜的状态已经改变，请刷新后再修改！"));
        };

        // Listed free, rented since: not freed.
        QVERIFY(Exec_SQL(QStringLiteral("insert into Member (M_Hykh, M_Hymc, M_Ygbh) values ('K2', '新租客', 'A3');"
                                        "update Ygxx set Ygxx_zt=1, Ygxx_Hykh='K2', Ygxx_Dqrq='2027-01-01' where Ygxx_ID='A3'"), Saving::background()));
        // The page was loaded before the rental and is not reloaded, so it still lists A3 as free.
        // The empty last field in the row below shows that the remark was not saved.
        saveFromList(QStringLiteral("A3"));
        QCOMPARE(queryRows(QStringLiteral("select Ygxx_zt, Ygxx_Hykh, Ygxx_bz from Ygxx where Ygxx_ID='A3'")), QStringLiteral("1,K2,"));
        QCOMPARE(queryRows(QStringLiteral("select M_Ygbh from Member where M_Hykh='K2'")), QStringLiteral("A3"));

        // Listed rented, returned since: not marked rented again.
        page.Query();
        // The reload just before this matters: without it the list would still say free, which
        // agrees with the locker once it is returned, and nothing would be stale.
        QVERIFY(Exec_SQL(QStringLiteral("update Member set M_Ygbh='' where M_Hykh='K2';"
                                        "update Ygxx set Ygxx_zt=0, Ygxx_Hykh='', Ygxx_Dqrq='' where Ygxx_ID='A3'"), Saving::background()));
        saveFromList(QStringLiteral("A3"));
        QCOMPARE(queryRows(QStringLiteral("select Ygxx_zt, Ygxx_Hykh, Ygxx_bz from Ygxx where Ygxx_ID='A3'")), QStringLiteral("0,,"));
    }

    void editChecksNumberAndName()
    {
        lockersettings::LockerForm f;
        f.oldId = f.id = QStringLiteral("A1");
        f.name = QStringLiteral("A1衣柜");
        TF_Xtsz_YgszMod dlg(f);
        // A number made only of spaces has to count as empty.
        control<QLineEdit>(&dlg, "AdvEdit_ID")->setText(QStringLiteral("  "));
        dlg.Button1Click();
        // The number is made valid again so that the second click gets past that check and reaches
        // the one for the name.
        control<QLineEdit>(&dlg, "AdvEdit_ID")->setText(QStringLiteral("A1"));
        control<QLineEdit>(&dlg, "AdvEdit_Mc")->setText(QString());
        dlg.Button1Click();
        // Exactly one message for each click, in this order, shows that a failed check stops the
        // save before the next check or the server is reached.
        QCOMPARE(sink.texts(), (QStringList{QStringLiteral("衣柜编号不能为空，请重新输入！"), QStringLiteral("衣柜名称不能为空，请重新输入！")}));
        QCOMPARE(dlg.result(), 0);
    }
};

QTEST_MAIN(TstLockerSettings)
#include "tst_locker_settings.moc"
