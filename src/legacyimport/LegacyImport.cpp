// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "legacyimport/LegacyImport.h"
#include "legacyimport/Readers.h"

#include "automatic/AutomaticDates.h"
#include "categories/Categories.h"
#include "data/Clock.h"
#include "data/DataModules.h"
#include "data/Database.h"
#include "data/Format.h"
#include "data/Money.h"
#include "data/Schema.h"
#include "data/Session.h"
#include "data/Values.h"
#include "folders/Folders.h"
#include "ledger/Ledger.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <map>

namespace legacy {

namespace {

// Progress is told every this many operations.
constexpr int progressStep = 500;

// Title and reference of the opening operation that writeAccounts gives each account.
const QString initialBalanceTitle = QStringLiteral("SOLDE INITIAL");

// A "/" separates the two levels in category texts; inside a name it would split the name.
QString categoryName(const QString& name) {
    // "Eau / Gaz" becomes "Eau - Gaz": simplified() also removes the double spaces the replacement
    // leaves.
    QString s = name;
    s.replace(QLatin1Char('/'), QStringLiteral(" - "));
    return s.simplified();
}

QString numberText(int n) {
    // "1 234": the thin grouping a French reader expects in a sentence.
    QString digits = QString::number(n);
    // Goes from right to left so that an insertion does not shift the places still to come:
    // 1234567 is cut at 4, then at 1.
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3) {
        digits.insert(i, QChar(0x202F));
    }
    return digits;
}

// French keeps the singular for zero, hence n > 1 and not n != 1. The words are passed as UTF-8.
QString plural(int n, const char* one, const char* many) {
    return numberText(n) + QLatin1Char(' ') + QString::fromUtf8(n > 1 ? many : one);
}

// Gives "Euro (EUR)" when both are known, else the code, the name or the symbol, in that order.
QString currencyName(const Currency& c) {
    if (!c.iso.isEmpty() && !c.name.isEmpty()) {
        return QStringLiteral("%1 (%2)").arg(c.name, c.iso);
    }
    return !c.iso.isEmpty() ? c.iso : !c.name.isEmpty() ? c.name : c.symbol;
}

// Restores the session's folder when the import is done with it.
struct FolderScope {
    Session& session;
    qint64 id;
    QString name;
    // The current folder is saved by the initialisers, before the body switches the session to the
    // new one.
    FolderScope(Session& s, qint64 folder, const QString& folderName)
        : session(s), id(s.folderId()), name(s.folderName()) {
        session.setFolder(folder, folderName);
    }
    ~FolderScope() { session.setFolder(id, name); }
};

// The line of a new folder's remarks that says where it came from; a later import of a file of the
// same name finds the folder by it.
QString importedFromLine(const QString& program, const QDate& day, const QString& fileName) {
    // foldersMadeFrom rebuilds this sentence to recognise folders already made: with other words
    // here, it would no longer find the earlier ones.
    return QStringLiteral("Importé de %1 le %2 depuis le fichier %3.")
        .arg(program, Format::date(day), fileName);
}

// Empty when the scheduled operation fits a standing order, else why not, in French.
QString standingOrderRefusal(const Scheduled& s) {
    // The tests run in order and the first that fails gives the reason. planStandingOrder relies
    // on them: past this point the period is positive, the unit is months or years and the next
    // date is valid.
    if (s.account < 0) {
        return QStringLiteral("compte inconnu");
    }
    if (s.every <= 0 || s.unit.isEmpty()) {
        return QStringLiteral("elle ne revient pas");
    }
    if (s.unit != QLatin1String("mois") && s.unit != QLatin1String("an")) {
        return QStringLiteral("les ordres permanents reviennent de mois en mois");
    }
    if (s.weekdayOfMonth) {
        return QStringLiteral(
            "elle revient un jour de la semaine du mois, un ordre permanent à une date du mois");
    }
    if (!s.next.isValid()) {
        return QStringLiteral("sans date de prochaine échéance");
    }
    if (isZeroMoney(s.amount)) {
        return QStringLiteral("sans montant");
    }
    // Only a count of 0 means finished; -1 means that the file does not count. A limit equal to
    // the next date still leaves one occurrence.
    if (s.remaining == 0 || (s.limit.isValid() && s.limit < s.next)) {
        return QStringLiteral("elle n'a plus d'échéance");
    }
    return {};
}

// The standing order a scheduled operation of the file makes, seen on a given day.
struct OrderPlan {
    QString refusal;          // why it makes none, in French; empty when it makes one
    StandingOrderTerms terms; // from the file's next date
    std::vector<QDate> late;  // its occurrences on or before the day, which a pass would book at once
};

// Shared by the import and by the preview of late occurrences, so both judge an operation alike.
// The terms and the late dates are filled only when the refusal is empty, so callers must look at
// the refusal before they use the terms.
OrderPlan planStandingOrder(const Scheduled& s, const QDate& today) {
    OrderPlan plan;
    plan.refusal = standingOrderRefusal(s);
    if (!plan.refusal.isEmpty()) {
        return plan;
    }
    // Standing orders count in months only: every 2 years becomes 24.
    const int months = s.unit == QLatin1String("an") ? 12 * s.every : s.every;
    QDate end(2099, 12, 31); // no end in the file: the last date the program's date fields take
    // The end is the first day no longer covered, hence the added day: a limit of 31/12/2027 gives
    // an end of 01/01/2028. A limit takes precedence over a count of remaining occurrences.
    if (s.limit.isValid()) {
        end = std::min(end, s.limit.addDays(1));
    } else if (s.remaining > 0) {
        // Counted in months from the next date; a count that goes past the end keeps the end.
        const qint64 span = qint64(months) * (s.remaining - 1);
        // Three monthly occurrences from 15/01/2027 span 2 months, so the end is 16/03/2027. With
        // a next date in 2027 the bound is 12 * 72 = 864 months: a longer span keeps the fixed
        // end, and a shorter one fits the int that AddMonths is given.
        if (span < 12 * (end.year() - s.next.year())) {
            end = AddMonths(static_cast<int>(span), s.next).addDays(1);
        }
    }
    // Can still happen after the first checks: a next date of 31/12/2099 or later meets the fixed
    // end.
    if (s.next >= end) {
        plan.refusal = QStringLiteral("elle n'a plus d'échéance");
    } else if (end <= today) {
        // A standing order books nothing once its end has come, not even what it missed.
        plan.refusal =
            QStringLiteral("elle a pris fin le %1, ses échéances depuis le %2 n'ont pas été passées")
                .arg(Format::date(end.addDays(-1)), Format::date(s.next));
    }
    if (plan.refusal.isEmpty()) {
        // The day of the month comes from the next date. The terms keep that date as their start
        // even when the order is later made to begin after today.
        plan.terms = StandingOrderTerms{s.next, end, s.next.day(), months};
        plan.late = dueOccurrences(plan.terms, today);
    }
    return plan;
}

// Adds one order's late dates to the running count; an order with none is not counted. The dates
// must come earliest first, since only the front one is compared.
void addLate(LateCount& count, const std::vector<QDate>& late) {
    if (late.empty()) {
        return;
    }
    ++count.orders;
    count.occurrences += static_cast<int>(late.size());
    if (!count.since.isValid() || late.front() < count.since) {
        count.since = late.front();
    }
}

// The accounts an import brings: those chosen, or all when none is named.
std::vector<bool> chosenAccounts(const LegacyFile& file, const std::vector<int>& accounts) {
    // An empty list starts every flag at true; otherwise they start at false and the named
    // accounts are switched on. With three accounts, {1, 7} gives false, true, false: an index the
    // file lacks is passed over.
    std::vector<bool> chosen(file.accounts.size(), accounts.empty());
    for (const int i : accounts) {
        if (i >= 0 && static_cast<size_t>(i) < chosen.size()) {
            chosen[static_cast<size_t>(i)] = true;
        }
    }
    return chosen;
}

// Is the scheduled operation one the import looks at? Those of accounts left behind are not.
bool considered(const Scheduled& s, const std::vector<bool>& chosen) {
    // One without a known account is kept, so that the import can say why it was not taken over.
    // The first test also keeps -1 from being used as an index.
    return s.account < 0 || chosen[static_cast<size_t>(s.account)];
}

// Where a category of the file ended up in this program: its ids and its text. The defaults stand
// for a category that was not written, and its operations then get no category.
struct OurCategory {
    qint64 id = -1, sub = -1;
    QString text;
};

// Carries out one import. The steps of run() feed each other: writeCategories fills ours_,
// writeAccounts fills ids_, writeOperations uses both and gathers types_ for rememberLists, and
// writeStandingOrders needs the same two tables. It keeps references to what the caller passes, so
// those must outlive it.
class Importer {
public:
    Importer(const TDataModule1& dm1, TDataModuleBank& bank, const LegacyFile& file, const ImportOptions& options,
             const ImportProgress& progress)
        : dm1_(dm1), bank_(bank), file_(file), options_(options), progress_(progress) {}

