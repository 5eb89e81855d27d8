// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/windows/AccountListDelegate.h"
#include "app/windows/BalancePanel.h"
#include "app/windows/MiniChart.h"
#include "app/windows/LedgerGridDelegate.h"
#include "app/windows/LedgerGridModel.h"
#include "app/windows/LedgerView.h"
#include "app/windows/TAccountChart.h"
#include "app/windows/TMainForm.h"
#include "data/AttributeStore.h"
#include "data/Format.h"
#include "data/Rows.h"
#include "data/Theme.h"
#include "ledger/Ledger.h"
#include "ledger/OperationEntry.h"
#include "support/windows/WindowFixture.h"
#include "support/PdfText.h"
#include "support/TestMain.h"
#include "ui/windows/CommandIds.h"
#include "tools/windows/TProperties.h"

#include <QAction>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QCompleter>
#include <QStringListModel>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

// Writes the account straight into the BANKACCOUNT table and returns what insertRow gives, which
// the tests use as the account's id. The ledger is not told, so a window that is already open
// shows the account only after a reload. The bank name is derived from the title, so "Livret"
// gives "Banque Livret", a text that accountListClick compares literally.
qint64 addAccount(Fixture& f, qint64 folder, const QString& title, int pos) {
    BankAccountRow a;
    a.Id_File = folder;
    a.Title = title;
    a.BankName = QStringLiteral("Banque ") + title;
    a.BankAccountNumber = QStringLiteral("0001234%1").arg(pos);
    a.Pos = pos;
    return insertRow(f.db(), QStringLiteral("BANKACCOUNT"), a.values());
}

// Writes the operation straight into the BANKOPERATION table, past the Ledger object. Nothing here
// recomputes the account's balances or signals the window, so a test that calls it after Ledgered
// is built has to reload with open() or RefreshOperationList(). A negative amount is a debit and a
// positive one a credit.
qint64 addOperation(Fixture& f, qint64 folder, qint64 account, const QDate& date, const QString& title,
                    double amount, bool checked = false, qint64 idAutomatic = -1) {
    BankOperationRow o;
    o.Id_File = folder;
    o.Id_Bank = account;
    o.OperationDate = date;
    o.Title = title;
    o.Amount = amount;
    o.Checked = checked;
    // A checked operation gets a checked date three days after its own: op1 of 3 February 2024 is
    // checked on 6 February. An unchecked one keeps a null QDate.
    o.CheckedDate = checked ? date.addDays(3) : QDate();
    // Ledgered passes -99 here for the line that holds the initial balance; the default -1 makes
    // an ordinary operation.
    o.Id_Automatic = idAutomatic;
    o.OperationType = QStringLiteral("CB");
    return insertRow(f.db(), QStringLiteral("BANKOPERATION"), o.values());
}

// A folder with two accounts; the first holds its initial balance and three operations.
struct Ledgered {
    // Declared before form because members are destroyed in reverse order: the window goes first,
    // while the context it was built on still exists.
    WindowFixture f;
    qint64 folder = -1, first = -1, second = -1;
    qint64 initial = -1, op1 = -1, op2 = -1, op3 = -1;
    std::unique_ptr<TMainForm> form;

    // The rows go into the database before the window exists, so opening the folder reads them as
    // it would read a user's existing data. Opening the first account comes last, because it
    // belongs to the folder that OpenFolder() has just made current.
    Ledgered() {
        folder = f.addFolder(QStringLiteral("Famille"), false);
        first = addAccount(f, folder, QStringLiteral("Compte courant"), 1);
        second = addAccount(f, folder, QStringLiteral("Livret"), 2);
        // The amounts are chosen for easy totals in date order: 500, then 487.5 after op1, 2287.5
        // after op2 and 1637.5 after op3. The checked lines alone give 487.5. Several tests
        // compare these figures literally, so a change here has to be carried over to them.
        initial = addOperation(f, folder, first, QDate(2024, 1, 1), QStringLiteral("SOLDE INITIAL"), 500,
                               true, -99);
        op1 = addOperation(f, folder, first, QDate(2024, 2, 3), QStringLiteral("Boulangerie"), -12.5, true);
        op2 = addOperation(f, folder, first, QDate(2024, 2, 10), QStringLiteral("Salaire"), 1800);
        op3 = addOperation(f, folder, first, QDate(2024, 3, 1), QStringLiteral("Loyer"), -650);
        form = std::make_unique<TMainForm>(*f.ctx);
        form->show();
        form->resize(1200, 800);
        // Lets the show and resize events run, so that the column widths and row positions read by
        // the tests are those of the 1200 x 800 window.
        QTest::qWait(20);
        form->OpenFolder(folder, QStringLiteral("Famille"));
        open(first);
    }
    // Refreshes the account list and then the account's own ledger. Tests also call it on the
    // account already shown, to make the window read rows that addOperation() or an SQL update put
    // into the database directly.
    void open(qint64 account) {
        form->ledger().RefreshBankAccountList(account);
        form->ledger().RefreshBankAccount(account);
    }
    TMainForm& w() { return *form; }
    QTableView* grid() { return testsupport::named<QTableView>(w(), "Grid_BankOperationList"); }
    // The centre of a row's cell, at dy pixels below the row's top.
    QPoint cellPoint(int row, int column, int dy = 8) {
        // The result is in the coordinates of the grid's viewport, so the mouse event has to be
        // sent to grid()->viewport() and not to the table itself. Rows are 40 pixels high; in the
        // first column a dy of 8 falls on the date and 28 on the check area below it.
        return QPoint(grid()->columnViewportPosition(column) + grid()->columnWidth(column) / 2,
                      grid()->rowViewportPosition(row) + dy);
    }
};

} // namespace

