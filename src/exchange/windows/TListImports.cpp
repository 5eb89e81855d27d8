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
            if (c >= 3) {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            Grid_Imports->setItem(r, c, item);
        }
    }
    Grid_Imports->resizeColumnsToContents();
    if (!imports_.empty()) {
        Grid_Imports->selectRow(0);
    }
    Btn_UndoImport->setEnabled(!imports_.empty());
}

bool TListImports::Btn_UndoImportClick() {
    const int row = Grid_Imports->currentRow();
    if (row < 0 || row >= static_cast<int>(imports_.size())) {
        return false;
    }
    const StatementImport::ImportRecord chosen = imports_[static_cast<size_t>(row)];
    if (!ctx_.dialogs.confirm(this, QStringLiteral("Annuler l'import de « %1 » du %2 ? Ses %3 opération(s) seront "
                                                   "retirées du compte, même si d'autres commandes ont suivi.")
                                        .arg(chosen.fileName, chosen.when.toString(QStringLiteral("dd/MM/yyyy à HH:mm")))
                                        .arg(chosen.booked))) {
        return false;
    }
    qint64 removed = 0;
    const bool done = runGuarded(ctx_.dialogs, this, [&] {
        removed = StatementImport::undoImport(*ctx_.bank, ctx_.session.folderId(), chosen.id);
    });
    load();
    if (done) {
        ctx_.dialogs.information(this, QStringLiteral("Import annulé : %1 opération(s) retirée(s).").arg(removed));
    }
    return done;
}

void ListImportsCommand(WindowContext& ctx, QWidget* parent) {
    if (!ctx.session.hasFolder()) {
        return;
    }
    TListImports dlg(ctx, parent);
    dlg.exec();
}
