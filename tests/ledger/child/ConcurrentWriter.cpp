// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

// One of several programs writing the same server database at once, for the concurrency tests:
//   concurrent_writer book HOST PORT DATABASE USER FOLDER ACCOUNT COUNT SEED
//     books COUNT operations of random amounts on the account through the ledger's verbs, ticking and
//     deleting some of its own on the way; prints "+ID" for each booked and "-ID" for each deleted.
//   concurrent_writer pass HOST PORT DATABASE USER FOLDER YYYY-MM-DD
//     runs the folder's standing-order and schedule pass on that day; prints the number booked.
// Exits 0 when every command went through, 1 with the reason on stderr otherwise.

#include "automatic/Automatic.h"
#include "data/Clock.h"
#include "data/DataModules.h"
#include "data/Database.h"
#include "data/Session.h"
#include "ledger/Ledger.h"

#include <QCoreApplication>
#include <QDate>
#include <QRandomGenerator>
#include <QTextStream>

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 8) {
        std::fputs("usage: concurrent_writer book|pass HOST PORT DATABASE USER FOLDER ...\n", stderr);
        return 2;
    }
    QTextStream out(stdout);
    try {
        ServerSettings s;
        s.host = a[2];
        s.port = a[3].toInt();
        s.database = a[4];
        s.user = a[5];
        const qint64 folder = a[6].toLongLong();
        Database db(QStringLiteral("writer"));
        db.openServer(s);
        Session session;
        session.setFolder(folder, QStringLiteral("Maison"));
        SystemClock clock;
        TDataModuleBank bank(db, session, clock);
        Ledger ledger(bank, nullptr);
        if (a[1] == QLatin1String("pass")) {
            const AutomaticTasksResult r = BankAutomaticTasks(ledger, folder, QDate::fromString(a[7], Qt::ISODate), {});
            out << r.booked() << '\n';
            return 0;
        }
        const qint64 account = a[7].toLongLong();
        const int count = a.value(8).toInt();
        QRandomGenerator random(a.value(9).toUInt());
        std::vector<qint64> mine;
        for (int i = 0; i < count; ++i) {
            BankOperationRow o = bank.newBankOperation();
            o.Id_File = folder;
            o.Id_Bank = account;
            o.Title = QStringLiteral("écrit %1-%2").arg(a.value(9)).arg(i);
            o.OperationDate = QDate(2026, 1, 1).addDays(random.bounded(365));
            o.Amount = (random.bounded(200001) - 100000) / 100.0;
            o.Checked = random.bounded(2) == 1;
            const qint64 id = ledger.InsertBankOperation(o);
            mine.push_back(id);
            out << '+' << id << '\n';
            if (i % 7 == 3) {
                ledger.ToggleCheck(mine[random.bounded(int(mine.size()))]);
            }
            if (i % 25 == 24) {
                const size_t k = random.bounded(int(mine.size()));
                ledger.DeleteOperation(mine[k]);
                out << '-' << mine[k] << '\n';
                mine.erase(mine.begin() + qsizetype(k));
            }
        }
        out.flush();
        return 0;
    } catch (const AppError& e) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(e.text()), qPrintable(e.detail()));
    }
    return 1;
}
