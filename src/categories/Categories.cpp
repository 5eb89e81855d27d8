// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "categories/Categories.h"

#include "categories/Budget.h"

#include "data/Clock.h"
#include "data/DataModules.h"
#include "data/Database.h"
#include "data/RawStatement.h"
#include "data/Session.h"

#include <QDate>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <set>

namespace {

// The operation's Category column and every label shown to the user hold at most this many characters.
constexpr int maxCategoryText = 255;
// BANKCATEGORY.Title is a text(128) column.
constexpr int maxTitle = 128;

} // namespace

QString Categories::CategoryText(qint64 idCategory, qint64 idSubCategory) const {
    if (idCategory < 0) {
        return {};
    }
    const Database& db = bank_.db();
    QString text =
        db.value(QStringLiteral("SELECT Title FROM BANKCATEGORY WHERE Id=? AND Level=0"), {idCategory})
            .toString();
    if (idSubCategory >= 0) {
        const QVariant sub = db.value(QStringLiteral("SELECT Title FROM BANKCATEGORY WHERE Id=? AND Level=1"),
                                      {idSubCategory});
        if (!sub.isNull()) {
            text += QLatin1Char('/') + sub.toString();
        }
    }
    return text.left(maxCategoryText);
}

std::pair<qint64, qint64> Categories::FindOrCreateCategory(const QString& text, CategoryType categoryType) {
    const qint64 folder = bank_.session().folderId();
    const int slash = text.indexOf(QLatin1Char('/'));
    const QString title = (slash < 0 ? text : text.left(slash)).left(maxTitle);
    const QString subTitle = (slash < 0 ? QString() : text.mid(slash + 1)).left(maxTitle);
    // Without a category title there is nothing to look up: an empty title never names a category.
    if (folder < 0 || title.isEmpty()) {
        return {-1, -1};
    }

    Database& db = bank_.db();
    Transaction tr(db);
    db.nameStep(QStringLiteral("ajout d'une catégorie"));
    qint64 idCategory = -1;
    qint64 categoryPos = -1;
    {
        QSqlQuery q =
            db.exec(QStringLiteral("SELECT Id, Pos FROM BANKCATEGORY WHERE Id_File=? AND CategoryType=? "
                                   "AND Level=0 AND Title=? ORDER BY Pos, Id LIMIT 1"),
                    {folder, code(categoryType), title});
        if (q.next()) {
            idCategory = q.value(0).toLongLong();
            categoryPos = q.value(1).toLongLong();
        }
    }
    if (idCategory < 0) {
        const qint64 maxPos =
            db.scalar(QStringLiteral("SELECT MAX(Pos) FROM BANKCATEGORY WHERE Id_File=? AND CategoryType=?"),
                      {folder, code(categoryType)});
        categoryPos = maxPos + 1;
        BankCategoryRow row = bank_.newBankCategory();
        row.Title = title;
        row.CategoryType = categoryType;
        row.Level = 0;
        row.Pos = static_cast<int>(categoryPos);
        idCategory = bank_.insertBankCategory(row);
    }

    qint64 idSubCategory = -1;
    if (!subTitle.isEmpty()) {
        const std::vector<BankCategoryRow> rows = bank_.bankCategories(folder, categoryType);
        auto it = std::find_if(rows.begin(), rows.end(),
                               [&](const BankCategoryRow& r) { return r.Id == idCategory; });
        if (it != rows.end()) {
            for (++it; it != rows.end() && it->Level != 0; ++it) {
                if (it->Title == subTitle) {
                    idSubCategory = it->Id;
                    break;
                }
            }
        }
        if (idSubCategory < 0) {
            // The new sub-category goes first under its category: the rows after the category make room.
            // Other folders and the other tree number their rows on their own, so they are left alone.
            db.execute(QStringLiteral(
                           "UPDATE BANKCATEGORY SET Pos=Pos+1 WHERE Id_File=? AND CategoryType=? AND Pos>?"),
                       {folder, code(categoryType), categoryPos});
            idSubCategory = AddSubCategory(idCategory, categoryType, subTitle, static_cast<int>(categoryPos + 1),
                                           BudgetYears::None);
        }
    }
    tr.commit();
    return {idCategory, idSubCategory};
}

void Categories::EnsureBudgetYears(qint64 idCategory, qint64 idSubCategory) {
    if (idCategory < 0) {
        return; // "no category" has no budget
    }
    Database& db = bank_.db();
    Transaction tr(db);
    QSet<int> present;
    {
        QSqlQuery q =
            db.exec(QStringLiteral("SELECT Year FROM BANKBUDGET WHERE Id_Category=? AND Id_SubCategory=?"),
                    {idCategory, idSubCategory});
        while (q.next()) {
            present.insert(q.value(0).toInt());
        }
    }
    const int year = bank_.clock().today().year();
    for (int y = year - 5; y <= year + 5; ++y) {
        if (present.contains(y)) {
            continue;
        }
        BankBudgetRow b = bank_.newBankBudget();
        b.Id_Category = idCategory;
        b.Id_SubCategory = idSubCategory;
        b.Year = y;
        bank_.insertBankBudget(b);
    }
    tr.commit();
}

