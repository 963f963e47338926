#pragma once
// The bar of a settings list that adds, changes and deletes rows: six
// text buttons "添加" "修改" "删除" "打印" "退出" "导出" in that order, and
// the grid menu "设置显示列" "添加" "修改" "删除" "导出" "打印". Each list
// keeps its own button names (they are its test handles) and its own
// handlers.
//
//   m_bar = lists::addEditListBar(this, bar, lists::kToolButtonNames, QStringLiteral("快捷键是：Esc"));
//   ... the grid ...
//   const lists::RowActions rows{[this] { AddClick(); }, [this] { EditClick(); }, [this] { DeleteClick(); }};
//   lists::addRowMenu(this, DBGridEh1, rows);
//   lists::connectEditListBar(m_bar, this, DBGridEh1, rows, [this] { close(); });

#include <QString>

#include <array>
#include <functional>

class DataGrid;
class QHBoxLayout;
class QMenu;
class QToolButton;
class QWidget;

namespace lists {

struct EditListBar {
    QToolButton *add = nullptr, *edit = nullptr, *remove = nullptr, *print = nullptr, *exit = nullptr,
                *exportTo = nullptr;
};
// The objectNames of the six buttons, in the bar's order.
using EditListBarNames = std::array<const char *, 6>;
// "ToolButton_Add" "ToolButton_Edit" "ToolButton_Delete" "ToolButton_Print" "ToolButton_Exit" "ToolButton_Export"
extern const EditListBarNames kToolButtonNames;
// "SpeedButton5" "SpeedButton7" "SpeedButton8" "SpeedButton12" "SpeedButton13" "SpeedButton11"
extern const EditListBarNames kSpeedButtonNames;

// Makes the six buttons and adds them to `bar`; `exitHint` is the tooltip of "退出".
EditListBar addEditListBar(QWidget *page, QHBoxLayout *bar, const EditListBarNames &names,
                           const QString &exitHint = QString());

struct RowActions {
    std::function<void()> add, edit, remove;
};
// The grid menu (AddGridMenu, printed under the page's title) with the
// row actions; the list may add its own after.
QMenu *addRowMenu(QWidget *page, DataGrid *grid, const RowActions &rows);
// "添加" "修改" "删除" and a double click (修改) run `rows`; "打印" prints the
// grid under the page's title, "导出" exports it; "退出" runs `exit`.
void connectEditListBar(const EditListBar &bar, QWidget *page, DataGrid *grid, const RowActions &rows,
                        const std::function<void()> &exit);

} // namespace lists
