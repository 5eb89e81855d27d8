// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>

class CommandHost;

// The ledger's commands, callable from tests and other windows.
void FilterOperations(CommandHost& host);
void SearchOperations(CommandHost& host);
void TransferAccountToAccount(CommandHost& host);

// The account menu and buttons: add, modify, delete, move to the top, balances, totals, the picker.
void installAccountCommands(CommandHost& host);
// The operation menu and buttons: add, modify, delete, check.
void installOperationCommands(CommandHost& host);
// "Annuler" and "Rétablir": the folder's journal, one step back or forth.
void installUndoCommands(CommandHost& host);
// Undoes (redo: does again) the open folder's next step and brings the ledger, the balances and the
// account list to what it wrote back; nothing when there is no step.
void UndoStep(CommandHost& host, bool undoing);
// "Rapprocher avec un relevé..." and "Relevés du compte...", and the question before a reconciled
// operation changes.
void installReconcileCommands(CommandHost& host);
// The reconciliation panel beside the ledger for the current account (a statement under way taken
// up); closingBalance, when given, is the closing balance of an imported statement file.
void ReconcileAccount(CommandHost& host, std::optional<double> closingBalance);
// Filter, search and the account-to-account transfer.
void installLedgerCommands(CommandHost& host);
