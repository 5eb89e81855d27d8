// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ledger/windows/TEnterBankOperation.h"

#include "categories/windows/EntryRules.h"

#include "categories/windows/TSelectBankCategory.h"
#include "data/Format.h"
#include "data/Money.h"
#include "ledger/Ledger.h"
#include "ledger/OperationEntry.h"
#include "ui/windows/DialogButtons.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/GuardedCommand.h"
#include "ui/windows/Pickers.h"
#include "ui/windows/PrepareWindow.h"
#include "ui/windows/RememberedLists.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const int kFieldButtonWidth = 26;

const char* const listColumns[] = {"BankAccount_Misc01", "BankAccount_Misc02", "BankOperationType"};
const char* const listTitles[] = {"Titres de l'opération", "Références de l'opération", "Types d'opération"};

QLineEdit* lineEdit(QWidget* parent, const char* name, int maxLength = 128) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxLength);
    return e;
}


} // namespace

TEnterBankOperation::TEnterBankOperation(WindowContext& ctx, OperationEntry& entry, QWidget* parent)
    : QDialog(parent), ctx_(ctx), entry_(entry) {
    setObjectName(QStringLiteral("TEnterBankOperation"));
    auto* lay = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    lay->addLayout(grid);
    int r = 0;
    auto addRow = [&](const QString& caption, QWidget* field, QWidget* b1 = nullptr, QWidget* b2 = nullptr,
                      QWidget* b3 = nullptr) {
        auto* l = new QLabel(caption, this);
        l->setBuddy(field);
        grid->addWidget(l, r, 0);
        auto* line = new QHBoxLayout;
        line->setSpacing(2);
        line->addWidget(field, 1);
        for (QWidget* b : {b1, b2, b3}) {
            if (b) {
                line->addWidget(b);
            }
        }
        grid->addLayout(line, r, 1);
        ++r;
    };

    const QString enrich = QStringLiteral("Double-cliquez pour enrichir la liste");
    Ed_OperationDate = lineEdit(this, "Ed_OperationDate", 10);
    makeDateField(Ed_OperationDate);
    Ed_OperationDate->setFixedWidth(Ed_OperationDate->minimumWidth());
    Ed_OperationDate->setToolTip(QStringLiteral("jj/mm/aaaa ; vide : aujourd'hui"));
    Btn_Date =
        fieldButton(this, "Btn_Date", QStringLiteral("…"), QStringLiteral("Calendrier"), kFieldButtonWidth);
    {
        auto* l = new QLabel(QStringLiteral("&Date"), this);
        l->setBuddy(Ed_OperationDate);
        grid->addWidget(l, r, 0);
        auto* line = new QHBoxLayout;
        line->setSpacing(2);
        line->addWidget(Ed_OperationDate);
        line->addWidget(Btn_Date);
        line->addStretch(1);
        grid->addLayout(line, r, 1);
        ++r;
    }
    Ed_Title = lineEdit(this, "Ed_Title");
    Ed_Title->setToolTip(enrich);
    Btn_Title = fieldButton(this, "Btn_Title", QStringLiteral("▾"), QStringLiteral("Titres de l'opération"),
                            kFieldButtonWidth);
    addRow(QStringLiteral("&Titre"), Ed_Title, Btn_Title);
    Ed_Reference = lineEdit(this, "Ed_Reference");
    Ed_Reference->setToolTip(enrich);
    Btn_Reference = fieldButton(this, "Btn_Reference", QStringLiteral("▾"),
                                QStringLiteral("Références de l'opération"), kFieldButtonWidth);
    addRow(QStringLiteral("&Référence"), Ed_Reference, Btn_Reference);
    Ed_OperationType = lineEdit(this, "Ed_OperationType");
    Ed_OperationType->setToolTip(enrich);
    Btn_OperationType = fieldButton(this, "Btn_OperationType", QStringLiteral("▾"),
                                    QStringLiteral("Types d'opération"), kFieldButtonWidth);
    addRow(QStringLiteral("T&ype"), Ed_OperationType, Btn_OperationType);

    Ed_Amount = lineEdit(this, "Ed_Amount", 20);
    Ed_Amount->setAlignment(Qt::AlignRight);
    Ed_Amount->setToolTip(QStringLiteral("Négatif pour un débit, positif pour un crédit"));
    Ed_Amount->setFixedWidth(Ed_OperationDate->width() + 30);
    {
        auto* l = new QLabel(QStringLiteral("&Montant"), this);
        l->setBuddy(Ed_Amount);
        grid->addWidget(l, r, 0);
        auto* line = new QHBoxLayout;
        line->addWidget(Ed_Amount);
        auto* currency = new QLabel(entry_.ledger().currencySymbolOf(entry_.accountId()), this);
        line->addWidget(currency);
        line->addStretch(1);
        grid->addLayout(line, r, 1);
        ++r;
    }

    Ed_Category = lineEdit(this, "Ed_Category", 255);
    Ed_Category->setReadOnly(true);
    Btn_CategoryExpense = fieldButton(this, "Btn_CategoryExpense", QStringLiteral("−"),
                                      QStringLiteral("Catégories de dépenses"), kFieldButtonWidth);
    Btn_CategoryIncome = fieldButton(this, "Btn_CategoryIncome", QStringLiteral("+"),
                                     QStringLiteral("Catégories de recettes"), kFieldButtonWidth);
    Btn_CategoryDelete = fieldButton(this, "Btn_CategoryDelete", QStringLiteral("✕"),
                                     QStringLiteral("Supprimer la catégorie"), kFieldButtonWidth);
    addRow(QStringLiteral("&Catégorie"), Ed_Category, Btn_CategoryExpense, Btn_CategoryIncome,
           Btn_CategoryDelete);

    Check_Checked = new QCheckBox(QStringLiteral("Opération &pointée"), this);
    Check_Checked->setObjectName(QStringLiteral("Check_Checked"));
    grid->addWidget(Check_Checked, r, 1);
    ++r;
    grid->setColumnMinimumWidth(1, 320);

    auto* bottom = new QHBoxLayout;
    addOkCancelButtons(bottom, this, EnterKey::PressesOk, Btn_Ok, Btn_Cancel);
    lay->addSpacing(6);
    lay->addLayout(bottom);

    for (QWidget* w :
         std::initializer_list<QWidget*>{Ed_OperationDate, Ed_Title, Ed_Reference, Ed_OperationType}) {
        w->installEventFilter(this);
    }

    connect(Btn_Ok, &QPushButton::clicked, this, &TEnterBankOperation::Btn_OkClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &TEnterBankOperation::Btn_CancelClick);
    connect(Btn_Date, &QToolButton::clicked, this, &TEnterBankOperation::Btn_DateClick);
    connect(Btn_Title, &QToolButton::clicked, this, [this] { pickList(TitleList); });
    connect(Btn_Reference, &QToolButton::clicked, this, [this] { pickList(ReferenceList); });
    connect(Btn_OperationType, &QToolButton::clicked, this, [this] { pickList(TypeList); });
    connect(Btn_CategoryExpense, &QToolButton::clicked, this, &TEnterBankOperation::Btn_CategoryExpenseClick);
    connect(Btn_CategoryIncome, &QToolButton::clicked, this, &TEnterBankOperation::Btn_CategoryIncomeClick);
    connect(Btn_CategoryDelete, &QToolButton::clicked, this, &TEnterBankOperation::Btn_CategoryDeleteClick);

    // Every change goes to the entry, whose rules may change other fields.
    connect(Ed_OperationDate, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!filling_) {
            entry_.setDateText(t);
        }
    });
    connect(Ed_Title, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!filling_) {
            entry_.setTitle(t);
        }
        updateState();
    });
    connect(Ed_Reference, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!filling_) {
            entry_.setReference(t);
        }
    });
    connect(Ed_OperationType, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!filling_) {
            entry_.setType(t);
        }
    });
    connect(Ed_Amount, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (filling_) {
            return;
        }
        entry_.setSignedAmountText(t);
        updateState();
    });
    connect(Check_Checked, &QCheckBox::toggled, this, [this](bool on) {
        if (!filling_) {
            entry_.setChecked(on);
        }
    });
    connect(&entry_, &OperationEntry::changed, this, &TEnterBankOperation::fill);
    rules_ = AssignmentRules::RuleSet::load(ctx_.db, entry_.folderId());
    for (QLineEdit* ed : {Ed_Title, Ed_Amount}) {
        connect(ed, &QLineEdit::editingFinished, this, &TEnterBankOperation::fillByRules);
    }

    fill();
    // A new operation shows an empty amount rather than a 0 to type over.
    if (entry_.isNew() && entry_.signedAmount() == 0) {
        filling_ = true;
        Ed_Amount->clear();
        filling_ = false;
    }
    prepareWindow(ctx_, this, QStringLiteral("  Saisie d'une opération"));
    Ed_OperationDate->setFocus();
}

