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
#include "data/Schema.h"
#include "data/Session.h"
#include "data/TextFold.h"
#include "exchange/StatementFormats.h"
#include "ledger/Ledger.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSet>
#include <QDataStream>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>
#include <optional>
#include <tuple>
#include <unordered_map>

namespace StatementImport {

namespace {

using Statement::StatementError;

// Fuzzy matches look this far either side of a line's date; a bank reference is looked for a month
// either side, as a bank may date the same line again when it books it.
constexpr int fuzzyDays = 3;
constexpr int referenceDays = 31;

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
std::optional<Rib> ribOfIban(const QString& iban) {
    if (iban.size() == 27 && (iban.startsWith(QLatin1String("FR")) || iban.startsWith(QLatin1String("MC")))) {
        return Rib{iban.mid(4, 5), iban.mid(9, 5), iban.mid(14, 11)};
    }
    return std::nullopt;
}

// Whether the folder's account is the file's account.
bool sameAccount(const Statement::Account& file, const BankAccountRow& a) {
    const QString fileIban = compact(file.iban), iban = compact(a.IBAN);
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
    if (theirs.bank.isEmpty() || mine.bank.isEmpty()) {
        return theirs.bank.isEmpty(); // the file names the number alone (a card, a bank without RIB)
    }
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

// The account's operations that lines of a file may match, read once: the flat entries, their titles
// and references in one text each, and open-addressed tables over them (a million operations cost a
// probe each and no node apiece). An entry matches one line at most.
class Matcher {
public:
    Matcher(const Database& db, qint64 accountId, const QDate& first, const QDate& last)
        : titleSize_(Schema::textSize(QStringLiteral("BANKOPERATION"), QLatin1String("Title"))) {
        if (accountId < 0 || !first.isValid() || !last.isValid()) {
            return;
        }
        RawStatement st(db, QByteArrayLiteral("SELECT Id, OperationDate, Amount, Title, Checked, BankReference, Id_Import "
                                              "FROM BANKOPERATION WHERE Id_Bank=? AND OperationDate>=? AND OperationDate<? "
                                              "AND Id_Automatic<>-99"));
        st.bind({accountId, first, last.addDays(1)});
        while (st.step()) {
            const QDate d = st.dateAt(1);
            if (!d.isValid()) {
                continue;
            }
            const QString title = st.textAt(3), reference = st.textAt(5);
            Entry e;
            e.id = st.intAt(0);
            e.day = d.toJulianDay();
            e.cents = toCents(st.doubleAt(2));
            e.titleAt = titles_.size();
            e.titleSize = title.size();
            e.refAt = references_.size();
            e.refSize = reference.size();
            e.checked = st.intAt(4) != 0;
            e.imported = st.intAt(6) >= 0 || !reference.isEmpty();
            titles_ += title;
            references_ += reference;
            entries_.push_back(e);
        }
        exact_.assign(tableSize(entries_.size()), -1);
        for (size_t i = 0; i < entries_.size(); ++i) {
            place(exact_, exactHash(entries_[i].day, entries_[i].cents, entryTitle(entries_[i])), i);
        }
        byReference_.assign(tableSize(entries_.size()), -1);
        for (size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].refSize > 0) {
                place(byReference_, qHash(entryReference(entries_[i])), i);
            }
        }
    }

