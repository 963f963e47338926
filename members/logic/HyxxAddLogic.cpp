/*
 * Carries the values of the member dialog through a save: MemberForm is filled from a prospect or
 * a member row, checked, and then turned into packets, receipts and message texts. applySeed() and
 * applyMemberRow() write the form, the later routines only read it. The packet routines repeat
 * none of the checks, so checkMemberForm() has to pass before they run. addMode steers much of the
 * rest: the price question, the locker row, the discount and the Old_ fields depend on it. An
 * unlimited number of visits or days is -1 in the row and in the packet, and a disabled box on the
 * form.
 */
#include "members/logic/HyxxAddLogic.h"

#include "contract/Money.h"
#include "contract/packets/CommissionPacket.h"
#include "contract/packets/MemberPacket.h"
#include "contract/security/PasswordHash.h"

namespace memberjoin {

namespace {
const QString kUnlimitedVisits = QStringLiteral("不限次数");
const QString kUnlimitedDays = QStringLiteral("不限天数");
} // namespace

// The whole text has to be an int: " 12 " gives 12, while "12.5" or a number too large for int
// gives 0. A minus sign is accepted, so the text "-1" that applyMemberRow() can leave in a box
// reads back as -1.
int intOf(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// All five fields are overwritten, also by empty ones; addMode and the rest of the form are left
// alone.
void applySeed(MemberForm &f, const MemberSeed &seed)
{
    f.name = seed.name;
    f.phone = seed.phone;
    f.address = seed.address;
    f.remark = seed.remark;
    f.consultant = seed.consultant;
}

// typeIndex and paymentIndex are not set here, only the ids and texts. The caller has to find the
// matching entries itself, since checkMemberForm() refuses a typeIndex below 0.
void applyMemberRow(MemberForm &f, const DataSet &row)
{
    auto s = [&](const char *field) { return row.asString(QLatin1String(field)); };
    f.addMode = false;
    f.card = s("M_Hykh");
    f.innerCard = s("M_Idkh");
    f.name = s("M_Hymc");
    f.typeId = s("M_Hylx");
    f.typeName = s("Hylx_Mc");
    const int cs = row.asInteger(QStringLiteral("M_Cs"));
    const int ts = row.asInteger(QStringLiteral("M_Ts"));
    f.visits = QString::number(cs);
    f.days = QString::number(ts);
    // Kept apart from the texts above, which can be edited before saving; fillMemberPacket() sends
    // these as Old_Cs and Old_Ts.
    f.readVisits = cs;
    f.readDays = ts;
    // A non-empty open date is the sole sign of an opened card.
    f.openDateShown = !s("M_Kkrq").isEmpty();
    if (f.openDateShown) {
        f.openDate = s("M_Kkrq");
        f.expiry = s("M_Dqrq");
    } else {
        // Only an unopened card sets the two flags. On an opened card they keep their earlier
        // value; with an enabled box, an unlimited -1 still returns as -1 because intOf() reads
        // the text "-1".
        f.visitsEnabled = cs != -1;
        f.daysEnabled = ts != -1;
    }
    f.joinDate = s("M_Jrrq");
    f.paid = row.asCurrency(QStringLiteral("M_Ssje"));
    f.payment = s("M_Fkfs");
    f.phone = s("M_Lxdh");
    // Empty boxes mean "not changed": in edit mode fillMemberPacket() then sends storedPassword
    // back.
    f.password1.clear();
    f.password2.clear();
    f.storedPassword = s("M_Mm");
    f.points = QString::number(row.asInteger(QStringLiteral("M_Jf")));
    f.sex = s("M_Xb");
    // Any stored value other than 1 becomes 0, so the form only ever receives one of these two
    // here.
    f.birthdayCalendar = row.asInteger(QStringLiteral("M_Srzt")) == 1 ? 1 : 0;
    if (!s("M_Csrq").isEmpty()) {
        f.birthdayTicked = true;
        f.birthday = s("M_Csrq");
    }
    f.idNumber = s("M_Zjhm");
    f.address = s("M_Lxdz");
    if (!s("M_Jsjl").isEmpty())
        f.coach = s("M_Jsjl");
    if (!s("M_Hjgw").isEmpty())
        f.consultant = s("M_Hjgw");
    f.need = s("M_Jsxq");
    f.locker = s("M_Ygbh");
    f.introducerName = s("M_JsrMc");
    f.introducerId = s("M_JsrID");
    f.source = s("M_Xxly");
    f.remark = s("M_Bz");
    if (rowHasChatAccount(row)) {
        f.nickName = s("NickName");
        f.openId = s("OpenID");
    }
}

// OpenID alone decides; a row with just a NickName counts as having no account.
bool rowHasChatAccount(const DataSet &row)
{
    return !row.asString(QStringLiteral("OpenID")).isEmpty();
}

// Card, name and passwords are compared trimmed, so blanks alone count as empty. Each return names
// the control to focus, and the default result at the end has FocusField::None, which ok() reads
// as passed.
CheckResult checkMemberForm(const MemberForm &f)
{
    const QString card = f.card.trimmed();
    if (card.isEmpty())
        return {FocusField::Card, QStringLiteral("会员卡号不能为空，请重新输入！")};
    if (f.name.trimmed().isEmpty())
        return {FocusField::Name, QStringLiteral("会员姓名不能为空，请重新输入！")};
    if (f.typeIndex < 0)
        return {FocusField::CardType, QStringLiteral("会员类型不能为空，请重新输入！")};
    // A method is required only when money changes hands; a member who pays 0 may be saved without
    // one.
    if (f.paymentIndex < 0 && f.paid != 0)
        return {FocusField::Payment, QStringLiteral("付款方式不能为空，请重新输入！")};
    if (f.password1.trimmed() != f.password2.trimmed())
        return {FocusField::Password, QStringLiteral("两次输入的密码不一致，请重新输入！")};
    // An empty introducer is allowed. The id is compared with the trimmed card number, the same
    // form in which the packet sends it.
    if (!f.introducerId.isEmpty() && f.introducerId == card)
        return {FocusField::Introducer, QStringLiteral("介绍人不能与会员相同，请重新输入！")};
    return {};
}

PaymentPlan paymentPlan(const MemberForm &f)
{
    PaymentPlan p;
    p.paid = f.paid;
    // Compare at the edits' two decimals, so that 99.999 typed as 100.00
    // does not ask about a difference nobody sees.
    p.difference = (Money::fromDouble(f.listPrice) - Money::fromDouble(f.paid)).roundedToCents().toDouble();
    p.askDifference = f.addMode && p.difference != 0;
    return p;
}

// The amount paid alone does not decide: with 0 paid, a locker at rent 30 and deposit 100 sums to
// 130 and still gives true.
bool PaymentPlan::confirmCharge(double discount, double debt, double rent, double deposit) const
{
    return paid + rent + deposit + discount + debt != 0;
}

// Discount and debt stay out, as they are not collected now: 800 paid with rent 30 and deposit 100
// scans 930.
double PaymentPlan::scanAmount(double rent, double deposit) const
{
    return paid + rent + deposit;
}

// The text must match exactly; any other method, an empty one included, gives 0.
int scanKind(const QString &payment)
{
    if (payment == QStringLiteral("支付宝"))
        return 1;
    if (payment == QStringLiteral("微信"))
        return 2;
    return 0;
}

// Closing and recreating the set first drops the row of an earlier attempt, so a repeated save
// still sends one row.
void fillMemberPacket(DataSet &cds, const MemberForm &f, double discount, const QString &orderNo,
                      const QString &operatorName, const QString &chainId)
{
    cds.close();
    cds.createDataSet(packets::memberFields());
    cds.append();
    cds.setValue(QStringLiteral("zt"), f.addMode);
    cds.setValue(QStringLiteral("M_Hykh"), f.card.trimmed());
    cds.setValue(QStringLiteral("M_Hymc"), f.name.trimmed());
    cds.setValue(QStringLiteral("M_Hylx"), f.typeId);
    // The reverse of applyMemberRow(): a disabled box goes out as -1 for unlimited, whereas an
    // enabled box left empty goes out as 0.
    cds.setValue(QStringLiteral("M_Cs"), f.visitsEnabled ? intOf(f.visits) : -1);
    cds.setValue(QStringLiteral("M_Ts"), f.daysEnabled ? intOf(f.days) : -1);
    cds.setValue(QStringLiteral("M_Jrrq"), f.joinDate);
    cds.setValue(QStringLiteral("M_Fkfs"), f.payment);
    cds.setValue(QStringLiteral("M_Lxdh"), f.phone);
    // Stays empty for a new member without a password, as there is no stored value to fall back
    // on.
    QString stored;
    if (!f.password1.isEmpty())
        stored = security::hashPassword(f.password1);
    else if (!f.addMode && f.password2.isEmpty())
        stored = f.storedPassword;
    cds.setValue(QStringLiteral("M_Mm"), stored);
    cds.setValue(QStringLiteral("M_Jf"), intOf(f.points));
    cds.setValue(QStringLiteral("M_Zjhm"), f.idNumber);
    cds.setValue(QStringLiteral("M_Xb"), f.sex);
    cds.setValue(QStringLiteral("M_Lxdz"), f.address);
    cds.setValue(QStringLiteral("M_Jsjl"), f.coach);
    cds.setValue(QStringLiteral("M_Hjgw"), f.consultant);
    cds.setValue(QStringLiteral("M_Jsxq"), f.need);
    cds.setValue(QStringLiteral("M_Ygbh"), f.locker);
    cds.setValue(QStringLiteral("M_JsrID"), f.introducerId);
    cds.setValue(QStringLiteral("M_Xxly"), f.source);
    cds.setValue(QStringLiteral("M_Bz"), f.remark);
    cds.setValue(QStringLiteral("M_Idkh"), f.innerCard);
    cds.setValue(QStringLiteral("kkzt"), f.openMode);
    cds.setValue(QStringLiteral("M_JsrMc"), f.introducerName);
    cds.setValue(QStringLiteral("M_Srzt"), f.birthdayCalendar);
    // An unticked birthday is sent as empty text, even if the form still holds a date.
    cds.setValue(QStringLiteral("M_Csrq"), f.birthdayTicked ? f.birthday : QString());
    cds.setValue(QStringLiteral("U_Name"), operatorName);
    cds.setValue(QStringLiteral("Chain_ID"), chainId);
    // For a new member or an unopened card the field is left unset; the opening then rests on kkzt
    // and the server.
    if (f.openDateShown)
        cds.setValue(QStringLiteral("M_Kkrq"), f.openDate);
    cds.setValue(QStringLiteral("M_Hylxmc"), f.typeName);
    cds.setValue(QStringLiteral("Ysje"), f.listPrice);
    cds.setValue(QStringLiteral("Ssje"), f.paid);
    cds.setValue(QStringLiteral("Yhje"), f.addMode ? discount : 0.0);
    cds.setValue(QStringLiteral("M_Money"), 0.0);
    cds.setValue(QStringLiteral("M_Xfje"), 0.0);
    cds.setValue(QStringLiteral("OpenID"), f.openId);
    cds.setValue(QStringLiteral("NickName"), f.nickName);
    cds.setValue(QStringLiteral("fkbz"), f.addMode ? orderNo : QString());
    if (!f.addMode) {
        // The values as loaded travel beside the new ones, so the receiver can tell what this
        // dialog started from. An added member has no earlier values, and the fields stay unset.
        cds.setValue(QStringLiteral("Old_Cs"), f.readVisits);
        cds.setValue(QStringLiteral("Old_Ts"), f.readDays);
        cds.setValue(QStringLiteral("Old_Mm"), f.storedPassword);
    }
    cds.post();
}

// The locker number comes from the form, the dates and amounts from yg, so both must describe the
// same locker.
void fillLockerPacket(DataSet &cds, const MemberForm &f, const TSelect_Yg &yg, const QString &operatorName,
                      const QString &chainId)
{
    cds.close();
    cds.createDataSet(packets::lockerRentalFields());
    // Returns after the set is created, so the caller still has a valid packet with the layout and
    // no row.
    if (!f.addMode || f.locker.trimmed().isEmpty())
        return;
    cds.append();
    cds.setValue(QStringLiteral("Ygbh"), f.locker.trimmed());
    cds.setValue(QStringLiteral("M_Hykh"), f.card.trimmed());
    cds.setValue(QStringLiteral("ksrq"), yg.rq1);
    cds.setValue(QStringLiteral("jsrq"), yg.rq2);
    cds.setValue(QStringLiteral("zj"), yg.zj);
    cds.setValue(QStringLiteral("yj"), yg.yj);
    cds.setValue(QStringLiteral("bz"), yg.bz);
    cds.setValue(QStringLiteral("zt"), 0);
    cds.setValue(QStringLiteral("U_Name"), operatorName);
    cds.setValue(QStringLiteral("Chain_ID"), chainId);
    cds.setValue(QStringLiteral("Fkfs"), f.payment);
    cds.setValue(QStringLiteral("znj"), 0.0);
    cds.post();
}

void resetCommissions(DataSet &cds)
{
    cds.close();
    cds.createDataSet(packets::commissionFields());
}

TPrint_Hjjf feeReceipt(const MemberForm &f, double discount, const QString &kkrq, const QString &dqrq,
                       const QString &now, const QString &operatorName)
{
    TPrint_Hjjf p;
    p.hykh = f.card.trimmed();
    p.hymc = f.name.trimmed();
    p.hylx = f.typeName;
    p.lxdh = f.phone;
    // A disabled box counts as 0 here, so it prints the same unlimited text as a box that reads 0;
    // 30 days print as "30天".
    const int days = f.daysEnabled ? intOf(f.days) : 0;
    const int visits = f.visitsEnabled ? intOf(f.visits) : 0;
    p.ts = days == 0 ? kUnlimitedDays : QString::number(days) + QStringLiteral("天");
    p.cs = visits == 0 ? kUnlimitedVisits : QString::number(visits) + QStringLiteral("次");
    p.kkrq = kkrq;
    p.dqrq = dqrq;
    p.ysje = f.listPrice;
    p.ssje = f.paid;
    p.yhje = discount;
    p.fkfs = f.payment;
    p.bz = QStringLiteral("添加会员时交费");
    p.rq = now;
    p.u_name = operatorName;
    return p;
}

TPrint_Ygcz lockerReceipt(const MemberForm &f, const TSelect_Yg &yg, const QString &now, const QString &operatorName)
{
    TPrint_Ygcz p;
    p.hykh = f.card.trimmed();
    p.hymc = f.name.trimmed();
    p.hylx = f.typeName;
    p.ygbh = yg.Yg_ID;
    p.ygmc = yg.Yg_Mc;
    p.yj = QString::number(yg.yj);
    p.zj = QString::number(yg.zj);
    // The total is deposit plus rent: 100 and 30 give 130. The membership fee is not part of it
    // and appears on feeReceipt().
    p.zje = QString::number(yg.yj + yg.zj);
    p.rq_Begin = yg.rq1;
    p.rq_End = yg.rq2;
    p.fkfs = f.payment;
    p.rq = now;
    p.bz = yg.bz;
    p.zt = QStringLiteral("长期租用");
    p.u_name = operatorName;
    return p;
}

Thyxx_SMS feeMessage(const MemberForm &f, const QString &dqrq, const QString &templateText)
{
    Thyxx_SMS s;
    s.hykh = f.card.trimmed();
    s.hymc = f.name.trimmed();
    s.lxdh = f.phone;
    s.jfje = f.paid;
    s.SMS_nr = templateText;
    s.Sms_lx = QStringLiteral("会籍交费");
    s.hylx = f.typeName;
    const int days = f.daysEnabled ? intOf(f.days) : 0;
    const int visits = f.visitsEnabled ? intOf(f.visits) : 0;
    // The missing day limit is tested first, so it wins over any dqrq passed in. With a limit of
    // 30 the text is the expiry if there is one, else "开卡后[30]天".
    if (days <= 0)
        s.ts = kUnlimitedDays;
    else if (!dqrq.isEmpty())
        s.ts = dqrq;
    else
        s.ts = QStringLiteral("开卡后[") + QString::number(days) + QStringLiteral("]天");
    // Without the "次" that feeReceipt() appends: 20 visits give "20" here and "20次" there.
    s.cs = visits <= 0 ? kUnlimitedVisits : QString::number(visits);
    s.Send_zt = true;
    return s;
}

// Both dates are inserted as given; an empty one leaves its label with nothing after it.
QString savedMessage(const QString &kkrq, const QString &dqrq)
{
    return QStringLiteral("保存成功！") + QLatin1Char('\r') + QStringLiteral("开卡时间为：") + kkrq + QLatin1Char('\r')
        + QStringLiteral("到期时间为：") + dqrq;
}

} // namespace memberjoin
