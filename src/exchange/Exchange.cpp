// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exchange/Exchange.h"

#include "categories/AssignmentRules.h"
#include "categories/Categories.h"
#include "data/Clock.h"
#include "data/DataModules.h"
#include "data/Database.h"
#include "data/Format.h"
#include "data/Money.h"
#include "data/RawRows.h"
#include "data/Schema.h"
#include "data/Values.h"
#include "exchange/Fields.h"
#include "exchange/Qif.h"
#include "exchange/TextCodec.h"
#include "ledger/Filter.h"
#include "ledger/Ledger.h"

#include <QHash>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cmath>
#include <unordered_map>

namespace Exchange {

namespace {

enum Field { DateField, TitleField, ReferenceField, TypeField, AmountField, CategoryField, CheckedField };

// A field's value as the import takes it: at most this many characters before the column's own cut.
constexpr int maxValue = 255;

int fieldOf(const QString& label) { return static_cast<int>(fieldLabels().indexOf(label)); }

QString quoted(const QString& text) { return QStringLiteral("« %1 »").arg(text.left(60)); }

// The dates of a plan's rows are read once the order of day and month is known for the whole file.
struct PendingDate {
    size_t row;
    Values::DateParts parts;
    QString text;
};

// The amounts of a text file's rows are read once the file's decimal mark is known.
struct PendingAmount {
    size_t row;
    QString text;
};

// Gives each row its amount with the decimal mark of the whole file; marks in bad the rows whose
// amount does not read, and reports them.
void settleAmounts(ImportPlan& plan, const std::vector<PendingAmount>& pending, std::vector<bool>& bad) {
    Values::DecimalMarkVote vote;
    for (const PendingAmount& p : pending) {
        vote.add(p.text);
    }
    const Values::DecimalMark mark = vote.result();
    for (const PendingAmount& p : pending) {
        if (const std::optional<double> a = Values::readAmount(p.text, mark)) {
            plan.rows[p.row].amount = *a;
        } else {
            bad[p.row] = true;
            plan.unreadable.push_back({plan.rows[p.row].line, QStringLiteral("montant illisible ") + quoted(p.text)});
        }
    }
}

// Gives each row its date in the order found (or chosen); rows whose date does not read go to the
// unreadable lines, and so do the rows already marked in bad.
void settleDates(ImportPlan& plan, std::vector<PendingDate>& pending, Values::DateOrder order,
                 std::vector<bool> bad = {}) {
    bad.resize(plan.rows.size(), false);
    std::vector<std::pair<size_t, QString>> remarked;
    if (order == Values::DateOrder::Auto) {
        std::vector<Values::DateParts> all;
        all.reserve(pending.size());
        for (const PendingDate& p : pending) {
            all.push_back(p.parts);
        }
        bool ambiguous = false;
        order = Values::detectDateOrder(all, &ambiguous);
        plan.dateOrderAmbiguous = ambiguous;
    }
    for (const PendingDate& p : pending) {
        if (bad[p.row]) {
            continue;
        }
        const QDate d = Values::toDate(p.parts, order);
        if (d.isValid()) {
            plan.rows[p.row].date = d;
            if (!p.parts.trailing.isEmpty()) {
                remarked.emplace_back(p.row, QStringLiteral("texte après la date laissé de côté ") +
                                                 quoted(p.parts.trailing));
            }
        } else {
            bad[p.row] = true;
            plan.unreadable.push_back({plan.rows[p.row].line, QStringLiteral("date illisible ") + quoted(p.text)});
        }
    }
    for (auto& [row, text] : remarked) {
        // The lines of a split share their record's date: one remark for the record.
        const int line = plan.rows[row].line;
        if (!bad[row] && (plan.remarks.empty() || plan.remarks.back().line != line)) {
            plan.remarks.push_back({line, std::move(text)});
        }
    }
    std::vector<ImportRow> kept;
    kept.reserve(plan.rows.size());
    for (size_t i = 0; i < plan.rows.size(); ++i) {
        if (!bad[i]) {
            kept.push_back(std::move(plan.rows[i]));
        }
    }
    plan.rows = std::move(kept);
    std::sort(plan.unreadable.begin(), plan.unreadable.end(),
              [](const Unreadable& a, const Unreadable& b) { return a.line < b.line; });
}

int columnSize(const char* column) { return Schema::textSize(QStringLiteral("BANKOPERATION"), QLatin1String(column)); }

} // namespace

const QStringList& fieldLabels() {
    static const QStringList labels = {QStringLiteral("Date"),      QStringLiteral("Titre"),
                                       QStringLiteral("Référence"), QStringLiteral("Type"),
                                       QStringLiteral("Montant"),   QStringLiteral("Catégorie"),
                                       QStringLiteral("Pointée")};
    return labels;
}

ImportPlan planText(const QStringList& lines, const QStringList& links, const QString& separator,
                    Values::DateOrder order, const QDate& today) {
    ImportPlan plan;
    if (lines.size() < 2) {
        return plan;
    }
    const QStringList header = Fields::split(lines.first(), separator);
    if (header.size() > Fields::maxFields) {
        plan.error = QStringLiteral("L'en-tête du fichier compte %1 colonnes : ce n'est pas un fichier "
                                    "d'opérations (%2 au plus).")
                         .arg(header.size())
                         .arg(Fields::maxFields);
        return plan;
    }
    // (field, column index) of each link whose label is one of the seven and whose column is in the header.
    std::vector<std::pair<int, int>> map;
    for (const QString& link : links) {
        const qsizetype eq = link.indexOf(QLatin1Char('='));
        if (eq < 0) {
            continue;
        }
        QString label = link.left(eq);
        if (label.endsWith(QLatin1Char(' '))) {
            label.chop(1);
        }
        QString column = link.mid(eq + 1);
        if (column.startsWith(QLatin1Char(' '))) {
            column.remove(0, 1);
        }
        const int field = fieldOf(label);
        const int index = static_cast<int>(header.indexOf(column));
        if (field >= 0 && index >= 0) {
            map.emplace_back(field, index);
        }
    }
    bool dateLinked = false, amountLinked = false;
    for (const auto& [field, index] : map) {
        dateLinked = dateLinked || field == DateField;
        amountLinked = amountLinked || field == AmountField;
    }

    std::vector<PendingDate> pending;
    std::vector<PendingAmount> amounts;
    std::vector<bool> quotedFields;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const int lineNo = static_cast<int>(i) + 1;
        // A blank line holds no operation (most often the end of the file).
        if (line.trimmed().isEmpty()) {
            continue;
        }
        const QStringList fields = Fields::split(line, separator, &quotedFields);
        ImportRow row;
        row.line = lineNo;
        row.date = today;
        QString dateText, amountText;
        bool hasDate = false, hasAmount = false;
        for (const auto& [field, index] : map) {
            if (index >= fields.size() || fields[index].isEmpty()) {
                continue;
            }
            QString text = fields[index].left(maxValue);
            if (!quotedFields[index]) {
                if (text.startsWith(QLatin1Char('"'))) {
                    text.remove(0, 1);
                }
                if (text.endsWith(QLatin1Char('"'))) {
                    text.chop(1);
                }
            }
            switch (field) {
            case CheckedField:
                if (text.toUpper() == QLatin1String("OUI")) {
                    row.checked = true;
                } else if (text.toUpper() == QLatin1String("NON")) {
                    row.checked = false;
                }
                break;
            case TitleField:
                row.title = text;
                break;
            case ReferenceField:
                row.reference = text;
                break;
            case TypeField:
                row.type = text;
                break;
            case CategoryField:
                row.category = text;
                break;
            case AmountField:
                amountText = text;
                hasAmount = true;
                break;
            case DateField:
                dateText = text;
                hasDate = true;
                break;
            default:
                break;
            }
        }
        if (amountLinked && !hasAmount) {
            plan.unreadable.push_back({lineNo, QStringLiteral("montant absent")});
            continue;
        }
        if (dateLinked) {
            const std::optional<Values::DateParts> parts =
                hasDate ? Values::dateParts(dateText) : std::nullopt;
            if (!parts) {
                plan.unreadable.push_back({lineNo, hasDate ? QStringLiteral("date illisible ") + quoted(dateText)
                                                           : QStringLiteral("date absente")});
                continue;
            }
            pending.push_back({plan.rows.size(), *parts, dateText});
        }
        if (amountLinked) {
            amounts.push_back({plan.rows.size(), std::move(amountText)});
        }
        plan.rows.push_back(std::move(row));
    }
    std::vector<bool> bad(plan.rows.size(), false);
    settleAmounts(plan, amounts, bad);
    settleDates(plan, pending, order, std::move(bad));
    return plan;
}

