// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "AutomaticFixture.h"

#include "automatic/CardSettlement.h"
#include "automatic/Forecast.h"
#include "data/Format.h"
#include "data/Money.h"
#include "support/TestMain.h"

#include <QTest>

namespace {

// A card "Carte X7527" settled on the current account on the 5th, with purchases from February to
// May 2024 (today is 15/05/2024).
struct CardFixture : AutomaticFixture {
    // Purchases per month come to -50 for February (-30 and -20), -15 for March, -40 for April and
    // -5 for May. The one of 3 March falls before the term date of 5 March but belongs to March's
    // statement, so it is settled on 5 April.
    CardFixture() {
        card = createAccount(QStringLiteral("Carte X7527"));
        // The card needs both columns: with CBTermDay at 0 or no other account to settle on, the
        // pass books nothing for it, as notACard checks.
        db().execute(QStringLiteral("UPDATE BANKACCOUNT SET Id_SettlementBank=?, CBTermDay=5 WHERE Id=?"), {account, card});
        for (const auto& [date, amount] : {std::pair{QDate(2024, 2, 10), -30.0}, std::pair{QDate(2024, 2, 20), -20.0},
                                           std::pair{QDate(2024, 3, 3), -15.0}, std::pair{QDate(2024, 4, 15), -40.0},
                                           std::pair{QDate(2024, 5, 10), -5.0}}) {
            BankOperationRow o;
            o.Id_File = folder;
            o.Id_Bank = card;
            o.Title = QStringLiteral("CARTE X7527");
            o.Amount = amount;
            o.OperationDate = date;
            ledger->InsertBankOperation(o);
        }
    }
    // Reads back the settlement operations of one account, one line of text each in date order.
    // The filter on CardSettlementMarker leaves out the purchases, which sit on the same card
    // account.
    QStringList settlements(qint64 onAccount) const {
        QStringList out;
        QSqlQuery q = db().exec(QStringLiteral("SELECT OperationDate, Title, Amount, OperationType, Checked FROM "
                                               "BANKOPERATION WHERE Id_Bank=? AND Id_Automatic=? ORDER BY OperationDate"),
                                {onAccount, CardSettlementMarker});
        while (q.next()) {
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(Format::date(dateFrom(q.value(0))), q.value(1).toString(), Format::amount(q.value(2).toDouble()),
                            q.value(3).toString(), q.value(4).toBool() ? QStringLiteral("pointée") : QStringLiteral("à pointer"));
        }
        return out;
    }
    qint64 card = -1;
};

} // namespace

