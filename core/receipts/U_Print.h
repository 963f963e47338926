#pragma once
// What every receipt on the receipt printer shares: the settings, the job
// frame, the title, footer and feed primitives and the picture documents.
// Text goes to the printer as GBK; a line ends with a single line feed and
// the paper is 32 columns of GBK bytes wide.

#include "core/public/U_Record.h"
#include "platform/base/text/Gbk.h"
#include "platform/ui/print/RawPrinter.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

// A receipt that cannot go on (unreadable settings or picture). Its text
// is shown to the operator; the receipt is dropped.
class ReceiptError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A receipt that stops after its own message was shown (a failed query).
class ReceiptAbort : public std::exception
{
};

// Reads section "xp" of SysSetup.ini. Throws ReceiptError when "fs" or "kh"
// is not an integer.
void Get_Print_Record(TPrint_Record &Print_S);

// Opens the receipt printer; null after showing "打印失败:打印机驱动出错"
// when it cannot be opened.
std::unique_ptr<RawPrinter> OpenReceiptPrinter(const QString &printerName);

void Print_Begin(RawPrinter &h); // one RAW document "POS_Print"
void Print_End(RawPrinter &h);   // ends the document and closes the printer

void Print_Bt(RawPrinter &h, const QByteArray &bt1, const QByteArray &bt2);
void Print_Jz(RawPrinter &h, const QString &jz1, const QString &jz2);
void Print_kh(RawPrinter &h, int kh);
// The logo (top) and QR picture (bottom) as one write of the bit-image
// document. Throw PrintBmpError when the picture cannot be read.
void Print_Image1(RawPrinter &h, const QString &Image_Str1);
void Print_Image2(RawPrinter &h, const QString &Image_Str2);

// Lines of a receipt body.
class XpWriter
{
public:
    XpWriter(RawPrinter &h, const TPrint_Record &settings) : m_h(h), m_settings(settings) {}
    RawPrinter &printer() { return m_h; }
    const TPrint_Record &settings() const { return m_settings; }

    void raw(const QByteArray &bytes) { m_h.write(bytes); }
    void line(const QString &text);                        // text + LF
    void field(const QString &label, const QString &value) { line(label + value); }
    void starRule();
    void dashRule();
    // The rule, twelve spaces, the title, one space, LF, the rule again.
    void header(bool stars, const QString &title);

private:
    RawPrinter &m_h;
    const TPrint_Record &m_settings;
};

// "打印失败:<reason>", the one box every receipt failure shows.
void ShowPrintFailure(const QString &reason);

// One receipt on the receipt printer: settings, printer, one document, and
// per copy the logo, titles, body, footers, QR picture and feed. copies < 0
// takes the settings' "fs". Any failure is shown and drops the receipt
// (the job is cancelled, nothing is printed); the caller's operation stands.
// tail (optional) ends each copy after its feed (the door's paper cut).
// True when the receipt was printed; false after the failure was shown.
// Nothing it raises leaves it.
bool PrintXpReceipt(int copies, const std::function<void(XpWriter &)> &body,
                    const std::function<void(XpWriter &)> &tail = {});

// Currency in the general number format (120, 99.5).
QString MoneyText(double value);
