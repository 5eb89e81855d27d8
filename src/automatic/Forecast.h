// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

class Database;

// One dated movement of a balance forecast.
struct ForecastMovement {
    enum class Source {
        Unchecked,     // an operation of the ledger not checked yet
        Schedule,      // a schedule entry not executed yet
        StandingOrder, // an occurrence that a later automatic pass will book
        CardSettlement, // a deferred-debit card's settlement that a later pass will book
    };
    QDate date;
    QString title;
    double amount = 0;
    double balance = 0; // after this movement
    qint64 account = -1;
    QString accountTitle;
    Source source = Source::Unchecked;
};

// The balance of one account, or of a folder's accounts together, day by day from today: the real
// balance, then the operations not checked yet at their dates, the standing orders' occurrences that
// the automatic pass will book, the deferred-debit cards' settlements to come and the schedule entries
// not executed. What is dated before today and
// still to come (an operation not checked, an entry not executed) counts today.
struct BalanceForecast {
    static constexpr int defaultMonths = 3, minMonths = 1, maxMonths = 24;

    QDate from, to; // today and the last day forecast
    QString currencySymbol;
    double opening = 0;        // the real balance today
    double overdraftLimit = 0; // the overdraft allowed, as a positive amount (summed over the accounts)
    std::vector<ForecastMovement> movements; // in date order, each with the balance after it

    // The lowest balance at the end of a day and the first day it is reached.
    double lowest = 0;
    QDate lowestDate;
    // The first day that ends below zero, below the overdraft allowed; invalid when none does.
    QDate firstBelowZero, firstBelowLimit;

    struct Point {
        QDate date;
        double balance = 0;
    };
    // The balance at the end of each day from `from` to `to`.
    std::vector<Point> daily() const;
    // The balance at the end of the day (the opening before `from`, the last one after `to`).
    double balanceAt(const QDate& day) const;
    // The same forecast over fewer days: its movements up to `last` (held to from..to) and the figures
    // of those days, as balanceForecast over that horizon gives them. A window that reads the longest
    // horizon once shows any shorter one without reading again.
    BalanceForecast until(const QDate& last) const;
};

// What a forecast covers: one account, or every account of the folder kept in one currency.
struct ForecastScope {
    qint64 account = -1; // -1: the folder's accounts
    QString currency;    // with account -1: the accounts shown with this symbol; empty: every account
};

// The last day of a forecast over so many months from today (held to 1..24).
QDate forecastEnd(const QDate& today, int months);

// Reads what the forecast needs and computes it. Over several accounts, a movement and one of the same
// amount the other way on another of those accounts the same day is a transfer between them: both
// leave the list, and the sum does not move. Throws DbError when the database cannot be read.
BalanceForecast balanceForecast(const Database& db, qint64 folder, const ForecastScope& scope, const QDate& today,
                                int months = BalanceForecast::defaultMonths);

// The currency symbols of the folder's accounts, as shown, in the order of the account list.
QStringList forecastCurrencies(const Database& db, qint64 folder);

// The forecast as a spreadsheet reads it: "Date;Compte;Titre;Montant;Solde", one line per movement,
// amounts as 1234,56, fields holding ";" or a quote quoted.
QString forecastCsv(const BalanceForecast& f);
// Writes the CSV (UTF-8 with a byte-order mark) whole or not at all; false when it cannot be written.
bool writeForecastCsv(const BalanceForecast& f, const QString& path);
