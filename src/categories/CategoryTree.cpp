// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "categories/CategoryTree.h"

#include "data/DataModules.h"
#include "data/Database.h"
#include "data/Session.h"
#include "data/TextFold.h"
#include "categories/Budget.h"
#include "categories/Categories.h"

#include <QHash>
#include <QLocale>
#include <QSqlQuery>

#include <algorithm>

namespace {

constexpr int maxTitle = 128; // BANKCATEGORY.Title is a text(128) column

} // namespace

CategoryTree::CategoryTree(TDataModuleBank& bank, CategoryType categoryType) : bank_(bank), type_(categoryType) {}

QString CategoryTree::caption(CategoryType categoryType) {
    return categoryType == CategoryType::Income ? QStringLiteral("  Recettes") : QStringLiteral("  Dépenses");
}

QString CategoryTree::cleanTitle(const QString& title) {
    if (const std::optional<QString> problem = titleProblem(title)) {
        throw DbError(*problem);
    }
    return title.trimmed().left(maxTitle);
}

std::optional<QString> CategoryTree::titleProblem(const QString& title) {
    if (title.contains(QLatin1Char('/'))) {
        return QStringLiteral("Le titre d'une catégorie ne peut pas contenir « / », qui sépare la catégorie "
                              "de sa sous-catégorie.");
    }
    return std::nullopt;
}

void CategoryTree::load() {
    nodes_.clear();
    const qint64 folder = bank_.session().folderId();
    if (folder < 0) {
        return;
    }
    for (const BankCategoryRow& r : bank_.bankCategories(folder, type_)) {
        if (r.Level == 0) {
            nodes_.push_back({r.Id, r.Title, {}});
        } else if (!nodes_.empty()) {
            nodes_.back().children.push_back({r.Id, r.Title, {}});
        }
    }
}

const CategoryNode* CategoryTree::node(const NodeRef& ref) const {
    if (ref.top < 0 || ref.top >= static_cast<int>(nodes_.size())) {
        return nullptr;
    }
    const CategoryNode& c = nodes_[ref.top];
    if (ref.child < 0) {
        return &c;
    }
    if (ref.child >= static_cast<int>(c.children.size())) {
        return nullptr;
    }
    return &c.children[ref.child];
}

CategoryNode* CategoryTree::mutableNode(const NodeRef& ref) {
    return const_cast<CategoryNode*>(node(ref));
}

NodeRef CategoryTree::find(qint64 id) const {
    for (int t = 0; t < static_cast<int>(nodes_.size()); ++t) {
        if (nodes_[t].id == id) {
            return {t, -1};
        }
        const auto& ch = nodes_[t].children;
        for (int c = 0; c < static_cast<int>(ch.size()); ++c) {
            if (ch[c].id == id) {
                return {t, c};
            }
        }
    }
    return {};
}

std::vector<NodeRef> CategoryTree::displayOrder() const {
    std::vector<NodeRef> out;
    for (int t = 0; t < static_cast<int>(nodes_.size()); ++t) {
        out.push_back({t, -1});
        for (int c = 0; c < static_cast<int>(nodes_[t].children.size()); ++c) {
            out.push_back({t, c});
        }
    }
    return out;
}

NodeRef CategoryTree::findPath(const QString& path) const {
    for (const NodeRef& r : displayOrder()) {
        if (this->path(r) == path) {
            return r;
        }
    }
    return {};
}

QString CategoryTree::path(const NodeRef& ref) const {
    const CategoryNode* n = node(ref);
    if (!n) {
        return {};
    }
    if (!ref.isSub()) {
        return n->title;
    }
    return nodes_[ref.top].title + QLatin1Char('/') + n->title;
}

qint64 CategoryTree::categoryId(const NodeRef& ref) const {
    return node(ref) ? nodes_[ref.top].id : -1;
}

qint64 CategoryTree::subCategoryId(const NodeRef& ref) const {
    const CategoryNode* n = node(ref);
    return n && ref.isSub() ? n->id : -1;
}

bool CategoryTree::hasChildren(const NodeRef& ref) const {
    const CategoryNode* n = node(ref);
    return n && !n->children.empty();
}

// ---------------------------------------------------------------- commands

