/*
 * Moves the receipt print settings between a form and section xp of an ini file, and supplies the
 * table of report templates. Loading and saving both branch on the printer kind and touch the
 * detailed keys only for Kind::Receipt. The printer, the head and foot fields and the counts pass
 * through the shared receipt head functions, while the remaining keys are handled here. Saving has
 * two stages with the checks in between, so a refused save has already changed the first two keys.
 */
#include "backoffice/logic/PrintSettingsLogic.h"

#include "core/logic/PrinterName.h"
#include "platform/base/ini/IniFile.h"

namespace printsettings {

namespace {
const QString kXp = QStringLiteral("xp");
} // namespace

PrintForm load(const IniFile &ini)
{
    PrintForm f;
    f.printReceipt = ini.readBool(kXp, QStringLiteral("CheckBox_Dyxp"), false);
    const int kind = ini.readInteger(kXp, QStringLiteral("RadioButton_Xp"), 0);
    // A number other than 0 or 1, such as 2, becomes None.
    f.kind = kind == 0 ? Kind::Receipt : kind == 1 ? Kind::Ordinary : Kind::None;
    if (f.kind != Kind::Receipt)
        return f;
    const printing::ReceiptHead head = printing::readReceiptHead(ini);
    f.printer = head.printer;
    f.bt1 = head.bt1;
    f.bt2 = head.bt2;
    f.jz1 = head.jz1;
    f.jz2 = head.jz2;
    f.blankLines = head.blankLines;
    f.copies = head.copies;
    f.logo = ini.readBool(kXp, QStringLiteral("CheckBox_Image1"), false);
    f.qrCode = ini.readBool(kXp, QStringLiteral("CheckBox_Image2"), false);
    f.logoPath = ini.readString(kXp, QStringLiteral("AdvEdit_Image1"));
    f.qrPath = ini.readString(kXp, QStringLiteral("AdvEdit_Image2"));
    f.phone = ini.readBool(kXp, QStringLiteral("CheckBox_Dylxdh"), false);
    return f;
}

Refusal save(IniFile &ini, const PrintForm &f)
{
    ini.writeBool(kXp, QStringLiteral("CheckBox_Dyxp"), f.printReceipt);
    // None has no number to store, so the value in the file stays as it was.
    if (f.kind != Kind::None)
        ini.writeInteger(kXp, QStringLiteral("RadioButton_Xp"), f.kind == Kind::Receipt ? 0 : 1);
    if (f.kind != Kind::Receipt)
        return {};
    if (f.printer.isEmpty())
        return {QStringLiteral("请选择打印机！"), Focus::Printer};
    // A path is required only while its picture is ticked, and blanks alone count as empty.
    if (f.logo && f.logoPath.trimmed().isEmpty())
        return {QStringLiteral("请选择要打印的图片！"), Focus::Logo};
    if (f.qrCode && f.qrPath.trimmed().isEmpty())
        return {QStringLiteral("请选择要打印的二维码图片！"), Focus::QrCode};
    // The braces fill the receipt head by position. The four texts bt1 to jz2 have the same type
    // in the form, so swapping two would compile and store them under the wrong keys.
    printing::writeReceiptHead(ini, {f.printer, f.bt1, f.bt2, f.jz1, f.jz2, f.blankLines, f.copies});
    ini.writeBool(kXp, QStringLiteral("CheckBox_Image1"), f.logo);
    ini.writeBool(kXp, QStringLiteral("CheckBox_Image2"), f.qrCode);
    // An unticked picture is not printed even though its path was filled.
    ini.writeString(kXp, QStringLiteral("AdvEdit_Image1"), f.logo ? f.logoPath : QString());
    ini.writeString(kXp, QStringLiteral("AdvEdit_Image2"), f.qrCode ? f.qrPath : QString());
    ini.writeBool(kXp, QStringLiteral("CheckBox_Dylxdh"), f.phone);
    return {};
}

const Template *templates(int *count)
{
    // Static storage keeps the returned pointer valid after the call, and the caller must not free
    // it. Entries are matched to buttons by position, so inserting one shifts those after it.
    static const Template t[] = {
        {"会籍交费票据", "Hjjf.mtf"}, {"会员消费票据", "Hyxf.mtf"}, {"会员购买私教", "Gmsj.mtf"},
        {"衣柜出租", "Ygcz.mtf"},     {"衣柜续费", "Ygxf.mtf"},     {"私教消费", "Sjxf.mtf"},
        {"入会登记表", "Rhdj.mtf"},   {"衣柜退柜", "Ygth.mtf"},     {"储值卡交费", "Czjf.mtf"},
    };
    // A caller that does not need the number of entries may pass null.
    if (count)
        *count = int(sizeof(t) / sizeof(t[0]));
    return t;
}

} // namespace printsettings