    ImportResult run() {
        // Comes before the transaction, so an import without any account is refused before the
        // database is written to.
        chooseAccounts();
        result_.programName = file_.programName;
        Transaction tr(bank_.db());
        openFolder();
        // Needs the folder that openFolder has just set. Declared after the transaction, it is
        // destroyed first, so the session gets its former folder back on a normal return as well
        // as on an exception.
        FolderScope scope(bank_.session(), result_.folder, result_.folderName);
        // Progress is measured in categories plus operations of the chosen accounts; both must be
        // counted before the first call to tell().
        total_ = static_cast<int>(file_.categories.size());
        for (const Operation& op : file_.operations) {
            total_ += chosen_[static_cast<size_t>(op.account)] ? 1 : 0;
        }
        tell(0);
        writeCategories();
        writeAccounts();
        writeOperations();
        rememberLists();
        writeStandingOrders();
        for (const QString& w : file_.warnings) {
            result_.notes << w;
        }
        // Added to the count, not assigned: writeStandingOrders has already counted the scheduled
        // operations it refused.
        result_.leftOut += file_.unknownAccount + file_.voidSkipped;
        if (file_.voidSkipped == 1) {
            result_.notes << QStringLiteral("1 opération annulée dans %1 (elle ne compte dans aucun solde) n'a pas "
                                            "été reprise.")
                                 .arg(file_.programName);
        } else if (file_.voidSkipped > 1) {
            result_.notes << QStringLiteral("%1 opérations annulées dans %2 (elles ne comptent dans aucun solde) "
                                            "n'ont pas été reprises.")
                                 .arg(numberText(file_.voidSkipped), file_.programName);
        }
        // The last step that can matter to the database: a refusal or a cancellation raised
        // earlier leaves run() without reaching it.
        tr.commit();
        return result_;
    }

private:
    void chooseAccounts() {
        chosen_ = chosenAccounts(file_, options_.accounts);
        // none_of is also true for an empty vector, so a file without accounts is refused here
        // too.
        if (std::none_of(chosen_.begin(), chosen_.end(), [](bool b) { return b; })) {
            throw LegacyError(QStringLiteral("Aucun compte à importer : le fichier n'en contient pas ou aucun "
                                             "n'a été choisi."));
        }
    }

