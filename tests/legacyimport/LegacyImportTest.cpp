// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "legacyimport/LegacyImport.h"
#include "data/Format.h"
#include "automatic/Automatic.h"
#include "automatic/AutomaticDates.h"
#include "categories/Categories.h"
#include "ledger/Ledger.h"
#include "legacyimport/CommandLine.h"
#include "legacyimport/Readers.h"
#include "legacyimport/XmlInput.h"
#include "support/Fixture.h"
#include "support/TestMain.h"

#include <QFile>
#include <QSqlQuery>
#include <QTest>
#include <QTextStream>

#include <zlib.h>

#include <cmath>

using namespace legacy;

namespace {

// QFINDTESTDATA looks for the path beside the sources and the test binary and gives an empty
// string when nothing is there. A misspelt name therefore shows up later, as a file that
// readLegacyFile refuses or as empty bytes from fixtureBytes.
QString fixture(const char* name) {
    return QFINDTESTDATA(QStringLiteral("legacyimport/fixtures/%1").arg(QLatin1String(name)));
}

QDate day(int y, int m, int d) {
    return QDate(y, m, d);
}

// Every table a failed or refused import must leave as it was.
const char* const writtenTables[] = {"PROFILES", "BANKACCOUNT", "BANKOPERATION", "BANKCATEGORY", "BANKBUDGET",
                                     "COMBOITEMS", "BANKAUTOMATIC"};

// Adds to the common fixture what the import tests read back: rows fetched by SQL straight from
// the tables, so that an assertion checks what was stored and not what ImportResult claims. The
// helpers read through the current core. A pointer or reference taken from core before withoutCore
// is dead after it, because that call destroys the Core and builds another.
struct ImportFixture : Fixture {
    // Runs f while this fixture's connection is closed, as another program on the same data would.
    template <class F> auto withoutCore(F f) {
        // Copied, not referenced: the paths live in the Core that the next line destroys, and both
        // f and the new Core still need them.
        const AppPaths paths = core->paths;
        // The connection has to be gone before f runs, since f opens the same database itself and
        // a program holding its lock makes the import refuse, as refusesWhileCompteRuns shows.
        core.reset();
        auto result = f(paths);
        // A new Core on the same paths, so what the test reads next comes from the files f left
        // behind and not from anything the old connection remembered. This is reached only when f
        // returns, so f reports its outcome as a value and does not throw.
        core = std::make_unique<Core>(paths);
        core->openAll();
        return result;
    }
    // The folder is part of the key because the same file can be imported twice into one database,
    // as standingOrderEnds does, and then a title alone would match an account in each folder.
    qint64 accountId(const QString& title, qint64 folder) const {
        return db().scalar(QStringLiteral("SELECT Id FROM BANKACCOUNT WHERE Title=? AND Id_File=?"), {title, folder});
    }
    // The account must exist, as the result is dereferenced unchecked. What comes back is a copy
    // of the row at this moment: after a pass that books operations, the balances have to be read
    // again through a new call.
    BankAccountRow account(const QString& title, qint64 folder) const {
        return *bank().bankAccount(accountId(title, folder));
    }
    // The account's operations without its opening balance, in date then id order.
    std::vector<BankOperationRow> operations(qint64 account) const {
        std::vector<BankOperationRow> out;
        // -99 in Id_Automatic marks the opening balance, which is tested apart through opening().
        // Sorting by Id within a date keeps the order of insertion, so the two lines of a split
        // dated 12 January come back as -60 then -40 and the tests can name them by index.
        QSqlQuery q = db().exec(QStringLiteral("SELECT * FROM BANKOPERATION WHERE Id_Bank=? AND Id_Automatic<>-99 "
                                               "ORDER BY OperationDate, Id"),
                                {account});
        while (q.next()) {
            out.push_back(BankOperationRow::fromRecord(q.record()));
        }
        return out;
    }
    // The counterpart of operations(): the one row marked -99. An imported account is expected to
    // have it, so the first row is taken without asking whether there is one.
    BankOperationRow opening(qint64 account) const {
        QSqlQuery q = db().exec(
            QStringLiteral("SELECT * FROM BANKOPERATION WHERE Id_Bank=? AND Id_Automatic=-99"), {account});
        q.next();
        return BankOperationRow::fromRecord(q.record());
    }
    // Stored balances against the sums of the operations, for every account of the database.
    void verifyBalancesAreSums() const {
        // Columns 1 and 2 are the stored balances, 3 and 4 their recomputed values: checked
        // operations only for the real balance, all of them for the estimated one. The opening
        // balance is an ordinary row here and so is part of both sums. COALESCE matters for an
        // account without operations, where SUM gives NULL and not 0.
        QSqlQuery q = db().exec(QStringLiteral(
            "SELECT a.Title, a.RealBalance, a.EstimatedBalance, "
            "(SELECT COALESCE(SUM(Amount), 0) FROM BANKOPERATION o WHERE o.Id_Bank=a.Id AND o.Checked), "
            "(SELECT COALESCE(SUM(Amount), 0) FROM BANKOPERATION o WHERE o.Id_Bank=a.Id) FROM BANKACCOUNT a"));
        while (q.next()) {
            // Half a cent of tolerance, because the sums are made of doubles: 1000 - 45.8 + 2500
            // need not come out as exactly the same bits in SQL and in C++. The title of the
            // account is the failure text, since one loop covers them all.
            QVERIFY2(std::abs(q.value(1).toDouble() - q.value(3).toDouble()) < 0.005,
                     qPrintable(q.value(0).toString()));
            QVERIFY2(std::abs(q.value(2).toDouble() - q.value(4).toDouble()) < 0.005,
                     qPrintable(q.value(0).toString()));
        }
    }
    // Number of rows by table name, taken before and after an operation that must write nothing
    // and compared as whole maps. It sees rows added or removed, not a value changed within a row.
    std::map<QString, qint64> counts() const {
        std::map<QString, qint64> out;
        for (const char* t : writtenTables) {
            out[QLatin1String(t)] = count(QLatin1String(t));
        }
        return out;
    }
    std::vector<BankAutomaticRow> standingOrders(qint64 folder) const {
        std::vector<BankAutomaticRow> out;
        // Ids grow in the order the import created the orders, which the tests rely on when they
        // take orders[0] for the rent and the two orders after it for the two sides of the savings
        // transfer.
        QSqlQuery q = db().exec(QStringLiteral("SELECT * FROM BANKAUTOMATIC WHERE Id_File=? ORDER BY Id"), {folder});
        while (q.next()) {
            out.push_back(BankAutomaticRow::fromRecord(q.record()));
        }
        return out;
    }
    // (type, level, title) of the folder's categories in tree order.
    QStringList tree(qint64 folder, CategoryType type) const {
        QStringList out;
        for (const BankCategoryRow& c : bank().bankCategories(folder, type)) {
            // Two leading spaces stand for a category under a parent, so one flat list checks
            // order and depth at once: "Auto - Moto" followed by "  Carburant" means that
            // Carburant is its child.
            out << QStringLiteral("%1%2").arg(c.Level ? QStringLiteral("  ") : QString(), c.Title);
        }
        return out;
    }
};

// Checks a row brought from a file. The category is given as "Parent/Child", as "Parent" or empty,
// and the ids are checked against that shape. A failed QCOMPARE returns from this helper only: the
// test is marked failed, yet the caller goes on to its next line.
void verifyOperation(const BankOperationRow& o, const QDate& date, double amount, const QString& title,
                     const QString& type, const QString& reference, const QString& category, bool checked,
                     const QDate& checkedDate = {}) {
    QCOMPARE(o.OperationDate, date);
    QVERIFY2(std::abs(o.Amount - amount) < 0.005, qPrintable(QStringLiteral("%1 != %2").arg(o.Amount).arg(amount)));
    QCOMPARE(o.Title, title);
    QCOMPARE(o.OperationType, type);
    QCOMPARE(o.Reference, reference);
    QCOMPARE(o.Category, category);
    QCOMPARE(o.Checked, checked);
    QCOMPARE(o.CheckedDate, checkedDate);
    // An imported operation was booked by no standing order and is no opening balance, hence -1:
    // operations booked from an order have a positive value, and the opening balance has -99.
    QCOMPARE(o.Id_Automatic, qint64(-1));
    // The text and the ids must agree. Empty text: both ids negative. "Salaire": a category id but
    // no subcategory. "Alimentation/Restaurant": both ids set. The slash is thus the level
    // separator and cannot be part of a category's name in these expectations.
    QCOMPARE(o.Id_Category < 0, category.isEmpty());
    QCOMPARE(o.Id_SubCategory < 0, !category.contains(QLatin1Char('/')));
}

// The amount is given without sign: a rent of -650 in the file is stored as 650, and the kind
// tells which way the money goes. The end date is the first day on which nothing is booked any
// more, one day after the last occurrence.
void verifyStandingOrder(const BankAutomaticRow& o, AutomaticKind kind, qint64 account, const QString& title,
                         double amount, const QDate& begin, const QDate& end, int frequency, const QString& reference) {
    QCOMPARE(o.OperationType, kind);
    QCOMPARE(o.Id_Bank, account);
    QCOMPARE(o.Title, title);
    QCOMPARE(o.Amount, amount);
    QCOMPARE(o.BeginDate, begin);
    QCOMPARE(o.EndDate, end);
    QCOMPARE(o.Frequency, frequency);
    // The day of the month is stored beside the begin date. Comparing it with begin fits orders
    // that start on their own day, as those checked through this helper do; lateOccurrences checks
    // the two separately.
    QCOMPARE(o.Day, begin.day());
    QCOMPARE(o.Reference, reference);
}

// The QFile is closed by its destructor on return, which flushes its buffer, so the reader called
// with the returned path finds the whole content. The directory belongs to the caller and must
// outlive the use of the path.
QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// Raw bytes, so that a test can alter one attribute with replace() and leave the rest of a valid
// file as it is. The text to replace must match the fixture to the letter: a replace that finds
// nothing changes nothing, and a row expecting a refusal then fails because the file was read.
QByteArray fixtureBytes(const char* name) {
    QFile f(fixture(name));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// The bytes as Grisbi writes them when asked to compress its file.
QByteArray gzip(const QByteArray& plain) {
    // Zero-initialised because deflateInit2 reads the allocator fields: null there means zlib's
    // own allocation functions.
    z_stream z{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer in place of its own
    // format. Without it the bytes would not start as a gzip file does.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the largest size the output can take with the settings just chosen, so it
    // has to come after deflateInit2. With that much room a single deflate call with Z_FINISH can
    // write everything, and no loop is needed.
    QByteArray out(static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(plain.size()))), '\0');
    // zlib declares next_in without const by default, though deflate only reads from it; the cast
    // does not lead to a write into the caller's bytes.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.constData()));
    z.avail_in = static_cast<uInt>(plain.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    // avail_out now holds the bytes left unused. Cutting them off matters, as otherwise the
    // padding zeros of the buffer would follow the gzip trailer.
    out.resize(out.size() - static_cast<qsizetype>(z.avail_out));
    deflateEnd(&z);
    return out;
}

// A small Grisbi file of three accounts numbered 0, 1 and 2 around the given elements.
QByteArray grisbiDocument(const QByteArray& elements) {
    // The given elements come after the accounts and the one category, "Loisirs" with number 1.
    // The accounts refer to currency 1, which is not defined here: a test that depends on
    // currencies adds its own Currency elements. The account numbers equal their positions, so a
    // test can compare an index with the number it wrote.
    return "<?xml version=\"1.0\"?>\n<Grisbi>\n<General File_version=\"2.0\" Grisbi_version=\"2.0.5\" />\n"
           "<Account Name=\"A\" Number=\"0\" Currency=\"1\" /><Account Name=\"B\" Number=\"1\" Currency=\"1\" />"
           "<Account Name=\"C\" Number=\"2\" Currency=\"1\" />\n<Category Nb=\"1\" Na=\"Loisirs\" Kd=\"1\" />\n" +
           elements + "\n</Grisbi>\n";
}

} // namespace

// Tests of the reading half: bytes go through readLegacyFile, or through decodeXml and one reader,
// and the resulting LegacyFile is compared. A refusal is a LegacyError whose text is checked.
// Accounts, payees, categories and currencies are named there by position from 0, with -1 for
// none, whatever keys the file used.
class LegacyReadTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // What the reader makes of the HomeBank fixture before anything is written.
    void homeBankFile() {
        // No database is involved. The same fixture is imported in homeBankFieldByField, so a
        // change to famille.xhb moves the expected values in both places, as well as the line
        // numbers quoted in refused_data.
        const LegacyFile f = readLegacyFile(fixture("famille.xhb"));
        QCOMPARE(f.programName, QStringLiteral("HomeBank"));
        QCOMPARE(f.title, QStringLiteral("Famille Dupont"));
        QCOMPARE(f.accounts.size(), size_t(3));
        QCOMPARE(f.accounts[0].bankName, QStringLiteral("Crédit Agricole"));
        QCOMPARE(f.accounts[2].notes, QStringLiteral("Ouvert à Boston"));
        // The account's currency is a position in f.currencies, not the key from the file.
        QCOMPARE(f.currencies[static_cast<size_t>(f.accounts[2].currency)].iso, QStringLiteral("USD"));
        QCOMPARE(f.payees.first(), QStringLiteral("Boulangerie Élodie"));
        QCOMPARE(f.payees.at(1), QStringLiteral("Café & Thé"));
        QCOMPARE(f.categoryPath(2), (QStringList{"Alimentation", "Restaurant", "Pizzeria"}));
        // The program keeps two levels of categories, so a deeper path is folded: the first name
        // stays, the others are joined by " - ". Alimentation, Restaurant, Pizzeria becomes
        // "Alimentation" and "Restaurant - Pizzeria".
        QCOMPARE(categoryLevels(f, 2), std::make_pair(QStringLiteral("Alimentation"),
                                                      QStringLiteral("Restaurant - Pizzeria")));
        QCOMPARE(categoryLevels(f, 5), std::make_pair(QStringLiteral("Auto - Moto"), QStringLiteral("Carburant")));
        // The split gives two lines, the void operation none.
        QCOMPARE(f.operations.size(), size_t(7));
        QCOMPARE(f.voidSkipped, 1);
        // Only the scheduled entries come back, not the typing template.
        QCOMPARE(f.scheduled.size(), size_t(3));
        QCOMPARE(describeScheduled(f, f.scheduled[0]),
                 QStringLiteral("Agence Immobilière - Loyer (Compte courant) : -650,00, chaque mois, prochaine le "
                                "01/02/2024"));
        QVERIFY(f.warnings.isEmpty());
        const std::vector<AccountOverview> o = overview(f);
        // The overview counts what would be imported: the two lines of the split count as two and
        // the void operation as none, which makes five for the first account.
        QCOMPARE(o[0].operations, 5);
        QCOMPARE(o[0].first, day(2024, 1, 5));
        QCOMPARE(o[0].last, day(2024, 1, 15));
        // The opening balance is included: 1000 - 45.8 + 2500 - 60 - 40 - 200 = 3154.2. The import
        // must later arrive at the same estimated balance.
        QVERIFY(std::abs(o[0].balance - 3154.2) < 0.005);
    }

