/*
 * Prints a receipt from its settings to the finished job. PrintXpReceipt reads the settings, opens
 * the printer, starts one document and repeats the block of pictures, titles, body and footers for
 * each copy. The caller's body writes through an XpWriter that shares the same printer and
 * settings. Text is turned into GBK bytes first, so widths are counted in bytes, where a Chinese
 * character takes two.
 */
#include "core/receipts/U_Print.h"

#include "core/public/AppPaths.h"
#include "core/receipts/PrintBmp.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/ui/MessageSink.h"

#include <cmath>

namespace {

const QString kSection = QStringLiteral("xp");

int integerSetting(const IniFile &ini, const QString &key, const QString &defaultText)
{
    const QString text = ini.readString(kSection, key, defaultText);
    bool ok = false;
    // Text that is empty or not a plain decimal number, such as "2a", is an error and does not
    // fall back to the default.
    const int v = text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw ReceiptError(QStringLiteral("小票设置 %1 的值“%2”不是整数").arg(key, text).toStdString());
    return v;
}

QByteArray spaces(int n)
{
    // Print_Bt passes a negative count for a title wider than the line; such a title starts at the
    // left edge.
    return n > 0 ? QByteArray(n, ' ') : QByteArray();
}

} // namespace

void Get_Print_Record(TPrint_Record &Print_S)
{
    const IniFile ini(apppaths::sysSetupIni());
    Print_S.P_Name = ini.readString(kSection, QStringLiteral("Print_Name"));
    Print_S.bt1 = ini.readString(kSection, QStringLiteral("bt1"));
    Print_S.bt2 = ini.readString(kSection, QStringLiteral("bt2"));
    Print_S.jz1 = ini.readString(kSection, QStringLiteral("jz1"));
    Print_S.jz2 = ini.readString(kSection, QStringLiteral("jz2"));
    Print_S.Image_Str1 = ini.readString(kSection, QStringLiteral("AdvEdit_Image1"));
    Print_S.Image_Str2 = ini.readString(kSection, QStringLiteral("AdvEdit_Image2"));
    Print_S.fs = integerSetting(ini, QStringLiteral("fs"), QStringLiteral("1"));
    Print_S.XP_KH = integerSetting(ini, QStringLiteral("kh"), QStringLiteral("8"));
    Print_S.qx = ini.readBool(kSection, QStringLiteral("qx"), true);
    Print_S.P_lxdh = ini.readBool(kSection, QStringLiteral("CheckBox_Dylxdh"), false);
    // Only the path is looked at here. A path to an unreadable picture shows up during printing
    // and drops the receipt.
    Print_S.XP_Image1 = !Print_S.Image_Str1.isEmpty();
    Print_S.XP_Image2 = !Print_S.Image_Str2.isEmpty();
}

std::unique_ptr<RawPrinter> OpenReceiptPrinter(const QString &printerName)
{
    std::unique_ptr<RawPrinter> p = rawprint::create();
    if (!p->open(printerName)) {
        // The message is shown here, so the caller only has to stop on null.
        ShowPrintFailure(QStringLiteral("打印机驱动出错"));
        return nullptr;
    }
    return p;
}

void Print_Begin(RawPrinter &h)
{
    h.beginDoc(QStringLiteral("POS_Print"));
}

void Print_End(RawPrinter &h)
{
    h.endDoc();
}

void Print_Bt(RawPrinter &h, const QByteArray &bt1, const QByteArray &bt2)
{
    if (!bt1.isEmpty()) {
        // Double height and width: a line holds 16 columns.
        QByteArray b("\x1B\x21\x30", 3);
        // Centres within 16 columns: a title of 8 bytes gets 8 - 4 = 4 spaces before it, leaving 4
        // after it.
        b += spaces(8 - int(bt1.size()) / 2);
        b += bt1;
        b += '\n';
        // The explicit length keeps the closing zero byte, which would otherwise end the string
        // after two bytes. The command returns the printer to normal size for the lines that
        // follow.
        b += QByteArray("\x1B\x21\x00", 3);
        h.write(b);
    }
    // Normal size has 32 columns, so a title of 12 bytes gets 16 - 6 = 10 spaces.
    if (!bt2.isEmpty())
        h.write(spaces(16 - int(bt2.size()) / 2) + bt2 + '\n');
}

