// Writes that a dialog prepares from what it read, booked on a real
// Pranaserver while other desks change the same rows: the packets are the
// ones the dialogs fill, the desks are connections of their own released
// together, and the rows are read back after every round.
//   - a renewal keeps a leave and a check-in made while it was open;
//   - four renewals of one member at once are each held or refused, never
//     paid and lost;
//   - a member edit opened before a renewal (or a password change) does
//     not undo it;
//   - the locker settings' edit leaves alone a locker rented or returned
//     since the list was loaded.

#include "contract/ServerProxy.h"
#include "contract/packets/CommissionPacket.h"
#include "contract/packets/LockerPacket.h"
#include "contract/packets/MemberPacket.h"
#include "core/logic/sql/MemberSql.h"
#include "members/logic/HjxfLogic.h"
#include "members/logic/HyxxAddLogic.h"
#include "platform/base/data/DataSet.h"
#include "tests/support/PacketBuilders.h"
#include "tests/support/ServerQueries.h"
#include "tests/support/TestServer.h"

#include <QtTest>

#include <functional>
#include <latch>
#include <thread>

namespace {

const QDate kToday(2026, 12, 14);
constexpr int kRounds = 6;

const char kFixture[] =
    "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_zt) values ('T10', '十次月卡', 10, 30, 100, 1);"
    "insert into Hylx (Hylx_ID, Hylx_Mc, Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_zt) values ('Y1', '年卡', 0, 365, 1200, 1);";

// Runs every job on a desk of its own, all released at one moment.
void atOnce(const std::vector<TServerMethods1Client *> &desks,
            const std::vector<std::function<void(TServerMethods1Client &)>> &jobs)
{
    std::latch go(ptrdiff_t(jobs.size()));
    std::vector<std::thread> threads;
    for (size_t i = 0; i < jobs.size(); ++i)
        threads.emplace_back([&, i] {
            go.arrive_and_wait();
            jobs[i](*desks[i]);
        });
    for (std::thread &t : threads)
        t.join();
}

} // namespace

class TstRelativeWrites : public QObject {
    Q_OBJECT
    TestServer server{TestServer::Options{QStringLiteral("2026-12-14 10:00:00")}};
    std::unique_ptr<TServerMethods1Client> proxy;
    std::vector<std::unique_ptr<TServerMethods1Client>> deskConnections;
    std::vector<TServerMethods1Client *> desks;
    ServerQueries db;

