// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/ChangeSet.h"

#include <QByteArray>
#include <QObject>
#include <QSqlDriver>
#include <QString>
#include <QTimer>

#include <optional>
#include <vector>

class Database;
class DbError;
class QSqlError;

// The live side of a database on a server, which several programs use at once. Each committed change
// set is sent to the others (NOTIFY on one channel, from inside the transaction, so that it arrives only
// if the commit does), and theirs are received (LISTEN) and told to this program's change listeners
// like its own, marked as coming from elsewhere. The link also watches the connection: a lost one is
// said, opened again after growing delays, and once back every listener is told to read again what it
// holds, since anything may have changed meanwhile. On a SQLite file it does nothing.
class ServerLink : public QObject {
    Q_OBJECT
public:
    // The programs of one database meet on this channel (a server keeps each database's apart).
    static constexpr const char* channel = "cartovanel";
    // NOTIFY refuses a payload of 8000 bytes or more.
    static constexpr qsizetype payloadLimit = 7999;
    // The tables a change set speaks of.
    static QStringList changeTables();

    // A change set in the payload's compact form, with the sender's id so that a program knows its own;
    // one that would not fit names the tables to read again instead.
    static QByteArray encode(const ChangeSet& changes, const QByteArray& sender);
    struct Received {
        QByteArray sender;
        ChangeSet changes; // marked remote
    };
    // Nothing for a payload that is not one of ours.
    static std::optional<Received> decode(const QByteArray& payload);

    explicit ServerLink(Database& db);
    ~ServerLink() override;

    bool attached() const { return attached_; }
    // The connection is gone and is being tried again: commands are refused meanwhile.
    bool lost() const { return lost_; }
    const QByteArray& sender() const { return sender_; }
    // The first and the longest wait between two tries (milliseconds).
    void setRetryDelays(int firstMs, int longestMs);

    // What the status bar says.
    static QString lostText();
    static QString restoredText();
    // What a command refused or cut short by a lost connection says.
    static DbError lostError();

Q_SIGNALS:
    void connectionLost();
    void connectionRestored();

private:
    friend class Database;
    // Called by the database: after a server was opened, before it is closed.
    void attach();
    void detach();
    // Sends the outermost transaction's changes, before its COMMIT.
    void announce(const ChangeSet& changes);
    // Tells what was received while a transaction was open, once none is.
    void flush();
    // A statement failed: true (and the loss said) when the connection itself is gone.
    bool noticeFailure(const QSqlError& error);

    void received(const QString& name, QSqlDriver::NotificationSource source, const QVariant& payload);
    bool connectionBad() const;
    void takeQueued();
    void goLost();
    void retry();
    void subscribe();

    Database& db_;
    bool attached_ = false;
    bool lost_ = false;
    QByteArray sender_;
    QMetaObject::Connection notifications_;
    QTimer watch_;
    QTimer retry_;
    int firstDelay_ = 1000;
    int longestDelay_ = 30000;
    int delay_ = 1000;
    std::vector<ChangeSet> waiting_;
};
