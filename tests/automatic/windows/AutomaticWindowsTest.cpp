// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "AutomaticFixture.h"
#include "support/windows/WindowFixture.h"

#include "app/windows/TMainForm.h"
#include "automatic/Schedule.h"
#include "automatic/windows/AutomaticCommands.h"
#include "automatic/windows/StandingOrderListWidget.h"
#include "automatic/windows/TEnterBankAutomatic.h"
#include "automatic/windows/TEnterBankSchedule.h"
#include "automatic/windows/TListBankSchedule.h"
#include "data/Format.h"
#include "support/TestMain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <cmath>

namespace {

using testsupport::named;

// Shorthands that fix the widget type, so the tests can look a child up by object name from a
// window or from a dialog handed to whenModal.
QPushButton* btn(QWidget* w, const char* name) { return named<QPushButton>(w, name); }
QLineEdit* edit(QWidget* w, const char* name) { return named<QLineEdit>(w, name); }
StandingOrderListWidget* listOf(QWidget* w) { return named<StandingOrderListWidget>(w, "Tree_Automatic"); }

// Reads column 0 of the top-level items from top to bottom, so comparing the result checks the
// order shown as well as the titles.
QStringList titles(QWidget* w) {
    QStringList out;
    StandingOrderListWidget* l = listOf(w);
    for (int i = 0; i < l->topLevelItemCount(); ++i) {
        out << l->topLevelItem(i)->text(0);
    }
    return out;
}

// The main window over the fixture's folder, not opened yet.
struct Windowed : WithWindows<AutomaticFixture> {
    // Built on the base's ctx. As a member of the derived struct it is destroyed before the base,
    // so the window goes while its context still exists.
    std::unique_ptr<TMainForm> form;
    Windowed() {
        form = std::make_unique<TMainForm>(*ctx);
        form->show();
        form->resize(1200, 800);
        // Runs the event loop briefly so that the show and resize events are handled before a test
        // touches the window.
        QTest::qWait(20);
    }
    // Resets the session's folder, then opens the fixture's folder through the main window, which
    // runs the opening passes. Tests call it after adding their orders and entries, and again
    // after CloseFolder to play a second opening.
    void open() {
        session().setFolder(-1, QString());
        form->OpenFolder(folder, QStringLiteral("Dossier"));
    }
};

// Types a standing order into an editor in entry state.
void typeOrder(QWidget* w, const QString& title, const QDate& begin, const QDate& end, const QString& amount, int day) {
    // Fills the fields without pressing OK or choosing an account, so the caller decides what to
    // leave out. Dates go through Format::date, the form the editor shows, while the amount stays
    // raw text.
    edit(w, "Ed_Title")->setText(title);
    edit(w, "Ed_BeginDate")->setText(Format::date(begin));
    edit(w, "Ed_EndDate")->setText(Format::date(end));
    edit(w, "Ed_Amount")->setText(amount);
    named<QSpinBox>(w, "Ed_Day")->setValue(day);
}

} // namespace

