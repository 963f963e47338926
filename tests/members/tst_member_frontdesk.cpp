// The front desk's "添加会员", "修改会员" and "会籍续费" against a real
// Pranaserver: a member added at the desk is shown there, edited, renewed,
// and each action stops at a denied permission.

#include "core/lists/ListKit.h"
#include "core/net/CallPath.h"
#include "core/net/TCM.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "core/shell/Setup.h"
#include "members/frontdesk/p_Hyxf.h"
#include "members/member/p_Hygl_Hjxf.h"
#include "members/member/p_Hygl_HyxxAdd.h"
#include "members/pickers/p_Sfts.h"
#include "platform/base/Clock.h"
#include "platform/base/ui/MessageSink.h"
#include "tests/support/ClientSession.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

class TstMemberFrontdesk : public QObject {
    Q_OBJECT
    TestServer server{TestServer::Options{QStringLiteral("2026-12-14 10:00:00")}};
    RecordingSink sink;
    QTemporaryDir tmp;
    TCM *cm = nullptr;
    QStringList opened;

    QString one(const QString &sql)
    {
        DataSet ds;
        if (!Select_SQL(sql, ds) || ds.isEmpty())
            return QStringLiteral("<none>");
        QStringList parts;
        for (int i = 0; i < ds.fieldCount(); ++i)
            parts << ds.value(i).toString();
        return parts.join(QLatin1Char('|'));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        apppaths::setBaseDir(tmp.path());
        setMessageSink(&sink);
        Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
        QVERIFY(connectClient(server));
        cm = new TCM;
        CM = cm;
        U_Name = QStringLiteral("admin");
        U_ID = QStringLiteral("01");
        Chain_ID = QStringLiteral("01");
        Chain_Name = QStringLiteral("总店");
        for (QString &q : Qx)
            q.clear();
        Member_SQL = BuildMember_SQL();
        QVERIFY(Exec_SQL(QStringLiteral(
            "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_zt) values ('02', '月卡', 0, 30, 300, 1)")));
        lists::setDialogRunner([this](QDialog *dlg) -> int {
            opened << QString::fromLatin1(dlg->metaObject()->className());
            if (auto *d = qobject_cast<TF_Hygl_HyxxAdd *>(dlg)) {
                if (d->addMode()) {
                    d->AdvEdit_Hykh->setText(QStringLiteral("F001"));
                    d->AdvEdit_Hyxm->setText(QStringLiteral("前台新会员"));
                    d->AdvComboBox_Hylx->setCurrentIndex(d->AdvComboBox_Hylx->findText(QStringLiteral("月卡")));
                    d->AdvComboBox_HylxChange();
                    d->AdvComboBox_Kkms->setCurrentIndex(1);
                } else {
                    d->AdvEdit_Lxdh->setText(QStringLiteral("13900000000"));
                }
                d->Button1Click();
                return d->result();
            }
            if (auto *r = qobject_cast<TF_Hygl_Hjxf *>(dlg)) {
                r->show();
                if (r->Label_Hykh->text() != QLatin1String("F001") || r->AdvComboBox_Hylx->currentText() != QStringLiteral("月卡"))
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
        lists::setDialogRunner({});
        setMessageSink(nullptr);
        Clock::reset();
        CM = nullptr;
        delete cm;
    }

    void addEditRenewAtTheDesk()
    {
        TF_Hyxf desk;
        desk.Button1->click();
        QCOMPARE(opened, (QStringList{"TF_Hygl_HyxxAdd", "TF_Sfts"}));
        QCOMPARE(desk.Label_Hykh->text(), QStringLiteral("F001"));
        QCOMPARE(desk.Label_Dqrq->text(), QStringLiteral("2027-01-13"));
        QVERIFY(!F_Hygl_HyxxAdd);

        opened.clear();
        desk.Button2->click();
        QCOMPARE(opened, QStringList{"TF_Hygl_HyxxAdd"});
        QCOMPARE(desk.Label_Lxdh->text(), QStringLiteral("13900000000"));

        // The renewal the desk's "会籍续费" starts (the frame has no such
        // button yet; its action is registered under "Button12").
        opened.clear();
        sink.clear();
        QVERIFY2(memberactions::renewMember(&desk, QStringLiteral("F001")), qPrintable(sink.texts().join(";") + opened.join(",")));
        QCOMPARE(opened, QStringList{"TF_Hygl_Hjxf"});
        QCOMPARE(one(QStringLiteral("select M_Ts, M_Dqrq from Member where M_Hykh='F001'")), QStringLiteral("60|2027-02-12"));
        QCOMPARE(one(QStringLiteral("select count(*) from Hylxjfjl where Hylxjfjl_M_Hykh='F001'")), QStringLiteral("2"));
    }

    void deniedPermissionOpensNothing()
    {
        TF_Hyxf desk;
        opened.clear();
        sink.clear();
        Qx[2] = QStringLiteral("1100"); // 添加会员 (3) and 修改会员 (4) denied
        desk.Button1->click();
        desk.Button2->click();
        Qx[2].clear();
        QVERIFY(opened.isEmpty());
        QCOMPARE(sink.count(), 2);
    }
};

QTEST_MAIN(TstMemberFrontdesk)
#include "tst_member_frontdesk.moc"
