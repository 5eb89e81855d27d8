// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/windows/AccountListView.h"

#include "ui/windows/WindowContext.h"
#include "app/windows/AccountListDelegate.h"
#include "ledger/Ledger.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

// Shows the accounts as a one-column table and turns clicks and keys into requests. It never
// changes the current account itself: it emits accountChosen, and the rows are repainted once the
// ledger announces the change. What counts as current is the session's account id, compared afresh
// each time, so no row number is stored that could go stale.
AccountListView::AccountListView(const WindowContext& ctx, Ledger& ledger, QWidget* parent)
    : QTableView(parent), ctx_(ctx), ledger_(ledger), model_(new AccountListModel(ledger, this)),
      delegate_(new AccountListDelegate(this)) {
    setObjectName(QStringLiteral("Grid_BankAccountList"));
    setModel(model_);
    setItemDelegate(delegate_);
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(AccountListDelegate::RowHeight);
    setShowGrid(false);
    // Qt's own selection is off, since the delegate shades the current account by its role; a
    // second highlight could disagree with it.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);

    // The model connected to this signal first, in its constructor, and Qt calls slots in
    // connection order, so its reset is over before the scroll.
    connect(&ledger_, &Ledger::accountListChanged, this, [this] {
        const int row = ledger_.selectedAccountRow();
        if (row >= 0 && row < model_->rowCount()) {
            scrollTo(model_->index(row, 0));
        }
    });
    connect(&ledger_, &Ledger::accountHeaderChanged, this, [this] { viewport()->update(); });
}

int AccountListView::currentRow() const {
    // The row of the current account, whichever way it became current.
    const auto& accounts = ledger_.accounts();
    for (size_t i = 0; i < accounts.size(); ++i) {
        if (accounts[i].Id == ctx_.session.accountId()) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// accountChosen goes out before modifyRequested, so that the account is asked for before its
// editor. Below the last row rowAt gives -1 and only the focus is taken.
void AccountListView::clicked(QMouseEvent* e, bool twice) {
    const int row = rowAt(e->position().toPoint().y());
    if (row >= 0 && model_->index(row, 0).data(AccountListModel::IdRole).toLongLong() != ctx_.session.accountId()) {
        Q_EMIT accountChosen(row);
    }
    setFocus();
    if (twice && row >= 0) {
        Q_EMIT modifyRequested();
    }
}

void AccountListView::mousePressEvent(QMouseEvent* e) {
    clicked(e, false);
}

void AccountListView::mouseDoubleClickEvent(QMouseEvent* e) {
    clicked(e, true);
}

void AccountListView::keyPressEvent(QKeyEvent* e) {
    // -1 when no account is current; Down then gives row 0.
    const int cur = currentRow();
    const int last = static_cast<int>(ledger_.accounts().size()) - 1;
    int target = -1;
    switch (e->key()) {
    case Qt::Key_Up:
        target = std::max(0, cur - 1);
        break;
    case Qt::Key_Down:
        target = std::min(last, cur + 1);
        break;
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        target = last;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Q_EMIT modifyRequested();
        return;
    default:
        QTableView::keyPressEvent(e);
        return;
    }
    // At either end the target equals the current row and nothing is sent: with five rows, Down on
    // row 4 gives min(4, 5) = 4.
    if (target >= 0 && target != cur) {
        Q_EMIT accountChosen(target);
    }
}
