// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "automatic/windows/TEnterBankSchedule.h"

#include "automatic/Schedule.h"
#include "categories/Categories.h"
#include "data/Format.h"
#include "ui/windows/DialogButtons.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/GuardedCommand.h"
#include "ui/windows/Pickers.h"
#include "ui/windows/PrepareWindow.h"
#include "ui/windows/RememberedLists.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString typeColumn = QStringLiteral("BankOperationType");

QLineEdit* lineEdit(QWidget* parent, const char* name, int maxLength = 128) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(maxLength);
    return e;
}

} // namespace

TEnterBankSchedule::TEnterBankSchedule(WindowContext& ctx, QWidget* parent, const BankScheduleRow& row)
    : QDialog(parent), ctx_(ctx), row_(row), bank_(nullptr), category_(nullptr) {
    setObjectName(QStringLiteral("TEnterBankSchedule"));
    auto* root = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    root->addLayout(g);

    Ed_Date = dateEdit(this, "Ed_Date");
    Btn_Date = fieldButton(this, QStringLiteral("Btn_Date"), QStringLiteral("…"), QStringLiteral("Calendrier"));
    Ed_Title = lineEdit(this, "Ed_Title");
    Ed_Title->setMinimumWidth(260);
    Ed_Reference = lineEdit(this, "Ed_Reference");
    Ed_Type = lineEdit(this, "Ed_Type");
    Ed_Type->setToolTip(QStringLiteral("Entrée : la liste ; double-clic : modifier la liste"));
    Btn_Type = fieldButton(this, QStringLiteral("Btn_Type"), QStringLiteral("▾"), QStringLiteral("Type d'opération"));
    Ed_Amount = lineEdit(this, "Ed_Amount", 20);
    Ed_Amount->setAlignment(Qt::AlignRight);
    Ed_Amount->setFixedWidth(120);
    Ed_Amount->setToolTip(QStringLiteral("Négatif pour un débit, positif pour un crédit"));
    Ed_AlarmDays = new QSpinBox(this);
    Ed_AlarmDays->setObjectName(QStringLiteral("Ed_AlarmDays"));
    Ed_AlarmDays->setRange(0, 9999);
    Ed_AlarmDays->setSuffix(QStringLiteral(" jour(s)"));
    Ed_AlarmDays->setFixedWidth(120);
    Ed_Bank = lineEdit(this, "Ed_Bank");
    Ed_Bank->setReadOnly(true);
    Ed_Bank->setToolTip(QStringLiteral("Entrée ou le bouton pour choisir le compte banque"));
    Btn_Bank = fieldButton(this, QStringLiteral("Btn_Bank"), QStringLiteral("▾"), QStringLiteral("Comptes banques"));
    Ed_Category = lineEdit(this, "Ed_Category", 255);
    Ed_Category->setReadOnly(true);
    Btn_Category = fieldButton(this, QStringLiteral("Btn_Category"), QStringLiteral("▾"),
                               QStringLiteral("Catégories (recettes pour un montant positif, dépenses sinon)"));
    Btn_Delete_Category =
        fieldButton(this, QStringLiteral("Btn_Delete_Category"), QStringLiteral("X"), QStringLiteral("Supprimer la catégorie"));
    Ed_Remark1 = new QPlainTextEdit(this);
    Ed_Remark1->setObjectName(QStringLiteral("Ed_Remark1"));
    Ed_Remark1->setFixedHeight(60);
    Ed_Remark1->setTabChangesFocus(true);
    Check_Automatic = new QCheckBox(QStringLiteral("Insertion automatique de l'opération"), this);
    Check_Automatic->setObjectName(QStringLiteral("Check_Automatic"));
    Check_Executed = new QCheckBox(QStringLiteral("Effectuée"), this);
    Check_Executed->setObjectName(QStringLiteral("Check_Executed"));

    int r = 0;
    const auto row2 = [&](const QString& caption, QWidget* field, QWidget* b1 = nullptr, QWidget* b2 = nullptr) {
        auto* l = new QLabel(caption, this);
        l->setBuddy(field);
        g->addWidget(l, r, 0);
        auto* box = new QHBoxLayout;
        box->setContentsMargins(0, 0, 0, 0);
        const bool fixed = field->maximumWidth() < QWIDGETSIZE_MAX;
        box->addWidget(field, fixed ? 0 : 1);
        for (QWidget* b : {b1, b2}) {
            if (b) {
                box->addWidget(b);
            }
        }
        if (fixed) {
            box->addStretch(1);
        }
        g->addLayout(box, r, 1);
        ++r;
    };
    row2(QStringLiteral("&Date"), Ed_Date, Btn_Date);
    row2(QStringLiteral("&Titre"), Ed_Title);
    row2(QStringLiteral("&Référence"), Ed_Reference);
    row2(QStringLiteral("T&ype"), Ed_Type, Btn_Type);
    row2(QStringLiteral("&Montant"), Ed_Amount);
    row2(QStringLiteral("A&lerte"), Ed_AlarmDays);
    row2(QStringLiteral("&Banque"), Ed_Bank, Btn_Bank);
    row2(QStringLiteral("&Catégorie"), Ed_Category, Btn_Category, Btn_Delete_Category);
    row2(QStringLiteral("&Observations"), Ed_Remark1);
    g->addWidget(Check_Automatic, r++, 1);
    g->addWidget(Check_Executed, r++, 1);
    g->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    addOkCancelButtons(buttons, this, EnterKey::PressesOk, Btn_Ok, Btn_Cancel);
    root->addLayout(buttons);

    bank_ = AccountField(Ed_Bank);
    category_ = CategoryField(Ed_Category);
    QString categoryText;
    runGuarded(ctx_.dialogs, this, [&] {
        bank_.load(ctx_, row_.Id_File);
        categoryText = Categories(*ctx_.bank).CategoryText(row_.Id_Category, row_.Id_SubCategory);
    });
    Ed_Date->setText(Format::date(row_.OperationDate));
    Ed_Title->setText(row_.Title);
    Ed_Reference->setText(row_.Reference);
    Ed_Type->setText(row_.OperationType);
    Ed_Amount->setText(Format::amount(row_.Amount));
    Ed_AlarmDays->setValue(std::max(0, row_.AlarmDays));
    bank_.set(row_.Id_Bank);
    category_.set(row_.Id_Category, row_.Id_SubCategory, categoryText);
    Ed_Remark1->setPlainText(row_.Remark1);
    Check_Automatic->setChecked(row_.Automatic);
    Check_Executed->setChecked(row_.Executed);

    connect(Btn_Ok, &QPushButton::clicked, this, &TEnterBankSchedule::Btn_OkClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Btn_Date, &QToolButton::clicked, this, &TEnterBankSchedule::Btn_DateClick);
    connect(Btn_Bank, &QToolButton::clicked, this, &TEnterBankSchedule::Btn_BankClick);
    connect(Btn_Type, &QToolButton::clicked, this, &TEnterBankSchedule::Btn_TypeClick);
    connect(Btn_Category, &QToolButton::clicked, this, &TEnterBankSchedule::Btn_CategoryClick);
    connect(Btn_Delete_Category, &QToolButton::clicked, this, &TEnterBankSchedule::Btn_Delete_CategoryClick);
    connect(Ed_Category, &QLineEdit::textChanged, this, &TEnterBankSchedule::updateState);
    for (QWidget* w : {static_cast<QWidget*>(Ed_Date), static_cast<QWidget*>(Ed_Bank),
                       static_cast<QWidget*>(Ed_Type), static_cast<QWidget*>(Ed_Category)}) {
        w->installEventFilter(this);
    }
    updateState();
    prepareWindow(ctx_, this, QStringLiteral("  Saisie d'une échéance"));
    Ed_Date->setFocus();
}