    // With no callback the import simply goes on. A callback that returns false cancels by
    // exception, which leaves run() before the commit.
    void tell(int done) {
        if (progress_ && !progress_(done, total_)) {
            throw ImportCancelled();
        }
    }

    void openFolder() {
        // A negative folder asks for a new one. An existing folder is read again by its id, since
        // it may have gone since the user chose it.
        if (options_.folder >= 0) {
            const std::optional<ProfileRow> p = dm1_.profile(options_.folder);
            if (!p) {
                throw LegacyError(QStringLiteral("Le dossier choisi n'existe plus."));
            }
            result_.folder = p->ID;
            result_.folderName = p->LoginName;
            return;
        }
        FolderEdit edit;
        // Cut to the size of the name field; a name that is blank once trimmed is replaced by one
        // drawn from the file's name.
        edit.LoginName = options_.newFolderName.trimmed().left(Folders::textSize);
        if (edit.LoginName.isEmpty()) {
            edit.LoginName = defaultFolderName(dm1_, file_.path);
        }
        edit.FullName = file_.title;
        edit.Functions =
            importedFromLine(file_.programName, bank_.clock().today(), QFileInfo(file_.path).fileName());
        edit.defaultTypes = false; // the other program's payment modes come over instead
        result_.folder = Folders::create(dm1_, bank_, edit);
        result_.folderName = edit.LoginName;
        result_.newFolder = true;
    }

    // Tops first in the file's order; sub-categories go in first under their parent, so they are made
    // last to first to keep the file's order.
    void writeCategories() {
        // An existing folder may already hold some of these categories, so those created are
        // counted as the difference between the table's count before and after.
        CategoryBatch categories(bank_);
        const int before = static_cast<int>(bank_.db().scalar(
            QStringLiteral("SELECT COUNT(*) FROM BANKCATEGORY WHERE Id_File=?"), {result_.folder}));
        // Runs parallel to the file's categories, so that an operation's category index can be
        // used directly on it.
        ours_.assign(file_.categories.size(), OurCategory{});
        std::vector<int> tops, subs;
        for (size_t i = 0; i < file_.categories.size(); ++i) {
            (file_.categories[i].parent < 0 ? tops : subs).push_back(static_cast<int>(i));
        }
        std::reverse(subs.begin(), subs.end());
        int done = 0;
        for (const std::vector<int>* list : {&tops, &subs}) {
            for (const int i : *list) {
                // Chains deeper than two levels are folded into two here, so several categories of
                // the file can end up with the same text.
                const auto [top, sub] = categoryLevels(file_, i);
                // No usable name in the whole chain: the entry in ours_ keeps its -1 ids, and the
                // progress count does not move.
                if (top.isEmpty()) {
                    continue;
                }
                // The only "/" in this text is the separator, since categoryLevels has replaced
                // those inside the names.
                const QString text = sub.isEmpty() ? top : top + QLatin1Char('/') + sub;
                const CategoryType type =
                    file_.categories[static_cast<size_t>(i)].income ? CategoryType::Income : CategoryType::Expense;
                const auto [id, subId] = categories.FindOrCreateCategory(text, type);
                ours_[static_cast<size_t>(i)] = {id, subId, categories.CategoryText(id, subId)};
                tell(++done);
            }
        }
        categories.finish();
        result_.categories = static_cast<int>(bank_.db().scalar(
                                 QStringLiteral("SELECT COUNT(*) FROM BANKCATEGORY WHERE Id_File=?"),
                                 {result_.folder})) -
                             before;
        // writeOperations carries on counting from here, so progress does not go back to zero.
        done_ = done;
    }

