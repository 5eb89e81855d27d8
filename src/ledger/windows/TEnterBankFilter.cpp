// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ledger/windows/TEnterBankFilter.h"

#include "categories/windows/TSelectBankCategory.h"
#include "data/Format.h"
#include "ui/windows/DialogButtons.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/Pickers.h"
#include "ui/windows/PrepareWindow.h"
#include "ui/windows/RememberedLists.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Returns the same pointer with its concrete type, so a widget can be created, named and stored in
// a member in one expression. The name goes through QLatin1String, so it must stay within Latin-1.
template <class W>
W* named(W* w, const char* name) {
    w->setObjectName(QLatin1String(name));
    return w;
}

QLineEdit* dateField(QWidget* parent, const char* name) {
    auto* e = named(new QLineEdit(parent), name);
    makeDateField(e);
    return e;
}

// Right alignment makes amounts line up by their last digits. The 20-character limit also cuts
// text set from code, so a longer formatted amount would be shortened on load.
QLineEdit* amountField(QWidget* parent, const char* name) {
    auto* e = named(new QLineEdit(parent), name);
    e->setAlignment(Qt::AlignRight);
    e->setFixedWidth(100);
    e->setMaxLength(20);
    return e;
}

// The 255-character limit applies to setText as well: a longer criterion is cut when loaded, and
// the cut text is what read() stores back.
QLineEdit* textField(QWidget* parent, const char* name) {
    auto* e = named(new QLineEdit(parent), name);
    e->setMaxLength(255);
    e->setMinimumWidth(260);
    return e;
}

} // namespace

