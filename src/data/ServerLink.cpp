// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/ServerLink.h"

#include "data/Database.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlDatabase>

#include <libpq-fe.h>

#include <algorithm>

// The payload is words separated by blanks: the form's version, the sender, then one word per kind of
// change, a mark and the ids in base 36 separated by commas ("+" added, "~" changed, "-" removed
// operations, "=" accounts whose balances moved, "@" accounts written, "c" categories), or "!" and the
// tables to read again.
namespace {

constexpr char formVersion = '1';

void appendIds(QByteArray& out, char mark, const QList<qint64>& ids) {
    if (ids.isEmpty()) {
        return;
    }
    out += ' ';
    out += mark;
    bool first = true;
    for (const qint64 id : ids) {
        if (!first) {
            out += ',';
        }
        first = false;
        out += QByteArray::number(id, 36);
    }
}

QList<qint64> sorted(const QSet<qint64>& ids) {
    QList<qint64> out(ids.begin(), ids.end());
    std::sort(out.begin(), out.end());
    return out;
}

bool readIds(const QByteArray& word, QList<qint64>& out) {
    for (const QByteArray& part : word.split(',')) {
        bool ok = false;
        const qint64 id = part.toLongLong(&ok, 36);
        if (!ok || id < 0) {
            return false;
        }
        out << id;
    }
    return true;
}

// The driver's libpq connection, as it names its type; null on another driver.
PGconn* connectionOf(const Database& db) {
    const QVariant h = db.connection().driver()->handle();
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0)) {
        return nullptr;
    }
    return *static_cast<PGconn* const*>(h.data());
}

} // namespace

QStringList ServerLink::changeTables() {
    return {QStringLiteral("BANKOPERATION"), QStringLiteral("BANKACCOUNT"), QStringLiteral("BANKCATEGORY")};
}

QByteArray ServerLink::encode(const ChangeSet& changes, const QByteArray& sender) {
    QByteArray head;
    head += formVersion;
    head += ' ';
    head += sender;
    QByteArray out = head;
    // Each id takes two bytes at least: past that many, the form by id cannot fit and is not made.
    const qsizetype ids = changes.operationsAdded().size() + changes.operationsChanged().size() +
                          changes.operationsRemoved().size() + changes.accountsWritten().size();
    bool fits = ids * 2 <= payloadLimit;
    if (fits) {
        appendIds(out, '+', sorted(changes.operationsAdded()));
        appendIds(out, '~', sorted(changes.operationsChanged()));
        appendIds(out, '-', sorted(changes.operationsRemoved()));
        appendIds(out, '=', changes.balancesChanged());
        appendIds(out, '@', sorted(changes.accountsWritten()));
        if (changes.categoriesChanged()) {
            out += " c";
        }
        fits = out.size() <= payloadLimit;
    }
    QStringList reload(changes.tablesToReload().begin(), changes.tablesToReload().end());
    if (reload.isEmpty() && fits) {
        return out;
    }
    // Too many ids for one notification: the others read again the tables that changed.
    if (changes.operationsTouched()) {
        reload << QStringLiteral("BANKOPERATION");
    }
    if (!changes.balancesChanged().isEmpty() || !changes.accountsWritten().isEmpty()) {
        reload << QStringLiteral("BANKACCOUNT");
    }
    if (changes.categoriesChanged()) {
        reload << QStringLiteral("BANKCATEGORY");
    }
    reload.removeDuplicates();
    std::sort(reload.begin(), reload.end());
    return head + " !" + reload.join(QLatin1Char(',')).toLatin1();
}

std::optional<ServerLink::Received> ServerLink::decode(const QByteArray& payload) {
    const QList<QByteArray> words = payload.split(' ');
    if (words.size() < 2 || words[0].size() != 1 || words[0][0] != formVersion || words[1].isEmpty()) {
        return std::nullopt;
    }
    Received r;
    r.sender = words[1];
    r.changes.markRemote();
    const QStringList tables = changeTables();
    for (qsizetype i = 2; i < words.size(); ++i) {
        const QByteArray& w = words[i];
        if (w.isEmpty()) {
            return std::nullopt;
        }
        const char mark = w[0];
        const QByteArray rest = w.mid(1);
        if (mark == 'c' && rest.isEmpty()) {
            r.changes.categoryWritten();
            continue;
        }
        if (mark == '!') {
            for (const QByteArray& t : rest.split(',')) {
                // Only the tables this program knows: a name is compared, never used as SQL.
                const QString table = QString::fromLatin1(t);
                if (!tables.contains(table)) {
                    return std::nullopt;
                }
                r.changes.reloadTable(table);
            }
            continue;
        }
        QList<qint64> ids;
        if (!readIds(rest, ids)) {
            return std::nullopt;
        }
        for (const qint64 id : ids) {
            switch (mark) {
            case '+': r.changes.operationAdded(id); break;
            case '~': r.changes.operationChanged(id); break;
            case '-': r.changes.operationRemoved(id); break;
            case '=': r.changes.balanceMovedElsewhere(id); break;
            case '@': r.changes.accountWritten(id); break;
            default: return std::nullopt;
            }
        }
    }
    return r;
}

ServerLink::ServerLink(Database& db) : db_(db) {
    // The connection's state is read from the client library, which learns of a loss as soon as the
    // server's last words reach the socket: looking costs no round trip.
    watch_.setInterval(500);
    connect(&watch_, &QTimer::timeout, this, [this] {
        if (lost_) {
            return;
        }
        if (connectionBad()) {
            goLost();
            return;
        }
        takeQueued();
    });
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &ServerLink::retry);
}

ServerLink::~ServerLink() = default;

