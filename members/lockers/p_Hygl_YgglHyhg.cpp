/*
 * Moves a member's rental from the held locker to another one. SpeedButton1Click runs the picker
 * dialog and keeps its choice in m_state, and render copies that into the read-only box.
 * Button1Click takes the choice from m_state, packs it with the held locker's data into CDS and
 * sends it. The dialog accepts only when the send succeeds; otherwise it stays open with the
 * choice kept for another try.
 */
#include "members/lockers/p_Hygl_YgglHyhg.h"

#include "core/lists/ListKit.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "members/lockers/p_Xzyg.h"
#include "core/lists/PickerKit.h"
#include "platform/base/ui/MessageSink.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace lockerscreens;

TF_Hygl_YgglHyhg::TF_Hygl_YgglHyhg(const Input &in, QWidget *parent) : QDialog(parent), m_in(in)
{
    setObjectName(QStringLiteral("F_Hygl_YgglHyhg"));
    setWindowTitle(QStringLiteral("会员换柜"));
    QWidget *held = heldLockerSection(this, in);
    Label_Yygbh = ui::label(this, in.lockerId, "Label_Yygbh");
    AdvEdit_Xygbh = ui::lineEdit(this, "AdvEdit_Xygbh", ui::kNotSaved);
    AdvEdit_Xygbh->setReadOnly(true);
    SpeedButton1 = ui::button(this, "SpeedButton1", QStringLiteral("选择"), [this] { SpeedButton1Click(); });
    QHBoxLayout *pick = ui::row({AdvEdit_Xygbh, SpeedButton1});
    pick->setStretchFactor(AdvEdit_Xygbh, 1);
    ui::Foot foot;
    setLayout(ui::column({held,
                          ui::group(this, QStringLiteral("换柜信息"),
                                    ui::form({{QStringLiteral("原衣柜编号："), Label_Yygbh},
                                              {QStringLiteral("新衣柜编号："), pick}})),
                          ui::dialogFoot(this, QStringLiteral("保存"), [this] { Button1Click(); }, &foot)}));
    Button1 = foot.ok;
    Button2 = foot.exit;
    // The box is read-only, so Enter has no typing to finish and can go straight to the save.
    pickers::onEnter(AdvEdit_Xygbh, [this] { Button1Click(); });
    render();
}

void TF_Hygl_YgglHyhg::render()
{
    screen::setText(AdvEdit_Xygbh, m_state.newLocker);
}

void TF_Hygl_YgglHyhg::SpeedButton1Click()
{
    // Cancelling the picker returns before m_state is touched, so an earlier choice stands.
    TF_Yggl_Xzyg dlg(this);
    if (lists::execDialog(&dlg) != QDialog::Accepted)
        return;
    m_state.newLocker = dlg.outcome().lockerId;
    render();
}

void TF_Hygl_YgglHyhg::Button1Click()
{
    // A choice made only of spaces counts as none, and nothing is packed or sent.
    if (m_state.newLocker.trimmed().isEmpty()) {
        msg::info(QStringLiteral("请选择新的衣柜编号！"));
        return;
    }
    fillChange(CDS, m_in.lockerId, m_in.card, m_state.newLocker, m_in.end);
    // The named object lives until the method returns, so it spans the send below.
    const Saving saving(QStringLiteral("会员%1更换衣柜").arg(m_in.card));
    if (sendLockerPacket(&TServerMethods1Client::Update_Hyhg, CDS))
        accept();
}
