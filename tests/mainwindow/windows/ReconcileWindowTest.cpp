// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/windows/TMainForm.h"
#include "data/Format.h"
#include "ledger/Ledger.h"
#include "ledger/Reconciliation.h"
#include "ledger/windows/TReconcilePanel.h"
#include "support/TestMain.h"
#include "support/windows/WindowFixture.h"
#include "ui/windows/CommandIds.h"

#include <QAction>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

namespace {

// A main window open on a freshly seeded folder, built anew by each test. The constructor writes
// the rows first and only then creates the form, so the window loads them from the bank. Members
// are destroyed in reverse order, so `form` goes before `f`, whose context it was built on.
struct Window {
    WindowFixture f;
    qint64 folder = -1, account = -1;
    std::vector<qint64> ops;
    std::unique_ptr<TMainForm> form;

    Window() {
        // The clock is set before anything is seeded; 10 April 2026 falls after the last
        // operation, dated 9 April.
        f.clock->set(QDateTime(QDate(2026, 4, 10), QTime(9, 0)));
        folder = f.addFolder(QStringLiteral("Famille"), false);
        {
            // The session points at the folder only while the rows are written. It is put back to
            // -1 before the form exists, so that OpenFolder starts with no folder open.
            f.session().setFolder(folder, QStringLiteral("Famille"));
            Ledger ledger(f.bank(), &f.dm1());
            BankAccountRow r = f.bank().newBankAccount();
            r.Title = QStringLiteral("Compte courant");
            r.BeginDate = QDate(2026, 1, 1);
            account = ledger.createBankAccount(r, false, 1000);
            // The amounts must all be written as doubles: the braced list needs one tuple type,
            // and a plain -700 would make an int tuple that does not compile beside 2100.5.
            for (const auto& [day, title, amount] : {std::tuple{2, "Loyer mars", -700.0}, std::tuple{5, "Salaire", 2100.5},
                                                     std::tuple{40, "Loyer avril", -700.0}}) {
                BankOperationRow o;
                o.Id_File = folder;
                o.Id_Bank = account;
                o.Title = QString::fromUtf8(title);
                o.Amount = amount;
                // `day` counts from 1 March as day 1: 2 gives 2 March, 5 gives 5 March and 40
                // gives 9 April, beyond a statement dated 31 March.
                o.OperationDate = QDate(2026, 3, 1).addDays(day - 1);
                // The ids keep the list's order: ops[0] is "Loyer mars", ops[1] "Salaire", ops[2]
                // "Loyer avril".
                ops.push_back(ledger.InsertBankOperation(o));
            }
            f.session().setFolder(-1, {});
        }
        form = std::make_unique<TMainForm>(*f.ctx);
        form->show();
        form->resize(1200, 800);
        QTest::qWait(20);
        form->OpenFolder(folder, QStringLiteral("Famille"));
        form->ledger().RefreshBankAccount(account);
    }
    // Finds a widget by object name at any depth under the form. A missing one aborts the whole
    // run through qFatal, so callers use the result without a null check.
    template <class T> T* child(const char* name) {
        T* w = form->findChild<T*>(QLatin1String(name));
        if (!w) {
            qFatal("no %s", name);
        }
        return w;
    }
    void type(const char* field, const QString& text) {
        QLineEdit* e = child<QLineEdit>(field);
        // With the old text selected, the first key typed replaces it instead of adding to it.
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    // Flips the check box of the first row whose column 1 holds `title`, so a second call unticks
    // it and titles must be distinct. It goes through the model's setData, not a mouse click. By
    // default QFAIL returns only from this helper: the failure is recorded, but the calling test
    // goes on.
    void tick(const QString& title) {
        auto* grid = child<QTableView>("Grid_StatementOperations");
        QAbstractItemModel* m = grid->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            if (m->index(r, 1).data().toString() == title) {
                const bool on = m->index(r, 0).data(Qt::CheckStateRole).toInt() != Qt::Checked;
                m->setData(m->index(r, 0), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no line %1").arg(title)));
    }
    QString difference() { return child<QLabel>("Lab_StatementDifference")->text(); }
};

} // namespace

class ReconcileWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // From the ledger's button to "Terminer": the panel proposes the first statement on the opening
    // balance, lists the operations up to the statement's date, moves the difference at each tick, and
    // ends at 0,00; a stopped statement is taken up again; a difference left is adjusted once confirmed.
    void reconcileFromTheLedger() {
        Window w;
        QTest::mouseClick(w.child<QPushButton>("Btn_BankOperation_Reconcile"), Qt::LeftButton);
        auto* dock = w.child<QDockWidget>("Dock_Reconcile");
        QVERIFY(dock->isVisible());
        QCOMPARE(w.child<QLineEdit>("Ed_OpeningBalance")->text(), QStringLiteral("1000,00"));
        w.type("Ed_StatementDate", QStringLiteral("31032026"));
        w.type("Ed_ClosingBalance", QStringLiteral("2400,50"));
        QTest::mouseClick(w.child<QPushButton>("Btn_StatementStart"), Qt::LeftButton);
        // "Loyer avril", dated 9 April, falls after the statement's 31 March.
        QCOMPARE(w.child<QTableView>("Grid_StatementOperations")->model()->rowCount(), 2); // not "Loyer avril"
        const QString euro = w.f.session().currencySymbol;
        // Nothing is ticked yet, so the difference is closing less opening: 2400,50 - 1000,00 =
        // 1400,50.
        QCOMPARE(w.difference(), QStringLiteral("Différence : ") + Format::money(1400.5, euro));
        w.tick(QStringLiteral("Loyer mars"));
        // Ticking an expense raises the difference: 1400,50 - (-700,00) = 2100,50, which is
        // exactly the salary still to tick.
        QCOMPARE(w.difference(), QStringLiteral("Différence : ") + Format::money(2100.5, euro));
        // The tick is already in the bank here, before the statement is finished.
        QVERIFY(w.f.bank().bankOperation(w.ops[0])->Checked);
        if (const QByteArray dir = qgetenv("CARTOVANEL_SCREENSHOT_DIR"); !dir.isEmpty()) {
            w.form->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/reconcile.png"));
        }

        // Stopped, then taken up again.
        QTest::mouseClick(w.child<QPushButton>("Btn_StatementStop"), Qt::LeftButton);
        QVERIFY(!dock->isVisible());
        // Taken up through the menu action this time, not the button; the unchanged 2100,50 shows
        // that the tick outlived the stop.
        w.form->action(cmd::OperationReconcile)->trigger();
        QVERIFY(dock->isVisible());
        QCOMPARE(w.difference(), QStringLiteral("Différence : ") + Format::money(2100.5, euro));
        w.tick(QStringLiteral("Salaire"));
        QCOMPARE(w.difference(), QStringLiteral("Différence : ") + Format::money(0, euro));
        QCOMPARE(w.child<QPushButton>("Btn_StatementFinish")->text(), QStringLiteral("Terminer"));
        QTest::mouseClick(w.child<QPushButton>("Btn_StatementFinish"), Qt::LeftButton);
        QVERIFY(!dock->isVisible());
        // With a difference of zero, finishing asks nothing.
        QVERIFY(w.f.dialogs.texts(QStringLiteral("confirm")).isEmpty());
        QCOMPARE(statementsOf(w.form->ledger(), w.account).front().State, int(BankStatement::Reconciled));

        // The second statement, ended with a difference: the adjustment after a Yes.
        w.form->action(cmd::OperationReconcile)->trigger();
        // The second statement opens on the closing balance of the first.
        QCOMPARE(w.child<QLineEdit>("Ed_OpeningBalance")->text(), QStringLiteral("2400,50"));
        w.type("Ed_StatementDate", QStringLiteral("10042026"));
        // Opening 2400,50 less the 700,00 of "Loyer avril" makes 1700,50, so a closing balance of
        // 1690,00 leaves -10,50 to adjust.
        w.type("Ed_ClosingBalance", QStringLiteral("1690,00"));
        QTest::mouseClick(w.child<QPushButton>("Btn_StatementStart"), Qt::LeftButton);
        w.tick(QStringLiteral("Loyer avril"));
        // Answers are queued before the click, because the question is asked and answered while
        // the click is handled. The No leaves the panel open for a second try.
        w.f.dialogs.confirmAnswers.enqueue(false);
        QTest::mouseClick(w.child<QPushButton>("Btn_StatementFinish"), Qt::LeftButton);
        QVERIFY(dock->isVisible());
        w.f.dialogs.confirmAnswers.enqueue(true);
        QTest::mouseClick(w.child<QPushButton>("Btn_StatementFinish"), Qt::LeftButton);
        QVERIFY(w.f.dialogs.last(QStringLiteral("confirm")).contains(QStringLiteral("Ajustement de rapprochement")));
        // Exactly one row: the refused attempt wrote no adjustment.
        QCOMPARE(w.f.count(QStringLiteral("BANKOPERATION"), QStringLiteral("Title='Ajustement de rapprochement'")), qint64(1));
        // 1000 - 700 + 2100,50 - 700 - 10,50 = 1690, the closing balance typed above.
        QVERIFY(sameMoney(w.f.bank().bankAccount(w.account)->RealBalance, 1690));
    }

    // A reconciled operation unpointed from the ledger asks first; No leaves it, Yes marks its
    // statement to be checked again; the statements window lists and prints them.
    void lockedOperationAndStatementsWindow() {
        Window w;
        {
            // The statement is made directly through Reconciliation, without the panel; the block
            // ends that object before the window's ledger is refreshed.
            Reconciliation r(w.form->ledger(), w.account);
            BankStatement s = r.proposal();
            s.Number = 12;
            s.StatementDate = QDate(2026, 3, 31);
            // 1000 - 700 = 300, so ticking "Loyer mars" alone leaves no difference and
            // finish(false) has nothing to adjust.
            s.ClosingBalance = 300;
            r.start(s);
            r.tick(w.ops[0], true);
            r.finish(false);
        }
        // Brings the window's ledger up to date and onto ops[0], the operation that the check
        // action below is expected to act on.
        w.form->ledger().RefreshOperationList(w.account, w.ops[0], true);
        w.f.dialogs.confirmAnswers.enqueue(false);
        w.form->action(cmd::OperationCheck)->trigger();
        QCOMPARE(w.f.dialogs.last(QStringLiteral("confirm")),
                 QStringLiteral("Cette opération fait partie du relevé n° 12 du 31/03/2026 : la dépointer fausse ce "
                                "relevé. Continuer ?"));
        QVERIFY(w.f.dialogs.texts(QStringLiteral("error")).isEmpty());
        QVERIFY(w.f.bank().bankOperation(w.ops[0])->Checked);
        w.f.dialogs.confirmAnswers.enqueue(true);
        w.form->action(cmd::OperationCheck)->trigger();
        QVERIFY(!w.f.bank().bankOperation(w.ops[0])->Checked);
        QCOMPARE(statementsOf(w.form->ledger(), w.account).front().State, int(BankStatement::ToCheck));

        const QString pdf = w.f.dir.filePath(QStringLiteral("releve.pdf"));
        w.f.dialogs.printAnswers.enqueue(pdf);
        QStringList cells;
        // Registered before the action is triggered, since the modal dialog holds trigger() until
        // it closes. The callback therefore reads the row, prints, and must click Btn_Close last.
        // A missing grid leaves `cells` empty, which fails the comparison below.
        whenModal([&](QWidget* dlg) {
            auto* grid = dlg->findChild<QTableWidget*>(QStringLiteral("Grid_Statements"));
            for (int c = 0; grid && c < grid->columnCount(); ++c) {
                cells << grid->item(0, c)->text();
            }
            QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("Btn_Print")), Qt::LeftButton);
            QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("Btn_Close")), Qt::LeftButton);
        });
        w.form->action(cmd::OperationStatements)->trigger();
        const QString euro = w.f.session().currencySymbol;
        // The parentheses around the list keep the macro from splitting it at its commas.
        QCOMPARE(cells, (QStringList{"12", "31/03/2026", Format::money(1000, euro), Format::money(300, euro), "2",
                                     QStringLiteral("à revoir")}));
        // QFile::size() is 0 for a file that does not exist, so this covers both a missing and an
        // empty PDF.
        QVERIFY(QFile(pdf).size() > 0);
        // The wording is checked on the HTML, as the PDF is tested only for its size. "Loyer mars"
        // is still listed although it was unpointed above.
        const QString report = TListBankStatement::reportHtml(w.form->ledger(), statementsOf(w.form->ledger(), w.account).front());
        QVERIFY(report.contains(QStringLiteral("relevé n° 12 du 31/03/2026")));
        QVERIFY(report.contains(QStringLiteral("Loyer mars")));
    }
};

CARTOVANEL_TEST(ReconcileWindowTest)
#include "ReconcileWindowTest.moc"
