#include "data/Schema.h"
#include "support/Fixture.h"
#include "support/TestMain.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

class SchemaTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The live database holds every table and column of the declared schema, with 64-bit references.
    void everyTableAndColumn() {
        Fixture f;
        for (const Schema::Table& t : Schema::tables()) {
            QSqlQuery q = f.db().exec(QStringLiteral("PRAGMA table_info(%1)").arg(QLatin1String(t.name)));
            QStringList live;
            while (q.next()) {
                live << q.value(1).toString();
            }
            QStringList declared;
            for (const Schema::Column& c : t.columns) {
                declared << QLatin1String(c.name);
            }
            QCOMPARE(live, declared);
        }
        const qint64 big = 5'000'000'000LL;
        f.db().execute("INSERT INTO BANKOPERATION (Id_File, Id_Bank) VALUES (?, ?)", {big, big});
        QCOMPARE(f.db().scalar("SELECT Id_Bank FROM BANKOPERATION"), big);
    }

    void scalarGivesMinusOneWithoutValue() {
        Fixture f;
        QCOMPARE(f.db().scalar("SELECT Id FROM PROFILES"), qint64(-1));
        QCOMPARE(f.db().scalar("SELECT MAX(Pos) FROM BANKACCOUNT"), qint64(-1));
        f.db().execute("INSERT INTO PROFILES (LoginName) VALUES ('a')");
        QCOMPARE(f.db().scalar("SELECT count(*) FROM PROFILES"), qint64(1));
    }
};

CARTOVANEL_TEST(SchemaTest)
#include "SchemaTest.moc"
