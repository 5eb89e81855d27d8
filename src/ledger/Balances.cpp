#include "ledger/Ledger.h"

#include "app/Core.h"

void Ledger::CalculBankBalance(qint64, bool, double) {}
void Ledger::SetBankBalance(qint64, double, double) {}
std::pair<double, double> Ledger::recomputeBalances(qint64) const { return {0, 0}; }
std::pair<double, double> Ledger::folderTotals() const { return {0, 0}; }
void Ledger::ShowBalances() { Q_EMIT balancesShown(); }
