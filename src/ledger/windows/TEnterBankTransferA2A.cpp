// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ledger/windows/TEnterBankTransferA2A.h"

#include "categories/windows/TSelectBankCategory.h"
#include "data/Format.h"
#include "ledger/Ledger.h"
#include "ledger/Transfer.h"
#include "ui/windows/DialogButtons.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/GuardedCommand.h"
#include "ui/windows/Pickers.h"
#include "ui/windows/PrepareWindow.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString numbered(const char* name, int number) { return QLatin1String(name) + QString::number(number); }


QLabel* panelCaption(QWidget* parent, const QString& text) {
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

} // namespace

TEnterBankTransferA2A::TEnterBankTransferA2A(WindowContext& ctx, Ledger& ledger, QWidget* parent)
    : QDialog(parent), ctx_(ctx), ledger_(ledger) {
    setObjectName(QStringLiteral("TEnterBankTransferA2A"));
    for (const BankAccountRow& a : ctx_.bank->bankAccounts(ctx_.session.folderId())) {
        accountIds_.push_back(a.Id);
        accountTitles_ << a.Title;
    }

    auto* root = new QVBoxLayout(this);
    auto* sides = new QHBoxLayout;
    sides->addWidget(buildSide(side1, 1, QStringLiteral("COMPTE BANQUE À DÉBITER")));
    sides->addWidget(buildSide(side2, 2, QStringLiteral("COMPTE BANQUE À CRÉDITER")));
    root->addLayout(sides);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Pan_Transfer"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* pl = new QVBoxLayout(panel);
    pl->addWidget(panelCaption(panel, QStringLiteral("TRANSFERT")));
    Btn_Transfer = new QPushButton(QStringLiteral("Cliquez sur ce bouton pour effectuer le transfert"), panel);
    Btn_Transfer->setObjectName(QStringLiteral("Btn_Transfer"));
    Btn_Transfer->setMinimumHeight(34);
    pl->addWidget(Btn_Transfer);
    root->addWidget(panel);

    auto* buttons = new QHBoxLayout;
    Btn_Close = addCloseButton(buttons, this);
    root->addLayout(buttons);

    connect(Btn_Transfer, &QPushButton::clicked, this, &TEnterBankTransferA2A::Btn_TransferClick);
    connect(Btn_Close, &QPushButton::clicked, this, &TEnterBankTransferA2A::Btn_CloseClick);
    // Typing the debited amount proposes the same credited amount, which can then be changed alone.
    connect(side1.Ed_Amount, &QLineEdit::textEdited, this, [this](const QString& t) {
        side2.Ed_Amount->setText(t);
        updateTransferButton();
    });
    connect(side1.Ed_Amount, &QLineEdit::textChanged, this, [this] { updateTransferButton(); });

    updateTransferButton();
    prepareWindow(ctx_, this, QStringLiteral("  Transfert compte à compte"));
    side1.Ed_Bank->setFocus();
}

