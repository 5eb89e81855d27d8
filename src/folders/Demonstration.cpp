// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "folders/Demonstration.h"

#include "automatic/Automatic.h"
#include "automatic/Schedule.h"
#include "automatic/StandingOrders.h"
#include "categories/Budget.h"
#include "categories/CategoryTree.h"
#include "data/Clock.h"
#include "data/DataModules.h"
#include "data/Database.h"
#include "data/Session.h"
#include "folders/Folders.h"
#include "ledger/Ledger.h"
#include "ledger/Transfer.h"

#include <algorithm>
#include <cstdint>

namespace Demonstration {

namespace {

// Creates an example folder once and finds it again by name afterwards. openOrCreate() returns the
// existing folder, or creates one and has a Writer fill it within a single transaction. The Writer
// opens two accounts, books a year of spending, transfers and cheques around them, adds standing
// orders, a schedule entry and budgets, and finally runs the automatic tasks. Dates are counted
// from the current day, while the drawn numbers come from a fixed seed.
const QString card = QStringLiteral("Carte bancaire");
const QString cheque = QStringLiteral("Chèque");

// The same amounts on every run: a small linear congruential sequence from a fixed seed.
class Amounts {
public:
    // An amount between low and high, to the cent.
    double between(double low, double high) {
        // Unsigned arithmetic wraps modulo 2^64, which the sequence relies on; a signed type would
        // overflow here.
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        // The span is counted in whole cents: 48 to 118 gives 7000. high must not be below low.
        const auto cents = static_cast<std::int64_t>((high - low) * 100);
        // Both ends can come out, hence cents + 1: a draw of 2575 on 48 to 118 gives 73.75. The
        // shift keeps the upper bits, which are better mixed than the lower ones in such a
        // sequence.
        return low + static_cast<double>(static_cast<std::int64_t>((state_ >> 33) % (cents + 1))) / 100.0;
    }

private:
    std::uint64_t state_ = 16;
};

// A category as an operation stores it: the two ids and the text of its path. category() fills it
// from the trees.
struct CategoryRef {
    qint64 category = -1, subCategory = -1;
    QString text;
};

// The demonstration's year, written through the commands a user's actions run.
class Writer {
public:
    // The year shown starts on the first day of the month eleven months back: on 15 June 2024,
    // first_ is 1 July 2023. Members are initialised in the order of their declaration, so today_
    // must stay declared before first_.
    Writer(TDataModule1& dm1, TDataModuleBank& bank, qint64 folder)
        : bank_(bank), ledger_(bank, &dm1), folder_(folder), today_(bank.clock().today()),
          first_(QDate(today_.year(), today_.month(), 1).addMonths(-11)),
          expenses_(bank, CategoryType::Expense), income_(bank, CategoryType::Income) {
        // The trees are read once, here, so the folder's categories must exist before a Writer is
        // built.
        expenses_.load();
        income_.load();
    }

    // The order counts. The accounts come first, because the other steps book on current_ and
    // savings_, and the automatic tasks come last, once the standing orders they book exist.
    void write() {
        current_ = account(QStringLiteral("Compte courant"), QStringLiteral("00012345601"), 1250.00,
                           QStringLiteral("4523101"));
        savings_ = account(QStringLiteral("Livret A"), QStringLiteral("00012345602"), 3000.00, QString());
        for (const QString& type : {card, cheque, QStringLiteral("Prélèvement"), QStringLiteral("Virement"),
                                    QStringLiteral("Espèces")}) {
            ledger_.AddComboItem(QStringLiteral("BankOperationType"), type);
        }
        standingOrders();
        dailyLife();
        savingsTransfers();
        cheques();
        scheduleEntry();
        budgets();
        // The standing orders book their occurrences the way an opening of the folder would.
        BankAutomaticTasks(ledger_, folder_, today_);
    }

private:
    // The day is held to the length of the month: the 29th becomes the 28th in February of a
    // common year, where QDate would otherwise be invalid.
    static QDate on(const QDate& month, int day) {
        return QDate(month.year(), month.month(), std::min(day, month.daysInMonth()));
    }
    // k runs from 0, the oldest month shown, to 11, the current one.
    QDate month(int k) const { return first_.addMonths(k); }

