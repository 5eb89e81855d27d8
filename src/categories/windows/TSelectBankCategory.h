#pragma once

#include "ui/windows/WindowContext.h"

#include <QString>

class QWidget;

struct CategoryChoice {
    bool accepted = false;
    qint64 idCategory = -1;
    qint64 idSubCategory = -1;
    QString text;
};

// PickCategory: the picker in expense (1) or income (2) mode with the node of initialText pre-selected.
// On cancel, accepted is false and text is initialText.
CategoryChoice PickCategory(WindowContext& ctx, QWidget* parent, int categoryType, const QString& initialText);
// EditCategories: the editor of one tree with the node of nodePath pre-selected.
void EditCategories(WindowContext& ctx, QWidget* parent, int categoryType, const QString& nodePath = {});
