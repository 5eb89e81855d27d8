// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/windows/TMainForm.h"
#include "data/BankRows.h"
#include "data/Backup.h"
#include "data/Schema.h"
#include "folders/Folders.h"
#include "folders/Password.h"
#include "ledger/Ledger.h"
#include "support/windows/WindowFixture.h"
#include "support/TestMain.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>

namespace {

using testsupport::child;

bool click(QWidget* w, const char* name) {
    auto* b = child<QAbstractButton>(w, name);
    if (!b || !b->isEnabled()) {
        qWarning("button %s missing or disabled", name);
        if (w) {
            w->close(); // never leave a modal window up
        }
        return false;
    }
    b->click();
    return true;
}

void setText(QWidget* w, const char* name, const QString& text) {
    if (auto* e = child<QLineEdit>(w, name)) {
        e->setText(text);
    }
}

qint64 addAccount(Fixture& f, qint64 folder, const QString& title, int pos) {
    BankAccountRow a = f.bank().newBankAccount();
    a.Id_File = folder;
    a.Title = title;
    a.Pos = pos;
    return BankRows(f.bank()).insertBankAccount(a);
}

QString folderTitle(const QString& name) {
    return QStringLiteral("Cartovanel " CARTOVANEL_VERSION) + (name.isEmpty() ? QString() : " - " + name);
}

// Rows of every table that still refer to the folder.
QStringList rowsOfFolder(Fixture& f, qint64 id) {
    QStringList left;
    for (const Schema::Table& t : Schema::tables()) {
        for (const Schema::Column& c : t.columns) {
            const QString col = QLatin1String(c.name);
            const bool ref =
                col.compare(QLatin1String("Id_File"), Qt::CaseInsensitive) == 0 ||
                col.compare(QLatin1String("USERID"), Qt::CaseInsensitive) == 0 ||
                (QLatin1String(t.name) == QLatin1String("PROFILES") && col == QLatin1String("ID"));
            if (ref && f.count(QLatin1String(t.name), col + "=?", {id}) > 0) {
                left << QLatin1String(t.name) + "." + col;
            }
        }
    }
    return left;
}

} // namespace

class FolderCommandsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:

    void openFolder_data() {
        QTest::addColumn<QString>("stored"); // the target folder's LoginPassword
        QTest::addColumn<bool>("answer");    // Ok (true) or Annuler in the password dialog
        QTest::addColumn<QStringList>("typed"); // the tries, in order; a wrong one keeps the dialog up
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QString>("choose"); // how the folder is taken from the list
        const QString h = Password::hash(QStringLiteral("Secret"));
        QTest::newRow("no password") << QString() << false << QStringList() << true << "Enter";
        QTest::newRow("right password") << h << true << QStringList{"Secret"} << true << "Ok";
        QTest::newRow("wrong password, then cancelled") << h << true << QStringList{"secret"} << false << "Ok";
        QTest::newRow("wrong twice, then right")
            << h << true << QStringList{"secret", "SECRET", "Secret"} << true << "Ok";
        QTest::newRow("cancelled") << h << false << QStringList{"Secret"} << false << "Ok";
        QTest::newRow("plain, right") << QStringLiteral("Secret") << true << QStringList{"Secret"} << true
                                      << "double-click";
        QTest::newRow("plain, wrong then right")
            << QStringLiteral("Secret") << true << QStringList{"SECRET", "Secret"} << true << "Ok";
    }
    // The folder list, then the password when there is one, asked again in the same dialog after a
    // wrong one; the folder open before stays open unless the new one opens.
    void openFolder() {
        QFETCH(QString, stored);
        QFETCH(bool, answer);
        QFETCH(QStringList, typed);
        QFETCH(bool, opened);
        QFETCH(QString, choose);
        WindowFixture f;
        const qint64 home = f.addFolder(QStringLiteral("Courant"), false);
        const qint64 homeAccount = addAccount(f, home, QStringLiteral("Chèques"), 1);
        const qint64 target = f.addFolder(QStringLiteral("Vacances"), false, stored);
        addAccount(f, target, QStringLiteral("Livret"), 7);
        const qint64 first = addAccount(f, target, QStringLiteral("Compte joint"), 3);
        TMainForm form(*f.ctx);
        form.OpenFolder(home, QStringLiteral("Courant"));
        QCOMPARE(f.session().accountId(), homeAccount);

        QStringList nodes;
        bool okWithoutSelection = true;
        QString passwordTitle;
        bool masked = false;
        int stillUpAfterWrong = 0;
        whenModal([&](QWidget* w) {
            auto* tree = child<QTreeWidget>(w, "Tree_Global");
            if (!tree || tree->topLevelItemCount() != 2) {
                w->close();
                return;
            }
            for (int i = 0; i < tree->topLevelItemCount(); ++i) {
                nodes << tree->topLevelItem(i)->text(0) + (tree->topLevelItem(i)->isSelected() ? "*" : "");
            }
            tree->clearSelection();
            okWithoutSelection = child<QAbstractButton>(w, "Btn_Ok")->isEnabled();
            tree->setCurrentItem(tree->topLevelItem(1));
            if (!stored.isEmpty()) {
                whenModal([&](QWidget* p) {
                    passwordTitle = p->windowTitle();
                    auto* ed = child<QLineEdit>(p, "Ed_PassWord");
                    masked = ed && ed->echoMode() == QLineEdit::Password;
                    const bool okWhenEmpty = child<QAbstractButton>(p, "Btn_Ok")->isEnabled();
                    if (okWhenEmpty || !ed) {
                        p->close();
                        return;
                    }
                    for (const QString& t : typed) {
                        setText(p, "Ed_PassWord", t);
                        if (!answer) {
                            break;
                        }
                        QTest::keyClick(ed, Qt::Key_Return);
                        if (!p->isVisible()) {
                            return;
                        }
                        // Still up after a wrong one, its field emptied for the next try.
                        stillUpAfterWrong += ed->text().isEmpty() ? 1 : 100;
                    }
                    click(p, "Btn_Cancel");
                });
            }
            if (choose == QLatin1String("Enter")) {
                QTest::keyClick(tree, Qt::Key_Return);
            } else if (choose == QLatin1String("double-click")) {
                const QRect r = tree->visualItemRect(tree->topLevelItem(1));
                // A real double-click: press and release, then the double-click event.
                QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, r.center());
                QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, r.center());
            } else {
                click(w, "Btn_Ok");
            }
        });
        QAction* open = form.action("Popup_File_Open");
        QVERIFY(open->isEnabled());
        open->trigger();

        QCOMPARE(nodes, (QStringList{"Courant*", "Vacances"}));
        QVERIFY(!okWithoutSelection);
        if (!stored.isEmpty()) {
            QCOMPARE(passwordTitle, QStringLiteral("Identification"));
            QVERIFY(masked);
        }
        const int wrong = answer ? int(typed.size()) - (opened ? 1 : 0) : 0;
        QCOMPARE(f.dialogs.texts("information"), QStringList(wrong, QStringLiteral("Mot de passe incorrect !")));
        QCOMPARE(stillUpAfterWrong, wrong);
        QVERIFY(f.dialogs.texts("error").isEmpty());
        if (opened) {
            QCOMPARE(f.session().folderId(), target);
            QCOMPARE(form.windowTitle(), folderTitle("Vacances"));
            QCOMPARE(f.session().accountId(), first); // first in Pos order
            QCOMPARE(form.ledger().accounts().size(), size_t(2));
            QCOMPARE(form.ledger().currentAccount()->Id, first);
        } else {
            QCOMPARE(f.session().folderId(), home);
            QCOMPARE(f.session().folderName(), QStringLiteral("Courant"));
            QCOMPARE(form.windowTitle(), folderTitle("Courant"));
            QCOMPARE(f.session().accountId(), homeAccount);
        }
        // A plain password that opened the folder is stored as a hash from then on.
        const QString after = f.dm1().profile(target)->LoginPassword;
        if (opened && !stored.isEmpty()) {
            QVERIFY(Password::isHash(after));
            QCOMPARE(Password::check(after, typed.last()), Password::Match::Yes);
        } else {
            QCOMPARE(after, stored);
        }
    }

    // After five wrong passwords in a row " &Ok" waits, and the next opening says how long; once the time
    // has passed the right password opens the folder and the count starts again.
    void wrongPasswordsSlowDown() {
        WindowFixture f;
        const qint64 home = f.addFolder(QStringLiteral("Courant"), false);
        addAccount(f, home, QStringLiteral("Chèques"), 1);
        const qint64 target = f.addFolder(QStringLiteral("Vacances"), false, Password::hash(QStringLiteral("Clé")));
        addAccount(f, target, QStringLiteral("Livret"), 7);
        TMainForm form(*f.ctx);
        form.OpenFolder(home, QStringLiteral("Courant"));
        // Types each password in turn, noting after each whether " &Ok" may be pressed at once.
        const auto openWith = [&](const QStringList& passwords, QList<bool>* okAfter) {
            whenModal([&](QWidget* w) {
                auto* tree = child<QTreeWidget>(w, "Tree_Global");
                tree->setCurrentItem(tree->topLevelItem(1));
                whenModal([&](QWidget* p) {
                    for (const QString& t : passwords) {
                        setText(p, "Ed_PassWord", t);
                        QTRY_VERIFY_WITH_TIMEOUT(child<QAbstractButton>(p, "Btn_Ok")->isEnabled(), 5000);
                        click(p, "Btn_Ok");
                        if (!p->isVisible()) {
                            return;
                        }
                        setText(p, "Ed_PassWord", QStringLiteral("x"));
                        *okAfter << child<QAbstractButton>(p, "Btn_Ok")->isEnabled();
                    }
                    click(p, "Btn_Cancel");
                });
                click(w, "Btn_Ok");
            });
            form.action("Popup_File_Open")->trigger();
        };
        QList<bool> okAfter;
        openWith(QStringList(5, QStringLiteral("faux")), &okAfter);
        QCOMPARE(okAfter, (QList<bool>{true, true, true, true, false}));
        QCOMPARE(f.dialogs.texts("information"), QStringList(5, QStringLiteral("Mot de passe incorrect !")));

        // A new dialog before the second has passed: the check waits, the right password is not read.
        f.dialogs.clear();
        okAfter.clear();
        whenModal([&](QWidget* w) {
            auto* tree = child<QTreeWidget>(w, "Tree_Global");
            tree->setCurrentItem(tree->topLevelItem(1));
            whenModal([&](QWidget* p) {
                setText(p, "Ed_PassWord", QStringLiteral("Clé"));
                click(p, "Btn_Ok");
                okAfter << p->isVisible() << child<QAbstractButton>(p, "Btn_Ok")->isEnabled();
                click(p, "Btn_Cancel");
            });
            click(w, "Btn_Ok");
        });
        form.action("Popup_File_Open")->trigger();
        QCOMPARE(okAfter, (QList<bool>{true, false}));
        QCOMPARE(f.dialogs.texts("information"),
                 QStringList{QStringLiteral("Trop d'essais manqués : attendez 1 seconde avant de recommencer.")});
        QCOMPARE(f.session().folderId(), home);

        f.clock->set(f.clock->now().addSecs(2));
        f.dialogs.clear();
        openWith({QStringLiteral("Clé")}, &okAfter);
        QCOMPARE(f.session().folderId(), target);
        QVERIFY(f.dialogs.texts("information").isEmpty());
        QCOMPARE(Password::Tries(Password::Tries::fileIn(f.root())).waitSeconds(target, f.clock->now()), 0);
    }

    // Opening a folder that has no account leaves no account current, even after another folder.
    void folderWithoutAccountsAndClose() {
        WindowFixture f;
        const qint64 home = f.addFolder(QStringLiteral("Courant"), false);
        addAccount(f, home, QStringLiteral("Chèques"), 1);
        const qint64 empty = f.addFolder(QStringLiteral("Vide"), false);
        TMainForm form(*f.ctx);
        form.OpenFolder(home, QStringLiteral("Courant"));
        QVERIFY(f.session().hasAccount());
        form.OpenFolder(empty, QStringLiteral("Vide"));
        QCOMPARE(f.session().folderId(), empty);
        QCOMPARE(f.session().accountId(), -1);
        QVERIFY(form.ledger().accounts().empty());
        QVERIFY(form.action("Popup_File_Close")->isEnabled());
        QVERIFY(!form.action("Popup_BankAccount_Modify")->isEnabled());

        // Closing hands the folder's theme to the program and empties the window.
        f.obj().setText(empty, QStringLiteral("Properties"), QStringLiteral("StringList"),
                        QStringLiteral("X=clRed"));
        form.action("Popup_File_Close")->trigger();
        QCOMPARE(f.session().folderId(), -1);
        QCOMPARE(f.session().accountId(), -1);
        QCOMPARE(form.windowTitle(), folderTitle({}));
        QCOMPARE(f.obj().getText(-1, QStringLiteral("Properties"), QStringLiteral("StringList"), {}),
                 QStringLiteral("X=clRed"));
        QVERIFY(!form.action("Popup_File_Close")->isEnabled());
        QVERIFY(form.action("Popup_File_Open")->isEnabled());
    }

    void autoOpenAtShow_data() {
        QTest::addColumn<bool>("firstHasPassword");
        QTest::addColumn<bool>("switchOn");
        QTest::addColumn<QStringList>("typed"); // the tries in the password dialog; empty: cancelled
        QTest::addColumn<bool>("opened");
        QTest::newRow("on, first without password") << false << true << QStringList() << true;
        QTest::newRow("on, first with password") << true << true << QStringList{"x"} << true;
        QTest::newRow("on, wrong then right password") << true << true << QStringList{"y", "x"} << true;
        QTest::newRow("on, password cancelled") << true << true << QStringList() << false;
        QTest::newRow("off") << false << false << QStringList() << false;
    }
    // With the switch on the first folder opens at show; one with a password asks it once the window
    // is up.
    void autoOpenAtShow() {
        QFETCH(bool, firstHasPassword);
        QFETCH(bool, switchOn);
        QFETCH(QStringList, typed);
        QFETCH(bool, opened);
        WindowFixture f;
        const qint64 first =
            f.addFolder(QStringLiteral("Premier"), false, firstHasPassword ? Password::hash("x") : QString());
        f.addFolder(QStringLiteral("Second"), false);
        Folders::setAutoOpen(*f.core->obj, switchOn);
        TMainForm form(*f.ctx);
        // With the switch off, the start-up timer offers the folder list instead.
        bool listOffered = false;
        bool asked = false;
        if (!switchOn) {
            whenModal([&](QWidget* w) {
                listOffered = w->objectName() == QLatin1String("TFileList");
                click(w, "Btn_Cancel");
            });
        } else if (firstHasPassword) {
            whenModal([&](QWidget* w) {
                asked = w->objectName() == QLatin1String("TEnterPassWord") && form.isVisible();
                auto* ed = child<QLineEdit>(w, "Ed_PassWord");
                for (const QString& t : typed) {
                    if (ed && w->isVisible()) {
                        setText(w, "Ed_PassWord", t);
                        QTest::keyClick(ed, Qt::Key_Return);
                    }
                }
                if (w->isVisible()) {
                    click(w, "Btn_Cancel");
                }
            });
        }
        form.show();
        QCOMPARE(form.action("Popup_File_AutoOpen")->isChecked(), switchOn);
        if (!firstHasPassword) {
            QCOMPARE(f.session().folderId(), opened ? first : -1);
        }
        if (!switchOn) {
            QTRY_VERIFY(listOffered);
        } else {
            QTest::qWait(200); // past the start-up timer's tick: nothing more opens
            QCOMPARE(f.session().folderId(), opened ? first : -1);
        }
        QCOMPARE(asked, firstHasPassword);
        QCOMPARE(f.dialogs.texts("information").size(), qMax(0, int(typed.size()) - 1));
        if (opened) {
            QCOMPARE(form.windowTitle(), folderTitle("Premier"));
            QVERIFY(form.action("Popup_File_Close")->isEnabled());
        }

        // The check item writes the program's switch.
        QAction* item = form.action("Popup_File_AutoOpen");
        QVERIFY(item->isEnabled());
        item->trigger();
        QCOMPARE(Folders::autoOpen(*f.core->obj), !switchOn);
        item->trigger();
        QCOMPARE(Folders::autoOpen(*f.core->obj), switchOn);
    }

    void createFolder() {
        WindowFixture f;
        TMainForm form(*f.ctx);
        QAction* create = form.action("Popup_File_Create");
        QVERIFY(create->isEnabled());

        // Cancelled: no row is left behind.
        whenModal([&](QWidget* w) {
            setText(w, "Ed_LoginName", "Brouillon");
            click(w, "Btn_Cancel");
        });
        create->trigger();
        QCOMPARE(f.count("PROFILES"), 0);
        QVERIFY(!f.session().hasFolder());

        bool okWhenEmpty = true;
        bool removeOffered = true;
        QString title;
        whenModal([&](QWidget* w) {
            title = w->windowTitle();
            okWhenEmpty = child<QAbstractButton>(w, "Btn_Ok")->isEnabled();
            removeOffered = child<QCheckBox>(w, "Check_RemovePassword")->isVisible();
            setText(w, "Ed_LoginName", "Famille");
            setText(w, "Ed_Password", "Mot2passe");
            setText(w, "Ed_FullName", "M. et Mme Martin");
            child<QPlainTextEdit>(w, "Ed_Functions")->setPlainText("Comptes communs\nLivrets");
            click(w, "Btn_Ok");
        });
        create->trigger();
        QCOMPARE(title, QStringLiteral("Dossier"));
        QVERIFY(!okWhenEmpty);
        QVERIFY(!removeOffered);
        QCOMPARE(f.count("PROFILES"), 1);
        const ProfileRow row = f.dm1().profiles().front();
        QCOMPARE(row.LoginName, QStringLiteral("Famille"));
        QCOMPARE(row.FullName, QStringLiteral("M. et Mme Martin"));
        QCOMPARE(row.Functions, QStringLiteral("Comptes communs\nLivrets"));
        QVERIFY(Password::isHash(row.LoginPassword));
        QCOMPARE(Password::check(row.LoginPassword, "Mot2passe"), Password::Match::Yes);
        // The new folder is open.
        QCOMPARE(f.session().folderId(), row.ID);
        QCOMPARE(form.windowTitle(), folderTitle("Famille"));
    }

    void modifyFolder_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<QString>("opensWith"); // empty: no password any more
        QTest::newRow("password untouched") << QString() << false << QStringLiteral("ancien");
        QTest::newRow("new password") << QStringLiteral("nouveau") << false << QStringLiteral("nouveau");
        QTest::newRow("password removed") << QString() << true << QString();
    }
    void modifyFolder() {
        QFETCH(QString, typed);
        QFETCH(bool, remove);
        QFETCH(QString, opensWith);
        WindowFixture f;
        ProfileRow p;
        p.LoginName = QStringLiteral("Maison");
        p.FullName = QStringLiteral("Martin");
        p.Functions = QStringLiteral("Notes");
        p.LoginPassword = Password::hash(QStringLiteral("ancien"));
        const qint64 id = f.dm1().insertProfile(p);
        TMainForm form(*f.ctx);
        form.OpenFolder(id, p.LoginName);

        QString shownPassword = QStringLiteral("?");
        QStringList shown;
        whenModal([&](QWidget* w) {
            shownPassword = child<QLineEdit>(w, "Ed_Password")->text();
            shown << child<QLineEdit>(w, "Ed_LoginName")->text() << child<QLineEdit>(w, "Ed_FullName")->text()
                  << child<QPlainTextEdit>(w, "Ed_Functions")->toPlainText();
            setText(w, "Ed_LoginName", "Maison de campagne");
            if (!typed.isEmpty()) {
                setText(w, "Ed_Password", typed);
            }
            auto* check = child<QCheckBox>(w, "Check_RemovePassword");
            if (remove && check && check->isVisible()) {
                check->setChecked(true);
            }
            click(w, "Btn_Ok");
        });
        form.action("Popup_File_Modify")->trigger();
        QVERIFY(shownPassword.isEmpty()); // the stored value is never shown
        QCOMPARE(shown, (QStringList{"Maison", "Martin", "Notes"}));
        const ProfileRow row = f.dm1().profile(id).value();
        QCOMPARE(row.LoginName, QStringLiteral("Maison de campagne"));
        QCOMPARE(row.FullName, QStringLiteral("Martin"));
        QCOMPARE(row.Functions, QStringLiteral("Notes"));
        if (opensWith.isEmpty()) {
            QVERIFY(row.LoginPassword.isEmpty());
        } else {
            QCOMPARE(Password::check(row.LoginPassword, opensWith), Password::Match::Yes);
        }
        QCOMPARE(f.count("PROFILES"), 1);
        QCOMPARE(form.windowTitle(), folderTitle("Maison de campagne"));

        // Annuler changes nothing.
        whenModal([&](QWidget* w) {
            setText(w, "Ed_LoginName", "Autre");
            setText(w, "Ed_Password", "autre");
            click(w, "Btn_Cancel");
        });
        form.action("Popup_File_Modify")->trigger();
        QCOMPARE(f.dm1().profile(id)->LoginName, QStringLiteral("Maison de campagne"));
        QCOMPARE(f.dm1().profile(id)->LoginPassword, row.LoginPassword);
    }

    // The deletion takes its backup first, then removes everything of the folder and closes it.
    void deleteFolder() {
        WindowFixture f;
        const qint64 keep = f.addFolder(QStringLiteral("Gardé"), false);
        const qint64 keptAccount = addAccount(f, keep, QStringLiteral("Chèques"), 1);
        const qint64 gone = f.addFolder(QStringLiteral("Supprimé"), false);
        const qint64 account = addAccount(f, gone, QStringLiteral("Livret"), 2);
        BankOperationRow o = f.bank().newBankOperation();
        o.Id_File = gone;
        o.Id_Bank = account;
        o.Amount = -12.5;
        BankRows(f.bank()).insertBankOperation(o);
        o.Id_File = keep;
        o.Id_Bank = keptAccount;
        BankRows(f.bank()).insertBankOperation(o);
        BankCategoryRow c = f.bank().newBankCategory();
        c.Id_File = gone;
        c.Title = QStringLiteral("Loisirs");
        f.bank().insertBankCategory(c);
        BankAutomaticRow a = f.bank().newBankAutomatic();
        a.Id_File = gone;
        f.bank().insertBankAutomatic(a);
        BankBudgetRow b = f.bank().newBankBudget();
        b.Id_File = gone;
        f.bank().insertBankBudget(b);
        BankScheduleRow s = f.bank().newBankSchedule();
        s.Id_File = gone;
        f.bank().insertBankSchedule(s);
        f.dm1().setComboList(gone, QStringLiteral("Title"), {QStringLiteral("Loyer")});
        f.dm1().setCustomLabel(gone, 1, QStringLiteral("Agence"));
        f.obj().setText(-1, QStringLiteral("Properties"), QStringLiteral("StringList"),
                        QStringLiteral("A=clRed"));

        f.clock->set(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 30)));
        TMainForm form(*f.ctx);
        form.OpenFolder(gone, QStringLiteral("Supprimé"));
        QVERIFY(f.count("OBJECT_VAL_INT", "USERID=?", {gone}) > 0); // the theme was read for it
        const QString backupFile = f.root() + "Backup/DEL_FILE_BACKUP_05_03_2024_09_07_30.bkp";

        // No: nothing happens.
        f.dialogs.confirmAnswers.enqueue(false);
        form.action("Popup_File_Delete")->trigger();
        QCOMPARE(f.dialogs.last("confirm"), QStringLiteral("Supprimer le dossier « Supprimé » avec ses comptes et leurs opérations ?"));
        QCOMPARE(f.session().folderId(), gone);
        QVERIFY(!QFile::exists(backupFile));
        QCOMPARE(f.count("PROFILES"), 2);

        f.dialogs.confirmAnswers.enqueue(true);
        form.action("Popup_File_Delete")->trigger();
        QVERIFY(f.dialogs.texts("error").isEmpty());
        QVERIFY(QFile::exists(backupFile));
        QCOMPARE(f.db().value("SELECT Description FROM BACKUP ORDER BY Id DESC LIMIT 1").toString(),
                 QStringLiteral("Sauvagarde automatique (suppression d'un dossier)"));
        QCOMPARE(rowsOfFolder(f, gone), QStringList{});
        QCOMPARE(f.session().folderId(), -1);
        QCOMPARE(f.session().accountId(), -1);
        QCOMPARE(form.windowTitle(), folderTitle({}));
        QVERIFY(form.ledger().accounts().empty());
        QVERIFY(form.centralWidget()->isEnabled()); // no longer busy
        // The other folder is whole, and the program's theme was not overwritten by the deleted one.
        QCOMPARE(f.count("PROFILES"), 1);
        QCOMPARE(f.count("BANKOPERATION", "Id_File=?", {keep}), 1);
        QCOMPARE(f.obj().getText(-1, QStringLiteral("Properties"), QStringLiteral("StringList"), {}),
                 QStringLiteral("A=clRed"));
    }

    // A user's path: a folder made with a password, closed, reopened with it, deleted, and found again
    // with its password by restoring the backup the deletion made.
    void createReopenDeleteRestore() {
        WindowFixture f;
        f.clock->set(QDateTime(QDate(2024, 3, 5), QTime(9, 7)));
        TMainForm form(*f.ctx);
        whenModal([&](QWidget* w) {
            setText(w, "Ed_LoginName", "Famille");
            setText(w, "Ed_Password", "Clé");
            click(w, "Btn_Ok");
        });
        form.action("Popup_File_Create")->trigger();
        const qint64 id = f.session().folderId();
        QVERIFY(id >= 0);
        addAccount(f, id, QStringLiteral("Chèques"), 1);
        form.action("Popup_File_Close")->trigger();
        QVERIFY(!f.session().hasFolder());

        const auto reopen = [&](const QString& password) {
            whenModal([&, password](QWidget* w) {
                whenModal([password](QWidget* p) {
                    setText(p, "Ed_PassWord", password);
                    click(p, "Btn_Ok");
                    if (p->isVisible()) { // a wrong one: the dialog waits for another try
                        click(p, "Btn_Cancel");
                    }
                });
                click(w, "Btn_Ok");
            });
            return form.Popup_File_OpenClick();
        };
        QVERIFY(reopen(QStringLiteral("Clé")));
        QCOMPARE(f.session().folderId(), id);
        QVERIFY(f.session().hasAccount());

        f.dialogs.confirmAnswers.enqueue(true);
        form.action("Popup_File_Delete")->trigger();
        QCOMPARE(f.count("PROFILES"), 0);
        const QString backup = f.root() + "Backup/DEL_FILE_BACKUP_05_03_2024_09_07_00.bkp";
        QVERIFY(QFile::exists(backup));

        DatabaseBackup::restore(f.core->backupContext(), backup);
        form.refreshState();
        QVERIFY(form.action("Popup_File_Open")->isEnabled());
        QCOMPARE(f.dialogs.texts("information"), QStringList{});
        QVERIFY(!reopen(QStringLiteral("clé")));
        QCOMPARE(f.dialogs.texts("information"), QStringList{"Mot de passe incorrect !"});
        QVERIFY(reopen(QStringLiteral("Clé")));
        QCOMPARE(f.session().folderId(), id);
        QCOMPARE(form.windowTitle(), folderTitle("Famille"));
        QCOMPARE(form.ledger().accounts().size(), size_t(1));
    }

    void deleteFolderStopsWhenBackupFails() {
        WindowFixture f;
        const qint64 id = f.addFolder(QStringLiteral("Maison"), false);
        addAccount(f, id, QStringLiteral("Chèques"), 1);
        TMainForm form(*f.ctx);
        form.OpenFolder(id, QStringLiteral("Maison"));
        // A file where the backup folder should be: no archive can be written there.
        QVERIFY(QDir(f.root() + "Backup").removeRecursively());
        QFile blocker(f.root() + "Backup");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        f.dialogs.confirmAnswers.enqueue(true);
        form.action("Popup_File_Delete")->trigger();
        QCOMPARE(f.dialogs.texts("error").size(), 1);
        QCOMPARE(f.count("PROFILES"), 1);
        QCOMPARE(f.count("BANKACCOUNT", "Id_File=?", {id}), 1);
        QCOMPARE(f.session().folderId(), id);
        QVERIFY(form.centralWidget()->isEnabled());
    }
};

CARTOVANEL_TEST(FolderCommandsTest)
#include "FolderCommandsTest.moc"
