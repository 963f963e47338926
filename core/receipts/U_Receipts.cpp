/*
 * Turns a saved operation into a receipt, on the receipt printer or through a report template. A
 * dispatcher reads the route from the settings and runs at most one of two variants; both describe
 * the receipt with the same form function, which printTicket writes as text and runTemplate passes
 * to the report as variables. The sale and the registration form read their rows from the server
 * first, the others take a filled record. The template receipts share one report object, so
 * runTemplate clears its variables before a run and takes the detail rows off after it.
 */
#include "core/receipts/U_Receipts.h"

#include "contract/Money.h"
#include "contract/packets/GoodsPacket.h"
#include "core/net/CallPath.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "core/receipts/ReceiptForm.h"
#include "core/receipts/U_Print.h"
#include "platform/base/Clock.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/report/Report.h"

#include "core/logic/PublicText.h"
#include "core/logic/UpperMoney.h"
#include "core/logic/sql/JournalKindSql.h"

#include <QApplication>
#include <QWidget>

#include <optional>

namespace {

// Appended by hand in the registration and sale forms; the other forms leave the unit to withYuan
// on the row.
const QString Yuan = QStringLiteral("元");

// The form is made here, so that whatever making it raises (a field
// name a dataset does not have) ends as this receipt's failure.
bool runTemplate(const std::function<ReceiptForm()> &makeForm, bool showPrint, const DataSet *detail = nullptr)
{
    // This object outlives the receipt, so whatever an earlier receipt left in it has to be
    // replaced or cleared below.
    Report &r = RMReport1();
    // Declared outside the try because its variables are still needed after the template has been
    // loaded.
    std::optional<ReceiptForm> made;
    try {
        made = makeForm();
        r.loadFromFile(ReportTemplatePath(made->templateFile()));
    } catch (const std::exception &e) {
        // Covers both a form that could not be made and a template that could not be loaded; the
        // report has not been run at this point.
        ShowPrintFailure(QString::fromUtf8(e.what()));
        return false;
    }
    // Values set for an earlier receipt are dropped before this form's own are set, so that a name
    // this form leaves out does not show another member's data.
    r.clearVariables();
    for (const auto &v : made->templateVariables())
        r.setVariable(v.first, v.second);
    // Set only after makeForm has run: for a sale, making the form also writes the rounded amounts
    // into these rows and goes back to the first one. Receipts without detail rows pass null.
    r.setDetailData(detail);
    QString error;
    const bool ok = r.run(showPrint, QApplication::activeWindow(), &error);
    // The rows belong to the caller and end with its call, while the report lives on, so the
    // pointer must not stay behind.
    r.setDetailData(nullptr);
    if (!ok)
        ShowPrintFailure(error);
    return ok;
}

// A form on the receipt printer, made again for each copy.
bool printTicket(int copies, const std::function<ReceiptForm()> &form)
{
    // The form is made inside the callback, so reading data and taking the time happen while the
    // ticket is being printed, and a failure there is raised inside PrintXpReceipt.
    return PrintXpReceipt(copies, [&](XpWriter &w) { form().printTicket(w); });
}

// Runs at most one of the two callables, so the variant that is not chosen reads nothing from the
// server and prints nothing. With the route None neither runs and the result is still true,
// because no receipt was asked for.
bool dispatch(const std::function<bool()> &xp, const std::function<bool()> &pt)
{
    switch (CurrentReceiptRoute()) {
    case ReceiptRoute::None:
        return true;
    case ReceiptRoute::ReceiptPrinter:
        return xp();
    case ReceiptRoute::Template:
        return pt();
    }
    // Reached only by a value outside the three routes, which counts as nothing to print.
    return true;
}

// --- the pieces the forms share -----------------------------------------------------------

void memberFields(ReceiptForm &f, const QString &hykh, const QString &hymc, const QString &hylx)
{
    f.field(QStringLiteral("会员卡号"), hykh);
    f.field(QStringLiteral("会员姓名"), hymc);
    f.field(QStringLiteral("会员类型"), hylx);
}

// The date of the operation, the operator and the remark. The ticket may
// call the date otherwise than the template does.
void closingFields(ReceiptForm &f, const QString &dateName, const QString &date, const QString &op, const QString &bz,
                   const QString &ticketDateLabel = QString())
{
    // The reference is used up before the next row is added, so it need not stay valid while the
    // form grows.
    ReceiptForm::Row &d = f.field(dateName, date);
    // The locker return, for example, gives the template 退柜日期 while its ticket prints 退费日期 for the
    // same date. Without a label of its own the ticket keeps dateName.
    if (!ticketDateLabel.isEmpty())
        d.ticketLabel(ticketDateLabel);
    f.field(QStringLiteral("操作员"), op);
    f.field(QStringLiteral("备注"), bz);
}

// The locker's number and name, on one ticket line.
void lockerFields(ReceiptForm &f, const TPrint_Ygcz &P)
{
    f.field(QStringLiteral("衣柜编号"), P.ygbh);
    f.field(QStringLiteral("衣柜名称"), P.ygmc).onLineBefore();
}

// --- one form per receipt ----------------------------------------------------------------------

// Check-in: receipt printer only.
ReceiptForm checkinForm(const TPrint_Jsdj &P)
{
    // The empty first argument stands where the other forms name their template; this form goes to
    // printTicket only.
    ReceiptForm f(QString(), QStringLiteral("健身登记小票"));
    memberFields(f, P.hykh, P.hymc, P.hylx);
    f.field(QStringLiteral("剩余次数"), P.sycs);
    f.field(QStringLiteral("到期日期"), P.dqrq).onlyWhenSet();
    // Taken when the form is made, so a copy made later carries its own, later time.
    f.field(QStringLiteral("打印时间"), Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    // The operator comes from the global U_Name here, not from the record as in the forms that use
    // closingFields.
    f.field(QStringLiteral("操作员"), U_Name);
    f.rule();
    return f;
}

// Joining registration form: template only, from the member's row.
ReceiptForm registrationForm(const DataSet &m)
{
    const double ssje = m.asCurrency(QStringLiteral("M_Ssje"));
    const auto s = [&](const char *field) { return m.asString(QString::fromLatin1(field)); };
    // The reverse of the check-in form: a template is named and the ticket title stays empty.
    ReceiptForm f(QStringLiteral("Rhdj.mtf"), QString());
    // Passed as an empty text; no age is worked out from the birth date below.
    f.field(QStringLiteral("年龄"), QString());
    f.field(QStringLiteral("会员卡号"), s("M_Hykh"));
    f.field(QStringLiteral("会员姓名"), s("M_Hymc"));
    f.field(QStringLiteral("会员类型"), s("Hylx_Mc"));
    f.field(QStringLiteral("性别"), s("M_Xb"));
    f.field(QStringLiteral("出生日期"), s("M_Csrq"));
    f.field(QStringLiteral("证件号码"), s("M_Zjhm"));
    f.field(QStringLiteral("联系电话"), s("M_Lxdh"));
    f.field(QStringLiteral("联系地址"), s("M_Lxdz"));
    f.field(QStringLiteral("开卡日期"), s("M_Kkrq"));
    f.field(QStringLiteral("到期日期"), s("M_Dqrq"));
    // The amount in figures and the one in words both come from ssje, so they cannot differ on the
    // form.
    f.field(QStringLiteral("入会会费小写"), MoneyText(ssje) + Yuan);
    f.field(QStringLiteral("入会会费大写"), UpperMoney(ssje));
    f.field(QStringLiteral("会籍顾问"), s("M_Hjgw"));
    f.field(QStringLiteral("付款方式"), s("M_Fkfs"));
    f.field(QStringLiteral("备注"), s("M_Bz"));
    return f;
}

// The texts come ready from the record; nothing is counted here, so the remaining lessons must
// already be those left after this use.
ReceiptForm lessonUseForm(const TPrint_Sjxf &P)
{
    ReceiptForm f(QStringLiteral("Sjxf.mtf"), QStringLiteral("私教消费"), ReceiptForm::Header::Dashes);
    memberFields(f, P.hykh, P.hymc, P.hylx);
    f.rule();
    f.field(QStringLiteral("教练名称"), P.jlmc);
    f.field(QStringLiteral("项目名称"), P.xmmc);
    f.field(QStringLiteral("消费次数"), P.sl);
    f.field(QStringLiteral("剩余次数"), P.sysl);
    f.rule();
    closingFields(f, QStringLiteral("消费日期"), P.rq, P.u_name, P.bz);
    f.rule();
    f.line(QStringLiteral("会员签字："));
    // The two empty lines leave room for the signature.
    f.line(QString());
    f.line(QString());
    f.line(QStringLiteral("请会员确认无误后签字，谢谢！"));
    return f;
}

// No amount is worked out here: deposit, rent, late fee and total are printed as the caller filled
// them in, so the caller has to see that they add up.
ReceiptForm lockerReturnForm(const TPrint_Ygcz &P)
{
    ReceiptForm f(QStringLiteral("Ygth.mtf"), QStringLiteral("衣柜退费"));
    memberFields(f, P.hykh, P.hymc, P.hylx);
    f.rule();
    lockerFields(f, P);
    f.field(QStringLiteral("应退押金"), P.yj);
    f.field(QStringLiteral("应退租金"), P.zj);
    // The row is dropped when the record has no late fee, so most of the layout stays the same
    // with one row less.
    f.field(QStringLiteral("滞纳金"), P.znj).onlyWhenSet();
    f.field(QStringLiteral("总金额"), P.zje);
    f.field(QStringLiteral("付款方式"), P.fkfs);
    f.rule();
    closingFields(f, QStringLiteral("退柜日期"), P.rq, P.u_name, P.bz, QStringLiteral("退费日期"));
    return f;
}

// Uses the same record type as the return and the rental, but zj is the renewal amount here, while
// it is the rent to give back on a return and the rent charged on a rental.
ReceiptForm lockerRenewalForm(const TPrint_Ygcz &P)
{
    ReceiptForm f(QStringLiteral("Ygxf.mtf"), QStringLiteral("衣柜续费"));
    memberFields(f, P.hykh, P.hymc, P.hylx);
    f.rule();
    lockerFields(f, P);
    // Only the template gets the start date; the ticket shows just the end date further down.
    f.templateField(QStringLiteral("开始日期"), P.rq_Begin);
    f.field(QStringLiteral("续费金额"), P.zj);
    f.field(QStringLiteral("滞纳金"), P.znj).onlyWhenSet();
    f.field(QStringLiteral("总金额"), P.zje);
    f.field(QStringLiteral("付款方式"), P.fkfs);
    f.field(QStringLiteral("截止日期"), P.rq_End);
    f.rule();
    closingFields(f, QStringLiteral("续费日期"), P.rq, P.u_name, P.bz);
    return f;
}

ReceiptForm lockerRentalForm(const TPrint_Ygcz &P)
{
    ReceiptForm f(QStringLiteral("Ygcz.mtf"), QStringLiteral("衣柜出租"));
    memberFields(f, P.hykh, P.hymc, P.hylx);
    f.rule();
    lockerFields(f, P);
    f.field(QStringLiteral("押金"), P.yj);
    // Deposit and rent share one ticket line, as the locker's number and name do.
    f.field(QStringLiteral("租金"), P.zj).onLineBefore();
    f.field(QStringLiteral("总金额"), P.zje);
    f.field(QStringLiteral("付款方式"), P.fkfs);
    // The ticket gives the term on one line, the template its two dates.
    f.ticketField(QStringLiteral("租用日期"), P.rq_Begin + QStringLiteral("至") + P.rq_End);
    // These two are left out of the ticket, which already has both dates in the line above.
    f.templateField(QStringLiteral("开始日期"), P.rq_Begin);
    f.templateField(QStringLiteral("截止日期"), P.rq_End);
    f.field(QStringLiteral("出租类型"), P.zt);
    f.rule();
    closingFields(f, QStringLiteral("出租日期"), P.rq, P.u_name, P.bz);
    return f;
}

ReceiptForm lessonPurchaseForm(const TPrint_Gmsj &P)
{
    ReceiptForm f(QStringLiteral("Gmsj.mtf"), QStringLiteral("购买私教"));
    memberFields(f, P.hykh, P.hymc, P.hylx);
    f.phone(P.lxdh);
    f.rule();
    f.field(QStringLiteral("教练名称"), P.jlmc);
    f.field(QStringLiteral("项目名称"), P.xmmc);
    f.field(QStringLiteral("数量"), P.sl);
    // Price and total each join the line before, so quantity, unit price and total stand on a
    // single ticket line.
    f.field(QStringLiteral("单价"), P.dj).onLineBefore();
    f.field(QStringLiteral("总金额"), P.zje).onLineBefore();
    // The amount received is formatted here by MoneyText, while the unit price and the total are
    // taken as the record gives them.
    f.field(QStringLiteral("实收金额"), MoneyText(P.ssje)).withYuan();
    f.field(QStringLiteral("付款方式"), P.fkfs);
    f.field(QStringLiteral("到期日期"), P.dqrq);
    f.rule();
    closingFields(f, QStringLiteral("购买日期"), P.rq, P.u_name, P.bz);
    return f;
}

ReceiptForm membershipFeeForm(const TPrint_Hjjf &P)
{
    ReceiptForm f(QStringLiteral("Hjjf.mtf"), QStringLiteral("会籍交费"));
    // The template knows this value as ID; only the ticket calls it 流水号.
    f.field(QStringLiteral("ID"), P.ID).ticketLabel(QStringLiteral("流水号"));
    memberFields(f, P.hykh, P.hymc, P.hylx);
    f.phone(P.lxdh);
    f.rule();
    f.field(QStringLiteral("应收金额"), MoneyText(P.ysje)).withYuan();
    f.field(QStringLiteral("实收金额"), MoneyText(P.ssje)).withYuan();
    f.field(QStringLiteral("付款方式"), P.fkfs);
    f.field(QStringLiteral("可用天数"), P.ts);
    f.field(QStringLiteral("可用次数"), P.cs);
    f.field(QStringLiteral("开卡日期"), P.kkrq);
    f.field(QStringLiteral("到期日期"), P.dqrq);
    f.rule();
    closingFields(f, QStringLiteral("交费日期"), P.rq, P.u_name, P.bz);
    return f;
}

ReceiptForm topUpForm(const TPrint_Czjf &P)
{
    ReceiptForm f(QStringLiteral("Czjf.mtf"), QStringLiteral("储值交费"));
    memberFields(f, P.hykh, P.hymc, P.hylx);
    f.field(QStringLiteral("联系电话"), P.lxdh).asPhone();
    f.rule();
    f.field(QStringLiteral("卡内存入金额"), MoneyText(P.crje)).withYuan();
    f.field(QStringLiteral("实际交费金额"), MoneyText(P.sfje)).withYuan();
    // The discount is derived, not stored: 500 put on the card for 450 paid gives 50. Equal
    // amounts give 0, and the row is printed all the same.
    f.field(QStringLiteral("优惠金额"), MoneyText(P.crje - P.sfje)).withYuan();
    f.field(QStringLiteral("付款方式"), P.fkfs);
    f.rule();
    // This record names its date and operator jfrq and czy, where the others have rq and u_name.
    closingFields(f, QStringLiteral("交费日期"), P.jfrq, P.czy, P.bz);
    return f;
}

// --- the member sale ------------------------------------------------------------------------------

// The two result sets of a sale receipt; false after the call path showed
// its message.
bool loadSale(const QString &Hykh, const QString &Djid, bool withDiscount, DataSet &member, DataSet &lines)
{
    // The bill is not queried when the member could not be read, so one failure shows one message.
    return Select_SQL(HyxfMemberSql(Hykh, withDiscount), member) && Select_SQL(HyxfLinesSql(Djid), lines);
}

// The journal fields a bill line carries.
struct SaleJournal {
    QString rq, fkfs, bcjf, bz, cashier;
    // Kept as a number, unlike the other fields, because saleForm adds the change to it.
    double jfje = 0;
};

// Reads the row the dataset stands on and does not move it; readBill decides which row that is.
SaleJournal journalOf(const DataSet &lines)
{
    const auto l = [&](const char *field) { return lines.asString(QString::fromLatin1(field)); };
    SaleJournal j;
    j.rq = l("Hyjfjl_Rq");
    j.fkfs = l("Hyjfjl_Fkfs");
    j.bcjf = l("Hyjfjl_bcjf");
    j.bz = l("Hyjfjl_Bz");
    j.cashier = l("U_Name");
    j.jfje = lines.asCurrency(QStringLiteral("Hyjfjl_Jfje"));
    return j;
}

// The bill as the ticket prints it, with the journal fields of its first
// line (the template's) and of its last (the ticket's); empty ones for a
// bill without lines. Leaves the lines on their first row.
struct SaleBill {
    QList<QByteArray> table; // one ticket line per bill line
    double total = 0;
    bool isReturn = false; // a return books its quantities negative
    // Both start out blank, and last stays so when the loop in readBill finds no row.
    SaleJournal first, last;
};

// Walks all rows once and changes them on the way: each row's zje is overwritten. Quantity, price
// and discount stay as read, so reading the same rows again gives the same bill.
SaleBill readBill(DataSet &lines)
{
    SaleBill b;
    lines.first();
    b.first = journalOf(lines);
    // Amounts as the sale charged them: each line to the cent, the bill the
    // sum of those, as the cart sums them.
    Money total;
    const QString zje = QStringLiteral("zje");
    for (; !lines.eof(); lines.next()) {
        const auto l = [&](const char *field) { return lines.asString(QString::fromLatin1(field)); };
        const double quantity = lines.asFloat(QStringLiteral("Consumption_sl"));
        const Money line = packets::saleLineTotal(quantity, lines.asFloat(QStringLiteral("Consumption_dj")),
                                                  lines.asFloat(QStringLiteral("Consumption_dzl")))
                               .roundedToCents();
        // Adding rounded lines matters: two lines of 25.4745 count as 25.47 each and give 50.94,
        // where rounding their sum would give 50.95.
        total += line;
        // One negative quantity is enough, and later lines do not undo it: quantities of 2 and -1
        // make the whole bill a return.
        b.isReturn = b.isReturn || quantity < 0;
        // The template lists the lines from the same rows.
        lines.edit();
        // Replaces the unrounded product the query delivered, so the amounts the template lists
        // add up to the same total as the ticket's.
        lines.setValue(zje, line.toDouble());
        lines.post();
        // The texts are converted before they are cut, so the widths 14, 7 and 7 count bytes. A
        // Chinese character takes two bytes in GBK, which leaves room for seven of them in the
        // name. The widths go with the heading line in saleForm; change them together.
        b.table << LeftStrEx(gbk::toAnsi(l("Goods_Mc")), 14) + LeftStrEx(gbk::toAnsi(l("Consumption_dj")), 7)
                   + LeftStrEx(gbk::toAnsi(l("Consumption_sl")), 7) + gbk::toAnsi(MoneyText(line.toDouble()))
                   + '\n';
        // Overwritten on every row, so the last row's values remain after the loop.
        b.last = journalOf(lines);
    }
    b.total = total.toDouble();
    // The loop ended behind the last row, and the template variant hands this same dataset to the
    // report next.
    lines.first();
    return b;
}

// The caller picks the journal fields: the ticket passes those of the bill's last line, the
// template those of its first. Everything else is the same for both.
ReceiptForm saleForm(const DataSet &member, const SaleBill &bill, const SaleJournal &j, double Zl)
{
    const auto m = [&](const char *field) { return member.asString(QString::fromLatin1(field)); };
    ReceiptForm f(QStringLiteral("Hyxf.mtf"), bill.isReturn ? QStringLiteral("会员退货") : QStringLiteral("会员消费"));
    memberFields(f, m("M_Hykh"), m("M_Hymc"), m("Hylx_Mc"));
    f.phone(m("M_Lxdh"));
    f.ticketField(QStringLiteral("当前积分"), m("M_Jf"));
    f.field(QStringLiteral("卡内余额"), m("M_Money") + Yuan);
    f.ticketField(QStringLiteral("累计消费"), m("M_Xfje") + Yuan);
    // Only the template's member query reads the discount.
    if (member.findField(QStringLiteral("Hylx_Dzl")))
        f.templateField(QStringLiteral("会员折扣"), DiscountText(member.asFloat(QStringLiteral("Hylx_Dzl"))));
    f.rule();
    f.line(QStringLiteral("商品名称     单价   数量  总金额"));
    f.rule();
    for (const QByteArray &line : bill.table)
        f.raw(line);
    f.rule();
    f.ticketField(QStringLiteral("消费合计"), MoneyText(bill.total) + Yuan);
    // The journal holds what was charged, so the change is added back to show what the customer
    // handed over: 88.00 charged with 12.00 change prints 100.00.
    f.field(QStringLiteral("实收金额"), MoneyText(j.jfje + Zl) + Yuan);
    f.field(QStringLiteral("找零金额"), MoneyText(Zl) + Yuan);
    f.ticketField(QStringLiteral("本次积分"), j.bcjf);
    f.field(QStringLiteral("付款方式"), j.fkfs);
    f.rule();
    f.field(QStringLiteral("消费日期"), j.rq).ticketLabel(QStringLiteral("消费时间"));
    f.field(QStringLiteral("收银员"), j.cashier);
    f.ticketField(QStringLiteral("备注"), j.bz);
    f.rule();
    return f;
}

} // namespace

// --- routing and shared pieces -------------------------------------------------------

ReceiptRoute CurrentReceiptRoute()
{
    // The settings are opened anew on every call and nothing is kept, so a changed setting counts
    // from the next receipt on.
    const IniFile ini(apppaths::sysSetupIni());
    // A missing entry reads as false, so no receipts are printed until the option is switched on.
    if (!ini.readBool(QStringLiteral("xp"), QStringLiteral("CheckBox_Dyxp"), false))
        return ReceiptRoute::None;
    // A missing entry reads as 1 and therefore means the template.
    return ini.readInteger(QStringLiteral("xp"), QStringLiteral("RadioButton_Xp"), 1) == 0 ? ReceiptRoute::ReceiptPrinter
                                                                                          : ReceiptRoute::Template;
}

Report &RMReport1()
{
    // Made on first use and kept until the program ends, which is why runTemplate has to clean up
    // around each run.
    static Report report;
    return report;
}

QString ReportTemplatePath(const QString &name)
{
    return apppaths::file(QStringLiteral("report/") + name);
}

QString HyxfMemberSql(const QString &Hykh, bool withDiscount)
{
    // The optional column brings its own comma, so the list stays valid without it. Both places
    // are filled by one arg call; with two chained calls a %1 inside the card number would be
    // replaced as well. The left join keeps a member whose type has no row in Hylx.
    return QStringLiteral("select M_Hykh, M_Hymc, M_Hylx, M_Jf, M_Lxdh, M_Xfje, M_Money, Hylx_Mc%1 "
                          "from Member left join Hylx on Hylx_ID = M_Hylx where M_Hykh = %2")
        .arg(withDiscount ? QStringLiteral(", Hylx_Dzl") : QString(), QuotedStr(Hykh));
}

QString HyxfLinesSql(const QString &Djid)
{
    // The journal fields repeat on every bill line, which is where journalOf finds them. The order
    // by Consumption.ID settles which line is first and which is last. The zje column must stay in
    // the list, since readBill writes the rounded amounts into it. A line whose goods row is gone
    // drops out of the join.
    return QStringLiteral("select Hyjfjl_Rq, Hyjfjl_Fkfs, Consumption_Spid, Goods_Mc, Goods_dw, Consumption_dj, "
                          "Hyjfjl_bcjf, Hyjfjl_Jfje, Hyjfjl_Bz, Consumption_sl, Consumption_dzl, Consumption_yg, "
                          "Consumption_dj * Consumption_sl * Consumption_dzl as zje, Hyjfjl.U_Name "
                          "from Hyjfjl, Consumption, Goods "
                          "where Consumption_id = Hyjfjl_djid and Consumption_Spid = Goods_ID "
                          "and (Hyjfjl_zt = %1 or Hyjfjl_zt = %2) and Hyjfjl_djid = %3 "
                          "order by Consumption.ID")
        .arg(SqlNumber(JournalKind::Sale), SqlNumber(JournalKind::SaleOther), QuotedStr(Djid));
}

QString RsdjMemberSql(const QString &Hykh)
{
    // Every column registrationForm reads has to be listed here; a missing one makes the form fail
    // in runTemplate.
    return QStringLiteral("select M_Hykh, M_Hymc, M_Jrrq, M_Fkfs, M_Lxdh, M_Zjhm, M_Xb, M_Lxdz, M_Kkrq, M_Dqrq, "
                          "M_Csrq, Hylx_Mc, M_Ssje, M_Hjgw, M_Bz "
                          "from Member left join Hylx on M_Hylx = Hylx_ID where M_Hykh = %1")
        .arg(QuotedStr(Hykh));
}

// --- check-in and registration form ------------------------------------------------------

bool PrintJsdj_Xp(const TPrint_Jsdj &P, bool)
{
    return printTicket(P.P_sl, [&] { return checkinForm(P); });
}

bool PrintRsdj(const QString &Hykh, bool Show_Print)
{
    DataSet m;
    // The call path has already shown why the read failed, so no second message is given here.
    if (!Select_SQL(RsdjMemberSql(Hykh), m))
        return false;
    return runTemplate([&] { return registrationForm(m); }, Show_Print);
}

// --- private-lesson use -------------------------------------------------------------------

bool PrintSjxf(const TPrint_Sjxf &P, bool Show_Print)
{
    // Both variants take the same record and flag, which keeps them interchangeable for the
    // dispatcher.
    return dispatch([&] { return PrintSjxf_Xp(P, Show_Print); }, [&] { return PrintSjxf_Pt(P, Show_Print); });
}

bool PrintSjxf_Xp(const TPrint_Sjxf &P, bool)
{
    return printTicket(-1, [&] { return lessonUseForm(P); });
}

bool PrintSjxf_Pt(const TPrint_Sjxf &P, bool Show_Print)
{
    return runTemplate([&] { return lessonUseForm(P); }, Show_Print);
}

// --- lockers -------------------------------------------------------------------------------

bool PrintYgtg(const TPrint_Ygcz &P, bool Show_Print)
{
    // The three locker receipts share one record type, so the compiler does not notice a record
    // filled for another operation; the routine called decides which form is printed.
    return dispatch([&] { return PrintYgtg_Xp(P, Show_Print); }, [&] { return PrintYgtg_Pt(P, Show_Print); });
}

bool PrintYgtg_Xp(const TPrint_Ygcz &P, bool)
{
    return printTicket(-1, [&] { return lockerReturnForm(P); });
}

bool PrintYgtg_Pt(const TPrint_Ygcz &P, bool Show_Print)
{
    return runTemplate([&] { return lockerReturnForm(P); }, Show_Print);
}

bool PrintYgxf(const TPrint_Ygcz &P, bool Show_Print)
{
    return dispatch([&] { return PrintYgxf_Xp(P, Show_Print); }, [&] { return PrintYgxf_Pt(P, Show_Print); });
}

bool PrintYgxf_Xp(const TPrint_Ygcz &P, bool)
{
    return printTicket(-1, [&] { return lockerRenewalForm(P); });
}

bool PrintYgxf_Pt(const TPrint_Ygcz &P, bool Show_Print)
{
    return runTemplate([&] { return lockerRenewalForm(P); }, Show_Print);
}

bool PrintYgcz(const TPrint_Ygcz &P, bool Show_Print)
{
    return dispatch([&] { return PrintYgcz_Xp(P, Show_Print); }, [&] { return PrintYgcz_Pt(P, Show_Print); });
}

bool PrintYgcz_Xp(const TPrint_Ygcz &P, bool)
{
    return printTicket(-1, [&] { return lockerRentalForm(P); });
}

bool PrintYgcz_Pt(const TPrint_Ygcz &P, bool Show_Print)
{
    return runTemplate([&] { return lockerRentalForm(P); }, Show_Print);
}

// --- private-lesson purchase ------------------------------------------------------------------

bool PrintGmsj(const TPrint_Gmsj &P, bool Show_Print)
{
    return dispatch([&] { return PrintGmsj_Xp(P, Show_Print); }, [&] { return PrintGmsj_Pt(P, Show_Print); });
}

bool PrintGmsj_Xp(const TPrint_Gmsj &P, bool)
{
    return printTicket(-1, [&] { return lessonPurchaseForm(P); });
}

bool PrintGmsj_Pt(const TPrint_Gmsj &P, bool Show_Print)
{
    return runTemplate([&] { return lessonPurchaseForm(P); }, Show_Print);
}

// --- member sale ---------------------------------------------------------------------------------

bool PrintHyxf(const QString &Hykh, const QString &Djid, double Zl, bool Show_Print)
{
    // The queries sit inside the variants, so the server is not asked when no receipt is wanted.
    return dispatch([&] { return PrintHyxf_XP(Hykh, Djid, Zl, Show_Print); }, [&] { return PrintHyxf_PT(Hykh, Djid, Zl, Show_Print); });
}

bool PrintHyxf_XP(const QString &Hykh, const QString &Djid, double Zl, bool)
{
    // Each copy reads the sale again.
    return printTicket(-1, [&] {
        // Local to the callback, so every copy starts with fresh datasets and not with rows an
        // earlier copy has edited.
        DataSet member;
        DataSet lines;
        if (!loadSale(Hykh, Djid, false, member, lines))
            throw ReceiptAbort();
        const SaleBill bill = readBill(lines);
        return saleForm(member, bill, bill.last, Zl);
    });
}

bool PrintHyxf_PT(const QString &Hykh, const QString &Djid, double Zl, bool Show_Print)
{
    // Declared outside the callback because the report still goes through lines after the form has
    // been made.
    DataSet member;
    DataSet lines;
    if (!loadSale(Hykh, Djid, true, member, lines))
        return false;
    return runTemplate(
        [&] {
            // Read inside the callback, so that an error raised by a field ends in the message of
            // runTemplate, and so that zje is rewritten before the report gets the rows.
            const SaleBill bill = readBill(lines);
            return saleForm(member, bill, bill.first, Zl);
        },
        Show_Print, &lines);
}

// --- membership fee ---------------------------------------------------------------------------------

bool PrintHjjf(const TPrint_Hjjf &P, bool Show_Print)
{
    return dispatch([&] { return PrintHjjf_XP(P, Show_Print); }, [&] { return PrintHjjf_PT(P, Show_Print); });
}

bool PrintHjjf_XP(const TPrint_Hjjf &P, bool)
{
    return printTicket(-1, [&] { return membershipFeeForm(P); });
}

bool PrintHjjf_PT(const TPrint_Hjjf &P, bool Show_Print)
{
    // No detail rows are passed, so the template has only the form's variables to show.
    return runTemplate([&] { return membershipFeeForm(P); }, Show_Print);
}

// --- stored-value top-up ------------------------------------------------------------------------------

bool PrintCzjf(const TPrint_Czjf &P, bool Show_Print)
{
    return dispatch([&] { return PrintCzjf_XP(P, Show_Print); }, [&] { return PrintCzjf_PT(P, Show_Print); });
}

bool PrintCzjf_XP(const TPrint_Czjf &P, bool)
{
    return printTicket(-1, [&] { return topUpForm(P); });
}

bool PrintCzjf_PT(const TPrint_Czjf &P, bool Show_Print)
{
    // The form is the one the ticket uses, so a field added to topUpForm reaches both variants
    // unless it is limited to one.
    return runTemplate([&] { return topUpForm(P); }, Show_Print);
}
