/*
 * Gives list pages their shared grid behaviour, from look and sorting to preview, export, date
 * ranges and saved layouts. Printing, export, sorting and the column chooser return without a
 * message when there is no usable grid. The preview and the column chooser run through
 * execDialog(), and the export name comes from a chooser, both held in file-level variables that
 * can be replaced. TListPage ties layouts to the page's life: the page calls restoreLayouts() once
 * its grids are set up, and closing writes them back. The menu built by AddGridMenu() is extended
 * by InsertRowActions(), which finds its place by an entry's text.
 */
#include "core/lists/ListKit.h"
#include "core/net/BusyCursor.h"

#include "core/lists/p_SeTtitle.h"
#include "core/public/AppPaths.h"
#include "core/lists/UiBuilder.h"
#include "platform/base/Clock.h"
#include "platform/base/ini/IniFile.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/ui/grid/GridPrinter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QFileDialog>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>

namespace lists {
namespace {
DialogRunner g_runner;
SaveNameChooser g_chooser;
} // namespace

void setDialogRunner(DialogRunner runner) { g_runner = std::move(runner); }
int execDialog(QDialog *dialog) { return g_runner ? g_runner(dialog) : dialog->exec(); }
void setSaveNameChooser(SaveNameChooser chooser) { g_chooser = std::move(chooser); }
} // namespace lists

namespace {

const char *const SortHooked = "pranaDsSortHooked";

bool hasRows(DataGrid *grid)
{
    return grid && grid->dataSet() && grid->dataSet()->active() && !grid->dataSet()->isEmpty();
}

// The title of the page (or dialog) the grid is on, also from one of its
// tabs; empty when that page has none.
QString pageTitleOf(const QWidget *grid)
{
    // The title is checked before the stop, so a list page's own title counts, but an untitled
    // page ends the search instead of taking the main window's title.
    for (const QWidget *p = grid->parentWidget(); p; p = p->parentWidget()) {
        if (!p->windowTitle().isEmpty())
            return p->windowTitle();
        if (qobject_cast<const TListPage *>(p) || p->isWindow())
            break;
    }
    return QString();
}

} // namespace

void SetDBGrid(QWidget *Sender)
{
    if (!Sender)
        return;
    for (DataGrid *grid : Sender->findChildren<DataGrid *>()) {
        QTableView *view = grid->view();
        grid->setFrameShape(QFrame::Box); // flat
        grid->setLineWidth(1);
        QPalette pal = view->palette();
        pal.setColor(QPalette::Base, QColor(231, 245, 251));
        view->setPalette(pal);
        view->verticalHeader()->setVisible(true); // the indicator with record numbers
        grid->header()->setTitleHeight(18);
        grid->header()->setSectionsMovable(true);
        grid->header()->setSectionResizeMode(QHeaderView::Interactive);
        view->setShowGrid(true);
        view->setWordWrap(false);
        view->setTabKeyNavigation(true);
        view->setCornerButtonEnabled(false);
        grid->setProperty("enterAsTab", true);
        grid->setProperty("confirmDelete", true);
        grid->setProperty("cancelOnExit", true);
        grid->setFooterVisible(true);
        // 15 pixels as designed, but never less than the font needs.
        grid->setRowHeight(std::max(15, view->fontMetrics().height() + 3));

        const int tag = grid->tag();
        bool sorts = false;
        if (tag == 0 || tag == 1) {
            const bool editable = tag == 1;
            grid->setEditable(editable);
            sorts = !editable;
            grid->setAutoSortMarkers(sorts);
        } else if (tag == 2) {
            sorts = true;
            grid->setAutoSortMarkers(true);
            grid->setProperty("showHints", true);
        }
        // SetDBGrid() can run more than once on a grid; the property keeps the title click from
        // being connected again, which would sort twice per click.
        if (sorts && !grid->property(SortHooked).toBool()) {
            grid->setProperty(SortHooked, true);
            QObject::connect(grid, &DataGrid::titleClicked, grid, [grid](int column) {
                // Tag 1 set later turns the sort off again.
                if (grid->tag() == 0 || grid->tag() == 2)
                    DsSort(grid, column);
            });
        }
        // Every title acts as a button.
        grid->header()->setSectionsClickable(true);
    }
}

