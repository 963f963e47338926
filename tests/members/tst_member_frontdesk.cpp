// The front desk's "添加会员", "修改会员" and "会籍续费" against a real
// Pranaserver: a member added at the desk is shown there, edited, renewed,
// and each action stops at a denied permission.

#include "members/members.h"
#include "core/lists/ListKit.h"
#include "core/net/CallPath.h"
#include "core/net/TCM.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "core/public/Setup.h"
#include "core/shell/ShellRegistry.h"
#include "members/frontdesk/p_Hyxf.h"
#include "members/member/p_Hygl_Hjxf.h"
#include "members/member/p_Hygl_HyxxAdd.h"
#include "members/pickers/p_Sfts.h"
#include "platform/base/Clock.h"
#include "platform/base/ui/MessageSink.h"
#include "tests/support/ClientQueries.h"
#include "tests/support/ClientSession.h"
#include "tests/support/ClientStateFixture.h"
#include "tests/support/DialogDriving.h"
#include "tests/support/MemberScreensCase.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// Drives the front desk widget by clicking its buttons, while a replacement dialog runner fills in
// and confirms the dialogs that would otherwise wait for a user. Results are read back from three
// places: the labels on the desk, the class names collected in opened, and rows queried from the
// database. The add, edit and renewal steps share one card, F001, and build on each other, so they
// sit in a single slot and must keep their order.
class TstMemberFrontdesk : public QObject {
    Q_OBJECT
    TestServer server{TestServer::Options{QStringLiteral("2026-12-14 10:00:00")}};
    RecordingSink sink;
    QTemporaryDir tmp;
    TCM *cm = nullptr;
    ClientStateFixture state;
    // Class names of the dialogs in the order they were run. A test clears it before an action
    // whose dialogs it wants to see alone.
    QStringList opened;

    // Built from the members above, so it has to be declared after them: members are constructed
    // in declaration order and destroyed in reverse.
    MemberScreensCase client{server, sink, tmp, state, cm};

private Q_SLOTS:
    void initTestCase()
    {
        // Every item allowed.
        QVERIFY(client.start(QDateTime(QDate(2026, 12, 14), QTime(10, 0)),
                             "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_zt) values ('02', '月卡', 0, 30, 300, 1)"));
        // The name is recorded before the dialog is handled, so a dialog raised while another is
        // being confirmed is listed after it.
        lists::setDialogRunner([this](QDialog *dlg) -> int {
            opened << QString::fromLatin1(dlg->metaObject()->className());
            if (auto *d = qobject_cast<TF_Hygl_HyxxAdd *>(dlg)) {
                if (d->mode() == TF_Hygl_HyxxAdd::Mode::Add) {
                    control<QLineEdit>(d, "AdvEdit_Hykh")->setText(QStringLiteral("F001"));
                    control<QLineEdit>(d, "AdvEdit_Hyxm")->setText(QStringLiteral("前台新会员"));
                    control<QComboBox>(d, "AdvComboBox_Hylx")->setCurrentIndex(control<QComboBox>(d, "AdvComboBox_Hylx")->findText(QStringLiteral("月卡")));
                    // The change handler is called directly once the type is selected, and the
                    // Kkms choice is made only after it has run.
                    d->AdvComboBox_HylxChange();
                    control<QComboBox>(d, "AdvComboBox_Kkms")->setCurrentIndex(1);
                } else {
                    control<QLineEdit>(d, "AdvEdit_Lxdh")->setText(QStringLiteral("13900000000"));
                }
                d->Button1Click();
                return d->result();
            }
            // Renewal must arrive prefilled with card F001 and its current type. Otherwise the
            // runner rejects the dialog, and the renewal check in the test fails.
            if (auto *r = qobject_cast<TF_Hygl_Hjxf *>(dlg)) {
                r->show();
                if (control<QLabel>(r, "Label_Hykh")->text() != QLatin1String("F001")
                    || control<QComboBox>(r, "AdvComboBox_Hylx")->currentText() != QStringLiteral("月卡"))
                    return QDialog::Rejected;
                r->Button1Click();
                r->hide();
                return r->result();
            }
            return QDialog::Accepted; // the charge confirmation
        });
    }
    void cleanupTestCase()
    {
        client.finish();
    }

    void addEditRenewAtTheDesk()
    {
        TF_Hyxf desk;
        control<QPushButton>(&desk, "Button1")->click();
        QCOMPARE(opened, (QStringList{"TF_Hygl_HyxxAdd", "TF_Sfts"}));
        QCOMPARE(desk.shownCard(), QStringLiteral("F001"));
        QCOMPARE(control<QLabel>(&desk, "Label_Hykh")->text(), QStringLiteral("F001"));
        // The 月卡 type inserted at start runs 30 days: 2026-12-14 plus 30 gives 2027-01-13.
        QCOMPARE(control<QLabel>(&desk, "Label_Dqrq")->text(), QStringLiteral("2027-01-13"));
        QVERIFY(!shell::enrolDialog(shell::EnrolKind::Member)); // the dialog is gone

        opened.clear();
        control<QPushButton>(&desk, "Button2")->click();
        // An edit takes no money, so no TF_Sfts follows the member dialog this time.
        QCOMPARE(opened, QStringList{"TF_Hygl_HyxxAdd"});
        QCOMPARE(control<QLabel>(&desk, "Label_Lxdh")->text(), QStringLiteral("13900000000"));

        // The renewal the desk's "会籍续费" starts (the frame has no such
        // button yet; its action is registered under "Button12").
        opened.clear();
        sink.clear();
        QVERIFY2(memberactions::renewMember(&desk, QStringLiteral("F001")), qPrintable(sink.texts().join(";") + opened.join(",")));
        QCOMPARE(opened, QStringList{"TF_Hygl_Hjxf"});
        // Renewal adds to the running term instead of restarting it: 30 + 30 = 60 days, and
        // 2027-01-13 plus 30 days is 2027-02-12.
        QCOMPARE(queryRow(QStringLiteral("select M_Ts, M_Dqrq from Member where M_Hykh='F001'")), QStringLiteral("60|2027-02-12"));
        // One fee row comes from joining and one from the renewal.
        QCOMPARE(queryRow(QStringLiteral("select count(*) from Hylxjfjl where Hylxjfjl_M_Hykh='F001'")), QStringLiteral("2"));
    }

    void deniedPermissionOpensNothing()
    {
        ClientStateFixture keep;
        TF_Hyxf desk;
        opened.clear();
        sink.clear();
        Qx[2] = QStringLiteral("1100"); // 添加会员 (3) and 修改会员 (4) denied
        control<QPushButton>(&desk, "Button1")->click();
        control<QPushButton>(&desk, "Button2")->click();
        QVERIFY(opened.isEmpty());
        // Two clicks, two messages: each refusal tells the user instead of failing silently.
        QCOMPARE(sink.count(), 2);
    }
};

QTEST_MAIN(TstMemberFrontdesk)
#include "tst_member_frontdesk.moc"