// What a QIF file says for all its records: the decimal mark of its amounts and how it writes its
// categories and cleared states.
struct QifFacts {
    Values::DecimalMark mark = Values::DecimalMark::Comma;
    bool statesGiven = false, colonCategories = false, ownHeader = false;
};

// "1,234" is a thousand and more in a file that writes "5,762.36" and "12.50".
void voteAmounts(Values::DecimalMarkVote& vote, const std::vector<Qif::Record>& records) {
    for (const Qif::Record& r : records) {
        vote.add(r.amount);
        for (const Qif::Split& s : r.splits) {
            vote.add(s.amount);
        }
    }
}

// The rows of some records of the file; their dates wait in pending for the file's order.
void planQifRecords(const std::vector<Qif::Record>& records, const QifFacts& facts, const QSet<QString>& known,
                    ImportPlan& plan, std::vector<PendingDate>& pending) {
    for (const Qif::Record& r : records) {
        const std::optional<Values::DateParts> parts =
            r.hasDate ? Values::dateParts(r.date) : std::nullopt;
        if (!parts) {
            plan.unreadable.push_back({r.line, r.hasDate ? QStringLiteral("date illisible ") + quoted(r.date)
                                                         : QStringLiteral("date absente")});
            continue;
        }
        std::optional<double> total = r.hasAmount ? Values::readAmount(r.amount, facts.mark) : std::nullopt;
        if (r.hasAmount && !total) {
            plan.unreadable.push_back({r.line, QStringLiteral("montant illisible ") + quoted(r.amount)});
            continue;
        }
        if (!total && r.splits.empty()) {
            plan.unreadable.push_back({r.line, QStringLiteral("montant absent")});
            continue;
        }
        // A record without splits has its amount (checked above).
        const bool hasTotal = total.has_value();
        double stated = total.value_or(0.0);
        QString title = Qif::joinTitle(r.payee, r.memo);
        const QString payeeOrMemo = r.payee.isEmpty() ? r.memo : r.payee;
        if (r.investment) {
            // The amount of an investment record is the trade's value; its action says which way the
            // account's cash goes, if at all.
            const int cash = Qif::investmentCash(r.action);
            if (cash == 0) {
                plan.unreadable.push_back(
                    {r.line, QStringLiteral("opération de placement %1 sans mouvement d'espèces sur ce compte")
                                 .arg(quoted(r.action))});
                continue;
            }
            if (cash != 2) {
                stated = cash * std::abs(stated);
            }
            if (title.isEmpty()) {
                title = (r.action + QLatin1Char(' ') + r.security).trimmed();
            }
        }
        ImportRow base;
        base.line = r.line;
        base.title = title.left(maxValue);
        if (payeeOrMemo != title) {
            base.formerTitle = payeeOrMemo.left(maxValue);
        }
        base.reference = r.number.left(maxValue);
        // A file that tells the cleared state of its records is taken at its word; one that tells none
        // was written to be taken as checked against the bank statement.
        base.checked = !facts.statesGiven || Qif::isCleared(r.cleared);
        auto withCategory = [&](ImportRow row, const QString& value) {
            QString transfer;
            const bool slashSub =
                !facts.colonCategories && (facts.ownHeader || known.contains(value.trimmed()));
            row.category = Qif::categoryText(value, slashSub, &transfer).left(maxValue);
            if (!transfer.isEmpty()) {
                row.type = QStringLiteral("Virement");
                row.reference = transfer.left(maxValue);
            }
            return row;
        };

        std::vector<ImportRow> rows;
        bool bad = false;
        MoneySum splitSum;
        for (const Qif::Split& s : r.splits) {
            const std::optional<double> a = s.hasAmount ? Values::readAmount(s.amount, facts.mark) : std::nullopt;
            if (!a) {
                plan.unreadable.push_back({s.line, s.hasAmount ? QStringLiteral("montant de ventilation illisible ") +
                                                                     quoted(s.amount)
                                                               : QStringLiteral("ventilation sans montant")});
                bad = true;
                break;
            }
            ImportRow row = withCategory(base, s.category);
            // Each line of a split keeps its own memo, or the record's when it has none.
            if (!s.memo.trimmed().isEmpty()) {
                row.title = Qif::joinTitle(r.payee, s.memo).left(maxValue);
                const QString former = (payeeOrMemo.isEmpty() ? s.memo : payeeOrMemo).left(maxValue);
                row.formerTitle = former != row.title ? former : QString();
            }
            row.amount = *a;
            splitSum += *a;
            rows.push_back(std::move(row));
        }
        if (bad) {
            continue;
        }
        if (rows.empty()) {
            ImportRow row = withCategory(base, r.category);
            row.amount = stated;
            rows.push_back(std::move(row));
        } else if (const qint64 rest = toCents(stated) - splitSum.cents(); hasTotal && rest != 0) {
            // Splits that do not add up to the record's total: the rest keeps the record's category, so
            // that the account moves by the total the file states.
            ImportRow row = withCategory(base, r.category);
            row.amount = fromCents(rest);
            rows.push_back(std::move(row));
        }
        for (ImportRow& row : rows) {
            pending.push_back({plan.rows.size(), *parts, r.date});
            plan.rows.push_back(std::move(row));
        }
    }
}

