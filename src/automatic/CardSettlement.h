// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDate>
#include <QString>

#include <vector>

class Database;

// A deferred-debit card is an account whose purchases leave its current account once a month: the
// purchases of a calendar month are settled on the card's "Echéance CB" day (CBTermDay) of the next
// month, as one debit on the current account and one credit on the card.

// The day the purchases of `month`'s month are settled: the term day of the next month, or that
// month's last day when it is shorter.
QDate cardTermDate(const QDate& month, int termDay);
// "Relevé carte du 01/03 au 31/03": the month's first and last day.
QString cardStatementTitle(const QDate& month);

struct CardSettlement {
    qint64 card = -1, account = -1; // the card and the current account it is settled on
    QDate date;                     // the term date
    QString title;
    double amount = 0; // the month's card operations: negative for purchases
};

// The settlements whose term date has come and that are not booked yet, oldest first: every month
// from the card's first operation on, missed openings included; a month without card operations
// books nothing. A card is an account of the folder marked as settled on another account of it, with
// a term day from 1 to 31.
std::vector<CardSettlement> dueCardSettlements(const Database& db, qint64 folder, const QDate& today);

// The settlements that later passes will book after today and up to `until`, from the card operations
// known now; for the forecast.
std::vector<CardSettlement> comingCardSettlements(const Database& db, qint64 folder, const QDate& today,
                                                  const QDate& until);

// The card's "Encours": its operations that the next settlement will take, those of the months whose
// term date is still to come.
double cardOutstanding(const Database& db, qint64 card, int termDay, const QDate& today);
