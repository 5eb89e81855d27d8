// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "reporting/windows/StatChartView.h"

#include "reporting/windows/ChartOutput.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QFontMetricsF>
#include <QLineSeries>
#include <QLocale>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

// Shows one set of statistics figures as a pie, grouped bars or lines, with French number
// formatting, hover tooltips and category labels that turn when they lack room. setFigures keeps a
// copy of the figures, clears the chart and rebuilds series and axes; the hover handlers then
// carry only a series and a point index, which tipFor looks up in that copy. fitLabels runs at the
// end of a bar or line rebuild and again whenever the plot area changes. The drawn... methods read
// the chart itself rather than the copy.
const QLocale french(QLocale::French, QLocale::France);

// Colours that stay apart on screen and on a grey printout.
const QColor seriesColors[] = {QColor(0x15, 0x65, 0xC0), QColor(0xC6, 0x28, 0x28), QColor(0x2E, 0x7D, 0x32),
                          QColor(0xEF, 0x8C, 0x00), QColor(0x6A, 0x1B, 0x9A), QColor(0x00, 0x83, 0x8F),
                          QColor(0x8D, 0x6E, 0x63), QColor(0xAD, 0x14, 0x57), QColor(0x55, 0x8B, 0x2F),
                          QColor(0x45, 0x5A, 0x64), QColor(0xF9, 0xA8, 0x25), QColor(0x5C, 0x6B, 0xC0)};
constexpr int paletteSize = sizeof(seriesColors) / sizeof(seriesColors[0]);

// 25 out of 200 gives "12,5 %"; a total of zero or less gives "0,0 %" instead of a division by
// zero.
QString percent(double part, double total) {
    return french.toString(total > 0 ? part * 100 / total : 0, 'f', 1) + QStringLiteral(" %");
}

double total(const std::vector<double>& values) {
    double t = 0;
    for (double v : values) {
        t += v;
    }
    return t;
}

} // namespace

// None of these pointers owns its object: the view is a child of the widget, the chart belongs to
// the view, and the axis belongs to the chart until setFigures removes it.
struct StatChartView::Impl {
    QChartView* view = nullptr;
    QChart* chart = nullptr;
    QBarCategoryAxis* categories = nullptr; // the month or category axis, none on a pie
};

StatChartView::StatChartView(QWidget* parent) : QWidget(parent), d_(new Impl) {
    d_->chart = new QChart;
    d_->chart->setLocale(french);
    d_->chart->setLocalizeNumbers(true);
    d_->chart->setAnimationOptions(QChart::NoAnimation);
    QFont title = font();
    title.setPointSize(title.pointSize() + 3);
    title.setBold(true);
    d_->chart->setTitleFont(title);
    d_->view = new QChartView(d_->chart, this);
    d_->view->setRenderHint(QPainter::Antialiasing);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(d_->view);
    // The room for each label is only known once the chart is laid out, and changes with the window.
    connect(d_->chart, &QChart::plotAreaChanged, this, &StatChartView::fitLabels);
}

StatChartView::~StatChartView() {
    // Only the struct is freed here; the view, and the chart with it, go when the QWidget base
    // deletes its children.
    delete d_;
}

// The text is remembered even when empty, so lastTip() is blank again once the pointer leaves a
// point.
void StatChartView::showTip(const QString& tip) {
    lastTip_ = tip;
    if (!tip.isEmpty()) {
        QToolTip::showText(QCursor::pos(), tip, d_->view);
    } else {
        QToolTip::hideText();
    }
}

QString StatChartView::tipFor(int series, int index) const {
    // The index is checked against the values as well as the labels, because a line may stop
    // early: with 7 values over 12 labels, index 8 has a label but no amount and gives an empty
    // tip.
    if (series < 0 || series >= static_cast<int>(figures_.series.size()) || index < 0 ||
        index >= static_cast<int>(figures_.series[static_cast<size_t>(series)].values.size()) ||
        index >= figures_.labels.size()) {
        return {};
    }
    const Stats::Series& s = figures_.series[static_cast<size_t>(series)];
    const double v = s.values[static_cast<size_t>(index)];
    const QString label = figures_.labels[index];
    if (figures_.kind == Stats::Kind::Pie) {
        // The texts go into a single arg() call, which replaces all the markers at once; a label
        // that itself contains "%2" is therefore left as it is.
        return QStringLiteral("%1 : %2 (%3)").arg(label, Stats::chartAmount(v, currency_), percent(v, total(s.values)));
    }
    return QStringLiteral("%1 – %2 : %3").arg(label, s.name, Stats::chartAmount(v, currency_));
}

