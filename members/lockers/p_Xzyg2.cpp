/*
 * Rents one given locker to a member on long terms, from the member search to the printed receipt.
 * The search copies the chosen member into the state and ties the payment order to that card; the
 * save works from this state and the terms panel. Saving runs in a fixed order: local checks,
 * collection of the money, sending the packet, marking the order as booked, then receipt and
 * printing. A step that fails returns with the dialog open, so acceptance means that the server
 * call succeeded.
 */
#include "members/lockers/p_Xzyg2.h"

#include "core/lists/ListKit.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/net/TCM.h"
#include "core/public/Login.h"
#include "core/receipts/U_Receipts.h"
#include "core/lists/PickerKit.h"
#include "core/shared/p_SelectHy.h"
#include "platform/base/Clock.h"
#include "platform/base/ui/MessageSink.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace lockerscreens;

namespace {
const QString kSection = QStringLiteral("F_Xzyg2");
} // namespace

// The order starts with an empty member and is bound to a card once one is picked. The input is
// copied and const, so the locker and its deposit cannot change while the dialog is open.
TF_Xzyg2::TF_Xzyg2(const Input &in, QWidget *parent)
    : QDialog(parent), m_in(in), m_order(QStringLiteral("衣柜出租"), QString())
{
    setObjectName(QStringLiteral("F_Xzyg2"));
    setWindowTitle(QStringLiteral("出租衣柜"));

    AdvEdit1 = ui::lineEdit(this, "AdvEdit1", ui::kNotSaved);
    SpeedButton1 = ui::button(this, "SpeedButton1", QStringLiteral("查找"), [this] { SpeedButton1Click(); });
    QHBoxLayout *search = ui::row({AdvEdit1, SpeedButton1});
    search->setStretchFactor(AdvEdit1, 1);
    Label_Hykh = ui::label(this, QString(), "Label_Hykh");
    // The card number is shown in the search box instead; this hidden label still receives it in
    // render().
    Label_Hykh->hide();
    Label_Hymc = ui::label(this, QString(), "Label_Hymc");
    Label_Hylx = ui::label(this, QString(), "Label_Hylx");
    Label_Knje = ui::label(this, QString(), "Label_Knje");
    Label_Cs = ui::label(this, QString(), "Label_Cs");
    Label_Dqrq = ui::label(this, QString(), "Label_Dqrq");
    QGroupBox *member = ui::group(this, QStringLiteral("会员信息"),
                                  ui::form({{QStringLiteral("会员卡号："), search},
                                            {QStringLiteral("会员姓名："), Label_Hymc},
                                            {QStringLiteral("会员类型："), Label_Hylx},
                                            {QStringLiteral("卡内余额："), Label_Knje},
                                            {QStringLiteral("剩余次数："), Label_Cs},
                                            {QStringLiteral("到期日期："), Label_Dqrq}}));

    // The locker's labels are filled once here, since render() redraws only the member section.
    Label_Ygid = ui::label(this, in.lockerId, "Label_Ygid");
    Label_Ygmc = ui::label(this, in.lockerName, "Label_Ygmc");
    Label_Yj = ui::label(this, yuan(in.deposit), "Label_Yj");
    m_terms = new RentTermsPanel(Clock::today(), this);
    m_terms->setDeposit(in.deposit);
    QGroupBox *rent = ui::group(this, QStringLiteral("长期租用"),
                                ui::column({ui::form({{QStringLiteral("衣柜编号："), Label_Ygid},
                                                      {QStringLiteral("衣柜名称："), Label_Ygmc},
                                                      {QStringLiteral("衣柜押金："), Label_Yj}}),
                                            m_terms}));

    CheckBox2 = printOption(this, kSection, QStringLiteral("保存后打印出租小票"));
    ui::Foot foot;
    setLayout(ui::column(
        {member, rent, CheckBox2, ui::dialogFoot(this, QStringLiteral("保存"), [this] { Button1Click(); }, &foot)}));
    Button1 = foot.ok;
    Button2 = foot.exit;
    // Ties the remark box to the same save as the button, so all of its checks still run.
    pickers::onEnter(m_terms->remarkBox(), [this] { Button1Click(); });
    render();
}

