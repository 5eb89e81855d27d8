// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ExchangeFixture.h"

#include "app/windows/TMainForm.h"
#include "exchange/windows/SeparatorField.h"
#include "exchange/windows/TExportFile.h"
#include "exchange/windows/TImportFile.h"
#include "exchange/windows/TImportStatement.h"
#include "exchange/windows/TNewGauge.h"
#include "support/TestMain.h"
#include "support/windows/WindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>

namespace {

// Keeps row order, so comparing the result checks the order of a list as well as its content.
QStringList items(const QListWidget* l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i) {
        out << l->item(i)->text();
    }
    return out;
}

// A mouse click on a disabled button does nothing, and the test would go wrong somewhere later;
// the check stops here and names the button. QVERIFY2 returns from this helper, not from the test
// that called it.
void click(QPushButton* b) {
    QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
    QTest::mouseClick(b, Qt::LeftButton);
}

// Runs f on the statement preview once it is up (over the wizard that opens it, when there is one).
void whenPreview(std::function<void(TImportStatement*)> f) {
    // A modal window blocks the code that opens it, so this has to be called before the click or
    // menu trigger. The timer then fires inside the modal window's own event loop.
    auto* timer = new QTimer(qApp);
    // The count is shared because the lambda goes on using it after this function has returned.
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, f, waited] {
        if (auto* w = qobject_cast<TImportStatement*>(QApplication::activeModalWidget())) {
            // Stopped before f runs: f may open further message loops, and a later tick would find
            // the same preview still active and run f a second time. The timer is inside its own
            // signal here, hence deleteLater rather than delete.
            timer->stop();
            timer->deleteLater();
            f(w);
        } else if (++*waited > 500) {
            timer->stop();
            timer->deleteLater();
            qWarning("whenPreview: no preview appeared");
        }
    });
    timer->start(10);
}

// Reads the grid of statement 0 as the user sees it, formatted. In the tests below, column 2 holds
// the label, 4 the category and 5 the state.
QString cell(const TImportStatement* w, int row, int column) {
    return w->linesGrid(0)->model()->index(row, column).data().toString();
}

// The preview's lines in a state, its Ok clicked.
void bookPreview(int rows, const QString& state, int inState) {
    // Captured by copy: this function returns before the preview exists, so references to its
    // parameters would dangle by the time the lambda runs.
    whenPreview([=](TImportStatement* w) {
        QCOMPARE(w->windowTitle(), QString::fromUtf8("Importation d'un relevé"));
        QCOMPARE(w->linesGrid(0)->model()->rowCount(), rows);
        int n = 0;
        for (int r = 0; r < rows; ++r) {
            // The whole text has to be equal: a state with a rule named after it, such as
            // "nouvelle, règle 1 (...)", does not count as "nouvelle".
            n += cell(w, r, 5) == state ? 1 : 0;
        }
        QCOMPARE(n, inState);
        QTest::mouseClick(w->Btn_Ok, Qt::LeftButton);
    });
}

} // namespace

