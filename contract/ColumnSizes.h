#pragma once
// The sizes of the text columns the screens write with their own
// statements (Exec_SQL) rather than through a method's packet or parameter,
// each with the caption of the box it is typed into. Both ends hold a typed
// text to them: the desk refuses an over-long one before it sends the
// statement (`columns::typedTextRefusal`), and the server's triggers refuse
// it whichever client sent it (schema::triggers), in the words of a
// packet's refusal. The server's table descriptions take the varchar
// columns' sizes from here; a memo column (text without a size) keeps its
// type and is bounded by its size here alone. A screen's box for one takes
// at most as many characters, so that the ends cannot drift apart.

#include <QList>
#include <QString>

#include <string_view>

namespace columns {

struct ColumnSize {
    const char *table;
    const char *column;
    int size;
    const char *caption;
};

inline constexpr ColumnSize kColumnSizes[] = {
    {"Users", "U_Name", 50, "操作员名称"},
    {"U_Qx", "Qx_Name", 50, "权限组名称"},
    {"Sjxm", "Sjxm_Mc", 100, "项目名称"},
    {"Temp_Hyxx", "Temp_Mc", 50, "会员姓名"},
    {"Temp_Hyxx", "Temp_Lxdh", 20, "联系电话"},
    {"Temp_Hyxx", "Temp_Lxdz", 100, "联系地址"},
    {"Temp_Hyxx", "Temp_Bz", 200, "备注信息"},
    {"SMS_SYS", "SMS_Name", 50, "用户名称"},
    {"SMS_SYS", "hysr_nr", 500, "会员生日短信内容"},
    {"SMS_SYS", "hyjf_nr", 500, "储值交费短信内容"},
    {"SMS_SYS", "hyxf_nr", 500, "会员消费短信内容"},
    {"SMS_SYS", "hjjf_nr", 500, "会籍交费短信内容"},
    {"SMS_SYS", "jsdj_nr", 500, "健身登记短信内容"},
    {"Kq_Setup", "Zmbz", 10, "报表中周末显示的符号"},
    {"Kq_Sbsd", "Sbsd_Mc", 50, "时段名称"},
    {"Kq_Ygqj", "Ygqj_yy", 200, "请假原因"},
    {"Sjtx", "Sjtx_Bz", 500, "提醒内容"},
    {"Goods_Class", "NoteName", 50, "商品类型"},
    {"Xtcs", "Personnel_Zw", 2000, "职务"},
    {"Xtcs", "Goods_Dw", 2000, "单位"},
    {"Xtcs", "Fkfs", 2000, "付款方式"},
    {"Xtcs", "Jsxq", 2000, "健身需求"},
    {"Xtcs", "Xxly", 2000, "信息来源"},
    {"Xtcs", "jfbz_add", 2000, "增加积分备注"},
    {"Xtcs", "jfbz_dec", 2000, "减少积分备注"},
};

// The declared entry of `table`.`column`; nullptr when there is none.
inline const ColumnSize *find(std::string_view table, std::string_view column)
{
    for (const ColumnSize &c : kColumnSizes)
        if (table == c.table && column == c.column)
            return &c;
    return nullptr;
}

// The size of `table`.`column`; 0 when it is not declared (a column named
// at run time, as a template's is).
constexpr int sizeOf(std::string_view table, std::string_view column)
{
    for (const ColumnSize &c : kColumnSizes)
        if (table == c.table && column == c.column)
            return c.size;
    return 0;
}

// The same at compile time: a column the table above lacks does not compile.
consteval int size(std::string_view table, std::string_view column)
{
    const int s = sizeOf(table, column);
    if (s == 0)
        throw "no column size declared";
    return s;
}

// One text an operator typed, as a statement writes it into `table`.`column`
// (the declared pair: a pair the table above lacks is a fault of the
// caller's, refused as such).
struct Typed {
    const char *table;
    const char *column;
    QString text;
};

// The refusal of the first text longer than its column's size, naming its
// box as a packet's refusal does ("“提醒内容”有501个字符…"); empty when all
// fit.
QString typedTextRefusal(const QList<Typed> &texts);

} // namespace columns
