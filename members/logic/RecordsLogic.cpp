/*
 * Builds the statements, checks and packets for the member list, advanced search, batch cards,
 * sheet import, prospects and fingerprints. Most routines only turn their inputs into text or a
 * packet; importSheet and activeCardTypes also talk to the server. For an import, autoMap ties the
 * captions to sheet columns, importRow turns one row into a member packet or an error, and
 * importSheet saves the rows one by one and counts the results. Captions, mapping and ImportField
 * share one order, and imported and batch members are both built on MemberRow, so a change to
 * either affects several routines.
 */
#include "members/logic/RecordsLogic.h"

#include "contract/packets/MemberPacket.h"
#include "core/logic/PublicText.h"
#include "contract/packets/CommissionPacket.h"
#include "core/logic/sql/SqlQuote.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "platform/base/data/DataSet.h"
#include "platform/base/text/Pinyin.h"
#include "platform/base/xls/SpreadsheetReader.h"

#include <climits>

namespace records {

namespace {
// One format for the dates in queries and packets; year first with fixed widths, so that comparing
// them as text gives date order.
const QString kDay = QStringLiteral("yyyy-MM-dd");

// This helper and the three below return a fragment that starts with " and ", so the SQL it is
// added to must already have a where clause.
QString like(const QString &column, const QString &text)
{
    return QStringLiteral(" and ") + column + QStringLiteral(" like ") + LikeStr(text);
}
QString equals(const QString &column, const QString &text)
{
    return QStringLiteral(" and ") + column + QLatin1Char('=') + QuotedStr(text);
}
QString compare(const QString &column, const CompareTerm &t)
{
    // The operator goes into the SQL unquoted, so only "<" and "=" are taken over; whatever else
    // comes in, an empty one included, becomes ">".
    const QString op = (t.op == QLatin1String("<") || t.op == QLatin1String("=")) ? t.op : QStringLiteral(">");
    return QStringLiteral(" and ") + column + QLatin1Char(' ') + op + QLatin1Char(' ') + QString::number(t.number);
}
// Both ends belong to the range: from 2024-05-01 to 2024-05-31 gives >='2024-05-01' and
// <='2024-05-31'.
QString between(const QString &column, const DateTerm &t)
{
    return QStringLiteral(" and ") + column + QStringLiteral(">=") + QuotedStr(t.from.toString(kDay)) + QStringLiteral(" and ")
        + column + QStringLiteral("<=") + QuotedStr(t.to.toString(kDay));
}
} // namespace

// The filters add up, each with its own " and ", so memberSql together with chainScope has to end
// inside a where clause. The text is searched in card, name, remark, short name and phone at once.
QString listQuery(const QString &memberSql, const ListFilter &f)
{
    QString sql = memberSql + f.chainScope;
    const QString t = f.text.trimmed();
    if (!t.isEmpty()) {
        const QString l = LikeStr(t);
        // A single arg call fills all five %1 places, and markers inside the typed text are not
        // replaced, since no second arg follows.
        sql += QStringLiteral(" and (M_Hykh like %1 or M_Hymc like %1 or M_Bz like %1 or M_Mcjm like %1 or M_Lxdh like %1)").arg(l);
    }
    if (!f.typeId.isEmpty())
        sql += equals(QStringLiteral("M_Hylx"), f.typeId);
    // onlyUnusable wins over showAll; with neither set the list holds only members whose M_zt is
    // 0.
    if (f.onlyUnusable)
        sql += QStringLiteral(" and M_zt<>0");
    else if (!f.showAll)
        sql += QStringLiteral(" and M_zt=0");
    return sql;
}

// The switch goes between 0 and 2: 2 becomes 0 and any other status becomes 2. Status 1 must be
// sorted out beforehand, as enableStatement does.
int enabledState(int status)
{
    return status == 2 ? 0 : 2;
}

// An empty result means refused, with the reason in *refusal. For status 0 the statement sets
// M_zt=2 where M_zt=0, so it changes no row when the stored state has moved on. Each arg call acts
// on its own literal before the parts are joined, which keeps a "%1" in the card number untouched.
QString enableStatement(const QString &card, int status, QString *refusal)
{
    refusal->clear();
    if (status == 1) {
        *refusal = QStringLiteral("到期的会员不能禁用！");
        return QString();
    }
    // Only over the state the list showed: a member expired or switched
    // at another desk meanwhile keeps that state.
    return QStringLiteral("update Member set M_zt=%1 where M_Hykh=").arg(enabledState(status)) + QuotedStr(card)
        + QStringLiteral(" and M_zt=%1").arg(status);
}

QString openedText(const QString &openDate, const QString &expiry)
{
    return QStringLiteral("开卡成功！\n开卡时间为：") + openDate + QStringLiteral("\n到期时间为：") + expiry;
}

// ---- advanced search ----------------------------------------------------

QString checkSearch(const SearchForm &f, QString *focus)
{
    // The order of the table decides which message comes first when several choices are empty. The
    // entries hold references into f, so the table must not outlive this call.
    const struct {
        const TextTerm &term;
        const char *combo;
        const char *message;
    } checks[] = {
        {f.type, "AdvComboBox_Hylx", "会员类型不能为空，请选择！"},
        {f.coach, "AdvComboBox_Jsjl", "健身教练不能为空，请选择！"},
        {f.consultant, "AdvComboBox_Hjgw", "会籍顾问不能为空，请选择！"},
        {f.branch, "AdvComboBox_Fd", "分店不能为空，请选择！"},
    };
    // Only a ticked condition with no choice is refused; the other conditions of the form are not
    // checked here.
    for (const auto &c : checks)
        if (c.term.on && c.term.text.isEmpty()) {
            *focus = QString::fromLatin1(c.combo);
            // The messages are kept as narrow strings with Chinese characters, so they need
            // fromUtf8, while the combo names are plain ASCII.
            return QString::fromUtf8(c.message);
        }
    focus->clear();
    return QString();
}

// Adds one condition for each ticked term and joins them all with "and"; with nothing ticked
// memberSql comes back unchanged. Call checkSearch first, because a ticked equality term with
// empty text would search for members whose column is empty.
QString searchQuery(const QString &memberSql, const SearchForm &f)
{
    QString sql = memberSql;
    if (f.card.on)
        sql += like(QStringLiteral("M_Hykh"), f.card.text);
    if (f.name.on)
        sql += like(QStringLiteral("M_Hymc"), f.name.text);
    if (f.type.on)
        sql += equals(QStringLiteral("M_Hylx"), f.type.text);
    if (f.phone.on)
        sql += like(QStringLiteral("M_Lxdh"), f.phone.text);
    if (f.joined.on)
        sql += between(QStringLiteral("M_Jrrq"), f.joined);
    if (f.opened.on)
        sql += between(QStringLiteral("M_Kkrq"), f.opened);
    if (f.expires.on)
        sql += between(QStringLiteral("M_Dqrq"), f.expires);
    if (f.visitsMade.on)
        sql += compare(QStringLiteral("M_Skcs"), f.visitsMade);
    if (f.spent.on)
        sql += compare(QStringLiteral("M_Xfje"), f.spent);
    if (f.points.on)
        sql += compare(QStringLiteral("M_Jf"), f.points);
    // The status is clamped to 0..2, so a choice of -1 searches for 0 and 5 for 2.
    if (f.statusOn)
        sql += QStringLiteral(" and M_zt=") + QString::number(qBound(0, f.status, 2));
    if (f.sex.on)
        sql += equals(QStringLiteral("M_Xb"), f.sex.text);
    if (f.coach.on)
        sql += equals(QStringLiteral("M_Jsjl"), f.coach.text);
    if (f.locker.on)
        sql += equals(QStringLiteral("M_Ygbh"), f.locker.text);
    if (f.consultant.on)
        sql += equals(QStringLiteral("M_Hjgw"), f.consultant.text);
    if (f.need.on)
        sql += equals(QStringLiteral("M_Jsxq"), f.need.text);
    if (f.source.on)
        sql += equals(QStringLiteral("M_Xxly"), f.source.text);
    if (f.visitsLeft.on)
        sql += compare(QStringLiteral("M_Cs"), f.visitsLeft);
    if (f.balance.on)
        sql += compare(QStringLiteral("M_Money"), f.balance);
    if (f.introducer.on)
        sql += equals(QStringLiteral("M_JsrID"), f.introducer.text);
    // Chain_ID carries the table name because other tables have a column of that name too, and a
    // bare one would be ambiguous in a join with them.
    if (f.branch.on)
        sql += equals(QStringLiteral("Member.Chain_ID"), f.branch.text);
    if (f.remark.on)
        sql += like(QStringLiteral("M_Bz"), f.remark.text);
    // Keeps the members whose card number has no row in Sjgl.
    if (f.noLessons)
        sql += QStringLiteral(" and M_Hykh not in (select DISTINCT Sjgl_Hykh from Sjgl)");
    return sql;
}

// ---- batch cards --------------------------------------------------------

namespace {
// Stricter than toLongLong, which would also take a sign: "+12" and "-12" are refused here. Only
// the ASCII digits pass, not the digits of other scripts.
bool digitsOnly(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (QChar ch : s)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return false;
    return true;
}
} // namespace

// Returns the first failing check's message and puts the box to focus in *focus; both are empty
// when the run can be generated. The order is start number, count, width.
QString checkNumberRun(const NumberRun &r, QString *focus)
{
    const QString start = r.start.trimmed();
    bool ok = false;
    // Converted only for the ok flag: a start made of digits alone can still be too large for 64
    // bits, and is then refused with the same message as letters.
    start.toLongLong(&ok);
    QString message;
    if (start.isEmpty()) {
        *focus = QStringLiteral("AdvEdit_Begin");
        message = QStringLiteral("起始编号不能为空，请输入！");
    } else if (!digitsOnly(start) || !ok) {
        *focus = QStringLiteral("AdvEdit_Begin");
        message = QStringLiteral("起始编号必须是数字，请输入！");
    } else if (r.count <= 0) {
        *focus = QStringLiteral("AdvEdit_Sl");
        message = QStringLiteral("制卡数量不能为0！");
    } else if (r.width <= 0) {
        *focus = QStringLiteral("AdvEdit_Ws");
        message = QStringLiteral("编号位数不能为0！");
    } else {
        focus->clear();
    }
    return message;
}

// Counts up from the start until r.count numbers have been accepted, so skipped numbers do not
// shorten the list. Start 3, count 3, width 3 with skip4 gives 003, 005, 006. Input that
// checkNumberRun would refuse gives an empty list.
QStringList generateNumbers(const NumberRun &r)
{
    QStringList out;
    bool ok = false;
    qlonglong n = r.start.trimmed().toLongLong(&ok);
    if (!ok || n < 0 || r.count <= 0 || r.width <= 0)
        return out;
    // The width is a minimum: shorter numbers are filled with zeros, longer ones are not cut, so
    // 1234 at width 3 stays 1234. It is capped at 24 to bound the padding.
    const int width = qMin(r.width, 24);
    const QString prefix = r.prefix.trimmed();
    for (; out.size() < r.count; ++n) {
        const QString number = QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
        // Only the padded number is tested; a 4 or 7 in the prefix does not make a card drop out.
        if (!(r.skip4 && number.contains(QLatin1Char('4'))) && !(r.skip7 && number.contains(QLatin1Char('7'))))
            out << prefix + number;
        // Stops before ++n would overflow, which is undefined for a signed type; the list may then
        // hold fewer than r.count numbers.
        if (n == LLONG_MAX)
            break;
    }
    return out;
}

// ---- member import ------------------------------------------------------

QStringList importCaptions()
{
    // The order must match ImportField entry by entry, because the mapping built from these
    // captions is indexed by that enum.
    return {QStringLiteral("会员卡号"), QStringLiteral("会员姓名"), QStringLiteral("会员类型"), QStringLiteral("会员积分"),
            QStringLiteral("卡内余额"), QStringLiteral("累计消费"), QStringLiteral("加入时间"), QStringLiteral("性别"),
            QStringLiteral("会员生日"), QStringLiteral("会籍顾问"), QStringLiteral("联系电话"), QStringLiteral("证件号码"),
            QStringLiteral("联系地址"), QStringLiteral("备注"), QStringLiteral("开卡时间"), QStringLiteral("到期时间"),
            QStringLiteral("可用次数")};
}

// Gives one entry per caption, holding a column number that counts from 1. A caption that is not
// found makes indexOf return -1 and so gives 0, meaning not mapped; a header that occurs twice
// maps to its first column. The match is exact, blanks and case included.
QVector<int> autoMap(const QStringList &headers)
{
    QVector<int> map;
    for (const QString &caption : importCaptions())
        map << int(headers.indexOf(caption) + 1);
    return map;
}

QStringList sheetHeaders(const xls::Sheet &sheet)
{
    return sheet.headers();
}

namespace {
// Positions in the mapping, in the order of importCaptions(). A new field has to go into both at
// the same place.
enum ImportField {
    FCard, FName, FType, FPoints, FBalance, FSpent, FJoined, FSex, FBirthday, FConsultant, FPhone, FIdNumber, FAddress,
    FRemark, FOpened, FExpires, FVisits, FieldCount
};

// A member packet of one row: every text empty, every number 0, then the
// fields set by name.
class MemberRow {
public:
    MemberRow()
    {
        // The fields come first, since the row is built from them with one value per field in the
        // same order; set relies on that to use a field's index as the column.
        m_p.fields = packets::memberFields();
        PacketRow r;
        for (const FieldDef &f : m_p.fields)
            r << normaliseFieldValue(f.type, f.type == FieldType::String ? QVariant(QString()) : QVariant(0));
        m_p.rows << r;
    }
    void set(const char *name, const QVariant &v)
    {
        // The name must be one of packets::memberFields(), since the index is used without a
        // check.
        const int i = m_p.fieldIndex(QString::fromLatin1(name));
        m_p.rows[0][i] = normaliseFieldValue(m_p.fields[i].type, v);
    }
    const Packet &packet() const { return m_p; }

private:
    Packet m_p;
};

// A whole number cell; throws EConvertError with the reason.
int wholeNumber(const QString &cell)
{
    const QString t = cell.trimmed();
    bool ok = false;
    const int v = t.toInt(&ok);
    // An empty cell fails here as well, and so do "12.5" and a number beyond int.
    if (!ok)
        throw EConvertError(QStringLiteral("“%1”不是正确的整数！").arg(t));
    return v;
}

// A date cell as "yyyy-mm-dd". A date left as its serial number (a
// spreadsheet that stores dates as numbers) counts from 1899-12-30.
QString dateCell(const QString &cell)
{
    const QString t = cell.trimmed();
    bool isNumber = false;
    const double serial = t.toDouble(&isNumber);
    // The fraction, the time of day, is dropped: 45292.75 gives 2024-01-01. The upper bound ends
    // at 9999-12-31, and it also keeps digits such as 20240101 from being read as a serial number;
    // those go on to ChangeDateTime.
    if (isNumber && serial >= 1 && serial < 2958466)
        return QDate(1899, 12, 30).addDays(qint64(serial)).toString(kDay);
    return ChangeDateTime(t).date().toString(kDay);
}
} // namespace

// Reads one row without calling the server. *end is set when the card cell is blank, and the row
// then carries nothing else. Otherwise either out.error holds the reason or out.member holds a
// packet ready to send; the name is filled before the checks so that the log can show it for a
// refused row.
ImportRow importRow(const xls::Sheet &sheet, int row, const QVector<int> &mapping, const ImportContext &ctx, bool *end)
{
    ImportRow out;
    const auto cell = [&](ImportField f) {
        // Mapping entries count from 1 and sheet columns from 0, hence the minus one below. A
        // missing entry or 0 reads as an empty cell.
        const int column = f < mapping.size() ? mapping[f] : 0;
        return column > 0 ? sheet.cell(row, column - 1) : QString();
    };
    const auto mapped = [&](ImportField f) { return f < mapping.size() && mapping[f] > 0; };
    out.card = cell(FCard).trimmed();
    *end = out.card.isEmpty();
    if (*end)
        return out;
    out.name = cell(FName);
    // Trimmed because the lookup below is an exact one and activeCardTypes trims its names too.
    const QString typeName = cell(FType).trimmed();
    if (typeName.isEmpty()) {
        out.error = QStringLiteral("会员类型不能为空！");
        return out;
    }
    if (!ctx.typeIds.contains(typeName)) {
        out.error = QStringLiteral("会员类型在系统中不存在！");
        return out;
    }
    // All conversions run before the packet is built, and a bad cell ends in out.error, so that
    // one wrong row does not break off the import.
    try {
        // A column that is not mapped counts as 0, but in a mapped one each row needs a whole
        // number; a blank cell refuses the row.
        const int points = mapped(FPoints) ? wholeNumber(cell(FPoints)) : 0;
        const int balance = mapped(FBalance) ? wholeNumber(cell(FBalance)) : 0;
        const int spent = mapped(FSpent) ? wholeNumber(cell(FSpent)) : 0;
        // Without a mapped column the member joins today. The three dates below stay empty when
        // they are unmapped or blank.
        const QString joined = mapped(FJoined) ? dateCell(cell(FJoined)) : ctx.today.toString(kDay);
        const QString birthday = mapped(FBirthday) && !cell(FBirthday).trimmed().isEmpty() ? dateCell(cell(FBirthday)) : QString();
        const QString opened = mapped(FOpened) && !cell(FOpened).trimmed().isEmpty() ? dateCell(cell(FOpened)) : QString();
        const QString expires = mapped(FExpires) && !cell(FExpires).trimmed().isEmpty() ? dateCell(cell(FExpires)) : QString();
        int visits = mapped(FVisits) ? wholeNumber(cell(FVisits)) : -1;
        // A 0 in the sheet is sent as -1, the same as having no visits column at all.
        if (visits == 0)
            visits = -1;
        // The default applies only when the column is not mapped; a blank cell in a mapped column
        // stays blank.
        const QString sex = mapped(FSex) ? cell(FSex) : QStringLiteral("女");

        // M_Cs and M_Ts stay 0 for an imported member; the opening date, expiry and visits read
        // from the sheet travel in Dr_Kkrq, Dr_Dqrq and Dr_Cs instead.
        MemberRow row;
        const auto set = [&](const char *name, const QVariant &v) { row.set(name, v); };
        set("zt", true);
        set("M_Hykh", out.card);
        set("M_Hymc", out.name);
        set("M_Hylx", ctx.typeIds.value(typeName));
        set("M_Hylxmc", typeName);
        set("M_Cs", 0);
        set("M_Ts", 0);
        set("M_Jrrq", joined);
        set("M_Fkfs", QStringLiteral("现金"));
        set("M_Lxdh", cell(FPhone));
        set("M_Jf", points);
        set("M_Zjhm", cell(FIdNumber));
        set("M_Xb", sex);
        set("M_Lxdz", cell(FAddress));
        set("M_Hjgw", cell(FConsultant));
        set("M_Bz", cell(FRemark));
        set("kkzt", 0);
        set("M_Srzt", 0);
        set("M_Csrq", birthday);
        set("U_Name", ctx.operatorName);
        set("Chain_ID", ctx.branch);
        set("M_Money", balance);
        set("M_Xfje", spent);
        set("Dr_Kkrq", opened);
        set("Dr_Dqrq", expires);
        set("Dr_Cs", visits);
        out.member = row.packet();
    } catch (const EConvertError &e) {
        out.error = e.message();
    }
    return out;
}

// Saves each row with its own server call, so rows already saved stay when a later one fails. The
// function log is called without a test and must be set, while step may be empty.
ImportTotals importSheet(const xls::Sheet &sheet, const QVector<int> &mapping, const ImportContext &ctx,
                         const std::function<void(const QString &)> &log, const std::function<void()> &step)
{
    ImportTotals t;
    // Update_Member also takes locker and commission packets; an import has neither, so both go
    // with their field layout and no rows.
    Packet locker;
    locker.fields = packets::lockerRentalFields();
    Packet commissions;
    commissions.fields = packets::commissionFields();
    // Starts at row 1, leaving out row 0, and ends at the first row without a card number, so rows
    // below such a gap are not imported. Without a gap the last row read is 65534.
    for (int row = 1; row < 65535; ++row) {
        bool end = false;
        const ImportRow r = importRow(sheet, row, mapping, ctx, &end);
        if (end)
            break;
        QString reason = r.error;
        // A row that importRow refused never reaches the server; its error goes straight to the
        // log.
        if (reason.isEmpty()) {
            if (!Test_Net()) {
                reason = QStringLiteral("连接服务器失败！");
            } else {
                QString message;
                // Set anew for each row: the marker goes in the place of the opening date and
                // tells the import apart from an ordinary save.
                QString open = packets::memberImportMarker();
                QString expiry;
                CallOptions quiet;
                quiet.quiet = true;
                // Named, so that it lives until the end of this block and covers the whole
                // CallServer call; an unnamed temporary would be gone before the call.
                const Saving saving(QStringLiteral("会员%1导入").arg(r.card));
                if (!CallServer([&](TServerMethods1Client &s, QString &m) {
                        return s.Update_Member(m, r.member, locker, commissions, open, expiry);
                    },
                                quiet, &message))
                    reason = message.isEmpty() ? QStringLiteral("连接服务器失败！") : message;
            }
        }
        // An empty reason is the sole sign of success, which is why a failed call without a
        // message gets a general text above.
        if (reason.isEmpty()) {
            ++t.ok;
            log(importSuccessLine(r.name));
        } else {
            ++t.failed;
            log(importFailureLine(r.name, reason));
        }
        if (step)
            step();
    }
    return t;
}

// Maps the trimmed type name to its id, for the types with Hylx_zt=1. Of two types with the same
// name the later row wins. A failed query gives an empty map, and an import using it refuses each
// row as having an unknown type.
QMap<QString, QString> activeCardTypes()
{
    QMap<QString, QString> types;
    DataSet ds;
    if (!Select_SQL(QStringLiteral("select Hylx_ID, Hylx_Mc from Hylx where Hylx_zt=1"), ds))
        return types;
    for (ds.first(); !ds.eof(); ds.next())
        types.insert(ds.asString(QStringLiteral("Hylx_Mc")).trimmed(), ds.asString(QStringLiteral("Hylx_ID")));
    return types;
}

QString importFailureLine(const QString &name, const QString &reason)
{
    return QStringLiteral("导入会员：") + name + QStringLiteral("失败，失败原因：") + reason;
}

QString importSuccessLine(const QString &name)
{
    return QStringLiteral("导入会员：") + name + QStringLiteral("成功");
}

QString importSummary(int ok, int failed)
{
    return QStringLiteral("导入会员完成；导入成功%1个，导入失败%2个").arg(ok).arg(failed);
}

// ---- batch member packet ------------------------------------------------

QString batchTypeQuery(const QString &typeId)
{
    // A type whose Hylx_zt is not 1 gives no row, even when its id exists.
    return QStringLiteral(" select Hylx_Cs, Hylx_Ts, Hylx_Sj, Hylx_Hybk_jf from Hylx where Hylx_ID=") + QuotedStr(typeId)
           + QStringLiteral(" and Hylx_zt=1");
}

// Unlike an import, the visits and days go into M_Cs and M_Ts, and the Dr_ fields keep the blank
// values of MemberRow, as do phone, address and the other fields not set here.
Packet batchMemberPacket(const BatchMember &m)
{
    MemberRow row;
    const auto set = [&](const char *name, const QVariant &v) { row.set(name, v); };
    set("zt", true);
    set("M_Hykh", m.card.trimmed());
    set("M_Hymc", m.name);
    set("M_Hylx", m.typeId);
    set("M_Hylxmc", m.typeName);
    set("M_Cs", m.visits);
    set("M_Ts", m.days);
    set("M_Jrrq", m.today.toString(kDay));
    set("M_Fkfs", QStringLiteral("现金"));
    set("M_Jf", m.points);
    set("M_Bz", m.remark);
    set("M_Idkh", m.innerCard);
    set("Ysje", m.listPrice);
    set("kkzt", 0);
    set("M_Srzt", 0);
    set("U_Name", m.operatorName);
    set("Chain_ID", m.branch);
    return row.packet();
}

// ---- prospects ----------------------------------------------------------

QString prospectListQuery(const QDate &from, const QDate &to, const QString &text, const QString &operatorName,
                          const QString &branch)
{
    // Date_Time is stored with hours and minutes, so only its first ten characters are compared.
    // As text "2024-05-31 09:30" sorts after "2024-05-31", and a plain <= would lose the last day.
    QString sql = QStringLiteral("select id, Temp_Mc, Temp_Mcjm, Temp_Lxdh, Temp_Lxdz, Temp_Yg, Temp_Bz, U_Name, Temp_Hyxx.Chain_ID, "
                                 "Date_Time, Chain_Name from Chain,Temp_Hyxx where Chain.Chain_ID=Temp_Hyxx.Chain_ID and "
                                 "left(Date_Time,10)>=")
        + QuotedStr(from.toString(kDay)) + QStringLiteral(" and left(Date_Time,10)<=") + QuotedStr(to.toString(kDay));
    const QString t = text.trimmed();
    if (!t.isEmpty())
        sql += QStringLiteral(" and (Temp_Mc like %1 or Temp_Mcjm like %1 or Temp_Lxdh like %1 or Temp_Bz like %1)").arg(LikeStr(t));
    // The name "admin", compared exactly, lists the prospects of all branches; other operators see
    // only their own branch. Chain_ID needs the table name as both joined tables have it.
    if (operatorName != QLatin1String("admin"))
        sql += QStringLiteral(" and Temp_Hyxx.Chain_ID=") + QuotedStr(branch);
    return sql + QStringLiteral(" order by id desc");
}

QString checkProspect(const ProspectForm &f, QString *focus)
{
    // Name before phone: with both blank the name is reported and gets the focus. Text of blanks
    // only counts as empty.
    if (f.name.trimmed().isEmpty()) {
        *focus = QStringLiteral("AdvEdit_Mc");
        return QStringLiteral("会员姓名不能为空，请重新输入！");
    }
    if (f.phone.trimmed().isEmpty()) {
        *focus = QStringLiteral("AdvEdit_Lxdh");
        return QStringLiteral("联系电话不能为空，请重新输入！");
    }
    focus->clear();
    return QString();
}

QString prospectInsert(const ProspectForm &f, const QString &operatorName, const QString &branch, const QDateTime &now)
{
    // Trimmed once, so that the name and the short form made from it come from the same text.
    const QString name = f.name.trimmed();
    // The values are joined by position and must keep the order of the column list. The time goes
    // in as "yyyy-MM-dd hh:mm", whose first ten characters prospectListQuery compares.
    return QStringLiteral("insert into Temp_Hyxx(Temp_Mc, Temp_Mcjm, Temp_Lxdh, Temp_Lxdz, Temp_Yg, Temp_Bz, U_Name, Chain_ID, "
                          "Date_Time) values(")
        + QStringList{QuotedStr(name), QuotedStr(GetStrPYIndex(name)), QuotedStr(f.phone.trimmed()), QuotedStr(f.address.trimmed()),
                      QuotedStr(f.consultant), QuotedStr(f.remark.trimmed()), QuotedStr(operatorName), QuotedStr(branch),
                      QuotedStr(now.toString(QStringLiteral("yyyy-MM-dd hh:mm")))}
              .join(QLatin1Char(','))
        + QLatin1Char(')');
}

// The short name is worked out again with the name, or a search by it would still find the old
// one. U_Name, Chain_ID and Date_Time keep the values of the insert.
QString prospectUpdate(int id, const ProspectForm &f)
{
    const QString name = f.name.trimmed();
    return QStringLiteral("update Temp_Hyxx set Temp_Mc=") + QuotedStr(name) + QStringLiteral(",Temp_Mcjm=")
        + QuotedStr(GetStrPYIndex(name)) + QStringLiteral(",Temp_Lxdh=") + QuotedStr(f.phone.trimmed())
        + QStringLiteral(",Temp_Lxdz=") + QuotedStr(f.address.trimmed()) + QStringLiteral(",Temp_Yg=") + QuotedStr(f.consultant)
        + QStringLiteral(",Temp_Bz=") + QuotedStr(f.remark.trimmed()) + QStringLiteral(" where id=") + QString::number(id);
}

QList<columns::Typed> prospectTexts(const ProspectForm &f)
{
    // Trimmed exactly as in prospectInsert and prospectUpdate, so that these texts equal the ones
    // that get stored; a change there has to be repeated here.
    return {{"Temp_Hyxx", "Temp_Mc", f.name.trimmed()},
            {"Temp_Hyxx", "Temp_Lxdh", f.phone.trimmed()},
            {"Temp_Hyxx", "Temp_Lxdz", f.address.trimmed()},
            {"Temp_Hyxx", "Temp_Bz", f.remark.trimmed()}};
}

QString prospectDelete(int id)
{
    return QStringLiteral("delete from Temp_Hyxx where id=") + QString::number(id);
}

// ---- fingerprints -------------------------------------------------------

QString templateStatement(int finger, const QString &encoded, const QString &card)
{
    // Finger 2 goes to FingerPrint2 and any other number to FingerPrint1. The column name is
    // filled in before the encoded text is appended, so a "%1" in that text could not be replaced.
    return QStringLiteral("update Member set %1=").arg(finger == 2 ? QStringLiteral("FingerPrint2") : QStringLiteral("FingerPrint1"))
        + QuotedStr(encoded) + QStringLiteral(" where M_Hykh=") + QuotedStr(card);
}

} // namespace records
