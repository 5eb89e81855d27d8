// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/windows/LedgerPanel.h"

#include "app/windows/EntryEditor.h"
#include "app/windows/LedgerHeader.h"
#include "app/windows/LedgerView.h"
#include "app/windows/PartWidgets.h"
#include "app/Core.h"
#include "ledger/Filter.h"
#include "ledger/Ledger.h"
#include "ui/windows/CommandIds.h"
#include "ui/windows/WindowContext.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

LedgerPanel::LedgerPanel(WindowContext& ctx, Ledger& ledger, OperationEntry& entry, const QFont& bold,
                         QWidget* parent)
    : QFrame(parent), ctx_(ctx), ledger_(ledger) {
    setObjectName(QStringLiteral("Pan_Ledger"));
    setAutoFillBackground(true);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 4);
    lay->setSpacing(4);
    QLabel* title = title_ = parts::sectionTitle(this, "Lab_LedgerTitle", QStringLiteral("GRAND LIVRE"), bold);
    lay->addWidget(title);
    // The counter sits at the right of the title bar, where even a narrow window has room for it
    // beside the buttons' row.
    counter_ = parts::label(title, "Lab_BankOperationCount");
    QFont countFont = bold;
    countFont.setPixelSize(14);
    counter_->setFont(countFont);
    counter_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // While a filter hides operations the counter says so, and one click shows them all again.
    filterMark_ = parts::label(title, "Lab_FilterActive", QStringLiteral("Filtre actif"));
    filterMark_->setFont(countFont);
    filterMark_->setStyleSheet(QStringLiteral("QLabel { color: #ffffff; background: #c62828; border-radius: 3px;"
                                              " padding: 1px 6px; }"));
    filterReset_ = parts::button(title, "Btn_FilterReset", QStringLiteral("Tout afficher"));
    filterReset_->setToolTip(QStringLiteral("Revenir au filtre par défaut et afficher toutes les opérations"));
    filterReset_->setFixedHeight(22);
    filterReset_->setFocusPolicy(Qt::TabFocus);
    filterMark_->hide();
    filterReset_->hide();
    connect(filterReset_, &QPushButton::clicked, this, &LedgerPanel::clearFilter);
    auto* titleLay = new QHBoxLayout(title);
    titleLay->setContentsMargins(0, 0, 0, 0);
    titleLay->setSpacing(6);
    // The title's own text keeps its room: what the bar shows beside it never covers it.
    titleLay->addSpacing(title->fontMetrics().horizontalAdvance(title->text()));
    titleLay->addStretch(1);
    titleLay->addWidget(filterMark_);
    titleLay->addWidget(filterReset_);
    titleLay->addWidget(counter_);

    // The header, the grid and the entry line share one box: the entry line is laid over the grid.
    auto* box = box_ = new QWidget(this);
    box->setObjectName(QStringLiteral("Pan_BankOperationGrid"));
    auto* boxLay = new QVBoxLayout(box);
    boxLay->setContentsMargins(0, 0, 0, 0);
    boxLay->setSpacing(0);
    view_ = new LedgerView(ctx_, ledger_, box);
    header_ = new LedgerHeader(ledger_, *view_, box);
    boxLay->addWidget(header_);
    boxLay->addWidget(view_, 1);
    editor_ = new EntryEditor(ctx, entry, *view_, box);
    lay->addWidget(box, 1);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 0, 4, 0);
    for (auto [name, text] :
         {std::pair{cmd::BtnOperationAdd, "Ajouter"}, std::pair{cmd::BtnOperationModify, "Modifier"},
          std::pair{cmd::BtnOperationDelete, "Supprimer"}, std::pair{cmd::BtnOperationCheck, "Pointer"},
          std::pair{cmd::BtnOperationFilter, "Filtres"}, std::pair{cmd::BtnOperationReconcile, "Relevé..."}}) {
        bar->addWidget(parts::barButton(this, name.name, QString::fromUtf8(text)));
    }
    // The last of the bar gives way first, so that the ledger keeps its width on a window of 800
    // pixels; the menu's item says the whole command.
    if (auto* reconcile = findChild<QWidget*>(QLatin1String(cmd::BtnOperationReconcile.name))) {
        reconcile->setMinimumWidth(1);
    }
    bar->addStretch(1);
    lay->addLayout(bar);

    // One line put in or taken out moves the counter as a full reload does.
    connect(&ledger_, &Ledger::ledgerReset, this, &LedgerPanel::showCount);
    connect(&ledger_, &Ledger::lineInserted, this, &LedgerPanel::showCount);
    connect(&ledger_, &Ledger::lineRemoved, this, &LedgerPanel::showCount);
}

void LedgerPanel::showCount() {
    counter_->setText(ledger_.operationCountText());
    filtered_ = ctx_.session.hasAccount() && filterIsActive(ctx_.session.ledgerFilter);
    fitTitleBar();
}

void LedgerPanel::fitTitleBar() {
    // On a narrow window (800 pixels wide) "GRAND LIVRE", the mark, the reset and the counter do not all
    // fit: the mark gives way and the reset takes its colour, so that the filter still shows.
    const int spacing = 6;
    // The title spans the panel (its own size may not have followed a resize yet).
    const QMargins m = title_->contentsMargins();
    const int room = width() - m.left() - m.right() - title_->fontMetrics().horizontalAdvance(title_->text()) - spacing;
    const int needed = counter_->sizeHint().width() + filterReset_->sizeHint().width() +
                       filterMark_->sizeHint().width() + 3 * spacing;
    const bool markFits = needed <= room;
    filterMark_->setVisible(filtered_ && markFits);
    filterReset_->setVisible(filtered_);
    const QString alone = filtered_ && !markFits ? QStringLiteral("QPushButton { color: #ffffff; background: #c62828; "
                                                                  "border: none; border-radius: 3px; padding: 1px 8px; }")
                                                 : QString();
    if (filterReset_->styleSheet() != alone) {
        filterReset_->setStyleSheet(alone);
    }
}

void LedgerPanel::resizeEvent(QResizeEvent* e) {
    QFrame::resizeEvent(e);
    fitTitleBar();
}

void LedgerPanel::clearFilter() {
    ctx_.writableSession.ledgerFilter = OperationCriteria::cleared(ctx_.clock.today());
    // Like the filter dialog: the lines change, the account and its chart do not.
    ledger_.reloadFiltered(ctx_.session.accountId(), view_->ledgerModel()->selectedOperationId());
}

void LedgerPanel::setPlaceholder(QWidget* placeholder) {
    placeholder_ = placeholder;
    placeholder_->setParent(this);
    placeholder_->hide();
    auto* lay = static_cast<QVBoxLayout*>(layout());
    lay->insertWidget(lay->indexOf(box_) + 1, placeholder_, 1);
}

void LedgerPanel::setState(bool account, bool entryOpen, bool showPlaceholder) {
    showPlaceholder = showPlaceholder && placeholder_;
    box_->setVisible(!showPlaceholder);
    if (placeholder_) {
        placeholder_->setVisible(showPlaceholder);
    }
    setEnabled(account || showPlaceholder);
    view_->setEnabled(account && !entryOpen);
    header_->setEnabled(account && !entryOpen);
    filterReset_->setEnabled(!entryOpen);
    showCount();
}