qint64 Categories::AddSubCategory(qint64 idCategory, CategoryType categoryType, const QString& title,
                                  int pos, BudgetYears years) {
    Transaction tr(bank_.db());
    bank_.db().nameStep(QStringLiteral("ajout d'une catégorie"));
    BankCategoryRow row = bank_.newBankCategory();
    row.Title = title.left(maxTitle);
    row.CategoryType = categoryType;
    row.Level = 1;
    row.Pos = pos;
    const qint64 id = bank_.insertBankCategory(row);
    if (years == BudgetYears::Eleven) {
        EnsureBudgetYears(idCategory, id);
    }
    // The category's own plan would otherwise stay beside its sub-categories' sum: its months turn read
    // only in the editor and the dashboards would plan money that no sub-category carries.
    Budget(bank_).recomputeCategory(idCategory);
    tr.commit();
    return id;
}

void Categories::ReassignCategory(qint64 oldCategory, qint64 oldSubCategory, qint64 newCategory,
                                  qint64 newSubCategory) {
    Database& db = bank_.db();
    const qint64 folder = bank_.session().folderId();
    const QString text = CategoryText(newCategory, newSubCategory);
    Transaction tr(db);
    db.nameStep(QStringLiteral("déplacement des opérations d'une catégorie"));
    // Only the current folder's rows: the pair (-1, -1) also matches every row without a category, and
    // those of other folders are none of this tree's business.
    for (const char* table : {"BANKBUDGET", "BANKAUTOMATIC", "BANKSCHEDULE"}) {
        db.execute(QStringLiteral("UPDATE %1 SET Id_Category=?, Id_SubCategory=? "
                                  "WHERE Id_File=? AND Id_Category=? AND Id_SubCategory=?")
                       .arg(QLatin1String(table)),
                   {newCategory, newSubCategory, folder, oldCategory, oldSubCategory});
    }
    bank_.moveOperationsToCategory(folder, oldCategory, oldSubCategory, newCategory, newSubCategory, text);
    tr.commit();
}

// One tree (a folder and a type) as Pos order groups it: each category with the sub-categories that
// follow it. `base` is a row's Pos before any sub-category of the batch made room; its final Pos adds
// one for every sub-category the batch put in before it.
struct CategoryBatch::Tree {
    struct Row {
        qint64 id = -1;
        qint64 base = 0;
        qint64 stored = 0; // the Pos the row carries in the database now
    };
    struct Group {
        bool hasCategory = true; // false for sub-categories that stand before any category
        bool madeHere = false;
        Row category;
        std::vector<Row> subs;  // as read, in Pos order
        std::vector<Row> added; // made by the batch, in the order made: the last one stands first
        QHash<QString, qint64> subByTitle;
    };
    std::vector<Group> groups;
    QHash<QString, size_t> byTitle;
    qint64 maxBase = -1;
    qint64 added = 0; // sub-categories made by the batch
};

struct CategoryBatch::Statements {
    explicit Statements(const Database& db)
        : server(db.dialect() == SqlDialect::PostgreSQL),
          insertCategory(db, server ? QByteArrayLiteral("INSERT INTO BANKCATEGORY(Id_File, CategoryType, Title, Level, "
                                                        "Pos, Img) VALUES(?,?,?,?,?,NULL) RETURNING Id")
                                    : QByteArrayLiteral("INSERT INTO BANKCATEGORY(Id_File, CategoryType, Title, Level, "
                                                        "Pos, Img) VALUES(?,?,?,?,?,NULL)")),
          setPos(db, "UPDATE BANKCATEGORY SET Pos=? WHERE Id=?") {}
    bool server;
    RawStatement insertCategory, setPos;
};

CategoryBatch::CategoryBatch(TDataModuleBank& bank) : bank_(bank), folder_(bank.session().folderId()) {}

CategoryBatch::~CategoryBatch() = default;

CategoryBatch::Tree& CategoryBatch::tree(CategoryType categoryType) {
    std::unique_ptr<Tree>& t = trees_[categoryType == CategoryType::Expense ? 0 : 1];
    if (t) {
        return *t;
    }
    t = std::make_unique<Tree>();
    RawStatement q(bank_.db(), "SELECT Id, Title, Level, Pos FROM BANKCATEGORY WHERE Id_File=? AND "
                               "CategoryType=? ORDER BY Pos, Id");
    q.bindInt(1, folder_);
    q.bindInt(2, code(categoryType));
    while (q.step()) {
        Tree::Row row{q.intAt(0), q.intAt(3), 0};
        row.stored = row.base;
        const QString title = q.textAt(1);
        t->maxBase = std::max(t->maxBase, row.base);
        titles_.insert(row.id, title);
        if (q.intAt(2) == 0) {
            t->groups.push_back({});
            t->groups.back().category = row;
            // The first category of a title in Pos order is the one a look-up finds.
            if (!t->byTitle.contains(title)) {
                t->byTitle.insert(title, t->groups.size() - 1);
            }
        } else {
            if (t->groups.empty()) {
                t->groups.push_back({});
                t->groups.back().hasCategory = false;
            }
            Tree::Group& g = t->groups.back();
            g.subs.push_back(row);
            if (!g.subByTitle.contains(title)) {
                g.subByTitle.insert(title, row.id);
            }
        }
    }
    return *t;
}

