#include "members/lessons/p_Hygl_SjglAdd.h"
#include "members/lessons/LessonWidgets.h"

#include "contract/ServerProxy.h"
#include "contract/packets/LessonPacket.h"
#include "contract/Rules.h"
#include "contract/packets/MemberPacket.h"
#include "core/lists/ListKit.h"
#include "core/lists/ScreenKit.h"
#include "core/net/CallPath.h"
#include "core/net/TCM.h"
#include "core/public/Login.h"
#include "core/receipts/U_Receipts.h"
#include "core/shared/U_Public.h"
#include "members/lessons/LessonDialogs.h"
#include "members/member/HyxxAddLogic.h"
#include "members/pickers/p_SelectHy.h"
#include "platform/base/Clock.h"
#include "platform/base/ui/MessageSink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using lessons::named;

double amountOf(const QString &text)
{
    return qRound64(text.trimmed().toDouble() * 100) / 100.0;
}

} // namespace

TF_Hygl_SjglAdd::TF_Hygl_SjglAdd(const Input &in, QWidget *parent) : QDialog(parent), m_in(in)
{
    setObjectName(QStringLiteral("F_Hygl_SjglAdd"));
    setWindowTitle(QStringLiteral("购买私教"));
    m_state.member = in.member;

    auto *memberBox = new QGroupBox(QStringLiteral("会员信息"), this);
    auto *mg = new QGridLayout(memberBox);
    AdvEdit1 = named(new QLineEdit(memberBox), "AdvEdit1");
    SpeedButton1 = named(new QToolButton(memberBox), "SpeedButton1");
    SpeedButton1->setText(QStringLiteral("..."));
    SpeedButton1->setToolTip(QStringLiteral("查询会员"));
    Label_Hykh = named(new QLabel(memberBox), "Label_Hykh");
    Label_Hymc = named(new QLabel(memberBox), "Label_Hymc");
    Label_Hylx = named(new QLabel(memberBox), "Label_Hylx");
    Label_Knje = named(new QLabel(memberBox), "Label_Knje");
    Label_Cs = named(new QLabel(memberBox), "Label_Cs");
    Label_Dqrq = named(new QLabel(memberBox), "Label_Dqrq");
    auto *cardRow = new QHBoxLayout;
    cardRow->addWidget(AdvEdit1);
    cardRow->addWidget(SpeedButton1);
    cardRow->addWidget(Label_Hykh);
    mg->addWidget(new QLabel(QStringLiteral("会员卡号："), memberBox), 0, 0);
    mg->addLayout(cardRow, 0, 1);
    mg->addWidget(new QLabel(QStringLiteral("会员姓名："), memberBox), 0, 2);
    mg->addWidget(Label_Hymc, 0, 3);
    mg->addWidget(new QLabel(QStringLiteral("会员类型："), memberBox), 1, 0);
    mg->addWidget(Label_Hylx, 1, 1);
    mg->addWidget(new QLabel(QStringLiteral("卡内余额："), memberBox), 1, 2);
    mg->addWidget(Label_Knje, 1, 3);
    mg->addWidget(new QLabel(QStringLiteral("私教次数："), memberBox), 2, 0);
    mg->addWidget(Label_Cs, 2, 1);
    mg->addWidget(new QLabel(QStringLiteral("到期日期："), memberBox), 2, 2);
    mg->addWidget(Label_Dqrq, 2, 3);

    auto *buyBox = new QGroupBox(QStringLiteral("购买情况"), this);
    auto *bg = new QGridLayout(buyBox);
    const QDate today = Clock::today();
    DateTimePicker_Gmrq = NewDatePicker(buyBox, "DateTimePicker_Gmrq");
    DateTimePicker_Dqrq = NewDatePicker(buyBox, "DateTimePicker_Dqrq");
    DateTimePicker_Dqrq->setDate(today.addMonths(12));
    CheckBox_Dqrq = named(new QCheckBox(buyBox), "CheckBox_Dqrq");
    AdvComboBox_Jsjl = named(new QComboBox(buyBox), "AdvComboBox_Jsjl");
    AdvComboBox_Xmmc = named(new QComboBox(buyBox), "AdvComboBox_Xmmc");
    SpeedButton2 = named(new QToolButton(buyBox), "SpeedButton2");
    SpeedButton2->setText(QStringLiteral("+"));
    SpeedButton2->setToolTip(QStringLiteral("添加私教项目"));
    AdvEdit_Dj = named(new QLineEdit(buyBox), "AdvEdit_Dj");
    AdvEdit_Sl = named(new QLineEdit(QStringLiteral("1"), buyBox), "AdvEdit_Sl");
    AdvEdit_Zje = named(new QLineEdit(buyBox), "AdvEdit_Zje");
    AdvEdit_Zje->setEnabled(false);
    AdvEdit_Ssje = named(new QLineEdit(buyBox), "AdvEdit_Ssje");
    AdvComboBox_Fkfs = named(new QComboBox(buyBox), "AdvComboBox_Fkfs");
    CheckBox_Zs = named(new QCheckBox(QStringLiteral("赠送"), buyBox), "CheckBox_Zs");
    AdvEdit_Bz = named(new QLineEdit(buyBox), "AdvEdit_Bz");
    screen::limitTo(AdvEdit_Bz, packets::lessonPurchaseFields(), "Bz");
    AdvEdit_Dj->setValidator(new QDoubleValidator(0, 1e9, 2, AdvEdit_Dj));
    AdvEdit_Ssje->setValidator(new QDoubleValidator(0, 1e9, 2, AdvEdit_Ssje));
    AdvEdit_Sl->setValidator(new QIntValidator(0, rules::kMaxCount, AdvEdit_Sl));
    auto *expiryRow = new QHBoxLayout;
    expiryRow->addWidget(CheckBox_Dqrq);
    expiryRow->addWidget(DateTimePicker_Dqrq, 1);
    auto *itemRow = new QHBoxLayout;
    itemRow->addWidget(AdvComboBox_Xmmc, 1);
    itemRow->addWidget(SpeedButton2);
    auto *methodRow = new QHBoxLayout;
    methodRow->addWidget(AdvComboBox_Fkfs, 1);
    methodRow->addWidget(CheckBox_Zs);
    const struct {
        const char *caption;
        QWidget *w;
        QLayout *l;
    } rows[] = {{"购买日期：", DateTimePicker_Gmrq, nullptr}, {"到期日期：", nullptr, expiryRow},
                {"教练姓名：", AdvComboBox_Jsjl, nullptr},    {"项目名称：", nullptr, itemRow},
                {"项目单价：", AdvEdit_Dj, nullptr},          {"购买数量：", AdvEdit_Sl, nullptr},
                {"金额合计：", AdvEdit_Zje, nullptr},         {"实收金额：", AdvEdit_Ssje, nullptr},
                {"付款方式：", nullptr, methodRow},           {"备注信息：", AdvEdit_Bz, nullptr}};
    int r = 0;
    for (const auto &row : rows) {
        bg->addWidget(new QLabel(QString::fromUtf8(row.caption), buyBox), r, 0);
        if (row.w)
            bg->addWidget(row.w, r, 1);
        else
            bg->addLayout(row.l, r, 1);
        ++r;
    }

    Button1 = named(new QPushButton(QStringLiteral("保存"), this), "Button1");
    Button2 = named(new QPushButton(QStringLiteral("退出(Esc)"), this), "Button2");
    for (QPushButton *b : {Button1, Button2})
        b->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(memberBox);
    lay->addWidget(buyBox);
    lay->addLayout(buttons);

    Load_Ygxx(AdvComboBox_Jsjl, QStringLiteral("教练"), 0);
    AdvComboBox_Jsjl->setCurrentIndex(-1);
    Load_Sjxm(AdvComboBox_Xmmc, Sjje);
    AdvComboBox_Xmmc->setCurrentIndex(-1);
    // A failure leaves the list empty; the save then asks for a method.
    Load_Fkfs(AdvComboBox_Fkfs);
    AdvComboBox_Fkfs->addItem(packets::storedValuePayment());

    connect(SpeedButton1, &QToolButton::clicked, this, &TF_Hygl_SjglAdd::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TF_Hygl_SjglAdd::SpeedButton2Click);
    connect(AdvComboBox_Xmmc, qOverload<int>(&QComboBox::activated), this, &TF_Hygl_SjglAdd::AdvComboBox_XmmcChange);
    connect(AdvEdit_Dj, &QLineEdit::textEdited, this, &TF_Hygl_SjglAdd::AmountChange);
    connect(AdvEdit_Sl, &QLineEdit::textEdited, this, &TF_Hygl_SjglAdd::AmountChange);
    connect(CheckBox_Zs, &QCheckBox::clicked, this, &TF_Hygl_SjglAdd::CheckBox_ZsClick);
    connect(Button1, &QPushButton::clicked, this, &TF_Hygl_SjglAdd::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    for (QWidget *w : std::initializer_list<QWidget *>{AdvEdit1, AdvComboBox_Jsjl, AdvComboBox_Xmmc, AdvEdit_Dj, AdvEdit_Sl,
                                                       AdvComboBox_Fkfs, AdvEdit_Ssje, AdvEdit_Bz})
        w->installEventFilter(this);
    render();
}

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
    Label_Hykh->setText(m.hykh);
    Label_Hymc->setText(m.hymc);
    Label_Hylx->setText(m.hylx);
    Label_Knje->setText(m.hykh.isEmpty() ? QString() : memberjoin::money2(m.knje) + QStringLiteral("元"));
    Label_Cs->setText(m.hykh.isEmpty() ? QString() : QString::number(m.lessons));
    Label_Dqrq->setText(m.dqrq);
    AdvEdit_Zje->setText(m_state.total);
    AdvEdit_Ssje->setText(m_state.paid);
    AdvEdit_Ssje->setEnabled(!m_state.gift);
    CheckBox_Zs->setChecked(m_state.gift);
}

