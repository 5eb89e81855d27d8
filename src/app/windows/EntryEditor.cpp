// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/windows/EntryEditor.h"

#include "categories/windows/EntryRules.h"

#include "app/windows/LedgerGridDelegate.h"
#include "app/windows/LedgerGridModel.h"
#include "app/windows/LedgerView.h"
#include "categories/windows/EntryRules.h"
#include "categories/windows/TSelectBankCategory.h"
#include "data/Database.h"
#include "data/Format.h"
#include "data/Money.h"
#include "data/TextFold.h"
#include "ledger/Ledger.h"
#include "ledger/OperationEntry.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/GuardedCommand.h"
#include "ui/windows/Pickers.h"
#include "ui/windows/RememberedLists.h"
#include "ui/windows/WindowContext.h"

#include <QCheckBox>
#include <QCompleter>
#include <QStringListModel>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

// Remembered entry lists of the title, reference and type fields, with their editor titles.
const char* const listColumns[] = {"BankAccount_Misc01", "BankAccount_Misc02", "BankOperationType"};
// Both arrays are indexed by EntryList, so their order must stay title, reference, type, the same
// as the field array in pickList(). The accented titles are read with fromUtf8, the column names
// as plain Latin-1.
const char* const listTitles[] = {"Titres de l'opération", "Références de l'opération", "Types d'opération"};

// Zero gives an empty text, so an operation with only a debit leaves its credit field blank.
QString amountField(double v) {
    return v > 0 ? Format::amount(v) : QString();
}

// Text that does not parse counts as 0. fill() compares this value with the entry's, so an
// unreadable amount stays on screen for correction as long as the entry holds 0.
double fieldAmount(const QLineEdit* e) {
    bool ok = false;
    const double v = Format::parseAmount(e->text(), &ok);
    return ok ? v : 0;
}

// Without a focus policy the button is skipped by Tab, and clicking it does not take the focus
// from the field being typed in, so the click alone triggers no editingFinished there.
QToolButton* makeToolButton(QWidget* parent, const char* name, const QString& text, const QString& tip) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(tip);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(false);
    return b;
}

} // namespace

