/*
 * Runs the dialogs that move a member's money: membership refund, stored-value top-up and refund,
 * and debt repayment. A shared frame shows the member, carries the Enter key from field to field
 * and sends the save. Each dialog's Button1Click reads its boxes, has a money:: rule judge them,
 * fills CDS through a money:: packet function and passes its server method to send, which packs
 * CDS; CDS therefore has to be filled before send is called. Top-up and repayment also collect the
 * payment through m_order before sending, and mark that order booked only once the save has
 * succeeded.
 */
#include "members/money/MoneyDialogs.h"

#include "contract/packets/MemberPacket.h"
#include "contract/packets/MoneyPackets.h"
#include "contract/packets/PacketLayouts.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/net/ReadsAhead.h"
#include "core/public/Login.h"
#include "core/receipts/U_Receipts.h"
#include "core/shared/U_Public.h"
#include "core/sms/SmsSettings.h"
#include "core/sms/U_SMS.h"
#include "members/member/MemberInfoBox.h"
#include "core/lists/PickerKit.h"
#include "platform/base/Clock.h"
#include "platform/base/ui/MessageSink.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// When Load_Fkfs fails, whatever it had already added is cleared, so no partial list is offered.
// The stored-value entry is added after that and so survives a failed load. The first entry is
// preselected; an empty box gets index -1, which chosen() reports as no payment method.
QComboBox *methodBox(const char *name, QWidget *parent, bool storedValue)
{
    QComboBox *c = ui::comboBox(parent, name);
    if (!Load_Fkfs(c))
        c->clear();
    if (storedValue)
        c->addItem(packets::storedValuePayment());
    c->setCurrentIndex(c->count() > 0 ? 0 : -1);
    return c;
}

// A refund page: its first row, the note, then amount, remark and method.
void refundPage(QWidget *page, const std::initializer_list<std::pair<QString, QWidget *>> &first, const QString &note,
                QLineEdit *amount, QLineEdit *remark, QComboBox *methods)
{
    QGridLayout *g = ui::on(page, ui::grid({}));
    // The rows below are numbered by hand from 1, so the pairs in first have to fit into row 0.
    // Both callers pass two pairs, which fill the four columns the note then spans.
    ui::captionGrid(page, first, 2, {}, g);
    g->addWidget(ui::label(nullptr, note), 1, 0, 1, 4);
    g->addWidget(ui::label(nullptr, QStringLiteral("实退金额：")), 2, 0);
    g->addWidget(amount, 2, 1);
    g->addWidget(ui::label(nullptr, QStringLiteral("备注信息：")), 3, 0);
    g->addWidget(remark, 3, 1);
    g->addWidget(ui::label(nullptr, QStringLiteral("付款方式：")), 3, 2);
    g->addWidget(methods, 3, 3);
}

bool chosen(const QComboBox *c)
{
    return c->currentIndex() >= 0 && !c->currentText().isEmpty();
}

} // namespace

// The balance is read from M_Money as currency and handed to renewalMember; the visit and expiry
// texts are derived from the membership data that comes back. The result is filled by position, so
// the order here must follow the field order of MoneyMemberSection: several neighbours are
// strings, and a swap would still compile.
MoneyMemberSection moneyMemberSection(const DataSet &row)
{
    const renewal::RenewalMember m = renewal::renewalMember(row, row.asCurrency(QStringLiteral("M_Money")));
    const renewal::MemberTexts t = renewal::memberTexts(m.Hyxx_Hylx);
    return {m.hykh, m.hymc, m.hylx, m.Hyxx_Hylx.Knje, t.cs, t.dqrq};
}

// ---- the common frame --------------------------------------------------------------

