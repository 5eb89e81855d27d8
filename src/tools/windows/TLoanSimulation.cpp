// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tools/windows/TLoanSimulation.h"

#include "data/Format.h"
#include "tools/windows/TLoanTable.h"
#include "ui/windows/DialogButtons.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/PrepareWindow.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

// Solves a loan for whichever of its four figures the radio buttons pick out. The fields
// themselves hold the state: read() turns their text into a Loan::Simulation, Loan::solve() finds
// the missing figure, and showValues() writes the result back, where the next click reads it
// again. Computing and reading both ask unknown(), so the read-only field, the field excused from
// validation and the figure solved for agree. The constructor fills in an example loan and solves
// it before any signal is connected.
TLoanSimulation::TLoanSimulation(WindowContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("TLoanSimulation"));
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("Choisissez la valeur à calculer et saisissez les trois autres."), this));
    auto* grid = new QGridLayout;
    const auto field = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setAlignment(Qt::AlignRight);
        return e;
    };
    Ed_Capital = field("Ed_Capital");
    Ed_Rate = field("Ed_Rate");
    Ed_Payment = field("Ed_Payment");
    Ed_Duration = new QSpinBox(this);
    Ed_Duration->setObjectName(QStringLiteral("Ed_Duration"));
    Ed_Duration->setRange(1, Loan::maxMonths);
    Ed_Duration->setSuffix(QStringLiteral(" mois"));
    Ed_Duration->setAlignment(Qt::AlignRight);
    auto* group = new QButtonGroup(this);
    const auto radio = [this, group](const char* name, const QString& text) {
        auto* r = new QRadioButton(text, this);
        r->setObjectName(QLatin1String(name));
        group->addButton(r);
        return r;
    };
    Radio_Capital = radio("Radio_Capital", QStringLiteral("&Capital emprunté"));
    Radio_Rate = radio("Radio_Rate", QStringLiteral("&Taux annuel (%)"));
    Radio_Duration = radio("Radio_Duration", QStringLiteral("&Durée"));
    Radio_Payment = radio("Radio_Payment", QStringLiteral("&Mensualité (hors assurance)"));
    const std::pair<QRadioButton*, QWidget*> rows[] = {
        {Radio_Capital, Ed_Capital}, {Radio_Rate, Ed_Rate}, {Radio_Duration, Ed_Duration}, {Radio_Payment, Ed_Payment}};
    int r = 0;
    for (const auto& [button, edit] : rows) {
        grid->addWidget(button, r, 0);
        grid->addWidget(edit, r, 1);
        ++r;
    }
    grid->setColumnMinimumWidth(1, 150);
    lay->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    Btn_Compute = new QPushButton(QStringLiteral("&Calculer"), this);
    Btn_Compute->setObjectName(QStringLiteral("Btn_Compute"));
    // Enter computes from the text fields; the two other buttons give up autoDefault so that
    // having the focus does not make them the default instead.
    Btn_Compute->setDefault(true);
    Btn_Table = new QPushButton(QStringLiteral("Tableau d'&amortissement..."), this);
    Btn_Table->setObjectName(QStringLiteral("Btn_Table"));
    Btn_Table->setAutoDefault(false);
    buttons->addWidget(Btn_Compute);
    buttons->addWidget(Btn_Table);
    Btn_Close = addCloseButton(buttons, this);
    Btn_Close->setAutoDefault(false);
    lay->addLayout(buttons);

    Radio_Payment->setChecked(true);
    // The payment of 0 shows as an empty field, which Btn_ComputeClick() then fills from 100 000
    // at 3 % over 240 months. unknownChanged() is called by hand because the radio button was
    // checked before its signal was connected.
    showValues({100000, 3, 240, 0});
    unknownChanged();
    Btn_ComputeClick();

    prepareWindow(ctx_, this, QStringLiteral("  Simulation d'emprunt"));
    // Changing the choice toggles two buttons, one off and one on. Reacting to the one turned on
    // updates the fields once, when unknown() already gives the new answer.
    connect(group, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool on) {
        if (on) {
            unknownChanged();
        }
    });
    connect(Btn_Compute, &QPushButton::clicked, this, &TLoanSimulation::Btn_ComputeClick);
    connect(Btn_Table, &QPushButton::clicked, this, &TLoanSimulation::Btn_TableClick);
    connect(Btn_Close, &QPushButton::clicked, this, &QDialog::accept);
}

