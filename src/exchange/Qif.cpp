// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exchange/Qif.h"

namespace Qif {

namespace {

enum class Section { Transactions, Investment, Account, Other };

// The lists a file may hold beside its transactions: categories, classes, memorised transactions,
// securities and their prices, budgets, invoice items, business templates, tags and payees.
Section sectionOf(const QString& header) {
    const QString h = header.trimmed().toLower();
    if (h.startsWith(QLatin1String("!account"))) {
        return Section::Account;
    }
    static const QStringList lists = {"cat",    "class",   "memorized", "memorised", "security", "prices",
                                      "budget", "invitem", "template",  "tag",       "payee"};
    const qsizetype colon = h.indexOf(QLatin1Char(':'));
    const QString kind = colon < 0 ? QString() : h.mid(colon + 1).trimmed();
    if (h.startsWith(QLatin1String("!type")) && lists.contains(kind)) {
        return Section::Other;
    }
    if (kind == QLatin1String("invst") || kind == QLatin1String("port") || kind == QLatin1String("mutual")) {
        return Section::Investment;
    }
    // Bank, Cash, CCard, Oth A, Oth L, Invoice, Tax, Bill, and any header of another spelling:
    // read as transactions, so that a record of an unknown section is imported or reported, never
    // dropped unseen.
    return Section::Transactions;
}

bool isEmpty(const Record& r) {
    return !r.hasDate && !r.hasAmount && r.payee.isEmpty() && r.number.isEmpty() && r.memo.isEmpty() &&
           r.category.isEmpty() && r.splits.empty() && r.action.isEmpty();
}

bool holdsTransactions(Section s) { return s == Section::Transactions || s == Section::Investment; }

} // namespace

void Reader::add(QStringView line, int lineNo) {
    // Blanks before the letter are an editor's indentation, not part of the item.
    QStringView raw(line);
    while (!raw.isEmpty() && raw.front().isSpace()) {
        raw = raw.mid(1);
    }
    if (raw.trimmed().isEmpty()) {
        return;
    }
    if (firstLine_ == 0) {
        firstLine_ = lineNo;
    }
    const QChar letter = raw[0];
    if (lineNo == firstLine_) {
        file_.ownHeader = raw.trimmed() == QLatin1String(header);
    }
    if (letter == QLatin1Char('!')) {
        const QString h = raw.trimmed().toString().toLower();
        // Options switch nothing that matters here; they do not open a section.
        if (h.startsWith(QLatin1String("!option")) || h.startsWith(QLatin1String("!clear"))) {
            return;
        }
        if (open_ && holdsTransactions(static_cast<Section>(section_)) && !currentEmpty()) {
            file_.problems.push_back({current_.line, QStringLiteral("enregistrement sans « ^ » final")});
        }
        current_ = Record();
        textSeen_ = false;
        open_ = false;
        section_ = static_cast<int>(sectionOf(raw.toString()));
        accountName_.clear();
        return;
    }
    const auto section = static_cast<Section>(section_);
    // The value stays a view of the line until a record keeps it: most lines of a file are kept, but
    // the others (addresses, lists, accounts' items) cost no text.
    const QStringView value = raw.mid(1);
    if (section == Section::Account) {
        if (letter == QLatin1Char('N')) {
            accountName_ = value.trimmed().toString();
        } else if (letter == QLatin1Char('^')) {
            account_ = accountName_;
            accountName_.clear();
        }
        return;
    }
    if (section == Section::Other) {
        return;
    }
    if (letter == QLatin1Char('^')) {
        if (!currentEmpty()) {
            current_.account = account_;
            file_.records.push_back(std::move(current_));
        }
        current_ = Record();
        textSeen_ = false;
        open_ = false;
        return;
    }
    Record& current = current_;
    if (!open_) {
        current.line = lineNo;
        current.investment = section == Section::Investment;
        open_ = true;
    }
    // An investment record: "N" is its action, "Y" the security, "$" the cash sent to the account of
    // "L"; there are no splits.
    if (current.investment) {
        switch (letter.unicode()) {
        case 'N':
            current.action = value.trimmed().toString();
            return;
        case 'Y':
            current.security = value.trimmed().toString();
            return;
        case 'S':
        case 'E':
        case '$':
            return;
        default:
            break;
        }
    }
    switch (letter.unicode()) {
    case 'D':
        current.date = value.toString();
        current.hasDate = true;
        break;
    case 'T':
        current.amount = value.toString();
        current.hasAmount = true;
        break;
    case 'U':
        // Quicken writes the amount twice; "T" is the one read when both are there.
        if (!current.hasAmount) {
            current.amount = value.toString();
            current.hasAmount = true;
        }
        break;
    case 'P':
        if (keepTexts_) {
            current.payee = value.toString();
        } else {
            textSeen_ = textSeen_ || !value.isEmpty();
        }
        break;
    case 'N':
        if (keepTexts_) {
            current.number = value.toString();
        } else {
            textSeen_ = textSeen_ || !value.isEmpty();
        }
        break;
    case 'M':
        if (keepTexts_) {
            current.memo = value.toString();
        } else {
            textSeen_ = textSeen_ || !value.isEmpty();
        }
        break;
    case 'L':
        if (keepTexts_) {
            current.category = value.toString();
        } else {
            textSeen_ = textSeen_ || !value.isEmpty();
        }
        file_.colonCategories = file_.colonCategories || value.contains(QLatin1Char(':'));
        break;
    case 'C':
        current.cleared = value.toString();
        file_.statesGiven = true;
        break;
    case 'S':
        current.splits.push_back({lineNo, keepTexts_ ? value.toString() : QString(), {}, {}, false});
        file_.colonCategories = file_.colonCategories || value.contains(QLatin1Char(':'));
        break;
    case 'E':
        if (!current.splits.empty()) {
            if (keepTexts_) {
                current.splits.back().memo = value.toString();
            }
        }
        break;
    case '$':
        if (!current.splits.empty()) {
            current.splits.back().amount = value.toString();
            current.splits.back().hasAmount = true;
        }
        break;
    default:
        break; // addresses, investment items, percentages: nothing an operation keeps
    }
}

bool Reader::currentEmpty() const {
    return isEmpty(current_) && !textSeen_;
}

void Reader::finish() {
    if (open_ && holdsTransactions(static_cast<Section>(section_)) && !currentEmpty()) {
        file_.problems.push_back({current_.line, QStringLiteral("enregistrement sans « ^ » final")});
    }
    open_ = false;
}

std::vector<Record> Reader::takeRecords() {
    std::vector<Record> out;
    out.swap(file_.records);
    return out;
}

std::vector<Problem> Reader::takeProblems() {
    std::vector<Problem> out;
    out.swap(file_.problems);
    return out;
}

File read(const QStringList& lines) {
    Reader reader;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        reader.add(lines[i], static_cast<int>(i) + 1);
    }
    reader.finish();
    return reader.file();
}

