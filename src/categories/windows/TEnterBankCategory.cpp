// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "categories/windows/TEnterBankCategory.h"

#include "categories/windows/CategoryTreeWidget.h"
#include "data/Database.h"
#include "data/Format.h"
#include "data/Money.h"
#include "ui/windows/DialogButtons.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/GuardedCommand.h"
#include "ui/windows/PrepareWindow.h"

#include <QAction>
#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Runs the dialog that edits the tree of categories and sub-categories, with a monthly budget per
// node. Three things drive it: the tree's selection, mode_ (empty while browsing, otherwise the
// kind of entry under way) and budget_, the selected or new node's budget in memory. Starting an
// entry sets mode_ and opens the title and month fields; OK writes title and budget in one
// transaction, while Cancel reloads the budget from the database. updateState derives what is
// enabled from that state, so it must follow a change to it. Positions in the tree are written
// when the window is closed with its button.
QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // Inside a QDialog a push button is auto-default unless told otherwise, and Enter could then
    // press it. Here Enter has to reach the title field's own handling instead.
    b->setAutoDefault(false);
    return b;
}

// The menu owns the action it returns, so callers keep the pointer but must not delete it.
QAction* menuItem(QMenu* menu, const char* name, const QString& caption) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    return a;
}

} // namespace

// The widgets are built before the first load, because guarded refills Tree_Category when the load
// fails.
TEnterBankCategory::TEnterBankCategory(WindowContext& ctx, QWidget* parent, CategoryType categoryType,
                                       const QString& nodePath)
    : QDialog(parent), ctx_(ctx), tree_(*ctx.bank, categoryType) {
    setObjectName(QStringLiteral("TEnterBankCategory"));
    buildLayout();
    prepareWindow(ctx_, this, CategoryTree::caption(categoryType));

    guarded([&] { tree_.load(); });
    // Without a path the first category is selected: {0, -1} is category 0 with no sub-category,
    // and an empty tree gives {-1, -1}, which selects nothing.
    NodeRef start = nodePath.isEmpty() ? NodeRef{tree_.isEmpty() ? -1 : 0, -1} : tree_.findPath(nodePath);
    Tree_Category->fill(tree_, start);
    Tree_Category->expandAll();
    budgetYear_ = ctx_.clock.today().year();
    // Called here even if filling the tree already raised a selection change, because budgetYear_
    // was not set at that point and the month fields are filled for that year.
    loadBudget();
    updateState();
}

