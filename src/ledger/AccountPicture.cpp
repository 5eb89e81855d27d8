// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ledger/AccountPicture.h"

#include "data/AppError.h"
#include "data/DataModules.h"
#include "data/DurableFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>

namespace AccountPicture {

namespace {

int quality(int q) {
    return std::clamp(q, 1, 100);
}

// JPEG has no alpha: transparent areas are laid on white rather than turning black.
QImage opaque(const QImage& image) {
    if (!image.hasAlphaChannel()) {
        return image.convertToFormat(QImage::Format_RGB32);
    }
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter p(&flat);
    p.drawImage(0, 0, image);
    p.end();
    return flat;
}

} // namespace

QByteArray thumbnail(const QImage& image, int jpegQuality) {
    if (image.isNull()) {
        return {};
    }
    QImage small = image;
    if (image.width() > thumbnailBound || image.height() > thumbnailBound) {
        small = image.scaled(thumbnailBound, thumbnailBound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    opaque(small).save(&buffer, "JPG", quality(jpegQuality));
    return bytes;
}

QImage fromBytes(const QByteArray& bytes) {
    QImage img;
    if (!bytes.isEmpty()) {
        img.loadFromData(bytes);
    }
    return img;
}

void apply(const TDataModuleBank& bank, qint64 accountId, const Change& change, int jpegQuality) {
    if (change.kind == Change::Keep || accountId < 0 || bank.imagesFolder().isEmpty()) {
        return;
    }
    const QString path = bank.accountPicturePath(accountId);
    if (change.kind == Change::Remove) {
        durable::remove(path);
        return;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Written whole beside the old picture and put in its place: a power cut leaves one or the other.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!opaque(change.image).save(&buffer, "JPG", quality(jpegQuality)) || !durable::writeFile(path, bytes)) {
        throw AppError(QStringLiteral("L'image n'a pas pu être enregistrée dans le fichier %1.").arg(path));
    }
}

} // namespace AccountPicture
