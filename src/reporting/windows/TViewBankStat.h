// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "reporting/Statistics.h"
#include "ui/windows/WindowContext.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class StatChartView;

// "  Statistiques": one of the eight charts of the open folder, over a period (Ed_DateFrom to
// Ed_DateTo), one account or all (Cbx_Account), one operation type or all (Cbx_Type) and, for the
// sub-categories, the category (Cbx_Category). Each choice redraws the chart at once; Btn_Print prints
// it with a preview, Btn_SavePng saves it as a PNG picture.
class TViewBankStat : public QDialog {
    Q_OBJECT
public:
    TViewBankStat(WindowContext& ctx, Stats::Chart chart, QWidget* parent = nullptr);

    Stats::Criteria criteria() const;
    StatChartView* chart() const { return Chart_Stat; }

    void Btn_PrintClick();
    void Btn_SavePngClick();
    // Writes the chart as a PNG picture; false (told in an error box) when the file cannot be written.
    bool savePng(const QString& path);

private:
    void reload();
    Stats::Chart current() const;

    WindowContext& ctx_;
    bool loading_ = true;
    QComboBox* Cbx_Chart = nullptr;
    QDateEdit* Ed_DateFrom = nullptr;
    QDateEdit* Ed_DateTo = nullptr;
    QComboBox* Cbx_Account = nullptr;
    QComboBox* Cbx_Type = nullptr;
    QComboBox* Cbx_Category = nullptr;
    QLabel* Lab_Total = nullptr;
    StatChartView* Chart_Stat = nullptr;
    QPushButton* Btn_Print = nullptr;
    QPushButton* Btn_SavePng = nullptr;
    QPushButton* Btn_Close = nullptr;
};
