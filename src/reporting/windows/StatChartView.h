// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "reporting/Statistics.h"

#include <QWidget>

class QGraphicsView;
class QPagedPaintDevice;

// One statistics chart: slices, bars or lines from a Stats::Figures, amounts on the value axis and in
// the tooltips as "1 234,56 €". The charting library stays behind this widget.
class StatChartView : public QWidget {
    Q_OBJECT
public:
    explicit StatChartView(QWidget* parent = nullptr);
    ~StatChartView() override;

    void setFigures(const Stats::Figures& figures, const QString& currency);
    const Stats::Figures& figures() const { return figures_; }

    // What is drawn, read back from the chart, for checks.
    QStringList drawnSeries() const;
    QStringList drawnLabels() const;
    std::vector<double> drawnValues(int series) const;
    // The tooltip of a point of a series, as the user sees it when hovering over it.
    QString tipFor(int series, int index) const;
    QString lastTip() const { return lastTip_; }
    // True while the category labels are written slanted because they would not fit level.
    // The angle the category labels are written at: 0 level, -45 slanted, -90 upright.
    int labelsAngle() const;
    bool labelsSlanted() const;
    // True when the chart shortens a category label ("janv. ...").
    bool labelsCut() const;

    // The chart as a picture, and drawn on a page of a printer (false when that cannot be painted on).
    QImage picture(const QSize& size) const;
    bool paint(QPagedPaintDevice& device) const;
    QGraphicsView& view() const;

private:
    void fitLabels();
    void showTip(const QString& tip);
    struct Impl;
    Impl* d_;
    Stats::Figures figures_;
    QString currency_;
    QString lastTip_;
};
