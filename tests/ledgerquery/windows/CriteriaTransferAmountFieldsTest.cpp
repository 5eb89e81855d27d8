// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "LedgerFixture.h"
#include "support/windows/WindowFixture.h"

#include "data/Format.h"
#include "ledger/windows/TEnterBankFilter.h"
#include "ledger/windows/TEnterBankTransferA2A.h"
#include "support/AmountTexts.h"
#include "support/TestMain.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using testsupport::named;

// Types the shared amount texts, and a negative one, into the range fields of the criteria dialog
// and both amounts of the account-to-account transfer, then checks what was accepted, refused or
// stored. A row carries the text, whether it reads as an amount, and the value it gives. The old
// content is selected and deleted before the keys are sent, so the fields get the same events as
// from a user. Each case opens a new dialog, so neither a refusal nor a booking carries over.
void type(QWidget* w, const char* name, const QString& text) {
    auto* e = named<QLineEdit>(w, name);
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, text);
}

} // namespace

// The amounts of the filter and search criteria and of the transfer read by the amount rule of the
// operation entry: what does not read is refused with its message, the text kept, nothing changed.
class CriteriaTransferAmountFieldsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void criteria_data() {
        testsupport::amountTextRows();
        // The sign is refused, since debit or credit is told by the field. The 0.0 only fills the
        // column: the value is compared for texts that read.
        QTest::newRow("sign") << QStringLiteral("-5") << false << 0.0;
    }
    void criteria() {
        QFETCH(QString, typed);
        QFETCH(bool, reads);
        QFETCH(double, value);
        WithWindows<LedgerFixture> f;
        const OperationCriteria start = OperationCriteria::cleared(f.clock->today());
        // Each range end with the box that enables it and the criteria member its text lands in.
        const struct {
            const char* box;
            const char* field;
            double OperationCriteria::*member;
        } fields[] = {{"Check_Flow", "Ed_Flow_Sup", &OperationCriteria::debitFrom},
                      {"Check_Flow", "Ed_Flow_Inf", &OperationCriteria::debitTo},
                      {"Check_Credit", "Ed_Credit_Sup", &OperationCriteria::creditFrom},
                      {"Check_Credit", "Ed_Credit_Inf", &OperationCriteria::creditTo}};
        for (const QString& title : {QStringLiteral("  Filtrer les opérations"), QStringLiteral("  Recherche d'opérations")}) {
            for (const auto& field : fields) {
                const QString where = title.trimmed() + QLatin1Char(' ') + QLatin1String(field.field);
                TEnterBankFilter dlg(*f.ctx, start, title);
                dlg.show();
                named<QCheckBox>(&dlg, field.box)->click();
                type(&dlg, field.field, typed);
                // The message log lasts for the whole row, eight dialogs, so errors are counted
                // from here and not from zero.
                const int errors = f.dialogs.texts(QStringLiteral("error")).size();
                named<QPushButton>(&dlg, "Btn_Ok")->click();
                if (reads) {
                    QVERIFY2(dlg.result() == QDialog::Accepted, qPrintable(where));
                    QCOMPARE(dlg.criteria().*field.member, value);
                    QCOMPARE(f.dialogs.texts(QStringLiteral("error")).size(), errors);
                } else {
                    // A new QDialog already has Rejected as its result, so it is the visibility
                    // that shows OK did not close it.
                    QVERIFY2(dlg.result() == QDialog::Rejected && dlg.isVisible(), qPrintable(where));
                    QCOMPARE(f.dialogs.texts(QStringLiteral("error")).size(), errors + 1);
                    QCOMPARE(f.dialogs.last(QStringLiteral("error")), Format::invalidAmountText());
                    QCOMPARE(named<QLineEdit>(&dlg, field.field)->text(), typed);
                    QCOMPARE(dlg.criteria(), start);
                }
            }
        }
    }

    // Side 1 is copied to side 2; a side-1 amount that does not read leaves the transfer button off,
    // one on side 2 is refused before the question.
    void transfer_data() {
        testsupport::amountTextRows();
        QTest::newRow("sign") << QStringLiteral("-5") << false << 0.0;
    }
    void transfer() {
        QFETCH(QString, typed);
        QFETCH(bool, reads);
        QFETCH(double, value);
        for (const bool onSide1 : {true, false}) {
            WithWindows<LedgerFixture> f;
            TEnterBankTransferA2A dlg(*f.ctx, *f.ledger);
            dlg.show();
            dlg.setAccount(dlg.side1, 0);
            dlg.setAccount(dlg.side2, 1);
            // For side 2 under test, side 1 first gets a readable 20, which is copied across and
            // then typed over.
            type(&dlg, "Ed_Amount1", onSide1 ? typed : QStringLiteral("20"));
            if (!onSide1) {
                type(&dlg, "Ed_Amount2", typed);
            }
            // True in both passes: by the copy from side 1 in the first, by the keys in the
            // second.
            QCOMPARE(named<QLineEdit>(&dlg, "Ed_Amount2")->text(), typed);
            QCOMPARE(dlg.Btn_Transfer->isEnabled(), reads || !onSide1);
            f.dialogs.confirmAnswers.enqueue(true);
            // The handler is called directly because clicking a disabled button does nothing: with
            // "-5" on side 1 it must stop by itself, without question or message.
            dlg.Btn_TransferClick();
            if (reads) {
                QVERIFY(f.dialogs.texts(QStringLiteral("error")).isEmpty());
                // The debit is stored negated, so only the credited operation matches the positive
                // value.
                QCOMPARE(f.count(QStringLiteral("BANKOPERATION"), QStringLiteral("Amount=?"), {value}), qint64(1));
                continue;
            }
            QVERIFY(f.dialogs.texts(QStringLiteral("confirm")).isEmpty());
            QCOMPARE(f.count(QStringLiteral("BANKOPERATION")), qint64(0));
            QCOMPARE(named<QLineEdit>(&dlg, "Ed_Amount2")->text(), typed);
            if (onSide1) {
                QVERIFY(f.dialogs.texts(QStringLiteral("error")).isEmpty());
            } else {
                QCOMPARE(f.dialogs.last(QStringLiteral("error")), Format::invalidAmountText());
                QVERIFY(dlg.Btn_Transfer->isEnabled()); // for the correction
            }
        }
    }
};

CARTOVANEL_TEST(CriteriaTransferAmountFieldsTest)
#include "CriteriaTransferAmountFieldsTest.moc"
