#pragma once
// A bar chart on Qt Charts: a title and one labelled bar per entry, each in
// its own colour, values shown on the bars. The bars are the chart's whole
// content: setBars() replaces what was drawn (series and axes both), so a
// page can redraw after every query without growing. Whole values (counts)
// get a value axis in whole steps.

#include <QChartView>
#include <QColor>
#include <QString>
#include <QVector>

class BarChart : public QChartView
{
    Q_OBJECT
public:
    struct Bar {
        QString label;
        double value = 0;
        QColor colour;
        bool operator==(const Bar &o) const { return label == o.label && value == o.value && colour == o.colour; }
    };
    explicit BarChart(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    // No bars: an empty chart with its title.
    void setBars(const QVector<Bar> &bars);
    const QVector<Bar> &bars() const { return m_bars; }
    // The value axis's step for whole values spanning `span`: 1, 2, 5,
    // 10, 20, 50 ..., at most ten steps.
    static double wholeStep(double span);

private:
    QVector<Bar> m_bars;
};
