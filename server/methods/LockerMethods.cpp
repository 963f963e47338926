// Lockers: Update_Ygxx creates a range of lockers (or changes one), Update_Ygcz rents or
// renews one, Update_Hytg takes one back and Update_Hyhg moves a rental to
// another locker. Each call is one transaction; the booking itself is the
// locker module's (LockerBooking.h), shared with the member dialog's save
// and the check-out.

#include "server/methods/LockerBooking.h"
#include "server/MethodArgs.h"
#include "server/methods/SignedIn.h"
#include "server/methods/RowView.h"

using namespace membership;

namespace {

// The refusal, or the database error with what was being done.
int failed(MethodContext &c, MethodArgs &a, const Outcome &out, const QString &doing)
{
    if (!out.refusal.isEmpty())
        return a.fail(out.refusal);
    c.log(QStringLiteral("%1 failed: %2").arg(doing, maskErrorText(out.error)));
    return a.fail(doing + QStringLiteral("失败：") + out.error);
}

bool oneRow(const Packet &p)
{
    return p.rows.size() == 1;
}

} // namespace

int handlers::Update_Ygxx(MethodContext &c, args::Update_Ygxx &a)
{
    const Packet &p = a.v0();
    if (!oneRow(p))
        return a.fail(QStringLiteral("衣柜数据包应有且只有一行！"));
    const RowView v(p);
    Outcome out;
    if (v.has("Old_ID")) {
        lockers::Edit e;
        e.oldId = v.text("Old_ID").trimmed();
        e.id = v.text("Ygxx_ID").trimmed();
        e.name = v.text("Ygxx_Mc").trimmed();
        e.deposit = v.money("Ygxx_Yj");
        e.state = v.integer("Ygxx_zt", -1);
        e.remark = v.text("Ygxx_bz");
        e.chainId = v.text("Chain_ID").trimmed();
        e.shownState = v.integer("Old_zt", -1);
        e.shownTenant = v.text("Old_Hykh").trimmed();
        if (!lockers::editLocker(c.db, e, out))
            return failed(c, a, out, QStringLiteral("修改衣柜"));
        return 0;
    }
    lockers::Range r;
    r.first = v.integer("Ygxx_ID1", -1);
    r.last = v.integer("Ygxx_ID2", -1);
    r.naming = v.integer("mcgz", -1);
    r.prefix = v.text("mcqz").trimmed();
    r.deposit = v.money("Ygxx_Yj");
    r.remark = v.text("Ygxx_bz");
    r.chainId = v.text("Chain_ID").trimmed();
    if (!lockers::createRange(c.db, r, out))
        return failed(c, a, out, QStringLiteral("添加衣柜"));
    return 0;
}

int handlers::Update_Ygcz(MethodContext &c, args::Update_Ygcz &a)
{
    const Packet &p = a.v0();
    if (!oneRow(p))
        return a.fail(QStringLiteral("衣柜租用数据包应有且只有一行！"));
    const lockers::Rental r = lockers::rentalFrom(p);
    const Booker b = lockers::bookerFor(r, RowView(p).text("U_Name"), c.operatorName, c.nowText());
    Outcome out;
    if (!checkOrderUnbooked(c.db, r.orderNo, out) || !lockers::rentOrRenew(c.db, b, r, out))
        return failed(c, a, out, QStringLiteral("出租衣柜"));
    return 0;
}

int handlers::Update_Hytg(MethodContext &c, args::Update_Hytg &a)
{
    const Packet &p = a.v0();
    if (!oneRow(p))
        return a.fail(QStringLiteral("衣柜退柜数据包应有且只有一行！"));
    const lockers::Rental r = lockers::rentalFrom(p);
    // Money goes out in a return; nothing was scanned for it.
    if (!r.orderNo.isEmpty())
        return a.fail(QStringLiteral("衣柜退柜不收取费用，不能带付款单号！"));
    const Booker b = lockers::bookerFor(r, RowView(p).text("U_Name"), c.operatorName, c.nowText());
    Outcome out;
    if (!lockers::giveBack(c.db, b, r, out))
        return failed(c, a, out, QStringLiteral("衣柜退柜"));
    return 0;
}

int handlers::Update_Hyhg(MethodContext &c, args::Update_Hyhg &a)
{
    const Packet &p = a.v0();
    if (!oneRow(p))
        return a.fail(QStringLiteral("换柜数据包应有且只有一行！"));
    const RowView v(p);
    lockers::Change ch;
    ch.oldLocker = v.text("yYgbh").trimmed();
    ch.card = v.text("M_Hykh").trimmed();
    ch.newLocker = v.text("Ygbh").trimmed();
    ch.shownEnd = v.text("jsrq").trimmed();
    Booker b;
    b.operatorName = signedin::bookedOperator(c, v.text("U_Name"));
    b.now = c.nowText();
    Outcome out;
    if (!lockers::change(c.db, b, ch, out))
        return failed(c, a, out, QStringLiteral("会员换柜"));
    return 0;
}