    void grisbiFile() {
        // The same checks for the other format. The limit read further down is the last date on
        // which the yearly operation may fall, 15 January 2037; the import turns it into an end
        // date one day later.
        const LegacyFile f = readLegacyFile(fixture("famille.gsb"));
        QCOMPARE(f.programName, QStringLiteral("Grisbi"));
        QCOMPARE(f.version, QStringLiteral("0.6.0"));
        QCOMPARE(f.accounts.size(), size_t(3));
        // The bank comes after the accounts in the file.
        QCOMPARE(f.accounts[0].bankName, QStringLiteral("La Banque Postale"));
        QCOMPARE(f.accounts[0].bic, QStringLiteral("PSSTFRPPXXX"));
        QVERIFY(f.accounts[2].closed);
        QCOMPARE(f.payees.at(1), QStringLiteral("Épicerie équitable"));
        QCOMPARE(f.operations.size(), size_t(7));
        QCOMPARE(f.scheduled.size(), size_t(3));
        // A period of the user's own: every two weeks, every year.
        QCOMPARE(f.scheduled[1].unit, QStringLiteral("semaine"));
        QCOMPARE(f.scheduled[1].every, 2);
        QCOMPARE(f.scheduled[2].unit, QStringLiteral("an"));
        QCOMPARE(f.scheduled[2].limit, day(2037, 1, 15));
        QVERIFY(f.warnings.isEmpty());
    }

    // A file of Grisbi before 0.6: nested elements, payment methods per account, operation numbers per
    // account, a split and a transfer between the two accounts.
    void grisbiVersion05() {
        // The version alone tells this layout from the later one, while the resulting structure is
        // the same: the checks below use the same fields as for the newer files, and the import
        // needs to know nothing of the difference.
        const LegacyFile f = readLegacyFile(fixture("ancien.gsb"));
        QCOMPARE(f.programName, QStringLiteral("Grisbi"));
        QCOMPARE(f.version, QStringLiteral("0.5.0"));
        QCOMPARE(f.title, QStringLiteral("Comptes de la famille Martin"));
        QCOMPARE(f.accounts.size(), size_t(2));
        const legacy::Account& a = f.accounts[0];
        QCOMPARE(a.name, QStringLiteral("Compte chèques"));
        QCOMPARE(a.bankName, QStringLiteral("Crédit Lyonnais"));
        QCOMPARE(a.bankCode, QStringLiteral("30002"));
        QCOMPARE(a.branchCode, QStringLiteral("00123"));
        QCOMPARE(a.number, QStringLiteral("01234567890"));
        QCOMPARE(a.ribKey, QStringLiteral("45"));
        QCOMPARE(a.holder, QStringLiteral("Paul Martin"));
        QCOMPARE(a.kind, QStringLiteral("Banque"));
        QVERIFY(std::abs(a.initial - 1000.0) < 0.005);
        QCOMPARE(f.currencies[static_cast<size_t>(a.currency)].iso, QStringLiteral("EUR"));
        QCOMPARE(f.payees.at(1), QStringLiteral("Librairie & Papeterie"));
        QCOMPARE(f.categoryPath(1), (QStringList{"Alimentation", "Supermarché"}));

        // Four operations on the first account (the split gives its two lines), one on the second.
        QCOMPARE(f.operations.size(), size_t(5));
        // Operations follow the file, account after account, with the lines of a split in the
        // place of the split. The five indexes used below are purchase, outgoing transfer, two
        // split lines, incoming transfer.
        const legacy::Operation& shop = f.operations[0];
        QCOMPARE(shop.date, day(2004, 1, 5));
        QVERIFY(std::abs(shop.amount + 45.8) < 0.005);
        QCOMPARE(shop.payee, QStringLiteral("Supermarché Casino"));
        QCOMPARE(shop.type, QStringLiteral("Carte bancaire"));
        QCOMPARE(shop.memo, QStringLiteral("Courses"));
        QCOMPARE(f.categoryPath(shop.category), (QStringList{"Alimentation", "Supermarché"}));
        QVERIFY(shop.checked);
        const legacy::Operation& out = f.operations[1];
        // Position of the other account in f.accounts. The two sides of a transfer point at each
        // other: this one, on account 0, names 1, and the last operation, on account 1, names 0.
        QCOMPARE(out.transferAccount, 1);
        QCOMPARE(out.type, QStringLiteral("Virement"));
        // The split's lines take its date, payee, cheque number and state.
        QCOMPARE(f.operations[2].payee, QStringLiteral("Librairie & Papeterie"));
        // The split is worth -80 in all, so with -50 here the second line has the remaining -30.
        // The split itself does not appear as an operation, since it would count the money twice.
        QVERIFY(std::abs(f.operations[2].amount + 50.0) < 0.005);
        QCOMPARE(f.operations[2].number, QString());
        QCOMPARE(f.operations[2].type, QStringLiteral("Chèque"));
        QCOMPARE(f.categoryPath(f.operations[3].category), QStringList{"Cadeaux"});
        QVERIFY(f.operations[3].checked);
        const legacy::Operation& in = f.operations[4];
        QCOMPARE(in.account, 1);
        QCOMPARE(in.transferAccount, 0);
        QVERIFY(std::abs(in.amount - 100.0) < 0.005);

        QCOMPARE(f.scheduled.size(), size_t(1));
        QCOMPARE(describeScheduled(f, f.scheduled[0]),
                 QStringLiteral("Agence Immobilière - Loyer (Compte chèques) : -650,00, chaque mois, prochaine le "
                                "01/02/2004"));
        QVERIFY2(f.warnings.isEmpty(), qPrintable(f.warnings.join(QLatin1Char('\n'))));
        const std::vector<AccountOverview> o = overview(f);
        // Opening balance, purchase, transfer and split: 1000 - 45.8 - 100 - 80 = 774.2. On the
        // other account the transfer of 100 leads to 600, so it opened with 500.
        QVERIFY(std::abs(o[0].balance - (1000 - 45.8 - 100 - 80)) < 0.005);
        QVERIFY(std::abs(o[1].balance - 600.0) < 0.005);
    }

