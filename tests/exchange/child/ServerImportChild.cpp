// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

// A program that imports one QIF file into an account of a folder on the test server, as compte-cli
// would: the import test kills it while it writes and looks at what the server kept.
//   server_import_child DATABASE FOLDER ACCOUNT FILE.qif
// The server's address and user come from the PG* variables of the test cluster.

#include "data/Clock.h"
#include "data/DataModules.h"
#include "data/Database.h"
#include "data/Session.h"
#include "exchange/Exchange.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 5) {
        return 2;
    }
    ServerSettings s;
    s.host = qEnvironmentVariable("PGHOST");
    s.port = qEnvironmentVariableIntValue("PGPORT") > 0 ? qEnvironmentVariableIntValue("PGPORT") : 5432;
    s.user = qEnvironmentVariable("PGUSER");
    s.database = QString::fromLocal8Bit(argv[1]);
    const qint64 folder = QByteArray(argv[2]).toLongLong();
    const qint64 account = QByteArray(argv[3]).toLongLong();
    try {
        Database db(QStringLiteral("child"));
        db.openServer(s);
        Session session;
        session.setFolder(folder, QStringLiteral("Maison"));
        SystemClock clock;
        TDataModule1 dm1(db, session);
        TDataModuleBank bank(db, session, clock);
        const Exchange::FileImport r =
            Exchange::importQifFile(dm1, bank, account, QString::fromLocal8Bit(argv[4]), Values::DateOrder::DayMonth,
                                    Exchange::Duplicates::Skip, Exchange::knownSubCategories(bank));
        std::printf("%lld\n", static_cast<long long>(r.result.imported));
    } catch (const AppError& e) {
        std::fprintf(stderr, "%s (%s)\n", qPrintable(e.text()), qPrintable(e.detail()));
        return 1;
    }
    return 0;
}
