/*
 * Renews a membership by card type or by typed days and visits, and sends it with the staff
 * commissions in one server call. The handlers that change the display read the boxes back, change
 * m_state and let render write it out. Choosing a type fills m_terms, from which the save later
 * takes its figures. Saving goes through the checks, the prompts, the scan payment and the server
 * call in that order; after a refusal the member may be read again, after a success the receipt
 * and message follow and the dialog closes.
 */
#include "members/member/p_Hygl_Hjxf.h"

#include "contract/Money.h"
#include "contract/packets/RenewalPacket.h"
#include "core/lists/ListKit.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "contract/packets/CommissionPacket.h"
#include "contract/packets/MemberPacket.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/public/Login.h"
#include "core/receipts/U_Receipts.h"
#include "core/shared/U_Public.h"
#include "core/public/Permissions.h"
#include "core/sms/SmsSettings.h"
#include "core/sms/U_SMS.h"
#include "members/logic/HyxxAddLogic.h"
#include "members/logic/MoneyLogic.h"
#include "members/member/MemberInfoBox.h"
#include "members/member/p_Hygl_Hjts.h"
#include "members/member/p_Hygl_HyxxAdd.h"
#include "core/lists/PickerKit.h"
#include "members/pickers/p_Fkts.h"
#include "members/pickers/p_Ygtc.h"
#include "platform/base/Clock.h"
#include "platform/base/ui/MessageSink.h"

#include <QCheckBox>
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

// Caption and control pairs side by side on one line of a page's grid.
void addCaptioned(QGridLayout *g, QWidget *page, int line, std::initializer_list<std::pair<QString, QWidget *>> pairs)
{
    // The column runs on across the pairs, so the second caption stands in column 2 and its
    // control in column 3, in line with the other rows of the page.
    int col = 0;
    for (const auto &[caption, control] : pairs) {
        g->addWidget(ui::label(page, caption), line, col++);
        g->addWidget(control, line, col++);
    }
}

// Rounded to whole cents once, so that the checks, the scan payment and the packet work with the
// same amount: 99.999 would count as 100.00 in all three.
double amountOf(const QLineEdit *e)
{
    return Money::fromDouble(ui::amountOf(e)).roundedToCents().toDouble();
}

} // namespace

