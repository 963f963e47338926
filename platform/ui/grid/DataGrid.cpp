/*
 * Shows a DataSet in a table with multi-line titles, a footer strip and its own horizontal scroll
 * bar. m_columns holds the column settings by logical index and m_order their order on screen;
 * applyColumns pushes both into the view, and the header's signals write the user's changes back.
 * m_applying marks changes the grid makes itself, so that those handlers do not take them for the
 * user's. Changes in the data arrive at rowsChanged, which forgets the cached decimals and queues
 * one fitColumns. Footer, column fitting and export read the same column settings and the same
 * footerValue.
 */
#include "platform/ui/grid/DataGrid.h"

#include "platform/base/ini/IniFile.h"
#include "platform/base/ui/MessageSink.h"
#include "platform/base/xls/XlsWriter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// A column's own settings: a hidden repeat shows blank, the column's
// alignment, no editing where the column is read-only.
class ColumnDelegate : public QStyledItemDelegate
{
public:
    // The grid is the QObject parent and so frees the delegate; the cast is needed because a
    // parent cannot be const.
    explicit ColumnDelegate(const DataGrid *grid) : QStyledItemDelegate(const_cast<DataGrid *>(grid)), m_grid(grid) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // No editor widget means that the view does not open the cell for editing.
        return readOnly(index) ? nullptr : QStyledItemDelegate::createEditor(parent, option, index);
    }

    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        // A check box is toggled through this event without any editor being created, so read-only
        // columns have to be stopped here as well as in createEditor.
        return !readOnly(index) && QStyledItemDelegate::editorEvent(event, model, option, index);
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.column() < 0 || index.column() >= m_grid->columnCount())
            return;
        const GridColumn &c = m_grid->column(index.column());
        // shownText is empty for a repeated value, and clearing only the option's text leaves the
        // model's value untouched for sorting, editing and export.
        if (c.hideRepeats && m_grid->shownText(index.row(), index.column()).isEmpty())
            option->text.clear();
        if (c.alignment) {
            Qt::Alignment a = c.alignment;
            // A column set to AlignRight alone becomes right and vertically centred; a vertical
            // flag given by the caller is kept.
            if (!(a & Qt::AlignVertical_Mask))
                a |= Qt::AlignVCenter;
            option->displayAlignment = a;
        }
    }

private:
    bool readOnly(const QModelIndex &index) const
    {
        return index.column() >= 0 && index.column() < m_grid->columnCount() && m_grid->column(index.column()).readOnly;
    }

    const DataGrid *m_grid;
};

QPair<QString, QString> splitTitle(const QString &title)
{
    // Only the first bar splits: "考勤表|10|四" gives "考勤表" and "10|四", while "姓名" gives an empty
    // upper part and "姓名" below.
    const int bar = int(title.indexOf(QLatin1Char('|')));
    if (bar < 0)
        return {QString(), title};
    return {title.left(bar), title.mid(bar + 1)};
}

bool numericType(FieldType t)
{
    // Decides which columns the export tries to write as numbers.
    return t == FieldType::Integer || t == FieldType::AutoInc || t == FieldType::Float || t == FieldType::Currency;
}

} // namespace

// --- footer bar -------------------------------------------------------------------

class GridFooter : public QWidget
{
public:
    explicit GridFooter(DataGrid *grid) : QWidget(grid), m_grid(grid) {}
    // The height follows the row height, so setRowHeight has to call updateGeometry on the footer.
    QSize sizeHint() const override { return {100, m_grid->rowHeight() + 5}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().button());
        QHeaderView *h = m_grid->m_header;
        QWidget *vp = m_grid->m_view->viewport();
        // Section positions count from the view's viewport, which starts to the right of the row
        // header. With the viewport at x = 31 in the grid and the footer at x = 1, columns are
        // drawn 30 pixels in.
        const int dx = vp->mapTo(m_grid, QPoint(0, 0)).x() - x();
        // A column scrolled partly out has a negative position; the clip keeps it from being
        // painted over the strip under the row header.
        p.setClipRect(QRect(dx, 0, vp->width(), height()));
        const QPen line(palette().color(QPalette::Mid));
        for (int l = 0; l < m_grid->columnCount(); ++l) {
            if (h->isSectionHidden(l))
                continue;
            const QRect cell(dx + h->sectionViewportPosition(l), 0, h->sectionSize(l), height());
            p.setPen(line);
            p.drawLine(cell.topRight(), cell.bottomRight());
            const QString text = m_grid->footerValue(l);
            if (text.isEmpty())
                continue;
            const GridColumn &c = m_grid->column(l);
            const Qt::Alignment align = c.footer == FooterKind::Text ? Qt::AlignLeft : Qt::AlignRight;
            p.setPen(palette().color(QPalette::ButtonText));
            p.drawText(cell.adjusted(3, 0, -3, 0), int(align | Qt::AlignVCenter), text);
        }
        // The top line runs across the full width, beyond the clipped column area.
        p.setClipping(false);
        p.setPen(line);
        p.drawLine(rect().topLeft(), rect().topRight());
    }

private:
    DataGrid *m_grid;
};

// --- title row ----------------------------------------------------------------------

GridHeader::GridHeader(DataGrid *grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid)
{
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
    setMinimumSectionSize(8);
}

bool GridHeader::twoLevel() const
{
    return levels() > 1;
}

int GridHeader::levels() const
{
    // Counts the bars in the longest title: "A|B|C" makes three levels for the whole header, and
    // there is at least one level even without columns. Hidden columns count too, so hiding one
    // does not change the header's height.
    qsizetype n = 1;
    for (const GridColumn &c : m_grid->m_columns)
        n = std::max(n, c.title.count(QLatin1Char('|')) + 1);
    return int(n);
}

void GridHeader::setTitleHeight(int h)
{
    // This is the height of a single title line; sizeHint multiplies it by levels(). Values under
    // 8 are raised to 8.
    m_titleHeight = std::max(8, h);
    updateGeometry();
    m_grid->m_view->updateGeometry();
}

