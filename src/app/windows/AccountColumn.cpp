// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/windows/AccountColumn.h"

#include "app/windows/AccountListDelegate.h"
#include "app/windows/AccountListView.h"
#include "app/windows/BalancePanel.h"
#include "app/windows/MiniChart.h"
#include "app/windows/PartWidgets.h"
#include "app/windows/TAccountChart.h"
#include "data/Database.h"
#include "ledger/Ledger.h"
#include "ui/windows/CommandIds.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/GuardedCommand.h"
#include "ui/windows/WindowContext.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

// Lays out the account column and keeps its header in step with the ledger. A row picked in the
// list goes through chooseAccount to the ledger, and the ledger's accountHeaderChanged signal
// brings the new current account back into showAccountHeader, so the header is never written from
// the click itself. The mini chart hands its forecast directly to the balance panel. fit adapts
// the widths to the window, and setState locks or hides parts; the list's enabled state it sets is
// also what chooseAccount checks.
AccountColumn::AccountColumn(WindowContext& ctx, Ledger& ledger, const QFont& bold, QWidget* parent)
    : QFrame(parent), ctx_(ctx), ledger_(ledger) {
    setObjectName(QStringLiteral("Pan_BankAccount"));
    setAutoFillBackground(true);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 4);
    lay->setSpacing(4);
    lay->addWidget(parts::sectionTitle(this, "Lab_AccountColumnTitle", QStringLiteral("COMPTE BANQUE"), bold));

    auto* header = new QGridLayout;
    header->setContentsMargins(6, 2, 6, 2);
    header->setHorizontalSpacing(6);
    header->setVerticalSpacing(3);
    Img_Bank = parts::label(this, "Img_Bank");
    Img_Bank->setFixedSize(64, 64);
    Img_Bank->setAlignment(Qt::AlignCenter);
    header->addWidget(Img_Bank, 0, 0, 3, 1, Qt::AlignTop);
    Lab_BankAccount_Title = parts::label(this, "Lab_BankAccount_Title");
    QFont accTitleFont = bold;
    accTitleFont.setPixelSize(14);
    Lab_BankAccount_Title->setFont(accTitleFont);
    Btn_BankAccount_Title = parts::button(this, cmd::BtnAccountTitle.name, QStringLiteral("▼"));
    Btn_BankAccount_Title->setFixedSize(24, 22);
    Btn_BankAccount_Title->setToolTip(QStringLiteral("Choisir un compte"));
    Lab_BankAccount_Name = parts::label(this, "Lab_BankAccount_Name");
    Lab_BankAccount_Number = parts::label(this, "Lab_BankAccount_Number");
    int hr = 0;
    // The tuples copy the label pointers, so the three data labels must be created before this
    // loop.
    for (auto [capName, caption, data] :
         {std::tuple{"Lab_BankAccount_TitleCaption", "Compte", Lab_BankAccount_Title},
          std::tuple{"Lab_BankAccount_NameCaption", "Banque", Lab_BankAccount_Name},
          std::tuple{"Lab_BankAccount_NumberCaption", "N°", Lab_BankAccount_Number}}) {
        QLabel* c = parts::label(this, capName, QString::fromUtf8(caption));
        c->setAutoFillBackground(true);
        c->setContentsMargins(4, 1, 4, 1);
        data->setAutoFillBackground(true);
        data->setContentsMargins(4, 1, 4, 1);
        data->setMinimumWidth(50);
        header->addWidget(c, hr, 1);
        // The title spans one column, which leaves column 3 of row 0 to the picker button; the
        // bank and the number span columns 2 and 3.
        header->addWidget(data, hr, 2, 1, hr == 0 ? 1 : 2);
        ++hr;
    }
    header->addWidget(Btn_BankAccount_Title, 0, 3);
    header->setColumnStretch(2, 1);
    lay->addLayout(header);

    balances_ = new BalancePanel(ledger_, bold, this);
    lay->addWidget(balances_);
    list_ = new AccountListView(ctx_, ledger_, this);
    // The stretch of 1 gives the list the spare height; the other parts keep their own.
    lay->addWidget(list_, 1);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 0, 4, 0);
    for (auto [name, text] :
         {std::pair{cmd::BtnAccountAdd, "Ajouter"}, std::pair{cmd::BtnAccountModify, "Modifier"},
          std::pair{cmd::BtnAccountDelete, "Supprimer"}}) {
        bar->addWidget(parts::barButton(this, name.name, QString::fromUtf8(text)));
    }
    lay->addLayout(bar);
    chart_ = new MiniChart(ctx_, ledger_, this);
    QFont chartCaptionFont = bold;
    chartCaptionFont.setPixelSize(13);
    chart_->caption()->setFont(chartCaptionFont);
    lay->addWidget(chart_);

    connect(chart_, &MiniChart::clicked, this, &AccountColumn::chartClicked);
    connect(chart_, &MiniChart::forecastShown, balances_, &BalancePanel::showForecast);
    connect(list_, &AccountListView::accountChosen, this, &AccountColumn::chooseAccount);
    connect(list_, &AccountListView::modifyRequested, this, &AccountColumn::modifyRequested);
    connect(&ledger_, &Ledger::accountHeaderChanged, this, &AccountColumn::showAccountHeader);
    // The signal covers later changes only, so the first fill is made by hand.
    showAccountHeader();
}

