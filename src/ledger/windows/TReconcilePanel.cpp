// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ledger/windows/TReconcilePanel.h"

#include "data/Format.h"
#include "data/Session.h"
#include "ledger/Ledger.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/GuardedCommand.h"
#include "ui/windows/PrepareWindow.h"
#include "ui/windows/WindowContext.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTextDocument>
#include <QVBoxLayout>

// Drives the bank reconciliation panel and the dialog that lists an account's statements. A click
// on a box goes from the model's setData to its ticked callback, then to tickRow, which has rec_
// record it and writes the resulting state back into the model. showAccount has to run first: it
// makes rec_, without which the buttons and ticks do nothing but close the panel, and it refills
// the fields, the lines and the figures. The statements dialog reads its list once, when built,
// and prints one entry from HTML.
void StatementLinesModel::reset(std::vector<Line> lines, QString symbol) {
    beginResetModel();
    lines_ = std::move(lines);
    symbol_ = std::move(symbol);
    endResetModel();
}

// Takes the state the reconciliation holds after the tick, not the one the user asked for. The row
// is not checked here, so the caller must have tested it, as tickRow does. The signal spans the
// whole row and names no role, so a view reads all of the row's data again.
void StatementLinesModel::setTicked(int row, bool on) {
    lines_[static_cast<size_t>(row)].ticked = on;
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// The table is flat: a valid parent is a cell, and a cell has no children. Without this test each
// cell would claim a full set of rows under it.
int StatementLinesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

int StatementLinesModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

// line() has no bounds check, so an index that passes isValid() must also belong to the current
// list. Column 0 carries two things at once: the box under CheckStateRole and the date under
// DisplayRole.
QVariant StatementLinesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const Line& l = line(index.row());
    if (role == Qt::CheckStateRole && index.column() == 0) {
        return l.ticked ? Qt::Checked : Qt::Unchecked;
    }
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 0: return Format::date(l.date);
        case 1: return l.title;
        default: return Format::money(l.amount, symbol_);
        }
    }
    if (role == Qt::TextAlignmentRole && index.column() == 2) {
        // The combined flags go into the QVariant as a plain int, a form that Qt's delegates read
        // as an alignment.
        return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant StatementLinesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    return section == 0 ? QStringLiteral("Date") : section == 1 ? QStringLiteral("Libellé") : QStringLiteral("Montant");
}

Qt::ItemFlags StatementLinesModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // This flag, together with the value given for CheckStateRole, is what makes the delegate draw
    // a live box and turn a click on it into a setData call.
    if (index.column() == 0) {
        f |= Qt::ItemIsUserCheckable;
    }
    return f;
}

// Changes nothing in lines_ by itself. The request is passed to the callback, and the box moves
// only if the callback ends in setTicked. It returns true once the request is passed on, even when
// the tick did not take; with no callback set the edit is refused.
bool StatementLinesModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || index.column() != 0 || !ticked) {
        return false;
    }
    ticked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

