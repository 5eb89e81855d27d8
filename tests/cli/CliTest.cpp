// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/Format.h"
#include "data/Money.h"
#include "exchange/CsvProfiles.h"
#include "folders/Password.h"
#include "ledger/Ledger.h"
#include "support/Fixture.h"
#include "support/TestMain.h"
#include "support/TestServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QUrl>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

struct Run {
    int status = -1;
    QString out, err;
};

QString fixture(const char* name) {
    return QFINDTESTDATA(QStringLiteral("exchange/fixtures/") + QLatin1String(name));
}

// A data root with a folder "Famille" and its account "Courant", and the program run over it.
struct CliFixture : Fixture {
    CliFixture() {
        folder = addFolder(QStringLiteral("Famille"));
        Ledger ledger(bank(), &dm1());
        BankAccountRow r = bank().newBankAccount();
        r.Title = QStringLiteral("Courant");
        account = ledger.createBankAccount(r, false);
    }

    Run run(const QStringList& args) const {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CARTOVANEL_HOME"), root());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(COMPTE_CLI), args);
        p.waitForFinished(120000);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    Run import(const QString& file, const QStringList& more = {}) const {
        return run(QStringList{"import", file, "--folder", "Famille", "--account", "Courant"} + more);
    }
    qint64 operations() const { return count("BANKOPERATION", "Id_Bank=? AND Id_Automatic<>-99", {account}); }
    void write(const QString& name, const QByteArray& bytes) const {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    qint64 folder = -1, account = -1;
};

} // namespace

class CliTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // undo, redo and history work on the folder's journal, which the program's commands wrote: after
    // the process ends, the rows are as the step left them.
    void undoRedoHistory() {
        CliFixture f;
        {
            Ledger ledger(f.bank(), &f.dm1());
            for (const char* title : {"Loyer mars", "Loyer avril"}) {
                BankOperationRow o;
                o.Id_File = f.folder;
                o.Id_Bank = f.account;
                o.Title = QString::fromUtf8(title);
                o.Amount = -700;
                o.OperationDate = QDate(2026, 3, 1);
                ledger.InsertBankOperation(o);
            }
        }
        Run r = f.run({"history", "--folder", "Famille"});
        QCOMPARE(r.status, 0);
        QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(lines.size() >= 3);
        QVERIFY2(lines[0].startsWith(QStringLiteral("Famille\t")), qPrintable(lines[0]));
        QVERIFY2(lines[0].endsWith(QStringLiteral("\tsaisie de « Loyer avril »\tfaite")), qPrintable(lines[0]));
        QVERIFY2(lines[1].endsWith(QStringLiteral("\tsaisie de « Loyer mars »\tfaite")), qPrintable(lines[1]));
        r = f.run({"history", "--folder", "Famille", "--json"});
        QCOMPARE(r.status, 0);
        const QJsonObject newest = QJsonDocument::fromJson(r.out.section(QLatin1Char('\n'), 0, 0).toUtf8()).object();
        QCOMPARE(newest.value(QStringLiteral("step")).toString(), QStringLiteral("saisie de « Loyer avril »"));
        QCOMPARE(newest.value(QStringLiteral("folder")).toString(), QStringLiteral("Famille"));
        QCOMPARE(newest.value(QStringLiteral("undone")), QJsonValue(false));
        QVERIFY(newest.value(QStringLiteral("id")).isDouble());

        r = f.run({"undo"});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringLiteral("Annulé : saisie de « Loyer avril »\n"));
        QCOMPARE(f.operations(), qint64(1));
        QVERIFY(sameMoney(f.bank().bankAccount(f.account)->EstimatedBalance, -700));
        r = f.run({"history"});
        QVERIFY2(r.out.section(QLatin1Char('\n'), 0, 0).endsWith(QStringLiteral("\tannulée")), qPrintable(r.out));
        r = f.run({"redo", "--folder", "Famille"});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringLiteral("Rétabli : saisie de « Loyer avril »\n"));
        QCOMPARE(f.operations(), qint64(2));
        QVERIFY(sameMoney(f.bank().bankAccount(f.account)->EstimatedBalance, -1400));
        r = f.run({"redo", "--folder", "Famille"});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QStringLiteral("Rien à rétablir")), qPrintable(r.err));

        f.addFolder(QStringLiteral("Autre"), false);
        r = f.run({"undo"});
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains(QStringLiteral("--folder")), qPrintable(r.err));
        QCOMPARE(f.operations(), qint64(2));
    }

    void importTwiceAddsNothing() {
        CliFixture f;
        Run r = f.import(fixture("quicken_us.qif"));
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringLiteral("6 opérations importées, 0 doublon ignoré, 0 ligne illisible\n"));
        QCOMPARE(f.operations(), 6);
        r = f.import(fixture("quicken_us.qif"));
        QCOMPARE(r.out, QStringLiteral("0 opération importée, 6 doublons ignorés, 0 ligne illisible\n"));
        QCOMPARE(f.operations(), 6);
        r = f.import(fixture("quicken_us.qif"), {"--duplicates", "keep"});
        QCOMPARE(r.out, QStringLiteral("6 opérations importées, 6 doublons importés, 0 ligne illisible\n"));
        QCOMPARE(f.operations(), 12);

        r = f.run({"accounts", "--folder", "Famille"});
        QCOMPARE(r.status, 0);
        const double estimated = f.db().value("SELECT SUM(Amount) FROM BANKOPERATION WHERE Id_Bank=?", {f.account}).toDouble();
        // The file says which records are cleared ("CX", "C*"): only those count in the real balance.
        const double real = f.db().value("SELECT SUM(Amount) FROM BANKOPERATION WHERE Id_Bank=? AND Checked=TRUE",
                                         {f.account}).toDouble();
        QCOMPARE(real, 2 * (-1234.56 + 5762.36));
        QCOMPARE(r.out, QStringLiteral("Courant\t%1\t%2\t%3\n")
                            .arg(Format::amount(real), Format::amount(estimated), Format::amount(estimated - real)));
    }

    void bankCsvAndUnreadableLines() {
        CliFixture f;
        Run r = f.import(fixture("bank_fr.csv"));
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringLiteral("4 opérations importées, 0 doublon ignoré, 0 ligne illisible\n"));
        f.write("bad.csv", "Date;Titre;Montant\n01/02/2008;Bon;-1,00\n31/02/2008;Date fausse;-2,00\n02/02/2008;Montant faux;abc\n");
        // Refused lines: the rest is imported, and the exit status says that some of the file is missing.
        r = f.import(f.dir.filePath("bad.csv"));
        QCOMPARE(r.status, 3);
        QCOMPARE(r.out, QStringLiteral("1 opération importée, 0 doublon ignoré, 2 lignes illisibles\n"));
        QVERIFY2(r.err.contains(QStringLiteral("ligne 3 : date illisible")), qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("ligne 4 : montant illisible")), qPrintable(r.err));
        // Again: the good line is a duplicate left out, the others still refused.
        r = f.import(f.dir.filePath("bad.csv"));
        QCOMPARE(r.status, 3);
        QCOMPARE(r.out, QStringLiteral("0 opération importée, 1 doublon ignoré, 2 lignes illisibles\n"));
        // Nothing readable at all.
        f.write("none.csv", "Date;Titre;Montant\nhier;A;-1,00\n");
        r = f.import(f.dir.filePath("none.csv"));
        QCOMPARE(r.status, 3);
        QCOMPARE(r.out, QStringLiteral("0 opération importée, 0 doublon ignoré, 1 ligne illisible\n"));
        // Text after a date is a remark on a line that is imported: no refusal.
        f.write("site.qif", "!Type:Bank\nD03/25/099Share Withdrawal\nT-10.00\nPRetrait\n^\n");
        r = f.import(f.dir.filePath("site.qif"));
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringLiteral("1 opération importée, 0 doublon ignoré, 0 ligne illisible\n"));
        QVERIFY2(r.err.contains(QStringLiteral("ligne 2 : texte après la date laissé de côté « Share Withdrawal »")),
                 qPrintable(r.err));
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM BANKOPERATION WHERE OperationDate='1999-03-25'"), 1);
    }

    // The QIF, text and bank CSV files go through the statement import: each one recorded with its
    // format and counts, the journal's step naming the file, the same file again found as duplicates and
    // said to be imported before, and the import taken back whole.
    void importsAreRecorded_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("lines");
        QTest::newRow("QIF") << fixture("quicken_us.qif") << "QIF" << 6;
        QTest::newRow("text") << fixture("bank_fr.csv") << "texte" << 4;
        QTest::newRow("bank CSV") << QFINDTESTDATA("exchange/fixtures/statements/societe_generale.csv") << "CSV" << 2;
    }
    void importsAreRecorded() {
        QFETCH(QString, file);
        QFETCH(QString, format);
        QFETCH(int, lines);
        CliFixture f;
        Run r = f.import(file);
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringLiteral("%1 opérations importées, 0 doublon ignoré, 0 ligne illisible\n").arg(lines));
        const QString name = QFileInfo(file).fileName();
        r = f.run({"history", "--folder", "Famille"});
        QVERIFY2(r.out.contains(QStringLiteral("import du relevé « %1 »").arg(name)), qPrintable(r.out));
        r = f.import(file);
        QCOMPARE(r.out, QStringLiteral("0 opération importée, %1 doublons ignorés, 0 ligne illisible\n").arg(lines));
        QVERIFY2(r.err.contains(QStringLiteral("déjà été importé")), qPrintable(r.err));
        QCOMPARE(f.operations(), qint64(lines));
        r = f.run({"imports", "--folder", "Famille"});
        const QStringList rows = r.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(rows.size(), 2);
        const QStringList first = rows.last().split('\t');
        QCOMPARE(first.mid(2), (QStringList{name, format, QString::number(lines), QString::number(lines), "0", "0"}));
        QCOMPARE(f.run({"undo-import", first[0], "--folder", "Famille"}).status, 0);
        QCOMPARE(f.operations(), qint64(0));
    }

    // --card-date dates a card payment by the day its label writes, in the year before for December.
    void cardDateOption() {
        CliFixture f;
        f.write("carte.csv", "Jour;Texte;Somme\n05/01/2025;CB AMAZON 30/12;-9,99\n06/01/2025;VIR 01/01;10,00\n");
        const Run r = f.import(f.dir.filePath("carte.csv"), {"--columns", "date=1,titre=2,montant=3", "--skip", "1", "--card-date"});
        QCOMPARE(r.status, 0);
        QCOMPARE(f.db().value("SELECT OperationDate FROM BANKOPERATION WHERE Title='CB AMAZON 30/12'").toString(),
                 QStringLiteral("2024-12-30"));
        QCOMPARE(f.db().value("SELECT OperationDate FROM BANKOPERATION WHERE Title='VIR 01/01'").toString(),
                 QStringLiteral("2025-01-06"));
    }

    // A bank's CSV read with the columns given, then with the same columns saved as a profile; one block
    // of a QIF file with several accounts.
    void statementOptions() {
        CliFixture f;
        f.write("banque.csv", "Relev\xc3\xa9 du compte\nexport\nA|B|C|D|E\n01/02/2024|x|LOYER|750,00|\n"
                              "02/02/2024|y|PAIE||2 000,00\n");
        Run r = f.import(f.dir.filePath("banque.csv"), {"--columns", "date=1,titre=3,debit=4,credit=5", "--skip", "3"});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringLiteral("2 opérations importées, 0 doublon ignoré, 0 ligne illisible\n"));
        QCOMPARE(f.db().value("SELECT SUM(Amount) FROM BANKOPERATION WHERE Id_Bank=? AND Id_Automatic<>-99", {f.account})
                     .toDouble(),
                 1250.0);
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM BANKOPERATION WHERE Title='LOYER' AND Amount=-750"), 1);

        {
            Statement::CsvProfileStore store(f.obj(), f.folder);
            QString error;
            store.save({QStringLiteral("Ma banque"), *Statement::parseCsvColumns(QStringLiteral("date=1,titre=3,debit=4,credit=5"), 3, &error), {}});
        }
        r = f.import(f.dir.filePath("banque.csv"), {"--profile", "ma banque"});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringLiteral("0 opération importée, 2 doublons ignorés, 0 ligne illisible\n"));
        r = f.import(f.dir.filePath("banque.csv"), {"--profile", "Inconnu"});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QStringLiteral("Ma banque")), qPrintable(r.err));
        r = f.import(f.dir.filePath("banque.csv"), {"--columns", "date=1,prix=3"});
        QCOMPARE(r.status, 2);
        r = f.import(f.dir.filePath("banque.csv"), {"--skip", "3"});
        QCOMPARE(r.status, 2);

        r = f.import(fixture("two_accounts.qif"), {"--qif-account", "Livret bleu"});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringLiteral("2 opérations importées, 0 doublon ignoré, 0 ligne illisible\n"));
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM BANKOPERATION WHERE Title LIKE 'Int%r%ts'"), 1);
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM BANKOPERATION WHERE Title LIKE 'Cin%'"), 0);
        r = f.import(fixture("two_accounts.qif"), {"--qif-account", "PEL"});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QStringLiteral("« Livret bleu »")), qPrintable(r.err));
    }

    // The version of the build, without touching the data root.
    void version() {
        CliFixture f;
        const Run r = f.run({"--version"});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringLiteral("compte-cli (Cartovanel) %1\n").arg(QLatin1String(CARTOVANEL_VERSION)));
        QVERIFY(QString::fromLatin1(CARTOVANEL_VERSION).contains(QLatin1Char('.')));
        const Run help = f.run({"--help"});
        QVERIFY2(help.out.contains(QStringLiteral("--version")), qPrintable(help.out));
        QVERIFY2(help.out.contains(QStringLiteral("3 importation faite sauf des lignes illisibles")), qPrintable(help.out));
        const Run importHelp = f.run({"import", "--help"});
        QVERIFY2(importHelp.out.contains(QStringLiteral("3 quand des lignes illisibles")), qPrintable(importHelp.out));
    }

    void ambiguousDatesNeedAnOrder() {
        CliFixture f;
        Run r = f.import(fixture("ambiguous.qif"));
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QStringLiteral("--date-order")), qPrintable(r.err));
        QCOMPARE(f.operations(), 0);
        r = f.import(fixture("ambiguous.qif"), {"--date-order", "mdy"});
        QCOMPARE(r.status, 0);
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM BANKOPERATION WHERE OperationDate='2005-01-02'"), 1);
    }

    void exportBetweenDates() {
        CliFixture f;
        QCOMPARE(f.import(fixture("own.qif")).status, 0);
        const QString out = f.dir.filePath("mars.csv");
        Run r = f.run({"export", out, "--folder", "Famille", "--account", "Courant", "--from", "16/03/2008", "--to",
                       "31/03/2008"});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringLiteral("2 opérations exportées\n"));
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("Date;Titre;R\xE9"));
        QVERIFY(bytes.contains("20/03/2008;Salaire mars;;;2150,00;Salaire;Oui\r\n"));
        QVERIFY(!bytes.contains("Loyer"));

        const QString qif = f.dir.filePath("tout.qif");
        r = f.run({"export", qif, "--folder", "Famille", "--account", "Courant"});
        QCOMPARE(r.out, QStringLiteral("4 opérations exportées\n"));
        r = f.run({"export", out, "--folder", "Famille", "--account", "Courant", "--from", "2008-03-16"});
        QCOMPARE(r.status, 2);
    }

    // Refusals: each says why in French, exits non-zero and writes nothing.
    void refusals_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("no command") << QStringList{} << 2 << "Indiquez une commande";
        QTest::newRow("unknown option") << QStringList{"accounts", "--folder", "Famille", "--vite"} << 2 << "Option inconnue";
        QTest::newRow("bad format") << QStringList{"import", "x", "--folder", "Famille", "--account", "Courant", "--format", "ofx"}
                                    << 2 << "--format";
        QTest::newRow("unknown folder") << QStringList{"accounts", "--folder", "Autre"} << 1 << "Aucun dossier";
        QTest::newRow("unknown account") << QStringList{"import", "x.qif", "--folder", "Famille", "--account", "Livret"} << 1
                                         << "pas de compte";
        QTest::newRow("forecast over no month") << QStringList{"forecast", "--folder", "Famille", "--months", "0"} << 2
                                                << "--months attend un nombre de mois de 1 à 24";
        QTest::newRow("forecast over too long") << QStringList{"forecast", "--folder", "Famille", "--months", "25"} << 2
                                                << "--months attend";
        QTest::newRow("forecast of no account") << QStringList{"forecast", "--folder", "Famille", "--account", "Livret"}
                                                << 1 << "pas de compte";
        QTest::newRow("missing file") << QStringList{"import", "/nonexistent/x.qif", "--folder", "Famille", "--account", "Courant"}
                                      << 1 << "Impossible de lire";
    }
    void refusals() {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, message);
        CliFixture f;
        const Run r = f.run(args);
        QCOMPARE(r.status, status);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(f.operations(), 0);
    }

    void hostileFile() {
        CliFixture f;
        f.write("junk.qif", QByteArray(4096, '\x01') + QByteArray(10, '\0'));
        Run r = f.import(f.dir.filePath("junk.qif"));
        QCOMPARE(r.status, 1);
        QVERIFY(r.err.contains(QStringLiteral("binaires")));
        f.write("long.csv", "Date;Montant\n" + QByteArray(10 * 1024 * 1024, '1'));
        r = f.import(f.dir.filePath("long.csv"));
        QCOMPARE(r.status, 1);
        QCOMPARE(f.operations(), 0);
    }

    // The stored password as this program writes it, and in the plain form of older files (which the
    // first successful opening replaces by its hash).
    void folderPassword_data() {
        QTest::addColumn<bool>("hashed");
        QTest::newRow("hash") << true;
        QTest::newRow("plain, older form") << false;
    }
    void folderPassword() {
        QFETCH(bool, hashed);
        CliFixture f;
        ProfileRow p = *f.dm1().profile(f.folder);
        p.LoginPassword = hashed ? Password::hash(QStringLiteral("secret")) : QStringLiteral("secret");
        f.dm1().updateProfile(p);
        Run r = f.run({"accounts", "--folder", "Famille"});
        QCOMPARE(r.status, 1);
        QVERIFY(r.err.contains(QStringLiteral("--password-file")));
        f.write("wrong", "faux\n");
        r = f.run({"accounts", "--folder", "Famille", "--password-file", f.dir.filePath("wrong")});
        QCOMPARE(r.status, 1);
        QVERIFY(r.err.contains(QStringLiteral("incorrect")));
        f.write("right", "secret\n");
        QCOMPARE(f.dm1().profile(f.folder)->LoginPassword == QStringLiteral("secret"), !hashed);
        r = f.run({"accounts", "--folder", "Famille", "--password-file", f.dir.filePath("right")});
        QCOMPARE(r.status, 0);
        QVERIFY(r.out.startsWith(QStringLiteral("Courant\t")));
        // A reading command writes nothing, the hash included: the next command that writes does it.
        QCOMPARE(f.dm1().profile(f.folder)->LoginPassword == QStringLiteral("secret"), !hashed);
        r = f.run({"run-standing-orders", "--folder", "Famille", "--password-file", f.dir.filePath("right")});
        QCOMPARE(r.status, 0);
        const QString stored = f.dm1().profile(f.folder)->LoginPassword;
        QVERIFY(Password::isHash(stored));
        QCOMPARE(Password::check(stored, QStringLiteral("secret")), Password::Match::Yes);
    }

    // Wrong passwords are counted across runs, with the window's: after five in a row the next run waits
    // before it checks, and a right one starts the count again.
    void wrongPasswordsSlowDown() {
        CliFixture f;
        ProfileRow p = *f.dm1().profile(f.folder);
        p.LoginPassword = Password::hash(QStringLiteral("secret"));
        f.dm1().updateProfile(p);
        f.write("wrong", "faux\n");
        f.write("right", "secret\n");
        const QStringList wrong{"accounts", "--folder", "Famille", "--password-file", f.dir.filePath("wrong")};
        const Password::Tries tries(Password::Tries::fileIn(f.root()));
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(f.run(wrong).status, 1);
        }
        QCOMPARE(tries.waitSeconds(f.folder, QDateTime::currentDateTime().addMSecs(-200)), 1);
        QElapsedTimer waited;
        waited.start();
        const Run r = f.run({"accounts", "--folder", "Famille", "--password-file", f.dir.filePath("right")});
        QVERIFY(waited.elapsed() >= 800);
        QCOMPARE(r.status, 0);
        QCOMPARE(tries.waitSeconds(f.folder, QDateTime::currentDateTime()), 0);
        QCOMPARE(f.run(wrong).status, 1);
        QCOMPARE(tries.waitSeconds(f.folder, QDateTime::currentDateTime()), 0);
    }

    // While the program has the database open, the tool leaves it alone.
    void lockedDatabase() {
        CliFixture f;
        f.core->lockDatabase();
        const Run r = f.import(fixture("own.qif"));
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QStringLiteral("déjà utilisée")), qPrintable(r.err));
        QCOMPARE(f.operations(), 0);
    }

    // A second data root whose database is a link to the first one's, or whose database folder is a
    // link to it, meets the first one's lock.
    void lockedThroughALink_data() {
        QTest::addColumn<bool>("linkFolder");
        QTest::newRow("database file linked") << false;
        QTest::newRow("database folder linked") << true;
    }
    void lockedThroughALink() {
        QFETCH(bool, linkFolder);
        CliFixture f;
        f.core->lockDatabase();
        const QString first = QFileInfo(f.core->databasePath()).absoluteFilePath();
        QTemporaryDir other;
        const QString linked = other.filePath(QStringLiteral("Data/Access/BANK.db"));
        if (linkFolder) {
            QVERIFY(QDir().mkpath(other.filePath(QStringLiteral("Data"))));
            QVERIFY(QFile::link(QFileInfo(first).absolutePath(), other.filePath(QStringLiteral("Data/Access"))));
        } else {
            QVERIFY(QDir().mkpath(QFileInfo(linked).absolutePath()));
            QVERIFY(QFile::link(first, linked));
        }
        QFile qif(fixture("own.qif"));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CARTOVANEL_HOME"), other.path());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(COMPTE_CLI), {"import", qif.fileName(), "--folder", "Famille", "--account", "Courant"});
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitCode(), 1);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(err.contains(QStringLiteral("déjà utilisée")), qPrintable(err));
        QCOMPARE(f.operations(), 0);
    }

    // A data root the tool makes is private, as the window's is, whatever the caller's umask; one left
    // open by an older version is closed.
    void privateDataRoot_data() {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new root") << false;
        QTest::newRow("root left open") << true;
    }
    void privateDataRoot() {
        QFETCH(bool, existing);
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("Cartovanel"));
        if (existing) {
            QVERIFY(QDir().mkpath(root + "/Data"));
            QFile open(root + "/compte.ini");
            QVERIFY(open.open(QIODevice::WriteOnly));
            open.close();
            QVERIFY(QFile::setPermissions(root, QFileDevice::Permissions(0x7755)));
            QVERIFY(QFile::setPermissions(root + "/Data", QFileDevice::Permissions(0x7755)));
            QVERIFY(QFile::setPermissions(root + "/compte.ini", QFileDevice::Permissions(0x6644)));
        }
        const mode_t before = ::umask(022);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CARTOVANEL_HOME"), root);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(COMPTE_CLI), {QStringLiteral("folders")});
        const bool finished = p.waitForFinished(120000);
        ::umask(before);
        QVERIFY(finished);
        QCOMPARE(p.exitCode(), 0);
        const auto mode = [](const QString& path) {
            struct stat st {};
            return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
        };
        QCOMPARE(mode(root), 0700);
        QCOMPARE(mode(root + "/Data"), 0700);
        QCOMPARE(mode(root + "/Data/Access"), 0700);
        QCOMPARE(mode(root + "/Data/Access/BANK.db"), 0600);
        QCOMPARE(mode(root + "/db.ini"), 0600);
        if (existing) {
            QCOMPARE(mode(root + "/compte.ini"), 0600);
        }
    }

    // The folder list, and the balances of each folder the tool may read (a protected one only with
    // its password).
    // The whole database goes to a server, once (a second copy onto it is refused, --replace makes
    // it), and to a file; a password written in the address is refused without being repeated.
    void migrate() {
        TestServer server;
        if (!server.available()) {
            QSKIP(TestServer::skipReason);
        }
        CliFixture f;
        const ServerSettings& s = server.settings();
        const QString url = QStringLiteral("postgresql://%1@localhost/%2?host=%3")
                                .arg(s.user, s.database, QString::fromLatin1(QUrl::toPercentEncoding(s.host)));
        Run r = f.run({"migrate", "--to", url});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(QStringLiteral("BANKACCOUNT : 1 lignes")), qPrintable(r.out));
        QVERIFY(r.out.contains(QStringLiteral("comparées une à une")));
        r = f.run({"migrate", "--to", url});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QStringLiteral("contient déjà des données")), qPrintable(r.err));
        r = f.run({"migrate", "--to", url, "--replace"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        r = f.run({"migrate", "--to", f.dir.filePath(QStringLiteral("copie.db"))});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QVERIFY(QFile::exists(f.dir.filePath(QStringLiteral("copie.db"))));
        r = f.run({"migrate", "--to", "postgresql://marie:Secret42@nas/comptes"});
        QCOMPARE(r.status, 1);
        QVERIFY(r.err.contains(QStringLiteral("~/.pgpass")));
        QVERIFY(!r.err.contains(QStringLiteral("Secret42")));
    }

    void foldersAndBalances() {
        CliFixture f;
        Ledger ledger(f.bank(), &f.dm1());
        for (const auto& [amount, checked] : {std::pair{-40.25, true}, std::pair{1200.0, false}}) {
            BankOperationRow o = f.bank().newBankOperation();
            o.Id_File = f.folder;
            o.Id_Bank = f.account;
            o.Amount = amount;
            o.Checked = checked;
            o.Title = QStringLiteral("Op");
            o.OperationDate = QDate(2026, 12, 1);
            ledger.InsertBankOperation(o);
        }
        const qint64 other = f.addFolder(QStringLiteral("Secret"), false);
        ProfileRow p = *f.dm1().profile(other);
        p.LoginPassword = Password::hash(QStringLiteral("pw"));
        f.dm1().updateProfile(p);

        Run r = f.run({"folders"});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringLiteral("Famille\t1\tnon\nSecret\t0\toui\n"));

        r = f.run({"balances"});
        QCOMPARE(r.status, 0);
        const QString expected = QStringLiteral("Dossier\tFamille\nCourant\t%1\t%2\t%3\nTotal\t%1\t%2\t%3\n")
                                     .arg(Format::amount(-40.25), Format::amount(1159.75), Format::amount(1200));
        QCOMPARE(r.out, expected);
        QVERIFY2(r.err.contains(QStringLiteral("Dossier Secret laissé de côté")), qPrintable(r.err));

        r = f.run({"balances", "--folder", "Secret"});
        QCOMPARE(r.status, 1);
        f.write("pw", "pw\n");
        r = f.run({"balances", "--folder", "Secret", "--password-file", f.dir.filePath("pw")});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringLiteral("Dossier\tSecret\nTotal\t%1\t%1\t%1\n").arg(Format::amount(0)));
    }

    // An encrypted backup holds nothing readable; its restore needs the passphrase, and a wrong one or a
    // changed file is refused with nothing changed.
    void encryptedBackup() {
        CliFixture f;
        f.write("phrase", "une phrase secrète\n");
        f.write("autre", "une autre phrase\n");
        const QString archive = f.dir.filePath("chiffree.bkp");
        Run r = f.run({"backup", archive, "--encrypt"});
        QCOMPARE(r.status, 2);
        QVERIFY(r.err.contains(QStringLiteral("--passphrase-file")));
        r = f.run({"backup", archive, "--encrypt", "--passphrase-file", f.dir.filePath("phrase")});
        QCOMPARE(r.status, 0);
        QVERIFY2(r.out.startsWith(QStringLiteral("Sauvegarde chiffrée effectuée")), qPrintable(r.out));
        QByteArray sealed;
        {
            QFile a(archive);
            QVERIFY(a.open(QIODevice::ReadOnly));
            sealed = a.readAll();
        }
        QVERIFY(sealed.startsWith("CARTOVANEL-SAUVEGARDE-CHIFFREE\n"));
        // Neither the cabinet's mark nor a table name shows through.
        QVERIFY(!sealed.contains("MSCF") && !sealed.contains("BANKOPERATION") && !sealed.contains("Famille"));

        f.addFolder(QStringLiteral("Après"), false);
        f.db().close();
        QByteArray tampered = sealed;
        tampered[tampered.size() / 2] = char(tampered[tampered.size() / 2] ^ 0x01);
        f.write("modifiee.bkp", tampered);
        f.write("tronquee.bkp", sealed.left(sealed.size() - 100));
        const QString refused = QStringLiteral("La phrase secrète est incorrecte, ou la sauvegarde a été modifiée");
        const QList<QStringList> refusals = {
            {"restore", archive, "--yes"},
            {"restore", archive, "--yes", "--passphrase-file", f.dir.filePath("autre")},
            {"restore", f.dir.filePath("modifiee.bkp"), "--yes", "--passphrase-file", f.dir.filePath("phrase")},
            {"restore", f.dir.filePath("tronquee.bkp"), "--yes", "--passphrase-file", f.dir.filePath("phrase")}};
        for (const QStringList& args : refusals) {
            r = f.run(args);
            QCOMPARE(r.status, 1);
            QVERIFY2(r.err.contains(args.size() == 3 ? QStringLiteral("est chiffrée") : refused), qPrintable(r.err));
        }
        f.db().open(f.core->databasePath());
        QCOMPARE(f.count("PROFILES", "LoginName=?", {"Après"}), 1);
        f.db().close();

        r = f.run({"restore", archive, "--yes", "--passphrase-file", f.dir.filePath("phrase")});
        QCOMPARE(r.status, 0);
        f.db().open(f.core->databasePath());
        QCOMPARE(f.count("PROFILES", "LoginName=?", {"Après"}), 0);
        QCOMPARE(f.count("PROFILES", "LoginName=?", {"Famille"}), 1);
        // Nothing in clear is left in the backup folder.
        QCOMPARE(QDir(f.core->paths.backup()).entryList({".work-*"}, QDir::AllEntries | QDir::Hidden), QStringList());
    }

    // Backups never overwrite unasked; a restore needs --yes, keeps today's data first and refuses a
    // damaged archive without changing anything.
    void backupAndRestore() {
        CliFixture f;
        Run r = f.run({"backup"});
        QCOMPARE(r.status, 0);
        const QStringList made = QDir(f.core->paths.backup()).entryList({"*.bkp"});
        QCOMPARE(made.size(), 1);
        QVERIFY(r.out.contains(made.first()));
        r = f.run({"backup"});
        QCOMPARE(r.status, 0);
        QCOMPARE(QDir(f.core->paths.backup()).entryList({"*.bkp"}).size(), 2);

        const QString archive = f.core->paths.backup() + made.first();
        const QByteArray bytes = [&] {
            QFile a(archive);
            a.open(QIODevice::ReadOnly);
            return a.readAll();
        }();
        r = f.run({"backup", archive});
        QCOMPARE(r.status, 2);
        QVERIFY(r.err.contains(QStringLiteral("--yes")));
        QFile again(archive);
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), bytes);

        f.addFolder(QStringLiteral("Après"), false);
        r = f.run({"restore", archive});
        QCOMPARE(r.status, 2);
        QCOMPARE(f.count("PROFILES", "LoginName=?", {"Après"}), 1);

        f.write("damaged.bkp", bytes.left(bytes.size() / 2));
        r = f.run({"restore", f.dir.filePath("damaged.bkp"), "--yes"});
        QCOMPARE(r.status, 1);
        QCOMPARE(f.count("PROFILES", "LoginName=?", {"Après"}), 1);

        f.db().close();
        r = f.run({"restore", archive, "--yes"});
        QCOMPARE(r.status, 0);
        QVERIFY2(r.out.contains(QStringLiteral("AVANT_RESTAURATION_")), qPrintable(r.out));
        f.db().open(f.core->databasePath());
        QCOMPARE(f.count("PROFILES", "LoginName=?", {"Après"}), 0);
        QCOMPARE(f.count("PROFILES", "LoginName=?", {"Famille"}), 1);
    }

    // check finds what it is for, and only that: a sound base passes, each planted fault is named.
    void checkFindsPlantedFaults_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("said");
        QTest::newRow("sound") << QString() << "Aucune anomalie.";
        QTest::newRow("real balance") << "real" << "le solde réel enregistré diffère";
        QTest::newRow("estimated balance") << "estimated" << "le solde prévisionnel enregistré diffère";
        QTest::newRow("operation without account") << "operation" << "1 opération(s) sans compte.";
        QTest::newRow("picture of a deleted account") << "picture" << "BankAccount999.jpg";
    }
    void checkFindsPlantedFaults() {
        QFETCH(QString, fault);
        QFETCH(QString, said);
        CliFixture f;
        if (fault == "real") {
            f.db().execute("UPDATE BANKACCOUNT SET RealBalance=RealBalance+10 WHERE Id=?", {f.account});
        } else if (fault == "estimated") {
            f.db().execute("UPDATE BANKACCOUNT SET EstimatedBalance=EstimatedBalance-0.01 WHERE Id=?", {f.account});
        } else if (fault == "operation") {
            f.db().execute("INSERT INTO BANKOPERATION (Id_File, Id_Bank, Amount, Title) VALUES (?, 4242, 5, 'x')",
                           {f.folder});
        } else if (fault == "picture") {
            QDir().mkpath(f.core->imagesFolder());
            QFile pic(f.core->imagesFolder() + "BankAccount999.jpg");
            QVERIFY(pic.open(QIODevice::WriteOnly));
        }
        const Run r = f.run({"check"});
        QCOMPARE(r.status, fault.isEmpty() ? 0 : 1);
        QVERIFY2(r.out.contains(said), qPrintable(r.out));
    }

    // Standing orders due since two months and since three years are booked by the first run, with no
    // question, each with its count, and never again.
    void standingOrdersForCron() {
        CliFixture f;
        const auto addOrder = [&](const QString& title, const QDate& begin) {
            BankAutomaticRow order = f.bank().newBankAutomatic();
            order.Id_File = f.folder;
            order.Id_Bank = f.account;
            order.Title = title;
            order.Amount = 750;
            order.BeginDate = begin;
            order.EndDate = QDate::currentDate().addYears(1);
            order.Frequency = 1;
            order.Day = std::min(begin.day(), 28);
            return f.bank().insertBankAutomatic(order);
        };
        const qint64 rent = addOrder(QStringLiteral("Loyer"), QDate::currentDate().addMonths(-2));
        const qint64 old = addOrder(QStringLiteral("Assurance"), QDate::currentDate().addYears(-3));

        Run r = f.run({"run-standing-orders"});
        QCOMPARE(r.status, 0);
        const qint64 booked = f.operations();
        const qint64 rentBooked = f.count("BANKOPERATION", "Id_Automatic=?", {rent});
        const qint64 oldBooked = f.count("BANKOPERATION", "Id_Automatic=?", {old});
        QVERIFY(rentBooked >= 2);
        QVERIFY(oldBooked >= 36);
        QCOMPARE(r.out, QStringLiteral("Famille\t%1 opérations automatiques passées sur Courant\n"
                                       "Famille\tLoyer (Courant)\t%2 opérations\n"
                                       "Famille\tAssurance (Courant)\t%3 opérations\n")
                            .arg(booked)
                            .arg(rentBooked)
                            .arg(oldBooked));
        const double sum = f.db().value("SELECT SUM(Amount) FROM BANKOPERATION WHERE Id_Bank=?", {f.account}).toDouble();
        QCOMPARE(sum, -750.0 * double(booked));

        r = f.run({"run-standing-orders", "--folder", "Famille"});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringLiteral("Famille\tAucune opération à passer\n"));
        QCOMPARE(f.operations(), booked);
        r = f.run({"check"});
        QVERIFY2(r.status == 0, qPrintable(r.out));
    }

    // A folder whose pass fails keeps nothing of it and is told on its own; the folder passed before it
    // keeps what was booked and nothing says that nothing was written.
    void standingOrdersFailingInOneFolder() {
        CliFixture f;
        const qint64 other = f.addFolder(QStringLiteral("Zoé"), false);
        qint64 otherAccount = -1;
        {
            f.session().setFolder(other, QStringLiteral("Zoé"));
            Ledger ledger(f.bank(), &f.dm1());
            BankAccountRow a = f.bank().newBankAccount();
            a.Title = QStringLiteral("Livret");
            otherAccount = ledger.createBankAccount(a, false);
        }
        for (const auto& [inFolder, account] : {std::pair(f.folder, f.account), std::pair(other, otherAccount)}) {
            BankAutomaticRow order = f.bank().newBankAutomatic();
            order.Id_File = inFolder;
            order.Id_Bank = account;
            order.Title = QStringLiteral("Loyer");
            order.Amount = -750;
            order.BeginDate = QDate::currentDate().addMonths(-2);
            order.EndDate = QDate::currentDate().addYears(1);
            order.Frequency = 1;
            order.Day = std::min(order.BeginDate.day(), 28);
            f.bank().insertBankAutomatic(order);
        }
        // The second folder's writes are refused, as a full disk would refuse them.
        f.db().execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON BANKOPERATION WHEN NEW.Id_File=%1 "
                                      "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END")
                           .arg(other));
        const qint64 otherBefore = f.count("BANKOPERATION", "Id_File=?", {other});
        const Run r = f.run({"run-standing-orders"});
        QCOMPARE(r.status, 1);
        const qint64 booked = f.operations();
        QVERIFY(booked >= 2);
        QVERIFY2(r.out.startsWith(QStringLiteral("Famille\t%1 opérations automatiques passées sur Courant\n").arg(booked)),
                 qPrintable(r.out));
        QVERIFY2(!r.out.contains(QStringLiteral("Zoé")), qPrintable(r.out));
        QCOMPARE(r.err, QStringLiteral("Zoé\tÉchec, rien n'a été écrit dans ce dossier : %1\n"
                                       "Les opérations passées dans les autres dossiers sont enregistrées.\n")
                            .arg(DbError::causeText(DbError::Cause::Constraint)));
        QCOMPARE(f.count("BANKOPERATION", "Id_File=?", {other}), otherBefore);
    }

    // One line per movement, oldest first, tab-separated, amounts with a decimal comma and no symbol;
    // a title's tab does not cut its line. Without --account, both accounts together, the transfer
    // between them gone.
    void forecastLines() {
        CliFixture f;
        const QDate today = QDate::currentDate();
        Ledger ledger(f.bank(), &f.dm1());
        BankAccountRow r = f.bank().newBankAccount();
        r.Title = QStringLiteral("Livret");
        const qint64 savings = ledger.createBankAccount(r, false);
        BankOperationRow o;
        o.Id_File = f.folder;
        o.Id_Bank = f.account;
        o.Title = QStringLiteral("Salaire");
        o.Amount = 2000;
        o.OperationDate = today;
        o.Checked = true;
        ledger.InsertBankOperation(o);
        o.Title = QStringLiteral("Chèque\t12");
        o.Amount = -45.5;
        o.OperationDate = today.addDays(2);
        o.Checked = false;
        ledger.InsertBankOperation(o);
        const QDate day = today.addMonths(1);
        for (const auto& [account, kind] : {std::pair{f.account, AutomaticKind::Debit}, std::pair{savings, AutomaticKind::Transfer}}) {
            BankAutomaticRow a = f.bank().newBankAutomatic();
            a.Id_File = f.folder;
            a.Id_Bank = account;
            a.OperationType = kind;
            a.Title = QStringLiteral("Épargne");
            a.Amount = 100;
            a.BeginDate = day;
            a.EndDate = day.addDays(1); // a single occurrence
            a.Day = day.day();
            f.bank().insertBankAutomatic(a);
        }
        const QString d2 = today.addDays(2).toString(QStringLiteral("dd/MM/yyyy"));
        const QString d1 = day.toString(QStringLiteral("dd/MM/yyyy"));

        Run run = f.run({"forecast", "--folder", "Famille", "--account", "Courant", "--months", "2"});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QStringLiteral("%1\tChèque 12\t-45,50\t1954,50\n%2\tÉpargne\t-100,00\t1854,50\n").arg(d2, d1));
        run = f.run({"forecast", "--folder", "Famille", "--account", "Courant", "--months", "2", "--json"});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QStringLiteral("{\"amount\":-45.5,\"balance\":1954.5,\"date\":\"%1\",\"title\":\"Chèque\\t12\"}\n"
                                         "{\"amount\":-100,\"balance\":1854.5,\"date\":\"%2\",\"title\":\"Épargne\"}\n")
                              .arg(today.addDays(2).toString(Qt::ISODate), day.toString(Qt::ISODate)));
        run = f.run({"forecast", "--folder", "Famille"});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QStringLiteral("%1\tChèque 12\t-45,50\t1954,50\n").arg(d2));
        QVERIFY(run.err.isEmpty());
        // Several currencies are never added.
        f.db().execute(QStringLiteral("UPDATE BANKACCOUNT SET CurrencySymbol='£' WHERE Id=?"), {savings});
        run = f.run({"forecast", "--folder", "Famille"});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(QStringLiteral("plusieurs devises")), qPrintable(run.err));
        QVERIFY(run.out.isEmpty());
    }

    void commandHelp_data() {
        QTest::addColumn<QString>("command");
        for (const char* c : {"import", "export", "accounts", "folders", "balances", "backup", "restore", "check",
                              "run-standing-orders", "folder-create", "account-create", "forecast"}) {
            QTest::newRow(c) << QString::fromLatin1(c);
        }
    }
    void commandHelp() {
        QFETCH(QString, command);
        CliFixture f;
        const Run r = f.run({command, "--help"});
        QCOMPARE(r.status, 0);
        QVERIFY2(r.out.startsWith(QStringLiteral("Usage : compte-cli ") + command), qPrintable(r.out));
        QVERIFY(r.out.count(QLatin1Char('\n')) >= 2);
        // "help COMMAND" and the manual page say the same, from the same text.
        const Run help = f.run({"help", command});
        QCOMPARE(help.status, 0);
        QCOMPARE(help.out, r.out);
        const Run man = f.run({"--manpage"});
        QCOMPARE(man.status, 0);
        const QString page = QString(man.out).replace(QLatin1String("\\-"), QLatin1String("-"));
        const QStringList lines = r.out.mid(QStringLiteral("Usage : ").size()).split('\n', Qt::SkipEmptyParts);
        QVERIFY2(page.contains(QStringLiteral(".TP\n.B ") + lines.front()), qPrintable(lines.front()));
        for (const QString& l : lines.mid(1)) {
            QVERIFY2(page.contains(l.trimmed()), qPrintable(l));
        }
    }
};

CARTOVANEL_TEST(CliTest)
#include "CliTest.moc"