    // Expense and income paths live in separate trees, so the type must match the path. The text
    // returned is the tree's own, built from the node found.
    CategoryRef category(CategoryType type, const QString& path) const {
        const CategoryTree& tree = type == CategoryType::Income ? income_ : expenses_;
        const NodeRef ref = tree.findPath(path);
        return {tree.categoryId(ref), tree.subCategoryId(ref), tree.path(ref)};
    }

    // Creates an account through the ledger, then moves its opening balance back in time. An empty
    // cheque number is passed for the savings account, on which no cheque is drawn.
    qint64 account(const QString& title, const QString& number, double opening, const QString& chequeNumber) {
        BankAccountRow row = bank_.newBankAccount();
        row.Id_File = folder_;
        row.Title = title;
        row.BankName = QStringLiteral("Banque de démonstration");
        row.BankAccountNumber = number;
        row.HolderName = QStringLiteral("Camille Martin");
        row.CheckNumber = chequeNumber;
        const qint64 id = ledger_.createBankAccount(row, false, opening);
        // The opening balance stands at the start of the year shown, before every operation.
        const qint64 openingId = bank_.db().scalar(
            QStringLiteral("SELECT Id FROM BANKOPERATION WHERE Id_Bank=? AND Id_Automatic=?"),
            {id, OpeningBalanceMarker});
        // The opening balance is an ordinary operation, recognised by its marker. Both its dates
        // are moved, so it counts as checked from the first day, and the change goes through the
        // ledger as an edit would.
        if (std::optional<BankOperationRow> o = bank_.bankOperation(openingId)) {
            o->OperationDate = o->CheckedDate = first_;
            ledger_.amendOperation(*o);
        }
        return id;
    }

    // An operation of the current account; those of the last week are not on a statement yet.
    void operation(const QDate& date, const QString& title, const QString& type, double amount,
                   const CategoryRef& cat, const QString& reference = {}, qint64 accountId = -1) {
        // Callers lay out whole months and leave the trimming to this test: on 15 June, the bakery
        // of the 18th is dropped. Its amount has been drawn all the same, since the arguments are
        // evaluated before the call.
        if (date > today_ || date < first_) {
            return;
        }
        BankOperationRow o = bank_.newBankOperation();
        o.Id_File = folder_;
        // Without an explicit account the operation goes to the current account, so current_ must
        // be set before the first call.
        o.Id_Bank = accountId < 0 ? current_ : accountId;
        o.OperationDate = date;
        o.Title = title;
        o.OperationType = type;
        o.Reference = reference;
        o.Amount = amount;
        o.Id_Category = cat.category;
        o.Id_SubCategory = cat.subCategory;
        o.Category = cat.text;
        // An operation eight days old is checked, with a checked date five days ago; one that is
        // seven days old is not.
        o.Checked = date.daysTo(today_) > 7;
        if (o.Checked) {
            o.CheckedDate = std::min(date.addDays(3), today_);
        }
        ledger_.InsertBankOperation(o);
    }

    // Adds one monthly order on the current account. The amount is positive for both kinds: the
    // kind gives the direction, and also selects the tree in which the path is looked up.
    void standingOrder(AutomaticKind kind, const QString& title, double amount, int day, const QString& path,
                       const QString& reference) {
        StandingOrders orders(bank_, folder_, kind);
        orders.load();
        BankAutomaticRow row = orders.newRow(today_);
        row.Title = title;
        row.Amount = amount;
        row.Day = day;
        // Beginning with the year shown gives the automatic tasks a past to book; the end date,
        // two years ahead, keeps the order running afterwards.
        row.BeginDate = first_;
        row.EndDate = today_.addYears(2);
        row.Id_Bank = current_;
        const CategoryRef cat =
            category(kind == AutomaticKind::Transfer ? CategoryType::Income : CategoryType::Expense, path);
        row.Id_Category = cat.category;
        row.Id_SubCategory = cat.subCategory;
        row.Reference = reference;
        // The exception leaves write() before openOrCreate() reaches its commit, so a refused
        // order does not leave a folder with part of its content.
        if (StandingOrders::check(row).refused()) {
            throw DbError(
                QStringLiteral("Le dossier de démonstration n'a pas pu être créé : « %1 » est refusé.")
                    .arg(title));
        }
        orders.add(row);
    }