    void writeAccounts() {
        // The earliest operation of each account, needed before the account is written, because
        // its opening balance is dated from it.
        std::vector<QDate> first(file_.accounts.size());
        for (const Operation& op : file_.operations) {
            QDate& f = first[static_cast<size_t>(op.account)];
            if (!f.isValid() || op.date < f) {
                f = op.date;
            }
        }
        // Parallel to the file's accounts; -1 stays for those not chosen.
        ids_.assign(file_.accounts.size(), -1);
        for (size_t i = 0; i < file_.accounts.size(); ++i) {
            if (!chosen_[i]) {
                continue;
            }
            const Account& a = file_.accounts[i];
            BankAccountRow row = bank_.newBankAccount();
            row.Id_File = result_.folder;
            row.Title = a.name;
            row.BankName = a.bankName;
            row.BankCode = a.bankCode;
            row.BankCounterNumber = a.branchCode;
            row.BankAccountNumber = a.number;
            row.BankRibKey = a.ribKey;
            row.IBAN = a.iban;
            row.BIC = a.bic;
            row.BankAddress = a.bankAddress;
            row.HolderName = a.holder;
            row.HolderAddress = a.holderAddress;
            // Notes, kind of account and closed state are gathered as lines of the account's
            // remarks, each only when the file gives it.
            QStringList remarks;
            if (!a.notes.trimmed().isEmpty()) {
                remarks << a.notes.trimmed();
            }
            if (!a.kind.isEmpty()) {
                remarks << QStringLiteral("Compte de type « %1 » dans %2.").arg(a.kind, file_.programName);
            }
            if (a.closed) {
                remarks << QStringLiteral("Compte clos dans %1.").arg(file_.programName);
            }
            // The account keeps its currency's symbol; its amounts are those of the file, unconverted.
            row.CurrencySymbol = bank_.session().currencySymbol;
            // The symbol set just above is the program's own; it is replaced only when the
            // account's currency is known and differs.
            if (a.currency >= 0 && isForeignCurrency(file_.currencies[static_cast<size_t>(a.currency)],
                                                     bank_.session().currencySymbol)) {
                const Currency& c = file_.currencies[static_cast<size_t>(a.currency)];
                const QString name = currencyName(c);
                row.CurrencySymbol = accountCurrencySymbol(c);
                result_.notes << QStringLiteral("Le compte « %1 » est tenu en %2 : ses montants sont repris tels "
                                                "quels, sans conversion.")
                                     .arg(a.name, name);
            }
            row.Remark1 = remarks.join(QLatin1Char('\n'));
            // Dated the day before the first operation, so the opening balance heads the ledger.
            const QDate opening =
                first[i].isValid() ? first[i].addDays(-1) : QDate(bank_.clock().today().year(), 1, 1);
            // The account and its opening operation share this date. An account without operations
            // takes 1 January of the current year.
            row.BeginDate = opening;
            BankOperationRow o;
            o.Title = o.Reference = initialBalanceTitle;
            o.Amount = a.initial;
            o.Checked = true;
            o.OperationDate = o.CheckedDate = opening;
            // The same marker in all three ids sets the opening operation apart from the imported
            // ones, whose Id_Automatic is -1.
            o.Id_Category = o.Id_SubCategory = o.Id_Automatic = OpeningBalanceMarker;
            // The id given back is what the operations and standing orders of this account are
            // attached to.
            ids_[i] = ledger_.addBankAccount(row, o);
            ++result_.accounts;
        }
    }

    void writeOperations() {
        OperationBatch batch(ledger_);
        int done = done_;
        for (const Operation& op : file_.operations) {
            const size_t acc = static_cast<size_t>(op.account);
            // Must come before ids_ is read: an account left behind has no id there.
            if (!chosen_[acc]) {
                continue;
            }
            BankOperationRow row;
            row.Id_File = result_.folder;
            row.Id_Bank = ids_[acc];
            row.Title = joinTitle(op.payee, op.memo);
            row.OperationDate = op.date;
            row.OperationType = op.type;
            row.Reference = op.number;
            // For a transfer the name of the other account replaces the operation's own number as
            // the reference, even when that account is not imported.
            if (op.transferAccount >= 0) {
                row.Reference = file_.accounts[static_cast<size_t>(op.transferAccount)].name;
                // Counted only when both accounts come over. Each side is an operation of its own,
                // so one transfer adds 2 here and the total is halved after the loop.
                if (chosen_[static_cast<size_t>(op.transferAccount)]) {
                    ++result_.transfers;
                }
            }
            row.Amount = op.amount;
            row.Checked = op.checked;
            // A checking date is kept only on a checked operation.
            row.CheckedDate = op.checked ? op.checkedDate : QDate();
            if (op.category >= 0) {
                const OurCategory& c = ours_[static_cast<size_t>(op.category)];
                row.Id_Category = c.id;
                row.Id_SubCategory = c.sub;
                row.Category = c.text;
            }
            row.Id_Automatic = -1;
            row.Tag = QStringLiteral(""); // stored as an empty text, not as no tag
            batch.book(row);
            if (!op.type.isEmpty()) {
                types_.insert(op.type);
            }
            ++result_.operations;
            // The count includes the categories: after 40 of them, the first report comes at the
            // 460th operation.
            if (++done % progressStep == 0) {
                tell(done);
            }
        }
        // The accounts' stored balances move by their operations' sums.
        batch.finish();
        // Brings progress to its full total even when nameless categories were skipped. The
        // callback can still cancel here, before the commit.
        tell(total_);
        // Both sides of a transfer were counted.
        result_.transfers /= 2;
    }

