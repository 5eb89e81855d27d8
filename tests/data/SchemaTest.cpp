// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/Rows.h"
#include "data/Schema.h"
#include "support/Fixture.h"
#include "support/TestMain.h"
#include "support/TestServer.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every table with its columns and every index, as text, to compare two files' schemas.
QStringList shape(Database& db) {
    QStringList out;
    QSqlQuery q = db.exec(QStringLiteral(
        "SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY type, name"));
    while (q.next()) {
        QString line = q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString();
        if (q.value(0).toString() == QLatin1String("table")) {
            QSqlQuery c = db.exec(QStringLiteral("SELECT name, type, dflt_value FROM pragma_table_info(?)"),
                                  {q.value(1)});
            while (c.next()) {
                line += QStringLiteral(" %1:%2:%3").arg(c.value(0).toString(), c.value(1).toString(),
                                                         c.value(2).toString());
            }
        }
        out << line;
    }
    return out;
}


// The tables of the data model with their columns in order, each with the storage class it is declared
// with: "key" is the auto-numbered id, "int" an integer (references, counts, flags), "real" a float,
// "text" any text (dates are 'YYYY-MM-DD' text), "blob" binary.
const char* const dataModel[][2] = {
    {"PROFILES", "ID:key FullName:text LoginName:text LoginPassword:text Functions:text Administrator:int"},
    {"BANKACCOUNT",
     "Id:key Id_File:int Title:text BankName:text BankCode:text BankCounterNumber:text BankAccountNumber:text "
     "BankRibKey:text IBAN:text BIC:text HolderName:text BankAddress:text HolderAddress:text BeginDate:text "
     "EndDate:text CBTermDay:int RealBalance:real EstimatedBalance:real CheckNumber:text Remark1:text "
     "Remark2:text Img1:blob ImgMini1:blob Misc01:text Misc02:text Misc03:text Misc04:text Misc05:text "
     "Misc06:text Misc07:text Misc08:text Misc09:text Misc10:text Misc11:text Misc12:text Tag:text Pos:int "
     "CurrencySymbol:text OverdraftLimit:real Id_SettlementBank:int"},
    {"BANKOPERATION",
     "Id:key Id_File:int Id_Bank:int Title:text OperationDate:text OperationType:text Reference:text "
     "Amount:real Checked:int CheckedDate:text Id_Category:int Id_SubCategory:int Category:text "
     "Id_Automatic:int Tag:text Id_Statement:int BankReference:text Id_Import:int RowVersion:int"},
    {"BANKIMPORT",
     "Id:key Id_File:int ImportDate:text FileName:text Format:text FileHash:text LineCount:int BookedCount:int "
     "PointedCount:int DuplicateCount:int Written:blob"},
    {"BANKCATEGORY", "Id:key Id_File:int CategoryType:int Title:text Level:int Pos:int Img:blob"},
    {"BANKAUTOMATIC",
     "Id:key Id_File:int OperationType:int Title:text Level:int Pos:int Img:blob Id_Bank:int Id_Category:int "
     "Id_SubCategory:int Amount:real BeginDate:text EndDate:text Frequency:int Day:int Reference:text "
     "Remark1:text"},
    {"BANKBUDGET",
     "Id:key Id_File:int Id_Category:int Id_SubCategory:int Year:int January:real February:real March:real "
     "April:real May:real June:real July:real August:real September:real October:real November:real "
     "December:real Tag:text"},
    {"BANKSCHEDULE",
     "Id:key Id_File:int Id_Bank:int Id_Category:int Id_SubCategory:int OperationDate:text Title:text "
     "Reference:text OperationType:text Amount:real Automatic:int Executed:int AlarmDays:int NextDate:text "
     "CheckedDate:text Remark1:text Misc01:text Misc02:text Misc03:text Misc04:text Misc05:text Misc06:text "
     "Misc07:text Misc08:text Misc09:text Misc10:text Misc11:text Misc12:text Tag:text"},
    {"COMBOITEMS",
     "Id:key Id_File:int BankAccount_Misc01:text BankAccount_Misc02:text BankAccount_Misc03:text "
     "BankAccount_Misc04:text BankAccount_Misc05:text BankAccount_Misc06:text BankAccount_Misc07:text "
     "BankOperationType:text"},
    {"CUSTOMLAB",
     "Id:key Id_File:int BankAccount_Misc01:text BankAccount_Misc02:text BankAccount_Misc03:text "
     "BankAccount_Misc04:text BankAccount_Misc05:text BankAccount_Misc06:text BankAccount_Misc07:text"},
    {"BACKUP", "Id:key DateSav:text TimeSav:text Description:text Path:text"},
    {"OBJECT_CLASS", "ID:key Name:text"},
    {"OBJECT_ATTRIBUTE", "ID:key Name:text Type:int"},
    {"OBJECT_VAL_INT", "ID:key ID_CLASS:int ID_ATTRIBUTE:int USERID:int Value:int"},
    {"OBJECT_VAL_BIT", "ID:key ID_CLASS:int ID_ATTRIBUTE:int USERID:int Value:int"},
    {"OBJECT_VAL_OLE", "ID:key ID_CLASS:int ID_ATTRIBUTE:int USERID:int Value:blob"},
    {"OBJECT_VAL_STR", "ID:key ID_CLASS:int ID_ATTRIBUTE:int USERID:int Value:text"},
    {"OBJECT_VAL_REAL", "ID:key ID_CLASS:int ID_ATTRIBUTE:int USERID:int Value:real"},
    {"OBJECT_VAL_MEMO", "ID:key ID_CLASS:int ID_ATTRIBUTE:int USERID:int Value:text"},
    {"JOURNAL", "Id:key Id_File:int Caption:text StepDate:text Undone:int Changes:blob"},
    {"BANKSTATEMENT",
     "Id:key Id_File:int Id_Bank:int Number:int StatementDate:text OpeningBalance:real ClosingBalance:real State:int"},
    {"BANKRULE",
     "Id:key Id_File:int Pos:int Field:int MatchKind:int Pattern:text Id_Bank:int UseAmountFrom:int AmountFrom:real "
     "UseAmountTo:int AmountTo:real Id_Category:int Id_SubCategory:int NewTitle:text NewType:text Dismissed:int"},
};