// Builds the title, the year row, the twelve month fields and the total. The frame around the
// months is handed back through panel, so that updateState can enable it apart from the year
// buttons, which stay usable while browsing.
void TEnterBankCategory::buildBudgetPanel(QWidget* box, QWidget*& panel) {
    auto* v = new QVBoxLayout(box);
    auto* title = new QLabel(QStringLiteral("BUDGET POUR L'ANNÉE"), box);
    title->setObjectName(QStringLiteral("Lab_Budget"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setAlignment(Qt::AlignCenter);
    v->addWidget(title);

    auto* years = new QHBoxLayout;
    Btn_Budget_Dec = button(box, "Btn_Budget_Dec", QStringLiteral("<"));
    Btn_Budget_Dec->setToolTip(QStringLiteral("Année précédente"));
    Btn_Budget_Inc = button(box, "Btn_Budget_Inc", QStringLiteral(">"));
    Btn_Budget_Inc->setToolTip(QStringLiteral("Année suivante"));
    for (QPushButton* b : {Btn_Budget_Dec, Btn_Budget_Inc}) {
        b->setFixedWidth(32);
    }
    Lab_Budget_Year = new QLabel(box);
    Lab_Budget_Year->setObjectName(QStringLiteral("Lab_Budget_Year"));
    Lab_Budget_Year->setFont(bold);
    Lab_Budget_Year->setAlignment(Qt::AlignCenter);
    Lab_Budget_Year->setMinimumWidth(60);
    years->addStretch();
    years->addWidget(Btn_Budget_Dec);
    years->addWidget(Lab_Budget_Year);
    years->addWidget(Btn_Budget_Inc);
    years->addStretch();
    v->addLayout(years);

    auto* enter = new QFrame(box);
    enter->setObjectName(QStringLiteral("Pan_Budget_Enter"));
    enter->setEnabled(false);
    panel = enter;
    auto* grid = new QGridLayout(enter);
    grid->setContentsMargins(0, 0, 0, 0);
    // The position in this table is the month's index in Ed_Months and in BudgetMonths, so names
    // and captions must both keep calendar order.
    static const char* names[12] = {"Ed_January",   "Ed_February", "Ed_March",    "Ed_April",
                                    "Ed_May",       "Ed_June",     "Ed_July",     "Ed_August",
                                    "Ed_September", "Ed_October",  "Ed_November", "Ed_December"};
    static const char* captions[12] = {"Janvier", "Février", "Mars",      "Avril",   "Mai",      "Juin",
                                       "Juillet", "Août",    "Septembre", "Octobre", "Novembre", "Décembre"};
    // Planned amounts are read by the rule of every amount field when they are kept, and refused there:
    // a key filter would drop what it cannot take ("1 200,5" kept as 1, "1e3" as 13) without a word.
    for (int m = 0; m < 12; ++m) {
        auto* ed = new QLineEdit(enter);
        ed->setObjectName(QLatin1String(names[m]));
        ed->setAlignment(Qt::AlignRight);
        ed->setMaximumWidth(110);
        auto* label = new QLabel(QString::fromUtf8(captions[m]), enter);
        label->setBuddy(ed);
        // Two columns of six months, each a label and a field. August is m = 7: row 7 % 6 = 1,
        // label in column (7 / 6) * 2 = 2, field in column 3.
        const int row = m % 6;
        const int col = (m / 6) * 2;
        grid->addWidget(label, row, col);
        grid->addWidget(ed, row, col + 1);
        // textEdited fires for typing but not for setText, so showBudgetYear can fill twelve
        // fields without the total being computed on a mix of two years.
        connect(ed, &QLineEdit::textEdited, this, &TEnterBankCategory::updateBudgetTotal);
        Ed_Months[m] = ed;
    }
    v->addWidget(enter);
    Lab_Budget_Total = new QLabel(box);
    Lab_Budget_Total->setObjectName(QStringLiteral("Lab_Budget_Total"));
    Lab_Budget_Total->setAlignment(Qt::AlignRight);
    v->addWidget(Lab_Budget_Total);
    v->addStretch();
}

// The answer depends on mode_, so it has to be asked before an entry's mode is cleared: afterwards
// it is false, and keepShownBudget would keep nothing.
bool TEnterBankCategory::budgetEditable() const {
    if (mode_.isEmpty()) {
        return false;
    }
    // A new node has no sub-categories yet; an edited one carries its own budget only without them.
    return mode_ != QLatin1String("EditCategory") || !tree_.hasChildren(Tree_Category->currentRef());
}

// Replaces budget_ with what is stored for the selected node, dropping anything typed but not
// saved. It is cleared first, so that with no selection or a failed read the fields do not go on
// showing the previous node's amounts.
void TEnterBankCategory::loadBudget() {
    const NodeRef cur = Tree_Category->currentRef();
    budget_.clear();
    if (cur.valid()) {
        guarded([&] { budget_ = Budget(*ctx_.bank).load(tree_.categoryId(cur), tree_.subCategoryId(cur)); });
    }
    showBudgetYear();
}

// Writes the year's amounts from budget_ over the fields. Typed amounts that must survive have to
// go through keepShownBudget first. The total is refreshed by hand because setText does not
// trigger it.
void TEnterBankCategory::showBudgetYear() {
    Lab_Budget_Year->setText(QString::number(budgetYear_));
    const BudgetMonths m = budget_.months(budgetYear_);
    for (int i = 0; i < 12; ++i) {
        Ed_Months[i]->setText(Format::amount(m[i]));
    }
    updateBudgetTotal();
}

// Reads the fields without checking that they parse. That suits a running total during typing;
// before the result is kept, shownMonthsRead must have accepted the fields.
BudgetMonths TEnterBankCategory::shownMonths() const {
    BudgetMonths m{};
    for (int i = 0; i < 12; ++i) {
        m[i] = Format::parseAmount(Ed_Months[i]->text());
    }
    return m;
}

// Copies the fields into budget_ in memory only; Btn_OkClick does the saving. Without the test,
// the sums shown for a category with sub-categories would be kept as if they were its own budget.
void TEnterBankCategory::keepShownBudget() {
    if (budgetEditable()) {
        budget_.keep(budgetYear_, shownMonths());
    }
}

// Sums the fields rather than budget_, so the total follows the typing before anything is kept.
void TEnterBankCategory::updateBudgetTotal() {
    const BudgetMonths m = shownMonths();
    MoneySum total;
    for (double v : m) {
        total += v;
    }
    Lab_Budget_Total->setText(QStringLiteral("Total de l'année : ") +
                              Format::money(total.value(), Format::systemCurrencySymbol()));
}

// Checks the months before they are kept. It stops at the first field that does not parse, reports
// it and selects its text for correction. When nothing can be typed it returns true, so that
// browsing from year to year is not held up.
bool TEnterBankCategory::shownMonthsRead() {
    if (!budgetEditable()) {
        return true;
    }
    for (QLineEdit* ed : Ed_Months) {
        bool ok = false;
        Format::parseAmount(ed->text(), &ok);
        if (!ok) {
            ctx_.dialogs.error(this, Format::invalidAmountText());
            ed->setFocus();
            ed->selectAll();
            return false;
        }
    }
    return true;
}

// Changes the year shown without saving. During an entry, typing 100 in January 2026 and moving on
// keeps that amount in budget_ under 2026 before 2027 is shown, and OK later saves budget_ with
// both years. While browsing, keepShownBudget does nothing and only the display changes.
void TEnterBankCategory::moveBudgetYear(int delta) {
    // The year shown stays, with what was typed, until every month reads.
    if (!shownMonthsRead()) {
        return;
    }
    keepShownBudget();
    budgetYear_ += delta;
    showBudgetYear();
}

void TEnterBankCategory::Btn_Budget_DecClick() {
    moveBudgetYear(-1);
}

void TEnterBankCategory::Btn_Budget_IncClick() {
    moveBudgetYear(1);
}

void TEnterBankCategory::buildLayout() {
    resize(640, 480);
    auto* main = new QHBoxLayout(this);

    auto* left = new QVBoxLayout;
    Tree_Category = new CategoryTreeWidget(this);
    // A double click starts the modification of a node, so it must not fold or unfold the branch
    // as well.
    Tree_Category->setExpandsOnDoubleClick(false);
    Tree_Category->setDragDropMode(QAbstractItemView::InternalMove);
    Tree_Category->setDragEnabled(true);
    Tree_Category->setAcceptDrops(true);
    Tree_Category->setDropIndicatorShown(true);
    Tree_Category->setMinimumWidth(260);
    // The widget asks tree_ whether a drop is allowed and leaves the move to dropNode, which
    // changes tree_ and fills the widget from it again. The rules on what may go where thus stay
    // in tree_.
    Tree_Category->canDrop = [this](const NodeRef& from, const NodeRef& to) {
        return tree_.canMove(from, to);
    };
    Tree_Category->drop = [this](const NodeRef& from, const NodeRef& to) { dropNode(from, to); };
    left->addWidget(Tree_Category, 1);
    auto* treeButtons = new QHBoxLayout;
    Btn_Tree_Add = button(this, "Btn_Tree_Add", QStringLiteral(" &Ajouter"));
    Btn_Tree_Edit = button(this, "Btn_Tree_Edit", QStringLiteral("&Modifier "));
    Btn_Tree_Delete = button(this, "Btn_Tree_Delete", QStringLiteral(" &Supprimer"));
    treeButtons->addWidget(Btn_Tree_Add);
    treeButtons->addWidget(Btn_Tree_Edit);
    treeButtons->addWidget(Btn_Tree_Delete);
    left->addLayout(treeButtons);
    main->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    auto* enter = new QFrame(this);
    enter->setObjectName(QStringLiteral("Pan_Enter"));
    enter->setFrameShape(QFrame::StyledPanel);
    Pan_Enter = enter;
    auto* grid = new QGridLayout(enter);
    auto* label = new QLabel(QStringLiteral("Titre"), enter);
    Ed_Title = new QLineEdit(enter);
    Ed_Title->setObjectName(QStringLiteral("Ed_Title"));
    Ed_Title->setMaxLength(128);
    label->setBuddy(Ed_Title);
    grid->addWidget(label, 0, 0);
    grid->addWidget(Ed_Title, 0, 1, 1, 3);
    // Enter is left to the window: returnPressed on the title field clicks OK, and keyPressEvent
    // swallows the key after that.
    okCancelButtons(enter, EnterKey::LeftToWindow, Btn_Ok, Btn_Cancel);
    grid->addWidget(Btn_Ok, 1, 2);
    grid->addWidget(Btn_Cancel, 1, 3);
    grid->setColumnStretch(1, 1);
    right->addWidget(enter);

    auto* budgetBox = new QFrame(this);
    budgetBox->setObjectName(QStringLiteral("Pan_Budget"));
    budgetBox->setFrameShape(QFrame::StyledPanel);
    buildBudgetPanel(budgetBox, Pan_Budget_Enter);
    right->addWidget(budgetBox, 1);

    auto* closeRow = new QHBoxLayout;
    Btn_Close = addCloseButton(closeRow, this);
    Btn_Close->setAutoDefault(false);
    right->addLayout(closeRow);
    main->addLayout(right, 1);

    Popup_Category = new QMenu(this);
    Popup_Category->setObjectName(QStringLiteral("Popup_Category"));
    Popup_Category_AddCategory =
        menuItem(Popup_Category, "Popup_Category_AddCategory", QStringLiteral("Ajouter une &catégorie"));
    Popup_Category_AddSubCategory = menuItem(Popup_Category, "Popup_Category_AddSubCategory",
                                             QStringLiteral("Ajouter une &sous-catégorie"));
    // Separators are collected so that popupAboutToShow can hide them with the commands they
    // divide.
    separators_ << Popup_Category->addSeparator();
    Popup_Category_Edit = menuItem(Popup_Category, "Popup_Category_Edit", QStringLiteral("&Modifier "));
    Popup_Category_Delete = menuItem(Popup_Category, "Popup_Category_Delete", QStringLiteral("&Supprimer"));
    separators_ << Popup_Category->addSeparator();
    Popup_Category_Transfer =
        menuItem(Popup_Category, "Popup_Category_Transfer", QStringLiteral("&Tranférer dans la catégorie"));
    separators_ << Popup_Category->addSeparator();
    Popup_Category_Sort =
        menuItem(Popup_Category, "Popup_Category_Sort", QStringLiteral("&Réorganisation alphabétique"));

    connect(Popup_Category, &QMenu::aboutToShow, this, &TEnterBankCategory::popupAboutToShow);
    connect(Popup_Category_AddCategory, &QAction::triggered, this,
            &TEnterBankCategory::Popup_Category_AddCategoryClick);
    connect(Popup_Category_AddSubCategory, &QAction::triggered, this,
            &TEnterBankCategory::Popup_Category_AddSubCategoryClick);
    connect(Popup_Category_Edit, &QAction::triggered, this, &TEnterBankCategory::Btn_Tree_EditClick);
    connect(Popup_Category_Delete, &QAction::triggered, this, &TEnterBankCategory::Btn_Tree_DeleteClick);
    connect(Popup_Category_Transfer, &QAction::triggered, this,
            &TEnterBankCategory::Popup_Category_TransferClick);
    connect(Popup_Category_Sort, &QAction::triggered, this, &TEnterBankCategory::Popup_Category_SortClick);

    connect(Btn_Tree_Add, &QPushButton::clicked, this, &TEnterBankCategory::Btn_Tree_AddClick);
    connect(Btn_Tree_Edit, &QPushButton::clicked, this, &TEnterBankCategory::Btn_Tree_EditClick);
    connect(Btn_Tree_Delete, &QPushButton::clicked, this, &TEnterBankCategory::Btn_Tree_DeleteClick);
    connect(Btn_Ok, &QPushButton::clicked, this, &TEnterBankCategory::Btn_OkClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &TEnterBankCategory::Btn_CancelClick);
    connect(Btn_Close, &QPushButton::clicked, this, &TEnterBankCategory::Btn_CloseClick);
    connect(Btn_Budget_Dec, &QPushButton::clicked, this, &TEnterBankCategory::Btn_Budget_DecClick);
    connect(Btn_Budget_Inc, &QPushButton::clicked, this, &TEnterBankCategory::Btn_Budget_IncClick);
    // textChanged also fires when the program sets or clears the title, so OK is enabled or
    // disabled in those cases too.
    connect(Ed_Title, &QLineEdit::textChanged, this, &TEnterBankCategory::updateState);
    // A disabled " &Ok" ignores the click, so Enter saves only what may be saved.
    connect(Ed_Title, &QLineEdit::returnPressed, Btn_Ok, &QPushButton::click);
    // During an entry the budget is not reloaded, because budget_ then holds amounts not yet
    // saved, possibly for several years.
    connect(Tree_Category, &QTreeWidget::itemSelectionChanged, this, [this] {
        updateState();
        if (mode_.isEmpty()) {
            loadBudget();
        }
    });
    connect(Tree_Category, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) {
        if (mode_.isEmpty()) {
            Btn_Tree_EditClick();
        }
    });
    Tree_Category->contextMenu = [this](const QPoint& globalPos) { showPopup(globalPos, false); };
}

// Runs a step that may fail. After a failure the tree is read again and shown with nothing
// selected, and control still returns to the caller. Code after a call must therefore read the
// selection afresh, since a NodeRef taken earlier may no longer fit the reloaded tree.
template <typename F> void TEnterBankCategory::guarded(F f) {
    if (!runGuarded(ctx_.dialogs, this, f)) {
        // What the rows hold now is the truth: show that.
        try {
            // If the database cannot be read either, the second error stops here instead of
            // leaving an event handler, and the widget shows what tree_ holds.
            tree_.load();
        } catch (const DbError&) {
        }
        Tree_Category->fill(tree_, {});
    }
}

// Sets what is enabled from mode_, the title, the selection and tree_, and changes no data, so it
// can be called as often as needed. During an entry the tree and the close button are locked: the
// selected node stays the one the entry applies to, and the window is not closed over unsaved
// text.
void TEnterBankCategory::updateState() {
    const bool entry = !mode_.isEmpty();
    const bool selected = Tree_Category->currentRef().valid();
    Pan_Enter->setEnabled(entry);
    Btn_Ok->setEnabled(entry && !Ed_Title->text().trimmed().isEmpty());
    Btn_Cancel->setEnabled(entry);
    Btn_Close->setEnabled(!entry);
    Tree_Category->setEnabled(!entry);
    Btn_Tree_Add->setEnabled(!entry);
    Btn_Tree_Edit->setEnabled(!entry && selected);
    Btn_Tree_Delete->setEnabled(!entry && selected);
    Popup_Category_AddCategory->setEnabled(!entry);
    // A sub-category needs a category to go under.
    Popup_Category_AddSubCategory->setEnabled(!entry && !tree_.isEmpty() && selected);
    Popup_Category_Edit->setEnabled(!entry && selected);
    Popup_Category_Delete->setEnabled(!entry && selected);
    Popup_Category_Sort->setEnabled(!entry && !tree_.isEmpty());
    const bool transfer = !entry && tree_.canTransfer(Tree_Category->currentRef());
    Popup_Category_Transfer->setEnabled(transfer);

    const bool editable = budgetEditable();
    Pan_Budget_Enter->setEnabled(editable);
    // Pale yellow where a month can be typed, grey where it is only shown (a category's sum).
    const QString colour = editable ? QStringLiteral("#FFFFF2") : QStringLiteral("#E6E6E6");
    for (QLineEdit* ed : Ed_Months) {
        ed->setReadOnly(!editable);
        ed->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: black; }").arg(colour));
    }
    // An entry allows changing year even with nothing selected, as when the first category is
    // added to an empty tree.
    Btn_Budget_Dec->setEnabled(Tree_Category->currentRef().valid() || entry);
    Btn_Budget_Inc->setEnabled(Btn_Budget_Dec->isEnabled());
}