// The criteria are copied, so the caller's record is never modified. Widgets are created first,
// then connected, then filled, because load() and the handlers it calls dereference nearly all of
// them.
TEnterBankFilter::TEnterBankFilter(WindowContext& ctx, const OperationCriteria& criteria, const QString& title,
                                   QWidget* parent)
    : QDialog(parent), ctx_(ctx), criteria_(criteria) {
    setObjectName(QStringLiteral("TEnterBankFilter"));
    auto* root = new QVBoxLayout(this);

    // Dates
    auto* dates = new QGroupBox(this);
    auto* dg = new QGridLayout(dates);
    Check_Date = named(new QCheckBox(QStringLiteral("Date de l'opération "), dates), "Check_Date");
    Ed_Date_Begin = dateField(dates, "Ed_Date_Begin");
    Ed_Date_End = dateField(dates, "Ed_Date_End");
    Btn_Date_Begin = calendarButton(dates, QStringLiteral("Btn_Date_Begin"), Ed_Date_Begin);
    Btn_Date_End = calendarButton(dates, QStringLiteral("Btn_Date_End"), Ed_Date_End);
    Check_CheckedDate = named(new QCheckBox(QStringLiteral("Date de pointage"), dates), "Check_CheckedDate");
    Ed_CheckedDate_Begin = dateField(dates, "Ed_CheckedDate_Begin");
    Ed_CheckedDate_End = dateField(dates, "Ed_CheckedDate_End");
    Btn_CheckedDate_Begin = calendarButton(dates, QStringLiteral("Btn_CheckedDate_Begin"), Ed_CheckedDate_Begin);
    Btn_CheckedDate_End = calendarButton(dates, QStringLiteral("Btn_CheckedDate_End"), Ed_CheckedDate_End);
    int r = 0;
    // Both date ranges share one row layout: the operation date lands on row 0 and the checked
    // date on row 1. The tuples hold pointers, so the fields must already exist here.
    for (auto [check, b, bb, e, eb] : {std::tuple{Check_Date, Ed_Date_Begin, Btn_Date_Begin, Ed_Date_End, Btn_Date_End},
                                       std::tuple{Check_CheckedDate, Ed_CheckedDate_Begin, Btn_CheckedDate_Begin,
                                                  Ed_CheckedDate_End, Btn_CheckedDate_End}}) {
        dg->addWidget(check, r, 0);
        dg->addWidget(new QLabel(QStringLiteral("DU"), dates), r, 1);
        dg->addWidget(b, r, 2);
        dg->addWidget(bb, r, 3);
        dg->addWidget(new QLabel(QStringLiteral("AU"), dates), r, 4);
        dg->addWidget(e, r, 5);
        dg->addWidget(eb, r, 6);
        ++r;
    }
    // Column 7 is one past the last button, in column 6. It absorbs the spare width and keeps the
    // fields packed to the left.
    dg->setColumnStretch(7, 1);
    root->addWidget(dates);

    // Checked state
    auto* state = new QGroupBox(this);
    auto* sl = new QHBoxLayout(state);
    Check_Checked = named(new QCheckBox(QStringLiteral("Opérations pointées"), state), "Check_Checked");
    Check_NoChecked = named(new QCheckBox(QStringLiteral("Opérations non pointées"), state), "Check_NoChecked");
    sl->addWidget(Check_Checked);
    sl->addWidget(Check_NoChecked);
    sl->addStretch(1);
    root->addWidget(state);

    // Texts
    auto* texts = new QGroupBox(this);
    texts->setToolTip(QStringLiteral("Le caractère % remplace n'importe quelle suite de caractères"));
    auto* tg = new QGridLayout(texts);
    Ed_Title = textField(texts, "Ed_Title");
    Ed_Reference = textField(texts, "Ed_Reference");
    Ed_OperationType = textField(texts, "Ed_OperationType");
    Ed_Category = textField(texts, "Ed_Category");
    Btn_OperationType =
        fieldButton(texts, "Btn_OperationType", QStringLiteral("..."), QStringLiteral("Liste des types d'opération"));
    Btn_Category_Expense = fieldButton(texts, "Btn_Category_Expense", QStringLiteral("D"),
                                       QStringLiteral("Catégories de dépenses"));
    Btn_Category_Income =
        fieldButton(texts, "Btn_Category_Income", QStringLiteral("R"), QStringLiteral("Catégories de recettes"));
    Btn_Category_Delete =
        fieldButton(texts, "Btn_Category_Delete", QStringLiteral("X"), QStringLiteral("Supprimer la catégorie"));
    tg->addWidget(new QLabel(QStringLiteral("Titre"), texts), 0, 0);
    tg->addWidget(Ed_Title, 0, 1);
    tg->addWidget(new QLabel(QStringLiteral("Référence"), texts), 1, 0);
    tg->addWidget(Ed_Reference, 1, 1);
    tg->addWidget(new QLabel(QStringLiteral("Type"), texts), 2, 0);
    tg->addWidget(Ed_OperationType, 2, 1);
    tg->addWidget(Btn_OperationType, 2, 2);
    tg->addWidget(new QLabel(QStringLiteral("Catégorie"), texts), 3, 0);
    tg->addWidget(Ed_Category, 3, 1);
    auto* catButtons = new QHBoxLayout;
    catButtons->setSpacing(2);
    catButtons->addWidget(Btn_Category_Expense);
    catButtons->addWidget(Btn_Category_Income);
    catButtons->addWidget(Btn_Category_Delete);
    // The three category buttons share one cell spanning columns 2 to 4, so they don't widen
    // column 2, where the operation type button sits.
    tg->addLayout(catButtons, 3, 2, 1, 3);
    tg->setColumnStretch(1, 1);
    root->addWidget(texts);

    // Amounts
    auto* amounts = new QGroupBox(this);
    auto* ag = new QGridLayout(amounts);
    // The Flow widgets carry the debit range. Sup is the field after ">", so it holds the lower
    // bound (debitFrom), and Inf is the field after "<", holding the upper bound (debitTo). The
    // credit pair follows the same scheme.
    Check_Flow = named(new QCheckBox(QStringLiteral("Débit"), amounts), "Check_Flow");
    Ed_Flow_Sup = amountField(amounts, "Ed_Flow_Sup");
    Ed_Flow_Inf = amountField(amounts, "Ed_Flow_Inf");
    Check_Credit = named(new QCheckBox(QStringLiteral("Crédit"), amounts), "Check_Credit");
    Ed_Credit_Sup = amountField(amounts, "Ed_Credit_Sup");
    Ed_Credit_Inf = amountField(amounts, "Ed_Credit_Inf");
    // The amounts have their own grid, so the row counter starts again at 0.
    r = 0;
    for (auto [check, sup, inf] : {std::tuple{Check_Flow, Ed_Flow_Sup, Ed_Flow_Inf},
                                   std::tuple{Check_Credit, Ed_Credit_Sup, Ed_Credit_Inf}}) {
        ag->addWidget(check, r, 0);
        ag->addWidget(new QLabel(QStringLiteral(">"), amounts), r, 1);
        ag->addWidget(sup, r, 2);
        ag->addWidget(new QLabel(QStringLiteral("<"), amounts), r, 3);
        ag->addWidget(inf, r, 4);
        ++r;
    }
    ag->setColumnStretch(5, 1);
    root->addWidget(amounts);

    // Searching every account of the folder is the search's own choice; the filter shows one account.
    Check_AllAccounts = named(new QCheckBox(QStringLiteral("Tous les comptes"), this), "Check_AllAccounts");
    Check_AllAccounts->setToolTip(QStringLiteral("Chercher dans chaque compte du dossier"));
    // Hidden until offerAllAccounts() is called. A hidden widget takes no room in the layout, and
    // allAccounts() reads this explicit hiding as "not offered".
    Check_AllAccounts->hide();
    root->addWidget(Check_AllAccounts);

    // Buttons
    auto* buttons = new QHBoxLayout;
    Btn_Sort = named(new QPushButton(QStringLiteral(" &Défaut"), this), "Btn_Sort");
    Btn_Sort->setToolTip(QStringLiteral("Paramètres par défaut"));
    buttons->addWidget(Btn_Sort);
    addOkCancelButtons(buttons, this, EnterKey::PressesOk, Btn_Ok, Btn_Cancel);
    root->addLayout(buttons);

    // The check boxes use clicked, which setChecked() doesn't emit. Handlers can therefore change
    // boxes without triggering each other, but code that sets a box must call its handler itself
    // to refresh the dependent fields.
    connect(Check_Date, &QCheckBox::clicked, this, &TEnterBankFilter::Check_DateClick);
    connect(Check_CheckedDate, &QCheckBox::clicked, this, &TEnterBankFilter::Check_CheckedDateClick);
    connect(Check_Checked, &QCheckBox::clicked, this, &TEnterBankFilter::Check_CheckedClick);
    connect(Check_NoChecked, &QCheckBox::clicked, this, &TEnterBankFilter::Check_NoCheckedClick);
    connect(Check_Flow, &QCheckBox::clicked, this, &TEnterBankFilter::Check_FlowClick);
    connect(Check_Credit, &QCheckBox::clicked, this, &TEnterBankFilter::Check_CreditClick);
    // Unlike clicked, textChanged also fires for changes made by code, so picking or clearing a
    // category updates the delete button without an explicit call.
    connect(Ed_Category, &QLineEdit::textChanged, this, &TEnterBankFilter::Ed_CategoryChange);
    connect(Btn_OperationType, &QToolButton::clicked, this, &TEnterBankFilter::Btn_OperationTypeClick);
    connect(Btn_Category_Expense, &QToolButton::clicked, this, &TEnterBankFilter::Btn_Category_ExpenseClick);
    connect(Btn_Category_Income, &QToolButton::clicked, this, &TEnterBankFilter::Btn_Category_IncomeClick);
    connect(Btn_Category_Delete, &QToolButton::clicked, this, &TEnterBankFilter::Btn_Category_DeleteClick);
    connect(Btn_Sort, &QPushButton::clicked, this, &TEnterBankFilter::Btn_SortClick);
    // OK goes through Btn_OkClick rather than straight to accept(), so unreadable input can keep
    // the dialog open. Cancel needs no such step because criteria_ is still untouched.
    connect(Btn_Ok, &QPushButton::clicked, this, &TEnterBankFilter::Btn_OkClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Must come after all the widgets above are created, since it writes into them and runs their
    // handlers.
    load(criteria_);
    prepareWindow(ctx_, this, title);
}

void TEnterBankFilter::offerAllAccounts(bool checked) {
    Check_AllAccounts->setChecked(checked);
    Check_AllAccounts->show();
}

// Tests isHidden() and not isVisible(): a child of a closed dialog is no longer visible, yet it
// isn't hidden explicitly, so the answer stays right after the dialog has closed. A box that was
// never offered gives false.
bool TEnterBankFilter::allAccounts() const {
    return !Check_AllAccounts->isHidden() && Check_AllAccounts->isChecked();
}

// Fills the widgets only and leaves criteria_ alone, so it serves both the first display and the
// reset to defaults. The "all accounts" box isn't part of the criteria and keeps its state.
void TEnterBankFilter::load(const OperationCriteria& c) {
    Check_Date->setChecked(c.dateOn);
    Ed_Date_Begin->setText(Format::date(c.dateFrom));
    Ed_Date_End->setText(Format::date(c.dateTo));
    Check_CheckedDate->setChecked(c.checkedDateOn);
    Ed_CheckedDate_Begin->setText(Format::date(c.checkedDateFrom));
    Ed_CheckedDate_End->setText(Format::date(c.checkedDateTo));
    Check_Checked->setChecked(c.checkedWanted);
    Check_NoChecked->setChecked(c.uncheckedWanted);
    Ed_Title->setText(c.title);
    Ed_Reference->setText(c.reference);
    Ed_OperationType->setText(c.type);
    Ed_Category->setText(c.category);
    Check_Flow->setChecked(c.debitOn);
    Ed_Flow_Sup->setText(Format::amount(c.debitFrom));
    Ed_Flow_Inf->setText(Format::amount(c.debitTo));
    Check_Credit->setChecked(c.creditOn);
    Ed_Credit_Sup->setText(Format::amount(c.creditFrom));
    Ed_Credit_Inf->setText(Format::amount(c.creditTo));
    // Setting the boxes above emitted no clicked signal, so the handlers run here to enable or
    // disable the ranges. Check_CheckedDateClick can also change a box: with checkedDateOn true
    // and checkedWanted false, Check_Checked ends up ticked.
    Check_DateClick();
    Check_CheckedDateClick();
    Check_FlowClick();
    Check_CreditClick();
    // textChanged stays silent when the text doesn't change, as when an empty category is loaded
    // into the new, empty field. Without this call the delete button would start enabled.
    Ed_CategoryChange();
}

// Disabling keeps the typed dates, so ticking the box again brings them back. The enabled state
// also matters to read(), which reports unreadable text only in enabled fields.
void TEnterBankFilter::Check_DateClick() {
    const bool on = Check_Date->isChecked();
    // The casts give the braced list a single element type; line edits and buttons would otherwise
    // prevent its deduction.
    for (QWidget* w : {static_cast<QWidget*>(Ed_Date_Begin), static_cast<QWidget*>(Ed_Date_End),
                       static_cast<QWidget*>(Btn_Date_Begin), static_cast<QWidget*>(Btn_Date_End)}) {
        w->setEnabled(on);
    }
}

void TEnterBankFilter::Check_CheckedDateClick() {
    const bool on = Check_CheckedDate->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(Ed_CheckedDate_Begin), static_cast<QWidget*>(Ed_CheckedDate_End),
                       static_cast<QWidget*>(Btn_CheckedDate_Begin), static_cast<QWidget*>(Btn_CheckedDate_End)}) {
        w->setEnabled(on);
    }
    // Only checked operations have a checked date.
    if (on) {
        Check_Checked->setChecked(true);
    }
}

