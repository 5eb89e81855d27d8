#pragma once

#include <QString>

class TMainForm;

// The ledger's commands, callable from tests and other windows.
void FilterOperations(TMainForm& form);
void SearchOperations(TMainForm& form);
void TransferAccountToAccount(TMainForm& form);