// popup returns at once, so the choice is stored in addOnly_ beforehand for popupAboutToShow to
// read as the menu opens.
void TEnterBankCategory::showPopup(const QPoint& globalPos, bool addOnly) {
    addOnly_ = addOnly;
    Popup_Category->popup(globalPos);
}

// Adapts the one menu to its two uses. From the add button only the two add commands stay visible;
// from a right click the others appear too, the transfer only where tree_ allows it, with a
// caption that depends on the selected node.
void TEnterBankCategory::popupAboutToShow() {
    updateState();
    const NodeRef cur = Tree_Category->currentRef();
    for (QAction* a : {Popup_Category_Edit, Popup_Category_Delete, Popup_Category_Sort}) {
        a->setVisible(!addOnly_);
    }
    for (QAction* s : separators_) {
        s->setVisible(!addOnly_);
    }
    Popup_Category_Transfer->setText(tree_.transferCaption(cur));
    Popup_Category_Transfer->setVisible(!addOnly_ && tree_.canTransfer(cur));
}

// Opens an entry. mode_ is set before the title because changing the text calls updateState, which
// reads it. For a modification budget_ is left alone: it already holds the selected node's budget.
void TEnterBankCategory::startEntry(const QString& mode, const QString& title) {
    mode_ = mode;
    Ed_Title->setText(title);
    if (mode != QLatin1String("EditCategory")) {
        // A new node has no budget yet: the fields start at 0 for it, not at the selected node's.
        budget_.clear();
        showBudgetYear();
    }
    // Needed even after setText: when the title was already empty and stays so, no change is
    // signalled and the fields would remain disabled.
    updateState();
    Ed_Title->setFocus();
    Ed_Title->selectAll();
}

