// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "automatic/StandingOrders.h"

#include "data/DataModules.h"
#include "data/Database.h"
#include "data/Session.h"
#include "data/TextFold.h"
#include "automatic/Automatic.h"
#include "automatic/AutomaticDates.h"

#include <QLocale>
#include <QSqlQuery>

#include <algorithm>

// Keeps one folder's standing orders of one kind in rows_, with the number of operations booked
// from each in booked_. load fills both from the database. add, update and remove write to the
// database first and then bring rows_ into line. move and sortAlphabetically reorder rows_ in
// memory only, until savePositions stores the new order.
StandingOrders::StandingOrders(TDataModuleBank& bank, qint64 folder, AutomaticKind kind)
    : bank_(bank), folder_(folder), kind_(kind) {}

QString StandingOrders::caption(AutomaticKind kind) {
    return kind == AutomaticKind::Debit ? QStringLiteral("  Prélèvements automatiques")
                                        : QStringLiteral("  Virements automatiques");
}

QString StandingOrders::kindName(AutomaticKind kind) {
    return kind == AutomaticKind::Debit ? QStringLiteral("prélèvement automatique")
                                        : QStringLiteral("virement automatique");
}

void StandingOrders::load() {
    rows_.clear();
    booked_.clear();
    QSqlQuery q = bank_.db().exec(
        QStringLiteral("SELECT * FROM BANKAUTOMATIC WHERE Id_File=? AND OperationType=? ORDER BY Pos, Id"),
        {folder_, code(kind_)});
    while (q.next()) {
        rows_.push_back(BankAutomaticRow::fromRecord(q.record()));
    }
    // The join limits the count to this folder and kind. An order with no operation yields no row,
    // so it has no entry in booked_.
    QSqlQuery c = bank_.db().exec(
        QStringLiteral("SELECT o.Id_Automatic, COUNT(*) FROM BANKOPERATION o JOIN BANKAUTOMATIC a "
                       "ON a.Id=o.Id_Automatic WHERE a.Id_File=? AND a.OperationType=? GROUP BY o.Id_Automatic"),
        {folder_, code(kind_)});
    while (c.next()) {
        booked_.insert(c.value(0).toLongLong(), c.value(1).toInt());
    }
}

int StandingOrders::indexOf(qint64 id) const {
    for (int i = 0; i < size(); ++i) {
        if (rows_[i].Id == id) {
            return i;
        }
    }
    return -1;
}

BankAutomaticRow StandingOrders::newRow(const QDate& today) const {
    BankAutomaticRow r = bank_.newBankAutomatic();
    r.Id_File = folder_;
    r.OperationType = kind_;
    r.BeginDate = today;
    // 29 February a year later is 28 February.
    r.EndDate = today.addYears(1);
    return r;
}

// The first failing test decides the refusal: dates, then account, then amount. Equal dates are
// refused and a zero amount is accepted.
StandingOrders::Refusal StandingOrders::check(BankAutomaticRow& row) {
    if (!row.BeginDate.isValid() || !row.EndDate.isValid() || row.BeginDate >= row.EndDate) {
        if (row.BeginDate.isValid()) {
            // The caller's row is corrected although it is refused: a begin and end both on 1
            // March 2026 come back with an end on 1 March 2027, which passes this test next time.
            row.EndDate = row.BeginDate.addYears(1);
        }
        return {QStringLiteral("La date de début doit être inférieure à la date de fin."), Field::EndDate};
    }
    if (row.Id_Bank < 0) {
        return {QStringLiteral("Vous devez sélectionner un compte banque."), Field::Bank};
    }
    // The kind gives the direction; the amount is how much.
    if (row.Amount < 0) {
        return {QStringLiteral("Le montant doit être positif : le sens de l'opération est donné par son type."),
                Field::Amount};
    }
    return {};
}

int StandingOrders::add(BankAutomaticRow row) {
    row.Id_File = folder_;
    row.OperationType = kind_;
    row.Level = 0;
    row.Pos = size();
    // The kept row needs its new id, by which update and remove find it in the database.
    row.Id = bank_.insertBankAutomatic(row);
    rows_.push_back(row);
    return size() - 1;
}

void StandingOrders::update(int index, const BankAutomaticRow& row) {
    if (index < 0 || index >= size()) {
        return;
    }
    BankAutomaticRow r = row;
    // Identity, folder, kind and position come from the list, not from the caller, so an edit can
    // neither reach another order nor change the sequence.
    r.Id = rows_[index].Id;
    r.Id_File = folder_;
    r.OperationType = kind_;
    r.Level = 0;
    r.Pos = rows_[index].Pos;
    Transaction tr(bank_.db());
    bank_.db().nameStep(QStringLiteral("modification des opérations automatiques"));
    updateRow(bank_.db(), QStringLiteral("BANKAUTOMATIC"), QStringLiteral("Id"), r.Id, r.values());
    tr.commit();
    // The list changes only after the commit, so a write that throws leaves the old row in place.
    rows_[index] = r;
}

void StandingOrders::remove(int index) {
    if (index < 0 || index >= size()) {
        return;
    }
    Transaction tr(bank_.db());
    bank_.db().nameStep(QStringLiteral("modification des opérations automatiques"));
    bank_.db().execute(QStringLiteral("DELETE FROM BANKAUTOMATIC WHERE Id=?"), {rows_[index].Id});
    tr.commit();
    // The count goes first, while the row that holds its id is still there.
    booked_.remove(rows_[index].Id);
    rows_.erase(rows_.begin() + index);
}

// `to` names a gap between rows, from 0 to size(), counted before the row is taken out. The gaps
// on either side of the row (from and from + 1) leave it where it is.
int StandingOrders::move(int from, int to) {
    if (from < 0 || from >= size() || to < 0 || to > size() || to == from || to == from + 1) {
        return from;
    }
    BankAutomaticRow r = rows_[from];
    rows_.erase(rows_.begin() + from);
    // Taking the row out shifts the later ones down by one. In A B C D, moving 1 to gap 3 leaves A
    // C D and inserts at 2: A C B D.
    const int at = to > from ? to - 1 : to;
    rows_.insert(rows_.begin() + at, r);
    return at;
}

void StandingOrders::sortAlphabetically() {
    std::stable_sort(rows_.begin(), rows_.end(), [](const BankAutomaticRow& a, const BankAutomaticRow& b) {
        return TextFold::frenchCompare(a.Title, b.Title) < 0;
    });
}

void StandingOrders::savePositions() {
    Transaction tr(bank_.db());
    bank_.db().nameStep(QStringLiteral("modification des opérations automatiques"));
    for (int i = 0; i < size(); ++i) {
        // Pos still holds the stored position, so only the rows that moved are written.
        if (rows_[i].Pos != i) {
            bank_.db().execute(QStringLiteral("UPDATE BANKAUTOMATIC SET Pos=? WHERE Id=?"), {i, rows_[i].Id});
        }
    }
    tr.commit();
    // Updated after the commit: if a write throws, the old positions remain and a later call still
    // sees what to store.
    for (int i = 0; i < size(); ++i) {
        rows_[i].Pos = i;
    }
}

// Uses only the row's dates, day and frequency, so it also works for an order not saved yet.
QDate StandingOrders::nextBooking(const BankAutomaticRow& row, const QDate& today) {
    return nextOccurrence(StandingOrderTerms{row.BeginDate, row.EndDate, row.Day, row.Frequency}, today);
}
