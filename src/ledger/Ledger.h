// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/ChangeSet.h"
#include "data/DataModules.h"
#include "data/Money.h"
#include "data/Rows.h"
#include "ledger/Filter.h"
#include "ledger/LedgerLines.h"

#include <QByteArray>
#include <QDate>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

// One line of the account list, in Pos order.
struct AccountLine {
    qint64 Id = -1;
    QString Title, BankName, BankAccountNumber;
    double RealBalance = 0, EstimatedBalance = 0;
    QByteArray ImgMini1; // empty: the default bank picture
    QString CurrencySymbol;
};

// What the folder's accounts kept in one currency add up to: amounts of different currencies are
// never added together, as nothing here knows a rate between them.
struct CurrencyTotals {
    QString symbol;
    double real = 0, estimated = 0;
    bool operator==(const CurrencyTotals&) const = default;
};

// The main window's model of the open folder: the account list, the current account's header and
// figures, and its ledger lines. Windows draw from it and redraw on its signals (the balance texts are
// made by the main window's BalancePanel from the figures); it never touches a widget.
class Ledger : public QObject {
    Q_OBJECT
public:
    // The bank data module brings the connection, the session and the clock it was made with. The
    // folders' lists module (lists, may be null) keeps what AddComboItem adds; without it nothing is
    // kept.
    Ledger(TDataModuleBank& bank, TDataModule1* lists, QObject* parent = nullptr);
    // It listens to the database's committed change sets until it is destroyed.
    ~Ledger() override;

    TDataModuleBank& bank() const { return bank_; }
    Database& db() const { return bank_.db(); }
    Session& session() const { return bank_.session(); }
    const Clock& clock() const { return bank_.clock(); }

    // ---- account list and header (Accounts.cpp)
    const std::vector<AccountLine>& accounts() const { return accounts_; }
    int selectedAccountRow() const { return selectedAccountRow_; }
    void RefreshBankAccountList(qint64 selectId);
    void RefreshBankAccount(qint64 accountId);
    const std::optional<BankAccountRow>& currentAccount() const { return currentAccount_; }
    QString BankAccountTitleOf(qint64 accountId) const;
    // The symbol the current account's amounts are shown with (the program's own without an account).
    const QString& currencySymbol() const;
    // The symbol of any account; the program's own for one that does not exist.
    QString currencySymbolOf(qint64 accountId) const;
    // How many operations are booked on the account.
    qint64 operationCountOf(qint64 accountId) const;
    void MoveBankAccountToTop(qint64 accountId, bool refresh);
    // Saves a new account with its initial-balance operation, which carries the opening balance, and
    // makes it current; returns its id. The balances of the row are not taken: the account's balances
    // are the sums of its operations.
    qint64 createBankAccount(BankAccountRow row, bool moveToTop, double openingBalance = 0);
    // Saves an edited account and refreshes it; its stored balances stay as they are.
    void saveBankAccount(const BankAccountRow& row, bool moveToTop);
    // Deletes the account with its cascade. When it was the current one, the next one in the list (else
    // the one before, else none) becomes current; otherwise the current account stays.
    void DeleteBankAccount(qint64 accountId);
    QString ProposeCheckNumber(qint64 accountId, bool isNew, const QString& type, const QString& reference) const;
    void AdvanceCheckNumber(qint64 accountId, bool isNew, const QString& type, double amount,
                            const QString& reference);
    static bool isChequeType(const QString& type);

    // Saves a new account (balances zero) with its opening operation, whose amount brings the balances
    // to the opening balance; the opening's Id_File and Id_Bank are the account's. Returns the account's
    // id. Nothing becomes current: createBankAccount does that for the window.
    qint64 addBankAccount(BankAccountRow row, BankOperationRow opening);

