// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/windows/TViewBankForecast.h"

#include "app/windows/TAccountChart.h"
#include "data/DataModules.h"
#include "data/Format.h"
#include "data/Money.h"
#include "reporting/windows/ChartOutput.h"
#include "ui/windows/CommandHost.h"
#include "ui/windows/CommandIds.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/GuardedCommand.h"
#include "ui/windows/PrepareWindow.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QBrush>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Shows the expected balance of one account, or of several in one currency, as a curve, a table
// and warning lines, and prints or exports it. reload() reads the longest horizon into full_, then
// showMonths() cuts it to the chosen duration in forecast_, which feeds the curve, the labels, the
// printed page and the CSV file. ForecastModel points at that same forecast_, so it must change
// only through the model's replace() or recut(), which keep the table in step.
// installForecastCommands() opens the dialog from the menu action.
const QColor below(0xC0, 0x00, 0x00);

} // namespace

// The movements of the forecast under the real balance they start from, each with the balance after
// it; a balance below zero in red.
class ForecastModel : public QAbstractTableModel {
public:
    // The order counts: headerData() indexes its titles by these values, and data() aligns to the
    // right everything from Amount on. ColumnCount stays last, as it is the number of columns.
    enum Column { Date, Account, Title, Amount, Balance, ColumnCount };

    ForecastModel(BalanceForecast& f, QObject* parent) : QAbstractTableModel(parent), f_(&f) {}

    // The forecast shown is replaced by `change`, with the views told once.
    template <class Change> void replace(Change&& change) {
        // The change has to happen between the two reset calls, so that a view never reads new
        // data with old row counts. Selection and scroll position are not kept; recut() avoids
        // this where it can.
        beginResetModel();
        change();
        endResetModel();
    }

    // The forecast shown becomes a longer or shorter cut of the same one: the rows after the common part
    // come or go, the others stay where they are (with the scroll and the selection).
    void recut(BalanceForecast next) {
        // Row counts include the opening row: 12 movements make 13 rows, and a forecast without a
        // valid start date makes none.
        const int before = rowCount(), after = next.from.isValid() ? static_cast<int>(next.movements.size()) + 1 : 0;
        // Going from or to an empty table has no common part to keep, not even the opening row, so
        // the whole model is reset.
        if (before == 0 || after == 0) {
            replace([&] { *f_ = std::move(next); });
            return;
        }
        if (after == before) {
            *f_ = std::move(next); // the same rows
            return;
        }
        if (after > before) {
            // Announced before the assignment, as Qt requires, with inclusive bounds: from 13 rows
            // to 21, rows 13 to 20 are inserted.
            beginInsertRows({}, before, after - 1);
            *f_ = std::move(next);
            endInsertRows();
        } else {
            // The reverse case: from 21 rows to 13, rows 13 to 20 go. The bounds come from the
            // counts taken before the assignment, because rowCount() follows *f_ and changes with
            // it.
            beginRemoveRows({}, after, before - 1);
            *f_ = std::move(next);
            endRemoveRows();
        }
    }

    // One row per movement plus the opening balance at row 0. A valid parent gives 0 because a
    // table's cells have no children.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() || !f_->from.isValid() ? 0 : static_cast<int>(f_->movements.size()) + 1;
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : ColumnCount; }

    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal || role != Qt::DisplayRole) {
            return {};
        }
        static const char* const titles[] = {"Date", "Compte", "Titre", "Montant", "Solde"};
        return section >= 0 && section < ColumnCount ? QString::fromUtf8(titles[section]) : QString();
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount()) {
            return {};
        }
        const int row = index.row();
        // Row 0 has no movement, so m is null there and each use below falls back on the opening
        // figures; row 1 is movements[0].
        const ForecastMovement* m = row > 0 ? &f_->movements[static_cast<std::size_t>(row - 1)] : nullptr;
        const double balance = m ? m->balance : f_->opening;
        if (role == Qt::TextAlignmentRole) {
            return index.column() >= Amount ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                            : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        }
        if (role == Qt::ForegroundRole) {
            // The sign is tested in cents, as the amount is displayed: a residue such as -0.004
            // rounds to 0 and is not shown in red.
            return index.column() == Balance && toCents(balance) < 0 ? QVariant(QBrush(below)) : QVariant();
        }
        if (role != Qt::DisplayRole) {
            return {};
        }
        switch (index.column()) {
        case Date: return Format::date(m ? m->date : f_->from);
        case Account: return m ? m->accountTitle : QString();
        case Title: return m ? m->title : QStringLiteral("Solde réel");
        case Amount: return m ? Format::money(m->amount, f_->currencySymbol) : QString();
        case Balance: return Format::money(balance, f_->currencySymbol);
        default: return {};
        }
    }

