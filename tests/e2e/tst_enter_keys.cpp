// One Enter is one action, in every dialog of the desk and of the door: a
// box that acts on Enter (a search, a move to the next box, a save) never
// shares its dialog with a default or auto-default push button, which the
// same Enter would press as well (a scanned code searched twice, a picker
// opened over the cart). Every dialog class of the sources is built here
// against a real Pranaserver and shown; the list must name every class the
// sources declare, so that a new dialog cannot slip past.

#include "backoffice/attendance/p_Ygkq_Sbsj.h"
#include "backoffice/attendance/p_Ygkq_Setup.h"
#include "backoffice/attendance/p_Ygqk_Ygqj.h"
#include "backoffice/backoffice.h"
#include "backoffice/goods/p_M_Input_new.h"
#include "backoffice/goods/p_Spgl_Spjh.h"
#include "backoffice/goods/p_Spgl_SpxxAdd.h"
#include "backoffice/goods/p_Spgl_Stock.h"
#include "backoffice/lockers/p_Xtsc_YgszAdd.h"
#include "backoffice/lockers/p_Xtsz_YgszMod.h"
#include "backoffice/settings/TF_PaySetup.h"
#include "backoffice/settings/p_Chain.h"
#include "backoffice/settings/p_ChainAdd.h"
#include "backoffice/settings/p_Log.h"
#include "backoffice/settings/p_Xtcs_Czy.h"
#include "backoffice/settings/p_Xtcs_CzyAdd.h"
#include "backoffice/settings/p_Xtcs_QxAdd.h"
#include "backoffice/settings/p_Xtcsh.h"
#include "backoffice/settings/p_Xtsz_HyklxAdd.h"
#include "backoffice/settings/p_Xtsz_Print.h"
#include "backoffice/settings/p_Xtsz_Qtsz.h"
#include "backoffice/staff/p_Xtsc_PersonnelAdd.h"
#include "backoffice/staff/p_Ygxx_Xzzw.h"
#include "core/devices/TF_Picture.h"
#include "core/devices/TF_ScanPay.h"
#include "core/devices/p_Hyxx_Xzzw.h"
#include "core/lists/ListKit.h"
#include "core/lists/UiBuilder.h"
#include "core/lists/p_Image.h"
#include "core/lists/p_SeTtitle.h"
#include "core/shared/TF_Hyxf_Mm.h"
#include "core/shell/Login.h"
#include "core/shell/Splash.h"
#include "core/shell/Startup.h"
#include "core/deskshell/p_Ys_Set.h"
#include "core/shared/TF_Send_SMS.h"
#include "gate/TF_Xtcs.h"
#include "members/frontdesk/TF_Hyxf_Jsdj.h"
#include "members/frontdesk/p_Hyxf_Spxs.h"
#include "members/lessons/LessonDialogs.h"
#include "members/lessons/p_Hygl_SjglAdd.h"
#include "members/lessons/p_Hyxf_Sjxf.h"
#include "members/lockers/p_Hygl_YgglHyhg.h"
#include "members/lockers/p_Hygl_YgglHytg.h"
#include "members/lockers/p_Hygl_YgglHyxf.h"
#include "members/lockers/p_Xzyg.h"
#include "members/lockers/p_Xzyg2.h"
#include "members/member/p_Hygl_Hjts.h"
#include "members/member/p_Hygl_Hjxf.h"
#include "members/member/p_Hygl_HyxxAdd.h"
#include "members/money/CardDialogs.h"
#include "members/money/MoneyDialogs.h"
#include "members/pickers/p_Fkts.h"
#include "core/shared/p_SelectHy.h"
#include "members/pickers/p_SelectJsjl.h"
#include "members/pickers/p_SelectYg.h"
#include "members/pickers/p_Sfts.h"
#include "members/pickers/p_Ygtc.h"
#include "members/points/PointsDialogs.h"
#include "members/records/LeaveScreens.h"
#include "members/records/ProspectScreens.h"
#include "members/records/RecordDialogs.h"
#include "members/reminders/ReminderScreens.h"
#include "members/reminders/p_Mrtx.h"
#include "members/sms/p_SMS.h"
#include "members/sms/p_SMS_Dialogs.h"
#include "platform/ui/report/ReportEditor.h"
#include "tests/support/EnterKeys.h"
#include "tests/support/MemberScreensCase.h"
#include "tests/support/TestServer.h"

