#include "ledger/Transfer.h"

#include "app/Core.h"
#include "ledger/Ledger.h"

#include <cmath>

void TransferA2A(Ledger& ledger, const TransferSide& debit, const TransferSide& credit) {
    Core& core = ledger.core();
    const qint64 folder = core.session.folderId();
    // The balance update keeps the current account's figures in memory: a rollback puts them back too.
    const double real = core.session.realBalance(), estimated = core.session.estimatedBalance();
    try {
        Transaction tx(core.db);
        ledger.InsertBankOperation(folder, debit.accountId, debit.idCategory, true, -std::fabs(debit.amount),
                                   debit.category, QStringLiteral("Prélèvement"), debit.reference, debit.title,
                                   debit.date, debit.date, -1, debit.idSubCategory);
        ledger.InsertBankOperation(folder, credit.accountId, credit.idCategory, true, std::fabs(credit.amount),
                                   credit.category, QStringLiteral("Virement"), credit.reference, credit.title,
                                   credit.date, credit.date, -1, credit.idSubCategory);
        tx.commit();
    } catch (...) {
        core.session.setBalances(real, estimated);
        ledger.RefreshBankAccountList(core.session.accountId());
        ledger.ShowBalances();
        throw;
    }
}
