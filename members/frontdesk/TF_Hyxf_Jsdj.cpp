/*
 * Asks for confirmation of a check-in and hands the choices back to the caller. The constructor
 * builds the controls, restores the ticket options from the ini file, and lets render() put the
 * state on screen. The OK button and F5 both go through confirm(), and the caller reads outcome()
 * once the dialog is accepted. Ticket options are written as soon as they change, so they are kept
 * even when the dialog is cancelled.
 */
#include "members/frontdesk/TF_Hyxf_Jsdj.h"

#include "core/lists/UiBuilder.h"
#include "core/public/AppPaths.h"
#include "core/shared/U_Public.h"
#include "core/sms/SmsSettings.h"
#include "platform/base/ini/IniFile.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
const QString kSection = QStringLiteral("F_Hyxf_Jsdj");
}

TF_Hyxf_Jsdj::TF_Hyxf_Jsdj(const Input &in, QWidget *parent) : QDialog(parent), m_in(in)
{
    setObjectName(QStringLiteral("F_Hyxf_Jsdj"));
    setWindowTitle(QStringLiteral("健身登记"));

    QGroupBox *photoBox = ui::groupBox(this, QStringLiteral("会员照片"));
    Image1 = ui::label(photoBox, QString(), "Image1");
    Image1->setFixedSize(140, 170);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setScaledContents(true);
    photoBox->setLayout(ui::column({Image1}));

    QGroupBox *noticeBox = ui::groupBox(this, QStringLiteral("提醒内容"));
    auto *hint = ui::label(noticeBox, QStringLiteral("您确定进行会员登记，点击“确定”按钮进行登记。"));
    Memo1 = ui::plainTextEdit(noticeBox, "Memo1", ui::kNotSaved);
    Memo1->setReadOnly(true);
    noticeBox->setLayout(ui::column({hint, Memo1}));

    QHBoxLayout *top = ui::row({photoBox, noticeBox});
    top->setStretchFactor(noticeBox, 1);

    CheckBox1 = ui::checkBox(this, "CheckBox1", QStringLiteral("打印"));
    AdvEdit_Xp = ui::spinBox(this, "AdvEdit_Xp");
    AdvEdit_Xp->setRange(1, 99);
    ui::setNumberCaption(AdvEdit_Xp, QStringLiteral("小票份数"));
    CheckBox2 = ui::checkBox(this, "CheckBox2", QStringLiteral("登记后发短信"));
    ui::Foot foot;
    QHBoxLayout *bottom = ui::dialogFoot(
        this, QStringLiteral("确定(F5)"), [this] { confirm(); }, &foot);
    Button1 = foot.ok;
    Button2 = foot.exit;
    int at = 0;
    // Positions 0 to 3 put these four ahead of what dialogFoot already placed in the row, in the
    // order of the list.
    for (QWidget *w : std::initializer_list<QWidget *>{CheckBox1, AdvEdit_Xp, ui::label(this, QStringLiteral("份小票")), CheckBox2})
        bottom->insertWidget(at++, w);

    setLayout(ui::column({top, bottom}));

    // The saved values are set before the two connects below, so restoring them does not write
    // them back to the file.
    const IniFile ini(apppaths::sysSetupIni());
    CheckBox1->setChecked(ini.readBool(kSection, QStringLiteral("CheckBox1"), false));
    // A saved 0 becomes 1 here, and a saved 150 becomes 99 through the range set above.
    AdvEdit_Xp->setValue(qMax(1, ini.readInteger(kSection, QStringLiteral("AdvEdit_Xp"), 1)));
    // Offered exactly when check-in messages are on, whatever was ticked before.
    m_state.smsOffered = jsdj_SMS;
    CheckBox2->setChecked(jsdj_SMS);
    // Trimming serves only the test; a notice with text is shown with its blanks and line breaks.
    m_state.notice = m_in.notice.trimmed().isEmpty() ? QStringLiteral("无提醒内容") : m_in.notice;

    connect(CheckBox1, &QCheckBox::toggled, this,
            [](bool on) { IniFile(apppaths::sysSetupIni()).writeBool(kSection, QStringLiteral("CheckBox1"), on); });
    connect(AdvEdit_Xp, &QSpinBox::valueChanged, this,
            [](int n) { IniFile(apppaths::sysSetupIni()).writeInteger(kSection, QStringLiteral("AdvEdit_Xp"), n); });

    // The photo frame stays empty when the member has none.
    if (!m_in.hykh.isEmpty())
        LoadImage(m_in.hykh, QStringLiteral("hy"), Image1);
    render();
}

void TF_Hyxf_Jsdj::render()
{
    screen::setText(Memo1, m_state.notice);
    CheckBox2->setVisible(m_state.smsOffered);
}

frontdesk::CheckinChoice TF_Hyxf_Jsdj::outcome() const
{
    frontdesk::CheckinChoice c;
    c.print = CheckBox1->isChecked();
    c.copies = AdvEdit_Xp->value();
    // The setting is read again here, so switching messages off while the dialog is open wins over
    // the tick.
    c.sms = jsdj_SMS && CheckBox2->isChecked();
    return c;
}

void TF_Hyxf_Jsdj::confirm()
{
    // A failed check leaves the dialog open for correction.
    if (ui::checkNumberBoxes(this))
        accept();
}

void TF_Hyxf_Jsdj::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        confirm();
        return;
    }
    QDialog::keyPressEvent(event); // Esc rejects
}