// Builds the widgets only; rec_ stays null and the fields stay blank until showAccount is called.
// The widgets and the model have the panel as parent, so Qt deletes them and the raw pointers kept
// in the members own nothing.
TReconcilePanel::TReconcilePanel(WindowContext& ctx, Ledger& ledger, QWidget* parent)
    : QFrame(parent), ctx_(ctx), ledger_(ledger) {
    setObjectName(QStringLiteral("Pan_Reconcile"));
    auto* lay = new QVBoxLayout(this);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("Lab_StatementAccount"));
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    lay->addWidget(title_);

    auto* form = new QFormLayout;
    Ed_StatementNumber = new QSpinBox(this);
    Ed_StatementNumber->setObjectName(QStringLiteral("Ed_StatementNumber"));
    Ed_StatementNumber->setRange(1, 999999);
    Ed_StatementDate = new QLineEdit(this);
    Ed_StatementDate->setObjectName(QStringLiteral("Ed_StatementDate"));
    // The mask holds the typing to digits and slashes but knows no calendar: 99/99/9999 fits it.
    // The date itself is tested when the statement is started.
    Ed_StatementDate->setInputMask(QStringLiteral("99/99/9999"));
    Ed_OpeningBalance = new QLineEdit(this);
    Ed_OpeningBalance->setObjectName(QStringLiteral("Ed_OpeningBalance"));
    Ed_ClosingBalance = new QLineEdit(this);
    Ed_ClosingBalance->setObjectName(QStringLiteral("Ed_ClosingBalance"));
    for (QLineEdit* e : {Ed_OpeningBalance, Ed_ClosingBalance}) {
        e->setAlignment(Qt::AlignRight);
    }
    form->addRow(QStringLiteral("Relevé n° :"), Ed_StatementNumber);
    form->addRow(QStringLiteral("Date du relevé :"), Ed_StatementDate);
    form->addRow(QStringLiteral("Solde initial :"), Ed_OpeningBalance);
    form->addRow(QStringLiteral("Solde final :"), Ed_ClosingBalance);
    lay->addLayout(form);
    Btn_StatementStart = new QPushButton(QStringLiteral("Commencer"), this);
    Btn_StatementStart->setObjectName(QStringLiteral("Btn_StatementStart"));
    lay->addWidget(Btn_StatementStart);

    Grid_StatementOperations = new QTableView(this);
    Grid_StatementOperations->setObjectName(QStringLiteral("Grid_StatementOperations"));
    lines_ = new StatementLinesModel(this);
    // The model is a child of the panel, so the pointer captured here belongs to the object that
    // owns the model.
    lines_->ticked = [this](int row, bool on) { tickRow(row, on); };
    Grid_StatementOperations->setModel(lines_);
    Grid_StatementOperations->verticalHeader()->hide();
    // The title takes the spare width; the two other columns are fitted to their contents each
    // time loadLines fills the grid.
    Grid_StatementOperations->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    Grid_StatementOperations->setSelectionBehavior(QAbstractItemView::SelectRows);
    lay->addWidget(Grid_StatementOperations, 1);

    Lab_StatementComputed = new QLabel(this);
    Lab_StatementComputed->setObjectName(QStringLiteral("Lab_StatementComputed"));
    Lab_StatementDifference = new QLabel(this);
    Lab_StatementDifference->setObjectName(QStringLiteral("Lab_StatementDifference"));
    Lab_StatementDifference->setFont(bold);
    lay->addWidget(Lab_StatementComputed);
    lay->addWidget(Lab_StatementDifference);
    auto* buttons = new QHBoxLayout;
    Btn_StatementFinish = new QPushButton(QStringLiteral("Terminer"), this);
    Btn_StatementFinish->setObjectName(QStringLiteral("Btn_StatementFinish"));
    Btn_StatementStop = new QPushButton(QStringLiteral("Interrompre"), this);
    Btn_StatementStop->setObjectName(QStringLiteral("Btn_StatementStop"));
    buttons->addWidget(Btn_StatementFinish);
    buttons->addWidget(Btn_StatementStop);
    lay->addLayout(buttons);

    // Turns a body into a slot that runs it through runGuarded, with the panel as the parent of
    // what it shows. The body is copied into the slot because the connection outlives this
    // constructor.
    const auto guarded = [this](auto body) { return [this, body] { runGuarded(ctx_.dialogs, this, body); }; };
    connect(Btn_StatementStart, &QPushButton::clicked, this, guarded([this] { Btn_StatementStartClick(); }));
    connect(Btn_StatementFinish, &QPushButton::clicked, this, guarded([this] { Btn_StatementFinishClick(); }));
    connect(Btn_StatementStop, &QPushButton::clicked, this, [this] { Btn_StatementStopClick(); });
    // The signal can come from merely leaving the field, so the amount is stored only when it
    // differs from the one held: leaving 1250 as it was writes nothing. Text that is no amount is
    // passed over without a message and the stored balance stays. Before a statement is under way
    // nothing is stored either, as the start button reads the field itself.
    connect(Ed_ClosingBalance, &QLineEdit::editingFinished, this, guarded([this] {
                if (rec_ && rec_->current()) {
                    bool ok = false;
                    const double v = Format::parseAmount(Ed_ClosingBalance->text(), &ok, Format::AmountSign::Signed);
                    if (ok && !sameMoney(v, rec_->current()->ClosingBalance)) {
                        rec_->setClosingBalance(v);
                        showFigures();
                    }
                }
            }));
}

TReconcilePanel::~TReconcilePanel() = default;

