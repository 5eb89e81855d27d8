// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "automatic/windows/TListBankSchedule.h"

#include "automatic/Automatic.h"
#include "automatic/windows/TEnterBankSchedule.h"
#include "data/Format.h"
#include "ledger/Ledger.h"
#include "ui/windows/DialogButtons.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/GuardedCommand.h"
#include "ui/windows/PrepareWindow.h"

#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

TListBankSchedule::TListBankSchedule(WindowContext& ctx, Ledger& ledger, QWidget* parent, bool alarmedOnly)
    : QDialog(parent), ctx_(ctx), ledger_(ledger), list_(*ctx.bank, ctx.session.folderId(), alarmedOnly) {
    setObjectName(QStringLiteral("TListBankSchedule"));
    resizeWithin(this, 980, 460);
    auto* root = new QVBoxLayout(this);
    Grid_BankSchedule = new QTableWidget(this);
    Grid_BankSchedule->setObjectName(QStringLiteral("Grid_BankSchedule"));
    Grid_BankSchedule->setColumnCount(ScheduleList::ColumnCount);
    QStringList titles;
    for (int c = 0; c < ScheduleList::ColumnCount; ++c) {
        titles << ScheduleList::columnTitle(c);
    }
    Grid_BankSchedule->setHorizontalHeaderLabels(titles);
    Grid_BankSchedule->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid_BankSchedule->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid_BankSchedule->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_BankSchedule->verticalHeader()->hide();
    Grid_BankSchedule->setAlternatingRowColors(true);
    QHeaderView* h = Grid_BankSchedule->horizontalHeader();
    h->setSectionsClickable(true);
    h->setSortIndicatorShown(true);
    h->setSectionResizeMode(QHeaderView::ResizeToContents);
    h->setSectionResizeMode(ScheduleList::Title, QHeaderView::Stretch);
    h->setToolTip(QStringLiteral("Cliquez sur un titre pour trier ; encore une fois pour inverser"));
    root->addWidget(Grid_BankSchedule, 1);

    auto* buttons = new QHBoxLayout;
    Btn_Add = button(this, "Btn_Add", QStringLiteral(" &Ajouter"));
    Btn_Edit = button(this, "Btn_Edit", QStringLiteral(" &Modifier"));
    Btn_Delete = button(this, "Btn_Delete", QStringLiteral(" &Supprimer"));
    Btn_Execute = button(this, "Btn_Execute", QStringLiteral(" &Effectuer"));
    for (QPushButton* b : {Btn_Add, Btn_Edit, Btn_Delete, Btn_Execute}) {
        buttons->addWidget(b);
    }
    Btn_Close = addCloseButton(buttons, this);
    Btn_Close->setAutoDefault(false);
    root->addLayout(buttons);

    connect(Btn_Add, &QPushButton::clicked, this, &TListBankSchedule::Btn_AddClick);
    connect(Btn_Edit, &QPushButton::clicked, this, &TListBankSchedule::Btn_EditClick);
    connect(Btn_Delete, &QPushButton::clicked, this, &TListBankSchedule::Btn_DeleteClick);
    connect(Btn_Execute, &QPushButton::clicked, this, &TListBankSchedule::Btn_ExecuteClick);
    connect(Btn_Close, &QPushButton::clicked, this, &TListBankSchedule::Btn_CloseClick);
    connect(Grid_BankSchedule, &QTableWidget::cellDoubleClicked, this, [this] { Btn_EditClick(); });
    connect(Grid_BankSchedule, &QTableWidget::itemSelectionChanged, this, &TListBankSchedule::updateState);
    connect(h, &QHeaderView::sectionClicked, this, [this](int column) {
        const qint64 id = selectedId();
        list_.sortBy(column);
        fill(id);
    });

    prepareWindow(ctx_, this, QStringLiteral("  Échéancier"), true);
    reload(-1);
}

template <typename F> bool TListBankSchedule::guarded(F f) { return runGuarded(ctx_.dialogs, this, f); }

qint64 TListBankSchedule::selectedId() const {
    const int row = Grid_BankSchedule->currentRow();
    const QList<QTableWidgetItem*> sel = Grid_BankSchedule->selectedItems();
    if (sel.isEmpty() || row < 0 || row >= list_.size()) {
        return -1;
    }
    return list_.lines()[row].row.Id;
}

