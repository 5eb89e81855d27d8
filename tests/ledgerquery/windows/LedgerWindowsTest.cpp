// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "LedgerFixture.h"
#include "app/windows/BalancePanel.h"
#include "support/windows/WindowFixture.h"
#include "app/windows/LedgerGridModel.h"
#include "app/windows/TMainForm.h"
#include "data/Format.h"
#include "ledger/windows/LedgerCommands.h"
#include "ledger/windows/TBankSearchResult.h"
#include "ledger/windows/TEnterBankFilter.h"
#include "ledger/windows/TEnterBankTransferA2A.h"
#include "support/TestMain.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

using testsupport::child;

// Drives the filter dialog, the search and the account-to-account transfer through their widgets,
// alone or from the main window, and checks the criteria, the ledger's lines and the database rows
// that result. Widgets are found by object name. What to do in a modal window is given to
// whenModal before the click or trigger that opens it, and a window that follows another gets its
// handler from inside the first one's. Answers to confirmations are queued beforehand in the same
// way, and questions and errors are read back from the fixture's dialog log.
void click(QWidget* parent, const char* name) {
    auto* b = child<QAbstractButton>(parent, name);
    // On a missing widget the failure is recorded and only this helper returns; the calling test
    // goes on.
    QVERIFY2(b, name);
    b->click();
}

// The name must be that of a check box in the window, as the result of the lookup is used
// directly.
bool ticked(QWidget* parent, const char* name) { return child<QCheckBox>(parent, name)->isChecked(); }
// isEnabled is also false when a parent widget is disabled, so this tells whether the user could
// reach the widget.
bool enabled(QWidget* parent, const char* name) { return child<QWidget>(parent, name)->isEnabled(); }

// Sets the text from code: QLineEdit then emits textChanged but not textEdited, which is what sets
// this helper apart from type.
void setText(QWidget* parent, const char* name, const QString& text) {
    auto* e = child<QLineEdit>(parent, name);
    QVERIFY2(e, name);
    e->setText(text);
}

// Types into a field the way a user does (textEdited is emitted).
void type(QWidget* parent, const char* name, const QString& text) {
    auto* e = child<QLineEdit>(parent, name);
    QVERIFY2(e, name);
    // Selecting everything lets a single Delete empty the field whatever it held.
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, text);
}

// One BANKOPERATION row as stored, read past the ledger so that a test sees what was really
// written.
struct StoredOperation {
    double amount;
    QString type;
    bool checked;
    QDate checkedDate, operationDate;
    QString title;
};

std::vector<StoredOperation> operationsOf(Fixture& f, qint64 account) {
    std::vector<StoredOperation> out;
    QSqlQuery q = f.db().exec(
        "SELECT Amount, OperationType, Checked, CheckedDate, OperationDate, Title FROM BANKOPERATION "
        "WHERE Id_Bank=? ORDER BY Id",
        {account});
    while (q.next()) {
        // The indexes follow the column order of the SELECT and the braces follow the member order
        // of StoredOperation: a change to one has to be made in the others.
        out.push_back({q.value(0).toDouble(), q.value(1).toString(), q.value(2).toInt() != 0, dateFrom(q.value(3)),
                       dateFrom(q.value(4)), q.value(5).toString()});
    }
    return out;
}

// The real balance comes first, the estimated one second. The Id must be that of an existing
// account, since its row is read without a test.
std::pair<double, double> storedBalances(Fixture& f, qint64 account) {
    QSqlQuery q = f.db().exec("SELECT RealBalance, EstimatedBalance FROM BANKACCOUNT WHERE Id=?", {account});
    // A query stands before its first row until next() is called.
    q.next();
    return {q.value(0).toDouble(), q.value(1).toDouble()};
}

} // namespace