#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QPixmap>
#include <QPointer>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

DataSet searchTarget; // what the advanced member search fills

struct Built {
    const char *name;
    std::function<QDialog *()> make;
    bool show = true; // false: the splash and the scan payments start work when shown
};

// Every dialog class of both programs. Classes only ever built through a
// subclass are in kBases.
const Built kDialogs[] = {
    {"ReportEditor", [] { return new ReportEditor; }},
    {"TF_Chain", [] { return new TF_Chain; }},
    {"TF_ChainAdd", [] { return new TF_ChainAdd; }},
    {"TF_ChangePassword", [] { return new TF_ChangePassword; }},
    {"TF_Fkts", [] { return new TF_Fkts(TF_Fkts::Input{}); }},
    {"TF_Hygl_Bgsj", [] { return new TF_Hygl_Bgsj(TF_Hygl_Bgsj::Input{}); }},
    {"TF_Hygl_Gjcx", [] { return new TF_Hygl_Gjcx(&searchTarget); }},
    {"TF_Hygl_Hjts", [] { return new TF_Hygl_Hjts(TF_Hygl_Hjts::Input{}); }},
    {"TF_Hygl_Hjxf", [] { return new TF_Hygl_Hjxf(TF_Hygl_Hjxf::Input{}); }},
    {"TF_Hygl_Hjxf_Tf", [] { return new TF_Hygl_Hjxf_Tf(TF_Hygl_Hjxf_Tf::Input{}); }},
    {"TF_Hygl_Hycz", [] { return new TF_Hygl_Hycz(TF_Hygl_Hycz::Input{}); }},
    {"TF_Hygl_Hycz_Tf", [] { return new TF_Hygl_Hycz_Tf(TF_Hygl_Hycz_Tf::Input{}); }},
    {"TF_Hygl_Hyhk", [] { return new TF_Hygl_Hyhk(TF_Hygl_Hyhk::Input{}); }},
    {"TF_Hygl_HyqjAdd", [] { return new TF_Hygl_HyqjAdd(TF_Hygl_HyqjAdd::Input{}); }},
    {"TF_Hygl_Hyqk", [] { return new TF_Hygl_Hyqk(TF_Hygl_Hyqk::Input{}); }},
    {"TF_Hygl_Hyxj", [] { return new TF_Hygl_Hyxj(TF_Hygl_Hyxj::Input{}); }},
    {"TF_Hygl_HyxxAdd", [] { return new TF_Hygl_HyxxAdd; }},
    {"TF_Hygl_Plqj", [] { return new TF_Hygl_Plqj; }},
    {"TF_Hygl_PlqjAdd", [] { return new TF_Hygl_PlqjAdd(TF_Hygl_PlqjAdd::Input{}); }},
    {"TF_Hygl_Plzk", [] { return new TF_Hygl_Plzk; }},
    {"TF_Hygl_SjglAdd",
     [] {
         TF_Hygl_SjglAdd::Input in;
         in.member.hykh = QStringLiteral("K01"); // its save checks the member before the boxes
         return new TF_Hygl_SjglAdd(in);
     }},
    {"TF_Hygl_SjtxAdd", [] { return new TF_Hygl_SjtxAdd(TF_Hygl_SjtxAdd::Input{}); }},
    {"TF_Hygl_SjtxGjcx", [] { return new TF_Hygl_SjtxGjcx; }},
    {"TF_Hygl_Sjxm", [] { return new TF_Hygl_Sjxm; }},
    {"TF_Hygl_SjxmAdd", [] { return new TF_Hygl_SjxmAdd(TF_Hygl_SjxmAdd::Input{}); }},
    {"TF_Hygl_Xgmm", [] { return new TF_Hygl_Xgmm(TF_Hygl_Xgmm::Input{}); }},
    {"TF_Hygl_Ycdqrq", [] { return new TF_Hygl_Ycdqrq(TF_Hygl_Ycdqrq::Input{}); }},
    {"TF_Hygl_YgglHyhg", [] { return new TF_Hygl_YgglHyhg(TF_Hygl_YgglHyhg::Input{}); }},
    {"TF_Hygl_YgglHytg", [] { return new TF_Hygl_YgglHytg(TF_Hygl_YgglHytg::Input{}); }},
    {"TF_Hygl_YgglHyxf", [] { return new TF_Hygl_YgglHyxf(TF_Hygl_YgglHyxf::Input{}); }},
    {"TF_Hygl_YxhyAdd", [] { return new TF_Hygl_YxhyAdd(TF_Hygl_YxhyAdd::Input{}); }},
    {"TF_Hygl_Zwcj", [] { return new TF_Hygl_Zwcj(TF_Hygl_Zwcj::Input{}); }},
    {"TF_Hyxf_Add", [] { return new TF_Hyxf_Add(TF_Hyxf_Add::Input{}); }},
    {"TF_Hyxf_Dhhj", [] { return new TF_Hyxf_Dhhj(TF_Hyxf_Dhhj::Input{}); }},
    {"TF_Hyxf_Dhsp", [] { return new TF_Hyxf_Dhsp(TF_Hyxf_Dhsp::Input{}); }},
    {"TF_Hyxf_DhspAdd", [] { return new TF_Hyxf_DhspAdd(TF_Hyxf_DhspAdd::Input{}); }},
    {"TF_Hyxf_Fk", [] { return new TF_Hyxf_Fk(Money::fromDouble(12.5)); }},
    {"TF_Hyxf_Jsdj", [] { return new TF_Hyxf_Jsdj(TF_Hyxf_Jsdj::Input{}); }},
    {"TF_Hyxf_Mm", [] { return new TF_Hyxf_Mm(TF_Hyxf_Mm::Input{}); }},
    {"TF_Hyxf_Sjxf", [] { return new TF_Hyxf_Sjxf(TF_Hyxf_Sjxf::Input{}); }},
    {"TF_Hyxf_Xgxf", [] { return new TF_Hyxf_Xgxf(TF_Hyxf_Xgxf::Input{}); }},
    {"TF_Hyxx_Xzzw", [] { return new TF_Hyxx_Xzzw(TF_Hyxx_Xzzw::Input{}); }},
    {"TF_Image", [] { return new TF_Image(QPixmap(8, 8)); }},
    {"TF_Integral_Add", [] { return new TF_Integral_Add(TF_Integral::Input{}); }},
    {"TF_Integral_Dec", [] { return new TF_Integral_Dec(TF_Integral::Input{}); }},
    {"TF_Log", [] { return new TF_Log; }},
    {"TF_Login", [] { return new TF_Login(0); }},
    {"TF_M_InputMerber_New", [] { return new TF_M_InputMerber_New; }},
    {"TF_M_Input_new", [] { return new TF_M_Input_new; }},
    {"TF_Mrtx", [] { return new TF_Mrtx; }},
    {"TF_PaySetup", [] { return new TF_PaySetup; }},
    {"TF_Picture", [] { return new TF_Picture; }},
    {"TF_SMS", [] { return new TF_SMS; }},
    {"TF_SMS_Excel", [] { return new TF_SMS_Excel; }},
    {"TF_SMS_Pass", [] { return new TF_SMS_Pass; }},
    {"TF_SMS_Txt", [] { return new TF_SMS_Txt; }},
    {"TF_SeTtitle", [] { return new TF_SeTtitle(TF_SeTtitle::Input{}); }},
    {"TF_SelectHy", [] { return new TF_SelectHy; }},
    {"TF_SelectJsjl", [] { return new TF_SelectJsjl; }},
    {"TF_SelectPersonnel", [] { return new TF_SelectPersonnel(QString()); }},
    {"TF_SelectYg", [] { return new TF_SelectYg; }},
    {"TF_Send_SMS", [] { return new TF_Send_SMS; }},
    {"TF_Set_Data", [] { return new TF_Set_Data; }},
    {"TF_Sfts", [] { return new TF_Sfts(TF_Sfts::Input{}); }},
    {"TF_Spgl_SpjhAdd", [] { return new TF_Spgl_SpjhAdd(TF_Spgl_SpjhAdd::Input{}); }},
    {"TF_Spgl_SpxxAdd", [] { return new TF_Spgl_SpxxAdd(TF_Spgl_SpxxAdd::Input{}); }},
    {"TF_Spgl_StockMx", [] { return new TF_Spgl_StockMx(TF_Spgl_StockMx::Input{}); }},
    {"TF_Welcome", [] { return new TF_Welcome; }, false},
    {"TF_WxFk", [] { return new TF_WxFk; }, false},
    {"TF_Xtcs", [] { return new gate::TF_Xtcs; }},
    {"TF_Xtcs_Czy", [] { return new TF_Xtcs_Czy; }},
    {"TF_Xtcs_CzyAdd", [] { return new TF_Xtcs_CzyAdd; }},
    {"TF_Xtcs_QxAdd", [] { return new TF_Xtcs_QxAdd; }},
    {"TF_Xtcsh", [] { return new TF_Xtcsh; }},
    {"TF_Xtsc_PersonnelAdd", [] { return new TF_Xtsc_PersonnelAdd; }},
    {"TF_Xtsc_YgszAdd", [] { return new TF_Xtsc_YgszAdd; }},
    {"TF_Xtsz_HyklxAdd", [] { return new TF_Xtsz_HyklxAdd; }},
    {"TF_Xtsz_Print", [] { return new TF_Xtsz_Print; }},
    {"TF_Xtsz_Qtsz", [] { return new TF_Xtsz_Qtsz; }},
    {"TF_Xtsz_YgszMod", [] { return new TF_Xtsz_YgszMod(TF_Xtsz_YgszMod::Input{}); }},
    {"TF_Xzyg", [] { return new TF_Xzyg; }},
    {"TF_Xzyg2", [] { return new TF_Xzyg2(TF_Xzyg2::Input{}); }},
    {"TF_Yggl_HytgTemp", [] { return new TF_Yggl_HytgTemp(TF_Yggl_HytgTemp::Input{}); }},
    {"TF_Yggl_Xzyg", [] { return new TF_Yggl_Xzyg; }},
    {"TF_Ygkq_SbsjAdd", [] { return new TF_Ygkq_SbsjAdd; }},
    {"TF_Ygkq_Setup", [] { return new TF_Ygkq_Setup; }},
    {"TF_Ygkq_YgqjAdd", [] { return new TF_Ygkq_YgqjAdd; }},
    {"TF_Ygkq_Ygxj", [] { return new TF_Ygkq_Ygxj(TF_Ygkq_Ygxj::Input{}); }},
    {"TF_Ygqk_Qjlx", [] { return new TF_Ygqk_Qjlx; }},
    {"TF_Ygtc", [] { return new TF_Ygtc; }},
    {"TF_Ygxx_Xzzw", [] { return new TF_Ygxx_Xzzw(TF_Ygxx_Xzzw::Input{}); }},
    {"TF_Ys_Set", [] { return new TF_Ys_Set; }},
    {"TF_ZfbFk", [] { return new TF_ZfbFk; }, false},
};