void Print_Jz(RawPrinter &h, const QString &jz1, const QString &jz2)
{
    if (!jz1.isEmpty())
        h.write(gbk::toAnsi(jz1) + '\n');
    if (!jz2.isEmpty())
        h.write(gbk::toAnsi(jz2) + '\n');
}

void Print_kh(RawPrinter &h, int kh)
{
    // Zero or a negative count feeds nothing.
    for (int i = 0; i < kh; ++i)
        h.write(QByteArray(1, '\n'));
}

static void printImage(RawPrinter &h, const QString &path)
{
    TPosPrintBmp bmp(path);
    // This call has to come before FLen is read, because it sets it.
    const QByteArray doc = bmp.GetDocument();
    h.write(doc.left(bmp.FLen));
}

void Print_Image1(RawPrinter &h, const QString &Image_Str1)
{
    printImage(h, Image_Str1);
}

void Print_Image2(RawPrinter &h, const QString &Image_Str2)
{
    printImage(h, Image_Str2);
}

// --- body lines ------------------------------------------------------------------

void XpWriter::line(const QString &text)
{
    m_h.write(gbk::toAnsi(text) + '\n');
}

void XpWriter::starRule()
{
    m_h.write(QByteArray(32, '*') + '\n');
}

void XpWriter::dashRule()
{
    m_h.write(QByteArray(32, '-') + '\n');
}

void XpWriter::header(bool stars, const QString &title)
{
    stars ? starRule() : dashRule();
    m_h.write(QByteArray(12, ' ') + gbk::toAnsi(title) + " \n");
    stars ? starRule() : dashRule();
}

// --- the frame ---------------------------------------------------------------------

void ShowPrintFailure(const QString &reason)
{
    msg::showMessage(QStringLiteral("打印失败:%1").arg(reason));
}

bool PrintXpReceipt(int copies, const std::function<void(XpWriter &)> &body,
                    const std::function<void(XpWriter &)> &tail)
{
    TPrint_Record s;
    try {
        // Settings are read before the printer is opened, so a bad value leaves no job behind.
        Get_Print_Record(s);
    } catch (const std::exception &e) {
        ShowPrintFailure(QString::fromUtf8(e.what()));
        return false;
    }
    std::unique_ptr<RawPrinter> h = OpenReceiptPrinter(s.P_Name);
    if (!h)
        return false;
    Print_Begin(*h);
    // Only a negative argument takes the setting. Zero copies skip the loop, and the result is
    // still true.
    const int n = copies < 0 ? s.fs : copies;
    try {
        // The writer keeps references to the printer and the settings, so both have to outlive it.
        XpWriter w(*h, s);
        for (int copy = 0; copy < n; ++copy) {
            if (s.XP_Image1)
                Print_Image1(*h, s.Image_Str1);
            Print_Bt(*h, gbk::toAnsi(s.bt1), gbk::toAnsi(s.bt2));
            // The body runs once per copy and has to write the same content each time, so it must
            // not use up its data.
            body(w);
            Print_Jz(*h, s.jz1, s.jz2);
            if (s.XP_Image2)
                Print_Image2(*h, s.Image_Str2);
            Print_kh(*h, s.XP_KH);
            if (tail)
                tail(w);
        }
    } catch (const ReceiptAbort &) {
        // This handler has to stand before the general one: ReceiptAbort is itself a
        // std::exception and would otherwise bring up a second message.
        h->cancelDoc();
        return false;
    } catch (const std::exception &e) {
        // Half a receipt is worse than none: the job is dropped whole.
        h->cancelDoc();
        ShowPrintFailure(QString::fromUtf8(e.what()));
        return false;
    }
    Print_End(*h);
    return true;
}

QString MoneyText(double value)
{
    // Removes binary noise: 0.1 + 0.2 comes out as "0.3", and 120.0 as "120".
    const double rounded = std::round(value * 10000.0) / 10000.0;
    // Catches negative zero as well: -0.00001 rounds to -0, which would otherwise print with a
    // minus sign.
    if (rounded == 0)
        return QStringLiteral("0");
    return QString::number(rounded, 'g', 15);
}