    // Qt Test runs this before the test of the same name, which is then run once for each row. The
    // rows hold one small HomeBank file in several encodings, and they must all give the same
    // payee.
    void encodings_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray body = "<homebank v=\"1.4\"><account key=\"1\" name=\"Courant\"/>"
                                "<pay key=\"1\" name=\"PAYEE\"/></homebank>";
        // PAYEE is a mark to be replaced. The body is copied first because replace() works in
        // place and the next row needs the mark again. The name is inserted as bytes, since its
        // encoding is what the row is about.
        auto with = [&](const QByteArray& head, const QByteArray& payee) {
            return head + QByteArray(body).replace("PAYEE", payee);
        };
        QTest::newRow("utf-8 undeclared") << with("<?xml version=\"1.0\"?>\n", "\xC3\x89lodie & Caf\xC3\xA9");
        QTest::newRow("utf-8 with bom") << with("\xEF\xBB\xBF<?xml version=\"1.0\"?>\n", "\xC3\x89lodie & Caf\xC3\xA9");
        QTest::newRow("latin-1 declared")
            << with("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n", "\xC9lodie & Caf\xE9");
        QTest::newRow("windows-1252 declared")
            << with("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n", "\xC9lodie & Caf\xE9");
        // The bytes contradict the declaration: 0xC9 followed by the letter l is not valid UTF-8.
        // The reader is expected to notice and to read the text as windows-1252, not to fail or to
        // put replacement characters in the name.
        QTest::newRow("said utf-8, written in windows-1252")
            << with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", "\xC9lodie & Caf\xE9");
        QTest::newRow("utf-16 with bom") << [&] {
            // This row writes its ampersand as "&amp;" from the start. The replacement made in
            // encodings() looks for an ampersand byte next to a space byte, and in UTF-16 a zero
            // byte lies between them.
            const QString t = QString::fromUtf8(with("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n",
                                                     "\xC3\x89lodie &amp; Caf\xC3\xA9"));
            // FF FE announces little-endian units. utf16() gives the units in the machine's own
            // order, so mark and content agree on a little-endian machine. The length is in bytes,
            // two for each unit.
            QByteArray b("\xFF\xFE");
            b.append(reinterpret_cast<const char*>(t.utf16()), t.size() * 2);
            return b;
        }();
        QTest::newRow("windows-1252 undeclared") << with("<?xml version=\"1.0\"?>\n", "\xC9lodie & Caf\xE9");
        // 201 is É, hexadecimal 26 is the ampersand and 233 is é, so this file is plain ASCII and
        // reads the same under any of the encodings above.
        QTest::newRow("numeric entities") << with("<?xml version=\"1.0\"?>\n", "&#201;lodie &#x26; Caf&#233;");
    }
    // Accents, "&amp;" and numeric entities read right whatever the file's encoding.
    void encodings() {
        QFETCH(QByteArray, bytes);
        // The rows are written with a bare ampersand for legibility, which is not valid XML, and
        // it is escaped here. Only an ampersand followed by a space is touched, so the numeric
        // entities stay as they are.
        bytes.replace("& ", "&amp; ");
        QTemporaryDir dir;
        const LegacyFile f = readLegacyFile(write(dir, QStringLiteral("e.xhb"), bytes));
        QCOMPARE(f.payees, QStringList{QStringLiteral("Élodie & Café")});
    }

    // Most rows take a valid fixture and spoil one thing, so that the refusal can only come from
    // that. The expected text is a fragment of the French message, chosen to show that the right
    // check answered and not merely some check.
    void refused_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        const QByteArray hb = fixtureBytes("famille.xhb");
        const QByteArray gsb = fixtureBytes("famille.gsb");
        QTest::newRow("truncated homebank")
            << hb.left(hb.size() / 2)
            << "fichier HomeBank (.xhb) est endommagé, ligne 19 : le fichier s'arrête avant sa fin, il est incomplet";
        QTest::newRow("truncated grisbi") << gsb.left(gsb.size() / 2) << "fichier Grisbi (.gsb) est endommagé";
        QTest::newRow("another program's xml")
            << QByteArray("<?xml version=\"1.0\"?><KMYMONEY-FILE><FILEINFO/></KMYMONEY-FILE>")
            << "ni un fichier HomeBank (.xhb) ni un fichier Grisbi (.gsb";
        QTest::newRow("not xml") << QByteArray("Date;Montant\n01/01/2024;12,50\n") << "ni un fichier HomeBank";
        // The fixture is copied before each change because replace() alters its object and hb
        // serves the rows that follow.
        QTest::newRow("unreadable amount")
            << QByteArray(hb).replace("amount=\"-45.8\"", "amount=\"quarante\"") << "ligne 23 : l'attribut amount";
        // 1e400 is written like a number but exceeds the range of a double. It must be refused as
        // an amount, since an infinite value would spoil every balance it is added to.
        QTest::newRow("infinite amount")
            << QByteArray(hb).replace("amount=\"-45.8\"", "amount=\"1e400\"") << "devrait être un montant";
        // HomeBank counts days from 1 January of year 1: 738890 is 5 January 2024, and 5 would be
        // a day in the year 1. It is a valid integer, so the refusal has to come from the range of
        // the date and not from the number's syntax.
        QTest::newRow("date out of range") << QByteArray(hb).replace("date=\"738890\"", "date=\"5\"")
                                           << "la date 5 d'une opération";
        // Category 1 becomes a child of category 3, which closes a ring. Walking from child to
        // parent to build a path would then never meet a root, so the reader has to detect it.
        QTest::newRow("category loop")
            << QByteArray(hb).replace("<cat key=\"1\" flags=\"0\"", "<cat key=\"1\" parent=\"3\" flags=\"0\"")
            << "sa propre parente";
        // The split keeps its two categories but has one amount left. The lists are matched by
        // position, so with different lengths no pairing is right and the file is refused.
        QTest::newRow("split counts differ") << QByteArray(hb).replace("samt=\"-60||-40\"", "samt=\"-100\"")
                                             << "2 catégories pour 1 montants";
        // 31 can be a day but not a month, so this is a date neither with the month first nor with
        // the day first. A first number above 12 alone is not an error: 31/01/2024 is accepted in
        // grisbiDates.
        QTest::newRow("grisbi date") << QByteArray(gsb).replace("Dt=\"02/03/2024\"", "Dt=\"31/31/2024\"")
                                     << "la date « 31/31/2024 »";
        const QByteArray old = fixtureBytes("ancien.gsb");
        QTest::newRow("grisbi 0.5 date") << QByteArray(old).replace("D=\"10/01/2004\"", "D=\"32/01/2004\"")
                                         << "la date « 32/01/2004 »";
        QTest::newRow("grisbi 0.5 truncated") << old.left(old.size() / 2) << "s'arrête avant sa fin";
        QTest::newRow("grisbi 0.5 without version")
            << QByteArray("<?xml version=\"1.0\"?><Grisbi><Generalites><Titre>x</Titre></Generalites></Grisbi>")
            << "Version_fichier";
        // Within one account a number names one operation. With two numbered 1 it would not be
        // clear which is meant, so the file is refused and not read with one of them chosen.
        QTest::newRow("grisbi 0.5 two operations of one number")
            << QByteArray(old).replace("<Operation No=\"2\"", "<Operation No=\"1\"") << "portent le numéro 1";
        // An encrypted file is not XML either. It is recognised by its first words, so the user
        // learns that the file is encrypted and not merely that its format is unknown.
        QTest::newRow("grisbi encrypted") << QByteArray("Grisbi encryption v2: \x01\x02\x03") << "est chiffré";
        QTest::newRow("declared unknown encoding")
            << QByteArray("<?xml version=\"1.0\" encoding=\"x-nimportequoi\"?><homebank/>") << "x-nimportequoi";
        QTest::newRow("empty") << QByteArray() << "est vide";

        // Hostile files: entities that unfold into gigabytes or reach outside, a chain of categories without
        // end, numbers of the wrong type or beyond any calendar, a damaged compression.
        QByteArray laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE homebank [<!ENTITY l0 \"hahahahaha\">";
        // Each entity is ten references to the one before it. From the ten letters of l0, l9 grows
        // to 10 times 10 to the power 9, ten thousand million characters, out of a file of a few
        // hundred bytes. The reader has to stop before the text is built.
        for (int i = 1; i < 10; ++i) {
            laughs += "<!ENTITY l" + QByteArray::number(i) + " \"" +
                      QByteArray("&l" + QByteArray::number(i - 1) + ";").repeated(10) + "\">";
        }
        laughs += "]>\n<homebank v=\"1.4\"><account key=\"1\" name=\"C\"/><pay key=\"1\" name=\"&l9;\"/></homebank>";
        QTest::newRow("entity expansion") << laughs << "fichier HomeBank (.xhb) est endommagé";
        // The entity names a file of the system. Reading must fail as a damaged file: neither the
        // content of that file nor an empty name may end up as the account's name.
        QTest::newRow("external entity")
            << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE homebank [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n"
                          "<homebank v=\"1.4\"><account key=\"1\" name=\"&x;\"/></homebank>")
            << "fichier HomeBank (.xhb) est endommagé";
        QByteArray chain = "<homebank v=\"1.4\"><account key=\"1\" name=\"C\"/>";
        // Category 1 has parent 0, no parent, and each following one hangs under the one before:
        // c40 has 39 ancestors. There is no ring here, so it is the limit on depth that refuses
        // the file, unlike in the category loop above.
        for (int i = 1; i <= 40; ++i) {
            chain += "<cat key=\"" + QByteArray::number(i) + "\" parent=\"" + QByteArray::number(i - 1) +
                     "\" name=\"c" + QByteArray::number(i) + "\"/>";
        }
        QTest::newRow("endless category chain") << chain + "</homebank>" << "niveaux de parents";
        QTest::newRow("key of the wrong type") << QByteArray(hb).replace("<account key=\"1\"", "<account key=\"un\"")
                                               << "l'attribut key devrait être un nombre entier, il vaut « un »";
        // Twenty digits do not fit in 64 bits, so the conversion itself fails and the message is
        // about the attribute not being an integer.
        QTest::newRow("number beyond 64 bits")
            << QByteArray(hb).replace("date=\"738890\"", "date=\"99999999999999999999\"")
            << "l'attribut date devrait être un nombre entier";
        // The largest signed 64-bit integer: the conversion succeeds this time and the check of
        // the date has to catch it. Adding or converting such a value before checking it could
        // overflow.
        QTest::newRow("day beyond any calendar")
            << QByteArray(hb).replace("date=\"738890\"", "date=\"9223372036854775807\"")
            << "la date 9223372036854775807 d'une opération n'est pas une date";
        QTest::newRow("grisbi number of the wrong type")
            << QByteArray(gsb).replace("Ac=\"0\" Nb=\"1\"", "Ac=\"zéro\" Nb=\"1\"") << "l'attribut Ac devrait";
        // With Exb="1" the amount is divided by the rate: 100 / 1e-300 is 1e302, which a double
        // can hold but which is no amount of money. The check must therefore be made on the
        // converted result, as amount and rate are both readable numbers.
        QTest::newRow("rate that makes no money")
            << grisbiDocument("<Currency Nb=\"1\" Ico=\"EUR\" /><Currency Nb=\"2\" Ico=\"USD\" />"
                              "<Transaction Ac=\"0\" Nb=\"1\" Dt=\"02/03/2024\" Am=\"-100.00\" Cu=\"2\" Exb=\"1\" "
                              "Exr=\"1e-300\" />")
            << "le taux de change de l'opération en fait un montant illisible";
        // An element with a hundred thousand attributes or elements nested without end: refused before the
        // XML reader's duplicate check, whose cost is the square of the attributes, ever sees them.
        QByteArray wide;
        // Distinct names, a0 to a99999, so that the element is refused for the number of its
        // attributes and not for a repeated one. The same string is put into a record and into the
        // root element, as both have to be covered.
        for (int i = 0; i < 100000; ++i) {
            wide += " a" + QByteArray::number(i) + "=\"\"";
        }
        QTest::newRow("homebank record with 100000 attributes")
            << QByteArray(hb).replace("<pay key=\"1\"", "<pay" + wide + " key=\"1\"")
            << "fichier HomeBank (.xhb) est endommagé, ligne 9 : un élément porte plus de 256 attributs";
        QTest::newRow("homebank root with 100000 attributes")
            << QByteArray(hb).replace("<homebank v=\"1.4\"", "<homebank" + wide + " v=\"1.4\"")
            << "fichier HomeBank (.xhb) est endommagé, ligne 2 : un élément porte plus de 256 attributs";
        // Cutting before a255 leaves a0 to a254, which is 255 attributes; x, y and Nb take the
        // element past 256. This row stays close to the limit, where the two before it are far
        // beyond.
        QTest::newRow("grisbi record with 257 attributes")
            << QByteArray(gsb).replace("<Currency Nb=\"2\"", "<Currency" + wide.left(wide.indexOf(" a255=")) +
                                                                  " x=\"1\" y=\"2\" Nb=\"2\"")
            << "fichier Grisbi (.gsb) est endommagé, ligne 5 : un élément porte plus de 256 attributs";
        // The root element is the first level and the 64 nested ones reach level 65, one more than
        // allowed. They are closed again properly, so nothing but the depth is wrong.
        QTest::newRow("grisbi nested 65 deep")
            << QByteArray(gsb).replace("<Currency Nb=\"2\"", QByteArray("<x>").repeated(64) +
                                                                  QByteArray("</x>").repeated(64) +
                                                                  "<Currency Nb=\"2\"")
            << "fichier Grisbi (.gsb) est endommagé, ligne 5 : les éléments sont imbriqués sur plus de 64 niveaux";
        // The first half still begins with a valid gzip header, so the file is taken for a
        // compressed one and the failure occurs while unpacking, before there is any XML to judge.
        const QByteArray packed = gzip(gsb);
        QTest::newRow("damaged compression") << packed.left(packed.size() / 2) << "compressées sont endommagées";
    }
    // A damaged file or a file of another format is refused with a French text saying what was expected.
    void refused() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        // The name ends in .xhb for the Grisbi rows too. Their messages nevertheless speak of a
        // Grisbi file, so the format is told from the content and not from the extension.
        const QString path = write(dir, QStringLiteral("f.xhb"), bytes);
        try {
            readLegacyFile(path);
            // QFAIL records the failure and returns; it throws nothing that the catch below could
            // take for a refusal. An exception of another type than LegacyError is not caught here
            // and fails the test as well.
            QFAIL("the file was read");
        } catch (const LegacyError& e) {
            QVERIFY2(e.text().contains(expected), qPrintable(e.text()));
        }
    }

    // Split lines that do not make the whole: the rest is kept without a category and the account's
    // balance stays the other program's.
    void splitThatDoesNotAddUp() {
        QTemporaryDir dir;
        // The operation stays at -100 while its lines now make -60 - 30 = -90.
        const QByteArray bytes = fixtureBytes("famille.xhb").replace("samt=\"-60||-40\"", "samt=\"-60||-30\"");
        const LegacyFile f = readLegacyFile(write(dir, QStringLiteral("s.xhb"), bytes));
        QCOMPARE(f.operations.size(), size_t(8));
        // The missing part is -100 - (-90) = -10, added as a line of its own after the two others:
        // eight operations where the untouched fixture gives seven. It takes the date of the
        // split.
        const Operation& rest = f.operations[4];
        QCOMPARE(rest.amount, -10.0);
        QCOMPARE(rest.category, -1);
        QCOMPARE(rest.date, day(2024, 1, 12));
        // The same balance as with the untouched fixture, as -60 - 30 - 10 is still -100. Without
        // the added line the account would end 10 too high.
        QVERIFY(std::abs(overview(f)[0].balance - 3154.2) < 0.005);
        QCOMPARE(f.warnings.size(), 1);
    }

    // Grisbi writes a compressed file when asked to: it reads as the plain one. Compressed bytes that unfold
    // beyond what a file may hold are refused before they fill the memory.
    void compressedGrisbiFile() {
        QTemporaryDir dir;
        const LegacyFile plain = readLegacyFile(fixture("famille.gsb"));
        // The compressed copy is compared with the plain file as read, not with numbers written
        // here, so this test keeps holding when the fixture changes.
        const LegacyFile packed = readLegacyFile(write(dir, QStringLiteral("c.gsb"), gzip(fixtureBytes("famille.gsb"))));
        QCOMPARE(packed.programName, QStringLiteral("Grisbi"));
        QCOMPARE(packed.accounts.size(), plain.accounts.size());
        QCOMPARE(packed.operations.size(), plain.operations.size());
        QCOMPARE(packed.payees, plain.payees);
        QCOMPARE(packed.accounts[0].bankName, QStringLiteral("La Banque Postale"));

        // 1 << 20 is 1,048,576 spaces. The size check that follows proves that the packed bytes
        // are small, under 8192, so a limit on the size of the file alone would not stop them.
        const QByteArray bomb = gzip(QByteArray(1 << 20, ' '));
        QVERIFY(bomb.size() < 8192);
        // The limit is inclusive: bytes that unfold to exactly the allowed size are accepted.
        QCOMPARE(inflateGzip(bomb, 1 << 20).size(), 1 << 20);
        try {
            // The same bytes with a limit of 65,536, a sixteenth of what they hold. The refusal is
            // an exception, so a caller never receives the first part of a truncated content.
            inflateGzip(bomb, 1 << 16);
            QFAIL("the bytes were unfolded past the limit");
        } catch (const LegacyError& e) {
            QVERIFY2(e.text().contains(QStringLiteral("trop volumineux une fois décompressé")), qPrintable(e.text()));
        }
    }

    // Files of the first HomeBank versions: the first account numbered 0 and so written without a key,
    // "reconciled" as a flag before the status came, an internal transfer told by its payment mode alone.
    // A later file may name the memo "memo" and close an account by a flag.
    void olderAndNewerHomeBankFiles() {
        QTemporaryDir dir;
        const LegacyFile old = readLegacyFile(write(dir, QStringLiteral("old.xhb"),
            "<?xml version=\"1.0\"?>\n<homebank v=\"0.1\">\n"
            "<account name=\"Courant\" initial=\"10\"/>\n<account key=\"1\" name=\"Livret\"/>\n"
            "<ope date=\"733000\" amount=\"-5\" paymode=\"5\" flags=\"1\" dst_account=\"1\" wording=\"Vers livret\"/>\n"
            "<ope date=\"733000\" amount=\"5\" account=\"1\" paymode=\"5\" flags=\"3\" wording=\"Vers livret\"/>\n"
            "<ope date=\"733001\" amount=\"-2\" paymode=\"3\" wording=\"Pain\"/>\n"
            "<fav amount=\"-1\" paymode=\"3\" flags=\"4\" wording=\"Journal\" nextdate=\"733002\" every=\"1\" unit=\"2\"/>\n"
            "</homebank>\n"));
        QCOMPARE(old.accounts.size(), size_t(2));
        QCOMPARE(old.operations.size(), size_t(3));
        // An absent account attribute means account 0, which is the first one here. The second
        // operation shows the same for the other side: it has payment mode 5 and no dst_account,
        // so its transfer goes to account 0 and not to nowhere.
        QCOMPARE(old.operations[0].account, 0);
        QCOMPARE(old.operations[0].transferAccount, 1);
        QCOMPARE(old.operations[0].type, QStringLiteral("Virement"));
        QVERIFY(old.operations[0].checked);
        QCOMPARE(old.operations[1].account, 1);
        QCOMPARE(old.operations[1].transferAccount, 0);
        // flags="3" and flags="1" both count as reconciled: it is the lowest bit that matters, and
        // the others must not hide it.
        QVERIFY(old.operations[1].checked);
        // The same absent dst_account as above, but with payment mode 3: an ordinary payment.
        // Without looking at the mode, every operation of such a file would seem a transfer to
        // account 0.
        QCOMPARE(old.operations[2].transferAccount, -1);
        QVERIFY(!old.operations[2].checked);
        // Day 733000 counted from 1 January of year 1 is 20 November 2007.
        QCOMPARE(old.operations[0].date, day(2007, 11, 20));
        // A scheduled operation of the first account is not a transfer to it.
        QCOMPARE(old.scheduled.size(), size_t(1));
        QCOMPARE(old.scheduled[0].account, 0);
        QCOMPARE(old.scheduled[0].transferAccount, -1);

        const LegacyFile newer = readLegacyFile(write(dir, QStringLiteral("new.xhb"),
            "<homebank v=\"1.6\" d=\"059900\"><account key=\"1\" flags=\"2\" name=\"Ancien\"/>"
            "<ope date=\"738890\" amount=\"-5\" account=\"1\" st=\"0\" flags=\"1\" memo=\"Timbres\"/>"
            "<fav amount=\"-1\" account=\"1\" flags=\"132\" nextdate=\"738900\" every=\"99999999999\" unit=\"2\" "
            "limit=\"-4\"/></homebank>"));
        QVERIFY(newer.accounts[0].closed);
        QCOMPARE(newer.operations[0].memo, QStringLiteral("Timbres"));
        // The flag of old files means nothing once the status is written.
        QVERIFY(!newer.operations[0].checked);
        // An interval beyond reason is brought down to 1200 and a negative count of occurrences up
        // to 0. The file is kept, unlike one with an unreadable number, and later date arithmetic
        // stays within bounds.
        QCOMPARE(newer.scheduled[0].every, 1200);
        QCOMPARE(newer.scheduled[0].remaining, 0);
    }

    // "Void" is 4 in the files of HomeBank before 5.9 and 3 from it on, where 3 had meant "remind": a void
    // operation counts in no balance and is not brought.
    void homeBankVoidStatus_data() {
        QTest::addColumn<QByteArray>("root");
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<bool>("brought");
        QTest::newRow("5.8 void") << QByteArray("v=\"1.4\" d=\"050800\"") << QByteArray("4") << false;
        QTest::newRow("5.8 remind") << QByteArray("v=\"1.4\" d=\"050800\"") << QByteArray("3") << true;
        QTest::newRow("5.9 void") << QByteArray("v=\"1.5\" d=\"050900\"") << QByteArray("3") << false;
        // Without the d attribute the file is treated as older than 5.9, where 4 is void.
        QTest::newRow("5.0 void, no data version") << QByteArray("v=\"1.2\"") << QByteArray("4") << false;
    }
    // Each row gives one operation that is either brought or counted as void, never both, so the
    // two expectations mirror each other.
    void homeBankVoidStatus() {
        QFETCH(QByteArray, root);
        QFETCH(QByteArray, status);
        QFETCH(bool, brought);
        QTemporaryDir dir;
        const LegacyFile f = readLegacyFile(write(dir, QStringLiteral("v.xhb"),
            "<homebank " + root + "><account key=\"1\" name=\"C\"/>"
            "<ope date=\"738890\" amount=\"-5\" account=\"1\" st=\"" + status + "\"/></homebank>"));
        QCOMPARE(f.operations.size(), size_t(brought ? 1 : 0));
        QCOMPARE(f.voidSkipped, brought ? 0 : 1);
        if (brought) {
            // A reminder is kept, but as an unchecked operation: it must not enter the real
            // balance.
            QVERIFY(!f.operations[0].checked);
        }
    }

    // From HomeBank 5.9 a scheduled template says it comes back, and how many times, in its recurrence
    // flags; one that comes back on a weekday of the month ("the second Tuesday") is not a standing order.
    void homeBank59ScheduledOperations() {
        QTemporaryDir dir;
        const LegacyFile f = readLegacyFile(write(dir, QStringLiteral("s.xhb"),
            "<homebank v=\"1.5\" d=\"050902\"><account key=\"1\" name=\"Courant\"/>"
            "<fav key=\"1\" amount=\"-10\" account=\"1\" recflg=\"3\" limit=\"2\" nextdate=\"738900\" every=\"1\" "
            "unit=\"2\" wording=\"Cotisation\"/>"
            "<fav key=\"2\" amount=\"-20\" account=\"1\" recflg=\"5\" nextdate=\"738900\" every=\"1\" unit=\"2\" "
            "ordn=\"2\" wkdy=\"2\" wording=\"Marché\"/>"
            "<fav key=\"3\" amount=\"-3\" account=\"1\" wording=\"Modèle de saisie\"/></homebank>"));
        // The third template has no recurrence flags and is only a typing aid, so it is not in the
        // list. Of the others, recflg 3 comes with its limit of 2, while 5 has no limit, which is
        // written as -1.
        QCOMPARE(f.scheduled.size(), size_t(2));
        QCOMPARE(f.scheduled[0].remaining, 2);
        QVERIFY(!f.scheduled[0].weekdayOfMonth);
        QCOMPARE(f.scheduled[1].remaining, -1);
        QVERIFY(f.scheduled[1].weekdayOfMonth);

        ImportFixture t;
        // Day 738900 is 15 January 2024. A clock before it keeps both operations in the future, so
        // nothing is late and the result does not depend on how late occurrences are treated.
        t.clock->set(QDateTime(day(2024, 1, 1), QTime(12, 0)));
        const ImportResult r = importFile(*t.core->dm1, *t.core->bank, f, {});
        const std::vector<BankAutomaticRow> orders = t.standingOrders(r.folder);
        QCOMPARE(orders.size(), size_t(1));
        QCOMPARE(orders[0].Title, QStringLiteral("Cotisation"));
        // Two monthly occurrences, 15 January and 15 February 2024, and the order ends the day
        // after the second. An end on 15 February itself would lose that occurrence.
        QCOMPARE(orders[0].EndDate, day(2024, 2, 16));
        QVERIFY2(r.notes.join('\n').contains(QStringLiteral("Opération planifiée non reprise (elle revient un jour de la "
                                                            "semaine du mois, un ordre permanent à une date du mois) : "
                                                            "Marché (Courant)")),
                 qPrintable(r.notes.join('\n')));
    }

    // A scheduled Grisbi operation names only the other account of a transfer, and account 0 is a real
    // one: it is a transfer as Grisbi reads it.
    void grisbiScheduledTransfers_data() {
        // The columns are the attributes written to the file and the expected position of the
        // other account. Tra="0" is the ambiguous case: it stands for account 0 only when the
        // operation has neither category nor split and does not itself belong to account 0.
        QTest::addColumn<QByteArray>("attributes");
        QTest::addColumn<int>("transferAccount");
        QTest::newRow("none") << QByteArray("Ac=\"1\" Tra=\"-1\" Ca=\"0\" Br=\"0\"") << -1;
        QTest::newRow("to account 2") << QByteArray("Ac=\"1\" Tra=\"2\" Ca=\"0\" Br=\"0\"") << 2;
        QTest::newRow("to account 0") << QByteArray("Ac=\"1\" Tra=\"0\" Ca=\"0\" Br=\"0\"") << 0;
        QTest::newRow("account 0 and a category") << QByteArray("Ac=\"1\" Tra=\"0\" Ca=\"1\" Br=\"0\"") << -1;
        QTest::newRow("account 0 and a split") << QByteArray("Ac=\"1\" Tra=\"0\" Ca=\"0\" Br=\"1\"") << -1;
        QTest::newRow("to itself") << QByteArray("Ac=\"0\" Tra=\"0\" Ca=\"0\" Br=\"0\"") << -1;
        QTest::newRow("to an unknown account") << QByteArray("Ac=\"1\" Tra=\"7\" Ca=\"0\" Br=\"0\"") << -1;
    }
    void grisbiScheduledTransfers() {
        QFETCH(QByteArray, attributes);
        QFETCH(int, transferAccount);
        QTemporaryDir dir;
        // The attributes of the row are placed in an operation that repeats at the user's own
        // interval, with a count far beyond the cap. The same run thus checks that the interval is
        // limited here as it is for HomeBank. Dtl="(null)" is Grisbi's way of writing that there
        // is no last date.
        const LegacyFile f = readLegacyFile(write(dir, QStringLiteral("s.gsb"),
            grisbiDocument("<Scheduled Nb=\"1\" Dt=\"03/05/2024\" " + attributes +
                           " Am=\"-10.00\" Pe=\"6\" Pei=\"2\" Pep=\"99999999999\" Dtl=\"(null)\" Mo=\"0\" />")));
        QCOMPARE(f.version, QStringLiteral("2.0"));
        QCOMPARE(f.scheduled.size(), size_t(1));
        QCOMPARE(f.scheduled[0].transferAccount, transferAccount);
        // A type is set only for a transfer, so a wrong guess about Tra="0" would appear in two
        // fields.
        QCOMPARE(f.scheduled[0].type.isEmpty(), transferAccount < 0);
        QCOMPARE(f.scheduled[0].every, 1200);
        QCOMPARE(f.scheduled[0].unit, QStringLiteral("mois"));
    }

    // An operation typed in another currency than its account's comes in the account's currency, as Grisbi
    // counts it: by its own rate, either way, less its fees, or else by a link between the two currencies.
    void grisbiForeignCurrencyAmounts_data() {
        // The columns are the currency attributes of the operation, an optional link between the
        // two currencies, and the result. The operation is always -100 on an account held in
        // currency 1.
        QTest::addColumn<QByteArray>("exchange");
        QTest::addColumn<QByteArray>("link");
        QTest::addColumn<double>("amount");
        // Rate and fees are present but must be ignored, as the operation is in the account's own
        // currency. Applying them would give -91.
        QTest::newRow("same currency") << QByteArray("Cu=\"1\" Exb=\"0\" Exr=\"0.9\" Exf=\"1\"") << QByteArray() << -100.0;
        // Exb="0" multiplies: -100 × 0.9 = -90, and the fees of 1 make the expense larger, -91,
        // not smaller. The next row has Exb="1", which divides: -100 / 2 = -50.
        QTest::newRow("rate times, less fees") << QByteArray("Cu=\"2\" Exb=\"0\" Exr=\"0.9\" Exf=\"1.00\"")
                                               << QByteArray() << -91.0;
        QTest::newRow("rate divides") << QByteArray("Cu=\"2\" Exb=\"1\" Exr=\"2\" Exf=\"0.00\"") << QByteArray()
                                      << -50.0;
        // A rate of 0.00 means that the operation has none, and the link is used. It reads as 1
        // unit of Cu1 for Ex units of Cu2, so from currency 2 to 1 it multiplies: -100 × 0.8 =
        // -80.
        QTest::newRow("link from the operation's currency")
            << QByteArray("Cu=\"2\" Exb=\"0\" Exr=\"0.00\"") << QByteArray("Cu1=\"2\" Cu2=\"1\" Ex=\"0.8\"") << -80.0;
        // The link in the other direction has to be divided by: -100 / 1.25 = -80. Multiplying
        // would give -125.
        QTest::newRow("link to the operation's currency")
            << QByteArray("Cu=\"2\" Exb=\"0\" Exr=\"0.00\"") << QByteArray("Cu1=\"1\" Cu2=\"2\" Ex=\"1.25\"") << -80.0;
        // With neither rate nor link the amount is kept as typed. Using the rate of 0 would turn
        // it into nothing.
        QTest::newRow("no rate at all") << QByteArray("Cu=\"2\" Exb=\"0\" Exr=\"0.00\"") << QByteArray() << -100.0;
    }
    void grisbiForeignCurrencyAmounts() {
        QFETCH(QByteArray, exchange);
        QFETCH(QByteArray, link);
        QFETCH(double, amount);
        QTemporaryDir dir;
        // The currencies come after the accounts that refer to them, since grisbiDocument puts
        // these elements last, so the reader cannot resolve a currency while it is still reading
        // the account. The link element is left out altogether when the row has none.
        const QByteArray elements =
            "<Currency Nb=\"1\" Na=\"Euro\" Co=\"€\" Ico=\"EUR\" Fl=\"2\" />"
            "<Currency Nb=\"2\" Na=\"Dollar\" Co=\"$\" Ico=\"USD\" Fl=\"2\" />" +
            (link.isEmpty() ? QByteArray() : "<Currency_link Nb=\"1\" " + link + " Modified_date=\"(null)\" Fl=\"0\" />") +
            "<Transaction Ac=\"0\" Nb=\"1\" Dt=\"02/03/2024\" Am=\"-100.00\" " + exchange + " Ma=\"0\" Mo=\"0\" />";
        const LegacyFile f = readLegacyFile(write(dir, QStringLiteral("x.gsb"), grisbiDocument(elements)));
        QCOMPARE(f.operations.size(), size_t(1));
        // A much narrower tolerance than half a cent: the conversion must not round the result.
        QVERIFY2(std::abs(f.operations[0].amount - amount) < 1e-9, qPrintable(QString::number(f.operations[0].amount)));
    }

    // Amounts as the two programs have written them, Grisbi 0.6 in its user's locale.
    void amounts_data() {
        // The texts differ in their decimal and grouping marks. No locale is passed to
        // parseAmount, so it has to tell the two apart from the text alone.
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("amount");
        QTest::newRow("point") << "-45.8" << -45.8;
        QTest::newRow("glib's long form") << "-45.799999999999997" << -45.8;
        QTest::newRow("exponent") << "1e3" << 1000.0;
        QTest::newRow("comma") << "-32,50" << -32.5;
        QTest::newRow("french grouping") << "-1 234,50" << -1234.5;
        QTest::newRow("no-break space") << QStringLiteral("1\u00A0234\u00A0567,25") << 1234567.25;
        QTest::newRow("narrow no-break space") << QStringLiteral("1\u202F234,5") << 1234.5;
        // With both marks present the last one is the decimal mark: 1.234,50 and 1,234.50 are both
        // 1234.5.
        QTest::newRow("german grouping") << "1.234,50" << 1234.5;
        QTest::newRow("english grouping") << "1,234.50" << 1234.5;
        QTest::newRow("swiss grouping") << "1'234.50" << 1234.5;
        QTest::newRow("surrounding spaces") << " 12.5 " << 12.5;
    }
    void amounts() {
        QFETCH(QString, text);
        QFETCH(double, amount);
        double value = 0;
        // The return value tells whether the text was an amount, and the number goes through the
        // pointer. Zero is itself a valid amount and could not serve as a sign of failure.
        QVERIFY(parseAmount(text, &value));
        QVERIFY2(std::abs(value - amount) < 1e-9, qPrintable(QString::number(value, 'f', 10)));
    }
    void unreadableAmounts_data() {
        QTest::addColumn<QString>("text");
        // The list mixes texts that are no number, special values that general number parsing may
        // accept, such as nan and inf, and values that are too large. 1e13 is well within a
        // double, so it is refused by a limit on amounts, not by the conversion.
        for (const char* t : {"", "quarante", "12,50 €", "1e400", "nan", "inf", "1e13", "--5", "1.2.3,4,5"}) {
            QTest::newRow(t) << QString::fromUtf8(t);
        }
    }
    void unreadableAmounts() {
        QFETCH(QString, text);
        // 7 is a mark: after a failed parse the variable must still hold it, so a caller can rely
        // on its own value being left untouched.
        double value = 7;
        QVERIFY(!parseAmount(text, &value));
        QCOMPARE(value, 7.0);
    }

    // Grisbi writes month/day/year; a date whose first number cannot be a month was written day first.
    void grisbiDates_data() {
        // 02/03/2024 could be read both ways, and the rule settles it as 3 February. Only a first
        // number above 12 changes the reading, which makes 31/01/2024 the last day of January.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("month first") << QByteArray("02/03/2024") << day(2024, 2, 3);
        QTest::newRow("one digit") << QByteArray("2/3/2024") << day(2024, 2, 3);
        QTest::newRow("day first") << QByteArray("31/01/2024") << day(2024, 1, 31);
        QTest::newRow("iso") << QByteArray("2024-02-03") << day(2024, 2, 3);
    }
    void grisbiDates() {
        QFETCH(QByteArray, text);
        QFETCH(QDate, date);
        QTemporaryDir dir;
        const LegacyFile f = readLegacyFile(write(dir, QStringLiteral("d.gsb"),
            grisbiDocument("<Transaction Ac=\"0\" Nb=\"1\" Dt=\"" + text + "\" Am=\"-1.00\" />")));
        QCOMPARE(f.operations.at(0).date, date);
    }

    // Each reader refuses the other program's file, naming the format it expected.
    void eachReaderRefusesTheOtherFormat() {
        // The readers are called directly on decoded documents. readLegacyFile chooses the reader
        // by the content, so through it neither reader would ever be given the wrong format.
        const XmlDocument hb = decodeXml(fixtureBytes("famille.xhb"));
        const XmlDocument gsb = decodeXml(fixtureBytes("famille.gsb"));
        try {
            readHomeBank(gsb);
            QFAIL("a Grisbi file read as HomeBank");
        } catch (const LegacyError& e) {
            // The whole sentence is compared, including the name of the root element found, while
            // the check for Grisbi below is content with the beginning.
            QCOMPARE(e.text(), QStringLiteral("Ce fichier n'est pas un fichier HomeBank (.xhb) : son élément "
                                              "principal est « Grisbi » au lieu de « homebank »."));
        }
        try {
            readGrisbi(hb);
            QFAIL("a HomeBank file read as Grisbi");
        } catch (const LegacyError& e) {
            QVERIFY2(e.text().startsWith(QStringLiteral("Ce fichier n'est pas un fichier Grisbi (.gsb)")),
                     qPrintable(e.text()));
        }
    }
};

