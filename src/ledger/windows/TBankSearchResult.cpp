// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ledger/windows/TBankSearchResult.h"

#include "data/Format.h"
#include "ui/windows/DialogButtons.h"
#include "ui/windows/PrepareWindow.h"

#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QAbstractTableModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The found lines as the grid's rows, texts made when a row is drawn: a search of tens of thousands of
// hits builds no item per cell.
class SearchResultModel : public QAbstractTableModel {
public:
    // symbols: each account's currency symbol, for the lines of a search over every account (ids);
    // symbol: the one of the other lines.
    SearchResultModel(const std::vector<SearchLine>& lines, const QStringList& accounts,
                      const std::vector<qint64>& ids, QHash<qint64, QString> symbols, QString symbol,
                      QObject* parent)
        : QAbstractTableModel(parent), lines_(lines), accounts_(accounts), ids_(ids),
          symbols_(std::move(symbols)), symbol_(std::move(symbol)) {
        // The order of these captions is the column numbering that data() switches on: "Montant"
        // is column 4 and "Pointée" column 6. Moving one means changing the cases and the
        // alignments there too.
        headers_ = {QStringLiteral("Date"),    QStringLiteral("Titre"),     QStringLiteral("Référence"),
                    QStringLiteral("Type"),    QStringLiteral("Montant"),   QStringLiteral("Catégorie"),
                    QStringLiteral("Pointée"), QStringLiteral("Pointée le")};
        // Column 8 exists only when account titles were given, so a search of the current account
        // shows eight columns and one over several accounts shows nine.
        if (!accounts_.isEmpty()) {
            headers_ << QStringLiteral("Compte");
        }
    }
    // A table has no child rows, so a valid parent gets 0, as Qt asks of flat models.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(lines_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(headers_.size());
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < headers_.size()) {
            return headers_[section];
        }
        return QAbstractTableModel::headerData(section, o, role);
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount()) {
            return {};
        }
        // Alignment is answered before the other roles are turned away: amounts go to the right so
        // that their digits line up, the Oui/Non column is centred and the rest goes to the left.
        if (role == Qt::TextAlignmentRole) {
            const int c = index.column();
            return QVariant::fromValue(c == 4   ? Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter)
                                       : c == 6 ? Qt::Alignment(Qt::AlignCenter)
                                                : Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        }
        if (role != Qt::DisplayRole) {
            return {};
        }
        const SearchLine& l = lines_[static_cast<size_t>(index.row())];
        switch (index.column()) {
        case 0: return Format::date(l.OperationDate);
        case 1: return l.OperationTitle;
        case 2: return l.OperationReference;
        case 3: return l.OperationType;
        case 4: return Format::money(l.OperationAmount, symbolOf(index.row()));
        case 5: return l.OperationCategory;
        case 6: return l.OperationChecked ? QStringLiteral("Oui") : QStringLiteral("Non");
        // The checking date is shown for a checked line only; otherwise the cell stays empty
        // whatever the field holds.
        case 7: return l.OperationChecked ? Format::date(l.OperationCheckedDate) : QString();
        case 8: return accounts_.value(index.row());
        default: return {};
        }
    }

private:
    // Finds the row's currency through its account: with ids_ {7, 9}, row 1 looks up account 9. An
    // empty ids_ (search of the current account) or an account missing from the table falls back
    // to symbol_. The result refers to a string held by the model, so it must not be kept beyond
    // it.
    const QString& symbolOf(int row) const {
        if (row < static_cast<int>(ids_.size())) {
            const auto it = symbols_.constFind(ids_[static_cast<size_t>(row)]);
            if (it != symbols_.constEnd()) {
                return *it;
            }
        }
        return symbol_;
    }

    // These three are references to the dialog's own members, not copies. Row n of the grid is
    // entry n of each, and the model sends no change signals, so the lists must stay as they are
    // once build() has run.
    const std::vector<SearchLine>& lines_;
    const QStringList& accounts_;
    const std::vector<qint64>& ids_;
    QHash<qint64, QString> symbols_;
    QString symbol_;
    QStringList headers_;
};

} // namespace

