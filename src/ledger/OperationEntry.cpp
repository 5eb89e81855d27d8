// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ledger/OperationEntry.h"

#include "data/Clock.h"
#include "data/Database.h"
#include "data/Format.h"
#include "data/Session.h"
#include "data/TextFold.h"
#include "ledger/Ledger.h"

#include <QSet>
#include <algorithm>
#include <QSqlQuery>

#include <utility>

namespace {

// True when an edit changed the value the ledger is sorted on, so that the line may have to move.
bool movesInSort(SortColumn column, const BankOperationRow& a, const BankOperationRow& b) {
    switch (column) {
    case SortColumn::OperationDate:
        return a.OperationDate != b.OperationDate;
    case SortColumn::CheckedDate:
        return a.CheckedDate != b.CheckedDate;
    case SortColumn::Checked:
        return a.Checked != b.Checked;
    case SortColumn::Title:
        return a.Title != b.Title;
    case SortColumn::Category:
        return a.Category != b.Category;
    case SortColumn::Reference:
        return a.Reference != b.Reference;
    case SortColumn::OperationType:
        return a.OperationType != b.OperationType;
    case SortColumn::Amount:
        return a.Amount != b.Amount;
    }
    return true;
}

} // namespace

OperationEntry::OperationEntry(Ledger& ledger, QObject* parent) : QObject(parent), ledger_(ledger) {}

void OperationEntry::fillFrom(const BankOperationRow& row, bool isNew) {
    filling_ = true;
    record_ = row;
    new_ = isNew;
    id_ = isNew ? -1 : row.Id;
    idAutomatic_ = row.Id_Automatic;
    storedChecked_ = row.Checked;
    storedAmount_ = row.Amount;
    dateText_ = Format::date(row.OperationDate);
    title_ = row.Title;
    reference_ = row.Reference;
    type_ = row.OperationType;
    categoryText_ = row.Category;
    idCategory_ = row.Id_Category;
    idSubCategory_ = row.Id_SubCategory;
    checked_ = row.Checked;
    debit_ = 0;
    credit_ = 0;
    badDebit_ = badCredit_ = badAmount_ = false;
    if (row.Amount >= 0) {
        credit_ = row.Amount;
    } else {
        debit_ = -row.Amount;
    }
    open_ = true;
    filling_ = false;
}

void OperationEntry::openNew() {
    fillFrom(ledger_.bank().newBankOperation(), true);
}

bool OperationEntry::openExisting(qint64 operationId) {
    const std::optional<BankOperationRow> row = ledger_.bank().bankOperation(operationId);
    if (!row) {
        return false;
    }
    fillFrom(*row, false);
    return true;
}

void OperationEntry::setTitle(const QString& t) {
    if (!isInitialBalance()) {
        title_ = t;
    }
}

void OperationEntry::setReference(const QString& t) {
    if (!isInitialBalance()) {
        reference_ = t;
    }
}

void OperationEntry::setType(const QString& t) {
    if (isInitialBalance()) {
        return;
    }
    type_ = t;
    if (filling_) {
        return;
    }
    const QString proposed = ledger_.ProposeCheckNumber(record_.Id_Bank, new_, type_, reference_);
    if (proposed != reference_) {
        reference_ = proposed;
        Q_EMIT changed();
    }
}

void OperationEntry::setCategory(qint64 c, qint64 s, const QString& text) {
    if (isInitialBalance()) {
        return;
    }
    idCategory_ = c;
    idSubCategory_ = s;
    categoryText_ = text;
}

std::vector<TitleUse> OperationEntry::recentTitles(int limit) const {
    std::vector<TitleUse> out;
    if (!open_ || record_.Id_Bank < 0) {
        return out;
    }
    // The newest operations first, over the account's date index; an account's usual titles are all
    // among its last few thousand operations, so an old title used once long ago may be left out.
    QSqlQuery q = ledger_.db().exec(
        QStringLiteral(
            "SELECT Title, OperationType, Category, Id_Category, Id_SubCategory FROM BANKOPERATION "
            "WHERE Id_Bank=? AND Title<>'' AND (Id_Automatic IS NULL OR Id_Automatic<>?) "
            "ORDER BY OperationDate DESC, Id DESC LIMIT 5000"),
        {record_.Id_Bank, OpeningBalanceMarker});
    QSet<QString> seen;
    while (q.next() && static_cast<int>(out.size()) < limit) {
        TitleUse u;
        u.title = q.value(0).toString();
        const qsizetype before = seen.size();
        seen.insert(TextFold::fold(u.title));
        if (seen.size() == before) {
            continue; // this title, case and accents aside, came with a later operation
        }
        u.type = q.value(1).toString();
        u.category = q.value(2).toString();
        u.idCategory = q.value(3).isNull() ? -1 : q.value(3).toLongLong();
        u.idSubCategory = q.value(4).isNull() ? -1 : q.value(4).toLongLong();
        out.push_back(std::move(u));
    }
    return out;
}

void OperationEntry::useTitle(const TitleUse& use) {
    if (isInitialBalance()) {
        return;
    }
    setTitle(use.title);
    if (!use.type.isEmpty()) {
        setType(use.type);
    }
    if (!use.category.isEmpty()) {
        setCategory(use.idCategory, use.idSubCategory, use.category);
    }
    Q_EMIT changed();
}

void OperationEntry::clearCategory() {
    setCategory(-1, -1, QString());
}

void OperationEntry::setChecked(bool c) {
    if (!isInitialBalance()) {
        checked_ = c;
    }
}

