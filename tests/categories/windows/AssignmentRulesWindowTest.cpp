// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "../CategoryFixture.h"

#include "app/windows/TMainForm.h"
#include "categories/AssignmentRules.h"
#include "categories/windows/TAssignmentRules.h"
#include "data/Journal.h"
#include "ledger/Ledger.h"
#include "support/TestMain.h"
#include "support/windows/WindowFixture.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace AssignmentRules;

namespace {

// Drives the assignment rules window and its dialogs as a user would, then checks the list on
// screen, the stored rules and the undo journal against each other. The fixture creates one
// account and makes it the session's current one. A modal dialog blocks the call that opens it, so
// the lambda that fills it in is registered with whenModal before the click or key press. Messages
// and questions go through f.dialogs, which records what was shown and hands out answers that must
// be queued beforehand.
struct RulesFixture : WithWindows<CategoryFixture> {
    RulesFixture() {
        // The ledger comes first because the account is created through it, and the account must
        // exist before it can be set as the session's current one.
        ledger = std::make_unique<Ledger>(*core->bank, core->dm1.get());
        BankAccountRow r = bank().newBankAccount();
        r.Title = QStringLiteral("Courant");
        account = ledger->createBankAccount(r, false);
        session().setAccount(account);
    }
    // Unlike a bare row insert, this goes through the ledger and fills in the category text that
    // matches the two ids. The date is fixed, so results that show it can be compared literally.
    qint64 book(const QString& title, double amount, qint64 category = -1, qint64 sub = -1) {
        BankOperationRow o;
        o.Id_File = folder;
        o.Id_Bank = account;
        o.Title = title;
        o.OperationDate = QDate(2026, 12, 1);
        o.Amount = amount;
        o.Id_Category = category;
        o.Id_SubCategory = sub;
        o.Category = categories().CategoryText(category, sub);
        return ledger->InsertBankOperation(o);
    }
    // Turns each row of the grid into one string, joining the cells with a bar; column 0 is
    // skipped. An empty cell leaves two bars side by side, as in
    // "Maison/Electricité||Prélèvement", so a value in the wrong column is noticed.
    QStringList shown(const TAssignmentRules& w) const {
        QStringList out;
        const QAbstractItemModel* m = w.Grid_Rules->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 1; c < m->columnCount(); ++c) {
                cells << m->index(r, c).data().toString();
            }
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    // Declared in the derived fixture, the ledger is destroyed before the base's core, whose bank
    // it was built on.
    std::unique_ptr<Ledger> ledger;
    qint64 account = -1;
};

// Searches the whole tree below w for a child with this type and object name. It gives null when
// there is none and the callers use the result directly, so the names must follow those in the
// dialogs.
template <class T> T* named(QWidget* w, const char* name) {
    return w->findChild<T*>(QLatin1String(name));
}

// The text must match an entry exactly, including a suffix such as "(dépense)". A failed check
// only leaves this helper, and the message gives the text that was looked for.
void choose(QComboBox* box, const QString& text) {
    const int i = box->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    box->setCurrentIndex(i);
}

} // namespace

class AssignmentRulesWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Add (a refused rule says why and keeps the dialog), modify, move by button and by key, delete:
    // the list shows the rules in order and the journal takes a change back.
    void editTheList() {
        // A single window goes through the whole life of two rules, so each step relies on the
        // order and the selection left by the one before.
        RulesFixture f;
        TAssignmentRules w(*f.ctx);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Règles d'affectation"));
        // With an empty list there is nothing to modify or to try out.
        QVERIFY(!w.Btn_Modify->isEnabled() && !w.Btn_Test->isEnabled());

        whenModal([&](QWidget* d) {
            QCOMPARE(d->objectName(), QStringLiteral("TEnterAssignmentRule"));
            // The first click is made with the pattern still empty, so the dialog must refuse and
            // stay open. The rest of the lambda then completes the same dialog.
            QTest::mouseClick(named<QPushButton>(d, "Btn_Ok"), Qt::LeftButton);
            QCOMPARE(f.dialogs.last(QStringLiteral("error")), QStringLiteral("Indiquez le texte que la règle recherche."));
            QVERIFY(d->isVisible());
            named<QLineEdit>(d, "Ed_Pattern")->setText(QStringLiteral("EDF"));
            choose(named<QComboBox>(d, "Cmb_Category"), QStringLiteral("Maison/Electricité (dépense)"));
            named<QLineEdit>(d, "Ed_NewType")->setText(QStringLiteral("Prélèvement"));
            QTest::mouseClick(named<QPushButton>(d, "Btn_Ok"), Qt::LeftButton);
        });
        w.Btn_Add->click();
        whenModal([&](QWidget* d) {
            choose(named<QComboBox>(d, "Cmb_Match"), QStringLiteral("correspond à"));
            QVERIFY(named<QLabel>(d, "Lab_MatchHelp")->text().contains(QStringLiteral("* remplace")));
            named<QLineEdit>(d, "Ed_Pattern")->setText(QStringLiteral("CB*CARREFOUR*"));
            named<QCheckBox>(d, "Check_AmountTo")->setChecked(true);
            // The trailing x makes the amount unreadable. The refusal must come from the amount,
            // as the pattern and the category are already filled in.
            named<QLineEdit>(d, "Ed_AmountTo")->setText(QStringLiteral("-100x"));
            choose(named<QComboBox>(d, "Cmb_Account"), QStringLiteral("Courant"));
            choose(named<QComboBox>(d, "Cmb_Category"), QStringLiteral("Alimentation (dépense)"));
            QTest::mouseClick(named<QPushButton>(d, "Btn_Ok"), Qt::LeftButton);
            QCOMPARE(f.dialogs.last(QStringLiteral("error")), QStringLiteral("Le montant saisi n'est pas valide."));
            named<QLineEdit>(d, "Ed_AmountTo")->setText(QStringLiteral("-100"));
            QTest::mouseClick(named<QPushButton>(d, "Btn_Ok"), Qt::LeftButton);
        });
        w.Btn_Add->click();
        // The cells are the condition, the account, the category and then the new values. A rule
        // without an account shows "tous", the "(dépense)" of the choice list is dropped, and -100
        // comes back as -100,00.
        QCOMPARE(f.shown(w), QStringList({"le libellé contient « EDF »|tous|Maison/Electricité||Prélèvement",
                                          "le libellé correspond à « CB*CARREFOUR* », montant d'au plus -100,00|"
                                          "Courant|Alimentation||"}));
        QCOMPARE(w.currentRow(), 1); // the new rule is selected
        // The new rule is the last of two, so it can move up but not down.
        QVERIFY(w.Btn_Up->isEnabled() && !w.Btn_Down->isEnabled());

        w.Btn_Up->click();
        // The order is read back from the database, which shows that the move was stored and not
        // just displayed.
        QCOMPARE(rules(f.db(), f.folder).front().Pattern, QStringLiteral("CB*CARREFOUR*"));
        QCOMPARE(w.currentRow(), 0);
        // Ctrl+Down undoes the move made by the button. The selection follows the rule, so
        // CB*CARREFOUR* is again on row 1 and is the one the next steps modify and delete.
        QTest::keyClick(w.Grid_Rules, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(rules(f.db(), f.folder).front().Pattern, QStringLiteral("EDF"));
        QCOMPARE(w.currentRow(), 1);

        whenModal([&](QWidget* d) {
            QCOMPARE(named<QLineEdit>(d, "Ed_Pattern")->text(), QStringLiteral("CB*CARREFOUR*"));
            QCOMPARE(named<QLineEdit>(d, "Ed_AmountTo")->text(), QStringLiteral("-100,00"));
            named<QLineEdit>(d, "Ed_NewTitle")->setText(QStringLiteral("Carrefour"));
            QTest::mouseClick(named<QPushButton>(d, "Btn_Ok"), Qt::LeftButton);
        });
        QTest::keyClick(w.Grid_Rules, Qt::Key_Return);
        QCOMPARE(rules(f.db(), f.folder).back().NewTitle, QStringLiteral("Carrefour"));

        // The answer has to be queued before the key press, because the confirmation is asked
        // while the key is being handled.
        f.dialogs.confirmAnswers.enqueue(true);
        QTest::keyClick(w.Grid_Rules, Qt::Key_Delete);
        QCOMPARE(f.dialogs.last(QStringLiteral("confirm")).left(22), QStringLiteral("Supprimer la règle « l"));
        QCOMPARE(f.shown(w).size(), 1);
        // The caption names the rule by its pattern, even though the rule was given the new title
        // Carrefour.
        QCOMPARE(Journal::nextUndo(f.db(), f.folder)->caption,
                 QStringLiteral("suppression de la règle d'affectation « CB*CARREFOUR* »"));
        // Undoing works on the database, so the result is checked through rules() and not through
        // the open window.
        Journal::undo(f.db(), f.folder);
        QCOMPARE(rules(f.db(), f.folder).size(), size_t(2));
    }

    // From the Budget menu, a rule added in the window is one step that the main window's "Annuler"
    // takes back.
    void fromTheMenuAndUndone() {
        RulesFixture f;
        TMainForm form(*f.ctx);
        form.OpenFolder(f.folder, QStringLiteral("Famille"));
        QAction* command = form.action(QStringLiteral("Popup_Budget_AssignmentRules"));
        QVERIFY(command && command->isEnabled());
        QCOMPARE(command->text(), QString::fromUtf8("Règles d'&affectation..."));
        // Two modal windows are nested here. The outer lambda runs while the rules window is open
        // and registers the inner one just before the click that opens the rule dialog. It must
        // end by closing the window, otherwise the trigger below would not return.
        whenModal([&](QWidget* w) {
            auto* rulesWindow = qobject_cast<TAssignmentRules*>(w);
            QVERIFY(rulesWindow);
            whenModal([&](QWidget* d) {
                named<QLineEdit>(d, "Ed_Pattern")->setText(QStringLiteral("loyer"));
                choose(named<QComboBox>(d, "Cmb_Category"), QStringLiteral("Maison (dépense)"));
                QTest::mouseClick(named<QPushButton>(d, "Btn_Ok"), Qt::LeftButton);
            });
            rulesWindow->Btn_Add->click();
            QCOMPARE(f.shown(*rulesWindow).size(), 1);
            rulesWindow->Btn_Close->click();
        });
        command->trigger();
        QCOMPARE(rules(f.db(), f.folder).size(), size_t(1));
        QAction* undo = form.action(QStringLiteral("Popup_BankOperation_Undo"));
        QVERIFY(undo && undo->isEnabled());
        QCOMPARE(undo->text(), QString::fromUtf8("&Annuler : ajout de la règle d'affectation « loyer »"));
        // The rule was the only one in the folder, so taking the step back leaves the list empty.
        undo->trigger();
        QVERIFY(rules(f.db(), f.folder).empty());
    }

    // "Tester" lists the line, the field, before and after, and the rule, on the current account.
    void testOnTheAccount() {
        // The rule says "edf" and the operation "PRLV EDF", so the search ignores case.
        // Boulangerie does not match and must be absent from the results.
        RulesFixture f;
        f.book(QStringLiteral("PRLV EDF"), -70);
        f.book(QStringLiteral("Boulangerie"), -3);
        Rule r;
        r.Pattern = QStringLiteral("edf");
        r.Id_Category = f.maison;
        r.Id_SubCategory = f.elec;
        // The rule is stored before the window is built, so the window finds it when it loads and
        // enables the test button.
        addRule(f.db(), f.folder, r);
        TAssignmentRules w(*f.ctx);
        w.show();
        QVERIFY(w.Btn_Test->isEnabled());
        // Filled in by the lambda but compared after the click, so the test also fails if the
        // results dialog never opens. The empty cell after Catégorie is the value before: the
        // operation had no category.
        QStringList seen;
        whenModal([&](QWidget* d) {
            QCOMPARE(d->objectName(), QStringLiteral("TTestAssignmentRules"));
            QCOMPARE(named<QLabel>(d, "Lab_Summary")->text(), QStringLiteral("Les règles changeraient 1 opération (1 champ) :"));
            const QAbstractItemModel* m = named<QTableView>(d, "Grid_TestResults")->model();
            for (int row = 0; row < m->rowCount(); ++row) {
                QStringList cells;
                for (int c = 0; c < m->columnCount(); ++c) {
                    cells << m->index(row, c).data().toString();
                }
                seen << cells.join(QLatin1Char('|'));
            }
            QTest::mouseClick(named<QPushButton>(d, "Btn_Close"), Qt::LeftButton);
        });
        w.Btn_Test->click();
        QCOMPARE(seen, QStringList({"01/12/2026|PRLV EDF|Catégorie||Maison/Electricité|règle 1 (le libellé contient « edf »)"}));
    }

    // The suggestions in one list: ticked ones become rules, the others are never proposed again, a
    // cancel keeps them for later.
    void suggestions() {
        RulesFixture f;
        // Three operations of each kind are enough for a suggestion. They are booked alternately
        // and Cinéma comes last in each round, which decides the order between two suggestions
        // with equal counts.
        for (int i = 0; i < 3; ++i) {
            f.book(QStringLiteral("Loyer"), -650, f.maison);
            f.book(QStringLiteral("Cinéma"), -9, f.loisirs);
        }
        TAssignmentRules w(*f.ctx);
        w.show();
        w.Btn_Suggestions->click(); // no answer queued: cancelled
        QCOMPARE(f.dialogs.lastChoiceItems.size(), 2);
        QVERIFY(f.shown(w).isEmpty());
        QCOMPARE(AssignmentRules::suggestions(f.db(), f.folder).size(), size_t(2));

        // The answers follow the order of the displayed list: Cinéma is left unticked and Loyer is
        // ticked.
        f.dialogs.chooseAnswers.enqueue({false, true});
        w.Btn_Suggestions->click();
        // As often filed, the one filed last comes first.
        QCOMPARE(f.dialogs.lastChoiceItems,
                 QStringList({"Le libellé contient « Cinéma » → Loisirs (classé ainsi 3 fois)",
                              "Le libellé contient « Loyer » → Maison (classé ainsi 3 fois)"}));
        QCOMPARE(f.shown(w), QStringList({"le libellé contient « Loyer »|tous|Maison||"}));
        // Nothing remains to propose: Loyer has become a rule and Cinéma was turned down. After
        // the cancelled attempt above, both were still there.
        QVERIFY(AssignmentRules::suggestions(f.db(), f.folder).empty());
        w.Btn_Suggestions->click();
        QCOMPARE(f.dialogs.last(QStringLiteral("information")).left(21), QStringLiteral("Aucune suggestion : a"));
        // Both choices are one step.
        QCOMPARE(Journal::nextUndo(f.db(), f.folder)->caption, QStringLiteral("suggestions de règles d'affectation"));
    }
};

CARTOVANEL_TEST(AssignmentRulesWindowTest)
#include "AssignmentRulesWindowTest.moc"