    // Decides the lines: the bank's own reference first (the same line imported before), then the
    // same day, amount and title (or the title an earlier version gave the line: what a former import
    // of the same file stored, which carries no reference), then the same amount, a date within three
    // days and a similar label, the nearest date winning. Two lines that both carry a bank reference
    // are different lines when the references differ.
    void decide(std::vector<Decision>& lines) {
        for (Decision& d : lines) {
            d.state = State::New;
            d.operationId = -1;
            d.ticked = true;
        }
        if (entries_.empty()) {
            return;
        }
        for (Decision& d : lines) {
            if (d.line.bankReference.isEmpty()) {
                continue;
            }
            const QStringView ref(d.line.bankReference);
            if (Entry* e = probe(byReference_, qHash(ref), [&](const Entry& c) { return entryReference(c) == ref; })) {
                take(d, *e, State::Duplicate);
            }
        }
        for (Decision& d : lines) {
            if (d.state != State::New) {
                continue;
            }
            const qint64 day = d.line.date.toJulianDay(), cents = toCents(d.line.amount);
            const bool hasRef = !d.line.bankReference.isEmpty();
            const auto exact = [&](const QString& t) -> Entry* {
                if (t.isEmpty()) {
                    return nullptr;
                }
                const QStringView title = QStringView(t).left(titleSize_);
                return probe(exact_, exactHash(day, cents, title), [&](const Entry& c) {
                    return c.day == day && c.cents == cents && (!hasRef || c.refSize == 0) && entryTitle(c) == title;
                });
            };
            Entry* e = exact(StatementImport::titleOf(d.line));
            if (!e && d.line.label != StatementImport::titleOf(d.line)) {
                e = exact(d.line.label);
            }
            if (!e) {
                e = exact(d.line.formerLabel);
            }
            if (e) {
                take(d, *e, State::Duplicate);
            }
        }
        for (Decision& d : lines) {
            if (d.state == State::New) {
                fuzzy(d);
            }
        }
    }

private:
    struct Entry {
        qint64 id = -1;
        qint64 day = 0, cents = 0;
        qsizetype titleAt = 0, titleSize = 0, refAt = 0, refSize = 0;
        bool checked = false, imported = false, taken = false;
    };

    static size_t tableSize(size_t n) {
        size_t size = 1024;
        while (size < n * 2) {
            size *= 2;
        }
        return size;
    }
    static size_t exactHash(qint64 day, qint64 cents, QStringView title) {
        return qHash(title, static_cast<size_t>(day * 1000003 + cents));
    }
    QStringView entryTitle(const Entry& e) const { return QStringView(titles_).mid(e.titleAt, e.titleSize); }
    QStringView entryReference(const Entry& e) const { return QStringView(references_).mid(e.refAt, e.refSize); }

    static void place(std::vector<qint64>& table, size_t h, size_t index) {
        const size_t mask = table.size() - 1;
        size_t i = h & mask;
        while (table[i] >= 0) {
            i = (i + 1) & mask;
        }
        table[i] = static_cast<qint64>(index);
    }
    // The first entry not taken yet that the test accepts, among those placed under h.
    template <class Test>
    Entry* probe(const std::vector<qint64>& table, size_t h, Test&& test) {
        if (table.empty()) {
            return nullptr;
        }
        const size_t mask = table.size() - 1;
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            const qint64 at = table[i];
            if (at < 0) {
                return nullptr;
            }
            Entry& e = entries_[static_cast<size_t>(at)];
            if (!e.taken && test(e)) {
                return &e;
            }
        }
    }

    static void take(Decision& d, Entry& e, State state) {
        e.taken = true;
        d.operationId = e.id;
        d.state = state;
        d.ticked = state == State::Typed;
    }

