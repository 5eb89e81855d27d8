#include "categories/Categories.h"

#include "app/Core.h"

QString Categories::CategoryText(qint64, qint64) const { return {}; }
std::pair<qint64, qint64> Categories::FindOrCreateCategory(const QString&, int) { return {-1, -1}; }
void Categories::EnsureBudgetYears(qint64, qint64) {}
void Categories::ReassignCategory(qint64, qint64, qint64, qint64) {}