NodeRef CategoryTree::addCategory(const QString& title) {
    Database& db = bank_.db();
    const qint64 folder = bank_.session().folderId();
    Transaction tr(db);
    db.nameStep(QStringLiteral("ajout de la catégorie « %1 »").arg(title));
    BankCategoryRow row = bank_.newBankCategory();
    row.CategoryType = type_;
    row.Title = cleanTitle(title);
    row.Level = 0;
    // Until the editor saves the display order, the new row stands last in the Pos order.
    row.Pos = static_cast<int>(
        db.scalar(QStringLiteral("SELECT MAX(Pos) FROM BANKCATEGORY WHERE Id_File=? AND CategoryType=?"),
                  {folder, code(type_)}) +
        1);
    row.Id = bank_.insertBankCategory(row);
    Categories(bank_).EnsureBudgetYears(row.Id, -1);
    tr.commit();
    nodes_.push_back({row.Id, row.Title, {}});
    return {static_cast<int>(nodes_.size()) - 1, -1};
}

NodeRef CategoryTree::addSubCategory(const NodeRef& selected, const QString& title) {
    if (!node(selected)) {
        return {};
    }
    CategoryNode& parent = nodes_[selected.top];
    Database& db = bank_.db();
    Transaction tr(db);
    db.nameStep(QStringLiteral("ajout de la catégorie « %1 »").arg(title));
    const QString clean = cleanTitle(title);
    const qint64 id = Categories(bank_).AddSubCategory(parent.id, type_, clean, 0);
    // The row must follow its category's group in the Pos order, or the category before it would
    // adopt it.
    placeRow(id, parent.id, Place::AfterGroup);
    tr.commit();
    parent.children.push_back({id, clean, {}});
    return {selected.top, static_cast<int>(parent.children.size()) - 1};
}

void CategoryTree::rename(const NodeRef& ref, const QString& title) {
    CategoryNode* n = mutableNode(ref);
    if (!n) {
        return;
    }
    std::optional<BankCategoryRow> row = bank_.bankCategory(n->id);
    if (!row) {
        return;
    }
    Database& db = bank_.db();
    Categories categories(bank_);
    Transaction tr(db);
    db.nameStep(QStringLiteral("renommage de la catégorie « %1 »").arg(title));
    row->Title = cleanTitle(title);
    bank_.updateBankCategory(*row);
    const qint64 cat = categoryId(ref);
    if (ref.isSub()) {
        bank_.setOperationsCategoryText(cat, n->id, categories.CategoryText(cat, n->id));
    } else {
        // Each pair filed under the category gets its text again, the category alone included.
        std::vector<qint64> subs;
        {
            QSqlQuery q = db.exec(
                QStringLiteral("SELECT DISTINCT Id_SubCategory FROM BANKOPERATION WHERE Id_Category=?"),
                {cat});
            while (q.next()) {
                subs.push_back(q.value(0).toLongLong());
            }
        }
        for (qint64 sub : subs) {
            bank_.setOperationsCategoryText(cat, sub, categories.CategoryText(cat, sub));
        }
    }
    categories.EnsureBudgetYears(cat, subCategoryId(ref));
    tr.commit();
    n->title = row->Title;
}

void CategoryTree::remove(const NodeRef& ref) {
    const CategoryNode* n = node(ref);
    if (!n) {
        return;
    }
    Transaction tr(bank_.db());
    bank_.db().nameStep(QStringLiteral("suppression d'une catégorie"));
    bank_.deleteBankCategory(n->id);
    for (const CategoryNode& child : n->children) {
        bank_.deleteBankCategory(child.id);
    }
    if (ref.isSub()) {
        // The parent carries the sum of the sub-categories that remain.
        Budget(bank_).recomputeCategory(nodes_[ref.top].id);
    }
    tr.commit();
    if (ref.isSub()) {
        auto& ch = nodes_[ref.top].children;
        ch.erase(ch.begin() + ref.child);
    } else {
        nodes_.erase(nodes_.begin() + ref.top);
    }
}

bool CategoryTree::canTransfer(const NodeRef& ref) const {
    return node(ref) && !hasChildren(ref) && !(ref.top == 0 && ref.child < 0);
}

QString CategoryTree::transferCaption(const NodeRef& ref) const {
    return ref.isSub() ? QStringLiteral("Transfert en catégorie")
                       : QStringLiteral("Transfert en sous-catégorie");
}

