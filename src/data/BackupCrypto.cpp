// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/BackupCrypto.h"

#include "data/DurableFiles.h"

#include "data/Database.h"

#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <unistd.h>

#include <cstring>
#include <vector>

namespace BackupCrypto {

namespace {

// A sealed file starts with a head: this mark (31 bytes), one version byte, the two cost numbers
// of 8 bytes each, the salt and the stream header. Then come the pieces, each with its encrypted
// length in 8 bytes before it. seal() writes this order and open() reads it back by fixed offsets,
// so the two must change together.
constexpr char kMark[] = "CARTOVANEL-SAUVEGARDE-CHIFFREE\n";
constexpr qsizetype kMarkSize = sizeof(kMark) - 1;
constexpr unsigned char kVersion = 1;
// The clear size of a full piece. open() refuses longer pieces, so lowering this value would shut
// out archives already written.
constexpr size_t kChunk = 64 * 1024;
// What a file may ask the key to cost, as for a stored password: libsodium's "moderate" limits, which
// seal() uses, and no more.
constexpr quint64 kMaxPasses = 8;
constexpr quint64 kMaxMemory = 256ull * 1024 * 1024;

using Cause = DbError::Cause;

// A wrong passphrase and altered data fail the same authentication and can't be told apart, hence
// one message for both.
[[noreturn]] void refused() {
    throw DbError(QStringLiteral("La phrase secrète est incorrecte, ou la sauvegarde a été modifiée ou "
                                 "tronquée : elle ne peut être restaurée. Rien n'a été modifié."),
                  Cause::Corrupt);
}

// The static makes sodium_init() run once per process and keeps its result, so a failure is
// reported again on each call. It returns 1 when the library was already started, so only negative
// values count as errors.
void startSodium() {
    static const int status = sodium_init();
    if (status < 0) {
        throw DbError(QStringLiteral("Le module de chiffrement n'a pas pu démarrer."));
    }
}

// Lowest byte first, whatever the machine's byte order: 65553 (0x10011) becomes 11 00 01 00 00 00
// 00 00.
void putNumber(QByteArray& out, quint64 v) {
    for (int i = 0; i < 8; ++i) {
        out += char((v >> (8 * i)) & 0xff);
    }
}

// Reads back what putNumber() wrote, starting from the highest byte. The caller must make sure
// that 8 bytes exist from at. Without the unsigned cast, a byte of 0x80 or more could be
// sign-extended and spoil the higher bits.
quint64 number(const QByteArray& in, qsizetype at) {
    quint64 v = 0;
    for (int i = 7; i >= 0; --i) {
        v = (v << 8) | static_cast<unsigned char>(in[at + i]);
    }
    return v;
}

// The same passphrase, salt and costs give the same key, which is why the head stores the last
// three in clear. Changing one of them yields another key, and the first piece then fails to open.
void deriveKey(unsigned char key[crypto_secretstream_xchacha20poly1305_KEYBYTES], const QString& passphrase,
               const unsigned char* salt, quint64 ops, quint64 mem) {
    const QByteArray p = passphrase.toUtf8();
    if (crypto_pwhash(key, crypto_secretstream_xchacha20poly1305_KEYBYTES, p.constData(),
                      static_cast<unsigned long long>(p.size()), salt, ops, static_cast<size_t>(mem),
                      crypto_pwhash_ALG_ARGON2ID13) != 0) {
        throw DbError(QStringLiteral("La clé de chiffrement n'a pas pu être calculée (mémoire insuffisante)."));
    }
}

// The error is read before close(), which resets it. The partial file is removed before the throw.
[[noreturn]] void writeFailed(const QString& path, QFile& f) {
    const Cause cause = f.error() == QFileDevice::ResourceError ? Cause::DiskFull : Cause::Io;
    const QString detail = f.errorString();
    f.close();
    QFile::remove(path);
    throw DbError(QStringLiteral("La sauvegarde chiffrée %1 n'a pu être écrite.\n%2")
                      .arg(path, DbError::causeText(cause)),
                  cause, detail);
}

} // namespace

// Looks at the mark alone: a sealed file of another version still answers true, and open() then
// refuses it. A file that is too short or can't be opened answers false.
bool isSealed(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(kMarkSize) == QByteArray(kMark, kMarkSize);
}

void seal(const QString& plain, const QString& sealed, const QString& passphrase) {
    if (passphrase.isEmpty()) {
        throw DbError(QStringLiteral("Une sauvegarde chiffrée demande une phrase secrète."));
    }
    startSodium();
    QFile in(plain);
    if (!in.open(QIODevice::ReadOnly)) {
        throw DbError(QStringLiteral("La sauvegarde à chiffrer n'a pu être lue."), Cause::Io, in.errorString());
    }
    // The data go to a work file beside the target, so the final name appears only once everything
    // is written and synced.
    const QString work = sealed + QStringLiteral(".chiffrement");
    QFile out(work);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        writeFailed(work, out);
    }
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    unsigned char salt[crypto_pwhash_SALTBYTES];
    randombytes_buf(salt, sizeof salt);
    // These must stay within kMaxPasses and kMaxMemory, or open() would refuse the program's own
    // archives.
    const quint64 ops = crypto_pwhash_OPSLIMIT_MODERATE, mem = crypto_pwhash_MEMLIMIT_MODERATE;
    unsigned char key[crypto_secretstream_xchacha20poly1305_KEYBYTES];
    deriveKey(key, passphrase, salt, ops, mem);
    crypto_secretstream_xchacha20poly1305_state state;
    unsigned char header[crypto_secretstream_xchacha20poly1305_HEADERBYTES];
    crypto_secretstream_xchacha20poly1305_init_push(&state, header, key);
    // The stream state now has what it needs from the key. Unlike a plain memset, sodium_memzero
    // isn't optimised away.
    sodium_memzero(key, sizeof key);