const QStringList kBases = {"MoneyDialog",      "StoredValueDialog", "TemplateDownloadDialog",
                            "TSmsNumberImport", "TF_Integral",       "TF_ScanPay"};

// The dialog classes the program sources declare: QDialog's subclasses and
// theirs, in every header outside the tests.
QStringList declaredDialogs()
{
    const QDir root(TestServer::sourcePath(QStringLiteral(".")));
    static const QRegularExpression decl(QStringLiteral("class\\s+(\\w+)\\s*(?:final\\s*)?:\\s*public\\s+([\\w:]+)"));
    QHash<QString, QString> base;
    for (const char *dir : {"app", "backoffice", "core", "gate", "members", "platform"}) {
        QDirIterator it(root.absoluteFilePath(QString::fromLatin1(dir)), {QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(f.readAll());
            for (auto m = decl.globalMatch(text); m.hasNext();) {
                const auto hit = m.next();
                base.insert(hit.captured(1), hit.captured(2));
            }
        }
    }
    QStringList dialogs;
    for (bool grew = true; grew;) {
        grew = false;
        for (auto i = base.cbegin(); i != base.cend(); ++i)
            if ((i.value() == QLatin1String("QDialog") || dialogs.contains(i.value())) && !dialogs.contains(i.key())) {
                dialogs << i.key();
                grew = true;
            }
    }
    dialogs.sort();
    return dialogs;
}

// The number box's text, value and kind as the sweep reads them.
QString textOf(QWidget *box)
{
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(box))
        return spin->text();
    return static_cast<QLineEdit *>(box)->text();
}

