#include "platform/ui/grid/GridPrinter.h"

#include "platform/base/Clock.h"
#include "platform/ui/grid/DataGrid.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <numeric>

struct GridPrinter::Metrics {
    double pageW = 0, pageH = 0;
    QVector<int> cols;
    QVector<double> x, w;
    double titleH = 0, headH = 0, rowH = 0, pageFooterH = 0;
    bool twoLevel = false;
    bool footerRow = false;
    int rows = 0, rowsPerPage = 1, pages = 1;
    double scale = 1; // the grid's units to the page's
};

namespace {

QFont songFont(int pixels, bool bold = false)
{
    QFont f(QStringLiteral("SimSun"));
    f.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("Noto Serif CJK SC"),
                   QStringLiteral("Noto Sans CJK SC")});
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

QPair<QString, QString> splitTitle(const QString &title)
{
    const int bar = int(title.indexOf(QLatin1Char('|')));
    if (bar < 0)
        return {QString(), title};
    return {title.left(bar), title.mid(bar + 1)};
}

} // namespace

GridPrinter::GridPrinter(const DataGrid *grid) : m_grid(grid) {}

QString GridPrinter::pageFooter(int page, int pages, const QDateTime &at)
{
    return QStringLiteral("第%1页/共%2页     打印时间：%3 %4 ")
        .arg(page)
        .arg(pages)
        .arg(at.date().toString(QStringLiteral("yyyy-MM-dd")), at.time().toString(QStringLiteral("hh:mm:ss")));
}

namespace {

constexpr double kPad = 3;      // the text's inset at each side of its cell
constexpr int kTextPixels = 12; // rows, titles and footers, in the grid's units

// The widest line of the text in the font, with the cell's insets.
double textWidth(const QFontMetricsF &fm, const QString &text)
{
    double w = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        w = std::max(w, fm.horizontalAdvance(line));
    return std::ceil(w + 2 * kPad + 1);
}

} // namespace

QVector<double> GridPrinter::neededWidths(const QVector<int> &cols) const
{
    // Each column at least as wide as on screen and as its widest text:
    // the title's (each line of a stacked one), every row's and the footer's.
    const QFontMetricsF plain(songFont(kTextPixels)), bold(songFont(kTextPixels, true));
    QVector<double> w;
    const int rows = m_grid->rowCount();
    const bool footer = m_grid->hasFooter();
    for (int l : cols) {
        QString bottom = splitTitle(m_grid->columnTitle(l)).second;
        bottom.replace(QLatin1Char('|'), QLatin1Char('\n'));
        double need = std::max({double(std::max(1, m_grid->columnWidth(l))), textWidth(bold, bottom)});
        for (int r = 0; r < rows; ++r)
            need = std::max(need, textWidth(plain, m_grid->displayText(r, l)));
        if (footer)
            need = std::max(need, textWidth(bold, m_grid->footerValue(l)));
        w << need;
    }
    // An upper title spans its neighbours: they share what it lacks.
    for (int i = 0; i < cols.size();) {
        const QString top = splitTitle(m_grid->columnTitle(cols[i])).first;
        int k = i;
        double span = 0;
        while (k < cols.size() && splitTitle(m_grid->columnTitle(cols[k])).first == top)
            span += w[k++];
        const double lack = top.isEmpty() ? 0 : textWidth(bold, top) - span;
        for (int j = i; lack > 0 && j < k; ++j)
            w[j] += std::ceil(lack / (k - i));
        i = k;
    }
    return w;
}

double GridPrinter::naturalWidth() const
{
    const QVector<double> w = neededWidths(m_grid->displayedColumns());
    return std::accumulate(w.begin(), w.end(), 0.0);
}

void GridPrinter::preparePrinter(QPrinter *printer) const
{
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageOrientation(QPageLayout::Portrait);
    const double portrait = printer->pageRect(QPrinter::DevicePixel).width() * 96.0 / printer->resolution();
    // A grid wider than the upright page goes on its side, so that its
    // text shrinks less (or not at all).
    if (naturalWidth() > portrait)
        printer->setPageOrientation(QPageLayout::Landscape);
}

GridPrinter::Metrics GridPrinter::measure(double pageWidth, double pageHeight) const
{
    Metrics m;
    m.pageW = pageWidth;
    m.pageH = pageHeight;
    m.cols = m_grid->displayedColumns();
    int levels = 1;
    for (int l : m.cols)
        levels = std::max(levels, int(m_grid->columnTitle(l).count(QLatin1Char('|'))) + 1);
    m.twoLevel = levels > 1;
    // The grid fills the page width, its columns sharing it by their
    // widths. Where the grid with every text whole is wider than the page,
    // its text shrinks with it (the scale from the grid's units to the
    // page's); narrower, the columns widen and the text keeps its size.
    const QVector<double> need = neededWidths(m.cols);
    const double total = std::accumulate(need.begin(), need.end(), 0.0);
    m.scale = total > pageWidth ? pageWidth / total : 1.0;
    const double gridW = pageWidth / m.scale;
    double x = 0;
    for (double n : need) {
        const double w = total > 0 ? n * gridW / total : 0;
        m.x << x;
        m.w << w;
        x += w;
    }
    m.titleH = m_title.isEmpty() ? 0 : 34;
    m.rowH = std::max(18, m_grid->rowHeight() + 3);
    m.headH = levels * m.rowH; // as the screen: rows below the spanning one stack in the cell
    m.pageFooterH = 26;
    m.footerRow = m_grid->hasFooter();
    m.rows = m_grid->rowCount();
    const double body = pageHeight - m.titleH - m.headH * m.scale - m.pageFooterH;
    m.rowsPerPage = std::max(1, int(std::floor(body / (m.rowH * m.scale))));
    const int lines = m.rows + (m.footerRow ? 1 : 0);
    m.pages = std::max(1, (lines + m.rowsPerPage - 1) / m.rowsPerPage);
    return m;
}

