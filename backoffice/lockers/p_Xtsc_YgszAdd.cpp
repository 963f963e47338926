/*
 * Collects a number range with its shared prefix, naming rule, deposit and remark, and sends it to
 * the server as one packet. The typed numbers live as text in m_state and as integers in m_form;
 * read() fills both from the boxes, while render() writes back only the two numbers. Saving runs
 * number check, read(), range check, packet, then call.
 */
#include "backoffice/lockers/p_Xtsc_YgszAdd.h"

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

TF_Xtsc_YgszAdd::TF_Xtsc_YgszAdd(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Xtsc_YgszAdd"));
    setWindowTitle(QStringLiteral("添加衣柜"));
    AdvEdit_ID1 = ui::countBox(this, "AdvEdit_ID1", 0, 999999999);
    AdvEdit_ID2 = ui::countBox(this, "AdvEdit_ID2", 0, 999999999);
    for (QLineEdit *e : {AdvEdit_ID1, AdvEdit_ID2})
        e->clear();
    AdvEdit_Idqz = ui::lineEdit(this, "AdvEdit_Idqz", packets::lockerRangeFields(), "mcqz");
    AdvComboBox_Mcgz = ui::comboBox(this, "AdvComboBox_Mcgz");
    AdvComboBox_Mcgz->addItems({QStringLiteral("[编号]+衣柜"), QStringLiteral("[编号]")});
    AdvComboBox_Mcgz->setCurrentIndex(0);
    AdvEdit_Yj = ui::amountBox(this, "AdvEdit_Yj");
    AdvEdit_Bz = ui::lineEdit(this, "AdvEdit_Bz", packets::lockerRangeFields(), "Ygxx_bz");
    ui::Foot foot;
    setLayout(ui::column({ui::form({{QStringLiteral("起始编号："), AdvEdit_ID1},
                                    {QStringLiteral("结束编号："), AdvEdit_ID2},
                                    {QStringLiteral("编号前缀："), AdvEdit_Idqz},
                                    {QStringLiteral("名称规则："), AdvComboBox_Mcgz},
                                    {QStringLiteral("押    金："), AdvEdit_Yj},
                                    {QStringLiteral("备注信息："), AdvEdit_Bz}}),
                          ui::dialogFoot(this, QStringLiteral("保存"), [this] { Button1Click(); }, &foot)}));
    Button1 = foot.ok;
    Button2 = foot.exit;

    // textEdited fires for typing only, not for setText(), so the rewrite of this box in render()
    // does not call the handler again.
    connect(AdvEdit_ID1, &QLineEdit::textEdited, this, [this] { AdvEdit_ID1Change(); });
    pickers::onEnter(AdvEdit_ID1, [this] { AdvEdit_ID2->setFocus(); });
    pickers::onEnter(AdvEdit_ID2, [this] { AdvEdit_Idqz->setFocus(); });
    // Enter goes past the naming rule, which keeps its first entry unless the user picks another.
    pickers::onEnter(AdvEdit_Idqz, [this] { AdvEdit_Yj->setFocus(); });
    pickers::onEnter(AdvComboBox_Mcgz, [this] { AdvEdit_Yj->setFocus(); });
    pickers::onEnter(AdvEdit_Yj, [this] { AdvEdit_Bz->setFocus(); });
    pickers::onEnter(AdvEdit_Bz, [this] { Button1Click(); });
    render();
}

void TF_Xtsc_YgszAdd::render()
{
    screen::setText(AdvEdit_ID1, m_state.first);
    screen::setText(AdvEdit_ID2, m_state.last);
}

// Typing 105 makes the last number 1, 10, then 105, and replaces a last number entered earlier.
// read() has to run first because render() writes both boxes from m_state. m_form.last keeps the
// value from before the copy until the next read().
void TF_Xtsc_YgszAdd::AdvEdit_ID1Change()
{
    read();
    m_state.last = m_state.first;
    render();
}

void TF_Xtsc_YgszAdd::read()
{
    m_state.first = AdvEdit_ID1->text();
    m_state.last = AdvEdit_ID2->text();
    // toInt() gives 0 for empty text. The boxes' limit of 999999999 fits in an int.
    m_form.first = m_state.first.toInt();
    m_form.last = m_state.last.toInt();
    // A combo box without a selection reports -1, which becomes rule 0.
    m_form.naming = qMax(0, AdvComboBox_Mcgz->currentIndex());
    m_form.prefix = AdvEdit_Idqz->text();
    m_form.deposit = ui::amountOf(AdvEdit_Yj);
    m_form.remark = AdvEdit_Bz->text();
}

void TF_Xtsc_YgszAdd::Button1Click()
{
    // Runs before read(), whose conversions would turn unreadable text into 0 without a message.
    if (!ui::checkNumberBoxes(this))
        return;
    read();
    const QString refusal = lockersettings::checkRange(m_form);
    if (!refusal.isEmpty()) {
        msg::info(refusal);
        AdvEdit_ID1->setFocus();
        return;
    }
    lockersettings::fillRangePacket(CDS, m_form, Chain_ID);
    const Packet packet = CDS.toPacket();
    const Saving saving(QStringLiteral("衣柜添加"));
    if (CallServer([&](TServerMethods1Client &s, QString &r) { return s.Update_Ygxx(r, packet); }))
        accept();
}
