/*
 * Applies the stored system parameters at start and gives date and time editors the program's
 * formats. Set_Setup installs the format filter, reads the parameter row and the switches, reloads
 * the operator list, and announces the parameters last, so that listeners see the loaded values.
 * The filter sits on the application object and works on editors as they are polished.
 */
#include "core/shell/SetSetup.h"

#include "core/net/CallPath.h"
#include "core/net/NetTime.h"
#include "core/net/TCM.h"
#include "core/public/AppPaths.h"
#include "core/public/Setup.h"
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
            // The property marks an editor as handled, so a later polish cannot overwrite a format
            // its screen has set since.
            if (auto *edit = qobject_cast<QDateTimeEdit *>(o); edit && !edit->property("prana_datefmt").isValid()) {
                edit->setProperty("prana_datefmt", true);
                const QString f = edit->displayFormat();
                const QLocale l = edit->locale();
                // An editor whose format equals one of its locale's six standard ones counts as
                // untouched; a screen's own pattern matches none of them and stays.
                const bool localeDefault = f == l.dateFormat(QLocale::ShortFormat) || f == l.dateFormat(QLocale::LongFormat)
                    || f == l.timeFormat(QLocale::ShortFormat) || f == l.timeFormat(QLocale::LongFormat)
                    || f == l.dateTimeFormat(QLocale::ShortFormat) || f == l.dateTimeFormat(QLocale::LongFormat);
                if (localeDefault)
                    ApplyDateFormat(edit);
            }
        }
        // Returning false lets the editor still receive its polish event.
        return false;
    }
};

} // namespace

void ApplyDateFormat(QDateTimeEdit *edit)
{
    if (!edit)
        return;
    // QTimeEdit and QDateEdit both derive from QDateTimeEdit, so they are tested first and the
    // combined format is left for the rest.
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
    // Without a QApplication nothing is installed and the pointer stays null, so a later call can
    // still succeed; once installed, further calls do nothing.
    if (!app || filter)
        return;
    filter = new DateFormatFilter(app);
    app->installEventFilter(filter);
}

void Set_Setup()
{
    SetDateFormat();

    DataSet ds;
    // A failed query skips the load, and the start goes on with the parameter values already held.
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