MoneyDialog::MoneyDialog(const QString &name, const QString &caption, const MoneyMemberSection &member, bool debtLabel,
                         QWidget *parent)
    : QDialog(parent), m_member(member)
{
    // The object name is more than a label for the widget: savedKey() builds the key of a pending
    // save from it, so renaming a dialog also changes which earlier save it recognises as its own.
    setObjectName(name);
    setWindowTitle(caption);
    m_body = ui::on(this, ui::column({memberInfoBox(
                              this, {&Label_Hykh, &Label_Hymc, &Label_Hylx, &Label_Knje, &Label_Cs, &Label_Dqrq}, debtLabel)}));
    renderMember();
    // A save of this dialog whose outcome the link left unknown, found
    // booked while the dialog is still open: it is done.
    connect(&SavesSettled::instance(), &SavesSettled::settled, this, [this](const QString &key, SaveOutcome outcome) {
        // The key is worked out when the signal arrives, so news about another member or another
        // dialog is ignored. A dialog that is no longer visible is not accepted a second time.
        if (key == savedKey() && outcome == SaveOutcome::Booked && isVisible())
            accept();
    });
}

// Joins dialog and card: the top-up dialog for card 1001 gives "F_Hygl_Hycz:1001". Opening the
// same dialog again for that card gives the same key, while the refund dialog for the same card
// gives a different one.
QString MoneyDialog::savedKey() const
{
    return objectName() + QLatin1Char(':') + m_member.hykh;
}

void MoneyDialog::renderMember()
{
    screen::setText(Label_Hykh, m_member.hykh);
    screen::setText(Label_Hymc, m_member.hymc);
    screen::setText(Label_Hylx, m_member.hylx);
    screen::setText(Label_Knje, money::money2(m_member.knje) + QStringLiteral("元"));
    screen::setText(Label_Cs, m_member.cs);
    screen::setText(Label_Dqrq, m_member.dqrq);
}

// Appends to the end of m_body, so a derived constructor calls it after adding its own group box;
// called earlier, the buttons would stand above the fields.
void MoneyDialog::addButtons()
{
    ui::Foot foot;
    m_body->addLayout(ui::dialogFoot(this, QStringLiteral("保存"), [this] { Button1Click(); }, &foot));
    Button1 = foot.ok;
    Button2 = foot.exit;
}

// A null target marks the last field of a chain, where Enter saves instead of moving on. Each
// field has one successor, and inserting it again replaces the earlier one.
void MoneyDialog::chainEnter(QWidget *from, QWidget *to)
{
    m_enter.insert(from, to);
    from->installEventFilter(this);
}

