// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/windows/TMainForm.h"
#include "data/BankRows.h"
#include "categories/Budget.h"
#include "categories/windows/DashboardCommands.h"
#include "categories/windows/THtmlView.h"
#include "support/PdfText.h"
#include "support/TestMain.h"

#include "CategoryFixture.h"
#include "support/windows/WindowFixture.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTextBrowser>

namespace {

// Finds the button by object name at any depth below w. A missing name ends the whole run through
// qFatal: QVERIFY would only return from this helper or from the modal lambda that called it, and
// the test would carry on without its click.
void click(QWidget* w, const char* name) {
    auto* b = w->findChild<QPushButton*>(QLatin1String(name));
    if (!b) {
        qFatal("no button %s", name);
    }
    QTest::mouseClick(b, Qt::LeftButton);
}

} // namespace

// Both tests reach the page through the modal question. A modal window blocks the call that opens
// it, so the answers are handed to whenModal before that call, and the results are checked once it
// has returned.
class DashboardWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The budget menu asks for the period, writes the page and shows it; the viewer prints it.
    void budgetMenuShowsThePage() {
        WithWindows<CategoryFixture> f;
        BankAccountRow a = f.bank().newBankAccount();
        a.Title = QStringLiteral("Courant");
        const qint64 account = BankRows(f.bank()).insertBankAccount(a);
        const int year = QDate::currentDate().year();
        BudgetBuffer b;
        // The third month carries the budget, so March has 80 to spend. The operation below books
        // 95.40 in the same month and subcategory, which leaves 80 - 95.40 = -15.40, the figure
        // looked for on the page and in the CSV.
        b.set(year, BudgetMonths{0, 0, 80});
        Budget(*f.core->bank).save(f.maison, f.gaz, b);
        BankOperationRow o = f.bank().newBankOperation();
        o.Id_Bank = account;
        o.OperationDate = QDate(year, 3, 9);
        // An expense is booked as a negative amount, while the page and the CSV show it as a
        // positive 95,40.
        o.Amount = -95.4;
        o.Id_Category = f.maison;
        o.Id_SubCategory = f.gaz;
        BankRows(f.bank()).insertBankOperation(o);

        TMainForm form(*f.ctx);
        // The rows are in the database before the folder is opened, and the menu item is expected
        // to be enabled only after that.
        form.OpenFolder(f.folder, QStringLiteral("Famille"));
        QAction* item = form.action(QStringLiteral("Popup_Budget_ExpenseDetail"));
        QVERIFY(item && item->isEnabled());

        const QString pdf = f.root() + QStringLiteral("Export/gaz.pdf");
        const QString saved = f.root() + QStringLiteral("Export/copie/tableau.htm");
        QDir().mkpath(f.root() + QStringLiteral("Export/copie"));
        // A picture laid in the folder of the generated page. Saving the page elsewhere must bring
        // it along, which is checked below by logo.png beside tableau.htm.
        QFile picture(f.root() + QStringLiteral("Html/Temp/logo.png"));
        QVERIFY(picture.open(QIODevice::WriteOnly));
        picture.write("png");
        picture.close();
        const QString csv = f.root() + QStringLiteral("Export/gaz.csv");
        // The order follows the clicks below: PDF, then saved page, then CSV. Moving a click
        // without moving its answer would write one format under the name of another. Printing
        // takes its answer from a separate list.
        f.dialogs.fileAnswers << pdf << saved << csv;
        f.dialogs.printAnswers << f.root() + QStringLiteral("Export/printed.pdf");
        QString text, title, maximised;
        whenModal([&](QWidget* param) {
            QCOMPARE(param->windowTitle(), QStringLiteral("Paramètres de l'état"));
            // Index 3 gives March, as the title "mars" confirms below, so the list does not start
            // with January at index 0.
            param->findChild<QComboBox*>(QStringLiteral("Ed_Month"))->setCurrentIndex(3);
            QCOMPARE(param->findChild<QSpinBox*>(QStringLiteral("Ed_Year"))->value(), year);
            // Nested because the view opens from the click on Btn_Ok: its handler has to be in
            // place before that click, and the view is worked and closed inside it.
            whenModal([&](QWidget* view) {
                // Title and text are copied out while the view is open and compared after the
                // trigger returns, where a failed check leaves the test itself and not just this
                // lambda.
                title = view->windowTitle();
                text = view->findChild<QTextBrowser*>(QStringLiteral("Html_View"))->toPlainText();
                click(view, "Btn_Pdf");
                click(view, "Btn_Save");
                click(view, "Btn_Csv");
                click(view, "Btn_Print");
                click(view, "Btn_Maximize");
                // Read after the click and before closing: the button's caption has changed to the
                // opposite action by then.
                maximised = view->findChild<QPushButton*>(QStringLiteral("Btn_Maximize"))->text();
                click(view, "Btn_Close");
            });
            click(param, "Btn_Ok");
        });
        item->trigger();

        QCOMPARE(title, QStringLiteral("Tableau de bord des dépenses - mars %1").arg(year));
        // The page's byte-order mark is no character of the text shown.
        QVERIFY(text.trimmed().startsWith(QStringLiteral("TABLEAU DE BORD DES DÉPENSES - MARS")));
        QVERIFY(text.contains(QStringLiteral("TOTAUX")));
        QVERIFY(text.contains(QStringLiteral("95,40 €")));
        QVERIFY(text.contains(QStringLiteral("-15,40 €")));
        QCOMPARE(maximised, QStringLiteral("Réduire"));
        const QString printed = pdfText(pdf);
        QVERIFY2(printed.contains(QStringLiteral("TOTAUX")), qPrintable(printed));
        QVERIFY(printed.contains(QStringLiteral("Gaz")));
        QVERIFY(pdfText(f.root() + QStringLiteral("Export/printed.pdf")).contains(QStringLiteral("Gaz")));
        QFile copy(saved);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        // The markup is searched for, not just the word, so a copy saved as plain text would fail.
        QVERIFY(QString::fromUtf8(copy.readAll()).contains(QStringLiteral("<b>TOTAUX</b>")));
        QVERIFY(QFile::exists(f.root() + QStringLiteral("Export/copie/logo.png")));
        QFile figures(csv);
        QVERIFY(figures.open(QIODevice::ReadOnly));
        // The row holds 80,00 budgeted, 95,40 spent and the gap of -15,40, with decimal commas,
        // which is why the fields are parted by semicolons.
        QVERIFY(QString::fromUtf8(figures.readAll()).contains(QStringLiteral("Gaz;80,00;100,00;95,40;100,00;-15,40")));
    }

    void cancelledQuestionShowsNothing() {
        WithWindows<CategoryFixture> f;
        BankAccountRow a = f.bank().newBankAccount();
        a.Title = QStringLiteral("Courant");
        BankRows(f.bank()).insertBankAccount(a);
        // Cleared first so that the check at the end speaks of this call alone: a page already
        // lying there would look like one written despite the cancel.
        QFile::remove(f.root() + QStringLiteral("Html/Temp/index.htm"));
        whenModal([&](QWidget* param) { click(param, "Btn_Cancel"); });
        ShowDashboard(*f.ctx, nullptr, CategoryType::Income, 0);
        QVERIFY(!QFile::exists(f.root() + QStringLiteral("Html/Temp/index.htm")));
    }
};

// The class with Q_OBJECT lives in a .cpp file, so its moc output has to be included at the end,
// after the class is defined.
CARTOVANEL_TEST(DashboardWindowTest)
#include "DashboardWindowTest.moc"
