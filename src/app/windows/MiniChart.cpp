// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/windows/MiniChart.h"

#include "ui/windows/WindowContext.h"
#include "app/windows/TAccountChart.h"
#include "automatic/AutomaticDates.h"
#include "data/Database.h"
#include "ledger/Ledger.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

// Shows one account's balance over the current year, with a forecast drawn after it. The
// constructor reads no account data: it wires the ledger's signals, and the first evolutionChanged
// fills the chart through reload. From then on evolution_ holds the year's figures, and shift
// moves them in memory for a single operation. The forecast is computed separately in
// refreshForecast, which reload, setForecastShown and balancesShown trigger. Clicks on the caption
// and on the chart both leave as the same clicked signal.
MiniChart::MiniChart(const WindowContext& ctx, Ledger& ledger, QWidget* parent)
    : QWidget(parent), ctx_(ctx), ledger_(ledger) {
    setObjectName(QStringLiteral("Pan_BankMini"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(4);
    caption_ = new QLabel(this);
    caption_->setObjectName(QStringLiteral("Lab_Chart_BankMini"));
    caption_->setAutoFillBackground(true);
    caption_->setContentsMargins(6, 2, 6, 2);
    caption_->setMinimumWidth(1); // the caption is clipped rather than widening the column
    caption_->setToolTip(QStringLiteral("Cliquez pour agrandir"));
    caption_->setCursor(Qt::PointingHandCursor);
    caption_->installEventFilter(this);
    lay->addWidget(caption_);
    chart_ = new AccountChartView(true, ctx_.clock.today().year(), this);
    chart_->setObjectName(QStringLiteral("Chart_BankMini"));
    chart_->setFixedHeight(190);
    chart_->setToolTip(QStringLiteral("Cliquez pour agrandir"));
    lay->addWidget(chart_);
    connect(chart_, &AccountChartView::clicked, this, &MiniChart::clicked);

    connect(&ledger_, &Ledger::evolutionChanged, this, &MiniChart::reload);
    connect(&ledger_, &Ledger::evolutionShifted, this, &MiniChart::shift);
    // A check, a booking or another account moves the real balance the forecast starts from.
    connect(&ledger_, &Ledger::balancesShown, this, &MiniChart::refreshForecast);
    // The year is written here too, so the caption is complete before any reload.
    caption_->setText(QStringLiteral("Évolution du compte en %1").arg(ctx_.clock.today().year()));
}

void MiniChart::reload() {
    const QDate today = ctx_.clock.today();
    const int year = today.year();
    caption_->setText(QStringLiteral("Évolution du compte en %1").arg(year));
    const Session& s = ctx_.session;
    // Emptied first so that no figures of the previous account remain when there is no account or
    // the read fails. The year is still set, because shift compares it with today's.
    evolution_ = AccountEvolution{};
    evolution_.year = year;
    if (!s.hasAccount()) {
        chart_->clear(year);
        return;
    }
    try {
        // The session's estimated balance is the stored one, the sum of every operation of the account.
        evolution_ = accountEvolution(ctx_.db, s.folderId(), s.accountId(), year, today, s.estimatedBalance());
        chart_->setEvolution(evolution_);
    } catch (const DbError&) {
        chart_->clear(year); // the chart is an aid: a failed read leaves it empty rather than interrupt
    }
    refreshForecast();
}

void MiniChart::setForecastShown(bool on) {
    forecastOn_ = on;
    refreshForecast();
}

QDate MiniChart::forecastDay(const QDate& today) {
    const QDate monthEnd(today.year(), today.month(), today.daysInMonth());
    // On 12 March this gives 31 March. On 31 March the month's end is no longer after today, so
    // the day is taken a month later.
    return monthEnd > today ? monthEnd : AddMonths(1, today);
}

void MiniChart::refreshForecast() {
    const Session& s = ctx_.session;
    const QDate today = ctx_.clock.today();
    const QDate day = forecastDay(today);
    if (!forecastOn_ || !s.hasAccount() || !ledger_.balancesKnown()) {
        chart_->setForecast({});
        // Listeners are told even without a forecast; the 0 only fills the argument, and false
        // says it is no balance.
        Q_EMIT forecastShown(day, 0, false);
        return;
    }
    try {
        // One result feeds both the chart and the figure sent for `day`, so the two agree.
        const BalanceForecast f = balanceForecast(ctx_.db, s.folderId(), ForecastScope{s.accountId(), {}}, today, 1,
                                                   ForecastDetail::DailyBalances);
        chart_->setForecast(f.daily());
        Q_EMIT forecastShown(day, f.balanceAt(day), true);
    } catch (const DbError&) {
        chart_->setForecast({}); // an aid, as the chart itself
        Q_EMIT forecastShown(day, 0, false);
    }
}

void MiniChart::shift(const QDate& date, double amount, int sign) {
    const QDate today = ctx_.clock.today();
    if (!ctx_.session.hasAccount() || evolution_.year != today.year()) {
        reload(); // a new year since the chart was read
        return;
    }
    // Only the evolution moves here; the forecast waits for balancesShown.
    applyOperation(evolution_, date, amount, sign, today);
    chart_->setEvolution(evolution_, true);
}

bool MiniChart::eventFilter(QObject* watched, QEvent* e) {
    // A QLabel has no clicked signal, so the release of any mouse button on it counts as one.
    // Returning true keeps the event from the label itself.
    if (watched == caption_ && e->type() == QEvent::MouseButtonRelease) {
        Q_EMIT clicked();
        return true;
    }
    return QWidget::eventFilter(watched, e);
}
