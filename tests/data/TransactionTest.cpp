// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/Fixture.h"
#include "support/TestMain.h"

#include <QTest>

// What runs after a commit: in order, once per key, only for what was committed.
class TransactionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A commit is on the disk when the command returns: the log is synced at each commit (FULL), not
    // only at checkpoints (NORMAL, which a power cut may take back).
    void commitsAreSynced() {
        Fixture f;
        QCOMPARE(f.db().value("PRAGMA journal_mode").toString(), QStringLiteral("wal"));
        QCOMPARE(f.db().scalar("PRAGMA synchronous"), qint64(2));
    }

    void afterCommit() {
        Fixture f;
        Database& db = f.db();
        QStringList told;
        auto tell = [&](const QString& what) { return [&told, what] { told << what; }; };

        db.afterCommit(nullptr, tell("outside"));
        QCOMPARE(told, QStringList{"outside"}); // no transaction: at once

        {
            Transaction outer(db);
            db.afterCommit(nullptr, tell("a"));
            const int key = 0;
            db.afterCommit(&key, tell("keyed"));
            db.afterCommit(&key, tell("keyed again")); // dropped: already queued
            try {
                Transaction inner(db);
                db.afterCommit(nullptr, tell("rolled back"));
                throw DbError(QStringLiteral("refus"));
            } catch (const DbError&) {
            }
            {
                Transaction inner(db);
                db.afterCommit(nullptr, tell("released"));
                inner.commit();
            }
            QCOMPARE(told, QStringList{"outside"}); // nothing before the outer commit
            outer.commit();
        }
        QCOMPARE(told, (QStringList{"outside", "a", "keyed", "released"}));

        // A whole rollback drops everything, and the next transaction starts clean.
        told.clear();
        {
            Transaction tr(db);
            db.afterCommit(nullptr, tell("never"));
        }
        {
            Transaction tr(db);
            tr.commit();
        }
        QCOMPARE(told, QStringList{});

        // A failed COMMIT (a deferred constraint) tells nothing.
        db.execute(QStringLiteral("CREATE TEMP TABLE parent(id INTEGER PRIMARY KEY)"));
        db.execute(QStringLiteral("CREATE TEMP TABLE child(p INTEGER REFERENCES parent(id) "
                                  "DEFERRABLE INITIALLY DEFERRED)"));
        db.execute(QStringLiteral("PRAGMA foreign_keys=ON"));
        {
            Transaction tr(db);
            db.execute(QStringLiteral("INSERT INTO child VALUES (42)"));
            db.afterCommit(nullptr, tell("failed commit"));
            QVERIFY_THROWS_EXCEPTION(DbError, tr.commit());
        }
        QCOMPARE(told, QStringList{});
        QCOMPARE(db.transactionDepth(), 0);
        QCOMPARE(f.count(QStringLiteral("child")), qint64(0));
    }
};

CARTOVANEL_TEST(TransactionTest)
#include "TransactionTest.moc"
