// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

// The main window's parts on their own, without a TMainForm: the ledger grid's keys and clicks, and
// the entry line's load, save and cancel.
#include "app/windows/EntryEditor.h"
#include "data/BankRows.h"
#include "app/windows/LedgerGridDelegate.h"
#include "app/windows/LedgerGridModel.h"
#include "app/windows/LedgerView.h"
#include "data/Rows.h"
#include "ledger/Ledger.h"
#include "ledger/OperationEntry.h"
#include "support/TestMain.h"
#include "support/windows/WindowFixture.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A folder with one account of six lines, the first its initial balance; a grid and an entry line
// over its ledger in one box, as the ledger column lays them.
struct Parts {
    WindowFixture f;
    qint64 account = -1;
    std::vector<qint64> ids;
    Ledger ledger{f.bank(), &f.dm1()};
    OperationEntry entry{ledger};
    QWidget box;
    LedgerView* view = nullptr;
    EntryEditor* editor = nullptr;

    Parts() {
        const qint64 folder = f.addFolder(QStringLiteral("Famille"));
        BankAccountRow a = f.bank().newBankAccount();
        a.Id_File = folder;
        a.Title = QStringLiteral("Courant");
        account = BankRows(f.bank()).insertBankAccount(a);
        const char* titles[] = {"SOLDE INITIAL", "Loyer", "Boulangerie", "Salaire", "Pharmacie", "Essence"};
        for (int i = 0; i < 6; ++i) {
            BankOperationRow o = f.bank().newBankOperation();
            o.Id_File = folder;
            o.Id_Bank = account;
            o.OperationDate = QDate(2024, 1, 1).addDays(i * 7);
            o.Title = QString::fromUtf8(titles[i]);
            o.Amount = i == 0 ? 500 : -10.0 * i;
            o.Id_Automatic = i == 0 ? OpeningBalanceMarker : -1;
            ids.push_back(BankRows(f.bank()).insertBankOperation(o));
        }
        f.session().setAccount(account);
        ledger.RefreshBankAccountList(account);
        ledger.RefreshBankAccount(account);

        auto* lay = new QVBoxLayout(&box);
        lay->setContentsMargins(0, 0, 0, 0);
        view = new LedgerView(*f.ctx, ledger, &box);
        lay->addWidget(view);
        editor = new EntryEditor(*f.ctx, entry, *view, &box);
        box.resize(800, 400);
        box.show();
        QTest::qWait(20);
    }

    QPoint cell(int row, int column, int dy) const {
        return {view->columnViewportPosition(column) + view->columnWidth(column) / 2,
                view->rowViewportPosition(row) + dy};
    }
    QLineEdit* field(const char* name) const { return testsupport::named<QLineEdit>(*editor, name); }
    void type(const char* name, const QString& text) {
        field(name)->selectAll();
        QTest::keyClicks(field(name), text);
    }
    qint64 operations() const { return f.count(QStringLiteral("BANKOPERATION")); }
};

} // namespace

class PartsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The keys move the ledger's selection within its lines and its entry row; Return asks for the
    // operation's editor and leaves the selection where it is.
    void ledgerViewKeys_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expected");
        QTest::newRow("down") << 2 << int(Qt::Key_Down) << 3;
        QTest::newRow("up") << 2 << int(Qt::Key_Up) << 1;
        QTest::newRow("up at the top") << 0 << int(Qt::Key_Up) << 0;
        QTest::newRow("home") << 4 << int(Qt::Key_Home) << 0;
        QTest::newRow("end: the last line") << 1 << int(Qt::Key_End) << 5;
        QTest::newRow("page down stops at the grid's end") << 0 << int(Qt::Key_PageDown) << -1;
        QTest::newRow("return keeps the row") << 3 << int(Qt::Key_Return) << 3;
    }
    void ledgerViewKeys() {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, expected);
        Parts p;
        p.view->ledgerModel()->setSelectedRow(start);
        QSignalSpy modify(p.view, &LedgerView::modifyRequested);
        QTest::keyClick(p.view, static_cast<Qt::Key>(key));
        QCOMPARE(p.view->ledgerModel()->selectedRow(), expected < 0 ? p.view->ledgerModel()->rowCount() - 1 : expected);
        QCOMPARE(modify.count(), key == Qt::Key_Return ? 1 : 0);
    }

    // A click selects the row under it; a double-click on the check picture's line checks, except on
    // the initial balance; elsewhere it asks for the editor; a right click asks for the row's menu.
    void ledgerViewClicks() {
        Parts p;
        QSignalSpy modify(p.view, &LedgerView::modifyRequested);
        QSignalSpy check(p.view, &LedgerView::checkRequested);
        QSignalSpy menu(p.view, &LedgerView::contextMenuRequested);
        QTest::mouseClick(p.view->viewport(), Qt::LeftButton, {}, p.cell(3, LedgerGridModel::TitleColumn, 8));
        QCOMPARE(p.view->ledgerModel()->selectedRow(), 3);
        QCOMPARE(p.view->ledgerModel()->selectedOperationId(), p.ids[3]);

        const int checkY = LedgerGridDelegate::CheckAreaTop + 8;
        QTest::mouseDClick(p.view->viewport(), Qt::LeftButton, {}, p.cell(2, LedgerGridModel::DateColumn, checkY));
        QCOMPARE(p.view->ledgerModel()->selectedRow(), 2);
        QCOMPARE(check.count(), 1);
        QCOMPARE(modify.count(), 0);
        QTest::mouseDClick(p.view->viewport(), Qt::LeftButton, {}, p.cell(0, LedgerGridModel::DateColumn, checkY));
        QCOMPARE(check.count(), 1); // the initial balance is never checked
        QTest::mouseDClick(p.view->viewport(), Qt::LeftButton, {}, p.cell(4, LedgerGridModel::DebitColumn, 8));
        QCOMPARE(modify.count(), 1);
        QCOMPARE(p.view->ledgerModel()->selectedRow(), 4);

        const QPoint at = p.cell(1, LedgerGridModel::TitleColumn, 8);
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, p.view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(p.view->viewport(), &e);
        QCOMPARE(menu.count(), 1);
        QCOMPARE(menu.at(0).at(0).toInt(), 1);
        QCOMPARE(p.view->ledgerModel()->selectedRow(), 1);
    }

    // load shows the entry's values; save writes them, closes and says done once; the new line is the
    // selected one.
    void entryEditorLoadAndSave() {
        Parts p;
        p.view->ledgerModel()->setSelectedRow(2);
        QVERIFY(p.entry.openExisting(p.ids[2]));
        p.editor->load();
        QVERIFY(p.editor->isOpen());
        QCOMPARE(p.field("Ed_BankOperationTitle")->text(), QStringLiteral("Boulangerie"));
        QCOMPARE(p.field("Ed_BankOperationFlow")->text(), QStringLiteral("20,00"));
        QVERIFY(p.field("Ed_BankOperationDate")->hasFocus());
        p.editor->cancel();

        QSignalSpy done(p.editor, &EntryEditor::done);
        const qint64 before = p.operations();
        p.entry.openNew();
        p.editor->load();
        p.type("Ed_BankOperationDate", QStringLiteral("20022024"));
        p.type("Ed_BankOperationTitle", QStringLiteral("Marche"));
        p.type("Ed_BankOperationFlow", QStringLiteral("7,40"));
        QTest::mouseClick(testsupport::named<QPushButton>(*p.editor, "Btn_BankOperation_Save"), Qt::LeftButton);
        QCOMPARE(done.count(), 1);
        QVERIFY(!p.editor->isOpen());
        QCOMPARE(p.operations(), before + 1);
        const LedgerLine& shown = p.ledger.lines()[static_cast<size_t>(p.view->ledgerModel()->selectedRow())];
        QCOMPARE(shown.Title, QStringLiteral("Marche"));
        QCOMPARE(shown.Amount, -7.4);
        QCOMPARE(shown.OperationDate, QDate(2024, 2, 20));
    }

    // Cancelled by its button or by Escape, the entry line writes nothing and says done; an amount that
    // does not read is said, and the line stays open with what was typed.
    void entryEditorCancelAndRefusal_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("button") << "button";
        QTest::newRow("escape") << "escape";
        QTest::newRow("bad amount") << "bad amount";
    }
    void entryEditorCancelAndRefusal() {
        QFETCH(QString, how);
        Parts p;
        p.view->ledgerModel()->setSelectedRow(3);
        QVERIFY(p.entry.openExisting(p.ids[3]));
        p.editor->load();
        QSignalSpy done(p.editor, &EntryEditor::done);
        p.type("Ed_BankOperationTitle", QStringLiteral("Prime"));
        if (how == QLatin1String("button")) {
            QTest::mouseClick(testsupport::named<QPushButton>(*p.editor, "Btn_BankOperation_Cancel"), Qt::LeftButton);
        } else if (how == QLatin1String("escape")) {
            QTest::keyClick(p.field("Ed_BankOperationTitle"), Qt::Key_Escape);
        } else {
            p.type("Ed_BankOperationFlow", QStringLiteral("12,5x"));
            QVERIFY(!p.editor->save());
            QVERIFY(p.editor->isOpen());
            QCOMPARE(p.f.dialogs.texts(QStringLiteral("error")).size(), 1);
            QCOMPARE(p.field("Ed_BankOperationTitle")->text(), QStringLiteral("Prime"));
            QCOMPARE(done.count(), 0);
            p.editor->cancel();
        }
        QCOMPARE(done.count(), 1);
        QVERIFY(!p.editor->isOpen());
        QVERIFY(!p.entry.isOpen());
        QCOMPARE(p.f.bank().bankOperation(p.ids[3])->Title, QStringLiteral("Salaire"));
    }
};

CARTOVANEL_TEST(PartsTest)
#include "PartsTest.moc"
