// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "AutomaticFixture.h"
#include "support/windows/WindowFixture.h"

#include "app/windows/TAccountChart.h"
#include "app/windows/TMainForm.h"
#include "app/windows/TViewBankForecast.h"
#include "data/Format.h"
#include "support/PdfText.h"
#include "support/TestMain.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

namespace {

using testsupport::named;

// Today 15/05/2024: the current account has 500 checked and 1000 allowed below zero; a rent of 900
// on the 1st, a savings transfer of 100 on the 10th from the current account to the savings, and a
// cheque not cashed yet.
struct Forecasting : WithWindows<AutomaticFixture> {
    Forecasting() {
        db().execute(QStringLiteral("UPDATE BANKACCOUNT SET OverdraftLimit=1000 WHERE Id=?"), {account});
        BankOperationRow o;
        o.Id_File = folder;
        o.Id_Bank = account;
        o.Title = QStringLiteral("Salaire");
        o.Amount = 500;
        o.OperationDate = QDate(2024, 5, 2);
        o.Checked = true;
        ledger->InsertBankOperation(o);
        o.Title = QStringLiteral("Chèque 81");
        o.Amount = -120;
        o.OperationDate = QDate(2024, 5, 10);
        o.Checked = false;
        ledger->InsertBankOperation(o);
        addOrder(AutomaticKind::Debit, QStringLiteral("Loyer"), 900, QDate(2024, 6, 1), QDate(2030, 1, 1), 1);
        addOrder(AutomaticKind::Debit, QStringLiteral("Épargne"), 100, QDate(2024, 5, 20), QDate(2030, 1, 1), 10);
        addOrder(AutomaticKind::Transfer, QStringLiteral("Épargne"), 100, QDate(2024, 5, 20), QDate(2030, 1, 1), 10,
                 1, savings);
        session().setAccount(account);
    }
};

QStringList rowTexts(QTableView* grid, int column) {
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r) {
        out << grid->model()->index(r, column).data().toString();
    }
    return out;
}

} // namespace

class ForecastWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The current account over three months: its movements with the balance after each, the lowest
    // point, the day it goes below zero and the day past the overdraft allowed, in red; longer, more.
    void oneAccountThenAll() {
        Forecasting f;
        TViewBankForecast w(*f.ctx);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Prévision du solde"));
        auto* account = named<QComboBox>(&w, "Cbx_Account");
        QCOMPARE(account->currentText(), QStringLiteral("Compte courant"));
        QCOMPARE(account->itemText(0), QStringLiteral("Tous les comptes"));
        QCOMPARE(named<QSpinBox>(&w, "Ed_Months")->value(), 3);
        auto* grid = named<QTableView>(&w, "Grid_Forecast");
        QVERIFY(grid->isColumnHidden(1));
        QCOMPARE(rowTexts(grid, 2),
                 (QStringList{"Solde réel", "Chèque 81", "Loyer", "Épargne", "Loyer", "Épargne", "Loyer", "Épargne"}));
        QCOMPARE(rowTexts(grid, 0), (QStringList{"15/05/2024", "15/05/2024", "01/06/2024", "10/06/2024", "01/07/2024",
                                                 "10/07/2024", "01/08/2024", "10/08/2024"}));
        QCOMPARE(rowTexts(grid, 4).last(), Format::money(500 - 120 - 3000, QStringLiteral("€")));
        // -520 from 1 June, -1520 from 1 July: the overdraft of 1000 is passed then.
        QCOMPARE(named<QLabel>(&w, "Lab_BelowZero")->text(), QStringLiteral("Solde négatif à partir du 01/06/2024"));
        QCOMPARE(named<QLabel>(&w, "Lab_BelowLimit")->text(),
                 QStringLiteral("Découvert autorisé (1000,00 €) dépassé à partir du 01/07/2024"));
        QVERIFY(named<QLabel>(&w, "Lab_BelowLimit")->styleSheet().contains(QStringLiteral("#c00000")));
        QCOMPARE(named<QLabel>(&w, "Lab_Lowest")->text(), QStringLiteral("Point le plus bas : -2620,00 € le 10/08/2024"));
        QCOMPARE(grid->model()->index(2, 4).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(0xC0, 0, 0));
        QCOMPARE(w.chart()->points(QStringLiteral("Prévision")).last().y(), -2620.0);

        if (const QByteArray path = qgetenv("CARTOVANEL_SCREENSHOT"); !path.isEmpty()) {
            QTest::qWait(50);
            w.grab().save(QString::fromLocal8Bit(path));
        }
        named<QSpinBox>(&w, "Ed_Months")->setValue(24);
        QCOMPARE(grid->model()->rowCount(), 1 + 1 + 2 * 24);
        // Back to two months: what was read for 24 is cut, with the figures of the two months, and the
        // rows the two share stay where they are.
        grid->selectRow(2);
        named<QSpinBox>(&w, "Ed_Months")->setValue(2);
        QCOMPARE(grid->model()->rowCount(), 1 + 1 + 2 * 2);
        QCOMPARE(grid->currentIndex().row(), 2);
        QCOMPARE(named<QLabel>(&w, "Lab_Lowest")->text(), QStringLiteral("Point le plus bas : -1620,00 € le 10/07/2024"));
        const BalanceForecast two = balanceForecast(f.db(), f.folder, ForecastScope{f.account, {}}, f.today, 2);
        QCOMPARE(w.forecast().to, two.to);
        QCOMPARE(w.forecast().movements.size(), two.movements.size());
        QCOMPARE(w.chart()->points(QStringLiteral("Prévision")).last().y(), -1620.0);
        named<QSpinBox>(&w, "Ed_Months")->setValue(24);

        // Both accounts: the savings transfer cancels out, the account column shows.
        account->setCurrentIndex(0);
        QVERIFY(!grid->isColumnHidden(1));
        QCOMPARE(rowTexts(grid, 2).count(QStringLiteral("Épargne")), 0);
        QCOMPARE(grid->model()->rowCount(), 1 + 1 + 24);
        QCOMPARE(w.forecast().movements.back().balance, 380.0 - 900 * 24);
    }

    // Saved for a spreadsheet where the user says, and printed with its figures.
    void csvAndPrint() {
        Forecasting f;
        TViewBankForecast w(*f.ctx);
        const QString csv = f.root() + QStringLiteral("Export/prevision.csv");
        f.dialogs.fileAnswers << csv;
        QTest::mouseClick(named<QPushButton>(&w, "Btn_Csv"), Qt::LeftButton);
        QVERIFY2(f.dialogs.texts(QStringLiteral("error")).isEmpty(), qPrintable(f.dialogs.last(QStringLiteral("error"))));
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF")); // a spreadsheet reads the accents as UTF-8
        const QString text = QString::fromUtf8(bytes.mid(3));
        QVERIFY(text.startsWith(QStringLiteral("Date;Compte;Titre;Montant;Solde\r\n")));
        QVERIFY(text.contains(QStringLiteral("01/06/2024;Compte courant;Loyer;-900,00;-520,00\r\n")));

        // A folder that cannot be written is told, nothing claimed.
        f.dialogs.fileAnswers << QStringLiteral("/proc/forbidden/prevision.csv");
        QTest::mouseClick(named<QPushButton>(&w, "Btn_Csv"), Qt::LeftButton);
        QVERIFY(f.dialogs.last(QStringLiteral("error")).startsWith(QStringLiteral("Impossible d'écrire le fichier")));

        const QString pdf = f.root() + QStringLiteral("prevision.pdf");
        f.dialogs.printAnswers << pdf;
        QTest::mouseClick(named<QPushButton>(&w, "Btn_Print"), Qt::LeftButton);
        const QString printed = pdfText(pdf);
        for (const QString& line : {QStringLiteral("Compte courant – du 15/05/2024 au 15/08/2024"),
                                    QStringLiteral("Point le plus bas : -2620,00 € le 10/08/2024"),
                                    QStringLiteral("Solde négatif à partir du 01/06/2024"),
                                    QStringLiteral("Découvert autorisé (1000,00 €) dépassé à partir du 01/07/2024")}) {
            QVERIFY2(printed.contains(line), qPrintable(printed));
        }
    }

    // The main window's "Actions" menu opens it on the folder.
    void fromTheMenu() {
        Forecasting f;
        TMainForm form(*f.ctx);
        form.OpenFolder(f.folder, QStringLiteral("Dossier"));
        QAction* item = form.action(QStringLiteral("Popup_Actions_Forecast"));
        QVERIFY(item);
        QVERIFY(item->isEnabled());
        QCOMPARE(item->text(), QStringLiteral("&Prévision du solde"));
        bool opened = false;
        whenModal([&](QWidget* dlg) {
            opened = qobject_cast<TViewBankForecast*>(dlg) != nullptr;
            named<QPushButton>(dlg, "Btn_Close")->click();
        });
        item->trigger();
        QVERIFY(opened);
    }
};

CARTOVANEL_TEST(ForecastWindowTest)
#include "ForecastWindowTest.moc"
