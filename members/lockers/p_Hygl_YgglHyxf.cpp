/*
 * Extends a locker rental to a new end date and takes the payment for it. FormShow loads the
 * rental history and the late fee once, and Button3Click folds the history panel in and out.
 * Button1Click runs in a fixed order: check the input, collect the payment, send the packet, mark
 * the order as booked, then build the receipt. m_order belongs to the dialog and not to a single
 * save, so it outlives a failed send.
 */
#include "members/lockers/p_Hygl_YgglHyxf.h"
#include "members/logic/MoneyLogic.h"

#include "contract/packets/MemberPacket.h"
#include "core/lists/EditListBar.h"
#include "core/lists/ListKit.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/receipts/U_Receipts.h"
#include "core/shared/U_Public.h"
#include "core/lists/PickerKit.h"
#include "platform/base/Clock.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/grid/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace lockerscreens;

namespace {
const QString kSection = QStringLiteral("F_Hygl_YgglHyxf");
// Dialog heights with the history panel open and closed. The constructor uses the short one
// because historyShown starts as false.
constexpr int kTallHeight = 543;
constexpr int kShortHeight = 338;
} // namespace

TF_Hygl_YgglHyxf::TF_Hygl_YgglHyxf(const Input &in, QWidget *parent)
    : QDialog(parent), m_in(in), m_order(QStringLiteral("衣柜续费"), in.card)
{
    setObjectName(QStringLiteral("F_Hygl_YgglHyxf"));
    setWindowTitle(QStringLiteral("衣柜续费"));
    QWidget *held = heldLockerSection(this, in);
    // The proposed end counts from today, not from the rental's current end. QDate::addMonths
    // falls back to the last valid day, so 30 November proposes 28 or 29 February.
    DateTimePicker1 = ui::datePicker(this, "DateTimePicker1", Clock::today().addMonths(3));
    AdvEdit_Zj = ui::amountBox(this, "AdvEdit_Zj");
    AdvComboBox_Fkfs = ui::comboBox(this, "AdvComboBox_Fkfs");
    loadPaymentMethods(AdvComboBox_Fkfs);
    AdvEdit_Bz = ui::lineEdit(this, "AdvEdit_Bz", packets::lockerRentalFields(), "bz");
    AdvEdit_Znj = ui::amountBox(this, "AdvEdit_Znj");
    QGroupBox *terms = ui::group(this, QStringLiteral("续费情况"),
                                 ui::form({{QStringLiteral("截止日期："), DateTimePicker1},
                                           {QStringLiteral("续费金额："), AdvEdit_Zj},
                                           {QStringLiteral("付款方式："), AdvComboBox_Fkfs},
                                           {QStringLiteral("备注信息："), AdvEdit_Bz},
                                           {QStringLiteral("滞纳金："), AdvEdit_Znj}}));

    DataGrid *grid = lists::listGrid(this, "DBGridEh1", &CDS_Yhjfjl,
                                     {{"Yhjfjl_ksrq", "开始日期", 90}, {"Yhjfjl_jsrq", "结束日期", 90},
                                      {"Yhjfjl_zj", "租金", 70, lists::Foot::Sum},
                                      {"Yhjfjl_yj", "押金", 70, lists::Foot::Sum}, {"Yhjfjl_bz", "备注", 140}});
    GroupBox_Ls = ui::group(this, QStringLiteral("历史租用记录"), ui::column({grid}), "GroupBox_Ls");

    CheckBox2 = printOption(this, kSection, QStringLiteral("保存后打印续费小票"));
    ui::Foot foot;
    QHBoxLayout *buttons = ui::dialogFoot(this, QStringLiteral("保存"), [this] { Button1Click(); }, &foot);
    Button1 = foot.ok;
    Button2 = foot.exit;
    Button3 = ui::button(this, "Button3", QStringLiteral("查看历史租用记录"), [this] { Button3Click(); });
    buttons->insertWidget(0, Button3);
    QVBoxLayout *v = ui::column({held, terms, GroupBox_Ls, CheckBox2, buttons});
    // Gives the history panel the extra height when the dialog grows.
    v->setStretchFactor(GroupBox_Ls, 1);
    setLayout(v);
    resize(460, kShortHeight);

    // Enter leads from the date to the payment method and on to the amount; in the remark it
    // saves.
    pickers::onEnter(DateTimePicker1, [this] { AdvComboBox_Fkfs->setFocus(); });
    pickers::onEnter(AdvComboBox_Fkfs, [this] { AdvEdit_Zj->setFocus(); });
    pickers::onEnter(AdvEdit_Bz, [this] { Button1Click(); });
    render();
}