    void standingOrders() {
        using K = AutomaticKind;
        // The 28th exists in each month, so the salary keeps its day all year and
        // savingsTransfers() can follow on the 29th.
        standingOrder(K::Transfer, QStringLiteral("Salaire"), 2150.00, 28, QStringLiteral("Revenus/Salaire"),
                      QStringLiteral("PAIE"));
        standingOrder(K::Debit, QStringLiteral("Loyer"), 720.00, 5, QStringLiteral("Logement/Loyer"),
                      QStringLiteral("LOYER"));
        standingOrder(K::Debit, QStringLiteral("Électricité"), 64.00, 12,
                      QStringLiteral("Logement/Électricité"), QStringLiteral("MENSUALITE"));
        standingOrder(K::Debit, QStringLiteral("Internet et téléphone"), 34.99, 8,
                      QStringLiteral("Logement/Internet et téléphone"), QStringLiteral("ABONNEMENT"));
        standingOrder(K::Debit, QStringLiteral("Assurance habitation"), 18.50, 15,
                      QStringLiteral("Logement/Assurance habitation"), QStringLiteral("CONTRAT 7781"));
        standingOrder(K::Debit, QStringLiteral("Mutuelle santé"), 42.00, 3, QStringLiteral("Santé/Mutuelle"),
                      QStringLiteral("ADHERENT 5521"));
        standingOrder(K::Debit, QStringLiteral("Impôt sur le revenu"), 95.00, 15,
                      QStringLiteral("Impôts/Impôt sur le revenu"),
                      QStringLiteral("PRÉLÈVEMENT À LA SOURCE"));
        standingOrder(K::Debit, QStringLiteral("Crédit auto"), 210.00, 10,
                      QStringLiteral("Banque/Remboursement d'emprunt"), QStringLiteral("PRET 40917"));
        standingOrder(K::Debit, QStringLiteral("Frais de tenue de compte"), 2.50, 1,
                      QStringLiteral("Banque/Frais bancaires"), QString());
    }

    // Shopping, fuel, outings: what a card pays, week after week.
    void dailyLife() {
        // The categories are looked up once, before the loops that use them again and again.
        const CategoryRef groceries = category(CategoryType::Expense, QStringLiteral("Alimentation/Courses"));
        const CategoryRef bakery =
            category(CategoryType::Expense, QStringLiteral("Alimentation/Boulangerie"));
        const CategoryRef restaurant =
            category(CategoryType::Expense, QStringLiteral("Alimentation/Restaurant"));
        const CategoryRef fuel = category(CategoryType::Expense, QStringLiteral("Transport/Carburant"));
        const CategoryRef outings = category(CategoryType::Expense, QStringLiteral("Loisirs/Sorties"));
        const CategoryRef pharmacy = category(CategoryType::Expense, QStringLiteral("Santé/Pharmacie"));
        const CategoryRef clothes = category(CategoryType::Expense, QStringLiteral("Habillement/Vêtements"));
        const CategoryRef cash = category(CategoryType::Expense, QStringLiteral("Divers/Retraits d'espèces"));
        const CategoryRef cardFee =
            category(CategoryType::Expense, QStringLiteral("Banque/Cotisation carte"));

        // Groceries every Saturday.
        QDate d = first_;
        // At most six steps: from Monday 1 July 2024, the first Saturday is the 6th.
        while (d.dayOfWeek() != Qt::Saturday) {
            d = d.addDays(1);
        }
        for (; d <= today_; d = d.addDays(7)) {
            // between() takes positive bounds; the minus sign makes the amount an expense.
            operation(d, QStringLiteral("Supermarché"), card, -amounts_.between(48, 118), groceries);
        }
        for (int k = 0; k < 12; ++k) {
            const QDate m = month(k);
            operation(on(m, 4), QStringLiteral("Boulangerie du Centre"), card, -amounts_.between(6, 14),
                      bakery);
            operation(on(m, 18), QStringLiteral("Boulangerie du Centre"), card, -amounts_.between(6, 14),
                      bakery);
            operation(on(m, 9), QStringLiteral("Station-service"), card, -amounts_.between(52, 71), fuel);
            operation(on(m, 23), QStringLiteral("Station-service"), card, -amounts_.between(48, 68), fuel);
            operation(on(m, 14), QStringLiteral("Retrait distributeur"), QStringLiteral("Espèces"), -60.00,
                      cash);
            // The alternation follows the position in the year shown, not the calendar: if it
            // starts in July, that month has the restaurant and the pharmacy, and August the
            // cinema.
            if (k % 2 == 0) {
                operation(on(m, 20), QStringLiteral("Restaurant Le Tilleul"), card, -amounts_.between(38, 76),
                          restaurant);
                operation(on(m, 11), QStringLiteral("Pharmacie de la Gare"), card, -amounts_.between(9, 32),
                          pharmacy);
            } else {
                operation(on(m, 25), QStringLiteral("Cinéma"), card, -amounts_.between(19, 31), outings);
            }
            // These tests go by calendar month. Twelve consecutive months hold each one once, so
            // March, October and January all occur whatever the starting month.
            if (m.month() == 3 || m.month() == 10) {
                operation(on(m, 16), QStringLiteral("Magasin de vêtements"), card, -amounts_.between(60, 140),
                          clothes);
            }
            if (m.month() == 1) {
                operation(on(m, 10), QStringLiteral("Cotisation carte"), QStringLiteral("Prélèvement"),
                          -45.00, cardFee, QString());
            }
        }
        // The savings account's interest, paid at the end of each year.
        const QDate interestDay(today_.year() - 1, 12, 31);
        // In December the year shown begins on 1 January, so last year's 31 December falls before
        // first_ and operation() drops it. In the other months it is booked, on the savings
        // account.
        operation(interestDay, QStringLiteral("Intérêts de l'année"), QStringLiteral("Virement"), 61.20,
                  category(CategoryType::Income, QStringLiteral("Placements/Intérêts")), QString(), savings_);
    }

