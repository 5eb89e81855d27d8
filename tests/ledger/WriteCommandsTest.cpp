#include "automatic/Automatic.h"
#include "categories/Categories.h"
#include "data/Database.h"
#include "exchange/Exchange.h"
#include "folders/Demonstration.h"
#include "ledger/Ledger.h"
#include "ledger/OperationEntry.h"
#include "ledger/Transfer.h"
#include "legacyimport/LegacyFile.h"
#include "legacyimport/LegacyImport.h"
#include "support/Fixture.h"
#include "support/TestMain.h"

#include <QSqlQuery>
#include <QTest>

#include <cmath>
#include <functional>
#include <map>
#include <memory>

namespace {

// A folder with two accounts made through the ledger, a few operations on each, a standing order and
// a schedule entry that are due, and a category pair; today is fixed.
struct WriteFixture : Fixture {
    WriteFixture() {
        clock->set(QDateTime(today, QTime(12, 0)));
        folder = addFolder(QStringLiteral("Dossier"));
        ledger = std::make_unique<Ledger>(*core->bank, core->dm1.get());
        BankAccountRow r = bank().newBankAccount();
        r.Title = QStringLiteral("Compte courant");
        account = ledger->createBankAccount(r, false, 100);
        r = bank().newBankAccount();
        r.Title = QStringLiteral("Livret A");
        savings = ledger->createBankAccount(r, false, 50.25);
        first = book(account, -20.5, true);
        second = book(account, 30, false);
        book(savings, 12.4, false);

        BankCategoryRow c = bank().newBankCategory();
        c.Title = QStringLiteral("Logement");
        c.CategoryType = CategoryType::Expense;
        category = bank().insertBankCategory(c);

        BankAutomaticRow a = bank().newBankAutomatic();
        a.Id_File = folder;
        a.Id_Bank = account;
        a.OperationType = AutomaticKind::Debit;
        a.Title = QStringLiteral("Loyer");
        a.Amount = 700;
        a.BeginDate = today.addMonths(-2);
        a.EndDate = today.addYears(1);
        a.Day = 1;
        a.Frequency = 1;
        bank().insertBankAutomatic(a);

        BankScheduleRow s = bank().newBankSchedule();
        s.Id_File = folder;
        s.Id_Bank = savings;
        s.Title = QStringLiteral("Impôts");
        s.OperationType = QStringLiteral("Chèque");
        s.Amount = -300;
        s.OperationDate = today.addDays(-3);
        s.Automatic = true;
        bank().insertBankSchedule(s);
    }

    qint64 book(qint64 on, double amount, bool checked) {
        BankOperationRow o = bank().newBankOperation();
        o.Id_Bank = on;
        o.Title = QStringLiteral("Op");
        o.Amount = amount;
        o.Checked = checked;
        o.CheckedDate = checked ? today : QDate();
        return ledger->InsertBankOperation(o);
    }

    // Every account of the database whose stored balances are not the sums of its operations.
    QStringList wrongBalances() const {
        QStringList wrong;
        QSqlQuery q = db().exec(QStringLiteral(
            "SELECT a.Title, a.RealBalance, a.EstimatedBalance, "
            "(SELECT TOTAL(CASE WHEN o.Checked<>0 THEN o.Amount ELSE 0 END) FROM BANKOPERATION o WHERE o.Id_Bank=a.Id), "
            "(SELECT TOTAL(o.Amount) FROM BANKOPERATION o WHERE o.Id_Bank=a.Id) FROM BANKACCOUNT a"));
        while (q.next()) {
            if (std::abs(q.value(1).toDouble() - q.value(3).toDouble()) >= 0.005 ||
                std::abs(q.value(2).toDouble() - q.value(4).toDouble()) >= 0.005) {
                wrong << QStringLiteral("%1: %2/%3 stored, %4/%5 summed")
                             .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                  q.value(3).toString(), q.value(4).toString());
            }
        }
        return wrong;
    }

    // What the operations and accounts hold, to tell that a command wrote something.
    QString fingerprint() const {
        QSqlQuery q = db().exec(QStringLiteral(
            "SELECT (SELECT COUNT(*) || ':' || TOTAL(Amount) || ':' || TOTAL(Checked) || ':' || TOTAL(Id_Bank) || ':' || "
            "TOTAL(LENGTH(Category)) FROM BANKOPERATION), (SELECT COUNT(*) FROM BANKACCOUNT)"));
        q.next();
        return q.value(0).toString() + QLatin1Char('/') + q.value(1).toString();
    }

    const QDate today{2024, 6, 15};
    qint64 folder = -1, account = -1, savings = -1, first = -1, second = -1, category = -1;
    std::unique_ptr<Ledger> ledger;
};

using Command = std::function<void(WriteFixture&)>;

