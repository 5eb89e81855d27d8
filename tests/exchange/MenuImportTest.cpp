// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ExchangeFixture.h"

#include "data/Money.h"
#include "exchange/QifStatement.h"
#include "exchange/StatementFormats.h"
#include "exchange/StatementImport.h"
#include "support/TestMain.h"

#include <QTest>

using StatementImport::State;

// The QIF and text files of the tools menu through the statement pipeline: what they store is what
// the file import stored, and what an earlier version imported is found again.
class MenuImportTest : public QObject {
    Q_OBJECT

    struct Folder : ExchangeFixture {
        StatementImport::Plan qifPlan(const QString& file, qint64 into) {
            const QStringList lines = linesOf(file);
            StatementImport::Plan plan = StatementImport::prepare(
                bank(), Statement::readQifLines(lines, Values::DateOrder::Auto, {}, Exchange::knownSubCategories(bank())),
                file, read(file));
            if (plan.targets.size() == 1 && plan.targets[0].accountId < 0) {
                StatementImport::retarget(bank(), plan, 0, into);
            }
            return plan;
        }
    };

private Q_SLOTS:
    // Each operation the same as the file import books: title with its memo, cheque number or the
    // transfer's other account as reference, type, the category and sub-category found or created,
    // the cleared state, every line of a split; and each one knows its import.
    void sameOperations_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("own") << fixture("own.qif");
        QTest::newRow("quicken") << fixture("quicken_us.qif");
        QTest::newRow("no header") << fixture("no_header.qif");
    }
    void sameOperations() {
        QFETCH(QString, file);
        Folder f;
        f.importQif(file, Exchange::Duplicates::Keep, Values::DateOrder::Auto, f.other);
        const StatementImport::Plan plan = f.qifPlan(file, f.account);
        const StatementImport::Result r = StatementImport::book(f.core->dm1.get(), f.bank(), plan);
        const auto mine = f.operations(), theirs = f.operations(f.other);
        QVERIFY(!theirs.empty());
        QCOMPARE(mine.size(), theirs.size());
        QCOMPARE(r.booked, qint64(mine.size()));
        for (size_t i = 0; i < mine.size(); ++i) {
            const BankOperationRow &a = mine[i], &b = theirs[i];
            const QString at = QStringLiteral("%1 : %2").arg(i).arg(b.Title);
            QVERIFY2(a.Title == b.Title, qPrintable(at + " / " + a.Title));
            QVERIFY2(a.OperationDate == b.OperationDate, qPrintable(at));
            QVERIFY2(toCents(a.Amount) == toCents(b.Amount), qPrintable(at));
            QVERIFY2(a.Reference == b.Reference, qPrintable(at + " / " + a.Reference));
            QVERIFY2(a.OperationType == b.OperationType, qPrintable(at));
            QVERIFY2(a.Id_Category == b.Id_Category && a.Id_SubCategory == b.Id_SubCategory, qPrintable(at));
            QVERIFY2(a.Checked == b.Checked, qPrintable(at));
            QCOMPARE(a.Id_Import, r.importId);
        }
        f.verifyBalances();
        QCOMPARE(f.count("BANKIMPORT"), qint64(1));
        QCOMPARE(f.db().value("SELECT Format FROM BANKIMPORT").toString(), QStringLiteral("QIF"));
    }

    // Operations an earlier version imported carry neither a bank reference nor an import, and are
    // not pointed when the file said so: the same file again finds each one as a duplicate (under the
    // title of then, the payee without its memo), never as an operation typed to point. A typed
    // operation that merely looks like a line is still offered for pointing.
    void earlierImportFound() {
        Folder f;
        f.book(QStringLiteral("Boulangerie"), QDate(2027, 1, 3), -12.50); // payee alone, as once stored
        f.book(QStringLiteral("Carrefour"), QDate(2027, 1, 5), -40.00);
        f.book(QStringLiteral("Carrefour"), QDate(2027, 1, 5), -40.00);    // the same purchase twice
        f.book(QStringLiteral("Pharmacie"), QDate(2027, 1, 6), -9.90);     // typed by the user
        const QString file = f.path("janvier.qif");
        f.write(file, "!Type:Bank\nD03/01/2027\nT-12,50\nPBoulangerie\nMPain\nC\n^\n"
                      "D05/01/2027\nT-40,00\nPCarrefour\nC\n^\nD05/01/2027\nT-40,00\nPCarrefour\nC\n^\n"
                      "D07/01/2027\nT-9,90\nPPHARMACIE DU CENTRE\nC\n^\nD08/01/2027\nT-3,00\nPJournal\nC\n^\n");
        const StatementImport::Plan plan = f.qifPlan(file, f.account);
        const auto& lines = plan.targets.at(0).lines;
        const std::vector<State> expected = {State::Duplicate, State::Duplicate, State::Duplicate, State::Typed,
                                             State::New};
        QCOMPARE(lines.size(), expected.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            QVERIFY2(lines[i].state == expected[i],
                     qPrintable(QStringLiteral("%1 : %2").arg(i).arg(StatementImport::stateText(lines[i].state))));
            QCOMPARE(lines[i].ticked, expected[i] != State::Duplicate);
        }
    }

    // The text import's columns chosen in its wizard come through as they did.
    void textColumns() {
        Folder f;
        const QStringList lines = Fields::rejoinBrokenLines(f.linesOf(fixture("bank_fr.csv")), ";");
        const QStringList links{"Date = Date", "Titre = Titre", "Montant = Montant", "Catégorie = Catégorie"};
        const Exchange::ImportPlan text = Exchange::planText(lines, links, ";", Values::DateOrder::DayMonth, QDate(2027, 1, 3));
        StatementImport::Plan plan = StatementImport::prepare(f.bank(), Statement::fromPlan(text, Statement::Format::Text),
                                                              "bank_fr.csv", "x");
        StatementImport::retarget(f.bank(), plan, 0, f.account);
        StatementImport::book(f.core->dm1.get(), f.bank(), plan);
        const auto ops = f.operations();
        QCOMPARE(ops.size(), size_t(4));
        QCOMPARE(ops[1].Title, QStringLiteral("Virement; salaire"));
        QCOMPARE(toCents(ops[1].Amount), qint64(123450));
        QCOMPARE(ops[0].Category, QStringLiteral("Maison/Electricité"));
        QVERIFY(ops[0].Id_SubCategory >= 0);
        f.verifyBalances();
    }
};

CARTOVANEL_TEST(MenuImportTest)
#include "MenuImportTest.moc"
