// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ExchangeFixture.h"

#include "app/windows/TMainForm.h"
#include "categories/AssignmentRules.h"
#include "categories/Categories.h"
#include "exchange/windows/TImportStatement.h"
#include "exchange/windows/TListImports.h"
#include "support/TestMain.h"
#include "support/windows/WindowFixture.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>

namespace {

// Builds an OFX statement in which only the account number varies; bank and branch are fixed. Its
// three lines, -54.20, -4.10 and +2500.00, add up to the closing balance of 2441.70, so an account
// starting at zero that takes them all ends on the announced balance. The tests below rely on that
// sum and on the order of the lines: supermarket, baker, salary.
QByteArray statement(const QString& accountNumber) {
    return QStringLiteral("OFXHEADER:100\nDATA:OFXSGML\nCHARSET:1252\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS>"
                          "<CURDEF>EUR<BANKACCTFROM><BANKID>30004<BRANCHID>00123<ACCTID>%1</BANKACCTFROM>"
                          "<BANKTRANLIST>\n"
                          "<STMTTRN><TRNTYPE>POS<DTPOSTED>20261210<TRNAMT>-54.20<FITID>R2<NAME>CB CARREFOUR</STMTTRN>\n"
                          "<STMTTRN><TRNTYPE>POS<DTPOSTED>20261212<TRNAMT>-4.10<FITID>R5<NAME>BOULANGERIE</STMTTRN>\n"
                          "<STMTTRN><TRNTYPE>XFER<DTPOSTED>20261228<TRNAMT>2500.00<FITID>R6<NAME>SALAIRE</STMTTRN>\n"
                          "</BANKTRANLIST><LEDGERBAL><BALAMT>2441.70<DTASOF>20261231</LEDGERBAL></STMTRS>"
                          "</STMTTRNRS></BANKMSGSRSV1></OFX>\n")
        .arg(accountNumber)
        .toLatin1();
}

// The fixture's account gets the RIB the statement above names.
void giveRib(WithWindows<ExchangeFixture>& f) {
    // Starts from the stored row, so that saving it changes these three fields and leaves the rest
    // of the account as it was.
    BankAccountRow row = *f.bank().bankAccount(f.account);
    row.BankCode = QStringLiteral("30004");
    row.BankCounterNumber = QStringLiteral("00123");
    // Must equal the number passed to statement(), leading zeros included: the preview finds its
    // target account by it. In unknownAccount, where nothing matches, the user has to choose.
    row.BankAccountNumber = QStringLiteral("00012345678");
    f.ledger->saveBankAccount(row, false);
}

// In the grids read below, column 0 holds the tick, 1 the date, 3 the amount, 4 the category and 5
// the state.
QString cell(QTableView* grid, int row, int column) {
    return grid->model()->index(row, column).data().toString();
}

} // namespace