// Builds the widgets once and wires them; load() and fill() then reuse them for each operation.
// The context, the entry and the view are held by reference and must outlive the editor.
EntryEditor::EntryEditor(WindowContext& ctx, OperationEntry& entry, LedgerView& view, QWidget* parent)
    : QFrame(parent), ctx_(ctx), entry_(entry), view_(view) {
    setObjectName(QStringLiteral("Pan_EnterBankOperation"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    // An explicit hide() keeps the editor closed when its parent is shown; Qt would otherwise show
    // this child along with it. isOpen() is read from the same hidden state.
    hide();

    // The filter is what brings Enter, Escape and double-clicks to eventFilter(). That method
    // handles only direct children, so a field must keep the editor as its parent.
    const auto edit = [this](const char* name, const QString& tip = {}) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setToolTip(tip);
        e->installEventFilter(this);
        return e;
    };
    const QString enrich = QStringLiteral("Double-cliquez pour enrichir");
    Ed_BankOperationDate = edit("Ed_BankOperationDate");
    // The mask takes digits only and keeps the slashes in place. text() leaves out the blanks, so
    // an untouched date reads as "//" and not as an empty string.
    Ed_BankOperationDate->setInputMask(QStringLiteral("99/99/9999;_"));
    Ed_BankOperationTitle = edit("Ed_BankOperationTitle", enrich);
    Ed_BankOperationTitle->setMaxLength(255);
    // Typing a title proposes the account's earlier ones, the most recent first.
    titleModel_ = new QStringListModel(this);
    titleCompleter_ = new QCompleter(titleModel_, this);
    titleCompleter_->setObjectName(QStringLiteral("Completer_BankOperationTitle"));
    titleCompleter_->setCaseSensitivity(Qt::CaseInsensitive);
    titleCompleter_->setFilterMode(Qt::MatchStartsWith);
    // The titles come in order of use, not of the alphabet. Declared as sorted, the completer
    // could search by halves and miss matches; unsorted, it scans them all and keeps their order.
    titleCompleter_->setModelSorting(QCompleter::UnsortedModel);
    titleCompleter_->setCompletionMode(QCompleter::PopupCompletion);
    titleCompleter_->setMaxVisibleItems(10);
    Ed_BankOperationTitle->setCompleter(titleCompleter_);
    // A title taken from the popup is set by program and emits no textEdited, so this connection
    // is what carries the choice to the entry.
    connect(titleCompleter_, qOverload<const QString&>(&QCompleter::activated), this, &EntryEditor::titleChosen);
    Ed_BankOperationReference = edit("Ed_BankOperationReference", enrich);
    Ed_BankOperationReference->setMaxLength(255);
    Ed_BankOperationType = edit("Ed_BankOperationType", enrich);
    Ed_BankOperationType->setMaxLength(255);
    Ed_BankOperationCategory = edit("Ed_BankOperationCategory");
    // The text comes from the pickers or the rules, since the entry also needs the category's ids.
    // A read-only field still takes the focus, so Enter on it opens a picker.
    Ed_BankOperationCategory->setReadOnly(true);
    Ed_BankOperationCategory->setPlaceholderText(QStringLiteral("Catégorie"));
    Ed_BankOperationFlow = edit("Ed_BankOperationFlow");
    Ed_BankOperationFlow->setAlignment(Qt::AlignRight);
    Ed_BankOperationFlow->setPlaceholderText(QStringLiteral("Débit"));
    Ed_BankOperationCredit = edit("Ed_BankOperationCredit");
    Ed_BankOperationCredit->setAlignment(Qt::AlignRight);
    Ed_BankOperationCredit->setPlaceholderText(QStringLiteral("Crédit"));

    Btn_BankOperationDate =
        makeToolButton(this, "Btn_BankOperationDate", QStringLiteral("…"), QStringLiteral("Calendrier"));
    Btn_BankOperationTitle = makeToolButton(this, "Btn_BankOperationTitle", QStringLiteral("▾"), enrich);
    Btn_BankOperationReference = makeToolButton(this, "Btn_BankOperationReference", QStringLiteral("▾"), enrich);
    Btn_BankOperationType = makeToolButton(this, "Btn_BankOperationType", QStringLiteral("▾"), enrich);
    Btn_CategoryExpense = makeToolButton(this, "Btn_CategoryExpense", QStringLiteral("−"),
                                         QStringLiteral("Catégories de dépenses"));
    Btn_CategoryIncome = makeToolButton(this, "Btn_CategoryIncome", QStringLiteral("+"),
                                        QStringLiteral("Catégories de recettes"));
    Btn_CategoryDelete = makeToolButton(this, "Btn_CategoryDelete", QStringLiteral("✕"),
                                        QStringLiteral("Supprimer la catégorie"));
    for (QToolButton* b : {Btn_BankOperationTitle, Btn_BankOperationReference, Btn_BankOperationType}) {
        b->installEventFilter(this); // a double-click on a list button edits the list too
    }
    Check_BankOperationChecked = new QCheckBox(QStringLiteral("Pointée"), this);
    Check_BankOperationChecked->setObjectName(QStringLiteral("Check_BankOperationChecked"));
    Check_BankOperationChecked->installEventFilter(this);
    Btn_BankOperation_Save = new QPushButton(QStringLiteral(" Enregistrer"), this);
    Btn_BankOperation_Save->setObjectName(QStringLiteral("Btn_BankOperation_Save"));
    Btn_BankOperation_Cancel = new QPushButton(QStringLiteral(" Annuler"), this);
    Btn_BankOperation_Cancel->setObjectName(QStringLiteral("Btn_BankOperation_Cancel"));
    Btn_BankOperation_Save->installEventFilter(this);
    Btn_BankOperation_Cancel->installEventFilter(this);

    // Each call puts the second widget right after the first, so the chain has to be built from
    // start to end. The category is left out: Tab goes from the type straight to the debit.
    setTabOrder(Ed_BankOperationDate, Ed_BankOperationTitle);
    setTabOrder(Ed_BankOperationTitle, Ed_BankOperationReference);
    setTabOrder(Ed_BankOperationReference, Ed_BankOperationType);
    setTabOrder(Ed_BankOperationType, Ed_BankOperationFlow);
    setTabOrder(Ed_BankOperationFlow, Ed_BankOperationCredit);
    setTabOrder(Ed_BankOperationCredit, Check_BankOperationChecked);
    setTabOrder(Check_BankOperationChecked, Btn_BankOperation_Save);
    setTabOrder(Btn_BankOperation_Save, Btn_BankOperation_Cancel);

    // The editor only forwards what is typed; the entry applies its rules and says when fields changed.
    connect(Ed_BankOperationDate, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (!filling_) {
            entry_.setDateText(t);
        }
    });
    connect(Ed_BankOperationTitle, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (!filling_) {
            entry_.setTitle(t);
        }
    });
    connect(Ed_BankOperationReference, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (!filling_) {
            entry_.setReference(t);
        }
    });
    connect(Ed_BankOperationType, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (!filling_) {
            entry_.setType(t);
            // The refill shows at once whatever the entry changed in its other values in answer to
            // this one. The amounts below do the same.
            fill();
        }
    });
    connect(Ed_BankOperationFlow, &QLineEdit::textEdited, this, [this] {
        if (!filling_) {
            entry_.setDebitText(Ed_BankOperationFlow->text());
            fill();
        }
    });
    connect(Ed_BankOperationCredit, &QLineEdit::textEdited, this, [this] {
        if (!filling_) {
            entry_.setCreditText(Ed_BankOperationCredit->text());
            fill();
        }
    });
    connect(Check_BankOperationChecked, &QCheckBox::toggled, this, [this](bool on) {
        // Unlike textEdited, toggled also fires when the program sets the box. Without this test,
        // the setChecked() in fill() would send the value back to the entry as if the user had
        // clicked.
        if (!filling_) {
            entry_.setChecked(on);
        }
    });
    // Once the title is typed (and the completion had its turn), and again once the amount is, the
    // folder's rules fill the category and the type left empty.
    for (QLineEdit* ed : {Ed_BankOperationTitle, Ed_BankOperationFlow, Ed_BankOperationCredit}) {
        connect(ed, &QLineEdit::editingFinished, this, [this] { fillByRules(); });
    }
    // Changes made while the editor is closed are not shown here; load() fills the fields itself
    // before showing them.
    connect(&entry_, &OperationEntry::changed, this, [this] {
        if (isOpen()) {
            fill();
        }
    });
    connect(Btn_BankOperationDate, &QToolButton::clicked, this, [this] { pickDateField(); });
    connect(Btn_BankOperationTitle, &QToolButton::clicked, this, [this] { pickList(TitleList); });
    connect(Btn_BankOperationReference, &QToolButton::clicked, this, [this] { pickList(ReferenceList); });
    connect(Btn_BankOperationType, &QToolButton::clicked, this, [this] { pickList(TypeList); });
    connect(Btn_CategoryExpense, &QToolButton::clicked, this, [this] { pickCategory(CategoryType::Expense); });
    connect(Btn_CategoryIncome, &QToolButton::clicked, this, [this] { pickCategory(CategoryType::Income); });
    connect(Btn_CategoryDelete, &QToolButton::clicked, this, [this] {
        if (ctx_.dialogs.confirm(this, QStringLiteral("Désirez-vous supprimer la catégorie ?"))) {
            entry_.clearCategory();
            // Without this, leaving the title or an amount field would let the rules put back the
            // category just removed. It holds until the next load().
            rulesOff_ = true;
            fill();
        }
    });
    connect(Btn_BankOperation_Save, &QPushButton::clicked, this, [this] { save(); });
    connect(Btn_BankOperation_Cancel, &QPushButton::clicked, this, [this] { cancel(); });
    connect(&view_, &LedgerView::columnsLaidOut, this, [this] {
        if (isOpen()) {
            place();
        }
    });
}