private:
    BalanceForecast* f_ = nullptr;
};

TViewBankForecast::TViewBankForecast(WindowContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("TViewBankForecast"));
    auto* lay = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    auto* accountCaption = new QLabel(QStringLiteral("&Compte :"), this);
    Cbx_Account = new QComboBox(this);
    Cbx_Account->setObjectName(QStringLiteral("Cbx_Account"));
    accountCaption->setBuddy(Cbx_Account);
    auto* monthsCaption = new QLabel(QStringLiteral("&Durée :"), this);
    Ed_Months = new QSpinBox(this);
    Ed_Months->setObjectName(QStringLiteral("Ed_Months"));
    // The upper bound must not exceed the horizon that reload() reads, since showMonths() can only
    // shorten it.
    Ed_Months->setRange(BalanceForecast::minMonths, BalanceForecast::maxMonths);
    Ed_Months->setValue(BalanceForecast::defaultMonths);
    Ed_Months->setSuffix(QStringLiteral(" mois"));
    monthsCaption->setBuddy(Ed_Months);
    top->addWidget(accountCaption);
    top->addWidget(Cbx_Account, 1);
    top->addSpacing(12);
    top->addWidget(monthsCaption);
    top->addWidget(Ed_Months);
    lay->addLayout(top);

    // The folder's accounts, and all of them together: one entry per currency when they are kept in
    // several, since amounts of different currencies are never added.
    const qint64 folder = ctx_.session.folderId();
    QStringList currencies;
    // When the read fails, currencies stays empty and no combined entry is offered; the single
    // accounts are still listed below.
    runGuarded(ctx_.dialogs, this, [&] { currencies = forecastCurrencies(ctx_.db, folder); });
    for (const QString& c : currencies) {
        Cbx_Account->addItem(currencies.size() > 1 ? QStringLiteral("Tous les comptes (%1)").arg(c)
                                                   : QStringLiteral("Tous les comptes"));
        // Each addItem() goes with one push_back() here and in the account loop, so the combo box
        // index is also the index in scopes_. The account -1 marks a combined entry, told apart by
        // its currency.
        scopes_.push_back(ForecastScope{-1, c});
    }
    int current = 0;
    if (ctx_.bank) {
        for (const BankAccountRow& a : ctx_.bank->bankAccounts(folder)) {
            if (a.Id == ctx_.session.accountId()) {
                // Taken before addItem(), the count is the index the account is about to get:
                // after one combined entry and one account, the next gets 2. If the session's
                // account is not in the list, the first entry stays chosen.
                current = Cbx_Account->count();
            }
            Cbx_Account->addItem(a.Title);
            scopes_.push_back(ForecastScope{a.Id, {}});
        }
    }
    Cbx_Account->setCurrentIndex(current);

    auto* split = new QSplitter(Qt::Vertical, this);
    Chart_Forecast = new AccountChartView(false, ctx_.clock.today().year(), split);
    Chart_Forecast->setObjectName(QStringLiteral("Chart_Forecast"));
    Chart_Forecast->setMinimumSize(640, 300);
    Grid_Forecast = new QTableView(split);
    Grid_Forecast->setObjectName(QStringLiteral("Grid_Forecast"));
    model_ = new ForecastModel(forecast_, this);
    Grid_Forecast->setModel(model_);
    Grid_Forecast->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid_Forecast->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_Forecast->verticalHeader()->setVisible(false);
    Grid_Forecast->verticalHeader()->setDefaultSectionSize(Grid_Forecast->fontMetrics().height() + 6);
    // Rows of one height, never measured: a reset of thousands of movements lays nothing out per row.
    Grid_Forecast->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Grid_Forecast->horizontalHeader()->setSectionResizeMode(ForecastModel::Title, QHeaderView::Stretch);
    Grid_Forecast->setColumnWidth(ForecastModel::Date, 90);
    Grid_Forecast->setColumnWidth(ForecastModel::Account, 140);
    Grid_Forecast->setColumnWidth(ForecastModel::Amount, 120);
    Grid_Forecast->setColumnWidth(ForecastModel::Balance, 120);
    Grid_Forecast->setMinimumHeight(160);
    // This order fixes the splitter's indexes used for the stretch factors: 0 is the curve, 1 the
    // table.
    split->addWidget(Chart_Forecast);
    split->addWidget(Grid_Forecast);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    lay->addWidget(split, 1);

    Lab_Lowest = new QLabel(this);
    Lab_Lowest->setObjectName(QStringLiteral("Lab_Lowest"));
    Lab_BelowZero = new QLabel(this);
    Lab_BelowZero->setObjectName(QStringLiteral("Lab_BelowZero"));
    Lab_BelowLimit = new QLabel(this);
    Lab_BelowLimit->setObjectName(QStringLiteral("Lab_BelowLimit"));
    for (QLabel* l : {Lab_BelowZero, Lab_BelowLimit}) {
        l->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
    }
    for (QLabel* l : {Lab_Lowest, Lab_BelowZero, Lab_BelowLimit}) {
        lay->addWidget(l);
    }

    auto* bottom = new QHBoxLayout;
    Btn_Print = new QPushButton(QStringLiteral(" &Imprimer"), this);
    Btn_Print->setObjectName(QStringLiteral("Btn_Print"));
    Btn_Csv = new QPushButton(QStringLiteral(" &CSV"), this);
    Btn_Csv->setObjectName(QStringLiteral("Btn_Csv"));
    Btn_Csv->setToolTip(QStringLiteral("Enregistrer les mouvements pour un tableur"));
    Btn_Close = new QPushButton(QStringLiteral(" &Fermer"), this);
    Btn_Close->setObjectName(QStringLiteral("Btn_Close"));
    for (QPushButton* b : {Btn_Print, Btn_Csv}) {
        // Buttons in a QDialog are auto-default; these two are not, so that Enter does not start a
        // print or a save by accident.
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    bottom->addStretch(1);
    bottom->addWidget(Btn_Close);
    lay->addLayout(bottom);

    connect(Cbx_Account, &QComboBox::currentIndexChanged, this, [this] { reload(); });
    connect(Ed_Months, &QSpinBox::valueChanged, this, [this] { showMonths(); });
    connect(Btn_Print, &QPushButton::clicked, this, &TViewBankForecast::Btn_PrintClick);
    connect(Btn_Csv, &QPushButton::clicked, this, &TViewBankForecast::Btn_CsvClick);
    connect(Btn_Close, &QPushButton::clicked, this, &QDialog::accept);
    prepareWindow(ctx_, this, QStringLiteral("  Prévision du solde"), true);
    resizeWithin(this, 900, 720);
    // Until now reload() and showMonths() returned at once, whatever signals the setup caused. The
    // flag must drop before the explicit call, which would otherwise show nothing.
    loading_ = false;
    reload();
}

