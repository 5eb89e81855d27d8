// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exchange/windows/TImportStatement.h"

#include "data/DataModules.h"
#include "data/Format.h"
#include "data/Money.h"
#include "data/Session.h"
#include "exchange/StatementFormats.h"
#include "exchange/TextCodec.h"
#include "exchange/windows/TNewGauge.h"
#include "ui/windows/DialogButtons.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/GuardedCommand.h"
#include "ui/windows/PrepareWindow.h"
#include "ui/windows/WindowContext.h"

#include <QAbstractTableModel>
#include <QBrush>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using StatementImport::State;

namespace {

// The target list's entries that are no account of the folder.
constexpr qint64 noTarget = -1;
// Negative like noTarget, so one test, id >= 0, tells a real account from both special entries,
// while the two stay distinct from each other.
constexpr qint64 newAccount = -2;

// The order is shared with the captions in headerData: a column added or moved here has to be
// added or moved there too. ColumnCount comes last so that its value is the number of columns, six
// at present.
enum Column { TickColumn, DateColumn, TitleColumn, AmountColumn, CategoryColumn, StateColumn, ColumnCount };

// One line of text per warning, for the label above the tabs.
QString joined(const QStringList& lines) {
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// The lines of one account of the file, over the plan's own decisions: the tick is the decision's.
class ImportLinesModel : public QAbstractTableModel {
public:
    // The model keeps a reference to the target, not a copy, so a tick set in the grid is at once
    // what showBalances counts and what book receives. The target must therefore outlive the model
    // and stay at the same address: the plan's vector of targets may not grow or shrink while the
    // window is open.
    ImportLinesModel(StatementImport::Target& target, QString symbol, QObject* parent)
        : QAbstractTableModel(parent), target_(target), symbol_(std::move(symbol)) {}

    // The symbol is part of the amount texts, so a new one needs the whole grid read again.
    // targetChanged relies on this reset to show the decisions that retarget has just worked out
    // as well.
    void setSymbol(const QString& symbol) {
        symbol_ = symbol;
        reset();
    }
    // Nothing changes between the two calls: the decisions live outside the model and have been
    // altered already, and the pair just makes the views drop what they hold and ask again. It
    // emits no dataChanged, so the balances under the grid have to be refreshed by the caller.
    void reset() {
        beginResetModel();
        endResetModel();
    }

    // A valid parent would be a cell, and cells have no children in a flat table, hence the 0 here
    // and in columnCount.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(target_.lines.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : ColumnCount; }

    // Answers role by role, and a role that finds no case falls down to the test on DisplayRole,
    // which returns an empty value so that the view uses its default. The texts come from the
    // StatementImport functions, which take the whole decision and not just the bank's line.
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) {
            return {};
        }
        const StatementImport::Decision& d = target_.lines[static_cast<size_t>(index.row())];
        if (role == Qt::CheckStateRole && index.column() == TickColumn) {
            return d.ticked ? Qt::Checked : Qt::Unchecked;
        }
        if (role == Qt::ForegroundRole) {
            // Tested before the tick, so an amount keeps its red or green on an unticked line
            // while the other columns turn grey. Zero counts as positive and comes out green.
            if (index.column() == AmountColumn) {
                return QBrush(d.line.amount < 0 ? QColor(0xB0, 0x00, 0x00) : QColor(0x00, 0x60, 0x00));
            }
            if (!d.ticked) {
                return QBrush(QColor(0x80, 0x80, 0x80));
            }
        }
        if (role == Qt::BackgroundRole && index.column() == StateColumn) {
            // There is no default case: a new State would need its own colour here, or it would
            // fall through to the tests below and get no background.
            switch (d.state) {
            case State::New: return {};
            case State::Duplicate: return QBrush(QColor(0xFF, 0xE8, 0xC0));
            case State::Typed: return QBrush(QColor(0xD8, 0xEC, 0xFF));
            }
        }
        if (role == Qt::TextAlignmentRole && index.column() == AmountColumn) {
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        }
        if (role == Qt::ToolTipRole && index.column() == StateColumn && !d.rule.isEmpty()) {
            return StatementImport::stateText(d); // the rule named in full, wider than its column
        }
        if (role == Qt::ToolTipRole && index.column() == TitleColumn) {
            QStringList tip;
            if (!d.line.bankReference.isEmpty()) {
                tip << QStringLiteral("Référence de la banque : ") + d.line.bankReference;
            }
            if (!d.line.chequeNumber.isEmpty()) {
                tip << QStringLiteral("Numéro : ") + d.line.chequeNumber;
            }
            // With a title from a rule, the bank's own wording is given here so that the user can
            // still recognise the line.
            if (!d.ruleTitle.isEmpty()) {
                tip << QStringLiteral("Libellé de la banque : ") + StatementImport::titleOf(d.line);
            }
            // Added without condition, so the tooltip of a title is never empty.
            tip << QStringLiteral("Ligne %1 du fichier").arg(d.line.sourceLine);
            return tip.join(QLatin1Char('\n'));
        }
        if (role != Qt::DisplayRole) {
            return {};
        }
        switch (index.column()) {
        case DateColumn: return Format::date(d.line.date);
        case TitleColumn: return StatementImport::bookedTitle(d);
        case AmountColumn: return Format::money(d.line.amount, symbol_);
        case CategoryColumn: return StatementImport::bookedCategory(d);
        case StateColumn: return StatementImport::stateText(d);
        default: return {};
        }
    }