// Tests of the writing half: a file read as above is passed to importFile on a fresh database,
// then the rows are read back. Empty options mean a new folder, all accounts, and late occurrences
// skipped. The clock belongs to the fixture, so what is late depends on the test and not on the
// day it runs.
class LegacyImportTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void homeBankFieldByField() {
        ImportFixture t;
        // A day when every scheduled operation of the file still comes back; the orders keep the file's
        // next dates, their late occurrences left to the folder's opening.
        t.clock->set(QDateTime(day(2024, 3, 1), QTime(12, 0)));
        ImportOptions options;
        // Booking keeps the dates of the file as begin dates, which the checks of the orders below
        // expect. With the default each order would begin after 1 March 2024.
        options.late = LateOccurrences::Book;
        const ImportResult r =
            importFile(*t.core->dm1, *t.core->bank, readLegacyFile(fixture("famille.xhb")), options);
        QVERIFY(r.newFolder);
        QCOMPARE(r.folderName, QStringLiteral("famille"));
        QCOMPARE(r.accounts, 3);
        // Five on the current account and one on each of the two others. Opening balances are rows
        // in the same table but are not counted, and the two sides of the transfer are two
        // operations but one transfer.
        QCOMPARE(r.operations, 7);
        QCOMPARE(r.transfers, 1);
        const qint64 folder = r.folder;
        // Two different sources: the folder's name comes from the file's name, its full name from
        // the title inside the file.
        QCOMPARE(t.dm1().profile(folder)->FullName, QStringLiteral("Famille Dupont"));

