// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ExchangeFixture.h"

#include "exchange/CsvProfiles.h"
#include "exchange/windows/TMapCsvColumns.h"
#include "support/TestMain.h"
#include "support/windows/WindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

namespace {

// A bank the program does not know: two lines before its header, debit and credit columns.
const QByteArray unknownBank = "Relev\xc3\xa9 du compte\nexport\nA|B|C|D|E\n01/02/2024|x|LOYER|750,00|\n"
                               "02/02/2024|y|PAIE||2 000,00\n03/02/2024|z|EDF|32,21|\n";

} // namespace

class CsvColumnsWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The card date follows the bank's profile and is kept in the mapping the window gives.
    void cardDateFollowsTheProfile() {
        WithWindows<ExchangeFixture> f;
        const QByteArray sg = "=\"0123456789012\";01/01/2024;31/01/2024;\n"
                              "Date de l'op\xc3\xa9ration;Libell\xc3\xa9;D\xc3\xa9tail de l'\xc3\xa9" "criture;"
                              "Montant de l'op\xc3\xa9ration;Devise;\n31/01/2024;CARTE X1234;CARTE X1234 30/01 PAIN;-4,20;EUR;\n";
        TMapCsvColumns bank(*f.ctx, sg);
        QVERIFY(bank.Chk_CardDate->isChecked());
        QVERIFY(bank.mapping().cardDate);
        TMapCsvColumns other(*f.ctx, unknownBank);
        QVERIFY(!other.Chk_CardDate->isChecked());
        QTest::mouseClick(other.Chk_CardDate, Qt::LeftButton);
        QVERIFY(other.mapping().cardDate);
    }

    // The window opens on what the reader found, says what the columns read, and refuses columns that
    // read no operation.
    void opensOnWhatTheReaderFound() {
        WithWindows<ExchangeFixture> f;
        TMapCsvColumns w(*f.ctx, unknownBank);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Colonnes du fichier"));
        QCOMPARE(w.Grid_Preview->rowCount(), 6);
        QCOMPARE(w.Grid_Preview->item(3, 2)->text(), QStringLiteral("LOYER"));
        QCOMPARE(w.Cmb_Separator->currentData().toString(), QStringLiteral("|"));
        QCOMPARE(w.Spin_Skip->value(), 3);
        QCOMPARE(w.Cmb_Date->currentIndex(), 1);
        QCOMPARE(w.Cmb_Label->currentIndex(), 3);
        QCOMPARE(w.Cmb_Debit->currentIndex(), 4);
        QCOMPARE(w.Cmb_Credit->currentIndex(), 5);
        QCOMPARE(w.Cmb_Label->currentText(), QStringLiteral("3 : C"));
        QCOMPARE(w.Lab_Result->text(), QStringLiteral("3 opérations lues."));
        QVERIFY(w.Btn_Ok->isEnabled());

        // The wrong column for the date: every line is reported.
        w.Cmb_Date->setCurrentIndex(2);
        QVERIFY2(w.Lab_Result->text().startsWith(QStringLiteral("0 opérations lues, 3 lignes illisibles (la première, ligne 4")),
                 qPrintable(w.Lab_Result->text()));
        QVERIFY(!w.Btn_Ok->isEnabled());
        w.Cmb_Date->setCurrentIndex(0);
        QVERIFY(w.Lab_Result->text().startsWith(QStringLiteral("Choisissez au moins")));
        QVERIFY(!w.Btn_Ok->isEnabled());
        w.Cmb_Date->setCurrentIndex(1);
        // One line less to skip: the header is read as a line and reported.
        w.Spin_Skip->setValue(2);
        QVERIFY2(w.Lab_Result->text().startsWith(QStringLiteral("3 opérations lues, 1 ligne illisible (ligne 3")),
                 qPrintable(w.Lab_Result->text()));
        QCOMPARE(w.mapping().skip, 2);
    }

    // Saved as a profile of the folder, the columns are proposed for the next file of the same shape.
    void savesAProfile() {
        WithWindows<ExchangeFixture> f;
        {
            TMapCsvColumns w(*f.ctx, unknownBank);
            w.Cmb_Category->setCurrentIndex(2);
            w.Cmb_DateOrder->setCurrentIndex(1);
            w.Chk_SaveProfile->setChecked(true);
            QTest::mouseClick(w.Btn_Ok, Qt::LeftButton);
            QCOMPARE(f.dialogs.texts(QStringLiteral("error")), QStringList{QStringLiteral("Donnez un nom au profil.")});
            QCOMPARE(w.result(), int(QDialog::Rejected));
            w.Ed_ProfileName->setText(QStringLiteral("Banque du coin"));
            QTest::mouseClick(w.Btn_Ok, Qt::LeftButton);
            QCOMPARE(w.result(), int(QDialog::Accepted));
        }
        const auto saved = Statement::CsvProfileStore(f.obj(), f.folder).find(QStringLiteral("Banque du coin"));
        QVERIFY(saved);
        QCOMPARE(saved->mapping.category, 1);
        QCOMPARE(saved->mapping.order, Values::DateOrder::DayMonth);

        const QByteArray next = "Relev\xc3\xa9 du compte\nexport\nA|B|C|D|E\n05/03/2024|q|ASSURANCE|20,00|\n";
        TMapCsvColumns w(*f.ctx, next);
        QCOMPARE(w.proposedProfile(), QStringLiteral("Banque du coin"));
        QVERIFY(w.Lab_Profile->text().contains(QStringLiteral("Banque du coin")));
        QVERIFY(w.mapping() == saved->mapping);
        QCOMPARE(w.Lab_Result->text(), QStringLiteral("1 opération lue."));
    }
};

CARTOVANEL_TEST(CsvColumnsWindowTest)
#include "CsvColumnsWindowTest.moc"