// Unticking "checked" also drops the checked date range, which depends on it. Example: with the
// date range on and "not checked" off, a click turns the range off and then ticks "checked" again,
// so the range stays off although the box looks unchanged.
void TEnterBankFilter::Check_CheckedClick() {
    if (!Check_Checked->isChecked()) {
        Check_CheckedDate->setChecked(false);
        // Needed because setChecked() emits no clicked signal; it disables the date fields. The
        // date box is already off, so this call can't tick Check_Checked again.
        Check_CheckedDateClick();
        // One of the two states at least stays wanted.
        if (!Check_NoChecked->isChecked()) {
            Check_Checked->setChecked(true);
        }
    }
}

// Unticking the last wanted state switches to the other one: with "checked" off, clicking "not
// checked" off turns "checked" on.
void TEnterBankFilter::Check_NoCheckedClick() {
    if (!Check_NoChecked->isChecked() && !Check_Checked->isChecked()) {
        Check_Checked->setChecked(true);
    }
}

void TEnterBankFilter::Check_FlowClick() {
    Ed_Flow_Sup->setEnabled(Check_Flow->isChecked());
    Ed_Flow_Inf->setEnabled(Check_Flow->isChecked());
}

void TEnterBankFilter::Check_CreditClick() {
    Ed_Credit_Sup->setEnabled(Check_Credit->isChecked());
    Ed_Credit_Inf->setEnabled(Check_Credit->isChecked());
}

