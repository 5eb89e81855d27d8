// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "exchange/StatementImport.h"

#include <QDialog>

#include <optional>

#include <vector>

struct WindowContext;
class QPushButton;
class QTableWidget;

// The folder's bank statement imports, the latest first (date, file, format, counts), and "Annuler cet
// import" on the one chosen: its operations leave the ledger whatever came after them.
class TListImports : public QDialog {
public:
    TListImports(WindowContext& ctx, QWidget* parent = nullptr);
    // The chosen import taken back after the user's confirmation, its operations edited since kept or
    // removed as the user ticks them; false when nothing was done.
    bool Btn_UndoImportClick();
    // What the imports taken back while the list was open removed and changed; none when none was.
    const std::optional<StatementImport::UndoneImport>& undone() const { return undone_; }

private:
    WindowContext& ctx_;
    std::vector<StatementImport::ImportRecord> imports_;
    QTableWidget* Grid_Imports;
    QPushButton* Btn_UndoImport;
    std::optional<StatementImport::UndoneImport> undone_;
    void load();
};

// "Imports de relevés...": the list above for the current folder; what the imports taken back removed
// and changed, none when none was.
std::optional<StatementImport::UndoneImport> ListImportsCommand(WindowContext& ctx, QWidget* parent);
