// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/windows/TBackupList.h"

#include "data/Format.h"
#include "ui/windows/DialogButtons.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/GuardedCommand.h"
#include "ui/windows/PrepareWindow.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Rows alternate between a pale blue and white; the selected row is white on navy.
const QColor kRowTint(0xE8, 0xF3, 0xFF);
const QColor kSelection(0x00, 0x00, 0x80);
} // namespace

// Builds the grid and buttons, then fills the grid from the database, so the window is complete
// before it is first shown. Child widgets are owned by the dialog; ctx is kept by reference and
// must outlive it.
TBackupList::TBackupList(WindowContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("TBackupList"));
    auto* lay = new QVBoxLayout(this);

    Grid_Backup = new QTableWidget(0, 4, this);
    Grid_Backup->setObjectName(QStringLiteral("Grid_Backup"));
    Grid_Backup->setHorizontalHeaderLabels({QStringLiteral("Date"), QStringLiteral("Heure"),
                                            QStringLiteral("Description"),
                                            QStringLiteral("Fichier de sauvegarde")});
    Grid_Backup->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_Backup->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid_Backup->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid_Backup->setAlternatingRowColors(true);
    Grid_Backup->verticalHeader()->setVisible(false);
    // Taken from the font's height plus six pixels, so rows grow with the user's font size.
    Grid_Backup->verticalHeader()->setDefaultSectionSize(Grid_Backup->fontMetrics().height() + 6);
    Grid_Backup->setWordWrap(false);
    Grid_Backup->horizontalHeader()->setStretchLastSection(true);
    Grid_Backup->horizontalHeader()->setHighlightSections(false);
    Grid_Backup->setColumnWidth(0, 90);
    Grid_Backup->setColumnWidth(1, 60);
    Grid_Backup->setColumnWidth(2, 340);
    QPalette pal = Grid_Backup->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::AlternateBase, kRowTint);
    // Both groups are set so that the selected row keeps its navy when the window or grid loses
    // the focus.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(g, QPalette::Highlight, kSelection);
        pal.setColor(g, QPalette::HighlightedText, Qt::white);
    }
    Grid_Backup->setPalette(pal);
    lay->addWidget(Grid_Backup, 1);

    auto* bottom = new QHBoxLayout;
    Btn_Purge = new QPushButton(QStringLiteral("Purger l'historique"), this);
    Btn_Purge->setObjectName(QStringLiteral("Btn_Purge"));
    bottom->addWidget(Btn_Purge);
    Btn_Close = addCloseButton(bottom, this);
    // Enter therefore closes the window instead of starting a purge.
    Btn_Close->setDefault(true);
    lay->addLayout(bottom);

    connect(Btn_Purge, &QPushButton::clicked, this, &TBackupList::Btn_PurgeClick);
    connect(Btn_Close, &QPushButton::clicked, this, &QDialog::accept);
    resizeWithin(this, 940, 420);
    // Must come after Btn_Purge is created, because reload() enables or disables it.
    reload();
    prepareWindow(ctx_, this, QStringLiteral("  Historique des sauvegardes"));
}

void TBackupList::reload() {
    // Stays empty when the read fails and runGuarded() returns, which leaves an empty grid with
    // the purge disabled.
    std::vector<BackupRow> rows;
    runGuarded(ctx_.dialogs, this, [&] { rows = ctx_.dm1->backupRows(); });
    // Rows must exist before setItem() can fill them; shrinking the count also deletes the items
    // of rows that are gone.
    Grid_Backup->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const BackupRow& b = rows[std::size_t(r)];
        const QString cells[4] = {Format::date(b.DateSav), b.TimeSav, b.Description,
                                  QDir::toNativeSeparators(b.Path)};
        for (int c = 0; c < 4; ++c) {
            // The grid takes ownership of each item, and putting one in an occupied cell deletes
            // the item it replaces.
            auto* item = new QTableWidgetItem(cells[c]);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            if (c == 3) {
                // The path is in the last column, where a long one may be cut off.
                item->setToolTip(cells[c]);
            }
            Grid_Backup->setItem(r, c, item);
        }
    }
    Btn_Purge->setEnabled(!rows.empty());
}

void TBackupList::Btn_PurgeClick() {
    if (!ctx_.dialogs.confirm(this, QStringLiteral("Désirez-vous purger l'historique des sauvegardes ?"))) {
        return;
    }
    // The grid is read again whether or not the purge went through, so it shows what the table
    // really holds.
    runGuarded(ctx_.dialogs, this, [&] { ctx_.dm1->purgeBackup(); });
    reload();
}
