/*
 * Shows the branches in a grid and offers add, change, delete, export and print from the bar or
 * the keys F2 to F6. Open_Chain is the one loader: it fills CDS_Chain, the data behind the grid,
 * and the check box decides which query it runs. Add and change leave the saving to TF_ChainAdd
 * and reload once that dialog is accepted, while delete goes to the server from here and then
 * drops the one row locally. Change and delete need a current row and return silently without one.
 */
#include "backoffice/settings/p_Chain.h"

#include "backoffice/settings/p_ChainAdd.h"
#include "core/lists/EditListBar.h"
#include "core/lists/ListKit.h"
#include "core/lists/UiBuilder.h"
#include "core/net/CallPath.h"
#include "core/net/KeptSaves.h"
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
    DBGridEh1 = lists::listGrid(this, "DBGridEh1", &CDS_Chain,
                                {{"Chain_ID", "分店编号", 80, lists::Foot::Caption}, {"Chain_Name", "分店名称", 140, lists::Foot::Count},
                                 {"Chain_Tel", "联系电话", 100}, {"Chain_Address", "联系地址", 200}, {"Chain_Stop", "是否停用", 70},
                                 {"Chain_bz", "备注", 160}});
    // 添加分店 修改分店 (also a double click) 删除分店 导出分店 打印 退出, then
    // "显示禁用分店"; the grid menu: 设置显示列, the three, 导出 and 打印.
    lists::BarSpec spec{{"SpeedButton5", "SpeedButton7", "SpeedButton8", "SpeedButton12", "SpeedButton13", "SpeedButton10"},
                        {[this] { SpeedButton5Click(); }, [this] { SpeedButton7Click(); }, [this] { SpeedButton8Click(); }}};
    spec.captions = {QStringLiteral("添加分店"), QStringLiteral("修改分店"), QStringLiteral("删除分店"), {}, {},
                     QStringLiteral("导出分店")};
    using P = lists::Place;
    spec.order = {P::Add, P::Edit, P::Remove, P::Export, P::Print, P::Exit};
    spec.exit = [this] { reject(); };
    const lists::ListBar bar = lists::listBar(this, DBGridEh1, spec);
    CheckBox1 = ui::checkBox(this, "CheckBox1", QStringLiteral("显示禁用分店"));
    lists::addAfterButtons(bar, CheckBox1);
    setLayout(ui::column({bar.row, ui::stretched(DBGridEh1)}));

    // clicked, unlike toggled, is not sent by setChecked, so ticking the box from code would not
    // reload the list.
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { Open_Chain(showAll()); });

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
    // The reload fetches the rows anew, so the branch is found again by its number, which the
    // dialog keeps locked during a change.
    CDS_Chain.locate(QStringLiteral("Chain_ID"), dlg.outcome().id);
}

void TF_Chain::SpeedButton8Click()
{
    if (!CDS_Chain.active() || CDS_Chain.currentRow() < 0)
        return;
    const QString id = CDS_Chain.asString(QStringLiteral("Chain_ID"));
    // Tested before the question, so nobody is asked to confirm a delete that is then refused.
    if (id == packets::headOfficeId()) {
        msg::info(chains::headOfficeRefusal());
        return;
    }
    if (!msg::ask(chains::deleteQuestion()))
        return;
    // The second text carries the branch number: deleting 05 gives "branchdelete:05", so deletes
    // of two branches differ in it.
    const Saving saving(QStringLiteral("分店删除"), QStringLiteral("branchdelete:") + id);
    if (!deleteUnlessInUse(chains::deleteSql(id), saving, chains::stillThereSql(id), chains::inUseRefusal()))
        return; // told why; the row stays
    // Takes the row out of the loaded list without a reload. deleteRecord has no row argument, so
    // it runs only once locate has found this number; otherwise a different branch could vanish
    // from the grid.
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
    // Keys not handled above must reach QDialog, which for example closes the dialog on Esc.
    QDialog::keyPressEvent(event);
}

void TF_Chain::done(int r)
{
    // Accepting, rejecting and closing the window all pass through done, so the layout is stored
    // whichever way the dialog ends. The flag keeps a second call from writing it again.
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