    // The folder's remembered lists offer the file's payment modes and payees from now on.
    void rememberLists() {
        // Adds to one remembered list the values it lacks, after those already there, so the
        // user's own order is kept.
        const auto extend = [&](const QString& column, const QStringList& values) {
            QStringList items = dm1_.comboList(result_.folder, column);
            // A quick lookup of what the list held at the start; it does not follow the additions,
            // so the loop also searches the list itself to catch a value that comes twice.
            const QSet<QString> present(items.begin(), items.end());
            bool changed = false;
            for (const QString& v : values) {
                const QString item = v.simplified();
                if (!item.isEmpty() && !present.contains(item) && !items.contains(item)) {
                    items << item;
                    changed = true;
                }
            }
            // The list is written back only when something was added.
            if (changed) {
                dm1_.setComboList(result_.folder, column, items);
            }
        };
        // A set has no order of its own, so the modes are sorted before they are added; the payees
        // keep the file's order.
        QStringList types(types_.begin(), types_.end());
        types.sort(Qt::CaseInsensitive);
        extend(QStringLiteral("BankOperationType"), types);
        extend(QStringLiteral("BankAccount_Misc01"), file_.payees);
    }

    // A scheduled operation that comes back every month or every few months or years becomes a standing
    // order (two for a transfer between two accounts brought, one on each side); the others are said.
    // Its occurrences that fell due while the other program was not opened start it at the first one after
    // today, or stay for the folder's first opening to book, as the user chose.
    void writeStandingOrders() {
        // Read once, so that all orders are judged on the same day. It goes into the result
        // because the summary names it.
        const QDate today = bank_.clock().today();
        result_.today = today;
        result_.lateChoice = options_.late;
        for (const Scheduled& s : file_.scheduled) {
            if (!considered(s, chosen_)) {
                continue;
            }
            const OrderPlan plan = planStandingOrder(s, today);
            // May still be filled below: a valid plan can lose its last occurrences when the late
            // ones are skipped.
            QString why = plan.refusal;
            QDate begin = s.next;
            if (why.isEmpty()) {
                // Counted before the user's choice is applied, as lateOccurrences does, so the
                // import and the preview give the same figures.
                addLate(result_.late, plan.late);
                // A monthly order from 05/01 seen on 20/03 has three late dates: 05/01, 05/02 and
                // 05/03. When they are skipped it begins on 05/04; when they are to be booked it
                // keeps 05/01.
                if (!plan.late.empty() && options_.late == LateOccurrences::Skip) {
                    begin = nextOccurrence(plan.terms, today);
                    // An invalid date means that nothing is left after today before the order's
                    // end, so it is refused and counted as left out.
                    if (!begin.isValid()) {
                        why = QStringLiteral(
                            "ses échéances restantes sont toutes en retard et n'ont pas été passées");
                    }
                }
            }
            if (!why.isEmpty()) {
                result_.notes << QStringLiteral("Opération planifiée non reprise (%1) : %2.")
                                     .arg(why, describeScheduled(file_, s));
                ++result_.leftOut;
                continue;
            }
            // When the other account is not imported, only this side is made, and that account
            // remains as a name in the reference.
            const bool transfer = s.transferAccount >= 0 && chosen_[static_cast<size_t>(s.transferAccount)];
            const QString other =
                s.transferAccount >= 0 ? file_.accounts[static_cast<size_t>(s.transferAccount)].name : QString();
            addStandingOrder(s, static_cast<size_t>(s.account), s.amount, other, plan.terms, begin);
            if (transfer) {
                // The other side gets the opposite amount and the first account's name, on the
                // same dates.
                addStandingOrder(s, static_cast<size_t>(s.transferAccount), -s.amount,
                                 file_.accounts[static_cast<size_t>(s.account)].name, plan.terms, begin);
            }
            QString note = QStringLiteral("Ordre permanent repris : %1.").arg(describeScheduled(file_, s));
            const int late = static_cast<int>(plan.late.size());
            // The late choice decides the sentence: with Book the order still starts at its old
            // date; otherwise the note gives the new start.
            if (late > 0 && options_.late == LateOccurrences::Book) {
                note += QStringLiteral(" Les échéances passées depuis le %1 seront passées à l'ouverture du dossier.")
                            .arg(Format::date(s.next));
            } else if (late == 1) {
                note +=
                    QStringLiteral(" Son occurrence en retard du %1 n'est pas passée : il commence le %2.")
                        .arg(Format::date(plan.late.front()), Format::date(begin));
            } else if (late > 1) {
                note += QStringLiteral(
                            " Ses %1 occurrences en retard depuis le %2 ne sont pas passées : il commence "
                            "le %3.")
                            .arg(numberText(late), Format::date(plan.late.front()), Format::date(begin));
            }
            result_.notes << note;
        }
    }