void TViewBankForecast::reload() {
    if (loading_) {
        return;
    }
    // With an empty combo box the index is -1, and a default scope is used instead of reading
    // outside scopes_.
    const int i = Cbx_Account->currentIndex();
    const ForecastScope scope = i >= 0 && i < static_cast<int>(scopes_.size()) ? scopes_[static_cast<std::size_t>(i)]
                                                                              : ForecastScope{};
    BalanceForecast read;
    runGuarded(ctx_.dialogs, this, [&] {
        read = balanceForecast(ctx_.db, ctx_.session.folderId(), scope, ctx_.clock.today(), BalanceForecast::maxMonths);
    });
    // If the read threw, read is still an empty forecast; storing it anyway keeps the previous
    // account's figures from staying under the new account's name.
    full_ = std::move(read);
    Grid_Forecast->setColumnHidden(ForecastModel::Account, scope.account >= 0);
    // Another account's movements are other rows altogether.
    model_->replace([&] { forecast_ = BalanceForecast(); });
    showMonths();
}

void TViewBankForecast::showMonths() {
    if (loading_) {
        return;
    }
    // A shorter horizon is the longer one cut (the same movements, balances and figures), so changing
    // the duration reads nothing.
    model_->recut(full_.until(forecastEnd(ctx_.clock.today(), Ed_Months->value())));
    // A forecast without a currency of its own, such as an empty one, takes the session's symbol.
    const QString symbol = forecast_.currencySymbol.isEmpty() ? ctx_.session.currencySymbol : forecast_.currencySymbol;
    if (symbol != shownSymbol_) {
        Chart_Forecast->setCurrency(symbol);
        shownSymbol_ = symbol;
    }
    Chart_Forecast->setForecast(forecast_.daily());
    const QStringList lines = summary();
    // value() gives an empty string past the end of the list, so an empty summary clears all three
    // labels.
    Lab_Lowest->setText(lines.value(0));
    Lab_BelowZero->setText(lines.value(1));
    Lab_BelowLimit->setText(lines.value(2));
    Lab_BelowZero->setVisible(!lines.value(1).isEmpty());
    Lab_BelowLimit->setVisible(!lines.value(2).isEmpty());
}

