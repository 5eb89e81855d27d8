// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QtGlobal>

// Folder passwords are kept as libsodium Argon2id strings ("$argon2id$v=19$m=...$salt$hash"), made
// with the interactive limits. A stored value that is no such string is a plain password written by
// older versions: it is compared as typed, case included, and the caller replaces it by a hash once
// the folder has been opened with it.
namespace Password {

enum class Match {
    No,
    Yes,
    YesButRehash, // right, but stored in the plain form or with weaker limits than today's
};

// A fresh salted hash of the text. Throws DbError when the hash cannot be made (memory).
QString hash(const QString& plain);
bool isHash(const QString& stored);
// The costs a stored hash may ask of a check. A stored value comes from the database, which a restored
// archive may have written: its own parameters would otherwise decide how much memory and time each
// check takes (m=2097152,t=4 is 2 GiB and seconds; t may go up to 2^32).
constexpr quint64 maxMemoryKiB = 256 * 1024; // libsodium's "moderate" limit, four times the program's own
constexpr quint64 maxPasses = 8;
constexpr quint64 maxLanes = 4;

// An empty stored value means no password: nothing then matches, the caller does not ask. A hash whose
// parameters exceed the bounds above is not verified: throws DbError saying so.
Match check(const QString& stored, const QString& typed);

// Wrong passwords in a row, per folder, kept in a file of the data root so that the window and every
// run of compte-cli count the same tries. After five wrong tries in a row the next check waits one
// second, then two, four ... up to thirty; a right one starts the count again.
class Tries {
public:
    explicit Tries(QString path) : path_(std::move(path)) {}
    // The file of a data root.
    static QString fileIn(const QString& root);
    // The wait after that many wrong tries in a row (0 below five).
    static int delayAfter(int failures);

    // Seconds still to wait at `now` before the folder's password may be checked (0: at once).
    int waitSeconds(qint64 folder, const QDateTime& now) const;
    void failed(qint64 folder, const QDateTime& now);
    void succeeded(qint64 folder);

private:
    struct Entry {
        int failures = 0;
        qint64 last = 0; // ms since the epoch of the last wrong try
    };
    QHash<qint64, Entry> load() const;
    void save(const QHash<qint64, Entry>& entries) const;

    QString path_;
};

} // namespace Password
