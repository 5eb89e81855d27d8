// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/windows/LedgerGridModel.h"
#include "app/windows/TMainForm.h"
#include "data/Database.h"
#include "data/Format.h"
#include "data/Session.h"
#include "ledger/Ledger.h"
#include "support/TestMain.h"
#include "support/ToldChanges.h"
#include "support/windows/WindowFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace {

// The main window on a folder whose account has a few operations, made through the ledger's verbs.
struct Window {
    // Declared ahead of form, so it is destroyed after it: the window is built on *f.ctx and has
    // to go first.
    WindowFixture f;
    qint64 folder = -1, account = -1;
    // Operation ids by title, filled by the constructor and read by select(). Seeds need distinct
    // titles, since a second one with the same title would overwrite the first id.
    std::map<QString, qint64> ids;
    std::unique_ptr<TMainForm> form;

    // The order matters: folder, account and operations are written first, and the form is then
    // created and opened on them, so the seeding is over before a test starts to listen for
    // changes.
    Window() {
        folder = f.addFolder(QStringLiteral("Famille"), true);
        {
            Ledger ledger(f.bank(), &f.dm1());
            BankAccountRow a = f.bank().newBankAccount();
            a.Title = QStringLiteral("Compte courant");
            account = ledger.createBankAccount(a, false, 800);
            const std::pair<const char*, double> seeds[] = {{"Loyer", -650}, {"Boulangerie", -4.5}, {"Salaire", 1850}};
            for (const auto& [title, amount] : seeds) {
                BankOperationRow o = f.bank().newBankOperation();
                o.Id_Bank = account;
                o.Title = QString::fromUtf8(title);
                o.Amount = amount;
                // Relative to today, so the seeds are ten days old whenever the test runs.
                o.OperationDate = QDate::currentDate().addDays(-10);
                ids[o.Title] = ledger.InsertBankOperation(o);
            }
        }
        form = std::make_unique<TMainForm>(*f.ctx);
        form->show();
        form->resize(1200, 800);
        form->OpenFolder(folder, QStringLiteral("Famille"));
    }
    // Looks a widget up by object name and type. A missing one ends the whole run through qFatal,
    // so callers use the result without a null check.
    template <class T> T* child(const char* name) {
        T* w = form->findChild<T*>(QLatin1String(name));
        if (!w) {
            qFatal("no %s", name);
        }
        return w;
    }
    void click(const char* button) { QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton); }
    // Replaces the field's text: with everything selected, the first key typed overwrites the old
    // content. The keys go through the widget's own event handling, as a user's would.
    void type(const char* field, const QString& text) {
        QLineEdit* e = child<QLineEdit>(field);
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    // A failed QVERIFY only returns from this helper: the command that called it goes on, and the
    // test has to ask currentTestFailed() afterwards. An unknown title throws from at().
    void select(const char* title) {
        QVERIFY(form->ledgerModel()->goToOperation(ids.at(QString::fromUtf8(title))) >= 0);
    }
    // Takes a comparable picture of the operations, one joined string per id. A change to a column
    // outside this SELECT goes unnoticed when two pictures are compared.
    std::map<qint64, QString> operationRows() const {
        std::map<qint64, QString> rows;
        QSqlQuery q = f.db().exec(QStringLiteral("SELECT Id, Amount, Checked, Title, OperationDate FROM BANKOPERATION"));
        while (q.next()) {
            rows[q.value(0).toLongLong()] = QStringLiteral("%1|%2|%3|%4").arg(
                q.value(1).toString(), q.value(2).toString(), q.value(3).toString(), q.value(4).toString());
        }
        return rows;
    }
};

