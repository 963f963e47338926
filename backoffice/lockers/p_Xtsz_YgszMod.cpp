#include "backoffice/lockers/p_Xtsz_YgszMod.h"

#include "contract/packets/LockerPacket.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/public/Login.h"
#include "members/pickers/PickerKit.h"
#include "platform/base/ui/MessageSink.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TF_Xtsz_YgszMod::TF_Xtsz_YgszMod(const lockersettings::LockerForm &in, QWidget *parent) : QDialog(parent), m_form(in)
{
    setObjectName(QStringLiteral("F_Xtsz_YgszMod"));
    setWindowTitle(QStringLiteral("修改衣柜"));
    auto *v = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    auto edit = [this](const char *name, int maxLength) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        if (maxLength > 0)
            e->setMaxLength(maxLength);
        return e;
    };
    AdvEdit_ID = edit("AdvEdit_ID", 20);
    AdvEdit_Mc = edit("AdvEdit_Mc", 50);
    AdvComboBox_zt = new QComboBox(this);
    AdvComboBox_zt->setObjectName(QStringLiteral("AdvComboBox_zt"));
    AdvComboBox_zt->addItems(packets::lockerStateNames());
    AdvEdit_Yj = edit("AdvEdit_Yj", 0);
    auto *money = new QDoubleValidator(0, 999999999, 2, AdvEdit_Yj);
    money->setNotation(QDoubleValidator::StandardNotation);
    money->setLocale(QLocale::c());
    AdvEdit_Yj->setValidator(money);
    AdvEdit_Bz = edit("AdvEdit_Bz", 100);
    form->addRow(QStringLiteral("编号衣柜："), AdvEdit_ID);
    form->addRow(QStringLiteral("衣柜名称："), AdvEdit_Mc);
    form->addRow(QStringLiteral("衣柜状态："), AdvComboBox_zt);
    form->addRow(QStringLiteral("押    金："), AdvEdit_Yj);
    form->addRow(QStringLiteral("备注信息："), AdvEdit_Bz);
    v->addLayout(form);
    ui::Foot foot;
    v->addLayout(ui::footButtons(this, QStringLiteral("保存"), foot));
    Button1 = foot.ok;
    Button2 = foot.exit;

    const QList<QPair<QWidget *, QWidget *>> moves = {
        {AdvEdit_ID, AdvEdit_Mc}, {AdvEdit_Mc, AdvComboBox_zt}, {AdvComboBox_zt, AdvEdit_Bz}, {AdvEdit_Yj, AdvEdit_Bz}};
    for (const auto &m : moves) {
        QWidget *to = m.second;
        pickers::interceptKeys(m.first, [to](int key) {
            if (key != Qt::Key_Return && key != Qt::Key_Enter)
                return false;
            to->setFocus();
            return true;
        });
    }
    pickers::interceptKeys(AdvEdit_Bz, [this](int key) {
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        Button1Click();
        return true;
    });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    render();
}

void TF_Xtsz_YgszMod::render()
{
    screen::setText(AdvEdit_ID, m_form.id);
    screen::setText(AdvEdit_Mc, m_form.name);
    if (AdvComboBox_zt->currentIndex() != m_form.state)
        AdvComboBox_zt->setCurrentIndex(m_form.state);
    screen::setText(AdvEdit_Yj, QString::number(m_form.deposit, 'f', 2));
    screen::setText(AdvEdit_Bz, m_form.remark);
}

void TF_Xtsz_YgszMod::read()
{
    m_form.id = AdvEdit_ID->text();
    m_form.name = AdvEdit_Mc->text();
    m_form.state = qMax(0, AdvComboBox_zt->currentIndex());
    m_form.deposit = AdvEdit_Yj->text().toDouble();
    m_form.remark = AdvEdit_Bz->text();
}

void TF_Xtsz_YgszMod::Button1Click()
{
    read();
    const lockersettings::Refusal refusal = lockersettings::checkLocker(m_form);
    if (!refusal.ok()) {
        msg::info(refusal.message);
        (refusal.focus == lockersettings::FormFocus::Id ? AdvEdit_ID : AdvEdit_Mc)->setFocus();
        return;
    }
    pickers::BusyCursor busy;
    if (Exec_SQL(lockersettings::updateBatch(m_form, Chain_ID)))
        accept();
}
