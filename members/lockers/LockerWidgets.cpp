/*
 * Supplies the parts the locker screens share: a locker list, a panel of rental terms and helpers
 * for member data, the print option and the save. LockerListPanel queries in load(); after that,
 * typing and the check box only change the filter on CDS_Ygxx, and currentChanged() tells the
 * owner to ask for the current row again. In RentTermsPanel a new rent or deposit leads to
 * rentChange(), which works out the total and renders it.
 */
#include "members/lockers/LockerWidgets.h"
#include "members/logic/MoneyLogic.h"

#include "contract/packets/MemberPacket.h"
#include "core/lists/EditListBar.h"
#include "core/lists/ListKit.h"
#include "core/lists/PickerKeys.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "core/shared/U_Public.h"
#include "members/logic/LockerLogic.h"
#include "core/lists/PickerKit.h"
#include "platform/base/Clock.h"
#include "platform/base/ini/IniFile.h"
#include "platform/ui/grid/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace lockerscreens {

LockerListPanel::LockerListPanel(QWidget *parent) : QWidget(parent)
{
    AdvEdit_Ygid = ui::lineEdit(this, "AdvEdit_Ygid", ui::kNotSaved);
    CheckBox1 = ui::checkBox(this, "CheckBox1", QStringLiteral("显示所有衣柜"));
    DBGridEh1 = lists::listGrid(this, "DBGridEh1", &CDS_Ygxx,
                                {{"Ygxx_ID", "衣柜编号", 80}, {"Ygxx_Mc", "衣柜名称", 110}, {"Ygxx_Yj", "押金", 70},
                                 {"ztsm", "衣柜状态", 70}, {"Ygxx_bz", "备注", 120}});
    QHBoxLayout *bar = ui::row({ui::label(this, QStringLiteral("衣柜编号：")), AdvEdit_Ygid, CheckBox1});
    bar->setStretchFactor(AdvEdit_Ygid, 1);
    QVBoxLayout *v = ui::column({bar, DBGridEh1});
    v->setStretchFactor(DBGridEh1, 1);
    v->setContentsMargins(0, 0, 0, 0);
    setLayout(v);

    // textEdited reports only what the user types, so text set by code would not start the filter.
    connect(AdvEdit_Ygid, &QLineEdit::textEdited, this, [this] { filterTyped(); });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { showAllClick(); });
    connect(&CDS_Ygxx, &DataSet::currentChanged, this, [this] { emit currentChanged(); });
    connect(DBGridEh1, &DataGrid::doubleClicked, this, [this] { emit activated(); });
    ui::pickerKeys(DBGridEh1, AdvEdit_Ygid, [this] { emit activated(); });
    pickers::interceptKeys(AdvEdit_Ygid, [this](int key) {
        // Up and Down are taken only if the owner switched them on and the list is open; in all
        // other cases false is returned and the cursor is not touched.
        if (!m_arrows || (key != Qt::Key_Up && key != Qt::Key_Down) || !CDS_Ygxx.active())
            return false;
        key == Qt::Key_Up ? CDS_Ygxx.prior() : CDS_Ygxx.next();
        return true;
    });
}

bool LockerListPanel::load()
{
    const bool ok = Select_SQL(lockerListSql(Chain_ID), CDS_Ygxx);
    // If the query left the data set closed, an empty one with the same columns takes its place,
    // so filter and grid have something to work on. The result stays false, which lets the caller
    // tell a failure from a branch without lockers.
    if (!CDS_Ygxx.active())
        CDS_Ygxx.createDataSet({{QStringLiteral("Ygxx_ID"), FieldType::String, 20},
                                {QStringLiteral("Ygxx_Mc"), FieldType::String, 50},
                                {QStringLiteral("Ygxx_Yj"), FieldType::Currency, 0},
                                {QStringLiteral("Ygxx_zt"), FieldType::Integer, 0},
                                {QStringLiteral("Ygxx_bz"), FieldType::String, 100},
                                {QStringLiteral("ztsm"), FieldType::String, 10}});
    applyFilter(QString());
    // Emitted here as well, so that the owner reads the current row after each load, even when the
    // list is empty.
    emit currentChanged();
    return ok;
}

