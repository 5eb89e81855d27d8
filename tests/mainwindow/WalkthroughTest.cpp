// A new user's first sessions, played through the main window's menus and buttons and the dialogs'
// controls, as they would be with the mouse and the keyboard.
#include "app/windows/AccountListDelegate.h"
#include "app/windows/LedgerGridDelegate.h"
#include "app/windows/LedgerGridModel.h"
#include "app/windows/TMainForm.h"
#include "categories/windows/CategoryTreeWidget.h"
#include "data/Database.h"
#include "data/Format.h"
#include "ledger/Ledger.h"
#include "ledger/windows/TEnterBankTransferA2A.h"
#include "support/Fixture.h"
#include "support/TestMain.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

template <typename T> T* child(QWidget* w, const QString& name) {
    return w ? w->findChild<T*>(name) : nullptr;
}

// Clicks a dialog's button; a missing or disabled one closes the dialog so that no modal window is
// left up, and the caller's checks then fail.
bool click(QWidget* w, const QString& name) {
    auto* b = child<QAbstractButton>(w, name);
    if (!b || !b->isEnabled()) {
        qWarning("button %s missing or disabled", qPrintable(name));
        if (w && w->isModal()) {
            w->close();
        }
        return false;
    }
    QTest::mouseClick(b, Qt::LeftButton);
    return true;
}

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
    const auto found =
        tree ? tree->findItems(title, Qt::MatchExactly | Qt::MatchRecursive) : QList<QTreeWidgetItem*>{};
    if (found.isEmpty()) {
        qWarning("category %s not in the picker", qPrintable(title));
        picker->close();
        return;
    }
    tree->scrollToItem(found.front());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.front()).center());
    click(picker, QStringLiteral("Btn_Ok"));
}

double stored(Fixture& f, const char* column, qint64 account) {
    return f.db()
        .value(QStringLiteral("SELECT %1 FROM BANKACCOUNT WHERE Id=?").arg(QLatin1String(column)), {account})
        .toDouble();
}

QString money(Fixture& f, double v) {
    return Format::money(v, f.session().currencySymbol);
}

void shot(QWidget* w, const QString& name) {
    if (const QByteArray dir = qgetenv("CARTOVANEL_SCREENSHOT_DIR"); !dir.isEmpty()) {
        QTest::qWait(30);
        w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
}

} // namespace

class WalkthroughTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A folder with a password: created, closed, reopened with it, backed up from the menu, deleted
    // (its own backup appears), restored from the user's backup and found again with its account.
    void folderLifeWithBackup() {
        Fixture f;
        TMainForm form(*f.ctx);
        form.show();
        QTest::qWait(20);
        QVERIFY(!form.action(QStringLiteral("Popup_File_Open"))->isEnabled()); // no folder yet
        whenModal([&](QWidget* w) {
            QCOMPARE(w->objectName(), QStringLiteral("TEnterFile"));
            shot(w, QStringLiteral("dialog-TEnterFile"));
            type(w, QStringLiteral("Ed_LoginName"), QStringLiteral("Famille Martin"));
            type(w, QStringLiteral("Ed_Password"), QStringLiteral("s3cret"));
            click(w, QStringLiteral("Btn_Ok"));
        });
        form.action(QStringLiteral("Popup_File_Create"))->trigger();
        QVERIFY(f.session().hasFolder());
        const qint64 folder = f.session().folderId();
        QCOMPARE(form.windowTitle(), QStringLiteral("Cartovanel " CARTOVANEL_VERSION " - Famille Martin"));
        whenModal([&](QWidget* w) {
            type(w, QStringLiteral("Ed_Title"), QStringLiteral("Compte joint"));
            click(w, QStringLiteral("Btn_Ok"));
        });
        form.findChild<QPushButton*>(QStringLiteral("Btn_BankAccount_Add"))->click();
        QCOMPARE(form.ledger().accounts().size(), size_t(1));

        form.action(QStringLiteral("Popup_File_Close"))->trigger();
        QVERIFY(!f.session().hasFolder());
        QVERIFY(!form.Pan_BankAccount->isEnabled());

        const auto reopen = [&](const QString& password) {
            whenModal([&, password](QWidget* list) {
                QCOMPARE(list->objectName(), QStringLiteral("TFileList"));
                whenModal([&, password](QWidget* p) {
                    QCOMPARE(p->objectName(), QStringLiteral("TEnterPassWord"));
                    shot(p, QStringLiteral("dialog-TEnterPassWord"));
                    type(p, QStringLiteral("Ed_PassWord"), password);
                    click(p, QStringLiteral("Btn_Ok"));
                });
                click(list, QStringLiteral("Btn_Ok"));
            });
            form.action(QStringLiteral("Popup_File_Open"))->trigger();
        };
        reopen(QStringLiteral("faux"));
        QVERIFY(!f.session().hasFolder());
        QCOMPARE(f.dialogs.last(QStringLiteral("information")), QStringLiteral("Mot de passe incorrect !"));
        reopen(QStringLiteral("s3cret"));
        QCOMPARE(f.session().folderId(), folder);
        QVERIFY(f.session().hasAccount());

        const QString mine = f.root() + QStringLiteral("Backup/ma_sauvegarde.bkp");
        f.dialogs.fileAnswers.enqueue(mine);
        form.action(QStringLiteral("Popup_Tools_Backup"))->trigger();
        QCOMPARE(f.dialogs.last(QStringLiteral("information")), QStringLiteral("Sauvegarde effectuée."));
        QVERIFY(QFile::exists(mine));

        f.dialogs.confirmAnswers.enqueue(true);
        form.action(QStringLiteral("Popup_File_Delete"))->trigger();
        QCOMPARE(f.count(QStringLiteral("PROFILES")), qint64(0));
        QVERIFY(!f.session().hasFolder());
        const QStringList automatic =
            QDir(f.root() + QStringLiteral("Backup")).entryList({QStringLiteral("DEL_FILE_BACKUP_*.bkp")});
        QCOMPARE(automatic.size(), 1);
        QVERIFY(!form.action(QStringLiteral("Popup_File_Open"))->isEnabled());

        f.dialogs.fileAnswers.enqueue(mine);
        form.action(QStringLiteral("Popup_Tools_Restore"))->trigger();
        QCOMPARE(f.dialogs.last(QStringLiteral("information")), QStringLiteral("Sauvegarde restaurée."));
        QVERIFY(form.action(QStringLiteral("Popup_File_Open"))->isEnabled());
        reopen(QStringLiteral("s3cret"));
        QCOMPARE(f.session().folderId(), folder);
        QCOMPARE(form.ledger().accounts().size(), size_t(1));
        QCOMPARE(form.Lab_BankAccount_Title->text(), QStringLiteral("Compte joint"));
        QVERIFY(f.dialogs.texts(QStringLiteral("error")).isEmpty());
    }

    // Two accounts (each with its "SOLDE INITIAL"), a small category tree, operations booked through
    // the operation window (grid entry turned off in the properties) and through the grid's entry line
    // (turned on again); the totals and the recomputed balances follow, and so do the account list,
    // the balances and the counter.
    void bookingInBothWays() {
        Fixture f;
        const qint64 folder = f.addFolder(QStringLiteral("Maison"), false);
        TMainForm form(*f.ctx);
        form.show();
        form.setGeometry(QRect(20, 20, 1280, 860));
        QTest::qWait(20);
        form.OpenFolder(folder, QStringLiteral("Maison"));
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
        QCOMPARE(f.count(QStringLiteral("BANKOPERATION"),
                         QStringLiteral("Title='SOLDE INITIAL' AND Id_Automatic=-99")),
                 qint64(2));
        const qint64 cheques = form.ledger().accounts()[0].Id;
        const qint64 livret = form.ledger().accounts()[1].Id;

        // Expenses: Maison with Electricité and Loyer; income: Salaire.
        whenModal([&](QWidget* w) {
            QCOMPARE(w->objectName(), QStringLiteral("TEnterBankCategory"));
            child<QAction>(w, QStringLiteral("Popup_Category_AddCategory"))->trigger();
            type(w, QStringLiteral("Ed_Title"), QStringLiteral("Maison"));
            click(w, QStringLiteral("Btn_Ok"));
            for (const QString& sub : {QStringLiteral("Electricité"), QStringLiteral("Loyer")}) {
                auto* tree = child<CategoryTreeWidget>(w, QStringLiteral("Tree_Category"));
                QTreeWidgetItem* maison =
                    tree->findItems(QStringLiteral("Maison"), Qt::MatchExactly).value(0);
                QVERIFY(maison);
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
        QCOMPARE(f.count(QStringLiteral("BANKCATEGORY")), qint64(4));

        // Grid entry off: the operation window.
        whenModal([&](QWidget* w) {
            child<QCheckBox>(w, QStringLiteral("Check_GridEnter"))->setChecked(false);
            click(w, QStringLiteral("Btn_Ok"));
        });
        form.action(QStringLiteral("Popup_File_Properties"))->trigger();
        form.ledger().RefreshBankAccount(cheques);
        const QDate today = QDate::currentDate();
        struct Booked {
            QString title;
            QString amount;
            QString category;
            bool income;
        };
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
                whenModal([b](QWidget* picker) { pickCategory(picker, b.category); });
                click(w, b.income ? QStringLiteral("Btn_CategoryIncome")
                                  : QStringLiteral("Btn_CategoryExpense"));
                if (b.title == QLatin1String("EDF")) {
                    shot(w, QStringLiteral("dialog-TEnterBankOperation"));
                }
                click(w, QStringLiteral("Btn_Ok"));
            });
            form.findChild<QPushButton*>(QStringLiteral("Btn_BankOperation_Add"))->click();
            QVERIFY(!form.entryPanelOpen());
        }
        QCOMPARE(f.count(QStringLiteral("BANKOPERATION"), QStringLiteral("Id_Bank=?"), {cheques}), qint64(4));
        QCOMPARE(
            f.db().value(QStringLiteral("SELECT Category FROM BANKOPERATION WHERE Title='EDF'")).toString(),
            QStringLiteral("Maison/Electricité"));
        QCOMPARE(stored(f, "EstimatedBalance", cheques), 2100 - 650 - 82.35);
        QCOMPARE(form.Lab_EstimatedBalance->text(), money(f, 2100 - 650 - 82.35));
        QCOMPARE(form.Lab_BankOperationCount->text().trimmed(), QStringLiteral("4 Opérations >>"));

        // Grid entry on again: the entry line, on the other account.
        whenModal([&](QWidget* w) {
            child<QCheckBox>(w, QStringLiteral("Check_GridEnter"))->setChecked(true);
            click(w, QStringLiteral("Btn_Ok"));
        });
        form.action(QStringLiteral("Popup_File_Properties"))->trigger();
        const auto rows = form.accountModel()->rowCount();
        QCOMPARE(rows, 2);
        QTableView* accounts = form.Grid_BankAccountList;
        QTest::mouseClick(accounts->viewport(), Qt::LeftButton, {},
                          accounts->visualRect(form.accountModel()->index(1, 0)).center());
        QCOMPARE(f.session().accountId(), livret);
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(form.Grid_BankOperationList, Qt::Key_N, Qt::ControlModifier);
        QVERIFY(form.entryPanelOpen());
        QTest::keyClicks(form.Ed_BankOperationDate, today.toString(QStringLiteral("ddMMyyyy")));
        QTest::keyClicks(form.Ed_BankOperationTitle, QStringLiteral("Versement"));
        QTest::keyClicks(form.Ed_BankOperationCredit, QStringLiteral("300"));
        QTest::keyClick(form.Ed_BankOperationCredit, Qt::Key_Return);
        QVERIFY(!form.entryPanelOpen());
        QCOMPARE(stored(f, "EstimatedBalance", livret), 300.0);
        QCOMPARE(form.Lab_EstimatedBalance->text(), money(f, 300));
        QCOMPARE(form.Lab_NotChecked->text(), money(f, 300));
        QCOMPARE(form.Lab_BankOperationCount->text().trimmed(), QStringLiteral("2 Opérations >>"));
        QCOMPARE(form.ledger().accounts()[1].EstimatedBalance, 300.0); // the account list's line too

        // Totals over both accounts, then the recomputation of the current one.
        whenModal([&](QWidget* w) {
            QCOMPARE(w->objectName(), QStringLiteral("TViewBankBalanceTotal"));
            QCOMPARE(child<QLabel>(w, QStringLiteral("Lab_EstimatedBalance"))->text(),
                     money(f, 2100 - 650 - 82.35 + 300));
            shot(w, QStringLiteral("dialog-TViewBankBalanceTotal"));
            click(w, QStringLiteral("Btn_Close"));
        });
        form.action(QStringLiteral("Popup_Tools_Totals"))->trigger();
        f.db().execute(QStringLiteral("UPDATE BANKACCOUNT SET EstimatedBalance=0, RealBalance=99 WHERE Id=?"),
                       {livret});
        whenModal([&](QWidget* w) {
            QCOMPARE(child<QLabel>(w, QStringLiteral("Lab_EstimatedBalance"))->text(), money(f, 300));
            f.dialogs.confirmAnswers.enqueue(true);
            click(w, QStringLiteral("Btn_Assign"));
            click(w, QStringLiteral("Btn_Close"));
        });
        form.action(QStringLiteral("Popup_BankAccount_Recompute"))->trigger();
        QCOMPARE(stored(f, "EstimatedBalance", livret), 300.0);
        QCOMPARE(stored(f, "RealBalance", livret), 0.0);
        QCOMPARE(form.Lab_RealBalance->text(), money(f, 0));
        QVERIFY(f.dialogs.texts(QStringLiteral("error")).isEmpty());
        shot(&form, QStringLiteral("walkthrough-booking"));
    }
};

CARTOVANEL_TEST(WalkthroughTest)
#include "WalkthroughTest.moc"
