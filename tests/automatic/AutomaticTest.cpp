// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "AutomaticFixture.h"

#include "automatic/Schedule.h"
#include "data/Money.h"
#include "support/TestMain.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>


// Runs the booking pass against a test database and checks what it leaves there: operations,
// account balances and the Executed mark of schedule entries. Each test builds its own
// AutomaticFixture, so nothing carries over between slots or data rows. A typical test adds orders
// or entries, runs a pass for a given day, compares the counts returned with the stored rows, then
// runs another pass to see that nothing is booked twice. Others ask planStandingOrders what is due
// beforehand, hold some occurrences back, execute an entry by hand or query the alarm.
class AutomaticTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void debitBooksEachDueOccurrenceOnce() {
        AutomaticFixture f;
        const qint64 order = f.addOrder(AutomaticKind::Debit, QStringLiteral("Loyer"), 700, QDate(2024, 2, 12),
                                        QDate(2025, 2, 12), 10);
        // addOrder has no category parameters, so the two ids are written straight into the stored
        // order before the pass reads it.
        f.db().execute(QStringLiteral("UPDATE BANKAUTOMATIC SET Id_Category=?, Id_SubCategory=? WHERE Id=?"),
                       {f.category, f.subCategory, order});

        const AutomaticTasksResult r = f.pass(f.today);
        QVERIFY(r.inserted());
        QCOMPARE(r.standingOrders, 3); // 10 March, 10 April, 10 May: 10 February is before the beginning
        QCOMPARE(bookedText(r), QStringLiteral("3 opérations automatiques passées sur Compte courant"));

        QSqlQuery q = f.db().exec(
            QStringLiteral("SELECT * FROM BANKOPERATION WHERE Id_Automatic=? ORDER BY OperationDate"), {order});
        QList<QDate> dates;
        while (q.next()) {
            const BankOperationRow o = BankOperationRow::fromRecord(q.record());
            dates << o.OperationDate;
            QCOMPARE(o.Id_File, f.folder);
            QCOMPARE(o.Id_Bank, f.account);
            QCOMPARE(o.Title, QStringLiteral("Loyer"));
            QCOMPARE(o.Reference, QStringLiteral("REF-Loyer"));
            QCOMPARE(o.OperationType, QStringLiteral("Prélèvement"));
            // The order stores 700 without a sign; its Debit kind is what makes the operation
            // negative.
            QVERIFY(sameMoney(o.Amount, -700));
            QVERIFY(o.Checked);
            QCOMPARE(o.CheckedDate, o.OperationDate);
            QCOMPARE(o.Id_Category, f.category);
            QCOMPARE(o.Id_SubCategory, f.subCategory);
            // The operation carries the category as text besides the two ids, with parent and
            // child titles joined by a slash.
            QCOMPARE(o.Category, QStringLiteral("Logement/Loyer"));
        }
        QCOMPARE(dates, (QList<QDate>{QDate(2024, 3, 10), QDate(2024, 4, 10), QDate(2024, 5, 10)}));
        // Booked checked: both balances move.
        QVERIFY(sameMoney(f.stored("RealBalance", f.account), -2100));
        // Both balances start at 0, so three operations of -700 give -2100.
        QVERIFY(sameMoney(f.stored("EstimatedBalance", f.account), -2100));

