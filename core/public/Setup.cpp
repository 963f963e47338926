/*
 * Binds the global parameter names to the fields of one SetupParams object held in the application
 * state, so reading or writing a name acts on that shared object. LoadXtcsRow fills the fields
 * from a row selected with the columns of XtcsColumnsSql, and ResetSetup puts the defaults back.
 * MemberChainScope and the chart colour functions work on the values as they stand at the time of
 * the call.
 */
#include "core/public/Setup.h"

#include "core/logic/sql/SqlQuote.h"
#include "core/public/Login.h"
#include "core/state/AppState.h"
#include "platform/base/data/DataSet.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {
SetupParams &setupParams()
{
    return appState().params().setup;
}
} // namespace

// These references are bound once, during static initialisation, so the SetupParams object has to
// keep its address. Assign into it; do not replace it.
bool &Xtcs_UseID = setupParams().Xtcs_UseID;
bool &Xtcs_UseIDcx = setupParams().Xtcs_UseIDcx;
bool &Xtcs_Hyskmhcx = setupParams().Xtcs_Hyskmhcx;
bool &Xtcs_Cxlxdh = setupParams().Xtcs_Cxlxdh;
bool &Xtcs_Hyznsk = setupParams().Xtcs_Hyznsk;
bool &Xtcs_Hytcsk = setupParams().Xtcs_Hytcsk;
bool &Xtcs_Hyxfzdqc = setupParams().Xtcs_Hyxfzdqc;
bool &Xtcs_Lkcxs = setupParams().Xtcs_Lkcxs;
bool &Xtcs_Hyjsmm = setupParams().Xtcs_Hyjsmm;
bool &Xtcs_ShowHyxx = setupParams().Xtcs_ShowHyxx;
double &Xtcs_Hyxfjf = setupParams().Xtcs_Hyxfjf;
int &Xtcs_Dhjf = setupParams().Xtcs_Dhjf;
int &Xtcs_Dhhj = setupParams().Xtcs_Dhhj;
int &Xtcs_Hydqtx = setupParams().Xtcs_Hydqtx;
int &Xtcs_Ygdqtx = setupParams().Xtcs_Ygdqtx;
int &Xtcs_Sjtx = setupParams().Xtcs_Sjtx;
int &Xtcs_Lftx = setupParams().Xtcs_Lftx;

bool &Xtsc_Zw = setupParams().Xtsc_Zw;
bool &Xtsc_ICzt = setupParams().Xtsc_ICzt;

QString &Member_SQL = setupParams().Member_SQL;

QColor (&ys)[9] = setupParams().ys;

const QString ShortDateFormat = QStringLiteral("yyyy-MM-dd");
const QString LongDateFormat = QStringLiteral("yyyy-MM-dd");
const QString LongTimeFormat = QStringLiteral("HH:mm:ss");

void setChartColors()
{
    // A fresh object supplies the default colours, so they are defined in one place only.
    const SetupParams defaults;
    std::copy(std::begin(defaults.ys), std::end(defaults.ys), std::begin(ys));
}

QColor chartColor(int bar)
{
    // The second modulo brings negative numbers into range: -1 % 9 is -1, plus 9 is 8, so bar -1
    // takes ys[8], and bar 10 takes ys[1].
    return ys[((bar % 9) + 9) % 9];
}

void ResetSetup()
{
    // Whole-object assignment also resets Xtsc_Zw, Xtsc_ICzt, Member_SQL and the chart colours,
    // while the references stay bound.
    setupParams() = SetupParams{};
}

QString XtcsColumnsSql()
{
    // LoadXtcsRow looks the values up by these names, so a new parameter has to be added in both
    // places.
    return QStringLiteral("Xtcs_UseID, Xtcs_UseIDcx, Xtcs_Hyskmhcx, Xtcs_Cxlxdh, Xtcs_Hyznsk, Xtcs_Hytcsk, "
                          "Xtcs_Hyxfzdqc, Xtcs_Lkcxs, Xtcs_Hyjsmm, Xtcs_ShowHyxx, Xtcs_Hyxfjf, Xtcs_Dhjf, "
                          "Xtcs_Dhhj, Xtcs_Hydqtx, Xtcs_Ygdqtx, Xtcs_Hysrtx, Xtcs_Lftx");
}

void LoadXtcsRow(const DataSet &ds)
{
    // Without a row the parameters keep their previous values.
    if (ds.isEmpty())
        return;
    auto b = [&](const char *f) { return ds.asBoolean(QString::fromLatin1(f)); };
    auto i = [&](const char *f) { return ds.asInteger(QString::fromLatin1(f)); };
    Xtcs_UseID = b("Xtcs_UseID");
    Xtcs_UseIDcx = b("Xtcs_UseIDcx");
    Xtcs_Hyskmhcx = b("Xtcs_Hyskmhcx");
    Xtcs_Cxlxdh = b("Xtcs_Cxlxdh");
    Xtcs_Hyznsk = b("Xtcs_Hyznsk");
    Xtcs_Hytcsk = b("Xtcs_Hytcsk");
    Xtcs_Hyxfzdqc = b("Xtcs_Hyxfzdqc");
    Xtcs_Lkcxs = b("Xtcs_Lkcxs");
    Xtcs_Hyjsmm = b("Xtcs_Hyjsmm");
    Xtcs_ShowHyxx = b("Xtcs_ShowHyxx");
    // Rounds to four decimals: 12.34567 becomes 123456.7, then 123457, then 12.3457.
    Xtcs_Hyxfjf = std::round(ds.asFloat(QStringLiteral("Xtcs_Hyxfjf")) * 10000.0) / 10000.0;
    Xtcs_Dhjf = i("Xtcs_Dhjf");
    Xtcs_Dhhj = i("Xtcs_Dhhj");
    Xtcs_Hydqtx = i("Xtcs_Hydqtx");
    Xtcs_Ygdqtx = i("Xtcs_Ygdqtx");
    Xtcs_Sjtx = i("Xtcs_Hysrtx");
    Xtcs_Lftx = i("Xtcs_Lftx");
}

QString MemberChainScope()
{
    if (U_ID == QLatin1String("01") || !Xtcs_ShowHyxx)
        return QString();
    // The blanks at both ends let the condition follow other SQL and be followed by more.
    return QStringLiteral(" and Member.Chain_ID=%1 ").arg(QuotedStr(Chain_ID));
}

// --- dates -------------------------------------------------------------------

QString FormatDate(const QDate &d)
{
    return d.toString(ShortDateFormat);
}

QString FormatDateTime(const QDateTime &t)
{
    return t.toString(ShortDateFormat + QLatin1Char(' ') + LongTimeFormat);
}
