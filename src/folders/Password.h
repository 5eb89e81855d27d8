// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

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
// An empty stored value means no password: nothing then matches, the caller does not ask.
Match check(const QString& stored, const QString& typed);

} // namespace Password