        // A second pass the same day, and one the day after, book nothing more.
        QVERIFY(!f.pass(f.today).inserted());
        QVERIFY(!f.pass(f.today.addDays(1)).inserted());
        QCOMPARE(f.operations(), 3);
        QVERIFY(sameMoney(f.stored("EstimatedBalance", f.account), -2100));
    }

    void transferBooksMoneyIn() {
        AutomaticFixture f;
        // One occurrence only: 28 April is due, while 28 May is after today, 15 May. The insurance
        // order below likewise has just 2 May, hence two operations in all.
        f.addOrder(AutomaticKind::Transfer, QStringLiteral("Salaire"), 1800.5, QDate(2024, 4, 1),
                   QDate(2030, 1, 1), 28, 1, f.savings);
        // A debit stored with a minus sign (by another program) still takes money out.
        f.addOrder(AutomaticKind::Debit, QStringLiteral("Assurance"), -40, QDate(2024, 5, 1), QDate(2030, 1, 1), 2);
        const AutomaticTasksResult r = f.pass(f.today);
        QCOMPARE(r.booked(), 2);
        QVERIFY(sameMoney(f.db().value(QStringLiteral("SELECT Amount FROM BANKOPERATION WHERE Title='Salaire'")).toDouble(),
                          1800.5));
        QCOMPARE(f.db().value(QStringLiteral("SELECT OperationType FROM BANKOPERATION WHERE Title='Salaire'")).toString(),
                 QStringLiteral("Virement"));
        QVERIFY(sameMoney(f.db().value(QStringLiteral("SELECT Amount FROM BANKOPERATION WHERE Title='Assurance'")).toDouble(),
                          -40));
        // With several accounts the text gives each one its own count; with a single account, as
        // in the rent test, the total is enough and no count in parentheses follows.
        QCOMPARE(bookedText(r), QStringLiteral("2 opérations automatiques passées sur Livret A (1), Compte courant (1)"));
        QVERIFY(sameMoney(f.stored("RealBalance", f.savings), 1800.5));
    }

    void deletedOccurrenceIsBookedAgain() {
        AutomaticFixture f;
        // Day 5 from 1 March gives 5 March, 5 April and 5 May by today.
        const qint64 order = f.addOrder(AutomaticKind::Debit, QStringLiteral("Loyer"), 700, QDate(2024, 3, 1),
                                        QDate(2025, 1, 1), 5);
        f.pass(f.today);
        QCOMPARE(f.operations(), 3);
        const qint64 april = f.db().scalar(
            QStringLiteral("SELECT Id FROM BANKOPERATION WHERE Id_Automatic=? AND OperationDate='2024-04-05'"), {order});
        // What is due depends on the operations still present and not on the date of the last
        // pass. Removing 5 April opens that month again, so the next pass books it and the balance
        // returns to three times -700.
        f.ledger->DeleteOperation(april);
        QCOMPARE(f.operations(), 2);
        const AutomaticTasksResult r = f.pass(f.today);
        QCOMPARE(r.standingOrders, 1);
        QCOMPARE(f.operations(QStringLiteral("OperationDate='2024-04-05'")), 1);
        QVERIFY(sameMoney(f.stored("EstimatedBalance", f.account), -2100));
    }

    // The occurrences of a standing order whose end date came between two passes are booked by the
    // later pass, up to the day before the end date.
    void endedBetweenTwoPassesBooksWhatFellDue_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("frequency");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QDate>("firstPass");
        QTest::addColumn<QDate>("secondPass");
        QTest::addColumn<QList<QDate>>("secondBooks");
        // From 1 January every three months, the first pass on 1 May books January and April. July
        // and October are left for the second pass, and the next step, 1 January 2025, is past the
        // end.
        QTest::newRow("quarterly credit") << int(AutomaticKind::Transfer) << 3 << QDate(2024, 12, 1)
                                          << QDate(2024, 5, 1) << QDate(2025, 3, 1)
                                          << QList<QDate>{QDate(2024, 7, 1), QDate(2024, 10, 1)};
        // The first pass books the five occurrences from January to May. June and July follow in
        // the second; 1 August is the end date itself and is left out.
        QTest::newRow("monthly debit") << int(AutomaticKind::Debit) << 1 << QDate(2024, 8, 1) << QDate(2024, 5, 20)
                                       << QDate(2024, 9, 3) << QList<QDate>{QDate(2024, 6, 1), QDate(2024, 7, 1)};
        QTest::newRow("monthly debit, the last on the day before the end")
            << int(AutomaticKind::Debit) << 1 << QDate(2024, 7, 2) << QDate(2024, 5, 20) << QDate(2025, 1, 1)
            << QList<QDate>{QDate(2024, 6, 1), QDate(2024, 7, 1)};
    }
    void endedBetweenTwoPassesBooksWhatFellDue() {
        QFETCH(int, kind);
        QFETCH(int, frequency);
        QFETCH(QDate, end);
        QFETCH(QDate, firstPass);
        QFETCH(QDate, secondPass);
        QFETCH(QList<QDate>, secondBooks);
        AutomaticFixture f;
        const qint64 order = f.addOrder(static_cast<AutomaticKind>(kind), QStringLiteral("Ordre"), 100,
                                        QDate(2024, 1, 1), end, 1, frequency);
        const qint64 first = f.pass(firstPass).standingOrders;
        // Makes sure the first pass did book something; with nothing booked, the second would not
        // be a continuation and the case would prove little.
        QVERIFY(first > 0);
        const AutomaticTasksResult r = f.pass(secondPass);
        QCOMPARE(r.standingOrders, secondBooks.size());
        // The date condition keeps what falls after the first pass, so the list compared holds the
        // second pass's bookings alone.
        QSqlQuery q = f.db().exec(
            QStringLiteral("SELECT OperationDate FROM BANKOPERATION WHERE Id_Automatic=? AND OperationDate>? "
                           "ORDER BY OperationDate"),
            {order, dateValue(firstPass)});
        QList<QDate> booked;
        while (q.next()) {
            booked << dateFrom(q.value(0));
        }
        QCOMPARE(booked, secondBooks);
        // Six months further on, an ended order still gives nothing.
        QVERIFY(!f.pass(secondPass.addMonths(6)).inserted());
        const double sign = kind == int(AutomaticKind::Debit) ? -1 : 1;
        // The balance covers both passes: the quarterly credit ends at 2 + 2 operations, or 400,
        // and the first monthly debit at 5 + 2, or -700.
        QVERIFY(sameMoney(f.stored("EstimatedBalance", f.account), sign * 100 * double(first + secondBooks.size())));
    }

    // A changed day of the month moves the bookings still to come: a month already booked is not booked
    // again on the new day, a month not booked yet is booked on it.
    void changedDayKeepsTheBookedMonths() {
        AutomaticFixture f;
        // By 15 May this order has two occurrences due, 5 April and 5 May. The gas order, on day
        // 25, has 25 April only, so its May is still open when the days are changed.
        const qint64 rent = f.addOrder(AutomaticKind::Debit, QStringLiteral("Loyer"), 10, QDate(2024, 4, 1),
                                       QDate(2025, 1, 1), 5);
        const qint64 gas = f.addOrder(AutomaticKind::Debit, QStringLiteral("Gaz"), 10, QDate(2024, 4, 1),
                                      QDate(2025, 1, 1), 25);
        QCOMPARE(f.pass(f.today).standingOrders, 3); // 5 April, 5 May; 25 April
        // 6 May is already due on 15 May, but May was booked on the 5th, so nothing must be added
        // for the rent. For the gas order, 5 May falls in a month without a booking and is booked,
        // while 5 April is not, April having its operation on the 25th.
        f.db().execute(QStringLiteral("UPDATE BANKAUTOMATIC SET Day=6 WHERE Id=?"), {rent});
        f.db().execute(QStringLiteral("UPDATE BANKAUTOMATIC SET Day=5 WHERE Id=?"), {gas});
        const AutomaticTasksResult r = f.pass(f.today);
        QCOMPARE(r.standingOrders, 1);
        QCOMPARE(f.operations(QStringLiteral("Id_Automatic=? AND OperationDate='2024-05-05'"), {gas}), 1);
        QCOMPARE(f.operations(QStringLiteral("Id_Automatic=?"), {rent}), 2);
        // Four operations of 10: two for the rent, two for the gas.
        QVERIFY(sameMoney(f.stored("EstimatedBalance", f.account), -40));
        // The next month comes on the new day.
        QCOMPARE(f.pass(QDate(2024, 6, 10)).standingOrders, 2);
        QCOMPARE(f.operations(QStringLiteral("Id_Automatic=? AND OperationDate='2024-06-06'"), {rent}), 1);
        QCOMPARE(f.operations(QStringLiteral("Id_Automatic=? AND OperationDate='2024-06-05'"), {gas}), 1);
        QCOMPARE(f.operations(), 6);
    }

    // A pass is planned without writing; past a year or past 24 operations the catch-up needs consent.
    void longCatchUpNeedsConsent_data() {
        QTest::addColumn<QList<QDate>>("begins");
        QTest::addColumn<int>("frequency");
        QTest::addColumn<int>("occurrences");
        QTest::addColumn<bool>("consent");
        // Two monthly orders from 1 June 2023 have twelve occurrences each up to 1 May 2024.
        // Exactly 24 is still within the limit.
        QTest::newRow("24 within the year") << QList<QDate>{QDate(2023, 6, 1), QDate(2023, 6, 1)} << 1 << 24 << false;
        // The third order begins on 1 May 2024 and adds a single occurrence, which takes the total
        // to 25 and over the limit.
        QTest::newRow("25 within the year")
            << QList<QDate>{QDate(2023, 6, 1), QDate(2023, 6, 1), QDate(2024, 5, 1)} << 1 << 25 << true;
        // Only two occurrences, 1 April 2023 and 1 April 2024, so the count is not the cause: the
        // first is older than 15 May 2023, one year before today.
        QTest::newRow("one of thirteen months ago") << QList<QDate>{QDate(2023, 4, 1)} << 12 << 2 << true;
        // The oldest occurrence is exactly one year old, which does not count as past a year.
        QTest::newRow("one of a year ago to the day") << QList<QDate>{QDate(2023, 5, 15)} << 12 << 2 << false;
    }
    void longCatchUpNeedsConsent() {
        QFETCH(QList<QDate>, begins);
        QFETCH(int, frequency);
        QFETCH(int, occurrences);
        QFETCH(bool, consent);
        AutomaticFixture f;
        for (const QDate& b : begins) {
            // Taking the day from the beginning makes the begin date itself the first occurrence,
            // so the rows control the age of the oldest one directly.
            f.addOrder(AutomaticKind::Debit, QStringLiteral("Ordre"), 10, b, QDate(2030, 1, 1), b.day(), frequency);
        }
        const AutomaticPlan plan = planStandingOrders(f.core->db, f.folder, f.today);
        QCOMPARE(plan.occurrences(), occurrences);
        QCOMPARE(plan.needsConsent(f.today), consent);
        QCOMPARE(f.operations(), 0);
        // The pass does not ask for consent itself: it books every planned occurrence even in the
        // rows where needsConsent is true. Asking is up to the caller, before the pass.
        QCOMPARE(f.pass(f.today).standingOrders, occurrences);
        QVERIFY(planStandingOrders(f.core->db, f.folder, f.today).empty());
    }

    // What the user puts off is neither booked nor planned while it is held, and is booked by the
    // first pass that no longer holds it.
    void heldOccurrencesWaitForALaterPass() {
        AutomaticFixture f;
        // Twelve occurrences in 2022, twelve in 2023 and five up to 5 May 2024 make 29. The EDF
        // order adds 10 March, 10 April and 10 May, hence the 32 of the question.
        const qint64 rent = f.addOrder(AutomaticKind::Debit, QStringLiteral("Loyer"), 700, QDate(2022, 1, 1),
                                       QDate(2030, 1, 1), 5);
        const qint64 power = f.addOrder(AutomaticKind::Debit, QStringLiteral("EDF"), 60, QDate(2024, 3, 1),
                                        QDate(2030, 1, 1), 10, 1, f.savings);
        const AutomaticPlan plan = planStandingOrders(f.core->db, f.folder, f.today);
        QCOMPARE(plan.orders.size(), size_t(2));
        // The flags given to heldExcept further down are matched by position, so the order of the
        // plan matters: the rent must come first.
        QCOMPARE(plan.orders[0].order.Id, rent);
        QCOMPARE(plan.orders[0].dates.size(), size_t(29)); // January 2022 to May 2024
        QVERIFY(plan.needsConsent(f.today));
        // The question names each order with its account, its count and its oldest occurrence,
        // which need not be the begin date: EDF begins on 1 March but shows 10 March.
        QCOMPARE(catchUpQuestion(plan),
                 QStringLiteral("Passer les 32 opérations en retard ?{CR}"
                                "{CR}Loyer (Compte courant) : 29 opérations depuis le 05/01/2022"
                                "{CR}EDF (Livret A) : 3 opérations depuis le 10/03/2024"
                                "{CR}{CR}Non : elles seront proposées à nouveau à la prochaine ouverture du dossier."));

        // "Choisir", only the second order ticked.
        const HeldOccurrences held = plan.heldExcept({false, true});
        QCOMPARE(held.keys(), QList<qint64>{rent});
        AutomaticTasksResult r = BankAutomaticTasks(*f.ledger, f.folder, f.today, held);
        QCOMPARE(r.standingOrders, 3);
        // The result lists only the orders that booked something, so the held rent has no line
        // with a zero count.
        QCOMPARE(r.orders.size(), size_t(1));
        QCOMPARE(r.orders.front().order, power);
        QCOMPARE(r.orders.front().count, 3);
        QCOMPARE(f.operations(QStringLiteral("Id_Automatic=?"), {rent}), 0);
        // Plan and pass must be given the same held set to agree: with it, both find nothing left
        // for today.
        QVERIFY(planStandingOrders(f.core->db, f.folder, f.today, held).empty());
        QVERIFY(!BankAutomaticTasks(*f.ledger, f.folder, f.today, held).inserted());
        // On 5 June the held ones still wait, and June's occurrence, never put off, is booked.
        QCOMPARE(BankAutomaticTasks(*f.ledger, f.folder, QDate(2024, 6, 5), held).standingOrders, 1);

        // Without the held set the 29 old occurrences are due again. The one of 5 June is already
        // booked, so the rent ends at 30 operations; EDF has nothing new before 10 June.
        r = f.pass(QDate(2024, 6, 5));
        QCOMPARE(r.standingOrders, 29);
        QCOMPARE(f.operations(QStringLiteral("Id_Automatic=?"), {rent}), 30);
        QVERIFY(sameMoney(f.stored("EstimatedBalance", f.account), -700 * 30));
    }

    void unusableOrdersAreSkipped() {
        // SQLite lets a column declared as a date or a number hold text, which the updates below
        // need in order to store such values.
        SQLITE_ONLY("seul un fichier accepte un texte dans une colonne de date ou de nombre");
        AutomaticFixture f;
        const QDate begin(2024, 4, 1), end(2025, 1, 1);
        // Every order up to the last has a single reason to be skipped and is otherwise usable.
        // Here -1 means no account was chosen, and 9999 on the next line is an id no account has.
        f.addOrder(AutomaticKind::Debit, QStringLiteral("Sans compte"), 10, begin, end, 2, 1, -1);
        f.addOrder(AutomaticKind::Debit, QStringLiteral("Compte inconnu"), 10, begin, end, 2, 1, 9999);
        const qint64 gone = f.createAccount(QStringLiteral("Fermé"));
        // The order is added while the account exists and the account is deleted afterwards, so
        // the order keeps an id whose account is gone.
        f.addOrder(AutomaticKind::Debit, QStringLiteral("Compte supprimé"), 10, begin, end, 2, 1, gone);
        f.session().setAccount(gone);
        f.ledger->RefreshBankAccount(gone);
        f.ledger->DeleteBankAccount(f.ledger->session().accountId());
        // An account of another folder never receives this folder's operations.
        const qint64 otherFolder = f.addFolder(QStringLiteral("Autre"), false);
        f.db().execute(QStringLiteral("INSERT INTO BANKACCOUNT (Id_File, Title) VALUES (?, 'Ailleurs')"), {otherFolder});
        // The row was inserted by plain SQL, so its id is read back as the highest one, which
        // holds as long as no other account is added in between.
        const qint64 elsewhere = f.db().scalar(QStringLiteral("SELECT max(Id) FROM BANKACCOUNT"));
        f.addOrder(AutomaticKind::Debit, QStringLiteral("Autre dossier"), 10, begin, end, 2, 1, elsewhere);
        // The order is first stored with good values and then spoiled by SQL, because the typed
        // row takes a QDate, an int and a double and cannot carry these values.
        const qint64 badDate = f.addOrder(AutomaticKind::Debit, QStringLiteral("Date"), 10, begin, end, 2);
        f.db().execute(QStringLiteral("UPDATE BANKAUTOMATIC SET BeginDate='bientôt' WHERE Id=?"), {badDate});
        const qint64 badDay = f.addOrder(AutomaticKind::Debit, QStringLiteral("Jour"), 10, begin, end, 2);
        f.db().execute(QStringLiteral("UPDATE BANKAUTOMATIC SET Day='le deux' WHERE Id=?"), {badDay});
        const qint64 badAmount = f.addOrder(AutomaticKind::Debit, QStringLiteral("Montant"), 10, begin, end, 2);
        f.db().execute(QStringLiteral("UPDATE BANKAUTOMATIC SET Amount=NULL WHERE Id=?"), {badAmount});
        // Its only occurrence falls on its end date, when it has ended.
        f.addOrder(AutomaticKind::Debit, QStringLiteral("Fini aujourd'hui"), 10, f.today.addDays(-10), f.today,
                   f.today.day());
        f.addOrder(AutomaticKind::Debit, QStringLiteral("Pas commencé"), 10, f.today.addDays(1), end, 2);
        f.addOrder(AutomaticKind::Debit, QStringLiteral("Jamais"), 10, begin, end, 2, 0);
        // The only usable order, with 2 April and 2 May due. It comes last, so the two operations
        // counted below also show that the skipped orders do not stop the pass.
        f.addOrder(AutomaticKind::Debit, QStringLiteral("Valide"), 10, begin, end, 2);

        const AutomaticTasksResult r = f.pass(f.today);
        QCOMPARE(r.standingOrders, 2);
        QCOMPARE(f.operations(), 2);
        QCOMPARE(f.operations(QStringLiteral("Title<>'Valide'")), 0);
    }

    void interruptedPassBooksNothing() {
        SQLITE_ONLY("la panne vient d'un déclencheur temporaire RAISE");
        AutomaticFixture f;
        // Five occurrences are due, from 5 January to 5 May. The trigger stops the one of 5 April,
        // so three inserts have gone through when the pass fails.
        f.addOrder(AutomaticKind::Debit, QStringLiteral("Loyer"), 700, QDate(2024, 1, 1), QDate(2025, 1, 1), 5);
        const qint64 entry = f.addEntry(QStringLiteral("Impôts"), -300, QDate(2024, 5, 2));
        // Makes the account current, so the test can also compare the balances held by the session
        // with those stored in the database.
        f.session().setAccount(f.account);
        f.ledger->RefreshBankAccount(f.account);
        // The fourth occurrence cannot be written: the whole pass must go back.
        f.db().execute(QStringLiteral("CREATE TEMP TRIGGER breakdown BEFORE INSERT ON BANKOPERATION "
                                      "WHEN NEW.OperationDate='2024-04-05' BEGIN SELECT RAISE(ABORT, 'panne'); END"));
        // Listeners must not hear of balances that were rolled back, so the spy has to stay at
        // zero after the failure.
        QSignalSpy told(&f.session(), &Session::balancesChanged);
        QVERIFY_THROWS_EXCEPTION(DbError, f.pass(f.today));
        QCOMPARE(told.count(), 0);
        QCOMPARE(f.operations(), 0);
        // The schedule entry belongs to the same unit as the standing orders: a failure on an
        // order must leave it unexecuted too, or it would be lost to the next pass.
        QVERIFY(!f.executed(entry));
        QVERIFY(sameMoney(f.stored("EstimatedBalance", f.account), 0));
        QVERIFY(sameMoney(f.session().estimatedBalance(), 0));
        QVERIFY(sameMoney(f.session().realBalance(), 0));

        f.db().execute(QStringLiteral("DROP TRIGGER breakdown"));
        // Nothing of the failed pass may get in the way of the next one: five times -700 and the
        // entry of -300 give -3800, both stored and in the session.
        const AutomaticTasksResult r = f.pass(f.today);
        QCOMPARE(r.standingOrders, 5);
        QCOMPARE(r.scheduleEntries, 1);
        QVERIFY(f.executed(entry));
        QCOMPARE(f.operations(), 6);
        QVERIFY(sameMoney(f.stored("EstimatedBalance", f.account), -3800));
        QVERIFY(sameMoney(f.session().estimatedBalance(), -3800));
        QVERIFY(!f.pass(f.today).inserted());
    }

    void scheduleEntriesBookTheirSignedAmount() {
        AutomaticFixture f;
        const qint64 credit = f.addEntry(QStringLiteral("Remboursement"), 50, QDate(2024, 5, 1));
        // An entry dated today is due, while the one dated tomorrow, below, has to wait.
        const qint64 debit = f.addEntry(QStringLiteral("Garage"), -80.25, f.today);
        f.db().execute(QStringLiteral("UPDATE BANKSCHEDULE SET Id_Category=? WHERE Id=?"), {f.category, debit});
        const qint64 future = f.addEntry(QStringLiteral("Plus tard"), -10, f.today.addDays(1));
        const qint64 manual = f.addEntry(QStringLiteral("A la main"), -10, QDate(2024, 5, 1), false);
        const qint64 done = f.addEntry(QStringLiteral("Déjà faite"), -10, QDate(2024, 5, 1));
        // The entry is marked executed by SQL, without any operation behind it, so a pass that
        // ignored the mark would show up as a third operation.
        f.db().execute(QStringLiteral("UPDATE BANKSCHEDULE SET Executed=TRUE WHERE Id=?"), {done});
        const qint64 orphan = f.addEntry(QStringLiteral("Sans compte"), -10, QDate(2024, 5, 1), true, 0, -1);

        const AutomaticTasksResult r = f.pass(f.today);
        QCOMPARE(r.scheduleEntries, 2);
        QCOMPARE(bookedText(r), QStringLiteral("2 opérations automatiques passées sur Compte courant"));
        QVERIFY(f.executed(credit));
        QVERIFY(f.executed(debit));
        // The entry already executed is left out of this loop, since its mark was set by the test;
        // the count of two operations is what proves it was not booked.
        for (const qint64 id : {future, manual, orphan}) {
            QVERIFY(!f.executed(id));
        }
        QSqlQuery q = f.db().exec(QStringLiteral("SELECT * FROM BANKOPERATION WHERE Title='Garage'"));
        QVERIFY(q.next());
        const BankOperationRow o = BankOperationRow::fromRecord(q.record());
        QVERIFY(sameMoney(o.Amount, -80.25));
        QCOMPARE(o.OperationDate, f.today);
        QCOMPARE(o.CheckedDate, f.today);
        QVERIFY(o.Checked);
        QCOMPARE(o.OperationType, QStringLiteral("Chèque"));
        QCOMPARE(o.Reference, QStringLiteral("ECH"));
        QCOMPARE(o.Category, QStringLiteral("Logement"));
        // An operation that comes from a schedule entry belongs to no standing order and carries
        // -1. The entry's own Executed mark records that it is done.
        QCOMPARE(o.Id_Automatic, -1);
        QVERIFY(sameMoney(f.db().value(QStringLiteral("SELECT Amount FROM BANKOPERATION WHERE Title='Remboursement'"))
                              .toDouble(),
                          50));
        // Both entries are booked checked, so the real balance moves by 50 - 80.25 = -30.25.
        QVERIFY(sameMoney(f.stored("RealBalance", f.account), 50 - 80.25));
        QVERIFY(!f.pass(f.today).inserted());
        QCOMPARE(f.operations(), 2);
    }

    // An entry whose operation the user typed already (same account, date and amount) is done: the pass
    // marks it executed, which puts its alarm out, and books nothing. Anything else is booked.
    void scheduleEntryAlreadyInTheLedgerIsMarkedExecuted_data() {
        QTest::addColumn<QString>("typedTitle");
        QTest::addColumn<double>("typedAmount");
        QTest::addColumn<int>("typedDay");
        QTest::addColumn<bool>("onSavings");
        QTest::addColumn<bool>("found");
        QTest::newRow("the same operation") << "Garage" << -80.25 << 1 << false << true;
        // The title takes no part in the match, so a wording of the user's own still counts as the
        // same operation.
        QTest::newRow("typed with its own title") << "CB GARAGE DU PONT" << -80.25 << 1 << false << true;
        // Five cents of difference are enough to make it another operation, and the entry is then
        // booked beside the typed one.
        QTest::newRow("another amount") << "Garage" << -80.20 << 1 << false << false;
        QTest::newRow("another day") << "Garage" << -80.25 << 2 << false << false;
        QTest::newRow("another account") << "Garage" << -80.25 << 1 << true << false;
    }
    void scheduleEntryAlreadyInTheLedgerIsMarkedExecuted() {
        QFETCH(QString, typedTitle);
        QFETCH(double, typedAmount);
        QFETCH(int, typedDay);
        QFETCH(bool, onSavings);
        QFETCH(bool, found);
        AutomaticFixture f;
        const qint64 entry = f.addEntry(QStringLiteral("Garage"), -80.25, QDate(2024, 5, 1));
        BankOperationRow typed;
        typed.Id_File = f.folder;
        typed.Id_Bank = onSavings ? f.savings : f.account;
        typed.Amount = typedAmount;
        typed.OperationType = QStringLiteral("Carte");
        typed.Title = typedTitle;
        typed.OperationDate = QDate(2024, 5, typedDay);
        f.ledger->InsertBankOperation(typed);
        // The entry is dated 1 May and not executed, so the alarm is on before the pass. Without
        // this check, finding it off afterwards would prove nothing.
        QVERIFY(ScheduleAlarmDue(f.core->db, f.folder, f.today));

        const AutomaticTasksResult r = f.pass(f.today);
        // The entry ends up executed in every row, whether it was matched or booked; only the
        // counters and the number of operations tell the two apart.
        QVERIFY(f.executed(entry));
        QVERIFY(!ScheduleAlarmDue(f.core->db, f.folder, f.today));
        // An entry counts in exactly one of the two counters. One found in the ledger leaves the
        // typed operation alone, one operation in all; one booked makes two.
        QCOMPARE(r.scheduleFoundBooked, found ? 1 : 0);
        QCOMPARE(r.scheduleEntries, found ? 0 : 1);
        QCOMPARE(f.operations(), found ? 1 : 2);
        QVERIFY(!f.pass(f.today).inserted());
    }

    // One typed operation stands for one entry: of two like entries, the second is booked.
    void typedOperationStandsForOneEntry() {
        AutomaticFixture f;
        // Two entries alike in account, date and amount face one typed operation. Once the first
        // has claimed it, it may not serve for the second, or a real payment would go missing.
        const qint64 first = f.addEntry(QStringLiteral("Cantine"), -45, QDate(2024, 5, 2));
        const qint64 second = f.addEntry(QStringLiteral("Cantine"), -45, QDate(2024, 5, 2));
        BankOperationRow typed;
        typed.Id_File = f.folder;
        typed.Id_Bank = f.account;
        typed.Amount = -45;
        typed.Title = QStringLiteral("Cantine");
        typed.OperationDate = QDate(2024, 5, 2);
        f.ledger->InsertBankOperation(typed);
        const AutomaticTasksResult r = f.pass(f.today);
        QCOMPARE(r.scheduleFoundBooked, 1);
        QCOMPARE(r.scheduleEntries, 1);
        QVERIFY(f.executed(first));
        QVERIFY(f.executed(second));
        QCOMPARE(f.operations(), 2);
        // One typed and one booked operation of -45 each: -90. Matching both entries to the typed
        // one would leave -45, and booking both would give -135.
        QVERIFY(sameMoney(f.stored("EstimatedBalance", f.account), -90));
    }

    void executingByHandBooksTheSameOperation() {
        AutomaticFixture f;
        // The entry is ten days ahead and not automatic, so a pass today would leave it alone.
        // Execution by hand depends on neither condition.
        const qint64 credit = f.addEntry(QStringLiteral("Remboursement"), 50, f.today.addDays(10), false);
        // An empty string means success; otherwise the returned text is the message for the user.
        QCOMPARE(ScheduleList::execute(*f.ledger, credit), QString());
        QVERIFY(f.executed(credit));
        QVERIFY(sameMoney(f.db().value(QStringLiteral("SELECT Amount FROM BANKOPERATION WHERE Title='Remboursement'"))
                              .toDouble(),
                          50));
        QVERIFY(sameMoney(f.stored("RealBalance", f.account), 50));
        // Once executed it is neither executed again nor inserted by the pass.
        QVERIFY(!ScheduleList::execute(*f.ledger, credit).isEmpty());
        // The pass runs after the entry's date, so it is not the date that keeps it from being
        // booked again.
        QVERIFY(!f.pass(f.today.addDays(20)).inserted());
        QCOMPARE(f.operations(), 1);

        // Execution by hand refuses an entry without an account, with a message, and must change
        // nothing: no mark and no operation.
        const qint64 orphan = f.addEntry(QStringLiteral("Sans compte"), -10, f.today, false, 0, -1);
        QCOMPARE(ScheduleList::execute(*f.ledger, orphan), QStringLiteral("Vous devez sélectionner un compte banque."));
        QVERIFY(!f.executed(orphan));
        QCOMPARE(f.operations(), 1);
    }

    void alarm_data() {
        QTest::addColumn<int>("inDays");
        QTest::addColumn<int>("alarmDays");
        QTest::addColumn<bool>("executed");
        QTest::addColumn<bool>("expected");
        // The alarm is on once the date is no further away than the days of warning: 5 days with 7
        // of warning rings, 5 with 3 does not.
        QTest::newRow("in 5 days, 7 days of warning") << 5 << 7 << false << true;
        QTest::newRow("in 5 days, 3 days of warning") << 5 << 3 << false << false;
        // The limit is inclusive: 3 days away with 3 of warning already rings, 4 days away does
        // not. With no warning at all, it rings on the day itself.
        QTest::newRow("in 3 days, 3 days of warning") << 3 << 3 << false << true;
        QTest::newRow("in 4 days, 3 days of warning") << 4 << 3 << false << false;
        QTest::newRow("today, no warning") << 0 << 0 << false << true;
        QTest::newRow("tomorrow, no warning") << 1 << 0 << false << false;
        // Passing the date does not put the alarm out; only execution does, as the last row shows
        // with an entry well inside its warning period.
        QTest::newRow("past and not executed") << -10 << 0 << false << true;
        QTest::newRow("executed") << 2 << 7 << true << false;
    }
    void alarm() {
        QFETCH(int, inDays);
        QFETCH(int, alarmDays);
        QFETCH(bool, executed);
        QFETCH(bool, expected);
        AutomaticFixture f;
        // A folder without entries has no alarm, so the result checked below comes from the single
        // entry added next.
        QVERIFY(!ScheduleAlarmDue(f.core->db, f.folder, f.today));
        const qint64 id = f.addEntry(QStringLiteral("Echéance"), -10, f.today.addDays(inDays), false, alarmDays);
        f.db().execute(QStringLiteral("UPDATE BANKSCHEDULE SET Executed=? WHERE Id=?"), {executed, id});
        QCOMPARE(ScheduleAlarmDue(f.core->db, f.folder, f.today), expected);
        // Another folder's entries are not this folder's alarm.
        QVERIFY(!ScheduleAlarmDue(f.core->db, f.addFolder(QStringLiteral("Autre"), false), f.today));
    }

    void orphanEntryKeepsRaisingTheAlarm() {
        AutomaticFixture f;
        const qint64 gone = f.createAccount(QStringLiteral("Fermé"));
        // The entry is automatic and past due, but its account is deleted before the pass. It
        // cannot be booked, stays unexecuted, and so keeps the alarm on instead of vanishing
        // unnoticed.
        f.addEntry(QStringLiteral("Echéance"), -10, QDate(2024, 5, 1), true, 0, gone);
        f.session().setAccount(gone);
        f.ledger->RefreshBankAccount(gone);
        f.ledger->DeleteBankAccount(f.ledger->session().accountId());
        QVERIFY(!f.pass(f.today).inserted());
        QVERIFY(ScheduleAlarmDue(f.core->db, f.folder, f.today));
        // Time does not silence it either: thirty days later the entry is still waiting.
        QVERIFY(ScheduleAlarmDue(f.core->db, f.folder, f.today.addDays(30)));
    }
};

CARTOVANEL_TEST(AutomaticTest)
#include "AutomaticTest.moc"
