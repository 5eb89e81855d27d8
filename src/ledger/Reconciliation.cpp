// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ledger/Reconciliation.h"

#include "data/Clock.h"
#include "data/Database.h"
#include "data/Format.h"
#include "data/Session.h"
#include "ledger/Ledger.h"

#include <QSqlQuery>

namespace {

// statementFrom reads these columns by position, so the two change together: a column slipped in
// before State would shift every field after it. The subquery names BANKSTATEMENT itself, so a
// query using this list must select from that table without an alias.
const QString statementColumns = QStringLiteral(
    "Id, Id_File, Id_Bank, Number, StatementDate, OpeningBalance, ClosingBalance, State, "
    "(SELECT count(*) FROM BANKOPERATION o WHERE o.Id_Statement=BANKSTATEMENT.Id)");

// The query must already stand on a row, after a next() that returned true. Index 8 is the
// subquery's count of attached operations, which is computed at each read and is not a stored
// column.
BankStatement statementFrom(const QSqlQuery& q) {
    BankStatement s;
    s.Id = q.value(0).toLongLong();
    s.Id_File = q.value(1).toLongLong();
    s.Id_Bank = q.value(2).toLongLong();
    s.Number = q.value(3).toInt();
    s.StatementDate = dateFrom(q.value(4));
    s.OpeningBalance = q.value(5).toDouble();
    s.ClosingBalance = q.value(6).toDouble();
    s.State = q.value(7).toInt();
    s.count = q.value(8).toInt();
    return s;
}

// The condition goes into the SQL text as it stands, so callers pass fixed text with a ? for each
// value, and the values in the same order in `binds`. Id settles the order of operations dated the
// same day.
std::vector<BankOperationRow> operationsWhere(const Ledger& ledger, const QString& where, const QVariantList& binds) {
    std::vector<BankOperationRow> out;
    QSqlQuery q = ledger.db().exec(
        QStringLiteral("SELECT * FROM BANKOPERATION WHERE %1 ORDER BY OperationDate, Id").arg(where), binds);
    while (q.next()) {
        out.push_back(BankOperationRow::fromRecord(q.record()));
    }
    return out;
}

} // namespace

// Any value other than the two named states gets the last label, so a state added later needs its
// own case to be told apart.
QString BankStatement::stateText() const {
    switch (State) {
    case InProgress: return QStringLiteral("en cours");
    case Reconciled: return QStringLiteral("rapproché");
    default: return QStringLiteral("à revoir");
    }
}

QString BankStatement::name() const {
    return QStringLiteral("relevé n° %1 du %2").arg(Number).arg(Format::date(StatementDate));
}

// Highest number first: proposal() takes the next number from the front of this list and the
// opening balance from the first statement in it that is no longer in progress.
std::vector<BankStatement> statementsOf(const Ledger& ledger, qint64 accountId) {
    std::vector<BankStatement> out;
    QSqlQuery q = ledger.db().exec(
        QStringLiteral("SELECT %1 FROM BANKSTATEMENT WHERE Id_Bank=? ORDER BY Number DESC, Id DESC").arg(statementColumns),
        {accountId});
    while (q.next()) {
        out.push_back(statementFrom(q));
    }
    return out;
}

std::optional<BankStatement> statementById(const Ledger& ledger, qint64 statementId) {
    QSqlQuery q = ledger.db().exec(QStringLiteral("SELECT %1 FROM BANKSTATEMENT WHERE Id=?").arg(statementColumns),
                                   {statementId});
    if (q.next()) {
        return statementFrom(q);
    }
    return std::nullopt;
}

std::vector<BankOperationRow> operationsOfStatement(const Ledger& ledger, qint64 statementId) {
    return operationsWhere(ledger, QStringLiteral("Id_Statement=?"), {statementId});
}

Reconciliation::Reconciliation(Ledger& ledger, qint64 accountId) : ledger_(ledger), account_(accountId) { load(); }

// Both members are emptied first, so that an account with no statement in progress leaves no trace
// of an earlier one. Should several be in progress, the one with the highest Id is taken up.
void Reconciliation::load() {
    current_.reset();
    ticked_ = MoneySum();
    QSqlQuery q = ledger_.db().exec(
        QStringLiteral("SELECT %1 FROM BANKSTATEMENT WHERE Id_Bank=? AND State=? ORDER BY Id DESC LIMIT 1")
            .arg(statementColumns),
        {account_, int(BankStatement::InProgress)});
    if (!q.next()) {
        return;
    }
    current_ = statementFrom(q);
    // The row is already copied into current_; the cursor is released before the next query runs.
    q.finish();
    // Once, when the statement is taken up again: from here each tick moves the sum by its amount.
    QSqlQuery amounts = ledger_.db().exec(QStringLiteral("SELECT Amount FROM BANKOPERATION WHERE Id_Statement=?"),
                                          {current_->Id});
    while (amounts.next()) {
        ticked_ += amounts.value(0).toDouble();
    }
}

