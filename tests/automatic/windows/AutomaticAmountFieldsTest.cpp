// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "AutomaticFixture.h"
#include "support/windows/WindowFixture.h"

#include "automatic/windows/TEnterBankAutomatic.h"
#include "automatic/windows/TEnterBankSchedule.h"
#include "automatic/windows/TListBankSchedule.h"
#include "data/Format.h"
#include "support/AmountTexts.h"
#include "support/TestMain.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

namespace {

using testsupport::named;

// Returns the amount of the first row the query yields, or -1 when the table is empty, so a
// missing row shows up as a wrong amount. The table name is pasted into the SQL text, so callers
// pass a literal.
double storedAmount(const AutomaticFixture& f, const char* table) {
    QSqlQuery q = f.db().exec(QStringLiteral("SELECT Amount FROM %1").arg(QLatin1String(table)));
    return q.next() ? q.value(0).toDouble() : -1;
}

} // namespace

// The amounts of the standing orders and of the schedule read by the amount rule of the operation
// entry: what does not read is refused with its message, the text kept, nothing stored.
class AutomaticAmountFieldsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // (A negative order is refused by the orders' own rule, with its own message.)
    void standingOrder_data() { testsupport::amountTextRows(); }
    // Runs once per row of amountTextRows, each with a fresh fixture. A text that reads must leave
    // entry state and be stored with its value; one that does not must leave the editor open with
    // the table empty.
    void standingOrder() {
        QFETCH(QString, typed);
        QFETCH(bool, reads);
        QFETCH(double, value);
        WithWindows<AutomaticFixture> f;
        TEnterBankAutomatic w(*f.ctx, nullptr, AutomaticKind::Debit);
        w.show();
        named<QPushButton>(&w, "Btn_Tree_Add")->click();
        named<QLineEdit>(&w, "Ed_Title")->setText(QStringLiteral("Loyer"));
        w.chooseBank(f.account);
        auto* amount = named<QLineEdit>(&w, "Ed_Amount");
        // keyClicks inserts at the cursor, so text left in the field would mix with the typed one.
        // Real key events also pass through a validator if the field has one, which setText would
        // bypass.
        amount->clear();
        QTest::keyClicks(amount, typed);
        named<QPushButton>(&w, "Btn_Ok")->click();
        if (reads) {
            QVERIFY(f.dialogs.texts(QStringLiteral("error")).isEmpty());
            QVERIFY(!w.entering());
            QCOMPARE(storedAmount(f, "BANKAUTOMATIC"), value);
        } else {
            QCOMPARE(f.dialogs.last(QStringLiteral("error")), Format::invalidAmountText());
            QVERIFY(w.entering());
            QCOMPARE(amount->text(), typed);
            QCOMPARE(f.count(QStringLiteral("BANKAUTOMATIC")), 0);
        }
    }

    // A schedule entry keeps its sign, so two signed texts join the shared rows: "-7,5" must read
    // as -7.5 and "-1 000" as -1000.
    void scheduleEntry_data() {
        testsupport::amountTextRows();
        QTest::newRow("signed") << QStringLiteral("-7,5") << true << -7.5;
        QTest::newRow("sign and groups") << QStringLiteral("-1 000") << true << -1000.0;
    }
    void scheduleEntry() {
        QFETCH(QString, typed);
        QFETCH(bool, reads);
        QFETCH(double, value);
        WithWindows<AutomaticFixture> f;
        f.session().setAccount(f.account);
        f.ledger->RefreshBankAccount(f.account);
        TListBankSchedule w(*f.ctx, *f.ledger, nullptr, false);
        w.show();
        bool stayed = false;
        QString kept;
        const qint64 account = f.account;
        // Registered before the click on Btn_Add, which does not return until the dialog closes.
        // The results go out through stayed and kept, because a failed check in here leaves the
        // lambda and not the test.
        whenModal([&, account](QWidget* d) {
            auto* e = qobject_cast<TEnterBankSchedule*>(d);
            QVERIFY(e);
            named<QLineEdit>(d, "Ed_Title")->setText(QStringLiteral("Impôts"));
            e->chooseBank(account);
            auto* amount = named<QLineEdit>(d, "Ed_Amount");
            amount->clear();
            QTest::keyClicks(amount, typed);
            named<QPushButton>(d, "Btn_Ok")->click();
            stayed = d->isVisible();
            kept = amount->text();
            // A refused dialog is still open and must be cancelled, or the click that opened it
            // would never return.
            if (stayed) {
                named<QPushButton>(d, "Btn_Cancel")->click();
            }
        });
        named<QPushButton>(&w, "Btn_Add")->click();
        QCOMPARE(stayed, !reads);
        if (reads) {
            QVERIFY(f.dialogs.texts(QStringLiteral("error")).isEmpty());
            QCOMPARE(storedAmount(f, "BANKSCHEDULE"), value);
        } else {
            QCOMPARE(f.dialogs.last(QStringLiteral("error")), Format::invalidAmountText());
            QCOMPARE(kept, typed);
            QCOMPARE(f.count(QStringLiteral("BANKSCHEDULE")), 0);
        }
    }
};

CARTOVANEL_TEST(AutomaticAmountFieldsTest)
#include "AutomaticAmountFieldsTest.moc"