    // ---- operations (Operations.cpp)
    // These verbs are the only writers of operations: each moves the stored balances of the accounts
    // concerned in the same transaction, so the account rows always hold the sums of their operations.
    // Books the operation (its Id is ignored) with its balance update; returns the new id.
    qint64 InsertBankOperation(const BankOperationRow& row);
    // Stores an edited operation (found by its Id): the stored one's amount leaves the balances of its
    // account and the new amount joins those of the row's account. Returns false when there is no such
    // operation. The row's RowVersion is the one it was read at: when another program changed the
    // operation since, nothing is written and ChangedElsewhere is thrown.
    bool amendOperation(const BankOperationRow& row);
    // Deletes the operation with its balance update; returns the row removed, if there was one. With
    // the version it was shown at, an operation changed or deleted since by another program throws
    // ChangedElsewhere and stays.
    std::optional<BankOperationRow> removeOperation(qint64 operationId, std::optional<int> version = {});
    // The window's commands on a line, given the version the line was shown at: refused with
    // ChangedElsewhere when another program changed the operation since, after the line and the
    // balances have been read again.
    void ToggleCheck(qint64 operationId, std::optional<int> version = {});
    void DeleteOperation(qint64 operationId, std::optional<int> version = {});
    // What another program changed: the operation's line read again (gone, moved or new values) and the
    // stored balances with it.
    void rereadOperation(qint64 operationId);
    // Deletes every operation the import booked (those still carrying its id) with their balance
    // updates, as removeOperation does for each, in one statement: taking back an import of many lines
    // costs what deleting its rows does. A reconciled one among them goes through the same lock as a
    // single deletion. Returns the operations removed.
    QSet<qint64> removeOperationsOfImport(qint64 importId);
    // An operation reconciled with a bank statement is locked: changing its amount, date or account,
    // unpointing or deleting it asks this (the question names the statement); true goes on and marks
    // the statement to be checked again. Without it the verbs refuse (DbError); a No stops the command
    // as a Cancellation.
    void setReconciledEditHook(std::function<bool(const QString& question)> hook) { reconciledHook_ = std::move(hook); }
    void AddComboItem(const QString& column, const QString& value);
    // After a command that wrote balances without this object (a whole import, generated operations):
    // the current account's figures and the account list are read from the stored rows again.
    void reloadStoredBalances();

    // ---- balances (Balances.cpp)
    // The account row owns its two balances. These write it inside the caller's transaction and
    // record the account in its change set; the current account's figures, the account list and their
    // signals follow once it has committed, once per command, and not at all when it is rolled back.
    void CalculBankBalance(qint64 accountId, bool checked, double delta);
    // The same with the two figures moved apart (a batch's sums).
    void moveBankBalances(qint64 accountId, double realDelta, double estimatedDelta);
    void SetBankBalance(qint64 accountId, double estimated, double real);
    // Stores recomputed balances in the account row (memory follows as above). The figures shown were
    // summed before: the sums are taken again inside the command, the account row held, so that an
    // operation another program booked since is counted rather than written over.
    void assignBalances(qint64 accountId, double real, double estimated);
    // (real, estimated) recomputed from the account's operations.
    std::pair<double, double> recomputeBalances(qint64 accountId) const;
    // The stored balances summed over the folder's accounts, one sum per currency, in the order of the
    // account list (a folder without accounts gives one zero sum in the program's currency).
    std::vector<CurrencyTotals> folderTotals() const;
    // Whether the current figures (the session's balances in currencySymbol()) are to be shown: false
    // until an account (or none) has been read, and again once the folder's data is forgotten, so that
    // the labels stay blank rather than show figures that belong to nothing.
    bool balancesKnown() const { return balancesKnown_; }

