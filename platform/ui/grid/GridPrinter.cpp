#include "platform/ui/grid/GridPrinter.h"

#include "platform/base/Clock.h"
#include "platform/ui/grid/DataGrid.h"

#include <QPainter>
#include <QPrinter>

#include <cmath>

struct GridPrinter::Metrics {
    double pageW = 0, pageH = 0;
    QVector<int> cols;
    QVector<double> x, w;
    double titleH = 0, headH = 0, rowH = 0, pageFooterH = 0;
    bool twoLevel = false;
    bool footerRow = false;
    int rows = 0, rowsPerPage = 1, pages = 1;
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

GridPrinter::Metrics GridPrinter::measure(double pageWidth, double pageHeight) const
{
    Metrics m;
    m.pageW = pageWidth;
    m.pageH = pageHeight;
    m.cols = m_grid->displayedColumns();
    double total = 0;
    int levels = 1;
    for (int l : m.cols) {
        total += std::max(1, m_grid->columnWidth(l));
        levels = std::max(levels, int(m_grid->columnTitle(l).count(QLatin1Char('|'))) + 1);
    }
    m.twoLevel = levels > 1;
    double x = 0;
    for (int l : m.cols) {
        const double w = total > 0 ? std::max(1, m_grid->columnWidth(l)) * pageWidth / total : 0;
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
    const double body = pageHeight - m.titleH - m.headH - m.pageFooterH;
    m.rowsPerPage = std::max(1, int(std::floor(body / m.rowH)));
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

void GridPrinter::paintPage(QPainter &p, const Metrics &m, int page, const QDateTime &at) const
{
    const QPen thin(Qt::black, 0.6);
    double y = 0;
    if (!m_title.isEmpty()) {
        p.setFont(songFont(18, true));
        p.setPen(Qt::black);
        p.drawText(QRectF(0, 0, m.pageW, m.titleH), Qt::AlignCenter, m_title);
        y = m.titleH;
    }

    // Title row.
    p.setFont(songFont(12, true));
    auto cell = [&](const QRectF &r, const QString &text, Qt::Alignment align) {
        p.setPen(thin);
        p.drawRect(r);
        p.drawText(r.adjusted(3, 0, -3, 0), int(align | Qt::AlignVCenter), text);
    };
    for (int i = 0; i < m.cols.size(); ++i) {
        auto [top, bottom] = splitTitle(m_grid->columnTitle(m.cols[i]));
        bottom.replace(QLatin1Char('|'), QLatin1Char('\n'));
        if (!m.twoLevel || top.isEmpty()) {
            cell(QRectF(m.x[i], y, m.w[i], m.headH), bottom, Qt::AlignHCenter);
            continue;
        }
        // The upper cell spans the neighbours with the same upper text.
        const bool starts = i == 0 || splitTitle(m_grid->columnTitle(m.cols[i - 1])).first != top;
        if (starts) {
            double w = 0;
            for (int k = i; k < m.cols.size() && splitTitle(m_grid->columnTitle(m.cols[k])).first == top; ++k)
                w += m.w[k];
            cell(QRectF(m.x[i], y, w, m.rowH), top, Qt::AlignHCenter);
        }
        cell(QRectF(m.x[i], y + m.rowH, m.w[i], m.headH - m.rowH), bottom, Qt::AlignHCenter);
    }
    y += m.headH;

    // Rows, then the footer row after the last one.
    p.setFont(songFont(12));
    const int first = page * m.rowsPerPage;
    const int last = std::min(m.rows, first + m.rowsPerPage);
    for (int r = first; r < last; ++r) {
        for (int i = 0; i < m.cols.size(); ++i) {
            cell(QRectF(m.x[i], y, m.w[i], m.rowH), m_grid->displayText(r, m.cols[i]), m_grid->horizontalAlignment(m.cols[i]));
        }
        y += m.rowH;
    }
    const int footerLine = m.rows; // the footer is the line after the last row
    if (m.footerRow && footerLine >= first && footerLine < first + m.rowsPerPage) {
        p.setFont(songFont(12, true));
        for (int i = 0; i < m.cols.size(); ++i) {
            const GridColumn &c = m_grid->column(m.cols[i]);
            cell(QRectF(m.x[i], y, m.w[i], m.rowH), m_grid->footerValue(m.cols[i]),
                 c.footer == FooterKind::Text ? Qt::AlignLeft : Qt::AlignRight);
        }
    }

    p.setFont(songFont(12));
    p.setPen(Qt::black);
    p.drawText(QRectF(0, m.pageH - m.pageFooterH, m.pageW, m.pageFooterH), Qt::AlignCenter,
               pageFooter(page + 1, m.pages, at));
}
