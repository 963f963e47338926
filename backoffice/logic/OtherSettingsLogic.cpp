/*
 * Carries the Xtcs settings row into a form and back into one update statement, and loads, checks
 * and stores the card reader options of an ini file. formFromRow reads columns by name, while
 * columnsSql and updateSql depend on the order of one shared column table. The card password
 * travels apart from the other options: loadIc is handed it and saveIcOptions does not write it.
 * saveIcOptions checks nothing, so checkIc has to come first.
 */
#include "backoffice/logic/OtherSettingsLogic.h"

#include "contract/NumberText.h"
#include "platform/base/ini/IniFile.h"

#include <QStringList>

namespace othersettings {

namespace {

// updateSql pairs entry i here with entry i of its own values array. A column can be moved, added
// or removed only together with its value there and the count of 23; a wrong order would still
// compile and write values into the wrong columns.
const char *const kColumns[23] = {
    "Xtcs_Hyxfjf", "Xtcs_Jsrjf",    "Xtcs_Dhjf",   "Xtcs_Dhhj",   "Xtcs_Lkcxs",     "Xtcs_UseID",
    "Xtcs_UseIDcx", "Xtcs_Hyskmhcx", "Xtcs_Cxlxdh", "Xtcs_Hyxfzdqc", "Xtcs_Hyznsk", "Xtcs_Hytcsk",
    "Xtcs_Hyjsmm", "Xtcs_Qzkk",     "Xtcs_Sksj",   "Xtcs_ShowHyxx", "Xtcs_Hysrtx", "Xtcs_Hydqtx",
    "Xtcs_Ygdqtx", "Xtcs_Sjtx",     "Xtcs_Lftx",   "Xtcs_Ygdqzt", "Xtcs_Ygdqje"};

// Four decimals are kept and finer digits are rounded: 1.23456 is formatted as 1.2346 before
// trimming.
QString decimal(double v)
{
    // 'f' is locale independent: a comma-decimal PC writes "12.5" too.
    return numbertext::trimmed(QString::number(v, 'f', 4));
}

// True is written as -1, not 1.
QString flag(bool b)
{
    return b ? QStringLiteral("-1") : QStringLiteral("0");
}

} // namespace

QString columnsSql()
{
    QStringList cols;
    for (const char *c : kColumns)
        cols << QString::fromLatin1(c);
    return cols.join(QStringLiteral(", "));
}

XtcsForm formFromRow(const DataSet &ds)
{
    XtcsForm f;
    auto b = [&](const char *c) { return ds.asBoolean(QString::fromLatin1(c)); };
    auto i = [&](const char *c) { return ds.asInteger(QString::fromLatin1(c)); };
    f.hyxfjf = ds.asFloat(QStringLiteral("Xtcs_Hyxfjf"));
    f.jsrjf = ds.asFloat(QStringLiteral("Xtcs_Jsrjf"));
    f.dhjf = i("Xtcs_Dhjf");
    f.dhhj = i("Xtcs_Dhhj");
    f.lkcxs = b("Xtcs_Lkcxs");
    f.useId = b("Xtcs_UseID");
    f.useIdcx = b("Xtcs_UseIDcx");
    f.hyskmhcx = b("Xtcs_Hyskmhcx");
    f.cxlxdh = b("Xtcs_Cxlxdh");
    f.hyxfzdqc = b("Xtcs_Hyxfzdqc");
    f.hyznsk = b("Xtcs_Hyznsk");
    f.hytcsk = b("Xtcs_Hytcsk");
    f.hyjsmm = b("Xtcs_Hyjsmm");
    f.forceOpenDays = i("Xtcs_Qzkk");
    // The tick has no column of its own; a day count other than 0 stands for it. A form saved as
    // ticked with 0 days therefore comes back unticked.
    f.forceOpen = f.forceOpenDays != 0;
    f.sksj = i("Xtcs_Sksj");
    f.showHyxx = b("Xtcs_ShowHyxx");
    f.hysrtx = i("Xtcs_Hysrtx");
    f.hydqtx = i("Xtcs_Hydqtx");
    f.ygdqtx = i("Xtcs_Ygdqtx");
    f.sjtx = b("Xtcs_Sjtx");
    f.lftx = i("Xtcs_Lftx");
    const int kind = i("Xtcs_Ygdqzt");
    // Stored values other than 0 and 1 become -1, so a 2 shows neither choice.
    f.lockerKind = kind == 0 || kind == 1 ? kind : -1;
    // The fee is read only for kind 1. A fee stored beside another kind appears as 0, and the next
    // save writes that 0.
    f.lateFee = kind == 1 ? ds.asFloat(QStringLiteral("Xtcs_Ygdqje")) : 0;
    return f;
}

QString updateSql(const XtcsForm &f)
{
    // Only kind 1 counts as by hand. Both 0 and -1 are saved as kind 0 with fee 0, so a row loaded
    // with an unknown kind does not keep it after saving.
    const bool byHand = f.lockerKind == 1;
    const QString values[23] = {
        decimal(f.hyxfjf),
        decimal(f.jsrjf),
        QString::number(f.dhjf),
        QString::number(f.dhhj),
        flag(f.lkcxs),
        flag(f.useId),
        flag(f.useIdcx),
        flag(f.hyskmhcx),
        flag(f.cxlxdh),
        flag(f.hyxfzdqc),
        flag(f.hyznsk),
        flag(f.hytcsk),
        flag(f.hyjsmm),
        QString::number(f.forceOpen ? f.forceOpenDays : 0),
        QString::number(f.sksj),
        flag(f.showHyxx),
        QString::number(f.hysrtx),
        QString::number(f.hydqtx),
        QString::number(f.ygdqtx),
        flag(f.sjtx),
        QString::number(f.lftx),
        QString::number(byHand ? 1 : 0),
        decimal(byHand ? f.lateFee : 0),
    };
    // No quoting is needed, because each value is text made from a number or a bool by decimal,
    // flag or QString::number.
    QStringList sets;
    for (int i = 0; i < 23; ++i)
        sets << QStringLiteral("%1=%2").arg(QString::fromLatin1(kColumns[i]), values[i]);
    return QStringLiteral("update Xtcs set ") + sets.join(QLatin1Char(','));
}

IcForm loadIc(const IniFile &ini, const QString &clearPassword)
{
    IcForm f;
    f.on = ini.readBool(QStringLiteral("IC"), QStringLiteral("ICzt"), false);
    f.type = ini.readInteger(QStringLiteral("IC"), QStringLiteral("IClx"), 0);
    f.port = ini.readInteger(QStringLiteral("IC"), QStringLiteral("ICdk"), 0);
    f.password = clearPassword;
    return f;
}

QString checkIc(const IcForm &f)
{
    // With the reader switched off nothing is checked, so an empty password is accepted.
    if (!f.on)
        return {};
    // Lengths are counted without surrounding blanks: " 123456 " counts as 6 characters and passes
    // for type 0. The form keeps the text as typed. Types other than 0 and 1 only need a password
    // that is not blank.
    const QString pwd = f.password.trimmed();
    if (pwd.isEmpty())
        return QStringLiteral("IC卡密码不能为空，请重新输入！");
    if (f.type == 0 && pwd.size() != 6)
        return QStringLiteral("IC卡密码必须是6位，请重新输入！");
    if (f.type == 1 && pwd.size() != 12)
        return QStringLiteral("IC卡密码必须是12位，请重新输入！");
    return {};
}

void saveIcOptions(IniFile &ini, const IcForm &f)
{
    // Type and port are written even when the reader is off, so loadIc finds them again once it is
    // switched on.
    ini.writeBool(QStringLiteral("IC"), QStringLiteral("ICzt"), f.on);
    ini.writeInteger(QStringLiteral("IC"), QStringLiteral("IClx"), f.type);
    ini.writeInteger(QStringLiteral("IC"), QStringLiteral("ICdk"), f.port);
}

} // namespace othersettings