    void addStandingOrder(const Scheduled& s, size_t account, double amount, const QString& reference,
                          const StandingOrderTerms& terms, const QDate& begin) {
        BankAutomaticRow row;
        row.Id_File = result_.folder;
        // The kind gives the direction: a debit takes the money out, a transfer brings it in.
        row.OperationType = amount < 0 ? AutomaticKind::Debit : AutomaticKind::Transfer;
        row.Title = joinTitle(s.payee, s.memo);
        // An order with neither payee nor memo is titled by its payment mode, or by a general
        // wording.
        if (row.Title.isEmpty()) {
            row.Title = !s.type.isEmpty() ? s.type : QStringLiteral("Opération planifiée");
        }
        row.Level = 0;
        // The next free place among the folder's orders of the same kind, 0 for the first. It is
        // read from the table, so each order must be inserted before the place of the next one is
        // asked for.
        row.Pos = static_cast<int>(bank_.db().scalar(
            QStringLiteral("SELECT COALESCE(MAX(Pos) + 1, 0) FROM BANKAUTOMATIC WHERE Id_File=? AND OperationType=?"),
            {result_.folder, code(row.OperationType)}));
        row.Id_Bank = ids_[account];
        if (s.category >= 0) {
            row.Id_Category = ours_[static_cast<size_t>(s.category)].id;
            row.Id_SubCategory = ours_[static_cast<size_t>(s.category)].sub;
        }
        // The sign is already in the kind: -50 becomes a debit of 50, and the other side of the
        // transfer a transfer of 50.
        row.Amount = std::abs(amount);
        // The start may be later than the file's next date, while the end, day and frequency stay
        // those of the plan.
        row.BeginDate = begin;
        row.EndDate = terms.end;
        row.Frequency = terms.frequency;
        row.Day = terms.day;
        row.Reference = reference;
        row.Remark1 = QStringLiteral("Repris de %1.").arg(file_.programName);
        bank_.insertBankAutomatic(row);
        // Counts orders, not scheduled operations: a transfer between two imported accounts adds
        // 2.
        ++result_.standingOrders;
    }

    const TDataModule1& dm1_;
    TDataModuleBank& bank_;
    // The accounts, their opening balances and the operations are booked through its verbs, which
    // move the stored balances with them.
    Ledger ledger_{bank_, nullptr};
    const LegacyFile& file_;
    const ImportOptions& options_;
    const ImportProgress& progress_;
    ImportResult result_;
    // chosen_ and ids_ are indexed like the file's accounts, ours_ like its categories.
    std::vector<bool> chosen_;
    std::vector<OurCategory> ours_;
    std::vector<qint64> ids_;
    QSet<QString> types_;
    int total_ = 0, done_ = 0;
};

} // namespace

// Builds one sentence such as "Import HomeBank terminé : 2 comptes, 40 opérations (dont 3
// virements), 5 catégories créées dans le nouveau dossier « Maison »." Transfers, standing orders,
// late occurrences and elements left out appear only when there are some.
QString ImportResult::summaryLine() const {
    QString s = QStringLiteral("Import %1 terminé : %2, %3").arg(programName, plural(accounts, "compte", "comptes"),
                                                                  plural(operations, "opération", "opérations"));
    if (transfers > 0) {
        s += QStringLiteral(" (dont %1)").arg(plural(transfers, "virement", "virements"));
    }
    if (standingOrders > 0) {
        s += QStringLiteral(", ") + plural(standingOrders, "ordre permanent", "ordres permanents");
    }
    s += QStringLiteral(", %1 dans %2 « %3 ».")
             .arg(plural(categories, "catégorie créée", "catégories créées"),
                  newFolder ? QStringLiteral("le nouveau dossier") : QStringLiteral("le dossier"), folderName);
    // The late occurrences get their own sentence, whose ending follows the choice made for the
    // import: booked at the first opening, or passed over.
    if (late.occurrences > 0) {
        const bool one = late.occurrences == 1;
        s += QLatin1Char(' ') + plural(late.occurrences, "occurrence", "occurrences") +
             QStringLiteral(" en retard depuis le ") + Format::date(late.since);
        if (lateChoice == LateOccurrences::Book) {
            s += one ? QStringLiteral(" sera passée") : QStringLiteral(" seront passées");
            s += QStringLiteral(" à la première ouverture du dossier.");
        } else {
            s += one ? QStringLiteral(" n'est pas passée") : QStringLiteral(" ne sont pas passées");
            s += QStringLiteral(" : chaque ordre commence à sa première occurrence après le %1.")
                     .arg(Format::date(today));
        }
    }
    if (leftOut > 0) {
        s += QLatin1Char(' ') +
             plural(leftOut, "élément du fichier n'a pas été repris",
                    "éléments du fichier n'ont pas été repris") +
             QStringLiteral(" (voir les remarques).");
    }
    return s;
}

