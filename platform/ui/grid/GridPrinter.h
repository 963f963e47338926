#pragma once
// Prints a DataGrid as it is shown: its title on every page, the title row
// (two levels where the grid has them), the rows with their display texts,
// the footer row after the last row (the rows' texts placed as the grid
// places them on screen), and a centred page footer
//   "第<page>页/共<pages>页     打印时间：<date> <time> "
// in 12-pixel Song. The displayed columns are stretched or narrowed in
// proportion to their widths so that the grid fills the page width; the
// fonts keep their size.
//
// print() paints on any QPrinter (a PDF file in tests, the preview's
// printer in QPrintPreviewDialog::paintRequested).

#include <QDateTime>
#include <QString>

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

private:
    struct Metrics;
    Metrics measure(double pageWidth, double pageHeight) const;
    void paintPage(QPainter &p, const Metrics &m, int page, const QDateTime &at) const;

    const DataGrid *m_grid;
    QString m_title;
    QDateTime m_at;
};
