// Private lessons: Update_Sjgl books a purchase (the package, its payment
// and, paid from the balance, the charge), Update_Sjxf a use of lessons of
// one package. Each runs in the session's one transaction; a refusal
// leaves nothing written.

#include "contract/Rules.h"
#include "contract/packets/LessonPacket.h"
#include "contract/packets/MemberPacket.h"
#include "server/methods/BillNumbers.h"
#include "server/methods/MembershipBooking.h"
#include "server/MethodArgs.h"
#include "server/methods/SignedIn.h"
#include "server/methods/RowView.h"

using namespace membership;

namespace {

// Texts are held trimmed, the remark excepted, and money as Money rather than double, so total and
// discount are worked out on Money values. The contents can be relied on only after readPurchase()
// has returned true.
struct Purchase {
    QString buyDate, expiry, card, coach, item, method, remark, status, orderNo, operatorName, chainId;
    Money price, paid, total;
    int count = 0;
};

// Copies the whole row first and checks afterwards; the first check that fails decides the
// refusal. It touches no database, so card and order number are left for book() to look up. On
// false, p may be half filled.
bool readPurchase(const RowView &r, Purchase &p, Outcome &out)
{
    p.buyDate = r.text("Gmrq").trimmed();
    p.expiry = r.text("Dqrq").trimmed();
    p.card = r.text("Hykh").trimmed();
    p.coach = r.text("Ygmc").trimmed();
    p.item = r.text("Xmmc").trimmed();
    p.count = r.integer("Sl", 0);
    p.method = r.text("Fkfs").trimmed();
    p.remark = r.text("Bz");
    p.status = r.text("Sjgl_Zt").trimmed();
    p.orderNo = r.text("fkbz").trimmed();
    p.operatorName = r.text("U_Name").trimmed();
    p.chainId = r.text("Chain_ID").trimmed();
    // Both stay double until isAmount() has accepted them; only then are they turned into Money.
    const double price = r.money("Dj");
    const double paid = r.money("Ssje");

    if (p.card.isEmpty())
        return out.refuse(QStringLiteral("请先选择会员！"));
    if (!isDate(p.buyDate))
        return out.refuse(QStringLiteral("购买日期[%1]不是正确的日期！").arg(p.buyDate));
    if (!p.expiry.isEmpty() && !isDate(p.expiry))
        return out.refuse(QStringLiteral("到期日期[%1]不是正确的日期！").arg(p.expiry));
    if (p.coach.isEmpty())
        return out.refuse(QStringLiteral("请选择健身教练！"));
    if (p.item.isEmpty())
        return out.refuse(QStringLiteral("请选择购买的项目名称！"));
    if (p.count < 1)
        return out.refuse(QStringLiteral("购买数量必须大于0，请重新输入！"));
    if (!rules::countInRange(p.count))
        return out.refuse(rules::countRefusal(QStringLiteral("购买数量")));
    if (!isAmount(price) || !isAmount(paid))
        return out.refuse(rules::amountRefusal());
    if (price < 0 || paid < 0)
        return out.refuse(QStringLiteral("项目单价和实收金额不能为负数！"));
    p.price = Money::fromDouble(price);
    p.paid = Money::fromDouble(paid);
    // The total is booked (its unpaid share as the discount): it must be an
    // amount itself.
    const std::optional<Money> total = p.price.times(p.count);
    // The total is an optional, and it is dereferenced below only because totalRefusal() has given
    // no text for it. Keep this check ahead of that line.
    if (const QString over = rules::totalRefusal(QStringLiteral("金额合计"), total); !over.isEmpty())
        return out.refuse(over);
    p.total = *total;
    // Keeps the discount in book() from going negative: 10 lessons at 200 total 2000, so 1800 paid
    // leaves 200, while 2100 is refused.
    if (p.paid > p.total)
        return out.refuse(QStringLiteral("实收金额不能大于金额合计！"));
    if (p.status != packets::lessonBought() && p.status != packets::lessonGift())
        return out.refuse(QStringLiteral("私教购买状态[%1]不正确，只能是“%2”或“%3”！")
                              .arg(p.status, packets::lessonBought(), packets::lessonGift()));
    if (p.status == packets::lessonGift() && !p.paid.isZero())
        return out.refuse(QStringLiteral("赠送的私教实收金额必须为0！"));
    // Only money needs a method: a gift, or a purchase with nothing paid, may leave it empty.
    if (!p.paid.isZero() && p.method.isEmpty())
        return out.refuse(QStringLiteral("请选择付款方式！"));
    return true;
}

// Runs the lookups first, then the charge, the package row and the journal row. A false return can
// follow the charge, which then has to be rolled back with the transaction. *lessonId counts only
// on true.
bool book(MethodContext &c, const Purchase &p, QString *lessonId, Outcome &out)
{
    Database &db = c.db;
    QVariant known;
    // count(*) answers with a row even for an unknown card, so 0 means no such member and not a
    // failed query.
    if (!db.value(QStringLiteral("SELECT count(*) FROM Member WHERE M_Hykh = ?"), {p.card}, &known, &out.error))
        return false;
    if (known.toInt() == 0)
        return out.refuse(QStringLiteral("会员卡号[%1]不存在！").arg(p.card));
    // Comes before the charge, so an order number that is refused moves no balance.
    if (!checkOrderUnbooked(db, p.orderNo, out))
        return false;
    if (p.method == packets::storedValuePayment() && !chargeStoredValue(db, p.card, p.paid.toDouble(), out))
        return false;

    Booker b;
    b.operatorName = signedin::bookedOperator(c, p.operatorName);
    b.chainId = p.chainId;
    // One reading of the time serves the bill number, the package row and the journal.
    b.now = c.nowText();
    // Sales and purchases share one sequence of numbers, so the journal's
    // bill column names one bill of either kind.
    if (!bills::nextBillId(db, b.now, lessonId, &out.error))
        return false;
    // The count is bound twice: Sjgl_Sl keeps the lessons bought, Sjgl_Sysl the lessons left.
    // use() lowers only the second.
    if (!db.exec(QStringLiteral("INSERT INTO Sjgl (Sjgl_ID, Sjgl_jrrq, Sjgl_Gmrq, Sjgl_Dqrq, Sjgl_Hykh, Sjgl_Ygmc, "
                                "Sjgl_Xmmc, Sjgl_Dj, Sjgl_Sl, Sjgl_Sysl, Sjgl_Fkfs, Sjgl_Ssje, Sjgl_Bz, U_Name, Chain_ID, "
                                "Sjgl_Zt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {*lessonId, b.now, p.buyDate, p.expiry, p.card, p.coach, p.item, p.price.toDouble(), p.count, p.count,
                  p.method, p.paid.toDouble(), p.remark, b.operatorName, b.chainId, p.status},
                 &out.error))
        return false;

    // A gift gets its journal row too: what it was worth shows as discount.
    Payment pay;
    pay.card = p.card;
    pay.kind = JournalKind::Lesson;
    pay.paid = p.paid.toDouble();
    // 10 gift lessons at 200 give paid 0 and discount 2000; the same lessons sold for 1800 give
    // discount 200.
    pay.discount = (p.total - p.paid).toDouble();
    pay.method = p.method;
    pay.remark = p.remark;
    pay.billId = *lessonId;
    pay.orderNo = p.orderNo;
    return addPaymentJournal(db, b, pay, nullptr, out);
}

// packageId is the ID column of Sjgl, not the bill number Sjgl_ID that book() hands out.
struct Use {
    QString time, card, remark, operatorName, chainId;
    int count = 0;
    qint64 packageId = 0;
};

// Takes lessons off one package and records the use in Sjxf. *left is meant for the caller only
// when this returns true, since the last insert can still fail after it is set.
bool use(MethodContext &c, const Use &u, int *left, Outcome &out)
{
    Database &db = c.db;
    Packet pkg;
    if (!db.query(QStringLiteral("SELECT Sjgl_Hykh, Sjgl_Dqrq, Sjgl_Sysl, Sjgl_Xmmc, Sjgl_Ygmc FROM Sjgl WHERE ID = ?"),
                  {u.packageId}, &pkg, &out.error))
        return false;
    if (pkg.rows.isEmpty())
        return out.refuse(QStringLiteral("请选择要消费的私教项目！"));
    const QVariantList row = pkg.rows.first();
    // The package is found by its ID alone, so this ties it to the card of the packet; upper and
    // lower case count as equal.
    if (row.value(0).toString().trimmed().compare(u.card, Qt::CaseInsensitive) != 0)
        return out.refuse(QStringLiteral("该私教项目不属于会员[%1]，请重新选择！").arg(u.card));
    // Expiry is measured against the session's today, not against the date of use the packet
    // names.
    if (packets::lessonPackageExpired(row.value(1).toString().trimmed(), c.today()))
        return out.refuse(QStringLiteral("该消费项目已经到期，请重新选择！"));

    // Checked in the statement that lowers it: of two desks using the last
    // lesson, the second finds none left.
    if (!db.exec(QStringLiteral("UPDATE Sjgl SET Sjgl_Sysl = Sjgl_Sysl - ?1 WHERE ID = ?2 AND Sjgl_Sysl >= ?1"),
                 {u.count, u.packageId}, &out.error))
        return false;
    // With 3 lessons left, a use of 2 leaves 1; a second use of 2 matches no row and ends here.
    // The package was found above, so no change means too few lessons.
    if (db.changes() == 0)
        return out.refuse(QStringLiteral("该项目的剩余次数小于消费次数，请重新选择！"));
    QVariant now;
    // Read back after the update, so the Sjxf row and the receipt show the stored number and not
    // one worked out from the earlier read.
    if (!db.value(QStringLiteral("SELECT Sjgl_Sysl FROM Sjgl WHERE ID = ?"), {u.packageId}, &now, &out.error))
        return false;
    *left = now.toInt();
    const QString who = signedin::bookedOperator(c, u.operatorName);
    // Item and coach come from the package row, not from the packet.
    return db.exec(QStringLiteral("INSERT INTO Sjxf (Sjxf_rq, Sjxf_Hykh, Sjxf_Xmmc, Sjxf_Sl, Sjxf_Jsjl, Sjxf_Sysl, "
                                  "Sjxf_Bz, U_Name, Chain_ID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {u.time, u.card, row.value(3), u.count, row.value(4), *left, u.remark, who, u.chainId}, &out.error);
}

// A refusal is passed on as worded and not logged. Without one, the call counts as a database
// failure: it is logged with the error text masked, and the answer opens with what.
int failed(MethodContext &c, MethodArgs &a, const char *method, const QString &what, const Outcome &out)
{
    if (!out.refusal.isEmpty())
        return a.fail(out.refusal);
    c.log(QStringLiteral("%1 failed: %2").arg(QLatin1String(method), maskErrorText(out.error)));
    return a.fail(what + out.error);
}

} // namespace

int handlers::Update_Sjgl(MethodContext &c, args::Update_Sjgl &a)
{
    if (a.v0().rows.size() != 1)
        return a.fail(QStringLiteral("私教购买数据包应有且只有一行！"));
    Outcome out;
    Purchase p;
    QString lessonId;
    // The || stops at the first false, so book() sees only a purchase that passed every check.
    if (!readPurchase(RowView(a.v0()), p, out) || !book(c, p, &lessonId, out))
        return failed(c, a, "Update_Sjgl", QStringLiteral("购买私教失败："), out);
    // The purchase's number (Sjgl_ID), for the operator's log and receipt.
    a.setMessage(lessonId);
    return 0;
}

// Checks here what the packet alone can show; use() checks what needs the package row.
int handlers::Update_Sjxf(MethodContext &c, args::Update_Sjxf &a)
{
    if (a.v0().rows.size() != 1)
        return a.fail(QStringLiteral("私教消费数据包应有且只有一行！"));
    const RowView r(a.v0());
    Use u;
    u.time = r.text("rq").trimmed();
    u.card = r.text("hykh").trimmed();
    u.count = r.integer("sl", 0);
    u.remark = r.text("bz");
    u.operatorName = r.text("U_Name").trimmed();
    u.chainId = r.text("Chain_ID").trimmed();
    u.packageId = r.integer("id", 0);
    Outcome out;
    if (u.count < 1)
        return a.fail(QStringLiteral("消费次数必须大于0，请重新输入！"));
    if (!rules::countInRange(u.count))
        return a.fail(rules::countRefusal(QStringLiteral("消费次数")));
    // Only the first ten characters must be a date, so a time of day may follow; the whole text is
    // stored in Sjxf_rq.
    if (!isDate(u.time.left(10)))
        return a.fail(QStringLiteral("消费日期[%1]不正确！").arg(u.time));
    int left = 0;
    if (!use(c, u, &left, out))
        return failed(c, a, "Update_Sjxf", QStringLiteral("私教消费失败："), out);
    // The lessons left in the package as booked, which the receipt prints.
    a.setMessage(QString::number(left));
    return 0;
}
