// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/Format.h"
#include "ledger/Ledger.h"
#include "support/Fixture.h"
#include "support/TestMain.h"

#include <QProcess>
#include <QTest>

// compte-cli never adds amounts of different currencies.
class CliCurrencyTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Two accounts share the euro and one is in pounds, so the totals must be 100 + 20 = 120 € and
    // 40 £ on lines of their own.
    void balancesTotalPerCurrency() {
        Fixture f;
        const qint64 folder = f.addFolder(QStringLiteral("Famille"));
        Ledger ledger(f.bank(), &f.dm1());
        // The title goes through QLatin1String and must stay ASCII. The symbol comes as a QString
        // because € and £ are several bytes in UTF-8 and would be garbled that way.
        const auto account = [&](const char* title, const QString& symbol, double opening) {
            BankAccountRow r = f.bank().newBankAccount();
            r.Id_File = folder;
            r.Title = QLatin1String(title);
            r.CurrencySymbol = symbol;
            ledger.createBankAccount(r, false, opening);
        };
        account("Courant", QStringLiteral("€"), 100);
        account("Compte UK", QStringLiteral("£"), 40);
        account("Livret", QStringLiteral("€"), 20);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Points the tool at the fixture's data root; the rest of the environment is inherited.
        env.insert(QStringLiteral("CARTOVANEL_HOME"), f.root());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(COMPTE_CLI), {QStringLiteral("balances")});
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitCode(), 0);
        // The expected figures use the program's own formatting, so the test does not fix how an
        // amount is written.
        const QString a = Format::amount(100), b = Format::amount(40), c = Format::amount(20),
                      zero = Format::amount(0), total = Format::amount(120);
        // Each account shows the same real and estimated balance and zero left to check, since an
        // opening balance counts as checked. One arg call fills all five places at once.
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()),
                 QStringLiteral("Dossier\tFamille\nCourant\t%1\t%1\t%4\nCompte UK\t%2\t%2\t%4\nLivret\t%3\t%3\t%4\n"
                                "Total €\t%5\t%5\t%4\nTotal £\t%2\t%2\t%4\n")
                     .arg(a, b, c, zero, total));
    }
};

CARTOVANEL_TEST(CliCurrencyTest)
#include "CliCurrencyTest.moc"