// Expects the entry to be set up already. The fields are filled before show(), and place() comes
// after the selected row has been brought into view, because it works out the position from the
// first visible row.
void EntryEditor::load() {
    filling_ = true;
    // Emptying first matters for the amounts: fill() leaves a field alone when its value equals
    // the entry's, so unreadable text from the previous entry, which counts as 0, would survive
    // into a new one with no amount.
    for (QLineEdit* ed :
         {Ed_BankOperationDate, Ed_BankOperationTitle, Ed_BankOperationReference, Ed_BankOperationType,
          Ed_BankOperationCategory, Ed_BankOperationFlow, Ed_BankOperationCredit}) {
        ed->clear();
    }
    filling_ = false;
    // Read once per account; each booking then puts its own title first.
    if (entry_.accountId() != titlesAccount_) {
        // The account starts as -1, so the first load for a real account reads its titles. Later
        // loads on the same account keep the list that rememberTitle() maintains.
        titlesAccount_ = entry_.accountId();
        titles_ = entry_.recentTitles();
        showTitles();
    }
    rules_ = AssignmentRules::RuleSet::load(ctx_.db, ctx_.session.folderId());
    rulesOff_ = false;
    view_.showSelectedRow();
    fill();
    show();
    raise();
    place();
    Ed_BankOperationDate->setFocus();
    // Typing then begins on the first digit of the masked date and overwrites it in place.
    Ed_BankOperationDate->setCursorPosition(0);
}