    QString rows(const QString &sql) { return db.rows(sql); }
    QString terms(const QString &card)
    {
        return rows(QStringLiteral("select M_Hylx, M_Cs, M_Ts, M_Kkrq, M_Dqrq from Member where M_Hykh='%1'").arg(card));
    }
    void addMember(const QString &card, const QString &type, int visits, int days, const QString &open, const QString &expiry)
    {
        QVERIFY(db.exec(QStringLiteral("insert into Member (M_Hykh, M_Hymc, M_Hylx, M_Cs, M_Ts, M_Kkrq, M_Dqrq, M_zt, M_Money, "
                                       "M_Jf, M_JsrID, M_Ygbh, M_Jrrq, Chain_ID) values ('%1', '会员%1', '%2', %3, %4, '%5', "
                                       "'%6', 0, 0, 0, '', '', '2026-01-01', '01')")
                            .arg(card, type)
                            .arg(visits)
                            .arg(days)
                            .arg(open, expiry)));
    }
    // What the caller hands the renewal dialog: the member's terms now.
    THyxx_Hylx dialogTerms(const QString &card)
    {
        const Packet p = db.select(
            QStringLiteral("select M_Hylx, M_Dqrq, M_Kkrq, M_Ts, M_Cs from Member where M_Hykh='%1'").arg(card));
        const PacketRow r = p.rows.value(0);
        THyxx_Hylx t;
        t.Lxid = r.value(0).toString();
        t.Dqrq = r.value(1).toString();
        t.Kkrq = r.value(2).toString();
        t.Ts = r.value(3).toInt();
        t.Cs = r.value(4).toInt();
        return t;
    }
    // The renewal packet the dialog sends for the ten-visit type, computed
    // from the terms it was opened with.
    Packet renewalPacket(const QString &card, const THyxx_Hylx &opened)
    {
        const packets::RenewalTerms t =
            packets::cardTypeRenewal(opened.terms(), {QStringLiteral("T10"), 10, 30, 100}, false, 0, kToday);
        renewal::RenewalInput in;
        in.typeId = QStringLiteral("T10");
        in.typeName = QStringLiteral("十次月卡");
        in.visits = t.visits;
        in.days = t.days;
        in.openDate = t.openDate;
        in.expiry = t.expiry;
        in.due = in.paid = 100;
        in.payment = QStringLiteral("现金");
        in.card = card;
        in.read = opened.terms();
        DataSet cds;
        renewal::fillRenewalPacket(cds, in, QString(), QStringLiteral("admin"), QStringLiteral("01"));
        return cds.toPacket();
    }
    // The member edit's packet as the dialog fills it from the row it loaded.
    Packet editPacket(const QString &card, const std::function<void(memberjoin::MemberForm &)> &typed)
    {
        DataSet row;
        row.loadPacket(db.select(BuildMember_SQL() + QStringLiteral(" and M_Hykh='%1'").arg(card)));
        memberjoin::MemberForm f;
        f.addMode = false;
        memberjoin::applyMemberRow(f, row);
        typed(f);
        DataSet cds;
        memberjoin::fillMemberPacket(cds, f, 0, QString(), QStringLiteral("admin"), QStringLiteral("01"));
        return cds.toPacket();
    }
    static int saveEdit(TServerMethods1Client &s, const Packet &edit, QString *msg)
    {
        QString open, expiry;
        return s.Update_Member(*msg, edit, packetOf(packets::lockerRentalFields(), {}), commissionPacket({}), open, expiry);
    }
    static int renew(TServerMethods1Client &s, const Packet &p, QString *msg)
    {
        return s.Update_Hyxf_Hj(*msg, p, commissionPacket({}));
    }
    // The rental packet of the front desk's locker dialogs.
    static Packet rental(const QString &locker, const QString &card, double rent)
    {
        return packetOf(packets::lockerRentalFields(),
                        {{locker, card, kToday.toString(QStringLiteral("yyyy-MM-dd")), QStringLiteral("2027-01-14"), rent, 0.0,
                          QString(), int(packets::LongTermRental), QStringLiteral("admin"), QStringLiteral("01"),
                          QStringLiteral("现金"), 0.0, QString()}});
    }
    // The settings' edit of a locker as the list showed it: a new remark,
    // the state as listed.
    Packet lockerEdit(const QString &locker)
    {
        const Packet p = db.select(
            QStringLiteral("select Ygxx_Mc, Ygxx_zt, Ygxx_Hykh from Ygxx where Ygxx_ID='%1' and Chain_ID='01'").arg(locker));
        const PacketRow r = p.rows.value(0);
        return packetOf(packets::lockerEditFields(), {{locker, locker, r.value(0), 0.0, r.value(1), QStringLiteral("换锁"),
                                                       QStringLiteral("01"), r.value(1), r.value(2)}});
    }
    QString lockerRow(const QString &locker)
    {
        return rows(QStringLiteral("select Ygxx_zt, Ygxx_Hykh from Ygxx where Ygxx_ID='%1'").arg(locker));
    }
    QString memberLocker(const QString &card)
    {
        return rows(QStringLiteral("select M_Ygbh from Member where M_Hykh='%1'").arg(card));
    }

    // A desk of its own: a connection with the operator signed in.
    std::unique_ptr<TServerMethods1Client> desk()
    {
        auto p = connectProxy(server);
        QString msg;
        const int status = p->czydl(msg, QStringLiteral("admin"), testIdentity(QStringLiteral("admin")), 0);
        if (status != 0 && status != 5)
            qWarning("czydl: %s", qPrintable(msg));
        return p;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(server.start());
        proxy = desk();
        db = ServerQueries(proxy.get());
        QVERIFY(db.exec(QString::fromUtf8(kFixture)));
        for (int i = 0; i < 4; ++i) {
            deskConnections.push_back(desk());
            desks.push_back(deskConnections.back().get());
        }
    }