bool MoneyDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The contains test is needed because value() returns null both for a last field and for a
    // widget that was never chained; without it Enter in an unchained widget would save.
    if (event->type() == QEvent::KeyPress && m_enter.contains(watched)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (QWidget *next = m_enter.value(watched))
                next->setFocus();
            else
                Button1Click();
            // The key is swallowed here. Passed on, it could reach QDialog, which presses the
            // default button on Enter, and one key press could then act twice.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void MoneyDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Callers return right after this, so nothing has been sent, the dialog stays open and the typed
// values are kept. A null focus shows only the message.
void MoneyDialog::refuse(const money::Refusal &r, QWidget *focus)
{
    msg::info(r.message);
    if (focus)
        focus->setFocus();
}

// CDS is packed once at the start, and the call gets that fixed packet. The saving and ahead
// objects are named locals so that they live until CallServer has returned; as temporaries they
// would be gone before the call. planAfterSave is optional and has to run before the call, not
// after it. On false the callers leave the dialog open.
bool MoneyDialog::send(const std::function<int(TServerMethods1Client &, QString &, const Packet &)> &call)
{
    const Packet p = CDS.toPacket();
    // Pressed again after a save whose outcome the link left unknown (the
    // dialog still open, or opened again for the member), it is the same save.
    const Saving saving(QStringLiteral("会员%1的%2").arg(m_member.hykh, windowTitle()), savedKey());
    ReadsAhead ahead;
    if (planAfterSave)
        planAfterSave(ahead);
    return CallServer([&](TServerMethods1Client &s, QString &r) { return call(s, r, p); });
}

// ---- membership refund ------------------------------------------------------------------

TF_Hygl_Hjxf_Tf::TF_Hygl_Hjxf_Tf(const Input &in, QWidget *parent)
    : MoneyDialog(QStringLiteral("F_Hygl_Hjxf_Tf"), QStringLiteral("会籍退费"), in.member, false, parent), m_in(in)
{
    QGroupBox *box = ui::groupBox(this, QStringLiteral("退费情况"));
    RadioButton1 = ui::radioButton(box, "RadioButton1", QStringLiteral("全部会籍退费"));
    RadioButton2 = ui::radioButton(box, "RadioButton2", QStringLiteral("自定义会籍退费"));
    Notebook1 = ui::named(new QStackedWidget(box), "Notebook1");
    box->setLayout(ui::column({ui::row({RadioButton1, RadioButton2, ui::stretch()}), Notebook1}));

    // Page "1": the full refund; page "2": typed days and visits.
    auto *page1 = new QWidget;
    page1->setObjectName(QStringLiteral("1"));
    Label_Xf_Dqrq = ui::label(page1, QString(), "Label_Xf_Dqrq");
    Label_Xf_Cs = ui::label(page1, QString(), "Label_Xf_Cs");
    // The inputs are created and stored in their members inside the argument list, so they exist
    // for the chainEnter calls further down. Stored value is offered as a method on both refund
    // pages, and Button1Click asks for confirmation when refundAsksStoredValue says so.
    refundPage(page1, {{QStringLiteral("到期日期："), Label_Xf_Dqrq}, {QStringLiteral("剩余次数："), Label_Xf_Cs}},
               QStringLiteral("会籍退费保存后，该会员的到期日期就变为今天，剩余次数为0，会员状态为到期。"),
               AdvEdit_Ssje = ui::amountBox(page1, "AdvEdit_Ssje"), AdvEdit_Bz = ui::lineEdit(page1, "AdvEdit_Bz", packets::membershipRefundFields(), "bz"),
               AdvComboBox_Fkfs = methodBox("AdvComboBox_Fkfs", page1, true));
    // The order of the two addWidget calls matters: render() selects index 0 for the full refund
    // and index 1 for the custom one, while the object names count from "1".
    Notebook1->addWidget(page1);
    auto *page2 = new QWidget;
    page2->setObjectName(QStringLiteral("2"));
    AdvEdit_ts = ui::countBox(page2, "AdvEdit_ts");
    AdvEdit_Cs = ui::countBox(page2, "AdvEdit_Cs");
    refundPage(page2, {{QStringLiteral("扣除天数："), AdvEdit_ts}, {QStringLiteral("扣除次数："), AdvEdit_Cs}},
               QStringLiteral("自定义会籍退费保存后，该会员的到期日期和剩余次数会相应的扣除。"),
               AdvEdit_Ssje1 = ui::amountBox(page2, "AdvEdit_Ssje1"), AdvEdit_Bz1 = ui::lineEdit(page2, "AdvEdit_Bz1", packets::membershipRefundFields(), "bz"),
               AdvComboBox_Fkfs1 = methodBox("AdvComboBox_Fkfs1", page2, true));
    Notebook1->addWidget(page2);
    m_body->addWidget(box);
    // The remark goes behind the refund's prefix into the packet's field.
    const int remarkRoom = packets::declaredSize(packets::membershipRefundFields(), QStringLiteral("bz"))
        - int(packets::membershipRefundRemarkPrefix().size());
    // Set after ui::lineEdit has built the boxes, so this limit is the one that holds. If the
    // field took 50 characters and the prefix had 7, the user could type 43.
    AdvEdit_Bz->setMaxLength(remarkRoom);
    AdvEdit_Bz1->setMaxLength(remarkRoom);

    addButtons();

    // A value of -1 in Ts or Cs closes the matching box; any other value, 0 included, leaves it
    // open. render() disables a closed box and Button1Click counts it as 0.
    m_state.daysOpen = m_in.Hyxx_Hylx.Ts != -1;
    m_state.visitsOpen = m_in.Hyxx_Hylx.Cs != -1;
    m_state.expiryText = m_in.expiryText;
    m_state.visitsText = m_in.visitsText;
    // Days leads straight to the amount and not to visits, because the visits box may be disabled
    // and could not take the focus.
    chainEnter(AdvEdit_ts, AdvEdit_Ssje1);
    chainEnter(AdvEdit_Cs, AdvEdit_Ssje1);
    chainEnter(AdvEdit_Ssje, AdvEdit_Bz);
    chainEnter(AdvEdit_Bz, AdvComboBox_Fkfs);
    chainEnter(AdvComboBox_Fkfs, nullptr);
    chainEnter(AdvEdit_Ssje1, AdvEdit_Bz1);
    chainEnter(AdvEdit_Bz1, AdvComboBox_Fkfs1);
    chainEnter(AdvComboBox_Fkfs1, nullptr);
    // clicked is emitted for the user's action and not for setChecked, so the check mark set in
    // render() does not call these handlers again.
    connect(RadioButton1, &QRadioButton::clicked, this, &TF_Hygl_Hjxf_Tf::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &TF_Hygl_Hjxf_Tf::RadioButton2Click);
    render();
}

void TF_Hygl_Hjxf_Tf::render()
{
    screen::setChecked(m_state.custom ? RadioButton2 : RadioButton1, true);
    Notebook1->setCurrentIndex(m_state.custom ? 1 : 0);
    AdvEdit_ts->setEnabled(m_state.daysOpen);
    AdvEdit_Cs->setEnabled(m_state.visitsOpen);
    screen::setText(Label_Xf_Dqrq, m_state.expiryText);
    screen::setText(Label_Xf_Cs, m_state.visitsText);
}

void TF_Hygl_Hjxf_Tf::RadioButton1Click()
{
    m_state.custom = false;
    render();
}

void TF_Hygl_Hjxf_Tf::RadioButton2Click()
{
    m_state.custom = true;
    render();
}

// Takes method, amount and remark from the page that m_state.custom selects; the other page keeps
// what was typed there but is not used for them. Days and visits are read in either mode, and the
// custom flag travels with them into both the check and the packet.
void TF_Hygl_Hjxf_Tf::Button1Click()
{
    if (!ui::checkNumberBoxes(this))
        return;
    const bool custom = m_state.custom;
    QComboBox *methods = custom ? AdvComboBox_Fkfs1 : AdvComboBox_Fkfs;
    money::RefundInput check;
    check.custom = custom;
    check.paymentChosen = chosen(methods);
    check.payment = methods->currentText();
    check.days = m_state.daysOpen ? ui::countOf(AdvEdit_ts) : 0;
    check.visits = m_state.visitsOpen ? ui::countOf(AdvEdit_Cs) : 0;
    check.heldDays = m_in.Hyxx_Hylx.Ts;
    check.heldVisits = m_in.Hyxx_Hylx.Cs;
    const money::Refusal r = money::checkRefund(check);
    // A payment refusal is handled before the stored-value question, so the user is not asked to
    // confirm a method that has already been refused. Refusals about days or visits come after the
    // question.
    if (r.focus == money::Focus::Payment) {
        refuse(r, methods);
        return;
    }
    if (money::refundAsksStoredValue(check.payment) && !msg::ask(money::refundStoredValueQuestion()))
        return;
    if (!r.ok()) {
        refuse(r, r.focus == money::Focus::Days ? AdvEdit_ts : AdvEdit_Cs);
        return;
    }
    money::RefundPacketInput in;
    in.typeId = m_in.Hyxx_Hylx.Lxid;
    in.openDate = m_in.Hyxx_Hylx.Kkrq;
    in.expiry = m_in.Hyxx_Hylx.Dqrq;
    in.card = m_in.member.hykh;
    in.typeName = m_in.member.hylx;
    in.custom = custom;
    in.refund = money::amountOf((custom ? AdvEdit_Ssje1 : AdvEdit_Ssje)->text());
    in.payment = check.payment;
    in.remark = (custom ? AdvEdit_Bz1 : AdvEdit_Bz)->text();
    in.days = check.days;
    in.visits = check.visits;
    // These flags travel with the counts because a closed box and a typed 0 both arrive as 0.
    in.daysEnabled = m_state.daysOpen;
    in.visitsEnabled = m_state.visitsOpen;
    money::fillRefundPacket(CDS, in, U_Name, Chain_ID);
    if (send([](TServerMethods1Client &s, QString &m, const Packet &p) { return s.Update_Hyxf_HjTf(m, p); }))
        accept();
}

// ---- stored value ---------------------------------------------------------------------

StoredValueDialog::StoredValueDialog(const QString &name, const QString &caption, bool refund,
                                     const MoneyMemberSection &member, QWidget *parent)
    : MoneyDialog(name, caption, member, false, parent)
{
    QGroupBox *box = ui::groupBox(this, refund ? QStringLiteral("退费情况") : QStringLiteral("交费情况"));
    QGridLayout *g = ui::on(box, ui::grid({}));
    g->addWidget(ui::label(nullptr, refund ? QStringLiteral("卡内扣除金额是实际从卡里扣除的金额；实际需要退费是需要退给客户的金额。")
                                           : QStringLiteral("实际存入金额是实际存到卡里的金额；实际需要交费是客户需要交纳的金额。")),
                 0, 0, 1, 4);
    AdvEdit_Crje = ui::amountBox(box, "AdvEdit_Crje");
    AdvEdit_Jfje = ui::amountBox(box, "AdvEdit_Jfje");
    AdvEdit_Bz = ui::lineEdit(box, "AdvEdit_Bz", packets::storedValueFields(), "bz");
    AdvComboBox_Fkfs = methodBox("AdvComboBox_Fkfs", box, false);
    g->addWidget(ui::label(nullptr, refund ? QStringLiteral("卡内扣除金额：") : QStringLiteral("卡内存入金额：")), 1, 0);
    g->addWidget(AdvEdit_Crje, 1, 1);
    g->addWidget(ui::label(nullptr, refund ? QStringLiteral("实际需要退费：") : QStringLiteral("实际需要交费：")), 1, 2);
    g->addWidget(AdvEdit_Jfje, 1, 3);
    g->addWidget(ui::label(nullptr, QStringLiteral("付款方式：")), 2, 0);
    g->addWidget(AdvComboBox_Fkfs, 2, 1);
    g->addWidget(ui::label(nullptr, QStringLiteral("备注信息：")), 2, 2);
    g->addWidget(AdvEdit_Bz, 2, 3);
    m_body->addWidget(box);
    addButtons();
    chainEnter(AdvEdit_Crje, AdvEdit_Jfje);
    chainEnter(AdvEdit_Jfje, AdvComboBox_Fkfs);
    chainEnter(AdvComboBox_Fkfs, AdvEdit_Bz);
    chainEnter(AdvEdit_Bz, nullptr);
    // textEdited reports typing only, not setText, so the text render() writes back does not start
    // the handler again.
    connect(AdvEdit_Crje, &QLineEdit::textEdited, this, [this] { AdvEdit_CrjeChange(); });
    render();
}

void StoredValueDialog::read()
{
    m_state.moved = AdvEdit_Crje->text();
    m_state.paid = AdvEdit_Jfje->text();
}

void StoredValueDialog::render()
{
    screen::setText(AdvEdit_Crje, m_state.moved);
    screen::setText(AdvEdit_Jfje, m_state.paid);
}

// The paid amount follows the card amount on each edit. Typing 500 makes both 500; paid can then
// be lowered to 450, but changing the card amount to 600 sets paid to 600 as well. A differing
// paid amount is therefore typed last, which is also the Enter order. read() comes first, or
// render() would put the old card amount back over the new typing.
void StoredValueDialog::AdvEdit_CrjeChange()
{
    read();
    m_state.paid = m_state.moved;
    render();
}

TF_Hygl_Hycz::TF_Hygl_Hycz(const Input &in, QWidget *parent)
    : StoredValueDialog(QStringLiteral("F_Hygl_Hycz"), QStringLiteral("储值交费"), false, in.member, parent), m_in(in),
      m_order(QStringLiteral("储值交费"), in.member.hykh)
{
}

// The check looks at the credited amount, while the collection takes the paid one: with 500
// credited for 450, 450 is collected. The order number is read only after collect has succeeded.
// If collect or send fails, the method returns before booked(), the receipt and accept().
void TF_Hygl_Hycz::Button1Click()
{
    if (!ui::checkNumberBoxes(this))
        return;
    money::TopUp t;
    t.card = m_in.member.hykh;
    t.name = m_in.member.hymc;
    t.typeName = m_in.member.hylx;
    t.phone = m_in.lxdh;
    t.credited = money::amountOf(AdvEdit_Crje->text());
    t.paid = money::amountOf(AdvEdit_Jfje->text());
    t.payment = AdvComboBox_Fkfs->currentText();
    t.remark = AdvEdit_Bz->text();
    const money::Refusal r = money::checkTopUp(t.credited, chosen(AdvComboBox_Fkfs));
    if (!r.ok()) {
        // The cast gives both branches a common type; a QLineEdit pointer and a QComboBox pointer
        // have none that the conditional operator could find by itself.
        refuse(r, r.focus == money::Focus::Amount ? static_cast<QWidget *>(AdvEdit_Crje) : AdvComboBox_Fkfs);
        return;
    }
    if (!m_order.scan().collect(t.payment, t.paid))
        return;
    money::fillStoredValuePacket(CDS, t.card, t.credited, t.paid, t.payment, t.remark, m_order.scan().orderNo(), U_Name, Chain_ID);
    if (!send([](TServerMethods1Client &s, QString &m, const Packet &p) { return s.Update_Hyxf_Hycz(m, p); }))
        return;
    m_order.booked();
    afterSave(t);
    accept();
}

// Runs when the top-up is already booked, so a failure here is only reported and cannot undo the
// save or keep the dialog open. The member is read again for the message, so its figures come from
// after the save. A failed or empty read is listed as an unsent message; with hyjf_SMS off nothing
// is read or listed.
void TF_Hygl_Hycz::afterSave(const money::TopUp &t)
{
    QStringList failed;
    // A receipt that fails says why itself.
    PrintCzjf(money::topUpReceipt(t, Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), U_Name), false);
    if (hyjf_SMS) {
        DataSet row;
        if (Select_SQL(QStringLiteral("select M_Hykh, M_Hymc, M_Jf, M_Money, M_Xfje, M_Lxdh from Member where M_Hykh=")
                           + QuotedStr(t.card),
                       row)
            && !row.isEmpty())
            SMS_Send_ts(money::topUpMessage(t, row, hyjf_nr));
        else
            failed << QStringLiteral("发送会员交费短信");
    }
    if (!failed.isEmpty())
        msg::info(QStringLiteral("储值交费已保存，但以下操作未完成：") + QLatin1Char('\r') + failed.join(QLatin1Char('\r')));
}

