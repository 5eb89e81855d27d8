// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/windows/AccountListDelegate.h"
#include "app/windows/BalancePanel.h"
#include "data/BankRows.h"
#include "app/windows/LedgerGridModel.h"
#include "app/windows/TMainForm.h"
#include "data/Format.h"
#include "ledger/Ledger.h"
#include "ledger/windows/TEnterBank.h"
#include "support/windows/WindowFixture.h"
#include "support/TestMain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QFile>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QScreen>
#include <QTest>

namespace {

using testsupport::named;

// A folder made current and a ledger over it.
struct AccountFixture : WindowFixture {
    // The ledger is built over the fixture's bank once the folder exists. Tests that open a
    // TMainForm work through form.ledger() instead, since the window has a ledger of its own.
    AccountFixture() {
        folder = addFolder(QStringLiteral("Dossier"));
        ledger = std::make_unique<Ledger>(*core->bank, core->dm1.get());
    }

    // Goes through the ledger, so the account gets its opening operation, of 0 as no amount is
    // passed, and becomes the current one. Tests that need an earlier account current must switch
    // back to it.
    qint64 create(const QString& title, bool moveToTop = false) {
        BankAccountRow r = bank().newBankAccount();
        r.Title = title;
        return ledger->createBankAccount(r, moveToTop);
    }

    // An account row written straight into the table, with its Pos.
    qint64 insertAt(qint64 inFolder, const QString& title, int pos) {
        // Starts from a blank row and bypasses the ledger, so the account keeps exactly the folder
        // and Pos asked for and the current account does not change.
        BankAccountRow r;
        r.Id_File = inFolder;
        r.Title = title;
        r.Pos = pos;
        return BankRows(bank()).insertBankAccount(r);
    }

    // Reads the stored value, so it checks the table itself and not the list the ledger holds.
    int posOf(qint64 id) const {
        return static_cast<int>(db().scalar(QStringLiteral("SELECT Pos FROM BANKACCOUNT WHERE Id=?"), {id}));
    }

    // Titles in the order of the ledger's loaded list. Tests that write rows directly see them
    // here only after something has made the ledger reload.
    QStringList listTitles() const {
        QStringList t;
        for (const AccountLine& l : ledger->accounts()) {
            t << l.Title;
        }
        return t;
    }

    qint64 folder = -1;
    std::unique_ptr<Ledger> ledger;
};

} // namespace