// The order of the tests matters: FillEntryByRules() works on the entry itself, so it must run
// only once the others have passed. The fields are refreshed only when it reports a change.
void EntryEditor::fillByRules() {
    if (isOpen() && !rulesOff_ && !filling_ && FillEntryByRules(rules_, entry_)) {
        fill();
    }
}

// To be called after each change to titles_, as the completer works on its own copy of the
// strings. Only the titles go there; titleChosen() finds the type and category again from the
// text.
void EntryEditor::showTitles() {
    QStringList titles;
    titles.reserve(static_cast<qsizetype>(titles_.size()));
    for (const TitleUse& u : titles_) {
        titles << u.title;
    }
    titleModel_->setStringList(titles);
}

// Titles with the same folded form count as one, and the latest booking replaces the earlier ones.
// With A, B, C in the list, booking B under another category gives B, A, C, and B now proposes the
// new category. The argument must not refer to an element of titles_, since the erasure would move
// or destroy it before the insertion.
void EntryEditor::rememberTitle(const TitleUse& use) {
    if (use.title.isEmpty()) {
        return;
    }
    const QString key = TextFold::fold(use.title);
    std::erase_if(titles_, [&](const TitleUse& u) { return TextFold::fold(u.title) == key; });
    titles_.insert(titles_.begin(), use);
    showTitles();
}

// Looks for the exact text and takes the first match, which is the most recent use. If none
// matches, the entry stays as it is.
void EntryEditor::titleChosen(const QString& title) {
    for (const TitleUse& u : titles_) {
        if (u.title == title) {
            entry_.useTitle(u);
            fill();
            return;
        }
    }
}

// done() is emitted only on the passage from open to closed, so a second call is silent. The
// editor is hidden first, so that a listener already finds isOpen() false.
void EntryEditor::close() {
    if (!isOpen()) {
        return;
    }
    hide();
    Q_EMIT done();
}