    // Each month, 150 € put aside the day after the salary.
    void savingsTransfers() {
        for (int k = 0; k < 12; ++k) {
            const QDate date = on(month(k), 29);
            // Transfers do not pass through operation(), so future dates are excluded here. No
            // lower limit is needed, since month(0) starts on first_.
            if (date > today_) {
                continue;
            }
            TransferSide from, to;
            from.accountId = current_;
            to.accountId = savings_;
            from.date = to.date = date;
            from.title = QStringLiteral("Virement vers Livret A");
            to.title = QStringLiteral("Virement depuis Compte courant");
            from.reference = to.reference = QStringLiteral("EPARGNE");
            // Both sides carry the same positive amount; their roles as from and to tell which
            // account pays.
            from.amount = to.amount = 150.00;
            TransferA2A(ledger_, from, to);
        }
    }

    // Cheques take their number from the account's cheque book, as the entry line proposes it; the
    // last one, written three days ago, is not cashed yet.
    void cheques() {
        struct Cheque {
            int daysAgo;
            const char* title;
            double amount;
            const char* path;
        };
        // Listed from the oldest to the latest, so the cheque numbers rise with the dates. The
        // oldest, 310 days back, stays within the year shown, which begins at least 334 days
        // before today.
        const Cheque list[] = {
            {310, "Docteur Lefèvre", 26.50, "Santé/Médecin"},
            {250, "Club de tennis", 185.00, "Loisirs/Sport"},
            {180, "Docteur Lefèvre", 26.50, "Santé/Médecin"},
            {125, "Garage Moreau", 212.40, "Transport/Entretien du véhicule"},
            {64, "Cadeau de mariage", 100.00, "Cadeaux et dons/Cadeaux"},
            {3, "Docteur Lefèvre", 26.50, "Santé/Médecin"},
        };
        const CategoryRef refund =
            category(CategoryType::Income, QStringLiteral("Remboursements/Sécurité sociale"));
        for (const Cheque& c : list) {
            const QDate date = today_.addDays(-c.daysAgo);
            const QString title = QString::fromUtf8(c.title);
            // The number is proposed, used for the operation, then advanced past; without that
            // last step the next cheque would be offered the same one.
            const QString reference = ledger_.ProposeCheckNumber(current_, true, cheque, QString());
            operation(date, title, cheque, -c.amount,
                      category(CategoryType::Expense, QString::fromUtf8(c.path)), reference);
            ledger_.AdvanceCheckNumber(current_, true, cheque, -c.amount, reference);
            // Only the doctor's visits are refunded, five days later. For the visit of three days
            // ago the refund would fall two days from now, so operation() drops it.
            if (title.startsWith(QLatin1String("Docteur"))) {
                operation(date.addDays(5), QStringLiteral("Remboursement Assurance maladie"),
                          QStringLiteral("Virement"), 18.55, refund);
            }
        }
    }

