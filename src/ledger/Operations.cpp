#include "ledger/Ledger.h"

#include "app/Core.h"

bool Ledger::InsertBankOperation(qint64, qint64, qint64, bool, double, const QString&, const QString&,
                                 const QString&, const QString&, const QDate&, const QDate&, qint64, qint64) {
    return true;
}
void Ledger::ToggleCheck(qint64) {}
void Ledger::DeleteOperation(qint64) {}
void Ledger::AddComboItem(const QString&, const QString&) {}