    QByteArray head(kMark, kMarkSize);
    head += char(kVersion);
    putNumber(head, ops);
    putNumber(head, mem);
    head.append(reinterpret_cast<const char*>(salt), sizeof salt);
    head.append(reinterpret_cast<const char*>(header), sizeof header);
    if (out.write(head) != head.size()) {
        writeFailed(work, out);
    }
    std::vector<unsigned char> cipher(kChunk + crypto_secretstream_xchacha20poly1305_ABYTES);
    const qint64 total = in.size();
    qint64 done = 0;
    do {
        const QByteArray chunk = in.read(kChunk);
        done += chunk.size();
        // The last piece is the one that reaches the total size. 100000 bytes give pieces of 65536
        // and 34464, the second tagged final; exactly 65536 bytes give a single final piece, and
        // an empty file one final piece without content.
        const unsigned char tag =
            done >= total ? crypto_secretstream_xchacha20poly1305_TAG_FINAL : 0;
        unsigned long long length = 0;
        crypto_secretstream_xchacha20poly1305_push(&state, cipher.data(), &length,
                                                   reinterpret_cast<const unsigned char*>(chunk.constData()),
                                                   static_cast<unsigned long long>(chunk.size()), nullptr, 0, tag);
        QByteArray size;
        putNumber(size, length);
        if (out.write(size) != size.size() ||
            out.write(reinterpret_cast<const char*>(cipher.data()), qint64(length)) != qint64(length)) {
            writeFailed(work, out);
        }
        if (tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL) {
            break;
        }
    } while (true);
    // flush() hands Qt's buffer to the system first; a sync before it would miss those bytes. Both
    // precede the rename, so that the final name doesn't point to incomplete data after a crash.
    if (!out.flush() || !durable::syncFile(out.handle(), work)) {
        writeFailed(work, out);
    }
    out.close();
    if (!durable::rename(work, sealed)) {
        QFile::remove(work);
        throw DbError(QStringLiteral("La sauvegarde chiffrée %1 n'a pu être écrite.").arg(sealed), Cause::Io);
    }
}

