#pragma once
// The list-page kit's bar and columns. A list page declares its bar — which
// of the standard buttons it has ("添加" "修改" "删除" "打印" "退出" "导出")
// and its own, in the order the page lays them out, their objectNames (each
// page keeps its own: they are its test handles), the right that guards
// print and export — and its grid's columns as a table; the kit makes the
// buttons and the columns and wires print (under the page's windowTitle),
// export, exit, the double click and the grid menu.
//
//   DBGridEh1 = lists::listGrid(this, "DBGridEh1", &CDS_Hylx, {
//       {"Hylx_ID", "类型编号", 80, lists::Foot::Caption}, {"Hylx_Mc", "类型名称", 140, lists::Foot::Count}, ...});
//   lists::BarSpec bar{lists::kToolButtonNames, {[this] { AddClick(); }, [this] { EditClick(); },
//                                                [this] { DeleteClick(); }}};
//   bar.exitHint = QStringLiteral("快捷键是：Esc");
//   const lists::ListBar b = lists::listBar(this, DBGridEh1, bar);   // b.row: the laid-out buttons
//
// The page's logic file holds its query and its delete statement; the page
// keeps its filter and current row in its own `State` and shows it with
// render().

#include <QList>
#include <QPair>
#include <QString>
#include <QVector>

#include <array>
#include <functional>
#include <initializer_list>
#include <vector>

class DataGrid;
class DataSet;
class QAbstractButton;
class QHBoxLayout;
class QMenu;
class QToolButton;
class QWidget;

namespace lists {

// The objectNames of the six standard buttons, in the bar's order
// (添加 修改 删除 打印 退出 导出); nullptr: the page has no such button.
using EditListBarNames = std::array<const char *, 6>;
// "ToolButton_Add" "ToolButton_Edit" "ToolButton_Delete" "ToolButton_Print" "ToolButton_Exit" "ToolButton_Export"
extern const EditListBarNames kToolButtonNames;
// "SpeedButton5" "SpeedButton7" "SpeedButton8" "SpeedButton12" "SpeedButton13" "SpeedButton11"
extern const EditListBarNames kSpeedButtonNames;

struct RowActions {
    std::function<void()> add, edit, remove;
};

// A button of the page's own ("销假", "转正"...), laid out after "删除"; it
// also goes into the grid menu unless inMenu is false.
struct OwnButton {
    const char *name;
    QString caption;
    std::function<void()> run;
    bool inMenu = true;
};

// A place on the bar or in the grid menu: one of the standard buttons, or
// the page's own button at index `own` of BarSpec::own.
struct Place {
    enum Kind { Add, Edit, Remove, Print, Exit, Export, Own };
    Kind kind;
    int own = 0;
    Place(Kind k) : kind(k) {} // a standard place reads as its name: {Place::Export, Place::Print}
    static Place ownButton(int index)
    {
        Place p(Own);
        p.own = index;
        return p;
    }
};
using Order = std::vector<Place>;
// "导出" "打印" "退出", then the page's first `own` own buttons: the order
// of the query and report pages.
Order exportPrintExit(int own = 0);

struct BarSpec {
    EditListBarNames names{};
    RowActions rows;           // empty functions for the buttons a page lacks
    std::vector<OwnButton> own;
    // Asked before print and export (a Check_Qx of the page's item, which
    // tells the operator itself); none: both are open to all.
    std::function<bool()> mayPrint;
    // The grid print and export take (a page of tabs: the shown tab's);
    // none: the grid the bar is made for.
    std::function<DataGrid *()> printed;
    // The print title; none: the windowTitle of the list page (or dialog)
    // the bar is on, also from one of its tabs.
    std::function<QString()> printTitle;
    // What "打印" does where a tab prints other than its grid (a report's
    // summary form); none: the `printed` grid under the print title.
    std::function<void()> print;
    std::function<void()> exit; // none: the list page (or dialog) the bar is on closes
    QString exitHint;           // the tooltip of "退出"
    // Captions where a page's differ ("导出会员"), by the standard index.
    std::array<QString, 6> captions{};
    // QPushButton instead of QToolButton (the member lists' bars); never
    // the one Enter presses.
    bool pushButtons = false;
    bool doubleClickEdits = true; // a double click on the grid runs rows.edit
    bool rowMenu = true;          // the grid menu with the row actions and the own buttons
    QHBoxLayout *row = nullptr;   // the row the buttons join (a query bar's); none: a row of their own
    // The bar's order, each button the page has once; none: 添加 修改 删除,
    // the own buttons, 打印 退出 导出.
    Order order;
    // The row actions of the grid menu (between "设置显示列" and "导出"), of
    // 添加 修改 删除 and the own buttons; none: those of the bar in its
    // order, without the own buttons that are not inMenu. An order that
    // places 导出 or 打印 as well lays out the whole menu after
    // "设置显示列" (export under its caption, "导出会员").
    Order menu;
};

struct ListBar {
    QHBoxLayout *row = nullptr; // the buttons, in order, then a stretch
    QAbstractButton *add = nullptr, *edit = nullptr, *remove = nullptr, *print = nullptr, *exit = nullptr,
                    *exportTo = nullptr;
    QMenu *menu = nullptr;      // the grid menu (rowMenu), for the page's further actions
};

// Makes the declared bar for the grid of `page`.
ListBar listBar(QWidget *page, DataGrid *grid, const BarSpec &spec);
// A control of the page's own after the buttons, 12 pixels apart ("显示禁用类型").
void addAfterButtons(const ListBar &bar, QWidget *control);

// ---- the column table ------------------------------------------------------

enum class Foot { None, Caption, Count, Sum }; // Caption: "记录数：" in the footer
// Texts as written in the table ("会员卡号"), or made at run time where the
// columns follow the data (a day of the attendance sheet).
struct Column {
    QString field;
    QString title;
    int width = 80;
    Foot foot = Foot::None;
    int decimals = 2; // of a Sum footer: 0 for counts
};
// With a band, every title stands under it ("band|title", a two-level title).
void addColumns(DataGrid *grid, const QVector<Column> &columns, const QString &band = QString());
// A grid named `name` on `page` over `ds` with those columns.
DataGrid *listGrid(QWidget *page, const char *name, DataSet *ds, const QVector<Column> &columns,
                   const QString &band = QString());

} // namespace lists
