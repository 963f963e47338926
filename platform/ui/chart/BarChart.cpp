#include "platform/ui/chart/BarChart.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QLegend>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <cmath>

BarChart::BarChart(QWidget *parent) : QChartView(parent)
{
    // The view's own chart (setChart would hand the first one back unfreed).
    QChart *c = chart();
    c->setBackgroundRoundness(0);
    c->setPlotAreaBackgroundVisible(false);
    c->legend()->hide();
    setRenderHint(QPainter::Antialiasing);
}

void BarChart::setTitle(const QString &title)
{
    chart()->setTitle(title);
}

QString BarChart::title() const
{
    return chart()->title();
}

// One stacked series in which bar i is a set of its own (value i, zero
// elsewhere), so that each bar takes its own colour and stays centred on
// its category.
void BarChart::setBars(const QVector<Bar> &bars)
{
    m_bars = bars;
    QChart *c = chart();
    c->removeAllSeries(); // deletes the series and their sets
    // removeAxis() hands an axis back to the caller; it is deleted here.
    const QList<QAbstractAxis *> axes = c->axes();
    for (QAbstractAxis *a : axes) {
        c->removeAxis(a);
        delete a;
    }
    if (bars.isEmpty())
        return;
    auto *series = new QStackedBarSeries;
    QStringList labels;
    for (int i = 0; i < bars.size(); ++i) {
        const Bar &b = bars.at(i);
        // The axis drops a repeated category; zero-width spaces keep two
        // bars of one label apart.
        QString category = b.label;
        while (labels.contains(category))
            category += QChar(0x200B);
        labels << category;
        auto *set = new QBarSet(b.label);
        for (int j = 0; j < bars.size(); ++j)
            *set << (j == i ? b.value : 0.0);
        set->setColor(b.colour);
        series->append(set);
    }
    series->setLabelsVisible(true);
    c->addSeries(series);
    auto *x = new QBarCategoryAxis;
    x->append(labels);
    c->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto *y = new QValueAxis;
    c->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    // Counts (visits, members) step by whole numbers: the axis's own
    // ticks would split a scale up to 3 into halves.
    double low = 0, high = 0;
    bool whole = true;
    for (const Bar &b : bars) {
        low = qMin(low, b.value);
        high = qMax(high, b.value);
        whole = whole && b.value == std::floor(b.value);
    }
    if (whole) {
        const double step = wholeStep(high - low);
        y->setRange(std::floor(low / step) * step, qMax(step, std::ceil(high / step) * step));
        y->setTickType(QValueAxis::TicksDynamic);
        y->setTickAnchor(0);
        y->setTickInterval(step);
        y->setMinorTickCount(0);
        y->setLabelFormat(QStringLiteral("%.0f"));
    }
}

double BarChart::wholeStep(double span)
{
    // 1, 2, 5, 10, 20, 50 ... : the first that needs no more than ten steps.
    double step = 1;
    for (int i = 0; span / step > 10; ++i)
        step *= (i % 3 == 1) ? 2.5 : 2;
    return step;
}