// Only fills in defaults: nothing is stored until start() receives the statement. With number 3 in
// progress and number 2 closed at 150.00, it proposes number 4 opening at 150.00.
BankStatement Reconciliation::proposal() const {
    BankStatement s;
    s.Id_Bank = account_;
    s.Id_File = ledger_.session().folderId();
    s.StatementDate = ledger_.clock().today();
    const std::vector<BankStatement> all = statementsOf(ledger_, account_);
    s.Number = all.empty() ? 1 : all.front().Number + 1;
    for (const BankStatement& b : all) {
        if (b.State != BankStatement::InProgress) {
            s.OpeningBalance = b.ClosingBalance;
            return s;
        }
    }
    // The first statement opens on the account's opening balance, which it takes in.
    const QVariant opening = ledger_.db().value(
        QStringLiteral("SELECT COALESCE(SUM(Amount), 0.0) FROM BANKOPERATION WHERE Id_Bank=? AND Id_Automatic=?"),
        {account_, OpeningBalanceMarker});
    // COALESCE gives 0.0 when the account has no opening operation, so the first statement then
    // opens at zero.
    s.OpeningBalance = roundMoney(opening.toDouble());
    s.ClosingBalance = s.OpeningBalance;
    return s;
}

// Both refusals come before the transaction, so a refused start writes nothing. A statement dated
// today is accepted.
void Reconciliation::start(const BankStatement& s) {
    if (current_) {
        throw DbError(QStringLiteral("Un rapprochement est déjà en cours sur ce compte (%1).").arg(current_->name()));
    }
    if (!s.StatementDate.isValid() || s.StatementDate > ledger_.clock().today()) {
        throw DbError(QStringLiteral("La date du relevé ne peut pas être postérieure à aujourd'hui."));
    }
    Database& db = ledger_.db();
    Transaction tr(db);
    BankStatement row = s;
    // The statement goes to the account this object was built for, whatever account the caller's
    // copy names.
    row.Id_Bank = account_;
    if (row.Id_File < 0) {
        row.Id_File = ledger_.session().folderId();
    }
    db.nameStep(QStringLiteral("début du rapprochement du %1").arg(row.name()));
    db.execute(QStringLiteral("INSERT INTO BANKSTATEMENT (Id_File, Id_Bank, Number, StatementDate, OpeningBalance, "
                              "ClosingBalance, State) VALUES (?, ?, ?, ?, ?, ?, ?)"),
               {row.Id_File, row.Id_Bank, row.Number, dateValue(row.StatementDate), roundMoney(row.OpeningBalance),
                roundMoney(row.ClosingBalance), int(BankStatement::InProgress)});
    tr.commit();
    // Reading the row back gives current_ the Id the database assigned, which ticking and
    // finishing need.
    load();
}

void Reconciliation::setClosingBalance(double closing) {
    if (!current_) {
        return;
    }
    Transaction tr(ledger_.db());
    ledger_.db().nameStep(QStringLiteral("solde final du %1").arg(current_->name()));
    ledger_.db().execute(QStringLiteral("UPDATE BANKSTATEMENT SET ClosingBalance=? WHERE Id=?"),
                         {roundMoney(closing), current_->Id});
    tr.commit();
    // Changed after the commit and with the same rounding, so that memory keeps the old figure if
    // the write throws.
    current_->ClosingBalance = roundMoney(closing);
}

// Operations attached to no statement or to this one, up to and including the statement's date.
// Those of another statement are left out, as is the opening balance, which finish() attaches
// itself.
std::vector<BankOperationRow> Reconciliation::candidates() const {
    if (!current_) {
        return {};
    }
    return operationsWhere(ledger_,
                           QStringLiteral("Id_Bank=? AND Id_Automatic<>? AND (Id_Statement=-1 OR Id_Statement=?) AND "
                                          "OperationDate<=?"),
                           {account_, OpeningBalanceMarker, current_->Id, dateValue(current_->StatementDate)});
}

bool Reconciliation::isTicked(qint64 operationId) const {
    return current_ && ledger_.db().scalar(QStringLiteral("SELECT Id_Statement FROM BANKOPERATION WHERE Id=?"),
                                           {operationId}) == current_->Id;
}

void Reconciliation::tick(qint64 operationId, bool on) {
    if (!current_) {
        return;
    }
    std::optional<BankOperationRow> o = ledger_.bank().bankOperation(operationId);
    if (!o || o->Id_Bank != account_ || o->Id_Automatic == OpeningBalanceMarker) {
        return;
    }
    const bool was = o->Id_Statement == current_->Id;
    // The first test also protects the sum: ticking an operation twice would otherwise add its
    // amount twice.
    if (was == on || (o->Id_Statement >= 0 && !was)) {
        return; // already so, or reconciled with another statement
    }
    o->Id_Statement = on ? current_->Id : -1;
    o->Checked = on;
    o->CheckedDate = on ? ledger_.clock().today() : QDate();
    Transaction tr(ledger_.db());
    ledger_.db().nameStep((on ? QStringLiteral("pointage de « %1 »") : QStringLiteral("dépointage de « %1 »"))
                              .arg(o->Title));
    // amendOperation takes the stored amount out of the balances and puts it back under the new
    // check, so the real balance follows the tick. It throws if the operation's version changed
    // since it was read above.
    ledger_.amendOperation(*o);
    tr.commit();
    // The sum moves only once the commit has passed, so a refused change leaves it in step with
    // the table.
    if (on) {
        ticked_ += o->Amount;
    } else {
        ticked_ -= o->Amount;
    }
}

