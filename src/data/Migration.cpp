// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/Migration.h"

#include "data/Money.h"
#include "data/Schema.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>
#include <QUrlQuery>

#include <cmath>
#include <map>

namespace Migration {

namespace {

using T = Schema::ColType;

// The names follow t.columns, and copy, compareTable and rowText take value i of a row to belong
// to t.columns[i]. The SELECT, the INSERT and the bind positions therefore have to keep this one
// order.
QString columnList(const Schema::Table& t) {
    QStringList names;
    for (const Schema::Column& c : t.columns) {
        names << QLatin1String(c.name);
    }
    return names.join(QStringLiteral(", "));
}

// A stored value in the words both kinds of database agree on: a flag as 0/1, a date as ISO text, a
// date and time as "YYYY-MM-DD HH:MM:SS", a blob as bytes (empty as NULL), the others as they are.
QVariant neutral(const Schema::Column& c, const QVariant& v) {
    // NULL is settled before the switch, since the conversions below would turn it into 0 or an
    // empty text and the copy would lose the difference.
    if (v.isNull()) {
        return v;
    }
    switch (c.type) {
    // Any number other than zero counts as set: a 2 in a file becomes 1 and so equals the true a
    // server gives back.
    case T::Bool: return QVariant(v.toBool() || v.toLongLong() != 0 ? 1 : 0);
    case T::Date:
        if (v.toString().isEmpty()) {
            return QVariant(); // a file may hold '' where a server can only hold NULL
        }
        // One side may hand over a real date and the other a text; both must end as the same ten
        // characters, or equal rows would compare as different.
        if (v.typeId() == QMetaType::QDate) {
            return v.toDate().toString(Qt::ISODate);
        }
        return v.toString().left(10);
    case T::DateTime:
        if (v.toString().isEmpty()) {
            return QVariant();
        }
        if (v.typeId() == QMetaType::QDateTime) {
            return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        }
        // "2026-03-05T14:30:00.250" becomes "2026-03-05 14:30:00". Fractions of a second are
        // dropped on both sides, so the comparison does not see them.
        return v.toString().replace(QLatin1Char('T'), QLatin1Char(' ')).left(19);
    case T::AutoId:
    case T::Ref:
    case T::Int: return QVariant(v.toLongLong());
    case T::Real: return QVariant(v.toDouble());
    case T::Blob: return v.toByteArray().isEmpty() ? QVariant() : QVariant(v.toByteArray());
    case T::Text:
    case T::Memo: return QVariant(v.toString());
    }
    return v;
}

// The value bound for the target: a server takes a flag as a boolean and an empty date as NULL.
QVariant forTarget(const Schema::Column& c, const QVariant& n, SqlDialect target) {
    if (n.isNull()) {
        // neutral turns an empty blob into a QVariant without a type, so a NULL meant for a blob
        // column gets its byte type back before it is bound.
        return c.type == T::Blob ? QVariant(QMetaType(QMetaType::QByteArray)) : n;
    }
    if (target == SqlDialect::PostgreSQL) {
        // neutral left the flag as the integer 0 or 1, which PostgreSQL does not assign to a
        // boolean column without a cast.
        if (c.type == T::Bool) {
            return QVariant(n.toInt() != 0);
        }
        if ((c.type == T::Date || c.type == T::DateTime) && n.toString().isEmpty()) {
            return QVariant(QMetaType(QMetaType::QString));
        }
    }
    return n;
}

// Puts a whole row into one string of neutral values, so that rows from two kinds of database
// compare with a plain !=. Bytes are written in hexadecimal, and doubles with 17 digits, enough to
// give two different values different texts: 0.1 reads 0.10000000000000001.
QString rowText(const Schema::Table& t, const QSqlRecord& r) {
    QStringList parts;
    for (int i = 0; i < int(t.columns.size()); ++i) {
        const QVariant n = neutral(t.columns[size_t(i)], r.value(i));
        parts << (n.isNull() ? QStringLiteral("NULL")
                  : n.typeId() == QMetaType::QByteArray ? QString::fromLatin1(n.toByteArray().toHex())
                  : n.typeId() == QMetaType::Double ? QString::number(n.toDouble(), 'g', 17)
                                                    : n.toString());
    }
    return parts.join(QLatin1Char('|'));
}

qint64 countOf(Database& db, const Schema::Table& t) {
    return db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(t.name)));
}