// Runs in a fixed order: rules, check, copy of the title, write, close. It returns false when the
// editor was not open or stays open, and true once it has closed.
bool EntryEditor::save() {
    if (!isOpen()) {
        return false;
    }
    // Enter may save before the field that was typed last is left.
    fillByRules();
    // A field that does not read is said and kept for correction; nothing is stored.
    if (const std::optional<OperationEntry::Problem> p = entry_.problem()) {
        ctx_.dialogs.error(this, p->message);
        // Any problem that concerns neither the date nor the credit leads to the debit field.
        QLineEdit* field = p->field == OperationEntry::Field::Date     ? Ed_BankOperationDate
                           : p->field == OperationEntry::Field::Credit ? Ed_BankOperationCredit
                                                                       : Ed_BankOperationFlow;
        field->setFocus();
        field->selectAll();
        return false;
    }
    // Copied before the write, like the initial balance flag below, so that remembering the title
    // does not depend on what the entry holds after it is saved.
    const TitleUse booked{entry_.title(), entry_.type(), entry_.categoryText(), entry_.idCategory(),
                          entry_.idSubCategory()};
    const bool initial = entry_.isInitialBalance();
    // The title is remembered after the write and inside the same guard: if entry_.save() throws,
    // rememberTitle() is not reached and the proposals stay as they were.
    const bool saved = runGuarded(ctx_.dialogs, this, [&] {
        entry_.save();
        if (!initial) {
            rememberTitle(booked);
        }
    });
    // Both tests are needed. If something fails once the entry is already closed, the editor must
    // close too, or it would stay on screen over an entry that is no longer open.
    if (!saved && entry_.isOpen()) {
        return false; // nothing was written: the typed values stay in the editor
    }
    close();
    return true;
}

// The entry is cancelled before close(), so whoever listens to done() finds it already cancelled.
void EntryEditor::cancel() {
    entry_.cancel();
    close();
}