void TF_Xzyg2::render()
{
    screen::setText(Label_Hykh, m_state.hykh);
    screen::setText(Label_Hymc, m_state.hymc);
    screen::setText(Label_Hylx, m_state.hylx);
    screen::setText(Label_Knje, m_state.knje);
    screen::setText(Label_Cs, m_state.cs);
    screen::setText(Label_Dqrq, m_state.dqrq);
    // With no member chosen the box is left alone, so a redraw does not wipe what the user has
    // typed.
    if (!m_state.hykh.isEmpty())
        screen::setText(AdvEdit1, m_state.hykh);
}

// Cancelling the picker, or closing it without a current row, leaves the previous member and the
// order's binding as they were.
void TF_Xzyg2::SpeedButton1Click()
{
    TF_SelectHy dlg({AdvEdit1->text().trimmed()}, this);
    if (AdvEdit1->text().trimmed().isEmpty())
        dlg.AdvEdit1Change(); // every member of the branch
    if (lists::execDialog(&dlg) != QDialog::Accepted)
        return;
    // The picker's choice is read from the shared data set's current row, not from the dialog
    // object.
    const DataSet &m = CM->CDS_SelectHy;
    if (!m.active() || m.currentRow() < 0)
        return;
    m_state.hykh = m.asString(QStringLiteral("M_Hykh"));
    // Binds the order as soon as the card changes, so a payment is collected under the member who
    // is now shown.
    m_order.bind(m_state.hykh);
    m_state.hymc = m.asString(QStringLiteral("M_Hymc"));
    m_state.hylx = m.asString(QStringLiteral("Hylx_Mc"));
    m_state.knje = yuan(m.asCurrency(QStringLiteral("M_Money")));
    const int visits = m.asInteger(QStringLiteral("M_Cs"));
    // A negative count is shown as unlimited; 12 becomes "12次" and 0 becomes "0次".
    m_state.cs = visits < 0 ? QStringLiteral("不限次数") : QString::number(visits) + QStringLiteral("次");
    m_state.dqrq = m.asString(QStringLiteral("M_Dqrq"));
    // Trimming turns a value made only of blanks into an empty one, so padding is not taken for a
    // locker number when the save checks it.
    m_state.currentLocker = m.asString(QStringLiteral("M_Ygbh")).trimmed();
    render();
}

void TF_Xzyg2::Button1Click()
{
    if (!ui::checkNumberBoxes(this))
        return;
    RentChoice c;
    // The card comes from the picked member, not from the search box: text typed there after the
    // pick has no effect until a new search is accepted.
    c.card = m_state.hykh;
    c.currentLocker = m_state.currentLocker;
    c.start = m_terms->start();
    c.end = m_terms->end();
    c.paymentChosen = m_terms->methodChosen();
    const Refusal refusal = checkRent(c);
    if (!refusal.ok()) {
        msg::info(refusal.message);
        // The focus moves to the card box only when the refusal asks for it; otherwise it stays
        // where the user was.
        if (refusal.focusCard)
            AdvEdit1->setFocus();
        return;
    }
    if (!m_terms->totalFits())
        return;
    // Read once and used for both the collection and the packet, so the two amounts agree. A rent
    // of 300 with a deposit of 100 collects 400, while the row keeps 300 and 100 apart.
    const double rent = m_terms->rent();
    if (!m_order.scan().collect(m_terms->method(), rent + m_in.deposit))
        return;
    RentalRow row = rentRow(m_in.lockerId, m_state.hykh, c.start, c.end, rent, m_in.deposit, m_terms->remark(),
                            m_terms->method());
    // Taken after collect() has succeeded, so that the row carries the order number of this
    // payment.
    row.fkbz = m_order.scan().orderNo();
    fillRental(CDS, row);
    // A scoped object that must be alive while the packet is sent, so it is declared before the
    // call.
    const Saving saving(QStringLiteral("会员%1租用衣柜").arg(m_state.hykh));
    if (!sendLockerPacket(&TServerMethods1Client::Update_Ygcz, CDS))
        return;
    // Reached only after a successful send. On a failure the order is not marked, and it stays
    // available for the next attempt.
    m_order.booked();
    m_result.receipt = rentReceipt({m_state.hykh, m_state.hymc, m_state.hylx}, row, m_in.lockerName, nowText());
    // Printing follows the booking and its result is not looked at, so it cannot stop the dialog
    // from being accepted.
    if (CheckBox2->isChecked())
        PrintYgcz(m_result.receipt, false);
    accept();
}
