// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

// A program that works on one data root without end, the way a user's session does: it books, checks,
// deletes, transfers, backs up, compacts and restores, and writes to a log what it is about to do ("?")
// and what it has done. The reliability test kills it at random moments and reads the log to know what
// the database must hold afterwards.

#include "app/Core.h"
#include "data/BankRows.h"
#include "data/Backup.h"
#include "ledger/Ledger.h"
#include "ledger/Transfer.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QSqlQuery>

#include <unistd.h>

namespace {

constexpr int kPictures = 12;

class Log {
public:
    explicit Log(const QString& path) : file_(path) { file_.open(QIODevice::WriteOnly | QIODevice::Append); }
    // Written through to the disk before the next step, so that a kill never loses a line that was said.
    void say(const QString& line) {
        file_.write((line + QLatin1Char('\n')).toUtf8());
        file_.flush();
        ::fsync(file_.handle());
    }

private:
    QFile file_;
};

void writePictures(const Core& core, int generation) {
    for (int i = 0; i < kPictures; ++i) {
        QFile f(core.imagesFolder() + QStringLiteral("p%1.jpg").arg(i));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(QByteArray(4096 + i, char('a' + generation % 26)) + QByteArray::number(generation));
    }
}

QList<qint64> operationIds(Core& core, qint64 account) {
    QList<qint64> ids;
    QSqlQuery q = core.db.exec(
        QStringLiteral("SELECT Id FROM BANKOPERATION WHERE Id_Bank=? AND Id_Automatic<>-99"), {account});
    while (q.next()) {
        ids << q.value(0).toLongLong();
    }
    return ids;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 4) {
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    Log log(QString::fromLocal8Bit(argv[2]));
    QRandomGenerator rng(quint32(QString::fromLatin1(argv[3]).toUInt()));

    Core core(AppPaths::at(root));
    core.paths.createFolders();
    core.dbIni = DbIni::load(core.paths.dbIni());
    try {
        core.lockDatabase();
    } catch (const DbError&) {
        return 3;
    }
    core.recoverInterruptedWork();
    core.openAll();
    Ledger ledger(*core.bank, core.dm1.get());

    qint64 folder = core.db.scalar(QStringLiteral("SELECT Id FROM PROFILES WHERE LoginName='Fiabilité'"));
    if (folder < 0) {
        Transaction tr(core.db);
        ProfileRow p;
        p.LoginName = QStringLiteral("Fiabilité");
        folder = core.dm1->insertProfile(p);
        for (const QString& title : {QStringLiteral("Courant"), QStringLiteral("Livret")}) {
            BankAccountRow a = core.bank->newBankAccount();
            a.Id_File = folder;
            a.Title = title;
            BankRows(*core.bank).insertBankAccount(a);
        }
        tr.commit();
    }
    core.session.setFolder(folder, QStringLiteral("Fiabilité"));
    const qint64 a = core.db.scalar(QStringLiteral("SELECT Id FROM BANKACCOUNT WHERE Id_File=? AND Title='Courant'"),
                                    {folder});
    const qint64 b = core.db.scalar(QStringLiteral("SELECT Id FROM BANKACCOUNT WHERE Id_File=? AND Title='Livret'"),
                                    {folder});
    core.session.setAccount(a);
    ledger.RefreshBankAccountList(a);
    // The pictures follow the log's last generation; a rewrite that a kill cut short is done again.
    int generation = 0;
    {
        QFile f(QString::fromLocal8Bit(argv[2]));
        if (f.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : f.readAll().split('\n')) {
                if (line.startsWith("ready ")) {
                    generation = line.mid(6).toInt();
                }
            }
        }
    }
    log.say(QStringLiteral("p? %1").arg(generation));
    writePictures(core, generation);
    log.say(QStringLiteral("ready %1").arg(generation));

    int backups = int(QDir(core.paths.backup()).entryList({QStringLiteral("rel-*.bkp")}).size());
    const DatabaseBackup::Context ctx = core.backupContext();
    for (;;) {
        const int roll = int(rng.bounded(100));
        const QList<qint64> ids = operationIds(core, a);
        if (roll < 40 || ids.isEmpty()) {
            log.say(QStringLiteral("i?"));
            const double amount = double(int(rng.bounded(20000)) - 10000) / 100.0;
            BankOperationRow o = core.bank->newBankOperation();
            o.Id_File = folder;
            o.Id_Bank = a;
            o.Checked = rng.bounded(2) == 0;
            o.Amount = amount;
            o.OperationType = QStringLiteral("Carte");
            o.Title = QStringLiteral("Achat");
            o.OperationDate = QDate(2026, 12, 1);
            log.say(QStringLiteral("i %1").arg(ledger.InsertBankOperation(o)));
        } else if (roll < 55) {
            ledger.ToggleCheck(ids.at(int(rng.bounded(ids.size()))));
        } else if (roll < 70) {
            const qint64 id = ids.at(int(rng.bounded(ids.size())));
            log.say(QStringLiteral("d? %1").arg(id));
            ledger.DeleteOperation(id);
            log.say(QStringLiteral("d %1").arg(id));
        } else if (roll < 80) {
            log.say(QStringLiteral("t?"));
            TransferSide from{a, QDate(2026, 12, 2), QStringLiteral("Épargne"), {}, {}, 25.5, -1, -1};
            TransferSide to{b, QDate(2026, 12, 2), QStringLiteral("Épargne"), {}, {}, 25.5, -1, -1};
            const TransferIds t = TransferA2A(ledger, from, to);
            log.say(QStringLiteral("t %1 %2").arg(t.debit).arg(t.credit));
        } else if (roll < 88) {
            const QString name = QStringLiteral("rel-%1.bkp").arg(++backups);
            log.say(QStringLiteral("b? ") + name);
            DatabaseBackup::backup(ctx, core.paths.backup() + name, QStringLiteral("Fiabilité"));
            log.say(QStringLiteral("b ") + name);
            // The next backup holds other pictures, so that a restore has a different set to bring.
            ++generation;
            log.say(QStringLiteral("p? %1").arg(generation));
            writePictures(core, generation);
            log.say(QStringLiteral("ready %1").arg(generation));
        } else if (roll < 93) {
            log.say(QStringLiteral("k?"));
            DatabaseBackup::compact(ctx);
            log.say(QStringLiteral("k"));
        } else if (backups > 0) {
            const QString name = QStringLiteral("rel-%1.bkp").arg(1 + int(rng.bounded(backups)));
            log.say(QStringLiteral("r? ") + name);
            DatabaseBackup::restore(ctx, core.paths.backup() + name);
            log.say(QStringLiteral("r ") + name);
            ledger.RefreshBankAccountList(a);
        }
    }
}
