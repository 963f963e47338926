/*
 * Checks the purchase and the use of private lessons and fills the packet and receipt of each. A
 * form is checked first, then the matching input structure goes into a one-row packet and onto the
 * receipt; the reprint routines rebuild a receipt from a stored row instead. The packet routines
 * do not repeat the checks, so the caller must have run them.
 */
#include "members/logic/LessonLogic.h"

#include "contract/Money.h"
#include "contract/Rules.h"
#include "contract/packets/LessonPacket.h"
#include "contract/packets/MemberPacket.h"
#include "core/logic/sql/SqlQuote.h"
#include "core/public/Setup.h"
#include "members/logic/MoneyLogic.h"

#include <QDate>

namespace lessons {

namespace {

Refusal refuse(Focus f, const QString &message)
{
    return {f, message};
}

// Formats for the receipt in the configured short date format. Text that does not start with a
// valid date is returned whole rather than lost.
QString machineDate(const QString &isoDate)
{
    const QDate d = QDate::fromString(isoDate.left(10), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d.toString(ShortDateFormat) : isoDate;
}

} // namespace

// ---- purchase ----------------------------------------------------------------

Refusal checkPurchaseChoices(const PurchaseForm &f)
{
    if (f.card.trimmed().isEmpty())
        return refuse(Focus::Member, QStringLiteral("请先选择会员！"));
    if (!f.coachChosen)
        return refuse(Focus::Coach, QStringLiteral("请选择健身教练！"));
    if (!f.itemChosen)
        return refuse(Focus::Item, QStringLiteral("请选择购买的项目名称！"));
    if (!f.methodChosen || f.method.isEmpty())
        return refuse(Focus::Method, QStringLiteral("请选择付款方式！"));
    return {};
}

// Amounts are compared as Money, so that rounding noise in a double does not refuse equal sums.
// Paying less than the total is allowed, and so is using up the balance exactly.
Refusal checkPurchaseAmounts(const PurchaseForm &f)
{
    const Money paid = Money::fromDouble(f.paid);
    if (paid > Money::fromDouble(f.total))
        return refuse(Focus::Paid, QStringLiteral("实收金额不能大于金额合计！"));
    // The balance matters only for stored-value payment; with another method it may be lower than
    // the amount paid.
    if (f.method == packets::storedValuePayment() && Money::fromDouble(f.balance) < paid)
        return refuse(Focus::Method, QStringLiteral("卡内余额不足，不能选择储值卡结账！"));
    return {};
}

// For example, 99.5 times 3 gives 298.5.
double purchaseTotal(double price, int count)
{
    // The count box holds at most rules::kMaxCount, which keeps the
    // product inside the type; an impossible product shows as 0.
    return Money::fromDouble(price).times(count).value_or(Money()).roundedToCents().toDouble();
}

// The total is not sent; price and count are. Recreating the set drops the row of an earlier
// attempt.
void fillPurchasePacket(DataSet &ds, const PurchaseInput &in, const QString &orderNo, const QString &operatorName,
                        const QString &chainId)
{
    ds.close();
    ds.createDataSet(packets::lessonPurchaseFields());
    ds.append();
    ds.setValue(QStringLiteral("Gmrq"), in.buyDate);
    ds.setValue(QStringLiteral("Dqrq"), in.expiry);
    ds.setValue(QStringLiteral("Hykh"), in.card);
    ds.setValue(QStringLiteral("Ygmc"), in.coach);
    ds.setValue(QStringLiteral("Xmmc"), in.item);
    ds.setValue(QStringLiteral("Dj"), in.price);
    ds.setValue(QStringLiteral("Sl"), in.count);
    // A gift books 0 whatever the paid box held, and Sjgl_Zt below marks it, so it differs from a
    // purchase with nothing paid. Price and count keep their real values.
    ds.setValue(QStringLiteral("Ssje"), in.gift ? 0.0 : in.paid);
    ds.setValue(QStringLiteral("Fkfs"), in.method);
    ds.setValue(QStringLiteral("Bz"), in.remark);
    ds.setValue(QStringLiteral("U_Name"), operatorName);
    ds.setValue(QStringLiteral("Chain_ID"), chainId);
    ds.setValue(QStringLiteral("Sjgl_Zt"), in.gift ? packets::lessonGift() : packets::lessonBought());
    ds.setValue(QStringLiteral("fkbz"), orderNo);
    ds.post();
}

TPrint_Gmsj purchaseReceipt(const PurchaseInput &in, const QString &hymc, const QString &hylx,
                            const QString &operatorName)
{
    TPrint_Gmsj p;
    p.hykh = in.card;
    p.hymc = hymc;
    p.hylx = hylx;
    p.jlmc = in.coach;
    p.xmmc = in.item;
    p.dj = money::money2(in.price);
    p.sl = QString::number(in.count);
    // A gift still shows its worth: 10 lessons at 200 print a total of 2000 with 0 paid.
    p.zje = money::money2(purchaseTotal(in.price, in.count));
    p.ssje = in.gift ? 0.0 : in.paid;
    p.fkfs = in.method;
    p.rq = machineDate(in.buyDate);
    p.bz = in.remark;
    // An empty expiry means the package has no end date, and the receipt says so instead of
    // leaving a gap.
    p.dqrq = in.expiry.isEmpty() ? QStringLiteral("无") : machineDate(in.expiry);
    p.u_name = operatorName;
    return p;
}

// The row must supply zje as a column, since the total is not recalculated. Dates are printed as
// stored, without machineDate(), and the card type is left empty.
TPrint_Gmsj purchaseReprint(const DataSet &row)
{
    TPrint_Gmsj p;
    p.hykh = row.asString(QStringLiteral("Sjgl_Hykh"));
    p.hymc = row.asString(QStringLiteral("M_Hymc"));
    p.jlmc = row.asString(QStringLiteral("Sjgl_Ygmc"));
    p.xmmc = row.asString(QStringLiteral("Sjgl_Xmmc"));
    p.dj = money::money2(row.asCurrency(QStringLiteral("Sjgl_Dj")));
    p.sl = row.asString(QStringLiteral("Sjgl_Sl"));
    p.zje = money::money2(row.asCurrency(QStringLiteral("zje")));
    p.ssje = row.asCurrency(QStringLiteral("Sjgl_Ssje"));
    p.fkfs = row.asString(QStringLiteral("Sjgl_Fkfs"));
    p.rq = row.asString(QStringLiteral("Sjgl_Gmrq"));
    p.bz = row.asString(QStringLiteral("Sjgl_Bz"));
    const QString expiry = row.asString(QStringLiteral("Sjgl_Dqrq")).trimmed();
    p.dqrq = expiry.isEmpty() ? QStringLiteral("无") : expiry;
    // Tested first because a row without this column is accepted; the operator then stays empty.
    if (row.findField(QStringLiteral("U_Name")))
        p.u_name = row.asString(QStringLiteral("U_Name"));
    return p;
}

// ---- use -----------------------------------------------------------------------

int quantityOf(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// The order matters: expiry and remaining lessons mean something only once a package is chosen.
// The date is passed in as f.today, so the result does not depend on the clock here.
Refusal checkUse(const UseForm &f)
{
    if (!f.hasPackage)
        return refuse(Focus::Quantity, QStringLiteral("请选择要消费的私教项目！"));
    if (packets::lessonPackageExpired(f.expiry.trimmed(), f.today))
        return refuse(Focus::Quantity, QStringLiteral("该消费项目已经到期，请重新选择！"));
    const int n = quantityOf(f.quantity);
    if (n < 1)
        return refuse(Focus::Quantity, QStringLiteral("消费次数必须大于0，请重新输入！"));
    // Using exactly what is left is allowed: 3 left and 3 used pass, 4 used are refused.
    if (f.left < n)
        return refuse(Focus::Quantity, QStringLiteral("该项目的剩余次数小于消费次数，请重新选择！"));
    return {};
}

void fillUsePacket(DataSet &ds, const UseInput &in, const QString &operatorName, const QString &chainId)
{
    ds.close();
    ds.createDataSet(packets::lessonUseFields());
    ds.append();
    ds.setValue(QStringLiteral("rq"), in.date + QLatin1Char(' ') + in.time);
    ds.setValue(QStringLiteral("xmmc"), in.item);
    ds.setValue(QStringLiteral("sl"), in.count);
    ds.setValue(QStringLiteral("hykh"), in.card);
    ds.setValue(QStringLiteral("jsjl"), in.coach);
    ds.setValue(QStringLiteral("U_Name"), operatorName);
    ds.setValue(QStringLiteral("Chain_ID"), chainId);
    ds.setValue(QStringLiteral("bz"), in.remark);
    ds.setValue(QStringLiteral("id"), in.packageId);
    // What remains after this use: 10 left and 3 used send 7. It stays at 0 or above only if
    // checkUse() passed for the same numbers.
    ds.setValue(QStringLiteral("Sysl"), in.left - in.count);
    ds.setValue(QStringLiteral("Dqrq"), in.expiry);
    ds.post();
}

// leftAfter comes from the caller and is printed as given; in.left is not consulted.
TPrint_Sjxf useReceipt(const UseInput &in, const QString &hymc, const QString &hylx, int leftAfter,
                       const QString &operatorName)
{
    TPrint_Sjxf p;
    p.hykh = in.card;
    p.hymc = hymc;
    p.hylx = hylx;
    p.jlmc = in.coach;
    p.xmmc = in.item;
    p.sl = QString::number(in.count);
    p.sysl = QString::number(leftAfter);
    p.rq = machineDate(in.date) + QLatin1Char(' ') + in.time;
    p.bz = in.remark;
    p.u_name = operatorName;
    return p;
}

// The member's details come as arguments, the rest from the row. Sjxf_Sysl is the remainder stored
// with that use, so a reprint does not show today's.
TPrint_Sjxf useReprint(const DataSet &row, const QString &hykh, const QString &hymc, const QString &hylx)
{
    TPrint_Sjxf p;
    p.hykh = hykh;
    p.hymc = hymc;
    p.hylx = hylx;
    p.jlmc = row.asString(QStringLiteral("Sjxf_Jsjl"));
    p.xmmc = row.asString(QStringLiteral("Sjxf_Xmmc"));
    p.sl = row.asString(QStringLiteral("Sjxf_Sl"));
    p.sysl = row.asString(QStringLiteral("Sjxf_Sysl"));
    p.rq = row.asString(QStringLiteral("Sjxf_rq"));
    p.bz = row.asString(QStringLiteral("Sjxf_Bz"));
    p.u_name = row.asString(QStringLiteral("U_Name"));
    return p;
}

} // namespace lessons