void TEnterBankOperation::fill() {
    filling_ = true;
    // Only fields whose value differs are rewritten, so the field being typed keeps its cursor.
    const auto setText = [](QLineEdit* ed, const QString& t) {
        if (ed->text() != t) {
            ed->setText(t);
        }
    };
    setText(Ed_OperationDate, entry_.dateText());
    setText(Ed_Title, entry_.title());
    setText(Ed_Reference, entry_.reference());
    setText(Ed_OperationType, entry_.type());
    setText(Ed_Category, entry_.categoryText());
    // A text that does not read stays as typed, for the user to correct.
    bool ok = false;
    const double shown = Format::parseAmount(Ed_Amount->text(), &ok, Format::AmountSign::Signed);
    if (ok && !sameMoney(shown, entry_.signedAmount())) {
        Ed_Amount->setText(Format::amount(entry_.signedAmount()));
    }
    Check_Checked->setChecked(entry_.checked());

    // The opening balance keeps everything but its date and amount.
    const bool free = !entry_.isInitialBalance();
    for (QWidget* w : std::initializer_list<QWidget*>{
             Ed_Title, Btn_Title, Ed_Reference, Btn_Reference, Ed_OperationType, Btn_OperationType,
             Ed_Category, Btn_CategoryExpense, Btn_CategoryIncome, Check_Checked}) {
        w->setEnabled(free);
    }
    filling_ = false;
    updateState();
}