void StatChartView::setFigures(const Stats::Figures& f, const QString& currency) {
    // Copied before anything is drawn, since the hover handlers connected below read their names
    // and amounts from this copy.
    figures_ = f;
    currency_ = currency;
    lastTip_.clear();
    QChart* chart = d_->chart;
    chart->removeAllSeries();
    // Cleared before the axes are deleted: a plot area change during the rebuild calls fitLabels,
    // which would otherwise use a deleted axis.
    d_->categories = nullptr;
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        // removeAxis hands the axis back to the caller, so it has to be deleted here or each new
        // set of figures would leak its axes.
        delete axis;
    }
    chart->setTitle(f.title);
    chart->legend()->setVisible(true);

    if (f.kind == Stats::Kind::Pie) {
        auto* pie = new QPieSeries;
        const std::vector<double>& values = f.series.empty() ? std::vector<double>{} : f.series[0].values;
        const double sum = total(values);
        // The slices take their names from f.labels by the same index, so a pie needs at least as
        // many labels as values.
        for (size_t i = 0; i < values.size(); ++i) {
            const int index = static_cast<int>(i);
            QPieSlice* slice = pie->append(QStringLiteral("%1 (%2)").arg(f.labels[index], percent(values[i], sum)),
                                           values[i]);
            // The palette has 12 colours and starts again after the last: the slice at index 12
            // has the colour of the first.
            slice->setColor(seriesColors[index % paletteSize]);
            // Small slices keep their name in the legend only, so labels never pile up.
            slice->setLabelVisible(sum > 0 && values[i] / sum >= 0.03);
            connect(slice, &QPieSlice::hovered, this, [this, index, slice](bool on) {
                slice->setExploded(on);
                showTip(on ? tipFor(0, index) : QString());
            });
        }
        pie->setPieSize(0.5);
        chart->addSeries(pie);
        chart->legend()->setAlignment(Qt::AlignRight);
        return;
    }

    chart->legend()->setAlignment(Qt::AlignBottom);
    auto* axisX = new QBarCategoryAxis;
    // With no labels, one blank category keeps the axis from being empty.
    axisX->append(f.labels.isEmpty() ? QStringList{QString()} : f.labels);
    d_->categories = axisX;
    auto* axisY = new QValueAxis;
    // The label format is a printf pattern, so a percent sign in the currency is doubled to be
    // printed as it is.
    axisY->setLabelFormat(QStringLiteral("%.2f ") + QString(currency).replace(QLatin1Char('%'), QStringLiteral("%%")));
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    // Both bounds start at zero, so the value axis takes in the zero line even when all the
    // amounts lie on one side of it.
    double lo = 0, hi = 0;
    for (const Stats::Series& s : f.series) {
        for (double v : s.values) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    if (f.kind == Stats::Kind::Bars) {
        auto* bars = new QBarSeries;
        for (size_t si = 0; si < f.series.size(); ++si) {
            auto* set = new QBarSet(f.series[si].name);
            for (double v : f.series[si].values) {
                set->append(v);
            }
            set->setColor(seriesColors[si % paletteSize]);
            const int series = static_cast<int>(si);
            connect(set, &QBarSet::hovered, this,
                    [this, series](bool on, int index) { showTip(on ? tipFor(series, index) : QString()); });
            bars->append(set);
        }
        // The series joins the chart before its axes are attached; attachAxis works only on a
        // series and axes that are already in the same chart.
        chart->addSeries(bars);
        bars->attachAxis(axisX);
        bars->attachAxis(axisY);
    } else {
        for (size_t si = 0; si < f.series.size(); ++si) {
            auto* line = new QLineSeries;
            line->setName(f.series[si].name);
            for (size_t i = 0; i < f.series[si].values.size(); ++i) {
                // The x value is the position of the label, which is where the category axis puts
                // that category; a shorter series simply ends before the last label.
                line->append(static_cast<qreal>(i), f.series[si].values[i]);
            }
            QPen pen(seriesColors[si % paletteSize]);
            pen.setWidthF(2.0);
            line->setPen(pen);
            line->setPointsVisible(true);
            const int series = static_cast<int>(si);
            connect(line, &QLineSeries::hovered, this, [this, series](const QPointF& p, bool on) {
                // The hovered position falls anywhere along the line, so it is rounded to the
                // nearest point: 2.4 shows the tip of index 2.
                showTip(on ? tipFor(series, static_cast<int>(std::lround(p.x()))) : QString());
            });
            chart->addSeries(line);
            line->attachAxis(axisX);
            line->attachAxis(axisY);
        }
    }
    // Figures that are all zero, or nearly, would give an axis without height; with lo and hi at 0
    // the range becomes 0 to 105 before rounding.
    if (hi - lo < 1) {
        hi = lo + 100;
    }
    // A margin of 5 % is added above, and below only when there are negative amounts: -200 to 800
    // becomes -250 to 850, which applyNiceNumbers then adjusts to round ticks.
    axisY->setRange(lo < 0 ? lo - (hi - lo) * 0.05 : 0, hi + (hi - lo) * 0.05);
    axisY->applyNiceNumbers();
    // Called directly because the new labels may leave the plot area unchanged, in which case no
    // signal would come.
    fitLabels();
}

