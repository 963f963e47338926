/*
 * Builds a list page's button bar, grid menu and columns from declarations. listBar() first
 * settles what each standard button runs, filling in defaults where the BarSpec leaves print, exit
 * or title empty, then lays the buttons out in the declared or default order. The double click and
 * the grid menu use the same row functions, so an edit behaves alike from each. Place::Kind
 * doubles as the index into the names, captions, functions and result pointers, so these must all
 * keep one order. The callbacks hold copies of the functions they need, because they run after
 * listBar() has returned and the BarSpec may be gone.
 */
#include "core/lists/EditListBar.h"

#include "core/lists/ListKit.h"
#include "core/lists/UiBuilder.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

namespace lists {

const EditListBarNames kToolButtonNames = {"ToolButton_Add", "ToolButton_Edit", "ToolButton_Delete",
                                           "ToolButton_Print", "ToolButton_Exit", "ToolButton_Export"};
const EditListBarNames kSpeedButtonNames = {"SpeedButton5", "SpeedButton7", "SpeedButton8",
                                            "SpeedButton12", "SpeedButton13", "SpeedButton11"};

namespace {

const char *const kCaptions[6] = {"添加", "修改", "删除", "打印", "退出", "导出"};

// Print and export under the page's right, when it has one.
std::function<void()> guarded(const std::function<bool()> &may, std::function<void()> run)
{
    // Without a right the function is returned as it is; with one, the right is asked again at
    // each run, so a change of rights takes effect without rebuilding the bar.
    if (!may)
        return run;
    return [may, run = std::move(run)] {
        if (may())
            run();
    };
}

// The page the bar stands on: the list page (or dialog) the widget belongs
// to, also when the bar is on one of its tabs. Asked when a button runs:
// a tab's widget is parented only after the bar is made.
QWidget *listPageOf(QWidget *w)
{
    // Starts at the widget itself and stops at the nearest list page or window, so a bar inside a
    // tab finds the page around the tabs rather than the main window.
    for (QWidget *p = w; p; p = p->parentWidget())
        if (qobject_cast<TListPage *>(p) || p->isWindow())
            return p;
    return w;
}

QString caption(const BarSpec &spec, int i)
{
    return spec.captions[size_t(i)].isEmpty() ? QString::fromUtf8(kCaptions[i]) : spec.captions[size_t(i)];
}

// 添加 修改 删除, the page's own, 打印 退出 导出.
Order defaultOrder(const BarSpec &spec)
{
    Order order{Place::Add, Place::Edit, Place::Remove};
    for (size_t i = 0; i < spec.own.size(); ++i)
        order.push_back(Place::ownButton(int(i)));
    order.insert(order.end(), {Place::Print, Place::Exit, Place::Export});
    return order;
}

} // namespace

Order exportPrintExit(int own)
{
    Order order{Place::Export, Place::Print, Place::Exit};
    for (int i = 0; i < own; ++i)
        order.push_back(Place::ownButton(i));
    return order;
}

ListBar listBar(QWidget *page, DataGrid *grid, const BarSpec &spec)
{
    ListBar b;
    b.row = spec.row ? spec.row : ui::row({});
    const auto make = [&](const char *name, const QString &caption, const std::function<void()> &run) {
        QAbstractButton *button = nullptr;
        if (spec.pushButtons) {
            QPushButton *push = ui::button(page, name, caption);
            // Qt makes push buttons in a dialog auto-default, so without this Enter could press
            // one of them.
            push->setAutoDefault(false);
            button = push;
        } else {
            button = ui::toolButton(page, name, caption);
        }
        // An empty function is left unconnected, since calling it on a click would throw; the
        // button then shows but does nothing.
        if (run)
            QObject::connect(button, &QAbstractButton::clicked, page, run);
        b.row->addWidget(button);
        return button;
    };
    const auto standard = [&](int i, const std::function<void()> &run) -> QAbstractButton * {
        // A button without a name is not made, and its pointer in the ListBar stays null even if
        // the order places it.
        if (!spec.names[size_t(i)])
            return nullptr;
        return make(spec.names[size_t(i)], caption(spec, i), run);
    };
    const std::function<DataGrid *()> printed = spec.printed ? spec.printed : [grid] { return grid; };
    const std::function<QString()> title =
        spec.printTitle ? spec.printTitle : [page] { return listPageOf(page)->windowTitle(); };
    const std::function<void()> print =
        guarded(spec.mayPrint, spec.print ? spec.print : [printed, title] { PrintGrid(printed(), title()); });
    const std::function<void()> exportTo = guarded(spec.mayPrint, [printed] { SaveExcel(printed()); });

    const std::function<void()> exit = spec.exit ? spec.exit : std::function<void()>([page] { listPageOf(page)->close(); });
    const std::function<void()> standardRuns[6] = {spec.rows.add, spec.rows.edit, spec.rows.remove, print, exit, exportTo};
    QAbstractButton **standardButtons[6] = {&b.add, &b.edit, &b.remove, &b.print, &b.exit, &b.exportTo};
    for (const Place &place : spec.order.empty() ? defaultOrder(spec) : spec.order) {
        if (place.kind == Place::Own) {
            const OwnButton &own = spec.own.at(size_t(place.own));
            make(own.name, own.caption, own.run);
        } else {
            *standardButtons[place.kind] = standard(place.kind, standardRuns[place.kind]);
        }
    }
    if (b.exit && !spec.exitHint.isEmpty())
        b.exit->setToolTip(spec.exitHint);
    // addAfterButtons() counts on this stretch being the last item of the row.
    b.row->addStretch();

    if (spec.doubleClickEdits && spec.rows.edit)
        QObject::connect(grid, &DataGrid::doubleClicked, page, spec.rows.edit);
    if (spec.rowMenu) {
        b.menu = AddGridMenu(grid, title, spec.mayPrint);
        const QList<QAction *> kit = b.menu->actions(); // 设置显示列 导出 打印
        const auto placesPrint = [](const Place &p) { return p.kind == Place::Export || p.kind == Place::Print; };
        const bool whole = std::any_of(spec.menu.begin(), spec.menu.end(), placesPrint);
        if (whole) {
            // Removing an action does not delete it, so both can be added back below at their
            // declared places; one that spec.menu does not place stays off the menu.
            b.menu->removeAction(kit[1]);
            b.menu->removeAction(kit[2]);
            kit[1]->setText(caption(spec, Place::Export));
        }
        // The row actions in their order; on a whole menu, the kit's export
        // and print at their places too.
        QList<QPair<QString, std::function<void()>>> actions;
        const bool ownMenu = !spec.menu.empty();
        for (const Place &place : ownMenu ? spec.menu : (spec.order.empty() ? defaultOrder(spec) : spec.order)) {
            if (place.kind == Place::Own) {
                const OwnButton &own = spec.own.at(size_t(place.own));
                // inMenu counts only when the menu follows the bar; a declared menu shows each own
                // button it places.
                if (ownMenu || own.inMenu)
                    actions.append({own.caption, own.run});
            } else if (place.kind <= Place::Remove && spec.names[size_t(place.kind)] && standardRuns[place.kind]) {
                actions.append({caption(spec, place.kind), standardRuns[place.kind]});
            } else if (whole && placesPrint(place)) {
                // These two were wired by AddGridMenu(), so the loop goes on before the connection
                // below, which would take the last row action instead.
                b.menu->addAction(kit[place.kind == Place::Export ? 1 : 2]);
                continue;
            } else {
                continue;
            }
            if (whole)
                QObject::connect(b.menu->addAction(actions.last().first), &QAction::triggered, page, actions.last().second);
        }
        if (!whole)
            InsertRowActions(b.menu, actions);
    }
    return b;
}

void addAfterButtons(const ListBar &bar, QWidget *control)
{
    // With six buttons and the stretch there are 7 items, so the stretch is at 6; the gap goes in
    // at 6, the control at 7, and the stretch moves to 8. A later call therefore adds its control
    // after this one.
    const int stretch = bar.row->count() - 1;
    bar.row->insertSpacing(stretch, 12);
    bar.row->insertWidget(stretch + 1, control);
}

void addColumns(DataGrid *grid, const QVector<Column> &columns, const QString &band)
{
    const QString over = band.isEmpty() ? QString() : band + QLatin1Char('|');
    for (const Column &c : columns) {
        const int i = grid->addColumn(c.field, over + c.title, c.width);
        switch (c.foot) {
        case Foot::None:
            break;
        case Foot::Caption:
            grid->setFooterText(i, QStringLiteral("记录数："));
            break;
        case Foot::Count:
            grid->setFooterCount(i);
            break;
        case Foot::Sum:
            grid->setFooterSum(i, c.decimals);
            break;
        }
    }
}

DataGrid *listGrid(QWidget *page, const char *name, DataSet *ds, const QVector<Column> &columns, const QString &band)
{
    auto *grid = ui::named(new DataGrid(page), name);
    grid->setDataSet(ds);
    addColumns(grid, columns, band);
    return grid;
}

} // namespace lists
