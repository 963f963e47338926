#pragma once
// The list grid: a table over a DataSet with
//  - columns chosen by field name, with titles that may have two levels
//    written "a|b" (neighbouring columns with the same "a" share one
//    upper title cell);
//  - a footer row under the rows: a fixed text, the row count or the sum
//    of the column's field, per column;
//  - sort markers in the titles (the title-click sort itself is the
//    handler of titleClicked; the markers toggle before it runs: none or
//    Up -> Down (ascending), Down -> Up (descending); markers of other
//    columns are cleared; a reload of the dataset in server order clears
//    them);
//  - a layout (column order, widths, visibility, drop-down rows and width,
//    row height) that is saved to and restored from a section of an INI
//    file, keyed by the grid's objectName and the columns' field names;
//  - per column: cells that an editable grid does not edit, and the
//    cells' alignment (by default numbers right, check boxes centred,
//    other values left);
//  - the rows as displayed for printing and export.
//
// The grid is a frame holding the table view, the footer bar and the
// horizontal scroll bar (under the footer, so the footer stays in line
// with the columns). view() gives the QTableView for selection and
// signals; the grid's own signals cover the usual needs.
//
// Without addColumn calls the grid shows every field of the dataset, titled
// with the field names.

#include "platform/base/data/DataSet.h"
#include "platform/base/data/DataSetModel.h"

#include <QFrame>
#include <QHeaderView>
#include <QPointer>
#include <QTableView>

class IniFile;
class QAbstractItemDelegate;
class QScrollBar;
namespace xls { class Workbook; }

enum class FooterKind { None, Text, Count, Sum };
enum class SortMarker { None, Down, Up }; // Down: ascending, Up: descending

struct GridColumn {
    QString fieldName;
    QString title; // "a|b" for two levels
    int width = 80;
    bool visible = true;
    FooterKind footer = FooterKind::None;
    QString footerText; // FooterKind::Text
    int footerDecimals = 2; // FooterKind::Sum
    int dropDownRows = 7;   // for a column with a pick list
    int dropDownWidth = 0;
    bool hideRepeats = false; // a value equal to the one in the row above is not shown
    bool readOnly = false;    // not edited even when the grid is editable
    Qt::Alignment alignment;  // of the cells; none: by the field's type
    // Sized by the operator (a drag on the title's edge) or restored from a
    // saved layout: the width is theirs, the grid no longer widens it.
    bool widthKept = false;
};

class DataGrid;

// The title row: titles in levels ("上|下", "上|中|下": the first level
// spans the neighbours that share it, the further ones stand one under the
// other in the column's cell) and sort markers.
class GridHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit GridHeader(DataGrid *grid);
    QSize sizeHint() const override;
    bool twoLevel() const;
    int levels() const; // rows of titles: the most "|"-separated parts of a title
    void setTitleHeight(int h);
    int titleHeight() const { return m_titleHeight; }
    // True while the title row handles the operator's mouse: a section
    // resized now is dragged (or double-clicked) to its width by hand.
    bool handlingMouse() const { return m_mouseDepth > 0; }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    template <typename Handler>
    void byMouse(Handler &&handler);

    DataGrid *m_grid;
    int m_titleHeight = 18;
    int m_mouseDepth = 0;
};