// Hyxx_Hylx is a reference into m_in, so m_in has to stay declared before it. A later assignment
// to m_in shows through the reference at once.
TF_Hygl_Hjxf::TF_Hygl_Hjxf(const Input &in, QWidget *parent)
    : QDialog(parent), m_in(in), Hyxx_Hylx(m_in.Hyxx_Hylx), m_order(QStringLiteral("会籍续费"), in.hykh)
{
    setObjectName(QStringLiteral("F_Hygl_Hjxf"));
    setWindowTitle(QStringLiteral("会籍续费"));
    QGroupBox *member = memberInfoBox(this, {&Label_Hykh, &Label_Hymc, &Label_Hylx, &Label_Knje, &Label_Cs, &Label_Dqrq});

    QGroupBox *pay = ui::groupBox(this, QStringLiteral("交费情况"));
    RadioButton1 = ui::radioButton(pay, "RadioButton1", QStringLiteral("会籍续费"));
    RadioButton2 = ui::radioButton(pay, "RadioButton2", QStringLiteral("自定义续费"));
    Notebook1 = ui::named(new QStackedWidget(pay), "Notebook1");
    pay->setLayout(ui::column({ui::row({RadioButton1, RadioButton2, ui::stretch(0)}), Notebook1}));
    Notebook1->addWidget(buildTypePage());
    Notebook1->addWidget(buildCustomPage());

    Panel1 = ui::label(this,
                       QStringLiteral("如果选中该功能，会员更换类型时，只需要补交两个类型的差价就可以换成\n"
                                      "新的类型，截止日期会根据开卡日期重新计算，适合更换会员类型的会员，\n"
                                      "如果不选中该功能，截止日期会在以前的截止日期上累加，适合续费的会员。"),
                       "Panel1");
    // A label has no click signal; the filter catches the mouse release on it and hides the help.
    Panel1->installEventFilter(this);

    Button11 = ui::button(this, "Button11", QStringLiteral("员工提成"), [this] { Button11Click(); });
    // Push buttons in a QDialog are auto-default, so Enter could open the commissions by accident;
    // this takes the button out of that.
    Button11->setAutoDefault(false);
    ui::Foot foot;
    QHBoxLayout *buttons = ui::dialogFoot(this, QStringLiteral("保存"), [this] { Button1Click(); }, &foot);
    Button1 = foot.ok;
    Button2 = foot.exit;
    buttons->insertWidget(0, Button11);
    setLayout(ui::column({member, pay, Panel1, buttons}));

    connect(RadioButton1, &QRadioButton::clicked, this, &TF_Hygl_Hjxf::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &TF_Hygl_Hjxf::RadioButton2Click);
    // activated comes only from the operator's choice, not from setCurrentIndex. So render can
    // move the box without starting a new calculation, and code that selects a type has to call
    // AdvComboBox_HylxChange itself.
    connect(AdvComboBox_Hylx, qOverload<int>(&QComboBox::activated), this, [this] { AdvComboBox_HylxChange(); });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { AdvComboBox_HylxChange(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] {
        read();
        m_state.helpShown = true;
        render();
    });
    connect(AdvEdit_Kyts, &QLineEdit::textEdited, this, [this] { AdvEdit_KytsChange(); });
    connect(AdvEdit_Kycs, &QLineEdit::textEdited, this, [this] { AdvEdit_KycsChange(); });
    // The boxes where Enter moves on to the next field or, at the payment method, saves.
    for (QWidget *w : std::initializer_list<QWidget *>{AdvEdit_Ssje1, AdvEdit_Bz1, AdvComboBox_Fkfs1, AdvEdit_Ssje2,
                                                        AdvEdit_Bz2, AdvComboBox_Fkfs2})
        w->installEventFilter(this);

    // Lx_ID runs parallel to the entries of the box: the type at index i is looked up as
    // Lx_ID.at(i), so the two must be filled and ordered together.
    Load_Hylx(AdvComboBox_Hylx, Lx_ID);
    // Given its fields up front, because save sends this data set whether or not the commission
    // dialog was ever opened.
    CDS_Ygtc.createDataSet(packets::commissionFields());
    // Until days or visits are typed, the custom page shows the texts derived from the member's
    // present terms.
    const renewal::MemberTexts texts = renewal::memberTexts(Hyxx_Hylx);
    m_state.customExpiry = texts.customExpiry;
    m_state.customVisits = texts.customVisits;
    render();
}

QWidget *TF_Hygl_Hjxf::buildTypePage()
{
    auto *page1 = ui::named(new QWidget, "1");
    QGridLayout *g1 = ui::on(page1, ui::grid({}));
    AdvComboBox_Hylx = ui::comboBox(page1, "AdvComboBox_Hylx");
    Label_xf_Dqrq1 = ui::label(page1, QString(), "Label_xf_Dqrq1");
    Label_xf_cs1 = ui::label(page1, QString(), "Label_xf_cs1");
    AdvEdit_Ysje = ui::amountBox(page1, "AdvEdit_Ysje", true);
    // The due amount is a calculated result; render writes it and nobody types it.
    AdvEdit_Ysje->setEnabled(false);
    AdvEdit_Ssje1 = ui::lineEdit(page1, "AdvEdit_Ssje1", ui::kNotSaved);
    // A change to a cheaper type pays back: the amount may be negative.
    ui::limitAmountBox(AdvEdit_Ssje1, true);
    CheckBox1 = ui::checkBox(page1, "CheckBox1", QStringLiteral("补差价更换类型"));
    SpeedButton1 = ui::button(page1, "SpeedButton1", QStringLiteral("？"));
    SpeedButton1->setAutoDefault(false);
    AdvEdit_Bz1 = ui::lineEdit(page1, "AdvEdit_Bz1", packets::renewalFields(), "bz");
    AdvComboBox_Fkfs1 = ui::comboBox(page1, "AdvComboBox_Fkfs1");
    g1->addWidget(ui::label(page1, QStringLiteral("会员类型：")), 0, 0);
    g1->addWidget(AdvComboBox_Hylx, 0, 1);
    // "？" is a small button beside its box, not a column of edit width.
    SpeedButton1->setFixedWidth(SpeedButton1->fontMetrics().horizontalAdvance(SpeedButton1->text()) + 16);
    g1->addLayout(ui::row({CheckBox1, SpeedButton1, ui::stretch(0)}), 0, 2, 1, 2);
    addCaptioned(g1, page1, 1, {{QStringLiteral("到期日期："), Label_xf_Dqrq1}, {QStringLiteral("累计次数："), Label_xf_cs1}});
    addCaptioned(g1, page1, 2, {{QStringLiteral("应收金额："), AdvEdit_Ysje}, {QStringLiteral("实收金额："), AdvEdit_Ssje1}});
    addCaptioned(g1, page1, 3, {{QStringLiteral("备注信息："), AdvEdit_Bz1}, {QStringLiteral("付款方式："), AdvComboBox_Fkfs1}});
    return page1;
}

