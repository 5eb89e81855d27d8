// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// The QIF files of Quicken, Microsoft Money, GnuCash, KMyMoney and of this program: one item per line,
// a letter and its value, records closed by "^", sections opened by "!" headers.
namespace Qif {

struct Split {
    int line = 0; // 1-based line of its "S"
    QString category, memo, amount;
    bool hasAmount = false;
};

struct Record {
    int line = 0; // 1-based line of its first item
    QString date, amount, payee, number, memo, category, cleared;
    bool hasDate = false, hasAmount = false;
    QString account; // the "!Account" block it stands in, empty when none
    std::vector<Split> splits;
    // A record of an investment account ("!Type:Invst"): its action ("Buy", "XIn"...) and security.
    bool investment = false;
    QString action, security;
};

// What an investment record's action does to the cash of its own account: +1 brings cash in (Sell,
// Div, XIn...), -1 takes it out (Buy, XOut, MiscExp...), 2 keeps the amount's own sign (Cash, or no
// action), 0 moves no cash here (shares in or out, reinvestments, splits, the "X" actions whose cash
// goes through another account).
int investmentCash(const QString& action);

// Something of the file that is no operation and cannot be read as one.
struct Problem {
    int line = 0;
    QString text;
};

struct File {
    std::vector<Record> records; // the transactions, in file order
    std::vector<Problem> problems;
    // The file writes its categories "Cat:Sub" (Quicken and the others) and "/" starts a class.
    bool colonCategories = false;
    // Its first line is this program's header, as the files it wrote with "Cat/Sub" categories begin.
    bool ownHeader = false;
    // Some record has a "C" item: the file tells which operations are cleared.
    bool statesGiven = false;
};

// Reads a QIF file line by line, so that a long file is read in bounded batches: the records read so
// far (and the problems) can be taken out as it goes; the file's facts (colonCategories, ownHeader,
// statesGiven) are those of every line given until then.
class Reader {
public:
    // Without the texts (payee, number, memo, categories), for a reading that only votes on the file's
    // amounts and dates: the records keep their date, amounts, splits, state and investment action.
    void keepTexts(bool keep) { keepTexts_ = keep; }
    void add(QStringView line, int lineNo); // lineNo: 1-based
    void finish();                          // after the last line: an unclosed record is a problem
    std::vector<Record> takeRecords();
    std::vector<Problem> takeProblems();
    const File& file() const { return file_; }

private:
    File file_;
    int section_ = 0; // the section the lines are in (transactions at first)
    QString account_, accountName_;
    Record current_;
    bool open_ = false;
    int firstLine_ = 0; // the first line that is not blank
    bool keepTexts_ = true;
    bool textSeen_ = false; // a text the record was given and not kept
    bool currentEmpty() const;
};

// Reads the transactions of a QIF file. Lists of accounts, categories, classes, memorised
// transactions, prices and securities are not transactions and are passed over; a header line is
// skipped, a first line of any other kind is read as an item.
File read(const QStringList& lines);

// The category text of a "L" or "S" value: "Cat:Sub" becomes "Cat/Sub" and a class after "/" is
// dropped; with slashSubCategory a value without ":" is the older "Cat/Sub" of this program and stays
// as it is. A transfer "[Account]" gives an empty text and the account name in *transfer.
QString categoryText(const QString& value, bool slashSubCategory, QString* transfer);

// A "C" value that says cleared ("*", "c") or reconciled ("X", "R"); blank is not cleared.
bool isCleared(const QString& value);

// The title of an operation with a payee and a memo: "Payee - memo", or the one that is given.
QString joinTitle(const QString& payee, const QString& memo);

// One item as this program writes it: the letter, the value on one line (a line break inside it
// becomes a space), CR LF. A record is its D, P, N, T and L items, then recordEnd.
void appendItem(QString& out, char letter, const QString& value);
inline constexpr const char* recordEnd = "^\r\n";
// The first line of a file this program writes.
inline constexpr const char* header = "!type:Bank";

} // namespace Qif