template <typename Handler>
void GridHeader::byMouse(Handler &&handler)
{
    // A depth count and not a flag, because a handler may start another one before it returns; the
    // inner one must not end the outer one's mouse state.
    ++m_mouseDepth;
    handler();
    --m_mouseDepth;
}

// A title row resizes a section only from the mouse (a drag on its edge, a
// double click there); what the grid or a screen sets goes through
// resizeSection outside these handlers.
void GridHeader::mousePressEvent(QMouseEvent *e) { byMouse([&] { QHeaderView::mousePressEvent(e); }); }
void GridHeader::mouseMoveEvent(QMouseEvent *e) { byMouse([&] { QHeaderView::mouseMoveEvent(e); }); }
void GridHeader::mouseReleaseEvent(QMouseEvent *e) { byMouse([&] { QHeaderView::mouseReleaseEvent(e); }); }
void GridHeader::mouseDoubleClickEvent(QMouseEvent *e) { byMouse([&] { QHeaderView::mouseDoubleClickEvent(e); }); }

QSize GridHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    // A title line is never lower than the font needs. With a font height of 16 and a title height
    // of 18, one line is 20 and three levels make 60.
    const int one = std::max(m_titleHeight, fontMetrics().height() + 4);
    s.setHeight(levels() * one);
    return s;
}

void GridHeader::paintSection(QPainter *painter, const QRect &rect, int logical) const
{
    if (!rect.isValid() || logical < 0 || logical >= m_grid->columnCount())
        return;
    auto [top, bottom] = splitTitle(m_grid->m_columns[logical].title);
    // Rows below the spanning one stand one under the other in the
    // column's own cell ("考勤表|10|四": the day over its weekday).
    bottom.replace(QLatin1Char('|'), QLatin1Char('\n'));
    // Paints one title cell into r but shows only the part inside clip. The two differ for the
    // upper cell, which is wider than the section being painted.
    auto drawCell = [&](const QRect &r, const QString &text, const QRect &clip, bool marker) {
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = r;
        opt.section = logical;
        opt.text = text;
        opt.textAlignment = Qt::AlignCenter;
        opt.position = QStyleOptionHeader::Middle;
        if (marker) {
            const SortMarker m = m_grid->sortMarker(logical);
            opt.sortIndicator = m == SortMarker::Down ? QStyleOptionHeader::SortDown
                                : m == SortMarker::Up  ? QStyleOptionHeader::SortUp
                                                       : QStyleOptionHeader::None;
        }
        painter->save();
        painter->setClipRect(clip);
        style()->drawControl(QStyle::CE_Header, &opt, painter, this);
        painter->restore();
    };
    if (!twoLevel() || top.isEmpty()) {
        drawCell(rect, bottom, rect, true);
        return;
    }
    // The upper cell spans the neighbours that share its text.
    const int half = rect.height() / levels();
    // The search for neighbours goes by position on screen, not by logical index, so moving a
    // foreign column between two of a group splits their upper cell in two.
    int firstV = visualIndex(logical), lastV = firstV;
    auto topOf = [&](int visual) {
        const int l = logicalIndex(visual);
        return l >= 0 && l < m_grid->columnCount() ? splitTitle(m_grid->m_columns[l].title).first : QString();
    };
    for (int v = firstV - 1; v >= 0; --v) {
        // A hidden column does not break a group, even when its own upper text differs.
        if (isSectionHidden(logicalIndex(v)))
            continue;
        if (topOf(v) != top)
            break;
        firstV = v;
    }
    for (int v = lastV + 1; v < count(); ++v) {
        if (isSectionHidden(logicalIndex(v)))
            continue;
        if (topOf(v) != top)
            break;
        lastV = v;
    }
    // Both ends are sections that are shown: the search starts at the one being painted and moves
    // an end only to visible neighbours.
    const int left = sectionViewportPosition(logicalIndex(firstV));
    const int right = sectionViewportPosition(logicalIndex(lastV)) + sectionSize(logicalIndex(lastV));
    // The upper cell gets one level's height: with three levels and 60 pixels it takes 20 and the
    // lower cell 40. Each section of a group draws this whole cell, clipped to its own width. For
    // neighbours 60 and 80 wide, both draw a cell of 140, and the pieces join into one centred
    // text.
    const QRect upper(left, rect.top(), right - left, half);
    drawCell(upper, top, QRect(rect.left(), rect.top(), rect.width(), half), false);
    const QRect lower(rect.left(), rect.top() + half, rect.width(), rect.height() - half);
    drawCell(lower, bottom, lower, true);
}

// --- the grid --------------------------------------------------------------------------

DataGrid::DataGrid(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    m_view = new QTableView(this);
    m_view->setFrameShape(QFrame::NoFrame);
    m_header = new GridHeader(this);
    m_view->setHorizontalHeader(m_header);
    // The view's own bar would sit between rows and footer. It stays hidden but keeps working as
    // the scroll position, and m_hbar under the footer mirrors it.
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->verticalHeader()->setMinimumSectionSize(1);
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->installEventFilter(this);
    m_footer = new GridFooter(this);
    m_hbar = new QScrollBar(Qt::Horizontal, this);
    m_hbar->hide();

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(m_view, 1);
    lay->addWidget(m_footer);
    lay->addWidget(m_hbar);
    m_footer->hide();

    QScrollBar *inner = m_view->horizontalScrollBar();
    connect(inner, &QScrollBar::rangeChanged, this, &DataGrid::syncScrollBar);
    // The two bars drive each other. This settles at once, since a QScrollBar emits valueChanged
    // only when its value really changes.
    connect(inner, &QScrollBar::valueChanged, m_hbar, &QScrollBar::setValue);
    connect(inner, &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));
    connect(m_hbar, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);

    connect(m_header, &QHeaderView::sectionClicked, this, &DataGrid::onTitleClicked);
    connect(m_header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        // Hiding a section reports size 0; skipping that keeps the column's width for when it is
        // shown again.
        if (!m_applying && logical >= 0 && logical < m_columns.size() && size > 0) {
            m_columns[logical].width = size;
            // A click on a title may sort and reload the rows from within the
            // mouse handler; the grid's own resizes then run as m_applying.
            if (m_header->handlingMouse())
                m_columns[logical].widthKept = true;
        }
        m_footer->update();
        if (!m_applying)
            emit layoutChanged();
    });
    connect(m_header, &QHeaderView::sectionMoved, this, [this] {
        // The whole order is read back after a move. While the header's sections and m_columns
        // differ in number there is no valid order to take, so the stored one is kept.
        if (!m_applying && m_header->count() == m_columns.size()) {
            m_order.clear();
            for (int v = 0; v < m_header->count(); ++v)
                m_order << m_header->logicalIndex(v);
        }
        m_footer->update();
        m_header->viewport()->update(); // upper title cells may merge differently now
        if (!m_applying)
            emit layoutChanged();
    });
    connect(m_view, &QAbstractItemView::doubleClicked, this, &DataGrid::doubleClicked);
}