void TEnterBankOperation::updateState() {
    Btn_Ok->setEnabled(!Ed_Title->text().trimmed().isEmpty());
    // One picker at a time: the income categories for a credit, the expense ones otherwise.
    const bool income = entry_.signedAmount() > 0;
    Btn_CategoryIncome->setVisible(income);
    Btn_CategoryExpense->setVisible(!income);
    Btn_CategoryDelete->setEnabled(!entry_.isInitialBalance() && !entry_.categoryText().isEmpty());
}

void TEnterBankOperation::fillByRules() {
    if (!rulesOff_ && !filling_ && FillEntryByRules(rules_, entry_)) {
        fill();
    }
}

void TEnterBankOperation::Btn_OkClick() {
    if (!Btn_Ok->isEnabled()) {
        return;
    }
    // Enter may press " &Ok" before the field typed last is left.
    fillByRules();
    if (const std::optional<OperationEntry::Problem> p = entry_.problem()) {
        ctx_.dialogs.error(this, p->message);
        QLineEdit* field = p->field == OperationEntry::Field::Date ? Ed_OperationDate : Ed_Amount;
        field->setFocus();
        field->selectAll();
        return;
    }
    if (!runGuarded(ctx_.dialogs, this, [this] { savedId_ = entry_.save(); })) {
        return; // nothing was written: what was typed stays in the dialog
    }
    accept();
}

void TEnterBankOperation::Btn_CancelClick() {
    reject();
}

void TEnterBankOperation::reject() {
    entry_.cancel();
    QDialog::reject();
}

void TEnterBankOperation::Btn_DateClick() {
    pickDateInto(Ed_OperationDate);
    Ed_OperationDate->setFocus();
}

QLineEdit* TEnterBankOperation::listField(List list) const {
    switch (list) {
    case TitleList:
        return Ed_Title;
    case ReferenceList:
        return Ed_Reference;
    case TypeList:
        break;
    }
    return Ed_OperationType;
}

void TEnterBankOperation::pickList(List list) {
    if (entry_.isInitialBalance() || !ctx_.dm1) {
        return;
    }
    QLineEdit* field = listField(list);
    pickRememberedInto(ctx_, field, entry_.folderId(), QLatin1String(listColumns[list]));
    field->setFocus();
}

void TEnterBankOperation::editList(List list) {
    if (entry_.isInitialBalance() || !ctx_.dm1) {
        return;
    }
    editRemembered(ctx_, this, QString::fromUtf8(listTitles[list]), entry_.folderId(),
                   QLatin1String(listColumns[list]));
}

void TEnterBankOperation::pickCategory(CategoryType categoryType) {
    if (entry_.isInitialBalance()) {
        return;
    }
    const CategoryChoice c = PickCategory(ctx_, this, categoryType, entry_.categoryText());
    if (c.accepted) {
        entry_.setCategory(c.idCategory, c.idSubCategory, c.text);
        fill();
    }
}

void TEnterBankOperation::Btn_CategoryDeleteClick() {
    if (entry_.categoryText().isEmpty() && entry_.idCategory() < 0) {
        return;
    }
    if (ctx_.dialogs.confirm(this, QStringLiteral("Désirez-vous supprimer la catégorie ?"))) {
        entry_.clearCategory();
        rulesOff_ = true;
        fill();
    }
}

bool TEnterBankOperation::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched == Ed_OperationDate) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            Btn_DateClick();
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == Ed_Title) {
            editList(TitleList);
            return true;
        }
        if (watched == Ed_Reference) {
            editList(ReferenceList);
            return true;
        }
        if (watched == Ed_OperationType) {
            editList(TypeList);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