        // Accounts, with their opening balance the day before their first operation.
        const BankAccountRow courant = t.account(QStringLiteral("Compte courant"), folder);
        QCOMPARE(courant.BankName, QStringLiteral("Crédit Agricole"));
        QCOMPARE(courant.BankAccountNumber, QStringLiteral("00012345678"));
        const BankOperationRow open = t.opening(courant.Id);
        QCOMPARE(open.Title, QStringLiteral("SOLDE INITIAL"));
        QCOMPARE(open.Reference, QStringLiteral("SOLDE INITIAL"));
        QCOMPARE(open.Amount, 1000.0);
        QVERIFY(open.Checked);
        // The first operation is on 5 January. An opening balance of the same day could be listed
        // after it, and the running balance would then start wrong.
        QCOMPARE(open.OperationDate, day(2024, 1, 4));
        QCOMPARE(open.CheckedDate, day(2024, 1, 4));
        // The opening balance has -99 in its category columns as well, which sets it apart from an
        // operation without a category, where the ids are negative but nothing more is demanded.
        QCOMPARE(open.Id_Category, qint64(-99));
        QCOMPARE(open.Id_SubCategory, qint64(-99));

        // Operations: payee and memo as title, payment mode in French, split lines, the transfer.
        const std::vector<BankOperationRow> ops = t.operations(courant.Id);
        // The order is by date and then by insertion, so the indexes follow the story of January:
        // bakery, salary, two split lines of the 12th, transfer.
        QCOMPARE(ops.size(), size_t(5));
        verifyOperation(ops[0], day(2024, 1, 5), -45.8, QStringLiteral("Boulangerie Élodie - Déjeuner"),
                        QStringLiteral("Carte bancaire"), QString(), QStringLiteral("Alimentation/Restaurant - Pizzeria"),
                        true);
        verifyOperation(ops[1], day(2024, 1, 10), 2500, QStringLiteral("Employeur - Salaire janvier"),
                        QStringLiteral("Virement"), QString(), QStringLiteral("Salaire"), true);
        verifyOperation(ops[2], day(2024, 1, 12), -60, QStringLiteral("Café & Thé - Repas"), QStringLiteral("Chèque"),
                        QStringLiteral("1234567"), QStringLiteral("Alimentation/Restaurant"), false);
        verifyOperation(ops[3], day(2024, 1, 12), -40, QStringLiteral("Café & Thé - Essence"),
                        QStringLiteral("Chèque"), QStringLiteral("1234567"), QStringLiteral("Auto - Moto/Carburant"),
                        false);
        // A transfer has no category. Its reference holds the name of the other account, so that
        // either side can be understood alone; the row on Livret A checked next has the same text
        // with the opposite sign and the name of this account.
        verifyOperation(ops[4], day(2024, 1, 15), -200, QStringLiteral("Épargne"), QStringLiteral("Virement"),
                        QStringLiteral("Livret A"), QString(), false);
        const qint64 livret = t.accountId(QStringLiteral("Livret A"), folder);
        verifyOperation(t.operations(livret).at(0), day(2024, 1, 15), 200, QStringLiteral("Épargne"),
                        QStringLiteral("Virement"), QStringLiteral("Compte courant"), QString(), false);

        // Balances: real over the checked operations, estimated over all.
        QCOMPARE(courant.RealBalance, 1000 - 45.8 + 2500);
        QVERIFY(std::abs(courant.EstimatedBalance - 3154.2) < 0.005);
        // 500 at the opening and 200 from the transfer.
        QCOMPARE(t.account(QStringLiteral("Livret A"), folder).EstimatedBalance, 700.0);
        t.verifyBalancesAreSums();

        // The tree keeps income and expense apart and the file's order; its budget has no row until a
        // value is saved.
        QCOMPARE(t.tree(folder, CategoryType::Expense), (QStringList{"Alimentation", "  Restaurant", "  Restaurant - Pizzeria",
                                                 "Auto - Moto", "  Carburant"}));
        QCOMPARE(t.tree(folder, CategoryType::Income), QStringList{"Salaire"});
        // Five expense categories and one income category, parents included.
        QCOMPARE(r.categories, 6);
        QCOMPARE(t.count(QStringLiteral("BANKBUDGET"), QStringLiteral("Id_File=?"), {folder}), qint64(0));

        // The account in dollars keeps its amounts and its currency's symbol, and the summary says so.
        const BankAccountRow us = t.account(QStringLiteral("Compte US"), folder);
        // Kept in dollars: no conversion takes place, as only the symbol tells the currency of an
        // account.
        QCOMPARE(us.EstimatedBalance, 80.0);
        QCOMPARE(us.CurrencySymbol, QStringLiteral("$"));
        QVERIFY2(!us.Remark1.contains(QStringLiteral("Devise")), qPrintable(us.Remark1));
        QVERIFY(us.Remark1.startsWith(QStringLiteral("Ouvert à Boston")));
        QVERIFY(r.notes.join('\n').contains(QStringLiteral("« Compte US » est tenu en US Dollar (USD)")));
        QCOMPARE(courant.CurrencySymbol, QStringLiteral("€"));

        // Scheduled operations that come back by months become standing orders, a transfer one on each side;
        // the others are said.
        const std::vector<BankAutomaticRow> orders = t.standingOrders(folder);
        // The rent gives one order and the monthly saving two, one for each account. The weekly
        // market gives none.
        QCOMPARE(orders.size(), size_t(3));
        verifyStandingOrder(orders[0], AutomaticKind::Debit, courant.Id, QStringLiteral("Agence Immobilière - Loyer"),
                            650, day(2024, 2, 1), QDate(2099, 12, 31), 1, QString());
        // Three occurrences remain in the file: 5 February, 5 March and 5 April 2024. The order
        // ends on the day after the last, 6 April. The other side, checked next, has the same
        // dates and amount, so both accounts move together.
        verifyStandingOrder(orders[1], AutomaticKind::Debit, courant.Id, QStringLiteral("Épargne mensuelle"), 100,
                            day(2024, 2, 5), day(2024, 4, 6), 1, QStringLiteral("Livret A"));
        verifyStandingOrder(orders[2], AutomaticKind::Transfer, t.accountId(QStringLiteral("Livret A"), folder), QStringLiteral("Épargne mensuelle"), 100,
                            day(2024, 2, 5), day(2024, 4, 6), 1, QStringLiteral("Compte courant"));
        QVERIFY(r.notes.join('\n').contains(QStringLiteral("Ordre permanent repris : Agence Immobilière - Loyer (Compte "
                                                           "courant) : -650,00, chaque mois, prochaine le 01/02/2024. "
                                                           "Les échéances passées depuis le 01/02/2024 seront passées "
                                                           "à l'ouverture du dossier.")));
        QVERIFY2(r.notes.join('\n').contains(QStringLiteral("Opération planifiée non reprise (les ordres permanents "
                                                            "reviennent de mois en mois) : Marché (Compte courant)")),
                 qPrintable(r.notes.join('\n')));
        QVERIFY(r.notes.join('\n').contains(QStringLiteral("1 opération annulée dans HomeBank (elle ne compte dans aucun solde) n'a pas été reprise.")));

