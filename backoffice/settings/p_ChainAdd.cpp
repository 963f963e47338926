/*
 * Collects the details of one branch and sends them to the server as a packet. m_state stands
 * between the boxes and the save: render copies it to the boxes, read copies the boxes back, and
 * the save works on m_state after a read. Button1Click checks the form, fills CDS, calls
 * Update_Chain and then either empties the form for another branch or accepts. The tick for
 * continuing is remembered in SysSetup.ini from one opening to the next.
 */
#include "backoffice/settings/p_ChainAdd.h"

#include "contract/ServerProxy.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
#include "core/public/AppPaths.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/ui/MessageSink.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kSection = QStringLiteral("F_ChainAdd");

} // namespace

TF_ChainAdd::TF_ChainAdd(const Input &in, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_ChainAdd"));
    m_state.mode = in.mode;
    m_state.form = in.form;
    // Kept apart because read overwrites form.name with what is typed. When "东店" is changed to
    // "西店", form.name becomes "西店" while oldName is still "东店" for the packet.
    m_state.oldName = in.mode == Mode::Edit ? in.form.name : QString();
    // Numbers are kept for the rest of a branch's life: a change never
    // shows the box to continue adding.
    m_state.continueShown = in.continueShown && in.mode == Mode::Add;
    // Counts as ticked when the ini has no entry. It is read even if the box stays hidden; the
    // save looks at continueShown as well before it continues.
    m_state.continueAdding = IniFile(apppaths::sysSetupIni()).readBool(kSection, QStringLiteral("CheckBox3"), true);
    CDS.createDataSet(packets::chainFields());

    AdvEdit1 = ui::lineEdit(this, "AdvEdit1", packets::chainFields(), "Chain_ID");
    AdvEdit2 = ui::lineEdit(this, "AdvEdit2", packets::chainFields(), "Chain_Name");
    AdvEdit3 = ui::lineEdit(this, "AdvEdit3", packets::chainFields(), "Chain_Tel");
    AdvEdit4 = ui::lineEdit(this, "AdvEdit4", packets::chainFields(), "Chain_Address");
    AdvEdit5 = ui::lineEdit(this, "AdvEdit5", packets::chainFields(), "Chain_bz");
    QGridLayout *g = ui::captionGrid(this, {{QStringLiteral("分店编号："), AdvEdit1},
                                            {QStringLiteral("分店名称："), AdvEdit2},
                                            {QStringLiteral("联系电话："), AdvEdit3},
                                            {QStringLiteral("联系地址："), AdvEdit4},
                                            {QStringLiteral("备注信息："), AdvEdit5}});
    QLineEdit *edits[5] = {AdvEdit1, AdvEdit2, AdvEdit3, AdvEdit4, AdvEdit5};
    CheckBox1 = ui::checkBox(this, "CheckBox1", QStringLiteral("是否停止使用"));
    // The five captioned boxes take rows 0 to 4, so the check box goes to row 5. Another captioned
    // box would mean moving it down.
    g->addWidget(CheckBox1, 5, 1);

    CheckBox3 = ui::checkBox(this, "CheckBox3", QStringLiteral("保存后继续添加"));
    ui::Foot foot;
    QHBoxLayout *buttons = ui::dialogFoot(
        this, QStringLiteral("保存(F5)"), [this] { Button1Click(); }, &foot);
    Button1 = foot.ok;
    Button2 = foot.exit;
    buttons->insertWidget(0, CheckBox3);
    setLayout(ui::column({g, buttons}));

    // Enter moves from each box to the next; in the last one it saves.
    for (int i = 0; i < 4; ++i)
        connect(edits[i], &QLineEdit::returnPressed, edits[i + 1], [next = edits[i + 1]] { next->setFocus(); });
    connect(AdvEdit5, &QLineEdit::returnPressed, this, [this] { Button1Click(); });
    connect(CheckBox3, &QCheckBox::clicked, this, [this] { CheckBox3Click(); });

    render();
}

// Replaces the whole form with the boxes' contents, untrimmed, so a later render shows the text
// just as it was typed.
void TF_ChainAdd::read()
{
    chains::ChainForm &f = m_state.form;
    f.id = AdvEdit1->text();
    f.name = AdvEdit2->text();
    f.tel = AdvEdit3->text();
    f.address = AdvEdit4->text();
    f.remark = AdvEdit5->text();
    f.stop = CheckBox1->isChecked();
    m_state.continueAdding = CheckBox3->isChecked();
}

// Has to follow a change made to m_state in code. Calling read in between would put the old box
// contents back over that change.
void TF_ChainAdd::render()
{
    setWindowTitle(m_state.mode == Mode::Edit ? QStringLiteral("修改分店") : QStringLiteral("添加分店"));
    const chains::ChainForm &f = m_state.form;
    screen::setText(AdvEdit1, f.id);
    screen::setText(AdvEdit2, f.name);
    screen::setText(AdvEdit3, f.tel);
    screen::setText(AdvEdit4, f.address);
    screen::setText(AdvEdit5, f.remark);
    screen::setChecked(CheckBox1, f.stop);
    // The number can be typed only for a new branch; the list relies on it staying the same to
    // find the row after a change.
    AdvEdit1->setEnabled(m_state.mode == Mode::Add);
    CheckBox3->setVisible(m_state.continueShown);
    screen::setChecked(CheckBox3, m_state.continueAdding);
}

void TF_ChainAdd::CheckBox3Click()
{
    // The click has changed only the box, so m_state must be refreshed before its value is written
    // to the ini.
    read();
    IniFile(apppaths::sysSetupIni()).writeBool(kSection, QStringLiteral("CheckBox3"), m_state.continueAdding);
}

void TF_ChainAdd::Button1Click()
{
    read();
    const bool changing = m_state.mode == Mode::Edit;
    // Runs before the packet is built, so a refused form never reaches the server. The refusal
    // also names the box to return to, if there is one.
    const chains::Refusal refusal = chains::checkForm(m_state.form, changing);
    if (!refusal.ok()) {
        msg::info(refusal.message);
        if (refusal.focus == chains::Focus::Id)
            AdvEdit1->setFocus();
        else if (refusal.focus == chains::Focus::Name)
            AdvEdit2->setFocus();
        return;
    }

    {
        chains::fillPacket(CDS, m_state.form, changing, m_state.oldName);
        const Packet packet = CDS.toPacket();
        // oldName is empty for a new branch, which makes the text "分店信息保存"; changing "东店" gives
        // "分店东店信息保存".
        const Saving saving(QStringLiteral("分店%1信息保存").arg(m_state.oldName));
        if (!CallServer([&](TServerMethods1Client &s, QString &r) { return s.Update_Chain(r, packet); }))
            return; // the call path has shown why; the dialog keeps what was typed
    }

    // Set only after the server call has succeeded, so a failed save leaves the previous result
    // standing.
    m_result = {m_state.form.id.trimmed(), m_state.form.name.trimmed()};
    ++m_state.saved;
    if (m_state.continueShown && m_state.continueAdding) {
        // Only the form is reset. The mode, the tick and the count of saved branches carry over to
        // the next one, and render then clears the boxes.
        m_state.form = chains::ChainForm();
        render();
        AdvEdit1->setFocus();
        return;
    }
    accept();
}

void TF_ChainAdd::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        Button1Click();
        return;
    }
    QDialog::keyPressEvent(event);
}
