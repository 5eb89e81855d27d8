// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/windows/LedgerGridModel.h"
#include "data/BankRows.h"
#include "app/windows/MiniChart.h"
#include "app/windows/TMainForm.h"
#include "data/Format.h"
#include "data/Rows.h"
#include "ledger/Ledger.h"
#include "data/Clock.h"
#include "data/DataModules.h"
#include "data/Session.h"
#include "support/windows/WindowFixture.h"
#include "support/TestMain.h"
#include "ui/windows/CommandIds.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

Q_DECLARE_METATYPE(OperationCriteria)

namespace {

// What the window shows of the ledger: every grid row's texts, the selection, the counter, the
// balances and the chart's figures.
struct Shown {
    QStringList rows;
    int selectedRow = -1;
    qint64 selectedId = -1;
    QString counter, real, estimated, notChecked;
    std::vector<AccountEvolution::Point> daily, balance, debit, credit;
    double opening = 0;
};

QString rowText(const LedgerGridModel& m, int r) {
    QStringList cells;
    for (int c = 0; c < LedgerGridModel::ColumnCount; ++c) {
        cells << m.index(r, c).data().toString();
    }
    cells << m.index(r, 0).data(LedgerGridModel::CategoryRole).toString()
          << m.index(r, 0).data(LedgerGridModel::CheckedDateRole).toString()
          << (m.index(r, 0).data(LedgerGridModel::FillerRole).toBool() ? QStringLiteral("filler")
                                                                       : QString());
    return cells.join(QLatin1Char('|'));
}

void comparePoints(const std::vector<AccountEvolution::Point>& a,
                   const std::vector<AccountEvolution::Point>& b) {
    QCOMPARE(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        QCOMPARE(a[i].date, b[i].date);
        QVERIFY(std::abs(a[i].value - b[i].value) < 0.005);
    }
}

struct Window {
    WindowFixture f;
    qint64 folder = -1, account = -1;
    std::unique_ptr<TMainForm> form;

    // extra: that many more operations of last year, enough to fill the grid and go past it.
    explicit Window(int extra = 0) {
        folder = f.addFolder(QStringLiteral("Famille"), false);
        BankAccountRow a = f.bank().newBankAccount();
        a.Id_File = folder;
        a.Title = QStringLiteral("Compte courant");
        account = BankRows(f.bank()).insertBankAccount(a);
        const int year = QDate::currentDate().year();
        struct Seed {
            QDate date;
            const char* title;
            const char* type;
            const char* reference;
            const char* category;
            double amount;
            bool checked;
        };
        const Seed seeds[] = {
            {QDate(year - 1, 12, 30), "SOLDE INITIAL", "", "", "", 800, true},
            {QDate(year, 1, 5), "Loyer", "Prélèvement", "", "Logement", -650, true},
            {QDate(year, 1, 5), "loyer", "prélèvement", "", "Logement", -10, false},
            {QDate(year, 1, 12), "Électricité", "Prélèvement", "", "Logement/Électricité", -80.4, true},
            {QDate(year, 1, 20), "Boulangerie", "Carte", "", "Alimentation", -4.5, false},
            {QDate(year, 1, 28), "Salaire", "Virement", "", "Salaire", 1850, true},
            {QDate(year, 2, 2), "Alimentation", "Chèque", "0000012", "Alimentation", -62.3, false},
            {QDate(year - 1, 6, 1), "Ancien", "Carte", "", "", -20, true},
        };
        std::vector<Seed> all(std::begin(seeds), std::end(seeds));
        for (int i = 0; i < extra; ++i) {
            all.push_back({QDate(year - 1, 1, 1).addDays(i), "Courses", "Carte", "", "Alimentation", -1.25, i % 2 == 0});
        }
        double real = 0, estimated = 0;
        for (const Seed& s : all) {
            BankOperationRow o = f.bank().newBankOperation();
            o.Id_File = folder;
            o.Id_Bank = account;
            o.OperationDate = s.date;
            o.Title = QString::fromUtf8(s.title);
            o.OperationType = QString::fromUtf8(s.type);
            o.Reference = QString::fromUtf8(s.reference);
            o.Category = QString::fromUtf8(s.category);
            o.Amount = s.amount;
            o.Checked = s.checked;
            o.CheckedDate = s.checked ? s.date.addDays(2) : QDate();
            o.Id_Automatic = qstrcmp(s.title, "SOLDE INITIAL") == 0 ? -99 : -1;
            BankRows(f.bank()).insertBankOperation(o);
            estimated += s.amount;
            real += s.checked ? s.amount : 0;
        }
        f.db().execute(QStringLiteral("UPDATE BANKACCOUNT SET RealBalance=?, EstimatedBalance=? WHERE Id=?"),
                       {real, estimated, account});
        form = std::make_unique<TMainForm>(*f.ctx);
        form->show();
        form->resize(1200, 800);
        QTest::qWait(20);
        form->OpenFolder(folder, QStringLiteral("Famille"));
    }

