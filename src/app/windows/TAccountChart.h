// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "automatic/Forecast.h"
#include "ui/windows/WindowContext.h"

#include <QDialog>
#include <QList>
#include <QPointF>
#include <QStringList>
#include <QWidget>

struct AccountEvolution;
class QGraphicsView;
class QLabel;
class QPushButton;
class QSpinBox;

// The account-evolution chart: four line series "Débit", "Crédit", "Solde" and "Solde (inter.)" over a
// date axis, and the dashed "Prévision" of the balance to come. The charting library stays behind this widget, so no other file depends on it.
class AccountChartView : public QWidget {
    Q_OBJECT
public:
    // compact: the small chart of the account column (fewer ticks, small fonts).
    // Empty until the first evolution, its axis over the given year.
    AccountChartView(bool compact, int year, QWidget* parent = nullptr);
    ~AccountChartView() override;

    // Draws the figures; keepScale (after one operation) keeps the axes while the figures still fit
    // them well, otherwise the axes are fitted to the figures.
    void setEvolution(const AccountEvolution& ev, bool keepScale = false);
    // The balance forecast at the end of each day, drawn dashed ("Prévision") after the figures of the
    // evolution, or alone; the axes widen to hold it. No days: none drawn.
    void setForecast(const std::vector<BalanceForecast::Point>& days);
    // No series, the axis over the given year.
    void clear(int year);

    // The symbol after the amounts of the value axis and of the tooltips.
    void setCurrency(const QString& symbol);
    // The tooltip of the series' point nearest to a position (x in milliseconds since the epoch), as
    // hovering shows it: "31/01/2026 – Solde : 1 234,56 €".
    QString tipAt(int series, const QPointF& near) const;
    QString lastTip() const;
    QGraphicsView& view() const;

    // What is drawn, for checks by name.
    QStringList seriesNames() const;
    int pointCount(const QString& seriesName) const;
    // The value of the series' last point (0 when it has none).
    double lastValue(const QString& seriesName) const;
    // The series' points: x in milliseconds since the epoch (noon of the day), y the value.
    QList<QPointF> points(const QString& seriesName) const;

Q_SIGNALS:
    void clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void fitAxes(bool keepScale);
    void stopStepsAtForecast();

    struct Impl;
    Impl* d_;
};

// The larger evolution window: the same chart for a year chosen with Ed_Year, amounts as 1 234,56 € on
// its axis and tooltips, printed (Btn_Print) or saved as PNG (Btn_SavePng).
class TAccountChart : public QDialog {
    Q_OBJECT
public:
    TAccountChart(WindowContext& ctx, int year, QWidget* parent = nullptr);
    int year() const;
    AccountChartView* chart() const { return chart_; }

private:
    void reload();

    WindowContext& ctx_;
    QSpinBox* Ed_Year = nullptr;
    QLabel* Lab_Caption = nullptr;
    AccountChartView* chart_ = nullptr;
    QPushButton* Btn_Print = nullptr;
    QPushButton* Btn_SavePng = nullptr;
};