// Makes a new Reconciliation at each call, so a pointer got earlier from reconciliation() is no
// longer valid afterwards. Three cases follow: a statement under way is shown with its fields
// locked, an account without one gets a proposal to edit, and a negative account id leaves rec_
// null and shows an empty statement.
void TReconcilePanel::showAccount(std::optional<double> closingBalance) {
    const qint64 account = ctx_.session.accountId();
    rec_ = account >= 0 ? std::make_unique<Reconciliation>(ledger_, account) : nullptr;
    title_->setText(ledger_.BankAccountTitleOf(account));
    const bool under = rec_ && rec_->current();
    // A copy, not a reference: the comparison further down needs the closing balance as it was
    // stored before this call changes it.
    const BankStatement s = under ? *rec_->current() : rec_ ? rec_->proposal() : BankStatement{};
    // An empty statement may carry a number under the spin box's minimum; 0 is shown as 1.
    Ed_StatementNumber->setValue(std::max(1, s.Number));
    Ed_StatementDate->setText(Format::date(s.StatementDate));
    Ed_OpeningBalance->setText(Format::amount(s.OpeningBalance));
    Ed_ClosingBalance->setText(Format::amount(closingBalance ? *closingBalance : s.ClosingBalance));
    // Number, date and opening balance can be edited only before the start. The closing balance is
    // left out of this list because it can still be corrected while ticking.
    for (QWidget* w : std::initializer_list<QWidget*>{Ed_StatementNumber, Ed_StatementDate, Ed_OpeningBalance}) {
        w->setEnabled(!under);
    }
    Btn_StatementStart->setVisible(!under);
    Grid_StatementOperations->setEnabled(under);
    // A given closing balance is stored at once only when a statement is under way; otherwise it
    // waits in the field until the start button reads it. This has to come before showFigures,
    // which takes the difference from rec_ and not from the field.
    if (under && closingBalance && !sameMoney(*closingBalance, s.ClosingBalance)) {
        rec_->setClosingBalance(*closingBalance);
    }
    loadLines();
    showFigures();
}

// Without a statement under way the list stays empty and the reset clears the grid. Otherwise an
// operation is ticked when its Id_Statement is the current statement's id: for statement 7, an
// operation carrying 7 shows a ticked box and one carrying another value shows an empty box.
void TReconcilePanel::loadLines() {
    std::vector<StatementLinesModel::Line> lines;
    if (rec_ && rec_->current()) {
        const qint64 statement = rec_->current()->Id;
        for (const BankOperationRow& o : rec_->candidates()) {
            lines.push_back({o.Id, o.OperationDate, o.Title, o.Amount, o.Id_Statement == statement});
        }
    }
    lines_->reset(std::move(lines), ledger_.currencySymbolOf(ctx_.session.accountId()));
    // Fitting the columns has to follow the reset, since the widths are measured on the lines now
    // in the model.
    Grid_StatementOperations->resizeColumnToContents(0);
    Grid_StatementOperations->resizeColumnToContents(2);
}

// Reads each figure from rec_ and none from the grid, so it must be called after whatever changes
// a tick or the closing balance. With no statement under way it blanks both labels, disables the
// finish button and makes the other one a plain close button.
void TReconcilePanel::showFigures() {
    const bool under = rec_ && rec_->current();
    const QString symbol = ledger_.currencySymbolOf(ctx_.session.accountId());
    if (!under) {
        Lab_StatementComputed->clear();
        Lab_StatementDifference->clear();
        Btn_StatementFinish->setEnabled(false);
        Btn_StatementStop->setText(QStringLiteral("Fermer"));
        return;
    }
    const BankStatement& s = *rec_->current();
    Lab_StatementComputed->setText(QStringLiteral("%1 + %2 = %3")
                                       .arg(Format::money(s.OpeningBalance, symbol), Format::money(rec_->tickedSum(), symbol),
                                            Format::money(rec_->computedClosing(), symbol)));
    Lab_StatementDifference->setText(QStringLiteral("Différence : %1").arg(Format::money(rec_->difference(), symbol)));
    Btn_StatementFinish->setEnabled(true);
    // The button stays enabled when a difference remains, and its caption announces the other
    // path. Btn_StatementFinishClick asks balanced() again, so the caption and the action follow
    // the same test.
    Btn_StatementFinish->setText(rec_->balanced() ? QStringLiteral("Terminer") : QStringLiteral("Ajuster..."));
    Btn_StatementStop->setText(QStringLiteral("Interrompre"));
}

