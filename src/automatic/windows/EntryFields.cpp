// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "automatic/windows/EntryFields.h"

#include "categories/windows/TSelectBankCategory.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/Pickers.h"

#include <QLineEdit>

QLineEdit* dateEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    makeDateField(e);
    e->setToolTip(QStringLiteral("Double-clic ou Entrée : calendrier"));
    return e;
}

void AccountField::load(WindowContext& ctx, qint64 folder) {
    ids_.clear();
    titles_.clear();
    for (const BankAccountRow& a : ctx.bank->bankAccounts(folder)) {
        ids_.push_back(a.Id);
        titles_ << a.Title;
    }
}

void AccountField::set(qint64 id) {
    id_ = -1;
    field_->clear();
    for (size_t i = 0; i < ids_.size(); ++i) {
        if (ids_[i] == id) {
            id_ = id;
            field_->setText(titles_[static_cast<int>(i)]);
        }
    }
}

bool AccountField::pick() {
    const int i = pickAccount(field_, titles_);
    if (i < 0 || i >= static_cast<int>(ids_.size())) {
        return false;
    }
    set(ids_[i]);
    return true;
}

void CategoryField::set(qint64 category, qint64 subCategory, const QString& text) {
    idCategory_ = category;
    idSubCategory_ = subCategory;
    field_->setText(text);
}

bool CategoryField::pick(WindowContext& ctx, QWidget* parent, CategoryType categoryType) {
    const CategoryChoice c = PickCategory(ctx, parent, categoryType, field_->text());
    if (c.accepted) {
        set(c.idCategory, c.idSubCategory, c.text);
    }
    return c.accepted;
}

bool CategoryField::clear(WindowContext& ctx, QWidget* parent) {
    if (!ctx.dialogs.confirm(parent, QStringLiteral("Désirez-vous supprimer la catégorie ?"))) {
        return false;
    }
    set(-1, -1, QString());
    return true;
}