int investmentCash(const QString& action) {
    const QString a = action.trimmed().toLower();
    if (a.isEmpty() || a == QLatin1String("cash")) {
        return 2;
    }
    static const QStringList in = {"sell", "div", "intinc", "cglong", "cgmid", "cgshort", "miscinc", "rtrncap", "xin"};
    static const QStringList out = {"buy", "miscexp", "margint", "xout"};
    if (in.contains(a)) {
        return 1;
    }
    if (out.contains(a)) {
        return -1;
    }
    return 0;
}

QString categoryText(const QString& value, bool slashSubCategory, QString* transfer) {
    QString v = value.trimmed();
    transfer->clear();
    if (v.startsWith(QLatin1Char('['))) {
        const qsizetype close = v.indexOf(QLatin1Char(']'));
        *transfer = (close < 0 ? v.mid(1) : v.mid(1, close - 1)).trimmed();
        return {};
    }
    const qsizetype colon = v.indexOf(QLatin1Char(':'));
    if (colon < 0 && slashSubCategory) {
        return v;
    }
    const qsizetype cls = v.indexOf(QLatin1Char('/'));
    if (cls >= 0) {
        v.truncate(cls);
        v = v.trimmed();
    }
    if (colon >= 0 && (cls < 0 || colon < cls)) {
        // "Cat:Sub:Detail": this tree has two levels, the rest stays in the sub-category's title.
        v[colon] = QLatin1Char('/');
    }
    return v;
}

bool isCleared(const QString& value) {
    const QString v = value.trimmed();
    return v == QLatin1String("*") || v.compare(QLatin1String("c"), Qt::CaseInsensitive) == 0 ||
           v.compare(QLatin1String("x"), Qt::CaseInsensitive) == 0 ||
           v.compare(QLatin1String("r"), Qt::CaseInsensitive) == 0;
}

QString joinTitle(const QString& payee, const QString& memo) {
    const QString m = memo.trimmed();
    if (payee.trimmed().isEmpty()) {
        return m;
    }
    if (m.isEmpty() || m == payee.trimmed()) {
        return payee;
    }
    return payee.trimmed() + QStringLiteral(" - ") + m;
}

void appendItem(QString& out, char letter, const QString& value) {
    out.append(QLatin1Char(letter));
    // One item is one line: a line break inside a value would end it.
    if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'))) {
        QString v = value;
        v.replace(QLatin1String("\r\n"), QLatin1String(" "));
        v.replace(QLatin1Char('\n'), QLatin1Char(' '));
        v.replace(QLatin1Char('\r'), QLatin1Char(' '));
        out.append(v);
    } else {
        out.append(value);
    }
    out.append(QLatin1String("\r\n"));
}

} // namespace Qif