void TReconcilePanel::Btn_StatementStartClick() {
    if (!rec_) {
        return;
    }
    // The proposal is the base, so that what the form does not show keeps its proposed value; the
    // four values of the form then replace theirs. Nothing reaches rec_ until the date and both
    // amounts have been accepted.
    BankStatement s = rec_->proposal();
    s.Number = Ed_StatementNumber->value();
    s.StatementDate = Format::parseDate(Ed_StatementDate->text());
    if (!s.StatementDate.isValid()) {
        ctx_.dialogs.error(this, Format::invalidDateText());
        return;
    }
    bool ok = false;
    s.OpeningBalance = Format::parseAmount(Ed_OpeningBalance->text(), &ok, Format::AmountSign::Signed);
    // Each amount has its own flag: with a shared one, a valid closing balance would hide a bad
    // opening balance. Both are read as signed, since an overdrawn account has a negative balance.
    bool okClosing = false;
    s.ClosingBalance = Format::parseAmount(Ed_ClosingBalance->text(), &okClosing, Format::AmountSign::Signed);
    if (!ok || !okClosing) {
        ctx_.dialogs.error(this, QStringLiteral("Le solde saisi n'est pas un montant valide."));
        return;
    }
    rec_->start(s);
    // Called without a balance, because the typed one has just gone into the statement. The panel
    // is thereby rebuilt from a new Reconciliation instead of being adjusted field by field.
    showAccount();
}

// Public, so it tests the row itself: line() would read past the end of the list for a wrong one.
void TReconcilePanel::tickRow(int row, bool on) {
    if (!rec_ || !rec_->current() || row < 0 || row >= lines_->rowCount()) {
        return;
    }
    // The id is copied out before anything changes, and the reconciliation and the ledger are then
    // addressed by operation and not by grid row.
    const qint64 id = lines_->line(row).id;
    runGuarded(ctx_.dialogs, this, [&] {
        rec_->tick(id, on);
        // The state is read back from the reconciliation instead of using "on", so the box shows
        // what is really held. If tick() throws, this step is not reached and the box keeps its
        // former state.
        lines_->setTicked(row, rec_->isTicked(id));
        // The ledger's line shows its check: read again in place, or moved when the ledger is sorted on it.
        const SortColumn sort = ctx_.session.sortColumn;
        if (sort == SortColumn::Checked || sort == SortColumn::CheckedDate) {
            ledger_.placeOperation(id);
        } else {
            ledger_.RefreshOperationList(ctx_.session.accountId(), id, false);
        }
    });
    // The outcome of runGuarded is not needed here: the figures come from rec_, whatever became of
    // the tick.
    showFigures();
}

void TReconcilePanel::Btn_StatementFinishClick() {
    if (!rec_ || !rec_->current()) {
        return;
    }
    // Decided at the moment of the click. A difference asks for a confirmation that names its
    // amount, and a refusal leaves the statement under way with its ticks; a balanced statement
    // ends without a question.
    const bool adjust = !rec_->balanced();
    if (adjust &&
        !ctx_.dialogs.confirm(this, QStringLiteral("Il reste une différence de %1 : enregistrer une opération « Ajustement "
                                                   "de rapprochement » de ce montant et terminer le rapprochement ?")
                                        .arg(Format::money(rec_->difference(), ledger_.currencySymbolOf(ctx_.session.accountId()))))) {
        return;
    }
    rec_->finish(adjust);
    // The ledger is refreshed before closed() runs, so whoever handles the closing finds the list
    // up to date, including an adjustment that finish() may have added.
    ledger_.RefreshOperationList(ctx_.session.accountId(), -1, true);
    if (closed) {
        closed();
    }
}

// Serves both captions of the button, "Interrompre" and "Fermer". There is nothing to save in
// either case, since each tick was handed to rec_ when it was made.
void TReconcilePanel::Btn_StatementStopClick() {
    // The statement stays under way in the file: the next "Rapprocher avec un relevé..." takes it up.
    if (closed) {
        closed();
    }
}

