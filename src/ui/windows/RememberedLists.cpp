// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/windows/RememberedLists.h"

#include "ui/windows/Dialogs.h"
#include "ui/windows/GuardedCommand.h"
#include "ui/windows/Pickers.h"
#include "ui/windows/WindowContext.h"

#include <QLineEdit>

bool pickRememberedInto(WindowContext& ctx, QLineEdit* field, qint64 folder, const QString& column) {
    QStringList items;
    if (!runGuarded(ctx.dialogs, field->window(), [&] { items = ctx.dm1->comboList(folder, column); })) {
        return false;
    }
    const std::optional<QString> picked = pickFromList(field, items);
    if (picked) {
        field->setText(*picked);
    }
    return picked.has_value();
}

void editRemembered(WindowContext& ctx, QWidget* parent, const QString& title, qint64 folder,
                    const QString& column) {
    runGuarded(ctx.dialogs, parent, [&] {
        QStringList items = ctx.dm1->comboList(folder, column);
        if (editList(parent, title, items)) {
            ctx.dm1->setComboList(folder, column, items);
        }
    });
}
