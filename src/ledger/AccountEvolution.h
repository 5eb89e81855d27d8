// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDate>

#include <array>
#include <optional>
#include <vector>

class Database;

// The figures of an account over one year, for the evolution chart of the main window.
struct AccountEvolution {
    struct Point {
        QDate date;
        double value = 0;
    };
    int year = 0;
    // One point per month (dated on the month's last day): the month's debits and credits as positive
    // totals, and the balance at the end of the month including every earlier operation.
    std::vector<Point> debit, credit, balance;
    // The balance after each day of the year that has operations.
    std::vector<Point> dailyBalance;
    // The balance carried in from the years before.
    double openingBalance = 0;

    // The sums the points are made from, kept so that one booked, edited or deleted operation moves
    // the chart without reading the account again.
    struct Day {
        QDate date;
        double net = 0;
        int operations = 0;
    };
    std::array<double, 12> monthDebits{}, monthCredits{};
    std::vector<Day> days; // in date order
};

// Reads the account's operations of the year in aggregated statements, so the cost does not grow with
// the number of operations shown. With the account's stored estimated balance (the sum of all its
// operations) the opening balance is that balance minus the operations from the year's first day on,
// which reads only the year and the years after it; without it, the operations before the year are
// summed. Months run to December for a past year; for the current or a later year they stop at the
// later of today's month and the month of the year's last operation.
AccountEvolution accountEvolution(const Database& db, qint64 folderId, qint64 accountId, int year,
                                  const QDate& today, std::optional<double> storedBalance = std::nullopt);

// Moves the figures by one operation of the account added (sign +1) or taken away (sign -1), with the
// same result as reading the account again.
void applyOperation(AccountEvolution& ev, const QDate& date, double amount, int sign, const QDate& today);