// Typed over, as an operator does it: what the dialog works out from the
// box follows.
void setText(QWidget *box, const QString &text)
{
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(box))
        spin->selectAll();
    else
        static_cast<QLineEdit *>(box)->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

double valueOf(QWidget *box)
{
    if (auto *spin = qobject_cast<QSpinBox *>(box))
        return spin->value();
    if (auto *spin = qobject_cast<QDoubleSpinBox *>(box))
        return spin->value();
    auto *e = static_cast<QLineEdit *>(box);
    const QByteArray kind = e->property("numberKind").toByteArray();
    return kind == "amount" ? ui::amountOf(e) : kind == "rate" ? ui::rateOf(e)
                                                               : ui::countOf(e);
}

bool wholePart(QWidget *box)
{
    return box->property("numberWholePart").toBool();
}

// A value the box takes: the least of its range that is at least 1, or its
// largest.
QString fineValue(QWidget *box)
{
    if (auto *spin = qobject_cast<QSpinBox *>(box))
        return QString::number(std::clamp(1, spin->minimum(), spin->maximum()));
    if (auto *spin = qobject_cast<QDoubleSpinBox *>(box))
        return QString::number(std::clamp(1.0, spin->minimum(), spin->maximum()));
    const double min = box->property("numberMin").toDouble(), max = box->property("numberMax").toDouble();
    const QByteArray kind = box->property("numberKind").toByteArray();
    return kind == "rate" ? QStringLiteral("1") : QString::number(std::clamp(1.0, min, max), 'f', kind == "amount" ? 2 : 0);
}