NodeRef CategoryTree::transfer(const NodeRef& ref) {
    if (!canTransfer(ref)) {
        return ref;
    }
    CategoryNode moved = *node(ref);
    std::optional<BankCategoryRow> row = bank_.bankCategory(moved.id);
    if (!row) {
        return ref;
    }
    Categories categories(bank_);
    Transaction tr(bank_.db());
    bank_.db().nameStep(QStringLiteral("déplacement d'une catégorie"));
    NodeRef result;
    if (ref.isSub()) {
        const qint64 parent = nodes_[ref.top].id;
        row->Level = 0;
        bank_.updateBankCategory(*row);
        placeRow(moved.id, parent, Place::Before);
        categories.ReassignCategory(parent, moved.id, moved.id, -1);
        Budget(bank_).recomputeCategory(parent);
        tr.commit();
        auto& ch = nodes_[ref.top].children;
        ch.erase(ch.begin() + ref.child);
        nodes_.insert(nodes_.begin() + ref.top, moved);
        result = {ref.top, -1};
    } else {
        // The node above is the previous category or one of its sub-categories: either way the
        // previous category adopts it.
        const int parentTop = ref.top - 1;
        const qint64 parent = nodes_[parentTop].id;
        row->Level = 1;
        bank_.updateBankCategory(*row);
        placeRow(moved.id, parent, Place::After);
        categories.ReassignCategory(moved.id, -1, parent, moved.id);
        Budget(bank_).recomputeCategory(parent);
        tr.commit();
        nodes_.erase(nodes_.begin() + ref.top);
        auto& ch = nodes_[parentTop].children;
        ch.insert(ch.begin(), moved);
        result = {parentTop, 0};
    }
    return result;
}

bool CategoryTree::canMove(const NodeRef& from, const NodeRef& to) const {
    if (!node(from) || !node(to) || from == to || from.isSub() != to.isSub()) {
        return false;
    }
    return !from.isSub() || from.top == to.top;
}

NodeRef CategoryTree::move(const NodeRef& from, const NodeRef& to) {
    if (!canMove(from, to)) {
        return from;
    }
    auto shift = [](auto& list, int from, int to) {
        auto moved = std::move(list[from]);
        list.erase(list.begin() + from);
        const int at = from < to ? to - 1 : to; // the target moved up by one when the node left above it
        list.insert(list.begin() + at, std::move(moved));
        return at;
    };
    if (from.isSub()) {
        return {from.top, shift(nodes_[from.top].children, from.child, to.child)};
    }
    return {shift(nodes_, from.top, to.top), -1};
}

void CategoryTree::sortAlphabetically() {
    auto less = [](const CategoryNode& a, const CategoryNode& b) {
        return TextFold::frenchCompare(a.title, b.title) < 0;
    };
    std::stable_sort(nodes_.begin(), nodes_.end(), less);
    for (CategoryNode& n : nodes_) {
        std::stable_sort(n.children.begin(), n.children.end(), less);
    }
}

void CategoryTree::savePositions() {
    const qint64 folder = bank_.session().folderId();
    Database& db = bank_.db();
    QHash<qint64, int> stored;
    for (const BankCategoryRow& r : bank_.bankCategories(folder, type_)) {
        stored.insert(r.Id, r.Pos);
    }
    Transaction tr(db);
    db.nameStep(QStringLiteral("classement des catégories"));
    int counter = 0;
    for (const NodeRef& ref : displayOrder()) {
        const qint64 id = node(ref)->id;
        if (stored.value(id, -1) != counter) {
            db.execute(QStringLiteral("UPDATE BANKCATEGORY SET Pos=? WHERE Id=?"), {counter, id});
        }
        ++counter;
    }
    tr.commit();
}

void CategoryTree::placeRow(qint64 id, qint64 anchor, Place place) {
    const qint64 folder = bank_.session().folderId();
    std::vector<BankCategoryRow> rows = bank_.bankCategories(folder, type_);
    auto self = std::find_if(rows.begin(), rows.end(), [&](const BankCategoryRow& r) { return r.Id == id; });
    if (self == rows.end()) {
        return;
    }
    const BankCategoryRow moved = *self;
    rows.erase(self);
    auto at =
        std::find_if(rows.begin(), rows.end(), [&](const BankCategoryRow& r) { return r.Id == anchor; });
    if (at == rows.end()) {
        rows.push_back(moved);
    } else {
        if (place != Place::Before) {
            ++at;
        }
        if (place == Place::AfterGroup) {
            while (at != rows.end() && at->Level != 0) {
                ++at;
            }
        }
        rows.insert(at, moved);
    }
    Database& db = bank_.db();
    Transaction tr(db);
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        if (rows[i].Pos != i || rows[i].Id == id) {
            db.execute(QStringLiteral("UPDATE BANKCATEGORY SET Pos=? WHERE Id=?"), {i, rows[i].Id});
        }
    }
    tr.commit();
}