void DsSort(DataGrid *grid, int column)
{
    if (!grid || column < 0 || column >= grid->columnCount())
        return;
    DataSet *ds = grid->dataSet();
    if (!ds || !ds->active())
        return;
    const FieldDef *field = ds->findField(grid->column(column).fieldName);
    if (!field || field->type == FieldType::Memo || field->type == FieldType::Blob)
        return;
    // Down means ascending; with any other marker the field is also passed to addIndex() as the
    // descending one.
    const bool ascending = grid->sortMarker(column) == SortMarker::Down;
    const QString px = QStringLiteral("px");
    // One reset for the whole change, so the grid never sees the rows
    // without an index in between (which would clear its markers).
    ds->disableControls();
    const QString selected = ds->indexName();
    if (!selected.isEmpty()) {
        ds->setIndexName(QString());
        ds->deleteIndex(selected);
    }
    // Covers a "px" that exists without being the selected index, so the name is free for
    // addIndex().
    ds->deleteIndex(px);
    ds->addIndex(px, field->name, ascending ? QString() : field->name);
    ds->setIndexName(px);
    ds->enableControls();
}

void PrintGrid(DataGrid *pDBGridEh, const QString &Title)
{
    if (!hasRows(pDBGridEh))
        return;
    GridPrinter gp(pDBGridEh);
    gp.setTitle(Title);
    QPrinter printer(QPrinter::HighResolution);
    gp.preparePrinter(&printer);
    printer.setDocName(Title);
    // The paint callback holds gp by reference and the dialog holds the printer by pointer, so
    // both must outlive dlg. Being declared earlier, they are destroyed after it.
    QPrintPreviewDialog dlg(&printer, pDBGridEh->window());
    dlg.setWindowTitle(Title);
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [&gp](QPrinter *p) { gp.print(p); });
    // The dialog has no zoom setting of its own, so its inner preview widget is looked up, and the
    // zoom is left alone if none is found.
    if (auto *preview = dlg.findChild<QPrintPreviewWidget *>())
        preview->setZoomMode(QPrintPreviewWidget::FitToWidth);
    dlg.resize(900, 700);
    lists::execDialog(&dlg);
}

void SaveExcel(DataGrid *sDBGridEh)
{
    if (!hasRows(sDBGridEh))
        return;
    const QString filter = QStringLiteral("Excel 97-2003 (*.xls)");
    QString name = lists::g_chooser ? lists::g_chooser(sDBGridEh->window(), filter)
                                    : QFileDialog::getSaveFileName(sDBGridEh->window(), QString(), QString(), filter);
    if (name.isEmpty())
        return;
    // "list" becomes "list.xls" and "LIST.XLS" stays, while "list.xlsx" becomes "list.xlsx.xls".
    if (!name.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive))
        name += QStringLiteral(".xls");
    QString error;
    bool ok;
    {
        // The block ends busy before the result is shown, so the wait state covers only the export
        // itself.
        BusyCursor busy;
        ok = sDBGridEh->exportXls(name, &error, pageTitleOf(sDBGridEh));
    }
    if (ok)
        msg::info(QStringLiteral("导出完成！"));
    else
        msg::error(QStringLiteral("导出失败：") + error);
}

void SeTtitle(DataGrid *T_DBGridEh)
{
    if (!T_DBGridEh)
        return;
    // The chooser works in display order, so position i has to go back through order[i]. With
    // order {2, 0, 1}, the first tick belongs to column 2.
    const QVector<int> order = T_DBGridEh->visualOrder();
    TF_SeTtitle::Input columns;
    for (int l : order)
        columns.append({T_DBGridEh->columnTitle(l), T_DBGridEh->isColumnVisible(l)});
    TF_SeTtitle dlg(columns, T_DBGridEh->window());
    if (lists::execDialog(&dlg) != QDialog::Accepted)
        return;
    const QList<bool> visible = dlg.outcome().visible;
    for (int i = 0; i < order.size() && i < visible.size(); ++i)
        T_DBGridEh->setColumnVisible(order[i], visible[i]);
}