// accounts_ and accountTitles_ stay empty here, which removes the "Compte" column and makes
// selectedAccountId() return -1.
TBankSearchResult::TBankSearchResult(WindowContext& ctx, std::vector<SearchLine> lines, QWidget* parent)
    : QDialog(parent), ctx_(ctx), lines_(std::move(lines)) {
    build();
}

// Splits each found line into three parallel lists, filled in the same pass so that one index
// serves them all. This must be finished before build(), which gives the lists to the model.
TBankSearchResult::TBankSearchResult(WindowContext& ctx, std::vector<FolderSearchLine> lines, QWidget* parent)
    : QDialog(parent), ctx_(ctx) {
    lines_.reserve(lines.size());
    accounts_.reserve(lines.size());
    accountTitles_.reserve(static_cast<qsizetype>(lines.size()));
    for (FolderSearchLine& l : lines) {
        lines_.push_back(std::move(l.line));
        accounts_.push_back(l.accountId);
        accountTitles_ << l.accountTitle;
    }
    build();
}

void TBankSearchResult::build() {
    setObjectName(QStringLiteral("TBankSearchResult"));
    auto* root = new QVBoxLayout(this);
    auto* caption = new QLabel(QStringLiteral("%1 opération(s) trouvée(s)").arg(lines_.size()), this);
    caption->setObjectName(QStringLiteral("Lab_SearchCount"));
    root->addWidget(caption);

    Grid_SearchResult = new QTableView(this);
    Grid_SearchResult->setObjectName(QStringLiteral("Grid_SearchResult"));
    // Each line's amount in its own account's currency.
    QHash<qint64, QString> symbols;
    // The fallback symbol is the session's, replaced by the current account's own when that
    // account is in the folder's list.
    QString symbol = ctx_.session.currencySymbol;
    for (const BankAccountRow& a : ctx_.bank->bankAccounts(ctx_.session.folderId())) {
        symbols.insert(a.Id, Format::accountSymbol(a.CurrencySymbol));
        if (a.Id == ctx_.session.accountId()) {
            symbol = symbols.value(a.Id);
        }
    }
    Grid_SearchResult->setModel(
        new SearchResultModel(lines_, accountTitles_, accounts_, std::move(symbols), symbol,
                              Grid_SearchResult));
    Grid_SearchResult->verticalHeader()->hide();
    Grid_SearchResult->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid_SearchResult->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid_SearchResult->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_SearchResult->setAlternatingRowColors(true);
    // The widths come from the model's texts, so this has to follow setModel().
    Grid_SearchResult->resizeColumnsToContents();
    Grid_SearchResult->horizontalHeader()->setStretchLastSection(true);
    Grid_SearchResult->setMinimumSize(760, 320);
    // The first hit is selected at once, so Enter accepts it without a click; with no hit there is
    // no row to select.
    if (!lines_.empty()) {
        Grid_SearchResult->selectRow(0);
    }
    root->addWidget(Grid_SearchResult, 1);

    auto* buttons = new QHBoxLayout;
    addOkCancelButtons(buttons, this, EnterKey::PressesOk, Btn_Ok, Btn_Cancel);
    root->addLayout(buttons);

    connect(Btn_Ok, &QPushButton::clicked, this, &TBankSearchResult::Btn_OkClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Grid_SearchResult, &QTableView::doubleClicked, this, &TBankSearchResult::Btn_OkClick);
    prepareWindow(ctx_, this, QStringLiteral("  Résultat de la recherche"));
}

// The view shows the model unsorted and unfiltered, so the grid row is directly the index in
// lines_. With no current row, row() is -1 and so is the result.
qint64 TBankSearchResult::selectedOperationId() const {
    const int r = Grid_SearchResult->currentIndex().row();
    return r >= 0 && r < static_cast<int>(lines_.size()) ? lines_[static_cast<size_t>(r)].IdOperation : -1;
}

qint64 TBankSearchResult::selectedAccountId() const {
    const int r = Grid_SearchResult->currentIndex().row();
    return r >= 0 && r < static_cast<int>(accounts_.size()) ? accounts_[static_cast<size_t>(r)] : -1;
}

// Also reached by a double-click. With no operation selected the dialog stays open, so a caller
// that sees it accepted can count on an id of 0 or more.
void TBankSearchResult::Btn_OkClick() {
    if (selectedOperationId() >= 0) {
        accept();
    }
}