DataGrid::~DataGrid()
{
    // The title row and the footer read m_columns while Qt hides and frees
    // the children; free them while the columns still exist. (The view may
    // own the title row, hence the guard.)
    QPointer<QWidget> header = m_header;
    delete m_view;
    m_view = nullptr;
    delete header.data();
    m_header = nullptr;
    delete m_footer;
    m_footer = nullptr;
}

void DataGrid::setDataSet(DataSet *ds)
{
    if (m_model) {
        // The view lets go of the model before it is deleted.
        m_view->setModel(nullptr);
        delete m_model;
        m_model = nullptr;
    }
    // Drops every connection from the old data set to this grid, the lambdas included, since they
    // were made with the grid as receiver.
    if (m_ds)
        disconnect(m_ds, nullptr, this, nullptr);
    m_ds = ds;
    m_floatDecimals.clear();
    if (!ds)
        return;
    // Before the model's own connections, so that the cells it announces
    // are shown with the decimals of the rows as they are now.
    connect(ds, &DataSet::rowInserted, this, &DataGrid::rowsChanged);
    connect(ds, &DataSet::rowRemoved, this, &DataGrid::rowsChanged);
    connect(ds, &DataSet::rowChanged, this, &DataGrid::rowsChanged);
    connect(ds, &DataSet::dataReset, this, &DataGrid::rowsChanged);
    m_model = new DataSetModel(ds, this);
    m_model->setDecimalsFunction([this](const FieldDef &f) { return fieldDecimals(f.name); });
    m_view->setModel(m_model);
    // setModel gives the view a new selection model, so the edit state and the selection binding
    // must be set again after it.
    setEditable(m_editable);
    auto footer = [this] { updateFooter(); };
    connect(ds, &DataSet::rowInserted, this, footer);
    connect(ds, &DataSet::rowRemoved, this, footer);
    connect(ds, &DataSet::rowChanged, this, footer);
    connect(ds, &DataSet::currentChanged, this, &DataGrid::currentRowChanged);
    // Markers survive a reset when the data set has an index name or index fields, because its
    // rows then still follow that order.
    connect(ds, &DataSet::dataReset, this, [this] {
        // Rows in server order again: the old markers would lie.
        if (m_ds && m_ds->indexName().isEmpty() && m_ds->indexFieldNames().isEmpty())
            clearSortMarkers();
        updateFooter();
    });
    // A reset of the model rebuilds the title sections; the layout is ours.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // The column list has to match the data set's fields before applyColumns lays it over the
        // rebuilt sections.
        ensureAutoColumns();
        applyColumns();
    });
    ensureAutoColumns();
    applyColumns();
    rowsChanged();
}

void DataGrid::rowsChanged()
{
    // The cache is emptied on each call, even when a fit is already waiting, so that cells painted
    // before the fit use fresh decimals.
    m_floatDecimals.clear();
    if (m_fitPending)
        return;
    // Once for a burst of appended or edited rows, not once per row.
    m_fitPending = true;
    // Appending 200 rows in one go leads to a single fit when control returns to the event loop.
    // If fitColumns has run in the meantime it has cleared the flag, and the queued call does
    // nothing.
    QMetaObject::invokeMethod(this, [this] {
        if (m_fitPending)
            fitColumns();
    }, Qt::QueuedConnection);
}

int DataGrid::fieldDecimals(const QString &fieldName) const
{
    // Finds how many decimals, up to four, the field's values need, and caches the answer under
    // the lower-case name until the next rowsChanged. The values 1.5 and 2.25 give 1 and 2, so the
    // field shows two.
    const QString key = fieldName.toLower();
    const auto known = m_floatDecimals.constFind(key);
    if (known != m_floatDecimals.cend())
        return *known;
    constexpr int most = 4;
    int decimals = 0;
    const int f = m_ds ? m_ds->fieldIndex(fieldName) : -1;
    if (f >= 0) {
        // The scan ends early once a value needs all four decimals, since no later row can raise
        // the result.
        for (int r = 0; r < m_ds->recordCount() && decimals < most; ++r) {
            const QVariant v = m_ds->valueAt(r, f);
            if (!v.isValid())
                continue;
            QString text = QString::number(v.toDouble(), 'f', most);
            // The point stops the chopping: "10.0000" becomes "10." and not "1". With the point at
            // index 2 and size 3 that counts as 0 decimals.
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            const qsizetype dot = text.indexOf(QLatin1Char('.'));
            decimals = std::max(decimals, int(text.size() - dot - 1));
        }
    }
    m_floatDecimals.insert(key, decimals);
    return decimals;
}