    // 10 visits to 2027-12-31; the renewal (+10 visits, +30 days) is open
    // while another desk records a 10-day leave and the member checks in.
    // Whatever the order the three land in, the member holds 19 visits to
    // 2028-02-09 and one renewal is paid.
    void renewalKeepsALeaveAndACheckIn()
    {
        for (int round = 0; round < kRounds; ++round) {
            const QString card = QStringLiteral("RL%1").arg(round);
            addMember(card, QStringLiteral("T10"), 10, 365, QStringLiteral("2026-12-31"), QStringLiteral("2027-12-31"));
            const Packet renewal = renewalPacket(card, dialogTerms(card));
            int status[3] = {-1, -1, -1};
            QString msg[3];
            if (round == 0) { // the order: the renewal saves last
                QString other, moved;
                status[1] = desks[1]->Update_Hyqj(msg[1], card, QStringLiteral("2027-01-01"), QStringLiteral("2027-01-11"),
                                                  QStringLiteral("出差"), QStringLiteral("01"), other, moved);
                status[2] = desks[2]->Update_HySk(msg[2], checkinPacket(card));
                status[0] = renew(*desks[0], renewal, &msg[0]);
            } else {
                atOnce(desks, {[&](TServerMethods1Client &s) { status[0] = renew(s, renewal, &msg[0]); },
                               [&](TServerMethods1Client &s) {
                                   QString other, moved;
                                   status[1] = s.Update_Hyqj(msg[1], card, QStringLiteral("2027-01-01"),
                                                             QStringLiteral("2027-01-11"), QStringLiteral("出差"),
                                                             QStringLiteral("01"), other, moved);
                               },
                               [&](TServerMethods1Client &s) { status[2] = s.Update_HySk(msg[2], checkinPacket(card)); }});
            }
            for (int i = 0; i < 3; ++i)
                QVERIFY2(status[i] == 0, qPrintable(QStringLiteral("round %1, desk %2: %3").arg(round).arg(i).arg(msg[i])));
            QCOMPARE(terms(card), QStringLiteral("T10,19,395,2026-12-31,2028-02-09"));
            QCOMPARE(rows(QStringLiteral("select count(*), sum(Hylxjfjl_Ssje) from Hylxjfjl where Hylxjfjl_M_Hykh='%1'").arg(card)),
                     QStringLiteral("1,100"));
        }
    }

    // Four desks opened the renewal on the same terms and save at once:
    // every renewal that is paid is held (its visits and days on top of
    // the others'), and one that is refused books nothing. Every other
    // round the card has expired: the first renewal counts from today, the
    // others from the expiry it left.
    void fourRenewalsAtOnceAreEachHeld()
    {
        for (int round = 0; round < kRounds; ++round) {
            const QString card = QStringLiteral("RF%1").arg(round);
            const bool expired = round % 2 == 1;
            const QDate from = expired ? kToday : QDate(2027, 12, 31);
            addMember(card, QStringLiteral("T10"), 10, 365, QStringLiteral("2025-12-01"),
                      expired ? QStringLiteral("2026-12-01") : QStringLiteral("2027-12-31"));
            const Packet renewal = renewalPacket(card, dialogTerms(card));
            std::atomic<int> paid{0};
            std::vector<std::function<void(TServerMethods1Client &)>> jobs(4, [&](TServerMethods1Client &s) {
                QString msg;
                if (renew(s, renewal, &msg) == 0)
                    ++paid;
            });
            atOnce(desks, jobs);
            const int n = paid.load();
            QVERIFY(n >= 1);
            QCOMPARE(rows(QStringLiteral("select count(*), sum(Hylxjfjl_Ssje) from Hylxjfjl where Hylxjfjl_M_Hykh='%1'").arg(card)),
                     QStringLiteral("%1,%2").arg(n).arg(100 * n));
            QCOMPARE(rows(QStringLiteral("select count(*) from Hyjfjl where Hyjfjl_M_Hykh='%1'").arg(card)), QString::number(n));
            QCOMPARE(terms(card), QStringLiteral("T10,%1,%2,2025-12-01,%3")
                                      .arg(10 + 10 * n)
                                      .arg(365 + 30 * n)
                                      .arg(from.addDays(30 * n).toString(QStringLiteral("yyyy-MM-dd"))));
            QCOMPARE(rows(QStringLiteral("select M_zt from Member where M_Hykh='%1'").arg(card)), QStringLiteral("0"));
        }
    }

