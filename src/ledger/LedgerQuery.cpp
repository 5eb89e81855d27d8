#include "ledger/Ledger.h"

#include "app/Core.h"

void Ledger::setSelectedRow(int row) {
    selectedRow_ = row;
    Q_EMIT selectionChanged(row);
}
qint64 Ledger::selectedOperationId() const {
    return selectedRow_ >= 0 && selectedRow_ < static_cast<int>(lines_.size()) ? lines_[selectedRow_].Id : -1;
}
int Ledger::rowOfOperation(qint64 id) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].Id == id) {
            return static_cast<int>(i);
        }
    }
    return -1;
}
void Ledger::RefreshOperationList(qint64, bool) { Q_EMIT ledgerReset(); }
QString Ledger::operationCountText() const { return {}; }
void Ledger::SortBy(const QString&) {}
QString Ledger::sortArrow(const QString&) const { return {}; }