// Gives the preview's figures without writing anything. It takes the same steps as
// writeStandingOrders, so for the same accounts and day the counts agree. A refused operation has
// no late dates and adds nothing.
LateCount lateOccurrences(const LegacyFile& file, const std::vector<int>& accounts, const QDate& today) {
    const std::vector<bool> chosen = chosenAccounts(file, accounts);
    LateCount count;
    for (const Scheduled& s : file.scheduled) {
        if (considered(s, chosen)) {
            const OrderPlan plan = planStandingOrder(s, today);
            addLate(count, plan.late);
        }
    }
    return count;
}

QString lateText(const LateCount& late) {
    if (late.occurrences <= 0) {
        return {};
    }
    // Three counts agree separately: the noun and verb with the number of operations, the last
    // noun with the number of occurrences.
    return QStringLiteral("%1 %2 %3 en retard depuis le %4")
        .arg(plural(late.orders, "opération planifiée", "opérations planifiées"),
             late.orders > 1 ? QStringLiteral("ont") : QStringLiteral("a"),
             plural(late.occurrences, "occurrence", "occurrences"), Format::date(late.since));
}

std::vector<FolderFromFile> foldersMadeFrom(const TDataModule1& dm1, const LegacyFile& file) {
    // The line made when the folder was: its date varies, the program and the file's name do not.
    const QString line =
        importedFromLine(file.programName, QDate(2000, 1, 1), QFileInfo(file.path).fileName());
    // Any date would do: it is only there to be found in the sentence and cut out, which leaves
    // the fixed parts before and after it.
    const QString day = Format::date(QDate(2000, 1, 1));
    const qsizetype at = line.indexOf(day);
    const QString head = line.left(at), tail = line.mid(at + day.size());
    std::vector<FolderFromFile> out;
    for (const ProfileRow& p : dm1.profiles()) {
        for (const QString& l : p.Functions.split(QLatin1Char('\n'))) {
            const QString t = l.trimmed();
            // The date itself is not compared, only its length. The size test also keeps the head
            // and the tail from overlapping in a shorter line.
            if (t.size() == head.size() + day.size() + tail.size() && t.startsWith(head) &&
                t.endsWith(tail)) {
                out.push_back({p.ID, p.LoginName});
                // One matching line is enough; without this a folder holding it twice would be
                // listed twice.
                break;
            }
        }
    }
    return out;
}

QString madeFromText(const LegacyFile& file, const std::vector<FolderFromFile>& folders) {
    QStringList names;
    for (const FolderFromFile& f : folders) {
        names << QStringLiteral("« %1 »").arg(f.name);
    }
    // Taken off the list so that it can follow "et": three names read "« A », « B » et « C »", and
    // a single one stands alone.
    const QString last = names.isEmpty() ? QString() : names.takeLast();
    const QString all =
        names.isEmpty() ? last : names.join(QStringLiteral(", ")) + QStringLiteral(" et ") + last;
    return QStringLiteral("%1 %2 déjà été %3 à partir du fichier %4.")
        .arg(folders.size() > 1 ? QStringLiteral("Les dossiers ") + all : QStringLiteral("Le dossier ") + all,
             folders.size() > 1 ? QStringLiteral("ont") : QStringLiteral("a"),
             folders.size() > 1 ? QStringLiteral("faits") : QStringLiteral("fait"),
             QFileInfo(file.path).fileName());
}

// Ignores case, and spaces around the name asked for. Gives the first match, or -1, which
// defaultFolderName takes as a free name.
qint64 folderNamed(const TDataModule1& dm1, const QString& name) {
    for (const ProfileRow& p : dm1.profiles()) {
        if (p.LoginName.compare(name.trimmed(), Qt::CaseInsensitive) == 0) {
            return p.ID;
        }
    }
    return -1;
}

QString defaultFolderName(const TDataModule1& dm1, const QString& path) {
    // Five characters are kept back for the number that may follow: " (99)" takes exactly five.
    QString base = QFileInfo(path).completeBaseName().simplified().left(Folders::textSize - 5);
    if (base.isEmpty()) {
        base = QStringLiteral("Import");
    }
    QString name = base;
    // Tries "Maison", then "Maison (2)", "Maison (3)" and so on until no folder has the name.
    for (int n = 2; folderNamed(dm1, name) >= 0; ++n) {
        name = QStringLiteral("%1 (%2)").arg(base).arg(n);
    }
    return name;
}

// Folds a chain of any depth into the two levels this program has: Maison, Electricité, Abonnement
// gives "Maison" and "Electricité - Abonnement". Both parts are empty when no name is left.
std::pair<QString, QString> categoryLevels(const LegacyFile& file, int index) {
    QStringList path = file.categoryPath(index);
    for (QString& p : path) {
        p = categoryName(p);
    }
    // Empty names are taken out before the top is chosen, so the child of a nameless category
    // moves up in its place.
    path.removeAll(QString());
    if (path.isEmpty()) {
        return {};
    }
    const QString top = path.takeFirst();
    return {top, path.join(QStringLiteral(" - "))};
}

