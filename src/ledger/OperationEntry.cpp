#include "ledger/OperationEntry.h"

#include "ledger/Ledger.h"

OperationEntry::OperationEntry(Ledger& ledger, QObject* parent) : QObject(parent), ledger_(ledger) {}
void OperationEntry::openNew() {}
bool OperationEntry::openExisting(qint64) { return false; }
void OperationEntry::setType(const QString& t) { type_ = t; }
void OperationEntry::setCategory(qint64 c, qint64 s, const QString& text) {
    idCategory_ = c;
    idSubCategory_ = s;
    categoryText_ = text;
}
void OperationEntry::clearCategory() { setCategory(-1, -1, QString()); }
void OperationEntry::setDebit(double v) { debit_ = v; }
void OperationEntry::setCredit(double v) { credit_ = v; }
void OperationEntry::setSignedAmount(double) {}
qint64 OperationEntry::save() { return -1; }
void OperationEntry::cancel() { open_ = false; }
