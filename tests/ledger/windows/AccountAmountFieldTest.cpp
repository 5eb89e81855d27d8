// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/Format.h"
#include "ledger/windows/TEnterBank.h"
#include "support/AmountTexts.h"
#include "support/TestMain.h"
#include "support/windows/WindowFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using testsupport::named;

// A new account's opening balance reads by the amount rule of the operation entry, its sign allowed;
// what does not read is refused with the entry's message, the dialog kept open with the text, and the
// account is not saved.
class AccountAmountFieldTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void openingBalance_data() {
        testsupport::amountTextRows();
        QTest::newRow("overdrawn") << QStringLiteral("-7,5") << true << -7.5;
        QTest::newRow("sign and groups") << QStringLiteral("-1 000") << true << -1000.0;
    }
    void openingBalance() {
        QFETCH(QString, typed);
        QFETCH(bool, reads);
        QFETCH(double, value);
        WindowFixture f;
        const qint64 folder = f.addFolder(QStringLiteral("Dossier"));
        BankAccountRow row = f.bank().newBankAccount();
        row.Id_File = folder;
        TEnterBank w(*f.ctx, row, true);
        int saves = 0;
        w.setSaveHandler([&saves](TEnterBank&) { ++saves; });
        w.show();
        named<QLineEdit>(w, "Ed_Title")->setText(QStringLiteral("Courant"));
        auto* real = named<QLineEdit>(w, "Ed_RealBalance");
        real->selectAll();
        QTest::keyClicks(real, typed);
        // The estimated balance follows what reads, and shows nothing for what does not.
        QCOMPARE(named<QLineEdit>(w, "Ed_EstimatedBalance")->text(), reads ? Format::amount(value) : QString());
        QTest::mouseClick(named<QPushButton>(w, "Btn_Ok"), Qt::LeftButton);
        QCOMPARE(saves, reads ? 1 : 0);
        QCOMPARE(w.result(), reads ? int(QDialog::Accepted) : int(QDialog::Rejected));
        if (reads) {
            QCOMPARE(w.openingBalance(), value);
            QVERIFY(f.dialogs.texts(QStringLiteral("error")).isEmpty());
        } else {
            QVERIFY(w.isVisible());
            QCOMPARE(f.dialogs.last(QStringLiteral("error")), Format::invalidAmountText());
            QCOMPARE(real->text(), typed);
        }
    }
};

CARTOVANEL_TEST(AccountAmountFieldTest)
#include "AccountAmountFieldTest.moc"
