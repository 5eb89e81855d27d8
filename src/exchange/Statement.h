// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/AppError.h"
#include "exchange/Exchange.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

// A bank statement file as its reader found it, before any decision about the folder: the accounts it
// speaks of, each with its lines and the balances it states. Every reader (OFX, camt, CFONB, MT940, a
// bank's CSV, QIF) fills the same structure, so that matching the accounts, finding the duplicates, the
// preview and the booking are written once.
namespace Statement {

enum class Format { Ofx, Camt, Cfonb, Mt940, BankCsv, Qif, Text };

// One movement of an account. The amount is signed as it moves the account (a debit is negative),
// whatever the format's own way of saying it.
struct Line {
    int sourceLine = 0;     // 1-based line (or entry) of the file it comes from, for messages
    QDate date;             // the booking date, as written in the file (never shifted by a time zone)
    QDate valueDate;        // invalid when the file gives none
    double amount = 0;
    QString label;          // the title the operation gets
    QString formerLabel;    // the title an earlier version of the program gave the same line, when it differs
    QString memo;           // what the file adds to the label, kept apart
    QString bankReference;  // FITID, AcctSvcrRef, CFONB or MT940 reference: the first duplicate key
    QString chequeNumber;
    QString type;           // the file's own kind of movement (CHECK, "Carte", ...), or empty
    QString category;       // only files that carry one (QIF, some CSV)
    QString counterparty;   // the other party's name, when the file gives it apart
    bool reversal = false;  // a camt reversal (RvslInd) or an MT940 RC/RD
    bool checked = false;   // the file says the bank has cleared it (QIF "C" lines)
};

// A balance the file states (opening or closing); known is false when it gives none.
struct Balance {
    bool known = false;
    QDate date;
    double amount = 0;
};

// One account of the file, with what identifies it at the bank.
struct Account {
    QString iban;
    QString bankCode, branchCode, accountNumber; // RIB parts (OFX BANKID/BRANCHID/ACCTID, CFONB)
    QString name;                                // a name the file gives (QIF !Account N, CSV title line)
    QString currency;                            // ISO 4217 code, or empty
    bool card = false;                           // a credit card statement (OFX CCSTMTRS)
    Balance opening, closing;
    std::vector<Line> lines;
};

struct File {
    Format format = Format::Text;
    std::vector<Account> accounts;
    std::vector<Exchange::Unreadable> unreadable; // lines that hold no readable movement, never booked
    QStringList warnings; // in French: a stated balance that the lines do not reach, a charset guessed...
};

// A file that cannot be read at all, or that breaks a bound a reader keeps against hostile input: the
// text is French and names the line.
class StatementError : public AppError {
public:
    using AppError::AppError;
};

} // namespace Statement