// The custom page has no due amount, so its payment is taken as typed and the discount prompt
// never comes up for it.
QWidget *TF_Hygl_Hjxf::buildCustomPage()
{
    auto *page2 = ui::named(new QWidget, "2");
    QGridLayout *g2 = ui::on(page2, ui::grid({}));
    AdvEdit_Kyts = ui::countBox(page2, "AdvEdit_Kyts");
    AdvEdit_Kycs = ui::countBox(page2, "AdvEdit_Kycs");
    Label_xf_dqrq2 = ui::label(page2, QString(), "Label_xf_dqrq2");
    Label_xf_cs2 = ui::label(page2, QString(), "Label_xf_cs2");
    AdvEdit_Ssje2 = ui::lineEdit(page2, "AdvEdit_Ssje2", ui::kNotSaved);
    // No negative amount here, unlike on the type page: there is no cheaper type to pay back for.
    ui::limitAmountBox(AdvEdit_Ssje2, false);
    AdvEdit_Bz2 = ui::lineEdit(page2, "AdvEdit_Bz2", packets::renewalFields(), "bz");
    AdvComboBox_Fkfs2 = ui::comboBox(page2, "AdvComboBox_Fkfs2");
    addCaptioned(g2, page2, 0, {{QStringLiteral("可用天数："), AdvEdit_Kyts}, {QStringLiteral("可用次数："), AdvEdit_Kycs}});
    addCaptioned(g2, page2, 1, {{QStringLiteral("到期日期："), Label_xf_dqrq2}, {QStringLiteral("累计次数："), Label_xf_cs2}});
    addCaptioned(g2, page2, 2, {{QStringLiteral("交费金额："), AdvEdit_Ssje2}});
    addCaptioned(g2, page2, 3, {{QStringLiteral("备注信息："), AdvEdit_Bz2}, {QStringLiteral("付款方式："), AdvComboBox_Fkfs2}});
    return page2;
}

// Only these two are taken back because render writes both. A handler that called render without
// this first would overwrite the type just picked or the amount just typed. The other input boxes
// are not written by render and keep their text by themselves.
void TF_Hygl_Hjxf::read()
{
    m_state.typeIndex = AdvComboBox_Hylx->currentIndex();
    m_state.paid = AdvEdit_Ssje1->text();
}

void TF_Hygl_Hjxf::render()
{
    const renewal::MemberTexts texts = renewal::memberTexts(Hyxx_Hylx);
    screen::setText(Label_Hykh, m_in.hykh);
    screen::setText(Label_Hymc, m_in.hymc);
    screen::setText(Label_Hylx, m_in.hylx);
    screen::setText(Label_Knje, texts.knje);
    screen::setText(Label_Cs, texts.cs);
    screen::setText(Label_Dqrq, texts.dqrq);

    screen::setChecked(m_state.custom ? RadioButton2 : RadioButton1, true);
    RadioButton2->setEnabled(m_state.customAllowed);
    Notebook1->setCurrentIndex(m_state.custom ? 1 : 0);
    if (AdvComboBox_Hylx->currentIndex() != m_state.typeIndex)
        AdvComboBox_Hylx->setCurrentIndex(m_state.typeIndex);
    screen::setText(Label_xf_Dqrq1, m_state.expiryText);
    screen::setText(Label_xf_cs1, m_state.visitsText);
    screen::setText(AdvEdit_Ysje, m_state.due);
    screen::setText(AdvEdit_Ssje1, m_state.paid);
    screen::setText(Label_xf_dqrq2, m_state.customExpiry);
    screen::setText(Label_xf_cs2, m_state.customVisits);
    // isVisible would be false for a child as long as the dialog itself is not shown. isVisibleTo
    // ignores that, so the render in the constructor can already hide the help.
    if (Panel1->isVisibleTo(this) != m_state.helpShown) {
        Panel1->setVisible(m_state.helpShown);
        // The dialog grows for the help and gives the room back after it.
        adjustSize();
    }
}

