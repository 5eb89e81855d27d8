// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "folders/Folders.h"
#include "legacyimport/LegacyImport.h"
#include "legacyimport/windows/TLegacyImport.h"
#include "support/windows/WindowFixture.h"
#include "support/TestMain.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

// QFINDTESTDATA yields an empty string, with a warning, when the file is not found, so a misplaced
// fixture shows up as a failed read in the window.
QString fixture(const char* name) {
    return QFINDTESTDATA(QStringLiteral("legacyimport/fixtures/%1").arg(QLatin1String(name)));
}

// The search goes through all descendants and matches both the object name and the type T. A miss
// aborts the whole run through qFatal, which is why callers use the result without a null check.
template <class T> T* control(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(QLatin1String(name));
    if (!c) {
        qFatal("no control %s", name);
    }
    return c;
}

// The base is built before the window member and destroyed after it, so ctx is there when the
// window is given it and outlives the window.
struct ImportWindow : WindowFixture {
    TLegacyImport window{*ctx};
    // isVisible() is true only when the whole parent chain is shown, so the tests that check a
    // group's visibility need the window shown first.
    ImportWindow() { window.show(); }

    qint64 rows(const char* table) const { return count(QLatin1String(table)); }
    // A snapshot of row counts over whole tables, whatever the folder. Tests take it before an
    // action and compare it after, to prove that no row was added or removed.
    std::array<qint64, 4> written() const {
        return {rows("PROFILES"), rows("BANKACCOUNT"), rows("BANKOPERATION"), rows("BANKCATEGORY")};
    }
    // The answer has to be queued before the click: click() runs its handler before it returns, so
    // a path queued afterwards would come too late for the file dialog.
    void choose(const QString& path) {
        dialogs.fileAnswers.enqueue(path);
        control<QPushButton>(window, "Btn_Browse")->click();
    }
    QTreeWidget& accounts() { return *control<QTreeWidget>(window, "Grid_Accounts"); }
};

} // namespace