int DataGrid::columnDecimals(int logical) const
{
    // Returns the number of decimals the column's cells show, or -1 when the column has no numeric
    // field, which leaves the choice to the caller. Currency is fixed at 2 and whole-number types
    // at 0; only Float looks at the rows.
    if (logical < 0 || logical >= m_columns.size() || !m_ds)
        return -1;
    const FieldDef *f = m_ds->findField(m_columns[logical].fieldName);
    if (!f)
        return -1;
    switch (f->type) {
    case FieldType::Currency:
        return 2;
    case FieldType::Integer:
    case FieldType::AutoInc:
        return 0;
    case FieldType::Float:
        break;
    default:
        return -1;
    }
    // A screen may show the column its own way (as money): the first cell
    // with a value tells how many decimals the cells show.
    const int own = fieldDecimals(f->name);
    const int field = m_ds->fieldIndex(f->name);
    const int column = m_model ? m_model->columnOfField(f->name) : -1;
    for (int r = 0; column >= 0 && r < m_ds->recordCount(); ++r) {
        const QVariant v = m_ds->valueAt(r, field);
        if (!v.isValid())
            continue;
        const QString shown = m_model->index(r, column).data(Qt::DisplayRole).toString();
        // The first row with a value decides. If 12.5 is shown as "12.50" while the field needs
        // one decimal, the texts differ and the two decimals of the shown text are returned.
        if (shown == QString::number(v.toDouble(), 'f', own))
            return own;
        const qsizetype dot = shown.indexOf(QLatin1Char('.'));
        return dot < 0 ? 0 : int(shown.size() - dot - 1);
    }
    return own;
}

int DataGrid::contentWidth(int logical) const
{
    // Takes the widest of title lines, cell texts and footer value, each with its own padding. The
    // cell padding is built from the style's focus margin, so that a text that just fits is not
    // cut.
    const QStyle *st = m_view->style();
    const int cellPad = 2 * (st->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1) + 4;
    const QFontMetrics cellFm = m_view->fontMetrics();
    const QFontMetrics titleFm = m_header->fontMetrics();
    int w = 0;
    // The lower title lines stand in the column's own cell; the upper one
    // may span neighbours and is not the column's to fit.
    const auto [top, bottom] = splitTitle(m_columns[logical].title);
    const bool twoLevel = m_header->twoLevel() && !top.isEmpty();
    // For "考勤表|10|四" only "10" and "四" are measured; a title without a bar is measured whole.
    for (const QString &line : (twoLevel ? bottom : m_columns[logical].title).split(QLatin1Char('|')))
        w = std::max(w, titleFm.horizontalAdvance(line) + 2 * st->pixelMetric(QStyle::PM_HeaderMargin, nullptr, m_header) + 4);
    // Measuring stops after 1000 rows, which bounds the cost on long lists; later rows do not
    // influence the width.
    const int rows = std::min(rowCount(), 1000);
    for (int r = 0; r < rows; ++r)
        w = std::max(w, cellFm.horizontalAdvance(shownText(r, logical)) + cellPad);
    const QString foot = footerValue(logical);
    if (!foot.isEmpty())
        w = std::max(w, cellFm.horizontalAdvance(foot) + 8);
    return w;
}

void DataGrid::fitColumns()
{
    // Cleared first, so that a change arriving from here on queues a new fit.
    m_fitPending = false;
    if (!m_model)
        return;
    bool grew = false;
    // The resizes below must not be written back or announced as layoutChanged by the header's
    // handler.
    m_applying = true;
    for (int l = 0; l < m_columns.size() && l < m_header->count(); ++l) {
        // A width the user dragged or a saved layout brought is left alone, as is a hidden column.
        if (!m_columns[l].visible || m_columns[l].widthKept)
            continue;
        const int need = contentWidth(l);
        // Columns only grow: at width 60 with a need of 85 the column becomes 85, and it stays
        // there when the need later drops to 50. This keeps columns from jumping with every query.
        if (need > m_columns[l].width) {
            m_columns[l].width = need;
            m_header->resizeSection(l, need);
            grew = true;
        }
    }
    m_applying = false;
    if (grew) {
        updateGeometry();
        m_footer->update();
    }
}