int GridPrinter::pageCount(double pageWidth, double pageHeight) const
{
    return measure(pageWidth, pageHeight).pages;
}

void GridPrinter::renderPage(QPainter &painter, double pageWidth, double pageHeight, int page) const
{
    const Metrics m = measure(pageWidth, pageHeight);
    if (page >= 0 && page < m.pages)
        paintPage(painter, m, page, m_at.isValid() ? m_at : Clock::now());
}

int GridPrinter::print(QPrinter *printer) const
{
    return print(printer, printer->resolution());
}

int GridPrinter::print(QPagedPaintDevice *device, double resolution) const
{
    const double scale = resolution / 96.0;
    const Metrics m = measure(device->width() / scale, device->height() / scale);
    const QDateTime at = m_at.isValid() ? m_at : Clock::now();
    QPainter p;
    if (!p.begin(device))
        return 0;
    for (int page = 0; page < m.pages; ++page) {
        if (page > 0)
            device->newPage();
        p.save();
        p.scale(scale, scale);
        paintPage(p, m, page, at);
        p.restore();
    }
    p.end();
    return m.pages;
}

GridPrinter::PageLayout GridPrinter::layoutPage(double pageWidth, double pageHeight, int page) const
{
    return layout(measure(pageWidth, pageHeight), page);
}

GridPrinter::PageLayout GridPrinter::layout(const Metrics &m, int page) const
{
    PageLayout out;
    out.scale = m.scale;
    const QFont plain = songFont(kTextPixels), bold = songFont(kTextPixels, true);
    auto cell = [&](const QRectF &r, const QString &text, Qt::Alignment align, const QFont &font) {
        out.cells.append({r, text, font, align});
    };
    // In the grid's units, below the page title.
    double y = m.titleH / m.scale;
    for (int i = 0; i < m.cols.size(); ++i) {
        auto [top, bottom] = splitTitle(m_grid->columnTitle(m.cols[i]));
        bottom.replace(QLatin1Char('|'), QLatin1Char('\n'));
        if (!m.twoLevel || top.isEmpty()) {
            cell(QRectF(m.x[i], y, m.w[i], m.headH), bottom, Qt::AlignHCenter, bold);
            continue;
        }
        // The upper cell spans the neighbours with the same upper text.
        const bool starts = i == 0 || splitTitle(m_grid->columnTitle(m.cols[i - 1])).first != top;
        if (starts) {
            double w = 0;
            for (int k = i; k < m.cols.size() && splitTitle(m_grid->columnTitle(m.cols[k])).first == top; ++k)
                w += m.w[k];
            cell(QRectF(m.x[i], y, w, m.rowH), top, Qt::AlignHCenter, bold);
        }
        cell(QRectF(m.x[i], y + m.rowH, m.w[i], m.headH - m.rowH), bottom, Qt::AlignHCenter, bold);
    }
    y += m.headH;

    // Rows, then the footer row after the last one.
    const int first = page * m.rowsPerPage;
    const int last = std::min(m.rows, first + m.rowsPerPage);
    for (int r = first; r < last; ++r) {
        for (int i = 0; i < m.cols.size(); ++i)
            cell(QRectF(m.x[i], y, m.w[i], m.rowH), m_grid->displayText(r, m.cols[i]),
                 m_grid->horizontalAlignment(m.cols[i]), plain);
        y += m.rowH;
    }
    const int footerLine = m.rows; // the footer is the line after the last row
    if (m.footerRow && footerLine >= first && footerLine < first + m.rowsPerPage) {
        for (int i = 0; i < m.cols.size(); ++i) {
            const GridColumn &c = m_grid->column(m.cols[i]);
            cell(QRectF(m.x[i], y, m.w[i], m.rowH), m_grid->footerValue(m.cols[i]),
                 c.footer == FooterKind::Text ? Qt::AlignLeft : Qt::AlignRight, bold);
        }
    }
    return out;
}

bool GridPrinter::Cell::whole() const
{
    return textWidth(QFontMetricsF(font), text) <= std::ceil(rect.width()) + 1e-6;
}

void GridPrinter::paintPage(QPainter &p, const Metrics &m, int page, const QDateTime &at) const
{
    const QPen thin(Qt::black, 0.6);
    if (!m_title.isEmpty()) {
        p.setFont(songFont(18, true));
        p.setPen(Qt::black);
        p.drawText(QRectF(0, 0, m.pageW, m.titleH), Qt::AlignCenter, m_title);
    }
    p.save();
    p.scale(m.scale, m.scale);
    for (const Cell &c : layout(m, page).cells) {
        p.setFont(c.font);
        p.setPen(thin);
        p.drawRect(c.rect);
        p.drawText(c.rect.adjusted(kPad, 0, -kPad, 0), int(c.align | Qt::AlignVCenter), c.text);
    }
    p.restore();

    p.setFont(songFont(12));
    p.setPen(Qt::black);
    p.drawText(QRectF(0, m.pageH - m.pageFooterH, m.pageW, m.pageFooterH), Qt::AlignCenter,
               pageFooter(page + 1, m.pages, at));
}
