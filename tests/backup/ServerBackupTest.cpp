// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/Core.h"
#include "data/Backup.h"
#include "data/Cabinet.h"
#include "data/Schema.h"
#include "ledger/Ledger.h"
#include "support/TestMain.h"
#include "support/TestServer.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace {

using T = Schema::ColType;

// Every table of the program, row by row in key order, each value in the words both kinds of
// database agree on (a flag 0/1, a date ISO, an empty date as none). The history of backups is left
// out: each side adds its own rows to it.
QStringList tables(Database& db) {
    QStringList out;
    for (const Schema::Table& t : Schema::tables()) {
        if (QLatin1String(t.name) == QLatin1String("BACKUP")) {
            continue;
        }
        QStringList names;
        for (const Schema::Column& c : t.columns) {
            names << QLatin1String(c.name);
        }
        QSqlQuery q = db.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                  .arg(names.join(QLatin1Char(',')), QLatin1String(t.name), names.front()));
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < int(t.columns.size()); ++i) {
                const QVariant v = q.value(i);
                const T type = t.columns[size_t(i)].type;
                QString cell;
                if (v.isNull() || ((type == T::Date || type == T::DateTime) && v.toString().isEmpty())) {
                    cell = QStringLiteral("NULL");
                } else if (type == T::Bool) {
                    cell = QString::number(v.toBool() || v.toLongLong() != 0 ? 1 : 0);
                } else if (type == T::Date) {
                    cell = v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toString().left(10);
                } else if (type == T::DateTime) {
                    cell = v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                                                : v.toString().replace(QLatin1Char('T'), QLatin1Char(' ')).left(19);
                } else if (type == T::Real) {
                    cell = QString::number(v.toDouble(), 'g', 17);
                } else if (type == T::Blob) {
                    cell = QString::fromLatin1(v.toByteArray().toHex());
                } else {
                    cell = v.toString();
                }
                cells << cell;
            }
            out << QLatin1String(t.name) + QLatin1Char(':') + cells.join(QLatin1Char('|'));
        }
    }
    return out;
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A core on a SQLite file of its own data root, or on a server database.
struct Side {
    explicit Side(const ServerSettings* server) {
        core = std::make_unique<Core>(AppPaths::at(dir.path()));
        core->createModule1();
        if (server) {
            core->db.openServer(*server);
        } else {
            QDir().mkpath(QFileInfo(core->databasePath()).absolutePath());
            core->db.open(core->databasePath());
        }
        core->createModuleBank();
        core->createModuleObject();
        QDir().mkpath(core->imagesFolder());
    }
    DatabaseBackup::Context context() const { return core->backupContext(); }
    qint64 folder(const QString& name) const {
        ProfileRow p;
        p.LoginName = name;
        const qint64 id = core->dm1->insertProfile(p);
        core->session.setFolder(id, name);
        return id;
    }

    QTemporaryDir dir;
    std::unique_ptr<Core> core;
};

} // namespace

class ServerBackupTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A server folder's backup is a cabinet holding a SQLite BANK.db and the pictures: it restores into
    // a file and onto another server with every table equal, and the restore onto a server keeps
    // today's rows in a safety backup first.
    void backupRestoresOnEitherBackend() {
        TestServer source, target;
        if (!source.available()) {
            QSKIP(TestServer::skipReason);
        }
        QTemporaryDir keep;
        const QString archive = keep.filePath(QStringLiteral("serveur.bkp"));
        const QByteArray picture = QByteArrayLiteral("\xff\xd8\xff\xe0 image du compte");
        QStringList original;
        try {
            Side s(&source.settings());
            const qint64 folder = s.folder(QStringLiteral("Maison"));
            Ledger ledger(*s.core->bank, s.core->dm1.get());
            BankAccountRow r = s.core->bank->newBankAccount();
            r.Id_File = folder;
            r.Title = QStringLiteral("Compte « joint »");
            const qint64 account = ledger.createBankAccount(r, false, 120.5);
            BankOperationRow o = s.core->bank->newBankOperation();
            o.Id_File = folder;
            o.Id_Bank = account;
            o.Title = QStringLiteral("École\tcantine \\ mars");
            o.Amount = -42.1;
            o.OperationDate = QDate(2026, 3, 4);
            ledger.ToggleCheck(ledger.InsertBankOperation(o));
            o.Title = QStringLiteral("Salaire");
            o.Amount = 2100;
            ledger.InsertBankOperation(o);
            QFile img(s.core->imagesFolder() + QStringLiteral("compte_1.jpg"));
            QVERIFY(img.open(QIODevice::WriteOnly));
            img.write(picture);
            img.close();

            DatabaseBackup::backup(s.context(), archive, QStringLiteral("Sauvegarde du serveur"));
            original = tables(s.core->db);
        } catch (const AppError& e) {
            QFAIL(qPrintable(e.text() + QStringLiteral(" — ") + e.detail()));
        }
        QVERIFY(original.filter(QStringLiteral("BANKOPERATION:")).size() == 3);

        // The cabinet holds the database under the file's own name, a SQLite file.
        std::vector<Cabinet::Stored> stored;
        QVERIFY(Cabinet::list(QFile::encodeName(archive).toStdString(), &stored, nullptr));
        bool hasDb = false;
        for (const Cabinet::Stored& e : stored) {
            hasDb = hasDb || e.name == "BANK.db";
        }
        QVERIFY(hasDb);

        try {
            Side file(nullptr);
            file.folder(QStringLiteral("Ancien"));
            DatabaseBackup::restore(file.context(), archive);
            QCOMPARE(tables(file.core->db), original);
            QCOMPARE(readFile(file.core->imagesFolder() + QStringLiteral("compte_1.jpg")), picture);
            QVERIFY(file.core->db.scalar(QStringLiteral("SELECT count(*) FROM BACKUP WHERE Description=?"),
                                         {QStringLiteral("Sauvegarde du serveur")}) == 1);
        } catch (const AppError& e) {
            QFAIL(qPrintable(e.text() + QStringLiteral(" — ") + e.detail()));
        }

        QString safety;
        try {
            Side other(&target.settings());
            other.folder(QStringLiteral("Autre poste"));
            const QString kept = DatabaseBackup::restore(other.context(), archive);
            QCOMPARE(tables(other.core->db), original);
            QCOMPARE(readFile(other.core->imagesFolder() + QStringLiteral("compte_1.jpg")), picture);
            // New rows follow the restored ones.
            ProfileRow p;
            p.LoginName = QStringLiteral("Nouveau");
            QVERIFY(other.core->dm1->insertProfile(p) > 0);
            // Kept beyond this data root, which goes at the end of the scope.
            safety = keep.filePath(QStringLiteral("avant.bkp"));
            QVERIFY(QFile::copy(kept, safety));
        } catch (const AppError& e) {
            QFAIL(qPrintable(e.text() + QStringLiteral(" — ") + e.detail()));
        }

        // The safety backup holds what the server held before: it restores like any other.
        try {
            Side file(nullptr);
            DatabaseBackup::restore(file.context(), safety);
            QCOMPARE(file.core->db.scalar(QStringLiteral("SELECT count(*) FROM PROFILES WHERE LoginName=?"),
                                          {QStringLiteral("Autre poste")}),
                     1);
            QCOMPARE(file.core->db.scalar(QStringLiteral("SELECT count(*) FROM BANKOPERATION")), 0);
        } catch (const AppError& e) {
            QFAIL(qPrintable(e.text() + QStringLiteral(" — ") + e.detail()));
        }
    }
};

CARTOVANEL_TEST(ServerBackupTest)
#include "ServerBackupTest.moc"