    template <class T> T* child(const char* name) {
        T* w = form->findChild<T*>(QLatin1String(name));
        if (!w) {
            qFatal("no %s", name);
        }
        return w;
    }
    void click(const char* button) { QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton); }
    void type(const char* field, const QString& text) {
        QLineEdit* e = child<QLineEdit>(field);
        e->selectAll();
        QTest::keyClicks(e, text);
    }

    Shown shown() {
        Shown s;
        const LedgerGridModel& m = *form->ledgerModel();
        for (int r = 0; r < m.rowCount(); ++r) {
            s.rows << rowText(m, r);
        }
        s.selectedRow = form->ledgerModel()->selectedRow();
        s.selectedId = form->ledgerModel()->selectedOperationId();
        s.counter = child<QLabel>("Lab_BankOperationCount")->text();
        s.real = child<QLabel>("Lab_RealBalance")->text();
        s.estimated = child<QLabel>("Lab_EstimatedBalance")->text();
        s.notChecked = child<QLabel>("Lab_NotChecked")->text();
        const AccountEvolution& ev = form->findChild<MiniChart*>()->evolution();
        s.daily = ev.dailyBalance;
        s.balance = ev.balance;
        s.debit = ev.debit;
        s.credit = ev.credit;
        s.opening = ev.openingBalance;
        return s;
    }

    // What the window shows after the command, against what a full reload of the account shows, and
    // stored balances against the sums of the rows.
    void compareWithFreshReload(const char* step) {
        const Shown after = shown();
        const auto [real, estimated] = form->ledger().recomputeBalances(account);
        const QString cur = f.session().currencySymbol;
        QCOMPARE(after.real, Format::money(real, cur));
        QCOMPARE(after.estimated, Format::money(estimated, cur));
        QCOMPARE(after.notChecked, Format::money(estimated - real, cur));
        const auto stored = f.bank().bankAccount(account);
        QVERIFY(stored && std::abs(stored->EstimatedBalance - estimated) < 0.005);
        QVERIFY(stored && std::abs(stored->RealBalance - real) < 0.005);

        form->ledger().RefreshOperationList(form->ledger().session().accountId(), after.selectedId, true);
        const Shown fresh = shown();
        QVERIFY2(after.rows == fresh.rows, step);
        QCOMPARE(after.counter, fresh.counter);
        if (after.selectedId >= 0) {
            QCOMPARE(after.selectedId, fresh.selectedId);
            QCOMPARE(after.selectedRow, fresh.selectedRow);
        }
        QVERIFY(std::abs(after.opening - fresh.opening) < 0.005);
        comparePoints(after.daily, fresh.daily);
        comparePoints(after.balance, fresh.balance);
        comparePoints(after.debit, fresh.debit);
        comparePoints(after.credit, fresh.credit);
    }

    // Selects the line of the ledger whose title is given; false when the ledger does not show it.
    bool select(const QString& title) {
        const auto& lines = form->ledger().lines();
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].Title == title) {
                form->ledgerModel()->setSelectedRow(static_cast<int>(i));
                return true;
            }
        }
        return false;
    }
};

} // namespace

class LedgerFollowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Booking, editing (amount, date, title), checking and deleting through the window's own controls
    // move only the lines concerned, yet the grid, the selection, the counter, the balances and the
    // chart are those of a full reload, whatever the sort and the filter.
    void commandsMatchAFullReload_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("direction");
        QTest::addColumn<OperationCriteria>("filter");
        QTest::addColumn<int>("extra");
        const OperationCriteria all;
        OperationCriteria checkedOnly;
        checkedOnly.uncheckedWanted = false;
        OperationCriteria uncheckedOnly;
        uncheckedOnly.checkedWanted = false;
        OperationCriteria titleLike;
        titleLike.title = QStringLiteral("%o%");
        OperationCriteria debits;
        debits.debitOn = true;
        debits.debitFrom = 5;
        debits.debitTo = 100;
        QTest::newRow("date, all") << "OperationDate"
                                   << "ASC" << all << 0;
        QTest::newRow("date desc, unchecked") << "OperationDate"
                                              << "DESC" << uncheckedOnly << 0;
        QTest::newRow("title, all") << "Title"
                                    << "ASC" << all << 0;
        QTest::newRow("title desc, like") << "Title"
                                          << "DESC" << titleLike << 0;
        QTest::newRow("amount, debits 5-100") << "Amount"
                                              << "ASC" << debits << 0;
        QTest::newRow("category desc, checked") << "Category"
                                                << "DESC" << checkedOnly << 0;
        QTest::newRow("checked, all") << "Checked"
                                      << "ASC" << all << 0;
        QTest::newRow("checked date desc, all") << "CheckedDate"
                                                << "DESC" << all << 0;
        // Past the grid's height: 47 lines end with one empty row, so booking adds a block of empty
        // rows and the deletion takes it back; with 48 both leave the row count as it is.
        QTest::newRow("date, grid overfull, rows come and go") << "OperationDate"
                                                               << "ASC" << all << 39;
        QTest::newRow("date desc, grid overfull, rows kept") << "OperationDate"
                                                             << "DESC" << all << 40;
        QTest::newRow("reference, unchecked") << "Reference"
                                              << "ASC" << uncheckedOnly << 0;
        QTest::newRow("type desc, all") << "OperationType"
                                        << "DESC" << all << 0;
        // Past the grid's height: 47 lines end with one empty row, so booking adds a block of empty
        // rows and the deletion takes it back; with 48 both leave the row count as it is.
        QTest::newRow("date, grid overfull, rows come and go") << "OperationDate"
                                                               << "ASC" << all << 39;
        QTest::newRow("date desc, grid overfull, rows kept") << "OperationDate"
                                                             << "DESC" << all << 40;
    }
    void commandsMatchAFullReload() {
        QFETCH(QString, column);
        QFETCH(QString, direction);
        QFETCH(OperationCriteria, filter);
        QFETCH(int, extra);
        Window w(extra);
        Session& s = w.f.session();
        s.sortColumn = *sortColumnFromName(column);
        s.sortDirection = direction == QLatin1String("DESC") ? SortDirection::Descending : SortDirection::Ascending;
        s.ledgerFilter = filter;
        w.form->ledger().RefreshOperationList(w.form->ledger().session().accountId(), -1, true);
        w.compareWithFreshReload("start");

        // Booking in the entry line.
        w.click("Btn_BankOperation_Add");
        QVERIFY(w.form->entryPanelOpen());
        w.type("Ed_BankOperationDate", QDate::currentDate().addDays(-3).toString(QStringLiteral("ddMMyyyy")));
        w.type("Ed_BankOperationTitle", QStringLiteral("Pharmacie"));
        w.type("Ed_BankOperationFlow", QStringLiteral("23,90"));
        w.click("Btn_BankOperation_Save");
        QVERIFY(!w.form->entryPanelOpen());
        w.compareWithFreshReload("booked");

        // A new amount, then a new date and title on an existing line.
        if (w.select(QStringLiteral("Boulangerie"))) {
            w.click("Btn_BankOperation_Modify");
            QVERIFY(w.form->entryPanelOpen());
            w.type("Ed_BankOperationFlow", QStringLiteral("14,20"));
            w.click("Btn_BankOperation_Save");
            w.compareWithFreshReload("amount edited");
        }
        if (w.select(QStringLiteral("Électricité"))) {
            w.click("Btn_BankOperation_Modify");
            w.type("Ed_BankOperationDate",
                   QDate(QDate::currentDate().year() - 1, 11, 3).toString(QStringLiteral("ddMMyyyy")));
            w.type("Ed_BankOperationTitle", QStringLiteral("Gaz"));
            w.click("Btn_BankOperation_Save");
            w.compareWithFreshReload("date and title edited");
        }

        // A check toggled, then a deletion with its confirmation answered.
        if (w.select(QStringLiteral("loyer"))) {
            w.click("Btn_BankOperation_Check");
            w.compareWithFreshReload("checked");
        }
        if (w.select(QStringLiteral("Salaire"))) {
            const qint64 deleted = w.form->ledgerModel()->selectedOperationId();
            w.f.dialogs.confirmAnswers.enqueue(true);
            // The grid is told of rows gone only when the ledger's row count changes: otherwise the
            // lines under the deleted one are drawn again in place.
            const LedgerGridModel* model = w.form->ledgerModel();
            QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
            const int rowsBefore = model->rowCount();
            w.click("Btn_BankOperation_Delete");
            QCOMPARE(model->rowCount(), model->rowsFor(static_cast<int>(w.form->ledger().lines().size())));
            QCOMPARE(removed.count(), model->rowCount() == rowsBefore ? 0 : 1);
            if (extra > 0) {
                QCOMPARE(removed.count(), extra == 39 ? 1 : 0);
            }
            QVERIFY(!w.f.bank().bankOperation(deleted));
            QVERIFY(w.form->ledgerModel()->selectedOperationId() != deleted);
            w.compareWithFreshReload("deleted");
        }
    }

    // "Annuler" and "Rétablir" at the head of the Opérations menu name the folder's next steps; each
    // undo and redo, by the menu or by Ctrl+Z / Ctrl+Y, leaves the grid, the balances and the chart as
    // a full reload shows them, and a new command drops what could be redone.
    void undoAndRedoMatchAFullReload_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("direction");
        QTest::newRow("date") << "OperationDate"
                              << "ASC";
        QTest::newRow("title desc") << "Title"
                                    << "DESC";
        QTest::newRow("checked") << "Checked"
                                 << "ASC";
    }
    void undoAndRedoMatchAFullReload() {
        QFETCH(QString, column);
        QFETCH(QString, direction);
        Window w;
        Session& s = w.f.session();
        s.sortColumn = *sortColumnFromName(column);
        s.sortDirection = direction == QLatin1String("DESC") ? SortDirection::Descending : SortDirection::Ascending;
        w.form->ledger().RefreshOperationList(w.account, -1, true);
        // The rows the fixture wrote are steps too; the test starts from a journal of its own.
        w.f.db().execute(QStringLiteral("DELETE FROM JOURNAL"));
        w.form->refreshState();
        QAction* undo = w.form->action(cmd::OperationUndo);
        QAction* redo = w.form->action(cmd::OperationRedo);
        QCOMPARE(w.form->menu(cmd::OperationMenu)->actions().first(), undo);
        QVERIFY(!undo->isEnabled());
        QCOMPARE(undo->text(), QStringLiteral("&Annuler"));
        const Shown start = w.shown();

        w.click("Btn_BankOperation_Add");
        w.type("Ed_BankOperationDate", QDate::currentDate().addDays(-3).toString(QStringLiteral("ddMMyyyy")));
        w.type("Ed_BankOperationTitle", QStringLiteral("Pharmacie"));
        w.type("Ed_BankOperationFlow", QStringLiteral("23,90"));
        w.click("Btn_BankOperation_Save");
        QVERIFY(w.select(QStringLiteral("Loyer")));
        w.click("Btn_BankOperation_Check");
        QVERIFY(w.select(QStringLiteral("Salaire")));
        w.f.dialogs.confirmAnswers.enqueue(true);
        w.click("Btn_BankOperation_Delete");
        const Shown done = w.shown();
        QCOMPARE(undo->text(), QStringLiteral("&Annuler : suppression de « Salaire »"));
        QVERIFY(undo->isEnabled());
        QVERIFY(!redo->isEnabled());

        undo->trigger();
        w.compareWithFreshReload("deletion undone");
        QCOMPARE(undo->text(), QStringLiteral("&Annuler : dépointage de « Loyer »"));
        QCOMPARE(redo->text(), QStringLiteral("&Rétablir : suppression de « Salaire »"));
        w.form->activateWindow();
        QTest::keyClick(w.form.get(), Qt::Key_Z, Qt::ControlModifier);
        w.compareWithFreshReload("check undone");
        undo->trigger();
        w.compareWithFreshReload("booking undone");
        QCOMPARE(w.shown().rows, start.rows);
        QCOMPARE(w.shown().real, start.real);
        QVERIFY(!undo->isEnabled());

        QTest::keyClick(w.form.get(), Qt::Key_Y, Qt::ControlModifier);
        w.compareWithFreshReload("booking redone");
        redo->trigger();
        redo->trigger();
        w.compareWithFreshReload("all redone");
        QCOMPARE(w.shown().rows, done.rows);
        QCOMPARE(w.shown().estimated, done.estimated);
        QVERIFY(!redo->isEnabled());

        undo->trigger();
        QVERIFY(redo->isEnabled());
        QVERIFY(w.select(QStringLiteral("Loyer")));
        w.click("Btn_BankOperation_Check");
        QVERIFY(!redo->isEnabled());
        QCOMPARE(redo->text(), QStringLiteral("&Rétablir"));
        w.compareWithFreshReload("new command after an undo");
    }

    // Another program (a second connection to the same database) changed the line after this window
    // showed it: deleting, ticking or saving an edit of it is refused with the program's sentence,
    // nothing of it is written, and the line and the balances show what is stored now.
    void changedElsewhereRefused_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("delete") << "delete";
        QTest::newRow("check") << "check";
        QTest::newRow("edit") << "edit";
    }
    void changedElsewhereRefused() {
        QFETCH(QString, command);
        Window w;
        QVERIFY(w.select(QStringLiteral("Boulangerie")));
        const qint64 id = w.form->ledgerModel()->selectedOperationId();
        if (command == QLatin1String("edit")) {
            w.click("Btn_BankOperation_Modify");
            QVERIFY(w.form->entryPanelOpen());
            w.type("Ed_BankOperationFlow", QStringLiteral("5,10"));
        }
        {
            Database other(QStringLiteral("other_program"));
            other.open(w.f.db().path());
            Session s;
            SystemClock clock;
            TDataModuleBank otherBank(other, s, clock);
            Ledger otherLedger(otherBank, nullptr);
            BankOperationRow changed = *otherBank.bankOperation(id);
            changed.Amount = -7.25;
            changed.Title = QStringLiteral("Boulangerie du coin");
            QVERIFY(otherLedger.amendOperation(changed));
        }
        w.f.dialogs.confirmAnswers.enqueue(true);
        if (command == QLatin1String("delete")) {
            w.click("Btn_BankOperation_Delete");
        } else if (command == QLatin1String("check")) {
            w.click("Btn_BankOperation_Check");
        } else {
            w.click("Btn_BankOperation_Save");
            QVERIFY(!w.form->entryPanelOpen());
        }
        QCOMPARE(w.f.dialogs.last("error"), QStringLiteral("Cette opération a été modifiée sur un autre poste"));
        const std::optional<BankOperationRow> stored = w.f.bank().bankOperation(id);
        QVERIFY(stored);
        QCOMPARE(stored->Amount, -7.25);
        QCOMPARE(stored->Checked, false);
        // The line was read again: the other program's values are on screen, at their place.
        const int row = w.form->ledger().indexOfLine(id);
        QVERIFY(row >= 0);
        QCOMPARE(w.form->ledger().lines()[static_cast<size_t>(row)].Title, QStringLiteral("Boulangerie du coin"));
        w.compareWithFreshReload("changed elsewhere");
        // Shown as it is now, the line takes the same command.
        QVERIFY(w.select(QStringLiteral("Boulangerie du coin")));
        w.click("Btn_BankOperation_Check");
        QCOMPARE(w.f.bank().bankOperation(id)->Checked, true);
    }
};

CARTOVANEL_TEST(LedgerFollowTest)
#include "LedgerFollowTest.moc"
