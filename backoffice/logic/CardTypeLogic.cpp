/*
 * Moves a card type between its stored row, the dialog's form and the packet sent for saving, and
 * builds the queries of the list page. formFromRow turns a row into texts for editing, checkForm
 * refuses a bad id, name or discount, and fillPacket converts the texts back into typed fields.
 * fillPacket does not check anything itself, so checkForm has to come first. For a delete,
 * deleteStatement does the work and typeCountQuery shows its outcome.
 */
#include "backoffice/logic/CardTypeLogic.h"
#include "contract/Money.h"

#include "contract/packets/CardTypePacket.h"
#include "core/logic/sql/SqlQuote.h"

#include <cmath>

namespace cardtypes {

namespace {

// Empty or unreadable text gives 0, as does a fraction such as "2.5".
int intOf(const QString &text)
{
    return text.trimmed().toInt();
}

// Rounds to the nearest ten-thousandth: 0.88888 becomes 8888.8, then 8889, then 0.8889.
double fourDecimals(double d)
{
    return std::round(d * 10000.0) / 10000.0;
}

// Tries "HH:mm" first, the form fillPacket writes, then the form with seconds; text that fits
// neither, an empty one included, leaves the caller's value.
QTime timeOf(const QString &text, const QTime &otherwise)
{
    QTime t = QTime::fromString(text.trimmed(), QStringLiteral("HH:mm"));
    if (!t.isValid())
        t = QTime::fromString(text.trimmed(), QStringLiteral("HH:mm:ss"));
    return t.isValid() ? t : otherwise;
}

} // namespace

CardTypeForm formFromRow(const DataSet &hylx)
{
    auto s = [&](const char *field) { return hylx.asString(QLatin1String(field)); };
    auto n = [&](const char *field) { return QString::number(hylx.asInteger(QLatin1String(field))); };
    CardTypeForm f;
    f.id = s("Hylx_ID");
    f.name = s("Hylx_Mc");
    // A stored 0 stands for no limit on visits, and likewise on days below; fillPacket writes the
    // 0 back while the box is ticked, whatever the text holds.
    f.unlimitedVisits = hylx.asInteger(QStringLiteral("Hylx_Cs")) == 0;
    f.visits = n("Hylx_Cs");
    f.unlimitedDays = hylx.asInteger(QStringLiteral("Hylx_Ts")) == 0;
    f.days = n("Hylx_Ts");
    f.price = Money::fromDouble(hylx.asCurrency(QStringLiteral("Hylx_Sj"))).toText();
    f.discount = QString::number(hylx.asFloat(QStringLiteral("Hylx_Dzl")), 'f', 3);
    f.window = hylx.asBoolean(QStringLiteral("Hylx_Sd"));
    const int sdzt = hylx.asInteger(QStringLiteral("Hylx_Sdzt"));
    f.windowKind = sdzt == 1 || sdzt == 2 ? sdzt : 0;
    // With the window switched off, the times, days and counts keep the starting values of the
    // form, though windowKind still shows the stored kind.
    if (f.window && sdzt == 1) {
        f.from = timeOf(s("Hylx_Sd_Rq1"), f.from);
        f.to = timeOf(s("Hylx_Sd_Rq2"), f.to);
        f.dayCount = n("Hylx_Sd_Cs");
    } else if (f.window && sdzt == 2) {
        const QString days = s("Hylx_Sd_Rq3");
        // Brings the stored text to exactly seven characters of '0' or '1': a short "101" becomes
        // "1010000". The default weekDays already has seven characters, so writing by index stays
        // within it.
        for (int i = 0; i < 7; ++i)
            f.weekDays[i] = i < days.size() && days.at(i) == QLatin1Char('1') ? QLatin1Char('1') : QLatin1Char('0');
        f.weekCount = n("Hylx_Sd_Cs");
    }
    f.dailyFirst = n("Hylx_Mtdjhy");
    f.dailyFirstPoints = n("Hylx_Mtdjhy_jf");
    f.joinPoints = n("Hylx_Hybk_jf");
    f.renewalAmount = Money::fromDouble(hylx.asCurrency(QStringLiteral("Hylx_Hyxf_je"))).toText();
    f.remark = s("Hylx_bz");
    f.enabled = hylx.asBoolean(QStringLiteral("Hylx_zt"));
    return f;
}

Refusal checkForm(const CardTypeForm &f)
{
    if (f.id.trimmed().isEmpty())
        return {Focus::Id, QStringLiteral("类型编号不能为空，请重新输入！")};
    if (f.name.trimmed().isEmpty())
        return {Focus::Name, QStringLiteral("类型名称不能为空，请重新输入！")};
    bool ok = false;
    const double dzl = fourDecimals(f.discount.trimmed().toDouble(&ok));
    if (!ok || dzl > packets::kMaxCardTypeDiscount || dzl < 0)
        return {Focus::Discount, QStringLiteral("请输入正确的折扣率，请重新输入！")};
    return {};
}

void fillPacket(DataSet &cds, const CardTypeForm &f, bool isNew)
{
    // An open dataset keeps its layout and just loses its rows, so a second save with the same
    // dataset still sends one row.
    if (!cds.active())
        cds.createDataSet(packets::cardTypeFields());
    cds.emptyDataSet();
    cds.append();
    cds.setValue(QStringLiteral("Hylx_ID"), f.id.trimmed());
    cds.setValue(QStringLiteral("Hylx_Mc"), f.name.trimmed());
    cds.setValue(QStringLiteral("Hylx_Cs"), f.unlimitedVisits ? 0 : intOf(f.visits));
    cds.setValue(QStringLiteral("Hylx_Ts"), f.unlimitedDays ? 0 : intOf(f.days));
    // checkForm does not look at the price or the renewal amount; text that is no number is stored
    // as 0.
    cds.setValue(QStringLiteral("Hylx_Sj"), fourDecimals(f.price.trimmed().toDouble()));
    cds.setValue(QStringLiteral("Hylx_Dzl"), fourDecimals(f.discount.trimmed().toDouble()));
    cds.setValue(QStringLiteral("Hylx_Sd"), f.window);
    // The kind alone picks the branch, even with f.window off. Each branch also writes the fields
    // of the other kind, so that a type changed from daily to weekly carries no old times along.
    if (f.windowKind == 1) {
        cds.setValue(QStringLiteral("Hylx_Sdzt"), 1);
        // Seconds are dropped, so the form's starting time of 00:00:01 is sent as "00:00".
        cds.setValue(QStringLiteral("Hylx_Sd_Rq1"), f.from.toString(QStringLiteral("HH:mm")));
        cds.setValue(QStringLiteral("Hylx_Sd_Rq2"), f.to.toString(QStringLiteral("HH:mm")));
        cds.setValue(QStringLiteral("Hylx_Sd_Rq3"), QString());
        cds.setValue(QStringLiteral("Hylx_Sd_Cs"), intOf(f.dayCount));
    } else if (f.windowKind == 2) {
        cds.setValue(QStringLiteral("Hylx_Sdzt"), 2);
        cds.setValue(QStringLiteral("Hylx_Sd_Rq1"), QString());
        cds.setValue(QStringLiteral("Hylx_Sd_Rq2"), QString());
        cds.setValue(QStringLiteral("Hylx_Sd_Rq3"), f.weekDays);
        cds.setValue(QStringLiteral("Hylx_Sd_Cs"), intOf(f.weekCount));
    } else {
        // A stored type of neither kind, with neither button chosen, keeps
        // no window.
        cds.setValue(QStringLiteral("Hylx_Sdzt"), 0);
        cds.setValue(QStringLiteral("Hylx_Sd_Rq1"), QString());
        cds.setValue(QStringLiteral("Hylx_Sd_Rq2"), QString());
        cds.setValue(QStringLiteral("Hylx_Sd_Rq3"), QString());
        cds.setValue(QStringLiteral("Hylx_Sd_Cs"), 0);
    }
    cds.setValue(QStringLiteral("Hylx_Mtdjhy"), intOf(f.dailyFirst));
    cds.setValue(QStringLiteral("Hylx_Mtdjhy_jf"), intOf(f.dailyFirstPoints));
    cds.setValue(QStringLiteral("Hylx_Hybk_jf"), intOf(f.joinPoints));
    cds.setValue(QStringLiteral("Hylx_Hyxf_je"), fourDecimals(f.renewalAmount.trimmed().toDouble()));
    cds.setValue(QStringLiteral("Hylx_zt"), f.enabled);
    cds.setValue(QStringLiteral("Hylx_bz"), f.remark);
    // True marks a new type here; the `zt` of the branch packet in chains::fillPacket runs the
    // other way, with 1 for a change.
    cds.setValue(QStringLiteral("zt"), isNew);
    cds.post();
}

QString listQuery(bool showDisabled)
{
    QString sql = QStringLiteral("select * from hylx");
    if (!showDisabled)
        sql += QStringLiteral(" where hylx_zt=1");
    return sql;
}

QString holdersQuery(const QString &id)
{
    return QStringLiteral("select count(*) as n from Member where M_Hylx=%1").arg(QuotedStr(id));
}

// Check and delete are one statement, so no member can be missed between a separate count and the
// delete. A held type is no SQL error, it just matches no row; the single arg fills both %1.
QString deleteStatement(const QString &id)
{
    return QStringLiteral("delete from Hylx where Hylx_ID=%1 and not exists (select 1 from Member where M_Hylx=%1)")
        .arg(QuotedStr(id));
}

// Run after deleteStatement: 0 means the type is gone, 1 that a member kept it in place.
QString typeCountQuery(const QString &id)
{
    return QStringLiteral("select count(*) as n from Hylx where Hylx_ID=%1").arg(QuotedStr(id));
}

} // namespace cardtypes