    // The car insurance falls due in three weeks: its alarm is already raised.
    void scheduleEntry() {
        ScheduleList schedule(bank_, folder_, false);
        BankScheduleRow row = schedule.newRow(today_);
        const CategoryRef cat = category(CategoryType::Expense, QStringLiteral("Transport/Assurance auto"));
        row.Id_Bank = current_;
        row.Id_Category = cat.category;
        row.Id_SubCategory = cat.subCategory;
        row.OperationDate = today_.addDays(20);
        row.Title = QStringLiteral("Assurance auto");
        row.Reference = QStringLiteral("ÉCHÉANCE ANNUELLE");
        row.OperationType = QStringLiteral("Prélèvement");
        // Signed here, unlike the amount of a standing order: a negative value is an expense.
        row.Amount = -385.00;
        row.Automatic = true;
        // Must stay above the 20 days set for the date, or the alarm would not be raised yet.
        row.AlarmDays = 30;
        row.Remark1 = QStringLiteral("Cotisation annuelle, prélevée à la date de l'échéance.");
        schedule.add(row);
    }

    // A monthly budget for the main items, for every year the demonstration covers.
    void budgets() {
        struct Line {
            CategoryType type;
            const char* path;
            double perMonth;
        };
        const Line lines[] = {
            {CategoryType::Expense, "Alimentation/Courses", 380},
            {CategoryType::Expense, "Alimentation/Restaurant", 40},
            {CategoryType::Expense, "Alimentation/Boulangerie", 25},
            {CategoryType::Expense, "Logement/Loyer", 720},
            {CategoryType::Expense, "Logement/Électricité", 65},
            {CategoryType::Expense, "Transport/Carburant", 110},
            {CategoryType::Expense, "Loisirs/Sorties", 30},
            {CategoryType::Expense, "Santé/Médecin", 25},
            {CategoryType::Income, "Revenus/Salaire", 2150},
        };
        Budget budget(bank_);
        for (const Line& l : lines) {
            const CategoryRef cat = category(l.type, QString::fromUtf8(l.path));
            // A new buffer for each line, so that one category's months do not carry over into the
            // next.
            BudgetBuffer buffer;
            BudgetMonths months;
            months.fill(l.perMonth);
            // The year shown usually spans two calendar years: in June 2024 both 2023 and 2024 are
            // filled. Only in December do first_ and today_ share the same year.
            for (int year = first_.year(); year <= today_.year(); ++year) {
                buffer.set(year, months);
            }
            // One save per category, with all its years gathered in the buffer.
            budget.save(cat.category, cat.subCategory, buffer);
        }
    }

    TDataModuleBank& bank_;
    Ledger ledger_;
    qint64 folder_;
    QDate today_, first_;
    CategoryTree expenses_, income_;
    // Set by write() from the accounts it creates; -1 until then.
    qint64 current_ = -1, savings_ = -1;
    Amounts amounts_;
};

} // namespace

// The name is the only mark of the demonstration folder. Once the user renames it, it is no longer
// found here, and openOrCreate() makes another.
std::optional<ProfileRow> find(const TDataModule1& dm1) {
    for (const ProfileRow& row : dm1.profiles()) {
        if (row.LoginName == folderName) {
            return row;
        }
    }
    return std::nullopt;
}

// An existing folder is returned as it stands, without being refilled, so the user's changes to it
// are kept. A new one gets its id from Folders::create, and that id is returned only after the
// commit.
qint64 openOrCreate(TDataModule1& dm1, TDataModuleBank& bank) {
    if (const std::optional<ProfileRow> existing = find(dm1)) {
        return existing->ID;
    }
    // Opened before the folder is created, so that the folder and its content are committed
    // together.
    Transaction tr(bank.db());
    FolderEdit edit;
    edit.LoginName = folderName;
    edit.FullName = QStringLiteral("Camille Martin");
    edit.Functions = QStringLiteral(
        "Dossier d'exemple créé par le programme : un compte courant et un livret sur les douze derniers "
        "mois, avec leurs prélèvements et virements automatiques, une échéance et un budget. "
        "Modifiez-le ou supprimez-le librement.");
    // The Writer looks its paths up among these categories, so a path used there has to match one
    // of them.
    edit.defaultCategories = true;
    const qint64 id = Folders::create(dm1, bank, edit);
    // The writer's ledger is told of the balances it moved once the transaction commits: it lives, and
    // the session points at the new folder, until then.
    SessionFolderScope scope(bank.session(), id, folderName);
    Writer writer(dm1, bank, id);
    writer.write();
    tr.commit();
    return id;
}

} // namespace Demonstration