void open(const QString& sealed, const QString& plain, const QString& passphrase) {
    startSodium();
    QFile in(sealed);
    if (!in.open(QIODevice::ReadOnly)) {
        throw DbError(QStringLiteral("La sauvegarde chiffrée %1 n'a pu être lue.").arg(sealed), Cause::Io,
                      in.errorString());
    }
    const qsizetype headSize = kMarkSize + 1 + 16 + crypto_pwhash_SALTBYTES +
                               crypto_secretstream_xchacha20poly1305_HEADERBYTES;
    const QByteArray head = in.read(headSize);
    if (head.size() != headSize || !head.startsWith(QByteArray(kMark, kMarkSize)) ||
        static_cast<unsigned char>(head[kMarkSize]) != kVersion) {
        refused();
    }
    const quint64 ops = number(head, kMarkSize + 1), mem = number(head, kMarkSize + 9);
    // The file says what the key costs: held to the same bounds as a stored password.
    if (ops < crypto_pwhash_OPSLIMIT_MIN || ops > kMaxPasses || mem < crypto_pwhash_MEMLIMIT_MIN ||
        mem > kMaxMemory) {
        refused();
    }
    const auto* salt = reinterpret_cast<const unsigned char*>(head.constData() + kMarkSize + 17);
    const auto* header = salt + crypto_pwhash_SALTBYTES;
    unsigned char key[crypto_secretstream_xchacha20poly1305_KEYBYTES];
    deriveKey(key, passphrase, salt, ops, mem);
    crypto_secretstream_xchacha20poly1305_state state;
    const int started = crypto_secretstream_xchacha20poly1305_init_pull(&state, header, key);
    sodium_memzero(key, sizeof key);
    if (started != 0) {
        refused();
    }
    QFile out(plain);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        writeFailed(plain, out);
    }
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Earlier pieces may already be on disk in clear, so the output is removed before refusing.
    // refused() throws, so control never comes back to the loop.
    const auto reject = [&] {
        out.close();
        QFile::remove(plain);
        refused();
    };
    std::vector<unsigned char> clear(kChunk);
    bool final = false;
    while (!final) {
        const QByteArray size = in.read(8);
        if (size.size() != 8) {
            reject(); // cut short before its last piece
        }
        const quint64 length = number(size, 0);
        // Checked before anything is read or decrypted: a clear piece is ABYTES shorter than its
        // encrypted form, so the upper bound keeps it within the kChunk bytes of clear.
        if (length < crypto_secretstream_xchacha20poly1305_ABYTES ||
            length > kChunk + crypto_secretstream_xchacha20poly1305_ABYTES) {
            reject();
        }
        const QByteArray cipher = in.read(qint64(length));
        unsigned long long clearLength = 0;
        unsigned char tag = 0;
        // The pull checks the piece against the stream state, which moves on with each one, so a
        // changed, missing or reordered piece fails here and none of its bytes are written.
        if (quint64(cipher.size()) != length ||
            crypto_secretstream_xchacha20poly1305_pull(&state, clear.data(), &clearLength, &tag,
                                                       reinterpret_cast<const unsigned char*>(cipher.constData()),
                                                       length, nullptr, 0) != 0) {
            reject();
        }
        if (out.write(reinterpret_cast<const char*>(clear.data()), qint64(clearLength)) != qint64(clearLength)) {
            writeFailed(plain, out);
        }
        // The tag is authenticated with the piece, so a file cut between two pieces can't pass for
        // a complete one.
        final = tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL;
    }
    if (!in.atEnd()) {
        reject(); // something added after the last piece
    }
    if (!out.flush()) {
        writeFailed(plain, out);
    }
}

} // namespace BackupCrypto
