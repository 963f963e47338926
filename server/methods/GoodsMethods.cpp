// Goods: the goods dialog's and the import's save (Update_Goods), delete,
// re-typing by drag and drop, and purchases and purchase returns, which
// move the branch's stock through the one stock routine.

#include "contract/Rules.h"
#include "contract/packets/GoodsPacket.h"
#include "platform/base/text/Pinyin.h"
#include "server/MethodArgs.h"
#include "server/methods/StockBooking.h"
#include "server/methods/SignedIn.h"
#include "server/methods/RowView.h"

using namespace membership;

namespace {

// Prepares the data that saveGoods and bookPurchase hand to stock::book. The operator name goes
// through signedin::bookedOperator and is not used as the client sent it. The branch is trimmed
// here, so callers test b.chainId rather than their own argument, and a branch of blanks counts as
// none. The time is read once, so all lines of one purchase carry the same one.
Booker bookerOf(MethodContext &c, const QString &operatorName, const QString &chainId)
{
    Booker b;
    b.operatorName = signedin::bookedOperator(c, operatorName);
    b.chainId = chainId.trimmed();
    b.now = c.nowText();
    return b;
}

// The import names a category by number or by name; an empty cell is the
// root. A name shared by several categories means the oldest.
bool resolveCategory(Database &db, const QString &splx, QString *number, Outcome &out)
{
    if (splx.isEmpty()) {
        *number = packets::rootCategory();
        return true;
    }
    QVariant v;
    // The number arm stands first, so a cell that is one category's number and another's name
    // resolves to the number. The inner SELECT is needed because ORDER BY cannot be attached to a
    // single arm of a UNION.
    if (!db.value(QStringLiteral("SELECT Child_Num FROM Goods_Class WHERE Child_Num = ?1 "
                                 "UNION ALL SELECT * FROM (SELECT Child_Num FROM Goods_Class WHERE NoteName = ?1 ORDER BY ID) "
                                 "LIMIT 1"),
                  {splx}, &v, &out.error))
        return false;
    // An invalid value means the query ran but found no row, which is a refusal; a failed query
    // has already returned with out.error set.
    if (!v.isValid())
        return out.refuse(QStringLiteral("商品类型[%1]不存在！").arg(splx));
    *number = v.toString();
    return true;
}

// Checks the row, then writes it. On false, either out.refusal holds a text for the user or
// out.error holds the database error; refuseOrFail relies on that difference.
bool saveGoods(MethodContext &c, const RowView &r, Outcome &out)
{
    Database &db = c.db;
    const QString id = r.text("Goods_ID").trimmed();
    const QString name = r.text("Goods_Mc").trimmed();
    if (id.isEmpty())
        return out.refuse(QStringLiteral("商品编码不能为空，请重新输入！"));
    if (name.isEmpty())
        return out.refuse(QStringLiteral("商品名称不能为空，请重新输入！"));
    // The client states whether the goods are new; the lookup below holds it to that, so an insert
    // cannot hit an existing code and an edit cannot silently match no row.
    const bool isNew = r.boolean("zt");
    const int kcsp = r.integer("Goods_Kcsp");
    const bool stocked = packets::isStocked(kcsp);
    const double jhje = r.money("Goods_Jhje");
    const double xsje = r.money("Goods_Xsje");
    const double kcsl = r.number("Kcsl");
    // All three are checked even where they are not used later, such as the purchase price of
    // goods without stock or the quantity sent with an edit.
    for (double v : {jhje, xsje, kcsl})
        if (!isAmount(v) || v < 0)
            return out.refuse(QStringLiteral("商品[%1]的单价或库存数量不正确！").arg(name));
    if (r.integer("Goods_Dhjf") < 0)
        return out.refuse(QStringLiteral("兑换积分不能小于0！"));

    // Goods_Lx is taken as a category number as it stands. A splx column overrides it, and when
    // that column is present but blank the goods go to the root, not to Goods_Lx.
    QString category = r.text("Goods_Lx").trimmed();
    if (r.has("splx") && !resolveCategory(db, r.text("splx").trimmed(), &category, out))
        return false;

    QVariant existing;
    if (!db.value(QStringLiteral("SELECT Goods_ID FROM Goods WHERE Goods_ID = ?"), {id}, &existing, &out.error))
        return false;
    if (isNew && existing.isValid())
        return out.refuse(QStringLiteral("商品编码[%1]已经存在，请重新输入！").arg(existing.toString()));
    if (!isNew && !existing.isValid())
        return out.refuse(QStringLiteral("商品编码[%1]不存在，不能修改！").arg(id));

    // The order must match the column lists of both statements below; the code is bound last for
    // UPDATE and first for INSERT. Goods_Kcsp is stored inverted: 0 for stocked goods, 1 for the
    // others. Goods without stock are saved with purchase price 0, and only they can keep the
    // Goods_Rgfw flag.
    const QVariantList values = {
        name,
        GetStrPYIndex(name),
        r.text("Goods_Tm").trimmed(),
        r.text("Goods_dw").trimmed(),
        category,
        r.boolean("Goods_zt", true) ? 1 : 0,
        stocked ? 0 : 1,
        stocked ? jhje : 0.0,
        xsje,
        !stocked && r.boolean("Goods_Rgfw") ? 1 : 0,
        r.boolean("Goods_Dhjfzt") ? 1 : 0,
        r.integer("Goods_Dhjf"),
        r.text("Goods_bz"),
    };
    // An edit ends here, so a Kcsl sent with it changes no stock.
    if (!isNew) {
        QVariantList params = values;
        params << id;
        return db.exec(QStringLiteral("UPDATE Goods SET Goods_Mc = ?, Goods_Mcjm = ?, Goods_Tm = ?, Goods_dw = ?, Goods_Lx = ?, "
                                      "Goods_zt = ?, Goods_Kcsp = ?, Goods_Jhje = ?, Goods_Xsje = ?, Goods_Rgfw = ?, "
                                      "Goods_Dhjfzt = ?, Goods_Dhjf = ?, Goods_bz = ? WHERE Goods_ID = ?"),
                       params, &out.error);
    }
    QVariantList params{id};
    params += values;
    if (!db.exec(QStringLiteral("INSERT INTO Goods (Goods_ID, Goods_Mc, Goods_Mcjm, Goods_Tm, Goods_dw, Goods_Lx, Goods_zt, "
                                "Goods_Kcsp, Goods_Jhje, Goods_Xsje, Goods_Rgfw, Goods_Dhjfzt, Goods_Dhjf, Goods_bz) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 params, &out.error))
        return false;
    // Only new stocked goods with an opening quantity book a movement, so a branch is required
    // from here on and not for other goods.
    if (!stocked || kcsl == 0)
        return true;
    const Booker b = bookerOf(c, r.text("U_Name"), r.text("Chain_ID"));
    if (b.chainId.isEmpty())
        return out.refuse(QStringLiteral("没有分店，不能登记库存数量！"));
    stock::Movement m;
    m.goodsId = id;
    m.goodsName = name;
    m.chainId = b.chainId;
    m.chainName = r.text("Chain_Name").trimmed();
    m.kind = packets::StockOpening;
    m.change = kcsl;
    m.price = jhje;
    // The quantity is above 0 here, so negative stock is simply allowed and the setting is not
    // looked up.
    return stock::book(db, b, m, true, out);
}

// A refusal reaches the user unchanged and is not logged. Anything else counts as a database
// failure: it is logged with masked text and answered with the prefix.
int refuseOrFail(MethodArgs &a, MethodContext &c, const Outcome &out, const char *method, const QString &prefix)
{
    if (!out.refusal.isEmpty())
        return a.fail(out.refusal);
    c.log(QStringLiteral("%1 failed: %2").arg(QLatin1String(method), maskErrorText(out.error)));
    return a.fail(prefix + out.error);
}

// A purchase (kind 2) or a purchase return (kind 3) of every line.
int bookPurchase(MethodContext &c, MethodArgs &a, const char *method, const Packet &lines, const QString &chainId,
                 const QString &chainName, const QString &operatorName, int kind)
{
    Outcome out;
    const Booker b = bookerOf(c, operatorName, chainId);
    // The lambda gives every check a plain early return while the reply is still built in one
    // place below.
    const bool ok = [&] {
        if (lines.rows.isEmpty())
            return out.refuse(QStringLiteral("请选择要进货的商品！"));
        if (b.chainId.isEmpty())
            return out.refuse(QStringLiteral("没有分店，不能进货！"));
        // Only a return takes stock out, so only a return reads the setting, once for all lines; a
        // purchase keeps true.
        bool allowNegative = true;
        if (kind == packets::StockPurchaseReturn && !stock::negativeStockAllowed(c.db, &allowNegative, &out.error))
            return false;
        // Lines are booked one by one in packet order; the same goods on two lines give two
        // movements.
        for (int i = 0; i < lines.rows.size(); ++i) {
            const RowView r(lines, i);
            const QString id = r.text("Goods_ID").trimmed();
            stock::Item item;
            if (!stock::readItem(c.db, id, &item, &out.error))
                return false;
            if (!item.known)
                return out.refuse(QStringLiteral("商品编码[%1]不存在！").arg(id));
            if (!item.stocked)
                return out.refuse(QStringLiteral("商品[%1]不计库存，不能进货或退货！").arg(item.name));
            const double sl = r.number("sl");
            const double dj = r.money("dj");
            // Written as !(sl > 0) so that zero, negatives and NaN all fail. A unit price of 0
            // passes the next check.
            if (!isAmount(sl) || !(sl > 0))
                return out.refuse(QStringLiteral("商品[%1]的数量必须大于0！").arg(item.name));
            if (!isAmount(dj) || dj < 0)
                return out.refuse(QStringLiteral("商品[%1]的单价不正确！").arg(item.name));
            // Quantity and price can each be acceptable while their product is not, so the total
            // is tested too; an empty text means it passed.
            if (const QString over = rules::totalRefusal(QStringLiteral("商品[%1]的合计金额").arg(item.name),
                                                         packets::purchaseLineTotal(dj, sl));
                !over.isEmpty())
                return out.refuse(over);
            stock::Movement m;
            m.goodsId = id;
            m.goodsName = item.name;
            m.chainId = b.chainId;
            m.chainName = chainName.trimmed();
            m.kind = kind;
            // The client sends a positive quantity for both kinds: 5 is booked as +5 for a
            // purchase and -5 for a return.
            m.change = kind == packets::StockPurchase ? sl : -sl;
            m.price = dj;
            if (!stock::book(c.db, b, m, allowNegative, out))
                return false;
        }
        return true;
    }();
    if (!ok)
        return refuseOrFail(a, c, out, method, QStringLiteral("保存失败："));
    return 0;
}

} // namespace

int handlers::Update_Goods(MethodContext &c, args::Update_Goods &a)
{
    if (a.v0().rows.size() != 1)
        return a.fail(QStringLiteral("商品数据包应有且只有一行！"));
    Outcome out;
    if (!saveGoods(c, RowView(a.v0()), out))
        return refuseOrFail(a, c, out, "Update_Goods", QStringLiteral("保存商品失败："));
    return 0;
}

int handlers::Delete_Goods(MethodContext &c, args::Delete_Goods &a)
{
    const QString id = a.Goods_id().trimmed();
    Outcome out;
    const bool ok = [&] {
        Packet p;
        // One query fetches the name and three 0/1 flags for existing history; the single bound
        // code fills every ?1.
        if (!c.db.query(QStringLiteral("SELECT Goods_Mc, "
                                       "EXISTS (SELECT 1 FROM StockChange WHERE Goods_ID = ?1), "
                                       "EXISTS (SELECT 1 FROM Consumption WHERE Consumption_Spid = ?1), "
                                       "EXISTS (SELECT 1 FROM Exchange WHERE Exchange_Spid = ?1) "
                                       "FROM Goods WHERE Goods_ID = ?1"),
                        {id}, &p, &out.error))
            return false;
        if (p.rows.isEmpty())
            return out.refuse(QStringLiteral("商品编码[%1]不存在！").arg(id));
        const PacketRow &r = p.rows.first();
        const QString name = r.value(0).toString();
        if (r.value(1).toInt() || r.value(2).toInt() || r.value(3).toInt())
            return out.refuse(QStringLiteral("商品[%1]已有库存变动、消费或兑换记录，不能删除！").arg(name));
        const QString user = signedin::bookedOperator(c, a.U_Name());
        // The chain stops at the first failure, leaving that statement's error in out.error. Stock
        // rows go for all branches, and the log entry uses the name read before the delete.
        return c.db.exec(QStringLiteral("DELETE FROM Stock WHERE Goods_ID = ?"), {id}, &out.error)
            && c.db.exec(QStringLiteral("DELETE FROM Goods WHERE Goods_ID = ?"), {id}, &out.error)
            && c.db.exec(QStringLiteral("INSERT INTO UseLog (Date_Time, U_Name, Content) VALUES (?, ?, ?)"),
                         {c.nowText(), user, QStringLiteral("删除商品；商品编码[%1]商品名称[%2]").arg(id, name)},
                         &out.error);
    }();
    if (!ok)
        return refuseOrFail(a, c, out, "Delete_Goods", QStringLiteral("删除商品失败："));
    return 0;
}

int handlers::Update_Spxx_lb(MethodContext &c, args::Update_Spxx_lb &a)
{
    const QString target = a.Lbid().trimmed();
    const Packet &p = a.v0();
    Outcome out;
    const bool ok = [&] {
        QVariant known;
        // The target must have its own row in Goods_Class; unlike resolveCategory, an empty target
        // is not turned into the root.
        if (!c.db.value(QStringLiteral("SELECT 1 FROM Goods_Class WHERE Child_Num = ?"), {target}, &known, &out.error))
            return false;
        if (!known.isValid())
            return out.refuse(QStringLiteral("商品类型[%1]不存在！").arg(target));
        if (p.rows.isEmpty())
            return out.refuse(QStringLiteral("请选择要修改类型的商品！"));
        for (int i = 0; i < p.rows.size(); ++i) {
            const QString id = RowView(p, i).text("Goods_ID").trimmed();
            if (!c.db.exec(QStringLiteral("UPDATE Goods SET Goods_Lx = ? WHERE Goods_ID = ?"), {target, id}, &out.error))
                return false;
            // SQLite counts matched rows even when the value stays the same, so goods dropped on
            // their present category are not refused; 0 means the code is unknown.
            if (c.db.changes() == 0)
                return out.refuse(QStringLiteral("商品编码[%1]不存在！").arg(id));
        }
        return true;
    }();
    if (!ok)
        return refuseOrFail(a, c, out, "Update_Spxx_lb", QStringLiteral("修改商品类型失败："));
    return 0;
}

int handlers::Update_Goods_Jh(MethodContext &c, args::Update_Goods_Jh &a)
{
    return bookPurchase(c, a, "Update_Goods_Jh", a.v0(), a.Chain_ID(), a.Chain_Name(), a.U_Name(), packets::StockPurchase);
}

int handlers::Update_Goods_Th(MethodContext &c, args::Update_Goods_Th &a)
{
    return bookPurchase(c, a, "Update_Goods_Th", a.v0(), a.Chain_ID(), a.Chain_Name(), a.U_Name(),
                        packets::StockPurchaseReturn);
}