void LockerListPanel::applyFilter(const QString &typed)
{
    if (!CDS_Ygxx.active())
        return;
    CDS_Ygxx.setFilter(pickerFilter(typed, CheckBox1->isChecked()));
    // An empty filter text means no restriction, so filtering is switched off rather than run with
    // an empty condition.
    CDS_Ygxx.setFiltered(!CDS_Ygxx.filter().isEmpty());
    // The row that was current may have been filtered out; the cursor starts again at the first
    // one left.
    CDS_Ygxx.first();
}

void LockerListPanel::filterTyped()
{
    applyFilter(AdvEdit_Ygid->text().trimmed());
    emit currentChanged();
}

void LockerListPanel::showAllClick()
{
    applyFilter(QString());
    emit currentChanged();
}

int LockerListPanel::currentState() const
{
    // The row accessors below rely on this -1 and return an empty text or 0 for it. A stored state
    // below 0 would therefore also count as no row.
    return CDS_Ygxx.active() && CDS_Ygxx.currentRow() >= 0 ? CDS_Ygxx.asInteger(QStringLiteral("Ygxx_zt")) : -1;
}

QString LockerListPanel::currentId() const
{
    return currentState() < 0 ? QString() : CDS_Ygxx.asString(QStringLiteral("Ygxx_ID"));
}

QString LockerListPanel::currentName() const
{
    return currentState() < 0 ? QString() : CDS_Ygxx.asString(QStringLiteral("Ygxx_Mc"));
}

double LockerListPanel::currentDeposit() const
{
    return currentState() < 0 ? 0 : CDS_Ygxx.asCurrency(QStringLiteral("Ygxx_Yj"));
}

bool LockerListPanel::locate(const QString &id)
{
    // A closed list gives false without being searched.
    return CDS_Ygxx.active() && CDS_Ygxx.locate(QStringLiteral("Ygxx_ID"), id);
}

RentTermsPanel::RentTermsPanel(const QDate &today, QWidget *parent) : QWidget(parent)
{
    DateTimePicker1 = ui::datePicker(this, "DateTimePicker1", today);
    // QDate::addMonths() falls back to the last day of a shorter month: from 31 January the end
    // becomes 28 or 29 February.
    DateTimePicker2 = ui::datePicker(this, "DateTimePicker2", today.addMonths(1));
    AdvEdit_Zj = ui::amountBox(this, "AdvEdit_Zj");
    Label_Hjje = ui::label(this, yuan(0), "Label_Hjje");
    AdvEdit_Bz = ui::lineEdit(this, "AdvEdit_Bz", packets::lockerRentalFields(), "bz");
    AdvComboBox_Fkfs = ui::comboBox(this, "AdvComboBox_Fkfs");
    loadPaymentMethods(AdvComboBox_Fkfs);
    QGridLayout *g = ui::on(this, ui::grid({}));
    g->addWidget(ui::label(this, QStringLiteral("租用日期：")), 0, 0);
    g->addLayout(ui::row({DateTimePicker1, ui::label(this, QStringLiteral("至")), DateTimePicker2}), 0, 1);
    const std::pair<QString, QWidget *> lines[] = {{QStringLiteral("租金："), AdvEdit_Zj},
                                                   {QStringLiteral("金额合计："), Label_Hjje},
                                                   {QStringLiteral("付款方式："), AdvComboBox_Fkfs},
                                                   {QStringLiteral("备注："), AdvEdit_Bz}};
    // Row 0 holds the dates. r goes up only in the second addWidget(), so caption and field share
    // a row and the four lines fill rows 1 to 4.
    int r = 1;
    for (const auto &[caption, field] : lines) {
        g->addWidget(ui::label(this, caption), r, 0);
        g->addWidget(field, r++, 1);
    }
    // textChanged also reports setText(), so a rent filled in by setTerms() renews the total just
    // as typing does.
    connect(AdvEdit_Zj, &QLineEdit::textChanged, this, [this] { rentChange(); });
    render();
}

void RentTermsPanel::setDeposit(double deposit)
{
    m_state.deposit = deposit;
    rentChange();
}

void RentTermsPanel::rentChange()
{
    // A rent of 120 with a deposit of 50 gives 170. The deposit has no box here; it comes in
    // through setDeposit().
    m_state.total = rent() + m_state.deposit;
    render();
}

void RentTermsPanel::render()
{
    // While the rent box does not hold a number the total stays blank, as the deposit alone would
    // pass for the full amount.
    screen::setText(Label_Hjje, ui::holdNumbers({AdvEdit_Zj}) ? yuan(m_state.total) : QString());
}