QWidget* TEnterBankTransferA2A::buildSide(Side& s, int number, const QString& caption) {
    auto* panel = new QFrame(this);
    panel->setObjectName(numbered("Pan_Side", number));
    panel->setFrameShape(QFrame::StyledPanel);
    auto* g = new QGridLayout(panel);
    g->addWidget(panelCaption(panel, caption), 0, 0, 1, 4);

    s.Ed_Bank = new QLineEdit(panel);
    s.Ed_Bank->setObjectName(numbered("Ed_Bank", number));
    s.Ed_Bank->setReadOnly(true);
    s.Ed_Bank->setMinimumWidth(220);
    s.Ed_Bank->setToolTip(QStringLiteral("Entrée ou le bouton pour choisir le compte banque"));
    s.Btn_Bank = fieldButton(panel, numbered("Btn_Bank", number), QStringLiteral("..."), QStringLiteral("Comptes banques"));
    s.Ed_Date = new QLineEdit(panel);
    s.Ed_Date->setObjectName(numbered("Ed_Date", number));
    makeDateField(s.Ed_Date);
    s.Ed_Date->setText(Format::date(ctx_.clock.today()));
    s.Btn_Date = calendarButton(panel, numbered("Btn_Date", number), s.Ed_Date);
    s.Ed_Title = new QLineEdit(panel);
    s.Ed_Title->setObjectName(numbered("Ed_Title", number));
    s.Ed_Title->setMaxLength(128);
    s.Ed_Reference = new QLineEdit(panel);
    s.Ed_Reference->setObjectName(numbered("Ed_Reference", number));
    s.Ed_Reference->setMaxLength(128);
    s.Ed_Amount = new QLineEdit(Format::amount(0), panel);
    s.Ed_Amount->setObjectName(numbered("Ed_Amount", number));
    s.Ed_Amount->setAlignment(Qt::AlignRight);
    s.Ed_Amount->setFixedWidth(120);
    s.Ed_Amount->setMaxLength(20);
    s.Ed_Category = new QLineEdit(panel);
    s.Ed_Category->setObjectName(numbered("Ed_Category", number));
    s.Ed_Category->setReadOnly(true);
    s.Btn_Category = fieldButton(panel, numbered("Btn_Category", number), number == 1 ? QStringLiteral("D") : QStringLiteral("R"),
                                number == 1 ? QStringLiteral("Catégories de dépenses") : QStringLiteral("Catégories de recettes"));
    s.Btn_CategoryDelete =
        fieldButton(panel, numbered("Btn_CategoryDelete", number), QStringLiteral("X"), QStringLiteral("Supprimer la catégorie"));

    int r = 1;
    const auto row = [&](const QString& label, QWidget* field, QWidget* b1 = nullptr, QWidget* b2 = nullptr) {
        g->addWidget(new QLabel(label, panel), r, 0);
        g->addWidget(field, r, 1, Qt::AlignLeft);
        if (b1) {
            g->addWidget(b1, r, 2);
        }
        if (b2) {
            g->addWidget(b2, r, 3);
        }
        ++r;
    };
    row(QStringLiteral("Banque"), s.Ed_Bank, s.Btn_Bank);
    // The calendar button sits beside the short date field.
    auto* dateBox = new QHBoxLayout;
    dateBox->setContentsMargins(0, 0, 0, 0);
    dateBox->addWidget(s.Ed_Date);
    dateBox->addWidget(s.Btn_Date);
    dateBox->addStretch(1);
    g->addWidget(new QLabel(QStringLiteral("Date"), panel), r, 0);
    g->addLayout(dateBox, r, 1);
    ++r;
    row(QStringLiteral("Titre"), s.Ed_Title);
    row(QStringLiteral("Référence"), s.Ed_Reference);
    row(QStringLiteral("Montant"), s.Ed_Amount);
    row(QStringLiteral("Catégorie"), s.Ed_Category, s.Btn_Category, s.Btn_CategoryDelete);
    s.Ed_Title->setMinimumWidth(220);
    s.Ed_Reference->setMinimumWidth(220);
    s.Ed_Category->setMinimumWidth(220);
    g->setColumnStretch(1, 1);
    g->setRowStretch(r, 1);

    Side* sp = &s;
    const CategoryType type = number == 1 ? CategoryType::Expense : CategoryType::Income;
    connect(s.Btn_Bank, &QToolButton::clicked, this, [this, sp] { pickBank(*sp); });
    connect(s.Btn_Category, &QToolButton::clicked, this, [this, sp, type] { pickCategoryFor(*sp, type); });
    connect(s.Btn_CategoryDelete, &QToolButton::clicked, this, [this, sp] { deleteCategory(*sp); });
    s.Ed_Bank->installEventFilter(this);
    s.Ed_Date->installEventFilter(this);
    s.Btn_CategoryDelete->setEnabled(false);
    return panel;
}