void TEnterBankCategory::Popup_Category_AddCategoryClick() {
    if (mode_.isEmpty()) {
        startEntry(QStringLiteral("AddCategory"), QString());
    }
}

void TEnterBankCategory::Popup_Category_AddSubCategoryClick() {
    if (mode_.isEmpty() && Tree_Category->currentRef().valid()) {
        startEntry(QStringLiteral("AddSubCategory"), QString());
    }
}

void TEnterBankCategory::Btn_Tree_AddClick() {
    // The menu stands 42 pixels above the button, so the button stays visible under it.
    showPopup(Btn_Tree_Add->mapToGlobal(QPoint(0, -42)), true);
}

void TEnterBankCategory::Btn_Tree_EditClick() {
    // The node is null when nothing is selected, hence the test before its title is used.
    const CategoryNode* n = tree_.node(Tree_Category->currentRef());
    if (mode_.isEmpty() && n) {
        startEntry(QStringLiteral("EditCategory"), n->title);
    }
}

// Validates first, then closes the entry and saves. A bad title or month returns before mode_ or
// budget_ is touched, so the user finds the entry as it was. A failure during the save comes after
// mode_ is cleared, so the entry is closed and the tree is reloaded by guarded.
void TEnterBankCategory::Btn_OkClick() {
    const QString title = Ed_Title->text().trimmed();
    if (mode_.isEmpty() || title.isEmpty()) {
        return;
    }
    // What cannot be stored is said, and the entry stays open for the correction.
    if (const std::optional<QString> problem = CategoryTree::titleProblem(title)) {
        ctx_.dialogs.error(this, *problem);
        Ed_Title->setFocus();
        return;
    }
    if (!shownMonthsRead()) {
        return;
    }
    const NodeRef selected = Tree_Category->currentRef();
    NodeRef result = selected;
    const QString mode = mode_;
    // This line and the next must run before mode_ is cleared, since budgetEditable is false
    // without a mode. The mode is copied for the same reason, as the save still has to know which
    // action to take.
    keepShownBudget();
    const bool saveBudget = budgetEditable();
    mode_.clear();
    guarded([&] {
        // The node and its budget are saved together or not at all.
        Transaction tr(ctx_.db);
        if (mode == QLatin1String("AddCategory")) {
            result = tree_.addCategory(title);
        } else if (mode == QLatin1String("AddSubCategory")) {
            result = tree_.addSubCategory(selected, title);
        } else {
            tree_.rename(selected, title);
        }
        // Saves all the years held in budget_, not just the one shown. For a new node, result is
        // the reference returned by the add, so the budget goes to that node and not to the one
        // selected before.
        if (saveBudget && !tree_.hasChildren(result)) {
            Budget(*ctx_.bank).save(tree_.categoryId(result), tree_.subCategoryId(result), budget_);
        }
        tr.commit();
        // Filling comes after the budget is saved: a selection change with mode_ empty calls
        // loadBudget, which would overwrite budget_. It also comes after the commit, so a new node
        // is displayed only once it is stored.
        Tree_Category->fill(tree_, result);
    });
    Ed_Title->clear();
    loadBudget();
    updateState();
    // The focus is moved after updateState because the tree is disabled during an entry, and a
    // disabled widget cannot take the focus.
    Tree_Category->setFocus();
}