QDate RentTermsPanel::start() const { return DateTimePicker1->date(); }
QDate RentTermsPanel::end() const { return DateTimePicker2->date(); }
double RentTermsPanel::rent() const { return ui::amountOf(AdvEdit_Zj); }
QString RentTermsPanel::remark() const { return AdvEdit_Bz->text(); }
QString RentTermsPanel::method() const { return AdvComboBox_Fkfs->currentText(); }
bool RentTermsPanel::methodChosen() const { return AdvComboBox_Fkfs->currentIndex() >= 0; }

bool RentTermsPanel::totalFits() const
{
    // Adds rent and deposit as Money instead of using the total in m_state, which is a sum of
    // doubles.
    return ui::checkTotal(AdvEdit_Zj, QStringLiteral("金额合计"), Money::fromDouble(rent()) + Money::fromDouble(m_state.deposit));
}

void RentTermsPanel::setTerms(const QDate &start, const QDate &end, double rent, const QString &remark)
{
    // An invalid date leaves the box as it is, so the constructor's default of today or one month
    // later remains.
    if (start.isValid())
        DateTimePicker1->setDate(start);
    if (end.isValid())
        DateTimePicker2->setDate(end);
    AdvEdit_Zj->setText(money::money2(rent));
    AdvEdit_Bz->setText(remark);
}

QWidget *heldLockerSection(QWidget *parent, const HeldLocker &h)
{
    return ui::group(parent, QStringLiteral("衣柜信息"),
                     ui::form({{QStringLiteral("衣柜编号："), ui::label(parent, h.lockerId, "Label_Ygid")},
                               {QStringLiteral("衣柜名称："), ui::label(parent, h.lockerName, "Label_Ygmc")},
                               {QStringLiteral("租用会员："), ui::label(parent, h.card, "Label_Hykh")},
                               {QStringLiteral("衣柜押金："), ui::label(parent, yuan(h.deposit), "Label_Yj")},
                               {QStringLiteral("到期日期："), ui::label(parent, h.end, "Label_Dqrq")}}));
}

ReceiptMember receiptMemberOf(const QString &card)
{
    ReceiptMember m;
    // Set before the query: if it fails or finds no member, the receipt still carries the card
    // number, with name and type blank. The left join keeps a member whose card type has no match,
    // so the name is there even without a type.
    m.hykh = card;
    DataSet ds;
    if (Select_SQL(QStringLiteral("select M_Hymc, Hylx_Mc from Member left join Hylx on Member.M_Hylx=Hylx.Hylx_ID "
                                  "where M_Hykh=%1")
                       .arg(QuotedStr(card)),
                   ds)
        && ds.recordCount() > 0) {
        m.hymc = ds.asString(QStringLiteral("M_Hymc"));
        m.hylx = ds.asString(QStringLiteral("Hylx_Mc"));
    }
    return m;
}

QString nowText()
{
    // Without an AM/PM mark Qt's hh counts 24 hours: three in the afternoon reads 15:00:00.
    return Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

void loadPaymentMethods(QComboBox *box)
{
    // On a failure the call path has shown why; the box stays empty and the save asks for a method.
    Load_Fkfs(box);
}

bool readPrintOption(const QString &section)
{
    // The key is the same for all dialogs and only the section tells them apart; an option never
    // written reads as false.
    return IniFile(apppaths::sysSetupIni()).readBool(section, QStringLiteral("CheckBox2"), false);
}

void writePrintOption(const QString &section, bool on)
{
    IniFile(apppaths::sysSetupIni()).writeBool(section, QStringLiteral("CheckBox2"), on);
}

QCheckBox *printOption(QWidget *parent, const QString &section, const QString &text)
{
    auto *b = ui::checkBox(parent, "CheckBox2", text, readPrintOption(section));
    // The section is captured by value, because the caller's string may be gone by the time of a
    // click. With the box as context object the connection ends together with it.
    QObject::connect(b, &QCheckBox::clicked, b, [section](bool on) { writePrintOption(section, on); });
    return b;
}

bool sendLockerPacket(int (TServerMethods1Client::*method)(QString &, const Packet &), const DataSet &cds)
{
    const Packet packet = cds.toPacket();
    // The brackets around s.*method are needed, since a call binds tighter than the .* operator.
    return CallServer([&](TServerMethods1Client &s, QString &r) { return (s.*method)(r, packet); });
}

} // namespace lockerscreens
