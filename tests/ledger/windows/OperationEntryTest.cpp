// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ledger/OperationEntry.h"
#include "categories/AssignmentRules.h"
#include "app/windows/LedgerGridModel.h"
#include "app/windows/TMainForm.h"
#include "data/Format.h"
#include "ledger/Ledger.h"
#include "ledger/windows/TEnterBankOperation.h"
#include "support/windows/WindowFixture.h"
#include "support/TestMain.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

using testsupport::child;

// A folder with one account made through the ledger (with its opening operation), current and loaded,
// and an entry over its ledger.
struct EntryFixture : WindowFixture {
    // Builds in order of dependence: the folder, then the ledger that creates the account, then
    // the entry that works on this ledger.
    EntryFixture() {
        folder = addFolder(QStringLiteral("Dossier"));
        ledger = std::make_unique<Ledger>(*core->bank, core->dm1.get());
        BankAccountRow r = bank().newBankAccount();
        r.Title = QStringLiteral("Courant");
        account = ledger->createBankAccount(r, false);
        // Creating the account returns only the account's id, so its opening operation is looked
        // up by the automatic marker it carries.
        initialBalance = db().scalar(
            QStringLiteral("SELECT Id FROM BANKOPERATION WHERE Id_Bank=? AND Id_Automatic=?"), {account, OpeningBalanceMarker});
        entry = std::make_unique<OperationEntry>(*ledger);
    }

    // Books a row through the ledger without passing by the entry, so that a test starts from a
    // known record, then refreshes the list around the new id. A negative amount is a debit. A
    // checked row gets its own operation date as checked date, and category ids left at -1 mean no
    // category.
    qint64 book(const QString& title, const QDate& date, double amount, bool checked = false,
                const QString& category = {}, qint64 idCategory = -1, qint64 idSubCategory = -1) {
        BankOperationRow o;
        o.Id_File = folder;
        o.Id_Bank = account;
        o.Id_Category = idCategory;
        o.Id_SubCategory = idSubCategory;
        o.Category = category;
        o.Checked = checked;
        o.Amount = amount;
        o.OperationType = QStringLiteral("Carte");
        o.Reference = QStringLiteral("R1");
        o.Title = title;
        o.CheckedDate = checked ? date : QDate();
        o.OperationDate = date;
        const qint64 id = ledger->InsertBankOperation(o);
        ledger->RefreshOperationList(ledger->session().accountId(), id, true);
        return id;
    }

    // Type 1 puts the category in the expense tree and type 2 in the income tree; the dialog test
    // relies on this to know which picker shows it.
    qint64 addCategory(int type, const QString& title) {
        BankCategoryRow c = bank().newBankCategory();
        c.CategoryType = categoryTypeFromCode(type);
        c.Title = title;
        return bank().insertBankCategory(c);
    }

    // Reads the record from the database at each call, so it shows what was really written. The
    // result is dereferenced without a test, so the id must exist; a test for a deleted row has to
    // call bankOperation() itself.
    BankOperationRow row(qint64 id) const { return *bank().bankOperation(id); }
    // Reads the balance stored on the account, not the session's copy, so a test can tell whether
    // the write reached the database. Only checked operations count in it.
    double real() const {
        return db()
            .value(QStringLiteral("SELECT RealBalance FROM BANKACCOUNT WHERE Id=?"), {account})
            .toDouble();
    }
    // The stored balance over all operations, checked or not: an unchecked booking of -50 moves
    // this figure and leaves real() alone.
    double estimated() const {
        return db()
            .value(QStringLiteral("SELECT EstimatedBalance FROM BANKACCOUNT WHERE Id=?"), {account})
            .toDouble();
    }

    qint64 folder = -1, account = -1, initialBalance = -1;
    // Declared before the entry on purpose: members are destroyed in reverse order, so the entry
    // goes first and never outlives the ledger it was built on.
    std::unique_ptr<Ledger> ledger;
    std::unique_ptr<OperationEntry> entry;
};

QDate day(int y, int m, int d) {
    return QDate(y, m, d);
}

// Types into a field as a user would (the field's whole text replaced).
void typeInto(QLineEdit* ed, const QString& text) {
    // With everything selected, the first key typed replaces the old text instead of adding to it.
    ed->selectAll();
    if (text.isEmpty()) {
        // Typing an empty string would send no key at all and leave the old text in place, so the
        // selection is deleted with a real key press.
        QTest::keyClick(ed, Qt::Key_Delete);
    } else {
        QTest::keyClicks(ed, text);
    }
}

} // namespace

