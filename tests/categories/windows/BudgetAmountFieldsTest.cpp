// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "categories/windows/TEnterBankCategory.h"
#include "data/Format.h"
#include "support/AmountTexts.h"
#include "support/TestMain.h"

#include "CategoryFixture.h"
#include "support/windows/WindowFixture.h"

#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

namespace {

using testsupport::named;

// What BANKBUDGET holds for a pair, as "year:month=amount" for each month that is not 0.
QStringList storedBudget(const CategoryFixture& f, qint64 cat, qint64 sub) {
    QSqlQuery q = f.db().exec(
        QStringLiteral("SELECT * FROM BANKBUDGET WHERE Id_Category=? AND Id_SubCategory=? ORDER BY Year"), {cat, sub});
    QStringList out;
    while (q.next()) {
        const BankBudgetRow r = BankBudgetRow::fromRecord(q.record());
        for (int m = 0; m < 12; ++m) {
            if (r.Months[m] != 0) {
                out << QStringLiteral("%1:%2=%3").arg(r.Year).arg(m + 1).arg(r.Months[m]);
            }
        }
    }
    return out;
}

} // namespace

class BudgetAmountFieldsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A month typed is read by the amount rule of the operation entry. What does not read is refused with
    // its message both when the year changes and on "Ok": the year and the text stay for the correction
    // and nothing is kept or stored. (A key filter used to keep "1 200,5" as 1 and "1e3" as 13.)
    void monthsReadAsAmounts_data() {
        testsupport::amountTextRows();
        QTest::newRow("sign") << QStringLiteral("-40") << false << 0.0;
    }
    void monthsReadAsAmounts() {
        QFETCH(QString, typed);
        QFETCH(bool, reads);
        QFETCH(double, value);
        WithWindows<CategoryFixture> f;
        const int year = QDate::currentDate().year();
        TEnterBankCategory w(*f.ctx, nullptr, CategoryType::Expense, QStringLiteral("Maison/Gaz"));
        w.show();
        QTest::mouseClick(named<QPushButton>(w, "Btn_Tree_Edit"), Qt::LeftButton);
        auto* march = named<QLineEdit>(w, "Ed_March");
        march->clear();
        QTest::keyClicks(march, typed);
        QCOMPARE(march->text(), typed);

        QTest::mouseClick(named<QPushButton>(w, "Btn_Budget_Inc"), Qt::LeftButton);
        if (!reads) {
            QCOMPARE(f.dialogs.last(QStringLiteral("error")), Format::invalidAmountText());
            QCOMPARE(w.budgetYear(), year);
            QCOMPARE(march->text(), typed);
            QVERIFY(!w.budgetBuffer().hasYear(year));
            QTest::mouseClick(named<QPushButton>(w, "Btn_Ok"), Qt::LeftButton);
            QCOMPARE(f.dialogs.texts(QStringLiteral("error")).size(), 2);
            QVERIFY(w.budgetEditable()); // still in entry
            QCOMPARE(march->text(), typed);
            QCOMPARE(storedBudget(f, f.maison, f.gaz), QStringList());
            return;
        }
        QCOMPARE(w.budgetYear(), year + 1);
        QTest::mouseClick(named<QPushButton>(w, "Btn_Budget_Dec"), Qt::LeftButton);
        QCOMPARE(march->text(), Format::amount(value));
        QTest::mouseClick(named<QPushButton>(w, "Btn_Ok"), Qt::LeftButton);
        QVERIFY(f.dialogs.texts(QStringLiteral("error")).isEmpty());
        const QString kept = QStringLiteral("%1:3=%2").arg(year).arg(value);
        QCOMPARE(storedBudget(f, f.maison, f.gaz), QStringList{kept});
        QCOMPARE(storedBudget(f, f.maison, -1), QStringList{kept}); // and its category sums it
    }
};

CARTOVANEL_TEST(BudgetAmountFieldsTest)
#include "BudgetAmountFieldsTest.moc"
