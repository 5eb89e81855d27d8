// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "reporting/windows/TViewBankStat.h"

#include "data/Format.h"
#include "data/Money.h"
#include "reporting/windows/ChartOutput.h"
#include "reporting/windows/StatChartView.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/GuardedCommand.h"
#include "ui/windows/PrepareWindow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStringList>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace {

// The currency symbol of an account of the account list.
constexpr int CurrencyRole = Qt::UserRole + 1;

QDateEdit* dateEdit(QWidget* parent, const char* name, const QDate& d) {
    auto* e = new QDateEdit(d, parent);
    e->setObjectName(QLatin1String(name));
    e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    e->setCalendarPopup(true);
    e->setDateRange(QDate(1900, 1, 1), QDate(2099, 12, 31));
    return e;
}

} // namespace

TViewBankStat::TViewBankStat(WindowContext& ctx, Stats::Chart chart, QWidget* parent)
    : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("TViewBankStat"));
    const qint64 folder = ctx_.session.folderId();
    const QDate today = ctx_.clock.today();
    auto* lay = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    const auto label = [this, grid](const QString& text, QWidget* buddy, int row, int col) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        grid->addWidget(l, row, col);
        grid->addWidget(buddy, row, col + 1);
    };

    Cbx_Chart = new QComboBox(this);
    Cbx_Chart->setObjectName(QStringLiteral("Cbx_Chart"));
    for (int i = 0; i < Stats::chartCount; ++i) {
        Cbx_Chart->addItem(Stats::caption(static_cast<Stats::Chart>(i)));
    }
    Cbx_Chart->setCurrentIndex(static_cast<int>(chart));
    label(QStringLiteral("&Graphique :"), Cbx_Chart, 0, 0);

    // A year at a glance; the year-over-year chart starts two years back to have years to compare.
    const int firstYear = chart == Stats::Chart::BalanceByYear ? today.year() - 2 : today.year();
    Ed_DateFrom = dateEdit(this, "Ed_DateFrom", QDate(firstYear, 1, 1));
    Ed_DateTo = dateEdit(this, "Ed_DateTo", QDate(today.year(), 12, 31));
    auto* period = new QHBoxLayout;
    period->addWidget(Ed_DateFrom);
    auto* to = new QLabel(QStringLiteral("&au"), this);
    to->setBuddy(Ed_DateTo);
    period->addWidget(to);
    period->addWidget(Ed_DateTo);
    period->addStretch(1);
    auto* from = new QLabel(QStringLiteral("&Du"), this);
    from->setBuddy(Ed_DateFrom);
    grid->addWidget(from, 0, 2);
    grid->addLayout(period, 0, 3);

    Cbx_Account = new QComboBox(this);
    Cbx_Account->setObjectName(QStringLiteral("Cbx_Account"));
    Cbx_Account->addItem(QStringLiteral("Tous les comptes"), qint64(-1));
    Cbx_Account->setItemData(0, ctx_.session.currencySymbol, CurrencyRole);
    Cbx_Type = new QComboBox(this);
    Cbx_Type->setObjectName(QStringLiteral("Cbx_Type"));
    Cbx_Type->addItem(QStringLiteral("Tous les types"), QString());
    Cbx_Category = new QComboBox(this);
    Cbx_Category->setObjectName(QStringLiteral("Cbx_Category"));
    runGuarded(ctx_.dialogs, this, [&] {
        // Each account's figures in its currency; "Tous les comptes" in the one they share, and with no
        // symbol when they have several (its sums add amounts of different currencies).
        QSet<QString> symbols;
        for (const BankAccountRow& a : ctx_.bank->bankAccounts(folder)) {
            Cbx_Account->addItem(a.Title, a.Id);
            const QString symbol = Format::accountSymbol(a.CurrencySymbol);
            Cbx_Account->setItemData(Cbx_Account->count() - 1, symbol, CurrencyRole);
            symbols.insert(symbol);
        }
        Cbx_Account->setItemData(0, symbols.size() == 1 ? *symbols.cbegin()
                                    : symbols.empty()   ? ctx_.session.currencySymbol
                                                        : QString(),
                                 CurrencyRole);
        for (const QString& t : Stats::operationTypes(*ctx_.dm1, folder)) {
            Cbx_Type->addItem(t, t);
        }
        for (const BankCategoryRow& c : ctx_.bank->bankCategories(folder, CategoryType::Expense)) {
            if (c.Level == 0) {
                Cbx_Category->addItem(c.Title, c.Id);
            }
        }
    });
    // The current account first, as the ledger shows it.
    Cbx_Account->setCurrentIndex(std::max(0, Cbx_Account->findData(ctx_.session.accountId())));
    label(QStringLiteral("&Compte :"), Cbx_Account, 1, 0);
    label(QStringLiteral("&Type :"), Cbx_Type, 1, 2);
    label(QStringLiteral("Caté&gorie :"), Cbx_Category, 2, 0);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    lay->addLayout(grid);

    Chart_Stat = new StatChartView(this);
    Chart_Stat->setObjectName(QStringLiteral("Chart_Stat"));
    // Room enough to read a chart; the window opens larger where the screen allows (below).
    Chart_Stat->setMinimumSize(420, 260);
    lay->addWidget(Chart_Stat, 1);
    Lab_Total = new QLabel(this);
    Lab_Total->setObjectName(QStringLiteral("Lab_Total"));
    lay->addWidget(Lab_Total);

    auto* buttons = new QHBoxLayout;
    Btn_Print = new QPushButton(QStringLiteral(" &Imprimer"), this);
    Btn_Print->setObjectName(QStringLiteral("Btn_Print"));
    Btn_SavePng = new QPushButton(QStringLiteral(" &Enregistrer en PNG"), this);
    Btn_SavePng->setObjectName(QStringLiteral("Btn_SavePng"));
    Btn_Close = new QPushButton(QStringLiteral(" &Fermer"), this);
    Btn_Close->setObjectName(QStringLiteral("Btn_Close"));
    for (QPushButton* b : {Btn_Print, Btn_SavePng, Btn_Close}) {
        b->setAutoDefault(false);
    }
    buttons->addWidget(Btn_Print);
    buttons->addWidget(Btn_SavePng);
    buttons->addStretch(1);
    buttons->addWidget(Btn_Close);
    lay->addLayout(buttons);

    connect(Cbx_Chart, &QComboBox::currentIndexChanged, this, [this] { reload(); });
    connect(Cbx_Account, &QComboBox::currentIndexChanged, this, [this] { reload(); });
    connect(Cbx_Type, &QComboBox::currentIndexChanged, this, [this] { reload(); });
    connect(Cbx_Category, &QComboBox::currentIndexChanged, this, [this] { reload(); });
    connect(Ed_DateFrom, &QDateEdit::dateChanged, this, [this] { reload(); });
    connect(Ed_DateTo, &QDateEdit::dateChanged, this, [this] { reload(); });
    connect(Btn_Print, &QPushButton::clicked, this, &TViewBankStat::Btn_PrintClick);
    connect(Btn_SavePng, &QPushButton::clicked, this, &TViewBankStat::Btn_SavePngClick);
    connect(Btn_Close, &QPushButton::clicked, this, &QDialog::accept);
    prepareWindow(ctx_, this, QStringLiteral("  Statistiques"), true);
    // A chart reads best large, but the total and the buttons under it stay on a small screen.
    resizeWithin(this, 900, 700);
    loading_ = false;
    reload();
}

