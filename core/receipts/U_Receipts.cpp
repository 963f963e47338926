#include "core/receipts/U_Receipts.h"

#include "core/net/CallPath.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "core/receipts/U_Print.h"
#include "platform/base/Clock.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/report/Report.h"

#include "core/logic/UpperMoney.h"

#include <QApplication>
#include <QPair>
#include <QWidget>

namespace {

using Vars = QList<QPair<QString, QString>>;

const QString Yuan = QStringLiteral("元");

void runTemplate(const QString &name, const Vars &vars, bool showPrint, const DataSet *detail = nullptr)
{
    Report &r = RMReport1();
    try {
        r.loadFromFile(ReportTemplatePath(name));
    } catch (const std::exception &e) {
        msg::showMessage(QStringLiteral("打印失败:%1").arg(QString::fromUtf8(e.what())));
        return;
    }
    r.clearVariables();
    for (const auto &v : vars)
        r.setVariable(v.first, v.second);
    r.setDetailData(detail);
    QString error;
    const bool ok = r.run(showPrint, QApplication::activeWindow(), &error);
    r.setDetailData(nullptr);
    if (!ok)
        msg::showMessage(QStringLiteral("打印失败:%1").arg(error));
}

void memberLines(XpWriter &w, const QString &hykh, const QString &hymc, const QString &hylx)
{
    w.field(QStringLiteral("会员卡号："), hykh);
    w.field(QStringLiteral("会员姓名："), hymc);
    w.field(QStringLiteral("会员类型："), hylx);
}

void lockerLine(XpWriter &w, const TPrint_Ygcz &P)
{
    w.line(QStringLiteral("衣柜编号：") + P.ygbh + QStringLiteral(" 衣柜名称：") + P.ygmc);
}

void lateFee(XpWriter &w, const TPrint_Ygcz &P)
{
    if (!P.znj.isEmpty())
        w.field(QStringLiteral("滞纳金："), P.znj);
}

void closing(XpWriter &w, const QString &dateLabel, const QString &date, const QString &op, const QString &bz)
{
    w.field(dateLabel, date);
    w.field(QStringLiteral("操作员："), op);
    w.field(QStringLiteral("备注："), bz);
}

void dispatch(const std::function<void()> &xp, const std::function<void()> &pt)
{
    switch (CurrentReceiptRoute()) {
    case ReceiptRoute::None:
        return;
    case ReceiptRoute::ReceiptPrinter:
        xp();
        return;
    case ReceiptRoute::Template:
        pt();
        return;
    }
}

// The two result sets of a sale receipt; false after the call path showed
// its message.
bool loadSale(const QString &Hykh, const QString &Djid, bool withDiscount, DataSet &member, DataSet &lines)
{
    return Select_SQL(HyxfMemberSql(Hykh, withDiscount), member) && Select_SQL(HyxfLinesSql(Djid), lines);
}

} // namespace

// --- routing and shared pieces -------------------------------------------------------

ReceiptRoute CurrentReceiptRoute()
{
    const IniFile ini(apppaths::sysSetupIni());
    if (!ini.readBool(QStringLiteral("xp"), QStringLiteral("CheckBox_Dyxp"), false))
        return ReceiptRoute::None;
    return ini.readInteger(QStringLiteral("xp"), QStringLiteral("RadioButton_Xp"), 1) == 0 ? ReceiptRoute::ReceiptPrinter
                                                                                          : ReceiptRoute::Template;
}

Report &RMReport1()
{
    static Report report;
    return report;
}

QString ReportTemplatePath(const QString &name)
{
    return apppaths::file(QStringLiteral("report/") + name);
}

QString HyxfMemberSql(const QString &Hykh, bool withDiscount)
{
    return QStringLiteral("select M_Hykh, M_Hymc, M_Hylx, M_Jf, M_Lxdh, M_Xfje, M_Money, Hylx_Mc%1 "
                          "from Member left join Hylx on Hylx_ID = M_Hylx where M_Hykh = %2")
        .arg(withDiscount ? QStringLiteral(", Hylx_Dzl") : QString(), QuotedStr(Hykh));
}