ImportPlan planQif(const QStringList& lines, Values::DateOrder order, const QSet<QString>& knownSubCategories) {
    ImportPlan plan;
    const Qif::File file = Qif::read(lines);
    for (const Qif::Problem& p : file.problems) {
        plan.unreadable.push_back({p.line, p.text});
    }
    Values::DecimalMarkVote vote;
    voteAmounts(vote, file.records);
    const QifFacts facts{vote.result(), file.statesGiven, file.colonCategories, file.ownHeader};
    std::vector<PendingDate> pending;
    planQifRecords(file.records, facts, knownSubCategories, plan, pending);
    settleDates(plan, pending, order);
    return plan;
}

QSet<QString> knownSubCategories(const TDataModuleBank& bank) {
    QSet<QString> known;
    const qint64 folder = bank.session().folderId();
    for (const CategoryType type : {CategoryType::Expense, CategoryType::Income}) {
        QString category;
        for (const BankCategoryRow& c : bank.bankCategories(folder, type)) {
            if (c.Level == 0) {
                category = c.Title;
            } else if (!category.isEmpty()) {
                known.insert(category + QLatin1Char('/') + c.Title);
            }
        }
    }
    return known;
}

namespace {

// The account's operations dated from first to last, each counted under its key (day, cents and title:
// exact whatever the double's last bits), read once: each one
// matches one row of the file at most, whatever batch the row comes in. The keys are held flat (one
// entry a key, the titles in one text, an open-addressed table of entries): a re-import of a million
// operations probes as many keys, and a node and a text apiece cost that probe its time and the import
// its memory.
class DuplicateIndex {
public:
    DuplicateIndex(const Database& db, qint64 accountId, const QDate& first, const QDate& last)
        : titleSize_(columnSize("Title")) {
        if (!first.isValid() || !last.isValid()) {
            return;
        }
        forEachRow(db,
                   QByteArrayLiteral("SELECT OperationDate, Amount, Title FROM BANKOPERATION "
                                     "WHERE Id_Bank=? AND OperationDate>=? AND OperationDate<?"),
                   {accountId, first.toString(Qt::ISODate), last.addDays(1).toString(Qt::ISODate)},
                   [this](const auto& row) { add(row.dateAt(0), row.doubleAt(1), row.textAt(2)); });
    }
    bool empty() const { return entries_.empty(); }
    // Whether the row matches an operation not matched yet (by its title or the one an earlier
    // version gave it); the operation is then taken.
    bool take(const ImportRow& r) {
        return !entries_.empty() && (take(r, r.title) || (!r.formerTitle.isEmpty() && take(r, r.formerTitle)));
    }

private:
    // One of the account's operations joins the keys.
    void add(const QDate& d, double amount, const QString& title) {
        if (!d.isValid()) {
            return;
        }
        const qint64 day = d.toJulianDay(), cents = toCents(amount);
        const size_t h = hashOf(day, cents, title);
        if (Entry* e = find(h, day, cents, title)) {
            ++e->count;
            return;
        }
        entries_.push_back({h, day, cents, static_cast<qsizetype>(titles_.size()), title.size(), 1});
        titles_ += title;
        if (entries_.size() * 2 > slots_.size()) {
            rehash(std::max<size_t>(1024, slots_.size() * 2));
        } else {
            place(entries_.size() - 1);
        }
    }

    struct Entry {
        size_t hash;
        qint64 day, cents;
        qsizetype titleAt, titleSize;
        int count;
    };