void EntryEditor::place() {
    const QTableView& g = view_;
    // The viewport's rectangle in the coordinates of the grid's parent. setGeometry() below uses
    // it as it is, so the editor must have the same parent as the grid. The column positions then
    // serve directly as x positions inside the editor.
    const QRect vp(g.geometry().topLeft() + g.viewport()->geometry().topLeft(), g.viewport()->size());
    using M = LedgerGridModel;
    const QFontMetrics fm(Ed_BankOperationDate->font());
    // Lines are 26 pixels apart: a field of 24 and a gap of 2, hence 3, 29 and 55. Two lines end
    // at 29 + 24 + 3 = 56, which is PanelHeight; a change here has to be carried over there.
    const int y1 = 3, y2 = 29, y3 = 55, h = 24, b = 22;
    // The least widths are measured on sample texts in the field's font, so a larger font moves to
    // the narrow layouts sooner. The date sample has one digit more than the mask, as a margin.
    const int dateW = fm.horizontalAdvance(QStringLiteral("00/00/00000")) + b + 14;
    const int textW = fm.horizontalAdvance(QStringLiteral("CHQ 00000")) + b + 6;
    const int amountW = fm.horizontalAdvance(QStringLiteral("000000,00")) + 12;
    const int buttonsW = std::max(fm.horizontalAdvance(Btn_BankOperation_Save->text()),
                                  fm.horizontalAdvance(Btn_BankOperation_Cancel->text())) + 24;
    // The fields stand under their columns while those are wide enough to type in; a narrow grid
    // gives the first line its own widths instead, so that a date or a reference stays readable. When
    // even that line is wider than the grid, the amounts go down beside the category and the buttons
    // to a third line: an amount field is never narrower than the amount it may hold.
    int xs[M::ColumnCount];
    int ws[M::ColumnCount];
    for (int c = 0; c < M::ColumnCount; ++c) {
        xs[c] = g.columnViewportPosition(c);
        ws[c] = g.columnWidth(c);
    }
    bool threeLines = false;
    if (ws[M::DateColumn] < dateW || ws[M::ReferenceColumn] < textW || ws[M::TypeColumn] < textW) {
        const int amounts = std::max({ws[M::DebitColumn], ws[M::CreditColumn], amountW});
        // With a date of 100, texts of 90 and amounts of 80, one line needs 100 + 270 + 160 = 530.
        // A grid of 600 keeps two lines, one of 500 goes to three.
        threeLines = dateW + 3 * textW + 2 * amounts > vp.width();
        const int rest = threeLines ? vp.width() - dateW : std::max(3 * textW, vp.width() - dateW - 2 * amounts);
        // On two lines, reference and type take 30% each and the title the remainder: at 600, rest
        // is 340, which gives 102, 102 and 136. On three lines the sides stop at textW: at 500,
        // rest is 400, which gives 90, 90 and 220.
        const int side = threeLines ? std::min(textW, rest / 4) : rest * 3 / 10;
        // The list is positional and must follow the model's column order. The last column has no
        // field in the editor, hence its 0.
        const int widths[M::ColumnCount] = {dateW, rest - 2 * side, side, side, amounts, amounts, 0};
        int x = 0;
        for (int c = 0; c < M::ColumnCount; ++c) {
            xs[c] = x;
            ws[c] = widths[c];
            x += widths[c];
        }
        if (threeLines) {
            // The amounts leave the first line and are set against the right edge of the second:
            // at 500 wide with amounts of 80, the credit starts at 420 and the debit at 340.
            xs[M::CreditColumn] = vp.width() - amounts;
            xs[M::DebitColumn] = xs[M::CreditColumn] - amounts;
        }
    }
    const int height = threeLines ? PanelHeight + y3 - y2 : PanelHeight;

    // rowAt() gives -1 when no row lies there, as in an empty grid; it is then taken as row 0, and
    // so is a missing selection.
    const int first = std::max(0, g.rowAt(0));
    const int row = std::max(0, view_.ledgerModel()->selectedRow());
    // Computed from the row numbers, on the premise that each row is RowHeight tall and the first
    // visible one starts at the viewport's top: row 12 with row 10 on top lies two heights down.
    // The inner max below keeps the upper bound from falling under the lower one when the grid is
    // shorter than the editor, as std::clamp requires.
    int top = (row - first) * LedgerGridDelegate::RowHeight + vp.top();
    // Near the bottom the editor rises so that all of it stays over the grid.
    top = std::clamp(top, vp.top(), std::max(vp.top(), vp.bottom() + 1 - height));
    setGeometry(vp.left(), top, vp.width(), height);

    // The button stands inside the right end of the column and the field takes what is left. For a
    // column at 100 and 120 wide, the field runs from 102 to 195 and the button from 196 to 218.
    const auto withButton = [&](QLineEdit* e, QToolButton* btn, int c) {
        e->setGeometry(xs[c] + 2, y1, ws[c] - b - 5, h);
        btn->setGeometry(xs[c] + ws[c] - b - 2, y1 + 1, b, h - 2);
    };
    withButton(Ed_BankOperationDate, Btn_BankOperationDate, M::DateColumn);
    withButton(Ed_BankOperationTitle, Btn_BankOperationTitle, M::TitleColumn);
    withButton(Ed_BankOperationReference, Btn_BankOperationReference, M::ReferenceColumn);
    withButton(Ed_BankOperationType, Btn_BankOperationType, M::TypeColumn);
    const int amountY = threeLines ? y2 : y1;
    Ed_BankOperationFlow->setGeometry(xs[M::DebitColumn] + 2, amountY, ws[M::DebitColumn] - 4, h);
    Ed_BankOperationCredit->setGeometry(xs[M::CreditColumn] + 2, amountY, ws[M::CreditColumn] - 4, h);
    Check_BankOperationChecked->setGeometry(xs[0] + 4, y2, ws[0] - 6, h);
    // On two lines the category covers the title and reference columns, less the room for two
    // buttons at its right end.
    const int catLeft = threeLines ? xs[0] + 2 : xs[M::TitleColumn] + 2;
    const int catRight = threeLines ? xs[M::DebitColumn] - 2 : xs[M::ReferenceColumn] + ws[M::ReferenceColumn] - 2;
    const int catY = threeLines ? y3 : y2;
    Ed_BankOperationCategory->setGeometry(catLeft, catY, catRight - catLeft - 2 * b - 6, h);
    // The expense and income buttons share one place on purpose: fill() shows just one of them at
    // a time.
    Btn_CategoryExpense->setGeometry(catRight - 2 * b - 3, catY + 1, b, h - 2);
    Btn_CategoryIncome->setGeometry(catRight - 2 * b - 3, catY + 1, b, h - 2);
    Btn_CategoryDelete->setGeometry(catRight - b, catY + 1, b, h - 2);
    if (threeLines) {
        // The check box keeps the second line's start; the category and the buttons share the third.
        Ed_BankOperationCategory->setGeometry(catLeft, y3, std::max(40, vp.width() - 2 * buttonsW - 2 * b - 20), h);
        // The buttons follow the field's real right edge, because the minimum of 40 may have made
        // it wider than the space computed for it.
        const int catEnd = Ed_BankOperationCategory->geometry().right() + 4;
        Btn_CategoryExpense->setGeometry(catEnd, y3 + 1, b, h - 2);
        Btn_CategoryIncome->setGeometry(catEnd, y3 + 1, b, h - 2);
        Btn_CategoryDelete->setGeometry(catEnd + b + 2, y3 + 1, b, h - 2);
        const int right = vp.width() - 2;
        Btn_BankOperation_Cancel->setGeometry(right - buttonsW, y3, buttonsW, h);
        Btn_BankOperation_Save->setGeometry(right - 2 * buttonsW - 4, y3, buttonsW, h);
        return;
    }
    const int right = xs[M::CreditColumn] + ws[M::CreditColumn] - 2;
    // Each button takes half of the space between the category and the end of the credit column,
    // up to 110. With 262 pixels there, (262 - 12) / 2 = 125 is cut to 110; with 200 they get 94.
    const int bw = std::min(110, (right - catRight - 12) / 2);
    Btn_BankOperation_Cancel->setGeometry(right - bw, y2, bw, h);
    Btn_BankOperation_Save->setGeometry(right - 2 * bw - 4, y2, bw, h);
}

