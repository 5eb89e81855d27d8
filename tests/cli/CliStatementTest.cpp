// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "categories/AssignmentRules.h"
#include "categories/Categories.h"
#include "data/Money.h"
#include "ledger/Ledger.h"
#include "support/Fixture.h"
#include "support/TestMain.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>
#include <QTest>

namespace {

struct Run {
    int status = -1;
    QString out, err;
};

QByteArray statement(const QString& accountNumber) {
    return QStringLiteral("OFXHEADER:100\nDATA:OFXSGML\nCHARSET:1252\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS>"
                          "<CURDEF>EUR<BANKACCTFROM><BANKID>30004<BRANCHID>00123<ACCTID>%1</BANKACCTFROM>"
                          "<BANKTRANLIST>\n"
                          "<STMTTRN><TRNTYPE>POS<DTPOSTED>20261210<TRNAMT>-54.20<FITID>R2<NAME>CB CARREFOUR</STMTTRN>\n"
                          "<STMTTRN><TRNTYPE>POS<DTPOSTED>20261212<TRNAMT>-4.10<FITID>R5<NAME>BOULANGERIE</STMTTRN>\n"
                          "<STMTTRN><TRNTYPE>XFER<DTPOSTED>20261228<TRNAMT>2500.00<FITID>R6<NAME>SALAIRE</STMTTRN>\n"
                          "</BANKTRANLIST><LEDGERBAL><BALAMT>2441.70<DTASOF>20261231</LEDGERBAL></STMTRS>"
                          "</STMTTRNRS></BANKMSGSRSV1></OFX>\n")
        .arg(accountNumber)
        .toLatin1();
}

// A folder "Famille" whose account "Courant" has the RIB 30004 00123 00012345678.
struct StatementFolder : Fixture {
    StatementFolder() {
        addFolder(QStringLiteral("Famille"));
        Ledger ledger(bank(), &dm1());
        BankAccountRow r = bank().newBankAccount();
        r.Title = QStringLiteral("Courant");
        r.BankCode = QStringLiteral("30004");
        r.BankCounterNumber = QStringLiteral("00123");
        r.BankAccountNumber = QStringLiteral("00012345678");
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
    QString file(const QString& name, const QByteArray& bytes) const {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(bytes);
        }
        return path;
    }
    qint64 operations() const { return count("BANKOPERATION", "Id_Automatic<>-99"); }
    qint64 account = -1;
};

} // namespace

