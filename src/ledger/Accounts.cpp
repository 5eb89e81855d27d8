#include "ledger/Ledger.h"

#include "app/Core.h"

void Ledger::RefreshBankAccountList(qint64) {}
void Ledger::RefreshBankAccount(qint64) {}
QString Ledger::BankAccountTitleOf(qint64) const { return {}; }
void Ledger::MoveBankAccountToTop(qint64, bool) {}
qint64 Ledger::createBankAccount(BankAccountRow, bool) { return -1; }
void Ledger::saveBankAccount(const BankAccountRow&, bool) {}
void Ledger::DeleteBankAccount() {}
QString Ledger::ProposeCheckNumber(qint64, bool, const QString&, const QString& reference) const { return reference; }
void Ledger::AdvanceCheckNumber(qint64, bool, const QString&, double, const QString&) {}
bool Ledger::isChequeType(const QString&) { return false; }
