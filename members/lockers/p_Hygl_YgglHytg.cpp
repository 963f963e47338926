/*
 * Holds two dialogs that take a locker back through the same server call, Update_Hytg. The first
 * lets the user enter rent to pay back and a late fee, recomputes the total on each change of
 * either, and after a successful send builds the return receipt. The second has nothing to type:
 * it reads deposit and remark from the database and sends that deposit back. Both load their data
 * in FormShow, which showEvent calls and m_shown limits to one run, and both stay open when the
 * send fails.
 */
#include "members/lockers/p_Hygl_YgglHytg.h"
#include "members/logic/MoneyLogic.h"

#include "contract/packets/MemberPacket.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/receipts/U_Receipts.h"
#include "core/shared/U_Public.h"
#include "platform/base/ui/MessageSink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace lockerscreens;

namespace {
const QString kSection = QStringLiteral("F_Hygl_YgglHytg");
} // namespace

TF_Hygl_YgglHytg::TF_Hygl_YgglHytg(const Input &in, QWidget *parent) : QDialog(parent), m_in(in)
{
    setObjectName(QStringLiteral("F_Hygl_YgglHytg"));
    setWindowTitle(QStringLiteral("会员退柜"));
    QWidget *held = heldLockerSection(this, in);
    AdvEdit_Zj = ui::amountBox(this, "AdvEdit_Zj");
    AdvEdit_Yj = ui::amountBox(this, "AdvEdit_Yj");
    // Read-only because the deposit comes from m_in; render writes it again each time.
    AdvEdit_Yj->setReadOnly(true);
    AdvEdit_Znj = ui::amountBox(this, "AdvEdit_Znj");
    AdvEdit_Hjje = ui::amountBox(this, "AdvEdit_Hjje");
    AdvEdit_Hjje->setReadOnly(true);
    AdvComboBox_Fkfs = ui::comboBox(this, "AdvComboBox_Fkfs");
    loadPaymentMethods(AdvComboBox_Fkfs);
    AdvEdit_Bz = ui::lineEdit(this, "AdvEdit_Bz", packets::lockerRentalFields(), "bz");
    CheckBox2 = printOption(this, kSection, QStringLiteral("保存后打印退柜小票"));
    ui::Foot foot;
    setLayout(ui::column(
        {held,
         ui::group(this, QStringLiteral("退柜信息"),
                   ui::form({{QString(), ui::label(this, QStringLiteral("应退合计＝应退租金+应退押金－滞纳金"))},
                             {QStringLiteral("应退租金："), AdvEdit_Zj},
                             {QStringLiteral("应退押金："), AdvEdit_Yj},
                             {QStringLiteral("滞纳金："), AdvEdit_Znj},
                             {QStringLiteral("应退合计："), AdvEdit_Hjje},
                             {QStringLiteral("付款方式："), AdvComboBox_Fkfs},
                             {QStringLiteral("备注信息："), AdvEdit_Bz}})),
         CheckBox2, ui::dialogFoot(this, QStringLiteral("保存"), [this] { Button1Click(); }, &foot)}));
    Button1 = foot.ok;
    Button2 = foot.exit;
    // Only rent and late fee are connected, as the other two amount boxes are read-only and filled
    // by render.
    connect(AdvEdit_Zj, &QLineEdit::textChanged, this, [this] { renderTotal(); });
    connect(AdvEdit_Znj, &QLineEdit::textChanged, this, [this] { renderTotal(); });
    // This first run also puts the deposit into AdvEdit_Yj, which FormShow later reads for its
    // total.
    renderTotal();
}

void TF_Hygl_YgglHytg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TF_Hygl_YgglHytg::read()
{
    m_state.rent = AdvEdit_Zj->text();
    m_state.lateFee = AdvEdit_Znj->text();
}

void TF_Hygl_YgglHytg::render()
{
    screen::setText(AdvEdit_Zj, m_state.rent);
    screen::setText(AdvEdit_Yj, money::money2(m_in.deposit));
    screen::setText(AdvEdit_Znj, m_state.lateFee);
    // A disabled box keeps its text, so the totals and the save still read the fee that FormShow
    // put there.
    AdvEdit_Znj->setEnabled(m_state.lateFeeOwed);
    screen::setText(AdvEdit_Hjje, m_state.total ? money::money2(*m_state.total) : QString());
}

void TF_Hygl_YgglHytg::FormShow()
{
    // A dialog can get more than one show event. Without this guard a later one would ask for the
    // fee again and overwrite what the user typed over it.
    if (m_shown)
        return;
    m_shown = true;
    // Takes the rent into m_state first, since render writes m_state back to the boxes.
    read();
    double fee = 0;
    m_state.lateFeeOwed = Get_Ygznj(m_in.lockerId, m_in.card, fee);
    m_state.lateFee = money::money2(fee);
    // The total uses the fee variable because AdvEdit_Znj receives the new fee only in render
    // below. Its box is therefore left out of the number check too.
    m_state.total = ui::holdNumbers({AdvEdit_Zj, AdvEdit_Yj})
                        ? std::optional(returnTotal(ui::amountOf(AdvEdit_Zj), ui::amountOf(AdvEdit_Yj), fee))
                        : std::nullopt;
    render();
}

