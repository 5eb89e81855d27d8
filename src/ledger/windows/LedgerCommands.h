// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class CommandHost;

// The ledger's commands, callable from tests and other windows.
void FilterOperations(CommandHost& host);
void SearchOperations(CommandHost& host);
void TransferAccountToAccount(CommandHost& host);

// The account menu and buttons: add, modify, delete, move to the top, balances, totals, the picker.
void installAccountCommands(CommandHost& host);
// The operation menu and buttons: add, modify, delete, check.
void installOperationCommands(CommandHost& host);
// Filter, search and the account-to-account transfer.
void installLedgerCommands(CommandHost& host);