// Goes one way, from the entry to the widgets. filling_ keeps the handlers from writing back
// meanwhile and must be reset at the end, so an early return in between would leave the editor
// deaf to typing.
void EntryEditor::fill() {
    const OperationEntry& e = entry_;
    filling_ = true;
    // Only fields whose value differs are rewritten, so the field being typed keeps its cursor.
    const auto setText = [](QLineEdit* ed, const QString& t) {
        if (ed->text() != t) {
            ed->setText(t);
        }
    };
    setText(Ed_BankOperationDate, e.dateText());
    setText(Ed_BankOperationTitle, e.title());
    setText(Ed_BankOperationReference, e.reference());
    setText(Ed_BankOperationType, e.type());
    setText(Ed_BankOperationCategory, e.categoryText());
    // Amounts are compared by value, not by text: a field that already reads as the entry's amount
    // is not reformatted while the user is still typing in it.
    if (!sameMoney(fieldAmount(Ed_BankOperationFlow), e.debit())) {
        Ed_BankOperationFlow->setText(amountField(e.debit()));
    }
    if (!sameMoney(fieldAmount(Ed_BankOperationCredit), e.credit())) {
        Ed_BankOperationCredit->setText(amountField(e.credit()));
    }
    Check_BankOperationChecked->setChecked(e.checked());
    // One category picker at a time: income for a credit, expense otherwise.
    const bool income = e.credit() > 0;
    // An entry without any amount yet has no credit, so it starts with the expense picker.
    Btn_CategoryIncome->setVisible(income);
    Btn_CategoryExpense->setVisible(!income);
    // The initial balance keeps only its date and amounts.
    const bool free = !e.isInitialBalance();
    for (QWidget* w : std::initializer_list<QWidget*>{
             Ed_BankOperationTitle, Btn_BankOperationTitle, Ed_BankOperationReference,
             Btn_BankOperationReference, Ed_BankOperationType, Btn_BankOperationType,
             Ed_BankOperationCategory, Btn_CategoryExpense, Btn_CategoryIncome, Btn_CategoryDelete,
             Check_BankOperationChecked}) {
        w->setEnabled(free);
    }
    // Has to follow the loop, which enables this button for every ordinary operation; here it is
    // limited to those that have a category to remove.
    Btn_CategoryDelete->setEnabled(free && !e.categoryText().isEmpty());
    filling_ = false;
}