    static size_t hashOf(qint64 day, qint64 cents, QStringView title) {
        return qHash(title, static_cast<size_t>(day * 1000003 + cents));
    }

    Entry* find(size_t h, qint64 day, qint64 cents, QStringView title) {
        if (slots_.empty()) {
            return nullptr;
        }
        const size_t mask = slots_.size() - 1;
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            const qint64 at = slots_[i];
            if (at < 0) {
                return nullptr;
            }
            Entry& e = entries_[static_cast<size_t>(at)];
            if (e.hash == h && e.day == day && e.cents == cents &&
                QStringView(titles_).mid(e.titleAt, e.titleSize) == title) {
                return &e;
            }
        }
    }

    void place(size_t index) {
        const size_t mask = slots_.size() - 1;
        size_t i = entries_[index].hash & mask;
        while (slots_[i] >= 0) {
            i = (i + 1) & mask;
        }
        slots_[i] = static_cast<qint64>(index);
    }

    void rehash(size_t size) {
        slots_.assign(size, -1);
        for (size_t i = 0; i < entries_.size(); ++i) {
            place(i);
        }
    }

    bool take(const ImportRow& r, const QString& title) {
        const QStringView t = QStringView(title).left(titleSize_);
        const qint64 day = r.date.toJulianDay(), cents = toCents(r.amount);
        Entry* e = find(hashOf(day, cents, t), day, cents, t);
        if (!e || e->count == 0) {
            return false;
        }
        --e->count;
        return true;
    }

    int titleSize_;
    std::vector<Entry> entries_;
    QString titles_;
    std::vector<qint64> slots_; // indexes into entries_, -1 for a free slot; a power of two long
};

// Books rows into the account inside the caller's transaction, through the ledger's batch (which moves
// the account's stored balances by their sums once): categories found or created once each, the types
// seen added to the remembered ones at the end.
class Booker {
public:
    Booker(const TDataModule1& dm1, TDataModuleBank& bank, qint64 accountId)
        : dm1_(dm1), folder_(bank.session().folderId()), categories_(bank), ledger_(bank, nullptr), batch_(ledger_),
          rules_(AssignmentRules::RuleSet::load(bank.db(), folder_)) {
        o_.Id_File = folder_;
        o_.Id_Bank = accountId;
        o_.Id_Automatic = -1;
    }

    void book(const ImportRow& r) {
        qint64 idCategory = -1, idSubCategory = -1;
        if (r.amount != 0 && !r.category.isEmpty()) {
            const CategoryType type = r.amount < 0 ? CategoryType::Expense : CategoryType::Income;
            auto& cache = categoryCache_[type == CategoryType::Expense ? 0 : 1];
            auto it = cache.find(r.category);
            if (it == cache.end()) {
                it = cache.insert(r.category, categories_.FindOrCreateCategory(r.category, type));
            }
            idCategory = it->first;
            idSubCategory = it->second;
        }
        // The folder's rules fill what the file leaves empty: the category and the type, never the title
        // (a file of another program holds the user's own titles).
        QString type = r.type, categoryText = r.category;
        if (!rules_.empty() && (r.category.isEmpty() || r.type.isEmpty())) {
            const AssignmentRules::RuleSet::EntryFill f =
                rules_.fillEntry(r.title, r.amount, o_.Id_Bank, r.category.isEmpty(), r.type.isEmpty());
            if (f.category) {
                idCategory = f.Id_Category;
                idSubCategory = f.Id_SubCategory;
                categoryText = f.categoryText;
            }
            if (f.type) {
                type = f.typeText;
            }
        }
        if (!type.isEmpty() && !seenTypes_.contains(type)) {
            seenTypes_.insert(type);
            types_ << type;
        }
        o_.Title = r.title;
        o_.OperationDate = r.date;
        o_.OperationType = type;
        o_.Reference = r.reference;
        o_.Amount = r.amount;
        o_.Checked = r.checked;
        o_.Id_Category = idCategory;
        o_.Id_SubCategory = idSubCategory;
        o_.Category = categoryText;
        batch_.book(o_);
    }

    void finish() {
        categories_.finish();
        batch_.finish();
        if (types_.isEmpty()) {
            return;
        }
        QStringList remembered = dm1_.comboList(folder_, QStringLiteral("BankOperationType"));
        bool changed = false;
        for (const QString& t : types_) {
            if (!remembered.contains(t, Qt::CaseSensitive)) {
                remembered << t;
                changed = true;
            }
        }
        if (changed) {
            dm1_.setComboList(folder_, QStringLiteral("BankOperationType"), remembered);
        }
    }

private:
    const TDataModule1& dm1_;
    qint64 folder_;
    CategoryBatch categories_;
    Ledger ledger_;
    OperationBatch batch_;
    BankOperationRow o_;
    QHash<QString, std::pair<qint64, qint64>> categoryCache_[2];
    QStringList types_;
    QSet<QString> seenTypes_;
    AssignmentRules::RuleSet rules_;
};

} // namespace

std::vector<bool> duplicateRows(const Database& db, qint64 accountId, const std::vector<ImportRow>& rows) {
    std::vector<bool> dup(rows.size(), false);
    if (rows.empty()) {
        return dup;
    }
    // Only the account's operations within the file's dates can match: an import into a new account
    // (or of a new month) reads next to nothing.
    QDate first = rows.front().date, last = rows.front().date;
    for (const ImportRow& r : rows) {
        first = std::min(first, r.date);
        last = std::max(last, r.date);
    }
    DuplicateIndex index(db, accountId, first, last);
    if (index.empty()) {
        return dup;
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        dup[i] = index.take(rows[i]);
    }
    return dup;
}