// QTest runs the private slots as tests and feeds each one from the slot of the same name ending
// in _data, where there is one. Each test builds its own ImportWindow, and a data-driven test
// builds it again for every row.
class LegacyImportWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every control the keyboard reaches by Alt and a letter has a letter of its own: two on one letter
    // would only move the focus between them.
    void eachMnemonicReachesOneControl() {
        ImportWindow t;
        // Maps each letter to the text that claimed it first, so a clash can name both controls.
        QMap<QChar, QString> taken;
        const auto take = [&](const QString& text) {
            // In Qt texts "&&" is a literal ampersand, so it is removed before looking for the
            // marker. "A && B &Cde" becomes "A  B &Cde": the marker is at 5 and the letter is the
            // C at 6.
            const qsizetype at = QString(text).replace(QStringLiteral("&&"), QString()).indexOf(QLatin1Char('&'));
            if (at < 0) {
                return;
            }
            // The index belongs to the stripped text, so the letter must be read from the same
            // stripped text. Lower case makes "&A" and "&a" count as one key.
            const QChar letter = QString(text).replace(QStringLiteral("&&"), QString()).at(at + 1).toLower();
            // A failed QVERIFY2 returns only from the lambda: the test is marked as failed, but
            // the loops below go on and report further clashes.
            QVERIFY2(!taken.contains(letter),
                     qPrintable(QStringLiteral("%1 and %2 share Alt+%3").arg(taken.value(letter), text, letter)));
            taken.insert(letter, text);
        };
        for (QAbstractButton* b : t.window.findChildren<QAbstractButton*>()) {
            take(b->text());
        }
        for (QLabel* l : t.window.findChildren<QLabel*>()) {
            // A label passes its shortcut on to its buddy; without one its "&" moves the focus
            // nowhere and cannot clash.
            if (l->buddy()) {
                take(l->text());
            }
        }
        // Without this floor, a window that had lost its mnemonics would pass, since the loops
        // would find nothing to compare.
        QVERIFY(taken.size() >= 6);
    }

    // The file chosen shows its accounts, categories and payees; the accounts ticked go into a new folder
    // named after the file, and the summary says what was done.
    void showAndImportChosenAccounts() {
        ImportWindow t;
        // A day when every scheduled operation of the file still comes back.
        t.clock->set(QDateTime(QDate(2024, 3, 1), QTime(12, 0)));
        QVERIFY(!control<QPushButton>(t.window, "Btn_Import")->isEnabled());
        // Enter in the file field reads the file, and only that.
        const auto before = t.written();
        auto* fileName = control<QLineEdit>(t.window, "Ed_FileName");
        fileName->setText(fixture("famille.xhb"));
        QTest::keyClick(fileName, Qt::Key_Return);
        // In a Qt dialog Return can also press the default button. Unchanged counts and no message
        // show that no import was started by the key.
        QCOMPARE(t.written(), before);
        QVERIFY(t.dialogs.said.isEmpty());
        QTreeWidget& grid = t.accounts();
        QCOMPARE(grid.topLevelItemCount(), 3);
        const QTreeWidgetItem* courant = grid.topLevelItem(0);
        QCOMPARE(courant->text(0), QStringLiteral("Compte courant"));
        QCOMPARE(courant->text(2), QStringLiteral("5"));
        QCOMPARE(courant->text(3), QStringLiteral("05/01/2024"));
        QCOMPARE(courant->text(4), QStringLiteral("15/01/2024"));
        QCOMPARE(courant->text(5), QStringLiteral("3154,20 €"));
        // The third account is not in euros, so its amount carries its own currency code instead
        // of the euro sign.
        QCOMPARE(grid.topLevelItem(2)->text(5), QStringLiteral("80,00 USD"));
        auto* categories = control<QTreeWidget>(t.window, "Tree_Categories");
        QCOMPARE(categories->topLevelItemCount(), 3);
        // A three-level chain shows as the file has it.
        QCOMPARE(categories->topLevelItem(0)->child(0)->child(0)->text(0), QStringLiteral("Pizzeria"));
        QCOMPARE(control<QListWidget>(t.window, "List_Payees")->item(1)->text(), QStringLiteral("Café & Thé"));
        QCOMPARE(control<QLineEdit>(t.window, "Ed_NewFolder")->text(), QStringLiteral("famille"));

        // Three accounts are listed and one is unticked, hence the "2 comptes" of the summary and
        // the two BANKACCOUNT rows checked further down.
        grid.topLevelItem(2)->setCheckState(0, Qt::Unchecked);
        control<QPushButton>(t.window, "Btn_Import")->click();
        // The late occurrences depend on the clock set at the top: 01/03/2024 in this text is that
        // day, so changing one means changing the other.
        const QString summary =
            QStringLiteral("Import HomeBank terminé : 2 comptes, 6 opérations (dont 1 virement), 3 "
                           "ordres permanents, 6 catégories créées dans le nouveau dossier « famille ». "
                           "3 occurrences en retard depuis le 01/02/2024 ne sont pas passées : chaque "
                           "ordre commence à sa première occurrence après le 01/03/2024. 2 éléments "
                           "du fichier n'ont pas été repris (voir les remarques).");
        QCOMPARE(t.dialogs.last(QStringLiteral("information")), summary);
        QVERIFY(t.dialogs.texts(QStringLiteral("error")).isEmpty());
        // The edit box holds the same summary followed by the remarks, so only its beginning is
        // compared, and one remark is looked for separately.
        QVERIFY(control<QPlainTextEdit>(t.window, "Ed_Summary")->toPlainText().startsWith(summary));
        QVERIFY(control<QPlainTextEdit>(t.window, "Ed_Summary")
                    ->toPlainText()
                    .contains(QStringLiteral("Opération planifiée non reprise")));
        const qint64 folder = legacy::folderNamed(*t.core->dm1, QStringLiteral("famille"));
        QVERIFY(folder >= 0);
        QCOMPARE(t.count(QStringLiteral("BANKACCOUNT"), QStringLiteral("Id_File=?"), {folder}), qint64(2));
        // The new folder is now among the existing ones, and the next new one would not clash with it.
        QCOMPARE(control<QComboBox>(t.window, "Cb_Folder")->currentText(), QStringLiteral("famille"));
        QCOMPARE(control<QLineEdit>(t.window, "Ed_NewFolder")->text(), QStringLiteral("famille (2)"));
        QVERIFY(!t.window.importing());
    }

    // A file last opened in 2004: the window says how many occurrences its scheduled operations missed, for
    // the accounts ticked, and the standing orders start after today unless the user asks for them all.
    void lateOccurrencesChoice_data() {
        QTest::addColumn<bool>("book");
        QTest::newRow("first occurrence after today") << false;
        QTest::newRow("booked at the first opening") << true;
    }
    void lateOccurrencesChoice() {
        QFETCH(bool, book);
        ImportWindow t;
        // Set before the file is chosen, because the late occurrences are counted up to this day
        // as soon as the file is shown.
        t.clock->set(QDateTime(QDate(2027, 1, 3), QTime(12, 0)));
        auto* group = control<QWidget>(t.window, "Grp_LateOccurrences");
        QVERIFY(!group->isVisible());
        t.choose(fixture("oublie.xhb"));
        QVERIFY(group->isVisible());
        QCOMPARE(
            control<QLabel>(t.window, "Lbl_LateOccurrences")->text(),
            QStringLiteral("3 opérations planifiées ont 800 occurrences en retard depuis le 24/05/2004"));
        // Skipping is the default, so the row with book false imports without touching the radio
        // buttons.
        QVERIFY(control<QRadioButton>(t.window, "Rb_LateSkip")->isChecked());
        // Every order is on the cheque account: without it nothing is late.
        t.accounts().topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        QVERIFY(!group->isVisible());
        t.accounts().topLevelItem(0)->setCheckState(0, Qt::Checked);
        QVERIFY(group->isVisible());
        if (book) {
            // click() takes the user's path and emits clicked(), which setChecked() would not.
            control<QRadioButton>(t.window, "Rb_LateBook")->click();
            QVERIFY(control<QRadioButton>(t.window, "Rb_LateBook")->isChecked());
        }
        control<QPushButton>(t.window, "Btn_Import")->click();
        // Only the last sentence of the summary depends on the choice, so the text is compared
        // from its end.
        QVERIFY2(
            t.dialogs.last(QStringLiteral("information"))
                .endsWith(
                    book ? QStringLiteral("800 occurrences en retard depuis le 24/05/2004 seront passées à "
                                          "la première ouverture du dossier.")
                         : QStringLiteral("800 occurrences en retard depuis le 24/05/2004 ne sont pas "
                                          "passées : chaque ordre commence à sa première occurrence après "
                                          "le 03/01/2027.")),
            qPrintable(t.dialogs.last(QStringLiteral("information"))));
        const qint64 folder = legacy::folderNamed(*t.core->dm1, QStringLiteral("oublie"));
        // The limit is the clock's day in year-month-day form. When booking, all four orders begin
        // on or before it; when skipping, none does.
        QCOMPARE(t.db().scalar(
                     QStringLiteral("SELECT COUNT(*) FROM BANKAUTOMATIC WHERE Id_File=? AND BeginDate<=?"),
                     {folder, QStringLiteral("2027-01-03")}),
                 qint64(book ? 4 : 0));
        // The same four orders exist in both rows: the choice moves their start date, not their
        // number.
        QCOMPARE(t.count(QStringLiteral("BANKAUTOMATIC"), QStringLiteral("Id_File=?"), {folder}), qint64(4));
    }

    // Importing the same file again into a new folder asks first; "Non" writes nothing.
    void secondImportAsks_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void secondImportAsks() {
        QFETCH(bool, yes);
        ImportWindow t;
        t.choose(fixture("oublie.xhb"));
        control<QPushButton>(t.window, "Btn_Import")->click();
        // The first import of a file has nothing to ask, so the list compared below holds only the
        // question of the second one.
        QVERIFY(t.dialogs.texts(QStringLiteral("confirm")).isEmpty());
        QCOMPARE(control<QLineEdit>(t.window, "Ed_NewFolder")->text(), QStringLiteral("oublie (2)"));
        // Read again, the file says at once where it went.
        t.window.openFile(fixture("oublie.xhb"));
        // openFile() takes the path directly, so no file answer has to be queued for this second
        // reading.
        QCOMPARE(control<QLabel>(t.window, "Lbl_FileInfo")->text(),
                 QStringLiteral(
                     "Fichier HomeBank (version 1.3) « Comptes de 2004 ». Le dossier « oublie » a déjà été "
                     "fait à partir du fichier oublie.xhb."));
        // Taken after the first import, so the "no" row is compared with a database that already
        // holds the folder « oublie ».
        const auto before = t.written();
        t.dialogs.confirmAnswers.enqueue(yes);
        control<QPushButton>(t.window, "Btn_Import")->click();
        // The whole list is compared, which also proves that the question was asked exactly once.
        QCOMPARE(t.dialogs.texts(QStringLiteral("confirm")),
                 QStringList{
                     QStringLiteral("Le dossier « oublie » a déjà été fait à partir du fichier oublie.xhb.\n"
                                    "Faire quand même le nouveau dossier « oublie (2) » ?")});
        if (yes) {
            QVERIFY(legacy::folderNamed(*t.core->dm1, QStringLiteral("oublie (2)")) >= 0);
        } else {
            QCOMPARE(t.written(), before);
        }
        // Into an existing folder nothing is asked.
        t.dialogs.clear();
        control<QRadioButton>(t.window, "Rb_ExistingFolder")->setChecked(true);
        control<QPushButton>(t.window, "Btn_Import")->click();
        QVERIFY(t.dialogs.texts(QStringLiteral("confirm")).isEmpty());
        QVERIFY(!t.dialogs.last(QStringLiteral("information")).isEmpty());
    }

    // " &Annuler" during the import stops it and nothing is written.
    void cancelWritesNothing() {
        ImportWindow t;
        t.choose(fixture("famille.gsb"));
        const auto before = t.written();
        // Pressed from the event loop that the gauge runs while the import goes on.
        QTimer::singleShot(0, &t.window, [&] {
            // If this fails, only the lambda returns and Cancel is never pressed; the checks after
            // the click then fail as well.
            QVERIFY(t.window.importing());
            QVERIFY(control<QPushButton>(t.window, "Btn_Cancel")->isEnabled());
            control<QPushButton>(t.window, "Btn_Cancel")->click();
        });
        control<QPushButton>(t.window, "Btn_Import")->click();
        QCOMPARE(t.written(), before);
        QCOMPARE(control<QPlainTextEdit>(t.window, "Ed_Summary")->toPlainText(),
                 QStringLiteral("Import interrompu : rien n'a été écrit."));
        QVERIFY(!t.window.importing());
        QVERIFY(control<QPushButton>(t.window, "Btn_Close")->isEnabled());
        // Stopping halfway must also leave no transaction open, or later writes would land inside
        // it.
        QCOMPARE(t.db().transactionDepth(), 0);
    }

    // A damaged file is said in French, nothing is shown and "Importer" stays off.
    void damagedFileRefused() {
        ImportWindow t;
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("abime.xhb")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The text breaks off inside a tag, after one complete account. The empty grid checked
        // below thus shows that an account already read is not displayed when the rest fails.
        f.write("<?xml version=\"1.0\"?><homebank v=\"1.4\"><account key=\"1\" name=\"A\"/><ope date=");
        // Closing flushes the buffer, so the window reads the whole text from disk.
        f.close();
        t.choose(f.fileName());
        QVERIFY2(t.dialogs.last(QStringLiteral("error")).contains(QStringLiteral("HomeBank (.xhb) est endommagé")),
                 qPrintable(t.dialogs.last(QStringLiteral("error"))));
        QCOMPARE(t.accounts().topLevelItemCount(), 0);
        QVERIFY(!control<QPushButton>(t.window, "Btn_Import")->isEnabled());
    }

    // "refusal" selects the branch that provokes the refusal; "expected" is a part of the message,
    // and an empty one means that nothing at all is said.
    void refusedBeforeWriting_data() {
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no account ticked") << "untick" << "Cochez au moins un compte";
        QTest::newRow("new folder name taken") << "taken" << "Un dossier « Secret » existe déjà";
        QTest::newRow("wrong password") << "password" << "Mot de passe incorrect !";
        QTest::newRow("password asked and cancelled") << "cancel" << "";
    }
    // Each refusal says why and writes nothing.
    void refusedBeforeWriting() {
        QFETCH(QString, refusal);
        QFETCH(QString, expected);
        ImportWindow t;
        t.addFolder(QStringLiteral("Secret"), false, QStringLiteral("sésame"));
        t.window.openFile(fixture("famille.xhb"));
        // Taken after addFolder(), so the folder « Secret » is already part of the counts.
        const auto before = t.written();
        if (refusal == QLatin1String("untick")) {
            // "Importer" goes off with the last tick; a click that still comes is refused.
            for (int i = 0; i < t.accounts().topLevelItemCount(); ++i) {
                t.accounts().topLevelItem(i)->setCheckState(0, Qt::Unchecked);
            }
            QVERIFY(!control<QPushButton>(t.window, "Btn_Import")->isEnabled());
            // click() does nothing on a disabled button, so the handler is called directly to
            // reach its own check.
            t.window.Btn_ImportClick();
        } else if (refusal == QLatin1String("taken")) {
            // Only the case differs from the existing « Secret », so this also checks that folder
            // names clash whatever their case.
            control<QLineEdit>(t.window, "Ed_NewFolder")->setText(QStringLiteral("secret"));
            control<QPushButton>(t.window, "Btn_Import")->click();
            // The message quotes the name as typed, so « Secret » in the expected text becomes «
            // secret ».
            expected.replace(QStringLiteral("Secret"), QStringLiteral("secret"));
        } else {
            control<QRadioButton>(t.window, "Rb_ExistingFolder")->setChecked(true);
            // Registered before the click, since the modal password window keeps click() from
            // returning until it is closed.
            whenModal([&](QWidget* w) {
                QCOMPARE(w->objectName(), QStringLiteral("TEnterPassWord"));
                control<QLineEdit>(*w, "Ed_PassWord")->setText(QStringLiteral("faux"));
                // Both password rows type the same wrong password; only the button differs. Ok
                // brings the error, Cancel ends without a message.
                control<QPushButton>(*w, refusal == QLatin1String("cancel") ? "Btn_Cancel" : "Btn_Ok")->click();
            });
            control<QPushButton>(t.window, "Btn_Import")->click();
        }
        QCOMPARE(t.written(), before);
        if (expected.isEmpty()) {
            QVERIFY(t.dialogs.said.isEmpty());
        } else {
            // Exactly one message: a refusal followed by a second error or by a summary would fail
            // here.
            QCOMPARE(t.dialogs.said.size(), 1);
            QVERIFY2(t.dialogs.said.first().text.contains(expected), qPrintable(t.dialogs.said.first().text));
        }
    }

    // An existing folder with a password takes the accounts once the right password is typed.
    void existingFolderWithPassword() {
        ImportWindow t;
        const qint64 secret = t.addFolder(QStringLiteral("Secret"), false, QStringLiteral("sésame"));
        t.window.openFile(fixture("famille.gsb"));
        control<QRadioButton>(t.window, "Rb_ExistingFolder")->setChecked(true);
        // As the password window opens inside the click below, its answers have to be set up
        // first.
        whenModal([&](QWidget* w) {
            control<QLineEdit>(*w, "Ed_PassWord")->setText(QStringLiteral("sésame"));
            control<QPushButton>(*w, "Btn_Ok")->click();
        });
        control<QPushButton>(t.window, "Btn_Import")->click();
        QVERIFY2(t.dialogs.last(QStringLiteral("information")).contains(QStringLiteral("dans le dossier « Secret »")),
                 qPrintable(t.dialogs.last(QStringLiteral("information"))));
        // No account was unticked, so all three of the file go into the folder that already
        // existed.
        QCOMPARE(t.count(QStringLiteral("BANKACCOUNT"), QStringLiteral("Id_File=?"), {secret}), qint64(3));
        // Still a single folder: the import used « Secret » and did not create another one.
        QCOMPARE(t.rows("PROFILES"), qint64(1));
    }
};

CARTOVANEL_TEST(LegacyImportWindowTest)

#include "LegacyImportWindowTest.moc"
