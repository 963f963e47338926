/*
 * Lets the operator pick one coach from a grid and remembers a tick box between runs. The
 * constructor takes the tick from the settings file, builds the widgets, shows the state and then
 * queries the names into CDS_Ygxx, the dataset behind the grid. The button, a double click and the
 * grid's keys all end in Button1Click(). The choice is not copied on OK: outcome() reads it from
 * the dataset's current row, so that row must stay put until the caller has asked.
 */
#include "members/pickers/p_SelectJsjl.h"

#include "core/lists/EditListBar.h"
#include "core/lists/ListKit.h"
#include "core/lists/PickerKeys.h"
#include "core/lists/ScreenKit.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/public/AppPaths.h"
#include "core/public/Login.h"
#include "core/lists/PickerKit.h"
#include "platform/base/ini/IniFile.h"
#include "platform/ui/grid/DataGrid.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kSection = QStringLiteral("F_SelectJsjl");
const QString kKey = QStringLiteral("CheckBox1");
} // namespace

TF_SelectJsjl::TF_SelectJsjl(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_SelectJsjl"));
    setWindowTitle(QStringLiteral("选择健身教练"));
    resize(520, 380);

    // Only the name is loaded; the other columns stay empty.
    DBGridEh1 = lists::listGrid(this, "DBGridEh1", &CDS_Ygxx,
                                {{"Personnel_Mc", "员工姓名", 90}, {"Personnel_Zw", "员工职务", 90},
                                 {"Personnel_Lxdh", "联系电话", 110}, {"Personnel_Bz", "备注", 120}});

    m_state.keep = IniFile(apppaths::sysSetupIni()).readBool(kSection, kKey, false);
    CheckBox1 = ui::checkBox(this, "CheckBox1", QStringLiteral("下次自动选择所选教练"));
    ui::Foot foot;
    QHBoxLayout *buttons = ui::dialogFoot(this, QStringLiteral("选中"), [this] { Button1Click(); }, &foot);
    buttons->insertWidget(0, CheckBox1);
    Button1 = foot.ok;
    Button2 = foot.exit;
    QVBoxLayout *v = ui::on(this, ui::column({DBGridEh1, buttons}));
    v->setStretch(0, 1);

    SetDBGrid(this);

    // clicked comes from the operator's own action and not from setChecked, so render() does not
    // write the settings file.
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    connect(DBGridEh1, &DataGrid::doubleClicked, this, [this] { Button1Click(); });
    ui::pickerKeys(DBGridEh1, nullptr, [this] { Button1Click(); });

    render();
    Select_SQL(CoachSql(), CDS_Ygxx);
}

QString TF_SelectJsjl::CoachSql()
{
    return QStringLiteral("select Personnel_Mc from Personnel where Personnel_Zt=0 and Personnel_Zw='教练' "
                          "and Chain_Name=%1")
        .arg(QuotedStr(Chain_Name));
}

void TF_SelectJsjl::read()
{
    m_state.keep = CheckBox1->isChecked();
}

void TF_SelectJsjl::render()
{
    screen::setChecked(CheckBox1, m_state.keep);
}

void TF_SelectJsjl::CheckBox1Click()
{
    read();
    // Written at the click and not on OK, so the tick is kept even when the dialog is then
    // cancelled.
    IniFile(apppaths::sysSetupIni()).writeBool(kSection, kKey, m_state.keep);
}

void TF_SelectJsjl::Button1Click()
{
    read();
    // Without a current row outcome() would have no coach to report, so the dialog stays open,
    // whether the query failed or found nobody.
    if (CDS_Ygxx.active() && CDS_Ygxx.currentRow() >= 0)
        accept();
}

TF_SelectJsjl::Result TF_SelectJsjl::outcome() const
{
    return {CDS_Ygxx.asString(QStringLiteral("Personnel_Mc")), m_state.keep};
}

void TF_SelectJsjl::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    pickers::centreOnScreen(this);
}