// "Importation d'un relevé" as the Outils menu opens it.
class ImportStatementWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Imports one file twice. The first time its three lines meet three fates: one matches a typed
    // operation, one is unticked and one is booked. The second time shows what the program
    // remembers of each.
    void previewAndBook() {
        WithWindows<ExchangeFixture> f;
        giveRib(f);
        // Same amount as the file's first line, but typed a day earlier and under a shorter title:
        // the match asks for neither an equal date nor an equal title.
        const qint64 typed = f.book(QStringLiteral("Carrefour"), QDate(2026, 12, 9), -54.20);
        TMainForm form(*f.ctx);
        QVERIFY(!form.action(QStringLiteral("Popup_Tools_ImportStatement"))->isEnabled());
        form.OpenFolder(f.folder, QStringLiteral("Dossier"));
        QAction* command = form.action(QStringLiteral("Popup_Tools_ImportStatement"));
        QCOMPARE(command->text(), QString::fromUtf8("Importer un &relevé bancaire..."));
        QVERIFY(command->isEnabled());
        QVERIFY(testsupport::child<QPushButton>(&form, "Btn_ImportStatement")->isEnabled());

        const QString file = f.path("releve.dat"); // known by its content, not its name
        f.write(file, statement(QStringLiteral("00012345678")));
        f.dialogs.fileAnswers.enqueue(file);
        // Set up before the trigger, which does not return until the preview is closed.
        whenModal([&](QWidget* w) {
            auto* preview = qobject_cast<TImportStatement*>(w);
            QVERIFY(preview);
            QCOMPARE(preview->windowTitle(), QString::fromUtf8("Importation d'un relevé"));
            // Asks whether the label is hidden in its own right, whatever the state of the window
            // around it.
            QVERIFY(!preview->Lab_Earlier->isVisibleTo(preview));
            // The target is already chosen, from the bank, branch and account numbers set by
            // giveRib.
            QCOMPARE(preview->targetBox(0)->currentData().toLongLong(), f.account);
            QTableView* grid = preview->linesGrid(0);
            QCOMPARE(grid->model()->rowCount(), 3);
            QCOMPARE(cell(grid, 0, 1), QStringLiteral("10/12/2026"));
            QCOMPARE(cell(grid, 0, 3), QString::fromUtf8("-54,20 €"));
            QCOMPARE(cell(grid, 0, 5), QString::fromUtf8("correspond à une opération saisie"));
            QCOMPARE(cell(grid, 1, 5), QStringLiteral("nouvelle"));
            // The user leaves the baker's line out: the balance after the import follows.
            QVERIFY(grid->model()->setData(grid->model()->index(1, 0), Qt::Unchecked, Qt::CheckStateRole));
            // Read after the untick. The typed -54.20 is already in the account and the salary
            // adds 2500.00, which gives 2445.80; that is 4.10 more than the statement's 2441.70,
            // the amount of the line left out.
            const QString balances = preview->balancesLabel(0)->text();
            QVERIFY2(balances.contains(QString::fromUtf8("Solde du relevé au 31/12/2026 : 2441,70 €")), qPrintable(balances));
            QVERIFY2(balances.contains(QString::fromUtf8("solde du compte après l'import : 2445,80 €")), qPrintable(balances));
            QTest::mouseClick(preview->Btn_Ok, Qt::LeftButton);
        });
        command->trigger();
        // The salary is the operation booked, the typed Carrefour the one pointed and the baker
        // the line left out. The two balances are given because they differ.
        QCOMPARE(f.dialogs.last("information"),
                 QString::fromUtf8("Importation terminée.\n1 opération enregistrée, 1 opération pointée, 1 ligne laissée "
                                   "de côté.\nLe compte Courant est à 2445,80 €, le relevé annonce 2441,70 €."));
        // A matched line books nothing of its own: it points the operation the user had typed.
        QVERIFY(f.bank().bankOperation(typed)->Checked);
        // The typed operation and the salary; operations() leaves out the opening balance, which
        // the direct count on the table includes.
        QCOMPARE(f.operations().size(), size_t(2));
        // The type comes from the file: the salary line carries XFER.
        QCOMPARE(f.operations()[1].OperationType, QStringLiteral("Virement"));
        QCOMPARE(f.count("BANKOPERATION", "Id_Bank=?", {f.account}), qint64(3)); // opening, typed, salary
        f.verifyBalances();

        // The same file again: the window says when it came, and finds the lines it booked.
        f.dialogs.fileAnswers.enqueue(file);
        whenModal([&](QWidget* w) {
            auto* preview = qobject_cast<TImportStatement*>(w);
            QVERIFY(preview);
            QVERIFY(preview->Lab_Earlier->isVisibleTo(preview));
            QVERIFY(preview->Lab_Earlier->text().startsWith(QString::fromUtf8("Ce fichier a déjà été importé le ")));
            // The typed operation that this line pointed is enough to make it a probable
            // duplicate, although the import created nothing for it.
            QCOMPARE(cell(preview->linesGrid(0), 0, 5), QStringLiteral("doublon probable"));
            // Leaving a line out is not remembered: the baker's is offered as new again.
            QCOMPARE(cell(preview->linesGrid(0), 1, 5), QStringLiteral("nouvelle"));
            QCOMPARE(cell(preview->linesGrid(0), 2, 5), QStringLiteral("doublon probable"));
            QTest::mouseClick(preview->Btn_Cancel, Qt::LeftButton);
        });
        command->trigger();
        // Cancelling books nothing: the two operations of the first import are still the only
        // ones.
        QCOMPARE(f.operations().size(), size_t(2));
    }

    // After an import of the current account's statement, the reconciliation is offered with the file's
    // closing balance; "Oui" opens the panel with it.
    void reconciliationOfferedAfterImport() {
        WithWindows<ExchangeFixture> f;
        giveRib(f);
        TMainForm form(*f.ctx);
        form.OpenFolder(f.folder, QStringLiteral("Dossier"));
        // Makes the statement's account the current one, the condition for the offer.
        form.ledger().RefreshBankAccount(f.account);
        QCOMPARE(f.session().accountId(), f.account);
        const QString file = f.path("releve.ofx");
        f.write(file, statement(QStringLiteral("00012345678")));
        f.dialogs.fileAnswers.enqueue(file);
        // The answer to the reconciliation question, queued beforehand because the question comes
        // before the trigger returns.
        f.dialogs.confirmAnswers.enqueue(true);
        whenModal([&](QWidget* w) { QTest::mouseClick(qobject_cast<TImportStatement*>(w)->Btn_Ok, Qt::LeftButton); });
        form.action(QStringLiteral("Popup_Tools_ImportStatement"))->trigger();
        // The balance proposed is the one the file announces, not one worked out from the ledger.
        QCOMPARE(f.dialogs.last("confirm"),
                 QString::fromUtf8("Rapprocher maintenant le compte avec ce relevé (solde final 2441,70) ?"));
        auto* dock = form.findChild<QDockWidget*>(QStringLiteral("Dock_Reconcile"));
        // The test never shows the main form itself, so the dock is tested relative to it;
        // isVisible() would also depend on the form being on screen.
        QVERIFY(dock && dock->isVisibleTo(&form));
        QCOMPARE(testsupport::named<QLineEdit>(dock, "Ed_ClosingBalance")->text(), QStringLiteral("2441,70"));
    }

    // The folder's rules file the lines of the preview, its state column naming the rule; once booked,
    // a line left without a category that the user filed three times by hand is offered as a rule.
    void rulesAndSuggestions() {
        WithWindows<ExchangeFixture> f;
        giveRib(f);
        Categories cats(f.bank());
        // Both calls return a pair of ids, the category first and the subcategory second.
        const auto pay = cats.FindOrCreateCategory(QStringLiteral("Salaire"), CategoryType::Income);
        const auto bread = cats.FindOrCreateCategory(QStringLiteral("Alimentation/Pain"), CategoryType::Expense);
        // Three operations on 2, 3 and 4 November, the number that the suggestion's text repeats.
        // Their amount and dates are far enough from the file's baker line for it to stay new.
        for (int i = 0; i < 3; ++i) {
            f.book(QStringLiteral("Boulangerie"), QDate(2026, 11, 2 + i), -3, true, {}, {}, QStringLiteral("Alimentation/Pain"));
        }
        // Writes both ids directly, so that the three operations carry exactly those of bread,
        // against which the accepted rule is checked at the end.
        f.db().execute(QStringLiteral("UPDATE BANKOPERATION SET Id_Category=?, Id_SubCategory=? WHERE Title='Boulangerie'"),
                       {bread.first, bread.second});
        AssignmentRules::Rule r;
        // In lower case while the file says "SALAIRE": the rule finds its text whatever the case.
        r.Pattern = QStringLiteral("salaire");
        r.Id_Category = pay.first;
        // The rule has to be stored before the preview opens, since the preview is where it is
        // applied.
        AssignmentRules::addRule(f.db(), f.folder, r);
        TMainForm form(*f.ctx);
        form.OpenFolder(f.folder, QStringLiteral("Dossier"));
        const QString file = f.path("releve.ofx");
        f.write(file, statement(QStringLiteral("00012345678")));
        f.dialogs.fileAnswers.enqueue(file);
        // One tick for the one suggestion expected: it is accepted and becomes a rule.
        f.dialogs.chooseAnswers.enqueue({true});
        whenModal([&](QWidget* w) {
            auto* preview = qobject_cast<TImportStatement*>(w);
            QVERIFY(preview);
            QTableView* grid = preview->linesGrid(0);
            QCOMPARE(cell(grid, 2, 4), QStringLiteral("Salaire"));
            QCOMPARE(cell(grid, 2, 5), QString::fromUtf8("nouvelle, règle 1 (le libellé contient « salaire »)"));
            // The preview applies stored rules only. The habit of filing the baker by hand gives
            // this line no category yet; it leads to the suggestion once the import is booked.
            QCOMPARE(cell(grid, 1, 4), QString());
            QCOMPARE(cell(grid, 1, 5), QStringLiteral("nouvelle"));
            QTest::mouseClick(preview->Btn_Ok, Qt::LeftButton);
        });
        form.action(QStringLiteral("Popup_Tools_ImportStatement"))->trigger();
        // The suggestion uses the spelling of the operations filed by hand, not the capitals of
        // the file.
        QCOMPARE(f.dialogs.lastChoiceItems,
                 QStringList{QString::fromUtf8("Le libellé contient « Boulangerie » → Alimentation/Pain (classé ainsi 3 fois)")});
        const std::vector<AssignmentRules::Rule> rules = AssignmentRules::rules(f.db(), f.folder);
        // The rule added at the start and the one just accepted, which comes last.
        QCOMPARE(rules.size(), size_t(2));
        QCOMPARE(rules.back().Pattern, QStringLiteral("Boulangerie"));
        QCOMPARE(rules.back().Id_SubCategory, bread.second);
    }

    // A QIF file of the tools menu goes through the same preview and, once booked, offers the same
    // suggestions for the lines it left without a category.
    void suggestionsAfterAQifImport() {
        WithWindows<ExchangeFixture> f;
        Categories cats(f.bank());
        const auto bread = cats.FindOrCreateCategory(QStringLiteral("Alimentation/Pain"), CategoryType::Expense);
        for (int i = 0; i < 3; ++i) {
            f.book(QStringLiteral("Boulangerie"), QDate(2026, 11, 2 + i), -3, true, {}, {}, QStringLiteral("Alimentation/Pain"));
        }
        f.db().execute(QStringLiteral("UPDATE BANKOPERATION SET Id_Category=?, Id_SubCategory=? WHERE Title='Boulangerie'"),
                       {bread.first, bread.second});
        TMainForm form(*f.ctx);
        form.OpenFolder(f.folder, QStringLiteral("Dossier"));
        const QString file = f.path("releve.qif");
        // 12/12 is the same date whichever of day and month comes first, so no question is asked
        // about the order and no answer is queued for one.
        f.write(file, QByteArray("!Type:Bank\r\nD12/12/2026\r\nPBoulangerie\r\nT-4,10\r\n^\r\n"));
        f.dialogs.fileAnswers.enqueue(file);
        f.dialogs.chooseAnswers.enqueue({false}); // dismissed: it never comes back
        whenModal([&](QWidget* w) { QTest::mouseClick(qobject_cast<TImportStatement*>(w)->Btn_Ok, Qt::LeftButton); });
        form.action(QStringLiteral("Popup_Tools_ImportQif"))->trigger();
        // The three operations filed by hand and the one imported.
        QCOMPARE(f.count("BANKOPERATION", "Title='Boulangerie'"), qint64(4));
        QCOMPARE(f.dialogs.lastChoiceItems,
                 QStringList{QString::fromUtf8("Le libellé contient « Boulangerie » → Alimentation/Pain (classé ainsi 3 fois)")});
        // Leaving the suggestion unticked creates no rule.
        QVERIFY(AssignmentRules::rules(f.db(), f.folder).empty());
    }

    // "Imports de relevés..." lists the import; "Annuler cet import" takes back exactly its operations (the
    // typed one stays, the balances follow), and the list forgets it; a refusal changes nothing.
    void undoAnImportFromTheList() {
        WithWindows<ExchangeFixture> f;
        giveRib(f);
        // No line of the file has this amount, so the import matches nothing and books all three
        // of its lines.
        const qint64 typed = f.book(QStringLiteral("Loyer"), QDate(2026, 12, 30), -700);
        TMainForm form(*f.ctx);
        form.OpenFolder(f.folder, QStringLiteral("Dossier"));
        const QString file = f.path("releve.ofx");
        f.write(file, statement(QStringLiteral("00012345678")));
        f.dialogs.fileAnswers.enqueue(file);
        whenModal([&](QWidget* w) { QTest::mouseClick(qobject_cast<TImportStatement*>(w)->Btn_Ok, Qt::LeftButton); });
        form.action(QStringLiteral("Popup_Tools_ImportStatement"))->trigger();
        // An operation that comes from no import has -1 here, so the typed rent is not counted.
        QCOMPARE(f.count("BANKOPERATION", "Id_Import<>-1"), qint64(3));

        QAction* list = form.action(QStringLiteral("Popup_Tools_Imports"));
        QVERIFY(list->isEnabled());
        // The refusal has to come first: accepting takes the import away and would leave nothing
        // to refuse. The second pass finding its row again shows that "Non" changed nothing.
        for (const bool yes : {false, true}) {
            f.dialogs.confirmAnswers.enqueue(yes);
            whenModal([&](QWidget* w) {
                auto* grid = testsupport::named<QTableWidget>(w, "Grid_Imports");
                QCOMPARE(grid->rowCount(), 1);
                QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("releve.ofx"));
                QCOMPARE(grid->item(0, 4)->text(), QStringLiteral("3"));
                // When the variable holds a path, a picture of the window is saved there; unset,
                // nothing happens. It is taken on the first pass, before anything is undone.
                if (const QByteArray path = qgetenv("CARTOVANEL_SCREENSHOT"); !path.isEmpty() && !yes) {
                    w->grab().save(QString::fromLocal8Bit(path));
                }
                // The confirmation is asked and answered within this click, so the grid can be
                // checked right after it.
                QTest::mouseClick(testsupport::named<QPushButton>(w, "Btn_UndoImport"), Qt::LeftButton);
                // The list is refreshed in place and the window stays open, empty or not; it has
                // to be closed below for the trigger to return.
                QCOMPARE(grid->rowCount(), yes ? 0 : 1);
                QCOMPARE(testsupport::named<QPushButton>(w, "Btn_UndoImport")->isEnabled(), !yes);
                testsupport::named<QPushButton>(w, "Btn_Close")->click();
            });
            list->trigger();
            QVERIFY(f.dialogs.last("confirm").contains(QStringLiteral("releve.ofx")));
        }
        QCOMPARE(f.dialogs.last("information"), QString::fromUtf8("Import annulé : 3 opération(s) retirée(s)."));
        QCOMPARE(f.count("BANKOPERATION", "Id_Import<>-1"), qint64(0));
        // The rent typed by hand is still there after the undo.
        QVERIFY(f.bank().bankOperation(typed));
        f.verifyBalances();
    }

    // An operation of the import edited since (its amount changed in the ledger) is offered in the list of
    // ticks: ticked it stays as edited, unticked it goes with the others; the typed operation the import
    // pointed is unpointed, and the ledger shows what is left.
    void undoAnImportWithEdits() {
        // Each choice needs a fixture of its own, since the undo cannot be played twice on the
        // same import.
        for (const bool keep : {true, false}) {
            WithWindows<ExchangeFixture> f;
            giveRib(f);
            // The import points this operation instead of booking a new one, so only the baker and
            // the salary are created by it.
            const qint64 typed = f.book(QStringLiteral("Carrefour"), QDate(2026, 12, 9), -54.20);
            TMainForm form(*f.ctx);
            form.OpenFolder(f.folder, QStringLiteral("Dossier"));
            form.ledger().RefreshBankAccount(f.account);
            const QString file = f.path("releve.ofx");
            f.write(file, statement(QStringLiteral("00012345678")));
            f.dialogs.fileAnswers.enqueue(file);
            whenModal([&](QWidget* w) { QTest::mouseClick(qobject_cast<TImportStatement*>(w)->Btn_Ok, Qt::LeftButton); });
            form.action(QStringLiteral("Popup_Tools_ImportStatement"))->trigger();
            QVERIFY(f.bank().bankOperation(typed)->Checked);
            // The capitals are those of the file, which picks out the operation the import
            // created.
            const qint64 edited =
                f.db().scalar(QStringLiteral("SELECT Id FROM BANKOPERATION WHERE Title='BOULANGERIE'"));
            BankOperationRow row = *f.bank().bankOperation(edited);
            row.Amount = -4.50;
            // The change goes through the ledger, as the user's would, and no longer agrees with
            // the -4.10 that was imported.
            QVERIFY(form.ledger().amendOperation(row));
            QVERIFY(form.ledger().indexOfLine(edited) >= 0);

            // Queued only now: before the import, this answer could have gone to the
            // reconciliation offer that follows it for the current account.
            f.dialogs.confirmAnswers.enqueue(true);
            f.dialogs.chooseAnswers.enqueue({keep});
            whenModal([&](QWidget* w) {
                QTest::mouseClick(testsupport::named<QPushButton>(w, "Btn_UndoImport"), Qt::LeftButton);
                testsupport::named<QPushButton>(w, "Btn_Close")->click();
            });
            form.action(QStringLiteral("Popup_Tools_Imports"))->trigger();
            // Only the edited operation is put to the user, with its present amount and the name
            // of what changed; the untouched salary goes without a question.
            QCOMPARE(f.dialogs.lastChoiceItems,
                     QStringList{QString::fromUtf8("12/12/2026  BOULANGERIE  -4,50 € (modifiée : montant)")});
            // When the baker is kept, only the salary is removed; otherwise both go. The typed
            // Carrefour is unpointed in either case.
            QCOMPARE(f.dialogs.last("information"),
                     keep ? QString::fromUtf8("Import annulé : 1 opération(s) retirée(s). 1 opération(s) saisie(s) "
                                              "dépointée(s). 1 opération(s) modifiée(s) gardée(s).")
                          : QString::fromUtf8("Import annulé : 2 opération(s) retirée(s). 1 opération(s) saisie(s) "
                                              "dépointée(s)."));
            QCOMPARE(f.bank().bankOperation(edited).has_value(), keep);
            QVERIFY(!f.bank().bankOperation(typed)->Checked);
            QCOMPARE(form.ledger().indexOfLine(edited) >= 0, keep);
            QVERIFY(form.ledger().indexOfLine(typed) >= 0);
            // What is left is the opening balance and the typed operation, plus the edited one
            // when it is kept.
            QCOMPARE(form.ledger().lines().size(), size_t(keep ? 3 : 2)); // the opening balance included
            f.verifyBalances();
        }
    }

    // An account the folder does not know: Ok asks for a target; "Nouveau compte" makes it.
    void unknownAccount() {
        // giveRib is not called, and the file names a number that no account has, so the preview
        // cannot choose a target by itself.
        WithWindows<ExchangeFixture> f;
        TMainForm form(*f.ctx);
        form.OpenFolder(f.folder, QStringLiteral("Dossier"));
        // Counted beforehand, so that the check below does not depend on how many accounts the
        // fixture starts with.
        const qint64 accounts = f.count("BANKACCOUNT");
        const QString file = f.path("autre.ofx");
        f.write(file, statement(QStringLiteral("00099999999")));
        f.dialogs.fileAnswers.enqueue(file);
        whenModal([&](QWidget* w) {
            auto* preview = qobject_cast<TImportStatement*>(w);
            QVERIFY(preview);
            QComboBox* target = preview->targetBox(0);
            QCOMPARE(target->currentText(), QStringLiteral("(choisir un compte)"));
            QTest::mouseClick(preview->Btn_Ok, Qt::LeftButton);
            // The message gives bank, branch and account number as the file has them, so the user
            // can tell which statement lacks a target. The window stays open for the choice.
            QVERIFY(f.dialogs.last("error").contains(QStringLiteral("30004 00123 00099999999")));
            QVERIFY(preview->isVisible());
            // The entry that makes a new account is the last of the list, wherever the existing
            // accounts leave it.
            target->setCurrentIndex(target->count() - 1);
            QVERIFY(target->currentText().startsWith(QStringLiteral("Nouveau compte")));
            // The states are known once there is a target: in an account about to be made, nothing
            // can match.
            QCOMPARE(cell(preview->linesGrid(0), 0, 5), QStringLiteral("nouvelle"));
            QTest::mouseClick(preview->Btn_Ok, Qt::LeftButton);
        });
        form.action(QStringLiteral("Popup_Tools_ImportStatement"))->trigger();
        QCOMPARE(f.count("BANKACCOUNT"), accounts + 1);
        // The new account takes its number from the file, which is how it is found again here.
        const qint64 made = f.db().scalar("SELECT Id FROM BANKACCOUNT WHERE BankAccountNumber='00099999999'");
        QCOMPARE(f.count("BANKOPERATION", "Id_Bank=? AND Id_Automatic<>-99", {made}), qint64(3));
        f.verifyBalances(made);

        // A file of no known kind is refused with the kinds read.
        const QString junk = f.path("notes.txt");
        f.write(junk, "Bonjour\n");
        f.dialogs.fileAnswers.enqueue(junk);
        // No window is expected: the content is recognised as no statement, and the refusal comes
        // before any preview.
        form.action(QStringLiteral("Popup_Tools_ImportStatement"))->trigger();
        QVERIFY(f.dialogs.last("error").contains(QStringLiteral("Les formats lus sont : OFX")));
    }
};

CARTOVANEL_TEST(ImportStatementWindowTest)
#include "ImportStatementWindowTest.moc"