Stats::Chart TViewBankStat::current() const {
    return static_cast<Stats::Chart>(std::clamp(Cbx_Chart->currentIndex(), 0, Stats::chartCount - 1));
}

Stats::Criteria TViewBankStat::criteria() const {
    Stats::Criteria c;
    c.folder = ctx_.session.folderId();
    c.from = Ed_DateFrom->date();
    c.to = Ed_DateTo->date();
    c.account = Cbx_Account->currentData().toLongLong();
    c.operationType = Cbx_Type->currentData().toString();
    c.category = Cbx_Category->currentIndex() >= 0 ? Cbx_Category->currentData().toLongLong() : -1;
    return c;
}

void TViewBankStat::reload() {
    if (loading_) {
        return;
    }
    Cbx_Category->setEnabled(current() == Stats::Chart::ExpenseSubCategories);
    const Stats::Criteria c = criteria();
    const QString currency = Cbx_Account->currentData(CurrencyRole).toString();
    Stats::Figures f;
    if (!runGuarded(ctx_.dialogs, this, [&] { f = Stats::figures(ctx_.db, current(), c); })) {
        f.chart = current();
        f.title = Stats::caption(f.chart);
    }
    Chart_Stat->setFigures(f, currency);
    QString total;
    if (c.to < c.from) {
        total = QStringLiteral("La date de fin précède la date de début.");
    } else if (f.empty()) {
        total = QStringLiteral("Aucune opération sur la période choisie.");
    } else if (f.kind == Stats::Kind::Pie || f.series.size() == 1) {
        MoneySum sum;
        for (double v : f.series[0].values) {
            sum += v;
        }
        if (f.kind != Stats::Kind::Lines) {
            total = currency.isEmpty()
                        ? QStringLiteral("Total : %1 (comptes en plusieurs devises, sans conversion)")
                              .arg(Stats::chartAmount(sum.value(), currency).trimmed())
                        : QStringLiteral("Total : ") + Stats::chartAmount(sum.value(), currency);
        }
    }
    Lab_Total->setText(total);
    Btn_Print->setEnabled(!f.empty());
    Btn_SavePng->setEnabled(!f.empty());
}

void TViewBankStat::Btn_PrintClick() {
    // On paper the choices that made the chart are no longer beside it: the page says them.
    const Stats::Criteria c = criteria();
    QStringList parts{Cbx_Account->currentText(),
                      QStringLiteral("du %1 au %2").arg(c.from.toString(QStringLiteral("dd/MM/yyyy")),
                                                        c.to.toString(QStringLiteral("dd/MM/yyyy")))};
    if (Cbx_Type->currentIndex() > 0) {
        parts << Cbx_Type->currentText();
    }
    if (!Lab_Total->text().isEmpty()) {
        parts << Lab_Total->text();
    }
    ChartOutput::print(ctx_, this, Chart_Stat->figures().title, Chart_Stat->view(),
                       parts.join(QStringLiteral(" – ")));
}

bool TViewBankStat::savePng(const QString& path) {
    return ChartOutput::writePng(ctx_, this, path, Chart_Stat->picture(Chart_Stat->size()));
}

void TViewBankStat::Btn_SavePngClick() {
    ChartOutput::savePng(ctx_, this, Chart_Stat->figures().title, Chart_Stat->picture(Chart_Stat->size()));
}