void TF_Hygl_Hjxf::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Show events can come again, for instance after the window was minimised. Running FormShow a
    // second time would reload the payment methods and put the type and amount back to their first
    // values.
    if (!m_shown) {
        m_shown = true;
        pickers::centreOnScreen(this);
        FormShow();
    }
}

void TF_Hygl_Hjxf::FormShow()
{
    // 1. Payment methods; the stored value only for a member who has some.
    for (QComboBox *c : {AdvComboBox_Fkfs1, AdvComboBox_Fkfs2}) {
        // A failed load leaves no method from the list; with nothing added below either, the index
        // becomes -1 and the save check is told that no method is chosen.
        if (!Load_Fkfs(c))
            c->clear();
        if (Hyxx_Hylx.Knje != 0)
            c->addItem(packets::storedValuePayment());
        // A renewal paid by scan before and not booked: its method again.
        const int kept = c->findText(m_order.scan().method());
        // The kept method counts only while its scan is pending and the list still offers it;
        // otherwise the first entry is chosen, or -1 in an empty box.
        c->setCurrentIndex(kept >= 0 && m_order.scan().pending() ? kept : c->count() > 0 ? 0 : -1);
    }
    // 2. The member's current type, when it is in the list.
    const QString current = m_in.hylx;
    if (!current.isEmpty()) {
        const int i = AdvComboBox_Hylx->findText(current);
        if (i >= 0) {
            read();
            m_state.typeIndex = i;
            // The box has to be moved before the next call, which starts by reading the index back
            // from it. Without this render the state's new index would be lost again.
            render();
            AdvComboBox_HylxChange();
        }
    }
    // 3. Item 23 of the member module: custom renewal.
    if (!Qx_Allowed(qx::Hygl, qx::item::Hygl_Zdyxf)) {
        // Any custom choice is dropped together with the permission, so the dialog cannot stay on
        // a page whose button is disabled.
        read();
        m_state.custom = false;
        m_state.customAllowed = false;
        render();
    }
}

void TF_Hygl_Hjxf::RadioButton1Click()
{
    read();
    m_state.custom = false;
    render();
}

void TF_Hygl_Hjxf::RadioButton2Click()
{
    // The handler is public and can be called without the button, so the disabled state alone
    // would not keep the page closed.
    if (!m_state.customAllowed)
        return;
    read();
    m_state.custom = true;
    render();
}

void TF_Hygl_Hjxf::AdvComboBox_HylxChange()
{
    read();
    const int i = m_state.typeIndex;
    if (i < 0 || i >= Lx_ID.size())
        return;
    // The old terms are dropped before anything is read. If the type or its price cannot be read,
    // m_termsValid stays false and Button1Click does not report a type as chosen, so terms of the
    // previous type are not passed off as those of the new one.
    M_Cs = 0;
    M_Ts = 0;
    M_Kkrq.clear();
    M_Dqrq.clear();
    m_termsValid = false;
    DataSet ds;
    // A type whose row no longer has Hylx_zt=1 gives an empty result and is treated like a failed
    // read.
    if (!Select_SQL(QStringLiteral("select Hylx_Cs, Hylx_Ts, Hylx_Sj from Hylx where Hylx_ID=") + QuotedStr(Lx_ID.at(i))
                        + QStringLiteral(" and Hylx_zt=1"),
                    ds)
        || ds.isEmpty())
        return;
    packets::RenewalCardType type;
    type.id = Lx_ID.at(i);
    type.visits = ds.asInteger(QStringLiteral("Hylx_Cs"));
    type.days = ds.asInteger(QStringLiteral("Hylx_Ts"));
    type.price = ds.asCurrency(QStringLiteral("Hylx_Sj"));
    double currentPrice = 0;
    const bool change = CheckBox1->isChecked();
    if (change) {
        // The present type's price is needed only for a change of type. When it cannot be read the
        // calculation stops, since a price of 0 would falsify the difference to pay.
        const std::optional<double> price = Get_HylxSj(Hyxx_Hylx.Lxid);
        if (!price)
            return;
        currentPrice = *price;
    }
    m_terms = packets::cardTypeRenewal(Hyxx_Hylx.terms(), type, change, currentPrice, Clock::today());
    m_termsValid = true;
    M_Cs = m_terms.visits;
    M_Ts = m_terms.days;
    M_Kkrq = m_terms.openDate;
    M_Dqrq = m_terms.expiry;
    m_due = m_terms.due;
    m_state.expiryText = m_terms.expiryText;
    m_state.visitsText = m_terms.visitsText;
    m_state.due = money::money2(m_due);
    // The received amount is proposed as the due amount, replacing anything typed before. Left as
    // proposed, it normally meets no discount prompt at saving.
    m_state.paid = m_state.due;
    render();
}

