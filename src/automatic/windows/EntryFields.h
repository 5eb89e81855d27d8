// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/Values.h"
#include "ui/windows/WindowContext.h"

#include <QString>
#include <QStringList>

#include <vector>

class QLineEdit;
class QWidget;

// The fields that the entry windows of standing orders and of the schedule share.

// A dd/mm/yyyy field.
QLineEdit* dateEdit(QWidget* parent, const char* name);

// A read-only field showing one of the folder's accounts, chosen with the account picker.
class AccountField {
public:
    explicit AccountField(QLineEdit* field) : field_(field) {}
    // The folder's accounts, in list order.
    void load(WindowContext& ctx, qint64 folder);
    qint64 id() const { return id_; }
    // Shows the account (none for -1 or an account that is not the folder's).
    void set(qint64 id);
    // Opens the picker under the field; true when an account was picked.
    bool pick();

private:
    QLineEdit* field_;
    std::vector<qint64> ids_;
    QStringList titles_;
    qint64 id_ = -1;
};

// A read-only field showing a category pair, chosen with the category picker.
class CategoryField {
public:
    explicit CategoryField(QLineEdit* field) : field_(field) {}
    qint64 idCategory() const { return idCategory_; }
    qint64 idSubCategory() const { return idSubCategory_; }
    void set(qint64 category, qint64 subCategory, const QString& text);
    // The picker of expenses or income, opened on the field's text.
    bool pick(WindowContext& ctx, QWidget* parent, CategoryType categoryType);
    // Asks "Désirez-vous supprimer la catégorie ?" and on Yes leaves no category.
    bool clear(WindowContext& ctx, QWidget* parent);

private:
    QLineEdit* field_;
    qint64 idCategory_ = -1, idSubCategory_ = -1;
};