        // The payment modes and payees join the folder's remembered lists.
        QCOMPARE(t.dm1().comboList(folder, QStringLiteral("BankOperationType")),
                 (QStringList{"Carte bancaire", "Chèque", "Espèces", "Virement"}));
        QVERIFY(t.dm1().comboList(folder, QStringLiteral("BankAccount_Misc01")).contains(QStringLiteral("Café & Thé")));
        // The void operation and the weekly market are what the file held and the folder does not.
        QCOMPARE(r.leftOut, 2);
        // The three late occurrences are counted up to and including 1 March, the day of the
        // clock: the rent of 1 February and of 1 March, and the saving of 5 February. The saving
        // counts once although it makes two orders. This line is the whole text a user sees, so a
        // change of wording is a change here too.
        QCOMPARE(r.summaryLine(),
                 QStringLiteral("Import HomeBank terminé : 3 comptes, 7 opérations (dont 1 virement), "
                                "3 ordres permanents, 6 catégories créées dans le nouveau dossier "
                                "« famille ». 3 occurrences en retard depuis le 01/02/2024 seront "
                                "passées à la première ouverture du dossier. 2 éléments du fichier "
                                "n'ont pas été repris (voir les remarques)."));
    }

    // The counterpart for Grisbi, concentrating on what HomeBank does not have: the parts of the
    // bank number, the date of a statement, yearly orders and closed accounts.
    void grisbiFieldByField() {
        ImportFixture t;
        ImportOptions options;
        options.late = LateOccurrences::Book;
        const ImportResult r =
            importFile(*t.core->dm1, *t.core->bank, readLegacyFile(fixture("famille.gsb")), options);
        const qint64 folder = r.folder;
        QCOMPARE(r.operations, 7);
        QCOMPARE(r.transfers, 1);
        const BankAccountRow cheques = t.account(QStringLiteral("Compte chèques"), folder);
        QCOMPARE(cheques.BankName, QStringLiteral("La Banque Postale"));
        QCOMPARE(cheques.BankCode, QStringLiteral("20041"));
        QCOMPARE(cheques.BankCounterNumber, QStringLiteral("01005"));
        QCOMPARE(cheques.BankAccountNumber, QStringLiteral("0123456A020"));
        QCOMPARE(cheques.BankRibKey, QStringLiteral("12"));
        QCOMPARE(cheques.IBAN, QStringLiteral("FR7620041010050123456A02012"));
        QCOMPARE(cheques.BIC, QStringLiteral("PSSTFRPPXXX"));
        QCOMPARE(cheques.HolderName, QStringLiteral("Jean Martin"));
        // One day before the first operation, as for HomeBank; the first is on 3 February.
        QCOMPARE(t.opening(cheques.Id).OperationDate, day(2024, 2, 2));
        QCOMPARE(t.opening(cheques.Id).Amount, 250.0);

        const std::vector<BankOperationRow> ops = t.operations(cheques.Id);
        QCOMPARE(ops.size(), size_t(5));
        // Reconciled: checked on the date of its statement.
        verifyOperation(ops[0], day(2024, 2, 3), -32.5, QStringLiteral("Hypermarché Leclerc - Courses"),
                        QStringLiteral("Carte bancaire"), QString(), QStringLiteral("Alimentation/Supermarché"), true,
                        day(2024, 2, 29));
        // The split's lines, checked without a known date.
        verifyOperation(ops[1], day(2024, 2, 10), -70, QStringLiteral("Épicerie équitable - Alimentation diverse"),
                        QStringLiteral("Chèque"), QStringLiteral("0000042"), QStringLiteral("Alimentation"), true);
        verifyOperation(ops[2], day(2024, 2, 10), -50, QStringLiteral("Épicerie équitable - Ventilée"),
                        QStringLiteral("Chèque"), QStringLiteral("0000042"), QStringLiteral("Maison - Jardin"), true);
        verifyOperation(ops[3], day(2024, 2, 15), -100, QStringLiteral("Épargne"), QStringLiteral("Virement"),
                        QStringLiteral("Livret Jeune"), QString(), false);
        verifyOperation(ops[4], day(2024, 2, 20), 1800, QStringLiteral("Employeur & Cie"), QStringLiteral("Virement"),
                        QString(), QStringLiteral("Salaire"), false);
        const qint64 jeune = t.accountId(QStringLiteral("Livret Jeune"), folder);
        verifyOperation(t.operations(jeune).at(0), day(2024, 2, 15), 100, QStringLiteral("Épargne"),
                        QStringLiteral("Virement"), QStringLiteral("Compte chèques"), QString(), false);

        // 250 - 32.5 - 120 = 97.5, where 120 is the split of 70 and 50. The transfer of -100 and
        // the salary of 1800 are unchecked and lead to the estimated 1797.5.
        QCOMPARE(cheques.RealBalance, 250 - 32.5 - 120.0);
        QCOMPARE(cheques.EstimatedBalance, 250 - 32.5 - 120 - 100 + 1800.0);
        t.verifyBalancesAreSums();
        QCOMPARE(t.tree(folder, CategoryType::Expense), (QStringList{"Alimentation", "  Supermarché", "Maison - Jardin"}));
        QCOMPARE(t.tree(folder, CategoryType::Income), (QStringList{"Salaire", "  Prime"}));

        const BankAccountRow uk = t.account(QStringLiteral("Compte UK"), folder);
        QCOMPARE(uk.CurrencySymbol, QStringLiteral("£"));
        QCOMPARE(uk.Remark1, QStringLiteral("Compte de type « Banque » dans Grisbi.\nCompte clos dans Grisbi."));
        QCOMPARE(cheques.CurrencySymbol, QStringLiteral("€"));
        QCOMPARE(uk.EstimatedBalance, 40.0);
        const std::vector<BankAutomaticRow> orders = t.standingOrders(folder);
        QCOMPARE(orders.size(), size_t(2));
        verifyStandingOrder(orders[0], AutomaticKind::Debit, cheques.Id, QStringLiteral("Épicerie équitable - Abonnement"),
                            45, day(2024, 3, 5), QDate(2099, 12, 31), 1, QString());
        // The category of a standing order is linked by id, so the id is looked up by title here.
        // It has to be the row created by this import, hence the folder in the query.
        QCOMPARE(orders[0].Id_Category,
                 t.db().scalar(QStringLiteral("SELECT Id FROM BANKCATEGORY WHERE Id_File=? AND Title=?"),
                               {folder, QStringLiteral("Maison - Jardin")}));
        // Every year until a last date: the day after it ends the order.
        verifyStandingOrder(orders[1], AutomaticKind::Debit, cheques.Id, QStringLiteral("Assurance"), 300,
                            day(2025, 1, 15), day(2037, 1, 16), 12, QString());
        // This order has a subcategory, which shows that both levels are carried over to orders as
        // they are to operations.
        QVERIFY(orders[1].Id_SubCategory >= 0);
        QVERIFY(r.notes.join('\n').contains(QStringLiteral("Opération planifiée non reprise (les ordres permanents "
                                                           "reviennent de mois en mois) : Piscine (Compte chèques) : "
                                                           "-15,00, tous les 2 semaines")));
    }

    // Bitcoin accounts keep their sign, the file's own or the one of their code when the file gives
    // none, and their amounts to the last digit; their ledger and list show it.
    void bitcoinAccounts() {
        // The fixture has one account in euros and two in bitcoin, enough to see whether symbols
        // or totals are mixed between accounts.
        ImportFixture t;
        const ImportResult r = importFile(*t.core->dm1, *t.core->bank, readLegacyFile(fixture("bitcoin.xhb")), {});
        QCOMPARE(r.accounts, 3);
        const BankAccountRow courant = t.account(QStringLiteral("Compte courant"), r.folder);
        const BankAccountRow wallet = t.account(QStringLiteral("Portefeuille"), r.folder);
        const BankAccountRow platform = t.account(QStringLiteral("Plateforme"), r.folder);
        QCOMPARE(courant.CurrencySymbol, QStringLiteral("€"));
        QCOMPARE(wallet.CurrencySymbol, QStringLiteral("₿"));
        QCOMPARE(platform.CurrencySymbol, QStringLiteral("₿"));
        QCOMPARE(wallet.Remark1, QStringLiteral("Clé sur papier\nCompte de type « Banque » dans HomeBank."));
        // 0.25 is exact in binary, so a plain comparison is enough. The point is that nothing is
        // rounded on the way.
        QCOMPARE(wallet.EstimatedBalance, 0.25);
        QCOMPARE(platform.RealBalance, 0.25);
        QVERIFY(r.notes.join('\n').contains(QStringLiteral("« Portefeuille » est tenu en Bitcoin (XBT)")));

        // The stored rows are right at this point; the rest checks what the program shows of them.
        // The folder is set in the session before the lists are refreshed, and the balance is read
        // from the session after the account has been refreshed.
        Ledger ledger(*t.core->bank, t.core->dm1.get());
        t.session().setFolder(r.folder, r.folderName);
        ledger.RefreshBankAccountList(-1);
        ledger.RefreshBankAccount(wallet.Id);
        QCOMPARE(ledger.currencySymbol(), QStringLiteral("₿"));
        QCOMPARE(Format::money(t.session().estimatedBalance(), ledger.currencySymbol()), QStringLiteral("0,25 ₿"));
        QCOMPARE(ledger.accounts().at(1).CurrencySymbol, QStringLiteral("₿"));
        // One total for each currency, as euros and bitcoins cannot be added. The order follows
        // the accounts, euros first.
        const std::vector<CurrencyTotals> totals = ledger.folderTotals();
        QCOMPARE(totals.size(), size_t(2));
        QCOMPARE(totals[0].symbol, QStringLiteral("€"));
        QVERIFY(std::abs(totals[0].estimated - 954.2) < 0.005);
        QCOMPARE(totals[1].symbol, QStringLiteral("₿"));
        // The platform contributes 0.25, so the wallet has 0.5 really and 0.25 estimated.
        // Estimated, the two hold 0.25 each, which gives 0.5.
        QCOMPARE(totals[1].real, 0.75);
        QCOMPARE(totals[1].estimated, 0.5);
    }

    // A standing order books nothing once its end has come: a scheduled operation that ended is said and
    // not brought. A count of occurrences beyond any calendar keeps the last date the program takes.
    void standingOrderEnds() {
        ImportFixture t;
        // Long after April 2024, when the saving ended, while the rent has no end.
        t.clock->set(QDateTime(day(2026, 12, 31), QTime(12, 0)));
        const ImportResult ended = importFile(*t.core->dm1, *t.core->bank, readLegacyFile(fixture("famille.xhb")), {});
        // Only the rent is left. The transfer is not brought on either side: an order whose end
        // lies in the past would never book anything.
        QCOMPARE(t.standingOrders(ended.folder).size(), size_t(1));
        QVERIFY2(ended.notes.join('\n').contains(QStringLiteral(
                     "Opération planifiée non reprise (elle a pris fin le 05/04/2024, ses échéances depuis le "
                     "05/02/2024 n'ont pas été passées) : Épargne mensuelle (Compte courant vers Livret A)")),
                 qPrintable(ended.notes.join('\n')));

        QTemporaryDir dir;
        // The same file again into the same database, which makes a second folder. Two thousand
        // million months lie beyond any date, so the end has to be limited before the date is
        // computed; it becomes 31 December 2099, the end that an order without a limit also gets.
        const QByteArray bytes = fixtureBytes("famille.xhb").replace("limit=\"3\"", "limit=\"2000000000\"");
        const ImportResult r = importFile(*t.core->dm1, *t.core->bank, readLegacyFile(write(dir, QStringLiteral("l.xhb"), bytes)), {});
        const std::vector<BankAutomaticRow> orders = t.standingOrders(r.folder);
        QCOMPARE(orders.size(), size_t(3));
        QCOMPARE(orders[1].EndDate, QDate(2099, 12, 31));
        QCOMPARE(orders[2].EndDate, QDate(2099, 12, 31));
    }

    // A file last opened in 2004: its three monthly orders have 800 occurrences due since. By default each
    // order starts at its first occurrence after today and the folder's opening books nothing; asked, the
    // orders keep the file's dates and the opening books all 800.
    void lateOccurrences_data() {
        // Both formats hold the same three orders, so one set of expected dates serves the four
        // rows.
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("book");
        QTest::newRow("homebank, skipped") << "oublie.xhb" << false;
        QTest::newRow("homebank, booked") << "oublie.xhb" << true;
        QTest::newRow("grisbi, skipped") << "oublie.gsb" << false;
        QTest::newRow("grisbi, booked") << "oublie.gsb" << true;
    }
    void lateOccurrences() {
        QFETCH(QString, file);
        QFETCH(bool, book);
        ImportFixture t;
        const QDate today = day(2027, 1, 3);
        t.clock->set(QDateTime(today, QTime(12, 0)));
        const LegacyFile f = readLegacyFile(fixture(qPrintable(file)));
        // Written with its namespace because this test has the same name: inside the class, the
        // bare name would find the test itself. The empty list stands for all accounts.
        const LateCount late = legacy::lateOccurrences(f, {}, today);
        QCOMPARE(late.orders, 3);
        // Up to 3 January 2027 the rent has been due 272 times since 24 May 2004, the salary 271
        // times since 28 June 2004 and the saving 257 times since 5 August 2005, which makes 800.
        // The saving is one operation in the file and counts once.
        QCOMPARE(late.occurrences, 800);
        QCOMPARE(late.since, day(2004, 5, 24));
        QCOMPARE(lateText(late),
                 QStringLiteral("3 opérations planifiées ont 800 occurrences en retard depuis le "
                                "24/05/2004"));
        // The orders of an account left behind do not count.
        QCOMPARE(legacy::lateOccurrences(f, {1}, today).occurrences, 0);
        QVERIFY(lateText(legacy::lateOccurrences(f, {1}, today)).isEmpty());

        ImportOptions options;
        options.late = book ? LateOccurrences::Book : LateOccurrences::Skip;
        const ImportResult r = importFile(*t.core->dm1, *t.core->bank, f, options);
        QCOMPARE(r.late.occurrences, 800);
        // Skipped occurrences are not elements left out: the orders themselves are all brought.
        // The command line relies on this to report success.
        QCOMPARE(r.leftOut, 0);
        QVERIFY2(
            r.summaryLine().endsWith(
                book ? QStringLiteral("800 occurrences en retard depuis le 24/05/2004 seront passées à la "
                                      "première ouverture du dossier.")
                     : QStringLiteral("800 occurrences en retard depuis le 24/05/2004 ne sont pas passées : "
                                      "chaque ordre commence à sa première occurrence après le 03/01/2027.")),
            qPrintable(r.summaryLine()));

        // Rent, salary, and the savings transfer on both sides.
        const std::vector<BankAutomaticRow> orders = t.standingOrders(r.folder);
        QCOMPARE(orders.size(), size_t(4));
        // Both arrays run parallel to the orders, so the last date is repeated for the two sides
        // of the saving. The second array has the first occurrence after 3 January 2027, on the
        // same day of the month as the first.
        const QDate fileNext[] = {day(2004, 5, 24), day(2004, 6, 28), day(2005, 8, 5), day(2005, 8, 5)};
        const QDate ahead[] = {day(2027, 1, 24), day(2027, 1, 28), day(2027, 1, 5), day(2027, 1, 5)};
        const qint64 cheque = t.accountId(QStringLiteral("Cheque Account"), r.folder);
        int due = 0;
        for (size_t i = 0; i < orders.size(); ++i) {
            const BankAutomaticRow& o = orders[i];
            QCOMPARE(o.BeginDate, book ? fileNext[i] : ahead[i]);
            // The day comes from the file even when the begin date is moved.
            QCOMPARE(o.Day, fileNext[i].day());
            const StandingOrderTerms terms{o.BeginDate, o.EndDate, o.Day, o.Frequency};
            // Only the orders of this account are added up. The other side of the saving has the
            // same 257 dates and would raise the sum to 1057.
            due += o.Id_Bank == cheque ? static_cast<int>(dueOccurrences(terms, today).size()) : 0;
            // Skipped or not, the calendar goes on from the file's next date.
            QCOMPARE(nextOccurrence(terms, today), ahead[i]);
        }
        QCOMPARE(due, book ? 800 : 0);

        // The folder's first opening.
        const double before = t.account(QStringLiteral("Cheque Account"), r.folder).RealBalance;
        // Read before the pass, as the value to which an opening that books nothing must be
        // compared.
        QCOMPARE(before, 4532.34);
        // The pass works on the folder of the session, so the folder is set before it and taken
        // away after it.
        t.session().setFolder(r.folder, r.folderName);
        Ledger ledger(t.bank(), &t.dm1());
        // The day is given as a parameter and has to be the one the import used, otherwise another
        // number of occurrences would be due.
        const AutomaticTasksResult pass = BankAutomaticTasks(ledger, r.folder, today);
        t.session().setFolder(-1, QString());
        if (!book) {
            QCOMPARE(pass.booked(), 0);
            QCOMPARE(t.account(QStringLiteral("Cheque Account"), r.folder).RealBalance, before);
        } else {
            // A positive Id_Automatic links an operation to the order that booked it. Imported
            // operations have -1 and the opening balance -99, so neither is counted.
            QCOMPARE(t.count(QStringLiteral("BANKOPERATION"), QStringLiteral("Id_Bank=? AND Id_Automatic>0"),
                             {cheque}),
                     qint64(800));
        }
        t.verifyBalancesAreSums();
    }

    // An order whose only occurrences left fell due already has nothing to start on when they are skipped:
    // it is said and not brought; booked, it is brought with them.
    void lateOccurrencesWithNothingAhead_data() {
        QTest::addColumn<bool>("book");
        QTest::newRow("skipped") << false;
        QTest::newRow("booked") << true;
    }
    void lateOccurrencesWithNothingAhead() {
        QFETCH(bool, book);
        QTemporaryDir dir;
        // The dates are month first: next on 10 December 2026, last date 8 January 2027. A month
        // later would be 10 January, after the last date, so on 3 January the only occurrence left
        // is the late one.
        const LegacyFile f = readLegacyFile(write(
            dir, QStringLiteral("s.gsb"),
            grisbiDocument("<Scheduled Nb=\"1\" Dt=\"12/10/2026\" Ac=\"0\" Tra=\"-1\" Ca=\"1\" Am=\"-10.00\" "
                           "Pe=\"2\" Dtl=\"01/08/2027\" No=\"Dernier\" Br=\"0\" Mo=\"0\" />")));
        ImportFixture t;
        t.clock->set(QDateTime(day(2027, 1, 3), QTime(12, 0)));
        ImportOptions options;
        options.late = book ? LateOccurrences::Book : LateOccurrences::Skip;
        const ImportResult r = importFile(*t.core->dm1, *t.core->bank, f, options);
        QCOMPARE(r.late.occurrences, 1);
        QCOMPARE(t.standingOrders(r.folder).size(), size_t(book ? 1 : 0));
        // Here skipping does leave something out: not the occurrence but the whole order, which
        // has no date to begin on. It is counted and named in the notes.
        QCOMPARE(r.leftOut, book ? 0 : 1);
        QCOMPARE(r.notes.join('\n').contains(
                     QStringLiteral("Opération planifiée non reprise (ses échéances restantes "
                                    "sont toutes en retard et n'ont pas été passées) : Dernier")),
                 !book);
    }

    // The folders an earlier import made from a file of the same name, found by their remarks; a folder
    // named alike by hand or made from another file is not one of them.
    void foldersMadeFromTheFile() {
        ImportFixture t;
        const LegacyFile f = readLegacyFile(fixture("oublie.xhb"));
        // Made by hand under the name the import would choose. It has no trace of the file, so the
        // search must not find it, and the import below has to step aside to "oublie (2)".
        t.addFolder(QStringLiteral("oublie"), false);
        QVERIFY(foldersMadeFrom(*t.core->dm1, f).empty());
        importFile(*t.core->dm1, *t.core->bank, readLegacyFile(fixture("famille.xhb")), {});
        QVERIFY(foldersMadeFrom(*t.core->dm1, f).empty());
        const ImportResult first = importFile(*t.core->dm1, *t.core->bank, f, {});
        QCOMPARE(first.folderName, QStringLiteral("oublie (2)"));
        std::vector<FolderFromFile> made = foldersMadeFrom(*t.core->dm1, f);
        QCOMPARE(made.size(), size_t(1));
        QCOMPARE(made[0].id, first.folder);
        QCOMPARE(madeFromText(f, made),
                 QStringLiteral("Le dossier « oublie (2) » a déjà été fait à partir du fichier oublie.xhb."));
        // The same name from the other program is another file.
        QVERIFY(foldersMadeFrom(*t.core->dm1, readLegacyFile(fixture("oublie.gsb"))).empty());
        // importFile itself accepts the same file again and makes a third folder. Warning about a
        // repeated import is left to the caller, who can ask foldersMadeFrom first.
        importFile(*t.core->dm1, *t.core->bank, f, {});
        made = foldersMadeFrom(*t.core->dm1, f);
        QCOMPARE(madeFromText(f, made),
                 QStringLiteral("Les dossiers « oublie (2) » et « oublie (3) » ont déjà été "
                                "faits à partir du fichier oublie.xhb."));
    }

    // Into an existing folder with some accounts only: categories already there are reused, a transfer
    // whose other side stays behind keeps the other account's name, and nothing else of the file comes.
    void existingFolderAndChosenAccounts() {
        ImportFixture t;
        const qint64 folder = t.addFolder(QStringLiteral("Maison"), false);
        // Categories are created in the folder the session is on, so it is set for this one call
        // and put back. The import must find its way from options.folder alone, with the session
        // on no folder.
        t.session().setFolder(folder, QStringLiteral("Maison"));
        Categories(*t.core->bank).FindOrCreateCategory(QStringLiteral("Alimentation/Restaurant"), CategoryType::Expense);
        t.session().setFolder(-1, QString());
        // Taken after Alimentation and Restaurant exist. The account needs six categories, so four
        // more are expected: Restaurant - Pizzeria, Salaire, Auto - Moto and Carburant. A larger
        // number would mean that existing ones were made twice.
        const qint64 categoriesBefore = t.count(QStringLiteral("BANKCATEGORY"));
        ImportOptions options;
        options.folder = folder;
        // A position in the file's list of accounts, not a key.
        options.accounts = {0};
        const ImportResult r = importFile(*t.core->dm1, *t.core->bank, readLegacyFile(fixture("famille.xhb")), options);
        QVERIFY(!r.newFolder);
        QCOMPARE(r.folder, folder);
        QCOMPARE(r.accounts, 1);
        QCOMPARE(r.operations, 5);
        // A transfer is counted when both sides come. With Livret A left behind, its operation is
        // brought as an ordinary one that still has the type and the name of the other account.
        QCOMPARE(r.transfers, 0);
        QCOMPARE(t.count(QStringLiteral("PROFILES")), qint64(1));
        QCOMPARE(t.count(QStringLiteral("BANKACCOUNT")), qint64(1));
        QCOMPARE(t.count(QStringLiteral("BANKCATEGORY")) - categoriesBefore, qint64(4));
        QCOMPARE(r.categories, 4);
        const std::vector<BankOperationRow> ops = t.operations(t.accountId(QStringLiteral("Compte courant"), folder));
        QCOMPARE(ops.back().Reference, QStringLiteral("Livret A"));
        QCOMPARE(ops.back().OperationType, QStringLiteral("Virement"));
        // The import leaves the session where it found it, on no folder, even though it wrote into
        // one.
        QCOMPARE(t.session().folderId(), qint64(-1));
        t.verifyBalancesAreSums();
    }

    // A write that fails half way or a cancel leaves the database as it was.
    void failureOrCancelWritesNothing_data() {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("write refused") << false;
        QTest::newRow("cancelled") << true;
    }
    void failureOrCancelWritesNothing() {
        QFETCH(bool, cancel);
        ImportFixture t;
        // A folder that was there before, so that an undo which removed too much would be seen as
        // well as one which left something.
        t.addFolder(QStringLiteral("Déjà là"), false);
        const auto before = t.counts();
        const LegacyFile file = readLegacyFile(fixture("famille.xhb"));
        if (cancel) {
            int calls = 0;
            // The callback is asked as the import advances, and false means stop. It returns true
            // twice and false the third time, so work is under way when the import is cancelled.
            QVERIFY_THROWS_EXCEPTION(ImportCancelled, importFile(*t.core->dm1, *t.core->bank, file, {}, [&](int, int) {
                return ++calls < 3;
            }));
        } else {
            // The trigger lets the import run until the split line of -40, after accounts and
            // other operations have been inserted. ABORT undoes only the statement at fault, so
            // the rest has to be undone by the import's own rollback. Being temporary, the trigger
            // belongs to this connection and is not stored in the database file.
            t.db().execute(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON main.BANKOPERATION "
                                          "WHEN NEW.Amount = -40 BEGIN SELECT RAISE(ABORT, 'disque plein'); END"));
            try {
                importFile(*t.core->dm1, *t.core->bank, file, {});
                QFAIL("the import went through");
            } catch (const DbError& e) {
                // The user reads the cause in French; the database's own words stay in the details.
                QCOMPARE(e.text(), DbError::causeText(DbError::Cause::Constraint));
                QVERIFY2(e.detail().contains(QStringLiteral("disque plein")), qPrintable(e.detail()));
            }
        }
        QCOMPARE(t.counts(), before);
        // An unfinished transaction would give the same counts here, but later writes would fall
        // into it and could be lost.
        QCOMPARE(t.db().transactionDepth(), 0);
    }

    // The default folder name is the file's, made unique.
    void defaultFolderNames() {
        ImportFixture t;
        // The path need not exist: only its last part without the extension is used, and the
        // database is asked which names are taken.
        QCOMPARE(defaultFolderName(*t.core->dm1, QStringLiteral("/home/u/Mes comptes.xhb")), QStringLiteral("Mes comptes"));
        t.addFolder(QStringLiteral("Mes comptes"), false);
        t.addFolder(QStringLiteral("Mes comptes (2)"), false);
        // The number begins at 2 and rises until a name is free. Both "Mes comptes" and "Mes
        // comptes (2)" are taken.
        QCOMPARE(defaultFolderName(*t.core->dm1, QStringLiteral("/home/u/Mes comptes.xhb")),
                 QStringLiteral("Mes comptes (3)"));
    }
};

