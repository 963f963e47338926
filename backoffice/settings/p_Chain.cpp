#include "backoffice/settings/p_Chain.h"

#include "backoffice/settings/p_ChainAdd.h"
#include "core/lists/ListKit.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/grid/DataGrid.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kSection = QStringLiteral("F_Chain");

} // namespace

TF_Chain::TF_Chain(QWidget *parent) : QDialog(parent)
{
    setObjectName(kSection);
    setWindowTitle(QStringLiteral("分店设置"));
    SpeedButton5 = ui::toolButton(this, "SpeedButton5", QStringLiteral("添加分店"), [this] { SpeedButton5Click(); });
    SpeedButton7 = ui::toolButton(this, "SpeedButton7", QStringLiteral("修改分店"), [this] { SpeedButton7Click(); });
    SpeedButton8 = ui::toolButton(this, "SpeedButton8", QStringLiteral("删除分店"), [this] { SpeedButton8Click(); });
    SpeedButton10 = ui::toolButton(this, "SpeedButton10", QStringLiteral("导出分店"), [this] { SaveExcel(DBGridEh1); });
    SpeedButton12 = ui::toolButton(this, "SpeedButton12", QStringLiteral("打印"),
                                   [this] { PrintGrid(DBGridEh1, windowTitle()); });
    SpeedButton13 = ui::toolButton(this, "SpeedButton13", QStringLiteral("退出"), [this] { reject(); });
    CheckBox1 = ui::checkBox(this, "CheckBox1", QStringLiteral("显示禁用分店"));
    QHBoxLayout *bar = ui::row({SpeedButton5, SpeedButton7, SpeedButton8, SpeedButton10, SpeedButton12, SpeedButton13,
                                ui::spacing(12), CheckBox1, ui::stretch()});

    DBGridEh1 = ui::named(new DataGrid(this), "DBGridEh1");
    DBGridEh1->setDataSet(&CDS_Chain);
    DBGridEh1->setFooterText(DBGridEh1->addColumn(QStringLiteral("Chain_ID"), QStringLiteral("分店编号"), 80),
                             QStringLiteral("记录数："));
    DBGridEh1->setFooterCount(DBGridEh1->addColumn(QStringLiteral("Chain_Name"), QStringLiteral("分店名称"), 140));
    DBGridEh1->addColumn(QStringLiteral("Chain_Tel"), QStringLiteral("联系电话"), 100);
    DBGridEh1->addColumn(QStringLiteral("Chain_Address"), QStringLiteral("联系地址"), 200);
    DBGridEh1->addColumn(QStringLiteral("Chain_Stop"), QStringLiteral("是否停用"), 70);
    DBGridEh1->addColumn(QStringLiteral("Chain_bz"), QStringLiteral("备注"), 160);
    setLayout(ui::column({bar, ui::stretched(DBGridEh1)}));

    // 设置显示列, then 添加分店 / 修改分店 / 删除分店, then 导出 and 打印.
    QMenu *menu = AddGridMenu(DBGridEh1, [this] { return windowTitle(); });
    InsertRowActions(menu, {
        {QStringLiteral("添加分店"), [this] { SpeedButton5Click(); }},
        {QStringLiteral("修改分店"), [this] { SpeedButton7Click(); }},
        {QStringLiteral("删除分店"), [this] { SpeedButton8Click(); }},
    });

    connect(CheckBox1, &QCheckBox::clicked, this, [this] { Open_Chain(showAll()); });
    connect(DBGridEh1, &DataGrid::doubleClicked, this, [this] { SpeedButton7Click(); });

    SetDBGrid(this);
    Open_Chain(false);
    RestoreGridLayouts(this, kSection);
    // Every column in view, 是否停用 and 备注 too (a window is otherwise
    // opened at two thirds of the screen at most).
    resize(sizeHint());
}

bool TF_Chain::showAll() const
{
    return CheckBox1->isChecked();
}

void TF_Chain::Open_Chain(bool all)
{
    Select_SQL(chains::listSql(all), CDS_Chain);
}

void TF_Chain::SpeedButton5Click()
{
    TF_ChainAdd dlg(this);
    if (lists::execDialog(&dlg) != QDialog::Accepted)
        return;
    Open_Chain(showAll());
    CDS_Chain.last();
}

void TF_Chain::SpeedButton7Click()
{
    if (!CDS_Chain.active() || CDS_Chain.currentRow() < 0)
        return;
    TF_ChainAdd dlg({TF_ChainAdd::Mode::Edit, chains::formFromRow(CDS_Chain), false}, this);
    if (lists::execDialog(&dlg) != QDialog::Accepted)
        return;
    Open_Chain(showAll());
    CDS_Chain.locate(QStringLiteral("Chain_ID"), dlg.outcome().id);
}

void TF_Chain::SpeedButton8Click()
{
    if (!CDS_Chain.active() || CDS_Chain.currentRow() < 0)
        return;
    const QString id = CDS_Chain.asString(QStringLiteral("Chain_ID"));
    if (id == packets::headOfficeId()) {
        msg::info(chains::headOfficeRefusal());
        return;
    }
    if (!msg::ask(chains::deleteQuestion()))
        return;
    SameSave same(keptSave(QStringLiteral("branchdelete:") + id, QStringLiteral("分店删除")));
    if (!deleteUnlessInUse(chains::deleteSql(id), chains::stillThereSql(id), chains::inUseRefusal()))
        return; // told why; the row stays
    if (CDS_Chain.locate(QStringLiteral("Chain_ID"), id))
        CDS_Chain.deleteRecord();
}

void TF_Chain::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F2: SpeedButton5Click(); return;
    case Qt::Key_F3: SpeedButton7Click(); return;
    case Qt::Key_F4: SpeedButton8Click(); return;
    case Qt::Key_F5: SaveExcel(DBGridEh1); return;
    case Qt::Key_F6: PrintGrid(DBGridEh1, windowTitle()); return;
    default: break;
    }
    QDialog::keyPressEvent(event);
}

void TF_Chain::done(int r)
{
    if (!m_layoutSaved) {
        m_layoutSaved = true;
        SaveGridLayouts(this, kSection);
    }
    QDialog::done(r);
}

void Open_Chain_Dialog()
{
    TF_Chain dlg;
    lists::execDialog(&dlg);
}