// The window's commands that write, by the controls a user works.
const std::map<QString, std::function<void(Window&)>>& commands() {
    // Each key serves twice, as the name of the data row and as the lookup key in the test.
    static const std::map<QString, std::function<void(Window&)>> all = {
        {"entry line: new operation",
         [](Window& w) {
             w.click("Btn_BankOperation_Add");
             w.type("Ed_BankOperationTitle", QStringLiteral("Pharmacie"));
             w.type("Ed_BankOperationFlow", QStringLiteral("23,90"));
             w.click("Btn_BankOperation_Save");
         }},
        {"entry line: amount edited",
         [](Window& w) {
             w.select("Boulangerie");
             w.click("Btn_BankOperation_Modify");
             w.type("Ed_BankOperationFlow", QStringLiteral("14,20"));
             w.click("Btn_BankOperation_Save");
         }},
        {"Pointer",
         [](Window& w) {
             w.select("Loyer");
             w.click("Btn_BankOperation_Check");
         }},
        {"Supprimer",
         [](Window& w) {
             w.select("Salaire");
             // Queued before the click, because mouseClick returns only once the button's handler
             // has run, and the answer must be waiting by then.
             w.f.dialogs.confirmAnswers.enqueue(true);
             w.click("Btn_BankOperation_Delete");
         }},
    };
    return all;
}

using testsupport::sorted;
using testsupport::Told;

} // namespace

// Each data row gets its own Window, so no command sees what another one wrote. The expected ids
// are not written down: they come from comparing the table before and after the command, and are
// then held against what was told.
class WindowWritesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // After each command the stored balances are the sums of the operations and the window shows
    // them; each command is told once, naming the operations it added, changed or removed.
    void commandsTellTheirIds_data() {
        QTest::addColumn<QString>("command");
        for (const auto& [name, run] : commands()) {
            QTest::newRow(qPrintable(name)) << name;
        }
    }
    void commandsTellTheirIds() {
        QFETCH(QString, command);
        Window w;
        const auto before = w.operationRows();
        // Made after the window, so the seeding is not counted, and before the command, so its
        // change is.
        Told told(w.f.db());
        commands().at(command)(w);
        // A check that failed inside the command did not stop this function; without this return,
        // later failures would hide the first cause.
        if (QTest::currentTestFailed()) {
            return;
        }
        const auto after = w.operationRows();
        QList<qint64> added, changed, removed;
        for (const auto& [id, row] : after) {
            // An id unknown before goes to added, a known one provisionally to changed. For the
            // new operation, the seeded ids pass through changed and come out again below, and the
            // new id alone stays, in added.
            const auto was = before.find(id);
            (was == before.end() ? added : changed) << id;
            // The row reads the same as before, so the id just appended is taken back.
            if (was != before.end() && was->second == row) {
                changed.removeLast();
            }
        }
        for (const auto& [id, row] : before) {
            if (!after.count(id)) {
                removed << id;
            }
        }
        QCOMPARE(told.times, 1);
        // Only the told lists need sorting: the expected ones were filled by walking maps in
        // ascending id order.
        QCOMPARE(sorted(told.all.operationsAdded()), added);
        QCOMPARE(sorted(told.all.operationsChanged()), changed);
        QCOMPARE(sorted(told.all.operationsRemoved()), removed);
        QCOMPARE(told.all.balancesChanged(), QList<qint64>{w.account});

        // The sums are recomputed by SQL, independently of the stored columns. TOTAL gives 0.0
        // where SUM would give NULL, so an account with no matching row still compares as a
        // number.
        QSqlQuery q = w.f.db().exec(
            QStringLiteral("SELECT RealBalance, EstimatedBalance, "
                           "(SELECT TOTAL(CASE WHEN Checked<>0 THEN Amount ELSE 0 END) FROM BANKOPERATION WHERE Id_Bank=?), "
                           "(SELECT TOTAL(Amount) FROM BANKOPERATION WHERE Id_Bank=?) FROM BANKACCOUNT WHERE Id=?"),
            {w.account, w.account, w.account});
        QVERIFY(q.next());
        // Amounts are doubles, so equality is taken to within half a cent.
        QVERIFY(std::abs(q.value(0).toDouble() - q.value(2).toDouble()) < 0.005);
        QVERIFY(std::abs(q.value(1).toDouble() - q.value(3).toDouble()) < 0.005);
        const QString symbol = w.f.session().currencySymbol;
        // The label is compared with the stored balance passed through Format::money, so rounding
        // and currency symbol follow the same rule on both sides.
        QCOMPARE(w.child<QLabel>("Lab_RealBalance")->text(), Format::money(q.value(0).toDouble(), symbol));
        QCOMPARE(w.child<QLabel>("Lab_EstimatedBalance")->text(), Format::money(q.value(1).toDouble(), symbol));
    }
};

CARTOVANEL_TEST(WindowWritesTest)
#include "WindowWritesTest.moc"
