#include "members/lockers/p_Hygl_YgglHytg.h"

#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/receipts/U_Receipts.h"
#include "core/shared/U_Public.h"
#include "members/pickers/PickerKit.h"
#include "platform/base/ui/MessageSink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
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
    auto *v = new QVBoxLayout(this);
    v->addWidget(heldLockerSection(this, in));
    auto *box = new QGroupBox(QStringLiteral("退柜信息"), this);
    auto *f = new QFormLayout(box);
    f->addRow(new QLabel(QStringLiteral("应退合计＝应退租金+应退押金－滞纳金"), box));
    AdvEdit_Zj = amountBox(box, "AdvEdit_Zj");
    AdvEdit_Yj = amountBox(box, "AdvEdit_Yj");
    AdvEdit_Yj->setText(QString::number(in.deposit, 'f', 2));
    AdvEdit_Yj->setReadOnly(true);
    AdvEdit_Znj = amountBox(box, "AdvEdit_Znj");
    AdvEdit_Znj->setEnabled(false);
    AdvEdit_Hjje = amountBox(box, "AdvEdit_Hjje");
    AdvEdit_Hjje->setReadOnly(true);
    AdvComboBox_Fkfs = new QComboBox(box);
    AdvComboBox_Fkfs->setObjectName(QStringLiteral("AdvComboBox_Fkfs"));
    loadPaymentMethods(AdvComboBox_Fkfs);
    AdvEdit_Bz = new QLineEdit(box);
    AdvEdit_Bz->setObjectName(QStringLiteral("AdvEdit_Bz"));
    AdvEdit_Bz->setMaxLength(100);
    f->addRow(QStringLiteral("应退租金："), AdvEdit_Zj);
    f->addRow(QStringLiteral("应退押金："), AdvEdit_Yj);
    f->addRow(QStringLiteral("滞纳金："), AdvEdit_Znj);
    f->addRow(QStringLiteral("应退合计："), AdvEdit_Hjje);
    f->addRow(QStringLiteral("付款方式："), AdvComboBox_Fkfs);
    f->addRow(QStringLiteral("备注信息："), AdvEdit_Bz);
    v->addWidget(box);
    CheckBox2 = printOption(this, kSection, QStringLiteral("保存后打印退柜小票"));
    v->addWidget(CheckBox2);
    ui::Foot foot;
    v->addLayout(ui::footButtons(this, QStringLiteral("保存"), foot));
    Button1 = foot.ok;
    Button2 = foot.exit;
    connect(AdvEdit_Zj, &QLineEdit::textChanged, this, [this] { renderTotal(); });
    connect(AdvEdit_Znj, &QLineEdit::textChanged, this, [this] { renderTotal(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    renderTotal();
}

void TF_Hygl_YgglHytg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TF_Hygl_YgglHytg::FormShow()
{
    if (m_shown)
        return;
    m_shown = true;
    double fee = 0;
    const bool owed = Get_Ygznj(m_in.lockerId, m_in.card, fee);
    AdvEdit_Znj->setText(QString::number(fee, 'f', 2));
    AdvEdit_Znj->setEnabled(owed);
}

void TF_Hygl_YgglHytg::renderTotal()
{
    AdvEdit_Hjje->setText(QString::number(returnTotal(amountOf(AdvEdit_Zj), amountOf(AdvEdit_Yj), amountOf(AdvEdit_Znj)), 'f', 2));
}

void TF_Hygl_YgglHytg::Button1Click()
{
    if (AdvComboBox_Fkfs->currentIndex() < 0) {
        msg::info(QStringLiteral("请选择付款方式！"));
        AdvComboBox_Fkfs->setFocus();
        return;
    }
    const RentalRow row = returnRow(m_in.lockerId, m_in.card, amountOf(AdvEdit_Zj), amountOf(AdvEdit_Yj),
                                    amountOf(AdvEdit_Znj), AdvEdit_Bz->text(), AdvComboBox_Fkfs->currentText());
    fillRental(CDS, row);
    if (!sendLockerPacket(&TServerMethods1Client::Update_Hytg, CDS))
        return;
    m_receipt = returnReceipt(receiptMemberOf(m_in.card), row, m_in.lockerName, nowText());
    if (CheckBox2->isChecked())
        PrintYgtg(m_receipt, false);
    accept();
}

TF_Yggl_HytgTemp::TF_Yggl_HytgTemp(const Input &in, QWidget *parent) : QDialog(parent), m_in(in)
{
    setObjectName(QStringLiteral("F_Yggl_HytgTemp"));
    setWindowTitle(QStringLiteral("会员退柜"));
    auto *v = new QVBoxLayout(this);
    auto *f = new QFormLayout;
    const QList<std::tuple<QLabel **, const char *, QString, QString>> rows = {
        {&Label_Ygid, "Label_Ygid", QStringLiteral("衣柜编号："), in.lockerId},
        {&Label_Hykh, "Label_Hykh", QStringLiteral("租用会员："), in.card},
        {&Label_Yj, "Label_Yj", QStringLiteral("衣柜押金："), yuan(0)},
        {&Label_Bz, "Label_Bz", QStringLiteral("备注信息："), QString()}};
    for (const auto &[label, name, caption, value] : rows) {
        *label = new QLabel(value, this);
        (*label)->setObjectName(QString::fromLatin1(name));
        f->addRow(caption, *label);
    }
    v->addLayout(f);
    ui::Foot foot;
    v->addLayout(ui::footButtons(this, QStringLiteral("退柜"), foot));
    Button1 = foot.ok;
    Button2 = foot.exit;
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_Yggl_HytgTemp::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TF_Yggl_HytgTemp::FormShow()
{
    if (m_shown)
        return;
    m_shown = true;
    // The deposit of the locker of that number the member holds: the same
    // number may exist at other branches.
    DataSet ds;
    if (Select_SQL(QStringLiteral("select Ygxx_Yj, Ygxx_bz from Ygxx where Ygxx_ID=%1 and Ygxx_Hykh=%2")
                       .arg(QuotedStr(m_in.lockerId), QuotedStr(m_in.card)),
                   ds)
        && ds.recordCount() > 0) {
        m_deposit = ds.asCurrency(QStringLiteral("Ygxx_Yj"));
        Label_Bz->setText(ds.asString(QStringLiteral("Ygxx_bz")));
    }
    Label_Yj->setText(yuan(m_deposit));
}

void TF_Yggl_HytgTemp::Button1Click()
{
    FormShow();
    fillRental(CDS, temporaryReturnRow(m_in.lockerId, m_in.card, m_deposit));
    if (sendLockerPacket(&TServerMethods1Client::Update_Hytg, CDS))
        accept();
}
