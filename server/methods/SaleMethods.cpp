// Update_Hyxf: a bill of the front-desk sale dialog — a sale, a return or
// the settlement of the member's bills left on account. The header and the
// cart are re-checked here; the bill's lines, its payment row, the stock of
// stocked goods, the balance, the points and the total spending are booked
// in the one transaction of the call.

#include "contract/JournalKind.h"
#include "contract/Rules.h"
#include "contract/packets/FieldBounds.h"
#include "contract/packets/GoodsPacket.h"
#include "contract/packets/MemberPacket.h"
#include "server/MethodArgs.h"
#include "server/methods/BillNumbers.h"
#include "server/methods/StockBooking.h"
#include "server/methods/SignedIn.h"
#include "server/methods/RowView.h"

#include <QHash>
#include <QStringList>
#include <cmath>

using namespace membership;

namespace {

// The bill's header as sent, text trimmed except the remark. In a return paid, discount,
// storedValue and points are zero or negative, and bookBill adds them as they stand, without
// turning the sign again.
struct Header {
    QString card, method, remark, orderNo, chainId, chainName, operatorName;
    int mode = 0;
    double paid = 0, discount = 0, storedValue = 0;
    int points = 0;
};

// One cart row with its goods record. The quantity is above zero in every mode, returns included;
// bookBill gives it the sign that the stock or the bill line needs.
struct Line {
    QString goodsId, staff;
    double price = 0, quantity = 0, rate = 1;
    stock::Item item;
};

// Fills h and checks it without touching the database, so a bad header is refused before any goods
// are looked up.
bool readHeader(const RowView &r, Header &h, Outcome &out)
{
    h.card = r.text("M_Hykh").trimmed();
    h.method = r.text("M_Fkfs").trimmed();
    h.remark = r.text("bz");
    h.orderNo = r.text("fkbz").trimmed();
    h.chainId = r.text("Chain_ID").trimmed();
    h.chainName = r.text("Chain_Name").trimmed();
    h.operatorName = r.text("U_Name").trimmed();
    // A missing or unreadable type becomes -1, so that it is not mistaken for type 0.
    h.mode = r.integer("dj_zt", -1);
    h.paid = r.money("Ssje");
    h.discount = r.money("Yhje");
    h.storedValue = r.money("czk");
    h.points = r.integer("jf");

    if (h.card.isEmpty())
        return out.refuse(QStringLiteral("会员卡号不能为空！"));
    if (h.mode != packets::SaleNormal && h.mode != packets::SaleSettlement && h.mode != packets::SaleReturn)
        return out.refuse(QStringLiteral("消费单类型不正确！"));
    if (h.chainId.isEmpty())
        return out.refuse(QStringLiteral("没有分店，不能消费！"));
    if (h.method.isEmpty())
        return out.refuse(QStringLiteral("请选择付款方式！"));
    // These checks have to come before the sign test below: NaN compares false with zero both
    // ways, so the sign test alone would let it through.
    const std::pair<const char *, double> amounts[] = {{"实收金额", h.paid}, {"优惠金额", h.discount}, {"储值卡付款金额", h.storedValue}};
    for (const auto &[what, v] : amounts)
        if (!isAmount(v))
            return out.refuse(packets::amountRefusal(QString::fromUtf8(what)));
    // A return sends its amounts negated; a sale or a settlement never
    // below zero.
    const bool isReturn = h.mode == packets::SaleReturn;
    for (double v : {h.paid, h.discount, h.storedValue, double(h.points)})
        if (isReturn ? v > 0 : v < 0)
            return out.refuse(isReturn ? QStringLiteral("退货金额和积分不能大于0！")
                                       : QStringLiteral("消费金额和积分不能小于0！"));
    // The stored value must equal the whole paid amount or be zero: 80 paid by stored value needs
    // czk 80, 80 paid any other way needs czk 0. Both went through money(), so equal amounts sent
    // compare equal here. bookBill charges storedValue without looking at the method again.
    const double expectedStoredValue = h.method == packets::storedValuePayment() ? h.paid : 0.0;
    if (h.storedValue != expectedStoredValue)
        return out.refuse(QStringLiteral("储值卡付款金额与实收金额不符！"));
    // A return pays the money back; on account it would book a negative
    // debt that no settlement ever clears.
    if (isReturn && h.method == packets::onAccountPayment())
        return out.refuse(QStringLiteral("退货不能挂账，请选择其它付款方式！"));
    // With both at zero, putting a bill on account leaves the member's points and total spending
    // as they were.
    if (h.method == packets::onAccountPayment() && (h.paid != 0 || h.points != 0))
        return out.refuse(QStringLiteral("挂账的消费单不能收款或积分！"));
    return true;
}

// Reads and checks the cart row by row and stops at the first bad one. A false return means either
// a refusal or, when readItem fails, a database error in out.error; lines may then hold the rows
// read so far.
bool readLines(Database &db, const Packet &cart, QVector<Line> &lines, Outcome &out)
{
    if (cart.rows.isEmpty())
        return out.refuse(QStringLiteral("请选择要消费的商品！"));
    for (int i = 0; i < cart.rows.size(); ++i) {
        const RowView r(cart, i);
        Line l;
        l.goodsId = r.text("spid").trimmed();
        l.staff = r.text("yg").trimmed();
        l.price = r.money("dj");
        l.quantity = r.number("sl");
        // number() would read a missing rate as 0 and make the line free, so a cart without the
        // field gets 1. A field that is there but unreadable still becomes NaN and is refused
        // below.
        l.rate = r.has("dzl") ? r.number("dzl") : 1.0;
        if (!stock::readItem(db, l.goodsId, &l.item, &out.error))
            return false;
        if (!l.item.known)
            return out.refuse(QStringLiteral("商品编码[%1]不存在！").arg(l.goodsId));
        if (!isAmount(l.quantity) || !(l.quantity > 0))
            return out.refuse(QStringLiteral("商品[%1]的数量必须大于0！").arg(l.item.name));
        if (!isAmount(l.price) || l.price < 0 || !isAmount(l.rate) || l.rate < 0)
            return out.refuse(QStringLiteral("商品[%1]的单价或折扣率不正确！").arg(l.item.name));
        // Each factor within the rule still multiplies past it.
        const double product = l.quantity * l.price * l.rate;
        // The range is tested before the conversion, so Money::fromDouble only gets finite
        // products below 1e12. A quantity of 2,000,000 at a price of 1,000,000 gives 2e12, and
        // totalRefusal is handed an empty optional instead.
        const std::optional<Money> total =
            std::isfinite(product) && std::fabs(product) < 1e12 ? std::optional(Money::fromDouble(product)) : std::nullopt;
        if (const QString over = rules::totalRefusal(QStringLiteral("商品[%1]的合计金额").arg(l.item.name), total); !over.isEmpty())
            return out.refuse(over);
        lines << l;
    }
    return true;
}

// Quantities of stocked goods per item, in the order first met.
void addQuantities(QHash<QString, double> &sum, QStringList &order, const QString &goodsId, double quantity)
{
    const QString key = goodsId.toUpper(); // numbers compare without case, as in the database
    // Asked before the += below, which itself creates the key at 0. The list keeps the number as
    // first spelled, while the sum is filed under upper case, so look sums up with toUpper().
    if (!sum.contains(key))
        order << goodsId;
    sum[key] += quantity;
}

// The member's open bills on account at the branch: their ids and the
// stocked quantities on them.
bool openBills(Database &db, const Header &h, QStringList *ids, QHash<QString, double> *settled, QStringList *order,
               Outcome &out)
{
    Packet bills;
    // An empty Hyjfjl_Jzid marks a bill as still open; bookBill writes the settling bill's id
    // there.
    if (!db.query(QStringLiteral("SELECT DISTINCT Hyjfjl_djid FROM Hyjfjl WHERE Hyjfjl_zt = ? AND Hyjfjl_Fkfs = ? "
                                 "AND Hyjfjl_M_Hykh = ? AND Chain_ID = ? AND Hyjfjl_Jzid = '' AND Hyjfjl_djid <> ''"),
                  {journalKindValue(JournalKind::Sale), packets::onAccountPayment(), h.card, h.chainId}, &bills, &out.error))
        return false;
    for (const PacketRow &r : bills.rows)
        *ids << r.value(0).toString();
    if (ids->isEmpty())
        return out.refuse(QStringLiteral("该会员没有挂账的消费单！"));
    Packet lines;
    // The inner query repeats the conditions of the one above, so that the quantities come from
    // the same bills whose ids were collected. Change the two together. The join leaves out lines
    // whose goods are not stocked.
    if (!db.query(QStringLiteral("SELECT c.Consumption_Spid, c.Consumption_sl FROM Consumption c "
                                 "JOIN Goods g ON g.Goods_ID = c.Consumption_Spid AND g.Goods_Kcsp = 0 "
                                 "WHERE c.Consumption_id IN (SELECT Hyjfjl_djid FROM Hyjfjl WHERE Hyjfjl_zt = ? "
                                 "AND Hyjfjl_Fkfs = ? AND Hyjfjl_M_Hykh = ? AND Chain_ID = ? AND Hyjfjl_Jzid = '' "
                                 "AND Hyjfjl_djid <> '') ORDER BY c.ID"),
                  {journalKindValue(JournalKind::Sale), packets::onAccountPayment(), h.card, h.chainId}, &lines, &out.error))
        return false;
    for (const PacketRow &r : lines.rows)
        addQuantities(*settled, *order, r.value(0).toString(), r.value(1).toDouble());
    return true;
}

// Checks the member, then moves the stock, writes the bill's lines, closes settled bills and
// updates the member before adding the payment row. A false return can come after some of these
// writes, so the transaction must not be committed then.
bool bookBill(MethodContext &c, const Header &h, const QVector<Line> &lines, QString *billId, Outcome &out)
{
    Database &db = c.db;
    Booker b;
    b.operatorName = signedin::bookedOperator(c, h.operatorName);
    b.chainId = h.chainId;
    b.now = c.nowText();

    Packet member;
    if (!db.query(QStringLiteral("SELECT M_zt, M_JsrID FROM Member WHERE M_Hykh = ?"), {h.card}, &member, &out.error))
        return false;
    if (member.rows.isEmpty())
        return out.refuse(QStringLiteral("会员卡号[%1]不存在！").arg(h.card));
    const int status = member.rows.first().value(0).toInt();
    const QString introducer = member.rows.first().value(1).toString().trimmed();
    // A settlement passes whatever the member's status, so that debts can still be paid off after
    // the card was put out of use.
    if (h.mode != packets::SaleSettlement && status != 0)
        return out.refuse(h.mode == packets::SaleReturn ? QStringLiteral("该会员状态为不用，不能退货！")
                                                        : QStringLiteral("该会员状态为不用，不能消费！"));
    if (!checkOrderUnbooked(db, h.orderNo, out))
        return false;

    // The id is needed before the first stock movement, whose remark carries it.
    if (!bills::nextBillId(db, b.now, billId, &out.error))
        return false;
    bool allowNegative = true;
    if (!stock::negativeStockAllowed(db, &allowNegative, &out.error))
        return false;
    // One Movement serves all items. The branch and remark stay; both loops below must set every
    // other field they use, or an item would be booked with values of the one before.
    stock::Movement m;
    m.chainId = h.chainId;
    m.chainName = h.chainName;
    m.remark = QStringLiteral("消费单号[%1]").arg(*billId);

    // Stays empty for a sale or a return, so the loop that closes bills does nothing for them.
    QStringList settledBills;
    if (h.mode != packets::SaleSettlement) {
        // Goods stocked as the goods table says, whatever the cart claims.
        const double sign = h.mode == packets::SaleReturn ? 1 : -1;
        for (const Line &l : lines) {
            if (!l.item.stocked)
                continue;
            m.goodsId = l.goodsId;
            m.goodsName = l.item.name;
            m.kind = h.mode == packets::SaleReturn ? packets::StockSaleReturn : packets::StockSale;
            m.change = sign * l.quantity;
            m.price = l.price;
            m.rate = l.rate;
            if (!stock::book(db, b, m, allowNegative, out))
                return false;
        }
    } else {
        // The goods of the settled bills left the shelf when they were put
        // on account; only what the settlement changed moves now, per item.
        QHash<QString, double> change;
        QStringList order;
        // Points into lines, which must not change while this is in use. An item on several cart
        // lines takes its name, price and rate from the first.
        QHash<QString, const Line *> firstLine;
        for (const Line &l : lines) {
            if (!l.item.stocked)
                continue;
            addQuantities(change, order, l.goodsId, -l.quantity);
            if (!firstLine.contains(l.goodsId.toUpper()))
                firstLine.insert(l.goodsId.toUpper(), &l);
        }
        QHash<QString, double> settled;
        if (!openBills(db, h, &settledBills, &settled, &order, out))
            return false;
        // Cart quantities are already in as negatives, so adding the settled ones leaves the
        // difference. With 3 on account and 5 in the cart, -5 + 3 = -2 and two more leave the
        // shelf; with 2 in the cart, +1 comes back.
        for (auto it = settled.cbegin(); it != settled.cend(); ++it)
            change[it.key()] += it.value();
        order.removeDuplicates();
        for (const QString &goodsId : order) {
            const double delta = change.value(goodsId.toUpper());
            // Sums of fractions seldom cancel exactly: 0.1 + 0.2 - 0.3 leaves about 5.6e-17, which
            // is no movement.
            if (std::fabs(delta) < 1e-9)
                continue;
            // Null when the item was on a settled bill but is no longer in the cart. Its whole
            // quantity then comes back, with the name read from the goods table, price 0 and rate
            // 1.
            const Line *l = firstLine.value(goodsId.toUpper());
            stock::Item item;
            if (!l && !stock::readItem(db, goodsId, &item, &out.error))
                return false;
            m.goodsId = l ? l->goodsId : goodsId;
            m.goodsName = l ? l->item.name : item.name;
            m.kind = delta < 0 ? packets::StockSale : packets::StockSaleReturn;
            m.change = delta;
            m.price = l ? l->price : 0;
            m.rate = l ? l->rate : 1;
            if (!stock::book(db, b, m, allowNegative, out))
                return false;
        }
    }

    // The opposite of the stock sign: a return of 2 adds 2 to the stock but is written as -2 on
    // the bill.
    const double lineSign = h.mode == packets::SaleReturn ? -1 : 1;
    for (const Line &l : lines)
        if (!db.exec(QStringLiteral("INSERT INTO Consumption (Consumption_id, Consumption_Hykh, Consumption_Spid, Consumption_dj, "
                                    "Consumption_sl, Consumption_dzl, Consumption_yg) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                     {*billId, h.card, l.goodsId, l.price, lineSign * l.quantity, l.rate, l.staff}, &out.error))
            return false;

    // Has to follow openBills, which finds only bills with an empty Hyjfjl_Jzid. Once filled, a
    // later settlement does not pick the bill up again.
    for (const QString &id : settledBills)
        if (!db.exec(QStringLiteral("UPDATE Hyjfjl SET Hyjfjl_Jzid = ? WHERE Hyjfjl_zt = ? AND Hyjfjl_djid = ? "
                                    "AND Hyjfjl_M_Hykh = ? AND Hyjfjl_Jzid = ''"),
                     {*billId, journalKindValue(JournalKind::Sale), id, h.card}, &out.error))
            return false;

    if (!chargeStoredValue(db, h.card, h.storedValue, out))
        return false;
    // The placeholder in addPointsSql() stands before the other two, so the points are bound
    // first. A return's negative values lower both totals, and the discount does not count as
    // spending.
    if (!db.exec(QStringLiteral("UPDATE Member SET %1, M_Xfje = round(M_Xfje + ?, 4) WHERE M_Hykh = ?").arg(addPointsSql()),
                 {h.points, h.paid, h.card}, &out.error))
        return false;

    Payment p;
    p.card = h.card;
    p.kind = JournalKind::Sale;
    p.paid = h.paid;
    p.discount = h.discount;
    p.method = h.method;
    p.remark = h.remark;
    p.billId = *billId;
    p.orderNo = h.orderNo;
    p.points = h.points;
    // The introducer's points are worked out from the paid amount, which is zero for a bill on
    // account and not above zero for a return.
    return addPaymentJournal(db, b, p, nullptr, out) && awardIntroducerPoints(db, b, introducer, h.card, h.paid, out);
}

} // namespace

// Runs the three steps in order, each only if the one before succeeded. The bill number is handed
// back only after all of them did.
int handlers::Update_Hyxf(MethodContext &c, args::Update_Hyxf &a)
{
    if (a.v0().rows.size() != 1)
        return a.fail(QStringLiteral("消费单数据包应有且只有一行！"));
    Outcome out;
    Header h;
    QVector<Line> lines;
    QString billId;
    if (!readHeader(RowView(a.v0()), h, out) || !readLines(c.db, a.v1(), lines, out)
        || !bookBill(c, h, lines, &billId, out)) {
        // A broken rule fills refusal and goes to the client as it is, unlogged; an empty refusal
        // means a database error, which is logged.
        if (!out.refusal.isEmpty())
            return a.fail(out.refusal);
        c.log(QStringLiteral("Update_Hyxf failed: %1").arg(maskErrorText(out.error)));
        return a.fail(QStringLiteral("保存消费单失败：") + out.error);
    }
    a.setDjid(billId);
    return 0;
}