ImportResult applyImport(const TDataModule1& dm1, TDataModuleBank& bank, qint64 accountId, const ImportPlan& plan,
                         Duplicates duplicates, const Progress& progress,
                         const std::vector<bool>* knownDuplicates) {
    ImportResult result;
    result.unreadable = static_cast<qint64>(plan.unreadable.size());
    const std::vector<bool> dup = knownDuplicates && knownDuplicates->size() == plan.rows.size()
                                      ? *knownDuplicates
                                      : duplicateRows(bank.db(), accountId, plan.rows);
    for (const bool d : dup) {
        result.duplicates += d ? 1 : 0;
    }
    const qint64 total = static_cast<qint64>(plan.rows.size());
    if (total == 0 || (duplicates == Duplicates::Skip && result.duplicates == total)) {
        return result;
    }

    Database& db = bank.db();
    Transaction tr(db);
    db.nameStep(QStringLiteral("importation de %1 opération(s)").arg(total));
    {
        Booker booker(dm1, bank, accountId);
        for (qint64 i = 0; i < total; ++i) {
            if (progress && (i % 512 == 0) && !progress(i, total)) {
                throw Cancelled();
            }
            if (duplicates == Duplicates::Skip && dup[static_cast<size_t>(i)]) {
                continue;
            }
            booker.book(plan.rows[static_cast<size_t>(i)]);
            ++result.imported;
        }
        booker.finish();
    }
    if (progress && !progress(total, total)) {
        throw Cancelled();
    }
    tr.commit();
    // So many new rows can change the best plan of the dashboards and charts that read them.
    db.optimize();
    return result;
}

FileImport importQifFile(const TDataModule1& dm1, TDataModuleBank& bank, qint64 accountId, const QString& path,
                         Values::DateOrder order, Duplicates duplicates, const QSet<QString>& known,
                         const Progress& progress) {
    constexpr size_t batch = 4096; // records planned and booked at a time
    FileImport out;
    TextCodec::LineReader lines(path);

    // First reading: what the file says for all its records (decimal mark, order of day and month,
    // categories and cleared states), its dates' span, and the records it cannot read as such.
    Qif::Reader facts;
    facts.keepTexts(false);
    Values::DecimalMarkVote marks;
    Values::DateOrderVote orders;
    QDate firstOf[2], lastOf[2]; // by day-month and month-day order
    const auto vote = [&](const std::vector<Qif::Record>& records) {
        voteAmounts(marks, records);
        for (const Qif::Record& r : records) {
            const std::optional<Values::DateParts> parts = r.hasDate ? Values::dateParts(r.date) : std::nullopt;
            // The order is voted by the rows the records give, as planQif votes: one a split.
            if (!parts || (!r.hasAmount && r.splits.empty()) ||
                (r.investment && Qif::investmentCash(r.action) == 0)) {
                continue;
            }
            for (size_t n = std::max<size_t>(1, r.splits.size()); n > 0; --n) {
                orders.add(*parts);
            }
            for (int k = 0; k < 2; ++k) {
                const QDate d = Values::toDate(*parts, k == 0 ? Values::DateOrder::DayMonth : Values::DateOrder::MonthDay);
                if (d.isValid()) {
                    firstOf[k] = firstOf[k].isValid() ? std::min(firstOf[k], d) : d;
                    lastOf[k] = lastOf[k].isValid() ? std::max(lastOf[k], d) : d;
                }
            }
        }
    };
    QString line;
    int number = 0;
    while (lines.next(line)) {
        facts.add(line, ++number);
        if (facts.file().records.size() >= batch) {
            vote(facts.takeRecords());
        }
    }
    facts.finish();
    vote(facts.takeRecords());
    for (const Qif::Problem& p : facts.takeProblems()) {
        out.unreadable.push_back({p.line, p.text});
    }
    if (order == Values::DateOrder::Auto) {
        order = orders.result(&out.dateOrderAmbiguous);
        if (out.dateOrderAmbiguous) {
            return out;
        }
    }
    const QifFacts fileFacts{marks.result(), facts.file().statesGiven, facts.file().colonCategories,
                             facts.file().ownHeader};
    const int k = order == Values::DateOrder::MonthDay ? 1 : 0;

    // Second reading: the records planned and booked by batches, in one transaction, against the
    // account's operations of the file's span read once.
    Database& db = bank.db();
    Transaction tr(db);
    DuplicateIndex index(db, accountId, firstOf[k], lastOf[k]);
    qint64 booked = 0;
    {
        Booker booker(dm1, bank, accountId);
        Qif::Reader reader;
        lines.rewind();
        number = 0;
        const auto plan = [&](std::vector<Qif::Record> records) {
            ImportPlan part;
            std::vector<PendingDate> pending;
            planQifRecords(records, fileFacts, known, part, pending);
            records.clear();
            settleDates(part, pending, order);
            out.unreadable.insert(out.unreadable.end(), part.unreadable.begin(), part.unreadable.end());
            out.remarks.insert(out.remarks.end(), part.remarks.begin(), part.remarks.end());
            for (const ImportRow& r : part.rows) {
                if (index.take(r)) {
                    ++out.result.duplicates;
                    if (duplicates == Duplicates::Skip) {
                        continue;
                    }
                }
                booker.book(r);
                ++booked;
            }
            if (progress && !progress(number, std::max(number, 1))) {
                throw Cancelled();
            }
        };
        while (lines.next(line)) {
            reader.add(line, ++number);
            if (reader.file().records.size() >= batch) {
                plan(reader.takeRecords());
            }
        }
        reader.finish();
        plan(reader.takeRecords());
        booker.finish();
    }
    out.result.imported = booked;
    std::stable_sort(out.unreadable.begin(), out.unreadable.end(),
                     [](const Unreadable& a, const Unreadable& b) { return a.line < b.line; });
    out.result.unreadable = static_cast<qint64>(out.unreadable.size());
    tr.commit();
    if (booked > 0) {
        db.optimize();
    }
    return out;
}