// Visits and amount go in as 0 because only the expiry text is taken from the result.
// AdvEdit_KycsChange does the same for the visits with the days as 0, so each box refreshes its
// own text.
void TF_Hygl_Hjxf::AdvEdit_KytsChange()
{
    read();
    // Worked out of a number the save takes, or not shown.
    m_state.customExpiry =
        ui::holdNumbers({AdvEdit_Kyts})
            ? packets::customRenewal(Hyxx_Hylx.terms(), ui::countOf(AdvEdit_Kyts), 0, 0).expiryText
            : QString();
    render();
}

void TF_Hygl_Hjxf::AdvEdit_KycsChange()
{
    read();
    m_state.customVisits =
        ui::holdNumbers({AdvEdit_Kycs})
            ? packets::customRenewal(Hyxx_Hylx.terms(), 0, ui::countOf(AdvEdit_Kycs), 0).visitsText
            : QString();
    render();
}

void TF_Hygl_Hjxf::Button11Click()
{
    TF_Ygtc dlg(this);
    // The dialog starts from the commissions chosen so far and writes back only when accepted, so
    // cancelling keeps them. They reach the server with the renewal, not before.
    dlg.LoadFrom(CDS_Ygtc);
    if (lists::execDialog(&dlg) == QDialog::Accepted)
        dlg.SaveTo(CDS_Ygtc);
}

void TF_Hygl_Hjxf::Button1Click()
{
    if (!ui::checkNumberBoxes(this))
        return;
    const bool custom = m_state.custom;
    QComboBox *methodBox = custom ? AdvComboBox_Fkfs2 : AdvComboBox_Fkfs1;
    const QString method = methodBox->currentText();
    const double paid = amountOf(custom ? AdvEdit_Ssje2 : AdvEdit_Ssje1);
    // The index alone is not enough: a type can stand in the box while its terms could not be
    // read.
    const bool typeChosen = AdvComboBox_Hylx->currentIndex() >= 0 && m_termsValid;
    const renewal::Refusal refusal =
        renewal::checkRenewal(custom, typeChosen, methodBox->currentIndex() >= 0, method, Hyxx_Hylx.Knje, paid);
    if (!refusal.ok()) {
        msg::info(refusal.message);
        (refusal.focus == renewal::Focus::CardType ? static_cast<QWidget *>(AdvComboBox_Hylx) : methodBox)->setFocus();
        return;
    }

    renewal::RenewalInput in;
    if (custom) {
        // When the payment is not collected the dialog stays open with its entries and nothing is
        // sent.
        if (!m_order.scan().collect(method, paid))
            return;
        in = renewal::customInput(Hyxx_Hylx, m_in.hykh.trimmed(), m_in.hylx,
                                  memberjoin::intOf(AdvEdit_Kyts->text()), memberjoin::intOf(AdvEdit_Kycs->text()), paid,
                                  method, AdvEdit_Bz2->text());
    } else {
        // A copy, because the expiry choice below changes it. m_terms keeps the calculated values,
        // so a later cancel or a refused save lets the next attempt start from them and ask again.
        packets::RenewalTerms terms = m_terms;
        const bool change = CheckBox1->isChecked();
        if (packets::needsExpiryChoice(Hyxx_Hylx.terms(), terms, change)) {
            TF_Hygl_Hjts dlg({m_in.hylx, AdvComboBox_Hylx->currentText(), Hyxx_Hylx.Dqrq, Hyxx_Hylx.Ts}, this);
            if (lists::execDialog(&dlg) != QDialog::Accepted)
                return;
            packets::applyExpiryChoice(terms, Hyxx_Hylx.terms(), dlg.outcome(), Clock::today());
        }
        // Stays 0 when due and paid agree to the cent. With 500 due and 450 paid the remaining 50
        // brings up the prompt, and its answer decides whether that becomes a discount.
        double discount = 0;
        // Also when more is paid than due: the prompt then books the
        // surplus as a negative discount.
        if (!(Money::fromDouble(m_due) - Money::fromDouble(paid)).roundedToCents().isZero()) {
            TF_Fkts dlg({m_due, paid}, this);
            if (lists::execDialog(&dlg) != QDialog::Accepted)
                return;
            // Accepting the prompt does not by itself grant a discount; without r.discount the
            // renewal goes out with the difference between due and paid but a discount of 0.
            if (const TF_Fkts::Result r = dlg.outcome(); r.discount)
                discount = r.difference;
        }
        // Collected after both prompts, so cancelling one of them cannot leave a payment just made
        // without a renewal, and before the save, which puts the order number into the packet.
        if (!m_order.scan().collect(method, paid))
            return;
        in.typeChange = change;
        in.typeId = Lx_ID.at(AdvComboBox_Hylx->currentIndex());
        in.typeName = AdvComboBox_Hylx->currentText();
        in.visits = terms.visits;
        in.days = terms.days;
        in.openDate = terms.openDate;
        in.expiry = terms.expiry;
        in.due = m_due;
        in.paid = paid;
        in.discount = discount;
        in.payment = method;
        in.remark = AdvEdit_Bz1->text();
        in.card = m_in.hykh.trimmed();
        // The packet's figures travel with the member's terms they were calculated from.
        in.read = Hyxx_Hylx.terms();
    }
    if (!save(in)) {
        // Refused: the renewal may have met terms changed since the dialog
        // read them. Not after a save whose outcome is unknown: that one
        // may have been booked, and its repeat stays the same save.
        if (!keptSave(saveKey()).unsure())
            rereadMember();
        return;
    }
    // The renewal is already booked here, so trouble with the receipt or the message is only
    // reported and the dialog still closes as accepted.
    afterSave(in);
    accept();
}

