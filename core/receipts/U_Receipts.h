#pragma once
// The receipts printed after a business operation has been saved. Each
// kind has a receipt-printer variant (_Xp/_XP, raw text on the receipt
// printer) and a template variant (_Pt/_PT, a report template from the
// "report" folder beside the program on an ordinary printer); its
// dispatcher chooses from section "xp" of SysSetup.ini. Each receipt's
// fields are described once (ReceiptForm) and serve both variants.
// Each returns true when its receipt was printed or none was asked for,
// and false after it showed why it could not be ("打印失败:…", or the call
// path's message for a receipt that reads the server). Nothing a receipt
// raises leaves these routines, and whatever happens to a receipt, the
// saved operation stands: callers need neither a catch nor the result.
//
// Show_Print: the template variants preview the report (true) or print it
// at once without dialogs (false); the receipt-printer variants ignore it.

#include "core/public/U_Record.h"

#include <QString>

class Report;

// How a dispatcher routes a receipt: not at all (CheckBox_Dyxp off), to the
// receipt printer (RadioButton_Xp 0) or through a template (any other value).
enum class ReceiptRoute { None, ReceiptPrinter, Template };
ReceiptRoute CurrentReceiptRoute();

// Check-in: receipt printer only, not gated by the settings; copies are
// P_sl. The flag is accepted for the callers' sake and not used.
bool PrintJsdj_Xp(const TPrint_Jsdj &P, bool Show_Print = false);

// Joining registration form: template only.
bool PrintRsdj(const QString &Hykh, bool Show_Print = true);

bool PrintSjxf(const TPrint_Sjxf &P, bool Show_Print);
bool PrintSjxf_Xp(const TPrint_Sjxf &P, bool Show_Print = false);
bool PrintSjxf_Pt(const TPrint_Sjxf &P, bool Show_Print);

bool PrintYgtg(const TPrint_Ygcz &P, bool Show_Print);
bool PrintYgtg_Xp(const TPrint_Ygcz &P, bool Show_Print = false);
bool PrintYgtg_Pt(const TPrint_Ygcz &P, bool Show_Print);

bool PrintYgxf(const TPrint_Ygcz &P, bool Show_Print);
bool PrintYgxf_Xp(const TPrint_Ygcz &P, bool Show_Print = false);
bool PrintYgxf_Pt(const TPrint_Ygcz &P, bool Show_Print);

bool PrintYgcz(const TPrint_Ygcz &P, bool Show_Print);
bool PrintYgcz_Xp(const TPrint_Ygcz &P, bool Show_Print = false);
bool PrintYgcz_Pt(const TPrint_Ygcz &P, bool Show_Print);

bool PrintGmsj(const TPrint_Gmsj &P, bool Show_Print);
bool PrintGmsj_Xp(const TPrint_Gmsj &P, bool Show_Print = false);
bool PrintGmsj_Pt(const TPrint_Gmsj &P, bool Show_Print);

// Member sale: the bill is read from the server by card number and bill id.
bool PrintHyxf(const QString &Hykh, const QString &Djid, double Zl, bool Show_Print);
bool PrintHyxf_XP(const QString &Hykh, const QString &Djid, double Zl, bool Show_Print = false);
bool PrintHyxf_PT(const QString &Hykh, const QString &Djid, double Zl, bool Show_Print);

bool PrintHjjf(const TPrint_Hjjf &P, bool Show_Print);
bool PrintHjjf_XP(const TPrint_Hjjf &P, bool Show_Print = false);
bool PrintHjjf_PT(const TPrint_Hjjf &P, bool Show_Print);

bool PrintCzjf(const TPrint_Czjf &P, bool Show_Print);
bool PrintCzjf_XP(const TPrint_Czjf &P, bool Show_Print = false);
bool PrintCzjf_PT(const TPrint_Czjf &P, bool Show_Print);

// The SQL the sale receipt and the registration form send (card number
// and bill id quoted).
QString HyxfMemberSql(const QString &Hykh, bool withDiscount);
QString HyxfLinesSql(const QString &Djid);
QString RsdjMemberSql(const QString &Hykh);

// The one report the template receipts share (one template receipt runs
// at a time, on the UI thread).
Report &RMReport1();
// "report/<name>" beside the program.
QString ReportTemplatePath(const QString &name);
