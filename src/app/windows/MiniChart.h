// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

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

Q_SIGNALS:
    void clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void shift(const QDate& date, double amount, int sign);

    const WindowContext& ctx_;
    Ledger& ledger_;
    QLabel* caption_ = nullptr;
    AccountChartView* chart_ = nullptr;
    AccountEvolution evolution_;
};