    void fuzzy(Decision& d) {
        if (byCents_.empty()) {
            // Made the first time a line needs it: a file found by its references or titles never sorts.
            byCents_.resize(entries_.size());
            for (size_t i = 0; i < entries_.size(); ++i) {
                byCents_[i] = static_cast<qint64>(i);
            }
            std::sort(byCents_.begin(), byCents_.end(), [this](qint64 a, qint64 b) {
                const Entry& x = entries_[static_cast<size_t>(a)];
                const Entry& y = entries_[static_cast<size_t>(b)];
                return std::tie(x.cents, x.day) < std::tie(y.cents, y.day);
            });
        }
        const qint64 day = d.line.date.toJulianDay(), cents = toCents(d.line.amount);
        auto it = std::lower_bound(byCents_.begin(), byCents_.end(), std::pair<qint64, qint64>(cents, day - fuzzyDays),
                                   [this](qint64 i, const std::pair<qint64, qint64>& key) {
                                       const Entry& e = entries_[static_cast<size_t>(i)];
                                       return std::tie(e.cents, e.day) < std::tie(key.first, key.second);
                                   });
        QString label, title;
        bool lettersMade = false;
        Entry* best = nullptr;
        qint64 bestGap = fuzzyDays + 1;
        for (; it != byCents_.end(); ++it) {
            Entry& e = entries_[static_cast<size_t>(*it)];
            if (e.cents != cents || e.day > day + fuzzyDays) {
                break;
            }
            const qint64 gap = std::abs(e.day - day);
            if (e.taken || gap >= bestGap || (e.refSize > 0 && !d.line.bankReference.isEmpty())) {
                continue;
            }
            if (!lettersMade) {
                label = letters(d.line.label);
                title = letters(StatementImport::titleOf(d.line));
                lettersMade = true;
            }
            const QString& mine = lettersOf(*it);
            if (similar(mine, label) || similar(mine, title)) {
                best = &e;
                bestGap = gap;
            }
        }
        if (best) {
            // The bank's side of what the user typed is pointed by default; a line already pointed or
            // imported is the same line again.
            take(d, *best, !best->imported && !best->checked ? State::Typed : State::Duplicate);
        }
    }

    // The letters of an entry's title, folded once: many lines may weigh the same entry.
    const QString& lettersOf(qint64 index) {
        if (letters_.empty()) {
            letters_.resize(entries_.size());
            lettersMade_.assign(entries_.size(), false);
        }
        const auto i = static_cast<size_t>(index);
        if (!lettersMade_[i]) {
            letters_[i] = letters(entryTitle(entries_[i]).toString());
            lettersMade_[i] = true;
        }
        return letters_[i];
    }

    int titleSize_;
    std::vector<QString> letters_;
    std::vector<bool> lettersMade_;
    std::vector<Entry> entries_;
    QString titles_, references_;
    std::vector<qint64> exact_, byReference_, byCents_;
};

void decide(const TDataModuleBank& bank, Target& t) {
    for (Decision& d : t.lines) {
        d.state = State::New;
        d.operationId = -1;
        d.ticked = true;
    }
    if (t.accountId < 0 || t.lines.empty()) {
        return;
    }
    QDate first = t.lines.front().line.date, last = first;
    for (const Decision& d : t.lines) {
        first = std::min(first, d.line.date);
        last = std::max(last, d.line.date);
    }
    Matcher(bank.db(), t.accountId, first.addDays(-referenceDays), last.addDays(referenceDays)).decide(t.lines);
}