bool TEnterBankTransferA2A::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            for (Side* s : {&side1, &side2}) {
                if (watched == s->Ed_Bank) {
                    pickBank(*s);
                    return true;
                }
                if (watched == s->Ed_Date) {
                    pickDateFor(*s);
                    return true;
                }
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TEnterBankTransferA2A::setAccount(Side& s, int index) {
    s.account = index >= 0 && index < static_cast<int>(accountIds_.size()) ? index : -1;
    s.Ed_Bank->setText(s.account >= 0 ? accountTitles_[s.account] : QString());
    updateTransferButton();
}

void TEnterBankTransferA2A::pickBank(Side& s) {
    const int i = pickAccount(s.Ed_Bank, accountTitles_);
    if (i >= 0) {
        setAccount(s, i);
    }
}

void TEnterBankTransferA2A::pickDateFor(Side& s) {
    pickDateInto(s.Ed_Date);
}

void TEnterBankTransferA2A::pickCategoryFor(Side& s, CategoryType categoryType) {
    const CategoryChoice c = PickCategory(ctx_, this, categoryType, s.Ed_Category->text());
    if (c.accepted) {
        s.idCategory = c.idCategory;
        s.idSubCategory = c.idSubCategory;
        s.Ed_Category->setText(c.text);
        s.Btn_CategoryDelete->setEnabled(!c.text.isEmpty());
    }
}

void TEnterBankTransferA2A::deleteCategory(Side& s) {
    if (ctx_.dialogs.confirm(this, QStringLiteral("Désirez-vous supprimer la catégorie ?"))) {
        s.idCategory = -1;
        s.idSubCategory = -1;
        s.Ed_Category->clear();
        s.Btn_CategoryDelete->setEnabled(false);
    }
}

void TEnterBankTransferA2A::updateTransferButton() {
    if (used_) {
        Btn_Transfer->setEnabled(false);
        return;
    }
    bool ok = false;
    const double amount = Format::parseAmount(side1.Ed_Amount->text(), &ok);
    Btn_Transfer->setEnabled(side1.account >= 0 && side2.account >= 0 && ok && amount > 0);
}

void TEnterBankTransferA2A::Btn_TransferClick() {
    if (used_ || !Btn_Transfer->isEnabled()) {
        return;
    }
    // Everything is read before the question, so that nothing is written from a bad field.
    TransferSide sides[2];
    Side* dialogSides[2] = {&side1, &side2};
    for (int i = 0; i < 2; ++i) {
        Side& s = *dialogSides[i];
        TransferSide& t = sides[i];
        t.date = Format::parseDate(s.Ed_Date->text());
        if (!t.date.isValid()) {
            ctx_.dialogs.error(this, Format::invalidDateText());
            s.Ed_Date->setFocus();
            return;
        }
        bool ok = false;
        t.amount = Format::parseAmount(s.Ed_Amount->text(), &ok);
        if (!ok) {
            ctx_.dialogs.error(this, Format::invalidAmountText());
            s.Ed_Amount->setFocus();
            return;
        }
        t.accountId = accountIds_[s.account];
        t.title = s.Ed_Title->text();
        t.reference = s.Ed_Reference->text();
        t.category = s.Ed_Category->text();
        t.idCategory = s.idCategory;
        t.idSubCategory = s.idSubCategory;
    }
    if (ctx_.dialogs.confirm(this, QStringLiteral("Confirmez-vous l'exécution du transfert ?"))) {
        runGuarded(ctx_.dialogs, this, [&] { TransferA2A(ledger_, sides[0], sides[1]); });
    }
    used_ = true;
    updateTransferButton();
}

void TEnterBankTransferA2A::Btn_CloseClick() { reject(); }

void TEnterBankTransferA2A::reject() {
    // Once the button was used the accounts may have changed: the caller reloads on OK.
    if (used_) {
        QDialog::accept();
    } else {
        QDialog::reject();
    }
}