void Set_Select_Date(QDateTimeEdit *ds1, QDateTimeEdit *ds2, QAbstractButton *Bit, int zt)
{
    if (zt < 0 || zt > 7 || !ds1 || !ds2)
        return;
    const QDate today = Clock::today();
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday: a Wednesday goes back 1 - 3 = -2 days, a
    // Sunday 1 - 7 = -6, so Sunday closes the week rather than opening it.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    const QDate firstOfMonth(today.year(), today.month(), 1);
    QDate from = today, to = today;
    switch (zt) {
    case 1: from = to = today.addDays(-1); break;
    case 2: from = to = today.addDays(-2); break;
    case 3: from = monday; break;
    case 4: from = monday.addDays(-7); to = monday.addDays(-1); break;
    case 5: from = firstOfMonth; break;
    // Stepping back a day from the first of this month gives the right end for any month length;
    // in January the start falls in December of the year before.
    case 6: from = firstOfMonth.addMonths(-1); to = firstOfMonth.addDays(-1); break;
    case 7: from = QDate(2000, 1, 1); break;
    default: break;
    }
    ds1->setDate(from);
    ds2->setDate(to);
    // Clicked last, so a query that reads the pickers sees both new dates.
    if (Bit)
        Bit->click();
}

QMenu *CreateDateMenu(QWidget *parent, const std::function<void(int zt)> &onPick)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("PopupMenu_Date"));
    const QStringList items = {QStringLiteral("今天"), QStringLiteral("昨天"), QStringLiteral("前天"), QStringLiteral("本周"),
                               QStringLiteral("上周"), QStringLiteral("本月"), QStringLiteral("上月"), QStringLiteral("所有")};
    // The position in the list is the zt that Set_Select_Date() expects, so inserting or moving an
    // item shifts the ranges.
    for (int tag = 0; tag < items.size(); ++tag) {
        QAction *a = menu->addAction(items[tag]);
        a->setData(tag);
        QObject::connect(a, &QAction::triggered, menu, [onPick, tag] {
            if (onPick)
                onPick(tag);
        });
        if (tag == 2 || tag == 6)
            menu->addSeparator();
    }
    return menu;
}

QMenu *CreateDateMenu(QWidget *parent, QDateTimeEdit *ds1, QDateTimeEdit *ds2, QAbstractButton *Bit)
{
    // Guarded pointers, because the menu may outlive the pickers: if either is gone a pick does
    // nothing, and if only the button is gone the dates are set without a click.
    QPointer<QDateTimeEdit> a(ds1), b(ds2);
    QPointer<QAbstractButton> bit(Bit);
    return CreateDateMenu(parent, [a, b, bit](int zt) {
        if (a && b)
            Set_Select_Date(a, b, bit, zt);
    });
}

