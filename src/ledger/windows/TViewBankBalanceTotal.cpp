// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ledger/windows/TViewBankBalanceTotal.h"

#include "data/Format.h"
#include "ui/windows/DialogButtons.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/GuardedCommand.h"
#include "ui/windows/PrepareWindow.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

// Builds a dialog with the real balance, the estimated one and their difference, one line per
// currency, from totals formatted once in the constructor. With an account id of 0 or more it also
// offers a button that asks for confirmation and hands the first entry's two amounts to the
// handler. The handler must be set before that click, or nothing is stored. assigned() turns true
// once the confirmation, and the handler if there is one, have gone through, so the caller can
// read it after the dialog closes.
TViewBankBalanceTotal::TViewBankBalanceTotal(WindowContext& ctx, std::vector<CurrencyTotals> totals,
                                             qint64 accountId, const QString& title, QWidget* parent)
    : QDialog(parent), ctx_(ctx), accountId_(accountId) {
    setObjectName(QStringLiteral("TViewBankBalanceTotal"));
    // An empty list becomes one line of zeros in the session's currency, which also makes the
    // front() calls below valid.
    if (totals.empty()) {
        totals.push_back({ctx_.session.currencySymbol, 0, 0});
    }
    // Kept as numbers because the labels hold only formatted text. Just the first entry can be
    // assigned, one account having one currency.
    real_ = totals.front().real;
    estimated_ = totals.front().estimated;
    // One line per currency, in the order of the account list.
    const auto figure = [&totals](double (*of)(const CurrencyTotals&)) {
        QStringList lines;
        for (const CurrencyTotals& t : totals) {
            lines << Format::money(of(t), t.symbol);
        }
        return lines.join(QLatin1Char('\n'));
    };
    auto* lay = new QVBoxLayout(this);

    auto* figures = new QFrame(this);
    figures->setObjectName(QStringLiteral("Pan_Balances"));
    figures->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(figures);
    QFont big = font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 2);
    int row = 0;
    // The label comes in as a reference to the member pointer, so each call fills one Lab_ member
    // while the shared row counter moves down the grid.
    auto addFigure = [&](const QString& caption, QLabel*& label, const char* name, const QString& text) {
        auto* c = new QLabel(caption, figures);
        c->setFont(big);
        // Top alignment keeps the caption beside the first line when several currencies make the
        // figure taller.
        c->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label = new QLabel(text, figures);
        label->setObjectName(QLatin1String(name));
        label->setFont(big);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setMinimumWidth(160);
        grid->addWidget(c, row, 0);
        grid->addWidget(label, row, 1);
        ++row;
    };
    addFigure(QStringLiteral("SOLDE RÉEL"), Lab_RealBalance, "Lab_RealBalance",
              figure([](const CurrencyTotals& t) { return t.real; }));
    addFigure(QStringLiteral("SOLDE PRÉVISIONNEL"), Lab_EstimatedBalance, "Lab_EstimatedBalance",
              figure([](const CurrencyTotals& t) { return t.estimated; }));
    // Format::money shows a "-0,00" difference as "0,00".
    addFigure(QStringLiteral("À POINTER"), Lab_NotChecked, "Lab_NotChecked",
              figure([](const CurrencyTotals& t) { return t.estimated - t.real; }));
    lay->addWidget(figures);
    Lab_Currencies = new QLabel(QStringLiteral("Les comptes sont tenus en plusieurs devises : chaque devise a son "
                                               "total, sans conversion."),
                                this);
    Lab_Currencies->setObjectName(QStringLiteral("Lab_Currencies"));
    Lab_Currencies->setWordWrap(true);
    Lab_Currencies->setVisible(totals.size() > 1);
    lay->addWidget(Lab_Currencies);

    auto* bottom = new QHBoxLayout;
    Pan_Assign = new QWidget(this);
    Pan_Assign->setObjectName(QStringLiteral("Pan_Assign"));
    auto* assignLay = new QHBoxLayout(Pan_Assign);
    assignLay->setContentsMargins(0, 0, 0, 0);
    Btn_Assign = new QPushButton(QStringLiteral(" &Affecter les soldes"), Pan_Assign);
    Btn_Assign->setObjectName(QStringLiteral("Btn_Assign"));
    assignLay->addWidget(Btn_Assign);
    // Hides the assign button when the totals belong to no single account, the case of the default
    // id -1.
    Pan_Assign->setVisible(accountId_ >= 0);
    bottom->addWidget(Pan_Assign);
    Btn_Close = addCloseButton(bottom, this);
    // Enter closes the dialog; assigning takes a deliberate click or its shortcut.
    Btn_Close->setDefault(true);
    lay->addLayout(bottom);

    connect(Btn_Close, &QPushButton::clicked, this, &QDialog::accept);
    connect(Btn_Assign, &QPushButton::clicked, this, &TViewBankBalanceTotal::Btn_AssignClick);
    prepareWindow(ctx_, this, title);
}

// A public slot, so it tests the account id again even though the button is hidden without one.
// The dialog stays open afterwards.
void TViewBankBalanceTotal::Btn_AssignClick() {
    if (accountId_ < 0 ||
        !ctx_.dialogs.confirm(this, QStringLiteral("Confirmez-vous l'affectation des soldes "
                                                   "recalculés au compte banque ?"))) {
        return;
    }
    if (assign_) {
        // When the handler fails, the early return leaves assigned_ as it was, so the caller is
        // not told of balances that were not stored.
        if (!runGuarded(ctx_.dialogs, this, [&] { assign_(accountId_, real_, estimated_); })) {
            return;
        }
    }
    assigned_ = true;
}