void TListBankSchedule::selectId(qint64 id) {
    const int row = list_.indexOf(id);
    if (row >= 0) {
        Grid_BankSchedule->selectRow(row);
    } else if (list_.size() > 0) {
        Grid_BankSchedule->selectRow(0);
    } else {
        Grid_BankSchedule->clearSelection();
    }
    updateState();
}

void TListBankSchedule::reload(qint64 select) {
    guarded([&] { list_.load(ctx_.clock.today()); });
    fill(select);
}

void TListBankSchedule::fill(qint64 select) {
    Grid_BankSchedule->setRowCount(list_.size());
    // Each entry's amount in its account's currency; an entry without an account in the program's.
    QHash<qint64, QString> symbols;
    guarded([&] {
        for (const BankAccountRow& a : ctx_.bank->bankAccounts(ctx_.session.folderId())) {
            symbols.insert(a.Id, Format::accountSymbol(a.CurrencySymbol));
        }
    });
    for (int r = 0; r < list_.size(); ++r) {
        const ScheduleLine& line = list_.lines()[r];
        const QString currency = symbols.value(line.row.Id_Bank, ctx_.session.currencySymbol);
        for (int c = 0; c < ScheduleList::ColumnCount; ++c) {
            auto* item = new QTableWidgetItem(ScheduleList::cellText(line, c, currency));
            if (c == ScheduleList::Amount || c == ScheduleList::Alarm) {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            } else if (c == ScheduleList::Automatic || c == ScheduleList::Executed) {
                item->setTextAlignment(Qt::AlignCenter);
            }
            Grid_BankSchedule->setItem(r, c, item);
        }
    }
    Grid_BankSchedule->horizontalHeader()->setSortIndicator(
        list_.sortColumn(), list_.descending() ? Qt::DescendingOrder : Qt::AscendingOrder);
    selectId(select);
}

void TListBankSchedule::updateState() {
    const bool any = list_.size() > 0;
    const qint64 id = selectedId();
    const int row = list_.indexOf(id);
    Btn_Edit->setEnabled(any && row >= 0);
    Btn_Delete->setEnabled(any && row >= 0);
    Btn_Execute->setEnabled(any && row >= 0 && !list_.lines()[row].row.Executed);
}

void TListBankSchedule::Btn_AddClick() {
    TEnterBankSchedule dlg(ctx_, this, list_.newRow(ctx_.clock.today()));
    if (dlg.exec() != QDialog::Accepted) {
        return;
    }
    qint64 id = -1;
    guarded([&] { id = list_.add(dlg.row()); });
    reload(id);
}

void TListBankSchedule::Btn_EditClick() {
    const int row = list_.indexOf(selectedId());
    if (row < 0) {
        return;
    }
    TEnterBankSchedule dlg(ctx_, this, list_.lines()[row].row);
    if (dlg.exec() != QDialog::Accepted) {
        return;
    }
    guarded([&] { list_.update(dlg.row()); });
    reload(dlg.row().Id);
}

void TListBankSchedule::Btn_DeleteClick() {
    const qint64 id = selectedId();
    if (id < 0 || !ctx_.dialogs.confirm(this, QStringLiteral("Désirez-vous supprimer cette échéance ?"))) {
        return;
    }
    // The row after it takes its place in the selection.
    const int row = list_.indexOf(id);
    const qint64 next = row + 1 < list_.size() ? list_.lines()[row + 1].row.Id
                                               : (row > 0 ? list_.lines()[row - 1].row.Id : -1);
    guarded([&] { list_.remove(id); });
    reload(next);
}

void TListBankSchedule::Btn_ExecuteClick() {
    const qint64 id = selectedId();
    const int row = list_.indexOf(id);
    if (row < 0 || list_.lines()[row].row.Executed) {
        return;
    }
    if (!ctx_.dialogs.confirm(this, QStringLiteral("Confirmez-vous l'exécution de ce compte banque ?"))) {
        return;
    }
    QString refused;
    if (guarded([&] { refused = ScheduleList::execute(ledger_, id); })) {
        if (refused.isEmpty()) {
            executed_ = true;
        } else {
            ctx_.dialogs.error(this, refused);
        }
    }
    reload(id);
}

void TListBankSchedule::Btn_CloseClick() { accept(); }

void TListBankSchedule::reject() {
    if (executed_) {
        QDialog::accept();
    } else {
        QDialog::reject();
    }
}