// Tests of the program as a script sees it: arguments in, exit code and two texts out. Results go
// to the standard output and remarks or refusals to the error output, so a refusal must leave the
// first one empty.
class LegacyCommandLineTest : public QObject {
    Q_OBJECT
private:
    struct Run {
        // Not a code that the tests expect anywhere, so a run that never set it cannot pass for a
        // success.
        int code = -1;
        QString out, err;
    };
    // Run on a fixed day, as the program would run on it.
    static Run run(ImportFixture& t, const QStringList& args, const QDate& today = QDate(2024, 3, 1)) {
        // The run opens the database by itself, so the fixture has to let go of it first.
        // Afterwards t.core is a new object, and the tests take what they need from it only after
        // this call.
        return t.withoutCore([&](const AppPaths& paths) {
            Run r;
            QTextStream out(&r.out), err(&r.err);
            // The run gets a clock of its own, handed over with its ownership. Setting t.clock has
            // no effect on it; a test that needs another day passes it as the last argument of
            // run.
            r.code = runCommandLine(args, paths, out, err,
                                    std::make_unique<FixedClock>(QDateTime(today, QTime(12, 0))));
            return r;
        });
    }

private Q_SLOTS:
    void listWritesNothing() {
        ImportFixture t;
        const auto before = t.counts();
        // --list only reads the file and prints its overview, numbering the accounts from 1 where
        // the structure counts from 0.
        const Run r = run(t, {fixture("famille.xhb"), QStringLiteral("--list")});
        QCOMPARE(r.code, int(Success));
        QVERIFY2(r.out.contains(QStringLiteral("1. Compte courant : 5 opérations du 05/01/2024 au 15/01/2024, solde "
                                               "3154,20 €")),
                 qPrintable(r.out));
        QVERIFY(r.out.contains(QStringLiteral("3. Compte US : 1 opération du 08/01/2024 au 08/01/2024, solde 80,00 USD")));
        QVERIFY(r.out.contains(QStringLiteral("Opérations planifiées : 3")));
        QCOMPARE(t.counts(), before);
    }