// compte-cli import of bank statements: the format by content, the accounts by number.
class CliStatementTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // --preview prints what would happen and writes nothing; the import books it; the same file again
    // is said to have come before and adds nothing.
    void previewThenImport() {
        StatementFolder f;
        const QString ofx = f.file("releve.txt", statement(QStringLiteral("00012345678"))); // not by its name
        Run r = f.run({"import", ofx, "--folder", "Famille", "--preview"});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QString::fromUtf8("Compte 30004 00123 00012345678 -> Courant\n"
                                          "nouvelle\t10/12/2026\t-54,20\tCB CARREFOUR\n"
                                          "nouvelle\t12/12/2026\t-4,10\tBOULANGERIE\n"
                                          "nouvelle\t28/12/2026\t2500,00\tSALAIRE\n"
                                          "Solde du relevé\t2441,70\tSolde après l'import\t2441,70\n"));
        QCOMPARE(f.operations(), qint64(0));
        QCOMPARE(f.count("BANKIMPORT"), qint64(0));

        r = f.run({"import", ofx, "--folder", "Famille"});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QString::fromUtf8("3 opérations importées, 0 opération saisie pointée, 0 ligne laissée de côté, "
                                          "0 ligne illisible\n"));
        QCOMPARE(r.err, QString());
        QCOMPARE(f.operations(), qint64(3));

        r = f.run({"import", ofx, "--folder", "Famille"});
        QCOMPARE(r.status, 0);
        QVERIFY2(r.err.contains(QString::fromUtf8("Attention : Ce fichier a déjà été importé le ")), qPrintable(r.err));
        QCOMPARE(r.out, QString::fromUtf8("0 opération importée, 0 opération saisie pointée, 3 lignes laissées de côté, "
                                          "0 ligne illisible\n"));
        QCOMPARE(f.operations(), qint64(3));
    }

    // An import taken back after other commands: its operations and their balances go, the typed one stays,
    // the list of imports forgets it, and the same file comes in again as a new import.
    void importsAndUndoImport() {
        StatementFolder f;
        const QString ofx = f.file("releve.ofx", statement(QStringLiteral("00012345678")));
        QCOMPARE(f.run({"import", ofx, "--folder", "Famille"}).status, 0);
        Ledger ledger(f.bank(), &f.dm1());
        BankOperationRow typed = f.bank().newBankOperation();
        typed.Id_File = f.session().folderId();
        typed.Id_Bank = f.account;
        typed.Title = QStringLiteral("Loyer");
        typed.Amount = -700;
        typed.OperationDate = QDate(2026, 12, 30);
        ledger.InsertBankOperation(typed);

        Run r = f.run({"imports", "--folder", "Famille"});
        QCOMPARE(r.status, 0);
        const QStringList fields = r.out.trimmed().split(QLatin1Char('\t'));
        QCOMPARE(fields.size(), 8);
        QCOMPARE(fields.mid(2), (QStringList{"releve.ofx", "OFX", "3", "3", "0", "0"}));
        r = f.run({"imports", "--folder", "Famille", "--json"});
        QVERIFY2(r.out.contains(QStringLiteral("\"booked\":3")), qPrintable(r.out));

        r = f.run({"undo-import", fields[0], "--folder", "Famille"});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QCOMPARE(r.out, QString::fromUtf8("Import n° %1 annulé : 3 opération(s) retirée(s).\n").arg(fields[0]));
        QCOMPARE(f.operations(), qint64(1));
        QVERIFY(sameMoney(f.bank().bankAccount(f.account)->EstimatedBalance, -700));
        QCOMPARE(f.run({"imports", "--folder", "Famille"}).out, QString());
        r = f.run({"undo-import", fields[0], "--folder", "Famille"});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QString::fromUtf8("n'a pas d'import n°")), qPrintable(r.err));

        r = f.run({"import", ofx, "--folder", "Famille"});
        QCOMPARE(r.status, 0);
        QVERIFY2(!r.err.contains(QString::fromUtf8("déjà été importé")), qPrintable(r.err));
        QVERIFY2(r.out.startsWith(QString::fromUtf8("3 opérations importées")), qPrintable(r.out));
        QCOMPARE(f.operations(), qint64(4));
    }

    // An operation of the import edited since: undo-import names it and stops (exit 1, nothing changed)
    // until told --keep-edited (it stays as edited) or --remove-edited (it goes with the others).
    void undoImportEdited_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<qint64>("left");
        QTest::newRow("keep") << "--keep-edited" << qint64(1);
        QTest::newRow("remove") << "--remove-edited" << qint64(0);
    }
    void undoImportEdited() {
        QFETCH(QString, option);
        QFETCH(qint64, left);
        StatementFolder f;
        QCOMPARE(f.run({"import", f.file("releve.ofx", statement(QStringLiteral("00012345678"))), "--folder", "Famille"}).status, 0);
        const qint64 importId = f.db().scalar(QStringLiteral("SELECT Id FROM BANKIMPORT"));
        const qint64 edited = f.db().scalar(QStringLiteral("SELECT Id FROM BANKOPERATION WHERE Title='BOULANGERIE'"));
        Ledger ledger(f.bank(), &f.dm1());
        BankOperationRow row = *f.bank().bankOperation(edited);
        row.Amount = -4.50;
        QVERIFY(ledger.amendOperation(row));

        Run r = f.run({"undo-import", QString::number(importId), "--folder", "Famille"});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QStringLiteral("%1\t12/12/2026  BOULANGERIE  -4,50").arg(edited)), qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("montant")), qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("--keep-edited")), qPrintable(r.err));
        QCOMPARE(f.operations(), qint64(3));
        QCOMPARE(f.count("BANKIMPORT"), qint64(1));

        r = f.run({"undo-import", QString::number(importId), "--folder", "Famille", option});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QCOMPARE(f.operations(), left);
        QCOMPARE(f.count("BANKIMPORT"), qint64(0));
        QVERIFY(sameMoney(f.bank().bankAccount(f.account)->EstimatedBalance, left ? -4.50 : 0));
        if (left) {
            QVERIFY2(r.out.contains(QString::fromUtf8("1 opération(s) modifiée(s) gardée(s)")), qPrintable(r.out));
        }
    }

    // An account the folder lacks: listed, exit 1, nothing written; --account takes a one-account file,
    // --create-accounts makes the account.
    void unmatchedAccounts() {
        StatementFolder f;
        const QString other = f.file("autre.ofx", statement(QStringLiteral("00099999999")));
        Run r = f.run({"import", other, "--folder", "Famille"});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QStringLiteral("  30004 00123 00099999999\n")), qPrintable(r.err));
        QVERIFY(r.err.contains(QString::fromUtf8("Rien n'a été importé.")));
        QCOMPARE(f.operations(), qint64(0));
        QCOMPARE(f.count("BANKIMPORT"), qint64(0));

        r = f.run({"import", other, "--folder", "Famille", "--create-accounts"});
        QCOMPARE(r.status, 0);
        QCOMPARE(f.count("BANKACCOUNT"), qint64(2));
        QCOMPARE(f.count("BANKOPERATION", "Id_Bank<>? AND Id_Automatic<>-99", {f.account}), qint64(3));

        const QString again = f.file("encore.ofx", statement(QStringLiteral("00055555555")));
        r = f.run({"import", again, "--folder", "Famille", "--account", "Courant"});
        QCOMPARE(r.status, 0);
        QCOMPARE(f.count("BANKOPERATION", "Id_Bank=? AND Id_Automatic<>-99", {f.account}), qint64(3));
    }

    // A camt statement whose balances do not follow from its entries: a warning line, the entries booked.
    void camtBalanceWarning() {
        StatementFolder f;
        QFile fixture(QFINDTESTDATA("exchange/fixtures/statements/camt053_mismatch.xml"));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        const QString camt = f.file("camt.xml", fixture.readAll());
        const Run r = f.run({"import", camt, "--folder", "Famille", "--account", "Courant"});
        QCOMPARE(r.status, 0);
        QVERIFY2(r.err.startsWith(QString::fromUtf8("Attention : Le relevé du compte FR7630004001230001234567890")),
                 qPrintable(r.err));
        QCOMPARE(f.count("BANKOPERATION", "Id_Bank=? AND Id_Automatic<>-99", {f.account}), qint64(1));
    }
    // compte-cli rules lists the folder's rules in order (tab-separated, or JSON), and import files the
    // lines by them.
    void rulesListedAndApplied() {
        StatementFolder f;
        Categories cats(f.bank());
        const auto food = cats.FindOrCreateCategory(QStringLiteral("Alimentation/Courses"), CategoryType::Expense);
        const auto pay = cats.FindOrCreateCategory(QStringLiteral("Salaire"), CategoryType::Income);
        AssignmentRules::Rule shop;
        shop.Pattern = QStringLiteral("carrefour");
        shop.Id_Category = food.first;
        shop.Id_SubCategory = food.second;
        shop.Id_Bank = f.account;
        shop.UseAmountTo = true;
        shop.AmountTo = -10;
        shop.NewType = QStringLiteral("Carte");
        AssignmentRules::addRule(f.db(), f.core->session.folderId(), shop);
        AssignmentRules::Rule salary;
        salary.Pattern = QStringLiteral("SAL*");
        salary.Match = AssignmentRules::RuleMatch::Matches;
        salary.Id_Category = pay.first;
        salary.NewTitle = QStringLiteral("Salaire de décembre");
        AssignmentRules::addRule(f.db(), f.core->session.folderId(), salary);

        Run r = f.run({"rules", "--folder", "Famille"});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QString::fromUtf8("1\tlibellé\tcontient\tcarrefour\t\t-10,00\tCourant\tAlimentation/Courses\t\tCarte\n"
                                          "2\tlibellé\tcorrespond à\tSAL*\t\t\t\tSalaire\tSalaire de décembre\t\n"));
        r = f.run({"rules", "--folder", "Famille", "--json"});
        QCOMPARE(r.status, 0);
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        const QJsonObject first = QJsonDocument::fromJson(lines[0].toUtf8()).object();
        QCOMPARE(first.value(QStringLiteral("position")).toInt(), 1);
        QCOMPARE(first.value(QStringLiteral("pattern")).toString(), QStringLiteral("carrefour"));
        QCOMPARE(first.value(QStringLiteral("amountTo")).toDouble(), -10.0);
        QVERIFY(first.value(QStringLiteral("amountFrom")).isNull());
        QCOMPARE(first.value(QStringLiteral("category")).toString(), QStringLiteral("Alimentation/Courses"));

        const QString ofx = f.file("releve.ofx", statement(QStringLiteral("00012345678")));
        QCOMPARE(f.run({"import", ofx, "--folder", "Famille"}).status, 0);
        QSqlQuery q = f.db().exec(QStringLiteral("SELECT Title, Id_Category, Id_SubCategory, Category, OperationType FROM "
                                                 "BANKOPERATION WHERE Id_Import>=0 ORDER BY OperationDate"));
        QStringList got;
        while (q.next()) {
            got << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(q.value(0).toString())
                       .arg(q.value(1).toLongLong() == food.first ? "food" : q.value(1).toLongLong() == pay.first ? "pay" : "-")
                       .arg(q.value(2).toLongLong() == food.second && food.second >= 0 ? "sub" : "")
                       .arg(q.value(3).toString(), q.value(4).toString());
        }
        // The OFX type POS gives "Carte" already; the rule's type fills only an empty one.
        QCOMPARE(got, QStringList({"CB CARREFOUR|food|sub|Alimentation/Courses|Carte", "BOULANGERIE|-|||Carte",
                                   "Salaire de décembre|pay||Salaire|Virement"}));
    }
};

CARTOVANEL_TEST(CliStatementTest)
#include "CliStatementTest.moc"