// The button that saves the dialog's boxes.
QPushButton *saveButton(QDialog *d)
{
    for (const char *name : {"Button1", "Button_Ok", "Button_Save", "Button_Pay", "BitBtn1"})
        if (auto *b = d->findChild<QPushButton *>(QString::fromLatin1(name)); b && b->window() == d && b->isVisibleTo(d))
            return b;
    return nullptr;
}

} // namespace

class TstEnterKeys : public QObject {
    Q_OBJECT
    TestServer server;
    RecordingSink sink;
    QTemporaryDir tmp;
    TCM *cm = nullptr;
    ClientStateFixture state;
    MemberScreensCase client{server, sink, tmp, state, cm};

    // Tab from where the dialog put the focus until `save` has it, then
    // Return and the keypad's Enter there; what went wrong, or nothing.
    static QString tabToAndPress(QDialog *d, QPushButton *save, int &presses)
    {
        const QString name = QString::fromLatin1(d->metaObject()->className());
        QStringList out;
        QWidget *start = QApplication::focusWidget();
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            QStringList path;
            for (int i = 0; i < 100 && QApplication::focusWidget() != save; ++i) {
                QWidget *f = QApplication::focusWidget();
                path << (f ? enterkeys::nameOf(f) : QStringLiteral("-"));
                QTest::keyClick(f ? f : d, Qt::Key_Tab);
            }
            if (QApplication::focusWidget() != save) {
                path.removeDuplicates();
                return QStringLiteral("%1: Tab never reaches \"%2\" (%3)").arg(name, save->text(), path.join(QLatin1Char(',')));
            }
            presses = 0;
            QTest::keyClick(save, key);
            if (presses != 1)
                out << QStringLiteral("%1: %2 on \"%3\" pressed it %4 times")
                           .arg(name, key == Qt::Key_Return ? QStringLiteral("Return") : QStringLiteral("Enter"), save->text())
                           .arg(presses);
            if (start)
                start->setFocus();
        }
        return out.join(QLatin1Char('\n'));
    }