// Reads before it renders, because render writes rent and late fee back from m_state and would
// otherwise undo the keystroke that led here. By the formula on the form, rent 100.00, deposit
// 50.00 and late fee 20.00 give 130.00. If one of the three boxes holds no number, total is empty
// and so is its box.
void TF_Hygl_YgglHytg::renderTotal()
{
    read();
    m_state.total = ui::holdNumbers({AdvEdit_Zj, AdvEdit_Yj, AdvEdit_Znj})
                        ? std::optional(returnTotal(ui::amountOf(AdvEdit_Zj), ui::amountOf(AdvEdit_Yj), ui::amountOf(AdvEdit_Znj)))
                        : std::nullopt;
    render();
}

void TF_Hygl_YgglHytg::Button1Click()
{
    // Comes first, because the checks and the packet below turn the box texts into amounts.
    if (!ui::checkNumberBoxes(this))
        return;
    // Tests rent plus deposit before the late fee is taken off: 100.00 and 50.00 are checked as
    // 150.00, whatever the fee. The sum is formed in Money, not in double.
    if (!ui::checkTotal(AdvEdit_Zj, QStringLiteral("应退租金加应退押金的合计"),
                        Money::fromDouble(ui::amountOf(AdvEdit_Zj)) + Money::fromDouble(ui::amountOf(AdvEdit_Yj))))
        return;
    // An index below zero means no payment method is selected, so currentText would give the row
    // no usable method.
    if (AdvComboBox_Fkfs->currentIndex() < 0) {
        msg::info(QStringLiteral("请选择付款方式！"));
        AdvComboBox_Fkfs->setFocus();
        return;
    }
    const RentalRow row = returnRow(m_in.lockerId, m_in.card, ui::amountOf(AdvEdit_Zj), ui::amountOf(AdvEdit_Yj),
                                    ui::amountOf(AdvEdit_Znj), AdvEdit_Bz->text(), AdvComboBox_Fkfs->currentText());
    fillRental(CDS, row);
    const Saving saving(QStringLiteral("会员%1退还衣柜").arg(m_in.card));
    // On failure the method leaves before m_result is set, and the typed values stay for another
    // try.
    if (!sendLockerPacket(&TServerMethods1Client::Update_Hytg, CDS))
        return;
    // Built from the same row that was sent, so receipt and booking carry the same amounts. It is
    // stored before the print option is looked at, so outcome() has it even when nothing is
    // printed.
    m_result.receipt = returnReceipt(receiptMemberOf(m_in.card), row, m_in.lockerName, nowText());
    if (CheckBox2->isChecked())
        PrintYgtg(m_result.receipt, false);
    accept();
}

TF_Yggl_HytgTemp::TF_Yggl_HytgTemp(const Input &in, QWidget *parent) : QDialog(parent), m_in(in)
{
    setObjectName(QStringLiteral("F_Yggl_HytgTemp"));
    setWindowTitle(QStringLiteral("会员退柜"));
    Label_Ygid = ui::label(this, in.lockerId, "Label_Ygid");
    Label_Hykh = ui::label(this, in.card, "Label_Hykh");
    Label_Yj = ui::label(this, QString(), "Label_Yj");
    Label_Bz = ui::label(this, QString(), "Label_Bz");
    ui::Foot foot;
    setLayout(ui::column({ui::form({{QStringLiteral("衣柜编号："), Label_Ygid},
                                    {QStringLiteral("租用会员："), Label_Hykh},
                                    {QStringLiteral("衣柜押金："), Label_Yj},
                                    {QStringLiteral("备注信息："), Label_Bz}}),
                          ui::dialogFoot(this, QStringLiteral("退柜"), [this] { Button1Click(); }, &foot)}));
    Button1 = foot.ok;
    Button2 = foot.exit;
    // Shows the starting state, a zero deposit and no remark, until FormShow has read the locker.
    render();
}

void TF_Yggl_HytgTemp::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TF_Yggl_HytgTemp::render()
{
    screen::setText(Label_Yj, yuan(m_state.deposit));
    screen::setText(Label_Bz, m_state.remark);
}

void TF_Yggl_HytgTemp::FormShow()
{
    if (m_shown)
        return;
    // Set before the query, so FormShow reads the database once per dialog, however often it is
    // called.
    m_shown = true;
    DataSet ds;
    if (Select_SQL(temporaryDepositSql(m_in.lockerId, m_in.card), ds) && ds.recordCount() > 0) {
        m_state.deposit = heldDeposit(m_in.card, ds.asCurrency(QStringLiteral("Ygxx_Yj")));
        m_state.remark = ds.asString(QStringLiteral("Ygxx_bz"));
    }
    render();
}

void TF_Yggl_HytgTemp::Button1Click()
{
    // Makes sure the deposit has been looked up when this is called before the dialog was shown;
    // after a showing it returns at once.
    FormShow();
    fillRental(CDS, temporaryReturnRow(m_in.lockerId, m_in.card, m_state.deposit));
    const Saving saving(QStringLiteral("会员%1退还衣柜").arg(m_in.card));
    if (sendLockerPacket(&TServerMethods1Client::Update_Hytg, CDS))
        accept();
}