    // What a renewal cannot carry over is refused whole: the card type
    // changed at another desk since the dialog opened.
    void renewalOverAChangedTypeIsRefused()
    {
        const QString card = QStringLiteral("RT1");
        addMember(card, QStringLiteral("T10"), 10, 365, QStringLiteral("2026-12-31"), QStringLiteral("2027-12-31"));
        const Packet renewal = renewalPacket(card, dialogTerms(card));
        QVERIFY(db.exec(QStringLiteral("update Member set M_Hylx='Y1' where M_Hykh='%1'").arg(card)));
        QString msg;
        QVERIFY(renew(*proxy, renewal, &msg) != 0);
        QCOMPARE(msg, QStringLiteral("会员的会籍已经改变，请重新打开会籍续费后再保存！"));
        QCOMPARE(terms(card), QStringLiteral("Y1,10,365,2026-12-31,2027-12-31"));
        QCOMPARE(rows(QStringLiteral("select count(*) from Hylxjfjl where Hylxjfjl_M_Hykh='%1'").arg(card)), QStringLiteral("0"));
    }

    // An edit of a card not yet opened, loaded before another desk's
    // renewal and saved with only the phone changed, leaves the renewal's
    // visits and days; an edit of the visits over a renewal it did not see
    // is refused; one over the row it read is written.
    void memberEditKeepsARenewal()
    {
        for (int round = 0; round < kRounds; ++round) {
            const QString card = QStringLiteral("ME%1").arg(round);
            addMember(card, QStringLiteral("T10"), 10, 30, QString(), QString());
            const Packet edit = editPacket(card, [](memberjoin::MemberForm &f) { f.phone = QStringLiteral("13800000000"); });
            const Packet renewal = renewalPacket(card, dialogTerms(card));
            int status[2] = {-1, -1};
            QString msg[2];
            atOnce(desks, {[&](TServerMethods1Client &s) { status[0] = saveEdit(s, edit, &msg[0]); },
                           [&](TServerMethods1Client &s) { status[1] = renew(s, renewal, &msg[1]); }});
            QVERIFY2(status[0] == 0, qPrintable(msg[0]));
            QVERIFY2(status[1] == 0, qPrintable(msg[1]));
            QCOMPARE(rows(QStringLiteral("select M_Cs, M_Ts, M_Lxdh from Member where M_Hykh='%1'").arg(card)),
                     QStringLiteral("20,60,13800000000"));
        }

        const QString card = QStringLiteral("ME9");
        addMember(card, QStringLiteral("T10"), 10, 30, QString(), QString());
        const Packet stale = editPacket(card, [](memberjoin::MemberForm &f) { f.visits = QStringLiteral("12"); });
        QString msg;
        QCOMPARE(renew(*proxy, renewalPacket(card, dialogTerms(card)), &msg), 0);
        QVERIFY(saveEdit(*proxy, stale, &msg) != 0);
        QCOMPARE(msg, QStringLiteral("会员的有效次数或有效天数已经改变，请重新打开后再修改！"));
        QCOMPARE(rows(QStringLiteral("select M_Cs, M_Ts from Member where M_Hykh='%1'").arg(card)), QStringLiteral("20,60"));
        const Packet fresh = editPacket(card, [](memberjoin::MemberForm &f) { f.visits = QStringLiteral("12"); });
        QCOMPARE(saveEdit(*proxy, fresh, &msg), 0);
        QCOMPARE(rows(QStringLiteral("select M_Cs, M_Ts from Member where M_Hykh='%1'").arg(card)), QStringLiteral("12,60"));

        // The same for the password: one changed at another desk while the
        // edit was open stays.
        const Packet open = editPacket(card, [](memberjoin::MemberForm &f) { f.phone = QStringLiteral("13900000000"); });
        const QString changed = QStringLiteral("pbkdf2-sha256$1$c2FsdA==$a2V5");
        QVERIFY(db.exec(QStringLiteral("update Member set M_Mm='%1' where M_Hykh='%2'").arg(changed, card)));
        QCOMPARE(saveEdit(*proxy, open, &msg), 0);
        QCOMPARE(rows(QStringLiteral("select M_Mm, M_Lxdh from Member where M_Hykh='%1'").arg(card)),
                 changed + QStringLiteral(",13900000000"));
    }