TF_Hygl_Hycz_Tf::TF_Hygl_Hycz_Tf(const Input &in, QWidget *parent)
    : StoredValueDialog(QStringLiteral("F_Hygl_Hycz_Tf"), QStringLiteral("会员储值退费"), true, in.member, parent), m_in(in)
{
}

// The deduction is checked against the balance handed in when the dialog was opened. It goes into
// the packet as typed, without a minus sign, through the same fill function as a top-up; the
// server method called is what makes it a refund. No payment is collected, so the order number is
// empty.
void TF_Hygl_Hycz_Tf::Button1Click()
{
    if (!ui::checkNumberBoxes(this))
        return;
    const double deducted = money::amountOf(AdvEdit_Crje->text());
    const money::Refusal r = money::checkStoredValueRefund(deducted, m_in.knje, chosen(AdvComboBox_Fkfs));
    if (!r.ok()) {
        refuse(r, r.focus == money::Focus::Amount ? static_cast<QWidget *>(AdvEdit_Crje) : AdvComboBox_Fkfs);
        return;
    }
    money::fillStoredValuePacket(CDS, m_in.member.hykh, deducted, money::amountOf(AdvEdit_Jfje->text()),
                                 AdvComboBox_Fkfs->currentText(), AdvEdit_Bz->text(), QString(), U_Name, Chain_ID);
    if (send([](TServerMethods1Client &s, QString &m, const Packet &p) { return s.Update_Hyxf_HyczTf(m, p); }))
        accept();
}

