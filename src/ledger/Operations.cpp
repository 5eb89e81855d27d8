#include "ledger/Ledger.h"

#include "data/Clock.h"
#include "data/Database.h"
#include "data/Session.h"

#include <algorithm>
#include <cmath>
#include <utility>

qint64 Ledger::InsertBankOperation(const BankOperationRow& row) {
    Transaction tr(db());
    const qint64 id = bank_.insertBankOperation(row);
    CalculBankBalance(row.Id_Bank, row.Checked, row.Amount);
    tr.commit();
    return id;
}

void Ledger::ToggleCheck(qint64 operationId) {
    std::optional<BankOperationRow> found = bank_.bankOperation(operationId);
    // The opening balance is always checked: its amount belongs to the real balance from the start.
    if (!found || found->Id_Automatic == OpeningBalanceMarker) {
        return;
    }
    BankOperationRow o = *found;
    {
        Transaction tr(db());
        CalculBankBalance(o.Id_Bank, o.Checked, -o.Amount);
        o.Checked = !o.Checked;
        o.CheckedDate = o.Checked ? clock().today() : QDate();
        bank_.updateBankOperation(o);
        CalculBankBalance(o.Id_Bank, o.Checked, o.Amount);
        tr.commit();
    }
    // Sorted on the check or its date, the line moves to its new place.
    const SortColumn sort = session().sortColumn;
    if (sort == SortColumn::Checked || sort == SortColumn::CheckedDate) {
        placeOperation(operationId);
    } else {
        RefreshOperationList(operationId, false);
    }
}

void Ledger::DeleteOperation(qint64 operationId) {
    const std::optional<BankOperationRow> found = bank_.bankOperation(operationId);
    // Every account keeps its opening balance operation; it is edited, never deleted.
    if (!found || found->Id_Automatic == OpeningBalanceMarker) {
        return;
    }
    const BankOperationRow& o = *found;
    {
        Transaction tr(db());
        CalculBankBalance(o.Id_Bank, o.Checked, -o.Amount);
        bank_.deleteBankOperationRow(o.Id);
        tr.commit();
    }

    tellEvolution(o.Id_Bank, o.OperationDate, o.Amount, -1);

    // The other lines are unchanged by a deletion, so the ledger drops the one line instead of reading
    // the whole account again: what it shows is what a full reload would show, at the cost of one line
    // whatever the size of the account.
    const int row = rowOfOperation(operationId);
    if (row < 0) {
        return; // not shown by the ledger (filtered out): nothing on screen changes
    }
    lines_.erase(lines_.begin() + row);
    linesChangedFrom(row);
    const int n = static_cast<int>(lines_.size());
    rowCount_ = rowsFor(n); // the same empty rows as a full reload
    // The selection stays in place: the line after the deleted one, else the one before, else the
    // empty row of an empty ledger.
    selectedRow_ = n == 0 ? 0 : std::min(row, n - 1);
    Q_EMIT lineRemoved(row, o.Amount);
    Q_EMIT selectionChanged(selectedRow_);
}

void Ledger::AddComboItem(const QString& column, const QString& value) {
    // The pickers always offer an empty item first; a blank line in the list would only repeat it.
    if (value.isEmpty() || !lists_ || !session().hasFolder()) {
        return;
    }
    const qint64 folder = session().folderId();
    Transaction tr(db());
    QStringList items = lists_->comboList(folder, column);
    if (!items.contains(value, Qt::CaseSensitive)) {
        items << value;
        lists_->setComboList(folder, column, items);
    }
    tr.commit();
}

void Ledger::reloadStoredBalances() {
    Session& s = session();
    if (s.hasAccount()) {
        if (const std::optional<BankAccountRow> a = bank_.bankAccount(s.accountId())) {
            if (currentAccount_ && currentAccount_->Id == a->Id) {
                currentAccount_->RealBalance = a->RealBalance;
                currentAccount_->EstimatedBalance = a->EstimatedBalance;
                currentAccount_->CheckNumber = a->CheckNumber;
            }
            s.setBalances(a->RealBalance, a->EstimatedBalance);
        }
    }
    ShowBalances();
    RefreshBankAccountList(s.accountId());
}
