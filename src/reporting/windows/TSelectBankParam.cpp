// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "reporting/windows/TSelectBankParam.h"

#include "data/Format.h"
#include "ui/windows/DialogButtons.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/Pickers.h"
#include "ui/windows/PrepareWindow.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLineEdit* dateField(QWidget* parent, const char* name, const char* buttonName, const QDate& value,
                     QHBoxLayout*& row) {
    auto* ed = new QLineEdit(Format::date(value), parent);
    ed->setObjectName(QLatin1String(name));
    makeDateField(ed);
    QToolButton* b = calendarButton(parent, QLatin1String(buttonName), ed);
    row = new QHBoxLayout;
    row->addWidget(ed);
    row->addWidget(b);
    row->addStretch();
    return ed;
}

} // namespace

TSelectBankParam::TSelectBankParam(WindowContext& ctx, QWidget* parent, Ask ask)
    : QDialog(parent), ctx_(ctx), ask_(ask) {
    setObjectName(QStringLiteral("TSelectBankParam"));
    auto* v = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    v->addLayout(form);
    const QDate today = ctx.clock.today();

    Ed_Bank = new QComboBox(this);
    Ed_Bank->setObjectName(QStringLiteral("Ed_Bank"));
    Ed_Bank->setMinimumWidth(260);
    if (ask == Ask::YearMonthAccount) {
        Ed_Bank->addItem(QStringLiteral("Tous les comptes"));
        accountIds_.push_back(-1);
    }
    for (const BankAccountRow& a : ctx.bank->bankAccounts(ctx.session.folderId())) {
        Ed_Bank->addItem(a.Title);
        accountIds_.push_back(a.Id);
    }
    // The current account of the ledger is proposed, or every account for a dashboard.
    if (ask != Ask::YearMonthAccount) {
        const auto it = std::find(accountIds_.begin(), accountIds_.end(), ctx.session.accountId());
        if (it != accountIds_.end()) {
            Ed_Bank->setCurrentIndex(static_cast<int>(it - accountIds_.begin()));
        }
    }
    form->addRow(QStringLiteral("Compte"), Ed_Bank);

    if (ask == Ask::AccountDates) {
        QHBoxLayout* row = nullptr;
        Ed_BeginDate = dateField(this, "Ed_BeginDate", "Btn_BeginDate", QDate(today.year(), 1, 1), row);
        form->addRow(QStringLiteral("Du"), row);
        Ed_EndDate = dateField(this, "Ed_EndDate", "Btn_EndDate", today, row);
        form->addRow(QStringLiteral("Au"), row);
    } else if (ask == Ask::YearMonthAccount) {
        Ed_Year = new QSpinBox(this);
        Ed_Year->setObjectName(QStringLiteral("Ed_Year"));
        Ed_Year->setRange(1900, 2099);
        Ed_Year->setValue(today.year());
        form->addRow(QStringLiteral("Année"), Ed_Year);
        Ed_Month = new QComboBox(this);
        Ed_Month->setObjectName(QStringLiteral("Ed_Month"));
        Ed_Month->addItem(QStringLiteral("Toute l'année"));
        const QLocale fr(QLocale::French, QLocale::France);
        for (int m = 1; m <= 12; ++m) {
            QString name = fr.standaloneMonthName(m);
            name[0] = name[0].toUpper();
            Ed_Month->addItem(name);
        }
        form->addRow(QStringLiteral("Mois"), Ed_Month);
    }

    auto* buttons = new QHBoxLayout;
    addOkCancelButtons(buttons, this, EnterKey::PressesOk, Btn_Ok, Btn_Cancel);
    v->addLayout(buttons);
    Btn_Ok->setEnabled(!accountIds_.empty());
    connect(Btn_Ok, &QPushButton::clicked, this, &TSelectBankParam::Btn_OkClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    prepareWindow(ctx_, this, QStringLiteral("  Paramètres de l'état"));
}

qint64 TSelectBankParam::account() const {
    const int i = Ed_Bank->currentIndex();
    return i >= 0 && i < static_cast<int>(accountIds_.size()) ? accountIds_[i] : -1;
}

int TSelectBankParam::year() const {
    return Ed_Year ? Ed_Year->value() : ctx_.clock.today().year();
}

int TSelectBankParam::month() const {
    return Ed_Month ? Ed_Month->currentIndex() : 0;
}

void TSelectBankParam::Btn_OkClick() {
    if (accountIds_.empty()) {
        return;
    }
    if (ask_ == Ask::AccountDates) {
        for (QLineEdit* ed : {Ed_BeginDate, Ed_EndDate}) {
            if (!Format::parseDate(ed->text()).isValid()) {
                ctx_.dialogs.error(this, Format::invalidDateText());
                ed->setFocus();
                return;
            }
        }
        begin_ = Format::parseDate(Ed_BeginDate->text());
        end_ = Format::parseDate(Ed_EndDate->text());
        if (begin_ > end_) {
            ctx_.dialogs.error(this,
                               QStringLiteral("La date de début doit être inférieure à la date de fin."));
            Ed_EndDate->setFocus();
            return;
        }
    }
    accept();
}
