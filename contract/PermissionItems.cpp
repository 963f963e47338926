/*
 * Turns module and item numbers into the names, captions and column names of the permission table,
 * and reads single rights out of a stored string. Modules and items both count from 1, while lists
 * and strings index from 0, hence the item - 1 below. Numbers outside the table give empty
 * results, not errors.
 */
#include "contract/PermissionItems.h"

namespace qx {

namespace {

QStringList list(std::initializer_list<const char *> texts)
{
    QStringList out;
    for (const char *t : texts)
        out << QString::fromUtf8(t);
    return out;
}

} // namespace

const QStringList &items(int module)
{
    // Position is meaning here: the constants in qx::item and the characters of stored permission
    // strings both count along these lists. A new item belongs at the end, since one inserted
    // earlier would shift the rights already stored.
    static const QStringList hyxf = list({"会员健身登记", "添加消费", "会员退货", "会籍续费", "会籍退费", "储值交费",
                                          "储值退费", "购买私教", "私教消费", "添加提醒", "修改提醒", "删除提醒",
                                          "添加兑换商品", "删除兑换商品", "添加会员请假", "会员销假", "删除会员请假",
                                          "选择衣柜", "衣柜续费", "选择教练", "清除教练", "消费时修改单价",
                                          "消费时修改总金额"});
    static const QStringList hygl = list({"意向会员", "查看会员信息", "添加会员信息", "修改会员信息", "删除会员信息",
                                          "导出打印会员信息", "导入会员信息", "会籍续费", "会籍退费", "会员交费查询",
                                          "储值交费", "储值退费", "会员还款", "会员请假", "私教管理", "事件提醒",
                                          "衣柜管理", "添加会员时修改实收金额", "修改有效天数或次数", "修改照片",
                                          "会员换卡", "修改会员密码", "自定义会籍续费"});
    static const QStringList spgl = list({"商品信息", "库存查询", "商品进货", "商品退货", "商品采购查询", "商品销售查询"});
    static const QStringList ygkq = list({"员工设置", "上班时间设置", "考勤规则", "员工考勤", "员工请假", "考勤记录查询",
                                          "考勤汇总"});
    static const QStringList tjbb = list({"会员消费统计", "兑换商品统计", "会员交费统计", "私教消费统计", "员工业绩统计",
                                          "会员来访统计", "营业报表"});
    static const QStringList xtsz = list({"会员类型", "衣柜设置", "员工设置", "操作员设置", "打印设置", "操作日志",
                                          "分店设置", "其它设置", "权限组设置", "交班管理", "短信群发", "系统初始化"});
    static const QStringList mobile = list({"查询会员信息", "健身登记", "会籍续费", "查询来访记录", "查询在店情况",
                                            "查询会籍交费", "查询储值交费", "查询会员还款", "查询会员欠款", "查询购买私教",
                                            "查询会员消费", "参数设置", "主界面显示会员人数", "主界面显示来访记录",
                                            "主界面显示在店人数", "主界面显示会籍续费", "主界面显示储值交费",
                                            "主界面显示会员还款", "主界面显示会员欠款", "主界面显示购买私教",
                                            "主界面显示会员消费", "意向会员"});
    // Returned for an unknown module, so callers get a valid reference whose size is 0.
    static const QStringList none;
    switch (module) {
    case Hyxf: return hyxf;
    case Hygl: return hygl;
    case Spgl: return spgl;
    case Ygkq: return ygkq;
    case Tjbb: return tjbb;
    case Xtsz: return xtsz;
    case Mobile: return mobile;
    default: return none;
    }
}

QString columnName(int module)
{
    // The empty first entry lets the module number index directly; the bound of 7 below must grow
    // with the array.
    static const char *const names[] = {"", "Qx_Hyxf", "Qx_Hygl", "Qx_Spgl", "Qx_Ygkq", "Qx_Tjbb", "Qx_Xtsz", "Qx_Mobile"};
    return module >= 1 && module <= 7 ? QString::fromLatin1(names[module]) : QString();
}

QString moduleTitle(int module)
{
    static const char *const titles[] = {"", "会员消费", "会员管理", "商品管理", "员工考勤", "统计报表", "系统设置", "手机端"};
    return module >= 1 && module <= 7 ? QString::fromUtf8(titles[module]) : QString();
}

QString itemCaption(int module, int item)
{
    const QStringList &l = items(module);
    // An unknown module also ends here, because its list is empty and item 1 already exceeds it.
    if (item < 1 || item > l.size())
        return QString();
    return QString::number(item) + QStringLiteral("、") + l[item - 1];
}

bool granted(const QString &rights, int item)
{
    // With rights "101", item 2 reads the "0" and is denied, while item 4 lies past the end and is
    // granted. Testing the range first keeps at() within the string; item::none passes by the
    // first test.
    return item < 1 || item > rights.size() || rights.at(item - 1) != QLatin1Char('0');
}

} // namespace qx