class DataGrid : public QFrame
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    void setDataSet(DataSet *ds);
    DataSet *dataSet() const { return m_ds; }
    DataSetModel *dataModel() const { return m_model; }
    QTableView *view() const { return m_view; }
    GridHeader *header() const { return m_header; }

    // The grid kind of the list pages (see SetDBGrid).
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // Editable cells (edit, set value, post on the dataset) and cell
    // selection, or read-only whole-row selection (the default).
    void setEditable(bool on);
    bool editable() const { return m_editable; }

    // --- columns (logical index = order of addColumn) ------------------------
    int addColumn(const QString &fieldName, const QString &title, int width = 80);
    void clearColumns();
    int columnCount() const { return int(m_columns.size()); }
    const GridColumn &column(int logical) const { return m_columns[logical]; }
    int columnOfField(const QString &fieldName) const; // case-insensitive, -1
    QString columnTitle(int logical) const { return m_columns.value(logical).title; }
    void setColumnTitle(int logical, const QString &title);
    // Logical indexes in the order shown (hidden columns included).
    QVector<int> visualOrder() const;
    void moveColumn(int logical, int toVisual);
    bool isColumnVisible(int logical) const;
    void setColumnVisible(int logical, bool visible);
    int columnWidth(int logical) const;
    void setColumnWidth(int logical, int width);
    void setDropDown(int logical, int rows, int width);
    // Rows of one name or group read as one block: the column leaves a
    // value out where the row above shows the same.
    void setHideRepeats(int logical, bool on);
    // A cell's text as the grid shows it (empty where a repeat is hidden).
    QString shownText(int row, int logical) const;
    // A column an editable grid shows but never edits (no editor, no
    // check box toggle).
    void setColumnReadOnly(int logical, bool on);
    // The cells' alignment; without a vertical part they are centred
    // vertically. An empty alignment goes back to the field type's.
    void setColumnAlignment(int logical, Qt::Alignment alignment);

    int rowHeight() const;
    void setRowHeight(int h);

    // The decimals a numeric column shows every cell and its sum with:
    // money two, whole numbers none, a Float field as many as its cells
    // need (at most four), -1 for a column that is not a number.
    int columnDecimals(int logical) const;
    // Widens the shown columns that are narrower than their title, their
    // cells (the first thousand rows) or their footer; never narrows one,
    // and leaves the widths the operator set by hand or a restored layout
    // gave (GridColumn::widthKept). Runs by itself after the rows change.
    void fitColumns();

    // Wide enough for every shown column as laid out (within the screen),
    // so a dialog built around a grid opens with all its columns in view.
    QSize sizeHint() const override;
    // Keeps room for the titles, this many rows, the footer and the scroll
    // bar when the window shares its height with panels that come and go
    // (0, the default: Qt's own minimum).
    void setMinimumRows(int rows);
    QSize minimumSizeHint() const override;
    // The width the shown columns take with the row marker, the frame and
    // the vertical scroll bar.
    int columnsWidth() const;

    // --- footer ---------------------------------------------------------------
    void setFooterText(int logical, const QString &text);
    void setFooterCount(int logical);
    void setFooterSum(int logical, int decimals = 2);
    void setFooterVisible(bool on);
    bool footerVisible() const { return m_footerVisible; }
    bool hasFooter() const;
    // The footer cell as shown ("" for none).
    QString footerValue(int logical) const;

    // --- sorting ----------------------------------------------------------------
    // With automatic markers a title click toggles the column's marker
    // before titleClicked goes out; memo and binary columns never get one.
    void setAutoSortMarkers(bool on) { m_autoMarkers = on; }
    bool autoSortMarkers() const { return m_autoMarkers; }
    SortMarker sortMarker(int logical) const;
    void setSortMarker(int logical, SortMarker marker); // clears the other columns
    void clearSortMarkers();
    // What a click does (the title click without the mouse).
    void clickTitle(int logical);

    // --- rows as displayed -------------------------------------------------------
    // Visible columns in the order shown.
    QVector<int> displayedColumns() const;
    int rowCount() const;
    QString displayText(int row, int logical) const;
    // Where a row's text stands across its cell, as on screen: the
    // column's own alignment, else by the field's type (numbers right,
    // check boxes centred, the rest left).
    Qt::Alignment horizontalAlignment(int logical) const;

    // --- layout ----------------------------------------------------------------------
    // Keys "<objectName>.Columns" and "<objectName>.RowHeight"; other keys of
    // the section stay. Sort markers are not part of the layout.
    bool saveLayout(IniFile &ini, const QString &section) const;
    void restoreLayout(const IniFile &ini, const QString &section);

    // --- export -------------------------------------------------------------------------
    // The displayed columns and rows with their display texts (numbers of
    // numeric columns as numbers), the titles as one or two title rows and
    // the footer as the last row. False (with a reason) when the rows do
    // not fit a sheet.
    bool fillWorkbook(xls::Workbook &book, int sheet, QString *error = nullptr) const;
    // The workbook's one sheet is named `sheetName` (the title of the page
    // the grid is on; "Sheet1" when empty), never after the grid's own
    // object name, which means nothing to whoever opens the file.
    bool exportXls(const QString &path, QString *error = nullptr, const QString &sheetName = QString()) const;

signals:
    void titleClicked(int logical);
    void doubleClicked(const QModelIndex &index);
    void currentRowChanged(int row);
    void layoutChanged(); // columns moved, resized, shown or hidden

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class GridHeader;
    friend class GridFooter;
    void applyColumns();
    void applyOrder();
    void resetOrder();
    void ensureAutoColumns();
    void syncScrollBar();
    void updateFooter();
    void onTitleClicked(int logical);
    void rowsChanged();
    int fieldDecimals(const QString &fieldName) const;
    int contentWidth(int logical) const;

    QPointer<DataSet> m_ds;
    DataSetModel *m_model = nullptr;
    QTableView *m_view = nullptr;
    GridHeader *m_header = nullptr;
    QWidget *m_footer = nullptr;
    QScrollBar *m_hbar = nullptr;
    QVector<GridColumn> m_columns;
    QVector<int> m_order; // logical indexes in the order shown
    bool m_autoColumns = true;
    bool m_footerVisible = true;
    int m_minimumRows = 0;
    bool m_autoMarkers = true;
    int m_sortColumn = -1;
    SortMarker m_sortMarker = SortMarker::None;
    int m_tag = 0;
    bool m_editable = false;
    bool m_passingTab = false; // a Tab handed on to Qt's own focus move
    bool m_applying = false;
    QAbstractItemDelegate *m_columnDelegate = nullptr; // for columns with settings of their own
    mutable QHash<QString, int> m_floatDecimals; // by lower-case field name, dropped when the rows change
    bool m_fitPending = false;
};