// save opens its Saving under this key and Button1Click asks keptSave about the same one, so both
// have to get it from here. The card is trimmed: " 1001 " gives "renewal:1001".
QString TF_Hygl_Hjxf::saveKey() const
{
    return QStringLiteral("renewal:") + m_in.hykh.trimmed();
}

// Brings the dialog up to date after a refused save. If the member cannot be read now, the earlier
// data and the operator's entries stay as they are.
void TF_Hygl_Hjxf::rereadMember()
{
    std::optional<renewal::RenewalMember> now = memberactions::readRenewalMember(m_in.hykh);
    if (!now)
        return;
    const THyxx_Hylx &t = now->Hyxx_Hylx;
    // Compared before m_in is replaced, because Hyxx_Hylx refers into it and would show the new
    // values afterwards. The balance is left out: a change in it alone touches no terms.
    const bool termsChanged = t.Lxid != Hyxx_Hylx.Lxid || t.Dqrq != Hyxx_Hylx.Dqrq || t.Kkrq != Hyxx_Hylx.Kkrq
        || t.Ts != Hyxx_Hylx.Ts || t.Cs != Hyxx_Hylx.Cs || now->hylx != m_in.hylx;
    read();
    // Set aside because AdvComboBox_HylxChange below overwrites both, putting the paid amount back
    // to the due one.
    const QString paid = m_state.paid;
    const double due = m_due;
    // The card number stays as the dialog was opened with, since the kept order was made from it.
    now->hykh = m_in.hykh;
    m_in = *now;
    if (!termsChanged) {
        render(); // the balance, read again
        return;
    }
    // The new terms computed as on opening, over the choices made.
    AdvEdit_KytsChange();
    AdvEdit_KycsChange();
    AdvComboBox_HylxChange();
    // The typed amount returns only if the due amount is unchanged. With 500 due before and after,
    // a typed 450 is kept; if 500 has become 600, the proposed 600 stands.
    if (m_termsValid && Money::fromDouble(m_due) == Money::fromDouble(due)) {
        m_state.paid = paid;
        render();
    }
    msg::info(QStringLiteral("会员的会籍已经改变，续费已按现在的会籍重新计算，请核对后再保存！")
              + (m_order.scan().pending() ? QStringLiteral("已扫码的款项保存时入账，不必再扫码。") : QString()));
}

// accept, reject and closing the window all end in done, so the order is released here for every
// one of them.
void TF_Hygl_Hjxf::done(int r)
{
    m_order.release();
    QDialog::done(r);
}