ImportResult ImportOperationsText(const TDataModule1& dm1, TDataModuleBank& bank, qint64 accountId, const QStringList& lines,
                                  const QStringList& links, const QString& separator, Values::DateOrder order,
                                  Duplicates duplicates, const Progress& progress) {
    const ImportPlan plan = planText(lines, links, separator, order, bank.clock().today());
    if (!plan.error.isEmpty()) {
        throw ExchangeError(plan.error);
    }
    return applyImport(dm1, bank, accountId, plan, duplicates, progress);
}

QString counted(qint64 n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(n > 1 || n < -1 ? many : one));
}

QString summary(const ImportResult& r, Duplicates duplicates) {
    return counted(r.imported, "opération importée", "opérations importées") + QStringLiteral(", ") +
           (duplicates == Duplicates::Skip ? counted(r.duplicates, "doublon ignoré", "doublons ignorés")
                                           : counted(r.duplicates, "doublon importé", "doublons importés")) +
           QStringLiteral(", ") + counted(r.unreadable, "ligne illisible", "lignes illisibles");
}

QStringList describe(const std::vector<Unreadable>& unreadable) {
    QStringList out;
    out.reserve(static_cast<qsizetype>(unreadable.size()));
    for (const Unreadable& u : unreadable) {
        out << QStringLiteral("ligne %1 : %2").arg(u.line).arg(u.reason);
    }
    return out;
}

// ---- export

namespace {

// The columns of the export's query.
enum Column { DateColumn, TitleColumn, ReferenceColumn, TypeColumn, AmountColumn, CategoryColumn, CheckedColumn };

// Walks the account's operations matching the criteria, in date order or in entry order; f reads each
// row's columns from the statement.
template <class F>
qint64 forEachOperation(const Database& db, qint64 accountId, const OperationCriteria& criteria, bool byDate, F&& f) {
    const OperationFilter filter = BuildOperationFilter(accountId, criteria);
    const QString order = byDate ? QStringLiteral(" ORDER BY BANKOPERATION.OperationDate, BANKOPERATION.Id")
                                 : QStringLiteral(" ORDER BY BANKOPERATION.Id");
    return forEachRow(db,
                      (QStringLiteral("SELECT OperationDate, Title, Reference, OperationType, Amount, Category, "
                                      "Checked FROM BANKOPERATION WHERE BANKOPERATION.Id>-1 AND ") +
                       filter.condition + order)
                          .toUtf8(),
                      filter.binds, f);
}

qint64 countOperations(const Database& db, qint64 accountId, const OperationCriteria& criteria) {
    const OperationFilter filter = BuildOperationFilter(accountId, criteria);
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM BANKOPERATION WHERE BANKOPERATION.Id>-1 AND ") +
                              filter.condition,
                          filter.binds);
}

// A text column as stored (UTF-8); NULL reads as empty.
template <class Row> QByteArrayView utf8At(const Row& row, int col) {
    return row.utf8(col);
}

constexpr qsizetype flushAt = 1 << 18;

// The file is written beside its target and renamed over it once complete: a failure leaves the old
// file as it was. Its Windows-1252 bytes are gathered in a buffer written through a pointer (room()
// then wrote()) and go to the file in large blocks.
class OutputFile {
public:
    explicit OutputFile(const QString& path) : file_(path), buffer_(flushAt + 4096, Qt::Uninitialized) {
        if (!file_.open(QIODevice::WriteOnly)) {
            throw ExchangeError(QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(path, file_.errorString()));
        }
    }
    // Where the next n bytes go.
    char* room(qsizetype n) {
        if (used_ + n > buffer_.size()) {
            flush();
            if (n > buffer_.size()) {
                buffer_.resize(n);
            }
        }
        return buffer_.data() + used_;
    }
    // The bytes up to end, from the last room(), are written.
    void wrote(const char* end) { used_ = end - buffer_.constData(); }
    void append(QByteArrayView bytes) {
        char* p = room(bytes.size());
        std::memcpy(p, bytes.data(), static_cast<size_t>(bytes.size()));
        wrote(p + bytes.size());
    }
    void append(char c) {
        char* p = room(1);
        *p = c;
        wrote(p + 1);
    }
    void appendText(QStringView text, qint64& unmappable) {
        wrote(TextCodec::writeWindows1252(room(text.size()), text, unmappable));
    }
    void flushWhenFull() {
        if (used_ >= flushAt) {
            flush();
        }
    }
    void commit() {
        flush();
        if (!file_.commit()) {
            fail();
        }
    }

private:
    void flush() {
        if (used_ > 0 && file_.write(buffer_.constData(), used_) != used_) {
            fail();
        }
        used_ = 0;
    }
    [[noreturn]] void fail() {
        const QString why = file_.errorString();
        file_.cancelWriting();
        throw ExchangeError(QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(file_.fileName(), why));
    }
    QSaveFile file_;
    QByteArray buffer_;
    qsizetype used_ = 0;
};

// What the bytes of a stored value hold: a character that gives the value its written form through
// QString (Special) and bytes outside ASCII, which the Windows-1252 conversion handles.
class ByteClasses {
public:
    static constexpr unsigned char Special = 1, NonAscii = 2;
    explicit ByteClasses(QByteArrayView specials) {
        for (int b = 0x80; b < 0x100; ++b) {
            table_[b] = NonAscii;
        }
        for (const char c : specials) {
            table_[static_cast<unsigned char>(c)] |= Special;
        }
    }
    unsigned char of(QByteArrayView v) const {
        unsigned char all = 0;
        for (const char c : v) {
            all |= table_[static_cast<unsigned char>(c)];
        }
        return all;
    }

private:
    unsigned char table_[256] = {};
};

