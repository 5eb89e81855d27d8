// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exchange/StatementImport.h"

#include "categories/AssignmentRules.h"
#include "categories/Categories.h"
#include "data/Clock.h"
#include "data/DataModules.h"
#include "data/Format.h"
#include "data/Schema.h"
#include "data/Database.h"
#include "data/Money.h"
#include "data/RawRows.h"
#include "data/Rows.h"
#include "data/Session.h"
#include "data/TextFold.h"
#include "exchange/StatementFormats.h"
#include "ledger/Ledger.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>
#include <unordered_map>

namespace StatementImport {

namespace {

using Statement::StatementError;

// Fuzzy matches look this far either side of a line's date; a bank reference is looked for a month
// either side, as a bank may date the same line again when it books it.
constexpr int fuzzyDays = 3;
constexpr int referenceDays = 31;

// Removes every blank and puts the rest in capitals, so that numbers typed in groups compare
// equal: "fr76 3000" and "FR763000" give the same text. Other signs, such as hyphens, are kept.
QString compact(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (const QChar c : s) {
        if (!c.isSpace()) {
            out += c.toUpper();
        }
    }
    return out;
}

// A French IBAN holds the RIB: FR kk BBBBB GGGGG CCCCCCCCCCC KK.
struct Rib {
    QString bank, branch, number;
};
// Expects an IBAN that went through compact(), since it tests the length and cuts by position. Of
// the 27 characters, 4 to 8 are the bank, 9 to 13 the branch and 14 to 24 the account number,
// counted from 0; the two of the key are left out. Monaco's IBANs have the same layout.
std::optional<Rib> ribOfIban(const QString& iban) {
    if (iban.size() == 27 && (iban.startsWith(QLatin1String("FR")) || iban.startsWith(QLatin1String("MC")))) {
        return Rib{iban.mid(4, 5), iban.mid(9, 5), iban.mid(14, 11)};
    }
    return std::nullopt;
}

// Whether the folder's account is the file's account.
bool sameAccount(const Statement::Account& file, const BankAccountRow& a) {
    const QString fileIban = compact(file.iban), iban = compact(a.IBAN);
    // Two IBANs settle the question alone, equal or not. The RIB parts are compared only when one
    // side has no IBAN.
    if (!fileIban.isEmpty() && !iban.isEmpty()) {
        return fileIban == iban;
    }
    Rib mine{compact(a.BankCode), compact(a.BankCounterNumber), compact(a.BankAccountNumber)};
    if (mine.number.isEmpty()) {
        if (const auto r = ribOfIban(iban)) {
            mine = *r;
        }
    }
    Rib theirs{compact(file.bankCode), compact(file.branchCode), compact(file.accountNumber)};
    // As for the folder's side above, the IBAN replaces all three parts at once, and only when the
    // number is not given, so parts from two sources are never mixed.
    if (theirs.number.isEmpty()) {
        if (const auto r = ribOfIban(fileIban)) {
            theirs = *r;
        }
    }
    if (theirs.number.isEmpty() || mine.number.isEmpty()) {
        return false;
    }
    // Some banks write the RIB key after the account number in ACCTID.
    const bool number = theirs.number == mine.number ||
                        (theirs.number.size() == mine.number.size() + 2 && theirs.number.startsWith(mine.number) &&
                         theirs.number.endsWith(compact(a.BankRibKey)) && !a.BankRibKey.isEmpty());
    if (!number) {
        return false;
    }
    // The two sides are not treated alike: a file without a bank code is accepted on its number,
    // but a file that gives one is refused when the folder's account has none to compare.
    if (theirs.bank.isEmpty() || mine.bank.isEmpty()) {
        return theirs.bank.isEmpty(); // the file names the number alone (a card, a bank without RIB)
    }
    // The branch can only refuse a match when both sides give one.
    return theirs.bank == mine.bank && (theirs.branch.isEmpty() || mine.branch.isEmpty() || theirs.branch == mine.branch);
}

// The letters of a label, accents, case, digits, blanks and punctuation aside: card numbers, dates
// and references a bank adds do not make two labels differ.
QString letters(const QString& s) {
    const QString folded = TextFold::fold(s);
    QString out;
    out.reserve(folded.size());
    for (const QChar c : folded) {
        if (c.isLetter()) {
            out += c;
        }
    }
    return out;
}

// Takes labels already reduced by letters(). Two empty ones are alike, an empty one and another
// are not. Otherwise the shorter must stand whole inside the longer and have at least four
// letters: "loyer" matches "virementloyermars", while "eau" matches "eau" but not
// "prelevementeau", as so short a word turns up inside too many others.
bool similar(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty()) {
        return a == b;
    }
    if (a == b) {
        return true;
    }
    const QString& shorter = a.size() < b.size() ? a : b;
    const QString& longer = a.size() < b.size() ? b : a;
    return shorter.size() >= 4 && longer.contains(shorter);
}

// An operation of the folder's account in the form decide() compares. The taken flag is set once a
// line of the file has claimed it, so two identical lines need two operations to be both matched,
// and the second is new when there is only one.
struct Existing {
    qint64 id;
    qint64 day; // julian day
    qint64 cents;
    QString letters;
    QString reference;
    bool checked, imported;
    bool taken = false;
};

// Sets the state, the matched operation and the tick of every line of a target. The bank
// references of all the lines are matched before any fuzzy match is tried, otherwise a line that
// merely looks alike could claim the operation that a later line names by its reference.
// Everything is reset first, so it can run again for another account, and ticks changed by the
// user in between are lost.
void decide(const TDataModuleBank& bank, Target& t) {
    for (Decision& d : t.lines) {
        d.state = State::New;
        d.operationId = -1;
        d.ticked = true;
    }
    // Without an account, or with one still to be created, there are no operations to compare: the
    // lines stay new and ticked.
    if (t.accountId < 0 || t.lines.empty()) {
        return;
    }
    // The lines need not be in date order, so both ends of the period are searched for.
    QDate first = t.lines.front().line.date, last = first;
    for (const Decision& d : t.lines) {
        first = std::min(first, d.line.date);
        last = std::max(last, d.line.date);
    }
    std::vector<Existing> ops;
    {
        // One read serves both passes, so it takes the wider margin of 31 days; the three days of
        // the fuzzy pass are applied later. Lines from 10 to 20 May read the operations from 9
        // April to 20 June. The dates are compared as ISO text, whose order is that of the
        // calendar.
        forEachRow(bank.db(),
                   QByteArrayLiteral("SELECT Id, OperationDate, Amount, Title, Checked, BankReference, Id_Import "
                                     "FROM BANKOPERATION WHERE Id_Bank=? AND OperationDate>=? AND OperationDate<=? "
                                     "AND Id_Automatic<>-99"),
                   {t.accountId, first.addDays(-referenceDays).toString(Qt::ISODate),
                    last.addDays(referenceDays).toString(Qt::ISODate)},
                   [&ops](const auto& row) {
                       const QDate d = row.dateAt(1);
                       // Without a valid date no gap in days can be worked out, so the operation
                       // takes no part in the matching.
                       if (!d.isValid()) {
                           return;
                       }
                       const QString reference = row.textAt(5);
                       // A reference alone also makes an operation count as imported: book() gives
                       // a typed operation it points the line's reference but leaves its import id
                       // as it was. Without this test, such an operation would depend on its
                       // checked flag alone to be seen as a duplicate.
                       ops.push_back({row.intAt(0), d.toJulianDay(), toCents(row.doubleAt(2)), letters(row.textAt(3)),
                                      reference, row.flagAt(4), row.intAt(6) >= 0 || !reference.isEmpty()});
                   });
    }
    if (ops.empty()) {
        return;
    }
    // First the bank's own reference: the same line imported before.
    std::unordered_map<QString, std::vector<size_t>> byReference;
    // Amounts are grouped as whole cents because equal amounts held as doubles may differ in their
    // last bits, which would put them in different groups. The sign is kept, so a debit never
    // meets a credit.
    std::unordered_map<qint64, std::vector<size_t>> byCents;
    for (size_t i = 0; i < ops.size(); ++i) {
        if (!ops[i].reference.isEmpty()) {
            byReference[ops[i].reference].push_back(i);
        }
        byCents[ops[i].cents].push_back(i);
    }
    for (Decision& d : t.lines) {
        if (d.line.bankReference.isEmpty()) {
            continue;
        }
        const auto it = byReference.find(d.line.bankReference);
        if (it == byReference.end()) {
            continue;
        }
        // The first operation not yet taken is claimed, whatever its amount. When two lines of the
        // file carry the same reference, the second gets the next operation of that reference, and
        // stays unmatched here when there is none.
        for (const size_t i : it->second) {
            if (!ops[i].taken) {
                ops[i].taken = true;
                d.state = State::Duplicate;
                d.operationId = ops[i].id;
                d.ticked = false;
                break;
            }
        }
    }
    // Then the same amount, a date within three days and a similar label, among the operations no line
    // has matched yet; the nearest date wins. Two lines that both carry a bank reference are different
    // lines when the references differ.
    for (Decision& d : t.lines) {
        if (d.state != State::New) {
            continue;
        }
        const auto it = byCents.find(toCents(d.line.amount));
        if (it == byCents.end()) {
            continue;
        }
        const qint64 day = d.line.date.toJulianDay();
        // Both forms are tried because book() stores the label joined with the memo, while an
        // operation the user typed may resemble the label alone.
        const QString label = letters(d.line.label), title = letters(titleOf(d.line));
        // An index one past the end stands for no match.
        size_t best = ops.size();
        // Starting at 4 lets gaps of 0 to 3 days through the strict comparison below. After a
        // match at 2 days only 0 or 1 can replace it, and at equal gaps the first operation read
        // is kept.
        qint64 bestGap = fuzzyDays + 1;
        for (const size_t i : it->second) {
            const Existing& e = ops[i];
            const qint64 gap = std::abs(e.day - day);
            if (e.taken || gap >= bestGap) {
                continue;
            }
            if (!e.reference.isEmpty() && !d.line.bankReference.isEmpty()) {
                continue;
            }
            if (similar(e.letters, label) || similar(e.letters, title)) {
                best = i;
                bestGap = gap;
            }
        }
        if (best == ops.size()) {
            continue;
        }
        Existing& e = ops[best];
        e.taken = true;
        d.operationId = e.id;
        // Only an operation that is neither imported nor checked is Typed. One the user typed and
        // has already checked needs nothing from this line, so it counts as a duplicate and the
        // line is left unticked.
        if (!e.imported && !e.checked) {
            d.state = State::Typed; // the bank's side of what the user typed: pointing it is the default
            d.ticked = true;
        } else {
            d.state = State::Duplicate;
            d.ticked = false;
        }
    }
}

QString fileHash(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// The program's type for the OFX codes a user would recognise; the others tell nothing more than the
// sign does.
QString operationType(Statement::Format format, const QString& type) {
    // Other formats keep the type as their reader gave it; the table below holds OFX codes only.
    if (format != Statement::Format::Ofx) {
        return type;
    }
    static const QHash<QString, QString> names = {
        {QStringLiteral("CHECK"), QStringLiteral("Chèque")},      {QStringLiteral("POS"), QStringLiteral("Carte")},
        {QStringLiteral("ATM"), QStringLiteral("Retrait")},       {QStringLiteral("XFER"), QStringLiteral("Virement")},
        {QStringLiteral("DIRECTDEP"), QStringLiteral("Virement")}, {QStringLiteral("DIRECTDEBIT"), QStringLiteral("Prélèvement")},
        {QStringLiteral("REPEATPMT"), QStringLiteral("Prélèvement")}, {QStringLiteral("DEP"), QStringLiteral("Remise")},
        {QStringLiteral("FEE"), QStringLiteral("Frais")},         {QStringLiteral("SRVCHG"), QStringLiteral("Frais")},
        {QStringLiteral("INT"), QStringLiteral("Intérêts")},      {QStringLiteral("CASH"), QStringLiteral("Espèces")},
    };
    // A code that is not in the table gives an empty text. fileByRules relies on this to let a
    // rule set the type, and book() then remembers no type for it.
    return names.value(type);
}

// The folder's rules on the lines of a target, once its account is known (a rule may ask for one).
void fileByRules(const AssignmentRules::RuleSet& rules, Statement::Format format, Target& t) {
    for (Decision& d : t.lines) {
        // Whatever an earlier run left is cleared first, even when there are no rules, because
        // retarget() calls this again for another account and a rule that no longer applies must
        // leave nothing behind.
        d.ruleCategory = d.ruleSubCategory = -1;
        d.ruleCategoryText.clear();
        d.ruleTitle.clear();
        d.ruleType.clear();
        d.rule.clear();
        if (rules.empty()) {
            continue;
        }
        const Statement::Line& l = d.line;
        // The file's own values come before the rules: the category is open to them only when the
        // line has none, and the type only when operationType finds none. The title is open to
        // them in every case.
        const AssignmentRules::RuleSet::Outcome o =
            rules.apply(l.label, l.memo, l.amount, t.accountId,
                        {l.category.isEmpty(), true, operationType(format, l.type).isEmpty()});
        if (!o.any()) {
            continue;
        }
        const auto& list = rules.rules();
        // The category, title and type found are positions in the list of rules, negative when no
        // rule gave one. They are read one by one, as they may come from different rules.
        if (o.category >= 0) {
            d.ruleCategory = list[static_cast<size_t>(o.category)].Id_Category;
            d.ruleSubCategory = list[static_cast<size_t>(o.category)].Id_SubCategory;
            d.ruleCategoryText = rules.categoryText(o.category);
        }
        if (o.title >= 0) {
            d.ruleTitle = list[static_cast<size_t>(o.title)].NewTitle;
        }
        if (o.type >= 0) {
            d.ruleType = list[static_cast<size_t>(o.type)].NewType;
        }
        d.rule = rules.ruleName(o.first());
    }
}

// Creates the folder's account from what the file tells of it, together with its opening
// operation, and returns the new id. firstDate is invalid when the target has no lines; today's
// date then serves, unless the file dates its opening balance.
qint64 createAccount(Ledger& ledger, const TDataModuleBank& bank, const Statement::Account& a, const QDate& firstDate) {
    BankAccountRow row = bank.newBankAccount();
    // An account the file does not name is titled after its IBAN or its numbers, through
    // describe().
    row.Title = !a.name.isEmpty() ? a.name : QStringLiteral("Compte %1").arg(describe(a));
    row.IBAN = a.iban;
    row.BankCode = a.bankCode;
    row.BankCounterNumber = a.branchCode;
    row.BankAccountNumber = a.accountNumber;
    BankOperationRow opening;
    opening.Id_Category = opening.Id_SubCategory = opening.Id_Automatic = OpeningBalanceMarker;
    opening.Checked = true;
    opening.Reference = opening.Title = QStringLiteral("SOLDE INITIAL");
    // The file's opening balance, when it states one, stands the day before its first line.
    const QDate day = a.opening.known && a.opening.date.isValid() ? a.opening.date
                      : firstDate.isValid()                      ? firstDate.addDays(-1)
                                                                 : bank.clock().today();
    opening.CheckedDate = opening.OperationDate = day;
    // Without a stated opening balance the account starts at zero. balanceAfter() follows the same
    // rule, so that the preview and the created account agree.
    opening.Amount = a.opening.known ? a.opening.amount : 0;
    return ledger.addBankAccount(row, opening);
}

} // namespace

QString stateText(State state) {
    switch (state) {
    case State::New: return QStringLiteral("nouvelle");
    case State::Duplicate: return QStringLiteral("doublon probable");
    case State::Typed: return QStringLiteral("correspond à une opération saisie");
    }
    return {};
}

// A title given by a rule replaces the one made from the file.
QString bookedTitle(const Decision& d) {
    return d.ruleTitle.isEmpty() ? titleOf(d.line) : d.ruleTitle;
}

// The order is the opposite of bookedTitle's: the category written in the file wins, and the
// rule's text serves only when the file has none. book() chooses the category ids in the same
// order, so the text and the ids stay together.
QString bookedCategory(const Decision& d) {
    return d.line.category.isEmpty() ? d.ruleCategoryText : d.line.category;
}

QString stateText(const Decision& d) {
    const QString state = stateText(d.state);
    return d.rule.isEmpty() ? state : state + QStringLiteral(", ") + d.rule;
}

QString describe(const Statement::Account& a) {
    if (!a.iban.isEmpty()) {
        return a.iban;
    }
    // The filter drops blank parts, so that no stray spaces are left between the others: a bank
    // "30002", no branch and a number "123" give "30002 123".
    const QString numbers = QStringList{a.bankCode, a.branchCode, a.accountNumber}.filter(QRegularExpression(QStringLiteral("\\S"))).join(QLatin1Char(' '));
    if (!numbers.isEmpty()) {
        return a.card ? QStringLiteral("carte %1").arg(numbers) : numbers;
    }
    return !a.name.isEmpty() ? a.name : QStringLiteral("sans numéro");
}

// The memo is added only when it tells something more, case aside. The label "Carte Paris" with
// the memo "PARIS" stays "Carte Paris"; with the memo "ticket 12" it becomes "Carte Paris - ticket
// 12".
QString titleOf(const Statement::Line& line) {
    const QString memo = line.memo.trimmed();
    if (memo.isEmpty() || line.label.contains(memo, Qt::CaseInsensitive)) {
        return line.label;
    }
    if (line.label.isEmpty()) {
        return memo;
    }
    return line.label + QStringLiteral(" - ") + memo;
}

// Builds the plan that a preview can show and that book() later carries out; no operation is
// booked here. For each account of the file it looks for the folder's account, then marks the
// duplicates, then applies the rules. The file is taken by value because its lines and texts are
// moved into the plan.
Plan prepare(const TDataModuleBank& bank, Statement::File file, const QString& fileName, const QByteArray& bytes) {
    Plan plan;
    plan.format = file.format;
    plan.fileName = QFileInfo(fileName).fileName();
    plan.fileHash = fileHash(bytes);
    plan.unreadable = std::move(file.unreadable);
    plan.warnings = std::move(file.warnings);
    const qint64 folder = bank.session().folderId();
    {
        // The hash is taken on the content, so a file that was renamed is still recognised, within
        // the same folder. The lowest id gives the first of several such imports. An earlier
        // import is only noted in the plan and does not stop it.
        QSqlQuery q = bank.db().exec(QStringLiteral("SELECT Id, ImportDate, FileName FROM BANKIMPORT WHERE Id_File=? AND "
                                                    "FileHash=? ORDER BY Id LIMIT 1"),
                                     {folder, plan.fileHash});
        if (q.next()) {
            plan.earlier = Earlier{q.value(0).toLongLong(),
                                   QDateTime::fromString(q.value(1).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                   q.value(2).toString()};
        }
    }
    const std::vector<BankAccountRow> accounts = bank.bankAccounts(folder);
    const AssignmentRules::RuleSet rules = AssignmentRules::RuleSet::load(bank.db(), folder);
    for (Statement::Account& a : file.accounts) {
        Target t;
        for (Statement::Line& l : a.lines) {
            Decision d;
            d.line = std::move(l);
            t.lines.push_back(std::move(d));
        }
        // The lines now live in t.lines. Clearing the moved-from ones keeps the target's account
        // from carrying as many emptied entries along.
        a.lines.clear();
        t.account = std::move(a);
        qint64 found = -1;
        int count = 0;
        for (const BankAccountRow& row : accounts) {
            if (sameAccount(t.account, row)) {
                found = row.Id;
                ++count;
            }
        }
        // Only a single fit is adopted. When two accounts of the folder both fit, for example
        // under the same number, neither is chosen here and the choice is left to retarget().
        if (count == 1) {
            t.accountId = found;
            t.matched = true;
        }
        // Both steps depend on the account set just above: decide() reads its operations, and a
        // rule may ask for a given account.
        decide(bank, t);
        fileByRules(rules, plan.format, t);
        plan.targets.push_back(std::move(t));
    }
    return plan;
}

// Sends a target to another account of the folder, or to a new one. The former matches pointed at
// operations of the former account, so states, ticks and rule results are all worked out again.
// With create, the account id stays -1 until book() makes the account. A target number out of
// range throws, through at().
void retarget(const TDataModuleBank& bank, Plan& plan, size_t target, qint64 accountId, bool create) {
    Target& t = plan.targets.at(target);
    t.accountId = create ? -1 : accountId;
    t.create = create;
    decide(bank, t);
    fileByRules(AssignmentRules::RuleSet::load(bank.db(), bank.session().folderId()), plan.format, t);
}

QString earlierText(const Plan& plan) {
    if (!plan.earlier) {
        return {};
    }
    return QStringLiteral("Ce fichier a déjà été importé le %1 à %2 (%3).")
        .arg(plan.earlier->when.date().toString(QStringLiteral("dd/MM/yyyy")),
             plan.earlier->when.time().toString(QStringLiteral("HH:mm")), plan.earlier->fileName);
}

// The balance the account would show after booking the plan as it is ticked now. A Typed line is
// left out because its operation already counts in the account's estimated balance: from 100.00, a
// ticked new line of -20.00 and a ticked Typed line of -30.00 give 80.00.
double balanceAfter(const TDataModuleBank& bank, const Target& t) {
    MoneySum sum;
    if (t.accountId >= 0) {
        if (const auto row = bank.bankAccount(t.accountId)) {
            sum += row->EstimatedBalance;
        }
    } else if (t.create && t.account.opening.known) {
        sum += t.account.opening.amount;
    }
    for (const Decision& d : t.lines) {
        if (d.ticked && d.state != State::Typed) {
            sum += d.line.amount;
        }
    }
    return sum.value();
}

namespace {

// What an import wrote to one operation: the values it booked it with, or, for a typed operation it
// pointed, what it changed and what was there before. Kept with the import record, so that taking the
// import back tells the operations edited since from the others however long ago it was.
// The title is kept as a hash: an edit is told by it, and a large import's record stays small (it is
// journaled with the import, and again when the import is taken back).
quint64 titleHash(QStringView title) {
    // Each step takes in a whole UTF-16 unit rather than a byte. The results are stored in the
    // import records, so any change to the calculation would make the titles of earlier imports
    // look edited.
    quint64 h = 14695981039346656037ULL; // FNV-1a
    for (const QChar c : title) {
        h = (h ^ c.unicode()) * 1099511628211ULL;
    }
    return h;
}

// The default of -1 stands for no category and no statement, as in Current, so that the two
// compare directly. The prior fields have a meaning only when pointed is true; of() does not fill
// them, and book() does so itself.
struct Written {
    qint64 id = -1;
    bool pointed = false;
    qint64 account = -1;
    quint64 title = 0; // titleHash
    double amount = 0;
    QDate date;
    qint64 category = -1, subCategory = -1;
    bool checked = false;
    qint64 statement = -1;
    // A pointed operation's state before the import.
    bool priorChecked = false;
    QDate priorCheckedDate;
    QString priorBankReference;

    static Written of(const BankOperationRow& o, bool pointed) {
        Written w;
        w.id = o.Id;
        w.pointed = pointed;
        w.account = o.Id_Bank;
        // The title is cut to the size of its column before hashing, because the comparison made
        // later starts from the stored text. The hash of a longer title would never match it, and
        // the operation would look edited from the start.
        w.title = titleHash(QStringView(o.Title).left(Schema::textSize(QStringLiteral("BANKOPERATION"), QStringLiteral("Title"))));
        w.amount = o.Amount;
        w.date = o.OperationDate;
        w.category = o.Id_Category;
        w.subCategory = o.Id_SubCategory;
        w.checked = o.Checked;
        w.statement = o.Id_Statement;
        return w;
    }
};

// To be raised whenever the fields that pack() writes change. unpack() refuses any other number,
// and such an import is then treated as one without a record.
constexpr quint8 writtenVersion = 1;

QByteArray pack(const std::vector<Written>& written) {
    QByteArray out;
    out.reserve(static_cast<qsizetype>(written.size()) * 64 + 16);
    QDataStream s(&out, QIODevice::WriteOnly);
    // A fixed stream version keeps the encoding of dates and texts the same whatever Qt the
    // program is built with. unpack() must set the same one.
    s.setVersion(QDataStream::Qt_6_0);
    s << writtenVersion << static_cast<quint64>(written.size());
    for (const Written& w : written) {
        // The fields have no names in the stream, so their order and types must stay those
        // unpack() reads. The prior fields follow only for a pointed operation, which is why
        // pointed comes before them.
        s << w.id << w.pointed << w.account << w.title << w.amount << w.date << w.category << w.subCategory << w.checked
          << w.statement;
        if (w.pointed) {
            s << w.priorChecked << w.priorCheckedDate << w.priorBankReference;
        }
    }
    // Level 1 favours speed over size. qCompress also puts the original length in front, which
    // qUncompress needs.
    return qCompress(out, 1);
}

// An import recorded before its writes were kept, or a record that does not read: its operations are
// found by their import id and none of them counts as edited.
std::optional<std::vector<Written>> unpack(const QByteArray& packed) {
    if (packed.isEmpty()) {
        return std::nullopt;
    }
    const QByteArray bytes = qUncompress(packed);
    // qUncompress gives an empty array for data it cannot expand.
    if (bytes.isEmpty()) {
        return std::nullopt;
    }
    QDataStream s(bytes);
    s.setVersion(QDataStream::Qt_6_0);
    quint8 version = 0;
    quint64 count = 0;
    s >> version >> count;
    if (version != writtenVersion || s.status() != QDataStream::Ok) {
        return std::nullopt;
    }
    std::vector<Written> out;
    // The count comes from the stored bytes, so it is capped by what they could hold before memory
    // is reserved: 3200 bytes reserve 101 entries at most, whatever count they announce. An entry
    // always takes more than 32 bytes, so the cap is never too low for a good record.
    out.reserve(static_cast<size_t>(std::min<quint64>(count, quint64(bytes.size()) / 32 + 1)));
    for (quint64 i = 0; i < count && s.status() == QDataStream::Ok; ++i) {
        Written w;
        s >> w.id >> w.pointed >> w.account >> w.title >> w.amount >> w.date >> w.category >> w.subCategory >> w.checked >>
            w.statement;
        if (w.pointed) {
            s >> w.priorChecked >> w.priorCheckedDate >> w.priorBankReference;
        }
        out.push_back(std::move(w));
    }
    // It is all or nothing: a record that breaks off gives no list at all, as its last entry may
    // be only half read.
    if (s.status() != QDataStream::Ok) {
        return std::nullopt;
    }
    return out;
}

// The operation as it is now, in the columns an edit is looked for in.
struct Current {
    qint64 account = -1;
    QString title;
    double amount = 0;
    QDate date;
    qint64 category = -1, subCategory = -1;
    bool checked = false;
    qint64 statement = -1;
};

// Names in French, for display, what differs between the operation as written and as it is now. An
// empty list means not edited. Only these columns are looked at: a change of the cheque number or
// of the operation type, for instance, does not show.
QStringList changesOf(const Written& w, const Current& c) {
    QStringList out;
    if (titleHash(c.title) != w.title) {
        out << QStringLiteral("titre");
    }
    // Amounts go through sameMoney because they are doubles, for which a plain comparison could
    // report a change that nobody made.
    if (!sameMoney(c.amount, w.amount)) {
        out << QStringLiteral("montant");
    }
    if (c.date != w.date) {
        out << QStringLiteral("date");
    }
    if (c.category != w.category || c.subCategory != w.subCategory) {
        out << QStringLiteral("catégorie");
    }
    if (c.checked != w.checked) {
        out << QStringLiteral("pointage");
    }
    if (c.statement != w.statement) {
        out << QStringLiteral("rapprochement");
    }
    if (c.account != w.account) {
        out << QStringLiteral("compte");
    }
    return out;
}

// A NULL reference becomes -1, the value Written holds for none. Otherwise an operation without a
// category or statement would look changed.
qint64 refOrNone(const RawStatement& st, int col) { return st.isNullAt(col) ? -1 : st.intAt(col); }

// The current rows of what the import wrote: those it booked through their import id (one indexed
// read), those it pointed one by one.
std::unordered_map<qint64, Current> currentRows(const Database& db, qint64 importId, const std::vector<Written>& written) {
    std::unordered_map<qint64, Current> out;
    // The column numbers follow the SELECT list in columns below; the two must be changed
    // together.
    const auto readRows = [&out](RawStatement& st) {
        while (st.step()) {
            Current c;
            c.account = st.intAt(1);
            c.title = st.textAt(2);
            c.date = st.dateAt(3);
            c.amount = st.doubleAt(4);
            c.category = refOrNone(st, 5);
            c.subCategory = refOrNone(st, 6);
            c.checked = st.intAt(7) != 0;
            c.statement = refOrNone(st, 8);
            out.emplace(st.intAt(0), std::move(c));
        }
    };
    const QByteArray columns = QByteArrayLiteral("SELECT Id, Id_Bank, Title, OperationDate, Amount, Id_Category, "
                                                 "Id_SubCategory, Checked, Id_Statement FROM BANKOPERATION ");
    {
        // The second condition keeps the operations that belong to no import, marked -1, from
        // being returned if that number were ever asked for.
        RawStatement st(db, columns + "WHERE Id_Import=? AND Id_Import<>-1");
        st.bindInt(1, importId);
        readRows(st);
    }
    // Pointed operations cannot be found by the import id, since book() leaves that column alone
    // when it points one.
    for (const Written& w : written) {
        if (w.pointed) {
            RawStatement st(db, columns + "WHERE Id=?");
            st.bindInt(1, w.id);
            readRows(st);
        }
    }
    return out;
}

// An empty or NULL column gives nothing, as does a record that unpack() refuses; callers see no
// difference between the two.
std::optional<std::vector<Written>> writtenOf(const Database& db, qint64 importId) {
    return unpack(db.value(QStringLiteral("SELECT Written FROM BANKIMPORT WHERE Id=?"), {importId}).toByteArray());
}

} // namespace

// Carries out a plan inside one transaction: the import's record first, then any new accounts and
// the ticked lines, then the pointing of typed operations, and last the counts and the written
// values. The errors and cancellations thrown here all come before the commit, which is what lets
// the messages say that nothing was imported. Both lists and progress may be null.
Result book(const TDataModule1* lists, TDataModuleBank& bank, const Plan& plan, const Exchange::Progress& progress) {
    // All the targets are checked before the first write, so one without a destination stops the
    // import before any account is created.
    for (const Target& t : plan.targets) {
        if (t.accountId < 0 && !t.create) {
            throw StatementError(QStringLiteral("Le compte %1 du fichier ne va vers aucun compte du dossier : choisissez-en "
                                                "un ou créez-le. Rien n'a été importé.")
                                     .arg(describe(t.account)));
        }
    }
    Result result;
    Database& db = bank.db();
    const qint64 folder = bank.session().folderId();
    qint64 total = 0;
    for (const Target& t : plan.targets) {
        total += static_cast<qint64>(t.lines.size());
    }
    Ledger ledger(bank, nullptr);
    Categories categories(bank);
    // One cache for expenses and one for income, because the same text is looked up by kind as
    // well and may lead to different ids.
    QHash<QString, std::pair<qint64, qint64>> categoryCache[2];
    QStringList types;
    Transaction tr(db);
    // The journal's step says which file, so that the history and "Annuler" name it.
    db.nameStep(QStringLiteral("import du relevé « %1 »").arg(plan.fileName));
    // The record is inserted first because every booked operation carries its id. Its counts and
    // written values are only known at the end and are filled in by the UPDATE below.
    result.importId = insertRow(db, QStringLiteral("BANKIMPORT"),
                                {{QStringLiteral("Id_File"), folder},
                                 {QStringLiteral("ImportDate"), bank.clock().now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
                                 {QStringLiteral("FileName"), plan.fileName},
                                 {QStringLiteral("Format"), Statement::formatName(plan.format)},
                                 {QStringLiteral("FileHash"), plan.fileHash},
                                 {QStringLiteral("LineCount"), total}});
    std::vector<std::pair<qint64, const Decision*>> toPoint;
    std::vector<Written> written;
    QSet<QString> unfiled;
    qint64 done = 0;
    {
        OperationBatch batch(ledger);
        // The same row is used again for every line, so each field that varies must be set on
        // every turn of the loop, even to an empty value; otherwise a line would inherit from the
        // one before it.
        BankOperationRow o;
        o.Id_File = folder;
        o.Id_Automatic = -1;
        o.Id_Import = result.importId;
        for (const Target& t : plan.targets) {
            AccountResult ar;
            ar.closing = t.account.closing;
            QDate first;
            for (const Decision& d : t.lines) {
                // The earliest date over all the lines, unticked ones included, as the opening
                // balance of a created account is dated from it.
                if (!first.isValid() || d.line.date < first) {
                    first = d.line.date;
                }
            }
            ar.accountId = t.accountId >= 0 ? t.accountId : createAccount(ledger, bank, t.account, first);
            o.Id_Bank = ar.accountId;
            for (const Decision& d : t.lines) {
                // Asked at the first line and then every 512 lines. An answer of false leaves
                // through the exception, before the commit.
                if (progress && (done % 512 == 0) && !progress(done, total)) {
                    throw Exchange::Cancelled();
                }
                ++done;
                if (!d.ticked) {
                    ++ar.skipped;
                    continue;
                }
                // Only a Typed line leads to pointing. A line marked as a duplicate that the user
                // ticked all the same goes on and is booked as a new operation. The pointing is
                // put off until the batch is finished, and toPoint keeps pointers into the plan,
                // which does not change meanwhile.
                if (d.state == State::Typed && d.operationId >= 0) {
                    toPoint.emplace_back(ar.accountId, &d);
                    ++ar.pointed;
                    continue;
                }
                const Statement::Line& l = d.line;
                qint64 idCategory = -1, idSubCategory = -1;
                // The sign of the amount decides between an expense and an income category. A line
                // of zero has no sign to go by, so its category is not looked up, and the rule's
                // is not used either because the file did give one.
                if (l.amount != 0 && !l.category.isEmpty()) {
                    const CategoryType type = l.amount < 0 ? CategoryType::Expense : CategoryType::Income;
                    auto& cache = categoryCache[type == CategoryType::Expense ? 0 : 1];
                    auto it = cache.find(l.category);
                    // Each text is looked up, or created, once for each kind, however many lines
                    // carry it.
                    if (it == cache.end()) {
                        it = cache.insert(l.category, categories.FindOrCreateCategory(l.category, type));
                    }
                    idCategory = it->first;
                    idSubCategory = it->second;
                } else if (l.category.isEmpty() && d.ruleCategory >= 0) {
                    idCategory = d.ruleCategory;
                    idSubCategory = d.ruleSubCategory;
                }
                o.Title = bookedTitle(d).left(128);
                o.OperationDate = l.date;
                o.OperationType = d.ruleType.isEmpty() ? operationType(plan.format, l.type) : d.ruleType;
                o.Reference = l.chequeNumber;
                o.Amount = l.amount;
                o.Checked = l.checked;
                // The file says that the line is cleared but not when, so the date of the line
                // itself is used.
                o.CheckedDate = l.checked ? l.date : QDate();
                o.Id_Category = idCategory;
                o.Id_SubCategory = idSubCategory;
                // The text is kept only together with an id, so that no operation shows a category
                // it is not filed under.
                o.Category = idCategory >= 0 ? bookedCategory(d) : QString();
                o.BankReference = l.bankReference;
                // The new id has to be in the row before Written::of copies it; it is the key by
                // which the operation is found again later.
                o.Id = batch.book(o);
                written.push_back(Written::of(o, false));
                // Each title is reported once, in the order of the lines: the set answers whether
                // it was seen, and the list keeps the order.
                if (idCategory < 0 && !unfiled.contains(o.Title)) {
                    unfiled.insert(o.Title);
                    result.unfiled << o.Title;
                }
                if (!o.OperationType.isEmpty() && !types.contains(o.OperationType)) {
                    types << o.OperationType;
                }
                ++ar.booked;
            }
            result.booked += ar.booked;
            result.pointed += ar.pointed;
            result.skipped += ar.skipped;
            result.accounts.push_back(ar);
        }
        batch.finish();
    }
    // The typed operations the bank's lines confirm are pointed, and keep the line's bank reference so
    // that the next import of the same line finds them first.
    for (const auto& [account, d] : toPoint) {
        // The operation is read again because it may have been deleted or moved to another account
        // since the plan was made. Either case gives up the whole import instead of pointing
        // something else.
        std::optional<BankOperationRow> row = bank.bankOperation(d->operationId);
        if (!row || row->Id_Bank != account) {
            throw StatementError(QStringLiteral("L'opération à pointer (ligne %1 du fichier) n'est plus dans le compte. "
                                                "Rien n'a été importé.")
                                     .arg(d->line.sourceLine));
        }
        // The former state has to be copied before the row is changed. Written::of then records
        // the new state from the amended row, and the prior fields are carried over to it, for
        // undoImport() to put back.
        Written w;
        w.priorChecked = row->Checked;
        w.priorCheckedDate = row->CheckedDate;
        w.priorBankReference = row->BankReference;
        row->Checked = true;
        row->CheckedDate = bank.clock().today();
        // A reference the operation already has is kept, and the line's own is used only to fill
        // an empty one.
        if (row->BankReference.isEmpty()) {
            row->BankReference = d->line.bankReference;
        }
        ledger.amendOperation(*row);
        Written after = Written::of(*row, true);
        after.priorChecked = w.priorChecked;
        after.priorCheckedDate = w.priorCheckedDate;
        after.priorBankReference = w.priorBankReference;
        written.push_back(std::move(after));
    }
    // Types used by the booked lines join the folder's list of choices, and the list is saved only
    // when it grew. Without lists this step is passed over.
    if (lists && !types.isEmpty()) {
        QStringList remembered = lists->comboList(folder, QStringLiteral("BankOperationType"));
        const qsizetype before = remembered.size();
        for (const QString& t : types) {
            if (!remembered.contains(t, Qt::CaseSensitive)) {
                remembered << t;
            }
        }
        if (remembered.size() != before) {
            lists->setComboList(folder, QStringLiteral("BankOperationType"), remembered);
        }
    }
    // Stored in the same transaction as the operations, so the record and what it describes cannot
    // come apart. DuplicateCount receives every line left unticked, including new ones the user
    // chose to leave out.
    db.execute(QStringLiteral("UPDATE BANKIMPORT SET BookedCount=?, PointedCount=?, DuplicateCount=?, Written=? WHERE Id=?"),
               {result.booked, result.pointed, result.skipped, pack(written), result.importId});
    // The last moment at which the import can still be cancelled.
    if (progress && !progress(total, total)) {
        throw Exchange::Cancelled();
    }
    tr.commit();
    // Read back from the accounts once all is written, so these are the balances as stored and not
    // the preview's estimate.
    for (AccountResult& ar : result.accounts) {
        if (const auto row = bank.bankAccount(ar.accountId)) {
            ar.balanceAfter = row->EstimatedBalance;
        }
    }
    return result;
}

std::vector<ImportRecord> imports(const Database& db, qint64 folder) {
    std::vector<ImportRecord> out;
    // The latest import comes first. The Written column is left out, as a list has no use for it
    // and it grows with the number of operations.
    QSqlQuery q = db.exec(QStringLiteral("SELECT Id, ImportDate, FileName, Format, FileHash, LineCount, BookedCount, "
                                         "PointedCount, DuplicateCount FROM BANKIMPORT WHERE Id_File=? ORDER BY Id DESC"),
                          {folder});
    while (q.next()) {
        ImportRecord r;
        r.id = q.value(0).toLongLong();
        r.when = QDateTime::fromString(q.value(1).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        r.fileName = q.value(2).toString();
        r.format = q.value(3).toString();
        r.fileHash = q.value(4).toString();
        r.lines = q.value(5).toLongLong();
        r.booked = q.value(6).toLongLong();
        r.pointed = q.value(7).toLongLong();
        r.duplicates = q.value(8).toLongLong();
        out.push_back(r);
    }
    return out;
}

// Lists only the operations the import booked. Those it merely pointed do not carry its id and are
// not included.
std::vector<qint64> operationsOf(const Database& db, qint64 importId) {
    std::vector<qint64> ids;
    RawStatement st(db, QByteArrayLiteral("SELECT Id FROM BANKOPERATION WHERE Id_Import=? AND Id_Import<>-1 ORDER BY Id"));
    st.bindInt(1, importId);
    while (st.step()) {
        ids.push_back(st.intAt(0));
    }
    return ids;
}

// Compares the values recorded by book() with the operations as they stand and returns those that
// differ, booked or pointed. Their ids are what a caller can pass to undoImport() in keep. It
// writes nothing.
std::vector<EditedOperation> editedSince(const TDataModuleBank& bank, qint64 folder, qint64 importId) {
    const Database& db = bank.db();
    // The folder is part of the condition, so the number of another folder's import is refused
    // like one that does not exist.
    if (db.value(QStringLiteral("SELECT Id FROM BANKIMPORT WHERE Id=? AND Id_File=?"), {importId, folder}).isNull()) {
        throw Statement::StatementError(QStringLiteral("Le dossier n'a pas d'import n° %1.").arg(importId));
    }
    std::vector<EditedOperation> out;
    const std::optional<std::vector<Written>> written = writtenOf(db, importId);
    // Without a readable record there is nothing to compare with, so no operation is reported as
    // edited.
    if (!written) {
        return out;
    }
    const std::unordered_map<qint64, Current> now = currentRows(db, importId, *written);
    for (const Written& w : *written) {
        const auto it = now.find(w.id);
        if (it == now.end()) {
            continue; // deleted since: nothing left to take back
        }
        const QStringList changes = changesOf(w, it->second);
        if (changes.isEmpty()) {
            continue;
        }
        EditedOperation e;
        e.id = w.id;
        e.pointed = w.pointed;
        e.accountId = it->second.account;
        e.date = it->second.date;
        e.title = it->second.title;
        e.amount = it->second.amount;
        e.changes = changes;
        out.push_back(std::move(e));
    }
    return out;
}

QString describe(const TDataModuleBank& bank, const EditedOperation& e) {
    QString symbol;
    // When the account can no longer be read, the amount is shown with an empty symbol.
    if (const auto account = bank.bankAccount(e.accountId)) {
        symbol = Format::accountSymbol(account->CurrencySymbol);
    }
    return QStringLiteral("%1  %2  %3 (%4 : %5)")
        .arg(Format::date(e.date), e.title, Format::money(e.amount, symbol),
             e.pointed ? QStringLiteral("pointée par l'import, modifiée") : QStringLiteral("modifiée"),
             e.changes.join(QStringLiteral(", ")));
}

// Takes an import back in one transaction: its booked operations are removed, those it pointed get
// their former state back, and the ones listed in keep stay as they are now. The ids removed and
// changed are returned along with the counts.
UndoneImport undoImport(TDataModuleBank& bank, qint64 folder, qint64 importId, const QSet<qint64>& keep) {
    Database& db = bank.db();
    const QVariant name = db.value(QStringLiteral("SELECT FileName FROM BANKIMPORT WHERE Id=? AND Id_File=?"),
                                   {importId, folder});
    if (name.isNull()) {
        throw Statement::StatementError(QStringLiteral("Le dossier n'a pas d'import n° %1.").arg(importId));
    }
    Transaction tr(db);
    db.nameStep(QStringLiteral("annulation de l'import du relevé « %1 »").arg(name.toString()));
    Ledger ledger(bank, nullptr);
    // The user was shown the edited operations, reconciled ones included, and chose which go: that is
    // the answer the lock of a reconciled operation asks for.
    ledger.setReconciledEditHook([](const QString&) { return true; });
    UndoneImport done;
    // When the record cannot be read this loop is passed over, and only the removal by import id
    // below is left.
    if (const std::optional<std::vector<Written>> written = writtenOf(db, importId)) {
        for (const Written& w : *written) {
            const bool kept = keep.contains(w.id);
            if (!w.pointed && !kept) {
                continue; // deleted with the others below
            }
            std::optional<BankOperationRow> row = bank.bankOperation(w.id);
            // An operation deleted since the import has nothing to restore and is not counted.
            if (!row) {
                continue;
            }
            if (kept) {
                // It stays as the user made it, no longer tied to an import that is gone.
                if (!w.pointed && row->Id_Import == importId) {
                    // Clearing the import id takes the operation out of reach of the removal by
                    // import id below, so that removal must come after this loop. A kept operation
                    // that was only pointed needs no change and is simply counted.
                    row->Id_Import = -1;
                    ledger.amendOperation(*row);
                    done.changedIds.insert(w.id);
                }
                ++done.kept;
                continue;
            }
            // A typed operation the import pointed goes back to what it was before it.
            row->Checked = w.priorChecked;
            row->CheckedDate = w.priorCheckedDate;
            row->BankReference = w.priorBankReference;
            ledger.amendOperation(*row);
            done.changedIds.insert(w.id);
            ++done.unpointed;
        }
    }
    done.removedIds = ledger.removeOperationsOfImport(importId);
    done.removed = done.removedIds.size();
    // The record goes last: the loop above needed its written values, and by now no operation of
    // the import refers to it any more.
    db.execute(QStringLiteral("DELETE FROM BANKIMPORT WHERE Id=?"), {importId});
    tr.commit();
    return done;
}

} // namespace StatementImport