// The list is read once and row r of the grid stands for statements_[r]. Sorting is not turned on
// in the grid, which keeps that match true; Btn_PrintClick depends on it to find the statement
// from the selected row.
TListBankStatement::TListBankStatement(WindowContext& ctx, Ledger& ledger, qint64 accountId, QWidget* parent)
    : QDialog(parent), ctx_(ctx), ledger_(ledger), statements_(statementsOf(ledger, accountId)) {
    setObjectName(QStringLiteral("TListBankStatement"));
    auto* lay = new QVBoxLayout(this);
    Grid_Statements = new QTableWidget(static_cast<int>(statements_.size()), 6, this);
    Grid_Statements->setObjectName(QStringLiteral("Grid_Statements"));
    Grid_Statements->setHorizontalHeaderLabels({QStringLiteral("N°"), QStringLiteral("Date"), QStringLiteral("Solde initial"),
                                                QStringLiteral("Solde final"), QStringLiteral("Opérations"),
                                                QStringLiteral("État")});
    Grid_Statements->verticalHeader()->hide();
    Grid_Statements->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_Statements->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid_Statements->setSelectionMode(QAbstractItemView::SingleSelection);
    const QString symbol = ledger.currencySymbolOf(accountId);
    for (int r = 0; r < static_cast<int>(statements_.size()); ++r) {
        const BankStatement& s = statements_[static_cast<size_t>(r)];
        const QStringList cells{QString::number(s.Number), Format::date(s.StatementDate), Format::money(s.OpeningBalance, symbol),
                                Format::money(s.ClosingBalance, symbol), QString::number(s.count), s.stateText()};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Columns 2 to 4 hold the two balances and the number of operations; they are aligned
            // right as figures.
            if (c >= 2 && c <= 4) {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            Grid_Statements->setItem(r, c, item);
        }
    }
    Grid_Statements->resizeColumnsToContents();
    // Selecting the first row gives currentRow() a valid value at once, so the print button works
    // without a click in the grid.
    if (!statements_.empty()) {
        Grid_Statements->selectRow(0);
    }
    lay->addWidget(Grid_Statements);
    auto* buttons = new QHBoxLayout;
    auto* print = new QPushButton(QStringLiteral("&Imprimer"), this);
    print->setObjectName(QStringLiteral("Btn_Print"));
    print->setEnabled(!statements_.empty());
    auto* close = new QPushButton(QStringLiteral("&Fermer"), this);
    close->setObjectName(QStringLiteral("Btn_Close"));
    buttons->addStretch(1);
    buttons->addWidget(print);
    buttons->addWidget(close);
    lay->addLayout(buttons);
    connect(print, &QPushButton::clicked, this, [this] { runGuarded(ctx_.dialogs, this, [this] { Btn_PrintClick(); }); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    resize(620, 360);
    prepareWindow(ctx, this, QStringLiteral("Relevés du compte %1").arg(ledger.BankAccountTitleOf(accountId)));
}

// Static, and takes the account from the statement's own Id_Bank, so a report can be made without
// opening the dialog. Names, titles and references are free text and are escaped: a title such as
// "A < B" would otherwise be read as markup.
QString TListBankStatement::reportHtml(const Ledger& ledger, const BankStatement& s) {
    const QString symbol = ledger.currencySymbolOf(s.Id_Bank);
    QString html = QStringLiteral("<h2>%1 : %2</h2>")
                       .arg(ledger.BankAccountTitleOf(s.Id_Bank).toHtmlEscaped(), s.name().toHtmlEscaped());
    html += QStringLiteral("<p>Solde initial : %1<br>Solde final : %2<br>État : %3</p>")
                .arg(Format::money(s.OpeningBalance, symbol), Format::money(s.ClosingBalance, symbol), s.stateText());
    html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\"><tr><th>Date</th>"
                           "<th>Libellé</th><th>Référence</th><th>Montant</th></tr>");
    // The sum starts from the opening balance, so the operation marked as the opening balance is
    // listed but not added. With an opening of 100, its marked line of 100 and one operation of
    // 25.50, the total is 125.50; adding the marked line too would give 225.50.
    MoneySum total(s.OpeningBalance);
    for (const BankOperationRow& o : operationsOfStatement(ledger, s.Id)) {
        if (o.Id_Automatic != OpeningBalanceMarker) {
            total += o.Amount;
        }
        // One arg() call fills the four places in a single pass. With chained calls, a title
        // containing "%3" would be taken for a place to fill.
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td align=\"right\">%4</td></tr>")
                    .arg(Format::date(o.OperationDate), o.Title.toHtmlEscaped(), o.Reference.toHtmlEscaped(),
                         Format::money(o.Amount, symbol));
    }
    html += QStringLiteral("</table><p>Solde calculé : %1</p>").arg(Format::money(total.value(), symbol));
    return html;
}

void TListBankStatement::Btn_PrintClick() {
    // The current row is -1 when nothing is selected, which the test below turns into no printing.
    // Cancelling the printer choice also ends here, before the report is built.
    const int row = Grid_Statements->currentRow();
    if (row < 0 || row >= static_cast<int>(statements_.size())) {
        return;
    }
    QPrinter printer;
    if (!ctx_.dialogs.choosePrinter(this, printer)) {
        return;
    }
    QTextDocument doc;
    doc.setHtml(reportHtml(ledger_, statements_[static_cast<size_t>(row)]));
    doc.print(&printer);
}