void TEnterBankFilter::Ed_CategoryChange() { Btn_Category_Delete->setEnabled(!Ed_Category->text().isEmpty()); }

void TEnterBankFilter::Btn_OperationTypeClick() {
    pickRememberedInto(ctx_, Ed_OperationType, ctx_.session.folderId(),
                       QStringLiteral("BankOperationType"));
}

// The current text is handed to the picker. If the choice isn't accepted the field keeps its text;
// otherwise the new text replaces it and textChanged refreshes the delete button.
void TEnterBankFilter::pickCategory(CategoryType categoryType) {
    const CategoryChoice c = PickCategory(ctx_, this, categoryType, Ed_Category->text());
    if (c.accepted) {
        Ed_Category->setText(c.text);
    }
}

void TEnterBankFilter::Btn_Category_ExpenseClick() { pickCategory(CategoryType::Expense); }
void TEnterBankFilter::Btn_Category_IncomeClick() { pickCategory(CategoryType::Income); }
void TEnterBankFilter::Btn_Category_DeleteClick() { Ed_Category->clear(); }

// The defaults are computed from today's date and only shown in the fields. criteria_ changes on
// OK, so Cancel after a reset still keeps the earlier criteria.
void TEnterBankFilter::Btn_SortClick() {
    if (ctx_.dialogs.confirm(this, QStringLiteral("Application des paramètres par défaut ?"))) {
        load(OperationCriteria::cleared(ctx_.clock.today()));
    }
}