// Checks the date and title helpers alone, then the pass, the outstanding amount and the forecast,
// each on a new CardFixture so that one case's bookings or UPDATE do not carry into the next. Qt
// Test runs a slot once for each row of the slot of the same name ending in _data. Q_OBJECT in a
// .cpp file is why the .moc include closes the file.
class CardSettlementTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void termDateAndTitle_data() {
        QTest::addColumn<QDate>("month");
        QTest::addColumn<int>("termDay");
        QTest::addColumn<QDate>("term");
        QTest::addColumn<QString>("title");
        // Any day may stand for the month: the 17th still gives a statement from the 1st to the
        // 31st, with the term in the following month.
        QTest::newRow("March on the 5th") << QDate(2024, 3, 17) << 5 << QDate(2024, 4, 5) << "Relevé carte du 01/03 au 31/03";
        // A term day the next month lacks falls back to its last day: 31 becomes 29 February 2024.
        QTest::newRow("January on the 31st: end of February") << QDate(2024, 1, 2) << 31 << QDate(2024, 2, 29)
                                                              << "Relevé carte du 01/01 au 31/01";
        QTest::newRow("February of a leap year") << QDate(2024, 2, 29) << 30 << QDate(2024, 3, 30)
                                                 << "Relevé carte du 01/02 au 29/02";
        QTest::newRow("December into the next year") << QDate(2024, 12, 31) << 8 << QDate(2025, 1, 8)
                                                     << "Relevé carte du 01/12 au 31/12";
    }
    void termDateAndTitle() {
        QFETCH(QDate, month);
        QFETCH(int, termDay);
        QFETCH(QDate, term);
        QFETCH(QString, title);
        QCOMPARE(cardTermDate(month, termDay), term);
        QCOMPARE(cardStatementTitle(month), title);
    }

    // The pass books every month whose term date has come, the missed ones too, once: a debit on the
    // current account and a credit on the card, both checked; the month still open stays on the card.
    void passSettlesEachMonthOnce() {
        CardFixture f;
        // Read before the pass, whose three debits then lower it by 50 + 15 + 40 = 105.
        const double before = f.stored("EstimatedBalance", f.account);
        const AutomaticTasksResult r = f.pass(f.today);
        QCOMPARE(r.cardSettlements, 3);
        // cardSettlements counts months settled while this text counts operations: three months,
        // each with a debit and a credit, make six.
        QCOMPARE(bookedText(r), QStringLiteral("6 opérations automatiques passées sur Compte courant (3), Carte X7527 (3)"));
        QCOMPARE(f.settlements(f.account),
                 (QStringList{"05/03/2024 Relevé carte du 01/02 au 29/02 -50,00 Prélèvement pointée",
                              "05/04/2024 Relevé carte du 01/03 au 31/03 -15,00 Prélèvement pointée",
                              "05/05/2024 Relevé carte du 01/04 au 30/04 -40,00 Prélèvement pointée"}));
        QCOMPARE(f.settlements(f.card),
                 (QStringList{"05/03/2024 Relevé carte du 01/02 au 29/02 50,00 Virement pointée",
                              "05/04/2024 Relevé carte du 01/03 au 31/03 15,00 Virement pointée",
                              "05/05/2024 Relevé carte du 01/04 au 30/04 40,00 Virement pointée"}));
        QVERIFY(sameMoney(f.stored("EstimatedBalance", f.account), before - 105));
        // The purchases total -110 and the credits 105, which leaves May's -5.
        QVERIFY(sameMoney(f.stored("EstimatedBalance", f.card), -5));

        // A second pass on the same day must recognise the months already booked, or the current
        // account would be debited twice.
        QCOMPARE(f.pass(f.today).cardSettlements, 0);
        // May's purchases on 5 June.
        QCOMPARE(f.pass(QDate(2024, 6, 5)).cardSettlements, 1);
        QCOMPARE(f.settlements(f.account).last(), QStringLiteral("05/06/2024 Relevé carte du 01/05 au 31/05 -5,00 Prélèvement pointée"));
        QCOMPARE(f.pass(QDate(2024, 6, 20)).cardSettlements, 0);
    }

    // What the next settlement will take: last month's purchases until their term date, then this
    // month's.
    void outstanding_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<double>("encours");
        QTest::newRow("after April's term date") << QDate(2024, 5, 15) << -5.0;
        // On 4 May April's -40 is not settled yet, and the -5 dated 10 May counts as well: -45.
        QTest::newRow("before it") << QDate(2024, 5, 4) << -45.0;
        // The term date is inclusive: on the 5th itself the pass has already booked April.
        QTest::newRow("on it") << QDate(2024, 5, 5) << -5.0;
    }
    void outstanding() {
        QFETCH(QDate, today);
        QFETCH(double, encours);
        CardFixture f;
        // The pass comes first so that the months due by that day have their credits on the card
        // before the outstanding amount is read.
        f.pass(today);
        QCOMPARE(cardOutstanding(f.db(), f.card, 5, today), encours);
    }

    // The forecast takes the settlements to come: the current account pays May's purchases on 5 June,
    // the card gets them back; together they cancel.
    void forecastHoldsTheComingSettlements() {
        CardFixture f;
        f.pass(f.today);
        // Two months from 15 May reach 15 July, past the term dates of June and July, but June has
        // no purchases, so a single settlement is forecast.
        const BalanceForecast current = balanceForecast(f.db(), f.folder, ForecastScope{f.account, {}}, f.today, 2);
        QCOMPARE(current.movements.size(), std::size_t(1));
        QCOMPARE(current.movements[0].date, QDate(2024, 6, 5));
        QCOMPARE(current.movements[0].title, QStringLiteral("Relevé carte du 01/05 au 31/05"));
        QCOMPARE(current.movements[0].amount, -5.0);
        // Six movements: the five unchecked purchases, then the credit of 5 June, which brings the
        // card from -5 to 0.
        const BalanceForecast card = balanceForecast(f.db(), f.folder, ForecastScope{f.card, {}}, f.today, 2);
        // The purchases not checked count today: the settlements' credits are in the real balance.
        QCOMPARE(card.movements.size(), std::size_t(6));
        QCOMPARE(card.movements.back().amount, 5.0);
        QCOMPARE(card.movements.back().balance, 0.0);
        // An empty scope takes both accounts, where the -5 and the +5 of 5 June offset each other
        // and neither is listed.
        const BalanceForecast both = balanceForecast(f.db(), f.folder, ForecastScope{}, f.today, 2);
        for (const ForecastMovement& m : both.movements) {
            QVERIFY(m.source != ForecastMovement::Source::CardSettlement);
        }
    }

    // Only an account settled on another account of its folder, with a term day, is a card.
    void notACard_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("no term day") << "UPDATE BANKACCOUNT SET CBTermDay=0 WHERE Id=:card";
        QTest::newRow("settled on itself") << "UPDATE BANKACCOUNT SET Id_SettlementBank=Id WHERE Id=:card";
        QTest::newRow("account gone") << "UPDATE BANKACCOUNT SET Id_SettlementBank=987654 WHERE Id=:card";
        // The current account is the one moved, so the card still points to an existing account,
        // but in another folder.
        QTest::newRow("account of another folder") << "UPDATE BANKACCOUNT SET Id_File=Id_File+1000 WHERE Id=:account";
    }
    void notACard() {
        QFETCH(QString, change);
        CardFixture f;
        // The ids exist only once the fixture is built, so the rows carry placeholders that are
        // replaced as text here.
        f.db().execute(QString(change).replace(QStringLiteral(":card"), QString::number(f.card))
                           .replace(QStringLiteral(":account"), QString::number(f.account)));
        QCOMPARE(f.pass(f.today).cardSettlements, 0);
        QVERIFY(f.settlements(f.card).isEmpty());
    }
};

CARTOVANEL_TEST(CardSettlementTest)
#include "CardSettlementTest.moc"
