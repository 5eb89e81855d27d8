// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "folders/Password.h"

#include "data/Database.h"

#include <sodium.h>

#include <algorithm>

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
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

QString Tries::fileIn(const QString& root) {
    return root + QStringLiteral(".essais_mot_de_passe");
}

int Tries::delayAfter(int failures) {
    if (failures < 5) {
        return 0;
    }
    return failures - 5 >= 5 ? 30 : std::min(30, 1 << (failures - 5));
}

QHash<qint64, Tries::Entry> Tries::load() const {
    QHash<qint64, Entry> out;
    QFile f(path_);
    if (!f.open(QIODevice::ReadOnly)) {
        return out;
    }
    // "folder failures last" per line; a line that does not read is left out.
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        bool ok[3] = {};
        if (parts.size() == 3) {
            const qint64 folder = parts[0].toLongLong(&ok[0]);
            const Entry e{parts[1].toInt(&ok[1]), parts[2].toLongLong(&ok[2])};
            if (ok[0] && ok[1] && ok[2] && e.failures > 0) {
                out.insert(folder, e);
            }
        }
    }
    return out;
}

void Tries::save(const QHash<qint64, Entry>& entries) const {
    QSaveFile f(path_);
    if (!f.open(QIODevice::WriteOnly)) {
        return; // a count that cannot be kept slows nobody down, and must not stop a check
    }
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        f.write(QByteArray::number(it.key()) + ' ' + QByteArray::number(it->failures) + ' ' +
                QByteArray::number(it->last) + '\n');
    }
    f.commit();
}

int Tries::waitSeconds(qint64 folder, const QDateTime& now) const {
    const Entry e = load().value(folder);
    const int delay = delayAfter(e.failures);
    if (delay == 0) {
        return 0;
    }
    const qint64 left = e.last + qint64(delay) * 1000 - now.toMSecsSinceEpoch();
    // A clock set back does not lengthen the wait beyond the delay.
    return left <= 0 ? 0 : static_cast<int>(std::min<qint64>((left + 999) / 1000, delay));
}

void Tries::failed(qint64 folder, const QDateTime& now) {
    QHash<qint64, Entry> entries = load();
    Entry& e = entries[folder];
    e.failures = std::min(e.failures + 1, 1000);
    e.last = now.toMSecsSinceEpoch();
    save(entries);
}

void Tries::succeeded(qint64 folder) {
    QHash<qint64, Entry> entries = load();
    if (entries.remove(folder) > 0) {
        save(entries);
    }
}

} // namespace Password
