#pragma once

#include <QString>

class QWidget;
class TMainForm;

// A click on a ledger column header: "Date" and "Title" open their pop-up menu
// (Popup_BankOperationDate, Popup_BankOperationTitle) under the anchor, the item of the current sort
// column checked; "Reference", "Type", "Flow" and "Credit" sort at once.
void ledgerHeaderClicked(TMainForm& form, const QString& header, QWidget* anchor);

// The ledger's commands, callable from tests and other windows.
void FilterOperations(TMainForm& form);
void SearchOperations(TMainForm& form);
void TransferAccountToAccount(TMainForm& form);