// Payment is the fallback, so there is an answer even if no button is checked.
Loan::Unknown TLoanSimulation::unknown() const {
    if (Radio_Capital->isChecked()) {
        return Loan::Unknown::Capital;
    }
    if (Radio_Rate->isChecked()) {
        return Loan::Unknown::Rate;
    }
    if (Radio_Duration->isChecked()) {
        return Loan::Unknown::Duration;
    }
    return Loan::Unknown::Payment;
}

void TLoanSimulation::unknownChanged() {
    // The value to find is shown, not typed.
    const Loan::Unknown u = unknown();
    Ed_Capital->setReadOnly(u == Loan::Unknown::Capital);
    Ed_Rate->setReadOnly(u == Loan::Unknown::Rate);
    Ed_Duration->setReadOnly(u == Loan::Unknown::Duration);
    Ed_Payment->setReadOnly(u == Loan::Unknown::Payment);
    // A read-only spin box does not step, so its arrows are hidden while the duration is the
    // result.
    Ed_Duration->setButtonSymbols(u == Loan::Unknown::Duration ? QAbstractSpinBox::NoButtons
                                                                : QAbstractSpinBox::UpDownArrows);
}

void TLoanSimulation::showValues(const Loan::Simulation& s) {
    Ed_Capital->setText(Format::amount(s.capital));
    // Three decimals, then the useless end is cut: 3 gives "3.000", "3." and "3"; 2.5 gives
    // "2.500" and "2,5". The loop stops at the point, so the zero of 10 survives. A solved rate is
    // therefore read back rounded to three decimals.
    QString rate = QString::number(s.annualRate, 'f', 3);
    while (rate.endsWith(QLatin1Char('0'))) {
        rate.chop(1);
    }
    if (rate.endsWith(QLatin1Char('.'))) {
        rate.chop(1);
    }
    Ed_Rate->setText(rate.replace(QLatin1Char('.'), QLatin1Char(',')));
    Ed_Duration->setValue(std::max(1, s.months));
    // No payment yet is an empty field rather than a zero amount.
    Ed_Payment->setText(s.payment > 0 ? Format::amount(s.payment) : QString());
}

bool TLoanSimulation::read(Loan::Simulation* s) {
    const Loan::Unknown u = unknown();
    QLineEdit* bad = nullptr;
    QString error;
    // The value to find is what the last computation showed: read when it reads, never refused.
    const auto field = [&](QLineEdit* e, bool wanted, bool amount) {
        bool good = false;
        // An empty field gives 0.0 and leaves good false, so it counts as an error when its value
        // is wanted and as zero when it is the one to find.
        const double v = e->text().trimmed().isEmpty() ? 0.0
                         : amount                      ? Format::parseAmount(e->text(), &good)
                                                       : loanRate(e->text(), &good);
        // The first bad field in reading order, capital then rate then payment, keeps the message
        // and the focus; later ones do not replace it.
        if (wanted && !good && !bad) {
            bad = e;
            error = e->text().trimmed().isEmpty() || !amount
                        ? QStringLiteral("Saisissez les trois valeurs connues en chiffres.")
                        : Format::invalidAmountText();
        }
        return good ? v : 0.0;
    };
    s->capital = field(Ed_Capital, u != Loan::Unknown::Capital, true);
    s->annualRate = field(Ed_Rate, u != Loan::Unknown::Rate, false);
    // The spin box holds a whole number within its range, so the duration needs no check.
    s->months = Ed_Duration->value();
    s->payment = field(Ed_Payment, u != Loan::Unknown::Payment, true);
    if (bad) {
        ctx_.dialogs.error(this, error);
        bad->setFocus();
        bad->selectAll();
        return false;
    }
    return true;
}

void TLoanSimulation::Btn_ComputeClick() {
    Loan::Simulation given;
    if (!read(&given)) {
        return;
    }
    // On failure the fields are left as they were, so the user can correct what was typed.
    const Loan::Solved s = Loan::solve(given, unknown());
    if (!s.ok()) {
        ctx_.dialogs.error(this, s.error);
        return;
    }
    showValues(s.values);
}

void TLoanSimulation::Btn_TableClick() {
    Loan::Simulation s;
    if (!read(&s)) {
        return;
    }
    TLoanTable table(ctx_, this);
    // Starts from the terms the new table opened with, to keep its first payment date and
    // insurance rate, which this window does not ask for. The payment is not handed over: the
    // table works out its own from capital, rate and duration.
    Loan::Terms t = table.table().terms;
    t.capital = s.capital;
    t.annualRate = s.annualRate;
    t.months = s.months;
    table.setTerms(t);
    table.exec();
}
