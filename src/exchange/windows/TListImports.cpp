// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exchange/windows/TListImports.h"

#include "data/DataModules.h"
#include "data/Session.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/GuardedCommand.h"
#include "ui/windows/PrepareWindow.h"
#include "ui/windows/WindowContext.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// Lists the statement imports recorded for the current folder and lets the user undo the selected
// one. load() fills imports_ and the grid together, and the undo finds its record by the row
// number, so the two must keep the same order. An undo asks for confirmation, then for the
// operations to keep among those edited since, and reloads the list afterwards. What the
// successive undos did adds up in undone_, which ListImportsCommand hands to its caller once the
// window is closed.
TListImports::TListImports(WindowContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("TListImports"));
    auto* lay = new QVBoxLayout(this);
    Grid_Imports = new QTableWidget(0, 7, this);
    Grid_Imports->setObjectName(QStringLiteral("Grid_Imports"));
    Grid_Imports->setHorizontalHeaderLabels({QStringLiteral("Date"), QStringLiteral("Fichier"), QStringLiteral("Format"),
                                             QStringLiteral("Lignes"), QStringLiteral("Importées"),
                                             QStringLiteral("Pointées"), QStringLiteral("Doublons")});
    Grid_Imports->verticalHeader()->hide();
    Grid_Imports->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_Imports->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid_Imports->setSelectionMode(QAbstractItemView::SingleSelection);
    // The file name takes what is left: the counts keep the width of their figures.
    Grid_Imports->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    lay->addWidget(Grid_Imports);
    auto* buttons = new QHBoxLayout;
    Btn_UndoImport = new QPushButton(QStringLiteral("&Annuler cet import"), this);
    Btn_UndoImport->setObjectName(QStringLiteral("Btn_UndoImport"));
    auto* close = new QPushButton(QStringLiteral("&Fermer"), this);
    close->setObjectName(QStringLiteral("Btn_Close"));
    buttons->addStretch(1);
    buttons->addWidget(Btn_UndoImport);
    buttons->addWidget(close);
    lay->addLayout(buttons);
    connect(Btn_UndoImport, &QPushButton::clicked, this, [this] { Btn_UndoImportClick(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    prepareWindow(ctx_, this, QStringLiteral("Imports de relevés"));
    resize(720, 320);
    load();
}

// Called on opening and after each undo. Row r of the grid is imports_[r], which holds because the
// grid is not sortable.
void TListImports::load() {
    imports_ = StatementImport::imports(ctx_.db, ctx_.session.folderId());
    Grid_Imports->setRowCount(static_cast<int>(imports_.size()));
    for (int r = 0; r < static_cast<int>(imports_.size()); ++r) {
        const StatementImport::ImportRecord& i = imports_[static_cast<size_t>(r)];
        const QStringList cells{i.when.toString(QStringLiteral("dd/MM/yyyy HH:mm")), i.fileName, i.format,
                                QString::number(i.lines), QString::number(i.booked), QString::number(i.pointed),
                                QString::number(i.duplicates)};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // The first three columns are texts; from the fourth on they are counts, aligned on
            // the right.
            if (c >= 3) {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            // The grid takes ownership of the item and deletes the one it replaces, so reloading
            // leaves nothing to free.
            Grid_Imports->setItem(r, c, item);
        }
    }
    Grid_Imports->resizeColumnsToContents();
    if (!imports_.empty()) {
        Grid_Imports->selectRow(0);
    }
    // After the last import has been undone the list is empty and the button goes grey.
    Btn_UndoImport->setEnabled(!imports_.empty());
}

// Returns true when the import was undone, and false when no row is selected, the user gives up at
// one of the two questions, or a guarded call fails. Nothing is changed before undoImport, so
// giving up earlier leaves the folder as it was.
bool TListImports::Btn_UndoImportClick() {
    const int row = Grid_Imports->currentRow();
    if (row < 0 || row >= static_cast<int>(imports_.size())) {
        return false;
    }
    // A copy, so that it does not depend on imports_, which load() replaces.
    const StatementImport::ImportRecord chosen = imports_[static_cast<size_t>(row)];
    if (!ctx_.dialogs.confirm(this, QStringLiteral("Annuler l'import de « %1 » du %2 ? Ses %3 opération(s) seront "
                                                   "retirées du compte, même si d'autres commandes ont suivi.")
                                        .arg(chosen.fileName, chosen.when.toString(QStringLiteral("dd/MM/yyyy à HH:mm")))
                                        .arg(chosen.booked))) {
        return false;
    }
    // The operations changed since the import: the user decides for each one, ticked ones stay.
    QSet<qint64> keep;
    std::vector<StatementImport::EditedOperation> edited;
    if (!runGuarded(ctx_.dialogs, this,
                    [&] { edited = StatementImport::editedSince(*ctx_.bank, ctx_.session.folderId(), chosen.id); })) {
        return false;
    }
    // The second question is asked when at least one operation was edited; otherwise keep stays
    // empty.
    if (!edited.empty()) {
        QStringList items;
        for (const StatementImport::EditedOperation& e : edited) {
            items << StatementImport::describe(*ctx_.bank, e);
        }
        const std::optional<QList<bool>> ticks = ctx_.dialogs.chooseItems(
            this, QStringLiteral("Annuler cet import"),
            QStringLiteral("Ces opérations de l'import ont été modifiées depuis. Les opérations cochées sont gardées "
                           "telles quelles ; les autres sont retirées avec l'import (une opération saisie que l'import "
                           "avait pointée est dépointée)."),
            items);
        // Closing the list without an answer abandons the whole undo, which differs from ticking
        // nothing: that keeps none of the edited operations.
        if (!ticks) {
            return false;
        }
        // The answers come back in the order of the items, so tick i belongs to edited[i]. With
        // edited operations 41 and 42 and the first one ticked, keep holds 41, and 42 goes with
        // the import. The double bound protects both lists if their lengths differ.
        for (qsizetype i = 0; i < ticks->size() && i < static_cast<qsizetype>(edited.size()); ++i) {
            if (ticks->at(i)) {
                keep.insert(edited[static_cast<size_t>(i)].id);
            }
        }
    }
    StatementImport::UndoneImport undone;
    const bool done = runGuarded(ctx_.dialogs, this, [&] {
        undone = StatementImport::undoImport(*ctx_.bank, ctx_.session.folderId(), chosen.id, keep);
    });
    // Reloaded even after a failure, so that the list shows what is recorded now.
    load();
    if (done) {
        // Created at the first successful undo, so an empty undone_ means that nothing was undone.
        // Later ones add to it: 5 operations removed, then 3, give 8, and the sets of ids are
        // merged.
        if (!undone_) {
            undone_.emplace();
        }
        undone_->removed += undone.removed;
        undone_->unpointed += undone.unpointed;
        undone_->kept += undone.kept;
        undone_->removedIds.unite(undone.removedIds);
        undone_->changedIds.unite(undone.changedIds);
        // The message gives the figures of this undo, not the totals in undone_.
        QString text = QStringLiteral("Import annulé : %1 opération(s) retirée(s).").arg(undone.removed);
        if (undone.unpointed > 0) {
            text += QStringLiteral(" %1 opération(s) saisie(s) dépointée(s).").arg(undone.unpointed);
        }
        if (undone.kept > 0) {
            text += QStringLiteral(" %1 opération(s) modifiée(s) gardée(s).").arg(undone.kept);
        }
        ctx_.dialogs.information(this, text);
    }
    return done;
}

// The value returned by exec() is ignored because each undo takes effect at its click: however the
// window is closed, undone() tells what was done. Without an open folder there is nothing to list.
std::optional<StatementImport::UndoneImport> ListImportsCommand(WindowContext& ctx, QWidget* parent) {
    if (!ctx.session.hasFolder()) {
        return std::nullopt;
    }
    TListImports dlg(ctx, parent);
    dlg.exec();
    return dlg.undone();
}