void ServerLink::setRetryDelays(int firstMs, int longestMs) {
    firstDelay_ = firstMs;
    longestDelay_ = std::max(firstMs, longestMs);
    delay_ = firstDelay_;
}

QString ServerLink::lostText() { return QStringLiteral("Connexion au serveur perdue, nouvelle tentative…"); }

QString ServerLink::restoredText() { return QStringLiteral("Connexion au serveur rétablie"); }

DbError ServerLink::lostError() {
    return DbError(QStringLiteral("La connexion au serveur est perdue : rien n'a été enregistré. Le programme "
                                  "se reconnecte ; recommencez dans un instant."),
                   DbError::Cause::Io);
}

void ServerLink::attach() {
    detach();
    // Enough to tell two programs apart; the server's own notion of the sender (its backend) changes
    // when the connection is opened again.
    sender_ = QByteArray::number(QRandomGenerator::global()->generate64() & 0xffffffffffffULL, 36);
    attached_ = true;
    lost_ = false;
    delay_ = firstDelay_;
    notifications_ = connect(db_.connection().driver(), &QSqlDriver::notification, this, &ServerLink::received);
    subscribe();
    watch_.start();
}

void ServerLink::detach() {
    if (!attached_) {
        return;
    }
    watch_.stop();
    retry_.stop();
    disconnect(notifications_);
    if (db_.isOpen()) {
        db_.connection().driver()->unsubscribeFromNotification(QString::fromLatin1(channel));
    }
    attached_ = false;
    lost_ = false;
    waiting_.clear();
}

void ServerLink::subscribe() {
    if (!db_.connection().driver()->subscribeToNotification(QString::fromLatin1(channel))) {
        throw DbError(QStringLiteral("Le programme ne peut pas suivre les modifications des autres postes sur le "
                                     "serveur."),
                      DbError::Cause::Other, db_.connection().driver()->lastError().text());
    }
}

void ServerLink::announce(const ChangeSet& changes) {
    if (!attached_ || changes.empty()) {
        return;
    }
    db_.exec(QStringLiteral("SELECT pg_notify(?, ?)"),
             {QString::fromLatin1(channel), QString::fromLatin1(encode(changes, sender_))});
}

void ServerLink::received(const QString& name, QSqlDriver::NotificationSource, const QVariant& payload) {
    if (name != QLatin1String(channel)) {
        return;
    }
    std::optional<Received> r = decode(payload.toString().toLatin1());
    if (!r || r->sender == sender_) {
        return;
    }
    // A command under way reads and writes its own rows: another's changes wait for its end.
    if (db_.transactionDepth() > 0) {
        waiting_.push_back(std::move(r->changes));
        return;
    }
    db_.tellChanges(r->changes);
}

void ServerLink::flush() {
    if (waiting_.empty() || db_.transactionDepth() > 0) {
        return;
    }
    ChangeSet all;
    for (const ChangeSet& c : std::exchange(waiting_, {})) {
        all.merge(c);
    }
    db_.tellChanges(all);
}

void ServerLink::takeQueued() {
    // The raw reads run on libpq itself: a notification that came with their rows waits in libpq's
    // queue, where the driver looks only when its socket or its own statements stir. It is taken here.
    PGconn* conn = connectionOf(db_);
    while (PGnotify* n = conn ? PQnotifies(conn) : nullptr) {
        const QString name = QString::fromUtf8(n->relname);
        const QString payload = QString::fromUtf8(n->extra);
        PQfreemem(n);
        received(name, QSqlDriver::OtherSource, payload);
    }
}

bool ServerLink::connectionBad() const {
    if (!db_.isOpen()) {
        return true;
    }
    const PGconn* conn = connectionOf(db_);
    return conn && PQstatus(conn) == CONNECTION_BAD; // a handle it cannot read tells nothing
}

bool ServerLink::noticeFailure(const QSqlError& error) {
    if (!attached_) {
        return false;
    }
    // The server's last words before it closes a connection (terminated, shut down, a connection
    // failure) come as the failed statement's error, before the client has seen the socket close.
    const QString state = error.nativeErrorCode();
    const bool cut = state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P0"));
    if (!lost_ && (cut || connectionBad())) {
        goLost();
    }
    return lost_;
}

void ServerLink::goLost() {
    lost_ = true;
    waiting_.clear(); // what they said is read again from the server on return
    delay_ = firstDelay_;
    Q_EMIT connectionLost();
    retry_.start(delay_);
}

void ServerLink::retry() {
    if (!attached_ || !lost_) {
        return;
    }
    if (db_.transactionDepth() > 0) {
        // The command that met the loss is still unwinding.
        retry_.start(100);
        return;
    }
    QSqlDatabase c = db_.connection();
    c.close();
    // A server out of reach holds each try for the connection's timeout, the window with it: a try
    // waits a few seconds at most.
    QString options = c.connectOptions();
    options.replace(QRegularExpression(QStringLiteral("connect_timeout=\\d+")), QStringLiteral("connect_timeout=3"));
    c.setConnectOptions(options);
    bool back = c.open();
    if (back) {
        try {
            lost_ = false; // the statements below would be refused otherwise
            db_.exec(QStringLiteral("SET client_encoding TO 'UTF8'"));
            db_.exec(QStringLiteral("SET DateStyle TO ISO"));
            subscribe();
        } catch (const DbError&) {
            back = false;
        }
    }
    if (!back) {
        lost_ = true;
        delay_ = std::min(delay_ * 2, longestDelay_);
        retry_.start(delay_);
        return;
    }
    delay_ = firstDelay_;
    Q_EMIT connectionRestored();
    // Nothing said while the connection was down reached this program: what it holds is read again.
    ChangeSet again;
    again.markRemote();
    for (const QString& t : changeTables()) {
        again.reloadTable(t);
    }
    db_.tellChanges(again);
}