std::pair<qint64, qint64> CategoryBatch::FindOrCreateCategory(const QString& text, CategoryType categoryType) {
    const int slash = text.indexOf(QLatin1Char('/'));
    const QString title = (slash < 0 ? text : text.left(slash)).left(maxTitle);
    const QString subTitle = (slash < 0 ? QString() : text.mid(slash + 1)).left(maxTitle);
    if (folder_ < 0 || title.isEmpty()) {
        return {-1, -1};
    }
    Database& db = bank_.db();
    if (db.transactionDepth() == 0) {
        throw DbError(QStringLiteral("Les catégories d'une importation s'écrivent dans sa transaction."));
    }
    if (!st_) {
        st_ = std::make_unique<Statements>(db);
    }
    Tree& t = tree(categoryType);

    auto found = t.byTitle.constFind(title);
    size_t groupIndex = 0;
    if (found != t.byTitle.constEnd()) {
        groupIndex = found.value();
    } else {
        // At the end of the tree, as MAX(Pos) + 1 would place it.
        Tree::Row row;
        row.base = ++t.maxBase;
        row.stored = row.base + t.added;
        RawStatement& st = st_->insertCategory;
        st.bindInt(1, folder_);
        st.bindInt(2, code(categoryType));
        st.bindText(3, title);
        st.bindInt(4, 0);
        st.bindInt(5, row.stored);
        row.id = st.runInsert();
        titles_.insert(row.id, title);
        t.groups.push_back({});
        t.groups.back().category = row;
        t.groups.back().madeHere = true;
        groupIndex = t.groups.size() - 1;
        t.byTitle.insert(title, groupIndex);
        db.record([](ChangeSet& c) { c.categoryWritten(); });
    }
    Tree::Group& g = t.groups[groupIndex];
    const qint64 idCategory = g.category.id;
    if (subTitle.isEmpty()) {
        return {idCategory, -1};
    }
    if (auto sub = g.subByTitle.constFind(subTitle); sub != g.subByTitle.constEnd()) {
        return {idCategory, sub.value()};
    }
    // First under its category; its Pos and the rows after it are put right by finish().
    Tree::Row row;
    row.stored = g.category.stored + 1;
    RawStatement& st = st_->insertCategory;
    st.bindInt(1, folder_);
    st.bindInt(2, code(categoryType));
    st.bindText(3, subTitle);
    st.bindInt(4, 1);
    st.bindInt(5, row.stored);
    row.id = st.runInsert();
    titles_.insert(row.id, subTitle);
    g.added.push_back(row);
    ++t.added;
    g.subByTitle.insert(subTitle, row.id);
    db.record([](ChangeSet& c) { c.categoryWritten(); });
    return {idCategory, row.id};
}

QString CategoryBatch::CategoryText(qint64 idCategory, qint64 idSubCategory) const {
    if (idCategory < 0) {
        return {};
    }
    QString text = titles_.value(idCategory);
    if (idSubCategory >= 0 && titles_.contains(idSubCategory)) {
        text += QLatin1Char('/') + titles_.value(idSubCategory);
    }
    return text.left(maxCategoryText);
}

void CategoryBatch::finish() {
    if (!st_) {
        return;
    }
    RawStatement& setPos = st_->setPos;
    auto place = [&](Tree::Row& row, qint64 pos) {
        if (row.stored != pos) {
            setPos.bindInt(1, pos);
            setPos.bindInt(2, row.id);
            setPos.run();
            row.stored = pos;
        }
    };
    std::set<qint64> gained;
    for (std::unique_ptr<Tree>& t : trees_) {
        if (!t) {
            continue;
        }
        qint64 shift = 0;
        for (Tree::Group& g : t->groups) {
            if (g.hasCategory) {
                place(g.category, g.category.base + shift);
            }
            const qint64 k = static_cast<qint64>(g.added.size());
            for (qint64 i = 0; i < k; ++i) {
                place(g.added[static_cast<size_t>(i)], g.category.stored + k - i);
            }
            shift += k;
            for (Tree::Row& sub : g.subs) {
                place(sub, sub.base + shift);
            }
            // A category made by this batch has no budget row yet, nor have its sub-categories: there
            // is nothing to sum.
            if (k > 0 && !g.madeHere) {
                gained.insert(g.category.id);
            }
        }
    }
    // A category with sub-categories carries only what they carry.
    Budget budget(bank_);
    for (const qint64 id : gained) {
        budget.recomputeCategory(id);
    }
}