// Every command that writes operations or stored balances, as the windows and the command line run it.
const std::map<QString, Command>& commands() {
    static const std::map<QString, Command> all = {
        {"book", [](WriteFixture& f) { f.book(f.savings, -5.55, true); }},
        {"amend amount and check",
         [](WriteFixture& f) {
             BankOperationRow o = *f.bank().bankOperation(f.second);
             o.Amount = -80.1;
             o.Checked = true;
             QVERIFY(f.ledger->amendOperation(o));
         }},
        {"amend onto another account",
         [](WriteFixture& f) {
             BankOperationRow o = *f.bank().bankOperation(f.first);
             o.Id_Bank = f.savings;
             QVERIFY(f.ledger->amendOperation(o));
         }},
        {"remove", [](WriteFixture& f) { QVERIFY(f.ledger->removeOperation(f.first)); }},
        {"delete from the ledger",
         [](WriteFixture& f) {
             f.session().setAccount(f.account);
             f.ledger->RefreshOperationList(-1, true);
             f.ledger->DeleteOperation(f.second);
         }},
        {"toggle check", [](WriteFixture& f) { f.ledger->ToggleCheck(f.second); }},
        {"entry: new operation",
         [](WriteFixture& f) {
             f.session().setAccount(f.account);
             OperationEntry e(*f.ledger);
             e.openNew();
             e.setTitle(QStringLiteral("Courses"));
             e.setDebit(42.3);
             e.save();
         }},
        {"entry: edited operation",
         [](WriteFixture& f) {
             f.session().setAccount(f.account);
             OperationEntry e(*f.ledger);
             QVERIFY(e.openExisting(f.first));
             e.setCredit(7);
             e.setChecked(false);
             e.save();
         }},
        {"entry: opening balance",
         [](WriteFixture& f) {
             f.session().setAccount(f.savings);
             const qint64 opening = f.db().scalar(
                 QStringLiteral("SELECT Id FROM BANKOPERATION WHERE Id_Bank=? AND Id_Automatic=?"),
                 {f.savings, OpeningBalanceMarker});
             OperationEntry e(*f.ledger);
             QVERIFY(e.openExisting(opening));
             e.setCredit(75);
             e.save();
         }},
        {"transfer",
         [](WriteFixture& f) {
             TransferA2A(*f.ledger, {f.account, f.today, QStringLiteral("Épargne"), {}, {}, 250},
                         {f.savings, f.today, QStringLiteral("Épargne"), {}, {}, 250});
         }},
        {"account with its opening balance",
         [](WriteFixture& f) {
             BankAccountRow r = f.bank().newBankAccount();
             r.Title = QStringLiteral("Compte joint");
             r.RealBalance = r.EstimatedBalance = 999; // not taken: the opening operation brings them
             f.ledger->createBankAccount(r, true, 321.5);
         }},
        {"delete an account",
         [](WriteFixture& f) {
             f.session().setAccount(f.savings);
             f.ledger->DeleteBankAccount();
         }},
        {"balances recomputed",
         [](WriteFixture& f) {
             // An amount changed behind the ledger's back: "Calcul des soldes" puts the figures right.
             f.db().execute(QStringLiteral("UPDATE BANKOPERATION SET Amount=-99 WHERE Id=?"), {f.first});
             for (const qint64 id : {f.account, f.savings}) {
                 const auto [real, estimated] = f.ledger->recomputeBalances(id);
                 f.ledger->assignBalances(id, real, estimated);
             }
         }},
        {"standing orders and schedule pass",
         [](WriteFixture& f) { QVERIFY(BankAutomaticTasks(*f.ledger, f.folder, f.today).inserted()); }},
        {"text import",
         [](WriteFixture& f) {
             const Exchange::ImportResult r = Exchange::ImportOperationsText(
                 f.dm1(), f.bank(), f.account,
                 {"Date;Titre;Montant;Pointée", "01/06/2024;EDF;-84,30;1", "02/06/2024;Paie;2000;0",
                  "03/06/2024;Vélo;-1250;1"},
                 {"Date = Date", "Titre = Titre", "Montant = Montant", "Pointée = Pointée"}, QStringLiteral(";"));
             QCOMPARE(r.imported, 3);
         }},
        {"import of another program's file",
         [](WriteFixture& f) {
             legacy::LegacyFile file;
             file.programName = QStringLiteral("HomeBank");
             legacy::Account a;
             a.name = QStringLiteral("Banque");
             a.initial = 1000.1;
             file.accounts = {a, a};
             file.accounts[1].name = QStringLiteral("Épargne");
             file.accounts[1].initial = -3;
             for (int k = 0; k < 20; ++k) {
                 legacy::Operation o;
                 o.account = k % 2;
                 o.date = QDate(2024, 1, 1).addDays(k);
                 o.amount = (k % 3 == 0 ? -1 : 1) * (10.01 * k + 0.37);
                 o.checked = k % 4 == 0;
                 o.payee = QStringLiteral("Tiers %1").arg(k);
                 file.operations.push_back(o);
             }
             legacy::ImportOptions options;
             options.folder = f.folder;
             QCOMPARE(legacy::importFile(f.dm1(), f.bank(), file, options).operations, 20);
         }},
        {"demonstration folder", [](WriteFixture& f) { Demonstration::openOrCreate(f.dm1(), f.bank()); }},
        {"category reassigned",
         [](WriteFixture& f) {
             BankOperationRow o = *f.bank().bankOperation(f.first);
             o.Id_Category = o.Id_SubCategory = -1;
             o.Category.clear();
             QVERIFY(f.ledger->amendOperation(o));
             Categories(f.bank()).ReassignCategory(-1, -1, f.category, -1);
         }},
    };
    return all;
}

} // namespace

class WriteCommandsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // After each command the accounts' stored balances are the sums of their operations, and the
    // command did write something (a command that writes nothing would pass the first check alone).
    void storedBalancesAreTheSums_data() {
        QTest::addColumn<QString>("command");
        for (const auto& [name, run] : commands()) {
            QTest::newRow(qPrintable(name)) << name;
        }
    }
    void storedBalancesAreTheSums() {
        QFETCH(QString, command);
        WriteFixture f;
        QCOMPARE(f.wrongBalances(), QStringList());
        const QString before = f.fingerprint();
        commands().at(command)(f);
        if (QTest::currentTestFailed()) {
            return;
        }
        QVERIFY2(f.fingerprint() != before, "the command wrote nothing");
        QCOMPARE(f.wrongBalances(), QStringList());
    }
};

CARTOVANEL_TEST(WriteCommandsTest)
#include "WriteCommandsTest.moc"