// Some tests build a dialog directly and read its result() and criteria(); others run a command of
// TMainForm and look at the form's ledger. Each test makes its own fixture, so none depends on the
// order they run in.
class LedgerWindowsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The dialog is never shown, as enabled and ticked states change without that. Each step
    // starts from the state the one before left, so the order of the clicks matters.
    void filterDialogCoupling() {
        WithWindows<LedgerFixture> f;
        TEnterBankFilter dlg(*f.ctx, OperationCriteria::cleared(f.clock->today()),
                             QStringLiteral("  Filtrer les opérations"));
        // The title is given with two leading spaces and shown without them.
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Filtrer les opérations"));
        QWidget* w = &dlg;

        // Ranges follow their box.
        for (const char* n : {"Ed_Date_Begin", "Ed_Date_End", "Btn_Date_Begin", "Ed_CheckedDate_Begin",
                              "Ed_Flow_Sup", "Ed_Flow_Inf", "Ed_Credit_Sup", "Ed_Credit_Inf"}) {
            QVERIFY2(!enabled(w, n), n);
        }
        click(w, "Check_Date");
        QVERIFY(enabled(w, "Ed_Date_Begin") && enabled(w, "Ed_Date_End") && enabled(w, "Btn_Date_End"));
        QVERIFY(!enabled(w, "Ed_CheckedDate_Begin"));
        click(w, "Check_Flow");
        QVERIFY(enabled(w, "Ed_Flow_Sup") && enabled(w, "Ed_Flow_Inf") && !enabled(w, "Ed_Credit_Sup"));
        click(w, "Check_Credit");
        QVERIFY(enabled(w, "Ed_Credit_Sup") && enabled(w, "Ed_Credit_Inf"));
        // The second click unticks the box, and its range goes off again.
        click(w, "Check_Date");
        QVERIFY(!enabled(w, "Ed_Date_Begin"));

        // Checked states: the checked-date range needs checked operations, and one state stays wanted.
        click(w, "Check_Checked");
        // Both states start ticked, so one can be unticked while the other stands.
        QVERIFY(!ticked(w, "Check_Checked") && ticked(w, "Check_NoChecked"));
        // Asking for a checked date ticks Check_Checked again, which had just been unticked.
        click(w, "Check_CheckedDate");
        QVERIFY(ticked(w, "Check_CheckedDate") && ticked(w, "Check_Checked"));
        QVERIFY(enabled(w, "Ed_CheckedDate_Begin") && enabled(w, "Btn_CheckedDate_End"));
        // The tie works the other way too: without checked operations the date range is dropped
        // and its fields go off.
        click(w, "Check_Checked");
        QVERIFY(!ticked(w, "Check_CheckedDate") && !ticked(w, "Check_Checked"));
        QVERIFY(!enabled(w, "Ed_CheckedDate_Begin"));
        // Check_NoChecked is now the last state ticked, so unticking it hands the tick to
        // Check_Checked.
        click(w, "Check_NoChecked");
        QVERIFY(!ticked(w, "Check_NoChecked") && ticked(w, "Check_Checked"));
        // The two boxes do not behave alike: unticking Check_Checked when it stands alone ticks it
        // straight back, and Check_NoChecked stays off instead of taking over.
        click(w, "Check_Checked");
        QVERIFY(ticked(w, "Check_Checked") && !ticked(w, "Check_NoChecked"));

        // The category delete button only while there is a category.
        QVERIFY(!enabled(w, "Btn_Category_Delete"));
        // The text is set from code, not typed, and the button must still follow it.
        setText(w, "Ed_Category", "Maison");
        QVERIFY(enabled(w, "Btn_Category_Delete"));
        click(w, "Btn_Category_Delete");
        QCOMPARE(child<QLineEdit>(w, "Ed_Category")->text(), QString());
        QVERIFY(!enabled(w, "Btn_Category_Delete"));
    }

    // A single dialog goes through two refusals, an accepted OK and a reset, so each step also
    // shows that the one before left it usable.
    void filterDialogOkAndDefaults() {
        WithWindows<LedgerFixture> f;
        // The day is fixed before the dialog is built, because the default dates come from the
        // clock and are compared further down.
        f.clock->set(QDateTime(QDate(2024, 7, 14), QTime(9, 0)));
        const OperationCriteria cleared = OperationCriteria::cleared(QDate(2024, 7, 14));
        OperationCriteria start = cleared;
        start.title = "Ancien";
        TEnterBankFilter dlg(*f.ctx, start, QStringLiteral("  Recherche d'opérations"));
        QWidget* w = &dlg;
        QCOMPARE(child<QLineEdit>(w, "Ed_Title")->text(), QStringLiteral("Ancien"));

        click(w, "Check_Date");
        // The form is right but the day does not exist, so it takes a calendar check to refuse it.
        setText(w, "Ed_Date_Begin", "31/02/2024");
        // Changed together with the bad date: the criteria must still say "Ancien" afterwards,
        // since a refused OK takes over none of the fields, not even the readable ones.
        setText(w, "Ed_Title", "l'épicerie");
        click(w, "Btn_Ok");
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(f.dialogs.last("error"), "La date saisie n'est pas valide.");
        QCOMPARE(dlg.criteria(), start);

        setText(w, "Ed_Date_Begin", "01/02/2024");
        setText(w, "Ed_Date_End", "29/02/2024");
        // The percent sign is a wildcard in searches; the criteria keep it as typed.
        setText(w, "Ed_Reference", "R%");
        setText(w, "Ed_OperationType", "Carte");
        click(w, "Check_Flow");
        // Comma and point both serve as decimal mark: "12,50" gives 12.5 here and "80.5" gives
        // 80.5 below.
        setText(w, "Ed_Flow_Sup", "12,50");
        // One unreadable end is enough to refuse the whole range, even with the other end correct.
        setText(w, "Ed_Flow_Inf", "12x5");
        click(w, "Btn_Ok");
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(f.dialogs.last("error"), "Le montant saisi n'est pas valide.");
        setText(w, "Ed_Flow_Inf", "80.5");
        click(w, "Btn_Ok");
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        const OperationCriteria& c = dlg.criteria();
        QVERIFY(c.dateOn);
        QCOMPARE(c.dateFrom, QDate(2024, 2, 1));
        QCOMPARE(c.dateTo, QDate(2024, 2, 29));
        QCOMPARE(c.title, QStringLiteral("l'épicerie"));
        QCOMPARE(c.reference, QStringLiteral("R%"));
        QCOMPARE(c.type, QStringLiteral("Carte"));
        QVERIFY(c.debitOn && !c.creditOn);
        QCOMPARE(c.debitFrom, 12.5);
        QCOMPARE(c.debitTo, 80.5);

        // "Défaut": No keeps the fields, Yes brings back the defaults.
        f.dialogs.confirmAnswers.enqueue(false);
        click(w, "Btn_Sort");
        QCOMPARE(f.dialogs.last("confirm"), QStringLiteral("Application des paramètres par défaut ?"));
        QVERIFY(ticked(w, "Check_Flow"));
        f.dialogs.confirmAnswers.enqueue(true);
        click(w, "Btn_Sort");
        QVERIFY(!ticked(w, "Check_Flow") && !ticked(w, "Check_Date"));
        QVERIFY(ticked(w, "Check_Checked") && ticked(w, "Check_NoChecked"));
        QCOMPARE(child<QLineEdit>(w, "Ed_Title")->text(), QString());
        QCOMPARE(child<QLineEdit>(w, "Ed_Date_Begin")->text(), QStringLiteral("14/07/2024"));
        // The criteria equal the cleared ones in full: the reset empties the reference, the type
        // and the amounts as well, beyond unticking their boxes.
        click(w, "Btn_Ok");
        QCOMPARE(dlg.criteria(), cleared);
    }

    // The main window's filter and search commands, driven through their menu items and buttons.
    void filterAndSearchCommands() {
        WithWindows<LedgerFixture> f;
        f.addOperation("Loyer", "2024-01-05", -500, true, "2024-01-10");
        const qint64 grocery = f.addOperation("l'épicerie", "2024-02-03", -25.5, false, {}, "Carte");
        f.addOperation("Salaire", "2024-02-28", 1500, true, "2024-03-02");
        TMainForm form(*f.ctx);
        // The form is built with no folder open. The folder, the account list and the account are
        // loaded first, and refreshState comes last so that the actions reflect them.
        f.session().setFolder(f.folder, QStringLiteral("Dossier"));
        Ledger& ledger = form.ledger();
        ledger.RefreshBankAccountList(f.accountA);
        ledger.RefreshBankAccount(f.accountA);
        form.refreshState();
        QAction* filter = form.action("Popup_BankOperation_Filter");
        QAction* search = form.action("Popup_Tools_Search");
        QVERIFY(filter && filter->isEnabled());
        QVERIFY(search && search->isEnabled());

        // Filter on checked operations, from the button.
        QString title;
        // Set before the click, which opens the dialog modally and returns only once it is closed.
        whenModal([&](QWidget* w) {
            title = w->windowTitle();
            click(w, "Check_NoChecked");
            click(w, "Btn_Ok");
        });
        click(&form, "Btn_BankOperation_Filter");
        QCOMPARE(title, QStringLiteral("Filtrer les opérations"));
        QVERIFY(!f.session().ledgerFilter.uncheckedWanted);
        // "Loyer" and "Salaire" are checked and "l'épicerie" is not, so two of the three lines
        // remain.
        QCOMPARE(ledger.lines().size(), size_t(2));

        // Cancel keeps the filter.
        whenModal([&](QWidget* w) {
            // This ticks the box again, so a Cancel that let the change through would show as
            // uncheckedWanted being true.
            click(w, "Check_NoChecked");
            click(w, "Btn_Cancel");
        });
        filter->trigger();
        QVERIFY(!f.session().ledgerFilter.uncheckedWanted);

        // A search that finds nothing says so.
        whenModal([&](QWidget* w) {
            setText(w, "Ed_Title", "Inconnu");
            click(w, "Btn_Ok");
        });
        search->trigger();
        QCOMPARE(f.dialogs.last("information"), QStringLiteral("Aucune opération ne répond à ces critères."));

        // A search hit that the filter hides: the filter goes, the ledger shows and selects it.
        QStringList row;
        QString resultTitle;
        whenModal([&](QWidget* w) {
            title = w->windowTitle();
            // Only "l'épicerie" starts this way; the apostrophe also has to pass through the
            // search unharmed.
            setText(w, "Ed_Title", "l'%");
            // The result window comes up as a consequence of OK in the search dialog, so its
            // handler has to be in place before that click.
            whenModal([&](QWidget* r) {
                resultTitle = r->objectName();
                auto* grid = child<QTableView>(r, "Grid_SearchResult");
                const QAbstractItemModel* m = grid ? grid->model() : nullptr;
                // Any number of hits other than one leaves the list empty, and the comparison
                // below then fails.
                if (m && m->rowCount() == 1) {
                    for (int c = 0; c < m->columnCount(); ++c) {
                        row << m->headerData(c, Qt::Horizontal).toString() + "=" + m->index(0, c).data().toString();
                    }
                }
                click(r, "Btn_Ok");
            });
            click(w, "Btn_Ok");
        });
        click(&form, "Btn_Search");
        QCOMPARE(title, QStringLiteral("Recherche d'opérations"));
        QCOMPARE(resultTitle, QStringLiteral("TBankSearchResult"));
        // Each cell is noted as header=text. There is no account column, as this search stays
        // within the current account.
        QCOMPARE(row, (QStringList{"Date=03/02/2024", "Titre=l'épicerie", "Référence=", "Type=Carte",
                                   "Montant=-25,50 " + f.session().currencySymbol, "Catégorie=", "Pointée=Non",
                                   "Pointée le="}));
        // The search criteria are kept in the session apart from the ledger's filter, which alone
        // goes back to its defaults.
        QCOMPARE(f.session().searchCriteria.title, QStringLiteral("l'%"));
        QCOMPARE(f.session().ledgerFilter, OperationCriteria::cleared(f.clock->today()));
        QCOMPARE(ledger.lines().size(), size_t(3));
        QCOMPARE(form.ledgerModel()->selectedOperationId(), grocery);
    }

    // "Tous les comptes": the hits of every account with their account; choosing one in another account
    // makes that account current and selects the operation.
    void searchEveryAccount() {
        WithWindows<LedgerFixture> f;
        // "Loyer" exists in both accounts with the same date, so only the amount tells them apart:
        // -500 in A, -700 in B.
        f.addOperation("Loyer", "2024-01-05", -500);
        f.addOperation("Salaire", "2024-01-28", 1500);
        f.addOperation("Loyer", "2024-01-05", -700, false, {}, {}, {}, {}, f.accountB);
        TMainForm form(*f.ctx);
        f.session().setFolder(f.folder, QStringLiteral("Dossier"));
        Ledger& ledger = form.ledger();
        ledger.RefreshBankAccountList(f.accountA);
        ledger.RefreshBankAccount(f.accountA);
        form.refreshState();
        QStringList accounts;
        whenModal([&](QWidget* w) {
            auto* all = child<QCheckBox>(w, "Check_AllAccounts");
            QVERIFY(all && all->isVisible() && !all->isChecked());
            QCOMPARE(all->text(), QStringLiteral("Tous les comptes"));
            all->setChecked(true);
            setText(w, "Ed_Title", "loyer");
            whenModal([&](QWidget* r) {
                auto* grid = child<QTableView>(r, "Grid_SearchResult");
                QVERIFY(grid);
                const QAbstractItemModel* m = grid->model();
                // The account comes as the last column, so it is reached from the column count and
                // not by a fixed index.
                QCOMPARE(m->headerData(m->columnCount() - 1, Qt::Horizontal).toString(), QStringLiteral("Compte"));
                for (int row = 0; row < m->rowCount(); ++row) {
                    accounts << m->index(row, m->columnCount() - 1).data().toString();
                }
                // The second row is account B's, by the order of accounts checked below, while A
                // is the current account.
                grid->selectRow(1);
                click(r, "Btn_Ok");
            });
            click(w, "Btn_Ok");
        });
        click(&form, "Btn_Search");
        QCOMPARE(accounts, (QStringList{"Compte A", "Compte B"}));
        QCOMPARE(f.session().accountId(), f.accountB);
        // The line is recognised by its amount, since the title and date would fit account A's
        // operation too.
        QCOMPARE(ledger.lines()[static_cast<size_t>(form.ledgerModel()->selectedRow())].Amount, -700.0);

        // The filter dialog has no such choice; the search remembers it.
        bool shown = true;
        whenModal([&](QWidget* w) {
            // Each flag starts at the opposite of what is expected, true here and false for the
            // next one, so a handler that did not run makes the test fail.
            shown = child<QCheckBox>(w, "Check_AllAccounts")->isVisible();
            click(w, "Btn_Cancel");
        });
        form.action("Popup_BankOperation_Filter")->trigger();
        QVERIFY(!shown);
        bool remembered = false;
        whenModal([&](QWidget* w) {
            remembered = child<QCheckBox>(w, "Check_AllAccounts")->isChecked();
            click(w, "Btn_Cancel");
        });
        click(&form, "Btn_Search");
        QVERIFY(remembered);
    }

    // From the Actions menu: on OK the ledger and the balance texts show the transfer.
    void transferCommandReloadsLedger() {
        WithWindows<LedgerFixture> f;
        const qint64 kept = f.addOperation("Ancienne", "2020-01-01", 100, true, "2020-01-02");
        f.addOperation("Récente", "2020-02-01", 10);
        TMainForm form(*f.ctx);
        f.session().setFolder(f.folder, QStringLiteral("Dossier"));
        Ledger& ledger = form.ledger();
        ledger.RefreshBankAccountList(f.accountA);
        ledger.RefreshBankAccount(f.accountA);
        // The older line is selected on purpose: a reload that lost the selection would land on
        // the last line, which is the new transfer.
        ledger.RefreshOperationList(ledger.session().accountId(), kept, true);
        form.refreshState();
        QAction* a = form.action("Popup_Actions_TransferA2A");
        QVERIFY(a && a->isEnabled());
        const QString realBefore = balanceTexts(ledger).real;
        f.dialogs.confirmAnswers.enqueue(true);
        whenModal([&](QWidget* w) {
            auto* dlg = qobject_cast<TEnterBankTransferA2A*>(w);
            QVERIFY(dlg);
            dlg->setAccount(dlg->side1, 0);
            dlg->setAccount(dlg->side2, 1);
            type(w, "Ed_Amount1", "40");
            click(w, "Btn_Transfer");
            // Closing after a transfer gives Accepted, the result on which the command reloads the
            // ledger.
            click(w, "Btn_Close");
        });
        a->trigger();
        QCOMPARE(ledger.lines().size(), size_t(3));
        // Side 1 is the current account, so its line is the debit; dated today by default, it
        // comes after the two lines of 2020.
        QCOMPARE(ledger.lines().back().Amount, -40.0);
        QCOMPARE(form.ledgerModel()->selectedOperationId(), kept);
        QVERIFY(balanceTexts(ledger).real != realBefore);
        QCOMPARE(balanceTexts(ledger).real, Format::money(f.session().realBalance(), f.session().currencySymbol));
    }

    // An empty amount2 leaves side 2 with the amount copied from side 1. The expected figures are
    // positive; the checks put the minus on the debit.
    void transfer_data() {
        QTest::addColumn<QString>("amount2");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<double>("debited");
        QTest::addColumn<double>("credited");
        QTest::newRow("150 from A to B") << QString() << true << 150.0 << 150.0;
        // The two sides may differ: 150 leaves account A and 149.90 reaches account B.
        QTest::newRow("side 2 changed to 149,90") << QStringLiteral("149,90") << true << 150.0 << 149.9;
        QTest::newRow("No writes nothing") << QString() << false << 0.0 << 0.0;
    }
    void transfer() {
        QFETCH(QString, amount2);
        QFETCH(bool, confirmed);
        QFETCH(double, debited);
        QFETCH(double, credited);
        WithWindows<LedgerFixture> f;
        // Makes account A current, so that the balance held by the session can be compared with
        // the stored one at the end.
        f.ledger->RefreshBankAccount(f.accountA);
        const auto before = storedBalances(f, f.accountA);
        TEnterBankTransferA2A dlg(*f.ctx, *f.ledger);
        QWidget* w = &dlg;
        dlg.show();
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Transfert compte à compte"));
        QCOMPARE(child<QLineEdit>(w, "Ed_Date1")->text(), QDate::currentDate().toString("dd/MM/yyyy"));

        // The button needs accounts and an amount: it is off with neither, still off with both
        // accounts chosen, and on once 150 is typed.
        QVERIFY(!enabled(w, "Btn_Transfer"));
        dlg.setAccount(dlg.side1, 0);
        dlg.setAccount(dlg.side2, 1);
        QCOMPARE(child<QLineEdit>(w, "Ed_Bank1")->text(), QStringLiteral("Compte A"));
        QCOMPARE(child<QLineEdit>(w, "Ed_Bank2")->text(), QStringLiteral("Compte B"));
        QVERIFY(!enabled(w, "Btn_Transfer")); // amount 0
        type(w, "Ed_Amount1", "150");
        QCOMPARE(child<QLineEdit>(w, "Ed_Amount2")->text(), QStringLiteral("150"));
        QVERIFY(enabled(w, "Btn_Transfer"));
        if (!amount2.isEmpty()) {
            // The copy runs one way: changing side 2 leaves side 1 at 150.
            type(w, "Ed_Amount2", amount2);
            QCOMPARE(child<QLineEdit>(w, "Ed_Amount1")->text(), QStringLiteral("150"));
        }
        // Different days on the two sides show that each operation takes its own date.
        setText(w, "Ed_Date1", "05/03/2024");
        setText(w, "Ed_Date2", "06/03/2024");
        setText(w, "Ed_Title1", "Vers B");
        setText(w, "Ed_Title2", "Depuis A");

        f.dialogs.confirmAnswers.enqueue(confirmed);
        click(w, "Btn_Transfer");
        QCOMPARE(f.dialogs.last("confirm"), QStringLiteral("Confirmez-vous l'exécution du transfert ?"));
        // The button is off after a Yes and after a No alike, whereas a refusal before the
        // question leaves it on.
        QVERIFY(!enabled(w, "Btn_Transfer"));
        click(w, "Btn_Close");
        // This holds for the No row too: once the question has been answered, closing gives
        // Accepted even though nothing was written.
        QCOMPARE(dlg.result(), int(QDialog::Accepted));

        const auto a = operationsOf(f, f.accountA);
        const auto b = operationsOf(f, f.accountB);
        if (!confirmed) {
            QVERIFY(a.empty() && b.empty());
            // With no write there is no arithmetic either, so the stored pair is compared as it
            // is, without rounding.
            QCOMPARE(storedBalances(f, f.accountA), before);
            return;
        }
        QCOMPARE(a.size(), size_t(1));
        QCOMPARE(b.size(), size_t(1));
        QCOMPARE(a[0].amount, -debited);
        QCOMPARE(a[0].type, QStringLiteral("Prélèvement"));
        // Both operations are booked as already checked, on their own operation date, which is why
        // the real balance moves along with the estimated one.
        QVERIFY(a[0].checked);
        QCOMPARE(a[0].operationDate, QDate(2024, 3, 5));
        QCOMPARE(a[0].checkedDate, QDate(2024, 3, 5));
        QCOMPARE(a[0].title, QStringLiteral("Vers B"));
        QCOMPARE(b[0].amount, credited);
        QCOMPARE(b[0].type, QStringLiteral("Virement"));
        QVERIFY(b[0].checked);
        QCOMPARE(b[0].checkedDate, QDate(2024, 3, 6));
        QCOMPARE(b[0].title, QStringLiteral("Depuis A"));
        // Both figures of both accounts move, the current one in memory too.
        const auto afterA = storedBalances(f, f.accountA);
        const auto afterB = storedBalances(f, f.accountB);
        // Compared in whole cents because a double cannot hold 149.9 exactly: times 100 and
        // rounded, it gives 14990 on both sides.
        QCOMPARE(qRound64(afterA.first * 100), qRound64((before.first - debited) * 100));
        QCOMPARE(qRound64(afterA.second * 100), qRound64((before.second - debited) * 100));
        // Account B starts at zero, so its balances are the credited amount itself.
        QCOMPARE(qRound64(afterB.first * 100), qRound64(credited * 100));
        QCOMPARE(qRound64(afterB.second * 100), qRound64(credited * 100));
        QCOMPARE(qRound64(f.session().realBalance() * 100), qRound64(afterA.first * 100));
    }

    // Two ways of leaving without a transfer, closing at once and closing after a refused date;
    // both must give Rejected.
    void transferUnusedOrBadDate() {
        WithWindows<LedgerFixture> f;
        {
            // The inner block destroys this dialog before the second one is built.
            TEnterBankTransferA2A dlg(*f.ctx, *f.ledger);
            click(&dlg, "Btn_Close");
            QCOMPARE(dlg.result(), int(QDialog::Rejected));
        }
        TEnterBankTransferA2A dlg(*f.ctx, *f.ledger);
        QWidget* w = &dlg;
        dlg.show();
        dlg.setAccount(dlg.side1, 0);
        dlg.setAccount(dlg.side2, 1);
        type(w, "Ed_Amount1", "20");
        // Only side 2 is wrong, yet side 1 must not be booked either: both dates are read before
        // the question and before the first write, so half a transfer cannot be stored.
        setText(w, "Ed_Date2", "31/02/2024");
        click(w, "Btn_Transfer");
        QCOMPARE(f.dialogs.last("error"), "La date saisie n'est pas valide.");
        QVERIFY(f.dialogs.texts("confirm").isEmpty());
        QCOMPARE(f.count("BANKOPERATION"), qint64(0));
        QVERIFY(enabled(w, "Btn_Transfer")); // nothing happened: the user corrects the date
        click(w, "Btn_Close");
        // A refused attempt does not count as a transfer, so closing reports the same as an unused
        // dialog.
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    }
};

// The moc include that follows is needed because the Q_OBJECT class is declared in a source file
// and not in a header.
CARTOVANEL_TEST(LedgerWindowsTest)
#include "LedgerWindowsTest.moc"
