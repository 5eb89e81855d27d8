// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "folders/Password.h"

#include "data/Database.h"

#include <sodium.h>

#include <QByteArray>

namespace Password {

namespace {

void initSodium() {
    // sodium_init() is safe to call more than once; a failure means no usable random source.
    static const int status = sodium_init();
    if (status < 0) {
        throw DbError(QStringLiteral("Le module de chiffrement des mots de passe n'a pas pu démarrer."));
    }
}

} // namespace

QString hash(const QString& plain) {
    initSodium();
    const QByteArray bytes = plain.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        throw DbError(QStringLiteral("Le mot de passe n'a pas pu être chiffré (mémoire insuffisante)."));
    }
    return QString::fromLatin1(out);
}

bool isHash(const QString& stored) {
    return stored.startsWith(QLatin1String("$argon2"));
}

Match check(const QString& stored, const QString& typed) {
    if (stored.isEmpty()) {
        return Match::No;
    }
    if (!isHash(stored)) {
        return stored == typed ? Match::YesButRehash : Match::No;
    }
    initSodium();
    const QByteArray h = stored.toLatin1();
    const QByteArray bytes = typed.toUtf8();
    if (crypto_pwhash_str_verify(h.constData(), bytes.constData(),
                                 static_cast<unsigned long long>(bytes.size())) != 0) {
        return Match::No;
    }
    const int rehash = crypto_pwhash_str_needs_rehash(h.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                                      crypto_pwhash_MEMLIMIT_INTERACTIVE);
    return rehash == 0 ? Match::Yes : Match::YesButRehash;
}

} // namespace Password