// Tests the entry first on its own, then through its dialog. The usual path is to book a row, open
// it or open a new one, call the setters, save, and compare the stored record and both balances
// with what was expected. The account's opening balance is zero, so the stored balances can be
// compared directly with the amounts a test saves.
class OperationEntryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Opening fills every field from the record; debit and credit come from the sign of the amount.
    void openExistingFillsTheFields() {
        EntryFixture f;
        const qint64 debit =
            f.book(QStringLiteral("Loyer"), day(2024, 2, 1), -650.5, true, QStringLiteral("Maison"), 3);
        const qint64 credit = f.book(QStringLiteral("Salaire"), day(2024, 2, 2), 1800);
        QVERIFY(f.entry->openExisting(debit));
        QVERIFY(f.entry->isOpen());
        QVERIFY(!f.entry->isNew());
        QCOMPARE(f.entry->dateText(), QStringLiteral("01/02/2024"));
        QCOMPARE(f.entry->title(), QStringLiteral("Loyer"));
        QCOMPARE(f.entry->reference(), QStringLiteral("R1"));
        QCOMPARE(f.entry->type(), QStringLiteral("Carte"));
        QCOMPARE(f.entry->categoryText(), QStringLiteral("Maison"));
        QCOMPARE(f.entry->idCategory(), qint64(3));
        QVERIFY(f.entry->checked());
        // The stored -650.5 shows as a positive debit with a zero credit: the side carries the
        // sign, never the figure.
        QCOMPARE(f.entry->debit(), 650.5);
        QCOMPARE(f.entry->credit(), 0.0);
        // The entry is still open on the first record here; opening another one replaces all its
        // fields without a cancel in between.
        QVERIFY(f.entry->openExisting(credit));
        QCOMPARE(f.entry->debit(), 0.0);
        QCOMPARE(f.entry->credit(), 1800.0);
        // An id that no operation has is reported by a false return, not by an exception.
        QVERIFY(!f.entry->openExisting(987654));
    }

    // The sign of the stored amount gives the side the entry opens on. Typed amounts are positive,
    // and the saved one is negative when it was typed as a debit. The category is kept just where
    // both sides agree.
    void debitCreditExclusion_data() {
        QTest::addColumn<double>("stored");
        QTest::addColumn<bool>("typeDebit");
        QTest::addColumn<double>("typed");
        QTest::addColumn<double>("saved");
        QTest::addColumn<bool>("categoryKept");
        QTest::newRow("debit typed over a credit") << 30.0 << true << 12.5 << -12.5 << false;
        QTest::newRow("credit typed over a debit") << -30.0 << false << 8.0 << 8.0 << false;
        QTest::newRow("debit changed on a debit") << -30.0 << true << 12.5 << -12.5 << true;
        QTest::newRow("credit changed on a credit") << 30.0 << false << 45.0 << 45.0 << true;
    }
    // Typing on the other side zeroes the first amount and drops the category, which belongs to one side.
    void debitCreditExclusion() {
        QFETCH(double, stored);
        QFETCH(bool, typeDebit);
        QFETCH(double, typed);
        QFETCH(double, saved);
        QFETCH(bool, categoryKept);
        EntryFixture f;
        const qint64 id = f.book(QStringLiteral("Op"), day(2024, 3, 1), stored, false,
                                 QStringLiteral("Loisirs/Cinéma"), 4, 5);
        QVERIFY(f.entry->openExisting(id));
        // The spy is created once the record is open, so signals sent by the opening are not
        // counted.
        QSignalSpy changed(f.entry.get(), &OperationEntry::changed);
        if (typeDebit) {
            f.entry->setDebit(typed);
        } else {
            f.entry->setCredit(typed);
        }
        // The side that was not typed in must be zero in all four rows, whether the typing cleared
        // it or it was empty from the start.
        QCOMPARE(typeDebit ? f.entry->credit() : f.entry->debit(), 0.0);
        QCOMPARE(f.entry->categoryText().isEmpty(), !categoryKept);
        // The signal is expected only when the category was dropped, as that is a field the caller
        // did not set itself and has to show again.
        QCOMPARE(changed.isEmpty(), categoryKept);
        // Saving an existing operation returns the same id and closes the entry.
        QCOMPARE(f.entry->save(), id);
        QVERIFY(!f.entry->isOpen());
        const BankOperationRow o = f.row(id);
        QCOMPARE(o.Amount, saved);
        QCOMPARE(o.Category, categoryKept ? QStringLiteral("Loisirs/Cinéma") : QString());
        // The text and both ids go together: with the text gone, an id of 4 or 5 left behind would
        // still tie the row to the old category.
        QCOMPARE(o.Id_Category, categoryKept ? qint64(4) : qint64(-1));
        QCOMPARE(o.Id_SubCategory, categoryKept ? qint64(5) : qint64(-1));
        // The old amount must be taken out as the new one goes in. For 30 replaced by -12.5 the
        // balance moves by -42.5 and ends at -12.5, not at 17.5.
        QCOMPARE(f.estimated(), saved);
    }

    // A valid text has exactly ten characters, digits where digits belong, a day that exists and a
    // year from 1900 to 2099. The rows sit on both sides of each limit.
    void dateTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("31/02/2024") << "31/02/2024" << false;
        QTest::newRow("29/02/2023") << "29/02/2023" << false;
        QTest::newRow("00/00/0000") << "00/00/0000" << false;
        QTest::newRow("1/1/2024, 8 characters") << "1/1/2024" << false;
        // One day past the last accepted date; 31/12/2099 below is the last one that passes.
        QTest::newRow("01/01/2100") << "01/01/2100" << false;
        QTest::newRow("31/12/1899") << "31/12/1899" << false;
        QTest::newRow("13th month") << "01/13/2024" << false;
        // This text and the next are ten characters long, as a good date is, so a check of the
        // length alone would let them through.
        QTest::newRow("blank in the day") << " 1/01/2024" << false;
        QTest::newRow("sign in the day") << "+1/01/2024" << false;
        // Nine characters: the last digit of the year has not been typed yet.
        QTest::newRow("masked, partly typed") << "12/03/202" << false;
        QTest::newRow("29/02/2024, leap year") << "29/02/2024" << true;
        QTest::newRow("01/01/1900") << "01/01/1900" << true;
        QTest::newRow("31/12/2099") << "31/12/2099" << true;
    }
    // A typed date that is not valid is refused: nothing is written and the entry stays open for the
    // correction.
    void dateTexts() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        // The rule is checked on its own first, then through the entry, so a failure shows which
        // of the two is wrong.
        QCOMPARE(Format::isValidDateText(text), valid);
        EntryFixture f;
        const qint64 id = f.book(QStringLiteral("Op"), day(2023, 6, 15), -5);
        QVERIFY(f.entry->openExisting(id));
        f.entry->setDateText(text);
        // A second, valid change goes with the date: if the date is refused, this amount must not
        // be stored by itself either.
        f.entry->setDebit(7);
        if (valid) {
            // An empty problem() means the entry can be saved.
            QVERIFY(!f.entry->problem());
            f.entry->save();
            QCOMPARE(f.row(id).OperationDate, QDate::fromString(text, QStringLiteral("dd/MM/yyyy")));
            return;
        }
        QVERIFY(f.entry->problem());
        QCOMPARE(f.entry->problem()->field, OperationEntry::Field::Date);
        QCOMPARE(f.entry->problem()->message, QStringLiteral("La date saisie n'est pas valide."));
        // save() applies the same check itself, so a caller that did not ask problem() first still
        // cannot store the bad date.
        QVERIFY_THROWS_EXCEPTION(DbError, f.entry->save());
        QVERIFY(f.entry->isOpen());
        QCOMPARE(f.row(id).OperationDate, day(2023, 6, 15));
        QCOMPARE(f.row(id).Amount, -5.0);
        QCOMPARE(f.estimated(), -5.0);
    }

    // A date field left empty (or as its mask leaves it) dates the operation today.
    void emptyDateIsToday() {
        // Each round has its own fixture, so the second blank text does not meet the row saved by
        // the first.
        for (const QString& blank : {QString(), QStringLiteral("//")}) {
            EntryFixture f;
            // The clock is set before the entry opens. The expected 2 December 2026 then proves
            // that the blank date is filled from this clock.
            f.clock->set(QDateTime(day(2026, 12, 2), QTime(9, 30)));
            f.entry->openNew();
            f.entry->setDateText(blank);
            f.entry->setTitle(QStringLiteral("Pain"));
            f.entry->setDebit(2);
            const qint64 id = f.entry->save();
            QCOMPARE(f.row(id).OperationDate, day(2026, 12, 2));
        }
    }

    // Each row fills one side only. The saved column counts just for the accepted rows; the others
    // stop at the refusal and never read it.
    void amountTexts_data() {
        QTest::addColumn<QString>("debit");
        QTest::addColumn<QString>("credit");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("saved");
        QTest::newRow("debit") << "12,50" << "" << true << -12.5;
        // U+202F is the narrow no-break space used between groups of thousands, so the text reads
        // as 1234.56.
        QTest::newRow("credit with groups") << "" << QStringLiteral("1\u202F234,56") << true << 1234.56;
        QTest::newRow("two decimal marks") << "1.234,56" << "" << false << 0.0;
        // The side already decides the sign; read as a number, "-12" typed as a debit would turn
        // into a credit.
        QTest::newRow("a sign") << "-12" << "" << false << 0.0;
        QTest::newRow("a letter after") << "" << "12,5x" << false << 0.0;
        // A general number conversion would accept this form, so the amount rule has to refuse the
        // letter itself.
        QTest::newRow("an exponent") << "1e308" << "" << false << 0.0;
        QTest::newRow("too large") << "" << "9999999999999999999" << false << 0.0;
        // Two decimals are the limit: 0,001 is refused rather than rounded to zero.
        QTest::newRow("third decimal") << "0,001" << "" << false << 0.0;
    }
    // The entry line's amount fields follow the one amount rule; a text that does not read is refused
    // with the dialog's message and nothing is stored.
    void amountTexts() {
        QFETCH(QString, debit);
        QFETCH(QString, credit);
        QFETCH(bool, ok);
        QFETCH(double, saved);
        EntryFixture f;
        const qint64 id = f.book(QStringLiteral("Op"), day(2024, 6, 15), -5);
        QVERIFY(f.entry->openExisting(id));
        // The opened row shows a debit of 5. Both sides are emptied first, so that the text under
        // test is the only amount in the entry.
        f.entry->setDebitText(QString());
        f.entry->setCreditText(QString());
        if (!debit.isEmpty()) {
            f.entry->setDebitText(debit);
        }
        if (!credit.isEmpty()) {
            f.entry->setCreditText(credit);
        }
        if (ok) {
            QVERIFY(!f.entry->problem());
            f.entry->save();
            QCOMPARE(f.row(id).Amount, saved);
            QCOMPARE(f.estimated(), saved);
            return;
        }
        QVERIFY(f.entry->problem());
        // One side is filled in each refused row, so an empty debit text means that the problem
        // must name the credit.
        QCOMPARE(f.entry->problem()->field, debit.isEmpty() ? OperationEntry::Field::Credit : OperationEntry::Field::Debit);
        QCOMPARE(f.entry->problem()->message, QStringLiteral("Le montant saisi n'est pas valide."));
        QVERIFY_THROWS_EXCEPTION(DbError, f.entry->save());
        QVERIFY(f.entry->isOpen());
        QCOMPARE(f.row(id).Amount, -5.0);
        QCOMPARE(f.estimated(), -5.0);
        // Corrected, it saves.
        f.entry->setDebitText(QStringLiteral("3"));
        // In some rows the unreadable text sits in the credit, so it has to be emptied as well.
        // Emptying this side does not zero the debit of 3 typed just before.
        f.entry->setCreditText(QString());
        f.entry->save();
        QCOMPARE(f.row(id).Amount, -3.0);
    }

    // An empty newDate leaves the date field alone. The full column tells whether the line has to
    // change place in the list.
    void reloadAfterModify_data() {
        QTest::addColumn<QString>("newDate");
        QTest::addColumn<bool>("full");
        QTest::newRow("title only: the row") << "" << false;
        // Typing the stored date again must count as no change, so the comparison has to be made
        // on the date and not on the fact that the field was set.
        QTest::newRow("same date retyped: the row") << "10/01/2024" << false;
        QTest::newRow("new date: the whole ledger") << "20/01/2024" << true;
    }
    // A changed date moves the row in date order, so the whole ledger is read again; anything else is a
    // refresh of the row.
    void reloadAfterModify() {
        QFETCH(QString, newDate);
        QFETCH(bool, full);
        EntryFixture f;
        // The opening balance is dated 1 January of this year; these come before it.
        const qint64 moved = f.book(QStringLiteral("Avant"), day(2024, 1, 10), -10);
        f.book(QStringLiteral("Milieu"), day(2024, 1, 15), -20);
        // The grid model is built before the refresh, so it is there when the ledger makes the
        // moved operation the selected one.
        LedgerGridModel grid(*f.ledger);
        f.ledger->RefreshOperationList(f.ledger->session().accountId(), moved, true);
        // The spies start after the bookings and the refresh above, so they count only what save()
        // causes.
        QSignalSpy reset(f.ledger.get(), &Ledger::ledgerReset);
        QSignalSpy rowChanged(f.ledger.get(), &Ledger::lineChanged);
        QSignalSpy inserted(f.ledger.get(), &Ledger::lineInserted);
        QVERIFY(f.entry->openExisting(moved));
        f.entry->setTitle(QStringLiteral("Renommée"));
        if (!newDate.isEmpty()) {
            f.entry->setDateText(newDate);
        }
        f.entry->save();
        // A new date moves the one line to its place; the account is not read again either way.
        QCOMPARE(reset.count(), 0);
        // A move shows as one insertion and no changed line; an edit in place shows as one changed
        // line and no insertion.
        QCOMPARE(inserted.count(), full ? 1 : 0);
        QCOMPARE(rowChanged.count(), full ? 0 : 1);
        QStringList titles;
        for (const LedgerLine& l : f.ledger->lines()) {
            titles << l.Title;
        }
        // Moved to 20 January, the row passes the one of the 15th; otherwise the 10th stays first.
        // The opening balance is the latest of the three and ends the list.
        QCOMPARE(titles, full ? (QStringList{"Milieu", "Renommée", "SOLDE INITIAL"})
                              : (QStringList{"Renommée", "Milieu", "SOLDE INITIAL"}));
        // The selection follows the operation, not the row number: it goes to row 1 with the moved
        // line and stays on row 0 without a move.
        QCOMPARE(grid.selectedOperationId(), moved);
        QCOMPARE(grid.selectedRow(), full ? 1 : 0);
    }

    void checkBoxAndCheckedDate_data() {
        QTest::addColumn<bool>("wasChecked");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QDate>("checkedDate");
        QTest::newRow("ticked now: today") << false << true << QDate::currentDate();
        QTest::newRow("still ticked: its date") << true << true << day(2024, 2, 3);
        // Taking the tick away does not erase the date; only the balance stops counting the amount
        // as checked.
        QTest::newRow("unticked: its date stays") << true << false << day(2024, 2, 3);
        QTest::newRow("never ticked: none") << false << false << QDate();
    }
    // The check box moves the amount between the balances; only a new tick dates the check.
    void checkBoxAndCheckedDate() {
        QFETCH(bool, wasChecked);
        QFETCH(bool, ticked);
        QFETCH(QDate, checkedDate);
        EntryFixture f;
        const qint64 id = f.book(QStringLiteral("Op"), day(2024, 2, 1), -50, wasChecked);
        if (wasChecked) {
            // The booking dates the check on the operation's own day, 1 February. Setting it to
            // the 3rd makes a date that was kept different from one copied from the operation.
            f.db().execute(QStringLiteral("UPDATE BANKOPERATION SET CheckedDate='2024-02-03' WHERE Id=?"),
                           {id});
        }
        QVERIFY(f.entry->openExisting(id));
        f.entry->setChecked(ticked);
        // The amount changes in the same save as the tick. For a checked row now unticked, -50
        // leaves both balances and -70 enters the estimated one only: 0 real, -70 estimated.
        f.entry->setDebit(70);
        f.entry->save();
        const BankOperationRow o = f.row(id);
        QCOMPARE(o.Checked, ticked);
        QCOMPARE(o.CheckedDate, checkedDate);
        QCOMPARE(f.real(), ticked ? -70.0 : 0.0);
        QCOMPARE(f.estimated(), -70.0);
        // The session holds its own copy of the balance, which must follow the stored one.
        QCOMPARE(f.core->session.realBalance(), ticked ? -70.0 : 0.0);
    }

    // A new operation takes the current folder and account, is inserted with its balance update and is
    // selected in the reloaded ledger.
    void newOperation() {
        EntryFixture f;
        LedgerGridModel grid(*f.ledger);
        // -1 asks for no particular operation to be selected after the refresh.
        f.ledger->RefreshOperationList(f.ledger->session().accountId(), -1, true);
        f.entry->openNew();
        grid.selectEntryRow(); // as the window does: the first empty row, after the opening balance
        QVERIFY(f.entry->isNew());
        // A new entry opens with today's date already written in its field.
        QCOMPARE(f.entry->dateText(), Format::date(QDate::currentDate()));
        f.entry->setDateText(QStringLiteral("05/03/2024"));
        f.entry->setTitle(QStringLiteral("Boulangerie"));
        f.entry->setCredit(0);
        f.entry->setDebit(3.2);
        // The category is set after the amounts, since a change of side drops it.
        f.entry->setCategory(9, -1, QStringLiteral("Alimentation"));
        QSignalSpy reset(f.ledger.get(), &Ledger::ledgerReset);
        QSignalSpy inserted(f.ledger.get(), &Ledger::lineInserted);
        const qint64 id = f.entry->save();
        QVERIFY(id > f.initialBalance);
        const BankOperationRow o = f.row(id);
        QCOMPARE(o.Id_File, f.folder);
        QCOMPARE(o.Id_Bank, f.account);
        QCOMPARE(o.Amount, -3.2);
        QCOMPARE(o.OperationDate, day(2024, 3, 5));
        QCOMPARE(o.Category, QStringLiteral("Alimentation"));
        QCOMPARE(o.Id_Category, qint64(9));
        // -1 marks an ordinary operation, unlike the marker that the opening balance carries in
        // this column.
        QCOMPARE(o.Id_Automatic, qint64(-1));
        QVERIFY(!o.Checked);
        // The operation is not checked, so its -3.2 reaches the estimated balance and leaves the
        // real one at zero.
        QCOMPARE(f.estimated(), -3.2);
        QCOMPARE(f.real(), 0.0);
        // The new line is put in its place without reading the account again, and the signal
        // carries the id that save() returned.
        QCOMPARE(reset.count(), 0);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.at(0).at(0).toLongLong(), id);
        QCOMPARE(grid.selectedOperationId(), id);
        QCOMPARE(grid.selectedRow(), 0); // 5 March 2024, before the opening balance of this year

        // Nothing filled: 0 is stored, cancel writes nothing.
        f.entry->openNew();
        f.entry->setTitle(QStringLiteral("Zéro"));
        QCOMPARE(f.row(f.entry->save()).Amount, 0.0);
        // The rows are counted after the save above and before the abandoned entry, so cancel()
        // must leave this number unchanged.
        const qint64 rows = f.count(QStringLiteral("BANKOPERATION"));
        f.entry->openNew();
        f.entry->setTitle(QStringLiteral("Abandonnée"));
        f.entry->cancel();
        QVERIFY(!f.entry->isOpen());
        QCOMPARE(f.count(QStringLiteral("BANKOPERATION")), rows);
    }

    // What is typed in the type and the reference joins the folder's lists once, for the pickers; a
    // cheque's number (digits only) stays out of the reference list.
    void typedValuesJoinTheLists_data() {
        // The second column is the whole list expected after two identical saves, so an empty list
        // means that nothing may be added.
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QStringList>("references");
        QTest::newRow("words") << QStringLiteral("PRELEVEMENT EDF") << QStringList{QStringLiteral("PRELEVEMENT EDF")};
        // One letter is enough to keep a reference in the list; only a text made of digits alone
        // is taken for a cheque number.
        QTest::newRow("words and digits") << QStringLiteral("PRET 40917") << QStringList{QStringLiteral("PRET 40917")};
        QTest::newRow("cheque number") << QStringLiteral("0001234") << QStringList{};
        QTest::newRow("empty") << QString() << QStringList{};
    }
    void typedValuesJoinTheLists() {
        QFETCH(QString, reference);
        QFETCH(QStringList, references);
        EntryFixture f;
        // The same values are saved twice, since only the second save can show a duplicate.
        for (int i = 0; i < 2; ++i) {
            f.entry->openNew();
            f.entry->setTitle(QStringLiteral("Essai"));
            f.entry->setType(QStringLiteral("Prélèvement"));
            f.entry->setReference(reference);
            f.entry->setDebit(10);
            f.entry->save();
        }
        // The references typed in operations are kept in the combo list of this name, the types in
        // the one read below.
        QCOMPARE(f.dm1().comboList(f.folder, QStringLiteral("BankAccount_Misc02")), references);
        QCOMPARE(f.dm1().comboList(f.folder, QStringLiteral("BankOperationType")), QStringList{QStringLiteral("Prélèvement")});
    }

    // A cheque type proposes the account's next number, and saving the new debit advances the counter.
    void chequeNumber() {
        EntryFixture f;
        // The number is text with leading zeros, so it is set and read back as a string; read as a
        // number it would lose them.
        f.db().execute(QStringLiteral("UPDATE BANKACCOUNT SET CheckNumber='0000099' WHERE Id=?"),
                       {f.account});
        f.entry->openNew();
        QSignalSpy changed(f.entry.get(), &OperationEntry::changed);
        f.entry->setType(QStringLiteral("Chèque"));
        QCOMPARE(f.entry->reference(), QStringLiteral("0000099"));
        // One signal, because the entry filled the reference itself and the caller has to show it.
        QCOMPARE(changed.count(), 1);
        f.entry->setTitle(QStringLiteral("Garage"));
        f.entry->setDebit(120);
        f.entry->save();
        // Saving takes the counter from 0000099 to 0000100: one is added and the width of seven
        // characters is kept.
        QCOMPARE(f.db()
                     .value(QStringLiteral("SELECT CheckNumber FROM BANKACCOUNT WHERE Id=?"), {f.account})
                     .toString(),
                 QStringLiteral("0000100"));

        // An existing operation keeps its reference.
        const qint64 id = f.book(QStringLiteral("Ancien"), day(2024, 1, 2), -10);
        QVERIFY(f.entry->openExisting(id));
        // The reference is emptied first, so that a number proposed by mistake would show. On an
        // existing operation the cheque type must leave it empty.
        f.entry->setReference(QString());
        f.entry->setType(QStringLiteral("Chèque"));
        QCOMPARE(f.entry->reference(), QString());
    }

    // The opening balance takes a new date and amount; its title, marks and check stay.
    void initialBalanceKeepsItsMarks() {
        EntryFixture f;
        QVERIFY(f.entry->openExisting(f.initialBalance));
        QVERIFY(f.entry->isInitialBalance());
        // The title, the check and the category are set here only to be ignored by the save; the
        // credit and the date below are the changes that count.
        f.entry->setTitle(QStringLiteral("Autre"));
        f.entry->setChecked(false);
        f.entry->setCategory(3, -1, QStringLiteral("Maison"));
        f.entry->setCredit(500);
        f.entry->setDateText(QStringLiteral("02/01/2024"));
        f.entry->save();
        const BankOperationRow o = f.row(f.initialBalance);
        QCOMPARE(o.Title, QStringLiteral("SOLDE INITIAL"));
        QCOMPARE(o.Reference, QStringLiteral("SOLDE INITIAL"));
        QVERIFY(o.Checked);
        // The three columns are compared with the literal -99, so a change of the stored marker
        // would fail here even if the constant and the code still agreed.
        QCOMPARE(o.Id_Automatic, qint64(-99));
        QCOMPARE(o.Id_Category, qint64(-99));
        QCOMPARE(o.Id_SubCategory, qint64(-99));
        QCOMPARE(o.Amount, 500.0);
        QCOMPARE(o.OperationDate, day(2024, 1, 2));
        // The opening balance is a checked operation, so its 500 goes into both balances.
        QCOMPARE(f.real(), 500.0);
        QCOMPARE(f.estimated(), 500.0);
    }

    // The dialog's signed amount: a change of side drops the category, a category picked after the
    // change survives the next keystrokes.
    void signedAmountSides() {
        EntryFixture f;
        const qint64 id =
            f.book(QStringLiteral("Op"), day(2024, 3, 1), -30, false, QStringLiteral("Maison"), 3);
        QVERIFY(f.entry->openExisting(id));
        // From -30 to -45 the amount stays a debit, so the category is kept and the debit shows
        // 45.
        f.entry->setSignedAmount(-45);
        QCOMPARE(f.entry->categoryText(), QStringLiteral("Maison"));
        QCOMPARE(f.entry->debit(), 45.0);
        // From -45 to 25 the amount crosses zero: the category text and its id are cleared, and
        // the debit returns to zero.
        f.entry->setSignedAmount(25);
        QCOMPARE(f.entry->categoryText(), QString());
        QCOMPARE(f.entry->idCategory(), qint64(-1));
        QCOMPARE(f.entry->credit(), 25.0);
        QCOMPARE(f.entry->debit(), 0.0);
        f.entry->setCategory(7, -1, QStringLiteral("Salaire"));
        // 25 becoming 250 is what one more digit typed in the field gives. The side does not
        // change, so the category picked in between must stay.
        f.entry->setSignedAmount(250);
        QCOMPARE(f.entry->categoryText(), QStringLiteral("Salaire"));
        f.entry->save();
        QCOMPARE(f.row(id).Amount, 250.0);
        QCOMPARE(f.row(id).Id_Category, qint64(7));
    }

    // A failed save writes nothing, keeps the entry open with what was typed, and the figures stay.
    void failedSaveKeepsTheEntry() {
        EntryFixture f;
        const qint64 id = f.book(QStringLiteral("Op"), day(2024, 3, 1), -30);
        QVERIFY(f.entry->openExisting(id));
        f.entry->setDebit(99);
        f.entry->setTitle(QStringLiteral("Nouveau titre"));
        // The trigger makes the database refuse the update after the entry's own checks have
        // passed. A temporary trigger belongs to this connection only and does not change the
        // stored schema.
        f.db().execute(
            QStringLiteral("CREATE TEMP TRIGGER refuse_operation BEFORE UPDATE ON main.BANKOPERATION "
                           "BEGIN SELECT RAISE(ABORT, 'écriture refusée'); END"));
        QVERIFY_THROWS_EXCEPTION(DbError, f.entry->save());
        QVERIFY(f.entry->isOpen());
        QCOMPARE(f.entry->title(), QStringLiteral("Nouveau titre"));
        // Neither the row nor the balances may have moved, in the database or in the session; a
        // balance written without its row would show here as -99.
        QCOMPARE(f.row(id).Amount, -30.0);
        QCOMPARE(f.row(id).Title, QStringLiteral("Op"));
        QCOMPARE(f.estimated(), -30.0);
        QCOMPARE(f.core->session.estimatedBalance(), -30.0);
        // With the trigger gone, the same open entry is saved without typing anything again, which
        // proves that the 99 was kept.
        f.db().execute(QStringLiteral("DROP TRIGGER temp.refuse_operation"));
        f.entry->save();
        QCOMPARE(f.row(id).Amount, -99.0);
        QCOMPARE(f.estimated(), -99.0);
    }

    // The dialog offscreen: OK follows the title, the category picker follows the sign, a change of sign
    // clears the category, and OK saves the row.
    void dialog() {
        EntryFixture f;
        f.addCategory(1, QStringLiteral("Maison"));
        const qint64 salary = f.addCategory(2, QStringLiteral("Salaire"));
        const qint64 id =
            f.book(QStringLiteral("Loyer"), day(2024, 3, 1), -30, false, QStringLiteral("Maison"), 1);
        QVERIFY(f.entry->openExisting(id));
        TEnterBankOperation dlg(*f.ctx, *f.entry);
        dlg.show();
        // Visibility and key presses need a window that is really on screen, so the test waits for
        // it before touching the fields.
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Saisie d'une opération"));

        auto* title = child<QLineEdit>(&dlg, "Ed_Title");
        auto* amount = child<QLineEdit>(&dlg, "Ed_Amount");
        auto* category = child<QLineEdit>(&dlg, "Ed_Category");
        auto* ok = child<QPushButton>(&dlg, "Btn_Ok");
        auto* income = child<QToolButton>(&dlg, "Btn_CategoryIncome");
        auto* expense = child<QToolButton>(&dlg, "Btn_CategoryExpense");
        QVERIFY(title && amount && category && ok && income && expense);
        QCOMPARE(child<QLineEdit>(&dlg, "Ed_OperationDate")->text(), QStringLiteral("01/03/2024"));
        QCOMPARE(amount->text(), QStringLiteral("-30,00"));
        QCOMPARE(category->text(), QStringLiteral("Maison"));
        // The category cannot be typed: it comes from a picker, which sets its text and id
        // together.
        QVERIFY(category->isReadOnly());
        // The amount is negative, so only the expense picker is offered.
        QVERIFY(expense->isVisible());
        QVERIFY(!income->isVisible());

        typeInto(title, QString());
        // An empty title disables OK at once, and the next text typed enables it again.
        QVERIFY(!ok->isEnabled());
        typeInto(title, QStringLiteral("Remboursement"));
        QVERIFY(ok->isEnabled());

        // Without a sign the text reads as +45.5. The change from debit to credit clears the
        // category and swaps the picker buttons while the user types, before any save.
        typeInto(amount, QStringLiteral("45,5"));
        QCOMPARE(category->text(), QString());
        QVERIFY(income->isVisible());
        QVERIFY(!expense->isVisible());

        // The income picker lists the income tree; its first node is pre-selected.
        QString picker;
        // The handler is set up before the click, because the picker runs its own event loop and
        // the click returns only once it is closed. A window without an OK button is closed, so
        // that the test fails on its checks instead of waiting for ever.
        whenModal([&picker](QWidget* w) {
            picker = w->objectName();
            if (auto* pickOk = w->findChild<QPushButton*>(QStringLiteral("Btn_Ok"))) {
                QTest::mouseClick(pickOk, Qt::LeftButton);
            } else {
                w->close();
            }
        });
        QTest::mouseClick(income, Qt::LeftButton);
        QCOMPARE(picker, QStringLiteral("TSelectBankCategory"));
        // Salaire is the only income category, so it is the first node and clicking OK alone picks
        // it.
        QCOMPARE(category->text(), QStringLiteral("Salaire"));

        child<QCheckBox>(&dlg, "Check_Checked")->setChecked(true);
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // The dialog edited an existing operation, so the id it reports is the one that was
        // opened.
        QCOMPARE(dlg.savedId(), id);
        const BankOperationRow o = f.row(id);
        QCOMPARE(o.Title, QStringLiteral("Remboursement"));
        QCOMPARE(o.Amount, 45.5);
        QCOMPARE(o.Category, QStringLiteral("Salaire"));
        QCOMPARE(o.Id_Category, salary);
        QVERIFY(o.Checked);
        // The box was ticked in the dialog, so the amount also counts in the real balance.
        QCOMPARE(f.real(), 45.5);
    }

    // The dialog refuses an amount it cannot read, says so and stays open; the category delete asks first.
    // The operation dialog fills the empty category and type by the rules as the entry line does.
    void dialogFilledByRules() {
        EntryFixture f;
        const qint64 rent = f.addCategory(1, QStringLiteral("Logement"));
        AssignmentRules::Rule r;
        // The pattern is in lower case while the title typed below starts with a capital, so the
        // match must ignore case.
        r.Pattern = QStringLiteral("loyer");
        r.Id_Category = rent;
        r.NewType = QStringLiteral("Virement");
        AssignmentRules::addRule(f.db(), f.folder, r);
        f.entry->openNew();
        TEnterBankOperation dlg(*f.ctx, *f.entry);
        dlg.show();
        auto* title = child<QLineEdit>(&dlg, "Ed_Title");
        auto* amount = child<QLineEdit>(&dlg, "Ed_Amount");
        typeInto(title, QStringLiteral("Loyer de mai"));
        // Qt sends this signal when Enter is pressed or the field loses focus, not for each key.
        // The rules run on it, so the test emits it by hand.
        Q_EMIT title->editingFinished();
        QCOMPARE(child<QLineEdit>(&dlg, "Ed_Category")->text(), QStringLiteral("Logement"));
        QCOMPARE(child<QLineEdit>(&dlg, "Ed_OperationType")->text(), QStringLiteral("Virement"));
        // The sign suits the expense category that the rule has filled in, so typing the amount
        // must not drop it.
        typeInto(amount, QStringLiteral("-650"));
        QTest::mouseClick(child<QPushButton>(&dlg, "Btn_Ok"), Qt::LeftButton);
        const BankOperationRow booked = f.row(dlg.savedId());
        QCOMPARE(booked.Id_Category, rent);
        QCOMPARE(booked.OperationType, QStringLiteral("Virement"));
    }

    // Goes through a refused and an accepted category delete, then an unreadable amount, all in
    // one dialog. What is removed stays on the screen only: after Cancel the stored row is as it
    // was booked.
    void dialogRefusesAnUnreadableAmount() {
        EntryFixture f;
        const qint64 id =
            f.book(QStringLiteral("Loyer"), day(2024, 3, 1), -30, false, QStringLiteral("Maison"), 1);
        QVERIFY(f.entry->openExisting(id));
        TEnterBankOperation dlg(*f.ctx, *f.entry);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto* category = child<QLineEdit>(&dlg, "Ed_Category");
        auto* remove = child<QToolButton>(&dlg, "Btn_CategoryDelete");
        // The first answer is no, which must leave the category as it is; the second click is
        // answered yes and clears it.
        f.dialogs.confirmAnswers.enqueue(false);
        QTest::mouseClick(remove, Qt::LeftButton);
        QCOMPARE(category->text(), QStringLiteral("Maison"));
        QCOMPARE(f.dialogs.last(QStringLiteral("confirm")),
                 QStringLiteral("Désirez-vous supprimer la catégorie ?"));
        f.dialogs.confirmAnswers.enqueue(true);
        QTest::mouseClick(remove, Qt::LeftButton);
        QCOMPARE(category->text(), QString());

        typeInto(child<QLineEdit>(&dlg, "Ed_Amount"), QStringLiteral("12a5"));
        QTest::mouseClick(child<QPushButton>(&dlg, "Btn_Ok"), Qt::LeftButton);
        QVERIFY(dlg.isVisible());
        // Exactly one error is expected: the two confirmations before it are logged under another
        // kind.
        QCOMPARE(f.dialogs.texts(QStringLiteral("error")).size(), 1);
        QCOMPARE(f.row(id).Amount, -30.0);
        // The category was cleared in the dialog, but the refused save wrote nothing, so the
        // record still has it.
        QCOMPARE(f.row(id).Category, QStringLiteral("Maison"));
        // Cancel closes the entry as well as the dialog, so the next operation starts from a
        // closed entry.
        QTest::mouseClick(child<QPushButton>(&dlg, "Btn_Cancel"), Qt::LeftButton);
        QVERIFY(!f.entry->isOpen());
        QCOMPARE(f.row(id).Amount, -30.0);
    }
};