private Q_SLOTS:
    void initTestCase()
    {
        registerBackofficeScreens();
        QVERIFY(client.start(QDateTime(QDate(2026, 12, 14), QTime(10, 0)), nullptr));
        // A dialog that opens another while it is built or shown gets a refusal.
        lists::setDialogRunner([](QDialog *) { return int(QDialog::Rejected); });
    }
    void cleanupTestCase() { client.finish(); }

    void everyDialogIsListed()
    {
        QStringList listed = kBases;
        for (const Built &b : kDialogs)
            listed << QString::fromLatin1(b.name);
        listed.sort();
        const QStringList declared = declaredDialogs();
        QVERIFY(declared.contains(QStringLiteral("TF_Hyxf_Add")) && declared.contains(QStringLiteral("TF_Xtcs")));
        QStringList missing;
        for (const QString &c : declared)
            if (!listed.contains(c))
                missing << c;
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not built here: ") + missing.join(QLatin1Char(','))));
    }

    void noEnterPressesTwoThings()
    {
        QStringList clashes;
        int withEnterBoxes = 0;
        for (const Built &b : kDialogs) {
            std::unique_ptr<QDialog> d(b.make());
            if (b.show) {
                d->show();
                QCoreApplication::processEvents();
            }
            QCOMPARE(QString::fromLatin1(d->metaObject()->className()).section(QStringLiteral("::"), -1),
                     QString::fromLatin1(b.name));
            if (!enterkeys::enterBoxes(d.get()).isEmpty())
                ++withEnterBoxes;
            const QString c = enterkeys::clash(d.get());
            if (!c.isEmpty())
                clashes << c;
            d->hide();
        }
        // The sweep sees the boxes it is about (the sale dialog's search,
        // the cash dialog's tendered amount, the remarks that save...).
        QVERIFY2(withEnterBoxes >= 10, qPrintable(QString::number(withEnterBoxes)));
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QLatin1Char('\n'))));
    }

    // Every number box of both programs, as typed or pasted: the box shows
    // exactly the keys, and what it holds is either a value (read back as
    // the very number shown) or refused by the dialog's save with a message
    // naming the box, the dialog left open. Exponents, commas and empty
    // boxes are refused everywhere; a fraction in a whole-number box and a
    // minus where no negative fits too, but for the cart line's quantity,
    // whose save keeps the whole part and then shows it.
    void numberBoxesKeepWhatIsTyped()
    {
        const QStringList typed = {QStringLiteral("2.5"), QStringLiteral("1e5"), QStringLiteral("1,5"), QStringLiteral("-3"),
                                   QString()};
        const QStringList pasted = {QStringLiteral("12"), QStringLiteral("1 000")};
        QStringList faults;
        int boxes = 0, dialogs = 0;
        // The reminders window's day boxes filter its lists as they change:
        // there is no save to refuse them, and a list keeps the last number.
        const QStringList filtersOnly = {QStringLiteral("TF_Mrtx")};
        for (const Built &b : kDialogs) {
            if (!b.show || filtersOnly.contains(QLatin1String(b.name)))
                continue;
            std::unique_ptr<QDialog> d(b.make());
            d->show();
            QCoreApplication::processEvents();
            const QList<QWidget *> found = ui::numberBoxes(d.get());
            if (found.isEmpty())
                continue;
            ++dialogs;
            // A dialog whose save checks other fields first gets them filled.
            if (b.name == QByteArray("TF_Xtsz_HyklxAdd"))
                d->findChild<QLineEdit *>(QStringLiteral("AdvEdit_Mc"))->setText(QStringLiteral("年卡"));
            if (b.name == QByteArray("TF_Hygl_SjglAdd"))
                for (const char *name : {"AdvComboBox_Jsjl", "AdvComboBox_Xmmc", "AdvComboBox_Fkfs"}) {
                    auto *list = d->findChild<QComboBox *>(QString::fromLatin1(name));
                    if (list->count() == 0)
                        list->addItem(QStringLiteral("甲"));
                    list->setCurrentIndex(0);
                }
            QPushButton *save = saveButton(d.get());
            if (!save) {
                faults << QStringLiteral("%1: no save button").arg(QLatin1String(b.name));
                continue;
            }
            // Values every box takes, so that a save names the box under test.
            QHash<QWidget *, QString> fine;
            for (QWidget *box : found)
                fine.insert(box, fineValue(box));
            for (QWidget *box : found) {
                ++boxes;
                const QString caption = ui::numberCaption(box);
                const QString where = QStringLiteral("%1.%2 (%3)").arg(QLatin1String(b.name), box->objectName(), caption);
                if (caption.isEmpty())
                    faults << where + QStringLiteral(": no caption");
                const auto tryText = [&](const QString &text, bool paste) {
                    for (QWidget *other : found)
                        setText(other, fine.value(other));
                    box->setFocus();
                    setText(box, QString());
                    if (paste) {
                        QApplication::clipboard()->setText(text);
                        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
                    } else {
                        QTest::keyClicks(box, text);
                    }
                    const QString shown = textOf(box);
                    if (shown != text) {
                        faults << QStringLiteral("%1: \"%2\" shows \"%3\"").arg(where, text, shown);
                        return;
                    }
                    const QString refusal = ui::numberRefusal(box, caption);
                    const bool neverAValue = text.isEmpty() || text.contains(QLatin1Char('e')) || text.contains(QLatin1Char(','))
                                             || text.contains(QLatin1Char(' '));
                    if (refusal.isEmpty()) {
                        if (neverAValue)
                            faults << QStringLiteral("%1: \"%2\" taken").arg(where, text);
                        else if (valueOf(box) != text.toDouble() && !(wholePart(box) && valueOf(box) == std::trunc(text.toDouble())))
                            faults << QStringLiteral("%1: \"%2\" read as %3").arg(where, text).arg(valueOf(box));
                        return;
                    }
                    sink.clear();
                    QTest::mouseClick(save, Qt::LeftButton);
                    // The builder's words, or the dialog's own check naming the box.
                    const QString first = sink.texts().value(0);
                    if (first != refusal && !first.contains(caption))
                        faults << QStringLiteral("%1: \"%2\" saved with %3").arg(where, text, sink.texts().join(QLatin1Char('|')));
                    if (!d->isVisible())
                        faults << QStringLiteral("%1: \"%2\" closed the dialog").arg(where, text);
                    if (!d->isVisible())
                        d->show();
                    if (textOf(box) != text)
                        faults << QStringLiteral("%1: \"%2\" refused and changed").arg(where, text);
                };
                for (const QString &t : typed)
                    tryText(t, false);
                for (const QString &t : pasted)
                    tryText(t, true);
            }
            d->hide();
        }
        QVERIFY2(dialogs >= 25 && boxes >= 60, qPrintable(QStringLiteral("%1 dialogs, %2 boxes").arg(dialogs).arg(boxes)));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // The desk user's habit: Tab to "保存" and Enter (or the keypad's Enter)
    // presses it, once, in every dialog that has one; and Enter in a box
    // that acts on it presses at most one button (its own action, where
    // that is "保存"). The buttons' own handlers are taken off first, so
    // that the count is of presses, not of saves.
    void tabToSaveAndEnterPressesItOnce()
    {
        QStringList faults;
        int saves = 0;
        for (const Built &b : kDialogs) {
            const QString name = QString::fromLatin1(b.name);
            if (!b.show)
                continue;
            std::unique_ptr<QDialog> d(b.make());
            if (!enterkeys::showActive(d.get())) {
                faults << name + QStringLiteral(": not active");
                continue;
            }
            int presses = 0;
            QPushButton *save = nullptr;
            for (QPushButton *button : d->findChildren<QPushButton *>()) {
                if (button->window() != d.get())
                    continue;
                QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
                connect(button, &QAbstractButton::clicked, this, [&presses] { ++presses; });
                if (!save && button->isVisibleTo(d.get()) && button->isEnabled()
                    && button->text().startsWith(QStringLiteral("保存")))
                    save = button;
            }
            // The report editor's source box takes Tab as text: templates are indented.
            if (save && name != QLatin1String("ReportEditor")) {
                ++saves;
                faults << tabToAndPress(d.get(), save, presses);
            }
            for (const QString &boxName : enterkeys::enterBoxes(d.get())) {
                auto *holder = d->findChild<QWidget *>(boxName);
                auto *box = qobject_cast<QLineEdit *>(holder);
                if (!box && holder)
                    box = holder->findChild<QLineEdit *>();
                if (!d->isVisible() || !box || !box->isVisible() || !box->isEnabled())
                    continue;
                box->setFocus();
                presses = 0;
                QTest::keyClick(box, Qt::Key_Return);
                if (presses > 1)
                    faults << QStringLiteral("%1: Enter in %2 pressed %3 buttons").arg(name, boxName).arg(presses);
            }
            d->hide();
        }
        faults.removeAll(QString());
        QVERIFY2(saves >= 20, qPrintable(QString::number(saves)));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // A held Enter on a focused button presses it once.
    void heldEnterPressesOnce()
    {
        TF_Hygl_Xgmm d{TF_Hygl_Xgmm::Input{}};
        QVERIFY(enterkeys::showActive(&d));
        QPushButton *save = nullptr;
        for (QPushButton *button : d.findChildren<QPushButton *>())
            if (button->text().startsWith(QStringLiteral("保存")))
                save = button;
        QVERIFY(save);
        QObject::disconnect(save, &QAbstractButton::clicked, nullptr, nullptr);
        int presses = 0;
        connect(save, &QAbstractButton::clicked, this, [&presses] { ++presses; });
        save->setFocus();
        QKeyEvent first(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
        QApplication::sendEvent(save, &first);
        QApplication::sendEvent(save, &repeat);
        QApplication::sendEvent(save, &repeat);
        QCOMPARE(presses, 1);
    }
};

QTEST_MAIN(TstEnterKeys)
#include "tst_enter_keys.moc"