// Drives a real main window on a temporary folder, with synthetic mouse and key events, and reads
// the outcome from the widgets, the grid model, the session and sometimes the painted pixels. Qt
// Test runs the private slots as separate tests and feeds a slot from the rows of its "_data" twin
// when there is one. The tests build their own fixture, so none depends on what another left
// behind. Widgets and commands are found by object name, which makes those names part of what is
// tested.
class MainWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The selected line is in sight after the reload that selects it (the last line, far below the
    // grid's height), after a header click that moves it and after the direction turned.
    void selectedLineInSight() {
        Ledgered l;
        for (int i = 0; i < 40; ++i) {
            // The forty dates start on 1 April 2024, after the fixture's last operation of 1
            // March, so in date order these lines take rows 4 to 43.
            addOperation(l.f, l.folder, l.first, QDate(2024, 4, 1).addDays(i), QStringLiteral("Op %1").arg(i, 2, 10, QLatin1Char('0')),
                         -1 - i);
        }
        // Tests the centre of the row's first cell, so a row cut slightly at the edge still counts
        // as in sight. A selected row of -1 gives false.
        const auto inSight = [&l] {
            const int row = l.w().ledgerModel()->selectedRow();
            const QRect r = l.grid()->visualRect(l.w().ledgerModel()->index(row, 0));
            return row >= 0 && l.grid()->viewport()->rect().contains(r.center());
        };
        l.open(l.first);
        QTest::qWait(20);
        // Four fixture lines and forty more make 44, so the last one is at index 43.
        QCOMPARE(l.w().ledgerModel()->selectedRow(), 43);
        QVERIFY(inSight());
        // Row 2 holds op2 in date order: the initial balance is at 0 and op1 at 1.
        l.w().ledgerModel()->setSelectedRow(2);
        QVERIFY(inSight());
        QWidget* reference = testsupport::named<QWidget>(l.w(), "Pan_BankOperationReference");
        QTest::mouseClick(reference, Qt::LeftButton);
        QTest::qWait(20);
        // The comparison uses the operation's id and not its row, since the sort moves the line
        // while the selection has to stay on the same operation.
        QCOMPARE(l.w().ledgerModel()->selectedOperationId(), l.op2);
        QVERIFY(inSight());
        QTest::mouseClick(reference, Qt::LeftButton); // the direction turned: the line goes far down
        QTest::qWait(20);
        QCOMPARE(l.w().ledgerModel()->selectedOperationId(), l.op2);
        QVERIFY(inSight());
    }

    // A full reload selects the last operation and pads the grid with filler rows; an empty account
    // keeps one filler row and no counter text.
    void reloadSelectionAndFillers() {
        Ledgered l;
        LedgerGridModel* m = l.w().ledgerModel();
        QCOMPARE(l.grid()->model(), m);
        // A height of 400 pixels holds ten rows of 40, and the model is expected to give one row
        // more, hence the 11 below: 4 operations and 7 filler rows.
        m->setGridHeight(400);
        // The -1 names no operation to select, in which case the reload falls back to the last
        // line, row 3 here.
        l.w().ledger().RefreshOperationList(l.w().ledger().session().accountId(), -1, true);
        const int lines = static_cast<int>(l.w().ledger().lines().size());
        QCOMPARE(lines, 4);
        QCOMPARE(m->rowCount(), 11);
        QCOMPARE(l.w().ledgerModel()->selectedRow(), 3);
        QVERIFY(m->index(3, 0).data(LedgerGridModel::SelectedRole).toBool());
        QVERIFY(!m->index(3, 0).data(LedgerGridModel::FillerRole).toBool());
        for (int r = lines; r < 11; ++r) {
            QVERIFY(m->index(r, 0).data(LedgerGridModel::FillerRole).toBool());
            QVERIFY(m->index(r, LedgerGridModel::TitleColumn).data().toString().isEmpty());
        }
        QVERIFY(!testsupport::named<QLabel>(l.w(), "Lab_BankOperationCount")->text().isEmpty());

        // The amount goes to the debit column when negative, to the credit column when positive.
        const int loyer = l.w().ledgerModel()->rowOfOperation(l.op3);
        // The symbol comes from the session, so the expected texts follow the fixture's currency.
        // Amounts are shown without a sign, with a decimal comma and no thousands separator: -650
        // reads "650,00" and 1800 reads "1800,00".
        const QString cur = l.f.session().currencySymbol;
        QCOMPARE(m->index(loyer, LedgerGridModel::DebitColumn).data().toString(),
                 QStringLiteral("650,00 ") + cur);
        QVERIFY(m->index(loyer, LedgerGridModel::CreditColumn).data().toString().isEmpty());
        const int salaire = l.w().ledgerModel()->rowOfOperation(l.op2);
        QCOMPARE(m->index(salaire, LedgerGridModel::CreditColumn).data().toString(),
                 QStringLiteral("1800,00 ") + cur);
        QVERIFY(m->index(salaire, LedgerGridModel::DebitColumn).data().toString().isEmpty());

        l.open(l.second);
        QCOMPARE(l.w().ledger().lines().size(), size_t(0));
        // The height of 400 set above is still in force, yet an account without operations is not
        // padded to fill it: one filler row is expected, not eleven.
        QCOMPARE(m->rowCount(), 1);
        QVERIFY(m->index(0, 0).data(LedgerGridModel::FillerRole).toBool());
        QVERIFY(testsupport::named<QLabel>(l.w(), "Lab_BankOperationCount")->text().isEmpty());
    }

    // The check picture and the checked date are drawn for a checked operation, never for the
    // initial balance (checked too here).
    void checkPictureNotOnInitialBalance() {
        Ledgered l;
        // Selecting the last line keeps the selection's colours and frame away from rows 0 to 2,
        // whose pixels are counted below.
        l.w().ledgerModel()->setSelectedRow(3);
        QTest::qWait(10);
        const QImage img = l.grid()->viewport()->grab().toImage();
        const auto inked = [&](int row) {
            const int top = l.grid()->rowViewportPosition(row);
            // The background is sampled 2 pixels from the column's right edge, outside the scanned
            // width, and separately for the row asked for, so rows of different colours can be
            // compared.
            const QColor bg = img.pixelColor(l.grid()->columnWidth(0) - 2, top + 30);
            int n = 0;
            for (int y = top + 21; y < top + 37; ++y) {
                for (int x = 0; x < l.grid()->columnWidth(0) - 4; ++x) {
                    n += img.pixelColor(x, y) != bg;
                }
            }
            return n;
        };
        QCOMPARE(l.w().ledgerModel()->rowOfOperation(l.initial), 0);
        QCOMPARE(inked(0), 0);
        QVERIFY(inked(l.w().ledgerModel()->rowOfOperation(l.op1)) > 20); // checked: picture and date
        QVERIFY(inked(l.w().ledgerModel()->rowOfOperation(l.op2)) > 10); // unchecked: the empty box
        // Both rows have ink, the unchecked one for its empty box. The checked row must have more,
        // because it adds the mark and the date.
        QVERIFY(inked(l.w().ledgerModel()->rowOfOperation(l.op1)) > inked(l.w().ledgerModel()->rowOfOperation(l.op2)));
    }

    // A double-click in the check area of a row runs the check command, nothing on the initial
    // balance; elsewhere it modifies.
    void doubleClickCheckArea_data() {
        // The first three columns say where to click: which operation, which grid column and how
        // many pixels below the row's top. The last two give how many times the check and modify
        // commands must be triggered.
        QTest::addColumn<QString>("which");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("dy");
        QTest::addColumn<int>("checks");
        QTest::addColumn<int>("modifies");
        // The first two rows share an operation and a column and differ only in height: 28 pixels
        // down runs the check command, 8 pixels down, on the date, opens the modification.
        QTest::newRow("check area") << "op1" << 0 << 28 << 1 << 0;
        QTest::newRow("date line") << "op1" << 0 << 8 << 0 << 1;
        QTest::newRow("title") << "op1" << 1 << 28 << 0 << 1;
        QTest::newRow("initial balance check area") << "initial" << 0 << 28 << 0 << 0;
        QTest::newRow("filler check area") << "filler" << 0 << 28 << 0 << 0;
    }
    void doubleClickCheckArea() {
        QFETCH(QString, which);
        QFETCH(int, column);
        QFETCH(int, dy);
        QFETCH(int, checks);
        QFETCH(int, modifies);
        Ledgered l;
        // Count the commands the grid asks for, whoever carries them out.
        l.w().commandReady(
            {QStringLiteral("Popup_BankOperation_Check"), QStringLiteral("Popup_BankOperation_Modify")});
        // The counters hang on the actions' triggered signal, so they record that the grid asked
        // for the command even if its handler then does something else, such as opening the panel.
        QAction* check = l.w().action(QStringLiteral("Popup_BankOperation_Check"));
        QAction* modify = l.w().action(QStringLiteral("Popup_BankOperation_Modify"));
        int checked = 0, modified = 0;
        QObject::connect(check, &QAction::triggered, [&] { ++checked; });
        QObject::connect(modify, &QAction::triggered, [&] { ++modified; });
        // The fixture has four lines, rows 0 to 3, so row 5 is a filler row. The two other cases
        // look their row up by operation id.
        const int row = which == QLatin1String("filler")    ? 5
                        : which == QLatin1String("initial") ? l.w().ledgerModel()->rowOfOperation(l.initial)
                                                            : l.w().ledgerModel()->rowOfOperation(l.op1);
        // The grid is disabled while the entry panel is open and would not react to the
        // double-click.
        if (l.w().entryPanelOpen()) {
            l.w().closeEntryPanel();
        }
        // The size test comes first so that the filler row, which has no ledger line behind it,
        // never indexes lines().
        const bool wasChecked = row < static_cast<int>(l.w().ledger().lines().size()) &&
                                l.w().ledger().lines()[static_cast<size_t>(row)].Checked;
        // The double-click also selects the row it lands on, a filler row included, which the next
        // comparison checks.
        QTest::mouseDClick(l.grid()->viewport(), Qt::LeftButton, {}, l.cellPoint(row, column, dy));
        QCOMPARE(l.w().ledgerModel()->selectedRow(), row);
        QCOMPARE(checked, checks);
        QCOMPARE(modified, modifies);
        // The expected state is an exclusive or. op1 starts checked: with checks at 1 it must end
        // as true != true, unchecked, and with checks at 0 as true != false, still checked. A
        // filler row has no line to compare.
        if (row < static_cast<int>(l.w().ledger().lines().size())) {
            // The check command turned the operation over; nothing else did.
            QCOMPARE(l.w().ledger().lines()[static_cast<size_t>(row)].Checked, wasChecked != (checks == 1));
        }
    }

    // The context menu drops "Supprimer l'opération" and "Pointer l'opération" on the initial balance.
    void contextMenuOnInitialBalance() {
        Ledgered l;
        // Builds the context menu for the operation's row and lists the object names of its items,
        // without showing it. The unique_ptr takes over the returned menu, so it is deleted at the
        // end of the call.
        const auto names = [&](qint64 op) {
            std::unique_ptr<QMenu> m(l.w().ledgerContextMenu(l.w().ledgerModel()->rowOfOperation(op)));
            QStringList n;
            for (QAction* a : m->actions()) {
                if (!a->isSeparator()) {
                    n << a->objectName();
                }
            }
            return n;
        };
        const QStringList initial = names(l.initial);
        QVERIFY(initial.contains(QStringLiteral("Popup_BankOperation_Modify")));
        QVERIFY(!initial.contains(QStringLiteral("Popup_BankOperation_Delete")));
        QVERIFY(!initial.contains(QStringLiteral("Popup_BankOperation_Check")));
        const QStringList other = names(l.op2);
        QVERIFY(other.contains(QStringLiteral("Popup_BankOperation_Delete")));
        QVERIFY(other.contains(QStringLiteral("Popup_BankOperation_Check")));
    }

    // Arrows and pages move the selection within the grid's rows; Enter asks for the modification.
    void keyboardMovesSelection() {
        Ledgered l;
        l.w().commandReady({QStringLiteral("Popup_BankOperation_Modify")});
        // Recomputes which commands are enabled now that the modify command is declared ready. A
        // disabled QAction emits no triggered signal, so the Enter key at the end would count
        // nothing.
        l.w().refreshState();
        int modified = 0;
        QObject::connect(l.w().action(QStringLiteral("Popup_BankOperation_Modify")), &QAction::triggered,
                         [&] { ++modified; });
        QTableView* g = l.grid();
        g->setFocus();
        QCOMPARE(l.w().ledgerModel()->selectedRow(), 3);
        // The selection starts on the last operation, row 3. Up gives 2, Home gives 0, and a
        // second Up stays at 0 instead of leaving the grid.
        QTest::keyClick(g, Qt::Key_Up);
        QCOMPARE(l.w().ledgerModel()->selectedRow(), 2);
        QTest::keyClick(g, Qt::Key_Home);
        QCOMPARE(l.w().ledgerModel()->selectedRow(), 0);
        QTest::keyClick(g, Qt::Key_Up);
        QCOMPARE(l.w().ledgerModel()->selectedRow(), 0);
        // A page is the number of whole 40-pixel rows in the viewport: a height of 450, for
        // instance, makes 11. The result is capped at the last row for a grid that has fewer rows
        // than that.
        const int page = g->viewport()->height() / 40;
        QTest::keyClick(g, Qt::Key_PageDown);
        QCOMPARE(l.w().ledgerModel()->selectedRow(), std::min(page, l.w().ledgerModel()->rowCount() - 1));
        QTest::keyClick(g, Qt::Key_PageDown);
        QTest::keyClick(g, Qt::Key_PageDown);
        // Paging runs through the filler rows and stops at the last row of the model, beyond the
        // operations.
        QCOMPARE(l.w().ledgerModel()->selectedRow(), l.w().ledgerModel()->rowCount() - 1);
        QTest::keyClick(g, Qt::Key_End);
        // End differs from paging: it goes to the last real operation, row 3, and not to the last
        // filler row. Enter then has an operation to modify.
        QCOMPARE(l.w().ledgerModel()->selectedRow(), 3);
        QTest::keyClick(g, Qt::Key_Return);
        QCOMPARE(modified, 1);
    }

    // The three states: no folder, a folder without account, an account with a real or a filler row.
    void enabledStates() {
        Ledgered l;
        TMainForm& w = l.w();
        // The checks below use positions in this list: 0 adds an operation, 1 modifies, 2 deletes,
        // 3 checks, 4 adds an account. Inserting a name shifts them.
        const QStringList names = {
            QStringLiteral("Popup_BankOperation_Add"), QStringLiteral("Popup_BankOperation_Modify"),
            QStringLiteral("Popup_BankOperation_Delete"), QStringLiteral("Popup_BankOperation_Check"),
            QStringLiteral("Popup_BankAccount_Add")};
        w.commandReady(names);
        auto* modifyButton = w.findChild<QPushButton*>(QStringLiteral("Btn_BankOperation_Modify"));
        QVERIFY(modifyButton);

        // Account current, real row selected
        w.ledgerModel()->setSelectedRow(1);
        QVERIFY(testsupport::named<QWidget>(w, "Pan_Ledger")->isEnabled());
        QVERIFY(testsupport::named<QTableView>(w, "Grid_BankOperationList")->isEnabled());
        QVERIFY(w.action(names[1])->isEnabled());
        QVERIFY(modifyButton->isEnabled());
        QVERIFY(testsupport::named<QWidget>(w, "Chart_BankMini")->isVisible());
        // ... a filler row
        w.ledgerModel()->setSelectedRow(6);
        // Row 6 lies past the four operations, so the commands that act on an existing operation
        // go off, both as actions and on the button. Adding stays on because it needs an account
        // but no operation.
        QVERIFY(!w.action(names[1])->isEnabled());
        QVERIFY(!w.action(names[2])->isEnabled());
        QVERIFY(!w.action(names[3])->isEnabled());
        QVERIFY(!modifyButton->isEnabled());
        QVERIFY(w.action(names[0])->isEnabled());

        // Folder without account
        w.ledger().RefreshBankAccount(-1);
        // An account id of -1 leaves no account current while the folder stays open. The account
        // panel and the command that adds an account must remain usable, otherwise the folder's
        // first account could not be created.
        w.refreshState();
        QVERIFY(!testsupport::named<QWidget>(w, "Pan_Ledger")->isEnabled());
        QVERIFY(testsupport::named<QWidget>(w, "Pan_BankAccount")->isEnabled());
        QVERIFY(w.action(names[4])->isEnabled());
        QVERIFY(!w.action(names[0])->isEnabled());

        // No folder
        w.ledger().clear();
        w.CloseFolder();
        w.refreshState();
        QVERIFY(!testsupport::named<QWidget>(w, "Pan_Ledger")->isEnabled());
        QVERIFY(!testsupport::named<QWidget>(w, "Pan_BankAccount")->isEnabled());
        QVERIFY(!w.action(names[4])->isEnabled());
        // isHidden() is true when the widget itself was hidden, whereas a false isVisible() could
        // also come from a hidden parent.
        QVERIFY(testsupport::named<QWidget>(w, "Chart_BankMini")->isHidden());
        QVERIFY(testsupport::named<QLabel>(w, "Img_Bank")->isHidden());
        QVERIFY(w.action(QStringLiteral("Popup_File_Quit"))->isEnabled());
    }

    // While an entry is open in the grid only the commands that change nothing stay on; cancelling it
    // gives the others back.
    void entryOpenHoldsWritingCommands() {
        Ledgered l;
        TMainForm& w = l.w();
        const QStringList writing = {"Popup_Budget_Expense", "Popup_Budget_Income", "Popup_File_Close",
                                     "Popup_File_Open",      "Popup_File_Create",   "Popup_Tools_Restore",
                                     "Popup_Tools_Compact",  "Popup_BankAccount_Add", "Popup_File_Properties"};
        const QStringList reading = {"Popup_Help_About", "Popup_Tools_Words", "Popup_Tools_Totals"};
        w.commandReady(writing + reading);
        w.refreshState();
        // Establishes that the commands are on beforehand, so that finding the writing ones off
        // later can be put down to the open entry.
        for (const QString& n : writing + reading) {
            QVERIFY2(w.action(n)->isEnabled(), qPrintable(n));
        }
        w.action(QStringLiteral("Popup_BankOperation_Add"))->trigger();
        QVERIFY(w.entryPanelOpen());
        for (const QString& n : writing) {
            QVERIFY2(!w.action(n)->isEnabled(), qPrintable(n));
        }
        for (const QString& n : reading) {
            QVERIFY2(w.action(n)->isEnabled(), qPrintable(n));
        }
        // Cancels with the panel's own button, so the path a user takes has to both close the
        // entry and refresh the commands' states.
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("Btn_BankOperation_Cancel")), Qt::LeftButton);
        QVERIFY(!w.entryPanelOpen());
        for (const QString& n : writing) {
            QVERIFY2(w.action(n)->isEnabled(), qPrintable(n));
        }
    }

    // Words the window writes in capitals, or starts with a capital É or À, keep their accents; the
    // mnemonic stays on the same letter.
    void accentedCapitals_data() {
        // The name is the object name of an action, a label or a button, and the text is the exact
        // caption expected, with the "&" that marks the mnemonic.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("real balance") << "Lab_RealBalanceCaption" << QStringLiteral("SOLDE RÉEL");
        QTest::newRow("estimated balance") << "Lab_EstimatedBalanceCaption" << QStringLiteral("SOLDE PRÉVISIONNEL");
        QTest::newRow("to check") << "Lab_NotCheckedCaption" << QStringLiteral("À POINTER");
        QTest::newRow("schedule menu") << "Popup_Actions_Schedule" << QStringLiteral("&Échéancier");
        QTest::newRow("schedule report") << "Popup_Print_Schedule" << QStringLiteral("&Échéances");
        QTest::newRow("about") << "Popup_Help_About" << QStringLiteral("&À propos");
        QTest::newRow("schedule button") << "Btn_Schedule" << QStringLiteral("Échéanc.");
        QTest::newRow("alarm button") << "Btn_BankScheduleAlarm" << QStringLiteral("Échéances");
    }
    void accentedCapitals() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        WindowFixture f;
        // These captions do not depend on data, so the window is built without being shown and
        // without a folder.
        TMainForm w(*f.ctx);
        QString shown;
        // The name is tried as an action, then a label, then a button. If none is found, shown
        // stays empty and the comparison fails.
        if (auto* a = w.findChild<QAction*>(name)) {
            shown = a->text();
        } else if (auto* l = w.findChild<QLabel*>(name)) {
            shown = l->text();
        } else if (auto* b = w.findChild<QAbstractButton*>(name)) {
            shown = b->text();
        }
        QCOMPARE(shown, text);
    }

    // An item whose mnemonic took its accent still answers the plain letter typed in its open menu;
    // a letter that is another item's own mnemonic stays that item's.
    void accentedMnemonicsAnswerThePlainLetter_data() {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("opened"); // the window the item opens
        QTest::newRow("E for Échéancier") << "Popup_Actions" << "e" << "TListBankSchedule";
        QTest::newRow("A for À propos") << "Popup_Help" << "a" << "TAbout";
    }
    void accentedMnemonicsAnswerThePlainLetter() {
        QFETCH(QString, menu);
        QFETCH(QString, typed);
        QFETCH(QString, opened);
        Ledgered l;
        auto* m = l.w().findChild<QMenu*>(menu);
        QVERIFY(m);
        QString shown;
        // Registered before the key is typed, because the window opened by the menu item is modal
        // and holds up the calling code until it closes. The callback notes its object name and
        // closes it, which lets the test go on.
        whenModal([&](QWidget* w) {
            shown = w->objectName();
            w->close();
        });
        m->popup(l.w().mapToGlobal(QPoint(20, 20)));
        QTRY_VERIFY(m->isVisible());
        // The plain letter is sent to the open menu, although the item's mnemonic is the accented
        // capital: "e" has to reach "&Échéancier".
        QTest::keyClicks(m, typed);
        QTRY_COMPARE(shown, opened);
        QVERIFY(!m->isVisible());
    }

    // Closing the folder blanks the three balances of the account that was shown.
    void closingTheFolderBlanksTheBalances() {
        Ledgered l;
        TMainForm& w = l.w();
        // Stores balances that agree with the fixture's operations: 500 - 12.5 = 487.5 for the
        // checked lines, and 1800 - 650 more for the estimate, 1637.5. The insert helpers do not
        // compute them, so they are written by hand and read back by open().
        l.f.db().execute(QStringLiteral("UPDATE BANKACCOUNT SET RealBalance=487.5, EstimatedBalance=1637.5 WHERE Id=?"),
                         {l.first});
        l.open(l.first);
        auto* real = w.findChild<QLabel*>(QStringLiteral("Lab_RealBalance"));
        auto* estimated = w.findChild<QLabel*>(QStringLiteral("Lab_EstimatedBalance"));
        auto* notChecked = w.findChild<QLabel*>(QStringLiteral("Lab_NotChecked"));
        QVERIFY(real && estimated && notChecked);
        QCOMPARE(real->text(), QStringLiteral("487,50 €"));
        w.CloseFolder();
        QCOMPARE(real->text(), QString());
        QCOMPARE(estimated->text(), QString());
        QCOMPARE(notChecked->text(), QString());
        QCOMPARE(l.f.session().realBalance(), 0.0);
    }

    // Every subsystem has installed its commands: with a folder, an account and an operation current,
    // no item of the menus is left disabled for want of a command behind it.
    void everyMenuItemHasItsCommand() {
        Ledgered l;
        TMainForm& w = l.w();
        // "Rétablir" has a step to redo only once one was undone.
        w.action(cmd::OperationUndo)->trigger();
        // Row 2 is an ordinary operation. On a filler row or on the initial balance, some commands
        // would be off for a reason that has nothing to do with a missing handler.
        w.ledgerModel()->setSelectedRow(2);
        w.refreshState();
        QStringList off;
        int items = 0;
        for (QMenu* m : w.findChildren<QMenu*>()) {
            for (QAction* a : m->actions()) {
                // Items that open a submenu are skipped because the submenu turns up itself among
                // the window's QMenu children. Separators and items without an object name are no
                // commands.
                if (!a->menu() && !a->isSeparator() && !a->objectName().isEmpty()) {
                    ++items;
                    if (!a->isEnabled()) {
                        off << a->objectName();
                    }
                }
            }
        }
        // Without a minimum, the test would also pass if the search found no menus and the list of
        // disabled items stayed empty for that reason.
        QVERIFY(items > 50);
        QVERIFY2(off.isEmpty(), qPrintable(off.join(QLatin1Char(' '))));
    }

    // Headers sort: the reference header twice flips the direction; the date header offers its
    // pop-up with the current column checked.
    void headerSort() {
        Ledgered l;
        auto* ref = l.w().findChild<QLabel*>(QStringLiteral("Lab_BankOperationReference"));
        QVERIFY(ref);
        QTest::mouseClick(ref, Qt::LeftButton);
        // The first click changes the sort column and starts in ascending order; a click on the
        // column already sorted reverses the direction.
        QCOMPARE(l.f.session().sortColumn, SortColumn::Reference);
        QCOMPARE(l.f.session().sortDirection, SortDirection::Ascending);
        QCOMPARE(l.w()
                     .findChild<QLabel*>(QStringLiteral("Lab_BankOperationReferenceArrow"))
                     ->property("arrow")
                     .toString(),
                 QStringLiteral("up"));
        // The ledger's own answer is checked beside the drawn arrow, so that the state and its
        // display cannot drift apart unnoticed.
        QCOMPARE(l.w().ledger().sortArrow(QStringLiteral("Reference")), SortArrow::Up);
        QTest::mouseClick(ref, Qt::LeftButton);
        QCOMPARE(l.f.session().sortDirection, SortDirection::Descending);

        // Unlike the reference header, the date header does not sort at once: its column shows
        // several pieces of data, and the click opens a menu to choose among them.
        QTest::mouseClick(l.w().findChild<QLabel*>(QStringLiteral("Lab_BankOperationDate")), Qt::LeftButton);
        QMenu* m = l.w().menu(QStringLiteral("Popup_BankOperationDate"));
        QVERIFY(m);
        QTRY_VERIFY(m->isVisible());
        QStringList captions;
        for (QAction* a : m->actions()) {
            captions << a->text();
            // None is checked because the ledger is still sorted by reference, which is not one of
            // the three choices.
            QVERIFY(!a->isChecked());
        }
        QCOMPARE(captions, (QStringList{QStringLiteral("Date de l'opération"),
                                        QStringLiteral("Date de pointage"), QStringLiteral("Pointage")}));
        // Index 1 is "Date de pointage", hence the CheckedDate column expected below. trigger()
        // runs the action without closing the menu, so it is hidden by hand afterwards.
        m->actions().at(1)->trigger();
        m->hide();
        QCOMPARE(l.f.session().sortColumn, SortColumn::CheckedDate);
        QVERIFY(!l.w()
                     .findChild<QLabel*>(QStringLiteral("Lab_BankOperationDateArrow"))
                     ->property("arrow")
                     .toString()
                     .isEmpty());
    }

    // A click in the account list makes that account current and shows its header.
    void accountListClick() {
        Ledgered l;
        QTableView* a = testsupport::named<QTableView>(l.w(), "Grid_BankAccountList");
        QCOMPARE(a->model()->rowCount(), 2);
        QCOMPARE(testsupport::named<QLabel>(l.w(), "Lab_BankAccount_Title")->text(), QStringLiteral("Compte courant"));
        // The position is in viewport coordinates, 10 pixels into the second row, and so is the
        // click that follows.
        const QPoint second(a->viewport()->width() / 2, a->rowViewportPosition(1) + 10);
        QTest::mouseClick(a->viewport(), Qt::LeftButton, {}, second);
        QCOMPARE(l.f.session().accountId(), l.second);
        QCOMPARE(testsupport::named<QLabel>(l.w(), "Lab_BankAccount_Title")->text(), QStringLiteral("Livret"));
        QCOMPARE(testsupport::named<QLabel>(l.w(), "Lab_BankAccount_Name")->text(), QStringLiteral("Banque Livret"));
        QVERIFY(a->model()->index(1, 0).data(AccountListModel::SelectedRole).toBool());
        // The keyboard goes the same way as the mouse: moving up one row makes the first account
        // current in the session, not just highlighted.
        QTest::keyClick(a, Qt::Key_Up);
        QCOMPARE(l.f.session().accountId(), l.first);
    }

    // The panel opens over the selected row, disables the grid and the account column's controls, and
    // its save goes through the entry: a changed date re-sorts the ledger, a changed title refreshes
    // the row only.
    void entryPanelSave_data() {
        // The two columns choose the field that is edited and the way it is saved. They decide
        // which ledger signal is expected: an insertion when the date moves the line, a change in
        // place otherwise.
        QTest::addColumn<bool>("changeDate");
        QTest::addColumn<bool>("byEnter"); // Enter on the last field instead of the button
        QTest::newRow("date changed") << true << false;
        QTest::newRow("title only") << false << false;
        QTest::newRow("title only, Enter") << false << true;
    }
    void entryPanelSave() {
        QFETCH(bool, changeDate);
        QFETCH(bool, byEnter);
        Ledgered l;
        TMainForm& w = l.w();
        const int row = w.ledgerModel()->rowOfOperation(l.op1);
        w.ledgerModel()->setSelectedRow(row);
        // The entry is loaded first and the panel shown after it, because the panel displays what
        // the entry holds. A false return would mean there is nothing to show.
        QVERIFY(w.operationEntry().openExisting(l.op1));
        w.openEntryPanel();
        QVERIFY(w.entryPanelOpen());
        QWidget* p = testsupport::named<QWidget>(w, "Pan_EnterBankOperation");
        const int first = l.grid()->rowAt(0);
        const int gridTop = l.grid()->geometry().top() + l.grid()->viewport()->geometry().top();
        // The panel has to lie exactly over the edited row. op1 is at row 1, so with the grid
        // scrolled to the top the panel starts 40 pixels below the top of the viewport;
        // subtracting the first visible row accounts for scrolling.
        QCOMPARE(p->geometry().top(), (row - first) * 40 + gridTop);
        QVERIFY(!l.grid()->isEnabled());
        QVERIFY(!testsupport::named<QTableView>(w, "Grid_BankAccountList")->isEnabled());
        QVERIFY(!w.findChild<QPushButton*>(QStringLiteral("Btn_BankAccount_Add"))->isEnabled());
        QCOMPARE(testsupport::named<QLineEdit>(w, "Ed_BankOperationTitle")->text(), QStringLiteral("Boulangerie"));
        QCOMPARE(testsupport::named<QLineEdit>(w, "Ed_BankOperationDate")->text(), QStringLiteral("03/02/2024"));
        // The stored amount is -12.5. The panel shows it without its sign in the debit field and
        // leaves the credit field empty; the side also decides which category button appears.
        QCOMPARE(testsupport::named<QLineEdit>(w, "Ed_BankOperationFlow")->text(), QStringLiteral("12,50"));
        QVERIFY(testsupport::named<QLineEdit>(w, "Ed_BankOperationCredit")->text().isEmpty());
        QVERIFY(testsupport::named<QToolButton>(w, "Btn_CategoryExpense")->isVisibleTo(p));
        QVERIFY(!testsupport::named<QToolButton>(w, "Btn_CategoryIncome")->isVisibleTo(p));

        // The spies are created once the panel is open, so they count only what the save emits.
        QSignalSpy resets(&w.ledger(), &Ledger::ledgerReset);
        QSignalSpy rows(&w.ledger(), &Ledger::lineChanged);
        QSignalSpy inserted(&w.ledger(), &Ledger::lineInserted);
        if (changeDate) {
            testsupport::named<QLineEdit>(w, "Ed_BankOperationDate")->selectAll();
            // Only digits are typed over the selected text; the field supplies the slashes, as the
            // next comparison shows.
            QTest::keyClicks(testsupport::named<QLineEdit>(w, "Ed_BankOperationDate"), QStringLiteral("15032024"));
            QCOMPARE(testsupport::named<QLineEdit>(w, "Ed_BankOperationDate")->text(), QStringLiteral("15/03/2024"));
        } else {
            testsupport::named<QLineEdit>(w, "Ed_BankOperationTitle")->selectAll();
            QTest::keyClicks(testsupport::named<QLineEdit>(w, "Ed_BankOperationTitle"), QStringLiteral("Boulangerie du coin"));
        }
        if (byEnter) {
            QTest::keyClick(testsupport::named<QLineEdit>(w, "Ed_BankOperationCredit"), Qt::Key_Return);
        } else {
            QTest::mouseClick(testsupport::named<QPushButton>(w, "Btn_BankOperation_Save"), Qt::LeftButton);
        }
        QVERIFY(!w.entryPanelOpen());
        QVERIFY(l.grid()->isEnabled());
        QVERIFY(testsupport::named<QTableView>(w, "Grid_BankAccountList")->isEnabled());
        QCOMPARE(resets.count(), 0); // one line moves or changes, the account is not read again
        if (changeDate) {
            QCOMPARE(inserted.count(), 1);
            // Once moved to 15 March, op1 comes after the initial balance, the salary and the
            // rent: it goes from row 1 to row 3.
            QCOMPARE(w.ledgerModel()->rowOfOperation(l.op1), 3); // after the rent of 01/03/2024
            QCOMPARE(w.ledger().lines()[3].OperationDate, QDate(2024, 3, 15));
        } else {
            QCOMPARE(rows.count(), 1);
            QCOMPARE(w.ledgerModel()->rowOfOperation(l.op1), row);
            QCOMPARE(w.ledgerModel()->index(row, LedgerGridModel::TitleColumn).data().toString(),
                     QStringLiteral("Boulangerie du coin"));
        }
    }

    // Booking through the window as a user does: "Ajouter une opération", the fields typed, Enter on
    // the amount; the new line is selected and the counter, balances and chart follow.
    void bookNewOperation() {
        Ledgered l;
        TMainForm& w = l.w();
        const QString countBefore = testsupport::named<QLabel>(w, "Lab_BankOperationCount")->text();
        const QString estimatedBefore = testsupport::named<QLabel>(w, "Lab_EstimatedBalance")->text();
        QAction* add = w.action(QStringLiteral("Popup_BankOperation_Add"));
        QVERIFY(add->isEnabled());
        add->trigger();
        QVERIFY(w.entryPanelOpen());
        QVERIFY(testsupport::named<QLineEdit>(w, "Ed_BankOperationDate")->hasFocus());
        // Adding selects the first filler row, index 4 here, which is also the number of lines:
        // the ledger has not grown yet, and the panel opens over the place just below the last
        // operation.
        const int newRow = w.ledgerModel()->selectedRow();
        QCOMPARE(newRow, static_cast<int>(w.ledger().lines().size()));
        QCOMPARE(testsupport::named<QWidget>(w, "Pan_EnterBankOperation")->geometry().top(), l.grid()->geometry().top() +
                                                                 l.grid()->viewport()->geometry().top() +
                                                                 (newRow - l.grid()->rowAt(0)) * 40);

        const double chartBefore = w.miniChart()->lastValue(QStringLiteral("Solde (inter.)"));
        const QDate today = QDate::currentDate();
        testsupport::named<QLineEdit>(w, "Ed_BankOperationDate")->selectAll();
        // Typed as eight digits, day, month and year. Today's date puts the operation after those
        // of 2024 and within the year the mini chart covers.
        QTest::keyClicks(testsupport::named<QLineEdit>(w, "Ed_BankOperationDate"), today.toString(QStringLiteral("ddMMyyyy")));
        QTest::keyClicks(testsupport::named<QLineEdit>(w, "Ed_BankOperationTitle"), QStringLiteral("Marche du samedi"));
        QTest::keyClicks(testsupport::named<QLineEdit>(w, "Ed_BankOperationFlow"), QStringLiteral("23,40"));
        QTest::keyClick(testsupport::named<QLineEdit>(w, "Ed_BankOperationFlow"), Qt::Key_Return);

        QVERIFY(!w.entryPanelOpen());
        // Read again after the save, since the row follows from the sort and need not be the one
        // the panel covered.
        const int row = w.ledgerModel()->selectedRow();
        QVERIFY(row >= 0 && row < static_cast<int>(w.ledger().lines().size()));
        const LedgerLine& line = w.ledger().lines()[static_cast<size_t>(row)];
        QCOMPARE(line.Title, QStringLiteral("Marche du samedi"));
        // The amount was typed without a sign in the debit field, so 23,40 is stored as -23.4 and
        // shown again without the sign.
        QCOMPARE(line.Amount, -23.4);
        QCOMPARE(line.OperationDate, today);
        QCOMPARE(w.ledgerModel()->index(row, LedgerGridModel::DebitColumn).data().toString(),
                 QStringLiteral("23,40 ") + l.f.session().currencySymbol);
        QVERIFY(testsupport::named<QLabel>(w, "Lab_BankOperationCount")->text() != countBefore);
        QVERIFY(testsupport::named<QLabel>(w, "Lab_EstimatedBalance")->text() != estimatedBefore);
        // The chart's value was noted before the save; booking a debit of 23.40 today must lower
        // its last point by just that amount. QCOMPARE compares doubles with a relative tolerance,
        // so rounding in the sum does not matter.
        QCOMPARE(w.miniChart()->lastValue(QStringLiteral("Solde (inter.)")), chartBefore - 23.4);
    }

    // The initial balance keeps only its date and amounts editable; Escape cancels the panel.
    void entryPanelInitialBalance() {
        Ledgered l;
        TMainForm& w = l.w();
        w.ledgerModel()->setSelectedRow(w.ledgerModel()->rowOfOperation(l.initial));
        QVERIFY(w.operationEntry().openExisting(l.initial));
        w.openEntryPanel();
        // The lines below separate what may change on the initial balance, its date and either
        // amount, from what belongs to an ordinary operation: title, type, check mark and
        // category.
        QVERIFY(testsupport::named<QLineEdit>(w, "Ed_BankOperationDate")->isEnabled());
        QVERIFY(testsupport::named<QLineEdit>(w, "Ed_BankOperationFlow")->isEnabled());
        QVERIFY(testsupport::named<QLineEdit>(w, "Ed_BankOperationCredit")->isEnabled());
        QVERIFY(!testsupport::named<QLineEdit>(w, "Ed_BankOperationTitle")->isEnabled());
        QVERIFY(!testsupport::named<QLineEdit>(w, "Ed_BankOperationType")->isEnabled());
        QVERIFY(!testsupport::named<QCheckBox>(w, "Check_BankOperationChecked")->isEnabled());
        QVERIFY(!testsupport::named<QLineEdit>(w, "Ed_BankOperationCategory")->isEnabled());
        QVERIFY(testsupport::named<QToolButton>(w, "Btn_CategoryIncome")->isVisibleTo(testsupport::named<QWidget>(w, "Pan_EnterBankOperation"))); // a credit of 500
        QTest::keyClick(testsupport::named<QLineEdit>(w, "Ed_BankOperationDate"), Qt::Key_Escape);
        QVERIFY(!w.entryPanelOpen());
        // The panel and the entry are two states. Escape has to end both, or the entry would go on
        // holding the operation behind a closed panel.
        QVERIFY(!w.operationEntry().isOpen());
    }

    // The folder's theme reaches the labels' palettes and the grid's colours and bold flags.
    void themeApplied() {
        Ledgered l;
        QString text = Theme::programTheme(l.f.obj());
        // The theme is text with one "key=value" per line. Splitting on runs of CR and LF handles
        // either line ending, and empty parts are dropped.
        QStringList lines = text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
        // Replaces the value of an existing key or appends the key if it is absent. The "=" is
        // part of the prefix compared, so a key such as BankOperationGridCol1 cannot match a
        // longer one that starts the same way.
        const auto set = [&lines](const QString& key, const QString& value) {
            for (QString& line : lines) {
                if (line.startsWith(key + QLatin1Char('='))) {
                    line = key + QLatin1Char('=') + value;
                    return;
                }
            }
            lines << key + QLatin1Char('=') + value;
        };
        set(QStringLiteral("BankAccountRealBalanceData"), QStringLiteral("$000000FF"));
        set(QStringLiteral("BankOperationGridCol1"), QStringLiteral("$00123456"));
        set(QStringLiteral("BankOperationGridTitleBold"), QStringLiteral("false"));
        l.w().applyTheme(lines.join(QStringLiteral("\r\n")));
        // The theme's colours keep red in the lowest byte: $000000FF is red 255, green 0, blue 0.
        // In the same way $00123456 gives red 0x56, green 0x34 and blue 0x12, which is why the
        // bytes look reversed in the grid colour below.
        QCOMPARE(testsupport::named<QLabel>(l.w(), "Lab_RealBalance")->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        const LedgerGridColors& g = l.w().ledgerDelegate()->colors();
        QCOMPARE(g.col1, QColor(0x56, 0x34, 0x12));
        // One flag was turned off. The date's flag is read as well, to show that the change stays
        // with the title and does not clear the others.
        QVERIFY(!g.bold[LedgerGridColors::Title]);
        QVERIFY(g.bold[LedgerGridColors::DateOperation]);
    }

    // The running balance beside each line in date order, gone for another sort or a filter; the filter
    // says it is on, and one click shows every line again.
    void runningBalanceAndFilterMark() {
        Ledgered l;
        TMainForm& w = l.w();
        LedgerGridModel* m = w.ledgerModel();
        QTableView* g = l.grid();
        const QString sym = QStringLiteral(" ") + l.f.session().currencySymbol;
        auto* balanceHeader = testsupport::named<QWidget>(w, "Pan_BankOperationBalance");
        QVERIFY(!g->isColumnHidden(LedgerGridModel::BalanceColumn));
        QVERIFY(balanceHeader->isVisible());
        QCOMPARE(testsupport::named<QLabel>(w, "Lab_BankOperationBalance")->text(), QStringLiteral("Solde"));
        // The balances add up line by line: 500, then 500 - 12.5 = 487.5, then 2287.5, then 2287.5
        // - 650 = 1637.5 on row 3.
        QCOMPARE(m->index(0, LedgerGridModel::BalanceColumn).data().toString(), QStringLiteral("500,00") + sym);
        QCOMPARE(m->index(1, LedgerGridModel::BalanceColumn).data().toString(), QStringLiteral("487,50") + sym);
        QCOMPARE(m->index(3, LedgerGridModel::BalanceColumn).data().toString(), QStringLiteral("1637,50") + sym);
        QVERIFY(m->index(4, LedgerGridModel::BalanceColumn).data().toString().isEmpty()); // filler row

        // The visible columns together must be exactly as wide as the viewport, with a hidden
        // column counted as 0. It is checked before and after the balance column goes, since the
        // remaining columns have to take over its width.
        const auto widthsFill = [&] {
            int sum = 0;
            for (int c = 0; c < LedgerGridModel::ColumnCount; ++c) {
                sum += g->isColumnHidden(c) ? 0 : g->columnWidth(c);
            }
            return sum == g->viewport()->width();
        };
        QVERIFY(widthsFill());
        // A running balance means something only when the lines follow one another in date order,
        // so sorting by reference hides both the column and its header.
        w.ledger().SortBy(SortColumn::Reference);
        QVERIFY(g->isColumnHidden(LedgerGridModel::BalanceColumn));
        QVERIFY(!balanceHeader->isVisible());
        QVERIFY(widthsFill());
        w.ledger().SortBy(SortColumn::OperationDate);
        QVERIFY(!g->isColumnHidden(LedgerGridModel::BalanceColumn));

        auto* mark = testsupport::named<QLabel>(w, "Lab_FilterActive");
        auto* reset = testsupport::named<QPushButton>(w, "Btn_FilterReset");
        QCOMPARE(mark->text(), QStringLiteral("Filtre actif"));
        QVERIFY(!mark->isVisible());
        QVERIFY(!reset->isVisible());
        // The criterion is in capitals while the operation's title is "Salaire": one line found
        // shows that the filter ignores case.
        l.f.session().ledgerFilter.title = QStringLiteral("SALAIRE");
        w.ledger().reloadFiltered(w.ledger().session().accountId(), -1);
        QCOMPARE(w.ledger().lines().size(), size_t(1));
        QVERIFY(mark->isVisible());
        QVERIFY(reset->isVisible());
        // The sort is by date again, so here it is the filter that hides the balance: with lines
        // left out, the amounts shown no longer add up to it.
        QVERIFY(g->isColumnHidden(LedgerGridModel::BalanceColumn));
        QTest::mouseClick(reset, Qt::LeftButton);
        // The cleared criteria are built from a date, so the expected value is taken from the
        // fixture's clock and not from the system's.
        QVERIFY(l.f.session().ledgerFilter == OperationCriteria::cleared(l.f.core->clock().today()));
        QCOMPARE(w.ledger().lines().size(), size_t(4));
        QVERIFY(!mark->isVisible());
        QVERIFY(!g->isColumnHidden(LedgerGridModel::BalanceColumn));
    }

    // Typing a title proposes the account's earlier titles, the most recent first; choosing one brings
    // its type and category; a booked title goes first.
    void titleCompletion() {
        Ledgered l;
        TMainForm& w = l.w();
        l.f.db().execute(QStringLiteral("UPDATE BANKOPERATION SET Category='Alimentation', Id_Category=7 WHERE Id=?"),
                         {l.op1});
        // "Bourse" starts with the same three letters as "Boulangerie". If the proposals were not
        // limited to the current account, it would appear in the list and "bou" would find two
        // titles.
        addOperation(l.f, l.folder, l.second, QDate(2024, 3, 2), QStringLiteral("Bourse"), 10); // another account
        w.ledgerModel()->setSelectedRow(static_cast<int>(w.ledger().lines().size()));
        w.action(QStringLiteral("Popup_BankOperation_Add"))->trigger();
        QVERIFY(w.entryPanelOpen());
        auto* title = testsupport::named<QLineEdit>(w, "Ed_BankOperationTitle");
        QCompleter* completer = title->completer();
        QVERIFY(completer);
        auto* model = qobject_cast<QStringListModel*>(completer->model());
        QVERIFY(model);
        // Most recent first: 1 March, 10 February, 3 February. The title of the initial balance is
        // not proposed.
        QCOMPARE(model->stringList(), (QStringList{"Loyer", "Salaire", "Boulangerie"}));

        title->setFocus();
        QTest::keyClicks(title, QStringLiteral("bou"));
        QVERIFY(completer->popup()->isVisible());
        QCOMPARE(completer->completionCount(), 1);
        // The keys go to the completer's popup, which takes the keyboard while it is open. Down
        // highlights the single proposal and Enter accepts it.
        QTest::keyClick(completer->popup(), Qt::Key_Down);
        QTest::keyClick(completer->popup(), Qt::Key_Return);
        QCOMPARE(title->text(), QStringLiteral("Boulangerie"));
        QCOMPARE(testsupport::named<QLineEdit>(w, "Ed_BankOperationType")->text(), QStringLiteral("CB"));
        QCOMPARE(testsupport::named<QLineEdit>(w, "Ed_BankOperationCategory")->text(), QStringLiteral("Alimentation"));
        // The category's id comes along with its name, so the new operation is linked to the same
        // category and does not merely show its text.
        QCOMPARE(w.operationEntry().idCategory(), qint64(7));

        testsupport::named<QLineEdit>(w, "Ed_BankOperationTitle")->selectAll();
        QTest::keyClicks(title, QStringLiteral("Marche"));
        QTest::keyClicks(testsupport::named<QLineEdit>(w, "Ed_BankOperationFlow"), QStringLiteral("8"));
        QTest::keyClick(testsupport::named<QLineEdit>(w, "Ed_BankOperationFlow"), Qt::Key_Return);
        QVERIFY(!w.entryPanelOpen());
        // The model found before the booking is read again: the completer keeps the same list
        // object, which now starts with the new title and has 3 + 1 = 4 entries.
        QCOMPARE(model->stringList().value(0), QStringLiteral("Marche"));
        QCOMPARE(model->stringList().size(), 4);
        // Its type joined the folder's remembered type list.
        QVERIFY(l.f.dm1().comboList(l.folder, QStringLiteral("BankOperationType")).contains(QStringLiteral("CB")));
    }

    // A header border dragged widens its column, the title gives way, nothing sorts; the folder keeps
    // the widths for its next opening.
    void columnBorderDrag() {
        Ledgered l;
        TMainForm& w = l.w();
        QTableView* g = l.grid();
        auto* flow = testsupport::named<QWidget>(w, "Pan_BankOperationFlow");
        const int debit = g->columnWidth(LedgerGridModel::DebitColumn);
        const int title = g->columnWidth(LedgerGridModel::TitleColumn);
        // Notes the order of the lines before the drag, to show afterwards that pressing on the
        // header did not act as a sorting click.
        const QList<qint64> order = [&] {
            QList<qint64> ids;
            for (const LedgerLine& line : w.ledger().lines()) {
                ids << line.Id;
            }
            return ids;
        }();
        // The press lands 2 pixels inside the right border, where the header takes it as a resize.
        // Moving from width - 2 to width + 38 is a drag of 40 pixels, the gain expected below.
        QTest::mousePress(flow, Qt::LeftButton, {}, QPoint(flow->width() - 2, 10));
        QTest::mouseMove(flow, QPoint(flow->width() + 38, 10));
        QTest::mouseRelease(flow, Qt::LeftButton, {}, QPoint(flow->width() - 2, 10));
        QCOMPARE(g->columnWidth(LedgerGridModel::DebitColumn), debit + 40);
        // Adds up the visible columns other than the debit one. With the widened debit column they
        // must still fill the viewport, so the 40 pixels were taken from other columns and the
        // grid did not outgrow its space.
        int others = 0;
        for (int c = 0; c < LedgerGridModel::ColumnCount; ++c) {
            others += c == LedgerGridModel::DebitColumn || g->isColumnHidden(c) ? 0 : g->columnWidth(c);
        }
        QCOMPARE(others + debit + 40, g->viewport()->width()); // the texts' columns gave the room
        QVERIFY(g->columnWidth(LedgerGridModel::TitleColumn) <= title);
        QCOMPARE(flow->width(), debit + 40);
        QVERIFY(l.f.session().sortColumn == SortColumn::OperationDate);
        QVERIFY(l.f.session().sortDirection == SortDirection::Ascending);
        QCOMPARE(w.ledger().lines().front().Id, order.front());

        // Never below what an amount needs.
        QTest::mousePress(flow, Qt::LeftButton, {}, QPoint(flow->width() - 2, 10));
        // The pointer goes far beyond the header's left edge, which would ask for a negative
        // width; the column has to stop at the least width the view allows for it.
        QTest::mouseMove(flow, QPoint(-300, 10));
        QTest::mouseRelease(flow, Qt::LeftButton, {}, QPoint(0, 10));
        QCOMPARE(g->columnWidth(LedgerGridModel::DebitColumn), w.ledgerView()->leastWidth(LedgerGridModel::DebitColumn));
        QTest::mousePress(flow, Qt::LeftButton, {}, QPoint(flow->width() - 2, 10));
        QTest::mouseMove(flow, QPoint(flow->width() + 58, 10));
        QTest::mouseRelease(flow, Qt::LeftButton, {}, QPoint(0, 10));
        // The column was widened again first, so that the width to be found after reopening is not
        // simply the minimum.
        const int kept = g->columnWidth(LedgerGridModel::DebitColumn);

        w.CloseFolder();
        w.OpenFolder(l.folder, QStringLiteral("Famille"));
        l.open(l.first);
        QCOMPARE(g->columnWidth(LedgerGridModel::DebitColumn), kept);
    }

    // The selected row wears a dark frame, whether or not the grid has the focus.
    void selectionFramed() {
        Ledgered l;
        QTableView* g = l.grid();
        l.w().ledgerModel()->setSelectedRow(1);
        for (const bool focused : {true, false}) {
            if (focused) {
                g->setFocus();
            } else {
                // The focus is handed to another widget and then cleared on the grid, so the
                // second pass paints the grid without it.
                testsupport::named<QWidget>(l.w(), "Lab_BankOperationCount")->setFocus();
                g->clearFocus();
            }
            QTest::qWait(10);
            const QImage shot = g->viewport()->grab().toImage();
            // The frame colour is derived from the theme's selection colour, darkened by a factor
            // of 1.9, so the test follows a change of theme.
            const QRgb edge = l.w().ledgerDelegate()->colors().sel.darker(190).rgb();
            const int x = g->columnViewportPosition(LedgerGridModel::TitleColumn) + 20;
            // The first and last pixel lines of the selected row must carry the frame colour, at a
            // point 20 pixels into the title column. The following row is sampled too, to show
            // that the frame stops there.
            QCOMPARE(shot.pixel(x, g->rowViewportPosition(1)), edge);
            QCOMPARE(shot.pixel(x, g->rowViewportPosition(1) + LedgerGridDelegate::RowHeight - 1), edge);
            QVERIFY(shot.pixel(x, g->rowViewportPosition(2) + 1) != edge);
        }
    }

    // The mini chart goes on, dashed, over the coming month, and the balance panel tells the balance
    // forecast at the month's end: the real balance and what is not checked yet, each booking moving it,
    // red below zero; another account has its own.
    void forecastOfTheComingMonth() {
        Ledgered l;
        const QDate today = l.f.clock->today();
        const QDate day = MiniChart::forecastDay(today);
        // The forecast day lies after today and at most one month ahead, so an operation dated
        // tomorrow always falls within it.
        QVERIFY(day > today && day <= today.addMonths(1));
        const Session& s = l.f.session();
        auto* label = testsupport::named<QLabel>(l.w(), "Lab_ForecastBalance");
        // 1800 and -650 are not checked: they count today.
        QCOMPARE(label->text(), forecastText(day, s.realBalance() + 1800 - 650, QStringLiteral("€")));
        BankOperationRow o;
        o.Id_File = l.folder;
        o.Id_Bank = l.first;
        o.Title = QStringLiteral("Garagiste");
        o.OperationDate = today.addDays(1);
        o.Amount = -3000;
        // Inserted through the ledger, unlike addOperation(), because the label and the chart have
        // to update themselves without a reload.
        l.w().ledger().InsertBankOperation(o);
        // The new operation is not checked, so the real balance stays put and the forecast alone
        // drops by 3000: real balance + 1800 - 650 - 3000, which is the real balance less 1850.
        const double expected = s.realBalance() + 1800 - 650 - 3000;
        QCOMPARE(label->text(), forecastText(day, expected, QStringLiteral("€")));
        // The comparison works both ways: red is required when the forecast is below zero and
        // forbidden when it is not.
        QVERIFY2(label->styleSheet().contains(QStringLiteral("#c00000")) == (expected < 0), qPrintable(label->styleSheet()));
        // The dashed line runs from today to a month later, down by the coming operation the next day.
        const QList<QPointF> pts = l.w().miniChart()->points(QStringLiteral("Prévision"));
        // A line that drops by a step needs at least the starting point, the step and the end.
        QVERIFY(pts.size() >= 3);
        QCOMPARE(pts.first().y(), s.realBalance() + 1800 - 650);
        QCOMPARE(pts.last().y(), expected);
        QCOMPARE(QDateTime::fromMSecsSinceEpoch(qint64(pts.last().x())).date(), today.addMonths(1));
        // The known balance stops where the dashes begin (its operations are all of the past).
        const QList<QPointF> known = l.w().miniChart()->points(QStringLiteral("Solde (inter.)"));
        QCOMPARE(QDateTime::fromMSecsSinceEpoch(qint64(known.last().x())).date(), today);

        l.open(l.second);
        QCOMPARE(label->text(), forecastText(day, s.realBalance(), QStringLiteral("€")));
        QVERIFY(label->styleSheet().isEmpty() || s.realBalance() < 0);
    }

    // The mini chart follows the current account over the current year and opens the larger window.
    void miniChart() {
        Ledgered l;
        const QDate today = QDate::currentDate();
        // Two operations on the same day, +40 and -15, must appear as a single step of +25 on 5
        // January. They are written to the database directly, hence the full reload that follows.
        addOperation(l.f, l.folder, l.first, QDate(today.year(), 1, 5), QStringLiteral("Cadeau"), 40);
        addOperation(l.f, l.folder, l.first, QDate(today.year(), 1, 5), QStringLiteral("Cinéma"), -15);
        l.w().ledger().RefreshOperationList(l.w().ledger().session().accountId(), -1, true);
        AccountChartView* c = l.w().miniChart();
        QCOMPARE(c->seriesNames(), (QStringList{QStringLiteral("Débit"), QStringLiteral("Crédit"),
                                                QStringLiteral("Solde"), QStringLiteral("Solde (inter.)"),
                                                QStringLiteral("Prévision")}));
        // The balance moves by steps: flat at the opening balance until the 5th, up by the day's net
        // there, then flat to the end of the month shown.
        QList<QPointF> steps = c->points(QStringLiteral("Solde (inter.)"));
        QVERIFY2(steps.size() >= 3, qPrintable(QString::number(steps.size())));
        const double opening = steps[0].y();
        QCOMPARE(steps[1].y(), opening);
        // Two points with the same x make the upright part of the step; the level before it is
        // held up to that day.
        QCOMPARE(steps[1].x(), steps[2].x());
        QCOMPARE(steps[2].y(), opening + 25);
        QCOMPARE(steps.last().y(), opening + 25);
        // This series has one point for each month begun: 3 in March, for example.
        QCOMPARE(c->pointCount(QStringLiteral("Solde")), today.month());
        QCOMPARE(testsupport::named<QLabel>(l.w(), "Lab_Chart_BankMini")->text(),
                 QStringLiteral("Évolution du compte en %1").arg(today.year()));
        const double before = c->lastValue(QStringLiteral("Solde (inter.)"));

        // An amount edited in place (same date: a row refresh) redraws the chart too.
        const qint64 gift = l.w().ledger().lines()[l.w().ledger().lines().size() - 2].Id;
        // The two operations just added are the latest lines, "Cadeau" first, so the last line but
        // one is the credit of 40.
        l.w().ledgerModel()->setSelectedRow(l.w().ledgerModel()->rowOfOperation(gift));
        QVERIFY(l.w().operationEntry().openExisting(gift));
        QCOMPARE(l.w().operationEntry().credit(), 40.0);
        l.w().openEntryPanel();
        testsupport::named<QLineEdit>(l.w(), "Ed_BankOperationCredit")->selectAll();
        QTest::keyClicks(testsupport::named<QLineEdit>(l.w(), "Ed_BankOperationCredit"), QStringLiteral("100"));
        QTest::keyClick(testsupport::named<QLineEdit>(l.w(), "Ed_BankOperationCredit"), Qt::Key_Return);
        QVERIFY(!l.w().entryPanelOpen());
        // The credit goes from 40 to 100, so the last point must rise by 60.
        QCOMPARE(c->lastValue(QStringLiteral("Solde (inter.)")), before + 60);

        QString tip;
        QSize chartSize;
        const QString png = l.f.root() + QStringLiteral("Stat/evolution.png");
        const QString pdf = l.f.root() + QStringLiteral("evolution.pdf");
        // The callback is set before the click that opens the chart window, since that window is
        // modal and the click does not return until it closes. Everything to be checked in it
        // happens here, and accept() at the end lets the test continue.
        whenModal([&](QWidget* dlg) {
            auto* chart = dlg->findChild<TAccountChart*>();
            // The modal window may be the chart form itself or a window that contains one; both
            // cases lead to the same pointer.
            auto* self = qobject_cast<TAccountChart*>(dlg);
            QVERIFY(self || chart);
            TAccountChart* t = self ? self : chart;
            QCOMPARE(t->chart()->pointCount(QStringLiteral("Solde")), QDate::currentDate().month());
            t->findChild<QSpinBox*>(QStringLiteral("Ed_Year"))->setValue(2024);
            if (const QByteArray path = qgetenv("CARTOVANEL_SCREENSHOT"); !path.isEmpty()) {
                QTest::qWait(20);
                t->grab().save(QString::fromLocal8Bit(path).replace(QStringLiteral(".png"),
                                                                    QStringLiteral("-chart.png")));
            }
            // A past year is complete and has its twelve monthly points, whereas the current year
            // stopped at the present month.
            QCOMPARE(t->chart()->pointCount(QStringLiteral("Solde")), 12);
            // 2024: 500 from the 1st of January, 487,50 from 3 February, 2287,50 from the 10th, 1637,50
            // from 1 March to the end of December; every segment flat or upright.
            const QList<QPointF> year = t->chart()->points(QStringLiteral("Solde (inter.)"));
            QList<double> levels;
            // Walks through the points, checks that no segment slopes or goes back in time, and
            // keeps one value for each change of level.
            for (qsizetype i = 0; i < year.size(); ++i) {
                if (i > 0) {
                    QVERIFY(year[i].x() == year[i - 1].x() || year[i].y() == year[i - 1].y());
                    QVERIFY(year[i].x() >= year[i - 1].x());
                }
                if (levels.isEmpty() || levels.last() != year[i].y()) {
                    levels << year[i].y();
                }
            }
            QCOMPARE(levels, (QList<double>{500, 487.5, 2287.5, 1637.5}));
            // One point at the start, two for each of the three changes of level and one at the
            // end: 1 + 3 x 2 + 1 = 8.
            QCOMPARE(year.size(), 8);
            // Hovering tells the point's day, series and amount; the chart is saved as a picture.
            const qreal yearEnd = static_cast<qreal>(QDateTime(QDate(2024, 12, 31), QTime(12, 0)).toMSecsSinceEpoch());
            tip = t->chart()->tipAt(2, QPointF(yearEnd, 0));
            // The answer is queued before the click because the fixture's dialogs stand in for the
            // file dialog and hand it over when the button asks. The print answer below works the
            // same way.
            l.f.dialogs.fileAnswers << png;
            QTest::mouseClick(t->findChild<QPushButton*>(QStringLiteral("Btn_SavePng")), Qt::LeftButton);
            chartSize = t->chart()->size();
            // Printed, the page carries the window's caption, which stands outside the chart.
            l.f.dialogs.printAnswers << pdf;
            QTest::mouseClick(t->findChild<QPushButton*>(QStringLiteral("Btn_Print")), Qt::LeftButton);
            t->accept();
        });
        QTest::mouseClick(testsupport::named<QLabel>(l.w(), "Lab_Chart_BankMini"), Qt::LeftButton);
        // The tip holds the day, the series and the amount. The amount may be negative and groups
        // its thousands with non-breaking spaces, so the pattern fixes its form and not its value.
        static const QRegularExpression tipForm(QStringLiteral("^31/12/2024 – Solde : -?\\d{1,3}(\u00A0\\d{3})*,\\d\\d €$"));
        QVERIFY2(tipForm.match(tip).hasMatch(), qPrintable(tip));
        QVERIFY(pdfText(pdf).contains(QStringLiteral("Évolution du compte en 2024")));
        // The saved picture must have the same size as the chart on screen, noted before the
        // window was closed.
        QCOMPARE(QImage(png).size(), chartSize);
    }

    // A month of thirty operations at 1200 x 800: the amounts of each column end on the same pixel
    // column. With CARTOVANEL_SCREENSHOT set, the window is also saved there as a PNG.
    void capitalAccentsWhole() {
        // The test compares where the ink of "E" and "É" begins in their rows. An accent that was
        // cut off would leave both letters starting at about the same height.
        Ledgered l;
        // Two titles that differ only by the accent, on the same day so that their rows follow.
        const qint64 plain = addOperation(l.f, l.folder, l.first, QDate(2024, 4, 2), QStringLiteral("E"), -1);
        const qint64 accented = addOperation(l.f, l.folder, l.first, QDate(2024, 4, 2), QStringLiteral("É"), -1);
        l.open(l.first);
        QTest::qWait(20);
        const QImage img = l.grid()->viewport()->grab().toImage();
        const int column = LedgerGridModel::TitleColumn;
        const int left = l.grid()->columnViewportPosition(column);
        // The first pixel line, from the row's top, where the title's ink starts.
        const auto inkTop = [&](qint64 id) {
            const int top = l.grid()->rowViewportPosition(l.w().ledgerModel()->rowOfOperation(id));
            // The background is sampled in the row being measured, so rows with different
            // background colours can be compared.
            const QColor bg = img.pixelColor(left + 1, top + 1);
            for (int y = top; y < top + 20; ++y) {
                for (int x = left + 2; x < left + 20; ++x) {
                    const QColor c = img.pixelColor(x, y);
                    // The difference in lightness has to pass 60 out of 255, so that faint edge
                    // pixels do not count as ink.
                    if (std::abs(c.lightness() - bg.lightness()) > 60) {
                        return y - top;
                    }
                }
            }
            return -1;
        };
        const int e = inkTop(plain);
        const int eAcute = inkTop(accented);
        // The plain letter must start below the row's first line, which leaves room above it for
        // an accent. A result of -1 means that no ink was found.
        QVERIFY(e > 0 && eAcute >= 0);
        // The accent has to rise at least two pixel lines above the plain capital: with E at 8, a
        // start at 6 passes and 7 does not.
        QVERIFY2(eAcute < e - 1, qPrintable(QStringLiteral("É starts at %1, E at %2").arg(eAcute).arg(e)));
    }

    // Fills the account with amounts of different lengths and checks on the painted grid that the
    // digits of a column end at the same place. When the CARTOVANEL_SCREENSHOT variable is set,
    // pictures of the window, without and with the entry panel, are saved as well.
    void thirtyOperationsAligned() {
        Ledgered l;
        const QString titles[] = {QStringLiteral("Supermarché Casino"), QStringLiteral("Pharmacie du Centre"),
                                  QStringLiteral("Virement salaire"),   QStringLiteral("EDF électricité"),
                                  QStringLiteral("Restaurant Le Zinc"), QStringLiteral("Essence Total")};
        for (int i = 0; i < 30; ++i) {
            // One operation in six is a credit, such as 1236.56 for i = 2; the others are debits
            // that run from -3.20 for i = 0 to -506.35 for i = 29. The varying number of digits is
            // what makes the alignment worth measuring.
            const double amount = i % 6 == 2 ? 1234.56 + i : -(3.2 + i * 17.35);
            BankOperationRow o;
            o.Id_File = l.folder;
            o.Id_Bank = l.first;
            // The dates are two days apart, from 58 days ago for i = 0 up to today for i = 29.
            o.OperationDate = QDate::currentDate().addDays(2 * i - 58);
            o.Title = titles[i % 6];
            o.Reference = i % 4 == 0 ? QStringLiteral("CHQ %1").arg(1200 + i) : QString();
            o.OperationType = i % 4 == 0 ? QStringLiteral("Chèque") : QStringLiteral("Carte bleue");
            o.Category = i % 3 == 0 ? QStringLiteral("Alimentation/Courses") : QString();
            o.Amount = amount;
            o.Checked = i < 12;
            o.CheckedDate = o.Checked ? o.OperationDate.addDays(2) : QDate();
            insertRow(l.f.db(), QStringLiteral("BANKOPERATION"), o.values());
        }
        // The rows were inserted without touching the account's balances, so these are recomputed
        // and stored before the reload. Mind the order: recomputeBalances() gives the real balance
        // first, while SetBankBalance() takes the estimated one first.
        const auto [real, estimated] = l.w().ledger().recomputeBalances(l.first);
        l.w().ledger().SetBankBalance(l.first, estimated, real);
        l.open(l.first);
        l.w().ledgerModel()->setSelectedRow(20);
        QTest::qWait(50);
        const QByteArray path = qgetenv("CARTOVANEL_SCREENSHOT");
        if (!path.isEmpty()) {
            QVERIFY(l.w().grab().save(QString::fromLocal8Bit(path)));
        }
        const QImage img = l.grid()->viewport()->grab().toImage();
        LedgerGridModel* m = l.w().ledgerModel();
        for (int column : {int(LedgerGridModel::DebitColumn), int(LedgerGridModel::CreditColumn)}) {
            QSet<int> rightEdges;
            const int left = l.grid()->columnViewportPosition(column);
            const int right = left + l.grid()->columnWidth(column);
            // Starts at the first visible row; rowAt() gives -1 when there is none, which ends the
            // loop at once.
            for (int row = l.grid()->rowAt(0); row >= 0 && row < m->rowCount(); ++row) {
                const int top = l.grid()->rowViewportPosition(row);
                // Skips rows too close to the image's lower edge to be scanned, and cells without
                // an amount, such as the credit cell of a debit or a filler row.
                if (top + 20 > img.height() || m->index(row, column).data().toString().isEmpty()) {
                    continue;
                }
                const QColor bg = img.pixelColor(left + 1, top + 3); // under the selected row's frame
                int edge = -1;
                // Scans from the column's right side towards the left and stops at the first pixel
                // column that holds something other than background: the right end of the amount.
                for (int x = right - 1; x > left && edge < 0; --x) {
                    for (int y = top + 3; y < top + 19; ++y) {
                        if (img.pixelColor(x, y) != bg) {
                            edge = x;
                            break;
                        }
                    }
                }
                QVERIFY(edge > left);
                rightEdges.insert(edge);
            }
            // Makes sure that something was measured; with an empty set, the iterators
            // dereferenced below would point past the end.
            QVERIFY(!rightEdges.isEmpty());
            // One pixel of difference is allowed between the right ends, since the last digits do
            // not all fill their width in the same way.
            QVERIFY2(*std::max_element(rightEdges.begin(), rightEdges.end()) -
                             *std::min_element(rightEdges.begin(), rightEdges.end()) <=
                         1,
                     "amounts are not right-aligned");
        }
        if (!path.isEmpty()) {
            QVERIFY(l.w().operationEntry().openExisting(l.w().ledgerModel()->selectedOperationId()));
            l.w().openEntryPanel();
            QTest::qWait(50);
            QVERIFY(l.w().grab().save(
                QString::fromLocal8Bit(path).replace(QStringLiteral(".png"), QStringLiteral("-panel.png"))));
        }
    }
};


