// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "automatic/Forecast.h"
#include "ui/windows/WindowContext.h"

#include <QDialog>

class AccountChartView;
class CommandHost;
class ForecastModel;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableView;

// "  Prévision du solde": the balance forecast of one account, or of the folder's accounts of one
// currency together (Cbx_Account), over 1 to 24 months (Ed_Months): the curve (Chart_Forecast), the
// dated movements with the balance after each (Grid_Forecast), the lowest point (Lab_Lowest) and, in
// red, the first day below zero (Lab_BelowZero) and below the overdraft allowed (Lab_BelowLimit).
// Btn_Print prints the curve with those figures, Btn_Csv saves the movements for a spreadsheet.
class TViewBankForecast : public QDialog {
    Q_OBJECT
public:
    TViewBankForecast(WindowContext& ctx, QWidget* parent = nullptr);

    const BalanceForecast& forecast() const { return forecast_; }
    AccountChartView* chart() const { return Chart_Forecast; }

    void Btn_PrintClick();
    void Btn_CsvClick();

private:
    // Reads the forecast of the chosen account at the longest horizon, then shows the chosen duration.
    void reload();
    // Shows the chosen duration of what was read: a cut of it, nothing read again.
    void showMonths();
    // The three figures' lines, as shown under the curve and on paper.
    QStringList summary() const;

    WindowContext& ctx_;
    BalanceForecast full_;     // the chosen account's forecast over the longest horizon
    BalanceForecast forecast_; // what is shown: full_ cut at the chosen duration
    std::vector<ForecastScope> scopes_; // one per entry of Cbx_Account
    bool loading_ = true;
    QString shownSymbol_; // the currency the chart's axis shows
    QComboBox* Cbx_Account = nullptr;
    QSpinBox* Ed_Months = nullptr;
    AccountChartView* Chart_Forecast = nullptr;
    QTableView* Grid_Forecast = nullptr;
    ForecastModel* model_ = nullptr;
    QLabel* Lab_Lowest = nullptr;
    QLabel* Lab_BelowZero = nullptr;
    QLabel* Lab_BelowLimit = nullptr;
    QPushButton* Btn_Print = nullptr;
    QPushButton* Btn_Csv = nullptr;
    QPushButton* Btn_Close = nullptr;
};

// "Prévision du solde" of the "Actions" menu: the window over the open folder, on its current account.
void installForecastCommands(CommandHost& host);
