// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class TDataModuleBank;

// The picture of an account: a thumbnail in the account row and the full picture in its own file
// (TDataModuleBank::accountPicturePath).
namespace AccountPicture {

constexpr int thumbnailBound = 150;

// The picture scaled down (never up) to fit 150 x 150, as JPEG bytes.
QByteArray thumbnail(const QImage& image, int jpegQuality);
QImage fromBytes(const QByteArray& bytes);

// What the account dialog did to the picture, applied once the account is saved.
struct Change {
    enum Kind { Keep, Set, Remove };
    Kind kind = Keep;
    QImage image; // the full picture for Set
};

// Writes or removes the account's picture file; throws AppError, with a French text, when the file
// could not be written.
void apply(const TDataModuleBank& bank, qint64 accountId, const Change& change, int jpegQuality);

} // namespace AccountPicture