// The "dd/mm/yyyy" form of a date stored "YYYY-MM-DD" (a time of day may follow), the one dateAt()
// reads, written into text[10]. Returns 10; 0 when the value is no date (it is written empty); -1 for a
// year of another length, which Format::date writes.
int storedDate(QByteArrayView stored, char* text) {
    if (stored.size() < 10 || stored[4] != '-' || stored[7] != '-') {
        return 0;
    }
    const char* p = stored.data();
    for (const int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (p[i] < '0' || p[i] > '9') {
            return 0;
        }
    }
    const int y = (p[0] - '0') * 1000 + (p[1] - '0') * 100 + (p[2] - '0') * 10 + (p[3] - '0');
    const int m = (p[5] - '0') * 10 + (p[6] - '0'), d = (p[8] - '0') * 10 + (p[9] - '0');
    if (!QDate::isValid(y, m, d)) {
        return 0;
    }
    if (y < 1000) {
        return -1;
    }
    const char out[10] = {p[8], p[9], '/', p[5], p[6], '/', p[0], p[1], p[2], p[3]};
    std::memcpy(text, out, sizeof out);
    return 10;
}

// The two-decimal comma form of Format::amount, rounded alike (to_chars rounds as printf does), written
// into text[64]. Returns its length, or -1 when Format::amount writes it (infinite, or too long).
int amountText(double value, char* text) {
    const auto [end, ec] = std::to_chars(text, text + 64, value, std::chars_format::fixed, 2);
    if (ec != std::errc() || !std::isfinite(value)) {
        return -1;
    }
    int n = static_cast<int>(end - text);
    // A value that rounds to zero is written without a sign.
    if (n == 5 && std::memcmp(text, "-0.00", 5) == 0) {
        std::memmove(text, text + 1, 4);
        n = 4;
    }
    text[n - 3] = ',';
    return n;
}

// The lines of a delimited text, field by field, in Windows-1252 straight into the file's bytes. A value
// that holds the separator, a double quote or a line break is quoted as Fields::appendQuoted does. With
// a separator of one ASCII character (or none), stored values go from their UTF-8 to the file's bytes
// and take their QString form only for rarer characters, or when they need quoting and are not plain
// ASCII; with any other separator the line is built as a QString, then converted.
class TextLine {
public:
    TextLine(const QString& separator, OutputFile& out, qint64& unmappable)
        : separator_(separator), out_(out), unmappable_(unmappable),
          plain_(separator.isEmpty() || (separator.size() == 1 && separator[0].unicode() < 0x80)),
          plainSeparator_(plain_ ? separator.toLatin1() : QByteArray()),
          classes_(QByteArray("\"\r\n") + plainSeparator_) {}

    void separator() {
        if (plain_) {
            out_.append(plainSeparator_);
        } else {
            line_ += separator_;
        }
    }
    // A value already in text form.
    void value(const QString& v) {
        Fields::appendQuoted(line_, v, separator_);
        if (plain_) {
            out_.appendText(line_, unmappable_);
            line_.clear();
        }
    }
    // A value of ASCII characters (a date, an amount).
    void ascii(QByteArrayView v) {
        if (!plain_) {
            value(QString::fromLatin1(v));
        } else if (classes_.of(v) == 0) {
            out_.append(v);
        } else {
            quoted(v);
        }
    }
    // A value as SQLite stores it.
    void utf8(QByteArrayView v) {
        const unsigned char c = plain_ ? classes_.of(v) : ByteClasses::Special | ByteClasses::NonAscii;
        if (c == 0) {
            out_.append(v);
            return;
        }
        if (c == ByteClasses::Special) {
            quoted(v);
            return;
        }
        if (c == ByteClasses::NonAscii) {
            if (const char* end = TextCodec::writeWindows1252Utf8(out_.room(v.size()), v, unmappable_)) {
                out_.wrote(end);
                return;
            }
        }
        value(QString::fromUtf8(v));
    }
    // Text written as it stands, never quoted.
    void bare(QLatin1StringView v) {
        if (plain_) {
            out_.append(QByteArrayView(v.data(), v.size()));
        } else {
            line_ += v;
        }
    }
    void end() {
        if (plain_) {
            out_.append("\r\n");
        } else {
            line_ += QLatin1String("\r\n");
            out_.appendText(line_, unmappable_);
            line_.clear();
        }
    }

private:
    // An ASCII value between double quotes, its own double quotes doubled.
    void quoted(QByteArrayView v) {
        char* p = out_.room(2 * v.size() + 2);
        *p++ = '"';
        for (const char c : v) {
            if (c == '"') {
                *p++ = '"';
            }
            *p++ = c;
        }
        *p++ = '"';
        out_.wrote(p);
    }

    const QString separator_;
    OutputFile& out_;
    qint64& unmappable_;
    const bool plain_;
    const QByteArray plainSeparator_;
    const ByteClasses classes_;
    QString line_;
};

// The items of QIF records in Windows-1252 straight into the file's bytes; a value holding a line
// break or rarer characters takes its QString form, where Qif::appendItem keeps it on one line.
class QifItems {
public:
    QifItems(OutputFile& out, qint64& unmappable) : out_(out), unmappable_(unmappable) {}

    void value(char letter, const QString& v) {
        item_.clear();
        Qif::appendItem(item_, letter, v);
        out_.appendText(item_, unmappable_);
    }
    void ascii(char letter, QByteArrayView v) {
        char* p = out_.room(v.size() + 3);
        *p++ = letter;
        if (!v.isEmpty()) {
            std::memcpy(p, v.data(), static_cast<size_t>(v.size()));
            p += v.size();
        }
        *p++ = '\r';
        *p++ = '\n';
        out_.wrote(p);
    }
    void utf8(char letter, QByteArrayView v) {
        const unsigned char c = classes_.of(v);
        if (c == 0) {
            ascii(letter, v);
            return;
        }
        if (c == ByteClasses::NonAscii) {
            char* p = out_.room(v.size() + 3);
            *p = letter;
            if (char* end = TextCodec::writeWindows1252Utf8(p + 1, v, unmappable_)) {
                *end++ = '\r';
                *end++ = '\n';
                out_.wrote(end);
                return;
            }
        }
        value(letter, QString::fromUtf8(v));
    }
    void endRecord() { out_.append(Qif::recordEnd); }

private:
    OutputFile& out_;
    qint64& unmappable_;
    const ByteClasses classes_{"\r\n"};
    QString item_;
};