// Drives the standing order editor, the schedule windows and the main window through their named
// buttons and fields, then checks three places: the widgets, the database and the messages
// recorded by f.dialogs. Answers to questions are queued before the click that asks them, and a
// modal window is handled by a whenModal callback registered before the action that opens it.
class AutomaticWindowsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One order is pushed through a series of refusals, correcting a single field at a time, so
    // each OK reaches the next check. The table must stay empty until the last OK.
    void editorRefusesWhatCannotBeBooked() {
        WithWindows<AutomaticFixture> f;
        TEnterBankAutomatic w(*f.ctx, nullptr, AutomaticKind::Debit);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Prélèvements automatiques"));
        // With no order in the list, the entry panel and the buttons that need a selected order
        // are off, which leaves Add as the way in.
        QVERIFY(!named<QWidget>(&w, "Pan_Enter")->isEnabled());
        QVERIFY(!btn(&w, "Btn_Tree_Edit")->isEnabled());
        QVERIFY(!btn(&w, "Btn_Tree_Delete")->isEnabled());

        btn(&w, "Btn_Tree_Add")->click();
        QVERIFY(w.entering());
        // The defaults of a new order.
        QCOMPARE(edit(&w, "Ed_BeginDate")->text(), Format::date(f.today));
        QCOMPARE(edit(&w, "Ed_EndDate")->text(), Format::date(f.today.addYears(1)));
        QCOMPARE(named<QSpinBox>(&w, "Ed_Frequency")->value(), 1);
        QCOMPARE(named<QSpinBox>(&w, "Ed_Day")->value(), 1);
        QVERIFY(!btn(&w, "Btn_Ok")->isEnabled()); // no title yet
        // Closing is barred while an order is being entered, so the entry has to be finished
        // first.
        QVERIFY(!btn(&w, "Btn_Close")->isEnabled());

        // Begin and end are the same day, which is refused: the end must be strictly later. The
        // refusal also rewrites the end to one year after the begin, so 01/06/2024 gives
        // 01/06/2025.
        typeOrder(&w, QStringLiteral("Loyer"), QDate(2024, 6, 1), QDate(2024, 6, 1), QStringLiteral("700"), 5);
        btn(&w, "Btn_Ok")->click();
        QCOMPARE(f.dialogs.last(QStringLiteral("error")), QStringLiteral("La date de début doit être inférieure à la date de fin."));
        QCOMPARE(edit(&w, "Ed_EndDate")->text(), QStringLiteral("01/06/2025"));
        QVERIFY(w.entering());

        // Nothing is retyped here: the corrected end date now passes, and the same OK gets as far
        // as the missing account.
        btn(&w, "Btn_Ok")->click();
        QCOMPARE(f.dialogs.last(QStringLiteral("error")), QStringLiteral("Vous devez sélectionner un compte banque."));
        QVERIFY(w.entering());
        QCOMPARE(f.count(QStringLiteral("BANKAUTOMATIC")), 0);

        w.chooseBank(f.account);
        // A negative amount reads as a number but breaks the orders' own rule, so its message
        // differs from the one for "douze", which is no number.
        edit(&w, "Ed_Amount")->setText(QStringLiteral("-700"));
        btn(&w, "Btn_Ok")->click();
        QVERIFY(f.dialogs.last(QStringLiteral("error")).startsWith(QStringLiteral("Le montant doit être positif")));
        edit(&w, "Ed_Amount")->setText(QStringLiteral("douze"));
        btn(&w, "Btn_Ok")->click();
        QCOMPARE(f.dialogs.last(QStringLiteral("error")), Format::invalidAmountText());
        QCOMPARE(f.count(QStringLiteral("BANKAUTOMATIC")), 0);

        // The decimal comma is the accepted form: "700,50" is stored as 700.5.
        edit(&w, "Ed_Amount")->setText(QStringLiteral("700,50"));
        btn(&w, "Btn_Ok")->click();
        QVERIFY(!w.entering());
        QCOMPARE(titles(&w), QStringList{QStringLiteral("Loyer")});
        // The row held by the editor is checked field by field, with the end date as the refusal
        // corrected it. The query further down then confirms that the title reached the table
        // under the same Id.
        const BankAutomaticRow r = w.orders().rows().front();
        QVERIFY(r.OperationType == AutomaticKind::Debit);
        QCOMPARE(r.Id_Bank, f.account);
        QCOMPARE(r.BeginDate, QDate(2024, 6, 1));
        QCOMPARE(r.EndDate, QDate(2025, 6, 1));
        QCOMPARE(r.Day, 5);
        QVERIFY(std::abs(r.Amount - 700.5) < 0.005);
        QCOMPARE(r.Level, 0);
        QCOMPARE(f.db().value(QStringLiteral("SELECT Title FROM BANKAUTOMATIC WHERE Id=?"), {r.Id}).toString(),
                 QStringLiteral("Loyer"));
    }

    // Follows three debits through a drag that is abandoned, a sort that is kept and a deletion,
    // reading Pos from the database between windows to see what was really written.
    void editorKeepsItsListInOrder() {
        WithWindows<AutomaticFixture> f;
        const QDate b(2024, 1, 1), e(2030, 1, 1);
        const qint64 water = f.addOrder(AutomaticKind::Debit, QStringLiteral("Eau"), 30, b, e, 3);
        const qint64 rent = f.addOrder(AutomaticKind::Debit, QStringLiteral("Loyer"), 700, b, e, 5);
        const qint64 car = f.addOrder(AutomaticKind::Debit, QStringLiteral("Assurance auto"), 40, b, e, 8);
        f.addOrder(AutomaticKind::Transfer, QStringLiteral("Salaire"), 1800, b, e, 28); // the other kind
        // Gives the orders distinct positions in order of creation, so the first window lists Eau,
        // Loyer, Assurance auto.
        f.db().execute(QStringLiteral("UPDATE BANKAUTOMATIC SET Pos=Id"));
        // Reads the stored position afresh at each call, independent of what a window shows.
        const auto pos = [&](qint64 id) { return f.db().scalar(QStringLiteral("SELECT Pos FROM BANKAUTOMATIC WHERE Id=?"), {id}); };
        {
            // The inner scope destroys this editor before the next one opens, so the second window
            // can only show what the database holds.
            TEnterBankAutomatic w(*f.ctx, nullptr, AutomaticKind::Debit);
            w.show();
            QCOMPARE(titles(&w), (QStringList{"Eau", "Loyer", "Assurance auto"}));
            // Drag "Assurance auto" onto "Eau": it goes before it.
            StandingOrderListWidget* l = listOf(&w);
            // The selected row is the one dropAt moves: row 2 dropped on the middle of row 0
            // becomes the first.
            l->selectRow(2);
            QVERIFY(l->dropAt(l->visualItemRect(l->topLevelItem(0)).center()));
            QCOMPARE(titles(&w), (QStringList{"Assurance auto", "Eau", "Loyer"}));
            // The title-bar close forgets the new order.
            w.reject();
        }
        // The position is still the one set by the UPDATE, so the drag changed the list on screen
        // and nothing in the table.
        QCOMPARE(pos(water), water);
        {
            TEnterBankAutomatic w(*f.ctx, nullptr, AutomaticKind::Debit);
            w.show();
            QCOMPARE(titles(&w), (QStringList{"Eau", "Loyer", "Assurance auto"}));
            // Sorting by title gives the same order as the drag did, but this time the window is
            // left by Btn_Close, which accepts the dialog and saves.
            named<QAction>(&w, "Popup_Automatic_Sort")->trigger();
            QCOMPARE(titles(&w), (QStringList{"Assurance auto", "Eau", "Loyer"}));
            btn(&w, "Btn_Close")->click();
            QCOMPARE(w.result(), int(QDialog::Accepted));
        }
        // Saving renumbers the list from 0 in the order shown: Assurance auto 0, Eau 1, Loyer 2.
        QCOMPARE(pos(car), 0);
        QCOMPARE(pos(water), 1);
        QCOMPARE(pos(rent), 2);

        // Deleting asks first, and leaves the operations booked.
        f.pass(QDate(2024, 3, 15));
        // The rent falls on the 5th from January 2024, so a pass on 15 March books 5 January, 5
        // February and 5 March: three operations.
        const qint64 booked = f.operations(QStringLiteral("Id_Automatic=?"), {rent});
        QCOMPARE(booked, 3);
        TEnterBankAutomatic w(*f.ctx, nullptr, AutomaticKind::Debit);
        w.show();
        // Row 2 is Loyer, since the new window lists the orders by the positions just saved.
        listOf(&w)->selectRow(2);
        // The first answer refuses, and the three titles must remain; the same button with a yes
        // then removes the order.
        f.dialogs.confirmAnswers.enqueue(false);
        btn(&w, "Btn_Tree_Delete")->click();
        QCOMPARE(f.dialogs.last(QStringLiteral("confirm")), QStringLiteral("Désirez-vous supprimer ce prélèvement automatique ?"));
        QCOMPARE(titles(&w).size(), 3);
        f.dialogs.confirmAnswers.enqueue(true);
        btn(&w, "Btn_Tree_Delete")->click();
        QCOMPARE(titles(&w), (QStringList{"Assurance auto", "Eau"}));
        QCOMPARE(f.count(QStringLiteral("BANKAUTOMATIC"), QStringLiteral("Id=?"), {rent}), 0);
        // The operations still carry the Id of the order that is gone, so they can be counted by
        // it.
        QCOMPARE(f.operations(QStringLiteral("Id_Automatic=?"), {rent}), booked);
    }

    // Books a transfer without a window, then opens the editor and compares its columns with the
    // database: amount in column 1, next booking in column 2, number booked in column 3.
    void editorShowsWhatEachOrderBooked() {
        WithWindows<AutomaticFixture> f;
        const QDate t = f.today;
        // With today at 15/05/2024 the order begins on 15/02/2024, and day 28 falls due on 28
        // February, 28 March and 28 April.
        const qint64 id = f.addOrder(AutomaticKind::Transfer, QStringLiteral("Salaire"), 1800, t.addMonths(-3),
                                     t.addYears(2), 28);
        BankAutomaticTasks(*f.ledger, f.folder, t);
        const int booked = static_cast<int>(f.operations(QStringLiteral("Id_Automatic=?"), {id}));
        // Makes sure something was booked, so the later comparison of the count column is not
        // between two zeros.
        QVERIFY(booked >= 2);
        // An order of an account kept in pounds shows its amount in pounds.
        f.db().execute(QStringLiteral("UPDATE BANKACCOUNT SET CurrencySymbol='£' WHERE Id=?"), {f.account});
        TEnterBankAutomatic w(*f.ctx, nullptr, AutomaticKind::Transfer);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Virements automatiques"));
        QTreeWidgetItem* it = listOf(&w)->topLevelItem(0);
        QCOMPARE(it->text(1), Format::money(1800, QStringLiteral("£")));
        QCOMPARE(it->text(3), QString::number(booked));
        const QDate next = StandingOrders::nextBooking(w.orders().rows().front(), t);
        // The next booking must lie strictly after today, as a due date already reached belongs to
        // the booked ones.
        QVERIFY(next > t);
        QCOMPARE(it->text(2), Format::date(next));
        QVERIFY(named<QLabel>(&w, "Lab_Next")->text().contains(Format::date(next)));
        QCOMPARE(edit(&w, "Ed_Bank")->text(), QStringLiteral("Compte courant"));
    }

    // A new user's rent: a monthly debit begun three months ago is booked at the folder's opening, said
    // once, and not booked again at the next opening.
    void folderOpeningBooksAndSaysSo() {
        Windowed f;
        const QDate t = f.today;
        const QDate begin = t.addMonths(-3);
        // Using the begin date's own day makes that date the first one due. With today at
        // 15/05/2024 the rent falls on the 15th of February, March, April and May, so today counts
        // too.
        f.addOrder(AutomaticKind::Debit, QStringLiteral("Loyer"), 650, begin, t.addYears(1), begin.day());
        f.open();
        QCOMPARE(f.operations(QStringLiteral("Title='Loyer'")), 4); // three months ago, and each month since
        QCOMPARE(f.dialogs.last(QStringLiteral("information")),
                 QStringLiteral("4 opérations automatiques passées sur Compte courant"));
        QVERIFY(f.dialogs.texts(QStringLiteral("ask")).isEmpty()); // a short catch-up is booked as due
        // The ledger shows them, with the balances they moved.
        QCOMPARE(f.session().accountId(), f.account);
        // Counts the lines held by the window's ledger, since the database count above would not
        // show whether the view was refreshed after the booking.
        int shown = 0;
        for (const LedgerLine& l : f.form->ledger().lines()) {
            shown += l.Title == QLatin1String("Loyer");
        }
        QCOMPARE(shown, 4);
        // Four rents of 650 from an empty account leave -2600, so adding 2600 must come back to
        // zero within half a cent.
        QVERIFY(std::abs(f.session().estimatedBalance() + 2600) < 0.005);
        QVERIFY(std::abs(f.session().realBalance() + 2600) < 0.005);

        // Drops the messages of the first opening, so the check at the end sees those of the
        // second one alone.
        f.dialogs.clear();
        f.form->CloseFolder();
        f.open();
        QCOMPARE(f.operations(QStringLiteral("Title='Loyer'")), 4);
        QVERIFY(f.dialogs.texts(QStringLiteral("information")).isEmpty());
    }

    // Back after more than two years: the opening asks once before booking the catch-up. What the user
    // does not take is left by the later passes of that opening and asked about at the next one.
    void openingAsksBeforeALongCatchUp_data() {
        // The answer is the index of the button in the question: 0 "Oui", 1 "Non", 2 "Choisir",
        // and -1 when the question is closed. The last two columns give the operations expected
        // for each order after the first opening.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QList<bool>>("ticks"); // "Choisir"'s list; none: cancelled
        QTest::addColumn<int>("rent");
        QTest::addColumn<int>("power");
        QTest::newRow("Oui") << 0 << QList<bool>{} << 29 << 3;
        QTest::newRow("Non") << 1 << QList<bool>{} << 0 << 0;
        QTest::newRow("closed") << -1 << QList<bool>{} << 0 << 0;
        // Ticks follow the order of the list, rent first: {false, true} leaves out the 29 rents
        // and books the 3 EDF operations.
        QTest::newRow("Choisir, the second") << 2 << QList<bool>{false, true} << 0 << 3;
        QTest::newRow("Choisir, cancelled") << 2 << QList<bool>{} << 0 << 0;
    }
    // Opens the same folder twice. The first opening gets the answer of the row, the second gets
    // "Oui", after which both orders must be fully booked whatever was chosen before.
    void openingAsksBeforeALongCatchUp() {
        QFETCH(int, answer);
        QFETCH(QList<bool>, ticks);
        QFETCH(int, rent);
        QFETCH(int, power);
        Windowed f;
        // Due on the 5th from January 2022 to May 2024: 12 + 12 + 5 = 29 operations by 15/05/2024.
        const qint64 rentId = f.addOrder(AutomaticKind::Debit, QStringLiteral("Loyer"), 700, QDate(2022, 1, 1),
                                         QDate(2030, 1, 1), 5);
        // Due on the 10th of March, April and May 2024, so 3 operations. They go to the savings
        // account and do not touch the balance checked below, yet a short arrear like this one
        // still joins the question.
        const qint64 powerId = f.addOrder(AutomaticKind::Debit, QStringLiteral("EDF"), 60, QDate(2024, 3, 1),
                                          QDate(2030, 1, 1), 10, 1, f.savings);
        // Its date has passed by the time the folder opens, so the opening executes it whatever
        // the answer about the orders.
        const qint64 entry = f.addEntry(QStringLiteral("Impôts"), -300, QDate(2024, 5, 2));
        const auto booked = [&](qint64 order) {
            return static_cast<int>(f.operations(QStringLiteral("Id_Automatic=?"), {order}));
        };
        f.dialogs.askAnswers.enqueue(answer);
        // Without ticks nothing is queued for the list, which stands for cancelling it when the
        // answer is "Choisir".
        if (!ticks.isEmpty()) {
            f.dialogs.chooseAnswers.enqueue(ticks);
        }
        f.open();
        // Both orders share a single question, whose total is 29 + 3 = 32.
        QCOMPARE(f.dialogs.texts(QStringLiteral("ask")).size(), 1);
        QVERIFY(f.dialogs.last(QStringLiteral("ask")).startsWith(QStringLiteral("Passer les 32 opérations en retard ?\n")));
        QVERIFY(f.dialogs.last(QStringLiteral("ask")).contains(QStringLiteral("Loyer (Compte courant) : 29 opérations depuis le 05/01/2022")));
        if (answer == 2) {
            QCOMPARE(f.dialogs.lastChoiceItems,
                     (QStringList{QStringLiteral("Loyer (Compte courant) : 29 opérations depuis le 05/01/2022"),
                                  QStringLiteral("EDF (Livret A) : 3 opérations depuis le 10/03/2024")}));
        }
        QCOMPARE(booked(rentId), rent);
        QCOMPARE(booked(powerId), power);
        // The schedule is no part of the question.
        QVERIFY(f.executed(entry));
        // The account holds the rents booked and the entry of -300: "Oui" gives -700 x 29 - 300 =
        // -20600, and the rows without rent give -300.
        QVERIFY(std::abs(f.stored("EstimatedBalance", f.account) - (-700.0 * rent - 300)) < 0.005);

        // The pass after the schedule list, in the same opening, neither asks again nor books what was
        // put off.
        whenModal([](QWidget* d) { btn(d, "Btn_Close")->click(); });
        named<QAction>(f.form.get(), "Popup_Actions_Schedule")->trigger();
        QCOMPARE(f.dialogs.texts(QStringLiteral("ask")).size(), 1);
        QCOMPARE(booked(rentId), rent);
        QCOMPARE(booked(powerId), power);

        // The next opening asks about what is left, and "Oui" books it.
        f.form->CloseFolder();
        // In the "Oui" row nothing is left to ask about, so this answer stays unused and the
        // number of questions remains at 1.
        f.dialogs.askAnswers.enqueue(0);
        f.open();
        if (rent + power == 32) {
            QCOMPARE(f.dialogs.texts(QStringLiteral("ask")).size(), 1);
        } else {
            QCOMPARE(f.dialogs.texts(QStringLiteral("ask")).size(), 2);
            // What remains is the total less what was taken: after "Choisir, the second" that is
            // 32 - 0 - 3 = 29, after "Non" still 32.
            QVERIFY(f.dialogs.last(QStringLiteral("ask"))
                        .startsWith(QStringLiteral("Passer les %1 opérations en retard ?").arg(32 - rent - power)));
        }
        QCOMPARE(booked(rentId), 29);
        QCOMPARE(booked(powerId), 3);
        // The balance held by the session must agree with the stored one, whichever account the
        // opening selected.
        QVERIFY(std::abs(f.session().estimatedBalance() - f.stored("EstimatedBalance", f.session().accountId())) < 0.005);
    }

    // An entry to insert by itself cannot be saved without its account; without the insertion it can.
    void scheduleEntryToInsertNeedsAnAccount() {
        WithWindows<AutomaticFixture> f;
        TListBankSchedule list(*f.ctx, *f.ledger, nullptr, false);
        list.show();
        const qint64 account = f.account;
        // Set inside the callback once its checks have passed. A failed check there returns from
        // the lambda only, so the test looks at this flag afterwards.
        bool refused = false;
        whenModal([account, &f, &refused](QWidget* d) {
            edit(d, "Ed_Title")->setText(QStringLiteral("Impôts"));
            edit(d, "Ed_Amount")->setText(QStringLiteral("-300"));
            QVERIFY(named<QCheckBox>(d, "Check_Automatic")->isChecked());
            btn(d, "Btn_Ok")->click();
            QCOMPARE(f.dialogs.last(QStringLiteral("error")),
                     QStringLiteral("Vous devez sélectionner un compte banque pour l'insertion automatique de "
                                    "l'opération."));
            QVERIFY(d->isVisible());
            // The refusal also puts the focus in the account field, where the user has to act.
            QCOMPARE(QApplication::focusWidget(), edit(d, "Ed_Bank"));
            refused = true;
            // The same dialog is then completed and accepted, which shows that the refusal lost
            // nothing typed and lets the click on Btn_Add return.
            qobject_cast<TEnterBankSchedule*>(d)->chooseBank(account);
            btn(d, "Btn_Ok")->click();
        });
        btn(&list, "Btn_Add")->click();
        QVERIFY(refused);
        QCOMPARE(f.count(QStringLiteral("BANKSCHEDULE"), QStringLiteral("Id_Bank=? AND Automatic<>0"), {f.account}), 1);

        // A reminder only, inserted by nobody, needs no account.
        whenModal([](QWidget* d) {
            edit(d, "Ed_Title")->setText(QStringLiteral("Penser au contrôle technique"));
            named<QCheckBox>(d, "Check_Automatic")->setChecked(false);
            btn(d, "Btn_Ok")->click();
        });
        btn(&list, "Btn_Add")->click();
        QCOMPARE(f.count(QStringLiteral("BANKSCHEDULE")), 2);
        // An entry without an account is stored with Id_Bank -1.
        QCOMPARE(f.count(QStringLiteral("BANKSCHEDULE"), QStringLiteral("Id_Bank=-1 AND Automatic=0")), 1);
        // The one error is that of the first dialog, so the reminder was accepted without
        // complaint.
        QCOMPARE(f.dialogs.texts(QStringLiteral("error")).size(), 1);
    }

    // Checks that the menu follows the state of the folder, then that an order entered from the
    // main window is booked as soon as its editor closes.
    void actionsMenuOpensTheEditorAndBooksAfterIt() {
        Windowed f;
        QAction* debits = named<QAction>(f.form.get(), "Popup_Actions_Debits");
        // Brings the window to its closed state before the first opening, so the action can be
        // seen going from off to on.
        f.form->CloseFolder();
        QVERIFY(!debits->isEnabled());
        f.open();
        QVERIFY(debits->isEnabled());
        QVERIFY(named<QAction>(f.form.get(), "Popup_Actions_Transfers")->isEnabled());
        QVERIFY(named<QAction>(f.form.get(), "Popup_Actions_Schedule")->isEnabled());
        QVERIFY(btn(f.form.get(), "Btn_Schedule")->isEnabled());
        const qint64 account = f.account;
        whenModal([account, &f](QWidget* w) {
            auto* editor = qobject_cast<TEnterBankAutomatic*>(w);
            QVERIFY(editor);
            btn(w, "Btn_Tree_Add")->click();
            const QDate t = f.today;
            // Beginning a month before today, on today's day of the month, gives two due dates: 15
            // April and 15 May 2024 with today at 15/05/2024.
            typeOrder(w, QStringLiteral("Internet"), t.addMonths(-1), t.addYears(1), QStringLiteral("29,99"), t.day());
            editor->chooseBank(account);
            btn(w, "Btn_Ok")->click();
            // Close ends the modal editor and lets trigger return; the pass that books the order
            // follows.
            btn(w, "Btn_Close")->click();
        });
        debits->trigger();
        QCOMPARE(f.operations(QStringLiteral("Title='Internet'")), 2);
        QCOMPARE(f.dialogs.last(QStringLiteral("information")),
                 QStringLiteral("2 opérations automatiques passées sur Compte courant"));
        int shown = 0;
        for (const LedgerLine& l : f.form->ledger().lines()) {
            shown += l.Title == QLatin1String("Internet");
        }
        QCOMPARE(shown, 2);
        // Two operations of 29.99 make -59.98.
        QVERIFY(std::abs(f.session().estimatedBalance() + 59.98) < 0.005);
    }

    // Three entries differ in date, account, category and state, so each column checked has
    // something to tell them apart.
    void scheduleListShowsAndSorts() {
        WithWindows<AutomaticFixture> f;
        const QDate t = f.today;
        f.addEntry(QStringLiteral("Impôts"), -300, t.addDays(20), true, 7);
        const qint64 refund = f.addEntry(QStringLiteral("Remboursement"), 50, t.addDays(5), false, 7);
        // The category is set on one entry, so the others also show that the column stays empty
        // without one.
        f.db().execute(QStringLiteral("UPDATE BANKSCHEDULE SET Id_Category=?, Id_SubCategory=? WHERE Id=?"),
                       {f.category, f.subCategory, refund});
        const qint64 done = f.addEntry(QStringLiteral("Assurance"), -80, t.addDays(-3), true, 0, f.savings);
        f.db().execute(QStringLiteral("UPDATE BANKSCHEDULE SET Executed=1 WHERE Id=?"), {done});
        // The savings account is kept in pounds: its entry shows them, the others the euro.
        f.db().execute(QStringLiteral("UPDATE BANKACCOUNT SET CurrencySymbol='£' WHERE Id=?"), {f.savings});

        TListBankSchedule w(*f.ctx, *f.ledger, nullptr, false);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Échéancier"));
        QTableWidget* g = w.grid();
        QStringList headers;
        for (int c = 0; c < g->columnCount(); ++c) {
            headers << g->horizontalHeaderItem(c)->text();
        }
        QCOMPARE(headers, (QStringList{"Date", "Titre", "Référence", "Type", "Montant", "Insertion", "Effectuée",
                                       "Alarme", "Banque", "Catégorie"}));
        // Reads one column from top to bottom as displayed, so the same lambda checks both the
        // contents and the sort order.
        const auto column = [&](int c) {
            QStringList out;
            for (int r = 0; r < g->rowCount(); ++r) {
                out << g->item(r, c)->text();
            }
            return out;
        };
        // The list opens in date order: three days ago, in five days, in twenty days.
        QCOMPARE(column(ScheduleList::Title), (QStringList{"Assurance", "Remboursement", "Impôts"}));
        QCOMPARE(column(ScheduleList::Automatic), (QStringList{"Oui", "Non", "Oui"}));
        QCOMPARE(column(ScheduleList::Executed), (QStringList{"Oui", "Non", "Non"}));
        QCOMPARE(column(ScheduleList::Alarm), (QStringList{"0 jour(s)", "7 jour(s)", "7 jour(s)"}));
        QCOMPARE(column(ScheduleList::Bank), (QStringList{"Livret A", "Compte courant", "Compte courant"}));
        QCOMPARE(column(ScheduleList::Category), (QStringList{"", "Logement/Loyer", ""}));
        QCOMPARE(column(ScheduleList::Amount), (QStringList{Format::money(-80, QStringLiteral("£")),
                                                            Format::money(50, QStringLiteral("€")),
                                                            Format::money(-300, QStringLiteral("€"))}));

        // A header click sorts by that column; a second click reverses.
        QHeaderView* h = g->horizontalHeader();
        // The signal is emitted directly, in place of a mouse click on the header. Amounts are
        // compared without regard to currency: -300, -80, 50.
        Q_EMIT h->sectionClicked(ScheduleList::Amount);
        QCOMPARE(column(ScheduleList::Title), (QStringList{"Impôts", "Assurance", "Remboursement"}));
        Q_EMIT h->sectionClicked(ScheduleList::Amount);
        QCOMPARE(column(ScheduleList::Title), (QStringList{"Remboursement", "Assurance", "Impôts"}));
        // Moving to another column starts again in ascending order, whatever the direction of the
        // previous one.
        Q_EMIT h->sectionClicked(ScheduleList::Bank);
        QCOMPARE(column(ScheduleList::Bank), (QStringList{"Compte courant", "Compte courant", "Livret A"}));

        // Executing is offered only for what is not done yet.
        g->selectRow(2);
        QVERIFY(!btn(&w, "Btn_Execute")->isEnabled());
        g->selectRow(0);
        QVERIFY(btn(&w, "Btn_Execute")->isEnabled());

        // Only the alarmed entries: the refund (in 5 days, 7 days of warning).
        TListBankSchedule alarmed(*f.ctx, *f.ledger, nullptr, true);
        // The other two stay out: Impôts is 20 days away with 7 days of warning, and Assurance is
        // already done.
        QCOMPARE(alarmed.grid()->rowCount(), 1);
        QCOMPARE(alarmed.grid()->item(0, ScheduleList::Title)->text(), QStringLiteral("Remboursement"));
    }

    // Takes one entry through its whole life in the windows: added, refused then corrected,
    // executed by hand and deleted, with the alarm and the balance checked along the way.
    void scheduleEntryAddedChangedDeletedExecuted() {
        WithWindows<AutomaticFixture> f;
        f.session().setAccount(f.account);
        // The ledger is loaded on the account before the list opens, so the balance read after the
        // execution is that of the account booked to.
        f.ledger->RefreshBankAccount(f.account);
        TListBankSchedule w(*f.ctx, *f.ledger, nullptr, false);
        w.show();
        // With an empty list there is nothing to edit, delete or execute. QVERIFY2 names the
        // button that fails.
        for (const char* b : {"Btn_Edit", "Btn_Delete", "Btn_Execute"}) {
            QVERIFY2(!btn(&w, b)->isEnabled(), b);
        }
        const qint64 account = f.account;
        whenModal([account, &f](QWidget* d) {
            auto* e = qobject_cast<TEnterBankSchedule*>(d);
            QVERIFY(e);
            QCOMPARE(d->windowTitle(), QStringLiteral("Saisie d'une échéance"));
            QCOMPARE(edit(d, "Ed_Date")->text(), Format::date(f.today));
            QVERIFY(named<QCheckBox>(d, "Check_Automatic")->isChecked());
            QVERIFY(!named<QCheckBox>(d, "Check_Executed")->isChecked());
            edit(d, "Ed_Date")->setText(Format::date(f.today.addDays(5)));
            edit(d, "Ed_Title")->setText(QStringLiteral("Remboursement"));
            edit(d, "Ed_Type")->setText(QStringLiteral("Virement"));
            edit(d, "Ed_Amount")->setText(QStringLiteral("50"));
            named<QSpinBox>(d, "Ed_AlarmDays")->setValue(7);
            // Without automatic insertion the entry waits to be executed by hand, which a later
            // step does.
            named<QCheckBox>(d, "Check_Automatic")->setChecked(false);
            e->chooseBank(account);
            btn(d, "Btn_Ok")->click();
        });
        btn(&w, "Btn_Add")->click();
        QCOMPARE(w.grid()->rowCount(), 1);
        // The list selects the entry just added, so its id is available and the Edit click below
        // acts on it.
        const qint64 id = w.selectedId();
        QVERIFY(id > 0);
        // Five days away with seven days of warning, the entry is already inside its alarm period.
        QVERIFY(ScheduleAlarmDue(f.core->db, f.folder, f.today));

        whenModal([&f](QWidget* d) {
            QCOMPARE(edit(d, "Ed_Title")->text(), QStringLiteral("Remboursement"));
            // A date that does not exist is refused. The second OK goes through in the same dialog
            // once the date is valid, and six days is still within the warning.
            edit(d, "Ed_Date")->setText(QStringLiteral("31/02/2024"));
            btn(d, "Btn_Ok")->click(); // refused: the window stays
            edit(d, "Ed_Date")->setText(Format::date(f.today.addDays(6)));
            edit(d, "Ed_Reference")->setText(QStringLiteral("R-12"));
            btn(d, "Btn_Ok")->click();
        });
        btn(&w, "Btn_Edit")->click();
        // The message was recorded while the dialog was open and stays the last error, as the
        // second OK raised none.
        QCOMPARE(f.dialogs.last(QStringLiteral("error")), Format::invalidDateText());
        QCOMPARE(w.grid()->item(0, ScheduleList::Reference)->text(), QStringLiteral("R-12"));

        // Executed by hand: booked with its stored signed amount, marked done, the button then off.
        f.dialogs.confirmAnswers.enqueue(true);
        btn(&w, "Btn_Execute")->click();
        QCOMPARE(f.dialogs.last(QStringLiteral("confirm")), QStringLiteral("Confirmez-vous l'exécution de ce compte banque ?"));
        QVERIFY(f.executed(id));
        QCOMPARE(w.grid()->item(0, ScheduleList::Executed)->text(), QStringLiteral("Oui"));
        QVERIFY(!btn(&w, "Btn_Execute")->isEnabled());
        QSqlQuery q = f.db().exec(QStringLiteral("SELECT Amount, OperationDate, Reference FROM BANKOPERATION WHERE Title='Remboursement'"));
        QVERIFY(q.next());
        QVERIFY(std::abs(q.value(0).toDouble() - 50) < 0.005);
        // The operation takes the date of the entry, six days ahead, and not the day on which it
        // was executed.
        QCOMPARE(dateFrom(q.value(1)), f.today.addDays(6));
        QCOMPARE(q.value(2).toString(), QStringLiteral("R-12"));
        QVERIFY(std::abs(f.session().estimatedBalance() - 50) < 0.005);
        // An executed entry no longer raises the alarm, though its date still lies within the
        // warning period.
        QVERIFY(!ScheduleAlarmDue(f.core->db, f.folder, f.today));
        // The title-bar close now closes with OK: the ledger has something to show.
        w.reject();
        QCOMPARE(w.result(), int(QDialog::Accepted));

        TListBankSchedule again(*f.ctx, *f.ledger, nullptr, false);
        // The new window selects the row itself before deleting, so the test does not depend on
        // what the list selects on opening.
        again.grid()->selectRow(0);
        f.dialogs.confirmAnswers.enqueue(true);
        btn(&again, "Btn_Delete")->click();
        QCOMPARE(f.dialogs.last(QStringLiteral("confirm")), QStringLiteral("Désirez-vous supprimer cette échéance ?"));
        QCOMPARE(again.grid()->rowCount(), 0);
        QCOMPARE(f.count(QStringLiteral("BANKSCHEDULE")), 0);
        QCOMPARE(f.operations(), 1); // the booked operation stays
    }

    // An entry due in five days with a seven-day alarm lights the alarm button; the button lists it and
    // executing it by hand puts the alarm out.
    // The desktop is told of the entries that raise the alarm when the folder opens, once a day, and
    // again when the day changes while the window stays open.
    void desktopToldOfDueEntries() {
        Windowed f;
        // Three cases against today, 15/05/2024: this one is 5 days away within its 7 days of
        // warning, the next is 2 days late with no warning set, and the last, 30 days away, is
        // outside its 7 days.
        f.addEntry(QStringLiteral("Taxe foncière"), -420, f.today.addDays(5), false, 7);
        f.addEntry(QStringLiteral("Assurance"), -35.5, f.today.addDays(-2), false, 0);
        f.addEntry(QStringLiteral("Plus tard"), -10, f.today.addDays(30), false, 7);
        f.open();
        // One message covers both entries, the earliest date first, with the days late or left
        // counted from today.
        QCOMPARE(f.dialogs.texts(QStringLiteral("notify")),
                 QStringList{QStringLiteral("2 échéances arrivent (dossier Dossier)\n"
                                            "Assurance : -35,50 € le 13/05/2024 (en retard de 2 jours)\n"
                                            "Taxe foncière : -420,00 € le 20/05/2024 (dans 5 jours)")});
        // Opening it again the same day, or the schedule closed, tells nothing more.
        f.form->CloseFolder();
        f.open();
        QCOMPARE(f.dialogs.texts(QStringLiteral("notify")).size(), 1);

        // The day has not changed since the opening, so the check adds no message.
        checkScheduleDay(*f.form);
        QCOMPARE(f.dialogs.texts(QStringLiteral("notify")).size(), 1);
        // Five past midnight the next day is enough: the check goes by the date. The entry due on
        // 20 May is then 4 days away, which the new message must say.
        f.clock->set(QDateTime(f.today.addDays(1), QTime(0, 5)));
        checkScheduleDay(*f.form);
        QCOMPARE(f.dialogs.texts(QStringLiteral("notify")).size(), 2);
        QVERIFY2(f.dialogs.last(QStringLiteral("notify")).contains(QStringLiteral("(dans 4 jours)")),
                 qPrintable(f.dialogs.last(QStringLiteral("notify"))));
        QVERIFY(btn(f.form.get(), "Btn_BankScheduleAlarm")->isEnabled());
    }

    // A folder with no entry raising the alarm tells the desktop nothing.
    void nothingToldWithoutDueEntries() {
        Windowed f;
        // Thirty days away against seven days of warning: the entry exists but raises nothing, so
        // the absence of a message is not due to an empty schedule.
        f.addEntry(QStringLiteral("Plus tard"), -10, f.today.addDays(30), false, 7);
        f.open();
        QVERIFY(f.dialogs.texts(QStringLiteral("notify")).isEmpty());
    }

    // Follows the button through closed folder, alarm raised, entry executed and folder closed
    // again.
    void alarmButtonFollowsTheSchedule() {
        Windowed f;
        const qint64 id = f.addEntry(QStringLiteral("Taxe foncière"), -420, f.today.addDays(5), false, 7);
        f.addEntry(QStringLiteral("Plus tard"), -10, f.today.addDays(30), false, 7);
        // The pointer is taken before the opening and used to the end, so the test expects the
        // window to keep the same button.
        QPushButton* alarm = btn(f.form.get(), "Btn_BankScheduleAlarm");
        QCOMPARE(alarm->text(), QStringLiteral("Échéances"));
        QVERIFY(!alarm->isEnabled());
        f.open();
        QVERIFY(alarm->isEnabled());
        whenModal([id](QWidget* d) {
            auto* list = qobject_cast<TListBankSchedule*>(d);
            QVERIFY(list);
            // The button opens the list limited to alarmed entries: the one due in 30 days is
            // missing, and the remaining row is already selected, so Execute can be clicked at
            // once.
            QCOMPARE(list->grid()->rowCount(), 1);
            QCOMPARE(list->selectedId(), id);
            btn(d, "Btn_Execute")->click();
            btn(d, "Btn_Close")->click();
        });
        // Queued before the click because the confirmation comes up inside the callback, while the
        // list is still open.
        f.dialogs.confirmAnswers.enqueue(true);
        alarm->click();
        QVERIFY(f.executed(id));
        // The entry left is outside its warning period, so executing the other one is enough to
        // turn the button off.
        QVERIFY(!alarm->isEnabled());
        // The executed entry must appear once in the ledger of the main window, which shows that
        // the view was brought up to date after the list closed.
        int shown = 0;
        for (const LedgerLine& l : f.form->ledger().lines()) {
            shown += l.Title == QStringLiteral("Taxe foncière");
        }
        QCOMPARE(shown, 1);
        f.form->CloseFolder();
        QVERIFY(!alarm->isEnabled());
    }
};

CARTOVANEL_TEST(AutomaticWindowsTest)
#include "AutomaticWindowsTest.moc"
