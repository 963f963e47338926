/*
 * Builds the SQL for the goods, stock, purchase and sales lists, and turns goods forms, purchase
 * lines and spreadsheet rows into packets. Each query is a fixed select followed by optional
 * conditions that begin with " and ", so the fixed part must already hold a where clause, and
 * group by or order by must come last. For an import, autoMapping proposes which sheet column
 * feeds which field, runImport walks the rows, importPacket makes one packet of each, and the
 * caller's ImportCall sends it.
 */
#include "core/logic/goods/GoodsLogic.h"

#include "contract/packets/GoodsPacket.h"
#include "core/logic/PacketRow.h"
#include "core/logic/sql/SqlQuote.h"
#include "platform/base/data/DataSet.h"

#include <QObject>

namespace goods {

namespace {

// The first character of selectID is a separator that mid(1) cuts off: ",3,7" gives " and Goods_Lx
// in (3,7)". The rest is put in as it stands, so the caller must pass a list already in SQL form.
// An empty selectID means no restriction.
QString inCategories(const QString &column, const QString &selectID)
{
    if (selectID.isEmpty())
        return QString();
    return QStringLiteral(" and %1 in (%2)").arg(column, selectID.mid(1));
}

// A blank search adds no condition. The caller passes idColumn with its table name where the query
// joins two tables that both have Goods_ID, since the bare name would be ambiguous there.
QString searchCondition(const QString &idColumn, const QString &search)
{
    const QString t = search.trimmed();
    if (t.isEmpty())
        return QString();
    const QString like = LikeStr(t);
    // The parentheses keep the ors from widening the conditions around them. Both values go into
    // one arg() call, because a chained second call would also replace a placeholder that happens
    // to stand in the first value.
    return QStringLiteral(" and (%1 like %2 or Goods_Mc like %2 or Goods_Mcjm like %2 or Goods_Tm like %2)").arg(idColumn, like);
}

// The days from..to inclusive, written so that the index on Date_Time serves it.
QString period(const QString &from, const QString &to)
{
    // The end must be a date without a time, as the last second of the day is added here:
    // 2024-05-31 becomes 2024-05-31 23:59:59.
    return QStringLiteral(" and StockChange.Date_Time>=%1 and StockChange.Date_Time<=%2")
        .arg(QuotedStr(from), QuotedStr(to + QStringLiteral(" 23:59:59")));
}

} // namespace

QString goodsListSql(const QString &search, bool showDisabled, const QString &selectID)
{
    // The condition 1=1 gives the optional ones something to follow. The left join keeps goods
    // whose category has no Goods_Class row; their NoteName is null.
    QString sql = QStringLiteral(
        "select Goods_ID,Goods_Mc,Goods_Mcjm,Goods_Tm,Goods_dw,Goods_Lx,Goods_zt,Goods_Kcsp,Goods_Jhje,Goods_Xsje,"
        "Goods_Rgfw,Goods_Dhjfzt,Goods_Dhjf,Goods_bz,"
        "case when Goods_Kcsp=0 then '库存商品' else '不计库存' end as Kcsp,NoteName "
        "from Goods left join Goods_Class on Goods_Lx=Child_Num where 1=1");
    if (!showDisabled)
        sql += QStringLiteral(" and Goods_zt=1");
    sql += inCategories(QStringLiteral("Goods_Lx"), selectID);
    sql += searchCondition(QStringLiteral("Goods_ID"), search);
    return sql;
}

QString pickListSql(const QString &chainId, const QString &search, const QString &selectID, bool stockedOnly)
{
    // The chain is tested in the join and not in the where clause, so goods without a Stock row in
    // this chain stay in the list with a stock of 0. Moved to the where clause, the test would
    // drop them.
    QString sql = QStringLiteral(
                      "select Goods.Goods_ID,Goods_Mc,Goods_Tm,Goods_dw,Goods_Lx,Goods_Jhje,Goods_Xsje,"
                      "isnull(Stock_Sl,0) as Stock_Sl,Chain_Name,NoteName,Goods_zt,Goods_Rgfw,Goods_Kcsp "
                      "from Goods left join Stock on Stock.Goods_ID=Goods.Goods_ID and Stock.Chain_ID=%1 "
                      "left join Goods_Class on Goods_Lx=Child_Num where Goods_zt=1")
                      .arg(QuotedStr(chainId));
    if (stockedOnly)
        sql += QStringLiteral(" and Goods_Kcsp=0");
    // Added after arg() has run, so a percent sign in the search is not taken for a placeholder.
    sql += searchCondition(QStringLiteral("Goods.Goods_ID"), search);
    sql += inCategories(QStringLiteral("Goods_Lx"), selectID);
    return sql;
}

QString purchaseHistorySql(const QString &goodsId, const QString &chainId)
{
    // Takes the rows of zt 2 and 3 only, while the purchase summary and detail below include zt 1
    // as well.
    return QStringLiteral("select Date_Time,sl,dj,sl*dj as zje from StockChange where Goods_ID=%1 and Chain_ID=%2 "
                          "and zt in (2,3) order by ID")
        .arg(QuotedStr(goodsId), QuotedStr(chainId));
}

QString stockSql(const QString &chainName, const QString &selectID, const QString &search, bool showDisabled,
                 bool showZero)
{
    // Starts from Stock, so goods without a Stock row do not appear. The test on Goods_Kcsp also
    // drops Stock rows without a matching Goods row, as null is not equal to 0.
    QString sql = QStringLiteral(
        "select Stock.Goods_ID,Goods_Mc,Goods_Tm,Goods_dw,Goods_Lx,Goods_Jhje,Goods_Xsje,Stock_Sl,Chain_Name,NoteName,"
        "Goods_zt,Stock.Chain_ID from Stock left join Goods on Stock.Goods_ID=Goods.Goods_ID "
        "left join Goods_Class on Goods_Lx=Child_Num where Goods_Kcsp=0");
    // An empty name lists the stock of all chains.
    if (!chainName.isEmpty())
        sql += QStringLiteral(" and Chain_Name=%1").arg(QuotedStr(chainName));
    sql += inCategories(QStringLiteral("Goods_Lx"), selectID);
    sql += searchCondition(QStringLiteral("Stock.Goods_ID"), search);
    if (!showDisabled)
        sql += QStringLiteral(" and Goods_zt=1");
    // Negative stock stays in the list, since only an exact 0 is left out.
    if (!showZero)
        sql += QStringLiteral(" and Stock_Sl<>0");
    return sql;
}

QString movementSql(const QString &goodsId, const QString &chainId, const QString &from, const QString &to)
{
    // Spreads sl over two columns by zt, so that each movement shows in rksl or in cksl: a row of
    // zt 3 with sl -4 gives rksl 0 and cksl 4. A zt outside 1 to 7 gives 0 in both.
    return QStringLiteral(
               "select StockChange.Date_Time,ztsm,StockChange.Goods_ID,Goods_Mc,Goods_Tm,Goods_dw,dj,"
               "case when zt in (1,2,7) then sl when zt=5 then abs(sl) else 0 end as rksl,"
               "case when zt in (3,6) then abs(sl) when zt=4 then sl else 0 end as cksl,"
               "dzl,abs(sl)*dj*dzl as zje,bz,StockChange.Chain_ID "
               "from StockChange join Goods on StockChange.Goods_ID=Goods.Goods_ID "
               "where StockChange.Goods_ID=%1 and StockChange.Chain_ID=%2")
               .arg(QuotedStr(goodsId), QuotedStr(chainId))
        + period(from, to) + QStringLiteral(" order by StockChange.ID");
}

QString purchaseSummarySql(const QString &chainId, const QString &from, const QString &to, const QString &search)
{
    // The quantities are summed with their sign, so a negative row lowers the total. A selected
    // column that is not a sum has to stand in the group by as well.
    return QStringLiteral("select StockChange.Goods_ID,Goods_Mc,Goods_dw,sum(sl) as sl,sum(sl*dj) as zje "
                          "from StockChange join Goods on StockChange.Goods_ID=Goods.Goods_ID "
                          "where StockChange.Chain_ID=%1 and zt in (1,2,3)")
               .arg(QuotedStr(chainId))
        + period(from, to) + searchCondition(QStringLiteral("StockChange.Goods_ID"), search)
        + QStringLiteral(" group by StockChange.Goods_ID,Goods_Mc,Goods_dw");
}

QString purchaseDetailSql(const QString &chainId, const QString &from, const QString &to, const QString &search)
{
    // One line per movement, ordered by ID and not by Date_Time.
    return QStringLiteral("select StockChange.Date_Time,ztsm,StockChange.Goods_ID,Goods_Mc,Goods_Tm,Goods_dw,sl,dj,"
                          "sl*dj*dzl as zje,StockChange.U_Name,bz "
                          "from StockChange join Goods on StockChange.Goods_ID=Goods.Goods_ID "
                          "where StockChange.Chain_ID=%1 and zt in (1,2,3)")
               .arg(QuotedStr(chainId))
        + period(from, to) + searchCondition(QStringLiteral("StockChange.Goods_ID"), search)
        + QStringLiteral(" order by StockChange.ID");
}

QString salesSummarySql(const QString &chainId, const QString &from, const QString &to, const QString &selectID,
                        const QString &search)
{
    // The factor dzl belongs inside the sum because each row has its own: 2 pieces at 10 with dzl
    // 0.9 and 1 piece at 10 with dzl 1 give 18 + 10 = 28.
    return QStringLiteral("select StockChange.Goods_ID,Goods_Mc,Goods_dw,sum(sl) as sl,sum(sl*dj*dzl) as zje "
                          "from StockChange join Goods on StockChange.Goods_ID=Goods.Goods_ID "
                          "where StockChange.Chain_ID=%1 and zt in (4,5)")
               .arg(QuotedStr(chainId))
        + period(from, to) + inCategories(QStringLiteral("Goods_Lx"), selectID)
        + searchCondition(QStringLiteral("StockChange.Goods_ID"), search)
        + QStringLiteral(" group by StockChange.Goods_ID,Goods_Mc,Goods_dw");
}

QString salesDetailSql(const QString &chainId, const QString &from, const QString &to, const QString &selectID,
                       const QString &search)
{
    // Uses the same conditions as salesSummarySql, so for equal arguments these lines add up to
    // its totals. A condition changed in one has to be changed in the other.
    return QStringLiteral("select StockChange.Date_Time,ztsm,StockChange.Goods_ID,Goods_Mc,Goods_Tm,Goods_dw,sl,dj,dzl,"
                          "sl*dj*dzl as zje,StockChange.U_Name,bz "
                          "from StockChange join Goods on StockChange.Goods_ID=Goods.Goods_ID "
                          "where StockChange.Chain_ID=%1 and zt in (4,5)")
               .arg(QuotedStr(chainId))
        + period(from, to) + inCategories(QStringLiteral("Goods_Lx"), selectID)
        + searchCondition(QStringLiteral("StockChange.Goods_ID"), search)
        + QStringLiteral(" order by StockChange.ID");
}

// Expects a row with the columns of goodsListSql; pickListSql, for one, does not select the
// exchange fields or the remark.
GoodsForm goodsFormFromRow(const DataSet &r)
{
    GoodsForm f;
    f.isNew = false;
    f.category = r.asString(QStringLiteral("Goods_Lx"));
    f.categoryName = r.asString(QStringLiteral("NoteName"));
    f.id = r.asString(QStringLiteral("Goods_ID"));
    f.name = r.asString(QStringLiteral("Goods_Mc"));
    f.unit = r.asString(QStringLiteral("Goods_dw"));
    // The column is the reverse of the flag: 0 means that stock is kept.
    f.stocked = r.asInteger(QStringLiteral("Goods_Kcsp")) == 0;
    // Both kinds keep their sale price in Goods_Xsje, but the form has a separate field for each.
    // goodsPacket makes the same choice on the way back.
    if (f.stocked) {
        f.purchasePrice = r.asFloat(QStringLiteral("Goods_Jhje"));
        f.salePrice1 = r.asFloat(QStringLiteral("Goods_Xsje"));
        f.barcode = r.asString(QStringLiteral("Goods_Tm"));
    } else {
        f.salePrice2 = r.asFloat(QStringLiteral("Goods_Xsje"));
        f.personalService = r.value(QStringLiteral("Goods_Rgfw")).toBool();
    }
    f.exchangeable = r.value(QStringLiteral("Goods_Dhjfzt")).toBool();
    f.points = r.asInteger(QStringLiteral("Goods_Dhjf"));
    f.remark = r.asString(QStringLiteral("Goods_bz"));
    return f;
}

// Stops at the first empty field, so the order here decides which message comes up. Id and name
// are trimmed as in goodsPacket, so one made of blanks cannot pass here and then be sent empty.
Refusal checkGoodsForm(const GoodsForm &f)
{
    if (f.category.isEmpty())
        return {QStringLiteral("商品类型不能为空，请重新输入！"), GoodsField::Category};
    if (f.id.trimmed().isEmpty())
        return {QStringLiteral("商品编码不能为空，请重新输入！"), GoodsField::Id};
    if (f.name.trimmed().isEmpty())
        return {QStringLiteral("商品名称不能为空，请重新输入！"), GoodsField::Name};
    return {};
}

Packet goodsPacket(const GoodsForm &f, const Operator &op)
{
    // The kind decides which inputs count. Goods without stock send purchase price and opening
    // stock as 0, and stocked goods send personal service as false, whatever the form still holds
    // from the other kind.
    const bool s = f.stocked;
    DataSet ds;
    packetrow::fillOne(ds, packets::goodsFields(), {
        {"Goods_ID", f.id.trimmed()},
        {"Goods_Mc", f.name.trimmed()},
        {"Goods_Tm", f.barcode},
        {"Goods_dw", f.unit},
        {"Goods_Lx", f.category},
        {"Goods_zt", true},
        {"Goods_Kcsp", s ? 0 : 1},
        {"Goods_Jhje", s ? roundedAmount(f.purchasePrice) : 0.0},
        {"Goods_Xsje", roundedAmount(s ? f.salePrice1 : f.salePrice2)},
        {"Goods_Rgfw", s ? false : f.personalService},
        {"Goods_Dhjfzt", f.exchangeable},
        {"Goods_Dhjf", f.points},
        {"Goods_bz", f.remark},
        {"Kcsl", s ? f.openingStock : 0.0},
        {"zt", f.isNew},
        {"Chain_ID", op.chainId},
        {"Chain_Name", op.chainName},
        {"U_Name", op.userName},
    });
    return ds.toPacket();
}

// Each id becomes a row with only Goods_ID set; an empty list gives a packet without rows.
Packet retypePacket(const QStringList &ids)
{
    DataSet ds;
    ds.createDataSet(packets::retypeFields());
    for (const QString &id : ids)
        packetrow::append(ds, {{"Goods_ID", id}});
    return ds.toPacket();
}

// purchasePacket sends this same total, so a screen that shows it agrees with what is sent.
Money PurchaseLine::total() const
{
    return packets::purchaseLineTotal(price, quantity);
}

QString checkPurchaseQuantity(double quantity)
{
    // Only zero is refused; a negative quantity passes.
    return quantity == 0 ? QStringLiteral("请输入数量！") : QString();
}

// The rows keep the order of the lines. Prices are rounded on the way in, quantities and stock are
// not.
Packet purchasePacket(const QVector<PurchaseLine> &lines)
{
    DataSet ds;
    ds.createDataSet(packets::purchaseLineFields());
    for (const PurchaseLine &l : lines)
        packetrow::append(ds, {{"Goods_ID", l.id},
                               {"Goods_Mc", l.name},
                               {"NoteName", l.category},
                               {"dj", roundedAmount(l.price)},
                               {"sl", l.quantity},
                               {"zje", l.total().toDouble()},
                               {"Goods_dw", l.unit},
                               {"Kcsl", l.stock},
                               {"Goods_Jhje", roundedAmount(l.referencePrice)}});
    return ds.toPacket();
}

// The order is fixed: autoMapping stores its results by position in this list, and importPacket
// reads them through the Im constants.
QStringList importFieldNames()
{
    return {QStringLiteral("商品编码"), QStringLiteral("商品名称"), QStringLiteral("单位"),
            QStringLiteral("商品类型"), QStringLiteral("商品条码"), QStringLiteral("进货单价"),
            QStringLiteral("销售单价"), QStringLiteral("备注"),     QStringLiteral("库存数量")};
}

// The extra first entry stands for "no column", so a choice of 0 means not mapped and sheet column
// c is choice c + 1.
QStringList sheetHeaders(const xls::Sheet &sheet)
{
    return QStringList{QStringLiteral("无")} + sheet.headers();
}

QVector<int> autoMapping(const QStringList &headers)
{
    const QStringList fields = importFieldNames();
    QVector<int> mapping(fields.size(), 0);
    for (int f = 0; f < fields.size(); ++f) {
        // The heading must match the field name exactly, and the first of two equal ones wins.
        // Headers 无, 商品名称, 商品编码 give mapping[0] = 2 and mapping[1] = 1; a field not found gets -1
        // here and 0 in the mapping.
        const int i = headers.indexOf(fields[f]);
        mapping[f] = i > 0 ? i : 0;
    }
    return mapping;
}

namespace {

QString mapped(const xls::Sheet &sheet, int row, const QVector<int> &mapping, int field)
{
    // A choice of 2 reads sheet column 1. value() gives 0 past the end, so a mapping that is too
    // short counts as not mapped.
    const int column = mapping.value(field);
    return column > 0 ? sheet.cell(row, column - 1) : QString();
}

// Reads a decimal point whatever the machine's locale. Empty text, words and "1,200" with its
// separator all give 0, and the import goes on without a message.
double numberOrZero(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}

} // namespace

// Imported goods are sent as new and as stocked (zt true, Goods_Kcsp 0). The category cell goes in
// twice, as Goods_Lx and as splx.
Packet importPacket(const xls::Sheet &sheet, int row, const QVector<int> &mapping, const Operator &op)
{
    auto cell = [&](int field) { return mapped(sheet, row, mapping, field); };
    DataSet ds;
    packetrow::fillOne(ds, packets::goodsImportFields(), {
        {"Goods_ID", cell(ImId).trimmed()},
        {"Goods_Mc", cell(ImName).trimmed()},
        {"Goods_Tm", cell(ImBarcode)},
        {"Goods_dw", cell(ImUnit)},
        {"Goods_Lx", cell(ImCategory)},
        {"Goods_zt", true},
        {"Goods_Kcsp", 0},
        {"Goods_Jhje", roundedAmount(numberOrZero(cell(ImPurchasePrice)))},
        {"Goods_Xsje", roundedAmount(numberOrZero(cell(ImSalePrice)))},
        {"Goods_Rgfw", false},
        {"Goods_Dhjfzt", false},
        {"Goods_Dhjf", 0},
        {"Goods_bz", cell(ImRemark)},
        {"Kcsl", numberOrZero(cell(ImStock))},
        {"zt", true},
        {"Chain_ID", op.chainId},
        {"Chain_Name", op.chainName},
        {"splx", cell(ImCategory)},
        {"U_Name", op.userName},
    });
    return ds.toPacket();
}

QStringList runImport(const xls::Sheet &sheet, const QVector<int> &mapping, const Operator &op, const ImportCall &call)
{
    // Without an id column no row could be recognised. The empty log, without even the opening
    // line, tells the caller that nothing was started.
    if (mapping.value(ImId) <= 0)
        return {};
    QStringList log{QStringLiteral("开始导入数据")};
    for (int row = 1; row < 65535; ++row) {
        // The first blank id ends the import, so rows below a gap are not read.
        if (mapped(sheet, row, mapping, ImId).trimmed().isEmpty())
            break;
        const Packet p = importPacket(sheet, row, mapping, op);
        // Read by position, unlike the filling by name, so it depends on the field order of
        // goodsImportFields().
        const QString name = p.rows.first().value(1).toString();
        // A refused row is logged with its reason and the loop goes on; rows sent before it are
        // not taken back.
        const CallResult r = call(p);
        log << (r.ok ? QStringLiteral("导入商品：%1成功").arg(name)
                     : QStringLiteral("导入商品：%1失败，失败原因：%2").arg(name, r.reason));
    }
    return log;
}

} // namespace goods