void OperationEntry::setDebit(double v) {
    badDebit_ = badAmount_ = false;
    const bool moved = v != debit_;
    debit_ = v;
    // A category belongs to the expense or the income side: switching sides drops it.
    if (!filling_ && moved && credit_ > 0) {
        credit_ = 0;
        clearCategory();
        Q_EMIT changed();
    }
}

void OperationEntry::setCredit(double v) {
    badCredit_ = badAmount_ = false;
    const bool moved = v != credit_;
    credit_ = v;
    if (!filling_ && moved && debit_ > 0) {
        debit_ = 0;
        clearCategory();
        Q_EMIT changed();
    }
}

void OperationEntry::setSignedAmount(double amount) {
    badAmount_ = false;
    // Compared with the amount as it stood before this change, so that a category picked after the
    // sign was changed survives the next keystrokes.
    const bool wasIncome = signedAmount() > 0;
    if (amount < 0) {
        debit_ = -amount;
        credit_ = 0;
    } else {
        debit_ = 0;
        credit_ = amount;
    }
    if (!filling_ && wasIncome != (amount > 0) &&
        (idCategory_ != -1 || idSubCategory_ != -1 || !categoryText_.isEmpty())) {
        clearCategory();
        Q_EMIT changed();
    }
}

void OperationEntry::setDebitText(const QString& t) {
    bool ok = false;
    const double v = Format::parseAmount(t, &ok);
    setDebit(v);
    badDebit_ = !ok;
}

void OperationEntry::setCreditText(const QString& t) {
    bool ok = false;
    const double v = Format::parseAmount(t, &ok);
    setCredit(v);
    badCredit_ = !ok;
}

void OperationEntry::setSignedAmountText(const QString& t) {
    bool ok = false;
    const double v = Format::parseAmount(t, &ok, Format::AmountSign::Signed);
    if (ok) {
        setSignedAmount(v);
    } else {
        // What was read last stays until the text reads again; save refuses the field meanwhile.
        badAmount_ = true;
    }
}

std::optional<OperationEntry::Problem> OperationEntry::problem() const {
    if (!Format::isBlankDateText(dateText_) && !Format::isValidDateText(dateText_)) {
        return Problem{Field::Date, Format::invalidDateText()};
    }
    for (const auto& [bad, field] :
         {std::pair{badDebit_, Field::Debit}, std::pair{badCredit_, Field::Credit}, std::pair{badAmount_, Field::Amount}}) {
        if (bad) {
            return Problem{field, Format::invalidAmountText()};
        }
    }
    return std::nullopt;
}

qint64 OperationEntry::save() {
    if (!open_) {
        return -1;
    }
    if (const std::optional<Problem> p = problem()) {
        throw DbError(p->message);
    }
    TDataModuleBank& bank = ledger_.bank();
    BankOperationRow r = record_;
    filling_ = true;

    // A date left empty is today.
    r.OperationDate =
        Format::isBlankDateText(dateText_) ? bank.clock().today() : Format::parseDate(dateText_);
    if (!isInitialBalance()) {
        r.Title = title_;
        r.Reference = reference_;
        r.OperationType = type_;
        r.Category = categoryText_;
        r.Id_Category = idCategory_;
        r.Id_SubCategory = idSubCategory_;
        // Unticking keeps the date it was checked on; ticking dates it today.
        if (checked_ && !storedChecked_) {
            r.CheckedDate = bank.clock().today();
        }
        r.Checked = checked_;
    }
    r.Amount = debit_ > 0 ? -debit_ : credit_;
    filling_ = false;

    if (r.Id_Bank < 0) {
        throw DbError(QStringLiteral("Aucun compte banque n'est sélectionné."));
    }
    try {
        Transaction tr(bank.db());
        if (new_) {
            r.Id = ledger_.InsertBankOperation(r);
        } else if (!ledger_.amendOperation(r)) {
            throw DbError(QStringLiteral("L'opération n'existe plus : elle a été supprimée entre-temps."));
        }
        ledger_.AdvanceCheckNumber(r.Id_Bank, new_, r.OperationType, r.Amount, r.Reference);
        // A type or a reference typed by hand joins the folder's list of them; a cheque's number (digits
        // only, proposed by the account's counter) serves once and would only crowd the list.
        ledger_.AddComboItem(QStringLiteral("BankOperationType"), r.OperationType);
        const bool chequeNumber = std::all_of(r.Reference.cbegin(), r.Reference.cend(),
                                              [](QChar c) { return c.isDigit() || c.isSpace(); });
        if (!chequeNumber) {
            ledger_.AddComboItem(QStringLiteral("BankAccount_Misc02"), r.Reference.trimmed());
        }
        tr.commit();
    } catch (const ChangedElsewhere&) {
        // Another program changed the operation while it was typed here: what was typed is not
        // written over it, the entry closes and the line shows what is stored now.
        open_ = false;
        ledger_.rereadOperation(r.Id);
        throw;
    }

    open_ = false;
    id_ = r.Id;
    // The chart follows the amount and the date without reading the account again.
    if (!new_) {
        ledger_.tellEvolution(r.Id_Bank, record_.OperationDate, storedAmount_, -1);
    }
    ledger_.tellEvolution(r.Id_Bank, r.OperationDate, r.Amount, +1);
    // A new operation, or a new value in the sort column, moves the line to its place; any other
    // change stays on its row.
    const bool moves = new_ || movesInSort(bank.session().sortColumn, record_, r);
    const BankOperationRow before = record_;
    record_ = r;
    storedChecked_ = r.Checked;
    storedAmount_ = r.Amount;
    if (moves) {
        ledger_.placeOperation(r.Id, new_, &before);
    } else {
        ledger_.RefreshOperationList(ledger_.linesAccount(), r.Id, false);
    }
    return r.Id;
}

void OperationEntry::cancel() {
    open_ = false;
}