// Copies the widgets into c and returns false at the first enabled field it can't parse, after
// showing an error and moving the focus there. By then c may be partly filled, so callers should
// pass a scratch copy.
bool TEnterBankFilter::read(OperationCriteria& c) {
    // An unreadable field of an unused range keeps the record's value: it never blocks the dialog.
    const auto readDate = [this](QLineEdit* e, QDate& into) {
        const QDate d = Format::parseDate(e->text());
        if (!d.isValid()) {
            if (!e->isEnabled()) {
                return true;
            }
            ctx_.dialogs.error(this, Format::invalidDateText());
            e->setFocus();
            return false;
        }
        // A readable date is stored even from a disabled field, so the bounds of an unused range
        // survive until it is switched on again.
        into = d;
        return true;
    };
    const auto readAmount = [this](QLineEdit* e, double& into) {
        bool ok = false;
        const double v = Format::parseAmount(e->text(), &ok);
        if (!ok) {
            if (!e->isEnabled()) {
                return true;
            }
            ctx_.dialogs.error(this, Format::invalidAmountText());
            e->setFocus();
            return false;
        }
        into = v;
        return true;
    };
    c.dateOn = Check_Date->isChecked();
    c.checkedDateOn = Check_CheckedDate->isChecked();
    // The || chain stops at the first failure, so the user sees one message at a time, for the
    // first bad field in this order.
    if (!readDate(Ed_Date_Begin, c.dateFrom) || !readDate(Ed_Date_End, c.dateTo) ||
        !readDate(Ed_CheckedDate_Begin, c.checkedDateFrom) || !readDate(Ed_CheckedDate_End, c.checkedDateTo)) {
        return false;
    }
    c.checkedWanted = Check_Checked->isChecked();
    c.uncheckedWanted = Check_NoChecked->isChecked();
    c.title = Ed_Title->text();
    c.reference = Ed_Reference->text();
    c.type = Ed_OperationType->text();
    c.category = Ed_Category->text();
    c.debitOn = Check_Flow->isChecked();
    c.creditOn = Check_Credit->isChecked();
    // Same short circuit for the amounts. They are read last, so a bad amount returns false after
    // the dates and texts are already in c.
    return readAmount(Ed_Flow_Sup, c.debitFrom) && readAmount(Ed_Flow_Inf, c.debitTo) &&
           readAmount(Ed_Credit_Sup, c.creditFrom) && readAmount(Ed_Credit_Inf, c.creditTo);
}

void TEnterBankFilter::Btn_OkClick() {
    // Starting from criteria_ gives read() values to keep: if the debit range is off and its upper
    // bound is unreadable, debitTo stays as it was. Working on a copy leaves criteria_ intact when
    // read() fails.
    OperationCriteria c = criteria_;
    if (!read(c)) {
        return;
    }
    criteria_ = c;
    accept();
}
