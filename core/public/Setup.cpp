#include "core/public/Setup.h"

#include "core/net/CallPath.h"
#include "core/net/TCM.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "core/net/NetTime.h"
#include "core/public/ShellHooks.h"
#include "core/state/AppState.h"
#include "platform/base/data/DataSet.h"
#include "platform/base/ini/IniFile.h"

#include <QApplication>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QEvent>
#include <QLocale>
#include <QTimeEdit>
#include <algorithm>
#include <cmath>
#include <iterator>

namespace {
SetupParams &setupParams()
{
    return appState().params().setup;
}
} // namespace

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

namespace {
void setChartColors()
{
    const SetupParams defaults;
    std::copy(std::begin(defaults.ys), std::end(defaults.ys), std::begin(ys));
}
} // namespace

QColor chartColor(int bar)
{
    return ys[((bar % 9) + 9) % 9];
}

void ResetSetup()
{
    setupParams() = SetupParams{};
}

QString XtcsColumnsSql()
{
    return QStringLiteral("Xtcs_UseID, Xtcs_UseIDcx, Xtcs_Hyskmhcx, Xtcs_Cxlxdh, Xtcs_Hyznsk, Xtcs_Hytcsk, "
                          "Xtcs_Hyxfzdqc, Xtcs_Lkcxs, Xtcs_Hyjsmm, Xtcs_ShowHyxx, Xtcs_Hyxfjf, Xtcs_Dhjf, "
                          "Xtcs_Dhhj, Xtcs_Hydqtx, Xtcs_Ygdqtx, Xtcs_Hysrtx, Xtcs_Lftx");
}

void LoadXtcsRow(const DataSet &ds)
{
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
    return QStringLiteral(" and Member.Chain_ID=%1 ").arg(QuotedStr(Chain_ID));
}

// --- dates -------------------------------------------------------------------

namespace {

// Gives every date and time editor the program's formats when it is first
// polished, unless its screen chose a format of its own.
class DateFormatFilter : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Polish) {
            if (auto *edit = qobject_cast<QDateTimeEdit *>(o); edit && !edit->property("prana_datefmt").isValid()) {
                edit->setProperty("prana_datefmt", true);
                const QString f = edit->displayFormat();
                const QLocale l = edit->locale();
                const bool localeDefault = f == l.dateFormat(QLocale::ShortFormat) || f == l.dateFormat(QLocale::LongFormat)
                    || f == l.timeFormat(QLocale::ShortFormat) || f == l.timeFormat(QLocale::LongFormat)
                    || f == l.dateTimeFormat(QLocale::ShortFormat) || f == l.dateTimeFormat(QLocale::LongFormat);
                if (localeDefault)
                    ApplyDateFormat(edit);
            }
        }
        return false;
    }
};

} // namespace

void ApplyDateFormat(QDateTimeEdit *edit)
{
    if (!edit)
        return;
    if (qobject_cast<QTimeEdit *>(edit))
        edit->setDisplayFormat(LongTimeFormat);
    else if (qobject_cast<QDateEdit *>(edit))
        edit->setDisplayFormat(ShortDateFormat);
    else
        edit->setDisplayFormat(ShortDateFormat + QLatin1Char(' ') + LongTimeFormat);
}

void SetDateFormat()
{
    static DateFormatFilter *filter = nullptr;
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app || filter)
        return;
    filter = new DateFormatFilter(app);
    app->installEventFilter(filter);
}

QString FormatDate(const QDate &d)
{
    return d.toString(ShortDateFormat);
}

QString FormatDateTime(const QDateTime &t)
{
    return t.toString(ShortDateFormat + QLatin1Char(' ') + LongTimeFormat);
}

// --- Set_Setup ---------------------------------------------------------------

void Set_Setup()
{
    SetDateFormat();

    DataSet ds;
    if (Select_SQL(QStringLiteral("select top 1 %1 from Xtcs").arg(XtcsColumnsSql()), ds))
        LoadXtcsRow(ds);

    Member_SQL = BuildMember_SQL();

    DataSet kq;
    if (Select_SQL(QStringLiteral("select top 1 NetSj from Kq_Setup"), kq) && !kq.isEmpty()
        && kq.asBoolean(QStringLiteral("NetSj")))
        StartClockWorker();

    Xtsc_Zw = IniFile(apppaths::sysSetupIni()).readBool(QStringLiteral("F_Xtsz_Qtsz"), QStringLiteral("CheckBox_Zw"), false);

    Xtsc_ICzt = IniFile(apppaths::sysSetup2Ini()).readBool(QStringLiteral("IC"), QStringLiteral("ICzt"), false);
    if (Xtsc_ICzt)
        SetStatusPaneText(2, QStringLiteral("按F12读卡"));

    if (CM)
        Select_SQL(QStringLiteral("select * from Users"), CM->CDS_Czy);

    setChartColors();

    // The front desk follows swipe-only mode, the visit-state column and
    // the card reader from here.
    appState().params().announce();
}