    // ---- ledger query (LedgerQuery.cpp)
    // The lines of the account last read (linesAccount()), in the order of the current sort and under
    // the ledger filter. Which line is selected is the grid's business, not this object's.
    const LedgerLines& lines() const { return lines_; }
    // The account whose lines are held (-1: none), which the single-line updates below work on.
    qint64 linesAccount() const { return linesAccount_; }
    // Where the operation's line is in lines(), -1 when it is not there. The line a command has just
    // put in, read again or taken the place of is answered at once; any other costs a search.
    int indexOfLine(qint64 operationId) const;
    // The account's lines read again (full), or only the operation's one line (not full; an operation
    // that is not a line of that account's ledger makes it a full reload). selectId is told with
    // ledgerReset: the operation the reader asked to be shown.
    void RefreshOperationList(qint64 accountId, qint64 selectId, bool full);
    // A full reload after the filter changed: the same lines as RefreshOperationList, but the
    // account's evolution is not read again (a filter does not change it).
    void reloadFiltered(qint64 accountId, qint64 selectId);
    // After an operation of the shown account was booked or given new values in the sort column: its
    // one line is read and put at its sorted place (or dropped when the filter no longer shows it). A
    // new operation has no line to take out yet, so none is looked for; before, when given, holds the
    // values the old line was sorted on, which find it without a search.
    void placeOperation(qint64 operationId, bool isNew = false, const BankOperationRow* before = nullptr);
    // After many operations of the shown account were deleted at once (an import taken back): their
    // lines leave in one pass over the lines held, the others keep their order, and the ledger is told
    // as by a reload (selectId shown, or the line that took its place).
    void dropLines(const QSet<qint64>& removed, qint64 selectId);
    // Tells the account's evolution that an operation was added (sign +1) or taken away (sign -1);
    // only operations of the current account reach the chart.
    void tellEvolution(qint64 accountId, const QDate& date, double amount, int sign);
    // The running balance: shown while the lines are in operation-date order and the filter hides
    // nothing, so that each line's figure is the account's balance just after that operation.
    bool runningBalanceShown() const;
    // The balance after the line's operation (its index in lines()), in date order (ties by id): in
    // ascending order the sum of the line and the lines above it, in descending order of the line and
    // the lines below it.
    double runningBalance(int index) const;
    // "  3 Opérations >>", empty for an empty ledger.
    QString operationCountText() const;
    // A header click: the column (OperationDate, CheckedDate, Checked, Title, Category, Reference,
    // OperationType, Amount); the same column flips the direction. The lines are re-sorted in memory.
    void SortBy(SortColumn column);
    // The lines in memory re-sorted in the order the ledger's statement gives for the current sort.
    void sortLines();
    // The lines in memory in the opposite order (the direction flipped on the same column).
    void reverseLines();
    // The arrow of a header: "Date", "Title", "Reference", "Type", "Flow", "Credit".
    SortArrow sortArrow(const QString& header) const;
    // The condition of a criteria record over the account (-1: no rows).
    OperationFilter BuildOperationFilter(qint64 accountId, const OperationCriteria& criteria) const;
    // The operations of the account matching the criteria, in date order; none for no account (-1).
    std::vector<SearchLine> searchOperations(qint64 accountId, const OperationCriteria& criteria) const;
    // Makes an operation of the account one of the lines: when the filtered ledger does not show it, the
    // ledger filter goes back to its defaults and the account's lines are read again (telling the
    // operation with ledgerReset). Returns false when the operation is not in the account.
    bool revealOperation(qint64 accountId, qint64 operationId);

