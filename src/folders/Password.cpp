#include "folders/Password.h"

#include "data/Database.h"

#include <sodium.h>

#include <QByteArray>
#include <QRegularExpression>

namespace Password {

namespace {

void initSodium() {
    // sodium_init() is safe to call more than once; a failure means no usable random source.
    static const int status = sodium_init();
    if (status < 0) {
        throw DbError(QStringLiteral("Le module de chiffrement des mots de passe n'a pas pu démarrer."));
    }
}

// Refuses a hash that would cost more than the bounds before libsodium reads it. A hash whose
// parameters cannot be read is left to libsodium, which refuses it as a wrong password.
void checkCost(const QString& stored) {
    static const QRegularExpression params(
        QStringLiteral(R"(^\$argon2(?:id|i)\$v=\d+\$m=(\d{1,20}),t=(\d{1,20}),p=(\d{1,20})\$)"));
    const QRegularExpressionMatch m = params.match(stored);
    if (!m.hasMatch()) {
        return;
    }
    bool ok[3] = {};
    const quint64 memory = m.captured(1).toULongLong(&ok[0]);
    const quint64 passes = m.captured(2).toULongLong(&ok[1]);
    const quint64 lanes = m.captured(3).toULongLong(&ok[2]);
    if (ok[0] && ok[1] && ok[2] && memory <= maxMemoryKiB && passes <= maxPasses && lanes <= maxLanes) {
        return;
    }
    throw DbError(QStringLiteral("Le mot de passe de ce dossier est enregistré avec des paramètres de calcul "
                                 "démesurés (au-delà de %1 Mo de mémoire, %2 passes ou %3 voies) : il n'est pas "
                                 "vérifié et le dossier ne peut être ouvert. Restaurez une sauvegarde saine.")
                      .arg(maxMemoryKiB / 1024)
                      .arg(maxPasses)
                      .arg(maxLanes),
                  DbError::Cause::Other, stored.section(QLatin1Char('$'), 0, 3));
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
    checkCost(stored);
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
