// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

// A new user's first sessions, played through the main window's menus and buttons and the dialogs'
// controls, as they would be with the mouse and the keyboard.
#include "app/windows/AccountListDelegate.h"
#include "app/windows/LedgerGridDelegate.h"
#include "app/windows/LedgerGridModel.h"
#include "app/windows/TAccountChart.h"
#include "app/windows/TMainForm.h"
#include "categories/windows/CategoryTreeWidget.h"
#include "data/Database.h"
#include "data/Format.h"
#include "ledger/Ledger.h"
#include "ledger/windows/TEnterBankTransferA2A.h"
#include "support/windows/WindowFixture.h"
#include "support/TestMain.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

using testsupport::child;

// Clicks a dialog's button; a missing or disabled one closes the dialog so that no modal window is
// left up, and the caller's checks then fail.
bool click(QWidget* w, const QString& name) {
    // Looks the button up by object name under the given window. A missing one comes back as null,
    // so both the lookup and the enabled state are checked before any event is sent.
    auto* b = child<QAbstractButton>(w, name);
    if (!b || !b->isEnabled()) {
        qWarning("button %s missing or disabled", qPrintable(name));
        // A modal dialog holds up the code that opened it until it closes, so leaving it open here
        // would hang the test instead of failing it. A window that is not modal blocks nobody and
        // stays as it is.
        if (w && w->isModal()) {
            w->close();
        }
        return false;
    }
    // The mouse click runs the connected slots before it returns. If the button opens another
    // modal dialog, the handler for that one must already be armed with whenModal, and after an OK
    // the dialog holding the button may be closed by the time this line is done.
    QTest::mouseClick(b, Qt::LeftButton);
    return true;
}

// Replaces the whole content of a field. The old text is selected and deleted first, so a default
// value or an earlier entry does not mix with the new one; an empty text simply leaves the field
// blank.
void type(QWidget* w, const QString& name, const QString& text) {
    auto* e = child<QLineEdit>(w, name);
    if (!e) {
        qWarning("field %s missing", qPrintable(name));
        return;
    }
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    // Key events carry only plain letters; accented texts arrive as an input method would give them.
    bool plain = true;
    // One character at or above 128 decides for the whole text: "Loyer" is sent key by key, while
    // "Chèques", with its è at 232, is inserted in one go.
    for (QChar c : text) {
        plain = plain && c.unicode() < 128;
    }
    if (plain) {
        QTest::keyClicks(e, text);
    } else {
        e->insert(text);
    }
}

// Picks a node of the category picker by its title, clicked as the user does.
void pickCategory(QWidget* picker, const QString& title) {
    auto* tree = child<CategoryTreeWidget>(picker, QStringLiteral("Tree_Category"));
    // The recursive flag makes subcategories reachable by their bare title, such as "Loyer" below
    // "Maison". The first match wins, so titles used in these tests have to be unique within one
    // picker. Without a tree the list is empty and takes the same way out as an unknown title.
    const auto found =
        tree ? tree->findItems(title, Qt::MatchExactly | Qt::MatchRecursive) : QList<QTreeWidgetItem*>{};
    if (found.isEmpty()) {
        qWarning("category %s not in the picker", qPrintable(title));
        picker->close();
        return;
    }
    // Scrolling comes before the rectangle is read: it opens collapsed parents and brings the node
    // into view, and an item that is not laid out has no usable rectangle. The rectangle is in
    // viewport coordinates, which is why the click goes to the viewport and not to the tree
    // itself.
    tree->scrollToItem(found.front());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.front()).center());
    click(picker, QStringLiteral("Btn_Ok"));
}

// Reads a balance straight from the table, so a check covers what was saved and not just what the
// window holds in memory. The column name is pasted into the statement because SQL cannot bind an
// identifier; callers pass fixed names, while the account id is bound.
double stored(Fixture& f, const char* column, qint64 account) {
    return f.db()
        .value(QStringLiteral("SELECT %1 FROM BANKACCOUNT WHERE Id=?").arg(QLatin1String(column)), {account})
        .toDouble();
}

// Builds the expected label text with the session's currency symbol, so that the checks compare
// amounts without spelling out separators or a currency.
QString money(Fixture& f, double v) {
    return Format::money(v, f.session().currencySymbol);
}

// Saves a picture of the window when the environment variable names a folder; otherwise it neither
// waits nor draws. The short wait lets pending paint events run before the grab. The folder must
// exist beforehand, as saving does not create it.
void shot(QWidget* w, const QString& name) {
    if (const QByteArray dir = qgetenv("CARTOVANEL_SCREENSHOT_DIR"); !dir.isEmpty()) {
        QTest::qWait(30);
        w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
}

} // namespace

