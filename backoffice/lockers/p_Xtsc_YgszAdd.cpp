#include "backoffice/lockers/p_Xtsc_YgszAdd.h"

#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/public/Login.h"
#include "members/lockers/LockerWidgets.h"
#include "members/pickers/PickerKit.h"
#include "platform/base/ui/MessageSink.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit *edit(QWidget *parent, const char *name, const QString &text = QString())
{
    auto *e = new QLineEdit(text, parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}


} // namespace

TF_Xtsc_YgszAdd::TF_Xtsc_YgszAdd(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Xtsc_YgszAdd"));
    setWindowTitle(QStringLiteral("添加衣柜"));
    auto *v = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    AdvEdit_ID1 = edit(this, "AdvEdit_ID1", QStringLiteral("0"));
    AdvEdit_ID2 = edit(this, "AdvEdit_ID2", QStringLiteral("0"));
    for (QLineEdit *e : {AdvEdit_ID1, AdvEdit_ID2})
        e->setValidator(new QIntValidator(0, 999999999, e));
    AdvEdit_Idqz = edit(this, "AdvEdit_Idqz");
    AdvEdit_Idqz->setMaxLength(20);
    AdvComboBox_Mcgz = new QComboBox(this);
    AdvComboBox_Mcgz->setObjectName(QStringLiteral("AdvComboBox_Mcgz"));
    AdvComboBox_Mcgz->addItems({QStringLiteral("[编号]+衣柜"), QStringLiteral("[编号]")});
    AdvComboBox_Mcgz->setCurrentIndex(0);
    AdvEdit_Yj = edit(this, "AdvEdit_Yj", QStringLiteral("0.00"));
    auto *money = new QDoubleValidator(0, 999999999, 2, AdvEdit_Yj);
    money->setNotation(QDoubleValidator::StandardNotation);
    money->setLocale(QLocale::c());
    AdvEdit_Yj->setValidator(money);
    AdvEdit_Bz = edit(this, "AdvEdit_Bz");
    AdvEdit_Bz->setMaxLength(100);
    form->addRow(QStringLiteral("起始编号："), AdvEdit_ID1);
    form->addRow(QStringLiteral("结束编号："), AdvEdit_ID2);
    form->addRow(QStringLiteral("编号前缀："), AdvEdit_Idqz);
    form->addRow(QStringLiteral("名称规则："), AdvComboBox_Mcgz);
    form->addRow(QStringLiteral("押    金："), AdvEdit_Yj);
    form->addRow(QStringLiteral("备注信息："), AdvEdit_Bz);
    v->addLayout(form);
    ui::Foot foot;
    v->addLayout(ui::footButtons(this, QStringLiteral("保存"), foot));
    Button1 = foot.ok;
    Button2 = foot.exit;

    connect(AdvEdit_ID1, &QLineEdit::textEdited, this, [this] { AdvEdit_ID1Change(); });
    lockerscreens::onEnter(AdvEdit_ID1, [this] { AdvEdit_ID2->setFocus(); });
    lockerscreens::onEnter(AdvEdit_ID2, [this] { AdvEdit_Idqz->setFocus(); });
    lockerscreens::onEnter(AdvEdit_Idqz, [this] { AdvEdit_Yj->setFocus(); });
    lockerscreens::onEnter(AdvComboBox_Mcgz, [this] { AdvEdit_Yj->setFocus(); });
    lockerscreens::onEnter(AdvEdit_Yj, [this] { AdvEdit_Bz->setFocus(); });
    lockerscreens::onEnter(AdvEdit_Bz, [this] { Button1Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_Xtsc_YgszAdd::AdvEdit_ID1Change()
{
    AdvEdit_ID2->setText(AdvEdit_ID1->text());
}

void TF_Xtsc_YgszAdd::read()
{
    m_form.first = AdvEdit_ID1->text().toInt();
    m_form.last = AdvEdit_ID2->text().toInt();
    m_form.naming = qMax(0, AdvComboBox_Mcgz->currentIndex());
    m_form.prefix = AdvEdit_Idqz->text();
    m_form.deposit = AdvEdit_Yj->text().toDouble();
    m_form.remark = AdvEdit_Bz->text();
}

void TF_Xtsc_YgszAdd::Button1Click()
{
    read();
    const QString refusal = lockersettings::checkRange(m_form);
    if (!refusal.isEmpty()) {
        msg::info(refusal);
        AdvEdit_ID1->setFocus();
        return;
    }
    pickers::BusyCursor busy;
    lockersettings::fillRangePacket(CDS, m_form, Chain_ID);
    const Packet packet = CDS.toPacket();
    if (CallServer([&](TServerMethods1Client &s, QString &r) { return s.Update_Ygxx(r, packet); }))
        accept();
}