    // Forgets the folder's data (folder closed).
    void clear();
    // True while the signals sent tell another program's commit (received through the server): the
    // views keep the user's selection where a command of this program would move it.
    bool tellingElsewhere() const { return elsewhere_; }

Q_SIGNALS:
    void accountListChanged();
    void accountHeaderChanged();
    // The lines were read again (another account, a reload, a filter, the folder closed): selectId is
    // the operation the command wants shown (-1: none in particular).
    void ledgerReset(qint64 selectId);
    // The same lines in another order (a header click).
    void linesReordered();
    // Single-line changes, by operation: a line read again in place (previousAmount: its amount
    // before); a line put in at its sorted place; a line taken out, with its amount and the operation
    // of the line that now stands where it stood (-1: it was the last line).
    void lineChanged(qint64 operationId, double previousAmount);
    void lineInserted(qint64 operationId);
    void lineRemoved(qint64 operationId, double amount, qint64 nextOperationId);
    // The current account's evolution must be read again (another account, a full reload).
    void evolutionChanged();
    // One operation of the current account added (+1) or taken away (-1).
    void evolutionShifted(const QDate& date, double amount, int sign);
    // The current account's figures are to be drawn again (balancesKnown() may have changed).
    void balancesShown();
    // Once per committed transaction, by id: the accounts whose stored balances moved (read again into
    // memory before this is sent), and the operations added, changed or removed.
    void balancesChanged(const QList<qint64>& accountIds);
    void operationsChanged(const ChangeSet& changes);

private:
    TDataModuleBank& bank_;
    TDataModule1* lists_;
    std::function<bool(const QString&)> reconciledHook_;
    // Asks before a reconciled operation changes (edited: the new row, null for a deletion).
    void guardReconciled(const BankOperationRow& stored, const BankOperationRow* edited);
    std::vector<AccountLine> accounts_;
    int selectedAccountRow_ = -1;
    std::optional<BankAccountRow> currentAccount_;
    QString currentSymbol_; // the current account's, made once for every amount the grid draws
    bool refreshingAccount_ = false;

    LedgerLines lines_;
    // The account whose lines are held: the commands that change one line work on its lines.
    qint64 linesAccount_ = -1;
    // The line a command last put in, read again or emptied the place of (operation id, index): the
    // one the grid asks about next.
    mutable std::pair<qint64, int> recent_{-1, -1};
    // (operation id, index) sorted by id, made on the first look-up that nothing else answers and
    // forgotten whenever lines move, so that a full reload does not pay for it.
    mutable std::vector<std::pair<qint64, int>> rowIndex_;
    mutable bool rowIndexValid_ = false;
    // Where a line with these sort values and this id stands (or would stand) in the sorted lines.
    size_t sortedPlace(const LedgerLine& l) const;
    // The index of the operation's line, found from the values it is sorted on (then by id if they
    // do not find it); -1 when it is not a line.
    int findLine(const LedgerLine& sortedOn) const;
    // Lines put in, taken out or moved: the index of ids is made again when next needed.
    void linesMoved() { rowIndexValid_ = false; }
    void fullReload(qint64 accountId, qint64 selectId, bool tellEvolution);

    bool balancesKnown_ = false;
    // The session's figures are the current account's (or zero without one): the labels draw them.
    void showBalances();

    // A committed transaction's changes: the accounts whose stored balances moved are read again into
    // the current account's figures and the account list, then the id signals follow.
    void told(const ChangeSet& changes);
    void tellBalances(const QList<qint64>& accountIds);
    // Another program's commit (LiveLedger.cpp): what this one holds of the rows named is read again
    // from the server by id, or whole where the set names tables.
    void toldFromElsewhere(const ChangeSet& changes);
    void operationFromElsewhere(qint64 operationId, bool added, bool& chartUnknown);
    bool elsewhere_ = false;
};

class OperationWriter;

// Books many operations through one prepared statement (an import): the rows are written as they come
// and each account's stored balances move by the sums once, at finish(), inside the caller's
// transaction. Dropped without finish(), it has moved no balance: the caller's rollback takes the rows
// away.
class OperationBatch {
public:
    explicit OperationBatch(Ledger& ledger);
    ~OperationBatch();
    OperationBatch(const OperationBatch&) = delete;
    OperationBatch& operator=(const OperationBatch&) = delete;

    // Writes the row (its Id is ignored; texts cut to their column size) and returns the new id.
    qint64 book(const BankOperationRow& row);
    void finish();

private:
    Ledger& ledger_;
    std::unique_ptr<OperationWriter> writer_;
    // account id -> (real, estimated) sums, in the order the accounts came; added as money is
    std::vector<std::pair<qint64, std::pair<MoneySum, MoneySum>>> sums_;
};
