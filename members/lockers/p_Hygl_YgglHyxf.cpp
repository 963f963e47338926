#include "members/lockers/p_Hygl_YgglHyxf.h"

#include "core/lists/ListKit.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/receipts/U_Receipts.h"
#include "core/shared/U_Public.h"
#include "members/pickers/PickerKit.h"
#include "platform/base/Clock.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/grid/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace lockerscreens;

namespace {
const QString kSection = QStringLiteral("F_Hygl_YgglHyxf");
constexpr int kTallHeight = 543;
constexpr int kShortHeight = 338;
} // namespace

TF_Hygl_YgglHyxf::TF_Hygl_YgglHyxf(const Input &in, QWidget *parent) : QDialog(parent), m_in(in)
{
    setObjectName(QStringLiteral("F_Hygl_YgglHyxf"));
    setWindowTitle(QStringLiteral("衣柜续费"));
    auto *v = new QVBoxLayout(this);
    v->addWidget(heldLockerSection(this, in));

    auto *terms = new QGroupBox(QStringLiteral("续费情况"), this);
    auto *f = new QFormLayout(terms);
    DateTimePicker1 = datePicker(terms, "DateTimePicker1", Clock::today().addMonths(3));
    AdvEdit_Zj = amountBox(terms, "AdvEdit_Zj");
    AdvComboBox_Fkfs = new QComboBox(terms);
    AdvComboBox_Fkfs->setObjectName(QStringLiteral("AdvComboBox_Fkfs"));
    loadPaymentMethods(AdvComboBox_Fkfs);
    AdvEdit_Bz = new QLineEdit(terms);
    AdvEdit_Bz->setObjectName(QStringLiteral("AdvEdit_Bz"));
    AdvEdit_Bz->setMaxLength(100);
    AdvEdit_Znj = amountBox(terms, "AdvEdit_Znj");
    AdvEdit_Znj->setEnabled(false);
    f->addRow(QStringLiteral("截止日期："), DateTimePicker1);
    f->addRow(QStringLiteral("续费金额："), AdvEdit_Zj);
    f->addRow(QStringLiteral("付款方式："), AdvComboBox_Fkfs);
    f->addRow(QStringLiteral("备注信息："), AdvEdit_Bz);
    f->addRow(QStringLiteral("滞纳金："), AdvEdit_Znj);
    v->addWidget(terms);

    GroupBox_Ls = new QGroupBox(QStringLiteral("历史租用记录"), this);
    GroupBox_Ls->setObjectName(QStringLiteral("GroupBox_Ls"));
    auto *gv = new QVBoxLayout(GroupBox_Ls);
    auto *grid = new DataGrid(GroupBox_Ls);
    grid->setObjectName(QStringLiteral("DBGridEh1"));
    grid->setDataSet(&CDS_Yhjfjl);
    grid->addColumn(QStringLiteral("Yhjfjl_ksrq"), QStringLiteral("开始日期"), 90);
    grid->addColumn(QStringLiteral("Yhjfjl_jsrq"), QStringLiteral("结束日期"), 90);
    grid->setFooterSum(grid->addColumn(QStringLiteral("Yhjfjl_zj"), QStringLiteral("租金"), 70));
    grid->setFooterSum(grid->addColumn(QStringLiteral("Yhjfjl_yj"), QStringLiteral("押金"), 70));
    grid->addColumn(QStringLiteral("Yhjfjl_bz"), QStringLiteral("备注"), 140);
    gv->addWidget(grid);
    GroupBox_Ls->hide();
    v->addWidget(GroupBox_Ls, 1);

    CheckBox2 = printOption(this, kSection, QStringLiteral("保存后打印续费小票"));
    v->addWidget(CheckBox2);
    ui::Foot foot;
    auto *buttons = ui::footButtons(this, QStringLiteral("保存"), foot);
    Button1 = foot.ok;
    Button2 = foot.exit;
    Button3 = new QPushButton(QStringLiteral("查看历史租用记录"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    buttons->insertWidget(0, Button3);
    v->addLayout(buttons);
    resize(460, kShortHeight);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    onEnter(DateTimePicker1, [this] { AdvComboBox_Fkfs->setFocus(); });
    onEnter(AdvComboBox_Fkfs, [this] { AdvEdit_Zj->setFocus(); });
    onEnter(AdvEdit_Bz, [this] { Button1Click(); });
}

void TF_Hygl_YgglHyxf::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TF_Hygl_YgglHyxf::FormShow()
{
    if (m_shown)
        return;
    m_shown = true;
    Select_SQL(QStringLiteral("select Yhjfjl_Ygbh, Yhjfjl_rq, Yhjfjl_ksrq, Yhjfjl_jsrq, Yhjfjl_zj, Yhjfjl_yj, Yhjfjl_bz "
                              "from Yhjfjl where Yhjfjl_Hykh=%1 order by Yhjfjl_rq")
                   .arg(QuotedStr(m_in.card)),
               CDS_Yhjfjl);
    double fee = 0;
    const bool owed = Get_Ygznj(m_in.lockerId, m_in.card, fee);
    AdvEdit_Znj->setText(QString::number(fee, 'f', 2));
    AdvEdit_Znj->setEnabled(owed);
}

void TF_Hygl_YgglHyxf::Button3Click()
{
    m_historyShown = !m_historyShown;
    GroupBox_Ls->setVisible(m_historyShown);
    resize(width(), m_historyShown ? kTallHeight : kShortHeight);
}

void TF_Hygl_YgglHyxf::Button1Click()
{
    if (AdvComboBox_Fkfs->currentIndex() < 0) {
        msg::info(QStringLiteral("请选择付款方式！"));
        AdvComboBox_Fkfs->setFocus();
        return;
    }
    const QString method = AdvComboBox_Fkfs->currentText();
    const double amount = amountOf(AdvEdit_Zj);
    const double fee = AdvEdit_Znj->isEnabled() ? amountOf(AdvEdit_Znj) : 0;
    if (!m_scan.collect(method, amount + fee))
        return;
    RentalRow row = renewalRow(m_in.lockerId, m_in.card, m_in.end, DateTimePicker1->date(), amount, fee, AdvEdit_Bz->text(),
                               method);
    row.fkbz = m_scan.orderNo();
    fillRental(CDS, row);
    if (!sendLockerPacket(&TServerMethods1Client::Update_Ygcz, CDS))
        return;
    m_scan.clear();
    m_result.newEnd = row.jsrq;
    m_receipt = renewalReceipt(receiptMemberOf(m_in.card), row, m_in.lockerName, yuan(m_in.deposit), Clock::today(),
                               nowText());
    if (CheckBox2->isChecked())
        PrintYgxf(m_receipt, false);
    accept();
}
