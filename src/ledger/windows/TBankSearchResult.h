// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ledger/Filter.h"
#include "ledger/Search.h"
#include "ui/windows/WindowContext.h"

#include <QDialog>

#include <vector>

class QPushButton;
class QTableView;

// The operations found by a search. " &Ok" (or a double-click) chooses the highlighted one.
class TBankSearchResult : public QDialog {
    Q_OBJECT
public:
    TBankSearchResult(WindowContext& ctx, std::vector<SearchLine> lines, QWidget* parent = nullptr);
    // A search over every account: the same columns and "Compte" after them.
    TBankSearchResult(WindowContext& ctx, std::vector<FolderSearchLine> lines, QWidget* parent = nullptr);
    // The operation chosen, or -1; its account (-1 for a search of the current account only).
    qint64 selectedOperationId() const;
    qint64 selectedAccountId() const;

    QTableView* Grid_SearchResult = nullptr;
    QPushButton* Btn_Ok = nullptr;
    QPushButton* Btn_Cancel = nullptr;

public Q_SLOTS:
    void Btn_OkClick();

private:
    void build();

    WindowContext& ctx_;
    std::vector<SearchLine> lines_;
    std::vector<qint64> accounts_; // beside lines_, for a search over every account
    QStringList accountTitles_;    // beside lines_ too
};