void AccountColumn::chooseAccount(int row) {
    const auto& accounts = ledger_.accounts();
    // Ignores a row outside the list, and any row while setState has locked the list. With three
    // accounts, rows 0 to 2 pass.
    if (row < 0 || row >= static_cast<int>(accounts.size()) || !list_->isEnabled()) {
        return;
    }
    runGuarded(ctx_.dialogs, this,
               [&] { ledger_.RefreshBankAccount(accounts[static_cast<size_t>(row)].Id); });
}

void AccountColumn::showAccountHeader() {
    const auto& cur = ledger_.currentAccount();
    Lab_BankAccount_Title->setText(cur ? cur->Title : QString());
    Lab_BankAccount_Name->setText(cur ? cur->BankName : QString());
    Lab_BankAccount_Number->setText(cur ? cur->BankAccountNumber : QString());
    QPixmap px;
    // Bytes that cannot be decoded leave the pixmap null, so a damaged picture ends up like a
    // missing one, with the default.
    if (cur && !cur->ImgMini1.isEmpty()) {
        px.loadFromData(cur->ImgMini1);
    }
    const QSize box = Img_Bank->size();
    if (px.isNull()) {
        px = AccountListDelegate::defaultBankPicture(std::min(box.width(), box.height()));
    } else if (px.width() > box.width() || px.height() > box.height()) {
        // Pictures are only ever shrunk: 128 x 64 becomes 64 x 32 in the wide box, while a smaller
        // one keeps its size, centred.
        px = px.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    Img_Bank->setPixmap(px);
}

void AccountColumn::fit(int w) {
    const bool wide = w >= 1100;
    // 26 % of the window, held between 226 and 306: 800 gives 208, raised to 226; 1100 gives 286;
    // 1280 gives 332, cut to 306. Multiplying first keeps the integer division from yielding 0.
    setFixedWidth(std::clamp(w * 26 / 100, 226, 306));
    balances_->fit(wide);
    // The bank's picture gives the account's texts some room on a narrow column.
    const int side = wide ? 64 : 48;
    if (Img_Bank->width() != side) {
        // The new size comes before the redraw, because showAccountHeader scales the picture to
        // the box it finds.
        Img_Bank->setFixedSize(side, side);
        showAccountHeader();
    }
}

void AccountColumn::setState(bool folder, bool entryOpen) {
    setEnabled(folder);
    chart_->chart()->setVisible(folder);
    chart_->caption()->setVisible(folder);
    Img_Bank->setVisible(folder);
    // Comes after setEnabled on the column, which acts on the children too; the list also has to
    // stay locked while an entry is open.
    list_->setEnabled(folder && !entryOpen);
    Btn_BankAccount_Title->setEnabled(folder && !entryOpen && !ledger_.accounts().empty());
}