bool isForeignCurrency(const Currency& c, const QString& programSymbol) {
    // With neither symbol nor code there is nothing to compare, so the currency is taken as the
    // program's own.
    if (c.symbol.isEmpty() && c.iso.isEmpty()) {
        return false;
    }
    // An equal symbol settles it, whatever the code says.
    if (!c.symbol.isEmpty() && c.symbol == programSymbol) {
        return false;
    }
    // The program knows its currency by symbol only. The euro sign gives EUR directly; for another
    // symbol the code comes from the default locale.
    const QString programIso = programSymbol == QStringLiteral("€") ? QStringLiteral("EUR")
                                                                     : QLocale().currencySymbol(QLocale::CurrencyIsoCode);
    // Without a code, the symbol is known to differ at this point, so the currency is foreign.
    return c.iso.isEmpty() || c.iso.compare(programIso, Qt::CaseInsensitive) != 0;
}

QString accountCurrencySymbol(const Currency& c) {
    // The limit is that of the database column the symbol is stored in.
    const int size = Schema::textSize(QStringLiteral("BANKACCOUNT"), QStringLiteral("CurrencySymbol"));
    const QString symbol = c.symbol.trimmed();
    // A symbol too long for the column is not cut, as part of a symbol would mislead; the code is
    // tried next, and only the name is shortened.
    if (!symbol.isEmpty() && symbol.size() <= size) {
        return symbol;
    }
    if (!c.iso.trimmed().isEmpty()) {
        return Format::currencySymbolOfCode(c.iso);
    }
    return c.name.trimmed().left(size);
}

QString balanceText(const LegacyFile& file, const AccountOverview& account, const QString& programSymbol) {
    const Account& acc = file.accounts[static_cast<size_t>(account.index)];
    // The program's symbol must not stand beside an amount in another currency, so a foreign
    // account shows its own code, or its symbol when it has no code.
    if (acc.currency >= 0 && isForeignCurrency(file.currencies[static_cast<size_t>(acc.currency)], programSymbol)) {
        const Currency& c = file.currencies[static_cast<size_t>(acc.currency)];
        return Format::amount(account.balance) + QLatin1Char(' ') + (c.iso.isEmpty() ? c.symbol : c.iso);
    }
    return Format::money(account.balance, programSymbol);
}

// Used in the import's notes for orders taken over and for those refused, so it must cope with an
// unknown account, a missing period and an invalid date.
QString describeScheduled(const LegacyFile& file, const Scheduled& s) {
    QString what = joinTitle(s.payee, s.memo);
    if (what.isEmpty()) {
        what = s.type.isEmpty() ? QStringLiteral("sans libellé") : s.type;
    }
    QString account = s.account >= 0 ? file.accounts[static_cast<size_t>(s.account)].name : QString();
    // A transfer reads "A vers B"; with an unknown first account only "vers B" remains.
    if (s.transferAccount >= 0) {
        account += QStringLiteral(" vers ") + file.accounts[static_cast<size_t>(s.transferAccount)].name;
    }
    QString text = account.isEmpty() ? what : QStringLiteral("%1 (%2)").arg(what, account);
    text += QStringLiteral(" : ") + Format::amount(s.amount);
    if (s.every > 0 && !s.unit.isEmpty()) {
        static const QHash<QString, std::pair<QString, QString>> units = {
            {QStringLiteral("jour"), {QStringLiteral("chaque jour"), QStringLiteral("jours")}},
            {QStringLiteral("semaine"), {QStringLiteral("chaque semaine"), QStringLiteral("semaines")}},
            {QStringLiteral("mois"), {QStringLiteral("chaque mois"), QStringLiteral("mois")}},
            {QStringLiteral("an"), {QStringLiteral("chaque année"), QStringLiteral("ans")}},
        };
        // A unit outside the table is shown as it stands in both forms.
        const auto unit = units.value(s.unit, {s.unit, s.unit});
        // A period of 1 reads "chaque mois", a period of 3 "tous les 3 mois".
        text += s.every == 1 ? QStringLiteral(", ") + unit.first
                             : QStringLiteral(", tous les %1 %2").arg(s.every).arg(unit.second);
    } else {
        text += QStringLiteral(", une fois");
    }
    if (s.next.isValid()) {
        text += QStringLiteral(", prochaine le ") + Format::date(s.next);
    }
    return text;
}

// The importer lives only for this call, which is why it can hold references to the arguments.
// Refusals and cancellation reach the caller as exceptions.
ImportResult importFile(const TDataModule1& dm1, TDataModuleBank& bank, const LegacyFile& file,
                        const ImportOptions& options, const ImportProgress& progress) {
    return Importer(dm1, bank, file, options, progress).run();
}

} // namespace legacy
