// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/Values.h"

#include <QString>

#include <optional>
#include <vector>

class TDataModuleBank;

// One node of a category tree: a category with its sub-categories, or a sub-category (no children).
struct CategoryNode {
    qint64 id = -1;
    QString title;
    std::vector<CategoryNode> children;
};

// Where a node stands: the index of its category among the top nodes and, for a sub-category, its
// index under that category (-1 for the category itself).
struct NodeRef {
    int top = -1;
    int child = -1;

    bool valid() const { return top >= 0; }
    bool isSub() const { return top >= 0 && child >= 0; }
    bool operator==(const NodeRef&) const = default;
};

// The expense or income tree of the current folder, as both category windows show it, with the commands
// of the editor. Structure lives in the rows' Pos order (a sub-category belongs to the nearest category
// before it); this object holds that structure as nodes, writes every change to the rows at once, and
// writes the display order back to Pos only in savePositions(), so that an editor left without saving
// keeps the former order. Rows added or moved between levels are placed in Pos order at once where
// their structure needs it, so the rows never hand a sub-category to the wrong category.
class CategoryTree {
public:
    CategoryTree(TDataModuleBank& bank, CategoryType categoryType);

    CategoryType categoryType() const { return type_; }
    // "  Dépenses" for expenses, "  Recettes" for income.
    static QString caption(CategoryType categoryType);

    // Reads the folder's rows of the type in Pos order: a category starts a new top node, a
    // sub-category becomes the last child of the latest one (one before any category is skipped).
    void load();
    const std::vector<CategoryNode>& nodes() const { return nodes_; }
    bool isEmpty() const { return nodes_.empty(); }

    const CategoryNode* node(const NodeRef& ref) const;
    NodeRef find(qint64 id) const;
    // The first node in display order whose path equals path; invalid when none does.
    NodeRef findPath(const QString& path) const;
    // "Cat" or "Cat/Sub".
    QString path(const NodeRef& ref) const;
    // The (category, sub-category) pair of a node; (-1, -1) for an invalid one.
    qint64 categoryId(const NodeRef& ref) const;
    qint64 subCategoryId(const NodeRef& ref) const;
    bool hasChildren(const NodeRef& ref) const;
    // Display order: every category followed by its sub-categories.
    std::vector<NodeRef> displayOrder() const;

    // What is wrong with a typed title, or nothing: "/" joins a category and its sub-category in every
    // category text, so a title may not hold one. Adding or renaming with such a title throws DbError.
    static std::optional<QString> titleProblem(const QString& title);
    // A new category after the last one.
    NodeRef addCategory(const QString& title);
    // A new sub-category, last under the selected category, or under the selected sub-category's parent.
    NodeRef addSubCategory(const NodeRef& selected, const QString& title);
    // New title, and the category text of the operations filed under it brought up to date.
    void rename(const NodeRef& ref, const QString& title);
    // Deletes the node's row (a category with its sub-categories) through the rows' deletion rules.
    void remove(const NodeRef& ref);

    // A node without children that is not the first one may change level.
    bool canTransfer(const NodeRef& ref) const;
    // "Transfert en catégorie" for a sub-category, "Transfert en sous-catégorie" for a category.
    QString transferCaption(const NodeRef& ref) const;
    // A sub-category becomes the category just before its former parent; a category becomes the first
    // sub-category of the category above it. Everything filed under the old pair moves to the new one.
    NodeRef transfer(const NodeRef& ref);

    // A node moves only before a node of its own level, and a sub-category only within its category.
    bool canMove(const NodeRef& from, const NodeRef& to) const;
    NodeRef move(const NodeRef& from, const NodeRef& to);
    // Both levels in alphabetical order.
    void sortAlphabetically();
    // Writes the display order into Pos (from 0), for the rows whose Pos differs.
    void savePositions();

private:
    CategoryNode* mutableNode(const NodeRef& ref);
    enum class Place { Before, After, AfterGroup };
    // Moves one row in the Pos order to stand just before the anchor row, just after it, or after it and
    // the sub-categories that follow it; the folder's rows of the type are then numbered from 0 in that
    // order (the other rows keep their order between themselves).
    void placeRow(qint64 id, qint64 anchor, Place place);
    static QString cleanTitle(const QString& title);

    TDataModuleBank& bank_;
    CategoryType type_;
    std::vector<CategoryNode> nodes_;
};