// A table's columns as the live database declares them, in the words of dataModel.
QString liveColumns(Database& db, const QString& table) {
    QStringList out;
    QSqlQuery q = db.exec(QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?)"), {table});
    while (q.next()) {
        const QString type = q.value(1).toString().toUpper();
        const QString word = q.value(2).toInt() == 1 && type == QLatin1String("INTEGER") ? QStringLiteral("key")
                             : type == QLatin1String("INTEGER")                          ? QStringLiteral("int")
                             : type == QLatin1String("REAL")                             ? QStringLiteral("real")
                             : type == QLatin1String("TEXT")                             ? QStringLiteral("text")
                             : type == QLatin1String("BLOB")                             ? QStringLiteral("blob")
                                                                                         : type;
        out << q.value(0).toString() + QLatin1Char(':') + word;
    }
    return out.join(QLatin1Char(' '));
}

// The same on a server, whose catalogue gives the names as it folds them (lower case) and the types in
// its own words: an identity column is the key, bigint / integer / boolean are integers, dates and
// times are kept as such and count as the text the program reads them from.
QString serverColumns(Database& db, const QString& table) {
    QStringList out;
    QSqlQuery q = db.exec(QStringLiteral("SELECT column_name, data_type, is_identity FROM information_schema.columns "
                                         "WHERE table_schema = current_schema() AND table_name = lower(?) "
                                         "ORDER BY ordinal_position"),
                          {table});
    while (q.next()) {
        const QString type = q.value(1).toString();
        const QString word = q.value(2).toString() == QLatin1String("YES") ? QStringLiteral("key")
                             : type == QLatin1String("bigint") || type == QLatin1String("integer") ||
                                     type == QLatin1String("boolean")
                                 ? QStringLiteral("int")
                             : type == QLatin1String("double precision") ? QStringLiteral("real")
                             : type == QLatin1String("text") || type == QLatin1String("date") ||
                                     type.startsWith(QLatin1String("timestamp"))
                                 ? QStringLiteral("text")
                             : type == QLatin1String("bytea") ? QStringLiteral("blob")
                                                              : type;
        out << q.value(0).toString() + QLatin1Char(':') + word;
    }
    return out.join(QLatin1Char(' '));
}