void TF_Hygl_SjglAdd::setMember(const DataSet &row)
{
    Member m;
    m.hykh = row.asString(QStringLiteral("M_Hykh"));
    m.hymc = row.asString(QStringLiteral("M_Hymc"));
    m.hylx = row.asString(QStringLiteral("Hylx_Mc"));
    m.dqrq = row.asString(QStringLiteral("M_Dqrq"));
    m.knje = row.asCurrency(QStringLiteral("M_Money"));
    m.lessons = Get_Sjcs(m.hykh).value_or(0);
    m_state.member = m;
    AdvEdit1->setText(m.hykh);
}

void TF_Hygl_SjglAdd::SpeedButton1Click()
{
    read();
    TF_SelectHy dlg({AdvEdit1->text()}, this);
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
    AdvComboBox_Xmmc->addItem(dlg.outcome().name);
    Sjje << dlg.outcome().priceText;
    AdvComboBox_Xmmc->setCurrentIndex(AdvComboBox_Xmmc->count() - 1);
    AdvComboBox_XmmcChange();
}

void TF_Hygl_SjglAdd::AdvComboBox_XmmcChange()
{
    read();
    const int i = AdvComboBox_Xmmc->currentIndex();
    if (i < 0 || i >= Sjje.size())
        return;
    bool ok = false;
    const double price = Sjje.at(i).toDouble(&ok);
    if (!ok)
        return;
    AdvEdit_Dj->setText(memberjoin::money2(price));
    AmountChange();
}