void TEnterBankCategory::Btn_CancelClick() {
    mode_.clear();
    Ed_Title->clear();
    // After an abandoned addition this also brings back the selected node's budget, which
    // startEntry had cleared from budget_.
    loadBudget(); // what was typed in the month fields is dropped with the entry
    updateState();
    Tree_Category->setFocus();
}

void TEnterBankCategory::Btn_Tree_DeleteClick() {
    const NodeRef cur = Tree_Category->currentRef();
    if (!mode_.isEmpty() || !cur.valid()) {
        return;
    }
    // The question names the node and what goes with it.
    const CategoryNode* n = tree_.node(cur);
    // The count shapes the question: 0 adds nothing, 1 adds the singular wording, and 3 adds the
    // plural with the number.
    const size_t subs = n ? n->children.size() : 0;
    QString question = cur.isSub() ? QStringLiteral("Supprimer la sous-catégorie « %1 »").arg(tree_.path(cur))
                                   : QStringLiteral("Supprimer la catégorie « %1 »").arg(tree_.path(cur));
    if (subs == 1) {
        question += QStringLiteral(" et sa sous-catégorie");
    } else if (subs > 1) {
        question += QStringLiteral(" et ses %1 sous-catégories").arg(subs);
    }
    if (!ctx_.dialogs.confirm(this, question + QStringLiteral(" ?"))) {
        return;
    }
    guarded([&] {
        // The node that takes the deleted one's place in display order is selected next.
        const std::vector<NodeRef> before = tree_.displayOrder();
        // With four nodes in display order, deleting the one at index 1 selects the node that
        // followed it, now at 1. Deleting the last, at 3, leaves three nodes and selects min(3, 2)
        // = 2. If none is left, next stays at its default and nothing is selected.
        const int index = static_cast<int>(std::find(before.begin(), before.end(), cur) - before.begin());
        tree_.remove(cur);
        const std::vector<NodeRef> after = tree_.displayOrder();
        NodeRef next;
        if (!after.empty()) {
            next = after[std::min(index, static_cast<int>(after.size()) - 1)];
        }
        Tree_Category->fill(tree_, next);
    });
    updateState();
}