    void importIntoNamedFolder() {
        ImportFixture t;
        // Created with a capital, asked for without: the folder is found whatever the case of its
        // name, and the summary shows the name as it is stored.
        const qint64 existing = t.addFolder(QStringLiteral("Famille"), false);
        Run r = run(t, {fixture("famille.gsb"), QStringLiteral("--folder"), QStringLiteral("famille")});
        // The scheduled swimming pool every two weeks makes no standing order.
        QCOMPARE(r.code, int(Incomplete));
        // Five categories: Alimentation, Supermarché, Maison - Jardin, Salaire and Prime. Nothing
        // is said of late occurrences because on 1 March 2024 the first order, of 5 March, is
        // still ahead.
        QCOMPARE(r.out, QStringLiteral("Import Grisbi terminé : 3 comptes, 7 opérations (dont 1 virement), 2 "
                                       "ordres permanents, 5 catégories créées dans le dossier « Famille ». "
                                       "1 élément du fichier n'a pas été repris (voir les remarques).\n"));
        QVERIFY(r.err.contains(QStringLiteral("Remarque : Opération planifiée non reprise")));
        QCOMPARE(t.count(QStringLiteral("BANKACCOUNT"), QStringLiteral("Id_File=?"), {existing}), qint64(3));
        // A name no folder has makes a new folder.
        r = run(t, {fixture("famille.xhb"), QStringLiteral("--folder"), QStringLiteral("Dupont")});
        QCOMPARE(r.code, int(Incomplete));
        // t.core is read again here, since the run above replaced it.
        QVERIFY(folderNamed(*t.core->dm1, QStringLiteral("Dupont")) >= 0);
        t.verifyBalancesAreSums();
    }

    // The exit code tells a script whether the folder holds everything the file held.
    void exitCodes_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("said");
        QTest::newRow("everything brought") << QStringList{fixture("oublie.xhb")} << int(Success) << "";
        // Incomplete is not a failure: the import is written. It tells a script that remarks name
        // elements which did not come.
        QTest::newRow("void and weekly left out") << QStringList{fixture("famille.xhb")} << int(Incomplete)
                                                  << "Remarque : Opération planifiée non reprise";
        QTest::newRow("version") << QStringList{"--version"} << int(Success) << "";
        QTest::newRow("help") << QStringList{"--help"} << int(Success) << "";
    }
    void exitCodes() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, said);
        ImportFixture t;
        const Run r = run(t, args);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(said), qPrintable(r.err));
        // The first argument decides which text to check, as the two information options print to
        // the standard output and import nothing.
        if (args.first() == QLatin1String("--version")) {
            QCOMPARE(r.out,
                     QStringLiteral("LegacyImport (Cartovanel) %1\n").arg(QLatin1String(CARTOVANEL_VERSION)));
        } else if (args.first() == QLatin1String("--help")) {
            QVERIFY(r.out.contains(QStringLiteral("--new-folder")));
            QVERIFY(r.out.contains(QStringLiteral("--late-occurrences book|skip")));
            QVERIFY(r.out.contains(
                QStringLiteral("  3  l'import est fait, mais des éléments du fichier n'ont pas été "
                               "repris")));
        }
    }

    // The command line's choice for the late occurrences, said on the summary line; --list counts them.
    void lateOccurrences_data() {
        // The begin date is that of the first order, the rent: the file's own date when late
        // occurrences are booked, the first one after the day of the run otherwise. No option
        // gives the same as "skip".
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QDate>("begin");
        QTest::newRow("default") << QStringList{}
                                 << "ne sont pas passées : chaque ordre commence à sa première "
                                    "occurrence après le 03/01/2027."
                                 << QDate(2027, 1, 24);
        QTest::newRow("skip") << QStringList{"--late-occurrences", "skip"} << "ne sont pas passées"
                              << QDate(2027, 1, 24);
        QTest::newRow("book") << QStringList{"--late-occurrences", "book"}
                              << "seront passées à la première ouverture du dossier." << QDate(2004, 5, 24);
    }
    void lateOccurrences() {
        QFETCH(QStringList, options);
        QFETCH(QString, said);
        QFETCH(QDate, begin);
        ImportFixture t;
        const QDate today(2027, 1, 3);
        // The count is taken from the Grisbi file and the import from the HomeBank one. Both hold
        // the same orders, so both options are checked on either format without more rows.
        const Run list = run(t, {fixture("oublie.gsb"), QStringLiteral("--list")}, today);
        QVERIFY2(list.out.contains(
                     QStringLiteral("3 opérations planifiées ont 800 occurrences en retard depuis le "
                                    "24/05/2004")),
                 qPrintable(list.out));
        const Run r = run(t, QStringList{fixture("oublie.xhb")} + options, today);
        QCOMPARE(r.code, int(Success));
        // The beginning of the sentence is common to both choices, and the row adds how it goes
        // on.
        QVERIFY2(r.out.contains(QStringLiteral("800 occurrences en retard depuis le 24/05/2004 ") + said),
                 qPrintable(r.out));
        const qint64 folder = folderNamed(*t.core->dm1, QStringLiteral("oublie"));
        const std::vector<BankAutomaticRow> orders = t.standingOrders(folder);
        QCOMPARE(orders.size(), size_t(4));
        QCOMPARE(orders.front().Title, QStringLiteral("Agence Immobilière - Loyer"));
        QCOMPARE(orders.front().BeginDate, begin);
    }

    // A second import of the same file is refused, with the way to make the folder anyway: --new-folder.
    // Into an existing folder the accounts go as asked.
    void secondImportOfTheSameFile() {
        ImportFixture t;
        QCOMPARE(run(t, {fixture("oublie.xhb")}).code, int(Success));
        const auto before = t.counts();
        // The second attempt asks for another folder name and is refused all the same, because
        // what is recognised is the file and not the name.
        for (const QStringList& args : {QStringList{fixture("oublie.xhb")},
                                        QStringList{fixture("oublie.xhb"), "--folder", "Autre nom"}}) {
            const Run r = run(t, args);
            QCOMPARE(r.code, int(Failure));
            QVERIFY(r.out.isEmpty());
            QVERIFY2(
                r.err.startsWith(
                    QStringLiteral("Le dossier « oublie » a déjà été fait à partir du fichier "
                                   "oublie.xhb. Rien n'a été importé : pour faire quand même le "
                                   "nouveau dossier « %1 », ajoutez --new-folder")
                        .arg(args.size() > 1 ? QStringLiteral("Autre nom") : QStringLiteral("oublie (2)"))),
                qPrintable(r.err));
            QCOMPARE(t.counts(), before);
        }
        Run r = run(t, {fixture("oublie.xhb"), QStringLiteral("--new-folder")});
        QCOMPARE(r.code, int(Success));
        QVERIFY2(r.out.contains(QStringLiteral("dans le nouveau dossier « oublie (2) »")), qPrintable(r.out));
        // An existing folder named by the user is a clear choice, so neither the question nor
        // --new-folder applies, and the accounts are added to it.
        r = run(t, {fixture("oublie.xhb"), QStringLiteral("--folder"), QStringLiteral("oublie")});
        QCOMPARE(r.code, int(Success));
        // One folder from the first import and one from --new-folder. The refused attempts and the
        // last import made none.
        QCOMPARE(t.count(QStringLiteral("PROFILES")), qint64(2));
    }

    void refusals_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("no file") << QStringList{} << int(Usage) << "Indiquez le fichier";
        QTest::newRow("unknown option") << QStringList{fixture("famille.xhb"), "--force"} << int(Usage)
                                        << "Option inconnue : --force";
        QTest::newRow("folder without name") << QStringList{fixture("famille.xhb"), "--folder"} << int(Usage)
                                             << "--folder attend";
        QTest::newRow("late occurrences without a choice")
            << QStringList{fixture("famille.xhb"), "--late-occurrences"} << int(Usage)
            << "attend book ou skip";
        QTest::newRow("late occurrences, another word")
            << QStringList{fixture("famille.xhb"), "--late-occurrences", "tout"} << int(Usage)
            << "attend book ou skip";
        // The two options contradict each other when the folder exists. The lower-case name still
        // finds "Secret", and the contradiction is reported as a usage error and not as a matter
        // of the password.
        QTest::newRow("new folder into an existing one")
            << QStringList{fixture("famille.xhb"), "--folder", "secret", "--new-folder"} << int(Usage)
            << "or le dossier « Secret » existe déjà";
        // A wrong call and a call that could not be carried out have different codes: this one is
        // written correctly, but there is no file.
        QTest::newRow("missing file") << QStringList{"/nulle/part.xhb"} << int(Failure) << "introuvable";
        QTest::newRow("protected folder") << QStringList{fixture("famille.xhb"), "--folder", "Secret"} << int(Failure)
                                          << "protégé par un mot de passe";
    }
    // Usage errors and refused files exit non-zero, say why in French and write nothing.
    void refusals() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        ImportFixture t;
        // The protected folder exists in each row, so that two of them can name it. It is created
        // before the counts are taken, or its own row would look like something the run wrote.
        t.addFolder(QStringLiteral("Secret"), false, QStringLiteral("motdepasse"));
        const auto before = t.counts();
        const Run r = run(t, args);
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
        QCOMPARE(t.counts(), before);
    }

    // While compte holds the lock of the database, LegacyImport says so and writes nothing.
    void refusesWhileCompteRuns() {
        ImportFixture t;
        const auto before = t.counts();
        const Run r = t.withoutCore([&](const AppPaths& paths) {
            // A second Core stands in for the running program. It loads the settings and takes the
            // lock without opening the database, which is enough for the import to be turned away.
            Core compte(paths);
            compte.dbIni = DbIni::load(paths.dbIni());
            compte.lockDatabase();
            // compte lives until the end of this lambda, so the lock is held during the whole run
            // and is released before withoutCore opens the fixture's own Core again.
            Run inner;
            QTextStream out(&inner.out), err(&inner.err);
            inner.code = runCommandLine({fixture("famille.xhb")}, paths, out, err);
            return inner;
        });
        QCOMPARE(r.code, int(Failure));
        QVERIFY2(r.err.contains(QStringLiteral("est déjà utilisée par un autre programme Cartovanel")),
                 qPrintable(r.err));
        QVERIFY(r.err.contains(QStringLiteral("Rien n'a été importé.")));
        QCOMPARE(t.counts(), before);
        // Once compte is gone, the import goes through.
        QCOMPARE(run(t, {fixture("oublie.xhb")}).code, int(Success));
    }
};

// The classes are declared with Q_OBJECT in a source file and not in a header, so the moc output
// included last has to follow their definitions; without it their slots would have no meta-object
// code to link to.
CARTOVANEL_TEST(LegacyReadTest)
CARTOVANEL_TEST(LegacyImportTest)
CARTOVANEL_TEST(LegacyCommandLineTest)

#include "LegacyImportTest.moc"