// ---- repayment -----------------------------------------------------------------------------

TF_Hygl_Hyqk::TF_Hygl_Hyqk(const Input &in, QWidget *parent)
    : MoneyDialog(QStringLiteral("F_Hygl_Hyqk"), QStringLiteral("会员还款"), in.member, true, parent), m_in(in),
      m_order(QStringLiteral("会员还款"), in.member.hykh)
{
    QGroupBox *box = ui::groupBox(this, QStringLiteral("还款情况"));
    QGridLayout *g = ui::on(box, ui::grid({}));
    AdvEdit_Hkje = ui::amountBox(box, "AdvEdit_Hkje");
    AdvEdit_Yhje = ui::amountBox(box, "AdvEdit_Yhje");
    AdvComboBox_Fkfs = methodBox("AdvComboBox_Fkfs", box, false);
    AdvEdit_Bz = ui::lineEdit(box, "AdvEdit_Bz", packets::repaymentFields(), "bz");
    ui::captionGrid(box,
                    {{QStringLiteral("还款金额："), AdvEdit_Hkje},
                     {QStringLiteral("优惠金额："), AdvEdit_Yhje},
                     {QStringLiteral("付款方式："), AdvComboBox_Fkfs},
                     {QStringLiteral("备注信息："), AdvEdit_Bz}},
                    2, {}, g);
    m_body->addWidget(box);
    addButtons();
    chainEnter(AdvEdit_Hkje, AdvEdit_Yhje);
    chainEnter(AdvEdit_Yhje, AdvComboBox_Fkfs);
    chainEnter(AdvComboBox_Fkfs, AdvEdit_Bz);
    chainEnter(AdvEdit_Bz, nullptr);
    // Starts with the whole debt as the repayment: a debt of 300 is prefilled as 300, and the user
    // lowers it for a partial repayment.
    m_state.repaid = money::money2(m_in.Qkje);
    render();
}