// Opening balance plus ticked amounts: 100.00 with -30.00 and 50.00 ticked gives 120.00.
double Reconciliation::computedClosing() const {
    if (!current_) {
        return 0;
    }
    MoneySum s(current_->OpeningBalance);
    s += ticked_.value();
    return s.value();
}

// Bank's figure minus the computed one: closing at 125.00 against 120.00 leaves 5.00. The sign is
// the one an adjusting operation needs, and finish() books it unchanged.
double Reconciliation::difference() const {
    if (!current_) {
        return 0;
    }
    MoneySum d(current_->ClosingBalance);
    d -= computedClosing();
    return d.value();
}

void Reconciliation::finish(bool adjust) {
    if (!current_) {
        return;
    }
    const double left = difference();
    if (!isZeroMoney(left) && !adjust) {
        throw DbError(QStringLiteral("Le rapprochement présente encore une différence de %1.")
                          .arg(Format::money(left, ledger_.currencySymbolOf(account_))));
    }
    Database& db = ledger_.db();
    Transaction tr(db);
    db.nameStep(QStringLiteral("rapprochement du %1").arg(current_->name()));
    // The adjustment is created checked and already attached to the statement, so it enters both
    // its operations and the account's balances. A difference of -5.00 is booked as an expense of
    // 5.00.
    if (!isZeroMoney(left)) {
        BankOperationRow a;
        a.Id_File = current_->Id_File;
        a.Id_Bank = account_;
        a.Title = QStringLiteral("Ajustement de rapprochement");
        a.OperationDate = current_->StatementDate;
        a.Amount = roundMoney(left);
        a.Checked = true;
        a.CheckedDate = ledger_.clock().today();
        a.Id_Statement = current_->Id;
        ledger_.InsertBankOperation(a);
    }
    // The first statement takes in the opening balance it started from.
    const bool first = db.scalar(QStringLiteral("SELECT count(*) FROM BANKSTATEMENT WHERE Id_Bank=? AND State<>?"),
                                 {account_, int(BankStatement::InProgress)}) == 0;
    // The current statement is still in progress here and so is not counted; setting its state
    // before this count would make the first statement look like a later one.
    if (first) {
        // The Ids are collected before any update, so that no cursor is reading the table while
        // its rows change.
        const QVariantList ids = [&] {
            QVariantList out;
            QSqlQuery q = db.exec(QStringLiteral("SELECT Id FROM BANKOPERATION WHERE Id_Bank=? AND Id_Automatic=? AND "
                                                 "Id_Statement=-1"),
                                  {account_, OpeningBalanceMarker});
            while (q.next()) {
                out << q.value(0);
            }
            return out;
        }();
        for (const QVariant& id : ids) {
            db.execute(QStringLiteral("UPDATE BANKOPERATION SET Id_Statement=? WHERE Id=?"), {current_->Id, id});
            // This update bypasses amendOperation, so the change is recorded by hand. Amount and
            // check stay the same, and the balances need no move.
            db.record([id = id.toLongLong()](ChangeSet& c) { c.operationChanged(id); });
        }
    }
    // From here guardReconciled watches the statement's operations: changing an amount, a date or
    // a check asks for confirmation or is refused.
    db.execute(QStringLiteral("UPDATE BANKSTATEMENT SET State=? WHERE Id=?"), {int(BankStatement::Reconciled), current_->Id});
    tr.commit();
    // Cleared after the commit: if a step throws, the reconciliation stays open in memory as it
    // does in the database.
    current_.reset();
    ticked_ = MoneySum();
}

// Detaches the operations, then deletes the statement, in one transaction, so that no operation is
// left pointing at a deleted statement. The operations keep their check and its date, so the real
// balance does not change.
void Reconciliation::abandon() {
    if (!current_) {
        return;
    }
    Database& db = ledger_.db();
    Transaction tr(db);
    db.nameStep(QStringLiteral("abandon du %1").arg(current_->name()));
    const std::vector<BankOperationRow> ticked = operationsOfStatement(ledger_, current_->Id);
    for (BankOperationRow o : ticked) {
        o.Id_Statement = -1;
        ledger_.amendOperation(o);
    }
    db.execute(QStringLiteral("DELETE FROM BANKSTATEMENT WHERE Id=?"), {current_->Id});
    tr.commit();
    current_.reset();
    ticked_ = MoneySum();
}