QString HyxfLinesSql(const QString &Djid)
{
    return QStringLiteral("select Hyjfjl_Rq, Hyjfjl_Fkfs, Consumption_Spid, Goods_Mc, Goods_dw, Consumption_dj, "
                          "Hyjfjl_bcjf, Hyjfjl_Jfje, Hyjfjl_Bz, Consumption_sl, Consumption_dzl, Consumption_yg, "
                          "Consumption_dj * Consumption_sl * Consumption_dzl as zje, Hyjfjl.U_Name "
                          "from Hyjfjl, Consumption, Goods "
                          "where Consumption_id = Hyjfjl_djid and Consumption_Spid = Goods_ID "
                          "and (Hyjfjl_zt = 9 or Hyjfjl_zt = 10) and Hyjfjl_djid = %1 "
                          "order by Consumption.ID")
        .arg(QuotedStr(Djid));
}

QString RsdjMemberSql(const QString &Hykh)
{
    return QStringLiteral("select M_Hykh, M_Hymc, M_Jrrq, M_Fkfs, M_Lxdh, M_Zjhm, M_Xb, M_Lxdz, M_Kkrq, M_Dqrq, "
                          "M_Csrq, Hylx_Mc, M_Ssje, M_Hjgw, M_Bz "
                          "from Member left join Hylx on M_Hylx = Hylx_ID where M_Hykh = %1")
        .arg(QuotedStr(Hykh));
}

// --- check-in and registration form ------------------------------------------------------