void TF_Hygl_YgglHyxf::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TF_Hygl_YgglHyxf::read()
{
    m_state.lateFee = AdvEdit_Znj->text();
}

void TF_Hygl_YgglHyxf::render()
{
    screen::setText(AdvEdit_Znj, m_state.lateFee);
    // The fee can be typed over only when one is owed; Button1Click applies the same flag when it
    // works out the fee.
    AdvEdit_Znj->setEnabled(m_state.lateFeeOwed);
    GroupBox_Ls->setVisible(m_state.historyShown);
}

void TF_Hygl_YgglHyxf::FormShow()
{
    // Later show events must not fetch the fee again, or they would replace one the user has
    // typed.
    if (m_shown)
        return;
    m_shown = true;
    Select_SQL(rentalHistorySql(m_in.card), CDS_Yhjfjl);
    // Get_Ygznj reports through its result whether a fee is owed and hands the amount back in this
    // variable.
    double fee = 0;
    m_state.lateFeeOwed = Get_Ygznj(m_in.lockerId, m_in.card, fee);
    m_state.lateFee = money::money2(fee);
    render();
}

void TF_Hygl_YgglHyxf::Button3Click()
{
    // Picks up a typed late fee first. render writes m_state.lateFee back to the box, so without
    // this, opening the history would reset the fee to the last stored value.
    read();
    m_state.historyShown = !m_state.historyShown;
    render();
    // Only the height changes, between 338 and 543; a width set by the user is kept.
    resize(width(), m_state.historyShown ? kTallHeight : kShortHeight);
}

void TF_Hygl_YgglHyxf::Button1Click()
{
    if (!ui::checkNumberBoxes(this))
        return;
    if (AdvComboBox_Fkfs->currentIndex() < 0) {
        msg::info(QStringLiteral("请选择付款方式！"));
        AdvComboBox_Fkfs->setFocus();
        return;
    }
    const QString method = AdvComboBox_Fkfs->currentText();
    const double amount = ui::amountOf(AdvEdit_Zj);
    // Without an owed fee the box is ignored and zero is charged and booked.
    const double fee = m_state.lateFeeOwed ? ui::amountOf(AdvEdit_Znj) : 0;
    if (!ui::checkTotal(AdvEdit_Zj, QStringLiteral("续费金额加滞纳金的合计"), Money::fromDouble(amount) + Money::fromDouble(fee)))
        return;
    // Payment comes after every input check, so a refused form never reaches it, and before the
    // send, so a payment that is not completed books nothing. An amount of 300.00 with a fee of
    // 20.00 is collected as one sum of 320.00, while the row below carries the two separately.
    if (!m_order.scan().collect(method, amount + fee))
        return;
    // The current end, m_in.end, goes in as the start of the new period, and the picked date as
    // its end.
    RentalRow row = renewalRow(m_in.lockerId, m_in.card, m_in.end, DateTimePicker1->date(), amount, fee, AdvEdit_Bz->text(),
                               method);
    // Ties the booking to the payment. The number is read after collect, once the payment step for
    // this save is through.
    row.fkbz = m_order.scan().orderNo();
    fillRental(CDS, row);
    const Saving saving(QStringLiteral("会员%1衣柜续费").arg(m_in.card));
    if (!sendLockerPacket(&TServerMethods1Client::Update_Ygcz, CDS))
        return;
    // Reached only after a successful send. Marking the order earlier would close it although the
    // renewal was not booked, and a second try could not rely on the kept payment.
    m_order.booked();
    // Taken from the row that was sent, so the caller gets the end date exactly as booked.
    m_result.newEnd = row.jsrq;
    m_result.receipt = renewalReceipt(receiptMemberOf(m_in.card), row, m_in.lockerName, yuan(m_in.deposit),
                                      Clock::today(), nowText());
    if (CheckBox2->isChecked())
        PrintYgxf(m_result.receipt, false);
    accept();
}
