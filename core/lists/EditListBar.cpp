#include "core/lists/EditListBar.h"

#include "core/lists/ListKit.h"
#include "core/lists/UiBuilder.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

namespace lists {

const EditListBarNames kToolButtonNames = {"ToolButton_Add", "ToolButton_Edit", "ToolButton_Delete",
                                           "ToolButton_Print", "ToolButton_Exit", "ToolButton_Export"};
const EditListBarNames kSpeedButtonNames = {"SpeedButton5", "SpeedButton7", "SpeedButton8",
                                            "SpeedButton12", "SpeedButton13", "SpeedButton11"};

EditListBar addEditListBar(QWidget *page, QHBoxLayout *bar, const EditListBarNames &names, const QString &exitHint)
{
    EditListBar b;
    b.add = ui::toolButton(page, names[0], QStringLiteral("添加"));
    b.edit = ui::toolButton(page, names[1], QStringLiteral("修改"));
    b.remove = ui::toolButton(page, names[2], QStringLiteral("删除"));
    b.print = ui::toolButton(page, names[3], QStringLiteral("打印"));
    b.exit = ui::toolButton(page, names[4], QStringLiteral("退出"));
    if (!exitHint.isEmpty())
        b.exit->setToolTip(exitHint);
    b.exportTo = ui::toolButton(page, names[5], QStringLiteral("导出"));
    ui::add(bar, {b.add, b.edit, b.remove, b.print, b.exit, b.exportTo});
    return b;
}

QMenu *addRowMenu(QWidget *page, DataGrid *grid, const RowActions &rows)
{
    QMenu *menu = AddGridMenu(grid, [page] { return page->windowTitle(); });
    InsertRowActions(menu, {{QStringLiteral("添加"), rows.add},
                            {QStringLiteral("修改"), rows.edit},
                            {QStringLiteral("删除"), rows.remove}});
    return menu;
}

void connectEditListBar(const EditListBar &bar, QWidget *page, DataGrid *grid, const RowActions &rows,
                        const std::function<void()> &exit)
{
    QObject::connect(bar.add, &QToolButton::clicked, page, rows.add);
    QObject::connect(bar.edit, &QToolButton::clicked, page, rows.edit);
    QObject::connect(bar.remove, &QToolButton::clicked, page, rows.remove);
    QObject::connect(bar.print, &QToolButton::clicked, page, [page, grid] { PrintGrid(grid, page->windowTitle()); });
    QObject::connect(bar.exportTo, &QToolButton::clicked, page, [grid] { SaveExcel(grid); });
    QObject::connect(bar.exit, &QToolButton::clicked, page, exit);
    QObject::connect(grid, &DataGrid::doubleClicked, page, rows.edit);
}

} // namespace lists