// Picks the angle of the category labels by comparing the widest one with the width of a column. A
// pie has no category axis, so nothing is done for it.
void StatChartView::fitLabels() {
    QBarCategoryAxis* axis = d_->categories;
    if (!axis || axis->count() == 0) {
        return;
    }
    // Before the first layout the plot area is empty: the view less the value axis is near enough.
    qreal width = d_->chart->plotArea().width();
    if (width <= 0) {
        width = d_->view->width() - 120;
    }
    const qreal room = width / axis->count();
    const QFontMetricsF metrics(axis->labelsFont());
    qreal widest = 0;
    for (const QString& label : axis->categories()) {
        widest = std::max(widest, metrics.horizontalAdvance(label));
    }
    // Labels that would be cut short ("janv. ...") are written slanted and whole: the chart would
    // still cut a slanted label to the width of its column. Going back to level needs a margin, so
    // that the small change of plot area a slant makes cannot flip it back and forth.
    // Where even a slanted label is wider than its column, the chart hides the first and the last
    // ("janv.", "déc."): the labels then stand upright.
    const bool slanted = axis->labelsAngle() != 0;
    const qreal needed = widest + 8;
    // Width of a text box turned by 45 degrees, (width + height) x cos 45°, plus the same 8 pixels
    // of spacing as for level text.
    const qreal slantedWidth = (widest + metrics.height()) * 0.7071 + 8;
    int angle = axis->labelsAngle();
    // With 600 pixels for 12 labels, room is 50. A widest label of 45 needs 53 and is turned; at a
    // height of 14 its slanted width is about 49.7, so it gets -45. It goes back to level only
    // once needed drops below 45.
    if ((!slanted && needed > room) || (slanted && needed >= room * 0.9)) {
        angle = slantedWidth <= room ? -45 : -90;
    } else if (slanted) {
        angle = 0;
    }
    // Turning the labels can change the plot area and so call this method again; touching the axis
    // only when the angle differs lets that end.
    if (angle != axis->labelsAngle()) {
        axis->setTruncateLabels(angle == 0);
        axis->setLabelsAngle(angle);
    }
}

int StatChartView::labelsAngle() const {
    return d_->categories ? static_cast<int>(d_->categories->labelsAngle()) : 0;
}

bool StatChartView::labelsSlanted() const {
    return d_->categories && d_->categories->labelsAngle() != 0;
}

bool StatChartView::labelsCut() const {
    return d_->categories && d_->categories->labelsTruncated();
}

// All the bars of a chart sit in one QBarSeries, so their names are taken from its sets; a pie or
// a line counts as one name each.
QStringList StatChartView::drawnSeries() const {
    QStringList names;
    for (QAbstractSeries* s : d_->chart->series()) {
        if (auto* bars = qobject_cast<QBarSeries*>(s)) {
            for (QBarSet* set : bars->barSets()) {
                names << set->label();
            }
        } else {
            names << s->name();
        }
    }
    return names;
}

// Pie labels come back as drawn, with their percentage. For bars and lines the axis categories are
// returned, including the blank one that stands for an empty list.
QStringList StatChartView::drawnLabels() const {
    for (QAbstractSeries* s : d_->chart->series()) {
        if (auto* pie = qobject_cast<QPieSeries*>(s)) {
            QStringList labels;
            for (QPieSlice* slice : pie->slices()) {
                labels << slice->label();
            }
            return labels;
        }
    }
    for (QAbstractAxis* axis : d_->chart->axes(Qt::Horizontal)) {
        if (auto* cats = qobject_cast<QBarCategoryAxis*>(axis)) {
            return cats->categories();
        }
    }
    return {};
}

// The counter advances by one for a pie, a line or each bar set, so the index matches the order of
// the figures' series. An index that is out of range gives an empty vector.
std::vector<double> StatChartView::drawnValues(int series) const {
    std::vector<double> values;
    int at = 0;
    for (QAbstractSeries* s : d_->chart->series()) {
        if (auto* pie = qobject_cast<QPieSeries*>(s)) {
            if (at++ == series) {
                for (QPieSlice* slice : pie->slices()) {
                    values.push_back(slice->value());
                }
                return values;
            }
        } else if (auto* bars = qobject_cast<QBarSeries*>(s)) {
            for (QBarSet* set : bars->barSets()) {
                if (at++ == series) {
                    for (int i = 0; i < set->count(); ++i) {
                        values.push_back(set->at(i));
                    }
                    return values;
                }
            }
        } else if (auto* line = qobject_cast<QLineSeries*>(s)) {
            if (at++ == series) {
                for (const QPointF& p : line->points()) {
                    values.push_back(p.y());
                }
                return values;
            }
        }
    }
    return values;
}

QGraphicsView& StatChartView::view() const {
    return *d_->view;
}

QImage StatChartView::picture(const QSize& size) const {
    return ChartOutput::picture(*d_->view, size);
}

// No caption is passed, so the chart starts at the top of the page.
bool StatChartView::paint(QPagedPaintDevice& device) const {
    return ChartOutput::paint(*d_->view, device);
}
