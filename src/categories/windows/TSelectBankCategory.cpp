#include "categories/windows/TSelectBankCategory.h"

CategoryChoice PickCategory(WindowContext&, QWidget*, int, const QString& initialText) {
    CategoryChoice c;
    c.text = initialText;
    return c;
}
void EditCategories(WindowContext&, QWidget*, int, const QString&) {}
