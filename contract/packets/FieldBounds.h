#pragma once
// The bounds the writing methods hold their values to, declared once for
// both ends: the server refuses a call with a value out of bounds before
// its transaction opens, and a screen reads the same table for the most its
// box may take. Three kinds:
//  - the counts and quantities in packets and plain Integer parameters
//    (visits, days, lessons, pieces, points), with their least and most;
//  - the sizes of text parameters outside packets (the packets' texts have
//    their sizes in their layouts, PacketLayouts.h);
//  - the caption a screen shows for a field, so that a refusal names the
//    box the operator typed into, not the column.
// Field and parameter names match without regard to letter case, as the
// handlers read them.

#include "contract/Rules.h"
#include "contract/packets/LeavePacket.h"
#include "contract/packets/PointsPacket.h"
#include "platform/base/data/Packet.h"
#include "platform/base/rpc/Logon.h"

#include <QString>

#include <string_view>

namespace packets {

// Points one manual adjustment or one redemption line moves: far more than
// any studio grants at once, and an addition of that many twice over still
// fits a packet Integer.
inline constexpr qint64 kMaxPointsChange = 1000000;
// Points a payment books at once: one point a yuan of the largest amount.
inline constexpr qint64 kMaxBookedPoints = 100000000;

// One bounded count: `field` of the packet parameter `param`, or the
// Integer parameter `param` itself when `field` is null.
struct CountBound {
    const char *method;
    const char *param;
    const char *field;
    qint64 least;
    qint64 most;
    const char *caption;
};

inline constexpr CountBound kCountBounds[] = {
    {"Update_Hylx", "v0", "Hylx_Cs", 0, rules::kMaxCount, "有效次数"},
    {"Update_Hylx", "v0", "Hylx_Ts", 0, rules::kMaxCount, "有效天数"},
    {"Update_Hylx", "v0", "Hylx_Sd_Cs", 0, rules::kMaxCount, "时段次数"},
    {"Update_Hylx", "v0", "Hylx_Mtdjhy", 0, rules::kMaxCount, "每天前几名登记"},
    {"Update_Hylx", "v0", "Hylx_Mtdjhy_jf", 0, kMaxPointsChange, "登记奖励积分"},
    {"Update_Hylx", "v0", "Hylx_Hybk_jf", 0, kMaxPointsChange, "介绍办卡奖励积分"},
    {"Update_Ygxx", "v0", "Ygxx_ID1", 0, rules::kMaxCount, "起始编号"},
    {"Update_Ygxx", "v0", "Ygxx_ID2", 0, rules::kMaxCount, "结束编号"},
    {"Update_Goods", "v0", "Goods_Dhjf", 0, kMaxBookedPoints, "兑换积分"},
    {"Update_Goods", "v0", "Kcsl", 0, rules::kMaxCount, "库存数量"},
    {"Update_Goods_Jh", "v0", "sl", 0, rules::kMaxCount, "进货数量"},
    {"Update_Goods_Th", "v0", "sl", 0, rules::kMaxCount, "退货数量"},
    {"Update_Member", "v0", "M_Cs", -1, rules::kMaxCount, "有效次数"},
    {"Update_Member", "v0", "M_Ts", -1, rules::kMaxCount, "有效天数"},
    {"Update_Member", "v0", "Dr_Cs", -1, rules::kMaxCount, "剩余次数"},
    {"Update_Member", "v0", "Old_Cs", -1, rules::kMaxCount, "原有效次数"},
    {"Update_Member", "v0", "Old_Ts", -1, rules::kMaxCount, "原有效天数"},
    {"Update_Hyxf_Hj", "v0", "M_Cs", -1, rules::kMaxCount, "续卡次数"},
    {"Update_Hyxf_Hj", "v0", "M_Ts", -1, rules::kMaxCount, "续卡天数"},
    {"Update_Hyxf_Hj", "v0", "Old_Cs", -1, rules::kMaxCount, "原有效次数"},
    {"Update_Hyxf_Hj", "v0", "Old_Ts", -1, rules::kMaxCount, "原有效天数"},
    {"Update_Hyxf_Hj", "v0", "M_Jf", 0, kMaxBookedPoints, "本次积分"},
    {"Update_Hyxf_HjTf", "v0", "tfts", 0, rules::kMaxCount, "退费天数"},
    {"Update_Hyxf_HjTf", "v0", "tfcs", 0, rules::kMaxCount, "退费次数"},
    {"Update_Sjgl", "v0", "Sl", 0, rules::kMaxCount, "购买数量"},
    {"Update_Sjxf", "v0", "sl", 0, rules::kMaxCount, "消费次数"},
    {"Update_Hyxf", "v0", "jf", -kMaxBookedPoints, kMaxBookedPoints, "本次积分"},
    {"Update_Hyxf", "v1", "sl", 0, rules::kMaxCount, "消费数量"},
    {"Update_Dhsp", "v1", "sl", 0, rules::kMaxCount, "兑换数量"},
    {"Update_Dhsp", "v1", "jf", 0, kMaxBookedPoints, "兑换积分"},
    {"Update_Hyjf", "jf", nullptr, 0, kMaxPointsChange, "调整积分"},
};

// The most a screen's box for the count may take, by the names as declared
// ("Update_Hyjf", "jf"), at compile time: a name the table lacks does not
// compile where a constant is needed.
constexpr qint64 countMost(std::string_view method, std::string_view param, std::string_view field = {})
{
    for (const CountBound &b : kCountBounds)
        if (method == b.method && param == b.param && (field.empty() ? b.field == nullptr : b.field != nullptr && field == b.field))
            return b.most;
    throw "no bound declared";
}

// The bound of `field` in `method`'s packet `param` (field empty: of the
// Integer parameter itself); nullptr when it has none.
const CountBound *countBound(const QString &method, const QString &param, const QString &field = QString());

// The refusal of an amount beyond rules::amountInRange, naming it ("实收金额").
QString amountRefusal(const QString &what);

// The refusal of `value` beyond `b`, naming its caption and its range.
QString countBoundRefusal(const CountBound &b, double value);
// The refusal of the first count of `p`, the packet parameter `param` of
// `method`, that is no number or lies beyond its bound; empty when all fit.
QString packetCountRefusal(const QString &method, const QString &param, const Packet &p);

// One stored text parameter outside packets and its size in characters.
struct TextParamSize {
    const char *method;
    const char *param;
    int size;
    const char *caption;
};

inline constexpr TextParamSize kTextParamSizes[] = {
    {"czydl", "U_Name", 50, "操作员"},
    {"czydl", "AppID", logon::kIdentitySize, "程序标识"},
    {"Delete_Goods", "Goods_id", 20, "商品编码"},
    {"Delete_Goods", "U_Name", 50, "操作员"},
    {"Update_Spxx_lb", "Lbid", 20, "商品类型"},
    {"Update_Goods_Jh", "Chain_ID", 20, "分店编号"},
    {"Update_Goods_Jh", "Chain_Name", 100, "分店名称"},
    {"Update_Goods_Jh", "U_Name", 50, "操作员"},
    {"Update_Goods_Th", "Chain_ID", 20, "分店编号"},
    {"Update_Goods_Th", "Chain_Name", 100, "分店名称"},
    {"Update_Goods_Th", "U_Name", 50, "操作员"},
    {"Update_Image", "M_id", 20, "编号"},
    {"Update_Image", "zt", 20, "照片类型"},
    {"Delete_Hyxx", "hykh", 20, "会员卡号"},
    {"Delete_Hyxx", "u_name", 50, "操作员"},
    {"Hykk", "hykh", 20, "会员卡号"},
    {"Hykk", "u_name", 50, "操作员"},
    {"Update_Hyqj", "hykh", 20, "会员卡号"},
    {"Update_Hyqj", "ksrq", 20, "开始时间"},
    {"Update_Hyqj", "jsrq", 20, "结束时间"},
    {"Update_Hyqj", "bz", kLeaveRemarkSize, "备注"},
    {"Update_Hyqj", "Chain_ID", 20, "分店编号"},
    {"Update_Hyxj", "xjrq", 20, "销假时间"},
    {"Update_Hyjf", "hykh", 20, "会员卡号"},
    {"Update_Hyjf", "bz", kPointsRemarkSize, "备注"},
    {"Update_Hyjf", "Chain_ID", 20, "分店编号"},
    {"Settle_Request", "AppID", logon::kIdentitySize, "程序标识"},
};

// The size of `method`'s text parameter `param` as declared above, at
// compile time for a screen's box: a name the table lacks does not compile
// where a constant is needed.
constexpr int textSize(std::string_view method, std::string_view param)
{
    for (const TextParamSize &t : kTextParamSizes)
        if (method == t.method && param == t.param)
            return t.size;
    throw "no size declared";
}

// The size of `method`'s text parameter `param`; nullptr when it has none.
const TextParamSize *textParamSize(const QString &method, const QString &param);

// The caption a screen shows for the field or parameter `name` ("bz":
// "备注"); the name itself when none is declared.
QString fieldCaption(const QString &name);
// Whether a caption is declared for `name`.
bool hasFieldCaption(const QString &name);

// How a refusal names row `row` (from 0) of `p`: nothing in a packet of one
// row; else "第2行（00002 瑜伽袜）的" with the row's code and name where the
// packet carries them (the business refusals name goods and members so),
// "第2行的" where it carries neither.
QString rowOfRefusal(const Packet &p, int row);

// The refusal of a text of `length` characters where `size` fit, naming
// the box by its caption, after `where` (a row: rowOfRefusal).
QString textSizeRefusal(const QString &caption, qsizetype length, int size, const QString &where = QString());
// The same worded before the length is known, as the server's triggers
// word it (a trigger's refusal is a fixed text). Inline: the schema's
// sources also build without the contract's library.
inline QString textSizeRefusal(const QString &caption, int size)
{
    return QStringLiteral("“%1”超过了允许的%2个字符，请缩短后再保存！").arg(caption).arg(size);
}

} // namespace packets
