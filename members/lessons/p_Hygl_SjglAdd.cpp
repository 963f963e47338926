/*
 * Takes the entry of one private-lesson purchase from choosing the member to booking and receipt.
 * Member, total, paid amount and gift mark live in m_state; handlers call read() before they
 * change it and render() after, while the remaining boxes are read at save time. Picking an item
 * fills the price, and price and quantity give the total and the proposed paid amount. Saving
 * checks the choices, then the numbers and amounts, collects the payment, sends the packet and
 * only then prints and closes. The order kept in m_order follows the chosen card and links the
 * payment to the booking.
 */
#include "members/lessons/p_Hygl_SjglAdd.h"

#include "contract/ServerProxy.h"
#include "contract/packets/LessonPacket.h"
#include "contract/Rules.h"
#include "contract/packets/MemberPacket.h"
#include "core/lists/ListKit.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/net/TCM.h"
#include "core/public/Login.h"
#include "core/receipts/U_Receipts.h"
#include "core/shared/U_Public.h"
#include "members/lessons/LessonDialogs.h"
#include "members/logic/HyxxAddLogic.h"
#include "core/shared/p_SelectHy.h"
#include "members/logic/MoneyLogic.h"
#include "platform/base/Clock.h"
#include "platform/base/ui/MessageSink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// m_order starts with the card passed in, which is empty when the dialog is opened without a
// member; setMember() binds it again once one is picked.
TF_Hygl_SjglAdd::TF_Hygl_SjglAdd(const Input &in, QWidget *parent)
    : QDialog(parent), m_in(in), m_order(QStringLiteral("购买私教"), in.member.hykh)
{
    setObjectName(QStringLiteral("F_Hygl_SjglAdd"));
    setWindowTitle(QStringLiteral("购买私教"));
    m_state.member = in.member;

    ui::Foot foot;
    QGroupBox *memberBox = buildMemberBox();
    QGroupBox *buyBox = buildPurchaseBox();
    setLayout(ui::column({memberBox, buyBox, ui::footButtons(this, QStringLiteral("保存"), foot)}));
    // footButtons() fills foot while the layout is put together, so the buttons can be taken from
    // it only after that call.
    Button1 = foot.ok;
    Button2 = foot.exit;

    Load_Ygxx(AdvComboBox_Jsjl, QStringLiteral("教练"), 0);
    // No coach and no item is preselected. Button1Click() takes index -1 as "not chosen", so the
    // operator has to make both choices.
    AdvComboBox_Jsjl->setCurrentIndex(-1);
    // Fills the box and Sjje together. An item's price is found by its index in the box, so
    // nothing may sort or insert into one without the other.
    Load_Sjxm(AdvComboBox_Xmmc, Sjje);
    AdvComboBox_Xmmc->setCurrentIndex(-1);
    // A failure leaves the list empty; the save then asks for a method.
    Load_Fkfs(AdvComboBox_Fkfs);
    AdvComboBox_Fkfs->addItem(packets::storedValuePayment());

    connect(SpeedButton1, &QToolButton::clicked, this, &TF_Hygl_SjglAdd::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TF_Hygl_SjglAdd::SpeedButton2Click);
    connect(AdvComboBox_Xmmc, qOverload<int>(&QComboBox::activated), this, &TF_Hygl_SjglAdd::AdvComboBox_XmmcChange);
    // textEdited reports typing but not setText, so the amounts written by render() do not call
    // AmountChange() again. Code that sets the price itself has to call it directly.
    connect(AdvEdit_Dj, &QLineEdit::textEdited, this, &TF_Hygl_SjglAdd::AmountChange);
    connect(AdvEdit_Sl, &QLineEdit::textEdited, this, &TF_Hygl_SjglAdd::AmountChange);
    connect(CheckBox_Zs, &QCheckBox::clicked, this, &TF_Hygl_SjglAdd::CheckBox_ZsClick);
    connect(Button1, &QPushButton::clicked, this, &TF_Hygl_SjglAdd::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Puts the Enter key of these boxes under eventFilter(), which moves the focus along or starts
    // the search or save.
    for (QWidget *w : std::initializer_list<QWidget *>{AdvEdit1, AdvComboBox_Jsjl, AdvComboBox_Xmmc, AdvEdit_Dj, AdvEdit_Sl,
                                                       AdvComboBox_Fkfs, AdvEdit_Ssje, AdvEdit_Bz})
        w->installEventFilter(this);
    render();
}

// "会员信息": the card search (or the desk's card), name, type, balance,
// lessons left and expiry, two pairs a line.
QGroupBox *TF_Hygl_SjglAdd::buildMemberBox()
{
    QGroupBox *box = ui::groupBox(this, QStringLiteral("会员信息"));
    QGridLayout *mg = ui::on(box, ui::grid({}));
    AdvEdit1 = ui::lineEdit(box, "AdvEdit1", ui::kNotSaved);
    SpeedButton1 = ui::speedButton(box, "SpeedButton1", QStringLiteral("..."), QStringLiteral("查询会员"));
    Label_Hykh = ui::label(box, QString(), "Label_Hykh");
    Label_Hymc = ui::label(box, QString(), "Label_Hymc");
    Label_Hylx = ui::label(box, QString(), "Label_Hylx");
    Label_Knje = ui::label(box, QString(), "Label_Knje");
    Label_Cs = ui::label(box, QString(), "Label_Cs");
    Label_Dqrq = ui::label(box, QString(), "Label_Dqrq");
    const struct {
        const char *caption;
        QWidget *value;
    } cells[] = {{"会员姓名：", Label_Hymc}, {"会员类型：", Label_Hylx}, {"卡内余额：", Label_Knje},
                 {"私教次数：", Label_Cs},   {"到期日期：", Label_Dqrq}};
    mg->addWidget(ui::label(box, QStringLiteral("会员卡号：")), 0, 0);
    // Search box, search button and card label share one cell; render() shows either the first two
    // or the label, depending on fromDesk.
    mg->addLayout(ui::row({AdvEdit1, SpeedButton1, Label_Hykh}), 0, 1);
    // Two pairs fill a line: cell / 2 is the row and (cell % 2) * 2 the caption's column, with the
    // value one to its right. Cell 1 lands in row 0, columns 2 and 3; cell 2 in row 1, columns 0
    // and 1; cell 5 in row 2, columns 2 and 3.
    int cell = 1; // the card is the first
    for (const auto &c : cells) {
        mg->addWidget(ui::label(box, QString::fromUtf8(c.caption)), cell / 2, (cell % 2) * 2);
        mg->addWidget(c.value, cell / 2, (cell % 2) * 2 + 1);
        ++cell;
    }
    return box;
}

// "购买情况": dates, coach, item, price, quantity, total, paid, method and
// gift, remark, one a line.
QGroupBox *TF_Hygl_SjglAdd::buildPurchaseBox()
{
    QGroupBox *box = ui::groupBox(this, QStringLiteral("购买情况"));
    QGridLayout *bg = ui::on(box, ui::grid({}));
    DateTimePicker_Gmrq = ui::datePicker(box, "DateTimePicker_Gmrq");
    // Proposes an expiry 12 months from today. The date counts only if CheckBox_Dqrq is ticked;
    // otherwise the save sends an empty expiry.
    DateTimePicker_Dqrq = ui::datePicker(box, "DateTimePicker_Dqrq", Clock::today().addMonths(12));
    CheckBox_Dqrq = ui::checkBox(box, "CheckBox_Dqrq", QString());
    AdvComboBox_Jsjl = ui::comboBox(box, "AdvComboBox_Jsjl");
    AdvComboBox_Xmmc = ui::comboBox(box, "AdvComboBox_Xmmc");
    SpeedButton2 = ui::speedButton(box, "SpeedButton2", QStringLiteral("+"), QStringLiteral("添加私教项目"));
    AdvEdit_Dj = ui::amountBox(box, "AdvEdit_Dj");
    AdvEdit_Dj->clear();
    AdvEdit_Sl = ui::countBox(box, "AdvEdit_Sl");
    // With a quantity of 1 in place, choosing an item with a valid price is enough to produce a
    // total.
    AdvEdit_Sl->setText(QStringLiteral("1"));
    AdvEdit_Zje = ui::amountBox(box, "AdvEdit_Zje");
    AdvEdit_Zje->clear();
    // The total is calculated in AmountChange() and cannot be typed, so it stays tied to price and
    // quantity.
    AdvEdit_Zje->setEnabled(false);
    AdvEdit_Ssje = ui::amountBox(box, "AdvEdit_Ssje");
    AdvEdit_Ssje->clear();
    AdvComboBox_Fkfs = ui::comboBox(box, "AdvComboBox_Fkfs");
    CheckBox_Zs = ui::checkBox(box, "CheckBox_Zs", QStringLiteral("赠送"));
    AdvEdit_Bz = ui::lineEdit(box, "AdvEdit_Bz", packets::lessonPurchaseFields(), "Bz");
    auto *expiryRow = ui::row({CheckBox_Dqrq});
    expiryRow->addWidget(DateTimePicker_Dqrq, 1);
    auto *itemRow = ui::row({});
    itemRow->addWidget(AdvComboBox_Xmmc, 1);
    itemRow->addWidget(SpeedButton2);
    auto *methodRow = ui::row({});
    methodRow->addWidget(AdvComboBox_Fkfs, 1);
    methodRow->addWidget(CheckBox_Zs);
    const struct {
        const char *caption;
        ui::Item field;
    } lines[] = {{"购买日期：", DateTimePicker_Gmrq}, {"到期日期：", expiryRow},   {"教练姓名：", AdvComboBox_Jsjl},
                 {"项目名称：", itemRow},             {"项目单价：", AdvEdit_Dj},  {"购买数量：", AdvEdit_Sl},
                 {"金额合计：", AdvEdit_Zje},         {"实收金额：", AdvEdit_Ssje}, {"付款方式：", methodRow},
                 {"备注信息：", AdvEdit_Bz}};
    int r = 0;
    for (const auto &line : lines) {
        bg->addWidget(ui::label(box, QString::fromUtf8(line.caption)), r, 0);
        // A line's field is either a single widget or a row layout, and the grid has a different
        // call for each. The array's order is the order on screen.
        if (auto *const *w = std::get_if<QWidget *>(&line.field))
            bg->addWidget(*w, r, 1);
        else
            bg->addLayout(std::get<QLayout *>(line.field), r, 1);
        ++r;
    }
    return box;
}

// Fetches only what the operator can change directly. The total and the member are left alone,
// because AmountChange() and setMember() put them into the state.
void TF_Hygl_SjglAdd::read()
{
    m_state.paid = AdvEdit_Ssje->text();
    m_state.gift = CheckBox_Zs->isChecked();
}

void TF_Hygl_SjglAdd::render()
{
    const Member &m = m_state.member;
    AdvEdit1->setVisible(!m_in.fromDesk);
    SpeedButton1->setVisible(!m_in.fromDesk);
    Label_Hykh->setVisible(m_in.fromDesk);
    screen::setText(Label_Hykh, m.hykh);
    screen::setText(Label_Hymc, m.hymc);
    screen::setText(Label_Hylx, m.hylx);
    // Without a card the balance and lesson count stay blank, so that "no member" does not look
    // like a member with nothing left.
    screen::setText(Label_Knje, m.hykh.isEmpty() ? QString() : money::money2(m.knje) + QStringLiteral("元"));
    screen::setText(Label_Cs, m.hykh.isEmpty() ? QString() : QString::number(m.lessons));
    screen::setText(Label_Dqrq, m.dqrq);
    screen::setText(AdvEdit_Zje, m_state.total);
    screen::setText(AdvEdit_Ssje, m_state.paid);
    // A gift locks the paid box, whose amount the handlers set to 0.
    AdvEdit_Ssje->setEnabled(!m_state.gift);
    screen::setChecked(CheckBox_Zs, m_state.gift);
}

// Builds the member section from a found row. The balance is kept too, as the save hands it to the
// check of the payment choices.
void TF_Hygl_SjglAdd::setMember(const DataSet &row)
{
    Member m;
    m.hykh = row.asString(QStringLiteral("M_Hykh"));
    m.hymc = row.asString(QStringLiteral("M_Hymc"));
    m.hylx = row.asString(QStringLiteral("Hylx_Mc"));
    m.dqrq = row.asString(QStringLiteral("M_Dqrq"));
    m.knje = row.asCurrency(QStringLiteral("M_Money"));
    // If no lesson count is returned, 0 is shown.
    m.lessons = Get_Sjcs(m.hykh).value_or(0);
    m_state.member = m;
    // The order has to follow the member, or a payment would stay tied to the card chosen before.
    m_order.bind(m.hykh);
    // Written here because render() shows or hides this box but does not set its text.
    AdvEdit1->setText(m.hykh);
}

void TF_Hygl_SjglAdd::SpeedButton1Click()
{
    // Keeps a paid amount typed by hand: render() below writes m_state back and would otherwise
    // put the older value into the box.
    read();
    TF_SelectHy dlg({AdvEdit1->text()}, this);
    // The dialog leaves the chosen row in CM's data set, so both CM and a row must be there before
    // setMember() reads it.
    if (lists::execDialog(&dlg) != QDialog::Accepted || !CM || CM->CDS_SelectHy.isEmpty())
        return;
    setMember(CM->CDS_SelectHy);
    render();
}

void TF_Hygl_SjglAdd::SpeedButton2Click()
{
    TF_Hygl_SjxmAdd dlg({}, this);
    if (lists::execDialog(&dlg) != QDialog::Accepted)
        return;
    // Name and price are appended together to keep the box and Sjje parallel. Selecting the new
    // entry by code does not send activated, hence the direct call to the handler.
    AdvComboBox_Xmmc->addItem(dlg.outcome().name);
    Sjje << dlg.outcome().priceText;
    AdvComboBox_Xmmc->setCurrentIndex(AdvComboBox_Xmmc->count() - 1);
    AdvComboBox_XmmcChange();
}

void TF_Hygl_SjglAdd::AdvComboBox_XmmcChange()
{
    read();
    const int i = AdvComboBox_Xmmc->currentIndex();
    // Guards the lookup by index. With no matching price, or one that is not a number, the price
    // box keeps what it holds.
    if (i < 0 || i >= Sjje.size())
        return;
    bool ok = false;
    const double price = Sjje.at(i).toDouble(&ok);
    if (!ok)
        return;
    // setText does not send textEdited, so the total has to be recalculated by the call that
    // follows.
    AdvEdit_Dj->setText(money::money2(price));
    AmountChange();
}

void TF_Hygl_SjglAdd::AmountChange()
{
    read();
    // "2.5" lessons or a price that is no amount make no total: the total
    // and the paid amount stay empty until both boxes hold what a save takes.
    m_state.total = ui::holdNumbers({AdvEdit_Dj, AdvEdit_Sl})
                        ? money::money2(lessons::purchaseTotal(ui::amountOf(AdvEdit_Dj), ui::countOf(AdvEdit_Sl)))
                        : QString();
    // Each change of price or quantity replaces the paid amount. If 1800 was typed against a total
    // of 2000, editing the quantity puts the new total there; for a gift it becomes 0.
    m_state.paid = m_state.gift ? money::money2(0) : m_state.total;
    render();
}

void TF_Hygl_SjglAdd::CheckBox_ZsClick()
{
    read();
    // Ticking the box sets the paid amount to 0. Clearing it brings back the full total, not a
    // lower amount typed before.
    m_state.paid = m_state.gift ? money::money2(0) : m_state.total;
    render();
}

void TF_Hygl_SjglAdd::Button1Click()
{
    read();
    lessons::PurchaseForm f;
    f.card = m_state.member.hykh;
    f.coachChosen = AdvComboBox_Jsjl->currentIndex() >= 0;
    f.itemChosen = AdvComboBox_Xmmc->currentIndex() >= 0;
    f.methodChosen = AdvComboBox_Fkfs->currentIndex() >= 0;
    f.method = AdvComboBox_Fkfs->currentText();
    f.balance = m_state.member.knje;
    // Member, coach, item and method are checked first, so a missing choice is reported before any
    // complaint about the numbers.
    lessons::Refusal refusal = lessons::checkPurchaseChoices(f);
    // The boxes before the amounts: paid and total are compared only once
    // they hold what the save takes.
    if (refusal.ok()) {
        if (!ui::checkNumberBoxes(this))
            return;
        // Tests the multiplied amount in Money before purchaseTotal() is used, since two
        // acceptable boxes can still give a total that is too large.
        if (!ui::checkTotal(AdvEdit_Sl, QStringLiteral("金额合计"),
                            Money::fromDouble(ui::amountOf(AdvEdit_Dj)).times(ui::countOf(AdvEdit_Sl))))
            return;
        f.total = lessons::purchaseTotal(ui::amountOf(AdvEdit_Dj), ui::countOf(AdvEdit_Sl));
        // A gift counts as 0 whatever the paid box holds.
        f.paid = m_state.gift ? 0 : ui::amountOf(AdvEdit_Ssje);
        refusal = lessons::checkPurchaseAmounts(f);
    }
    if (!refusal.ok()) {
        msg::info(refusal.message);
        // The paid box takes the focus unless the refusal names another field. With a desk member
        // the card search is hidden, so a member refusal goes to the save button instead.
        QWidget *focus = AdvEdit_Ssje;
        switch (refusal.focus) {
        case lessons::Focus::Member: focus = m_in.fromDesk ? static_cast<QWidget *>(Button1) : AdvEdit1; break;
        case lessons::Focus::Coach: focus = AdvComboBox_Jsjl; break;
        case lessons::Focus::Item: focus = AdvComboBox_Xmmc; break;
        case lessons::Focus::Method: focus = AdvComboBox_Fkfs; break;
        default: break;
        }
        focus->setFocus();
        return;
    }
    // The payment is collected only after every check above has passed, and a payment that does
    // not go through ends the save with the dialog still open.
    if (!m_order.scan().collect(f.method, f.paid))
        return;

    lessons::PurchaseInput in;
    in.buyDate = DateTimePicker_Gmrq->date().toString(QStringLiteral("yyyy-MM-dd"));
    in.expiry = CheckBox_Dqrq->isChecked() ? DateTimePicker_Dqrq->date().toString(QStringLiteral("yyyy-MM-dd")) : QString();
    in.card = m_state.member.hykh;
    in.coach = AdvComboBox_Jsjl->currentText();
    in.item = AdvComboBox_Xmmc->currentText();
    in.price = ui::amountOf(AdvEdit_Dj);
    in.count = ui::countOf(AdvEdit_Sl);
    // Books the same amount that was checked and collected; reading the box again could let the
    // two differ.
    in.paid = f.paid;
    in.method = f.method;
    in.remark = AdvEdit_Bz->text();
    in.gift = m_state.gift;
    // On failure the dialog stays open with its entries and the kept order, so pressing save again
    // retries the same purchase.
    if (!save(in))
        return;
    // A receipt that fails says why; the purchase stands.
    PrintGmsj(lessons::purchaseReceipt(in, m_state.member.hymc, m_state.member.hylx, U_Name), false);
    accept();
}

bool TF_Hygl_SjglAdd::save(const lessons::PurchaseInput &in)
{
    // The packet carries the order number held in m_order, which links the booking to the payment
    // collected for it.
    lessons::fillPurchasePacket(CDS, in, m_order.scan().orderNo(), U_Name, Chain_ID);
    const Packet packet = CDS.toPacket();
    const Saving saving(QStringLiteral("会员%1购买私教").arg(in.card));
    if (!CallServer([&](TServerMethods1Client &s, QString &r) { return s.Update_Sjgl(r, packet); }))
        return false;
    // Marks the order as used only after the server has accepted the packet. Doing it earlier
    // would lose the order number that a retry needs.
    m_order.booked();
    return true;
}

void TF_Hygl_SjglAdd::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TF_Hygl_SjglAdd::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // In the card box Enter opens the member search instead of moving on, so this box is
            // not part of the chain below.
            if (watched == AdvEdit1) {
                SpeedButton1Click();
                return true;
            }
            // coach → item → price → quantity → method → paid → remark → save
            const QList<QWidget *> chain = {AdvComboBox_Jsjl, AdvComboBox_Xmmc, AdvEdit_Dj, AdvEdit_Sl,
                                            AdvComboBox_Fkfs, AdvEdit_Ssje, AdvEdit_Bz};
            // Gives the position in the chain, or -1 for another object. From the price at index 2
            // the focus goes to the quantity at index 3; the remark at index 6 is the last and
            // starts the save.
            const int i = chain.indexOf(static_cast<QWidget *>(watched));
            if (i == chain.size() - 1)
                Button1Click();
            else if (i >= 0)
                chain.at(i + 1)->setFocus();
            // True consumes the key, so the dialog does not also treat Enter as a press of its
            // default button.
            return i >= 0;
        }
    }
    return QDialog::eventFilter(watched, event);
}