// A distinct value for every column of a table, of the column's kind: what a row struct must read
// back member by member and write again unchanged.
QVariantMap distinctValues(const Schema::Table& t) {
    QVariantMap v;
    int n = 1;
    for (const Schema::Column& c : t.columns) {
        ++n;
        switch (c.type) {
        case Schema::ColType::AutoId: break;
        case Schema::ColType::Ref: v[c.name] = qint64(5'000'000'000LL + n); break;
        case Schema::ColType::Int: v[c.name] = n; break;
        case Schema::ColType::Bool: v[c.name] = 1; break;
        case Schema::ColType::Real: v[c.name] = n + 0.25; break;
        case Schema::ColType::Text: v[c.name] = QStringLiteral("t%1").arg(n); break;
        case Schema::ColType::Memo: v[c.name] = QStringLiteral("m%1\nsuite").arg(n); break;
        case Schema::ColType::Date:
        case Schema::ColType::DateTime: v[c.name] = QDate(2020, 1 + n % 12, 1 + n % 28).toString(Qt::ISODate); break;
        case Schema::ColType::Blob: v[c.name] = QByteArray("b") + QByteArray::number(n); break;
        }
    }
    return v;
}

// Writes a row with a distinct value in every column, reads it with Row::fromRecord and checks that
// Row::values() gives every column but the key back with its value, and that the key was read. A
// column that holds a kind takes its second kind (the first is the default a lost value falls to).
template <class Row, class Key>
void checkRowStruct(Database& db, const char* table, Key key, const char* kindColumn = nullptr) {
    const Schema::Table* t = Schema::table(QLatin1String(table));
    QVERIFY(t);
    QVariantMap stored = distinctValues(*t);
    if (kindColumn) {
        stored[QLatin1String(kindColumn)] = 2;
    }
    const qint64 id = insertRow(db, QLatin1String(table), stored);
    QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM %1 WHERE %2=?").arg(QLatin1String(table),
                                                                           QLatin1String(t->columns.front().name)),
                          {id});
    QVERIFY(q.next());
    const Row row = Row::fromRecord(q.record());
    QCOMPARE(key(row), id);
    const QVariantMap written = row.values();
    QCOMPARE(written.keys(), stored.keys());
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        const QVariant w = written.value(it.key());
        const QString got = w.typeId() == QMetaType::QDate   ? w.toDate().toString(Qt::ISODate)
                            : w.typeId() == QMetaType::Bool ? QString::number(w.toInt())
                                                            : w.toString();
        QVERIFY2(it.value().typeId() == QMetaType::QByteArray ? w.toByteArray() == it.value().toByteArray()
                                                              : got == it.value().toString(),
                 qPrintable(QStringLiteral("%1.%2: stored %3, written back %4")
                                .arg(QLatin1String(table), it.key(), it.value().toString(), got)));
    }
}

} // namespace

class SchemaTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The database holds exactly the tables and columns of the data model, in its order and with its
    // kinds, and references hold 64-bit values.
    void tablesOfTheDataModel() {
        Fixture f;
        QStringList expectedTables, liveTables;
        for (const auto& [table, columns] : dataModel) {
            expectedTables << QLatin1String(table);
            QCOMPARE(liveColumns(f.db(), QLatin1String(table)), QLatin1String(columns));
        }
        QSqlQuery q = f.db().exec(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name"));
        while (q.next()) {
            liveTables << q.value(0).toString();
        }
        expectedTables.sort();
        QCOMPARE(liveTables, expectedTables);
        const qint64 big = 5'000'000'000LL;
        f.db().execute("INSERT INTO BANKOPERATION (Id_File, Id_Bank) VALUES (?, ?)", {big, big});
        QCOMPARE(f.db().scalar("SELECT Id_Bank FROM BANKOPERATION"), big);
    }

    // Each row struct reads every column of its table and writes every one back.
    void rowStructsCoverTheirTables() {
        Fixture f;
        checkRowStruct<ProfileRow>(f.db(), "PROFILES", [](const ProfileRow& r) { return r.ID; });
        checkRowStruct<BankAccountRow>(f.db(), "BANKACCOUNT", [](const BankAccountRow& r) { return r.Id; });
        checkRowStruct<BankOperationRow>(f.db(), "BANKOPERATION", [](const BankOperationRow& r) { return r.Id; });
        checkRowStruct<BankCategoryRow>(f.db(), "BANKCATEGORY", [](const BankCategoryRow& r) { return r.Id; },
                                        "CategoryType");
        checkRowStruct<BankAutomaticRow>(f.db(), "BANKAUTOMATIC", [](const BankAutomaticRow& r) { return r.Id; },
                                         "OperationType");
        checkRowStruct<BankBudgetRow>(f.db(), "BANKBUDGET", [](const BankBudgetRow& r) { return r.Id; });
        checkRowStruct<BankScheduleRow>(f.db(), "BANKSCHEDULE", [](const BankScheduleRow& r) { return r.Id; });
        checkRowStruct<BackupRow>(f.db(), "BACKUP", [](const BackupRow& r) { return r.Id; });
    }

    // A column that is NULL, or missing from what a query selected, leaves its member's default, and
    // those defaults are the ones a new row gets (not 0 or an empty text where they differ).
    void nullOrMissingColumnsKeepTheDefaults() {
        Fixture f;
        f.db().execute("INSERT INTO BANKAUTOMATIC (Id_File, OperationType, Id_Bank, Frequency, Day) "
                       "VALUES (7, NULL, NULL, NULL, NULL)");
        f.db().execute("INSERT INTO BANKSCHEDULE (Id_File, Automatic, Amount) VALUES (7, NULL, NULL)");
        f.db().execute("INSERT INTO BANKCATEGORY (Id_File, CategoryType, Title) VALUES (7, NULL, 'Loisirs')");
        f.db().execute("INSERT INTO BANKACCOUNT (Id_File, Title, CurrencySymbol, Pos) VALUES (7, 'Courant', '$', 3)");

        QSqlQuery qa = f.db().exec("SELECT * FROM BANKAUTOMATIC");
        QVERIFY(qa.next());
        const BankAutomaticRow a = BankAutomaticRow::fromRecord(qa.record());
        QCOMPARE(a.Id_File, qint64(7));
        QCOMPARE(a.OperationType, AutomaticKind::Debit);
        QCOMPARE(a.Id_Bank, qint64(-1));
        QCOMPARE(a.Frequency, 1);
        QCOMPARE(a.Day, 1);

        QSqlQuery qs = f.db().exec("SELECT * FROM BANKSCHEDULE");
        QVERIFY(qs.next());
        const BankScheduleRow s = BankScheduleRow::fromRecord(qs.record());
        QCOMPARE(s.Automatic, true);
        QCOMPARE(s.Amount, 0.0);
        QVERIFY(!s.NextDate.isValid());

        QSqlQuery qc = f.db().exec("SELECT * FROM BANKCATEGORY");
        QVERIFY(qc.next());
        const BankCategoryRow c = BankCategoryRow::fromRecord(qc.record());
        QCOMPARE(c.CategoryType, CategoryType::Expense);
        QCOMPARE(c.Title, QStringLiteral("Loisirs"));

        // Only some columns selected: the others keep the struct's defaults.
        QSqlQuery qb = f.db().exec("SELECT Id, Title FROM BANKACCOUNT");
        QVERIFY(qb.next());
        const BankAccountRow b = BankAccountRow::fromRecord(qb.record());
        QVERIFY(b.Id > 0);
        QCOMPARE(b.Title, QStringLiteral("Courant"));
        QCOMPARE(b.Id_File, qint64(-1));
        QCOMPARE(b.Pos, 0);
        QCOMPARE(b.CurrencySymbol, QStringLiteral("€"));
    }

    // A file made by a newer program is refused with a French message and left byte for byte as it
    // was, whatever its journal mode (switching it to WAL would rewrite its header).
    void newerFileRefusedUntouched_data() {
        QTest::addColumn<QString>("journal");
        QTest::newRow("rollback journal") << "DELETE";
        QTest::newRow("write-ahead log") << "WAL";
    }
    void newerFileRefusedUntouched() {
        QFETCH(QString, journal);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("BANK.db"));
        {
            Database db(QStringLiteral("newer-maker"));
            db.open(path);
            db.execute(QStringLiteral("INSERT INTO PROFILES (LoginName) VALUES ('Famille')"));
            db.exec(QStringLiteral("PRAGMA journal_mode=") + journal);
            db.execute(QStringLiteral("PRAGMA user_version=%1").arg(Schema::version + 1));
            db.close();
        }
        const QByteArray before = bytesOf(path);
        QVERIFY(!before.isEmpty());
        Database db(QStringLiteral("newer-reader"));
        try {
            db.open(path);
            QFAIL("a newer file was opened");
        } catch (const DbError& e) {
            QVERIFY2(e.text().contains(QStringLiteral("version plus récente du programme")), qPrintable(e.text()));
            QVERIFY2(e.text().contains(QStringLiteral("version %1 de la base").arg(Schema::version + 1)),
                     qPrintable(e.text()));
        }
        QVERIFY(!db.isOpen());
        QCOMPARE(bytesOf(path), before);
    }

    // A file of version 1, as the first release wrote it, is brought to the current version: its rows
    // kept, and its schema the same as a new file's.
    void versionOneFileUpgraded() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("BANK.db"));
        QVERIFY(QFile::copy(QFINDTESTDATA("data/fixtures/version1.db"), path));
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        Database old(QStringLiteral("version-one"));
        old.open(path);
        QCOMPARE(old.scalar(QStringLiteral("PRAGMA user_version")), qint64(Schema::version));
        QCOMPARE(old.scalar(QStringLiteral("SELECT count(*) FROM BANKOPERATION WHERE Id_Bank=1")), qint64(2));
        QCOMPARE(old.value(QStringLiteral("SELECT Title FROM BANKACCOUNT WHERE Id=1")).toString(),
                 QStringLiteral("Courant"));
        QCOMPARE(old.value(QStringLiteral("SELECT RealBalance FROM BANKACCOUNT WHERE Id=1")).toDouble(), 100.0);
        QCOMPARE(old.value(QStringLiteral("SELECT CurrencySymbol FROM BANKACCOUNT WHERE Id=1")).toString(),
                 QStringLiteral("€"));
        Database fresh(QStringLiteral("fresh"));
        fresh.open(dir.filePath(QStringLiteral("new.db")));
        QCOMPARE(shape(old), shape(fresh));
        // Opened again, nothing is left to run.
        old.close();
        old.open(path);
        QCOMPARE(old.scalar(QStringLiteral("PRAGMA user_version")), qint64(Schema::version));
    }

    // A file of version 2 gets each account's currency symbol: the one of the sentence that the import
    // of another program's file wrote into the remark, which the rest of the remark keeps without it,
    // and the euro for the others.
    void currencySymbolTakenFromTheRemark_data() {
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("rest");
        const QString grisbi = QStringLiteral(". Les montants sont ceux de Grisbi, sans conversion.");
        const QString homebank = QStringLiteral(". Les montants sont ceux de HomeBank, sans conversion.");
        QTest::newRow("name and code") << "Devise du compte : Livre sterling (GBP)" + grisbi << "£" << "";
        QTest::newRow("after the notes")
            << "Ouvert à Boston\nCompte clos dans HomeBank.\nDevise du compte : U.S. Dollar (USD)" + homebank
            << "$" << "Ouvert à Boston\nCompte clos dans HomeBank.";
        QTest::newRow("bitcoin") << "Devise du compte : Bitcoin (XBT)" + homebank << "₿" << "";
        QTest::newRow("code alone") << "Devise du compte : CHF" + grisbi << "CHF" << "";
        QTest::newRow("symbol alone") << "Devise du compte : ₿" + grisbi << "₿" << "";
        QTest::newRow("before the user's words")
            << "Devise du compte : GBP" + grisbi + "\nà fermer" << "£" << "à fermer";
        QTest::newRow("no such sentence") << "Compte joint" << "€" << "Compte joint";
        QTest::newRow("the user's own words")
            << "Devise du compte : à voir avec la banque" << "€" << "Devise du compte : à voir avec la banque";
        QTest::newRow("empty") << "" << "€" << "";
    }
    void currencySymbolTakenFromTheRemark() {
        QFETCH(QString, remark);
        QFETCH(QString, symbol);
        QFETCH(QString, rest);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("BANK.db"));
        {
            // A version 2 file: today's schema without the column.
            Database db(QStringLiteral("version-two-maker"));
            db.open(path);
            db.execute(QStringLiteral("ALTER TABLE BANKACCOUNT DROP COLUMN CurrencySymbol"));
            db.execute(QStringLiteral("INSERT INTO BANKACCOUNT (Id_File, Title, Remark1) VALUES (1, 'Compte', ?)"),
                       {remark});
            db.execute(QStringLiteral("PRAGMA user_version=2"));
            db.close();
        }
        Database db(QStringLiteral("version-two"));
        db.open(path);
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA user_version")), qint64(Schema::version));
        QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM BANKACCOUNT"));
        QVERIFY(q.next());
        const BankAccountRow a = BankAccountRow::fromRecord(q.record());
        QCOMPARE(a.CurrencySymbol, symbol);
        QCOMPARE(a.Remark1, rest);
        QCOMPARE(a.Title, QStringLiteral("Compte"));
    }

    // Every step goes one version further than the one before it, and the last one reaches ours.
    // A new server database gets the tables and columns of the data model, its version, and 64-bit
    // references; opening it again changes nothing.
    void serverDatabaseOfTheDataModel() {
        TestServer server;
        if (!server.available()) {
            QSKIP(TestServer::skipReason);
        }
        Database db(QStringLiteral("schema_server"));
        db.openServer(server.settings());
        QCOMPARE(db.dialect(), SqlDialect::PostgreSQL);
        QStringList expectedTables, liveTables;
        for (const auto& [table, columns] : dataModel) {
            expectedTables << QString::fromLatin1(table).toLower();
            QCOMPARE(serverColumns(db, QLatin1String(table)), QString::fromLatin1(columns).toLower());
        }
        QSqlQuery q = db.exec(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE "
                                             "table_schema = current_schema() AND table_name <> 'cartovanel_schema' "
                                             "ORDER BY table_name"));
        while (q.next()) {
            liveTables << q.value(0).toString();
        }
        expectedTables.sort();
        QCOMPARE(liveTables, expectedTables);
        QCOMPARE(Schema::storedVersion(db), Schema::version);
        const qint64 big = 5'000'000'000LL;
        db.execute("INSERT INTO BANKOPERATION (Id_File, Id_Bank, Title) VALUES (?, ?, ?)", {big, big, QStringLiteral("Loyer")});
        const qint64 id = db.scalar("SELECT Id FROM BANKOPERATION");
        QVERIFY(id > 0);
        db.close();
        db.openServer(server.settings());
        QCOMPARE(db.scalar("SELECT Id_Bank FROM BANKOPERATION WHERE Id = ?", {id}), big);
        QCOMPARE(db.scalar("SELECT count(*) FROM CARTOVANEL_SCHEMA"), 1);
        // The key goes on from the row written, as on a file.
        QVERIFY(db.insert("INSERT INTO BANKOPERATION (Id_File, Id_Bank) VALUES (?, ?)", {1, 1}) > id);
    }

    // A server database made by a newer program is refused before anything is written; a connection
    // that fails says so in French and never repeats the password it was given.
    void serverRefusals() {
        TestServer server;
        if (!server.available()) {
            QSKIP(TestServer::skipReason);
        }
        {
            Database db(QStringLiteral("schema_server"));
            db.openServer(server.settings());
            db.execute("UPDATE CARTOVANEL_SCHEMA SET Version = ?", {Schema::version + 1});
            db.close();
            try {
                db.openServer(server.settings());
                QFAIL("a newer database was opened");
            } catch (const DbError& e) {
                QVERIFY(e.text().contains(QStringLiteral("version plus récente")));
            }
            QVERIFY(!db.isOpen());
        }
        const QString secret = QStringLiteral("Secret-du-foyer-42");
        Database other(QStringLiteral("schema_server_refused"));
        try {
            other.openServer(server.with(QStringLiteral("base_absente"), QStringLiteral("personne")), secret);
            QFAIL("a connection to a missing database succeeded");
        } catch (const DbError& e) {
            QVERIFY2(e.text().startsWith(QStringLiteral("La connexion au serveur PostgreSQL")), qPrintable(e.text()));
            QVERIFY(!e.text().contains(secret));
            QVERIFY(!e.detail().contains(secret));
        }
        ServerSettings badSsl = server.settings();
        badSsl.sslMode = QStringLiteral("prefer;host=ailleurs");
        try {
            other.openServer(badSsl);
            QFAIL("an unknown SSL mode was passed on");
        } catch (const DbError& e) {
            QVERIFY(e.text().contains(QStringLiteral("mode SSL")));
        }
    }

    void stepsInOrder() {
        int previous = 1;
        for (const Schema::Step& s : Schema::steps()) {
            QCOMPARE(s.to, previous + 1);
            previous = s.to;
        }
        QCOMPARE(previous, Schema::version);
    }

    void scalarGivesMinusOneWithoutValue() {
        Fixture f;
        QCOMPARE(f.db().scalar("SELECT Id FROM PROFILES"), qint64(-1));
        QCOMPARE(f.db().scalar("SELECT MAX(Pos) FROM BANKACCOUNT"), qint64(-1));
        f.db().execute("INSERT INTO PROFILES (LoginName) VALUES ('a')");
        QCOMPARE(f.db().scalar("SELECT count(*) FROM PROFILES"), qint64(1));
    }

    // Accounts and standing orders share their twelve free fields: each one is written and read back in
    // its own column.
    void freeFieldsRoundTrip() {
        Fixture f;
        BankAccountRow a;
        a.Id_File = 1;
        a.Title = "Courant";
        BankScheduleRow s;
        s.Id_File = 1;
        s.Title = "Loyer";
        QStringList texts;
        for (int i = 1; i <= 12; ++i) {
            texts << QStringLiteral("champ %1").arg(i);
        }
        QString* accountFields[] = {&a.Misc01, &a.Misc02, &a.Misc03, &a.Misc04, &a.Misc05, &a.Misc06,
                                    &a.Misc07, &a.Misc08, &a.Misc09, &a.Misc10, &a.Misc11, &a.Misc12};
        QString* scheduleFields[] = {&s.Misc01, &s.Misc02, &s.Misc03, &s.Misc04, &s.Misc05, &s.Misc06,
                                     &s.Misc07, &s.Misc08, &s.Misc09, &s.Misc10, &s.Misc11, &s.Misc12};
        for (int i = 0; i < 12; ++i) {
            *accountFields[i] = texts[i];
            *scheduleFields[i] = texts[i];
        }
        const qint64 accountId = insertRow(f.db(), "BANKACCOUNT", a.values());
        const qint64 scheduleId = insertRow(f.db(), "BANKSCHEDULE", s.values());
        for (int i = 1; i <= 12; ++i) {
            const QString column = QStringLiteral("Misc%1").arg(i, 2, 10, QLatin1Char('0'));
            QCOMPARE(
                f.db().value("SELECT " + column + " FROM BANKACCOUNT WHERE Id=?", {accountId}).toString(),
                texts[i - 1]);
            QCOMPARE(
                f.db().value("SELECT " + column + " FROM BANKSCHEDULE WHERE Id=?", {scheduleId}).toString(),
                texts[i - 1]);
        }

        QSqlQuery qa = f.db().exec("SELECT * FROM BANKACCOUNT WHERE Id=?", {accountId});
        QVERIFY(qa.next());
        const BankAccountRow readA = BankAccountRow::fromRecord(qa.record());
        QSqlQuery qs = f.db().exec("SELECT * FROM BANKSCHEDULE WHERE Id=?", {scheduleId});
        QVERIFY(qs.next());
        const BankScheduleRow readS = BankScheduleRow::fromRecord(qs.record());
        const QString readAccount[] = {readA.Misc01, readA.Misc02, readA.Misc03, readA.Misc04,
                                       readA.Misc05, readA.Misc06, readA.Misc07, readA.Misc08,
                                       readA.Misc09, readA.Misc10, readA.Misc11, readA.Misc12};
        const QString readSchedule[] = {readS.Misc01, readS.Misc02, readS.Misc03, readS.Misc04,
                                        readS.Misc05, readS.Misc06, readS.Misc07, readS.Misc08,
                                        readS.Misc09, readS.Misc10, readS.Misc11, readS.Misc12};
        for (int i = 0; i < 12; ++i) {
            QCOMPARE(readAccount[i], texts[i]);
            QCOMPARE(readSchedule[i], texts[i]);
        }
    }
};

CARTOVANEL_TEST(SchemaTest)
#include "SchemaTest.moc"