// The user guide: opened on the first start only, then as the properties window says; without a
// browser the user is told where it is.
class GuideTest : public QObject {
    Q_OBJECT

    static void writeGuide(const WindowFixture& f) {
        // The directory has to exist first, because QFile creates a missing file but not its
        // folder. The file closes when g goes out of scope, so the page is written out before the
        // window looks for it.
        QDir().mkpath(f.root() + QStringLiteral("doc"));
        QFile g(f.root() + QStringLiteral("doc/index.html"));
        QVERIFY(g.open(QIODevice::WriteOnly));
        g.write("<html><body>Guide</body></html>");
    }
    // Shows a main window and lets its start-up timer run; returns the pages it opened.
    static int pagesOpenedAtStart(WindowFixture& f) {
        // The list is emptied first, so the result counts the pages of this start alone. The
        // window is local and is destroyed on return, which makes a further call another start on
        // the same settings.
        f.dialogs.openedUrls.clear();
        TMainForm form(*f.ctx);
        form.show();
        QTest::qWait(300);
        return static_cast<int>(f.dialogs.openedUrls.size());
    }

private Q_SLOTS:
    void firstStartOnlyThenTheCheckBox() {
        // Removing the settings file makes the first call a first start. That start opens the
        // guide and stores the choice, so the second call finds it and opens nothing.
        WindowFixture f;
        writeGuide(f);
        QFile::remove(f.core->paths.compteIni());
        QCOMPARE(pagesOpenedAtStart(f), 1);
        QCOMPARE(pagesOpenedAtStart(f), 0);
        QVERIFY(CompteIni::load(f.core->paths.compteIni()).ShowStartWebSiteStored);

        {
            TProperties props(*f.ctx, nullptr);
            auto* box = props.findChild<QCheckBox*>(QStringLiteral("Check_ShowStartWebSite"));
            QVERIFY(box);
            QCOMPARE(box->text(), QStringLiteral("Afficher le guide au démarrage"));
            // The first start has stored the box as off. Ticking it and pressing OK must save the
            // setting, which is read back from the settings file below.
            QVERIFY(!box->isChecked());
            box->setChecked(true);
            QTest::mouseClick(props.findChild<QPushButton*>(QStringLiteral("Btn_Ok")), Qt::LeftButton);
        }
        QVERIFY(CompteIni::load(f.core->paths.compteIni()).ShowStartWebSite);
        QCOMPARE(pagesOpenedAtStart(f), 1);
        // Checked a second time, because a choice made by the user has to last and not be used up
        // by the next start.
        QCOMPARE(pagesOpenedAtStart(f), 1);
    }