    // The tick column alone is checkable; without this flag the view would draw the box but refuse
    // the click.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = QAbstractTableModel::flags(index);
        if (index.column() == TickColumn) {
            f |= Qt::ItemIsUserCheckable;
        }
        return f;
    }

    // Accepts nothing but a tick: the other columns and roles return false and leave the decision
    // as it is. The value arrives as a Qt::CheckState, so 2 ticks the line, while 0, or 1 for a
    // partial check, unticks it.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::CheckStateRole || index.column() != TickColumn) {
            return false;
        }
        target_.lines[static_cast<size_t>(index.row())].ticked = value.toInt() == Qt::Checked;
        // The whole row is announced, not just the box, because the tick also decides whether the
        // other cells are grey. The same signal makes the window recount its balances.
        Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
        return true;
    }

    // The section indexes the captions directly, so it must lie between 0 and ColumnCount - 1. The
    // tick column has an empty caption.
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal || role != Qt::DisplayRole) {
            return {};
        }
        static const char* const captions[] = {"", "Date", "Libellé", "Montant", "Catégorie", "État"};
        return QString::fromUtf8(captions[section]);
    }

private:
    StatementImport::Target& target_;
    QString symbol_;
};

// Takes the plan over and builds one tab per target, tab i standing for plan_.targets[i] and
// pages_[i] throughout. Nothing is written to the folder here: the choices made in the window
// alter plan_, and Btn_OkClick books it.
TImportStatement::TImportStatement(WindowContext& ctx, StatementImport::Plan plan, QWidget* parent)
    : QDialog(parent), ctx_(ctx), plan_(std::move(plan)) {
    setObjectName(QStringLiteral("TImportStatement"));
    auto* lay = new QVBoxLayout(this);
    Lab_File = new QLabel(this);
    Lab_File->setObjectName(QStringLiteral("Lab_File"));
    // Lines of all the accounts together, ticked or not: a file with 10 lines for one account and
    // 5 for another announces 15.
    qint64 lines = 0;
    for (const auto& t : plan_.targets) {
        lines += static_cast<qint64>(t.lines.size());
    }
    Lab_File->setText(QStringLiteral("Fichier %1 (%2) : %3 dans %4.")
                          .arg(plan_.fileName, Statement::formatName(plan_.format),
                               Exchange::counted(lines, "opération", "opérations"),
                               Exchange::counted(static_cast<qint64>(plan_.targets.size()), "compte", "comptes")));
    lay->addWidget(Lab_File);
    Lab_Earlier = new QLabel(this);
    Lab_Earlier->setObjectName(QStringLiteral("Lab_Earlier"));
    Lab_Earlier->setStyleSheet(QStringLiteral("color: #B00000; font-weight: bold;"));
    Lab_Earlier->setText(StatementImport::earlierText(plan_));
    Lab_Earlier->setVisible(plan_.earlier.has_value());
    lay->addWidget(Lab_Earlier);
    Lab_Warnings = new QLabel(this);
    Lab_Warnings->setObjectName(QStringLiteral("Lab_Warnings"));
    Lab_Warnings->setWordWrap(true);
    QStringList warnings = plan_.warnings;
    // Lines that could not be read are listed after the plan's own warnings, and count towards the
    // same limit below.
    for (const QString& u : Exchange::describe(plan_.unreadable)) {
        warnings << QStringLiteral("Non importée, ") + u;
    }
    // Keeps the label from pushing the tabs out of the window. With 15 warnings the first 12 stay
    // and a last line announces 3 others; the remainder has to be computed before the list is cut.
    if (warnings.size() > 12) {
        const qsizetype more = warnings.size() - 12;
        warnings = warnings.mid(0, 12);
        warnings << QStringLiteral("... et ") + Exchange::counted(more, "autre", "autres");
    }
    Lab_Warnings->setText(joined(warnings));
    Lab_Warnings->setStyleSheet(QStringLiteral("color: #8A4B00;"));
    Lab_Warnings->setVisible(!warnings.isEmpty());
    lay->addWidget(Lab_Warnings);

    Tab_Accounts = new QTabWidget(this);
    Tab_Accounts->setObjectName(QStringLiteral("Tab_Accounts"));
    lay->addWidget(Tab_Accounts, 1);
    // Read once for all the tabs, since each offers the same accounts of the folder.
    const std::vector<BankAccountRow> accounts = ctx_.bank->bankAccounts(ctx_.session.folderId());
    for (size_t i = 0; i < plan_.targets.size(); ++i) {
        // A reference into plan_, handed to the model below: a copy would separate the ticks shown
        // from the ones booked.
        StatementImport::Target& t = plan_.targets[i];
        const int n = static_cast<int>(i);
        auto* page = new QWidget(Tab_Accounts);
        auto* pl = new QVBoxLayout(page);
        auto* row = new QHBoxLayout;
        auto* fileAccount = new QLabel(page);
        fileAccount->setObjectName(QStringLiteral("Lab_FileAccount%1").arg(n));
        fileAccount->setText(QStringLiteral("Compte du fichier : %1%2")
                                 .arg(StatementImport::describe(t.account),
                                      t.account.currency.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(t.account.currency)));
        row->addWidget(fileAccount);
        row->addSpacing(16);
        auto* to = new QLabel(QStringLiteral("&Importer dans :"), page);
        row->addWidget(to);
        Page p;
        p.target = new QComboBox(page);
        p.target->setObjectName(QStringLiteral("Cmb_TargetAccount%1").arg(n));
        to->setBuddy(p.target);
        p.target->addItem(QStringLiteral("(choisir un compte)"), noTarget);
        for (const BankAccountRow& a : accounts) {
            p.target->addItem(a.Title, a.Id);
        }
        p.target->addItem(QStringLiteral("Nouveau compte : %1").arg(StatementImport::describe(t.account)), newAccount);
        // The entry for a new account is the last one, so count() - 1 finds it. Otherwise the
        // account is looked up by its id, and findData's -1 for an id that is absent becomes 0,
        // the entry asking to choose. With three accounts, indexes 1 to 3 are theirs and 4 is the
        // new one.
        const int at = t.create ? p.target->count() - 1 : std::max(0, p.target->findData(t.accountId));
        // Done before the signal is connected, so that filling the list does not run targetChanged
        // and retarget a plan that is already decided.
        p.target->setCurrentIndex(at);
        p.target->setMinimumContentsLength(24);
        row->addWidget(p.target, 1);
        pl->addLayout(row);

        p.grid = new QTableView(page);
        p.grid->setObjectName(QStringLiteral("Grid_StatementLines%1").arg(n));
        // A target without an account, or whose account is not found, shows its amounts in the
        // session's currency symbol.
        const QString symbol = Format::accountSymbol(t.accountId >= 0 && ctx_.bank->bankAccount(t.accountId)
                                                         ? ctx_.bank->bankAccount(t.accountId)->CurrencySymbol
                                                         : ctx_.session.currencySymbol);
        p.model = new ImportLinesModel(t, symbol, this);
        p.grid->setModel(p.model);
        p.grid->verticalHeader()->hide();
        p.grid->verticalHeader()->setDefaultSectionSize(22);
        p.grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        // Stops the cells from opening an editor; the tick boxes still work, as the delegate
        // handles a click on them without an edit trigger.
        p.grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        p.grid->setAlternatingRowColors(true);
        QHeaderView* h = p.grid->horizontalHeader();
        // The title takes the width left over by the fixed columns.
        h->setSectionResizeMode(TitleColumn, QHeaderView::Stretch);
        p.grid->setColumnWidth(TickColumn, 28);
        p.grid->setColumnWidth(DateColumn, 90);
        p.grid->setColumnWidth(AmountColumn, 110);
        p.grid->setColumnWidth(CategoryColumn, 120);
        p.grid->setColumnWidth(StateColumn, 230);
        pl->addWidget(p.grid, 1);

        p.balances = new QLabel(page);
        p.balances->setObjectName(QStringLiteral("Lab_Balances%1").arg(n));
        pl->addWidget(p.balances);
        // Must come before the connections and the first showBalances, which both find the page
        // through pages_.at(n).
        pages_.push_back(p);

        connect(p.target, &QComboBox::currentIndexChanged, this, [this, n] { targetChanged(n); });
        // Ticking a line changes the counts and the balance after the import, so both are worked
        // out again on each change.
        connect(p.model, &QAbstractItemModel::dataChanged, this, [this, n] { showBalances(n); });
        Tab_Accounts->addTab(page, StatementImport::describe(t.account));
        showBalances(n);
    }

    auto* buttons = new QHBoxLayout;
    // Btn_Ok and Btn_Cancel are null until this call creates them, so the connections have to
    // follow it.
    addOkCancelButtons(buttons, this, EnterKey::PressesOk, Btn_Ok, Btn_Cancel);
    lay->addLayout(buttons);
    connect(Btn_Ok, &QPushButton::clicked, this, &TImportStatement::Btn_OkClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(940, 560);
    prepareWindow(ctx_, this, QStringLiteral("  Importation d'un relevé"), true);
}

TImportStatement::~TImportStatement() = default;

// Runs when the user picks another entry in the list of tab i. The order matters: the plan is
// retargeted first, then the model is reset and the balances recomputed from the new decisions.
void TImportStatement::targetChanged(int i) {
    Page& p = pages_.at(static_cast<size_t>(i));
    const qint64 id = p.target->currentData().toLongLong();
    runGuarded(ctx_.dialogs, this, [&] {
        // Both special entries become account -1, and the last argument tells them apart: the new
        // account gives -1 with true, the entry asking to choose gives -1 with false, which
        // Btn_OkClick will refuse.
        StatementImport::retarget(*ctx_.bank, plan_, static_cast<size_t>(i), id >= 0 ? id : -1, id == newAccount);
    });
    const auto row = id >= 0 ? ctx_.bank->bankAccount(id) : std::nullopt;
    p.model->setSymbol(Format::accountSymbol(row ? row->CurrencySymbol : ctx_.session.currencySymbol));
    showBalances(i);
}

// Rebuilds the text under the grid from the decisions themselves and keeps no running totals, so
// it can be called after any change of tick or target.
void TImportStatement::showBalances(int i) {
    const Page& p = pages_.at(static_cast<size_t>(i));
    const StatementImport::Target& t = plan_.targets.at(static_cast<size_t>(i));
    const auto row = t.accountId >= 0 ? ctx_.bank->bankAccount(t.accountId) : std::nullopt;
    const QString symbol = Format::accountSymbol(row ? row->CurrencySymbol : ctx_.session.currencySymbol);
    qint64 booked = 0, pointed = 0, left = 0;
    for (const StatementImport::Decision& d : t.lines) {
        // The tick is looked at before the state. Of five lines, one unticked, one ticked and
        // Typed, three ticked otherwise, the text says 3 to book, 1 to point, 1 left aside; a
        // ticked Duplicate counts among those to book.
        if (!d.ticked) {
            ++left;
        } else if (d.state == State::Typed) {
            ++pointed;
        } else {
            ++booked;
        }
    }
    QString text = QStringLiteral("%1, %2, %3.")
                       .arg(Exchange::counted(booked, "opération à enregistrer", "opérations à enregistrer"),
                            Exchange::counted(pointed, "opération saisie à pointer", "opérations saisies à pointer"),
                            Exchange::counted(left, "ligne laissée de côté", "lignes laissées de côté"));
    text += QLatin1Char('\n');
    if (t.account.closing.known) {
        text += QStringLiteral("Solde du relevé%1 : %2").arg(
            t.account.closing.date.isValid() ? QStringLiteral(" au ") + Format::date(t.account.closing.date) : QString(),
            Format::money(t.account.closing.amount, symbol));
    } else {
        text += QStringLiteral("Le fichier ne donne pas de solde");
    }
    // Without a target there is no account whose balance could be computed, so this part is left
    // out until one is chosen.
    if (t.accountId >= 0 || t.create) {
        text += QStringLiteral("  —  solde du compte après l'import : %1")
                    .arg(Format::money(StatementImport::balanceAfter(*ctx_.bank, t), symbol));
    }
    p.balances->setText(text);
}

// Checks, books, then reports. The window closes on success alone: after a missing target, a
// cancellation or an error it stays open with its ticks and targets, and the user can try again.
void TImportStatement::Btn_OkClick() {
    QStringList missing;
    // All the tabs are checked before anything is booked, and the accounts without a target are
    // named in a single message.
    for (const StatementImport::Target& t : plan_.targets) {
        if (t.accountId < 0 && !t.create) {
            missing << StatementImport::describe(t.account);
        }
    }
    if (!missing.isEmpty()) {
        ctx_.dialogs.error(this, QStringLiteral("Choisissez le compte qui recevra les opérations de %1 (ou « Nouveau "
                                                "compte »).")
                                     .arg(missing.join(QStringLiteral(", "))));
        return;
    }
    qint64 total = 0;
    for (const auto& t : plan_.targets) {
        total += static_cast<qint64>(t.lines.size());
    }
    TNewGauge gauge(this, QStringLiteral("Importation des opérations bancaires"));
    // At least 1, so that a file without lines does not give the gauge an empty range.
    gauge.setMaximum(std::max<qint64>(total, 1));
    gauge.show();
    try {
        // The callback hands the gauge's answer back to book. result_ is assigned when book
        // returns normally, so after an exception it stays empty.
        result_ = StatementImport::book(ctx_.dm1.get(), *ctx_.bank, plan_,
                                        [&gauge](qint64 done, qint64 all) { return gauge.step(done, all); });
    } catch (const Exchange::Cancelled&) {
        gauge.close();
        ctx_.dialogs.information(this, QStringLiteral("Importation annulée : aucune opération n'a été importée."));
        return;
    } catch (const AppError& e) {
        gauge.close();
        ctx_.dialogs.error(this, QStringLiteral("L'importation a échoué : aucune opération n'a été importée.{CR}") + e.text(),
                           e.detail());
        return;
    }
    gauge.close();
    QString text = QStringLiteral("Importation terminée.{CR}%1, %2, %3.")
                       .arg(Exchange::counted(result_->booked, "opération enregistrée", "opérations enregistrées"),
                            Exchange::counted(result_->pointed, "opération pointée", "opérations pointées"),
                            Exchange::counted(result_->skipped, "ligne laissée de côté", "lignes laissées de côté"));
    for (const StatementImport::AccountResult& a : result_->accounts) {
        // A gap with the statement's balance is reported but does not undo the import. If the
        // account ends at 150 and the file announces 140, both figures are shown; a file that
        // gives no balance adds nothing.
        if (a.closing.known && !sameMoney(a.balanceAfter, a.closing.amount)) {
            const auto row = ctx_.bank->bankAccount(a.accountId);
            const QString symbol = Format::accountSymbol(row ? row->CurrencySymbol : ctx_.session.currencySymbol);
            text += QStringLiteral("{CR}Le compte %1 est à %2, le relevé annonce %3.")
                        .arg(row ? row->Title : QString(), Format::money(a.balanceAfter, symbol),
                             Format::money(a.closing.amount, symbol));
        }
    }
    ctx_.dialogs.information(this, text);
    accept();
}

std::optional<StatementImport::Result> previewAndBook(WindowContext& ctx, QWidget* parent, StatementImport::Plan plan,
                                                      qint64 currentAccount) {
    // The current account is a fallback for a file with a single account that the plan could not
    // place. An account already found in the folder is kept, and with several accounts the user
    // has to choose for each. It must be done before the plan is moved into the window.
    if (currentAccount >= 0 && plan.targets.size() == 1 && plan.targets[0].accountId < 0) {
        StatementImport::retarget(*ctx.bank, plan, 0, currentAccount);
    }
    TImportStatement window(ctx, std::move(plan), parent);
    if (window.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    // This is the window's own result(), which hides QDialog's integer one. It is returned by
    // value, so it outlives the window, a local of this function.
    return window.result();
}

// Each step can end the command with nullopt: no file chosen, a file that cannot be read, or a
// preview closed without booking.
std::optional<StatementImport::Result> ImportStatementCommand(WindowContext& ctx, QWidget* parent) {
    // The format is told by the content, so every file is offered; the usual names come first.
    const QString path = ctx.dialogs.openFile(parent, QStringLiteral("Importer un relevé bancaire"), ctx.paths.root,
                                              QStringLiteral("Relevés bancaires (*.ofx *.qfx *.xml *.qif);;Tous les "
                                                             "fichiers (*)"));
    if (path.isEmpty()) {
        return std::nullopt;
    }
    // Declared outside the guarded block, which fills it, because the preview opens after the
    // block has ended.
    std::optional<StatementImport::Plan> plan;
    const bool read = runGuarded(ctx.dialogs, parent, [&] {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            throw Statement::StatementError(QStringLiteral("Le fichier %1 ne peut être lu : %2").arg(path, f.errorString()));
        }
        // Checked before readAll, so that an oversized file is never loaded into memory. A file of
        // exactly the maximum size is accepted.
        if (f.size() > TextCodec::maxFileBytes) {
            throw Statement::StatementError(QStringLiteral("Le fichier %1 est trop grand pour un relevé bancaire.").arg(path));
        }
        const QByteArray bytes = f.readAll();
        plan = StatementImport::prepare(*ctx.bank, Statement::read(bytes), path, bytes);
    });
    if (!read || !plan) {
        return std::nullopt;
    }
    // No current account is passed, so the default -1 applies: an account the plan could not place
    // is left for the user to choose.
    return previewAndBook(ctx, parent, std::move(*plan));
}
