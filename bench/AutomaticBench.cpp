// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Bench.h"
#include "data/BankRows.h"
#include "SilentDialogs.h"
#include "Synthetic.h"

#include "app/windows/TMainForm.h"
#include "automatic/Automatic.h"
#include "automatic/AutomaticDates.h"
#include "ledger/Ledger.h"
#include "ui/windows/Dialogs.h"

#include <QSqlQuery>

namespace {

// A copy of a folder's accounts and operations under a new folder, without its standing orders.
qint64 copyWithoutStandingOrders(Core& core, qint64 folder) {
    // The profile, its accounts and their operations are written under one transaction, so the
    // bulk copy does not pay for a commit on each account.
    Transaction tr(core.db);
    ProfileRow p;
    p.LoginName = QStringLiteral("Sans ordres permanents");
    const qint64 copy = core.dm1->insertProfile(p);
    for (const BankAccountRow& a : core.bank->bankAccounts(folder)) {
        BankAccountRow b = a;
        b.Id_File = copy;
        const qint64 id = BankRows(*core.bank).insertBankAccount(b);
        // The rows are copied inside SQLite; the bound values are the new folder, the new account
        // and, for the WHERE, the account copied from. Id_Automatic is written as -1 whatever the
        // source row held, so the copied occurrences are plain operations here and stay out of the
        // later counts, which look at Id_Automatic>=0.
        core.db.execute(QStringLiteral(
                            "INSERT INTO BANKOPERATION (Id_File, Id_Bank, Title, OperationDate, OperationType, "
                            "Reference, Amount, Checked, CheckedDate, Id_Category, Id_SubCategory, Category, "
                            "Id_Automatic) SELECT ?, ?, Title, OperationDate, OperationType, Reference, Amount, "
                            "Checked, CheckedDate, Id_Category, Id_SubCategory, Category, -1 FROM BANKOPERATION "
                            "WHERE Id_Bank=?"),
                        {copy, id, a.Id});
    }
    tr.commit();
    return copy;
}

// The real folder opening (the main window's, with its automatic pass, alarm check, account list and
// ledger) of a folder whose 50 standing orders have run for twenty years, at its second opening, over
// the same folder without standing orders.
void openFolderStandingOrders(const bench::Options& o) {
    SyntheticShape shape;
    shape.operationsPerAccount = o.quick ? std::vector<int>{20000, 5000, 5000} : std::vector<int>{100000, 20000, 20000};
    auto f = makeSyntheticFolder(shape);
    Core& core = *f->core;
    const QDate today = core.clock().today();
    int expected = 0;
    {
        Transaction tr(core.db);
        for (int i = 0; i < 50; ++i) {
            BankAutomaticRow a = core.bank->newBankAutomatic();
            a.Id_File = f->folder;
            // Orders 0, 5, 10 and so on up to 45 are transfers: ten of them, against forty debits.
            a.OperationType = i % 5 == 0 ? AutomaticKind::Transfer : AutomaticKind::Debit;
            a.Title = QStringLiteral("Ordre permanent %1").arg(i + 1);
            a.Amount = 10 + i;
            // Order 0 begins exactly twenty years ago and order 49 forty-nine days later. The end
            // a year ahead keeps them all running today.
            a.BeginDate = today.addYears(-20).addDays(i);
            a.EndDate = today.addYears(1);
            // The days go from 1 to 31, then start again at 1 for order 31 and reach 19 for order
            // 49, so days that short months lack are covered too.
            a.Day = 1 + i % 31;
            a.Frequency = 1;
            // The orders go round the accounts in turn: with three accounts, 17, 17 and 16 of
            // them.
            a.Id_Bank = f->accounts[static_cast<size_t>(i) % f->accounts.size()];
            core.bank->insertBankAutomatic(a);
            // The expected number comes from the order's terms alone, up to today, and not from
            // the database, so it can be held against the rows really booked.
            expected += static_cast<int>(
                dueOccurrences(StandingOrderTerms{a.BeginDate, a.EndDate, a.Day, a.Frequency}, today).size());
        }
        tr.commit();
    }

    SilentDialogs dialogs;
    dialogs.askAnswer = 0; // "Oui": twenty years are asked about before they are booked
    WindowContext ctx = makeWindowContext(core, dialogs);
    bench::placeWindow(core.ini, 1200, 800);
    core.saveIni();
    TMainForm form(ctx);
    form.resize(1200, 800);
    form.show();
    // Closing first makes each call a whole opening, even when the folder asked for is the one
    // already open.
    const auto open = [&](qint64 folder) {
        form.CloseFolder();
        form.OpenFolder(folder, QStringLiteral("Dossier"));
    };
    open(f->folder); // the first opening books twenty years of occurrences
    // Counted before the timed openings, so that a later count can show whether one of them booked
    // anything more.
    const qint64 booked = core.db.scalar(
        QStringLiteral("SELECT COUNT(*) FROM BANKOPERATION WHERE Id_File=? AND Id_Automatic>=0"), {f->folder});
    // The copy is taken after the first opening, so it also holds the booked occurrences: the two
    // folders then have the same operations and differ by their standing orders.
    const qint64 without = copyWithoutStandingOrders(core, f->folder);

    // The openings alternate and the copy comes second, so the copy is the folder left open at the
    // end; the check below relies on it.
    const auto [ours, reference] =
        bench::medianPair(o.quick ? 5 : 9, [&] { open(f->folder); }, [&] { open(without); });

    // Every occurrence once: none missing, none doubled, whatever the number of openings.
    const qint64 after = core.db.scalar(
        QStringLiteral("SELECT COUNT(*) FROM BANKOPERATION WHERE Id_File=? AND Id_Automatic>=0"), {f->folder});
    // A group is one order on one account at one date; each group with more than one row counts
    // once, however many rows it has.
    const qint64 doubled = core.db.scalar(QStringLiteral(
        "SELECT COUNT(*) FROM (SELECT 1 FROM BANKOPERATION WHERE Id_Automatic>=0 "
        "GROUP BY Id_Automatic, Id_Bank, OperationDate HAVING COUNT(*)>1)"));
    // The folder id shows that the last opening really took place: an opening that failed would
    // otherwise look like a very fast one.
    const bool ok = booked == expected && after == expected && doubled == 0 && dialogs.errors.isEmpty() &&
                    core.session.folderId() == without;
    // The FAIL text has its own four numbers filled in before it becomes %1 of the outer text, so
    // the two sets of place markers do not mix.
    bench::report(QStringLiteral("open_folder_standing_orders"), reference > 0 ? ours / reference : 0,
                  QStringLiteral("%1second opening with 50 standing orders (%2 occurrences booked once) %3 ms vs "
                                 "the same folder without them %4 ms")
                      .arg(ok ? QString() : QStringLiteral("FAIL (booked %1, after %2, expected %3, doubled %4) ")
                                                .arg(booked)
                                                .arg(after)
                                                .arg(expected)
                                                .arg(doubled))
                      .arg(expected)
                      .arg(ours * 1000, 0, 'f', 1)
                      .arg(reference * 1000, 0, 'f', 1));
}

const int registered = bench::add("automatic", [](const bench::Options& o) { openFolderStandingOrders(o); });

} // namespace