void PrintJsdj_Xp(const TPrint_Jsdj &P, bool)
{
    PrintXpReceipt(P.P_sl, [&](XpWriter &w) {
        w.header(true, QStringLiteral("健身登记小票"));
        memberLines(w, P.hykh, P.hymc, P.hylx);
        w.field(QStringLiteral("剩余次数："), P.sycs);
        if (!P.dqrq.isEmpty())
            w.field(QStringLiteral("到期日期："), P.dqrq);
        w.field(QStringLiteral("打印时间："), Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        w.field(QStringLiteral("操作员："), U_Name);
        w.dashRule();
    });
}

void PrintRsdj(const QString &Hykh, bool Show_Print)
{
    DataSet m;
    if (!Select_SQL(RsdjMemberSql(Hykh), m))
        return;
    const double ssje = m.asCurrency(QStringLiteral("M_Ssje"));
    const auto s = [&](const char *f) { return m.asString(QString::fromLatin1(f)); };
    runTemplate(QStringLiteral("Rhdj.mtf"),
                {{QStringLiteral("年龄"), QString()},
                 {QStringLiteral("会员卡号"), s("M_Hykh")},
                 {QStringLiteral("会员姓名"), s("M_Hymc")},
                 {QStringLiteral("会员类型"), s("Hylx_Mc")},
                 {QStringLiteral("性别"), s("M_Xb")},
                 {QStringLiteral("出生日期"), s("M_Csrq")},
                 {QStringLiteral("证件号码"), s("M_Zjhm")},
                 {QStringLiteral("联系电话"), s("M_Lxdh")},
                 {QStringLiteral("联系地址"), s("M_Lxdz")},
                 {QStringLiteral("开卡日期"), s("M_Kkrq")},
                 {QStringLiteral("到期日期"), s("M_Dqrq")},
                 {QStringLiteral("入会会费小写"), MoneyText(ssje) + Yuan},
                 {QStringLiteral("入会会费大写"), UpperMoney(ssje)},
                 {QStringLiteral("会籍顾问"), s("M_Hjgw")},
                 {QStringLiteral("付款方式"), s("M_Fkfs")},
                 {QStringLiteral("备注"), s("M_Bz")}},
                Show_Print);
}

// --- private-lesson use -------------------------------------------------------------------

void PrintSjxf(const TPrint_Sjxf &P, bool Show_Print)
{
    dispatch([&] { PrintSjxf_Xp(P, Show_Print); }, [&] { PrintSjxf_Pt(P, Show_Print); });
}

void PrintSjxf_Xp(const TPrint_Sjxf &P, bool)
{
    PrintXpReceipt(-1, [&](XpWriter &w) {
        w.header(false, QStringLiteral("私教消费"));
        memberLines(w, P.hykh, P.hymc, P.hylx);
        w.dashRule();
        w.field(QStringLiteral("教练名称："), P.jlmc);
        w.field(QStringLiteral("项目名称："), P.xmmc);
        w.field(QStringLiteral("消费次数："), P.sl);
        w.field(QStringLiteral("剩余次数："), P.sysl);
        w.dashRule();
        closing(w, QStringLiteral("消费日期："), P.rq, P.u_name, P.bz);
        w.dashRule();
        w.line(QStringLiteral("会员签字："));
        w.line(QString());
        w.line(QString());
        w.line(QStringLiteral("请会员确认无误后签字，谢谢！"));
    });
}

void PrintSjxf_Pt(const TPrint_Sjxf &P, bool Show_Print)
{
    runTemplate(QStringLiteral("Sjxf.mtf"),
                {{QStringLiteral("消费日期"), P.rq},
                 {QStringLiteral("会员卡号"), P.hykh},
                 {QStringLiteral("会员姓名"), P.hymc},
                 {QStringLiteral("会员类型"), P.hylx},
                 {QStringLiteral("教练名称"), P.jlmc},
                 {QStringLiteral("项目名称"), P.xmmc},
                 {QStringLiteral("消费次数"), P.sl},
                 {QStringLiteral("剩余次数"), P.sysl},
                 {QStringLiteral("备注"), P.bz},
                 {QStringLiteral("操作员"), P.u_name}},
                Show_Print);
}

// --- lockers -------------------------------------------------------------------------------

void PrintYgtg(const TPrint_Ygcz &P, bool Show_Print)
{
    dispatch([&] { PrintYgtg_Xp(P, Show_Print); }, [&] { PrintYgtg_Pt(P, Show_Print); });
}

void PrintYgtg_Xp(const TPrint_Ygcz &P, bool)
{
    PrintXpReceipt(-1, [&](XpWriter &w) {
        w.header(true, QStringLiteral("衣柜退费"));
        memberLines(w, P.hykh, P.hymc, P.hylx);
        w.dashRule();
        lockerLine(w, P);
        w.field(QStringLiteral("应退押金："), P.yj);
        w.field(QStringLiteral("应退租金："), P.zj);
        lateFee(w, P);
        w.field(QStringLiteral("总金额："), P.zje);
        w.field(QStringLiteral("付款方式："), P.fkfs);
        w.dashRule();
        closing(w, QStringLiteral("退费日期："), P.rq, P.u_name, P.bz);
    });
}

void PrintYgtg_Pt(const TPrint_Ygcz &P, bool Show_Print)
{
    runTemplate(QStringLiteral("Ygth.mtf"),
                {{QStringLiteral("退柜日期"), P.rq},
                 {QStringLiteral("会员卡号"), P.hykh},
                 {QStringLiteral("会员姓名"), P.hymc},
                 {QStringLiteral("会员类型"), P.hylx},
                 {QStringLiteral("衣柜编号"), P.ygbh},
                 {QStringLiteral("衣柜名称"), P.ygmc},
                 {QStringLiteral("应退押金"), P.yj},
                 {QStringLiteral("应退租金"), P.zj},
                 {QStringLiteral("滞纳金"), P.znj},
                 {QStringLiteral("总金额"), P.zje},
                 {QStringLiteral("付款方式"), P.fkfs},
                 {QStringLiteral("备注"), P.bz},
                 {QStringLiteral("操作员"), P.u_name}},
                Show_Print);
}

void PrintYgxf(const TPrint_Ygcz &P, bool Show_Print)
{
    dispatch([&] { PrintYgxf_Xp(P, Show_Print); }, [&] { PrintYgxf_Pt(P, Show_Print); });
}

void PrintYgxf_Xp(const TPrint_Ygcz &P, bool)
{
    PrintXpReceipt(-1, [&](XpWriter &w) {
        w.header(true, QStringLiteral("衣柜续费"));
        memberLines(w, P.hykh, P.hymc, P.hylx);
        w.dashRule();
        lockerLine(w, P);
        w.field(QStringLiteral("续费金额："), P.zj);
        lateFee(w, P);
        w.field(QStringLiteral("总金额："), P.zje);
        w.field(QStringLiteral("付款方式："), P.fkfs);
        w.field(QStringLiteral("截止日期："), P.rq_End);
        w.dashRule();
        closing(w, QStringLiteral("续费日期："), P.rq, P.u_name, P.bz);
    });
}

void PrintYgxf_Pt(const TPrint_Ygcz &P, bool Show_Print)
{
    runTemplate(QStringLiteral("Ygxf.mtf"),
                {{QStringLiteral("续费日期"), P.rq},
                 {QStringLiteral("会员卡号"), P.hykh},
                 {QStringLiteral("会员姓名"), P.hymc},
                 {QStringLiteral("会员类型"), P.hylx},
                 {QStringLiteral("衣柜编号"), P.ygbh},
                 {QStringLiteral("衣柜名称"), P.ygmc},
                 {QStringLiteral("开始日期"), P.rq_Begin},
                 {QStringLiteral("截止日期"), P.rq_End},
                 {QStringLiteral("续费金额"), P.zj},
                 {QStringLiteral("滞纳金"), P.znj},
                 {QStringLiteral("总金额"), P.zje},
                 {QStringLiteral("付款方式"), P.fkfs},
                 {QStringLiteral("备注"), P.bz},
                 {QStringLiteral("操作员"), P.u_name}},
                Show_Print);
}

void PrintYgcz(const TPrint_Ygcz &P, bool Show_Print)
{
    dispatch([&] { PrintYgcz_Xp(P, Show_Print); }, [&] { PrintYgcz_Pt(P, Show_Print); });
}

void PrintYgcz_Xp(const TPrint_Ygcz &P, bool)
{
    PrintXpReceipt(-1, [&](XpWriter &w) {
        w.header(true, QStringLiteral("衣柜出租"));
        memberLines(w, P.hykh, P.hymc, P.hylx);
        w.dashRule();
        lockerLine(w, P);
        w.line(QStringLiteral("押金：") + P.yj + QStringLiteral(" 租金：") + P.zj);
        w.field(QStringLiteral("总金额："), P.zje);
        w.field(QStringLiteral("付款方式："), P.fkfs);
        w.line(QStringLiteral("租用日期：") + P.rq_Begin + QStringLiteral("至") + P.rq_End);
        w.field(QStringLiteral("出租类型："), P.zt);
        w.dashRule();
        closing(w, QStringLiteral("出租日期："), P.rq, P.u_name, P.bz);
    });
}

void PrintYgcz_Pt(const TPrint_Ygcz &P, bool Show_Print)
{
    runTemplate(QStringLiteral("Ygcz.mtf"),
                {{QStringLiteral("出租日期"), P.rq},
                 {QStringLiteral("会员卡号"), P.hykh},
                 {QStringLiteral("会员姓名"), P.hymc},
                 {QStringLiteral("会员类型"), P.hylx},
                 {QStringLiteral("衣柜编号"), P.ygbh},
                 {QStringLiteral("衣柜名称"), P.ygmc},
                 {QStringLiteral("开始日期"), P.rq_Begin},
                 {QStringLiteral("截止日期"), P.rq_End},
                 {QStringLiteral("押金"), P.yj},
                 {QStringLiteral("租金"), P.zj},
                 {QStringLiteral("总金额"), P.zje},
                 {QStringLiteral("付款方式"), P.fkfs},
                 {QStringLiteral("备注"), P.bz},
                 {QStringLiteral("操作员"), P.u_name},
                 {QStringLiteral("出租类型"), P.zt}},
                Show_Print);
}

// --- private-lesson purchase ------------------------------------------------------------------

void PrintGmsj(const TPrint_Gmsj &P, bool Show_Print)
{
    dispatch([&] { PrintGmsj_Xp(P, Show_Print); }, [&] { PrintGmsj_Pt(P, Show_Print); });
}

void PrintGmsj_Xp(const TPrint_Gmsj &P, bool)
{
    PrintXpReceipt(-1, [&](XpWriter &w) {
        w.header(true, QStringLiteral("购买私教"));
        memberLines(w, P.hykh, P.hymc, P.hylx);
        w.phone(P.lxdh);
        w.dashRule();
        w.field(QStringLiteral("教练名称："), P.jlmc);
        w.field(QStringLiteral("项目名称："), P.xmmc);
        w.line(QStringLiteral("数量：") + P.sl + QStringLiteral(" 单价：") + P.dj + QStringLiteral(" 总金额：") + P.zje);
        w.field(QStringLiteral("实收金额："), MoneyText(P.ssje) + Yuan);
        w.field(QStringLiteral("付款方式："), P.fkfs);
        w.field(QStringLiteral("到期日期："), P.dqrq);
        w.dashRule();
        closing(w, QStringLiteral("购买日期："), P.rq, P.u_name, P.bz);
    });
}

void PrintGmsj_Pt(const TPrint_Gmsj &P, bool Show_Print)
{
    runTemplate(QStringLiteral("Gmsj.mtf"),
                {{QStringLiteral("购买日期"), P.rq},
                 {QStringLiteral("会员卡号"), P.hykh},
                 {QStringLiteral("会员姓名"), P.hymc},
                 {QStringLiteral("会员类型"), P.hylx},
                 {QStringLiteral("教练名称"), P.jlmc},
                 {QStringLiteral("项目名称"), P.xmmc},
                 {QStringLiteral("单价"), P.dj},
                 {QStringLiteral("数量"), P.sl},
                 {QStringLiteral("总金额"), P.zje},
                 {QStringLiteral("实收金额"), MoneyText(P.ssje)},
                 {QStringLiteral("付款方式"), P.fkfs},
                 {QStringLiteral("到期日期"), P.dqrq},
                 {QStringLiteral("备注"), P.bz},
                 {QStringLiteral("操作员"), P.u_name}},
                Show_Print);
}

// --- member sale ---------------------------------------------------------------------------------

void PrintHyxf(const QString &Hykh, const QString &Djid, double Zl, bool Show_Print)
{
    dispatch([&] { PrintHyxf_XP(Hykh, Djid, Zl, Show_Print); }, [&] { PrintHyxf_PT(Hykh, Djid, Zl, Show_Print); });
}

void PrintHyxf_XP(const QString &Hykh, const QString &Djid, double Zl, bool)
{
    PrintXpReceipt(-1, [&](XpWriter &w) {
        DataSet member;
        DataSet lines;
        if (!loadSale(Hykh, Djid, false, member, lines))
            throw ReceiptAbort();
        const auto m = [&](const char *f) { return member.asString(QString::fromLatin1(f)); };
        w.header(true, QStringLiteral("会员消费"));
        memberLines(w, m("M_Hykh"), m("M_Hymc"), m("Hylx_Mc"));
        w.phone(m("M_Lxdh"));
        w.field(QStringLiteral("当前积分："), m("M_Jf"));
        w.field(QStringLiteral("卡内余额："), m("M_Money") + Yuan);
        w.field(QStringLiteral("累计消费："), m("M_Xfje") + Yuan);
        w.dashRule();
        w.line(QStringLiteral("商品名称     单价   数量  总金额"));
        w.dashRule();
        double total = 0;
        QString rq, fkfs, bcjf, bz, cashier;
        double jfje = 0;
        for (lines.first(); !lines.eof(); lines.next()) {
            const auto l = [&](const char *f) { return lines.asString(QString::fromLatin1(f)); };
            w.raw(LeftStrEx(gbk::toAnsi(l("Goods_Mc")), 14) + LeftStrEx(gbk::toAnsi(l("Consumption_dj")), 7)
                  + LeftStrEx(gbk::toAnsi(l("Consumption_sl")), 7) + gbk::toAnsi(l("zje")) + '\n');
            total += lines.asCurrency(QStringLiteral("zje"));
            rq = l("Hyjfjl_Rq");
            fkfs = l("Hyjfjl_Fkfs");
            bcjf = l("Hyjfjl_bcjf");
            bz = l("Hyjfjl_Bz");
            cashier = l("U_Name");
            jfje = lines.asCurrency(QStringLiteral("Hyjfjl_Jfje"));
        }
        w.dashRule();
        w.field(QStringLiteral("消费合计："), MoneyText(total) + Yuan);
        w.field(QStringLiteral("实收金额："), MoneyText(jfje + Zl) + Yuan);
        w.field(QStringLiteral("找零金额："), MoneyText(Zl) + Yuan);
        w.field(QStringLiteral("本次积分："), bcjf);
        w.field(QStringLiteral("付款方式："), fkfs);
        w.dashRule();
        w.field(QStringLiteral("消费时间："), rq);
        w.field(QStringLiteral("收银员："), cashier);
        w.field(QStringLiteral("备注："), bz);
        w.dashRule();
    });
}

void PrintHyxf_PT(const QString &Hykh, const QString &Djid, double Zl, bool Show_Print)
{
    DataSet member;
    DataSet lines;
    if (!loadSale(Hykh, Djid, true, member, lines))
        return;
    lines.first();
    const auto m = [&](const char *f) { return member.asString(QString::fromLatin1(f)); };
    const auto l = [&](const char *f) { return lines.asString(QString::fromLatin1(f)); };
    runTemplate(QStringLiteral("Hyxf.mtf"),
                {{QStringLiteral("会员卡号"), m("M_Hykh")},
                 {QStringLiteral("会员姓名"), m("M_Hymc")},
                 {QStringLiteral("会员类型"), m("Hylx_Mc")},
                 {QStringLiteral("会员折扣"), m("Hylx_Dzl") + QStringLiteral("折")},
                 {QStringLiteral("卡内余额"), m("M_Money") + Yuan},
                 {QStringLiteral("消费日期"), l("Hyjfjl_Rq")},
                 {QStringLiteral("付款方式"), l("Hyjfjl_Fkfs")},
                 {QStringLiteral("实收金额"), MoneyText(lines.asCurrency(QStringLiteral("Hyjfjl_Jfje")) + Zl) + Yuan},
                 {QStringLiteral("找零金额"), MoneyText(Zl) + Yuan},
                 {QStringLiteral("收银员"), l("U_Name")}},
                Show_Print, &lines);
}

// --- membership fee ---------------------------------------------------------------------------------

void PrintHjjf(const TPrint_Hjjf &P, bool Show_Print)
{
    dispatch([&] { PrintHjjf_XP(P, Show_Print); }, [&] { PrintHjjf_PT(P, Show_Print); });
}

void PrintHjjf_XP(const TPrint_Hjjf &P, bool)
{
    PrintXpReceipt(-1, [&](XpWriter &w) {
        w.header(true, QStringLiteral("会籍交费"));
        w.field(QStringLiteral("流水号："), P.ID);
        memberLines(w, P.hykh, P.hymc, P.hylx);
        w.phone(P.lxdh);
        w.dashRule();
        w.field(QStringLiteral("应收金额："), MoneyText(P.ysje) + Yuan);
        w.field(QStringLiteral("实收金额："), MoneyText(P.ssje) + Yuan);
        w.field(QStringLiteral("付款方式："), P.fkfs);
        w.field(QStringLiteral("可用天数："), P.ts);
        w.field(QStringLiteral("可用次数："), P.cs);
        w.field(QStringLiteral("开卡日期："), P.kkrq);
        w.field(QStringLiteral("到期日期："), P.dqrq);
        w.dashRule();
        closing(w, QStringLiteral("交费日期："), P.rq, P.u_name, P.bz);
    });
}

void PrintHjjf_PT(const TPrint_Hjjf &P, bool Show_Print)
{
    runTemplate(QStringLiteral("Hjjf.mtf"),
                {{QStringLiteral("ID"), P.ID},
                 {QStringLiteral("会员卡号"), P.hykh},
                 {QStringLiteral("会员姓名"), P.hymc},
                 {QStringLiteral("会员类型"), P.hylx},
                 {QStringLiteral("应收金额"), MoneyText(P.ysje)},
                 {QStringLiteral("实收金额"), MoneyText(P.ssje)},
                 {QStringLiteral("付款方式"), P.fkfs},
                 {QStringLiteral("可用天数"), P.ts},
                 {QStringLiteral("可用次数"), P.cs},
                 {QStringLiteral("交费日期"), P.rq},
                 {QStringLiteral("开卡日期"), P.kkrq},
                 {QStringLiteral("到期日期"), P.dqrq},
                 {QStringLiteral("备注"), P.bz},
                 {QStringLiteral("操作员"), P.u_name}},
                Show_Print);
}

// --- stored-value top-up ------------------------------------------------------------------------------

void PrintCzjf(const TPrint_Czjf &P, bool Show_Print)
{
    dispatch([&] { PrintCzjf_XP(P, Show_Print); }, [&] { PrintCzjf_PT(P, Show_Print); });
}

void PrintCzjf_XP(const TPrint_Czjf &P, bool)
{
    PrintXpReceipt(-1, [&](XpWriter &w) {
        w.header(true, QStringLiteral("储值交费"));
        memberLines(w, P.hykh, P.hymc, P.hylx);
        w.phone(P.lxdh);
        w.dashRule();
        w.field(QStringLiteral("卡内存入金额："), MoneyText(P.crje) + Yuan);
        w.field(QStringLiteral("实际交费金额："), MoneyText(P.sfje) + Yuan);
        w.field(QStringLiteral("优惠金额："), MoneyText(P.crje - P.sfje) + Yuan);
        w.field(QStringLiteral("付款方式："), P.fkfs);
        w.dashRule();
        closing(w, QStringLiteral("交费日期："), P.jfrq, P.czy, P.bz);
    });
}

void PrintCzjf_PT(const TPrint_Czjf &P, bool Show_Print)
{
    runTemplate(QStringLiteral("Czjf.mtf"),
                {{QStringLiteral("会员卡号"), P.hykh},
                 {QStringLiteral("会员姓名"), P.hymc},
                 {QStringLiteral("会员类型"), P.hylx},
                 {QStringLiteral("联系电话"), P.lxdh},
                 {QStringLiteral("卡内存入金额"), MoneyText(P.crje)},
                 {QStringLiteral("实际交费金额"), MoneyText(P.sfje)},
                 {QStringLiteral("优惠金额"), MoneyText(P.crje - P.sfje)},
                 {QStringLiteral("付款方式"), P.fkfs},
                 {QStringLiteral("交费日期"), P.jfrq},
                 {QStringLiteral("备注"), P.bz},
                 {QStringLiteral("操作员"), P.czy}},
                Show_Print);
}
