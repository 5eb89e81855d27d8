// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// A backup sealed with a passphrase: the archive's bytes encrypted and authenticated with libsodium's
// secretstream (XChaCha20-Poly1305) under a key derived from the passphrase by Argon2id. The file starts
// with its own mark, so a restore knows it from a plain archive. A lost passphrase cannot be recovered:
// nothing else opens the file.
namespace BackupCrypto {

// True when the file begins with the mark of a sealed backup.
bool isSealed(const QString& path);

// Writes `plain` sealed to `sealed` (through a work file beside it, flushed, then renamed). Throws
// DbError when the passphrase is empty or the file cannot be written.
void seal(const QString& plain, const QString& sealed, const QString& passphrase);

// Writes the archive a sealed file holds to `plain`. A wrong passphrase, or a file changed or cut
// short, throws DbError (Corrupt) and leaves no plain file.
void open(const QString& sealed, const QString& plain, const QString& passphrase);

} // namespace BackupCrypto