bool TF_Hygl_Hjxf::save(const renewal::RenewalInput &in)
{
    // Typed values into the packet's typed fields: nothing here can fail.
    renewal::fillRenewalPacket(CDS, in, m_order.scan().orderNo(), U_Name, Chain_ID);
    const Packet renewalPacket = CDS.toPacket();
    const Packet commissions = CDS_Ygtc.toPacket();
    QString serial;
    // A renewal whose outcome the link left unknown is the same save when made again.
    const Saving saving(QStringLiteral("会员%1续费").arg(in.card), saveKey());
    // Both packets are made before the call, and the call's own result string ends up in serial.
    if (!CallServer([&](TServerMethods1Client &s, QString &r) { return s.Update_Hyxf_Hj(r, renewalPacket, commissions); },
                    {}, &serial))
        return false;
    // The serial and the scan order change only after the call succeeded. After a failure the paid
    // order stays pending, and the next attempt sends the same order number.
    m_serial = serial;
    m_order.booked();
    return true;
}

void TF_Hygl_Hjxf::afterSave(const renewal::RenewalInput &sent)
{
    // One time for the receipt, taken before the query below so that a slow answer does not shift
    // it.
    const QString now = Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QStringList failed;
    // The server books the renewal on the member as stored by then (a
    // check-in or a leave at another desk stays): the receipt and the
    // message show the terms it booked.
    renewal::RenewalInput in = sent;
    DataSet row;
    const bool reread =
        Select_SQL(QStringLiteral("select M_Hykh, M_Hymc, M_Jf, M_Money, M_Xfje, M_Lxdh, M_Cs, M_Ts, M_Kkrq, M_Dqrq "
                                  "from Member where M_Hykh=")
                       + QuotedStr(in.card),
                   row)
        && !row.isEmpty();
    // If the member could not be read again, the receipt falls back to the terms as they were
    // sent.
    if (reread) {
        in.visits = row.asInteger(QStringLiteral("M_Cs"));
        in.days = row.asInteger(QStringLiteral("M_Ts"));
        in.openDate = row.asString(QStringLiteral("M_Kkrq"));
        in.expiry = row.asString(QStringLiteral("M_Dqrq"));
    }
    // A receipt that fails says why itself.
    PrintHjjf(renewal::renewalReceipt(in, m_in.hymc, now, U_Name, m_serial), false);
    // The message needs the member's row, so a failed query means no message; that goes on the
    // list shown at the end instead of passing unnoticed.
    if (hjjf_SMS) {
        if (reread) {
            Thyxx_SMS s = memberMessage(in.card, row, hjjf_nr, QStringLiteral("会籍交费"));
            s.jfje = in.paid;
            s.hylx = in.typeName;
            s.ts = renewal::storedExpiryText(in);
            // -1 visits means no limit and is written out in words; 12 would simply appear as
            // "12".
            s.cs = in.visits == -1 ? QStringLiteral("不限次数") : QString::number(in.visits);
            SMS_Send_ts(s);
        } else {
            failed << QStringLiteral("发送会籍交费短信");
        }
    }
    if (!failed.isEmpty())
        msg::info(QStringLiteral("续费已保存，但以下操作未完成：") + QLatin1Char('\r') + failed.join(QLatin1Char('\r')));
}

void TF_Hygl_Hjxf::keyPressEvent(QKeyEvent *event)
{
    // Escape leaves through reject and so through done, which releases the kept order.
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TF_Hygl_Hjxf::eventFilter(QObject *watched, QEvent *event)
{
    // The release is consumed here. The boxes are read first so that hiding the help does not
    // throw away an amount being typed.
    if (watched == Panel1 && event->type() == QEvent::MouseButtonRelease) {
        read();
        m_state.helpShown = false;
        render();
        return true;
    }
    // Enter walks from the amount to the remark and the payment method of the same page, and saves
    // from there. Returning true keeps the key from the dialog, where it could press the default
    // button halfway through; other keys go on as usual.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == AdvEdit_Ssje1)
                AdvEdit_Bz1->setFocus();
            else if (watched == AdvEdit_Bz1)
                AdvComboBox_Fkfs1->setFocus();
            else if (watched == AdvEdit_Ssje2)
                AdvEdit_Bz2->setFocus();
            else if (watched == AdvEdit_Bz2)
                AdvComboBox_Fkfs2->setFocus();
            else if (watched == AdvComboBox_Fkfs1 || watched == AdvComboBox_Fkfs2)
                Button1Click();
            else
                return QDialog::eventFilter(watched, event);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