QString fileHash(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// The program's type for the OFX codes a user would recognise; the others tell nothing more than the
// sign does.
QString operationType(Statement::Format format, const QString& type) {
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
    return names.value(type);
}

// The folder's rules on the lines of a target, once its account is known (a rule may ask for one).
void fileByRules(const AssignmentRules::RuleSet& rules, Statement::Format format, Target& t) {
    for (Decision& d : t.lines) {
        d.ruleCategory = d.ruleSubCategory = -1;
        d.ruleCategoryText.clear();
        d.ruleTitle.clear();
        d.ruleType.clear();
        d.rule.clear();
        if (rules.empty()) {
            continue;
        }
        const Statement::Line& l = d.line;
        const AssignmentRules::RuleSet::Outcome o =
            rules.apply(l.label, l.memo, l.amount, t.accountId,
                        {l.category.isEmpty(), true, operationType(format, l.type).isEmpty()});
        if (!o.any()) {
            continue;
        }
        const auto& list = rules.rules();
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

qint64 createAccount(Ledger& ledger, const TDataModuleBank& bank, const Statement::Account& a, const QDate& firstDate) {
    BankAccountRow row = bank.newBankAccount();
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

QString bookedTitle(const Decision& d) {
    return d.ruleTitle.isEmpty() ? titleOf(d.line) : d.ruleTitle;
}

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
    const QString numbers = QStringList{a.bankCode, a.branchCode, a.accountNumber}.filter(QRegularExpression(QStringLiteral("\\S"))).join(QLatin1Char(' '));
    if (!numbers.isEmpty()) {
        return a.card ? QStringLiteral("carte %1").arg(numbers) : numbers;
    }
    return !a.name.isEmpty() ? a.name : QStringLiteral("sans numéro");
}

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

Plan prepare(const TDataModuleBank& bank, Statement::File file, const QString& fileName, const QByteArray& bytes) {
    Plan plan;
    plan.format = file.format;
    plan.fileName = QFileInfo(fileName).fileName();
    plan.fileHash = fileHash(bytes);
    plan.unreadable = std::move(file.unreadable);
    plan.warnings = std::move(file.warnings);
    const qint64 folder = bank.session().folderId();
    plan.earlier = earlierImport(bank.db(), folder, plan.fileHash);
    const std::vector<BankAccountRow> accounts = bank.bankAccounts(folder);
    const AssignmentRules::RuleSet rules = AssignmentRules::RuleSet::load(bank.db(), folder);
    for (Statement::Account& a : file.accounts) {
        Target t;
        for (Statement::Line& l : a.lines) {
            Decision d;
            d.line = std::move(l);
            t.lines.push_back(std::move(d));
        }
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
        if (count == 0 && t.account.iban.isEmpty() && t.account.accountNumber.isEmpty() && !t.account.name.isEmpty()) {
            // A QIF block names its account only: the folder's account of that title.
            for (const BankAccountRow& row : accounts) {
                if (row.Title.trimmed().compare(t.account.name.trimmed(), Qt::CaseInsensitive) == 0) {
                    found = row.Id;
                    ++count;
                }
            }
        }
        if (count == 1) {
            t.accountId = found;
            t.matched = true;
        }
        decide(bank, t);
        fileByRules(rules, plan.format, t);
        plan.targets.push_back(std::move(t));
    }
    return plan;
}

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
    quint64 h = 14695981039346656037ULL; // FNV-1a
    for (const QChar c : title) {
        h = (h ^ c.unicode()) * 1099511628211ULL;
    }
    return h;
}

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

constexpr quint8 writtenVersion = 1;

QByteArray pack(const std::vector<Written>& written) {
    QByteArray out;
    out.reserve(static_cast<qsizetype>(written.size()) * 64 + 16);
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_6_0);
    s << writtenVersion << static_cast<quint64>(written.size());
    for (const Written& w : written) {
        s << w.id << w.pointed << w.account << w.title << w.amount << w.date << w.category << w.subCategory << w.checked
          << w.statement;
        if (w.pointed) {
            s << w.priorChecked << w.priorCheckedDate << w.priorBankReference;
        }
    }
    return qCompress(out, 1);
}

// An import recorded before its writes were kept, or a record that does not read: its operations are
// found by their import id and none of them counts as edited.
std::optional<std::vector<Written>> unpack(const QByteArray& packed) {
    if (packed.isEmpty()) {
        return std::nullopt;
    }
    const QByteArray bytes = qUncompress(packed);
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

QStringList changesOf(const Written& w, const Current& c) {
    QStringList out;
    if (titleHash(c.title) != w.title) {
        out << QStringLiteral("titre");
    }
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

qint64 refOrNone(const RawStatement& st, int col) { return st.isNullAt(col) ? -1 : st.intAt(col); }

// The current rows of what the import wrote: those it booked through their import id (one indexed
// read), those it pointed one by one.
std::unordered_map<qint64, Current> currentRows(const Database& db, qint64 importId, const std::vector<Written>& written) {
    std::unordered_map<qint64, Current> out;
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
        RawStatement st(db, columns + "WHERE Id_Import=? AND Id_Import<>-1");
        st.bindInt(1, importId);
        readRows(st);
    }
    for (const Written& w : written) {
        if (w.pointed) {
            RawStatement st(db, columns + "WHERE Id=?");
            st.bindInt(1, w.id);
            readRows(st);
        }
    }
    return out;
}

std::optional<std::vector<Written>> writtenOf(const Database& db, qint64 importId) {
    return unpack(db.value(QStringLiteral("SELECT Written FROM BANKIMPORT WHERE Id=?"), {importId}).toByteArray());
}

// Books the lines of an import inside its transaction through the ledger's batch (which moves the
// accounts' stored balances by their sums once): each line with its bank reference and import, its
// category found or created once, the types seen added to the remembered ones at the end; the typed
// operations the bank's lines confirm are pointed once the batch is written.
class LineBooker {
public:
    LineBooker(TDataModuleBank& bank, Statement::Format format, qint64 importId)
        : bank_(bank), format_(format), ledger_(bank, nullptr), categories_(bank), batch_(std::in_place, ledger_) {
        o_.Id_File = bank.session().folderId();
        o_.Id_Automatic = -1;
        o_.Id_Import = importId;
    }

    Ledger& ledger() { return ledger_; }
    // Every operation the import booked or pointed, as the record of the import keeps them.
    const std::vector<Written>& written() const { return written_; }
    // The titles booked without a category, each once.
    const QStringList& unfiled() const { return unfiled_; }
    void setAccount(qint64 accountId) { o_.Id_Bank = accountId; }

    void book(const Decision& d) {
        const Statement::Line& l = d.line;
        qint64 idCategory = -1, idSubCategory = -1;
        if (l.amount != 0 && !l.category.isEmpty()) {
            const CategoryType type = l.amount < 0 ? CategoryType::Expense : CategoryType::Income;
            auto& cache = categoryCache_[type == CategoryType::Expense ? 0 : 1];
            auto it = cache.find(l.category);
            if (it == cache.end()) {
                it = cache.insert(l.category, categories_.FindOrCreateCategory(l.category, type));
            }
            idCategory = it->first;
            idSubCategory = it->second;
        } else if (l.category.isEmpty() && d.ruleCategory >= 0) {
            idCategory = d.ruleCategory;
            idSubCategory = d.ruleSubCategory;
        }
        o_.Title = bookedTitle(d);
        o_.OperationDate = l.date;
        o_.OperationType = d.ruleType.isEmpty() ? operationType(format_, l.type) : d.ruleType;
        // A QIF transfer names its other account where this program has always kept it, in the reference.
        o_.Reference = !l.chequeNumber.isEmpty() ? l.chequeNumber
                       : (format_ == Statement::Format::Qif && l.type == QLatin1String("Virement")) ? l.counterparty
                                                                                                   : QString();
        o_.Amount = l.amount;
        o_.Checked = l.checked;
        o_.CheckedDate = l.checked ? l.date : QDate();
        o_.Id_Category = idCategory;
        o_.Id_SubCategory = idSubCategory;
        o_.Category = idCategory >= 0 ? bookedCategory(d) : QString();
        o_.BankReference = l.bankReference;
        o_.Id = batch_->book(o_);
        written_.push_back(Written::of(o_, false));
        if (idCategory < 0 && !unfiledSeen_.contains(o_.Title)) {
            unfiledSeen_.insert(o_.Title);
            unfiled_ << o_.Title;
        }
        if (!o_.OperationType.isEmpty() && !seenTypes_.contains(o_.OperationType)) {
            seenTypes_.insert(o_.OperationType);
            types_ << o_.OperationType;
        }
    }

    // The typed operation a line confirms, pointed at finish().
    void point(qint64 accountId, qint64 operationId, int sourceLine, const QString& bankReference) {
        toPoint_.push_back({accountId, operationId, sourceLine, bankReference});
    }

    void finish(const TDataModule1* lists) {
        categories_.finish();
        batch_->finish();
        batch_.reset();
        for (const Pointing& p : toPoint_) {
            std::optional<BankOperationRow> row = bank_.bankOperation(p.operationId);
            if (!row || row->Id_Bank != p.accountId) {
                throw StatementError(QStringLiteral("L'opération à pointer (ligne %1 du fichier) n'est plus dans le compte. "
                                                    "Rien n'a été importé.")
                                         .arg(p.sourceLine));
            }
            const bool priorChecked = row->Checked;
            const QDate priorCheckedDate = row->CheckedDate;
            const QString priorBankReference = row->BankReference;
            row->Checked = true;
            row->CheckedDate = bank_.clock().today();
            // Keeping the line's reference lets the next import of the same line find it first.
            if (row->BankReference.isEmpty()) {
                row->BankReference = p.bankReference;
            }
            ledger_.amendOperation(*row);
            // What the import wrote, so that taking it back restores the operation as it was.
            Written after = Written::of(*row, true);
            after.priorChecked = priorChecked;
            after.priorCheckedDate = priorCheckedDate;
            after.priorBankReference = priorBankReference;
            written_.push_back(std::move(after));
        }
        if (!lists || types_.isEmpty()) {
            return;
        }
        const qint64 folder = bank_.session().folderId();
        QStringList remembered = lists->comboList(folder, QStringLiteral("BankOperationType"));
        const qsizetype before = remembered.size();
        for (const QString& t : types_) {
            if (!remembered.contains(t, Qt::CaseSensitive)) {
                remembered << t;
            }
        }
        if (remembered.size() != before) {
            lists->setComboList(folder, QStringLiteral("BankOperationType"), remembered);
        }
    }

private:
    struct Pointing {
        qint64 accountId, operationId;
        int sourceLine;
        QString bankReference;
    };
    TDataModuleBank& bank_;
    Statement::Format format_;
    Ledger ledger_;
    CategoryBatch categories_;
    std::optional<OperationBatch> batch_;
    BankOperationRow o_;
    QHash<QString, std::pair<qint64, qint64>> categoryCache_[2];
    QStringList types_;
    QSet<QString> seenTypes_;
    std::vector<Pointing> toPoint_;
    std::vector<Written> written_;
    QStringList unfiled_;
    QSet<QString> unfiledSeen_;
};

qint64 insertImport(Database& db, const TDataModuleBank& bank, Statement::Format format, const QString& fileName,
                    const QString& fileHash, qint64 lines) {
    // The journal's step says which file, so that the history and "Annuler" name it.
    db.nameStep(QStringLiteral("import du relevé « %1 »").arg(fileName));
    return insertRow(db, QStringLiteral("BANKIMPORT"),
                     {{QStringLiteral("Id_File"), bank.session().folderId()},
                      {QStringLiteral("ImportDate"), bank.clock().now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
                      {QStringLiteral("FileName"), fileName},
                      {QStringLiteral("Format"), Statement::formatName(format)},
                      {QStringLiteral("FileHash"), fileHash},
                      {QStringLiteral("LineCount"), lines}});
}

void countImport(Database& db, const Result& r, qint64 lines, const std::vector<Written>& written) {
    db.execute(QStringLiteral("UPDATE BANKIMPORT SET LineCount=?, BookedCount=?, PointedCount=?, DuplicateCount=?, "
                              "Written=? WHERE Id=?"),
               {lines, r.booked, r.pointed, r.skipped, pack(written), r.importId});
}

} // namespace

Result book(const TDataModule1* lists, TDataModuleBank& bank, const Plan& plan, const Exchange::Progress& progress) {
    for (const Target& t : plan.targets) {
        if (t.accountId < 0 && !t.create) {
            throw StatementError(QStringLiteral("Le compte %1 du fichier ne va vers aucun compte du dossier : choisissez-en "
                                                "un ou créez-le. Rien n'a été importé.")
                                     .arg(describe(t.account)));
        }
    }
    Result result;
    Database& db = bank.db();
    qint64 total = 0;
    for (const Target& t : plan.targets) {
        total += static_cast<qint64>(t.lines.size());
    }
    Transaction tr(db);
    result.importId = insertImport(db, bank, plan.format, plan.fileName, plan.fileHash, total);
    qint64 done = 0;
    {
        LineBooker booker(bank, plan.format, result.importId);
        for (const Target& t : plan.targets) {
            AccountResult ar;
            ar.closing = t.account.closing;
            QDate first;
            for (const Decision& d : t.lines) {
                if (!first.isValid() || d.line.date < first) {
                    first = d.line.date;
                }
            }
            ar.accountId = t.accountId >= 0 ? t.accountId : createAccount(booker.ledger(), bank, t.account, first);
            booker.setAccount(ar.accountId);
            for (const Decision& d : t.lines) {
                if (progress && (done % 512 == 0) && !progress(done, total)) {
                    throw Exchange::Cancelled();
                }
                ++done;
                if (d.state == State::Duplicate) {
                    ++result.duplicates;
                }
                if (!d.ticked) {
                    ++ar.skipped;
                    continue;
                }
                if (d.state == State::Typed && d.operationId >= 0) {
                    booker.point(ar.accountId, d.operationId, d.line.sourceLine, d.line.bankReference);
                    ++ar.pointed;
                    continue;
                }
                booker.book(d);
                ++ar.booked;
            }
            result.booked += ar.booked;
            result.pointed += ar.pointed;
            result.skipped += ar.skipped;
            result.accounts.push_back(ar);
        }
        booker.finish(lists);
        countImport(db, result, total, booker.written());
        result.unfiled = booker.unfiled();
    }
    if (progress && !progress(total, total)) {
        throw Exchange::Cancelled();
    }
    tr.commit();
    if (result.booked > 0) {
        // So many new rows can change the best plan of the dashboards and charts that read them.
        db.optimize();
    }
    for (AccountResult& ar : result.accounts) {
        if (const auto row = bank.bankAccount(ar.accountId)) {
            ar.balanceAfter = row->EstimatedBalance;
        }
    }
    return result;
}

struct StreamBooking::Impl {
    Impl(const TDataModule1* l, TDataModuleBank& b, const Stream& s)
        : lists(l), bank(b), stream(s), tr(b.db()),
          importId(insertImport(b.db(), b, s.format, s.fileName, s.fileHash, 0)),
          matcher(b.db(), s.accountId, s.first.addDays(-referenceDays), s.last.addDays(referenceDays)),
          booker(b, s.format, importId), rules(AssignmentRules::RuleSet::load(b.db(), b.session().folderId())) {
        booker.setAccount(s.accountId);
    }
    const TDataModule1* lists;
    TDataModuleBank& bank;
    Stream stream;
    Transaction tr;
    qint64 importId;
    Matcher matcher;
    LineBooker booker;
    AssignmentRules::RuleSet rules;
    Result result;
    qint64 lines = 0;
    std::vector<Decision> decisions;
};

StreamBooking::StreamBooking(const TDataModule1* lists, TDataModuleBank& bank, const Stream& stream) {
    if (stream.accountId < 0) {
        throw StatementError(QStringLiteral("Aucun compte ne reçoit les opérations du fichier. Rien n'a été importé."));
    }
    d_ = std::make_unique<Impl>(lists, bank, stream);
    d_->result.importId = d_->importId;
}

StreamBooking::~StreamBooking() = default;

void StreamBooking::add(std::vector<Statement::Line>& batch) {
    Impl& d = *d_;
    d.decisions.clear();
    d.decisions.reserve(batch.size());
    for (Statement::Line& l : batch) {
        Decision& x = d.decisions.emplace_back();
        x.line = std::move(l);
    }
    batch.clear();
    d.matcher.decide(d.decisions);
    if (!d.rules.empty()) {
        Target t;
        t.accountId = d.stream.accountId;
        t.lines = std::move(d.decisions);
        fileByRules(d.rules, d.stream.format, t);
        d.decisions = std::move(t.lines);
    }
    Result& r = d.result;
    for (Decision& x : d.decisions) {
        ++d.lines;
        if (x.state == State::Duplicate) {
            ++r.duplicates;
            if (!d.stream.keepDuplicates) {
                ++r.skipped;
                continue;
            }
        }
        if (x.state == State::Typed && x.operationId >= 0) {
            d.booker.point(d.stream.accountId, x.operationId, x.line.sourceLine, x.line.bankReference);
            ++r.pointed;
            continue;
        }
        d.booker.book(x);
        ++r.booked;
    }
    d.decisions.clear();
}

Result StreamBooking::finish() {
    Impl& d = *d_;
    d.booker.finish(d.lists);
    Result& r = d.result;
    AccountResult ar;
    ar.accountId = d.stream.accountId;
    ar.booked = r.booked;
    ar.pointed = r.pointed;
    ar.skipped = r.skipped;
    countImport(d.bank.db(), r, d.lines, d.booker.written());
    r.unfiled = d.booker.unfiled();
    d.tr.commit();
    if (r.booked > 0) {
        // So many new rows can change the best plan of the dashboards and charts that read them.
        d.bank.db().optimize();
    }
    if (const auto row = d.bank.bankAccount(ar.accountId)) {
        ar.balanceAfter = row->EstimatedBalance;
    }
    r.accounts = {ar};
    return r;
}

std::optional<Earlier> earlierImport(const Database& db, qint64 folder, const QString& fileHash) {
    QSqlQuery q = db.exec(QStringLiteral("SELECT Id, ImportDate, FileName FROM BANKIMPORT WHERE Id_File=? AND "
                                         "FileHash=? ORDER BY Id LIMIT 1"),
                          {folder, fileHash});
    if (!q.next()) {
        return std::nullopt;
    }
    return Earlier{q.value(0).toLongLong(), QDateTime::fromString(q.value(1).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                   q.value(2).toString()};
}

QString hashOfFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (!h.addData(&f)) {
        return {};
    }
    return QString::fromLatin1(h.result().toHex());
}

std::vector<ImportRecord> imports(const Database& db, qint64 folder) {
    std::vector<ImportRecord> out;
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

std::vector<qint64> operationsOf(const Database& db, qint64 importId) {
    std::vector<qint64> ids;
    RawStatement st(db, QByteArrayLiteral("SELECT Id FROM BANKOPERATION WHERE Id_Import=? AND Id_Import<>-1 ORDER BY Id"));
    st.bindInt(1, importId);
    while (st.step()) {
        ids.push_back(st.intAt(0));
    }
    return ids;
}

std::vector<EditedOperation> editedSince(const TDataModuleBank& bank, qint64 folder, qint64 importId) {
    const Database& db = bank.db();
    if (db.value(QStringLiteral("SELECT Id FROM BANKIMPORT WHERE Id=? AND Id_File=?"), {importId, folder}).isNull()) {
        throw Statement::StatementError(QStringLiteral("Le dossier n'a pas d'import n° %1.").arg(importId));
    }
    std::vector<EditedOperation> out;
    const std::optional<std::vector<Written>> written = writtenOf(db, importId);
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
    if (const auto account = bank.bankAccount(e.accountId)) {
        symbol = Format::accountSymbol(account->CurrencySymbol);
    }
    return QStringLiteral("%1  %2  %3 (%4 : %5)")
        .arg(Format::date(e.date), e.title, Format::money(e.amount, symbol),
             e.pointed ? QStringLiteral("pointée par l'import, modifiée") : QStringLiteral("modifiée"),
             e.changes.join(QStringLiteral(", ")));
}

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
    if (const std::optional<std::vector<Written>> written = writtenOf(db, importId)) {
        for (const Written& w : *written) {
            const bool kept = keep.contains(w.id);
            if (!w.pointed && !kept) {
                continue; // deleted with the others below
            }
            std::optional<BankOperationRow> row = bank.bankOperation(w.id);
            if (!row) {
                continue;
            }
            if (kept) {
                // It stays as the user made it, no longer tied to an import that is gone.
                if (!w.pointed && row->Id_Import == importId) {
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
    db.execute(QStringLiteral("DELETE FROM BANKIMPORT WHERE Id=?"), {importId});
    tr.commit();
    return done;
}

} // namespace StatementImport
