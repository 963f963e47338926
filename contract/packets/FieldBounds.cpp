/*
 * Looks up the tables of count bounds and text sizes at run time and words the refusals that go
 * with them. A check of a packet gathers the bounds declared for its method and parameter, walks
 * the matching columns and returns the first refusal, or an empty string when all values fit.
 * Captions come from a table built once, and the wording of a row's prefix is shared, so that a
 * refusal names both the box and the row. Nothing here changes a packet or keeps state between
 * calls.
 */
#include "contract/packets/FieldBounds.h"

#include <QHash>
#include <QVarLengthArray>

#include <cmath>

namespace packets {

namespace {

bool same(const char *declared, const QString &name)
{
    return sameFieldName(name, QLatin1String(declared));
}

// The captions the screens give the boxes of the packets' and parameters'
// texts, by field name in lower case. One name means one thing in every
// packet ("bz" is the remark wherever it comes).
const QHash<QString, QString> &captions()
{
    // Filled once, on the first call, and only read afterwards. The keys must be written in lower
    // case, because the lookups lower the name they are given: a key with a capital would never be
    // found.
    static const QHash<QString, QString> all = [] {
        static const char *const pairs[][2] = {
            {"bz", "备注"}, {"fkbz", "付款单号"}, {"fkfs", "付款方式"}, {"m_fkfs", "付款方式"},
            {"u_name", "操作员"}, {"u_id", "操作员编号"}, {"appid", "程序标识"},
            {"chain_id", "分店编号"}, {"chain_name", "分店名称"}, {"old_chain_name", "原分店名称"},
            {"chain_address", "分店地址"}, {"chain_tel", "分店电话"}, {"chain_bz", "分店备注"},
            {"hykh", "会员卡号"}, {"m_hykh", "会员卡号"}, {"ykh", "原卡号"}, {"xkh", "新卡号"},
            {"m_hymc", "会员姓名"}, {"m_hylx", "会员类型"}, {"m_hylxmc", "会员类型名称"},
            {"m_jrrq", "入会日期"}, {"m_kkrq", "开卡日期"}, {"m_dqrq", "到期日期"}, {"m_csrq", "出生日期"},
            {"dr_kkrq", "开卡日期"}, {"dr_dqrq", "到期日期"},
            {"m_lxdh", "联系电话"}, {"m_mm", "消费密码"}, {"m_zjhm", "证件号码"}, {"m_xb", "性别"},
            {"m_lxdz", "联系地址"}, {"m_jsjl", "健身教练"}, {"m_hjgw", "会籍顾问"}, {"m_jsxq", "健身需求"},
            {"m_ygbh", "衣柜编号"}, {"m_jsrid", "介绍人卡号"}, {"m_jsrmc", "介绍人"}, {"m_xxly", "信息来源"},
            {"m_bz", "备注"}, {"m_idkh", "ID卡号"}, {"openid", "微信标识"}, {"nickname", "微信昵称"},
            {"hylx_id", "类型编号"}, {"hylx_mc", "类型名称"}, {"hylx_bz", "备注"},
            {"hylx_sd_rq1", "时段一"}, {"hylx_sd_rq2", "时段二"}, {"hylx_sd_rq3", "时段三"},
            {"goods_id", "商品编码"}, {"goods_mc", "商品名称"}, {"goods_tm", "条形码"}, {"goods_dw", "单位"},
            {"goods_lx", "商品类型"}, {"goods_bz", "备注"}, {"splx", "商品类型"}, {"notename", "商品类型"},
            {"lbid", "商品类型"},
            {"spid", "商品编码"}, {"spmc", "商品名称"}, {"dw", "单位"}, {"yg", "销售员工"},
            {"gmrq", "购买日期"}, {"dqrq", "到期日期"}, {"ygmc", "教练"}, {"xmmc", "项目名称"},
            {"sjgl_zt", "私教状态"}, {"rq", "消费时间"}, {"jsjl", "教练"},
            {"ygbh", "衣柜编号"}, {"yygbh", "原衣柜编号"}, {"ksrq", "开始时间"}, {"jsrq", "结束时间"},
            {"mcqz", "名称前缀"}, {"ygxx_bz", "备注"},
            {"old_id", "原衣柜编号"}, {"ygxx_id", "衣柜编号"}, {"ygxx_mc", "衣柜名称"}, {"old_hykh", "原租用会员卡号"},
            {"old_hylx", "原会员类型"}, {"old_kkrq", "原开卡日期"}, {"old_dqrq", "原到期日期"}, {"old_mm", "原消费密码"},
            {"sk_jsjl", "健身教练"}, {"sk_bz", "备注"},
            {"personnel_id", "员工编号"}, {"personnel_mc", "员工姓名"}, {"personnel_mc_old", "原员工姓名"},
            {"personnel_zw", "职务"}, {"personnel_lxdh", "联系电话"}, {"personnel_lxdz", "联系地址"},
            {"personnel_bz", "备注"},
            {"xm_mc", "项目名称"}, {"xm_bz", "备注"}, {"qjlx", "请假类型"}, {"qjlx_bz", "备注"},
            {"xjrq", "销假时间"},
        };
        QHash<QString, QString> byName;
        // A key listed twice would silently keep the later caption, since insert replaces the
        // value. Captions are decoded as UTF-8, keys as Latin-1.
        for (const auto &p : pairs)
            byName.insert(QString::fromLatin1(p[0]), QString::fromUtf8(p[1]));
        return byName;
    }();
    return all;
}

} // namespace

const CountBound *countBound(const QString &method, const QString &param, const QString &field)
{
    for (const CountBound &b : kCountBounds) {
        if (!same(b.method, method) || !same(b.param, param))
            continue;
        // An empty `field` matches only an entry whose field is null, so ("Update_Hyjf", "jf")
        // finds the bound 0 to 1000000 of the plain parameter. The null test comes before the
        // comparison, which needs a real name.
        if (field.isEmpty() ? b.field == nullptr : (b.field != nullptr && same(b.field, field)))
            return &b;
    }
    return nullptr;
}

QString amountRefusal(const QString &what)
{
    // %2 stands twice in the text and one argument fills both places, so the lower limit is always
    // the upper one with a minus sign.
    return QStringLiteral("%1超出范围：不能大于%2，也不能小于-%2！").arg(what, rules::maxAmount().toText());
}

QString countBoundRefusal(const CountBound &b, double value)
{
    // Fifteen significant digits keep a large count readable: 1000001 appears as such, where the
    // default six would give 1e+06.
    return QStringLiteral("“%1”为%2，超出了允许的范围（%3至%4），不能保存！")
        .arg(QString::fromUtf8(b.caption), QString::number(value, 'g', 15))
        .arg(b.least)
        .arg(b.most);
}

QString packetCountRefusal(const QString &method, const QString &param, const Packet &p)
{
    // The packet's bounds first, then each field among those few only.
    QVarLengthArray<const CountBound *, 8> bounds;
    // Entries with a null field bound plain parameters, not packet columns, and are left out. That
    // also makes the use of c->field below valid.
    for (const CountBound &b : kCountBounds)
        if (b.field != nullptr && same(b.method, method) && same(b.param, param))
            bounds.append(&b);
    if (bounds.isEmpty())
        return QString();
    // Goes column by column, then down the rows: a fault in the last row of an earlier column is
    // reported before one in the first row of a later column.
    for (int i = 0; i < p.fields.size(); ++i) {
        const CountBound *b = nullptr;
        for (const CountBound *c : std::as_const(bounds))
            if (same(c->field, p.fields[i].name)) {
                b = c;
                break;
            }
        if (!b)
            continue;
        for (int r = 0; r < p.rows.size(); ++r) {
            // A row shorter than the layout, or a cell without a value, counts as not given and
            // passes; the size test must come first, as it guards the index.
            if (i >= p.rows[r].size() || !p.rows[r][i].isValid())
                continue;
            const QVariant &cell = p.rows[r][i];
            // A blank text is also taken as not given. Without this it would fail the conversion
            // below and be refused as no number.
            if (cell.typeId() == QMetaType::QString && cell.toString().trimmed().isEmpty())
                continue;
            bool ok = false;
            const double v = cell.toDouble(&ok);
            const QString row = rowOfRefusal(p, r);
            // NaN needs its own test: it compares false with both limits and would slip through
            // the range check.
            if (!ok || !std::isfinite(v))
                return QStringLiteral("%1“%2”不是正确的数字，不能保存！").arg(row, QString::fromUtf8(b->caption));
            // Both limits are themselves allowed: with a least of -1, as for M_Cs of
            // Update_Member, -1 passes and -2 is refused.
            if (v < double(b->least) || v > double(b->most))
                return row + countBoundRefusal(*b, v);
        }
    }
    return QString();
}

const TextParamSize *textParamSize(const QString &method, const QString &param)
{
    // The result points into the constant table, so it stays valid for the whole run and the
    // caller must not free it.
    for (const TextParamSize &t : kTextParamSizes)
        if (same(t.method, method) && same(t.param, param))
            return &t;
    return nullptr;
}

QString fieldCaption(const QString &name)
{
    // An unknown name comes back in the letter case it was passed in, not lowered.
    return captions().value(name.toLower(), name);
}

bool hasFieldCaption(const QString &name)
{
    return captions().contains(name.toLower());
}

QString rowOfRefusal(const Packet &p, int row)
{
    // A row number out of range gives an empty text as well, so a caller can put the result in
    // front of any message unchecked.
    if (p.rows.size() <= 1 || row < 0 || row >= p.rows.size())
        return QString();
    // The code and the name of what a row is about, in the names the
    // packets give them.
    static const char *const codes[] = {"spid", "Goods_ID", "M_Hykh", "hykh", "Ygbh", "Ygxx_ID"};
    static const char *const names[] = {"spmc", "Goods_Mc", "M_Hymc", "hymc", "Ygxx_Mc", "Personnel_Mc"};
    const auto first = [&](const auto &candidates) {
        for (const char *c : candidates) {
            // Candidates are tried in the order listed, and a missing column, a short row or a
            // blank cell moves on to the next: a row with an empty spid can still be named by its
            // Goods_ID.
            const int i = fieldIndexIn(p.fields, QString::fromLatin1(c));
            const QString v = i >= 0 && i < p.rows[row].size() ? p.rows[row][i].toString().trimmed() : QString();
            if (!v.isEmpty())
                return v;
        }
        return QString();
    };
    QStringList item;
    for (const QString &v : {first(codes), first(names)})
        if (!v.isEmpty())
            item << v;
    if (item.isEmpty())
        return QStringLiteral("第%1行的").arg(row + 1);
    // The row's own text is filled in last, so a percent sign in a goods name is not taken for a
    // place to fill.
    return QStringLiteral("第%1行（%2）的").arg(row + 1).arg(item.join(QLatin1Char(' ')));
}

QString textSizeRefusal(const QString &caption, qsizetype length, int size, const QString &where)
{
    // Only words the refusal; the caller has already compared the length with the size. An empty
    // `where` leaves the sentence starting at the caption.
    return QStringLiteral("%1“%2”有%3个字符，超过了允许的%4个字符，请缩短后再保存！")
        .arg(where, caption)
        .arg(length)
        .arg(size);
}


} // namespace packets
