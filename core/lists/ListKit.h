#pragma once
// The list-page kit: the common grid look (SetDBGrid), the title-click sort
// (DsSort), printing (PrintGrid), spreadsheet export (SaveExcel), the column
// chooser (SeTtitle), the quick date ranges (Set_Select_Date and its menu)
// and the grid layouts kept in "Grid.ini" beside the program.
//
// A list page is a TListPage (objectName = its Grid.ini section) that
// declares its bar and its column table on core/lists/EditListBar.h:
//
//   TF_Xtsz_Hyklx(QWidget *parent) : TListPage(QStringLiteral("F_Xtsz_Hyklx"), parent)
//   {
//       setWindowTitle(QStringLiteral("会员类型"));                 // the tab and the print title
//       DBGridEh1 = lists::listGrid(this, "DBGridEh1", &CDS_Hylx,   // its keys in the section
//                                   {{"Hylx_ID", "类型编号", 80, lists::Foot::Caption}, ...});
//       const lists::ListBar bar = lists::listBar(this, DBGridEh1, {lists::kToolButtonNames, {add, edit, remove}});
//       setLayout(ui::column({bar.row, ui::stretched(DBGridEh1)}));
//       SetDBGrid(this);                                             // look and Tag behaviour
//       render();
//       Query();                                                     // the logic file's query
//       restoreLayouts();                                            // after SetDBGrid and the first query
//   }
//   // Closing the page (close(), Esc) saves the layouts of all its grids, or
//   // of those named by keepLayoutsOf({"DBGridEh2"}) before restoreLayouts().
//
// The page's datasets are its list state (public where another part fills
// or reads them); its `State` holds its filter and the row a change left
// current, and render() shows it; its grids, buttons and filter boxes are
// private members, and a query reads the filter boxes when it runs.
// Dialogs the page opens take an input struct and hand back their outcome
// (core/lists/ScreenKit.h has the setters their render() uses).
//
// Date-range pages add two pickers, a "查询" button and
//   button->setMenu(CreateDateMenu(this, ds1, ds2, queryButton));
// A page whose one menu serves several tabs passes a callback instead:
//   CreateDateMenu(this, [this](int zt) { Set_Select_Date(tab()->from, tab()->to, tab()->query, zt); });
//
// Dialogs run through execDialog(), which tests replace (setDialogRunner);
// the export's file name comes from the save-name chooser (setSaveNameChooser).

#include "platform/ui/grid/DataGrid.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QDateEdit;
class QDateTimeEdit;
class QHBoxLayout;
class QPushButton;
class QToolButton;
class QDialog;
class QMenu;

// Applies the common look to every grid owned by Sender, then the options
// of each grid's Tag: 0 read-only with whole-row selection and the title
// sort; 1 editable cells, no row selection, no title sort; 2 the title sort
// and hints, the rest as the page made it; any other Tag only the look.
void SetDBGrid(QWidget *Sender);

// The title-click sort: replaces the selected index by the index "px" over
// the column's field, ascending when the column's marker points down.
// Nothing for a memo column or a grid without an open dataset.
void DsSort(DataGrid *grid, int column);

// Print preview of the grid with the title; nothing for an empty list.
void PrintGrid(DataGrid *pDBGridEh, const QString &Title);

// Asks for a file name and writes the grid as an Excel 97-2003 workbook
// (".xls" added unless the name ends so, letter case ignored), then shows
// "导出完成！"; a failed write shows why. Nothing for an empty list.
void SaveExcel(DataGrid *sDBGridEh);

// The column chooser: the ticked columns stay visible.
void SeTtitle(DataGrid *T_DBGridEh);

// Sets the two pickers to the range of zt (0 today, 1 yesterday, 2 the day
// before yesterday, 3 this week to today, 4 last week, 5 this month to
// today, 6 last month, 7 2000-01-01 to today; weeks begin on Monday) and
// clicks Bit. Any other zt does nothing.
void Set_Select_Date(QDateTimeEdit *ds1, QDateTimeEdit *ds2, QAbstractButton *Bit, int zt);

// The quick date-range menu "今天" … "所有" (Tag 0 to 7, separators after
// "前天" and "上月"). Each item's Tag is its action's data().
QMenu *CreateDateMenu(QWidget *parent, const std::function<void(int zt)> &onPick);
QMenu *CreateDateMenu(QWidget *parent, QDateTimeEdit *ds1, QDateTimeEdit *ds2, QAbstractButton *Bit);
// The button "快速日期▼" that pops that menu up on a click.
QToolButton *QuickDateButton(QWidget *parent, const char *name, QMenu *menu);

// A date box on today, "yyyy-MM-dd", with its calendar.
QDateEdit *NewDatePicker(QWidget *parent, const char *name);
// A query bar's period: caption, ds1 "至" ds2 (named name1, name2), the
// quick-range button "SpeedButton_Date" and "查询" (BitBtn1, returned). The
// quick ranges set the pickers and click "查询".
QPushButton *AddPeriodBar(QWidget *owner, QHBoxLayout *bar, QDateEdit *&ds1, QDateEdit *&ds2, const QString &caption,
                          const char *name1, const char *name2);

// The grid's pop-up menu "设置显示列", "导出", "打印" (printed with the title
// the function gives when asked), both under `mayPrint` when given (the
// page's right). Pages add their own actions to it.
QMenu *AddGridMenu(DataGrid *grid, const std::function<QString()> &printTitle,
                   const std::function<bool()> &mayPrint = {});
// A page's own row actions ("添加", "修改", "删除"...), in order, between
// "设置显示列" and "导出" of that menu; each runs its function.
void InsertRowActions(QMenu *menu, const QList<QPair<QString, std::function<void()>>> &actions);

// Layouts of every named grid under owner, in "Grid.ini" section `section`;
// with `only`, of the grids of those names alone.
void RestoreGridLayouts(QWidget *owner, const QString &section, const QStringList &only = {});
void SaveGridLayouts(QWidget *owner, const QString &section, const QStringList &only = {});
void RestoreGridLayout(DataGrid *grid, const QString &section);
void SaveGridLayout(DataGrid *grid, const QString &section);

// A docked list page: objectName is its "Grid.ini" section; Esc closes it;
// closing saves the layouts of its grids (the shell removes the tab after).
class TListPage : public QWidget
{
    Q_OBJECT
public:
    explicit TListPage(const QString &name, QWidget *parent = nullptr);
    void restoreLayouts()
    {
        if (m_keepLayouts)
            RestoreGridLayouts(this, objectName(), m_layoutGrids);
    }
    void saveLayouts()
    {
        if (m_keepLayouts)
            SaveGridLayouts(this, objectName(), m_layoutGrids);
    }
    // Only these grids (by objectName) keep a layout; none named, the
    // default: every grid of the page. Set before restoreLayouts().
    void keepLayoutsOf(const QStringList &gridNames) { m_layoutGrids = gridNames; }
    // No grid keeps a layout (a grid whose columns each query makes anew).
    void keepNoLayouts() { m_keepLayouts = false; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QStringList m_layoutGrids;
    bool m_keepLayouts = true;
    bool m_saved = false;
};

namespace lists {
// Runs a modal dialog; tests install their own runner.
using DialogRunner = std::function<int(QDialog *)>;
void setDialogRunner(DialogRunner runner); // empty: QDialog::exec
int execDialog(QDialog *dialog);

// Asks for the export file name ("" = cancelled); tests install their own.
using SaveNameChooser = std::function<QString(QWidget *parent, const QString &filter)>;
void setSaveNameChooser(SaveNameChooser chooser); // empty: the file dialog
} // namespace lists
