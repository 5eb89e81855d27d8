// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ledger/Ledger.h"

#include "data/BankRows.h"
#include "data/Clock.h"
#include "data/Database.h"
#include "data/Format.h"
#include "data/Session.h"

#include <QSqlQuery>

namespace {

// Clears a flag when the scope ends, whatever the way out.
struct BusyFlag {
    // The guard keeps a reference, so the flag must outlive it. It ends by writing false rather
    // than the earlier value, so a second guard on the same flag would clear it too early: test
    // the flag before making one.
    explicit BusyFlag(bool& f) : flag(f) { flag = true; }
    ~BusyFlag() { flag = false; }
    bool& flag;
};

// The cheque counter counts only when it reads as a non-negative whole number.
std::optional<qint64> chequeCounter(const QString& checkNumber) {
    // Outer spaces are dropped, so " 0000042 " reads as 42, while an empty text, "12A" or "-5"
    // gives no counter.
    const QString t = checkNumber.trimmed();
    if (t.isEmpty()) {
        return std::nullopt;
    }
    // Checked character by character because toLongLong() alone would also take a leading sign.
    for (const QChar c : t) {
        if (!c.isDigit()) {
            return std::nullopt;
        }
    }
    // Digits alone can still be too large for a qint64; ok is then false and there is no counter.
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

QDate openingDateOf(const BankAccountRow& row, const Clock& clock) {
    return row.BeginDate.isValid() ? row.BeginDate : QDate(clock.today().year(), 1, 1);
}

// Seven is a minimum width: 42 gives "0000042", and 12345678 keeps its eight digits.
QString sevenDigits(qint64 n) {
    return QStringLiteral("%1").arg(n, 7, 10, QLatin1Char('0'));
}

} // namespace

// Rebuilds the whole list, in Pos order then by Id. With no folder open the list ends empty and
// the signal is still sent, so views drop their old lines. The session's account is not touched
// here.
void Ledger::RefreshBankAccountList(qint64 selectId) {
    accounts_.clear();
    int selected = -1;
    if (db().isOpen() && session().hasFolder()) {
        // Only what the list draws: the full picture (Img1) stays in the database.
        QSqlQuery q = db().exec(
            QStringLiteral("SELECT Id, Title, BankName, BankAccountNumber, RealBalance, EstimatedBalance, "
                           "ImgMini1, CurrencySymbol FROM BANKACCOUNT WHERE Id_File=? ORDER BY Pos, Id"),
            {session().folderId()});
        while (q.next()) {
            AccountLine l;
            l.Id = q.value(0).toLongLong();
            l.Title = q.value(1).toString();
            l.BankName = q.value(2).toString();
            l.BankAccountNumber = q.value(3).toString();
            l.RealBalance = q.value(4).toDouble();
            l.EstimatedBalance = q.value(5).toDouble();
            l.ImgMini1 = q.value(6).toByteArray();
            l.CurrencySymbol = Format::accountSymbol(q.value(7).toString());
            if (l.Id == selectId) {
                // The size before the line is added is the index the line is about to get.
                selected = static_cast<int>(accounts_.size());
            }
            accounts_.push_back(std::move(l));
        }
    }
    // An id that is not in the list selects the first line; -1 remains only for an empty list.
    if (!accounts_.empty() && selected < 0) {
        selected = 0;
    }
    selectedAccountRow_ = selected;
    Q_EMIT accountListChanged();
}

void Ledger::RefreshBankAccount(qint64 accountId) {
    // The signals sent below may lead a listener back here. Such a nested call returns at once and
    // its accountId is dropped.
    if (refreshingAccount_) {
        return;
    }
    BusyFlag busy(refreshingAccount_);
    currentAccount_.reset();
    if (accountId >= 0) {
        currentAccount_ = bank_.bankAccount(accountId);
    }
    if (currentAccount_) {
        // The symbol and the session's figures are set before anything is announced, because
        // listeners draw from them as soon as the signals arrive.
        currentSymbol_ = Format::accountSymbol(currentAccount_->CurrencySymbol);
        session().setBalances(currentAccount_->RealBalance, currentAccount_->EstimatedBalance);
        session().setAccount(accountId);
    } else {
        session().setBalances(0, 0);
        // A current account that is not in the database is no account at all.
        session().setAccount(-1);
    }
    RefreshOperationList(currentAccount_ ? accountId : -1, -1, true);
    showBalances();
    Q_EMIT accountHeaderChanged();
}

QString Ledger::BankAccountTitleOf(qint64 accountId) const {
    // A negative id stands for no account and is answered without a query.
    if (accountId < 0) {
        return {};
    }
    return db().value(QStringLiteral("SELECT Title FROM BANKACCOUNT WHERE Id=?"), {accountId}).toString();
}

const QString& Ledger::currencySymbol() const {
    // The test is on the account, not on the text: currentSymbol_ keeps the last account's symbol
    // after currentAccount_ is reset.
    return currentAccount_ ? currentSymbol_ : session().currencySymbol;
}

QString Ledger::currencySymbolOf(qint64 accountId) const {
    const QVariant v =
        db().value(QStringLiteral("SELECT CurrencySymbol FROM BANKACCOUNT WHERE Id=?"), {accountId});
    return v.isValid() ? Format::accountSymbol(v.toString()) : session().currencySymbol;
}

qint64 Ledger::operationCountOf(qint64 accountId) const {
    return db().scalar(QStringLiteral("SELECT COUNT(*) FROM BANKOPERATION WHERE Id_Bank=?"), {accountId});
}

// With accounts at Pos 1, 2 and 3, moving the third shifts the first two to 2 and 3, then gives it
// 1; accounts further down keep their Pos. An unknown id writes nothing, though the list is still
// rebuilt when refresh is true.
void Ledger::MoveBankAccountToTop(qint64 accountId, bool refresh) {
    QSqlQuery q = db().exec(QStringLiteral("SELECT Pos, Id_File FROM BANKACCOUNT WHERE Id=?"), {accountId});
    if (q.next()) {
        const qint64 pos = q.value(0).toLongLong();
        const qint64 folder = q.value(1).toLongLong();
        // Both values are copied, so the read is closed before the same table is updated.
        q.finish();
        // Only the accounts of the same folder make room: the other folders' lists are not this
        // command's business.
        Transaction tr(db());
        db().nameStep(QStringLiteral("compte « %1 » placé en tête").arg(BankAccountTitleOf(accountId)));
        // Room is made first: were the account set to 1 beforehand, this update would push it to 2
        // along with the others.
        db().execute(QStringLiteral("UPDATE BANKACCOUNT SET Pos=Pos+1 WHERE Id_File=? AND Pos<?"),
                     {folder, pos});
        db().execute(QStringLiteral("UPDATE BANKACCOUNT SET Pos=1 WHERE Id=?"), {accountId});
        db().record([accountId](ChangeSet& c) { c.accountWritten(accountId); });
        // Memory follows only a committed move, so a rollback leaves it matching the row. The
        // current account may have changed by then, hence the test on the id.
        db().afterCommit(nullptr, [this, accountId] {
            if (currentAccount_ && currentAccount_->Id == accountId) {
                currentAccount_->Pos = 1;
            }
        });
        tr.commit();
    }
    if (refresh) {
        RefreshBankAccountList(accountId);
    }
}

qint64 Ledger::createBankAccount(BankAccountRow row, bool moveToTop, double openingBalance) {
    // A negative folder id means the caller named none, and the open folder is taken.
    if (row.Id_File < 0) {
        row.Id_File = session().folderId();
    }
    if (row.Pos <= 0) {
        row.Pos = bank_.newBankAccount().Pos;
    }
    qint64 id = -1;
    {
        // The account and its opening operation land together or not at all.
        Transaction tr(db());
        db().nameStep(QStringLiteral("création du compte « %1 »").arg(row.Title));
        // The opening balance stands on the account's opening day when it has one, so that the
        // operations booked since then follow it; else on 1 January of this year.
        const QDate openingDate = openingDateOf(row, clock());
        BankOperationRow opening;
        // saveBankAccount finds this operation again by the marker in Id_Automatic when the
        // opening day changes.
        opening.Id_Category = opening.Id_SubCategory = opening.Id_Automatic = OpeningBalanceMarker;
        // Being checked, it counts in both figures: an opening balance of 150 gives 150 real and
        // 150 estimated.
        opening.Checked = true;
        opening.Reference = opening.Title = QStringLiteral("SOLDE INITIAL");
        opening.CheckedDate = opening.OperationDate = openingDate;
        opening.Amount = openingBalance;
        id = addBankAccount(row, opening);
        // Done inside the transaction, so a failure takes the move back with the account. The list
        // is not refreshed here, as it is rebuilt after the commit.
        if (moveToTop) {
            MoveBankAccountToTop(id, false);
        }
        tr.commit();
    }
    session().setAccount(id);
    RefreshBankAccount(id);
    RefreshBankAccountList(id);
    return id;
}

qint64 Ledger::addBankAccount(BankAccountRow row, BankOperationRow opening) {
    // The opening operation's balance update brings the balances to the opening balance.
    row.RealBalance = row.EstimatedBalance = 0;
    Transaction tr(db());
    db().nameStep(QStringLiteral("création du compte « %1 »").arg(row.Title));
    const qint64 id = BankRows(db()).insertBankAccount(row);
    // The account's id exists only once its row is inserted; whatever ids the caller put in the
    // opening operation are replaced.
    opening.Id_File = row.Id_File;
    opening.Id_Bank = id;
    InsertBankOperation(opening);
    tr.commit();
    return id;
}

void Ledger::saveBankAccount(const BankAccountRow& edited, bool moveToTop) {
    // An account that is new or no longer stored ends the command here, with nothing written or
    // refreshed.
    const std::optional<BankAccountRow> stored = edited.Id < 0 ? std::nullopt : bank_.bankAccount(edited.Id);
    if (!stored) {
        return;
    }
    // Balances follow the operations only; the dialog's copy of them may be older than the row.
    BankAccountRow row = edited;
    row.RealBalance = stored->RealBalance;
    row.EstimatedBalance = stored->EstimatedBalance;
    {
        Transaction tr(db());
        db().nameStep(QStringLiteral("modification du compte « %1 »").arg(row.Title));
        BankRows(db()).updateBankAccount(row);
        // An opening day set or changed takes the opening balance along: it is checked and keeps its
        // amount, so only its dates move and the balances stay as they are.
        if (row.BeginDate.isValid() && row.BeginDate != stored->BeginDate) {
            // The id serves only to name the operation in the change set; the update below finds
            // its row by the marker.
            const qint64 opening =
                db().scalar(QStringLiteral("SELECT Id FROM BANKOPERATION WHERE Id_Bank=? AND Id_Automatic=?"),
                            {row.Id, OpeningBalanceMarker});
            if (opening >= 0) {
                db().record([opening](ChangeSet& c) { c.operationChanged(opening); });
            }
            db().execute(QStringLiteral("UPDATE BANKOPERATION SET OperationDate=?, CheckedDate=? "
                                        "WHERE Id_Bank=? AND Id_Automatic=?"),
                         {dateValue(row.BeginDate), dateValue(row.BeginDate), row.Id, OpeningBalanceMarker});
        }
        if (moveToTop) {
            MoveBankAccountToTop(row.Id, false);
        }
        tr.commit();
    }
    // The edited account becomes the current one, even when another was current before.
    session().setAccount(row.Id);
    RefreshBankAccount(row.Id);
    RefreshBankAccountList(row.Id);
}

void Ledger::DeleteBankAccount(qint64 id) {
    if (id < 0 || !bank_.bankAccount(id)) {
        return;
    }
    // The account that takes its place in the list: the next one, else the one before.
    qint64 next = -1;
    {
        // Read before the deletion, while the account still has neighbours. In a list A, B, C,
        // deleting B gives C, deleting C gives B, and deleting a lone account leaves -1.
        const std::vector<BankAccountRow> all = bank_.bankAccounts(session().folderId());
        for (size_t i = 0; i < all.size(); ++i) {
            if (all[i].Id == id) {
                if (i + 1 < all.size()) {
                    next = all[i + 1].Id;
                } else if (i > 0) {
                    next = all[i - 1].Id;
                }
                break;
            }
        }
    }
    bank_.deleteBankAccount(id);
    // The current account is not concerned: its header and lines stay, and only the list is
    // rebuilt around it.
    if (id != session().accountId()) {
        RefreshBankAccountList(session().accountId());
        return;
    }
    // When no account is left, next is -1 and the refresh below sets the figures to zero and holds
    // no current account.
    session().setAccount(next);
    RefreshBankAccount(next);
    RefreshBankAccountList(next);
}

// The accents go before the upper-casing, so "Chèque", "CHÈQUE" and "cheque" all match. The word
// may stand anywhere in the text, as in "Remise de chèques".
bool Ledger::isChequeType(const QString& type) {
    QString t = type;
    t.replace(QStringLiteral("è"), QStringLiteral("e"));
    t.replace(QStringLiteral("È"), QStringLiteral("E"));
    return t.toUpper().contains(QLatin1String("CHEQUE"));
}

QString Ledger::ProposeCheckNumber(qint64 accountId, bool isNew, const QString& type,
                                   const QString& reference) const {
    // Only a new operation of a cheque type with a still empty reference gets a proposal;
    // otherwise the reference comes back as it was. The counter is not moved here:
    // AdvanceCheckNumber does that.
    if (!isNew || !reference.isEmpty() || !isChequeType(type)) {
        return reference;
    }
    const std::optional<qint64> n = chequeCounter(
        db().value(QStringLiteral("SELECT CheckNumber FROM BANKACCOUNT WHERE Id=?"), {accountId}).toString());
    return n ? sevenDigits(*n) : reference;
}

void Ledger::AdvanceCheckNumber(qint64 accountId, bool isNew, const QString& type, double amount,
                                const QString& reference) {
    // Only a new cheque that takes money out uses up a number; a zero amount or a credit leaves
    // the counter alone.
    if (!isNew || amount >= 0 || !isChequeType(type)) {
        return;
    }
    const std::optional<qint64> n = chequeCounter(
        db().value(QStringLiteral("SELECT CheckNumber FROM BANKACCOUNT WHERE Id=?"), {accountId}).toString());
    // The counter moves only if the proposed number was kept. With "42" stored, the reference
    // "0000042" advances it to "0000043", while a number typed by hand leaves it.
    if (!n || reference != sevenDigits(*n)) {
        return;
    }
    const QString next = sevenDigits(*n + 1);
    Transaction tr(db());
    db().execute(QStringLiteral("UPDATE BANKACCOUNT SET CheckNumber=? WHERE Id=?"), {next, accountId});
    db().record([accountId](ChangeSet& c) { c.accountWritten(accountId); });
    // The number is captured by value because this runs after the commit; it keeps the current
    // account's copy in step with its row.
    db().afterCommit(nullptr, [this, accountId, next] {
        if (currentAccount_ && currentAccount_->Id == accountId) {
            currentAccount_->CheckNumber = next;
        }
    });
    tr.commit();
}
