// Points redemption: Update_Dhsp books a list of redemptions (goods marked
// redeemable, or membership days bought with points) and Update_DeleteDhsp
// cancels one. Everything the dialog computed is checked again here: the
// points of each line, the days bought, the stock and the member's points,
// which are lowered in the statement that checks them.

#include "contract/Rules.h"
#include "contract/packets/GoodsPacket.h"
#include "contract/packets/RedemptionPacket.h"
#include "server/MethodArgs.h"
#include "server/methods/StockBooking.h"
#include "server/methods/SignedIn.h"
#include "server/methods/RowView.h"

using namespace membership;

namespace {

// One checked line of the redemption. Points and quantity come from the client but are kept only
// after readLine has matched them against the rate or the goods; name and stocked come from the
// server's side.
struct Line {
    QString goodsId, name, remark;
    int quantity = 0; // goods, or days for a points-for-days line
    int points = 0;
    bool days = false;
    bool stocked = false;
};

// A days value below 0 stands for a card without a day limit, which can neither gain days in
// redeem nor lose them in cancel.
struct MemberTerms {
    int status = 0, days = 0;
    QString expiry;
};

// Used by both redeem and cancel, so a redemption whose member row is gone cannot be cancelled
// either: there is no card to give the points back to.
bool readMember(Database &db, const QString &card, MemberTerms *m, Outcome &out)
{
    Packet p;
    if (!db.query(QStringLiteral("SELECT M_zt, M_Ts, M_Dqrq FROM Member WHERE M_Hykh = ?"), {card}, &p, &out.error))
        return false;
    if (p.rows.isEmpty())
        return out.refuse(QStringLiteral("会员卡号[%1]不存在！").arg(card));
    const PacketRow &r = p.rows.first();
    m->status = r.value(0).toInt();
    m->days = r.value(1).toInt();
    m->expiry = r.value(2).toString().trimmed();
    return true;
}

// The exchange rate of points into days (Xtcs_Dhjf points buy Xtcs_Dhhj days).
bool readRate(Database &db, int *perBlock, int *daysPerBlock, QString *error)
{
    // Without a settings row both numbers come out as 0 and the call still succeeds; it fails only
    // on a database error.
    Packet p;
    if (!db.query(QStringLiteral("SELECT Xtcs_Dhjf, Xtcs_Dhhj FROM Xtcs LIMIT 1"), {}, &p, error))
        return false;
    *perBlock = p.rows.isEmpty() ? 0 : p.rows.first().value(0).toInt();
    *daysPerBlock = p.rows.isEmpty() ? 0 : p.rows.first().value(1).toInt();
    return true;
}

// Recomputes a line and refuses it when the client's figures differ, instead of correcting them.
// An empty goods id makes it a points-for-days line, which needs no goods lookup.
bool readLine(Database &db, const RowView &r, const MemberTerms &m, int perBlock, int daysPerBlock, Line *l,
              Outcome &out)
{
    l->goodsId = r.text("spid").trimmed();
    l->quantity = r.integer("sl", 0);
    l->points = r.integer("jf", 0);
    // A longer remark is cut to 100 characters, not refused.
    l->remark = r.text("bz").left(100);
    l->days = l->goodsId.isEmpty();
    if (l->days) {
        l->name = packets::daysItemName();
        const qint64 days = packets::redemptionDays(l->points, perBlock, daysPerBlock);
        // Points are never spent for nothing: a line that buys no day is
        // refused however the client computed it.
        if (days <= 0)
            return out.refuse(QStringLiteral("兑换的积分不足以兑换会籍，请重新输入！"));
        // The days are held in 64 bits, so the comparison with the client's int cannot match
        // through truncation.
        if (l->quantity != days)
            return out.refuse(QStringLiteral("兑换的会籍天数与积分不符！"));
        // The UPDATE in redeem adds to the stored count, so a card at -1 that bought 30 days would
        // end up limited to 29.
        if (m.days < 0)
            return out.refuse(QStringLiteral("该会员卡不限天数，不能用积分兑换会籍！"));
        return true;
    }
    stock::Item item;
    if (!stock::readItem(db, l->goodsId, &item, &out.error))
        return false;
    if (!item.known)
        return out.refuse(QStringLiteral("商品编码[%1]不存在！").arg(l->goodsId));
    l->name = item.name;
    l->stocked = item.stocked;
    if (!item.inUse)
        return out.refuse(QStringLiteral("商品[%1]已停用，不能兑换！").arg(item.name));
    // With a quantity and a price per unit both above 0, no goods line can have negative points
    // and so lower the total of the others.
    if (l->quantity <= 0)
        return out.refuse(QStringLiteral("商品[%1]的兑换数量必须大于0！").arg(item.name));
    Packet p;
    if (!db.query(QStringLiteral("SELECT Goods_Dhjfzt, Goods_Dhjf FROM Goods WHERE Goods_ID = ?"), {l->goodsId}, &p,
                  &out.error))
        return false;
    // value(0) gives an empty row when nothing was found, which reads as 0 and leads to the
    // refusal below.
    const int perUnit = p.rows.value(0).value(1).toInt();
    if (p.rows.value(0).value(0).toInt() != 1 || perUnit <= 0)
        return out.refuse(QStringLiteral("商品[%1]不能用积分兑换！").arg(item.name));
    // The product is formed in 64 bits: 100,000 pieces at 50,000 points make 5,000,000,000, which
    // an int cannot hold. For 3 pieces at 50 points the line must say exactly 150.
    if (qint64(l->points) != qint64(l->quantity) * perUnit)
        return out.refuse(QStringLiteral("商品[%1]的兑换积分不正确！").arg(item.name));
    return true;
}

// Checks all the lines before the first write, then takes the points, books stock and a record for
// each line, and lengthens the card last. A failure at any step leaves the rollback to the caller.
bool redeem(MethodContext &c, const Packet &header, const Packet &lines, Outcome &out)
{
    Database &db = c.db;
    if (header.rows.size() != 1)
        return out.refuse(QStringLiteral("兑换单数据包应有且只有一行！"));
    const RowView h(header);
    const QString card = h.text("hykh").trimmed();
    Booker b;
    b.chainId = h.text("Chain_ID").trimmed();
    b.operatorName = signedin::bookedOperator(c, h.text("U_Name"));
    b.now = c.nowText();
    if (card.isEmpty())
        return out.refuse(QStringLiteral("会员卡号不能为空！"));
    if (b.chainId.isEmpty())
        return out.refuse(QStringLiteral("没有分店，不能兑换！"));
    if (lines.rows.isEmpty())
        return out.refuse(QStringLiteral("请选择要兑换的商品！"));

    MemberTerms m;
    if (!readMember(db, card, &m, out))
        return false;
    // Expired and disabled cards are both turned away, so points cannot be used to revive an
    // expired membership.
    if (m.status != 0)
        return out.refuse(QStringLiteral("该会员状态为不用，不能兑换！"));
    int perBlock = 0, daysPerBlock = 0;
    if (!readRate(db, &perBlock, &daysPerBlock, &out.error))
        return false;

    QVector<Line> read;
    // Summed in 64 bits, because many lines that each fit an int could together overflow one and
    // slip under the balance check.
    qint64 total = 0;
    qint64 days = 0;
    for (int i = 0; i < lines.rows.size(); ++i) {
        Line l;
        if (!readLine(db, RowView(lines, i), m, perBlock, daysPerBlock, &l, out))
            return false;
        total += l.points;
        if (l.days)
            days += l.quantity;
        read << l;
    }
    // Must come before the next check, which narrows the sum to an int for plusDays.
    if (!rules::countInRange(days))
        return out.refuse(rules::countRefusal(QStringLiteral("兑换的会籍天数")));
    // The row was read under the write lock: the expiry it gives is the one
    // the statement below moves, and it must stay a date.
    if (days > 0 && !m.expiry.isEmpty() && !isDate(plusDays(m.expiry, int(days))))
        return out.refuse(QStringLiteral("兑换后的到期日期不是正确的日期，不能兑换！"));
    // Checked where the points are taken, so that two desks cannot spend
    // the same points.
    if (!db.exec(QStringLiteral("UPDATE Member SET M_Jf = M_Jf - ?1 WHERE M_Hykh = ?2 AND M_Jf >= ?1"), {total, card},
                 &out.error))
        return false;
    // The member row was found above in the same transaction, so no changed row can only mean that
    // the balance did not cover the total.
    if (db.changes() == 0)
        return out.refuse(QStringLiteral("兑换的积分大于该会员可用的积分！"));

    bool allowNegative = true;
    if (!stock::negativeStockAllowed(db, &allowNegative, &out.error))
        return false;
    // One movement is reused for all lines: chain, kind and remark stay, and the loop sets goods
    // and change anew each time.
    stock::Movement mv;
    mv.chainId = b.chainId;
    mv.chainName = h.text("Chain_Name").trimmed();
    mv.kind = packets::StockExchange;
    mv.remark = QStringLiteral("会员[%1]积分兑换").arg(card);
    for (const Line &l : read) {
        if (l.stocked) {
            mv.goodsId = l.goodsId;
            mv.goodsName = l.name;
            // Goods leave the shop, so the change is negative; cancel books the same quantity as
            // positive.
            mv.change = -l.quantity;
            if (!stock::book(db, b, mv, allowNegative, out))
                return false;
        }
        // Days lines are recorded too, with an empty goods id and the days as quantity. cancel
        // relies on exactly that to know what it has to take back.
        if (!db.exec(QStringLiteral("INSERT INTO Exchange (Exchange_Hykh, Exchange_Spid, Exchange_Spmc, Exchange_Rq, "
                                    "Exchange_Sl, Exchange_Jf, Exchange_Bz, U_Name, Chain_ID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {card, l.goodsId, l.name, b.now, l.quantity, l.points, l.remark, b.operatorName, b.chainId},
                     &out.error))
            return false;
    }
    // The days lengthen the card: its expiry once opened, its days always
    // (a card not yet opened gets them at its opening).
    if (days > 0 && !db.exec(QStringLiteral("UPDATE Member SET M_Ts = M_Ts + ?1, M_Dqrq = CASE WHEN M_Kkrq <> '' AND M_Dqrq <> '' "
                                            "THEN date(M_Dqrq, '+' || ?1 || ' days') ELSE M_Dqrq END WHERE M_Hykh = ?2"),
                             {days, card}, &out.error))
        return false;
    return true;
}

// Reverses one redemption: points back to the member, then days off the card or goods into stock,
// and last the record itself is deleted.
bool cancel(MethodContext &c, int id, Outcome &out)
{
    Database &db = c.db;
    Packet p;
    if (!db.query(QStringLiteral("SELECT Exchange_Hykh, Exchange_Spid, Exchange_Sl, Exchange_Jf, Chain_ID FROM Exchange "
                                 "WHERE ID = ?"),
                  {id}, &p, &out.error))
        return false;
    if (p.rows.isEmpty())
        return out.refuse(QStringLiteral("该兑换记录不存在！"));
    // Everything to be reversed is read from the stored record, not from the client, so a later
    // change of price or exchange rate does not alter what is given back.
    const PacketRow &r = p.rows.first();
    const QString card = r.value(0).toString().trimmed();
    const QString goodsId = r.value(1).toString().trimmed();
    const int quantity = r.value(2).toInt();
    const int points = r.value(3).toInt();
    const QString chainId = r.value(4).toString().trimmed();

    MemberTerms m;
    if (!readMember(db, card, &m, out))
        return false;
    // The assignment holds the first placeholder and WHERE the second, so points must be bound
    // before the card.
    if (!db.exec(QStringLiteral("UPDATE Member SET %1 WHERE M_Hykh = ?").arg(addPointsSql()), {points, card}, &out.error))
        return false;

    if (goodsId.isEmpty()) {
        // The days come off again; a card that has no day limit now has
        // nothing to take them from, and its days never go below zero.
        if (m.days >= 0 && quantity > 0) {
            // Taking back 30 days moves an expiry of 2024-06-30 to 2024-05-31. A card without an
            // expiry only has its day count lowered and keeps its status.
            const QString expiry = m.expiry.isEmpty() ? QString() : plusDays(m.expiry, -quantity);
            const int status = m.expiry.isEmpty() ? m.status : statusFor(m.status, expiry, c.today());
            // If 20 days are left and 30 are taken back, max stops the count at 0 instead of going
            // negative, which would read as no limit. When plusDays yields no date, the stored
            // expiry is kept.
            if (!db.exec(QStringLiteral("UPDATE Member SET M_Ts = max(M_Ts - ?, 0), M_Dqrq = ?, M_zt = ? WHERE M_Hykh = ?"),
                         {quantity, expiry.isEmpty() ? m.expiry : expiry, status, card}, &out.error))
                return false;
        }
    } else {
        stock::Item item;
        if (!stock::readItem(db, goodsId, &item, &out.error))
            return false;
        // Goods no longer known, or not kept in stock, have no stock to restore; the points are
        // returned and the record removed all the same.
        if (item.known && item.stocked) {
            QVariant chainName;
            if (!db.value(QStringLiteral("SELECT Chain_Name FROM Chain WHERE Chain_ID = ?"), {chainId}, &chainName,
                          &out.error))
                return false;
            Booker b;
            b.operatorName = c.operatorName;
            // The chain of the redemption, not that of the desk cancelling it, so the goods return
            // to the stock they were taken from.
            b.chainId = chainId;
            b.now = c.nowText();
            stock::Movement mv;
            mv.goodsId = goodsId;
            mv.goodsName = item.name;
            mv.chainId = chainId;
            mv.chainName = chainName.toString();
            mv.kind = packets::StockExchangeCancelled;
            mv.change = quantity;
            mv.remark = QStringLiteral("会员[%1]取消积分兑换").arg(card);
            // Negative stock is allowed whatever the setting: a return only raises the figure, and
            // going from -5 to -3 must not block the cancellation.
            if (!stock::book(db, b, mv, true, out))
                return false;
        }
    }
    // With the row gone, a second cancellation of the same id is refused at the top and cannot
    // return the points twice.
    return db.exec(QStringLiteral("DELETE FROM Exchange WHERE ID = ?"), {id}, &out.error);
}

// A refusal is passed on as it stands, without a log entry; only database errors are logged.
// Either way fail rolls the whole redemption or cancellation back.
int finish(MethodContext &c, MethodArgs &a, const char *method, const QString &failedText, bool ok, const Outcome &out)
{
    if (ok)
        return 0;
    if (!out.refusal.isEmpty())
        return a.fail(out.refusal);
    c.log(QStringLiteral("%1 failed: %2").arg(QLatin1String(method), maskErrorText(out.error)));
    return a.fail(failedText + out.error);
}

} // namespace

// Takes two packets: v0 is the header with its single row, v1 the lines.
int handlers::Update_Dhsp(MethodContext &c, args::Update_Dhsp &a)
{
    Outcome out;
    const bool ok = redeem(c, a.v0(), a.v1(), out);
    return finish(c, a, "Update_Dhsp", QStringLiteral("保存兑换商品失败："), ok, out);
}

// The record's ID is all that the client supplies; cancel finds the rest in the database.
int handlers::Update_DeleteDhsp(MethodContext &c, args::Update_DeleteDhsp &a)
{
    Outcome out;
    const bool ok = cancel(c, a.ID(), out);
    return finish(c, a, "Update_DeleteDhsp", QStringLiteral("删除兑换商品失败："), ok, out);
}