// Every row of both sides, in key order, value by value.
void compareTable(Database& from, Database& to, const Schema::Table& t) {
    // Both sides are walked in step, so the order must be the same on each. The first column
    // serves as the key and has to be unique: with ties, equal rows could come back in different
    // orders and be reported as differences.
    const QString sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                            .arg(columnList(t), QLatin1String(t.name), QLatin1String(t.columns.front().name));
    QSqlQuery a = from.exec(sql);
    QSqlQuery b = to.exec(sql);
    qint64 n = 0;
    for (;;) {
        // Both queries advance on every turn. With three rows against two, the third turn gives
        // true and false, and the count is refused before a missing row is read.
        const bool moreA = a.next(), moreB = b.next();
        if (moreA != moreB) {
            throw DbError(QStringLiteral("La copie de la table %1 n'a pas le même nombre de lignes que l'original.")
                              .arg(QLatin1String(t.name)));
        }
        if (!moreA) {
            return;
        }
        // The number given in the error is the row's position in key order, starting at 1, not its
        // id.
        ++n;
        const QString left = rowText(t, a.record()), right = rowText(t, b.record());
        if (left != right) {
            throw DbError(QStringLiteral("La ligne %1 de la table %2 diffère de l'original après la copie.")
                              .arg(n)
                              .arg(QLatin1String(t.name)),
                          DbError::Cause::Other, left + QStringLiteral(" <> ") + right);
        }
    }
}

// The money of each account, summed in cents on both sides.
void compareSums(Database& from, Database& to) {
    const QString sql = QStringLiteral("SELECT Id_Bank, Amount FROM BANKOPERATION ORDER BY Id");
    auto sums = [&sql](Database& db) {
        std::map<qint64, MoneySum> s;
        QSqlQuery q = db.exec(sql);
        while (q.next()) {
            // An account's first row creates its sum at zero. 10,10 then 20,20 then -5,05 make
            // 25250000 millionths, which is 2525 cents.
            s[q.value(0).toLongLong()] += q.value(1).toDouble();
        }
        std::map<qint64, qint64> cents;
        for (const auto& [account, sum] : s) {
            cents[account] = toCents(sum.value());
        }
        return cents;
    };
    // The maps compare accounts as well as cents, so an account that has operations on one side
    // only also fails here.
    if (sums(from) != sums(to)) {
        throw DbError(QStringLiteral("Les sommes des opérations de la copie diffèrent de celles de l'original."));
    }
}

} // namespace

