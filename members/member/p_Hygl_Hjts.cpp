/*
 * Asks how a renewal should treat the old expiry and turns the operator's pick into one of three
 * answers. The constructor builds the controls; a click on a radio button sets one flag and calls
 * render, which derives the texts, the checked button and what is visible from the input and that
 * flag. The answer is worked out on request and means something only after the dialog was
 * accepted.
 */
#include "members/member/p_Hygl_Hjts.h"

#include "core/lists/UiBuilder.h"
#include "core/lists/PickerKit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TF_Hygl_Hjts::TF_Hygl_Hjts(const Input &in, QWidget *parent) : QDialog(parent), m_in(in)
{
    setObjectName(QStringLiteral("F_Hygl_Hjts"));
    setWindowTitle(QStringLiteral("会籍续费提示"));
    QGroupBox *group = ui::groupBox(this);
    Label1 = ui::label(group, QString(), "Label1");
    RadioButton1 = ui::radioButton(group, "RadioButton1", QStringLiteral("到期日期以开卡时的日期为准："));
    Label2 = ui::label(group, QString(), "Label2");
    RadioButton2 = ui::radioButton(group, "RadioButton2", QStringLiteral("到期日期重新计算，重新开卡："));
    Label3 = ui::label(group, QString(), "Label3");
    CheckBox1 = ui::checkBox(group, "CheckBox1", QStringLiteral("保存后直接开卡"));
    group->setLayout(ui::column({Label1, RadioButton1, Label2, RadioButton2, Label3, CheckBox1}));
    // Enter saves here, on whichever box the focus is, and Enter on a
    // focused "退出(Esc)" leaves.
    ui::Foot foot;
    QHBoxLayout *buttons = ui::enterFoot(this, QStringLiteral("保存"), [this] { accept(); }, foot);
    Button1 = foot.ok;
    Button2 = foot.exit;
    setLayout(ui::column({group, buttons}));

    // Connected to clicked, which setChecked does not emit, so render can check a button without
    // running these handlers again.
    connect(RadioButton1, &QRadioButton::clicked, this, &TF_Hygl_Hjts::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &TF_Hygl_Hjts::RadioButton2Click);
    render();
}

void TF_Hygl_Hjts::render()
{
    Label1->setText(QStringLiteral("由[") + m_in.fromType + QStringLiteral("]续费为[") + m_in.toType
                    + QStringLiteral("]，请选择到期日期处理办法:"));
    Label2->setText(QStringLiteral("到期日期：") + m_in.expiry);
    Label3->setText(QStringLiteral("开卡后[") + QString::number(m_in.days) + QStringLiteral("]天到期"));
    (m_state.reopen ? RadioButton2 : RadioButton1)->setChecked(true);
    // Greyed out while the old expiry is kept, but a tick made earlier stays on the box and counts
    // again once RadioButton2 is chosen.
    CheckBox1->setEnabled(m_state.reopen);
    Label2->setVisible(!m_state.reopen);
    Label3->setVisible(m_state.reopen);
}

void TF_Hygl_Hjts::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    pickers::centreOnScreen(this);
}

void TF_Hygl_Hjts::RadioButton1Click()
{
    m_state.reopen = false;
    render();
}

void TF_Hygl_Hjts::RadioButton2Click()
{
    m_state.reopen = true;
    render();
}

packets::ExpiryChoice TF_Hygl_Hjts::outcome() const
{
    if (!m_state.reopen)
        return packets::ExpiryChoice::KeepOldExpiry;
    // The tick is looked at only here, with reopen set; under RadioButton1 a leftover tick changes
    // nothing.
    return CheckBox1->isChecked() ? packets::ExpiryChoice::ReopenNow : packets::ExpiryChoice::ReopenLater;
}
