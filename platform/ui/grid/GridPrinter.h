#pragma once
// Prints a DataGrid as it is shown: its title on every page, the title row
// (two levels where the grid has them), the rows with their display texts,
// the footer row after the last row (the rows' texts placed as the grid
// places them on screen), and a centred page footer
//   "第<page>页/共<pages>页     打印时间：<date> <time> "
// in 12-pixel Song. Every cell's text prints whole: each displayed column
// is at least as wide as its widest text, and the columns share the page
// width by those widths. A grid wider than the page shrinks with its text
// (the page title and footer keep their size); a narrower one widens its
// columns and keeps the text's size. preparePrinter() lays a grid that is
// wider than the upright page on its side.
//
// print() paints on any QPrinter (a PDF file in tests, the preview's
// printer in QPrintPreviewDialog::paintRequested).

#include <QDateTime>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QVector>

class DataGrid;
class QPainter;
class QPrinter;
class QPagedPaintDevice;

class GridPrinter
{
public:
    explicit GridPrinter(const DataGrid *grid);

    void setTitle(const QString &title) { m_title = title; }
    QString title() const { return m_title; }
    // The time printed in the page footer; default: the moment print() runs.
    void setPrintTime(const QDateTime &at) { m_at = at; }

    // Paints every page; returns the number of pages (0 when the printer
    // could not be opened).
    int print(QPrinter *printer) const;
    int print(QPagedPaintDevice *device, double resolution) const;

    // The number of pages print() gives on a page of this size (in 1/96
    // inch units).
    int pageCount(double pageWidth, double pageHeight) const;

    // Paints one page (0-based) of a page of this size (1/96 inch units)
    // with the painter's current transformation; for previews and tests.
    void renderPage(QPainter &painter, double pageWidth, double pageHeight, int page) const;

    static QString pageFooter(int page, int pages, const QDateTime &at);

    // A4, upright unless the grid with its texts whole is wider than the
    // upright page.
    void preparePrinter(QPrinter *printer) const;
    // The width (1/96 inch) of the grid with every text whole.
    double naturalWidth() const;

    // One printed cell: its rect and font in the grid's units (the page's
    // times `scale`), its text and alignment.
    struct Cell {
        QRectF rect;
        QString text;
        QFont font;
        Qt::Alignment align;
        bool whole() const; // the text's widest line fits inside the cell's insets
    };
    struct PageLayout {
        double scale = 1;
        QVector<Cell> cells; // the title row, the rows, the footer row
    };
    // The grid cells of one page (0-based) of a page of this size (1/96 inch).
    PageLayout layoutPage(double pageWidth, double pageHeight, int page) const;

private:
    struct Metrics;
    Metrics measure(double pageWidth, double pageHeight) const;
    QVector<double> neededWidths(const QVector<int> &cols) const;
    PageLayout layout(const Metrics &m, int page) const;
    void paintPage(QPainter &p, const Metrics &m, int page, const QDateTime &at) const;

    const DataGrid *m_grid;
    QString m_title;
    QDateTime m_at;
};
