// The joining and renewal rules without a window: the save checks in their
// order, the member and renewal packets as the server receives them, and
// the texts of the fee receipt and message.

#include "contract/security/PasswordHash.h"
#include "members/logic/HjxfLogic.h"
#include "members/logic/HyxxAddLogic.h"

#include <QtTest>

using namespace memberjoin;

namespace {

// Baseline form that passes the save checks, so a test changes just the fields it is about. The
// blanks around the card number are deliberate: the packet must carry "1001", and an introducer
// "1001" must still count as the member. Paid equals the list price, so no difference prompt
// arises, and the disabled visits box stands for unlimited visits.
MemberForm validForm()
{
    MemberForm f;
    f.card = QStringLiteral(" 1001 ");
    f.name = QStringLiteral("张三");
    f.typeIndex = 0;
    f.typeId = QStringLiteral("01");
    f.typeName = QStringLiteral("年卡");
    f.visits = QStringLiteral("0");
    f.visitsEnabled = false;
    f.days = QStringLiteral("365");
    f.joinDate = QStringLiteral("2026-12-14");
    f.paymentIndex = 0;
    f.payment = QStringLiteral("现金");
    f.listPrice = 1200;
    f.paid = 1200;
    return f;
}

} // namespace

// Exercises the form rules as plain function calls: a MemberForm or RenewalInput goes in, and a
// check result, a payment plan, a filled DataSet or a receipt text comes out. No server or window
// takes part, so the expected values follow from the inputs set in each slot. Most member cases
// start from validForm and alter a few fields, while the renewal cases pass their values directly.
class TstMemberLogic : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row names the faults to put into a valid form, separated by commas, with the field that
    // should get the focus and the message expected. Rows with two faults pin the order of the
    // checks: only the first failing one is reported.
    void saveChecksInOrder_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("focus");
        QTest::addColumn<QString>("message");
        // The focus column holds int, so the enum values are cast here and the result is cast
        // again before comparing.
        const auto F = [](FocusField f) { return int(f); };
        QTest::newRow("blank card") << "card" << F(FocusField::Card) << "会员卡号不能为空，请重新输入！";
        QTest::newRow("blank card before blank name") << "card,name" << F(FocusField::Card) << "会员卡号不能为空，请重新输入！";
        QTest::newRow("blank name") << "name" << F(FocusField::Name) << "会员姓名不能为空，请重新输入！";
        QTest::newRow("no type") << "type" << F(FocusField::CardType) << "会员类型不能为空，请重新输入！";
        QTest::newRow("no payment, amount") << "payment" << F(FocusField::Payment) << "付款方式不能为空，请重新输入！";
        // A payment method is required only when there is something to pay, so the same missing
        // choice passes once the amount is 0.
        QTest::newRow("no payment, amount 0") << "payment,zero" << F(FocusField::None) << "";
        QTest::newRow("passwords differ") << "password" << F(FocusField::Password) << "两次输入的密码不一致，请重新输入！";
        // "123 " and " 123" both trim to "123" and therefore match.
        QTest::newRow("passwords equal when trimmed") << "password-blanks" << F(FocusField::None) << "";
        QTest::newRow("own introducer") << "introducer" << F(FocusField::Introducer) << "介绍人不能与会员相同，请重新输入！";
        QTest::newRow("type checked before password") << "type,password" << F(FocusField::CardType) << "会员类型不能为空，请重新输入！";
        QTest::newRow("all good") << "" << F(FocusField::None) << "";
    }
    void saveChecksInOrder()
    {
        QFETCH(QString, change);
        QFETCH(int, focus);
        QFETCH(QString, message);
        MemberForm f = validForm();
        // Faults accumulate on the same form. An empty change string yields no parts, which leaves
        // the form valid for the "all good" row.
        for (const QString &c : change.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (c == QLatin1String("card"))
                f.card = QStringLiteral("   ");
            else if (c == QLatin1String("name"))
                f.name = QStringLiteral(" ");
            else if (c == QLatin1String("type"))
                f.typeIndex = -1;
            else if (c == QLatin1String("payment"))
                f.paymentIndex = -1;
            else if (c == QLatin1String("zero"))
                f.paid = 0;
            else if (c == QLatin1String("password"))
                f.password1 = QStringLiteral("123"), f.password2 = QStringLiteral("124");
            else if (c == QLatin1String("password-blanks"))
                f.password1 = QStringLiteral("123 "), f.password2 = QStringLiteral(" 123");
            else if (c == QLatin1String("introducer"))
                f.introducerId = QStringLiteral("1001");
        }
        const CheckResult r = checkMemberForm(f);
        QCOMPARE(int(r.focus), focus);
        QCOMPARE(r.message, message);
    }

    // Fills the same DataSet first in add mode and then in edit mode, to show which fields depend
    // on the mode.
    void memberPacketFields()
    {
        MemberForm f = validForm();
        f.password1 = f.password2 = QStringLiteral("pw1");
        f.birthday = QStringLiteral("1990-05-06"); // not ticked: not sent
        f.openDate = QStringLiteral("2026-01-01"); // not shown: not sent
        DataSet ds;
        fillMemberPacket(ds, f, 50, QStringLiteral("ZFK1"), QStringLiteral("admin"), QStringLiteral("01"));
        QCOMPARE(ds.fieldCount(), 44);
        QCOMPARE(ds.recordCount(), 1);
        QCOMPARE(ds.asBoolean("zt"), true);
        QCOMPARE(ds.asString("M_Hykh"), QStringLiteral("1001"));
        QCOMPARE(ds.asInteger("M_Cs"), -1); // disabled box: unlimited
        QCOMPARE(ds.asInteger("M_Ts"), 365);
        QVERIFY(security::isHashedPassword(ds.asString("M_Mm")));
        // The hash is checked by verifying the password against it, not by comparing it with a
        // fixed text.
        QVERIFY(security::verifyPassword(QStringLiteral("pw1"), ds.asString("M_Mm")));
        QCOMPARE(ds.asString("M_Csrq"), QString());
        // An open date that is not shown must reach the packet as null, even though the form holds
        // 2026-01-01.
        QVERIFY(ds.isNull("M_Kkrq"));
        QCOMPARE(ds.asCurrency("Yhje"), 50.0);
        QCOMPARE(ds.asString("fkbz"), QStringLiteral("ZFK1"));
        QCOMPARE(ds.asString("U_Name"), QStringLiteral("admin"));

        // Edit mode: the stored password goes back unchanged, no discount,
        // no order number, and the open date of an opened card is sent.
        f.addMode = false;
        // With both password boxes empty, the stored hash is what must go back. Hashing it again
        // or sending a blank would change the member's password.
        f.password1.clear();
        f.password2.clear();
        f.storedPassword = QStringLiteral("pbkdf2-sha256$1$c2FsdA==$a2V5");
        f.openDateShown = true;
        f.birthdayTicked = true;
        // The discount of 50 and the order number are passed again on purpose: edit mode has to
        // drop them although the caller supplies them.
        fillMemberPacket(ds, f, 50, QStringLiteral("ZFK1"), QStringLiteral("admin"), QStringLiteral("01"));
        QCOMPARE(ds.asBoolean("zt"), false);
        QCOMPARE(ds.asString("M_Mm"), f.storedPassword);
        QCOMPARE(ds.asCurrency("Yhje"), 0.0);
        QCOMPARE(ds.asString("fkbz"), QString());
        QCOMPARE(ds.asString("M_Kkrq"), QStringLiteral("2026-01-01"));
        QCOMPARE(ds.asString("M_Csrq"), QStringLiteral("1990-05-06"));

        DataSet locker;
        TSelect_Yg yg;
        f.locker = QStringLiteral("A01");
        fillLockerPacket(locker, f, yg, QStringLiteral("admin"), QStringLiteral("01"));
        // The locker A01 is already set on the form, so it is the mode alone that keeps the packet
        // empty.
        QVERIFY(locker.isEmpty()); // edit mode never rents
        f.addMode = true;
        yg.zj = 30;
        yg.yj = 20;
        fillLockerPacket(locker, f, yg, QStringLiteral("admin"), QStringLiteral("01"));
        QCOMPARE(locker.recordCount(), 1);
        // The locker has no payment choice of its own here; it takes the member form's 现金.
        QCOMPARE(locker.asString("Fkfs"), QStringLiteral("现金"));
        QCOMPARE(locker.asCurrency("zj"), 30.0);
    }

    // The difference is list price minus paid, so it is positive when too little is paid (300 -
    // 250.5 = 49.5) and negative when too much is (300 - 320 = -20).
    void paymentPrompts_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("paid");
        QTest::addColumn<bool>("ask");
        QTest::addColumn<double>("difference");
        QTest::newRow("equal") << 300.0 << 300.0 << false << 0.0;
        QTest::newRow("below") << 300.0 << 250.5 << true << 49.5;
        QTest::newRow("above") << 300.0 << 320.0 << true << -20.0;
        // 299.999 is 300.00 at two decimals, so nothing is asked and the difference must be 0, not
        // a remainder of 0.001.
        QTest::newRow("same at the cent") << 300.0 << 299.999 << false << 0.0;
    }
    void paymentPrompts()
    {
        QFETCH(double, price);
        QFETCH(double, paid);
        QFETCH(bool, ask);
        QFETCH(double, difference);
        MemberForm f = validForm();
        f.listPrice = price;
        f.paid = paid;
        const PaymentPlan p = paymentPlan(f);
        QCOMPARE(p.askDifference, ask);
        QCOMPARE(p.difference, difference);
        // Editing a member never prompts, even for the rows whose amounts differ.
        f.addMode = false;
        QVERIFY(!paymentPlan(f).askDifference);
    }

    void scanAndConfirmation()
    {
        QCOMPARE(scanKind(QStringLiteral("支付宝")), 1);
        QCOMPARE(scanKind(QStringLiteral("微信")), 2);
        // 0 means the payment method needs no scan.
        QCOMPARE(scanKind(QStringLiteral("现金")), 0);
        MemberForm f = validForm();
        f.paid = 0;
        const PaymentPlan p = paymentPlan(f);
        // With nothing paid and no other amounts there is nothing to confirm. The next two checks
        // set one amount each, to show that either is enough.
        QVERIFY(!p.confirmCharge(0, 0, 0, 0));
        QVERIFY(p.confirmCharge(0, 100, 0, 0)); // a debt alone still asks
        QVERIFY(p.confirmCharge(0, 0, 10, 0));  // so does a locker
        QCOMPARE(p.scanAmount(0, 0), 0.0);
    }

    // Covers the wording of visits and days on the fee receipt and in the fee message, first with
    // both boxes disabled and then with limits set.
    void unlimitedCardTexts()
    {
        MemberForm f = validForm();
        // The disabled box decides, not the number: days is "0" here, yet the text reads as
        // unlimited.
        f.daysEnabled = false;
        f.days = QStringLiteral("0");
        const TPrint_Hjjf r = feeReceipt(f, 0, QString(), QString(), QStringLiteral("now"), QStringLiteral("admin"));
        QCOMPARE(r.cs, QStringLiteral("不限次数"));
        QCOMPARE(r.ts, QStringLiteral("不限天数"));
        QCOMPARE(r.bz, QStringLiteral("添加会员时交费"));
        const Thyxx_SMS s = feeMessage(f, QString(), QStringLiteral("t"));
        QCOMPARE(s.cs, QStringLiteral("不限次数"));
        QCOMPARE(s.ts, QStringLiteral("不限天数"));

        // A day limit: the expiry the server returned, or the wait for the
        // first visit.
        f = validForm();
        f.visitsEnabled = true;
        f.visits = QStringLiteral("12");
        // A returned expiry date wins. Without one, the form's 365 days are worded as counting
        // from the day the card is opened.
        QCOMPARE(feeMessage(f, QStringLiteral("2027-12-14"), QString()).ts, QStringLiteral("2027-12-14"));
        QCOMPARE(feeMessage(f, QString(), QString()).ts, QStringLiteral("开卡后[365]天"));
        QCOMPARE(feeMessage(f, QString(), QString()).cs, QStringLiteral("12"));
        // The receipt adds the unit to the count, while the message above carries the bare number
        // 12.
        QCOMPARE(feeReceipt(f, 0, QString(), QString(), QString(), QString()).cs, QStringLiteral("12次"));
    }

    // Covers refusal for a missing card type, a missing payment method and too low a card balance,
    // then two renewals that must pass.
    void renewalRefusals()
    {
        using renewal::Focus;
        QCOMPARE(int(renewal::checkRenewal(false, false, true, QStringLiteral("现金"), 0, 10).focus), int(Focus::CardType));
        QCOMPARE(renewal::checkRenewal(false, true, false, QString(), 0, 10).message, QStringLiteral("请选择付款方式！"));
        // The balance must cover the amount: 99.99 against 100 is refused, while exactly 100 is
        // enough.
        QCOMPARE(renewal::checkRenewal(false, true, true, QStringLiteral("储值卡"), 99.99, 100).message,
                 QStringLiteral("卡内余额不足，不能选择储值卡结账！"));
        QVERIFY(renewal::checkRenewal(false, true, true, QStringLiteral("储值卡"), 100, 100).ok());
        // With the first flag set, a missing card type is accepted. The balance of 0 against 10
        // does not matter either, because the payment is cash.
        QVERIFY(renewal::checkRenewal(true, false, true, QStringLiteral("现金"), 0, 10).ok());
    }

    // A custom renewal extends the current card by typed amounts, here 10 days and 5 visits for
    // 88. The values read from the card travel in the Old_ fields beside the new totals.
    void customRenewalPacket()
    {
        THyxx_Hylx cur;
        cur.Lxid = QStringLiteral("02");
        cur.Kkrq = QStringLiteral("2026-10-01");
        cur.Dqrq = QStringLiteral("2026-10-31"); // already passed: counted from it all the same
        cur.Ts = 30;
        cur.Cs = -1;
        renewal::RenewalInput in = renewal::customInput(cur, QStringLiteral("R07"), QStringLiteral("月卡"), 10, 5, 88,
                                                        QStringLiteral("现金"), QStringLiteral("补"));
        DataSet ds;
        renewal::fillRenewalPacket(ds, in, QString(), QStringLiteral("admin"), QStringLiteral("01"));
        QCOMPARE(ds.fieldCount(), 22);
        // What the dialog read goes along: the server books on the stored row.
        QCOMPARE(ds.asString("Old_Dqrq"), QStringLiteral("2026-10-31"));
        QCOMPARE(ds.asInteger("Bcj"), 0); // a custom renewal adds to the terms
        QCOMPARE(ds.asInteger("Old_Ts"), 30);
        QCOMPARE(ds.asInteger("Old_Cs"), -1);
        QCOMPARE(ds.asString("M_Hylx"), QStringLiteral("02"));
        // Unlimited visits stay at -1: the 5 added visits must not turn it into 4, which would
        // limit the card.
        QCOMPARE(ds.asInteger("M_Cs"), -1);
        // 30 days held plus 10 bought make 40. The expiry moves by the 10 alone, from 2026-10-31
        // to 2026-11-10.
        QCOMPARE(ds.asInteger("M_Ts"), 40);
        QCOMPARE(ds.asString("M_Dqrq"), QStringLiteral("2026-11-10"));
        QCOMPARE(ds.asString("M_Kkrq"), QStringLiteral("2026-10-01"));
        QCOMPARE(ds.asCurrency("Ysje"), 88.0);
        QCOMPARE(ds.asCurrency("Yhje"), 0.0);
        // The typed remark is kept behind a fixed prefix that marks the renewal as custom.
        QCOMPARE(ds.asString("bz"), QStringLiteral("自定义续费;补"));

        // Unlimited days: the expiry stays whatever is typed.
        cur.Ts = -1;
        in = renewal::customInput(cur, QStringLiteral("R07"), QStringLiteral("月卡"), 10, 0, 0, QStringLiteral("现金"), QString());
        QCOMPARE(in.days, -1);
        QCOMPARE(in.expiry, QStringLiteral("2026-10-31"));
        // The stored text says unlimited even though the input still carries the date 2026-10-31.
        QCOMPARE(renewal::storedExpiryText(in), QStringLiteral("不限天数"));
    }
};

// Runs on a QCoreApplication, so nothing tested here may create a widget.
QTEST_GUILESS_MAIN(TstMemberLogic)
#include "tst_member_logic.moc"
