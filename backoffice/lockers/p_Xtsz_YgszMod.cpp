/*
 * Edits a copy of one locker and sends it to the server together with the values the list had
 * shown. The constructor stores the input in m_state and render() fills the boxes from it; saving
 * reads them back, checks number and name, packs the form and calls the server. The caller may use
 * outcome() once the dialog is accepted.
 */
#include "backoffice/lockers/p_Xtsz_YgszMod.h"
#include "contract/Money.h"

#include "contract/packets/LockerPacket.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/public/Login.h"
#include "core/lists/PickerKit.h"
#include "platform/base/ui/MessageSink.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TF_Xtsz_YgszMod::TF_Xtsz_YgszMod(const Input &in, QWidget *parent) : QDialog(parent), m_state{in}
{
    setObjectName(QStringLiteral("F_Xtsz_YgszMod"));
    setWindowTitle(QStringLiteral("修改衣柜"));
    AdvEdit_ID = ui::lineEdit(this, "AdvEdit_ID", packets::lockerEditFields(), "Ygxx_ID");
    AdvEdit_Mc = ui::lineEdit(this, "AdvEdit_Mc", packets::lockerEditFields(), "Ygxx_Mc");
    AdvComboBox_zt = ui::comboBox(this, "AdvComboBox_zt");
    // The index doubles as the state number in render() and read(), so the order of these names
    // must match the state values.
    AdvComboBox_zt->addItems(packets::lockerStateNames());
    AdvEdit_Yj = ui::amountBox(this, "AdvEdit_Yj");
    AdvEdit_Yj->clear();
    AdvEdit_Bz = ui::lineEdit(this, "AdvEdit_Bz", packets::lockerEditFields(), "Ygxx_bz");
    ui::Foot foot;
    setLayout(ui::column({ui::form({{QStringLiteral("编号衣柜："), AdvEdit_ID},
                                    {QStringLiteral("衣柜名称："), AdvEdit_Mc},
                                    {QStringLiteral("衣柜状态："), AdvComboBox_zt},
                                    {QStringLiteral("押    金："), AdvEdit_Yj},
                                    {QStringLiteral("备注信息："), AdvEdit_Bz}}),
                          ui::dialogFoot(this, QStringLiteral("保存"), [this] { Button1Click(); }, &foot)}));
    Button1 = foot.ok;
    Button2 = foot.exit;

    // Enter on the state skips the deposit and goes to the remark; the deposit box leads there
    // too.
    const QList<QPair<QWidget *, QWidget *>> moves = {
        {AdvEdit_ID, AdvEdit_Mc}, {AdvEdit_Mc, AdvComboBox_zt}, {AdvComboBox_zt, AdvEdit_Bz}, {AdvEdit_Yj, AdvEdit_Bz}};
    // The init-capture copies the pointer: C++17 does not let a lambda capture a structured
    // binding directly, and the list is gone once the constructor returns.
    for (const auto &[from, to] : moves)
        pickers::onEnter(from, [to = to] { to->setFocus(); });
    pickers::onEnter(AdvEdit_Bz, [this] { Button1Click(); });
    render();
}

void TF_Xtsz_YgszMod::render()
{
    screen::setText(AdvEdit_ID, m_state.form.id);
    screen::setText(AdvEdit_Mc, m_state.form.name);
    if (AdvComboBox_zt->currentIndex() != m_state.form.state)
        AdvComboBox_zt->setCurrentIndex(m_state.form.state);
    screen::setText(AdvEdit_Yj, Money::fromDouble(m_state.form.deposit).toText());
    screen::setText(AdvEdit_Bz, m_state.form.remark);
}

// Overwrites only the five editable fields. oldId, shownState and shownTenant must stay as the
// list gave them, since they describe the locker before the edit. The number is kept as typed, so
// " 15 " stays in m_state while outcome() returns "15".
void TF_Xtsz_YgszMod::read()
{
    m_state.form.id = AdvEdit_ID->text();
    m_state.form.name = AdvEdit_Mc->text();
    m_state.form.state = qMax(0, AdvComboBox_zt->currentIndex());
    m_state.form.deposit = ui::amountOf(AdvEdit_Yj);
    m_state.form.remark = AdvEdit_Bz->text();
}

void TF_Xtsz_YgszMod::Button1Click()
{
    if (!ui::checkNumberBoxes(this))
        return;
    read();
    const lockersettings::Refusal refusal = lockersettings::checkLocker(m_state.form);
    if (!refusal.ok()) {
        // checkLocker() refuses only for the number or the name, so a focus other than Id means
        // the name box. The typed values stay in place.
        msg::info(refusal.message);
        (refusal.focus == lockersettings::FormFocus::Id ? AdvEdit_ID : AdvEdit_Mc)->setFocus();
        return;
    }
    lockersettings::fillEditPacket(CDS, m_state.form, Chain_ID);
    const Packet packet = CDS.toPacket();
    const Saving saving(QStringLiteral("衣柜%1信息修改").arg(m_state.form.oldId));
    // The dialog closes only when the call returns true; after a failure the user can correct the
    // form and save again, still under the same oldId.
    if (CallServer([&](TServerMethods1Client &s, QString &r) { return s.Update_Ygxx(r, packet); }))
        accept();
}
