// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "exchange/Exchange.h"
#include "exchange/Fields.h"
#include "exchange/TextCodec.h"
#include "ledger/Ledger.h"
#include "support/Fixture.h"

#include <QFile>
#include <QTest>

#include <cmath>
#include <memory>

// A folder with two accounts, the first current, and helpers to read what an import stored.
struct ExchangeFixture : Fixture {
    // The order matters: create() goes through ledger, so ledger must exist before the first
    // account is made, and book() needs both folder and account set.
    ExchangeFixture() {
        folder = addFolder(QStringLiteral("Dossier"));
        ledger = std::make_unique<Ledger>(*core->bank, core->dm1.get());
        other = create(QStringLiteral("Livret"));
        account = create(QStringLiteral("Courant"));
    }

    qint64 create(const QString& title) {
        BankAccountRow r = bank().newBankAccount();
        r.Title = title;
        return ledger->createBankAccount(r, false);
    }

    // Books one operation through the insert routine.
    qint64 book(const QString& title, const QDate& date, double amount, bool checked = false,
                const QString& type = {}, const QString& reference = {}, const QString& category = {}) {
        BankOperationRow o;
        o.Id_File = folder;
        o.Id_Bank = account;
        o.Title = title;
        o.OperationDate = date;
        o.Amount = amount;
        o.Checked = checked;
        o.CheckedDate = checked ? date : QDate();
        o.OperationType = type;
        o.Reference = reference;
        o.Category = category;
        return ledger->InsertBankOperation(o);
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    // A refused file gives a warning and an empty list instead of an exception, so a test then
    // fails on its counts, with the reason in the log.
    static QStringList linesOf(const QString& file) {
        try {
            return TextCodec::readLines(file);
        } catch (const TextCodec::FileRefused& e) {
            qWarning("%s", qPrintable(e.text()));
            return {};
        }
    }
    // QVERIFY returns from the function it stands in, so a failed open leaves this helper but not
    // the calling test. The bytes go out untranslated, which keeps a lone CR or an \xE9 as the
    // test wrote it, and the file is closed on return, ready to be read.
    static void write(const QString& file, const QByteArray& bytes) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // An unopenable file and an empty one both give an empty array; a test that must tell them
    // apart asks QFile::exists.
    static QByteArray read(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // A negative onAccount stands for the fixture's current account. The plan is made without the
    // folder's known sub-categories, so a test that depends on them calls planQif itself.
    Exchange::ImportResult importQif(const QString& file, Exchange::Duplicates d = Exchange::Duplicates::Skip,
                                     Values::DateOrder order = Values::DateOrder::Auto, qint64 onAccount = -1) {
        const Exchange::ImportPlan plan = Exchange::planQif(linesOf(file), order);
        return Exchange::applyImport(*core->dm1, *core->bank, onAccount < 0 ? account : onAccount, plan, d);
    }

    // The account's operations other than its opening balance, in date then entry order.
    std::vector<BankOperationRow> operations(qint64 acc = -1) const {
        std::vector<BankOperationRow> out;
        // Id breaks the tie between operations of one day, so tests can rely on indexes, for
        // instance for the two halves of a split.
        QSqlQuery q = db().exec(QStringLiteral("SELECT * FROM BANKOPERATION WHERE Id_Bank=? AND Id_Automatic<>-99 "
                                               "ORDER BY OperationDate, Id"),
                                {acc < 0 ? account : acc});
        while (q.next()) {
            out.push_back(BankOperationRow::fromRecord(q.record()));
        }
        return out;
    }

    // Stored balances equal to the sums of the operations.
    void verifyBalances(qint64 acc = -1) const {
        const qint64 a = acc < 0 ? account : acc;
        const auto [real, estimated] = ledger->recomputeBalances(a);
        const double storedReal =
            db().value(QStringLiteral("SELECT RealBalance FROM BANKACCOUNT WHERE Id=?"), {a}).toDouble();
        const double storedEstimated =
            db().value(QStringLiteral("SELECT EstimatedBalance FROM BANKACCOUNT WHERE Id=?"), {a}).toDouble();
        // Half a cent absorbs the rounding of summed doubles, while a balance wrong by one cent
        // (0.01) still fails.
        QVERIFY2(std::abs(storedReal - real) < 0.005, qPrintable(QString::number(storedReal - real)));
        QVERIFY2(std::abs(storedEstimated - estimated) < 0.005,
                 qPrintable(QString::number(storedEstimated - estimated)));
    }

    qint64 folder = -1, account = -1, other = -1;
    // Built in the constructor body because it needs core; as a member of the derived struct it is
    // destroyed before the base's members.
    std::unique_ptr<Ledger> ledger;
};

inline QString fixture(const char* name) {
    return QFINDTESTDATA(QStringLiteral("exchange/fixtures/") + QLatin1String(name));
}