void TEnterBankSchedule::updateState() { Btn_Delete_Category->setEnabled(!Ed_Category->text().isEmpty()); }

void TEnterBankSchedule::Btn_OkClick() {
    BankScheduleRow r = row_;
    r.OperationDate = Format::parseDate(Ed_Date->text());
    if (!r.OperationDate.isValid()) {
        ctx_.dialogs.error(this, Format::invalidDateText());
        Ed_Date->setFocus();
        return;
    }
    bool ok = false;
    r.Amount = Format::parseAmount(Ed_Amount->text(), &ok, Format::AmountSign::Signed);
    if (!ok) {
        ctx_.dialogs.error(this, Format::invalidAmountText());
        Ed_Amount->setFocus();
        return;
    }
    r.Title = Ed_Title->text();
    r.Reference = Ed_Reference->text();
    r.OperationType = Ed_Type->text();
    r.AlarmDays = Ed_AlarmDays->value();
    r.Id_Bank = bank_.id();
    r.Id_Category = category_.idCategory();
    r.Id_SubCategory = category_.idSubCategory();
    r.Remark1 = Ed_Remark1->toPlainText();
    r.Automatic = Check_Automatic->isChecked();
    r.Executed = Check_Executed->isChecked();
    if (const QString refused = ScheduleList::check(r); !refused.isEmpty()) {
        ctx_.dialogs.error(this, refused);
        Ed_Bank->setFocus();
        return;
    }
    row_ = r;
    accept();
}

void TEnterBankSchedule::Btn_DateClick() { pickDateInto(Ed_Date); }

void TEnterBankSchedule::Btn_BankClick() { bank_.pick(); }

void TEnterBankSchedule::Btn_TypeClick() { pickRememberedInto(ctx_, Ed_Type, row_.Id_File, typeColumn); }

void TEnterBankSchedule::Btn_CategoryClick() {
    // A credit goes under income, anything else under expenses.
    const double amount = Format::parseAmount(Ed_Amount->text(), nullptr, Format::AmountSign::Signed);
    category_.pick(ctx_, this, amount > 0 ? CategoryType::Income : CategoryType::Expense);
}

void TEnterBankSchedule::Btn_Delete_CategoryClick() { category_.clear(ctx_, this); }

bool TEnterBankSchedule::eventFilter(QObject* watched, QEvent* e) {
    const bool dbl = e->type() == QEvent::MouseButtonDblClick;
    const bool enter = e->type() == QEvent::KeyPress && (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Return ||
                                                         static_cast<QKeyEvent*>(e)->key() == Qt::Key_Enter);
    if (watched == Ed_Type && dbl) {
        editRemembered(ctx_, this, QStringLiteral("Type d'opération"), row_.Id_File, typeColumn);
        return true;
    }
    if (dbl || enter) {
        if (watched == Ed_Date) {
            Btn_DateClick();
            return true;
        }
        if (watched == Ed_Bank) {
            Btn_BankClick();
            return true;
        }
        if (watched == Ed_Type && enter) {
            Btn_TypeClick();
            return true;
        }
        if (watched == Ed_Category) {
            Btn_CategoryClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}