// The calendar opens on the date typed, or on today when that one does not read. setText() emits
// no textEdited, so the chosen date is handed to the entry explicitly.
void EntryEditor::pickDateField() {
    QDate initial = Format::parseDate(Ed_BankOperationDate->text());
    if (!initial.isValid()) {
        initial = ctx_.clock.today();
    }
    if (const auto d = pickDate(Ed_BankOperationDate, initial)) {
        Ed_BankOperationDate->setText(Format::date(*d));
        entry_.setDateText(Ed_BankOperationDate->text());
    }
}

// field is an EntryList value and is used as an index without a check. When nothing is picked, the
// field and the entry are left alone.
void EntryEditor::pickList(int field) {
    if (entry_.isInitialBalance() || !ctx_.dm1) {
        return;
    }
    QLineEdit* eds[] = {Ed_BankOperationTitle, Ed_BankOperationReference, Ed_BankOperationType};
    QLineEdit* ed = eds[field];
    if (!pickRememberedInto(ctx_, ed, ctx_.session.folderId(), QLatin1String(listColumns[field]))) {
        return;
    }
    // The text is read back from the field and passed on here, since textEdited reports only the
    // user's own typing.
    if (field == TitleList) {
        entry_.setTitle(ed->text());
    } else if (field == ReferenceList) {
        entry_.setReference(ed->text());
    } else {
        entry_.setType(ed->text());
    }
    fill();
    ed->setFocus();
}

// Opens the remembered list itself for editing; neither the field nor the entry is changed here.
void EntryEditor::editEntryList(int field) {
    if (entry_.isInitialBalance() || !ctx_.dm1) {
        return;
    }
    editRemembered(ctx_, this, QString::fromUtf8(listTitles[field]), ctx_.session.folderId(),
                   QLatin1String(listColumns[field]));
}

// The picker receives the current category text, and the entry changes only if the choice is
// accepted. rulesOff_ is left as it was, since only load() turns the rules on again.
void EntryEditor::pickCategory(CategoryType categoryType) {
    if (entry_.isInitialBalance()) {
        return;
    }
    const CategoryChoice c = PickCategory(ctx_, this, categoryType, entry_.categoryText());
    if (c.accepted) {
        entry_.setCategory(c.idCategory, c.idSubCategory, c.text);
        fill();
    }
}

// Returns true when the key has been dealt with and must not reach the widget. Enter acts
// according to the field: it opens the picker of the first ones and saves from the last ones.
bool EntryEditor::key(QObject* field, QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        cancel();
        return true;
    }
    if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) {
        return false;
    }
    // Tested by name because any widget not listed falls to the last branch: without this, Enter
    // on the cancel button would save.
    if (field == Btn_BankOperation_Cancel) {
        cancel();
    } else if (field == Ed_BankOperationDate) {
        pickDateField();
    } else if (field == Ed_BankOperationTitle) {
        pickList(TitleList);
    } else if (field == Ed_BankOperationReference) {
        pickList(ReferenceList);
    } else if (field == Ed_BankOperationType) {
        pickList(TypeList);
    } else if (field == Ed_BankOperationCategory) {
        // The visible button tells which kind fill() settled on, so Enter opens the same picker as
        // a click would.
        pickCategory(Btn_CategoryIncome->isVisible() ? CategoryType::Income : CategoryType::Expense);
    } else {
        save(); // the amounts and the check box are the last fields
    }
    return true;
}

// Returning true stops the event: a double-click that opens a list does not also select a word in
// the field. Other keys and events go on to the widget as usual.
bool EntryEditor::eventFilter(QObject* watched, QEvent* e) {
    if (watched->parent() == this) {
        if (e->type() == QEvent::KeyPress) {
            return key(watched, static_cast<QKeyEvent*>(e));
        }
        if (e->type() == QEvent::MouseButtonDblClick) {
            if (watched == Ed_BankOperationTitle || watched == Btn_BankOperationTitle) {
                editEntryList(TitleList);
                return true;
            }
            if (watched == Ed_BankOperationReference || watched == Btn_BankOperationReference) {
                editEntryList(ReferenceList);
                return true;
            }
            if (watched == Ed_BankOperationType || watched == Btn_BankOperationType) {
                editEntryList(TypeList);
                return true;
            }
        }
    }
    return QFrame::eventFilter(watched, e);
}