// Returns either nothing or exactly three entries in a fixed order: lowest point, below zero,
// below the overdraft limit. A warning that does not apply is an empty string rather than left
// out, because showMonths() picks the lines by position.
QStringList TViewBankForecast::summary() const {
    const BalanceForecast& f = forecast_;
    if (!f.from.isValid()) {
        return {};
    }
    const QString symbol = f.currencySymbol;
    QStringList out{QStringLiteral("Point le plus bas : %1 le %2")
                        .arg(Format::money(f.lowest, symbol), Format::date(f.lowestDate))};
    out << (f.firstBelowZero.isValid()
                ? QStringLiteral("Solde négatif à partir du %1").arg(Format::date(f.firstBelowZero))
                : QString());
    // A limit that rounds to 0 cents gives no line, even with a valid date, since no overdraft is
    // then allowed for the text to quote.
    out << (f.firstBelowLimit.isValid() && toCents(f.overdraftLimit) > 0
                ? QStringLiteral("Découvert autorisé (%1) dépassé à partir du %2")
                      .arg(Format::money(f.overdraftLimit, symbol), Format::date(f.firstBelowLimit))
                : QString());
    return out;
}

void TViewBankForecast::Btn_PrintClick() {
    // On paper the choices that made the curve are no longer beside it: the page says them.
    QStringList parts{Cbx_Account->currentText() + QStringLiteral(" – ") +
                      QStringLiteral("du %1 au %2").arg(Format::date(forecast_.from), Format::date(forecast_.to))};
    for (const QString& line : summary()) {
        // Warnings that do not apply are empty entries and would print as blank lines.
        if (!line.isEmpty()) {
            parts << line;
        }
    }
    ChartOutput::print(ctx_, this, QStringLiteral("Prévision du solde"), Chart_Forecast->view(),
                       parts.join(QLatin1Char('\n')));
}

void TViewBankForecast::Btn_CsvClick() {
    const QString name = ChartOutput::fileNameOf(QStringLiteral("Prévision du solde ") + Cbx_Account->currentText(),
                                                 QStringLiteral("prevision"));
    QString path = ctx_.dialogs.saveFile(this, QStringLiteral("Enregistrer au format CSV"),
                                         ctx_.paths.exportDir() + name + QStringLiteral(".csv"),
                                         QStringLiteral("Fichier CSV (*.csv)"));
    if (path.isEmpty()) {
        return;
    }
    // Only a name without a suffix is completed: "prevision" becomes "prevision.csv", while
    // "prevision.txt" is kept as typed.
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QStringLiteral(".csv");
    }
    // Writes forecast_, not full_, so the file holds the duration on screen.
    if (!writeForecastCsv(forecast_, path)) {
        ctx_.dialogs.error(this, QStringLiteral("Impossible d'écrire le fichier ") + path + QStringLiteral("."));
    }
}

void installForecastCommands(CommandHost& host) {
    QAction* a = host.action(cmd::ActionsForecast);
    // Without the action nothing is connected, and the command is not reported ready.
    if (!a) {
        return;
    }
    // The host's widget is the connection's context, so the handler goes away with it; host is
    // captured by reference and must live as long as that widget.
    QObject::connect(a, &QAction::triggered, host.widget(), [&host] {
        // Tested at each trigger, as the folder can be opened or closed after installation.
        if (!host.context().session.hasFolder()) {
            return;
        }
        TViewBankForecast window(host.context(), host.widget());
        window.exec();
    });
    host.commandReady({cmd::ActionsForecast});
}