// The ledger's operation commands in the main window, driven through their menu items and buttons.
class OperationCommandsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // GridEnter off: Add opens the dialog; then check, delete (asked first) and the opening balance left
    // alone by both.
    void commandsWithTheDialog() {
        EntryFixture f;
        // The option is stored for the folder before the main window is built, so it is in place
        // when the Add command is used.
        f.obj().setBoolean(f.folder, QStringLiteral("GridEnter"), QStringLiteral("Logical"), false);
        TMainForm form(*f.ctx);
        f.session().setFolder(f.folder, QStringLiteral("Dossier")); // the new window starts on no folder
        Ledger& ledger = form.ledger();
        // The window is never shown in this test, so no layout gives the grid a height and it is
        // set by hand.
        form.ledgerModel()->setGridHeight(400);
        ledger.RefreshBankAccountList(f.account);
        ledger.RefreshBankAccount(f.account);
        // Called last, so that the commands are enabled or disabled from the account just loaded.
        form.refreshState();
        QAction* add = form.action(QStringLiteral("Popup_BankOperation_Add"));
        QVERIFY(add && add->isEnabled());

        QString opened;
        // Fills the dialog from inside its own event loop, as the click on Add returns only after
        // it closes. Each field is looked for before use, so another window would do no more than
        // leave a wrong name in opened.
        whenModal([&opened](QWidget* w) {
            opened = w->objectName();
            if (auto* t = w->findChild<QLineEdit*>(QStringLiteral("Ed_Title"))) {
                t->setText(QStringLiteral("Pharmacie"));
            }
            if (auto* a = w->findChild<QLineEdit*>(QStringLiteral("Ed_Amount"))) {
                a->setText(QStringLiteral("-20,40"));
            }
            if (auto* ok = w->findChild<QPushButton*>(QStringLiteral("Btn_Ok"))) {
                ok->click();
            }
            // If OK did not close the dialog, it is closed here; otherwise the modal loop would
            // never end.
            if (w->isVisible()) {
                w->close();
            }
        });
        form.findChild<QPushButton*>(QStringLiteral("Btn_BankOperation_Add"))->click();
        QCOMPARE(opened, QStringLiteral("TEnterBankOperation"));
        QVERIFY(!form.entryPanelOpen());
        // The click returns no id, so the new row is found by the title typed in the dialog.
        const qint64 id = f.db().scalar(QStringLiteral("SELECT Id FROM BANKOPERATION WHERE Title='Pharmacie'"));
        QVERIFY(id > 0);
        QCOMPARE(form.ledgerModel()->selectedOperationId(), id);
        QCOMPARE(f.estimated(), -20.4);

        // The command works on the selected row, which is the new operation. Its -20.4 was in the
        // estimated balance alone and now enters the real one too.
        form.action(QStringLiteral("Popup_BankOperation_Check"))->trigger();
        QVERIFY(f.row(id).Checked);
        QCOMPARE(f.real(), -20.4);

        // The menu item is used for the refused delete and the button for the accepted one, so
        // both ways to the command are covered.
        f.dialogs.confirmAnswers.enqueue(false);
        form.action(QStringLiteral("Popup_BankOperation_Delete"))->trigger();
        QCOMPARE(f.dialogs.last(QStringLiteral("confirm")),
                 QStringLiteral("Supprimer l'opération « Pharmacie » du %1 ?").arg(Format::date(f.row(id).OperationDate)));
        QVERIFY(f.bank().bankOperation(id));
        f.dialogs.confirmAnswers.enqueue(true);
        form.findChild<QPushButton*>(QStringLiteral("Btn_BankOperation_Delete"))->click();
        QVERIFY(!f.bank().bankOperation(id));
        // The operation was checked, so deleting it must take -20.4 out of both balances, not only
        // the estimated one.
        QCOMPARE(f.real(), 0.0);
        QCOMPARE(f.estimated(), 0.0);

        // Only the opening balance is left, and selected: neither asked about nor changed.
        QCOMPARE(form.ledgerModel()->selectedOperationId(), f.initialBalance);
        // The earlier confirmations are forgotten, so the empty list below speaks only for the two
        // commands that follow.
        f.dialogs.clear();
        form.refreshState();
        form.action(QStringLiteral("Popup_BankOperation_Delete"))->trigger();
        form.action(QStringLiteral("Popup_BankOperation_Check"))->trigger();
        QVERIFY(f.dialogs.texts(QStringLiteral("confirm")).isEmpty());
        // The Check command would have unticked an ordinary checked operation; the opening balance
        // must keep its tick and its row.
        QVERIFY(f.row(f.initialBalance).Checked);
        QCOMPARE(f.count(QStringLiteral("BANKOPERATION"), QStringLiteral("Id_Bank=?"), {f.account}), qint64(1));
    }

    // GridEnter on (the default): Add and Modify open the entry line under the grid; a filler row
    // modifies nothing.
    void commandsWithTheEntryPanel() {
        EntryFixture f;
        const qint64 id = f.book(QStringLiteral("Loyer"), day(2024, 2, 1), -650);
        TMainForm form(*f.ctx);
        f.session().setFolder(f.folder, QStringLiteral("Dossier")); // the new window starts on no folder
        Ledger& ledger = form.ledger();
        form.ledgerModel()->setGridHeight(400);
        ledger.RefreshBankAccountList(f.account);
        ledger.RefreshBankAccount(f.account);
        form.refreshState();

        // The grid is selected by row number, so the operation's id is first turned into its row;
        // the commands are then refreshed for the new selection.
        form.ledgerModel()->setSelectedRow(form.ledgerModel()->rowOfOperation(id));
        form.refreshState();
        form.action(QStringLiteral("Popup_BankOperation_Modify"))->trigger();
        QVERIFY(form.entryPanelOpen());
        QVERIFY(form.operationEntry().isOpen());
        QCOMPARE(form.operationEntry().operationId(), id);
        // Ending the entry and hiding its panel are two steps here; the panel must be closed
        // before the next check on it can prove anything.
        form.operationEntry().cancel();
        form.closeEntryPanel();

        // Lines fill rows 0 to size - 1, so the row numbered size is the first empty one: with
        // Loyer and the opening balance, row 2.
        form.ledgerModel()->setSelectedRow(static_cast<int>(ledger.lines().size())); // a filler row
        form.action(QStringLiteral("Popup_BankOperation_Modify"))->trigger();
        QVERIFY(!form.entryPanelOpen());

        form.action(QStringLiteral("Popup_BankOperation_Add"))->trigger();
        QVERIFY(form.entryPanelOpen());
        QVERIFY(form.operationEntry().isNew());
        // Add selects the first empty row, the same one that Modify ignored just above.
        QCOMPARE(form.ledgerModel()->selectedRow(), static_cast<int>(ledger.lines().size()));

        // What the entry line cannot read is said, kept in its field, and nothing is stored.
        auto* date = form.findChild<QLineEdit*>(QStringLiteral("Ed_BankOperationDate"));
        auto* title = form.findChild<QLineEdit*>(QStringLiteral("Ed_BankOperationTitle"));
        auto* debit = form.findChild<QLineEdit*>(QStringLiteral("Ed_BankOperationFlow"));
        auto* save = form.findChild<QPushButton*>(QStringLiteral("Btn_BankOperation_Save"));
        QVERIFY(date && title && debit && save);
        typeInto(title, QStringLiteral("Courses"));
        // Counted before the refused saves, so each attempt below can be checked to have stored
        // nothing.
        const qint64 before = f.count(QStringLiteral("BANKOPERATION"));
        // The three texts are tried in the same open panel, so each refusal must also leave it
        // ready for the next text.
        for (const char* bad : {"1.234,56", "-12", "12,5x"}) {
            typeInto(debit, QLatin1String(bad));
            QTest::mouseClick(save, Qt::LeftButton);
            QVERIFY(form.entryPanelOpen());
            QCOMPARE(debit->text(), QLatin1String(bad));
            QCOMPARE(f.dialogs.last(QStringLiteral("error")), QStringLiteral("Le montant saisi n'est pas valide."));
            QCOMPARE(f.count(QStringLiteral("BANKOPERATION")), before);
        }
        // The amount is corrected before the date is spoiled, so that the date is the only thing
        // left to refuse.
        typeInto(debit, QStringLiteral("12,50"));
        date->selectAll();
        // Only the digits are typed, as the field supplies the slashes: this gives 31/02/2024, a
        // day that does not exist.
        QTest::keyClicks(date, QStringLiteral("31022024"));
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(form.entryPanelOpen());
        QCOMPARE(f.dialogs.last(QStringLiteral("error")), QStringLiteral("La date saisie n'est pas valide."));
        QCOMPARE(f.count(QStringLiteral("BANKOPERATION")), before);
        date->selectAll();
        QTest::keyClicks(date, QStringLiteral("02122026"));
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(!form.entryPanelOpen());
        const qint64 booked =
            f.db().scalar(QStringLiteral("SELECT Id FROM BANKOPERATION WHERE Title='Courses'"));
        // The panel's amount field used here is the debit side, so 12,50 is stored as -12.5.
        QCOMPARE(f.row(booked).Amount, -12.5);
        QCOMPARE(f.row(booked).OperationDate, day(2026, 12, 2));
    }
    // The entry line: once the title is typed the folder's rules fill the empty category and type,
    // the amount narrowing them when typed; a category already there, or one the user cleared, stays.
    void entryLineFilledByRules() {
        EntryFixture f;
        const qint64 rent = f.addCategory(1, QStringLiteral("Logement"));
        const qint64 big = f.addCategory(1, QStringLiteral("Gros achats"));
        AssignmentRules::Rule large;
        large.Pattern = QStringLiteral("electro");
        large.Id_Category = big;
        // The rule covers signed amounts up to -500, so a debit of 799, which is -799, falls under
        // it and one of 100 does not.
        large.UseAmountTo = true;
        large.AmountTo = -500;
        AssignmentRules::addRule(f.db(), f.folder, large);
        AssignmentRules::Rule r;
        r.Pattern = QStringLiteral("LOYER");
        // This rule wants the title to begin with its pattern, whatever the case: "Loyer de mars"
        // fits "LOYER".
        r.Match = AssignmentRules::RuleMatch::StartsWith;
        r.Id_Category = rent;
        r.NewType = QStringLiteral("Virement");
        AssignmentRules::addRule(f.db(), f.folder, r);
        TMainForm form(*f.ctx);
        f.session().setFolder(f.folder, QStringLiteral("Dossier"));
        form.ledgerModel()->setGridHeight(400);
        form.ledger().RefreshBankAccountList(f.account);
        form.ledger().RefreshBankAccount(f.account);
        form.refreshState();
        // Unlike the other command tests, this one shows the window, since it gives the focus to a
        // field and types as a user would.
        form.show();

        form.action(QStringLiteral("Popup_BankOperation_Add"))->trigger();
        QVERIFY(form.entryPanelOpen());
        auto* title = form.findChild<QLineEdit*>(QStringLiteral("Ed_BankOperationTitle"));
        auto* type = form.findChild<QLineEdit*>(QStringLiteral("Ed_BankOperationType"));
        auto* category = form.findChild<QLineEdit*>(QStringLiteral("Ed_BankOperationCategory"));
        auto* debit = form.findChild<QLineEdit*>(QStringLiteral("Ed_BankOperationFlow"));
        auto* save = form.findChild<QPushButton*>(QStringLiteral("Btn_BankOperation_Save"));
        QVERIFY(title && type && category && debit && save);
        title->setFocus();
        typeInto(title, QStringLiteral("Loyer de mars"));
        // Typing alone does not tell the panel that the title is finished. The signal starts the
        // rules, which fill the category and the type before any amount is known.
        Q_EMIT title->editingFinished();
        QCOMPARE(category->text(), QStringLiteral("Logement"));
        QCOMPARE(type->text(), QStringLiteral("Virement"));
        typeInto(debit, QStringLiteral("650"));
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(!form.entryPanelOpen());
        BankOperationRow booked = f.row(f.db().scalar(QStringLiteral("SELECT Id FROM BANKOPERATION WHERE Title=?"),
                                                      {QStringLiteral("Loyer de mars")}));
        QCOMPARE(booked.Id_Category, rent);
        QCOMPARE(booked.Category, QStringLiteral("Logement"));
        QCOMPARE(booked.OperationType, QStringLiteral("Virement"));

        // The amount typed after the title makes the first rule apply, at the save at the latest.
        form.action(QStringLiteral("Popup_BankOperation_Add"))->trigger();
        // The panel keeps its widgets from one entry to the next, so the pointers found above
        // still serve.
        typeInto(title, QStringLiteral("Electromenager"));
        Q_EMIT title->editingFinished();
        // Without an amount the limit of -500 cannot be met, so the title alone must not bring the
        // category.
        QCOMPARE(category->text(), QString());
        typeInto(debit, QStringLiteral("799"));
        QTest::mouseClick(save, Qt::LeftButton);
        booked = f.row(f.db().scalar(QStringLiteral("SELECT Id FROM BANKOPERATION WHERE Title=?"),
                                     {QStringLiteral("Electromenager")}));
        // 799 typed as a debit is -799, below the limit of -500, so the rule applies once the
        // amount is there and the save stores its category.
        QCOMPARE(booked.Id_Category, big);

        // A category the user cleared stays empty.
        form.action(QStringLiteral("Popup_BankOperation_Add"))->trigger();
        typeInto(title, QStringLiteral("Loyer avril"));
        Q_EMIT title->editingFinished();
        QCOMPARE(category->text(), QStringLiteral("Logement"));
        // Clearing the category asks for confirmation, so the answer must be waiting before the
        // click.
        f.dialogs.confirmAnswers.enqueue(true);
        QTest::mouseClick(form.findChild<QToolButton*>(QStringLiteral("Btn_CategoryDelete")), Qt::LeftButton);
        QCOMPARE(category->text(), QString());
        typeInto(debit, QStringLiteral("650"));
        QTest::mouseClick(save, Qt::LeftButton);
        booked = f.row(f.db().scalar(QStringLiteral("SELECT Id FROM BANKOPERATION WHERE Title=?"),
                                     {QStringLiteral("Loyer avril")}));
        // The title still fits the rule when the row is saved. The id of -1 shows that the save
        // did not fill again what the user had emptied.
        QCOMPARE(booked.Id_Category, qint64(-1));
    }
};

// Each of the two test classes has its own line, so a class added to this group needs one too.
CARTOVANEL_TEST(OperationEntryTest)
CARTOVANEL_TEST(OperationCommandsTest)
#include "OperationEntryTest.moc"
