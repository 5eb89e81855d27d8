// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/windows/BalancePanel.h"

#include "app/windows/PartWidgets.h"
#include "automatic/CardSettlement.h"
#include "data/Clock.h"
#include "data/DataModules.h"
#include "data/Database.h"
#include "data/Format.h"
#include "data/Money.h"
#include "data/Session.h"
#include "ledger/Ledger.h"

#include <QGridLayout>
#include <QResizeEvent>

namespace {

// A balance figure that is never cut: a figure too wide for its room is drawn in a smaller size
// (a right-aligned label would otherwise drop its first digits and its sign). It asks the layout for
// no width of its own, so that its caption keeps its width and the figure takes the rest.
class FigureLabel : public QLabel {
public:
    // base_ keeps the full-size font, as the label's own font may be a reduced one.
    FigureLabel(QWidget* parent, const QFont& font) : QLabel(parent), base_(font) { setFont(font); }

    // New text must come through here: a plain setText would leave the font fitted to the previous
    // figure.
    void setFigure(const QString& text) {
        setText(text);
        fitFont();
    }
    // A width of 1 keeps a long figure from widening the column; the height still follows the
    // font.
    QSize sizeHint() const override { return {1, QLabel::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return {1, QLabel::minimumSizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QLabel::resizeEvent(e);
        fitFont();
    }

private:
    void fitFont() {
        // Starts from base_ and not from the current font, so that a figure can grow back when the
        // room or the text allows it.
        const QFont f = parts::fittedFont(base_, text(), contentsRect().width());
        // Setting an equal font again would only cause needless layout work, and this runs at each
        // resize.
        if (f != font()) {
            setFont(f);
        }
    }

    QFont base_;
};

} // namespace

BalancePanel::BalancePanel(Ledger& ledger, const QFont& bold, QWidget* parent)
    : QWidget(parent), ledger_(ledger) {
    setObjectName(QStringLiteral("Pan_Balances"));
    auto* balances = new QGridLayout(this);
    balances->setContentsMargins(6, 2, 6, 2);
    balances->setHorizontalSpacing(0);
    balances->setVerticalSpacing(3);
    QFont figureFont = bold;
    figureFont.setPixelSize(14);
    // The order must match the texts array in showBalances, which fills the figures by index.
    const std::pair<const char*, const char*> rows[] = {{"Lab_RealBalance", "SOLDE RÉEL"},
                                                        {"Lab_EstimatedBalance", "SOLDE PRÉVISIONNEL"},
                                                        {"Lab_NotChecked", "À POINTER"}};
    for (int row = 0; row < 3; ++row) {
        // The named array keeps the bytes alive while constData() is in use.
        const QByteArray captionName = QByteArray(rows[row].first) + "Caption";
        QLabel* c = parts::label(this, captionName.constData(), QString::fromUtf8(rows[row].second));
        QFont cf = bold;
        cf.setPixelSize(11);
        c->setFont(cf);
        c->setAutoFillBackground(true);
        c->setContentsMargins(6, 2, 6, 2);
        c->setMinimumHeight(24);
        balances->addWidget(c, row, 0);
        auto* figure = new FigureLabel(this, figureFont);
        figure->setObjectName(QLatin1String(rows[row].first));
        figure->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        figure->setAutoFillBackground(true);
        figure->setContentsMargins(6, 2, 6, 2);
        balances->addWidget(figure, row, 1);
        captions_[row] = c;
        // Stored as a plain QLabel, but showBalances casts it back to FigureLabel, so nothing else
        // may be put in this array.
        figures_[row] = figure;
    }
    forecast_ = new QLabel(this);
    forecast_->setObjectName(QStringLiteral("Lab_ForecastBalance"));
    QFont small = bold;
    small.setBold(false);
    small.setPixelSize(11);
    forecast_->setFont(small);
    forecast_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    forecast_->setContentsMargins(6, 0, 6, 0);
    forecast_->setToolTip(QStringLiteral("Solde prévu : le solde réel, les opérations à pointer, les échéances et "
                                         "les opérations automatiques à venir"));
    balances->addWidget(forecast_, 3, 0, 1, 2);
    outstanding_ = new QLabel(this);
    outstanding_->setObjectName(QStringLiteral("Lab_CardOutstanding"));
    outstanding_->setFont(small);
    outstanding_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    outstanding_->setContentsMargins(6, 0, 6, 0);
    outstanding_->setToolTip(QStringLiteral("Dépenses de la carte que le prochain relevé prélèvera sur le compte courant"));
    outstanding_->setVisible(false);
    balances->addWidget(outstanding_, 4, 0, 1, 2);
    // The figures' column takes the spare width, the captions keep theirs.
    balances->setColumnStretch(1, 1);
    connect(&ledger_, &Ledger::balancesShown, this, &BalancePanel::showBalances);
    // The connection only serves later changes; this call fills the labels at the start.
    showBalances();
}

BalanceTexts balanceTexts(double real, double estimated, const QString& symbol) {
    // What is left to check carries a sign: 1234.56 real and 1200.00 estimated give -34.56.
    return {Format::money(real, symbol), Format::money(estimated, symbol), Format::money(estimated - real, symbol)};
}

BalanceTexts balanceTexts(const Ledger& ledger) {
    // Blank texts keep unknown balances from being read as real zeros.
    if (!ledger.balancesKnown()) {
        return {};
    }
    const Session& s = ledger.session();
    return balanceTexts(s.realBalance(), s.estimatedBalance(), ledger.currencySymbol());
}

// Fills the figures first, then decides on the card line, so a failed card read cannot hold back
// the balances.
void BalancePanel::showBalances() {
    const BalanceTexts t = balanceTexts(ledger_);
    const QString texts[] = {t.real, t.estimated, t.notChecked};
    for (int i = 0; i < 3; ++i) {
        static_cast<FigureLabel*>(figures_[i])->setFigure(texts[i]);
    }
    // A deferred-debit card tells what its next settlement will take.
    const std::optional<BankAccountRow>& a = ledger_.currentAccount();
    // The test on a must precede its fields, as there may be no current account. The line needs a
    // settlement account (id 0 or above) and a term day of at least 1.
    bool card = ledger_.balancesKnown() && a && a->Id_SettlementBank >= 0 && a->CBTermDay >= 1;
    if (card) {
        try {
            // Reads the database each time the balances are shown, with today's date taken from
            // the bank's clock.
            const double encours = cardOutstanding(ledger_.db(), a->Id, a->CBTermDay, ledger_.bank().clock().today());
            outstanding_->setText(QStringLiteral("Encours carte : ") + Format::money(encours, ledger_.currencySymbol()));
        } catch (const DbError&) {
            card = false; // an aid beside the balances: a failed read leaves it out
        }
    }
    // Also hides the line when the account changes from a card to another kind, whatever text it
    // still holds.
    outstanding_->setVisible(card);
}

QString forecastText(const QDate& day, double balance, const QString& symbol) {
    // Both values go into one arg call, so a percent sign in the first is not taken for a
    // placeholder.
    return QStringLiteral("Solde au %1 : %2").arg(day.toString(QStringLiteral("dd/MM")), Format::money(balance, symbol));
}

void BalancePanel::showForecast(const QDate& day, double balance, bool known) {
    // day and balance are not looked at when known is false.
    if (!known) {
        forecast_->clear();
        return;
    }
    forecast_->setText(forecastText(day, balance, ledger_.currencySymbol()));
    // The sign is tested on the amount in cents. The empty style sheet removes the red left by an
    // earlier negative forecast.
    forecast_->setStyleSheet(toCents(balance) < 0 ? QStringLiteral("color: #c00000;") : QString());
}

void BalancePanel::fit(bool wide) {
    for (QLabel* c : captions_) {
        QFont f = c->font();
        f.setPixelSize(wide ? 11 : 9);
        c->setFont(f);
        c->setContentsMargins(wide ? 6 : 3, 2, wide ? 6 : 3, 2);
        // Must follow the font and the margins, as the size hint depends on both. Set as the
        // minimum, it keeps the caption whole while the figure beside it gives way.
        c->setMinimumWidth(c->sizeHint().width());
    }
}