// Writes the rows of an export through writeRow: the buffer goes to the file when full, the progress is
// asked every 512 rows (a No cancels, the old file kept), and the new file is put in place at the end.
template <typename F>
qint64 exportRows(const Database& db, qint64 accountId, const OperationCriteria& criteria, bool byDate,
                  OutputFile& out, qint64 total, const Progress& progress, F&& writeRow) {
    qint64 done = 0;
    forEachOperation(db, accountId, criteria, byDate, [&](const auto& st) {
        writeRow(st);
        ++done;
        out.flushWhenFull();
        if (progress && done % 512 == 0 && !progress(done, total)) {
            throw Cancelled();
        }
    });
    out.commit();
    if (progress) {
        progress(done, total);
    }
    return done;
}

} // namespace

ExportResult ExportOperationsText(const Database& db, qint64 accountId, const OperationCriteria& criteria,
                                  const QStringList& labels, const QString& separator, const QString& path,
                                  const Progress& progress) {
    ExportResult result;
    std::vector<int> fields;
    QStringList names;
    for (const QString& l : labels) {
        const int f = fieldOf(l);
        if (f >= 0) {
            fields.push_back(f);
            names << l;
        }
    }
    if (fields.empty()) {
        return result;
    }
    const qint64 total = countOperations(db, accountId, criteria);
    if (total <= 0) {
        return result;
    }
    const bool byDate = std::find(fields.begin(), fields.end(), int(DateField)) != fields.end();
    OutputFile out(path);
    TextLine line(separator, out, result.unmappable);
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i > 0) {
            line.separator();
        }
        line.value(names[i]);
    }
    line.end();
    char text[64];
    result.count = exportRows(db, accountId, criteria, byDate, out, total, progress, [&](const auto& st) {
        for (size_t i = 0; i < fields.size(); ++i) {
            if (i > 0) {
                line.separator();
            }
            switch (fields[i]) {
            case DateField:
                if (const int n = storedDate(utf8At(st, DateColumn), text); n >= 0) {
                    line.ascii(QByteArrayView(text, n));
                } else {
                    line.value(Format::date(st.dateAt(DateColumn)));
                }
                break;
            case TitleField:
                line.utf8(utf8At(st, TitleColumn));
                break;
            case ReferenceField:
                line.utf8(utf8At(st, ReferenceColumn));
                break;
            case TypeField:
                line.utf8(utf8At(st, TypeColumn));
                break;
            case AmountField: {
                const double amount = st.doubleAt(AmountColumn);
                if (const int n = amountText(amount, text); n >= 0) {
                    line.ascii(QByteArrayView(text, n));
                } else {
                    line.value(Format::amount(amount));
                }
                break;
            }
            case CategoryField:
                line.utf8(utf8At(st, CategoryColumn));
                break;
            case CheckedField:
                line.bare(st.flagAt(CheckedColumn) ? QLatin1String("Oui") : QLatin1String("Non"));
                break;
            default:
                break;
            }
        }
        line.end();
    });
    return result;
}

ExportResult ExportOperationsQif(const Database& db, qint64 accountId, const OperationCriteria& criteria,
                                 const QString& path, const Progress& progress) {
    ExportResult result;
    const qint64 total = std::max<qint64>(0, countOperations(db, accountId, criteria));
    OutputFile out(path);
    out.append(Qif::header);
    out.append("\r\n");
    QifItems items(out, result.unmappable);
    char text[64];
    QByteArray categoryBytes;
    result.count = exportRows(db, accountId, criteria, true, out, total, progress, [&](const auto& st) {
        if (const int n = storedDate(utf8At(st, DateColumn), text); n >= 0) {
            items.ascii('D', QByteArrayView(text, n));
        } else {
            items.value('D', Format::date(st.dateAt(DateColumn)));
        }
        items.utf8('P', utf8At(st, TitleColumn));
        items.utf8('N', utf8At(st, ReferenceColumn));
        const double amount = st.doubleAt(AmountColumn);
        if (const int n = amountText(amount, text); n >= 0) {
            items.ascii('T', QByteArrayView(text, n));
        } else {
            items.value('T', Format::amount(amount));
        }
        // Cleared ("X") or not (blank): the state comes back when the file is read again.
        items.ascii('C', st.flagAt(CheckedColumn) ? QByteArrayView("X") : QByteArrayView());
        // In QIF a "/" starts a class: the sub-category goes after a ":", where other programs read it.
        const QByteArrayView category = utf8At(st, CategoryColumn);
        if (const qsizetype slash = category.indexOf('/'); slash >= 0) {
            categoryBytes.truncate(0);
            categoryBytes.append(category.data(), category.size());
            categoryBytes[slash] = ':';
            items.utf8('L', categoryBytes);
        } else {
            items.utf8('L', category);
        }
        items.endRecord();
    });
    return result;
}

QString exportMessage(const ExportResult& r) {
    QString text = QStringLiteral("Exportation terminée.{CR}") +
                   counted(r.count, "enregistrement exporté", "enregistrements exportés") + QLatin1Char('.');
    if (r.unmappable > 0) {
        text += QStringLiteral("{CR}") +
                counted(r.unmappable, "caractère absent du jeu Windows-1252 remplacé",
                        "caractères absents du jeu Windows-1252 remplacés") +
                QStringLiteral(" par « ? ».");
    }
    return text;
}

} // namespace Exchange