void TF_Hygl_SjglAdd::AmountChange()
{
    read();
    const double total = lessons::purchaseTotal(amountOf(AdvEdit_Dj->text()), lessons::quantityOf(AdvEdit_Sl->text()));
    m_state.total = memberjoin::money2(total);
    m_state.paid = m_state.gift ? memberjoin::money2(0) : m_state.total;
    render();
}

void TF_Hygl_SjglAdd::CheckBox_ZsClick()
{
    read();
    m_state.paid = m_state.gift ? memberjoin::money2(0) : m_state.total;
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
    f.total = amountOf(AdvEdit_Zje->text());
    f.paid = m_state.gift ? 0 : amountOf(AdvEdit_Ssje->text());
    f.balance = m_state.member.knje;
    const lessons::Refusal refusal = lessons::checkPurchase(f);
    if (!refusal.ok()) {
        msg::info(refusal.message);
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
    if (!m_scan.collect(f.method, f.paid))
        return;

    lessons::PurchaseInput in;
    in.buyDate = DateTimePicker_Gmrq->date().toString(QStringLiteral("yyyy-MM-dd"));
    in.expiry = CheckBox_Dqrq->isChecked() ? DateTimePicker_Dqrq->date().toString(QStringLiteral("yyyy-MM-dd")) : QString();
    in.card = m_state.member.hykh;
    in.coach = AdvComboBox_Jsjl->currentText();
    in.item = AdvComboBox_Xmmc->currentText();
    in.price = amountOf(AdvEdit_Dj->text());
    in.count = lessons::quantityOf(AdvEdit_Sl->text());
    in.paid = f.paid;
    in.method = f.method;
    in.remark = AdvEdit_Bz->text();
    in.gift = m_state.gift;
    if (!save(in))
        return;
    // A receipt that fails says why; the purchase stands.
    PrintGmsj(lessons::purchaseReceipt(in, m_state.member.hymc, m_state.member.hylx, U_Name), false);
    accept();
}

bool TF_Hygl_SjglAdd::save(const lessons::PurchaseInput &in)
{
    lessons::fillPurchasePacket(CDS, in, m_scan.orderNo(), U_Name, Chain_ID);
    const Packet packet = CDS.toPacket();
    if (!CallServer([&](TServerMethods1Client &s, QString &r) { return s.Update_Sjgl(r, packet); }))
        return false;
    m_scan.clear(); // booked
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
            if (watched == AdvEdit1) {
                SpeedButton1Click();
                return true;
            }
            // coach → item → price → quantity → method → paid → remark → save
            const QList<QWidget *> chain = {AdvComboBox_Jsjl, AdvComboBox_Xmmc, AdvEdit_Dj, AdvEdit_Sl,
                                            AdvComboBox_Fkfs, AdvEdit_Ssje, AdvEdit_Bz};
            const int i = chain.indexOf(static_cast<QWidget *>(watched));
            if (i == chain.size() - 1)
                Button1Click();
            else if (i >= 0)
                chain.at(i + 1)->setFocus();
            return i >= 0;
        }
    }
    return QDialog::eventFilter(watched, event);
}