QToolButton *QuickDateButton(QWidget *parent, const char *name, QMenu *menu)
{
    QToolButton *b = ui::menuButton(parent, name, QStringLiteral("快速日期▼"), menu);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

void InsertRowActions(QMenu *menu, const QList<QPair<QString, std::function<void()>>> &actions)
{
    // If no entry reads "导出", this stays null and insertAction() appends the actions at the end.
    QAction *before = nullptr;
    for (QAction *a : menu->actions())
        if (a->text() == QStringLiteral("导出")) {
            before = a;
            break;
        }
    for (const auto &[text, run] : actions) {
        auto *a = new QAction(text, menu);
        menu->insertAction(before, a);
        QObject::connect(a, &QAction::triggered, menu, run);
    }
}

QMenu *AddGridMenu(DataGrid *grid, const std::function<QString()> &printTitle, const std::function<bool()> &mayPrint)
{
    auto *menu = new QMenu(grid);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    // The order and the text "导出" are relied on elsewhere: listBar() takes export and print as
    // actions 1 and 2, and InsertRowActions() looks for that text.
    QObject::connect(menu->addAction(QStringLiteral("设置显示列")), &QAction::triggered, grid, [grid] { SeTtitle(grid); });
    QObject::connect(menu->addAction(QStringLiteral("导出")), &QAction::triggered, grid, [grid, mayPrint] {
        if (!mayPrint || mayPrint())
            SaveExcel(grid);
    });
    QObject::connect(menu->addAction(QStringLiteral("打印")), &QAction::triggered, grid, [grid, printTitle, mayPrint] {
        if (!mayPrint || mayPrint())
            PrintGrid(grid, printTitle ? printTitle() : QString());
    });
    QTableView *view = grid->view();
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area the position comes in viewport coordinates, so it is mapped from the
    // viewport and not from the view.
    QObject::connect(view, &QWidget::customContextMenuRequested, menu,
                     [menu, view](const QPoint &pos) { menu->popup(view->viewport()->mapToGlobal(pos)); });
    return menu;
}

void RestoreGridLayout(DataGrid *grid, const QString &section)
{
    // A grid without an objectName has no name to keep its layout under, so it is skipped here and
    // in SaveGridLayout().
    if (grid && !grid->objectName().isEmpty())
        grid->restoreLayout(IniFile(apppaths::gridIni()), section);
}

void SaveGridLayout(DataGrid *grid, const QString &section)
{
    if (!grid || grid->objectName().isEmpty())
        return;
    IniFile ini(apppaths::gridIni());
    grid->saveLayout(ini, section);
}

namespace {

QList<DataGrid *> gridsUnder(QWidget *owner, const QStringList &only)
{
    // A null owner gives an empty list, and an empty `only` keeps every grid.
    QList<DataGrid *> grids = owner ? owner->findChildren<DataGrid *>() : QList<DataGrid *>();
    if (!only.isEmpty())
        grids.removeIf([&only](const DataGrid *g) { return !only.contains(g->objectName()); });
    return grids;
}

} // namespace

void RestoreGridLayouts(QWidget *owner, const QString &section, const QStringList &only)
{
    for (DataGrid *grid : gridsUnder(owner, only))
        RestoreGridLayout(grid, section);
}

void SaveGridLayouts(QWidget *owner, const QString &section, const QStringList &only)
{
    for (DataGrid *grid : gridsUnder(owner, only))
        SaveGridLayout(grid, section);
}

TListPage::TListPage(const QString &name, QWidget *parent) : QWidget(parent)
{
    setObjectName(name);
}

void TListPage::closeEvent(QCloseEvent *event)
{
    // A page can get more than one close event; only the first writes the layouts.
    if (!m_saved) {
        saveLayouts();
        m_saved = true;
    }
    QWidget::closeEvent(event);
}

void TListPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // close() brings the event to closeEvent(), so Esc saves the layouts as well.
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

QDateEdit *NewDatePicker(QWidget *parent, const char *name)
{
    return ui::datePicker(parent, name);
}

QPushButton *AddPeriodBar(QWidget *owner, QHBoxLayout *bar, QDateEdit *&ds1, QDateEdit *&ds2, const QString &caption,
                          const char *name1, const char *name2)
{
    bar->addWidget(ui::label(owner, caption));
    ds1 = NewDatePicker(owner, name1);
    bar->addWidget(ds1);
    bar->addWidget(ui::label(owner, QStringLiteral("至")));
    ds2 = NewDatePicker(owner, name2);
    bar->addWidget(ds2);
    // Made before the quick button, whose menu needs it to click, but added to the row after it.
    // Both pickers must be set by then too, since the menu takes their pointers at once.
    auto *query = ui::button(owner, "BitBtn1", QStringLiteral("查询"));
    QToolButton *quick = ui::menuButton(owner, "SpeedButton_Date", QStringLiteral("▼"), CreateDateMenu(owner, ds1, ds2, query));
    bar->addWidget(quick);
    bar->addWidget(query);
    return query;
}