// Drives the ledger without opening a window. Each test builds its own AccountFixture, so accounts
// and positions start from nothing.
class AccountsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each new account gets exactly one opening operation and becomes the current, selected account.
    void newAccountHasOneInitialBalance() {
        AccountFixture f;
        const qint64 first = f.create(QStringLiteral("Courant"));
        const qint64 second = f.create(QStringLiteral("Livret"));
        QVERIFY(first >= 0 && second >= 0 && first != second);
        for (const qint64 id : {first, second}) {
            QCOMPARE(f.count("BANKOPERATION", "Id_Bank=?", {id}), qint64(1));
            const qint64 opId =
                f.db().scalar(QStringLiteral("SELECT Id FROM BANKOPERATION WHERE Id_Bank=?"), {id});
            const BankOperationRow op = *f.bank().bankOperation(opId);
            QCOMPARE(op.Title, QStringLiteral("SOLDE INITIAL"));
            QCOMPARE(op.Reference, QStringLiteral("SOLDE INITIAL"));
            QVERIFY(op.OperationType.isEmpty() && op.Category.isEmpty());
            QVERIFY(op.Checked);
            QCOMPARE(op.Amount, 0.0);
            // create() gives no opening day, so the operation falls back on 1 January. The
            // expected year comes from the system date, as this test leaves the fixture's clock
            // alone.
            const QDate jan1(QDate::currentDate().year(), 1, 1);
            QCOMPARE(op.OperationDate, jan1);
            QCOMPARE(op.CheckedDate, jan1);
            // The value -99 in Id_Automatic is what identifies the opening operation;
            // openingBalanceOnTheOpeningDay selects it by that value.
            QCOMPARE(op.Id_Automatic, qint64(-99));
            QCOMPARE(op.Id_Category, qint64(-99));
            QCOMPARE(op.Id_SubCategory, qint64(-99));
            QCOMPARE(op.Id_File, f.folder);
        }
        QCOMPARE(f.session().accountId(), second);
        QVERIFY(f.ledger->currentAccount().has_value());
        QCOMPARE(f.ledger->currentAccount()->Title, QStringLiteral("Livret"));
        QCOMPARE(f.listTitles(), (QStringList{"Courant", "Livret"}));
        QCOMPARE(f.ledger->selectedAccountRow(), 1);
        QCOMPARE(f.ledger->BankAccountTitleOf(first), QStringLiteral("Courant"));
        // Neither -1 nor an id that does not exist is an error: both give an empty title.
        QVERIFY(f.ledger->BankAccountTitleOf(-1).isEmpty());
        QVERIFY(f.ledger->BankAccountTitleOf(second + 100).isEmpty());
    }

    // A new account put at the head of the list comes first at once.
    void newAccountMovedToTop() {
        AccountFixture f;
        f.create(QStringLiteral("A"));
        f.create(QStringLiteral("B"));
        const qint64 c = f.create(QStringLiteral("C"), true);
        // Pos counts from 1 while selectedAccountRow() counts from 0, so the head of the list is 1
        // here and 0 below.
        QCOMPARE(f.posOf(c), 1);
        QCOMPARE(f.listTitles(), (QStringList{"C", "A", "B"}));
        QCOMPARE(f.ledger->selectedAccountRow(), 0);
    }

    // Pos 3 to the top: 1 and 2 make room, later ones keep their place, other folders are untouched.
    void moveThirdToTop() {
        AccountFixture f;
        const qint64 other = f.addFolder(QStringLiteral("Autre"), false);
        const qint64 a1 = f.insertAt(f.folder, "A1", 1);
        const qint64 a2 = f.insertAt(f.folder, "A2", 2);
        const qint64 a3 = f.insertAt(f.folder, "A3", 3);
        const qint64 a4 = f.insertAt(f.folder, "A4", 4);
        const qint64 b1 = f.insertAt(other, "B1", 1);
        const qint64 b2 = f.insertAt(other, "B2", 2);
        // Created after the direct inserts, so it counts the move alone: shifting three rows must
        // announce the list once, not once for each row.
        QSignalSpy spy(f.ledger.get(), &Ledger::accountListChanged);
        f.ledger->MoveBankAccountToTop(a3, true);
        // The accounts ahead of A3 each move down by one (1 to 2, 2 to 3), and A4 stays at 4
        // because the gap A3 left is filled. B1 and B2 hold Pos 1 and 2 as well, so an update not
        // limited to the folder would show on them.
        QCOMPARE(f.posOf(a3), 1);
        QCOMPARE(f.posOf(a1), 2);
        QCOMPARE(f.posOf(a2), 3);
        QCOMPARE(f.posOf(a4), 4);
        QCOMPARE(f.posOf(b1), 1);
        QCOMPARE(f.posOf(b2), 2);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(f.listTitles(), (QStringList{"A3", "A1", "A2", "A4"}));
        QCOMPARE(f.ledger->selectedAccountRow(), 0);

        // An unknown account changes nothing.
        f.ledger->MoveBankAccountToTop(a4 + 100, false);
        QCOMPARE(f.posOf(a1), 2);
        QCOMPARE(f.posOf(a4), 4);
    }

    void chequeCounter_data() {
        QTest::addColumn<QString>("checkNumber");
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("typedReference");
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("after");
        // The counter is text: 0000099 is proposed as it stands, then moves on to 0000100 with its
        // leading zeros kept.
        QTest::newRow("debit cheque") << "0000099" << true << "Chèque" << -10.0 << ""
                                      << "0000099"
                                      << "0000100";
        // This row and the next two show how a cheque type is recognised: accents and case are
        // ignored, and the word may be part of a longer type.
        QTest::newRow("unaccented type") << "0000099" << true << "cheque" << -10.0 << ""
                                         << "0000099"
                                         << "0000100";
        QTest::newRow("capital accent") << "0000099" << true << "CHÈQUE" << -10.0 << ""
                                        << "0000099"
                                        << "0000100";
        QTest::newRow("type containing it") << "0001234" << true << "CHEQUE BANCAIRE" << -1.0 << ""
                                            << "0001234"
                                            << "0001235";
        // The number is proposed all the same, because ProposeCheckNumber is not given the amount.
        // AdvanceCheckNumber is, and leaves the counter alone for a credit.
        QTest::newRow("credit") << "0000099" << true << "Chèque" << 10.0 << ""
                                << "0000099"
                                << "0000099";
        // A reference already typed is kept over the proposal. As 0000098 is not the counter's
        // number, 0000099 remains the next one to offer.
        QTest::newRow("other number") << "0000099" << true << "Chèque" << -10.0 << "0000098"
                                      << "0000098"
                                      << "0000099";
        QTest::newRow("not a cheque") << "0000099" << true << "Virement" << -10.0 << ""
                                      << ""
                                      << "0000099";
        // An operation being edited gets no proposal even with an empty reference, so opening an
        // old cheque does not use up a number.
        QTest::newRow("existing operation") << "0000099" << false << "Chèque" << -10.0 << ""
                                            << ""
                                            << "0000099";
        // With an empty counter, or one that is not a number as in the next row, nothing is
        // proposed and the stored text is left as it was.
        QTest::newRow("no counter") << "" << true << "Chèque" << -10.0 << ""
                                    << ""
                                    << "";
        QTest::newRow("counter not numeric") << "12A" << true << "Chèque" << -10.0 << ""
                                             << ""
                                             << "12A";
        // The zero padding is a minimum width: past seven nines the number grows to eight digits
        // instead of wrapping round.
        QTest::newRow("carry past 9999999") << "9999999" << true << "Chèque" << -10.0 << ""
                                            << "9999999"
                                            << "10000000";
    }

    // The proposal fills an empty reference of a new cheque; the counter moves only when that number was
    // used by a new debit cheque.
    void chequeCounter() {
        QFETCH(QString, checkNumber);
        QFETCH(bool, isNew);
        QFETCH(QString, type);
        QFETCH(double, amount);
        QFETCH(QString, typedReference);
        QFETCH(QString, proposed);
        QFETCH(QString, after);
        AccountFixture f;
        BankAccountRow r = f.bank().newBankAccount();
        r.Title = QStringLiteral("Courant");
        r.CheckNumber = checkNumber;
        // Inserted as a row, so the counter under test is stored as given and no operation is
        // booked on the account.
        const qint64 id = BankRows(f.bank()).insertBankAccount(r);
        const QString reference = f.ledger->ProposeCheckNumber(id, isNew, type, typedReference);
        QCOMPARE(reference, proposed);
        // The reference returned by the proposal is handed on, as when a user accepts it. The
        // counter moves by comparing that reference with the stored number, so both calls have to
        // see the same one.
        f.ledger->AdvanceCheckNumber(id, isNew, type, amount, reference);
        QCOMPARE(f.bank().bankAccount(id)->CheckNumber, after);
    }

    // The next account in the list takes the place of a deleted one; with none left there is no current
    // account and the balances read 0.
    void deleteAccounts() {
        AccountFixture f;
        const qint64 a = f.create(QStringLiteral("A"));
        const qint64 b = f.create(QStringLiteral("B"));
        const qint64 c = f.create(QStringLiteral("C"));
        // A standing order on B, to follow what becomes of it: it outlives the account and is left
        // with Id_Bank -1 instead of an id that no longer exists.
        f.db().execute(
            QStringLiteral("INSERT INTO BANKAUTOMATIC (Id_File, Id_Bank, Title) VALUES (?, ?, 'Loyer')"),
            {f.folder, b});

        const QString picture = f.bank().accountPicturePath(b);
        // The file is put where the bank expects B's picture, so that its removal along with the
        // account can be seen.
        QImage(8, 8, QImage::Format_RGB32).save(picture, "JPG");
        QVERIFY(QFile::exists(picture));
        // Creating C left it current. B has to be made current both in the session and in the
        // ledger, since the deletion is asked for the session's account and the ledger then picks
        // its neighbour.
        f.session().setAccount(b);
        f.ledger->RefreshBankAccount(b);
        f.ledger->DeleteBankAccount(f.ledger->session().accountId());
        QVERIFY(!QFile::exists(picture));
        QCOMPARE(f.session().accountId(), c);
        QCOMPARE(f.listTitles(), (QStringList{"A", "C"}));
        QCOMPARE(f.count("BANKOPERATION", "Id_Bank=?", {b}), qint64(0));
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT Id_Bank FROM BANKAUTOMATIC")), qint64(-1));

        f.ledger->DeleteBankAccount(f.ledger->session().accountId()); // C was last: the one before it follows
        QCOMPARE(f.session().accountId(), a);

        // Another account than the current one: it leaves the list, the current one stays.
        const qint64 d = f.create(QStringLiteral("D"));
        // Creating D made it current, so A is put back in the session, the header and the list
        // before D is deleted as an account that is not current.
        f.session().setAccount(a);
        f.ledger->RefreshBankAccount(a);
        f.ledger->RefreshBankAccountList(a);
        f.ledger->DeleteBankAccount(d);
        QCOMPARE(f.session().accountId(), a);
        QCOMPARE(f.ledger->currentAccount()->Id, a);
        QCOMPARE(f.listTitles(), (QStringList{"A"}));
        QCOMPARE(f.count("BANKACCOUNT", "Id=?", {d}), qint64(0));

        // Figures other than 0 are put in the session first; without them the zeros checked below
        // could simply be what was there before.
        f.session().setBalances(12.5, 40);
        f.ledger->DeleteBankAccount(f.ledger->session().accountId());
        QCOMPARE(f.session().accountId(), qint64(-1));
        QVERIFY(!f.ledger->currentAccount().has_value());
        QVERIFY(f.ledger->accounts().empty());
        QCOMPARE(f.ledger->selectedAccountRow(), -1);
        QCOMPARE(f.session().realBalance(), 0.0);
        QCOMPARE(f.session().estimatedBalance(), 0.0);
        QCOMPARE(balanceTexts(*f.ledger).real, QStringLiteral("0,00 €"));
        QCOMPARE(balanceTexts(*f.ledger).notChecked, QStringLiteral("0,00 €"));
        QCOMPARE(f.count("BANKACCOUNT"), qint64(0));
        QCOMPARE(f.count("BANKOPERATION"), qint64(0));

        // Nothing current: nothing to delete.
        f.ledger->DeleteBankAccount(f.ledger->session().accountId());
        QCOMPARE(f.session().accountId(), qint64(-1));
    }

    // The opening balance goes into the "SOLDE INITIAL" operation, so the stored balances are the sums
    // of the account's operations from the start; balances in the row are never taken.
    void openingBalanceIsTheInitialOperation() {
        AccountFixture f;
        BankAccountRow r = f.bank().newBankAccount();
        r.Title = QStringLiteral("Courant");
        r.RealBalance = 777; // what an older dialog put in the row: ignored
        r.EstimatedBalance = 555;
        const qint64 id = f.ledger->createBankAccount(r, false, 1500);
        const qint64 opId = f.db().scalar(QStringLiteral("SELECT Id FROM BANKOPERATION WHERE Id_Bank=?"), {id});
        const BankOperationRow op = *f.bank().bankOperation(opId);
        QCOMPARE(op.Amount, 1500.0);
        QVERIFY(op.Checked);
        const BankAccountRow stored = *f.bank().bankAccount(id);
        QCOMPARE(stored.RealBalance, 1500.0);
        QCOMPARE(stored.EstimatedBalance, 1500.0);
        // Recomputing from the operations gives the same pair, real then estimated, as the stored
        // figures, so a new account needs no correction.
        QCOMPARE(f.ledger->recomputeBalances(id), std::make_pair(1500.0, 1500.0));
        QCOMPARE(balanceTexts(*f.ledger).real, QStringLiteral("1500,00 €"));
        QCOMPARE(balanceTexts(*f.ledger).estimated, QStringLiteral("1500,00 €"));
        // This label is the estimated balance less the real one. The opening operation is checked
        // and counts in both, so the difference is 0.
        QCOMPARE(balanceTexts(*f.ledger).notChecked, QStringLiteral("0,00 €"));
    }

    // The opening balance stands on the account's "Ouverture" day, so the operations booked since then
    // sort after it; without one it stands on 1 January of this year. Setting the day later takes it along.
    void openingBalanceOnTheOpeningDay_data() {
        QTest::addColumn<QDate>("beginDate");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("no opening day") << QDate() << QDate(2026, 1, 1);
        QTest::newRow("opened years ago") << QDate(2019, 3, 14) << QDate(2019, 3, 14);
        QTest::newRow("opened this year") << QDate(2026, 5, 2) << QDate(2026, 5, 2);
    }
    void openingBalanceOnTheOpeningDay() {
        QFETCH(QDate, beginDate);
        QFETCH(QDate, expected);
        AccountFixture f;
        // The clock is fixed in 2026, so the row without an opening day can expect 1 January 2026
        // whatever the real date.
        f.clock->set(QDateTime(QDate(2026, 6, 15), QTime(10, 0)));
        BankAccountRow r = f.bank().newBankAccount();
        r.Title = QStringLiteral("Courant");
        r.BeginDate = beginDate;
        const qint64 id = f.ledger->createBankAccount(r, false, 300);
        BankOperationRow earlier;
        earlier.Id_File = f.folder;
        earlier.Id_Bank = id;
        earlier.Title = QStringLiteral("Courses");
        // Ten days after the opening day, for example 24 March 2019 for an account opened on 14
        // March, so the opening operation has to come first by date.
        earlier.OperationDate = expected.addDays(10);
        earlier.Amount = -20;
        f.ledger->InsertBankOperation(earlier);
        f.ledger->RefreshOperationList(f.ledger->session().accountId(), -1, true);
        const LedgerLines& lines = f.ledger->lines();
        QCOMPARE(lines.size(), size_t(2));
        QVERIFY(lines[0].isInitialBalance());
        QCOMPARE(lines[0].OperationDate, expected);
        const qint64 opId = f.db().scalar(
            QStringLiteral("SELECT Id FROM BANKOPERATION WHERE Id_Bank=? AND Id_Automatic=-99"), {id});
        QCOMPARE(f.bank().bankOperation(opId)->CheckedDate, expected);

        // The opening day given afterwards moves the opening balance, and the balances stay.
        r = *f.bank().bankAccount(id);
        r.BeginDate = QDate(2018, 9, 1);
        f.ledger->saveBankAccount(r, false);
        const BankOperationRow moved = *f.bank().bankOperation(opId);
        QCOMPARE(moved.OperationDate, QDate(2018, 9, 1));
        QCOMPARE(moved.CheckedDate, QDate(2018, 9, 1));
        QCOMPARE(moved.Amount, 300.0);
        QCOMPARE(f.ledger->lines().front().Id, opId);
        // The -20 was never ticked, so it counts only in the estimated balance: 300 real, 280
        // estimated.
        QCOMPARE(f.bank().bankAccount(id)->RealBalance, 300.0);
        QCOMPARE(f.bank().bankAccount(id)->EstimatedBalance, 280.0);
    }

    // Saving an edited account keeps the stored balances, whatever the row it is given holds.
    void savingAnAccountKeepsItsBalances() {
        AccountFixture f;
        BankAccountRow r = f.bank().newBankAccount();
        r.Title = QStringLiteral("Courant");
        const qint64 id = f.ledger->createBankAccount(r, false, 200);
        // The row is read back and then given balances that match nothing stored, as a dialog
        // holding old figures might do. The bank name must be saved while 120.5 and 99.25 are
        // dropped.
        r = *f.bank().bankAccount(id);
        r.BankName = QStringLiteral("Banque du Nord");
        r.RealBalance = 120.5;
        r.EstimatedBalance = 99.25;
        QSignalSpy header(f.ledger.get(), &Ledger::accountHeaderChanged);
        f.ledger->saveBankAccount(r, false);
        const BankAccountRow stored = *f.bank().bankAccount(id);
        QCOMPARE(stored.BankName, QStringLiteral("Banque du Nord"));
        QCOMPARE(stored.RealBalance, 200.0);
        QCOMPARE(stored.EstimatedBalance, 200.0);
        QCOMPARE(f.session().realBalance(), 200.0);
        QCOMPARE(f.ledger->currentAccount()->BankName, QStringLiteral("Banque du Nord"));
        QCOMPARE(balanceTexts(*f.ledger).notChecked, QStringLiteral("0,00 €"));
        // At least one signal is asked for, not exactly one: the header may be announced more than
        // once in a save.
        QVERIFY(header.count() >= 1);
        QCOMPARE(f.count("BANKOPERATION", "Id_Bank=?", {id}), qint64(1)); // no second opening operation
    }

    // A list refresh selects the asked account, or the first when it is not in the folder.
    void listSelection() {
        AccountFixture f;
        const qint64 other = f.addFolder(QStringLiteral("Autre"), false);
        f.insertAt(f.folder, "A", 1);
        const qint64 b = f.insertAt(f.folder, "B", 2);
        // Belongs to the other folder, so asking for it must neither select it nor bring it into
        // the list; the first row is selected instead, as it is for -1 below.
        const qint64 foreign = f.insertAt(other, "X", 3);
        f.ledger->RefreshBankAccountList(b);
        QCOMPARE(f.ledger->selectedAccountRow(), 1);
        f.ledger->RefreshBankAccountList(foreign);
        QCOMPARE(f.ledger->selectedAccountRow(), 0);
        QCOMPARE(f.listTitles(), (QStringList{"A", "B"}));
        f.ledger->RefreshBankAccountList(-1);
        QCOMPARE(f.ledger->selectedAccountRow(), 0);
    }
};