// Drives the text export window, the text import wizard, the gauge and the main window's import
// and export menus through their own buttons. File choices and confirmations come from the queues
// of f.dialogs, so an answer is queued before the click that asks for it. What happens in a modal
// window is set up beforehand by whenPreview, bookPreview or whenModal, and the click or trigger
// returns once that window has closed.
class ExchangeWindowsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One window goes through the whole test, each step starting from the lists the step before
    // left. A label is in one of the two lists at a time: leaving the export list puts it in
    // ListBox_DBFields, and adding it brings it back.
    void exportWindowLists() {
        WithWindows<ExchangeFixture> f;
        TExportFile w(*f.ctx);
        QCOMPARE(w.windowTitle(), QStringLiteral("Exportation au format texte"));
        QCOMPARE(items(w.ListBox_ExportFields), Exchange::fieldLabels());
        QCOMPARE(w.ListBox_ExportFields->currentRow(), 0);
        // Every field starts in the export list, so there is nothing left to add.
        QVERIFY(!w.Btn_Add_ExportField->isEnabled());
        QCOMPARE(w.separator(), QStringLiteral("\t"));

        // "Titre" leaves, then "Date"; the export list keeps its place.
        w.ListBox_ExportFields->setCurrentRow(1);
        click(w.Btn_Del_ExportField);
        // The selection keeps its row number, not its label: "Titre" was in row 1 and "Référence"
        // has moved up into it.
        QCOMPARE(w.ListBox_ExportFields->currentRow(), 1);
        w.ListBox_ExportFields->setCurrentRow(0);
        click(w.Btn_Del_ExportField);
        // Removed labels are appended in the order they left, so "Titre" comes before "Date"
        // although the field order is the reverse.
        QCOMPARE(items(w.ListBox_DBFields), (QStringList{"Titre", "Date"}));
        // The first row stays current after both removals, which is why the next click on Add
        // takes "Titre".
        QCOMPARE(w.ListBox_DBFields->currentRow(), 0);
        // "Titre" comes back at the end and is moved up once.
        click(w.Btn_Add_ExportField);
        // The label added becomes the current one, so the move below acts on it without another
        // selection.
        QCOMPARE(w.ListBox_ExportFields->currentItem()->text(), QStringLiteral("Titre"));
        QCOMPARE(w.ListBox_DBFields->currentRow(), 0);
        // Moves by one place, not to the top: "Titre" goes from row 5 to row 4, just ahead of
        // "Pointée", and stays selected.
        click(w.Btn_TopField);
        QCOMPARE(w.exportLabels(),
                 (QStringList{"Référence", "Type", "Montant", "Catégorie", "Titre", "Pointée"}));
        QCOMPARE(w.ListBox_ExportFields->currentRow(), 4);

        // Separators by name, and "Autre caractère" through Edit1.
        QCOMPARE(Fields::separatorChoices(),
                 (QStringList{"Tabulation", "Point-virgule", "Virgule", "Espace", "Autre caractère"}));
        w.separatorField()->Ed_Separator->setText(QStringLiteral("Point-virgule"));
        QCOMPARE(w.separator(), QStringLiteral(";"));
        // Back to the tabulation first; otherwise the ";" left by the step above would satisfy the
        // next check even if the older spelling were not read.
        w.separatorField()->Ed_Separator->setText(QStringLiteral("Tabulation"));
        w.separatorField()->Ed_Separator->setText(QStringLiteral("Point virgule")); // the older spelling
        QCOMPARE(w.separator(), QStringLiteral(";"));
        // isVisible() is true only when the parents are shown as well, so the checks on Edit1 need
        // the window on screen.
        w.show();
        w.separatorField()->Ed_Separator->setText(QStringLiteral("Autre caractère"));
        QVERIFY(w.separatorField()->Edit1->isVisible());
        // The free separator may be longer than one character.
        w.separatorField()->Edit1->setText(QStringLiteral("||"));
        QCOMPARE(w.separator(), QStringLiteral("||"));
        w.separatorField()->Ed_Separator->setText(QStringLiteral("Virgule"));
        QVERIFY(!w.separatorField()->Edit1->isVisible());
        QCOMPARE(w.separator(), QStringLiteral(","));

        // A script saved and loaded again; lines that name no field are left out.
        const QString script = f.path("mon.xpt");
        // The answer is the path without its ".xpt"; reading the file back under the full name
        // shows that the window adds the extension.
        f.dialogs.fileAnswers.enqueue(script.chopped(4));
        click(w.Btn_Save);
        // The script is written in a one-byte encoding, E9 for "é", with CRLF line ends. The
        // literals are cut after \xE9 where an "f" or "e" follows, because C++ would read that
        // letter as one more hexadecimal digit.
        QCOMPARE(f.read(script),
                 QByteArray("R\xE9" "f\xE9rence\r\nType\r\nMontant\r\nCat\xE9gorie\r\nTitre\r\nPoint\xE9" "e\r\n"));
        f.write(script, "Montant\r\nInconnu\r\nDate\r\n");
        f.dialogs.fileAnswers.enqueue(script);
        click(w.Btn_Open);
        // Loading replaces the export list instead of adding to it, and takes the order of the
        // script: "Montant" now comes before "Date".
        QCOMPARE(w.exportLabels(), (QStringList{"Montant", "Date"}));
        // The fields the script does not name return in the usual field order, not in the order
        // they were removed.
        QCOMPARE(items(w.ListBox_DBFields), (QStringList{"Titre", "Référence", "Type", "Catégorie", "Pointée"}));
    }

    void exportWindowWrites() {
        WithWindows<ExchangeFixture> f;
        f.importQif(fixture("own.qif"));
        // The export window is given no account, so the session has to have a current one before
        // it is built.
        f.session().setAccount(f.account);
        TExportFile w(*f.ctx);
        w.separatorField()->Ed_Separator->setText(QStringLiteral("Point-virgule"));
        // A cancelled file dialog leaves the window open.
        click(w.Btn_Ok);
        // With no file answer queued the dialog counts as cancelled. Rejected is also the value a
        // QDialog starts with, so this shows that Ok did not accept the window.
        QCOMPARE(w.result(), int(QDialog::Rejected));
        // No extension here: the window adds ".txt", as the read below shows.
        const QString out = f.path("releve");
        f.dialogs.fileAnswers.enqueue(out);
        click(w.Btn_Ok);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(f.dialogs.last("information"), QStringLiteral("Exportation terminée.\n4 enregistrements exportés."));
        const QStringList lines = TextCodec::splitLines(TextCodec::decode(f.read(out + ".txt")));
        QCOMPARE(lines.size(), 5);
        // Seven fields in the default order. The reference and the type are empty, which gives the
        // three separators in a row between "Loyer" and "-650,00".
        QCOMPARE(lines[1], QStringLiteral("15/03/2008;Loyer;;;-650,00;Logement/Loyer;Oui"));
    }

    void importWizard() {
        WithWindows<ExchangeFixture> f;
        // The wizard's operations go to the session's current account; the preview's target box is
        // checked against it further down.
        f.session().setAccount(f.account);
        const QString file = fixture("bank_fr.csv");
        TImportFile w(*f.ctx, file, f.linesOf(file));
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Importation d'un fichier texte"));
        QCOMPARE(w.Lab_FormatFile->text(), QStringLiteral("Aperçu du fichier texte (%1)").arg(file));
        QVERIFY(!w.Btn_Prior->isEnabled());
        QVERIFY(!w.Btn_Ok->isEnabled());
        QCOMPARE(w.Lab_Page->text(), QStringLiteral("Cette étape vous permet de choisir les séparateurs contenus dans "
                                                    "vos données. Vous pouvez voir les changements sur votre texte "
                                                    "dans l'aperçu ci-dessous."));
        w.separatorField()->Ed_Separator->setText(QStringLiteral("Point-virgule"));
        QCOMPARE(w.Lab_ImportFile->text(),
                 QStringLiteral("Aperçu du fichier formaté avec le séparateur sélectionné (4 Enregistrements)"));
        QAbstractItemModel* grid = w.Grid_ImportFile->model();
        // The first column numbers the rows from 0, the heading row included, so row 2 is the
        // second operation, the one found in row 1 of the preview later.
        QCOMPARE(grid->index(0, 0).data().toString(), QStringLiteral(" 0000"));
        QCOMPARE(grid->index(2, 0).data().toString(), QStringLiteral(" 0002"));
        // A separator inside a field's text does not split the field.
        QCOMPARE(grid->index(2, 2).data().toString(), QStringLiteral("Virement; salaire"));
        // The raw view shows five lines: the heading and the four records counted in the label
        // above.
        QCOMPARE(w.List_ImportFile->model()->rowCount(), 5);

        click(w.Btn_Next);
        QCOMPARE(w.page(), 1);
        QCOMPARE(w.Lab_Page->text(), QStringLiteral("Cette étape vous permet de lier les colonnes du fichier texte à "
                                                    "importer aux champs disponibles dans le logiciel. Cliquez sur "
                                                    "le bouton [Ok] pour lancer l'importation."));
        // Entering the page links fields and columns of the same name by itself. A link reads as
        // the program's field, then the file's column.
        QCOMPARE(w.links(), (QStringList{"Date = Date", "Titre = Titre", "Montant = Montant", "Catégorie = Catégorie"}));
        QCOMPARE(items(w.DestinationFieldlist), (QStringList{"Référence", "Type", "Pointée"}));
        QVERIFY(items(w.SourceFieldlist).isEmpty());
        // A link removed gives its label and column back; linked by hand again.
        w.LinkList->setCurrentRow(3);
        // Row 3 is the last of the four links, "Catégorie"; its two halves go back to their own
        // lists.
        click(w.Btn_Delete);
        QCOMPARE(items(w.SourceFieldlist), QStringList{"Catégorie"});
        QCOMPARE(items(w.DestinationFieldlist).last(), QStringLiteral("Catégorie"));
        // The returned label went to the end, after the three fields that had no column, hence row
        // 3.
        w.DestinationFieldlist->setCurrentRow(3);
        w.SourceFieldlist->setCurrentRow(0);
        click(w.Btn_Add);
        QCOMPARE(w.links().last(), QStringLiteral("Catégorie = Catégorie"));
        // "Effacer" asks first; No keeps every link.
        f.dialogs.confirmAnswers.enqueue(false);
        click(w.Btn_DeleteAll);
        QCOMPARE(w.links().size(), 4);

        // Ok leads to the statement preview of the current account: its lines, their categories.
        f.dialogs.confirmAnswers.enqueue(true);
        // Capturing by reference works here because the preview opens and closes during the click
        // on Ok below, while this test's locals are still alive.
        whenPreview([&](TImportStatement* p) {
            QCOMPARE(p->targetBox(0)->currentData().toLongLong(), f.account);
            QCOMPARE(p->linesGrid(0)->model()->rowCount(), 4);
            QCOMPARE(cell(p, 0, 4), QString::fromUtf8("Maison/Electricité"));
            QCOMPARE(cell(p, 1, 2), QStringLiteral("Virement; salaire"));
            QCOMPARE(cell(p, 1, 5), QStringLiteral("nouvelle"));
            QTest::mouseClick(p->Btn_Ok, Qt::LeftButton);
        });
        click(w.Btn_Ok);
        QCOMPARE(f.dialogs.texts("confirm").last(), QStringLiteral("Confirmez-vous l'importation ?"));
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(w.importedCount(), 4);
        QCOMPARE(f.dialogs.last("information"),
                 QString::fromUtf8("Importation terminée.\n4 opérations enregistrées, 0 opération pointée, 0 ligne "
                                   "laissée de côté."));
        QCOMPARE(f.operations().size(), size_t(4));
        // The import is recorded as text although it went through the same preview as a statement.
        QCOMPARE(f.db().value("SELECT Format FROM BANKIMPORT").toString(), QStringLiteral("texte"));
        f.verifyBalances();
    }

    void importWizardLinksIgnoringCase() {
        WithWindows<ExchangeFixture> f;
        // The lines are passed in directly, so the name is only a name and no such file is needed.
        TImportFile w(*f.ctx, "x.csv", {"DATE;titre;Montant X", "01/01/2008;a;1"});
        w.separatorField()->Ed_Separator->setText(QStringLiteral("Point-virgule"));
        QCOMPARE(w.Lab_ImportFile->text(),
                 QStringLiteral("Aperçu du fichier formaté avec le séparateur sélectionné (1 Enregistrement)"));
        click(w.Btn_Next);
        // Names match whatever their case, but they have to match whole: "Montant X" is not taken
        // for "Montant" and stays among the unlinked columns.
        QCOMPARE(w.links(), (QStringList{"Date = DATE", "Titre = titre"}));
        QCOMPARE(items(w.SourceFieldlist), QStringList{"Montant X"});
        click(w.Btn_Prior);
        QCOMPARE(w.page(), 0);
    }

    void gaugeCancels() {
        TNewGauge g(nullptr, QStringLiteral("Importation des opérations bancaires"));
        QVERIFY(g.step(10, 100));
        QCOMPARE(g.Gauge->value(), 100);
        QTest::mouseClick(g.Btn_Cancel, Qt::LeftButton);
        // A cancel is reported by the return value of the next step, so a long operation has to
        // look at it each time and stop on false.
        QVERIFY(!g.step(20, 100));
    }

    // The menu items of the main window, as a user runs them: QIF in, QIF out, the same file again.
    void mainWindowMenus() {
        WithWindows<ExchangeFixture> f;
        TMainForm form(*f.ctx);
        for (const char* n : {"Popup_Tools_ImportQif", "Popup_Tools_ExportQif", "Popup_Tools_ImportText",
                              "Popup_Tools_ExportText"}) {
            QVERIFY2(!form.action(QLatin1String(n))->isEnabled(), n);
        }
        form.OpenFolder(f.folder, QStringLiteral("Dossier"));
        QVERIFY(f.session().hasAccount());
        // Opening the folder makes one of its accounts current; the balance checks below follow
        // that one instead of assuming it is the fixture's.
        const qint64 account = f.session().accountId();
        for (const char* n : {"Popup_Tools_ImportQif", "Popup_Tools_ExportQif", "Popup_Tools_ImportText",
                              "Popup_Tools_ExportText"}) {
            QVERIFY2(form.action(QLatin1String(n))->isEnabled(), n);
        }
        // The ledger may already hold lines, so each later count is given relative to this one.
        const int before = static_cast<int>(form.ledger().lines().size());
        f.dialogs.fileAnswers.enqueue(fixture("quicken_us.qif"));
        // Has to be armed before the trigger, which returns only when the import is over.
        bookPreview(6, QStringLiteral("nouvelle"), 6);
        form.action(QStringLiteral("Popup_Tools_ImportQif"))->trigger();
        QCOMPARE(f.dialogs.last("information"),
                 QString::fromUtf8("Importation terminée.\n6 opérations enregistrées, 0 opération pointée, 0 ligne "
                                   "laissée de côté."));
        QCOMPARE(static_cast<int>(form.ledger().lines().size()), before + 6);
        f.verifyBalances(account);
        const double real = f.db().value("SELECT RealBalance FROM BANKACCOUNT WHERE Id=?", {account}).toDouble();
        // The session holds its own copy of the real balance; it has to follow the import without
        // the folder being opened again.
        QCOMPARE(f.session().realBalance(), real);

        const QString out = f.path("sortie.qif");
        f.dialogs.fileAnswers.enqueue(out);
        form.action(QStringLiteral("Popup_Tools_ExportQif"))->trigger();
        QVERIFY(f.dialogs.last("information").contains(QStringLiteral("enregistrements exportés")));
        QVERIFY(f.read(out).startsWith("!type:Bank\r\n"));

        // The same file again: every operation is found and comes unticked, so Ok adds nothing; the
        // import is recorded, and can be taken back by "Annuler cet import".
        f.dialogs.fileAnswers.enqueue(fixture("quicken_us.qif"));
        bookPreview(6, QStringLiteral("doublon probable"), 6);
        form.action(QStringLiteral("Popup_Tools_ImportQif"))->trigger();
        QCOMPARE(f.dialogs.last("information"),
                 QString::fromUtf8("Importation terminée.\n0 opération enregistrée, 0 opération pointée, 6 lignes "
                                   "laissées de côté."));
        QCOMPARE(static_cast<int>(form.ledger().lines().size()), before + 6);
        QCOMPARE(f.count("BANKIMPORT"), qint64(2));

        // A file whose day and month read both ways: the user is asked.
        f.dialogs.fileAnswers.enqueue(fixture("ambiguous.qif"));
        f.dialogs.confirmAnswers.enqueue(false); // month first
        bookPreview(2, QStringLiteral("nouvelle"), 2);
        form.action(QStringLiteral("Popup_Tools_ImportQif"))->trigger();
        QVERIFY(f.dialogs.texts("confirm").last().startsWith(QStringLiteral("Les dates du fichier")));
        // Month first gives 2 January; day first would have stored 2005-02-01.
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM BANKOPERATION WHERE OperationDate='2005-01-02'"), 1);

        // The text import through the wizard.
        f.dialogs.fileAnswers.enqueue(fixture("bank_fr.csv"));
        whenModal([&](QWidget* w) {
            auto* wizard = qobject_cast<TImportFile*>(w);
            QVERIFY(wizard);
            wizard->separatorField()->Ed_Separator->setText(QStringLiteral("Point-virgule"));
            f.dialogs.confirmAnswers.enqueue(true);
            click(wizard->Btn_Next);
            // Armed from inside the wizard because the preview opens over it. Until then the
            // active modal window is the wizard, which whenPreview passes over.
            bookPreview(4, QStringLiteral("nouvelle"), 4);
            click(wizard->Btn_Ok);
        });
        form.action(QStringLiteral("Popup_Tools_ImportText"))->trigger();
        QCOMPARE(f.dialogs.texts("openFile").last(),
                 QStringLiteral("Sélectionnez le fichier texte contenant les opérations à importer"));
        // Six operations from the first file, none from its second import, two from the ambiguous
        // one and four from the text file.
        QCOMPARE(static_cast<int>(form.ledger().lines().size()), before + 12);
        f.verifyBalances(account);

        // One operation, whose date has text glued on: the preview names the text left out.
        const QString site = f.path("site.qif");
        // No question about the date order is expected here, since 25 cannot be a month. The date
        // is on the second line of the file, the "Ligne 2" of the warning.
        f.write(site, "!Type:Bank\nD03/25/099Share Withdrawal\nT-10.00\nPRetrait\n^\n");
        f.dialogs.fileAnswers.enqueue(site);
        whenPreview([&](TImportStatement* p) {
            QCOMPARE(p->Lab_Warnings->text(),
                     QString::fromUtf8("Ligne 2 : texte après la date laissé de côté « Share Withdrawal »"));
            QTest::mouseClick(p->Btn_Ok, Qt::LeftButton);
        });
        form.action(QStringLiteral("Popup_Tools_ImportQif"))->trigger();
        QCOMPARE(static_cast<int>(form.ledger().lines().size()), before + 13);

        // A binary file is refused with a clear message and changes nothing.
        const QString junk = f.path("junk.qif");
        // The length is given because the data starts with a zero byte, where a plain C string
        // would end. Repeated, it makes 400 bytes.
        f.write(junk, QByteArray("\x00\x01\x02\x03", 4).repeated(100));
        f.dialogs.fileAnswers.enqueue(junk);
        // No preview is armed: the file is refused before one opens.
        form.action(QStringLiteral("Popup_Tools_ImportQif"))->trigger();
        QVERIFY(f.dialogs.last("error").contains(QStringLiteral("binaires")));
        QCOMPARE(static_cast<int>(form.ledger().lines().size()), before + 13);
    }
};

// The class has Q_OBJECT and is declared in a source file, so its moc output has to be included
// below, once the class is complete.
CARTOVANEL_TEST(ExchangeWindowsTest)
#include "ExchangeWindowsTest.moc"
