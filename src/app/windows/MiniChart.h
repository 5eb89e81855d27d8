// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "automatic/Forecast.h"
#include "ledger/AccountEvolution.h"

#include <QWidget>

class AccountChartView;
struct WindowContext;
class Ledger;
class QLabel;

// The mini chart of the account column: the caption `Lab_Chart_BankMini` ("Évolution du compte en "
// + year) over `Chart_BankMini`, the current account's evolution this year. It keeps the year's figures
// in memory: an operation booked, edited or deleted moves them without reading the account, and only
// another account or a full reload reads them again (from the stored balance, so the cost stays with
// the year's operations). A sort or a filter leaves it alone. A click on either asks for the larger
// chart.
class MiniChart : public QWidget {
    Q_OBJECT
public:
    MiniChart(const WindowContext& ctx, Ledger& ledger, QWidget* parent = nullptr);

    QLabel* caption() const { return caption_; }
    AccountChartView* chart() const { return chart_; }
    const AccountEvolution& evolution() const { return evolution_; }
    // Reads the current account's year again and redraws.
    void reload();
    // Computes the coming month's forecast again and draws it.
    void refreshForecast();
    // Without the forecast the chart stops at today and the panel says nothing of it.
    void setForecastShown(bool on);
    bool isForecastShown() const { return forecastOn_; }
    // The day whose balance the panel shows: the end of this month, or of the next one on a month's
    // last day.
    static QDate forecastDay(const QDate& today);

Q_SIGNALS:
    void clicked();
    // The forecast balance at the end of `day`; known is false while there is no account or no forecast.
    void forecastShown(const QDate& day, double balance, bool known);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void shift(const QDate& date, double amount, int sign);

    const WindowContext& ctx_;
    Ledger& ledger_;
    QLabel* caption_ = nullptr;
    AccountChartView* chart_ = nullptr;
    AccountEvolution evolution_;
    bool forecastOn_ = true;
};