void DataGrid::setEditable(bool on)
{
    // Remembered even without a model; setDataSet applies it once there is one.
    m_editable = on;
    m_view->setEditTriggers(on ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(on ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    if (!m_model)
        return;
    m_model->setEditable(on);
    // The flags have to match the selection behaviour set above: a read-only grid marks whole
    // rows, an editable one the single cell.
    m_model->bindSelection(m_view->selectionModel(),
                           on ? QItemSelectionModel::ClearAndSelect
                              : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void DataGrid::ensureAutoColumns()
{
    if (!m_autoColumns || !m_ds)
        return;
    const QStringList names = m_ds->fieldNames();
    QStringList have;
    for (const GridColumn &c : m_columns)
        have << c.fieldName;
    // Same fields in the same order: nothing is rebuilt, so a plain reload keeps the widths and
    // the order the user has chosen.
    if (have == names)
        return;
    QVector<GridColumn> cols;
    for (const QString &n : names) {
        // A field that was there before keeps its settings. Going from id, name to name, dept
        // keeps name's width and title, gives dept the defaults and drops id. The order on screen
        // then starts again from the data set's.
        const int old = columnOfField(n);
        if (old >= 0) {
            cols << m_columns[old];
        } else {
            GridColumn c;
            c.fieldName = n;
            c.title = n;
            cols << c;
        }
    }
    m_columns = cols;
    resetOrder();
}

void DataGrid::resetOrder()
{
    m_order.clear();
    for (int l = 0; l < m_columns.size(); ++l)
        m_order << l;
}

int DataGrid::addColumn(const QString &fieldName, const QString &title, int width)
{
    // The first column added by hand replaces the whole automatic set; later calls append. The
    // value returned is the logical index that the other column methods take, and it stays valid
    // when the user moves columns.
    if (m_autoColumns) {
        m_autoColumns = false;
        m_columns.clear();
        m_order.clear();
    }
    GridColumn c;
    c.fieldName = fieldName;
    c.title = title.isEmpty() ? fieldName : title;
    c.width = width;
    m_columns << c;
    m_order << int(m_columns.size()) - 1;
    applyColumns();
    return int(m_columns.size()) - 1;
}

void DataGrid::clearColumns()
{
    m_columns.clear();
    m_order.clear();
    // Back to one column per field. Without a data set the list stays empty until setDataSet fills
    // it.
    m_autoColumns = true;
    ensureAutoColumns();
    applyColumns();
}

void DataGrid::applyColumns()
{
    // Without a model the settings just wait in m_columns; setDataSet calls this again.
    if (!m_model)
        return;
    QStringList names, titles;
    for (const GridColumn &c : m_columns) {
        names << c.fieldName;
        titles << c.title;
    }
    if (!m_autoColumns && m_model->columns() != names)
        m_model->setColumns(names, titles); // the model reset comes back here
    // Raised only after setColumns: the model reset runs this method nested, and that run ends
    // with the flag lowered.
    m_applying = true;
    for (int l = 0; l < m_columns.size() && l < m_header->count(); ++l) {
        // QHeaderView remembers a size given to a hidden section and uses it when the section is
        // shown, so the width may be set before the visibility.
        m_header->resizeSection(l, m_columns[l].width);
        m_header->setSectionHidden(l, !m_columns[l].visible);
        const GridColumn &c = m_columns[l];
        const bool own = c.hideRepeats || c.readOnly || c.alignment;
        // One delegate serves all columns with settings of their own, since it looks them up by
        // index while painting. It is made on first need.
        if (own && !m_columnDelegate)
            m_columnDelegate = new ColumnDelegate(this);
        // A null delegate returns the column to the view's default one, so switching the last
        // special setting off takes effect too.
        m_view->setItemDelegateForColumn(l, own ? m_columnDelegate : nullptr);
    }
    m_applying = false;
    applyOrder();
    m_header->updateGeometry();
    m_view->updateGeometry();
    m_header->viewport()->update();
    updateFooter();
    rowsChanged(); // new columns fit their cells too
}

void DataGrid::applyOrder()
{
    // While header, list and order disagree in number, for instance before a model reset has run,
    // moving sections would mix up columns; a later applyColumns catches up.
    if (m_header->count() != m_columns.size() || m_order.size() != m_columns.size())
        return;
    // During the loop the header's order is half old and half new. The flag keeps the sectionMoved
    // handler from reading it back into m_order, which is being walked here.
    m_applying = true;
    for (int v = 0; v < m_order.size(); ++v) {
        // Works from left to right, so positions before v are final. For m_order {2, 0, 1} on an
        // unmoved header, column 2 goes to the front and the others already stand right.
        const int from = m_header->visualIndex(m_order[v]);
        if (from != v && from >= 0)
            m_header->moveSection(from, v);
    }
    m_applying = false;
}

void DataGrid::setHideRepeats(int logical, bool on)
{
    if (logical < 0 || logical >= m_columns.size())
        return;
    m_columns[logical].hideRepeats = on;
    // applyColumns gives the column the delegate that blanks repeats, or takes it away.
    applyColumns();
    m_view->viewport()->update();
}

void DataGrid::setColumnReadOnly(int logical, bool on)
{
    if (logical < 0 || logical >= m_columns.size())
        return;
    m_columns[logical].readOnly = on;
    applyColumns();
}

void DataGrid::setColumnAlignment(int logical, Qt::Alignment alignment)
{
    if (logical < 0 || logical >= m_columns.size())
        return;
    m_columns[logical].alignment = alignment;
    applyColumns();
    m_view->viewport()->update();
}

QString DataGrid::shownText(int row, int logical) const
{
    if (!m_model || logical < 0 || logical >= m_model->columnCount() || row < 0 || row >= m_model->rowCount())
        return QString();
    const QModelIndex at = m_model->index(row, logical);
    const QString text = at.data(Qt::DisplayRole).toString();
    // Compares with the full text of the row above, not with what that row shows. A run of A, A,
    // A, B therefore reads A, blank, blank, B, and the first row always shows its value.
    if (row > 0 && logical < m_columns.size() && m_columns[logical].hideRepeats
        && m_model->index(row - 1, logical).data(Qt::DisplayRole).toString() == text)
        return QString();
    return text;
}

int DataGrid::columnOfField(const QString &fieldName) const
{
    // Field names match without regard to case; with duplicates the first column wins, and -1
    // means none.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void DataGrid::setColumnTitle(int logical, const QString &title)
{
    if (logical < 0 || logical >= m_columns.size())
        return;
    m_columns[logical].title = title;
    // The model gets the title as well, because the header paints from m_columns while the model
    // holds titles of its own.
    if (m_model && logical < m_model->columnCount())
        m_model->setTitle(logical, title);
    m_header->updateGeometry();
    m_header->viewport()->update();
}

QVector<int> DataGrid::visualOrder() const
{
    return m_order;
}

void DataGrid::moveColumn(int logical, int toVisual)
{
    if (logical < 0 || logical >= m_columns.size() || m_order.size() != m_columns.size())
        return;
    // The column is taken out first, so the target counts in the shortened list: moving 0 to
    // position 2 in {0, 1, 2, 3} gives {1, 2, 0, 3}. A target past the end is held to the last
    // place.
    m_order.removeOne(logical);
    m_order.insert(std::clamp(toVisual, 0, int(m_order.size())), logical);
    applyOrder();
    m_footer->update();
    m_header->viewport()->update();
    if (!m_applying)
        emit layoutChanged();
}

bool DataGrid::isColumnVisible(int logical) const
{
    return logical >= 0 && logical < m_columns.size() && m_columns[logical].visible;
}

void DataGrid::setColumnVisible(int logical, bool visible)
{
    if (logical < 0 || logical >= m_columns.size())
        return;
    m_columns[logical].visible = visible;
    if (logical < m_header->count()) {
        // The header's handler stays quiet here, so that showing a column sends layoutChanged
        // once, at the end, and not for each step.
        m_applying = true;
        m_header->setSectionHidden(logical, !visible);
        if (visible)
            m_header->resizeSection(logical, m_columns[logical].width);
        m_applying = false;
    }
    m_footer->update();
    emit layoutChanged();
}

int DataGrid::columnWidth(int logical) const
{
    return logical >= 0 && logical < m_columns.size() ? m_columns[logical].width : 0;
}

void DataGrid::setColumnWidth(int logical, int width)
{
    if (logical < 0 || logical >= m_columns.size() || width <= 0)
        return;
    m_columns[logical].width = width;
    // A hidden column only stores the width, which takes effect when it is shown. A width set here
    // is not marked as kept, so a later fit may still widen the column.
    if (logical < m_header->count() && m_columns[logical].visible)
        m_header->resizeSection(logical, width); // goes out as layoutChanged
}

void DataGrid::setDropDown(int logical, int rows, int width)
{
    if (logical < 0 || logical >= m_columns.size())
        return;
    m_columns[logical].dropDownRows = rows;
    m_columns[logical].dropDownWidth = width;
}

int DataGrid::rowHeight() const
{
    return m_view->verticalHeader()->defaultSectionSize();
}

void DataGrid::setRowHeight(int h)
{
    if (h <= 0)
        return;
    m_view->verticalHeader()->setDefaultSectionSize(h);
    m_footer->updateGeometry();
    // The minimum height counts in rows, so it changes with them.
    if (m_minimumRows > 0)
        updateGeometry();
}

// --- footer ----------------------------------------------------------------------------

void DataGrid::setFooterText(int logical, const QString &text)
{
    if (logical < 0 || logical >= m_columns.size())
        return;
    m_columns[logical].footer = FooterKind::Text;
    m_columns[logical].footerText = text;
    updateFooter();
}

void DataGrid::setFooterCount(int logical)
{
    if (logical < 0 || logical >= m_columns.size())
        return;
    m_columns[logical].footer = FooterKind::Count;
    updateFooter();
}

void DataGrid::setFooterSum(int logical, int decimals)
{
    if (logical < 0 || logical >= m_columns.size())
        return;
    m_columns[logical].footer = FooterKind::Sum;
    // Used only when columnDecimals gives no answer for the column; otherwise the sum takes the
    // decimals of the cells.
    m_columns[logical].footerDecimals = decimals;
    updateFooter();
}

void DataGrid::setFooterVisible(bool on)
{
    m_footerVisible = on;
    updateFooter();
}

bool DataGrid::hasFooter() const
{
    for (const GridColumn &c : m_columns)
        if (c.footer != FooterKind::None)
            return true;
    return false;
}

QString DataGrid::footerValue(int logical) const
{
    if (logical < 0 || logical >= m_columns.size())
        return QString();
    const GridColumn &c = m_columns[logical];
    switch (c.footer) {
    case FooterKind::Text:
        return c.footerText;
    case FooterKind::Count:
        // An inactive data set counts as 0 rows.
        return QString::number(m_ds && m_ds->active() ? m_ds->recordCount() : 0);
    case FooterKind::Sum: {
        // The sum reads as the cells above it do.
        const int own = columnDecimals(logical);
        // A Currency column has two decimals whatever setFooterSum was given. For a Float column
        // with 12.5 and 3.25 the cells show two, and the sum reads "15.75".
        const int decimals = own >= 0 ? own : c.footerDecimals;
        if (!m_ds || !m_ds->active() || m_ds->fieldIndex(c.fieldName) < 0)
            return QString::number(0.0, 'f', decimals);
        return QString::number(m_ds->sum(c.fieldName), 'f', decimals);
    }
    default:
        return QString();
    }
}

void DataGrid::updateFooter()
{
    // The strip needs both the switch and at least one column with a footer.
    m_footer->setVisible(m_footerVisible && hasFooter());
    m_footer->update();
    if (m_minimumRows > 0)
        updateGeometry();
}

void DataGrid::syncScrollBar()
{
    QScrollBar *inner = m_view->horizontalScrollBar();
    // Range before value: a value outside the old range would be clamped.
    m_hbar->setRange(inner->minimum(), inner->maximum());
    m_hbar->setPageStep(inner->pageStep());
    m_hbar->setSingleStep(inner->singleStep());
    m_hbar->setValue(inner->value());
    // The bar takes up room only when the columns are wider than the view.
    m_hbar->setVisible(inner->maximum() > inner->minimum());
}

// --- sorting -------------------------------------------------------------------------------

SortMarker DataGrid::sortMarker(int logical) const
{
    return logical == m_sortColumn ? m_sortMarker : SortMarker::None;
}

void DataGrid::setSortMarker(int logical, SortMarker marker)
{
    // At most one column carries a marker; setting it on another moves it there.
    m_sortColumn = marker == SortMarker::None ? -1 : logical;
    m_sortMarker = marker;
    m_header->viewport()->update();
}

void DataGrid::clearSortMarkers()
{
    setSortMarker(-1, SortMarker::None);
}

void DataGrid::onTitleClicked(int logical)
{
    clickTitle(logical);
}

void DataGrid::clickTitle(int logical)
{
    if (logical < 0 || logical >= m_columns.size())
        return;
    if (m_autoMarkers && m_ds) {
        const FieldDef *f = m_ds->findField(m_columns[logical].fieldName);
        // The marker goes Down on the first click, then Up, then Down again, and starts at Down on
        // another column. Memo and Blob columns get none. It is set before titleClicked goes out,
        // so a receiver can read the wanted direction from sortMarker.
        if (f && f->type != FieldType::Memo && f->type != FieldType::Blob)
            setSortMarker(logical, sortMarker(logical) == SortMarker::Down ? SortMarker::Up : SortMarker::Down);
    }
    emit titleClicked(logical);
}

// --- rows as displayed -------------------------------------------------------------------------

QVector<int> DataGrid::displayedColumns() const
{
    QVector<int> out;
    // Logical indices in the order seen on screen; this is what the export writes.
    for (int l : visualOrder())
        if (m_columns[l].visible)
            out << l;
    return out;
}

int DataGrid::rowCount() const
{
    return m_model ? m_model->rowCount() : 0;
}

QString DataGrid::displayText(int row, int logical) const
{
    if (!m_model || logical < 0 || logical >= m_model->columnCount())
        return QString();
    const QModelIndex idx = m_model->index(row, logical);
    // A check-box cell is put into words. Unlike shownText this keeps repeated values, so every
    // exported row is complete by itself.
    const QVariant check = m_model->data(idx, Qt::CheckStateRole);
    if (check.isValid())
        return check.toInt() == Qt::Checked ? QStringLiteral("是") : QStringLiteral("否");
    return m_model->data(idx, Qt::DisplayRole).toString();
}

Qt::Alignment DataGrid::horizontalAlignment(int logical) const
{
    if (logical < 0 || logical >= m_columns.size())
        return Qt::AlignLeft;
    // The vertical part of the column's setting is masked off; if no horizontal part remains, the
    // field's type decides.
    if (const Qt::Alignment own = m_columns[logical].alignment & Qt::AlignHorizontal_Mask)
        return own;
    const FieldDef *f = m_ds ? m_ds->findField(m_columns[logical].fieldName) : nullptr;
    return f ? DataSetModel::alignmentFor(f->type) : Qt::AlignLeft;
}

// --- layout --------------------------------------------------------------------------------------

bool DataGrid::saveLayout(IniFile &ini, const QString &section) const
{
    QStringList parts;
    // Entries stand in screen order, which is how the order itself is saved. A column "name", 120
    // wide, visible and without drop-down settings, gives "name:120:1:0:0"; a column without a
    // field is named by its index, such as "#3".
    for (int l : visualOrder()) {
        const GridColumn &c = m_columns[l];
        const QString id = c.fieldName.isEmpty() ? QStringLiteral("#%1").arg(l) : c.fieldName;
        parts << QStringLiteral("%1:%2:%3:%4:%5").arg(id).arg(c.width).arg(c.visible ? 1 : 0).arg(c.dropDownRows).arg(c.dropDownWidth);
    }
    const QString name = objectName();
    // Both keys start with the object name, so two grids saved in one section need different
    // names. The row height is written only after the columns were written successfully.
    return ini.writeString(section, name + QStringLiteral(".Columns"), parts.join(QLatin1Char(';')))
           && ini.writeInteger(section, name + QStringLiteral(".RowHeight"), rowHeight());
}

void DataGrid::restoreLayout(const IniFile &ini, const QString &section)
{
    const QString name = objectName();
    const QString text = ini.readString(section, name + QStringLiteral(".Columns"));
    // Counts only the entries that match a column. From "name:120:1;gone:80:1;dept:60:0", name
    // goes to position 0 and dept to 1, hidden and 60 wide; the lost column leaves no gap, and
    // columns not listed end up behind.
    int visual = 0;
    for (const QString &part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList f = part.split(QLatin1Char(':'));
        if (f.size() < 3)
            continue;
        int l = f[0].startsWith(QLatin1Char('#')) ? f[0].mid(1).toInt() : columnOfField(f[0]);
        // An index is accepted only if that column exists and still has no field; otherwise the
        // entry would land on some other column.
        if (f[0].startsWith(QLatin1Char('#')) && (l < 0 || l >= m_columns.size() || !m_columns[l].fieldName.isEmpty()))
            l = -1;
        if (l < 0)
            continue; // a column the page no longer has
        bool ok = false;
        const int width = f[1].toInt(&ok);
        if (ok && width > 0) {
            m_columns[l].width = width;
            // Marks the width as chosen, so that fitColumns leaves it alone. An unreadable width
            // skips just this part; visibility and position still apply.
            m_columns[l].widthKept = true;
        }
        m_columns[l].visible = f[2].trimmed() != QLatin1String("0");
        // An entry of only three parts is accepted and leaves the drop-down settings as they are.
        if (f.size() >= 5) {
            m_columns[l].dropDownRows = f[3].toInt();
            m_columns[l].dropDownWidth = f[4].toInt();
        }
        m_applying = true;
        moveColumn(l, visual++);
        m_applying = false;
    }
    // The default 0 stands for no saved height and keeps the present one.
    const int h = ini.readInteger(section, name + QStringLiteral(".RowHeight"), 0);
    if (h > 0)
        setRowHeight(h);
    applyColumns();
}

int DataGrid::columnsWidth() const
{
    int w = 0;
    for (int l = 0; l < columnCount(); ++l)
        if (isColumnVisible(l))
            w += columnWidth(l);
    const QHeaderView *rows = m_view->verticalHeader();
    if (!rows->isHidden())
        w += rows->sizeHint().width();
    // Room for all visible columns without scrolling, including a vertical scroll bar whether
    // shown or not. Three columns of 100 with a row header of 30, a frame of 1 and a bar of 16
    // make 350.
    return w + 2 * frameWidth() + m_view->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2;
}

QSize DataGrid::sizeHint() const
{
    QSize s = QFrame::sizeHint();
    int room = 1200;
    if (const QScreen *sc = screen())
        room = qMax(400, sc->availableGeometry().width() - 80);
    // Never below the frame's own hint and otherwise no wider than the room. On a 1920 pixel
    // screen the room is 1840, so columns needing 2500 ask for 1840. The inner qMax keeps the
    // upper bound from falling below the lower one.
    s.setWidth(qBound(s.width(), columnsWidth(), qMax(s.width(), room)));
    return s;
}

void DataGrid::setMinimumRows(int rows)
{
    m_minimumRows = qMax(0, rows);
    updateGeometry();
}

QSize DataGrid::minimumSizeHint() const
{
    QSize s = QFrame::minimumSizeHint();
    if (m_minimumRows <= 0)
        return s;
    // With a frame of 1, a header of 24 and five rows of 20, the minimum is 126 pixels before
    // footer and scroll bar.
    int h = 2 * frameWidth() + m_header->sizeHint().height() + m_minimumRows * rowHeight();
    // isVisibleTo also answers for a grid whose window is not shown yet, when isVisible would
    // still be false and the footer's height would be missing from the first layout.
    if (m_footer->isVisibleTo(this))
        h += m_footer->sizeHint().height();
    if (m_hbar->isVisibleTo(this))
        h += m_hbar->sizeHint().height();
    s.setHeight(qMax(s.height(), h));
    return s;
}

// --- export ------------------------------------------------------------------------------------------

bool DataGrid::fillWorkbook(xls::Workbook &book, int sheet, QString *error) const
{
    const QVector<int> cols = displayedColumns();
    // Only the displayed columns decide; one bar in a visible title is enough for a second title
    // row.
    bool two = false;
    for (int l : cols)
        two = two || m_columns[l].title.contains(QLatin1Char('|'));
    const int titleRows = two ? 2 : 1;
    const int rows = rowCount();
    const int footerRows = hasFooter() ? 1 : 0;
    // Title and footer rows count towards the limit: with one of each, MaxRows - 2 data rows still
    // fit. The check comes before the first cell is written, so a refusal leaves the sheet as it
    // was.
    if (titleRows + rows + footerRows > xls::MaxRows || cols.size() > xls::MaxColumns) {
        if (error)
            *error = QStringLiteral("超出 Excel 97-2003 工作表的容量（%1 行，%2 列）").arg(xls::MaxRows).arg(xls::MaxColumns);
        return false;
    }
    auto put = [&](int r, int c, const QString &text, bool numeric, xls::Style numberStyle, bool bold = false) {
        bool ok = false;
        // A number is written only if the text parses: "12.50" in a Currency column becomes 12.5
        // in the Fixed2 style, an empty cell stays text. Bold applies to text alone.
        const double v = numeric ? QLocale::c().toDouble(text, &ok) : 0;
        if (numeric && ok)
            book.setNumber(sheet, r, c, v, numberStyle);
        else
            book.setText(sheet, r, c, text, bold ? xls::Style::Bold : xls::Style::Normal);
    };
    for (int c = 0; c < cols.size(); ++c) {
        const GridColumn &col = m_columns[cols[c]];
        const auto [top, bottom] = splitTitle(col.title);
        // "考勤表|10|四" puts "考勤表" in the first row and "10|四" in the second. A title without a bar
        // stands in the first row, and the second stays empty there.
        if (two && !top.isEmpty()) {
            book.setText(sheet, 0, c, top, xls::Style::Bold);
            book.setText(sheet, 1, c, bottom, xls::Style::Bold);
        } else {
            book.setText(sheet, 0, c, bottom, xls::Style::Bold);
        }
        // Pixels are divided by 7, with 4 as the least: 140 becomes 20, and 20 becomes 4.
        book.setColumnWidth(sheet, c, std::max(4.0, col.width / 7.0));
    }
    // Worked out once per column, in the order of cols, so that the row loop needs no field
    // lookups.
    QVector<xls::Style> styles;
    QVector<bool> numeric;
    for (int l : cols) {
        const FieldDef *f = m_ds ? m_ds->findField(m_columns[l].fieldName) : nullptr;
        numeric << (f && numericType(f->type));
        styles << (!f ? xls::Style::Normal
                   : f->type == FieldType::Currency                                  ? xls::Style::Fixed2
                   : f->type == FieldType::Integer || f->type == FieldType::AutoInc ? xls::Style::Integer
                                                                                     : xls::Style::Normal);
    }
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols.size(); ++c)
            put(titleRows + r, c, displayText(r, cols[c]), numeric[c], styles[c]);
    if (footerRows) {
        for (int c = 0; c < cols.size(); ++c) {
            const GridColumn &col = m_columns[cols[c]];
            const bool num = col.footer == FooterKind::Count || col.footer == FooterKind::Sum;
            // Count and sum go in as real numbers, a fixed footer text as bold text.
            put(titleRows + rows, c, footerValue(cols[c]), num,
                col.footer == FooterKind::Count ? xls::Style::Integer
                : col.footerDecimals == 2       ? xls::Style::Fixed2
                                                : xls::Style::Normal,
                true);
        }
    }
    return true;
}

bool DataGrid::exportXls(const QString &path, QString *error, const QString &sheetName) const
{
    xls::Workbook book;
    const int sheet = book.addSheet(sheetName); // the workbook names an empty one "Sheet1"
    // A refused fill ends here with its error set, before anything is saved to path.
    if (!fillWorkbook(book, sheet, error))
        return false;
    return book.save(path, error);
}

// --- keys and focus ----------------------------------------------------------------------------------

bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_view || !m_ds)
        return QFrame::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool editing = false; // while a cell editor is open the keys go to the editor, not here
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !editing
            && property("enterAsTab").toBool()) {
            // The Tab sent to the view comes through this filter again. m_passingTab lets it pass
            // the branch below, so that even in a read-only grid Enter goes to the next cell and
            // does not leave the list.
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            const QScopedValueRollback<bool> cells(m_passingTab, true); // Enter moves between the cells
            QApplication::sendEvent(m_view, &tab);
            return true;
        }
        // Tab (Shift+Tab back) leaves a list that is only read: its cells
        // hold nothing to fill, and moving through them would keep the
        // focus from the dialog's buttons ("保存") for as long as it has rows.
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        // Shift is allowed, because it only turns the direction; with Ctrl or Alt the key is left
        // to the view.
        if (tab && !m_passingTab && !m_editable && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            && m_view->tabKeyNavigation()) {
            const QScopedValueRollback<bool> pass(m_passingTab, true);
            // With tab navigation off the view does not use the key for its cells, so the repeated
            // event moves the focus to the next or previous widget. The flag stops this second
            // pass from entering the branch again without end, and navigation is switched back on
            // afterwards.
            m_view->setTabKeyNavigation(false);
            QKeyEvent again(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
            QApplication::sendEvent(m_view, &again);
            m_view->setTabKeyNavigation(true);
            return true;
        }
        if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier) && !editing && m_model->editable()
            && !m_ds->isEmpty()) {
            // Without the confirmDelete property the row goes without a question, since an unset
            // property reads as false. The key counts as handled even when the answer is no.
            if (!property("confirmDelete").toBool() || msg::ask(QStringLiteral("删除记录吗?")))
                m_ds->deleteRecord();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && property("cancelOnExit").toBool()
               && m_ds->state() == DataSet::State::Insert) {
        // An appended row nobody typed into is dropped when the grid is left.
        bool blank = true;
        // Stops at the first field that holds a value; one valid field is enough to keep the row.
        for (int f = 0; f < m_ds->fieldCount() && blank; ++f)
            blank = !m_ds->value(f).isValid();
        if (blank)
            m_ds->cancel();
    }
    // Leaving the grid is only observed: the focus event still goes on to the view, whether the
    // row was dropped or not.
    return QFrame::eventFilter(watched, event);
}