void TEnterBankCategory::Popup_Category_TransferClick() {
    const NodeRef cur = Tree_Category->currentRef();
    if (!mode_.isEmpty() || !tree_.canTransfer(cur)) {
        return;
    }
    // transfer returns the node's new reference, which keeps it selected in its new place.
    guarded([&] { Tree_Category->fill(tree_, tree_.transfer(cur)); });
    updateState();
}

void TEnterBankCategory::Popup_Category_SortClick() {
    if (!mode_.isEmpty()) {
        return;
    }
    const CategoryNode* n = tree_.node(Tree_Category->currentRef());
    // The id is copied before the sort, because n points into tree_ and the node's position may
    // change. The selection is then found again by id, with -1 standing for none.
    const qint64 id = n ? n->id : -1;
    tree_.sortAlphabetically();
    Tree_Category->fill(tree_, tree_.find(id));
    updateState();
}

// The move is checked again here, whatever the widget asked during the drag. The reference
// returned by move keeps the node selected where it landed.
void TEnterBankCategory::dropNode(const NodeRef& from, const NodeRef& to) {
    if (mode_.isEmpty() && tree_.canMove(from, to)) {
        Tree_Category->fill(tree_, tree_.move(from, to));
        updateState();
    }
}

// Writes the positions, then closes. guarded returns nothing, so the flag set after savePositions
// tells whether it succeeded; on failure the window stays open on the reloaded tree.
void TEnterBankCategory::Btn_CloseClick() {
    if (!mode_.isEmpty()) {
        return;
    }
    bool saved = false;
    guarded([&] {
        tree_.savePositions();
        saved = true;
    });
    if (saved) {
        accept();
    }
}

void TEnterBankCategory::keyPressEvent(QKeyEvent* e) {
    // Escape during an entry abandons the entry, not the window.
    if (e->key() == Qt::Key_Escape && !mode_.isEmpty()) {
        Btn_CancelClick();
        return;
    }
    // Enter never closes the editor by itself.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Passed on to QDialog, the key could press a default button. The title field has already
        // emitted returnPressed by the time the key arrives here, so swallowing it does not
        // prevent an entry from being saved.
        return;
    }
    QDialog::keyPressEvent(e);
}