// Each slot is a separate test with its own fixture and main form, so none relies on data left by
// another. Inside a slot the steps build on each other and cannot be reordered. Dialogs follow one
// pattern: whenModal is given a handler first, then the action that opens the dialog is triggered,
// and the checks after it run once the dialog has closed. A failed check inside a handler returns
// from that handler, not from the test.
class WalkthroughTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A folder with a password: created, closed, reopened with it, backed up from the menu, deleted
    // (its own backup appears), restored from the user's backup and found again with its account.
    void folderLifeWithBackup() {
        // Declared before the form, so it is destroyed after it: the form works on the fixture's
        // context until its own end.
        WindowFixture f;
        TMainForm form(*f.ctx);
        form.show();
        QTest::qWait(20);
        QVERIFY(!form.action(QStringLiteral("Popup_File_Open"))->isEnabled()); // no folder yet
        // The handler has to be in place before the action is triggered below, because the trigger
        // does not return while the modal dialog is open.
        whenModal([&](QWidget* w) {
            QCOMPARE(w->objectName(), QStringLiteral("TEnterFile"));
            shot(w, QStringLiteral("dialog-TEnterFile"));
            type(w, QStringLiteral("Ed_LoginName"), QStringLiteral("Famille Martin"));
            type(w, QStringLiteral("Ed_Password"), QStringLiteral("s3cret"));
            click(w, QStringLiteral("Btn_Ok"));
        });
        form.action(QStringLiteral("Popup_File_Create"))->trigger();
        QVERIFY(f.session().hasFolder());
        // Kept to show later that reopening, and then restoring, brings back this same folder and
        // not a new one with the same name.
        const qint64 folder = f.session().folderId();
        // The version macro is a string literal joined to its neighbours at compile time, so the
        // expected title follows the version being built.
        QCOMPARE(form.windowTitle(), QStringLiteral("Cartovanel " CARTOVANEL_VERSION " - Famille Martin"));
        whenModal([&](QWidget* w) {
            type(w, QStringLiteral("Ed_Title"), QStringLiteral("Compte joint"));
            click(w, QStringLiteral("Btn_Ok"));
        });
        form.findChild<QPushButton*>(QStringLiteral("Btn_BankAccount_Add"))->click();
        QCOMPARE(form.ledger().accounts().size(), size_t(1));

        form.action(QStringLiteral("Popup_File_Close"))->trigger();
        QVERIFY(!f.session().hasFolder());
        QVERIFY(!testsupport::named<QWidget>(form, "Pan_BankAccount")->isEnabled());

        // Opens the folder through two stacked dialogs: the list, then the password. The inner
        // handler is armed while the list is up, before its OK is clicked, since that click is
        // what brings up the password dialog. No row is picked in the list, which works here
        // because the test has a single folder.
        const auto reopen = [&](const QString& password) {
            whenModal([&, password](QWidget* list) {
                QCOMPARE(list->objectName(), QStringLiteral("TFileList"));
                whenModal([&, password](QWidget* p) {
                    QCOMPARE(p->objectName(), QStringLiteral("TEnterPassWord"));
                    shot(p, QStringLiteral("dialog-TEnterPassWord"));
                    type(p, QStringLiteral("Ed_PassWord"), password);
                    click(p, QStringLiteral("Btn_Ok"));
                    // With "s3cret" the OK hides the dialog and this branch is skipped. With
                    // "faux" the dialog stays up, and without the Cancel the trigger in this
                    // lambda would never return.
                    if (p->isVisible()) { // a wrong one: the dialog waits for another try
                        click(p, QStringLiteral("Btn_Cancel"));
                    }
                });
                click(list, QStringLiteral("Btn_Ok"));
            });
            form.action(QStringLiteral("Popup_File_Open"))->trigger();
        };
        // The wrong password comes first, while no folder is open, so that the check below can
        // show that the refusal left the session without one.
        reopen(QStringLiteral("faux"));
        QVERIFY(!f.session().hasFolder());
        QCOMPARE(f.dialogs.last(QStringLiteral("information")), QStringLiteral("Mot de passe incorrect !"));
        reopen(QStringLiteral("s3cret"));
        QCOMPARE(f.session().folderId(), folder);
        QVERIFY(f.session().hasAccount());

        const QString mine = f.root() + QStringLiteral("Backup/ma_sauvegarde.bkp");
        // File and confirmation dialogs are answered from queues instead of being shown, so the
        // answer must be queued before the action that asks for it.
        f.dialogs.fileAnswers.enqueue(mine);
        form.action(QStringLiteral("Popup_Tools_Backup"))->trigger();
        QCOMPARE(f.dialogs.last(QStringLiteral("information")), QStringLiteral("Sauvegarde effectuée."));
        QVERIFY(QFile::exists(mine));

        // Consumed by the deletion's question. The backup taken just above is what makes the later
        // restore possible, so the two steps cannot change places.
        f.dialogs.confirmAnswers.enqueue(true);
        form.action(QStringLiteral("Popup_File_Delete"))->trigger();
        QCOMPARE(f.count(QStringLiteral("PROFILES")), qint64(0));
        QVERIFY(!f.session().hasFolder());
        // The user's own backup lies in the same folder, but "ma_sauvegarde.bkp" does not match
        // the pattern, so the count of one covers just the backup made by the deletion.
        const QStringList automatic =
            QDir(f.root() + QStringLiteral("Backup")).entryList({QStringLiteral("DEL_FILE_BACKUP_*.bkp")});
        QCOMPARE(automatic.size(), 1);
        // Open is greyed again because the last folder is gone, the same state as at the start of
        // the test.
        QVERIFY(!form.action(QStringLiteral("Popup_File_Open"))->isEnabled());

        // The restore needs two answers, the file to read and the consent to replace the data.
        // They sit in separate queues, so their order here does not matter.
        f.dialogs.fileAnswers.enqueue(mine);
        f.dialogs.confirmAnswers.enqueue(true);
        form.action(QStringLiteral("Popup_Tools_Restore"))->trigger();
        QVERIFY(f.dialogs.last(QStringLiteral("confirm"))
                    .startsWith(QStringLiteral("La restauration remplace toutes les données actuelles")));
        // Only the beginning is compared, since the message goes on with a file name. The actual
        // text is printed if the check fails.
        QVERIFY2(f.dialogs.last(QStringLiteral("information")).startsWith(QStringLiteral("Sauvegarde restaurée.")),
                 qPrintable(f.dialogs.last(QStringLiteral("information"))));
        // The data the restore replaced are themselves kept in a backup named in the message.
        const QStringList safety =
            QDir(f.root() + QStringLiteral("Backup")).entryList({QStringLiteral("AVANT_RESTAURATION_*.bkp")});
        // This also guards the next line: a failed comparison leaves the test, so front() is not
        // reached on an empty list.
        QCOMPARE(safety.size(), 1);
        QVERIFY(f.dialogs.last(QStringLiteral("information")).contains(safety.front()));
        QVERIFY(form.action(QStringLiteral("Popup_File_Open"))->isEnabled());
        reopen(QStringLiteral("s3cret"));
        // The same id and the single account show that the folder came back from the backup with
        // its contents, and the password still opens it.
        QCOMPARE(f.session().folderId(), folder);
        QCOMPARE(form.ledger().accounts().size(), size_t(1));
        QCOMPARE(testsupport::named<QLabel>(form, "Lab_BankAccount_Title")->text(), QStringLiteral("Compte joint"));
        // Covers the whole test: no step above may have raised an error message, even one that did
        // not stop the sequence.
        QVERIFY(f.dialogs.texts(QStringLiteral("error")).isEmpty());
    }

    // Two accounts (each with its "SOLDE INITIAL"), a small category tree, operations booked through
    // the operation window (grid entry turned off in the properties) and through the grid's entry line
    // (turned on again); the totals and the recomputed balances follow, and so do the account list,
    // the balances and the counter.
    void bookingInBothWays() {
        WindowFixture f;
        const qint64 folder = f.addFolder(QStringLiteral("Maison"), false);
        TMainForm form(*f.ctx);
        form.show();
        // A fixed size keeps the account rows inside the visible area; the click further down is
        // aimed at a row's position in the viewport.
        form.setGeometry(QRect(20, 20, 1280, 860));
        QTest::qWait(20);
        form.OpenFolder(folder, QStringLiteral("Maison"));
        // The last account added becomes the current one, so after this loop the form shows
        // "Livret A".
        for (const QString& title : {QStringLiteral("Chèques"), QStringLiteral("Livret A")}) {
            whenModal([&, title](QWidget* w) {
                QCOMPARE(w->objectName(), QStringLiteral("TEnterBank"));
                if (title == QLatin1String("Chèques")) {
                    shot(w, QStringLiteral("dialog-TEnterBank"));
                }
                type(w, QStringLiteral("Ed_Title"), title);
                type(w, QStringLiteral("Ed_BankName"), QStringLiteral("Crédit Mutuel"));
                click(w, QStringLiteral("Btn_Ok"));
            });
            form.action(QStringLiteral("Popup_BankAccount_Add"))->trigger();
        }
        QCOMPARE(form.ledger().accounts().size(), size_t(2));
        // Each new account starts with one operation of its own, marked -99 in Id_Automatic. It
        // counts in the operation totals below, which are therefore one higher than the number of
        // operations booked.
        QCOMPARE(f.count(QStringLiteral("BANKOPERATION"),
                         QStringLiteral("Title='SOLDE INITIAL' AND Id_Automatic=-99")),
                 qint64(2));
        // Ids are taken by position in the list. The titles were created in alphabetical order, so
        // "Chèques" is at 0 and "Livret A" at 1 whether the list goes by title or by creation.
        const qint64 cheques = form.ledger().accounts()[0].Id;
        const qint64 livret = form.ledger().accounts()[1].Id;

        // Expenses: Maison with Electricité and Loyer; income: Salaire.
        whenModal([&](QWidget* w) {
            QCOMPARE(w->objectName(), QStringLiteral("TEnterBankCategory"));
            // Adding a category opens no further dialog: the title is typed in the category window
            // itself, so no nested handler is needed.
            child<QAction>(w, QStringLiteral("Popup_Category_AddCategory"))->trigger();
            type(w, QStringLiteral("Ed_Title"), QStringLiteral("Maison"));
            click(w, QStringLiteral("Btn_Ok"));
            for (const QString& sub : {QStringLiteral("Electricité"), QStringLiteral("Loyer")}) {
                // Tree and parent node are looked up again on each pass, so no item pointer is
                // kept across an insertion that may refill the tree. The search is not recursive
                // and finds top-level nodes; value(0) gives null on an empty list, which the check
                // then reports.
                auto* tree = child<CategoryTreeWidget>(w, QStringLiteral("Tree_Category"));
                QTreeWidgetItem* maison =
                    tree->findItems(QStringLiteral("Maison"), Qt::MatchExactly).value(0);
                QVERIFY(maison);
                // The subcategory goes under the current node, so the parent must be made current
                // before the action is triggered.
                tree->setCurrentItem(maison);
                child<QAction>(w, QStringLiteral("Popup_Category_AddSubCategory"))->trigger();
                type(w, QStringLiteral("Ed_Title"), sub);
                click(w, QStringLiteral("Btn_Ok"));
            }
            shot(w, QStringLiteral("dialog-TEnterBankCategory"));
            click(w, QStringLiteral("Btn_Close"));
        });
        form.action(QStringLiteral("Popup_Budget_Expense"))->trigger();
        whenModal([&](QWidget* w) {
            child<QAction>(w, QStringLiteral("Popup_Category_AddCategory"))->trigger();
            type(w, QStringLiteral("Ed_Title"), QStringLiteral("Salaire"));
            click(w, QStringLiteral("Btn_Ok"));
            click(w, QStringLiteral("Btn_Close"));
        });
        form.action(QStringLiteral("Popup_Budget_Income"))->trigger();
        // Four rows: Maison, Electricité and Loyer from the expense window, Salaire from the
        // income window.
        QCOMPARE(f.count(QStringLiteral("BANKCATEGORY")), qint64(4));

        // Grid entry off: the operation window.
        whenModal([&](QWidget* w) {
            // This setting decides what the add button does: unticked it opens the operation
            // window, ticked it opens the entry line below the grid's headers or wherever the form
            // places it.
            child<QCheckBox>(w, QStringLiteral("Check_GridEnter"))->setChecked(false);
            click(w, QStringLiteral("Btn_Ok"));
        });
        form.action(QStringLiteral("Popup_File_Properties"))->trigger();
        // "Livret A" was added last and is the current account, so the ledger is moved to
        // "Chèques" before anything is booked.
        form.ledger().RefreshBankAccount(cheques);
        const QDate today = QDate::currentDate();
        struct Booked {
            QString title;
            QString amount;
            QString category;
            bool income;
        };
        // Amounts are typed here with their sign and a decimal comma: "-82,35" must be read as an
        // expense of 82.35. The last field chooses which of the two category pickers is opened.
        const Booked booked[] = {
            {QStringLiteral("Loyer janvier"), QStringLiteral("-650"), QStringLiteral("Loyer"), false},
            {QStringLiteral("EDF"), QStringLiteral("-82,35"), QStringLiteral("Electricité"), false},
            {QStringLiteral("Salaire"), QStringLiteral("2100"), QStringLiteral("Salaire"), true}};
        for (const Booked& b : booked) {
            whenModal([&, b](QWidget* w) {
                QCOMPARE(w->objectName(), QStringLiteral("TEnterBankOperation"));
                type(w, QStringLiteral("Ed_OperationDate"), today.toString(QStringLiteral("dd/MM/yyyy")));
                type(w, QStringLiteral("Ed_Title"), b.title);
                type(w, QStringLiteral("Ed_Amount"), b.amount);
                // Armed before the category button is clicked, since the picker opens on top of
                // the operation window and holds up that click until it closes.
                whenModal([b](QWidget* picker) { pickCategory(picker, b.category); });
                click(w, b.income ? QStringLiteral("Btn_CategoryIncome")
                                  : QStringLiteral("Btn_CategoryExpense"));
                if (b.title == QLatin1String("EDF")) {
                    shot(w, QStringLiteral("dialog-TEnterBankOperation"));
                }
                click(w, QStringLiteral("Btn_Ok"));
            });
            form.findChild<QPushButton*>(QStringLiteral("Btn_BankOperation_Add"))->click();
            // Shows that the add button went through the window and did not open the entry line.
            QVERIFY(!form.entryPanelOpen());
        }
        // Three operations booked plus the opening one.
        QCOMPARE(f.count(QStringLiteral("BANKOPERATION"), QStringLiteral("Id_Bank=?"), {cheques}), qint64(4));
        // The picker was given the bare title, yet the operation stores the full path from parent
        // to subcategory.
        QCOMPARE(
            f.db().value(QStringLiteral("SELECT Category FROM BANKOPERATION WHERE Title='EDF'")).toString(),
            QStringLiteral("Maison/Electricité"));
        // 2100 - 650 - 82.35 gives 1367.65; the opening operation adds nothing. Comparing doubles
        // this way allows for a tiny relative difference, so the order of the additions does not
        // matter.
        QCOMPARE(stored(f, "EstimatedBalance", cheques), 2100 - 650 - 82.35);
        QCOMPARE(testsupport::named<QLabel>(form, "Lab_EstimatedBalance")->text(), money(f, 2100 - 650 - 82.35));
        QCOMPARE(testsupport::named<QLabel>(form, "Lab_BankOperationCount")->text().trimmed(), QStringLiteral("4 Opérations >>"));

        // Grid entry on again: the entry line, on the other account.
        whenModal([&](QWidget* w) {
            child<QCheckBox>(w, QStringLiteral("Check_GridEnter"))->setChecked(true);
            click(w, QStringLiteral("Btn_Ok"));
        });
        form.action(QStringLiteral("Popup_File_Properties"))->trigger();
        const auto rows = form.accountModel()->rowCount();
        QCOMPARE(rows, 2);
        QTableView* accounts = testsupport::named<QTableView>(form, "Grid_BankAccountList");
        // Row 1 is "Livret A". The row's rectangle is in viewport coordinates, so the event is
        // sent to the viewport.
        QTest::mouseClick(accounts->viewport(), Qt::LeftButton, {},
                          accounts->visualRect(form.accountModel()->index(1, 0)).center());
        QCOMPARE(f.session().accountId(), livret);
        // The keyboard shortcut is delivered only in an active window, so the test waits for
        // activation before sending Ctrl+N.
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(testsupport::named<QTableView>(form, "Grid_BankOperationList"), Qt::Key_N, Qt::ControlModifier);
        QVERIFY(form.entryPanelOpen());
        // The entry line takes the date as eight bare digits, unlike the operation window above,
        // which was given slashes.
        QTest::keyClicks(testsupport::named<QLineEdit>(form, "Ed_BankOperationDate"), today.toString(QStringLiteral("ddMMyyyy")));
        QTest::keyClicks(testsupport::named<QLineEdit>(form, "Ed_BankOperationTitle"), QStringLiteral("Versement"));
        QTest::keyClicks(testsupport::named<QLineEdit>(form, "Ed_BankOperationCredit"), QStringLiteral("300"));
        // Return in the amount field books the line and closes the panel, which the next checks
        // confirm.
        QTest::keyClick(testsupport::named<QLineEdit>(form, "Ed_BankOperationCredit"), Qt::Key_Return);
        QVERIFY(!form.entryPanelOpen());
        QCOMPARE(stored(f, "EstimatedBalance", livret), 300.0);
        QCOMPARE(testsupport::named<QLabel>(form, "Lab_EstimatedBalance")->text(), money(f, 300));
        // Nothing has been ticked on this account, so the whole estimated balance is still
        // unchecked.
        QCOMPARE(testsupport::named<QLabel>(form, "Lab_NotChecked")->text(), money(f, 300));
        QCOMPARE(testsupport::named<QLabel>(form, "Lab_BankOperationCount")->text().trimmed(), QStringLiteral("2 Opérations >>"));
        QCOMPARE(form.ledger().accounts()[1].EstimatedBalance, 300.0); // the account list's line too

        // Totals over both accounts, then the recomputation of the current one.
        whenModal([&](QWidget* w) {
            QCOMPARE(w->objectName(), QStringLiteral("TViewBankBalanceTotal"));
            // 1367.65 from "Chèques" plus 300 from "Livret A" gives 1667.65.
            QCOMPARE(child<QLabel>(w, QStringLiteral("Lab_EstimatedBalance"))->text(),
                     money(f, 2100 - 650 - 82.35 + 300));
            shot(w, QStringLiteral("dialog-TViewBankBalanceTotal"));
            click(w, QStringLiteral("Btn_Close"));
        });
        form.action(QStringLiteral("Popup_Tools_Totals"))->trigger();
        // Puts wrong figures directly into the table, behind the form's back. Only a recomputation
        // from the operations can then bring back 300 and 0.
        f.db().execute(QStringLiteral("UPDATE BANKACCOUNT SET EstimatedBalance=0, RealBalance=99 WHERE Id=?"),
                       {livret});
        whenModal([&](QWidget* w) {
            // The window already shows 300 while the table holds 0, so the figure comes from the
            // operations and not from the stored balance. The table is corrected by the assign
            // button, which asks for the confirmation queued below.
            QCOMPARE(child<QLabel>(w, QStringLiteral("Lab_EstimatedBalance"))->text(), money(f, 300));
            f.dialogs.confirmAnswers.enqueue(true);
            click(w, QStringLiteral("Btn_Assign"));
            click(w, QStringLiteral("Btn_Close"));
        });
        form.action(QStringLiteral("Popup_BankAccount_Recompute"))->trigger();
        QCOMPARE(stored(f, "EstimatedBalance", livret), 300.0);
        // The false 99 is gone: no operation of this account is checked, so its real balance is 0.
        QCOMPARE(stored(f, "RealBalance", livret), 0.0);
        QCOMPARE(testsupport::named<QLabel>(form, "Lab_RealBalance")->text(), money(f, 0));
        QVERIFY(f.dialogs.texts(QStringLiteral("error")).isEmpty());
        shot(&form, QStringLiteral("walkthrough-booking"));
    }
    // A day in the ledger: the folder opened from the list, the second account picked beside its title,
    // operations booked in the entry line, every header sorted, a filter, a search, checks in the check
    // area and a transfer; balances, counter and chart follow each step.
    void ledgerDay() {
        WindowFixture f;
        const qint64 folder = f.addFolder(QStringLiteral("Famille"), false);
        TMainForm form(*f.ctx);
        form.show();
        form.setGeometry(QRect(20, 20, 1280, 860));
        QTest::qWait(20);
        // One handler is enough here, as this folder opens without asking for a password.
        whenModal([](QWidget* list) { click(list, QStringLiteral("Btn_Ok")); });
        form.action(QStringLiteral("Popup_File_Open"))->trigger();
        QCOMPARE(f.session().folderId(), folder);
        for (const char* title : {"Courant", "Epargne"}) {
            whenModal([title](QWidget* w) {
                type(w, QStringLiteral("Ed_Title"), QLatin1String(title));
                click(w, QStringLiteral("Btn_Ok"));
            });
            form.action(QStringLiteral("Popup_BankAccount_Add"))->trigger();
        }
        const qint64 courant = form.ledger().accounts()[0].Id;
        const qint64 epargne = form.ledger().accounts()[1].Id;
        QCOMPARE(f.session().accountId(), epargne);
        whenModal([](QWidget* popup) {
            auto* list = child<QListWidget>(popup, QStringLiteral("List_Items"));
            // The count is checked before item 0 is used, so a list that is missing or short fails
            // here and is not dereferenced.
            QVERIFY(list && list->count() == 2);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(0)).center());
        });
        QTest::mouseClick(testsupport::named<QPushButton>(form, "Btn_BankAccount_Title"), Qt::LeftButton);
        QCOMPARE(f.session().accountId(), courant);
        QCOMPARE(testsupport::named<QLabel>(form, "Lab_BankAccount_Title")->text(), QStringLiteral("Courant"));

        // Booked in the entry line: date, title, reference, type, then the amount and Enter.
        struct Line {
            const char* date;
            const char* title;
            const char* reference;
            const char* type;
            const char* debit;
            const char* credit;
        };
        const int year = QDate::currentDate().year();
        // The dates are out of order on purpose of the later check: 5, 8, 3 and 12 January, to be
        // found sorted in the ledger. Each line fills either the debit or the credit and leaves
        // the other empty.
        const Line lines[] = {{"0501", "Salaire", "", "Virement", "", "2000"},
                              {"0801", "Loyer", "CHQ 12", "Cheque", "700", ""},
                              {"0301", "Boulangerie", "", "Carte", "4,20", ""},
                              {"1201", "Assurance", "PRLV 7", "Prelevement", "55,10", ""}};
        QAction* add = form.action(QStringLiteral("Popup_BankOperation_Add"));
        for (const Line& l : lines) {
            // Triggering a disabled action does nothing, so from the second pass on this also
            // relies on the action being enabled again once the previous line was saved.
            add->trigger();
            QVERIFY(form.entryPanelOpen());
            // The line is saved or cancelled before anything else touches the ledger.
            QVERIFY(!add->isEnabled());
            QVERIFY(!form.action(QStringLiteral("Popup_BankOperation_Filter"))->isEnabled());
            QVERIFY(!form.action(QStringLiteral("Popup_BankAccount_Add"))->isEnabled());
            QTest::keyClicks(testsupport::named<QLineEdit>(form, "Ed_BankOperationDate"), QLatin1String(l.date) + QString::number(year));
            QTest::keyClicks(testsupport::named<QLineEdit>(form, "Ed_BankOperationTitle"), QLatin1String(l.title));
            QTest::keyClicks(testsupport::named<QLineEdit>(form, "Ed_BankOperationReference"), QLatin1String(l.reference));
            QTest::keyClicks(testsupport::named<QLineEdit>(form, "Ed_BankOperationType"), QLatin1String(l.type));
            // The first character tells whether there is a debit: an empty string begins with the
            // null character and selects the credit field. Debits are typed without a sign here,
            // "700" being booked as -700.
            QLineEdit* amount = *l.debit ? testsupport::named<QLineEdit>(form, "Ed_BankOperationFlow") : testsupport::named<QLineEdit>(form, "Ed_BankOperationCredit");
            QTest::keyClicks(amount, QLatin1String(*l.debit ? l.debit : l.credit));
            if (QLatin1String(l.title) == QLatin1String("Assurance")) {
                shot(&form, QStringLiteral("walkthrough-entry-line"));
            }
            QTest::keyClick(amount, Qt::Key_Return);
            QVERIFY(!form.entryPanelOpen());
        }
        Ledger& ledger = form.ledger();
        // Four lines booked plus the opening balance.
        QCOMPARE(ledger.lines().size(), size_t(5));
        QCOMPARE(testsupport::named<QLabel>(form, "Lab_BankOperationCount")->text().trimmed(), QStringLiteral("5 Opérations >>"));
        // 2000 - 700 - 4.20 - 55.10 gives 1240.70, the figure the labels and the chart are held to
        // until the transfer.
        const double total = 2000 - 700 - 4.2 - 55.1;
        QCOMPARE(testsupport::named<QLabel>(form, "Lab_EstimatedBalance")->text(), money(f, total));
        QCOMPARE(testsupport::named<QLabel>(form, "Lab_NotChecked")->text(), money(f, total));
        QCOMPARE(form.miniChart()->lastValue(QStringLiteral("Solde (inter.)")), total);
        // In date order: the opening balance of the 1st, then the 3rd, 5th, 8th and 12th.
        QCOMPARE(ledger.lines()[1].Title, QStringLiteral("Boulangerie"));
        QCOMPARE(ledger.lines()[4].Title, QStringLiteral("Assurance"));

        // Every header sorts; the date and title headers offer their choices.
        const auto titles = [&] {
            // Reads the titles in the order the ledger holds them. The opening balance is left
            // out, so the expected lists name just the booked operations.
            QStringList t;
            for (const LedgerLine& l : ledger.lines()) {
                if (!l.isInitialBalance()) {
                    t << l.Title;
                }
            }
            return t;
        };
        const auto header = [&](const char* label) {
            QTest::mouseClick(form.findChild<QLabel*>(QLatin1String(label)), Qt::LeftButton);
        };
        // The menu opens without blocking, so its visibility is polled. Its actions are named
        // after the menu and the item, as in "Popup_BankOperationTitle_Title". The menu is hidden
        // by hand because triggering an action from code does not close it.
        const auto choose = [&](const char* menuName, const char* item) {
            QMenu* m = form.menu(QLatin1String(menuName));
            QVERIFY(m);
            QTRY_VERIFY(m->isVisible());
            QAction* a =
                m->findChild<QAction*>(QLatin1String(menuName) + QStringLiteral("_") + QLatin1String(item));
            QVERIFY(a);
            m->hide();
            a->trigger();
        };
        header("Lab_BankOperationTitle");
        choose("Popup_BankOperationTitle", "Title");
        QCOMPARE(titles(), (QStringList{"Assurance", "Boulangerie", "Loyer", "Salaire"}));
        // Choosing the column already in use reverses the direction, so the second choice gives
        // descending titles.
        header("Lab_BankOperationTitle");
        choose("Popup_BankOperationTitle", "Title");
        QCOMPARE(titles(), (QStringList{"Salaire", "Loyer", "Boulangerie", "Assurance"}));
        header("Lab_BankOperationReference");
        QCOMPARE(f.session().sortColumn, SortColumn::Reference);
        header("Lab_BankOperationType");
        QCOMPARE(f.session().sortColumn, SortColumn::OperationType);
        // A new column keeps the direction: still descending.
        QCOMPARE(titles(), (QStringList{"Salaire", "Assurance", "Loyer", "Boulangerie"}));
        // Debit and credit headers share one sort on the signed amount. Still descending, it puts
        // 2000 first and shows the arrow on the credit side; the click on the credit header then
        // reverses it, so -700 leads and the arrow moves to the debit side.
        header("Lab_BankOperationFlow");
        QCOMPARE(f.session().sortColumn, SortColumn::Amount);
        QCOMPARE(titles().front(), QStringLiteral("Salaire"));
        QVERIFY(!form.findChild<QLabel*>(QStringLiteral("Lab_BankOperationCreditArrow"))
                     ->property("arrow")
                     .toString()
                     .isEmpty());
        header("Lab_BankOperationCredit");
        QCOMPARE(titles().front(), QStringLiteral("Loyer"));
        QVERIFY(!form.findChild<QLabel*>(QStringLiteral("Lab_BankOperationFlowArrow"))
                     ->property("arrow")
                     .toString()
                     .isEmpty());
        header("Lab_BankOperationDate");
        choose("Popup_BankOperationDate", "OperationDate");
        QCOMPARE(f.session().sortColumn, SortColumn::OperationDate);
        // Choosing the date a second time turns the direction round. The steps after this address
        // lines by position and need ascending dates.
        if (f.session().sortDirection != SortDirection::Ascending) {
            header("Lab_BankOperationDate");
            choose("Popup_BankOperationDate", "OperationDate");
        }
        QCOMPARE(titles(), (QStringList{"Boulangerie", "Salaire", "Loyer", "Assurance"}));

        // Checked in the check area with a double click: the amount moves to the real balance.
        QTableView* g = testsupport::named<QTableView>(form, "Grid_BankOperationList");
        // A point in the check area of a row, in viewport coordinates. The vertical offset starts
        // from the delegate's own constant, so it follows a change of the row's layout.
        const auto checkArea = [&](int row) {
            return QPoint(8, g->rowViewportPosition(row) + LedgerGridDelegate::CheckAreaTop + 12);
        };
        const int salaire = form.ledgerModel()->rowOfOperation(ledger.lines()[2].Id);
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, checkArea(salaire));
        QVERIFY(ledger.lines()[static_cast<size_t>(salaire)].Checked);
        QCOMPARE(testsupport::named<QLabel>(form, "Lab_RealBalance")->text(), money(f, 2000));
        // 1240.70 - 2000 leaves -759.30: the unchecked part may turn negative, and with the real
        // balance it adds up to the estimated one.
        QCOMPARE(testsupport::named<QLabel>(form, "Lab_NotChecked")->text(), money(f, total - 2000));
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, checkArea(1));
        // Row 1 is Boulangerie, so the real balance drops by 4.20 to 1995.80.
        QCOMPARE(testsupport::named<QLabel>(form, "Lab_RealBalance")->text(), money(f, 2000 - 4.2));
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, checkArea(0)); // the opening balance
        QCOMPARE(testsupport::named<QLabel>(form, "Lab_RealBalance")->text(), money(f, 2000 - 4.2));
        QCOMPARE(f.count(QStringLiteral("BANKOPERATION"), QStringLiteral("Checked<>0 AND Id_Automatic<>-99")),
                 qint64(2));

        // Filter: the checked operations only.
        whenModal([](QWidget* w) {
            shot(w, QStringLiteral("dialog-TEnterBankFilter"));
            click(w, QStringLiteral("Check_NoChecked"));
            click(w, QStringLiteral("Btn_Ok"));
        });
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("Btn_BankOperation_Filter")),
                          Qt::LeftButton);
        QCOMPARE(titles(), (QStringList{"Boulangerie", "Salaire"}));
        // Two checked operations plus the opening balance, which the filter keeps.
        QCOMPARE(testsupport::named<QLabel>(form, "Lab_BankOperationCount")->text().trimmed(), QStringLiteral("3 Opérations >>"));

        // A search outside the filter: the filter goes and the line found is selected.
        whenModal([](QWidget* w) {
            // The percent sign stands for any ending, so "Assu%" finds Assurance, an unchecked
            // operation that the filter is hiding at this point.
            type(w, QStringLiteral("Ed_Title"), QStringLiteral("Assu%"));
            whenModal([](QWidget* r) {
                QCOMPARE(r->objectName(), QStringLiteral("TBankSearchResult"));
                shot(r, QStringLiteral("dialog-TBankSearchResult"));
                QCOMPARE(child<QTableView>(r, QStringLiteral("Grid_SearchResult"))->model()->rowCount(), 1);
                click(r, QStringLiteral("Btn_Ok"));
            });
            click(w, QStringLiteral("Btn_Ok"));
        });
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("Btn_Search")), Qt::LeftButton);
        QCOMPARE(ledger.lines().size(), size_t(5));
        QCOMPARE(ledger.lines()[static_cast<size_t>(form.ledgerModel()->selectedRow())].Title,
                 QStringLiteral("Assurance"));

        // 250 to the savings account.
        f.dialogs.confirmAnswers.enqueue(true);
        whenModal([](QWidget* w) {
            auto* dlg = qobject_cast<TEnterBankTransferA2A*>(w);
            QVERIFY(dlg);
            // Accounts are given by position: 0 is Courant, which pays, and 1 is Epargne, which
            // receives. The confirmation for the transfer was queued before the dialog opened.
            dlg->setAccount(dlg->side1, 0);
            dlg->setAccount(dlg->side2, 1);
            type(w, QStringLiteral("Ed_Amount1"), QStringLiteral("250"));
            shot(w, QStringLiteral("dialog-TEnterBankTransferA2A"));
            click(w, QStringLiteral("Btn_Transfer"));
            click(w, QStringLiteral("Btn_Close"));
        });
        form.action(QStringLiteral("Popup_Actions_TransferA2A"))->trigger();
        QCOMPARE(ledger.lines().size(), size_t(6));
        // 1240.70 - 250 gives 990.70. The current account gains one line for its side of the
        // transfer, hence six.
        QCOMPARE(testsupport::named<QLabel>(form, "Lab_EstimatedBalance")->text(), money(f, total - 250));
        QCOMPARE(testsupport::named<QLabel>(form, "Lab_BankOperationCount")->text().trimmed(), QStringLiteral("6 Opérations >>"));
        QCOMPARE(stored(f, "EstimatedBalance", epargne), 250.0);
        QCOMPARE(form.miniChart()->lastValue(QStringLiteral("Solde (inter.)")), total - 250);
        QTest::mouseClick(testsupport::named<QTableView>(form, "Grid_BankAccountList")->viewport(), Qt::LeftButton, {},
                          testsupport::named<QTableView>(form, "Grid_BankAccountList")->visualRect(form.accountModel()->index(1, 0)).center());
        QCOMPARE(f.session().accountId(), epargne);
        QCOMPARE(testsupport::named<QLabel>(form, "Lab_EstimatedBalance")->text(), money(f, 250));
        // The opening balance and the receiving side of the transfer, booked on this account
        // without it having been opened.
        QCOMPARE(testsupport::named<QLabel>(form, "Lab_BankOperationCount")->text().trimmed(), QStringLiteral("2 Opérations >>"));
        QVERIFY(f.dialogs.texts(QStringLiteral("error")).isEmpty());
    }
};

// The class is declared in a source file, so the code that moc generates for it has to be included
// below, after the full declaration.
CARTOVANEL_TEST(WalkthroughTest)
#include "WalkthroughTest.moc"