    // The list showed the locker free; the edit (state still "可用") and a
    // rental land at once. The rental stands: tenant, the member's locker
    // and the rent booked; an edit that came second was refused.
    void lockerRentedSinceTheListIsNotFreed()
    {
        Packet range = packetOf(packets::lockerRangeFields(),
                                {{1, 2 * kRounds, int(packets::NameNumberOnly), QStringLiteral("L"), 0.0, 0, QString(),
                                  QStringLiteral("01")}});
        QString msg;
        QVERIFY2(proxy->Update_Ygxx(msg, range) == 0, qPrintable(msg));
        for (int round = 0; round < kRounds; ++round) {
            const QString locker = QStringLiteral("L%1").arg(round + 1), card = QStringLiteral("LR%1").arg(round);
            addMember(card, QStringLiteral("Y1"), -1, 365, QStringLiteral("2026-01-01"), QStringLiteral("2027-01-01"));
            const Packet edit = lockerEdit(locker);
            int status[2] = {-1, -1};
            QString m[2];
            atOnce(desks, {[&](TServerMethods1Client &s) { status[0] = s.Update_Ygxx(m[0], edit); },
                           [&](TServerMethods1Client &s) { status[1] = s.Update_Ygcz(m[1], rental(locker, card, 50)); }});
            QVERIFY2(status[1] == 0, qPrintable(m[1]));
            if (status[0] != 0)
                QCOMPARE(m[0], QStringLiteral("该衣柜的状态已经改变，请刷新后再修改！"));
            QCOMPARE(lockerRow(locker), QStringLiteral("1,%1").arg(card));
            QCOMPARE(memberLocker(card), locker);
            QCOMPARE(rows(QStringLiteral("select count(*) from Yhjfjl where Yhjfjl_Hykh='%1'").arg(card)), QStringLiteral("1"));
        }
    }

    // The list showed the locker rented; the edit (state still "已租") and
    // the return land at once. The locker ends free, with no tenant.
    void lockerReturnedSinceTheListIsNotMarkedRented()
    {
        for (int round = 0; round < kRounds; ++round) {
            const QString locker = QStringLiteral("L%1").arg(kRounds + round + 1), card = QStringLiteral("LB%1").arg(round);
            addMember(card, QStringLiteral("Y1"), -1, 365, QStringLiteral("2026-01-01"), QStringLiteral("2027-01-01"));
            QString msg;
            QVERIFY2(proxy->Update_Ygcz(msg, rental(locker, card, 50)) == 0, qPrintable(msg));
            const Packet edit = lockerEdit(locker);
            int status[2] = {-1, -1};
            QString m[2];
            atOnce(desks, {[&](TServerMethods1Client &s) { status[0] = s.Update_Ygxx(m[0], edit); },
                           [&](TServerMethods1Client &s) { status[1] = s.Update_Hytg(m[1], rental(locker, card, 0)); }});
            QVERIFY2(status[1] == 0, qPrintable(m[1]));
            if (status[0] != 0)
                QCOMPARE(m[0], QStringLiteral("该衣柜的状态已经改变，请刷新后再修改！"));
            QCOMPARE(lockerRow(locker), QStringLiteral("0,"));
            QCOMPARE(memberLocker(card), QString());
        }
    }

    // "可用" from a list that showed another tenant releases nobody: the
    // locker was returned and rented again since.
    void lockerFreedReleasesOnlyTheTenantShown()
    {
        const QString locker = QStringLiteral("L1"), first = QStringLiteral("LR0"), second = QStringLiteral("LB0");
        Packet edit = lockerEdit(locker); // rented by the first
        QCOMPARE(ServerQueries::cell(edit, QStringLiteral("Old_Hykh")).toString(), first);
        edit.rows[0][edit.fieldIndex(QStringLiteral("Ygxx_zt"))] = int(packets::LockerFree);
        QString msg;
        QVERIFY2(proxy->Update_Hytg(msg, rental(locker, first, 0)) == 0, qPrintable(msg));
        QVERIFY2(proxy->Update_Ygcz(msg, rental(locker, second, 50)) == 0, qPrintable(msg));
        QVERIFY(proxy->Update_Ygxx(msg, edit) != 0);
        QCOMPARE(msg, QStringLiteral("该衣柜的状态已经改变，请刷新后再修改！"));
        QCOMPARE(lockerRow(locker), QStringLiteral("1,%1").arg(second));
        QCOMPARE(memberLocker(second), locker);

        // Shown as it is now, it is freed with its tenant.
        QVERIFY2(proxy->Update_Ygxx(msg, [&] {
            Packet fresh = lockerEdit(locker);
            fresh.rows[0][fresh.fieldIndex(QStringLiteral("Ygxx_zt"))] = int(packets::LockerFree);
            return fresh;
        }()) == 0,
                 qPrintable(msg));
        QCOMPARE(lockerRow(locker), QStringLiteral("0,"));
        QCOMPARE(memberLocker(second), QString());
    }
};

QTEST_GUILESS_MAIN(TstRelativeWrites)
#include "tst_relative_writes.moc"