// The order is count, refill table by table, compare, commit, all inside one transaction of the
// target: an exception before the commit leaves it as it was. The source is read twice, once to
// copy and once to compare, so it must not change in between.
Result copy(Database& from, Database& to, bool replace, const Progress& progress) {
    const auto& tables = Schema::tables();
    Result result;
    Transaction tr(to);
    bool holdsRows = false;
    for (const Schema::Table& t : tables) {
        // Once one table has shown a row, the remaining ones are no longer counted.
        holdsRows = holdsRows || countOf(to, t) > 0;
    }
    if (holdsRows && !replace) {
        throw DbError(QStringLiteral("La base de destination %1 contient déjà des données : rien n'a été copié. "
                                     "Pour la remplacer, ajoutez --replace.")
                          .arg(to.path()));
    }
    int done = 0;
    for (const Schema::Table& t : tables) {
        // holdsRows speaks for the whole target, so a replacement empties each table in turn,
        // including those for which the source has no rows; otherwise old rows would remain there.
        if (holdsRows) {
            to.execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t.name)));
        }
        QStringList marks;
        for (size_t i = 0; i < t.columns.size(); ++i) {
            marks << QStringLiteral("?");
        }
        // Prepared once per table and bound again for each row. The key is among the columns, so
        // rows keep their ids and references between tables stay valid.
        QSqlQuery insert = to.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                          .arg(QLatin1String(t.name), columnList(t), marks.join(QStringLiteral(", "))));
        QSqlQuery rows = from.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                       .arg(columnList(t), QLatin1String(t.name), QLatin1String(t.columns.front().name)));
        qint64 n = 0;
        while (rows.next()) {
            const QSqlRecord r = rows.record();
            for (int i = 0; i < int(t.columns.size()); ++i) {
                const Schema::Column& c = t.columns[size_t(i)];
                // Two steps, so that neither side needs to know the other: a file's flag 2 becomes
                // 1, then true on a server; a server's true becomes 1 and stays 1 in a file.
                insert.bindValue(i, forTarget(c, neutral(c, r.value(i)), to.dialect()));
            }
            Database::run(insert);
            ++n;
        }
        // The keys were copied as they stand: the server's numbering goes on after the highest, as
        // a file's does.
        if (to.dialect() == SqlDialect::PostgreSQL) {
            // PostgreSQL stores unquoted names in lower case, and pg_get_serial_sequence takes its
            // column argument literally, without folding it.
            const QString key = QString::fromLatin1(t.columns.front().name).toLower();
            const QString table = QString::fromLatin1(t.name).toLower();
            // With false as last argument, setval makes the given number the next one handed out:
            // after a highest key of 57 the next is 58, and an empty table starts at 1.
            to.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), "
                                   "COALESCE((SELECT max(%2) FROM %1), 0) + 1, false)")
                        .arg(table, key));
        }
        if (n > 0) {
            result.counts << QStringLiteral("%1 : %2 lignes").arg(QLatin1String(t.name)).arg(n);
        }
        result.rows += n;
        ++result.tables;
        ++done;
        // The last call, with done equal to the total, still comes before the comparisons and the
        // commit, so a refusal there also cancels the whole copy.
        if (progress && !progress(done, int(tables.size()))) {
            throw Cancellation();
        }
    }
    // Reads the target through the connection that holds the transaction, which sees its own
    // uncommitted rows. A difference can thus still undo everything.
    for (const Schema::Table& t : tables) {
        compareTable(from, to, t);
    }
    compareSums(from, to);
    tr.commit();
    return result;
}

// Looks only at the beginning, and case counts; whether the rest can be used is for parseServerUrl
// to find out.
bool isServerUrl(const QString& text) {
    return text.startsWith(QLatin1String("postgresql://")) || text.startsWith(QLatin1String("postgres://"));
}

ServerSettings parseServerUrl(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    const auto refuse = [&text](const QString& why) {
        return DbError(QStringLiteral("L'adresse de serveur « %1 » n'est pas lisible : %2.").arg(text, why));
    };
    if (!url.isValid() || !isServerUrl(text)) {
        throw refuse(QStringLiteral("elle s'écrit postgresql://UTILISATEUR@HÔTE[:PORT]/BASE"));
    }
    if (!url.password().isEmpty()) {
        // Said without repeating the address, which holds the password.
        throw DbError(QStringLiteral("Un mot de passe ne se met pas dans l'adresse du serveur : il se garde "
                                     "dans le fichier ~/.pgpass (ou celui que nomme PGPASSFILE)."));
    }
    ServerSettings s;
    s.host = url.host();
    s.port = url.port(5432);
    s.user = url.userName();
    // The path "/compta" gives "compta". A missing path gives an empty name and "/a/b" gives
    // "a/b"; both are refused below.
    s.database = url.path().mid(1);
    const QUrlQuery query(url);
    if (query.hasQueryItem(QStringLiteral("sslmode"))) {
        s.sslMode = query.queryItemValue(QStringLiteral("sslmode"));
    }
    // A Unix socket folder is given as ?host=/chemin, as libpq reads it.
    if (query.hasQueryItem(QStringLiteral("host"))) {
        // Replaces the host read from the authority part, and comes before the check for an empty
        // host so that it counts there. Full decoding turns %2Fvar%2Frun into /var/run.
        s.host = query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded);
    }
    if (s.host.isEmpty() || s.database.isEmpty() || s.database.contains(QLatin1Char('/'))) {
        throw refuse(QStringLiteral("il y faut un hôte et le nom de la base"));
    }
    if (s.user.isEmpty()) {
        throw refuse(QStringLiteral("il y faut le nom de l'utilisateur (UTILISATEUR@HÔTE)"));
    }
    return s;
}

} // namespace Migration