// The account dialog driven as a user would, offscreen.
class AccountDialogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // OK stays disabled while the title is empty or blank.
    void okNeedsTitle() {
        AccountFixture f;
        // The last argument tells the dialog that the account is new; tests on an existing account
        // pass false, which makes its balance fields read-only.
        TEnterBank dlg(*f.ctx, f.bank().newBankAccount(), true);
        dlg.show();
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Saisie d'une banque"));
        auto* ok = named<QPushButton>(&dlg, "Btn_Ok");
        auto* title = named<QLineEdit>(&dlg, "Ed_Title");
        QVERIFY(!ok->isEnabled());
        QTest::keyClicks(title, "Compte joint");
        QVERIFY(ok->isEnabled());
        title->clear();
        QVERIFY(!ok->isEnabled());
        QTest::keyClicks(title, "   ");
        QVERIFY(!ok->isEnabled());
    }

    // On a small screen the dialog keeps to it, and the account's texts have room to be read while
    // typed: the holder's long captions go over their fields instead of narrowing the column.
    void fieldsKeepTheirRoom() {
        AccountFixture f;
        TEnterBank dlg(*f.ctx, f.bank().newBankAccount(), true);
        dlg.show();
        // Lets pending layout and resize events run, so that the widths measured below are those
        // the dialog settles on.
        QTest::qWait(10);
        // expandedTo() takes the larger of the two sizes in each direction. Getting the screen's
        // own size back means the dialog is no wider and no taller than the available area.
        QVERIFY(dlg.screen()->availableGeometry().size().expandedTo(dlg.size()) ==
                dlg.screen()->availableGeometry().size());
        for (const char* name : {"Ed_Title", "Ed_BankName", "Ed_HolderName"}) {
            auto* e = named<QLineEdit>(&dlg, name);
            // The measure is taken from the field's own font, so it holds whatever font is
            // installed: at least two thirds of a long bank name has to fit.
            QVERIFY2(e->width() >= e->fontMetrics().horizontalAdvance(QStringLiteral("Banque Populaire Rives de Paris")) * 2 / 3,
                     qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(name)).arg(e->width())));
        }
    }

    void dateCoupling_data() {
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("typeInBegin");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expectedBegin");
        QTest::addColumn<QString>("expectedEnd");
        // The opening typed is after the closing of 31 December 2020, so the closing is carried
        // along to the same day, 15 March 2021.
        QTest::newRow("opening after closing") << "01/01/2020"
                                               << "31/12/2020" << true << "15/03/2021"
                                               << "15/03/2021"
                                               << "15/03/2021";
        QTest::newRow("opening before closing") << "01/01/2020"
                                                << "31/12/2020" << true << "15/03/2020"
                                                << "15/03/2020"
                                                << "31/12/2020";
        QTest::newRow("closing before opening") << "01/01/2020"
                                                << "31/12/2020" << false << "01/06/2019"
                                                << "01/06/2019"
                                                << "01/06/2019";
        QTest::newRow("no closing") << "01/01/2020"
                                    << "" << true << "15/03/2021"
                                    << "15/03/2021"
                                    << "";
        // 31 February is no date, so it moves nothing. The text stays as typed; it is the OK
        // button that refuses it.
        QTest::newRow("invalid opening") << "01/01/2020"
                                         << "31/12/2020" << true << "31/02/2021"
                                         << "31/02/2021"
                                         << "31/12/2020";
        // The year arrives one key at a time. A partial year such as 210 must not be taken for a
        // date before the opening, or the opening would be dragged back while the user is still
        // typing.
        QTest::newRow("closing past 2099") << "01/01/2020"
                                           << "31/12/2020" << false << "01/01/2100"
                                           << "01/01/2020"
                                           << "01/01/2100";
    }

    // A valid opening after a valid closing moves the closing, and the other way round.
    void dateCoupling() {
        QFETCH(QString, begin);
        QFETCH(QString, end);
        QFETCH(bool, typeInBegin);
        QFETCH(QString, typed);
        QFETCH(QString, expectedBegin);
        QFETCH(QString, expectedEnd);
        AccountFixture f;
        BankAccountRow r = f.bank().newBankAccount();
        // An empty string gives an invalid QDate, which is how the "no closing" row reaches the
        // dialog as an account without a closing date.
        r.BeginDate = QDate::fromString(begin, "dd/MM/yyyy");
        r.EndDate = QDate::fromString(end, "dd/MM/yyyy");
        TEnterBank dlg(*f.ctx, r, true);
        dlg.show();
        auto* b = named<QLineEdit>(&dlg, "Ed_BeginDate");
        auto* e = named<QLineEdit>(&dlg, "Ed_EndDate");
        QCOMPARE(b->text(), begin.isEmpty() ? QStringLiteral("//") : begin);
        QCOMPARE(e->text(), end.isEmpty() ? QStringLiteral("//") : end);
        QLineEdit* field = typeInBegin ? b : e;
        field->clear();
        // Real key presses, so the coupling runs as the text grows and not once on a finished
        // date.
        QTest::keyClicks(field, typed);
        // A masked field left empty reads "//".
        const auto shown = [](QLineEdit* ed) { return Format::isBlankDateText(ed->text()) ? QString() : ed->text(); };
        QCOMPARE(shown(b), expectedBegin);
        QCOMPARE(shown(e), expectedEnd);
    }

    // "Placer en tête de liste " is off for the account already first; a bad date keeps the dialog open.
    void firstPosAndBadInput() {
        AccountFixture f;
        BankAccountRow r = f.bank().newBankAccount();
        r.Title = QStringLiteral("Courant");
        r.Pos = 1;
        {
            // Pos 1 is the head of the list, so the box has nothing to offer and moveToTop() stays
            // false. The dialog lives in its own block, so it is gone before the second one is
            // built.
            TEnterBank dlg(*f.ctx, r, false);
            QVERIFY(!named<QCheckBox>(&dlg, "Check_FirstPos")->isEnabled());
            QVERIFY(!dlg.moveToTop());
        }
        r.Pos = 3;
        TEnterBank dlg(*f.ctx, r, false);
        int saved = 0;
        dlg.setSaveHandler([&saved](TEnterBank&) { ++saved; });
        dlg.show();
        auto* first = named<QCheckBox>(&dlg, "Check_FirstPos");
        QVERIFY(first->isEnabled());
        first->setChecked(true);
        QVERIFY(dlg.moveToTop());

        // The field has the date mask: digits fall into place, and what is no date is refused.
        auto* begin = named<QLineEdit>(&dlg, "Ed_BeginDate");
        // In turn: a day that February 2024 lacks, all zeros, a year short of one digit, and the
        // year 2100. Each must be refused by OK with the same message and without a call to the
        // save handler.
        for (const char* typed : {"31022024", "00000000", "0101210", "01012100"}) {
            begin->clear();
            // In a masked field digits go in at the cursor, so it is put back on the first
            // position before typing.
            begin->setCursorPosition(0);
            QTest::keyClicks(begin, QLatin1String(typed));
            QTest::mouseClick(named<QPushButton>(&dlg, "Btn_Ok"), Qt::LeftButton);
            QCOMPARE(saved, 0);
            QVERIFY(dlg.isVisible());
            QCOMPARE(f.dialogs.last("error"), QStringLiteral("La date saisie n'est pas valide."));
        }
        // An existing account's balances are only shown.
        QVERIFY(named<QLineEdit>(&dlg, "Ed_RealBalance")->isReadOnly());
        QVERIFY(named<QLineEdit>(&dlg, "Ed_EstimatedBalance")->isReadOnly());

        begin->clear();
        begin->setCursorPosition(0);
        QTest::keyClicks(begin, QStringLiteral("28122026"));
        QCOMPARE(begin->text(), QStringLiteral("28/12/2026"));
        // A blank closing date is accepted and comes back as an invalid QDate, unlike a date that
        // is only partly filled in.
        named<QLineEdit>(&dlg, "Ed_EndDate")->clear(); // no closing date
        QTest::mouseClick(named<QPushButton>(&dlg, "Btn_Ok"), Qt::LeftButton);
        QCOMPARE(saved, 1);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.row().BeginDate, QDate(2026, 12, 28));
        QVERIFY(!dlg.row().EndDate.isValid());
    }

    // A new account takes its opening balance in "Solde réel" (signed, by the one amount rule); the
    // estimated balance follows it and cannot be typed.
    void newAccountOpeningBalance() {
        AccountFixture f;
        TMainForm form(*f.ctx);
        form.OpenFolder(f.folder, QStringLiteral("Dossier"));
        QStringList errors;
        // The handler is set up before the command is triggered, because trigger() does not return
        // until the modal dialog has been closed. What happens inside the dialog therefore has to
        // be written ahead of the call that opens it.
        whenModal([&](QWidget* w) {
            named<QLineEdit>(w, "Ed_Title")->setText(QStringLiteral("Courant"));
            auto* real = named<QLineEdit>(w, "Ed_RealBalance");
            auto* estimated = named<QLineEdit>(w, "Ed_EstimatedBalance");
            QVERIFY(!real->isReadOnly());
            QVERIFY(estimated->isReadOnly());
            // An exponent, a word and a third decimal: none of them reads as an amount. The dialog
            // stays open each time, so the same field can be tried again.
            for (const char* bad : {"1e3", "douze", "0,001"}) {
                real->selectAll();
                QTest::keyClicks(real, QLatin1String(bad));
                QTest::mouseClick(named<QPushButton>(w, "Btn_Ok"), Qt::LeftButton);
                QVERIFY(w->isVisible());
                errors << f.dialogs.last("error");
            }
            // Selects the refused text so that typing replaces it instead of adding to it.
            real->selectAll();
            QTest::keyClicks(real, QStringLiteral("1 500,00"));
            QCOMPARE(estimated->text(), QStringLiteral("1500,00"));
            QTest::mouseClick(named<QPushButton>(w, "Btn_Ok"), Qt::LeftButton);
        });
        form.action(QStringLiteral("Popup_BankAccount_Add"))->trigger();
        // Collected inside the dialog and compared here, one message for each refused text. The
        // account count that follows shows that four presses of OK saved one account.
        QCOMPARE(errors, QStringList(3, QStringLiteral("Le montant saisi n'est pas valide.")));
        QCOMPARE(f.count("BANKACCOUNT"), qint64(1));
        const qint64 id = f.session().accountId();
        QCOMPARE(f.bank().bankAccount(id)->RealBalance, 1500.0);
        QCOMPARE(f.bank().bankAccount(id)->EstimatedBalance, 1500.0);
        QCOMPARE(form.ledger().lines().size(), size_t(1));
        QCOMPARE(form.ledger().lines().front().Amount, 1500.0);
        QCOMPARE(form.findChild<QLabel*>(QStringLiteral("Lab_RealBalance"))->text(), QStringLiteral("1500,00 €"));
        QCOMPARE(form.findChild<QLabel*>(QStringLiteral("Lab_EstimatedBalance"))->text(),
                 QStringLiteral("1500,00 €"));
        QCOMPARE(form.findChild<QLabel*>(QStringLiteral("Lab_NotChecked"))->text(), QStringLiteral("0,00 €"));
    }

    // An account kept in another currency, set in its dialog, shows its own symbol wherever one of its
    // amounts is shown: the balances, the ledger's amounts and running balance, its line of the account
    // list; the other accounts keep theirs.
    void accountsShowTheirOwnCurrency() {
        AccountFixture f;
        TMainForm form(*f.ctx);
        form.OpenFolder(f.folder, QStringLiteral("Dossier"));
        BankAccountRow courant = f.bank().newBankAccount();
        courant.Title = QStringLiteral("Courant");
        QCOMPARE(courant.CurrencySymbol, QStringLiteral("€"));
        // An account in euros created first, to show that another account's symbol does not spread
        // to it.
        const qint64 euros = form.ledger().createBankAccount(courant, false, 100);
        whenModal([&](QWidget* w) {
            QCOMPARE(named<QLineEdit>(w, "Ed_CurrencySymbol")->text(), QStringLiteral("€"));
            named<QLineEdit>(w, "Ed_Title")->setText(QStringLiteral("Portefeuille"));
            named<QLineEdit>(w, "Ed_CurrencySymbol")->setText(QStringLiteral("₿"));
            named<QLineEdit>(w, "Ed_RealBalance")->setText(QStringLiteral("0,5"));
            QTest::mouseClick(named<QPushButton>(w, "Btn_Ok"), Qt::LeftButton);
        });
        form.action(QStringLiteral("Popup_BankAccount_Add"))->trigger();
        const qint64 bitcoins = f.session().accountId();
        QVERIFY(bitcoins != euros);
        QCOMPARE(f.bank().bankAccount(bitcoins)->CurrencySymbol, QStringLiteral("₿"));
        BankOperationRow o = f.bank().newBankOperation();
        o.Id_Bank = bitcoins;
        o.Title = QStringLiteral("Achat");
        o.OperationDate = QDate(QDate::currentDate().year(), 2, 1);
        // Not ticked, so it counts only in the estimated balance: 0.50 real, 0.25 estimated, and
        // -0.25 between the two.
        o.Amount = -0.25;
        form.ledger().InsertBankOperation(o);
        form.ledger().RefreshOperationList(form.ledger().session().accountId(), -1, true);

        QCOMPARE(form.findChild<QLabel*>(QStringLiteral("Lab_RealBalance"))->text(), QStringLiteral("0,50 ₿"));
        QCOMPARE(form.findChild<QLabel*>(QStringLiteral("Lab_EstimatedBalance"))->text(), QStringLiteral("0,25 ₿"));
        QCOMPARE(form.findChild<QLabel*>(QStringLiteral("Lab_NotChecked"))->text(), QStringLiteral("-0,25 ₿"));
        const QAbstractItemModel* grid = named<QTableView>(form, "Grid_BankOperationList")->model();
        // The grid row is looked up by operation id, since a position in lines() need not be the
        // row that the model shows it on.
        const int row = form.ledgerModel()->rowOfOperation(form.ledger().lines().back().Id);
        // The debit column shows the amount without its sign, as the column itself says it is a
        // debit. Row 0 holds the opening operation, so its 0,50 stands under credit.
        QCOMPARE(grid->index(row, LedgerGridModel::DebitColumn).data().toString(), QStringLiteral("0,25 ₿"));
        QCOMPARE(grid->index(0, LedgerGridModel::CreditColumn).data().toString(), QStringLiteral("0,50 ₿"));
        // The running balance can be switched off, and its column is checked only when it is
        // shown.
        if (form.ledger().runningBalanceShown()) {
            QCOMPARE(grid->index(row, LedgerGridModel::BalanceColumn).data().toString(), QStringLiteral("0,25 ₿"));
        }
        const QAbstractItemModel* list = named<QAbstractItemView>(form, "Grid_BankAccountList")->model();
        QStringList balances;
        for (int i = 0; i < list->rowCount(); ++i) {
            balances << list->index(i, 0).data(AccountListModel::BalanceRole).toString();
        }
        // Each line reads real balance, estimated balance in brackets, then the account's own
        // symbol.
        QCOMPARE(balances, (QStringList{"100,00 (100,00) €", "0,50 (0,25) ₿"}));

        // Back on the account in euros, everything is in euros again.
        form.ledger().RefreshBankAccount(euros);
        QCOMPARE(form.findChild<QLabel*>(QStringLiteral("Lab_RealBalance"))->text(), QStringLiteral("100,00 €"));
        QCOMPARE(grid->index(0, LedgerGridModel::CreditColumn).data().toString(), QStringLiteral("100,00 €"));

        // A symbol cleared in the dialog gives the program's own back rather than amounts without one.
        whenModal([&](QWidget* w) {
            named<QLineEdit>(w, "Ed_CurrencySymbol")->clear();
            QTest::mouseClick(named<QPushButton>(w, "Btn_Ok"), Qt::LeftButton);
        });
        // The account in euros is current at this point. The modify command opens the current
        // account, so the other one has to be selected first.
        form.ledger().RefreshBankAccount(bitcoins);
        form.action(QStringLiteral("Popup_BankAccount_Modify"))->trigger();
        QCOMPARE(f.bank().bankAccount(bitcoins)->CurrencySymbol, f.session().currencySymbol);
    }

    // "Découvert autorisé" is kept with the account; an amount that does not read is refused in place,
    // nothing written, and an empty field is no overdraft.
    void overdraftLimitKept() {
        AccountFixture f;
        TMainForm form(*f.ctx);
        form.OpenFolder(f.folder, QStringLiteral("Dossier"));
        BankAccountRow courant = f.bank().newBankAccount();
        courant.Title = QStringLiteral("Courant");
        const qint64 id = form.ledger().createBankAccount(courant, false, 100);
        form.ledger().RefreshBankAccount(id);
        // Opens the modify dialog, types the limit and presses OK. When the text should be
        // refused, the dialog is still open after the checks and must be cancelled here, or
        // trigger() would never return.
        const auto modify = [&](const QString& typed, bool accepted) {
            whenModal([&](QWidget* w) {
                auto* field = named<QLineEdit>(w, "Ed_OverdraftLimit");
                field->setText(typed);
                QTest::mouseClick(named<QPushButton>(w, "Btn_Ok"), Qt::LeftButton);
                if (!accepted) {
                    QVERIFY(w->isVisible());
                    QCOMPARE(f.dialogs.last(QStringLiteral("error")), Format::invalidAmountText());
                    // The refusal also puts the cursor back in the field at fault.
                    QCOMPARE(w->focusWidget(), field);
                    named<QPushButton>(w, "Btn_Cancel")->click();
                }
            });
            form.action(QStringLiteral("Popup_BankAccount_Modify"))->trigger();
        };
        modify(QStringLiteral("1 500,50"), true);
        QCOMPARE(f.bank().bankAccount(id)->OverdraftLimit, 1500.5);
        whenModal([&](QWidget* w) {
            QCOMPARE(named<QLineEdit>(w, "Ed_OverdraftLimit")->text(), QStringLiteral("1500,50"));
            // Saves a picture of the dialog when this environment variable names a file; unset, it
            // changes nothing in the test.
            if (const QByteArray path = qgetenv("CARTOVANEL_SCREENSHOT"); !path.isEmpty()) {
                w->grab().save(QString::fromLocal8Bit(path));
            }
            named<QPushButton>(w, "Btn_Cancel")->click();
        });
        form.action(QStringLiteral("Popup_BankAccount_Modify"))->trigger();
        modify(QStringLiteral("beaucoup"), false);
        // The refused text was followed by Cancel, so the limit stored before it is still there.
        QCOMPARE(f.bank().bankAccount(id)->OverdraftLimit, 1500.5);
        modify(QString(), true);
        QCOMPARE(f.bank().bankAccount(id)->OverdraftLimit, 0.0);
    }

    // An account marked in its window as the deferred-debit card of another, with its term day (refused
    // without one), shows its "Encours" under the balances; the current account shows none.
    void deferredDebitCard() {
        AccountFixture f;
        TMainForm form(*f.ctx);
        form.OpenFolder(f.folder, QStringLiteral("Dossier"));
        BankAccountRow r = f.bank().newBankAccount();
        r.Title = QStringLiteral("Courant");
        const qint64 current = form.ledger().createBankAccount(r, false, 100);
        r.Title = QStringLiteral("Carte X7527");
        // The same row is used again with a new title: creating the first account did not tie it
        // to that account.
        const qint64 card = form.ledger().createBankAccount(r, false, 0);
        form.ledger().RefreshBankAccount(card);
        // Marks the current account as a card settled on "Courant", with the given term day,
        // through the modify dialog. For a refused day it cancels the dialog after checking the
        // message, so that the command can return.
        const auto mark = [&](int termDay, bool accepted) {
            whenModal([&](QWidget* w) {
                auto* settled = named<QComboBox>(w, "Cbx_SettlementBank");
                QCOMPARE(settled->itemText(0), QStringLiteral("(aucun)"));
                // findText() gives -1 when no entry matches, so this says the card is missing from
                // its own list of settlement accounts.
                QCOMPARE(settled->findText(QStringLiteral("Carte X7527")), -1); // never on itself
                settled->setCurrentIndex(settled->findText(QStringLiteral("Courant")));
                named<QSpinBox>(w, "Ed_CBTermDay")->setValue(termDay);
                QTest::mouseClick(named<QPushButton>(w, "Btn_Ok"), Qt::LeftButton);
                if (!accepted) {
                    QCOMPARE(f.dialogs.last(QStringLiteral("error")),
                             QStringLiteral("Indiquez le jour de l'échéance CB de la carte à débit différé."));
                    named<QPushButton>(w, "Btn_Cancel")->click();
                }
            });
            form.action(QStringLiteral("Popup_BankAccount_Modify"))->trigger();
        };
        // A term day of 0 stands for none. The settlement account was chosen in the same dialog,
        // and the check below shows that it was not saved either.
        mark(0, false);
        QCOMPARE(f.bank().bankAccount(card)->Id_SettlementBank, qint64(-1));
        mark(5, true);
        QCOMPARE(f.bank().bankAccount(card)->Id_SettlementBank, current);
        QCOMPARE(f.bank().bankAccount(card)->CBTermDay, 5);

        BankOperationRow o = f.bank().newBankOperation();
        o.Id_Bank = card;
        o.Title = QStringLiteral("CARTE X7527 LIBRAIRIE");
        // Taken from the fixture's clock, so that the purchase falls on what the program takes for
        // today.
        o.OperationDate = f.clock->today();
        o.Amount = -42;
        form.ledger().InsertBankOperation(o);
        auto* encours = named<QLabel>(form, "Lab_CardOutstanding");
        // The window is never shown in this test, so isVisible() would be false for any label in
        // it. isHidden() tells whether this label itself was hidden.
        QVERIFY(!encours->isHidden());
        QCOMPARE(encours->text(), QStringLiteral("Encours carte : -42,00 €"));
        form.ledger().RefreshBankAccount(current);
        QVERIFY(encours->isHidden());
    }

    // "₿" is drawn from a font that has it, in the main window's balance labels, rather than as a box:
    // the labels' font lacks it, and Qt falls back to the symbol font that scripts/setup-deps installs.
    void bitcoinSignHasAGlyph() {
        AccountFixture f;
        TMainForm form(*f.ctx);
        const QFont font = form.findChild<QLabel*>(QStringLiteral("Lab_RealBalance"))->font();
        const QString text = QStringLiteral("0,50 ₿");
        QTextLayout layout(text, font);
        // A QTextLayout has no glyphs until at least one line is laid out between beginLayout()
        // and endLayout(); without this the loop below would have nothing to look at.
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        bool drawn = false;
        // Text is split into one run per font used, so a sign taken from a fallback font comes in
        // a run of its own, with that font as its raw font.
        for (const QGlyphRun& run : layout.glyphRuns()) {
            const QRawFont raw = run.rawFont();
            for (const quint32 glyph : run.glyphIndexes()) {
                QVERIFY2(glyph != 0, qPrintable(raw.familyName())); // glyph 0: the empty box
            }
            // Needed besides the glyph check, which would also pass if there were no runs at all:
            // at least one font used must really have the sign.
            drawn = drawn || raw.supportsCharacter(QChar(0x20BF));
        }
        QVERIFY2(drawn, "no installed font has U+20BF: scripts/setup-deps installs fonts-symbola");
    }

    // A double-click on a free field's caption renames it for the whole folder.
    void customLabel() {
        AccountFixture f;
        QCOMPARE(f.count("CUSTOMLAB", "Id_File=?", {f.folder}), qint64(0));
        TEnterBank dlg(*f.ctx, f.bank().newBankAccount(), true);
        // Building the dialog is enough to create the folder's row of captions: there was none
        // before, and there is one now even though nothing was edited.
        QCOMPARE(f.count("CUSTOMLAB", "Id_File=?", {f.folder}), qint64(1));
        dlg.show();
        named<QTabWidget>(&dlg, "PageControl")->setCurrentIndex(1);
        auto* label = named<QLabel>(&dlg, "Lab_Misc03");
        QCOMPARE(label->text(), QStringLiteral("Divers 3"));
        // The answer is queued before the double-click, because the fixture's dialogs reply at
        // once from what is waiting.
        f.dialogs.textAnswers.enqueue(QStringLiteral("Conseiller"));
        QTest::mouseDClick(label, Qt::LeftButton);
        QCOMPARE(f.dialogs.last("askText"), QStringLiteral("Modifiez le libellé"));
        QCOMPARE(label->text(), QStringLiteral("Conseiller"));
        // The captions are listed from 0, so "Divers 3" is at index 2.
        QCOMPARE(f.dm1().customLabels(f.folder).value(2), QStringLiteral("Conseiller"));
        // A second dialog has to show the new caption too, which proves that it was read from the
        // folder and not just set on the first dialog's label.
        TEnterBank again(*f.ctx, f.bank().newBankAccount(), true);
        QCOMPARE(named<QLabel>(&again, "Lab_Misc03")->text(), QStringLiteral("Conseiller"));
    }

    // Through the main window's commands: a new account with a picture gets its thumbnail and its file;
    // deleting the picture clears both.
    void pictureThroughCommands() {
        AccountFixture f;
        const QString source = f.root() + QStringLiteral("photo.jpg");
        QImage big(400, 300, QImage::Format_RGB32);
        big.fill(Qt::darkGreen);
        QVERIFY(big.save(source, "JPG"));

        TMainForm form(*f.ctx);
        form.OpenFolder(f.folder, QStringLiteral("Dossier"));
        QAction* add = form.action(QStringLiteral("Popup_BankAccount_Add"));
        QVERIFY(add && add->isEnabled());
        f.dialogs.fileAnswers.enqueue(source);
        // Set inside the dialog handler and checked afterwards; otherwise, if no dialog opened,
        // the checks in the handler would be skipped without a failure.
        bool seen = false;
        whenModal([&](QWidget* w) {
            auto* dlg = qobject_cast<TEnterBank*>(w);
            QVERIFY(dlg);
            seen = true;
            QTest::keyClicks(named<QLineEdit>(w, "Ed_Title"), "Courant");
            QVERIFY(!named<QPushButton>(w, "Btn_Image_Delete")->isEnabled());
            QTest::mouseClick(named<QPushButton>(w, "Btn_Image_Select"), Qt::LeftButton);
            QVERIFY(named<QPushButton>(w, "Btn_Image_Delete")->isEnabled());
            QTest::mouseClick(named<QPushButton>(w, "Btn_Ok"), Qt::LeftButton);
        });
        add->trigger();
        QVERIFY(seen);
        QCOMPARE(f.dialogs.last("openFile"), QStringLiteral("Sélectionnez une image"));
        const qint64 id = f.session().accountId();
        QVERIFY(id >= 0);
        const BankAccountRow stored = *f.bank().bankAccount(id);
        QCOMPARE(stored.Title, QStringLiteral("Courant"));
        QImage thumb;
        QVERIFY(thumb.loadFromData(stored.ImgMini1, "JPG"));
        QCOMPARE(thumb.width(), 150); // 400 x 300 within 150 x 150, proportions kept
        // Scaling 400 to 150 is a factor of 0.375, which makes 300 into 112.5. One pixel of
        // tolerance allows for rounding either way.
        QVERIFY(qAbs(thumb.height() - 112) <= 1);
        const QString file = f.bank().accountPicturePath(id);
        QVERIFY(file.endsWith(QStringLiteral("Images/BankAccount%1.jpg").arg(id)));
        // Only the thumbnail in the row is reduced; the picture file keeps its full size.
        QCOMPARE(QImage(file).size(), QSize(400, 300));
        QCOMPARE(f.count("BANKOPERATION", "Id_Bank=?", {id}), qint64(1));
        QVERIFY(form.action(QStringLiteral("Popup_BankAccount_Modify"))->isEnabled());

        // Declining the confirmation keeps the picture; accepting removes it once OK is pressed.
        f.dialogs.confirmAnswers.enqueue(false);
        f.dialogs.confirmAnswers.enqueue(true);
        const QString copy = f.root() + QStringLiteral("copie.jpg");
        f.dialogs.fileAnswers.enqueue(copy);
        whenModal([&](QWidget* w) {
            w->findChild<QAction*>(QStringLiteral("Popup_Image_Save"))->trigger();
            // The name proposed for the copy is made from the account's title.
            QVERIFY(f.dialogs.lastProposedPath.endsWith(QStringLiteral("/Courant.jpg")));
            QCOMPARE(QImage(copy).size(), QSize(400, 300));
            QTest::mouseClick(named<QPushButton>(w, "Btn_Image_Delete"), Qt::LeftButton);
            QVERIFY(named<QPushButton>(w, "Btn_Image_Delete")->isEnabled());
            QTest::mouseClick(named<QPushButton>(w, "Btn_Image_Delete"), Qt::LeftButton);
            QVERIFY(!named<QPushButton>(w, "Btn_Image_Delete")->isEnabled());
            QVERIFY(QFile::exists(file)); // nothing is removed before OK
            QTest::mouseClick(named<QPushButton>(w, "Btn_Ok"), Qt::LeftButton);
        });
        form.action(QStringLiteral("Popup_BankAccount_Modify"))->trigger();
        QCOMPARE(f.dialogs.last("confirm"), QStringLiteral("Désirez-vous supprimer cette photo ?"));
        QVERIFY(!QFile::exists(file));
        QVERIFY(f.bank().bankAccount(id)->ImgMini1.isEmpty());
        QVERIFY(f.bank().bankAccount(id)->Img1.isEmpty());

        // The delete command asks first, naming the account and what goes with it.
        f.dialogs.confirmAnswers.enqueue(false);
        form.action(QStringLiteral("Popup_BankAccount_Delete"))->trigger();
        // Only the opening operation exists, hence the singular. Two more are added before the
        // command is tried again, and the text then counts three. Declining here must leave the
        // account in place for that second try.
        QCOMPARE(f.dialogs.last("confirm"), QStringLiteral("Supprimer le compte banque « Courant » et son opération ?"));
        for (int i = 0; i < 2; ++i) {
            BankOperationRow o = f.bank().newBankOperation();
            o.Id_Bank = id;
            BankRows(f.bank()).insertBankOperation(o);
        }
        f.dialogs.confirmAnswers.enqueue(true);
        form.action(QStringLiteral("Popup_BankAccount_Delete"))->trigger();
        QCOMPARE(f.dialogs.last("confirm"), QStringLiteral("Supprimer le compte banque « Courant » et ses 3 opérations ?"));
        QCOMPARE(f.count("BANKACCOUNT"), qint64(0));
        QCOMPARE(f.session().accountId(), qint64(-1));
        QVERIFY(!form.action(QStringLiteral("Popup_BankAccount_Modify"))->isEnabled());
    }

    // The recomputation command shows the recomputed figures and stores them once confirmed; the totals
    // command shows the folder's sums without the assignment.
    void balanceCommands() {
        AccountFixture f;
        TMainForm form(*f.ctx);
        form.OpenFolder(f.folder, QStringLiteral("Dossier"));
        BankAccountRow r = f.bank().newBankAccount();
        r.Title = QStringLiteral("Courant");
        const qint64 id = form.ledger().createBankAccount(r, false);
        BankOperationRow o = f.bank().newBankOperation();
        o.Id_Bank = id;
        o.Amount = -42.5;
        BankRows(f.bank()).insertBankOperation(o); // booked behind the balances' back
        // The operation was written directly to the table, so the window is brought up to date
        // before its command is used.
        form.refreshState();

        // Queued for the assignment, which asks for confirmation before it stores the recomputed
        // figures.
        f.dialogs.confirmAnswers.enqueue(true);
        whenModal([&](QWidget* w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Calcul des soldes du compte banque"));
            QCOMPARE(named<QLabel>(w, "Lab_EstimatedBalance")->text(), QStringLiteral("-42,50 €"));
            QTest::mouseClick(named<QPushButton>(w, "Btn_Assign"), Qt::LeftButton);
            QTest::mouseClick(named<QPushButton>(w, "Btn_Close"), Qt::LeftButton);
        });
        form.action(QStringLiteral("Popup_BankAccount_Recompute"))->trigger();
        QCOMPARE(f.bank().bankAccount(id)->EstimatedBalance, -42.5);
        QCOMPARE(f.session().estimatedBalance(), -42.5);
        QCOMPARE(balanceTexts(form.ledger()).estimated, QStringLiteral("-42,50 €"));
        QCOMPARE(form.ledger().accounts().front().EstimatedBalance, -42.5);

        // Closed without the assignment: nothing is re-read or redrawn.
        QSignalSpy listRead(&form.ledger(), &Ledger::accountListChanged);
        QSignalSpy labelsDrawn(&form.ledger(), &Ledger::balancesShown);
        whenModal([&](QWidget* w) { QTest::mouseClick(named<QPushButton>(w, "Btn_Close"), Qt::LeftButton); });
        form.action(QStringLiteral("Popup_BankAccount_Recompute"))->trigger();
        QCOMPARE(listRead.count(), 0);
        QCOMPARE(labelsDrawn.count(), 0);
        QCOMPARE(f.bank().bankAccount(id)->EstimatedBalance, -42.5);

        bool hidden = false;
        whenModal([&](QWidget* w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Totaux des soldes des comptes banques"));
            // The operation of -42.5 is not ticked, so the real total is 0 and the whole amount
            // shows as not checked.
            QCOMPARE(named<QLabel>(w, "Lab_NotChecked")->text(), QStringLiteral("-42,50 €"));
            // Noted while the dialog is open, because no button is visible once it is closed.
            hidden = !named<QPushButton>(w, "Btn_Assign")->isVisible();
            QTest::mouseClick(named<QPushButton>(w, "Btn_Close"), Qt::LeftButton);
        });
        form.action(QStringLiteral("Popup_Tools_Totals"))->trigger();
        QVERIFY(hidden);

        // "Placer en tête de liste" asks first.
        BankAccountRow s = f.bank().newBankAccount();
        s.Title = QStringLiteral("Livret");
        // The account created last is the current one, so the move to the top below acts on
        // "Livret" without selecting it.
        const qint64 second = form.ledger().createBankAccount(s, false);
        form.refreshState();
        f.dialogs.confirmAnswers.enqueue(true);
        form.action(QStringLiteral("Popup_BankAccount_First"))->trigger();
        QCOMPARE(f.dialogs.last("confirm"),
                 QStringLiteral("Confirmez-vous le déplacement en tête de liste de ce compte banque ?"));
        QCOMPARE(f.posOf(second), 1);
        QCOMPARE(form.ledger().accounts().front().Id, second);
    }

    // The picker beside the account title lists the folder's titles in order; the one picked becomes
    // current with its header and ledger.
    void accountPicker() {
        AccountFixture f;
        TMainForm form(*f.ctx);
        form.OpenFolder(f.folder, QStringLiteral("Dossier"));
        BankAccountRow r = f.bank().newBankAccount();
        r.Title = QStringLiteral("Courant");
        const qint64 first = form.ledger().createBankAccount(r, false);
        r = f.bank().newBankAccount();
        r.Title = QStringLiteral("Livret");
        // Leaves "Livret" current, so picking the first entry below is a real change of account.
        form.ledger().createBankAccount(r, false);
        QStringList offered;
        whenModal([&](QWidget* w) {
            auto* list = named<QListWidget>(w, "List_Items");
            for (int i = 0; i < list->count(); ++i) {
                offered << list->item(i)->text();
            }
            // List items are not widgets: the click goes to the list's viewport, at the centre of
            // the rectangle where the first item is drawn.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(0)).center());
        });
        QTest::mouseClick(testsupport::named<QPushButton>(form, "Btn_BankAccount_Title"), Qt::LeftButton);
        QCOMPARE(offered, (QStringList{"Courant", "Livret"}));
        QCOMPARE(f.session().accountId(), first);
        QCOMPARE(form.ledger().currentAccount()->Title, QStringLiteral("Courant"));
        QCOMPARE(form.ledger().selectedAccountRow(), 0);
        QCOMPARE(form.ledger().lines().size(), size_t(1)); // its opening operation
    }
};

CARTOVANEL_TEST(AccountsTest)
CARTOVANEL_TEST(AccountDialogTest)
#include "AccountsTest.moc"