    // Opened by itself at start, a guide that no browser opens is noted in start.log, not in a box;
    // asked for through the Aide menu, it is said.
    void withoutABrowser() {
        WindowFixture f;
        writeGuide(f);
        QFile::remove(f.core->paths.compteIni());
        // The log of an earlier run is removed, so the text looked for below can only come from
        // this start.
        QFile::remove(f.core->paths.traceFile());
        // Makes the fixture report that no page could be opened, as on a machine without a
        // browser.
        f.dialogs.urlsOpen = false;
        f.dialogs.clear();
        TMainForm form(*f.ctx);
        form.show();
        QTest::qWait(300);
        QCOMPARE(f.dialogs.texts(QStringLiteral("openUrl")).size(), 1); // tried, at start
        QVERIFY(f.dialogs.texts(QStringLiteral("information")).isEmpty());
        QVERIFY(f.dialogs.texts(QStringLiteral("error")).isEmpty());
        const QString log = f.core->log.readAll();
        QVERIFY2(log.contains(QStringLiteral("Aucun navigateur")), qPrintable(log));
        // The path appears in the message with the platform's own separators, so the expected text
        // is converted in the same way.
        QVERIFY2(log.contains(QDir::toNativeSeparators(f.core->paths.helpFile())), qPrintable(log));

        // Forgets the calls recorded at start, so the information read next can only come from the
        // menu command.
        f.dialogs.clear();
        form.action(QStringLiteral("Popup_Help_Doc"))->trigger();
        const QString said = f.dialogs.last(QStringLiteral("information"));
        QVERIFY2(said.contains(QStringLiteral("Aucun navigateur")), qPrintable(said));
        QVERIFY2(said.contains(QDir::toNativeSeparators(f.core->paths.helpFile())), qPrintable(said));
    }
};

// Both classes carry Q_OBJECT in a .cpp file, so the output of moc for them has to be included
// after their definitions, as done on the last line.
CARTOVANEL_TEST(MainWindowTest)
CARTOVANEL_TEST(GuideTest)
#include "MainWindowTest.moc"