void TF_Hygl_Hyqk::render()
{
    screen::setText(AdvEdit_Hkje, m_state.repaid);
}

void TF_Hygl_Hyqk::Button1Click()
{
    if (!ui::checkNumberBoxes(this))
        return;
    // Keeps the typed amount in the state, so a later render() would not bring back the prefilled
    // debt.
    m_state.repaid = AdvEdit_Hkje->text();
    const double repaid = money::amountOf(AdvEdit_Hkje->text());
    const double forgiven = money::amountOf(AdvEdit_Yhje->text());
    // Repaid and forgiven amounts are judged together against the debt, for example 280 paid and
    // 20 forgiven on a debt of 300. Only the 280 is then collected, while the packet carries both
    // amounts.
    const money::Refusal r = money::checkRepayment(repaid, forgiven, m_in.Qkje, chosen(AdvComboBox_Fkfs));
    if (!r.ok()) {
        refuse(r, r.focus == money::Focus::Payment ? static_cast<QWidget *>(AdvComboBox_Fkfs) : AdvEdit_Yhje);
        return;
    }
    const QString method = AdvComboBox_Fkfs->currentText();
    if (!m_order.scan().collect(method, repaid))
        return;
    money::fillRepaymentPacket(CDS, m_in.member.hykh, repaid, forgiven, method, AdvEdit_Bz->text(), m_order.scan().orderNo(), U_Name,
                               Chain_ID);
    if (!send([](TServerMethods1Client &s, QString &m, const Packet &p) { return s.Update_Hyxf_Hyhk(m, p); }))
        return;
    m_order.booked();
    accept();
}
