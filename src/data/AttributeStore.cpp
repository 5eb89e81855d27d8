// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/AttributeStore.h"

#include "data/Database.h"

#include <QBuffer>
#include <QSqlQuery>
#include <QStringConverter>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace {

const char* const classTable = "OBJECT_CLASS";
const char* const attributeTable = "OBJECT_ATTRIBUTE";
const char* const intTable = "OBJECT_VAL_INT";
const char* const bitTable = "OBJECT_VAL_BIT";
const char* const oleTable = "OBJECT_VAL_OLE";

QString key(const QString& name) {
    return name.toLower();
}

int toInt32(const QVariant& v) {
    // Colours written by other tools may come back as unsigned 32-bit numbers.
    return static_cast<int>(static_cast<quint32>(v.toLongLong()));
}

QByteArray textBytes(const QString& text) {
    QByteArray b = text.toUtf8();
    if (b.isNull()) {
        b = QByteArray(""); // an empty text is an empty value, not a missing one
    }
    return b;
}

QString bytesText(const QByteArray& bytes) {
    QByteArray b = bytes;
    while (b.endsWith('\0')) {
        b.chop(1);
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString s = utf8(b);
    if (!utf8.hasError()) {
        return s;
    }
    // Texts written by the Windows versions are in the ANSI code page.
    QStringDecoder ansi("windows-1252");
    if (ansi.isValid()) {
        return ansi(b);
    }
    return QString::fromLatin1(b);
}

QByteArray pictureBytes(const QImage& picture) {
    if (picture.isNull()) {
        return QByteArray("");
    }
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    picture.save(&buf, "PNG");
    return out;
}

} // namespace

TDataModuleObject::TDataModuleObject(Database& db) : db_(db) {}

// ---------------------------------------------------------------- names

qint64 TDataModuleObject::nameId(const char* table, QHash<QString, qint64>& cache, const QString& name,
                                 int type) {
    if (open_) {
        const auto it = cache.constFind(key(name));
        if (it != cache.constEnd()) {
            return it.value();
        }
    }
    const QString t = QLatin1String(table);
    // A name is found whatever its case; a server has no NOCASE collation, lower() does the same there.
    const QString match = db_.dialect() == SqlDialect::PostgreSQL ? QStringLiteral("lower(Name)=lower(?)")
                                                                   : QStringLiteral("Name=? COLLATE NOCASE");
    qint64 id = db_.scalar(QStringLiteral("SELECT ID FROM %1 WHERE %2 ORDER BY ID LIMIT 1").arg(t, match), {name});
    if (id < 0) {
        Transaction tr(db_);
        if (type < 0) {
            id = db_.insert(QStringLiteral("INSERT INTO %1 (Name) VALUES (?)").arg(t), {name});
        } else {
            id = db_.insert(QStringLiteral("INSERT INTO %1 (Name, Type) VALUES (?, ?)").arg(t), {name, type});
        }
        tr.commit();
    }
    if (open_) {
        cache.insert(key(name), id);
    }
    return id;
}

qint64 TDataModuleObject::classId(const QString& name) {
    return nameId(classTable, classes_, name, -1);
}

qint64 TDataModuleObject::attributeId(const QString& name, int type) {
    return nameId(attributeTable, attributes_, name, type);
}

// ---------------------------------------------------------------- values

namespace {

std::optional<QVariant> read(const Database& db, const char* table, qint64 user, qint64 cls, qint64 attr) {
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT Value FROM %1 WHERE USERID=? AND ID_CLASS=? AND ID_ATTRIBUTE=? "
                               "ORDER BY ID LIMIT 1")
                    .arg(QLatin1String(table)),
                {user, cls, attr});
    if (q.next()) {
        return q.value(0);
    }
    return std::nullopt;
}

} // namespace

std::optional<TDataModuleObject::Key> TDataModuleObject::cachedKey(qint64 user, const QString& cls,
                                                                   const QString& attr) const {
    if (!cached(user)) {
        return std::nullopt;
    }
    const auto c = classes_.constFind(key(cls));
    const auto a = attributes_.constFind(key(attr));
    if (c == classes_.constEnd() || a == attributes_.constEnd()) {
        return std::nullopt;
    }
    return Key{c.value(), a.value()};
}

void TDataModuleObject::insertValue(const char* table, qint64 user, qint64 cls, qint64 attr,
                                    const QVariant& value) {
    db_.execute(QStringLiteral("INSERT INTO %1 (ID_CLASS, ID_ATTRIBUTE, USERID, Value) VALUES (?, ?, ?, ?)")
                    .arg(QLatin1String(table)),
                {cls, attr, user, value});
}

void TDataModuleObject::writeValue(const char* table, qint64 user, qint64 cls, qint64 attr,
                                   const QVariant& value) {
    Transaction tr(db_);
    const int changed =
        db_.execute(QStringLiteral("UPDATE %1 SET Value=? WHERE USERID=? AND ID_CLASS=? AND ID_ATTRIBUTE=?")
                        .arg(QLatin1String(table)),
                    {value, user, cls, attr});
    if (changed <= 0) {
        insertValue(table, user, cls, attr, value);
    }
    tr.commit();
}

int TDataModuleObject::getInteger(qint64 user, const QString& cls, const QString& attr, int def) {
    if (const std::optional<Key> k = cachedKey(user, cls, attr)) {
        const auto it = ints_.constFind(*k);
        if (it != ints_.constEnd()) {
            return it.value();
        }
    }
    Transaction tr(db_);
    const Key k{classId(cls), attributeId(attr, IntegerType)};
    int result = def;
    if (cached(user)) {
        const auto it = ints_.constFind(k);
        if (it != ints_.constEnd()) {
            result = it.value();
        } else {
            insertValue(intTable, user, k.first, k.second, def);
        }
    } else if (const std::optional<QVariant> v = read(db_, intTable, user, k.first, k.second)) {
        result = toInt32(*v);
    } else {
        insertValue(intTable, user, k.first, k.second, def);
    }
    tr.commit();
    if (cached(user)) {
        ints_.insert(k, result);
    }
    return result;
}

void TDataModuleObject::setInteger(qint64 user, const QString& cls, const QString& attr, int value) {
    Transaction tr(db_);
    const Key k{classId(cls), attributeId(attr, IntegerType)};
    writeValue(intTable, user, k.first, k.second, value);
    tr.commit();
    if (cached(user)) {
        ints_.insert(k, value);
    }
}

bool TDataModuleObject::getBoolean(qint64 user, const QString& cls, const QString& attr, bool def) {
    if (const std::optional<Key> k = cachedKey(user, cls, attr)) {
        const auto it = bits_.constFind(*k);
        if (it != bits_.constEnd()) {
            return it.value();
        }
    }
    Transaction tr(db_);
    const Key k{classId(cls), attributeId(attr, BooleanType)};
    bool result = def;
    if (cached(user)) {
        const auto it = bits_.constFind(k);
        if (it != bits_.constEnd()) {
            result = it.value();
        } else {
            insertValue(bitTable, user, k.first, k.second, QVariant(def));
        }
    } else if (const std::optional<QVariant> v = read(db_, bitTable, user, k.first, k.second)) {
        result = v->toBool();
    } else {
        insertValue(bitTable, user, k.first, k.second, QVariant(def));
    }
    tr.commit();
    if (cached(user)) {
        bits_.insert(k, result);
    }
    return result;
}

void TDataModuleObject::setBoolean(qint64 user, const QString& cls, const QString& attr, bool value) {
    Transaction tr(db_);
    const Key k{classId(cls), attributeId(attr, BooleanType)};
    writeValue(bitTable, user, k.first, k.second, QVariant(value));
    tr.commit();
    if (cached(user)) {
        bits_.insert(k, value);
    }
}

QString TDataModuleObject::getText(qint64 user, const QString& cls, const QString& attr, const QString& def) {
    Transaction tr(db_);
    const qint64 c = classId(cls);
    const qint64 a = attributeId(attr, TextReadType);
    QString result = def;
    if (const std::optional<QVariant> v = read(db_, oleTable, user, c, a)) {
        result = bytesText(v->toByteArray());
    } else {
        insertValue(oleTable, user, c, a, textBytes(def));
    }
    tr.commit();
    return result;
}

void TDataModuleObject::setText(qint64 user, const QString& cls, const QString& attr, const QString& text) {
    Transaction tr(db_);
    const qint64 c = classId(cls);
    const qint64 a = attributeId(attr, TextWrittenType);
    writeValue(oleTable, user, c, a, textBytes(text));
    tr.commit();
}

QImage TDataModuleObject::getPicture(qint64 user, const QString& cls, const QString& attr,
                                     const QImage& def) {
    Transaction tr(db_);
    const qint64 c = classId(cls);
    const qint64 a = attributeId(attr, PictureType);
    QImage result = def;
    if (const std::optional<QVariant> v = read(db_, oleTable, user, c, a)) {
        const QByteArray bytes = v->toByteArray();
        result = bytes.isEmpty() ? QImage() : QImage::fromData(bytes);
    } else {
        insertValue(oleTable, user, c, a, pictureBytes(def));
    }
    tr.commit();
    return result;
}

void TDataModuleObject::setPicture(qint64 user, const QString& cls, const QString& attr,
                                   const QImage& picture) {
    const QByteArray bytes = pictureBytes(picture);
    Transaction tr(db_);
    const qint64 c = classId(cls);
    const qint64 a = attributeId(attr, PictureType);
    writeValue(oleTable, user, c, a, bytes);
    tr.commit();
}

// ---------------------------------------------------------------- open for user

void TDataModuleObject::openForUser(qint64 user) {
    close();
    QHash<QString, qint64> classes, attributes;
    QHash<Key, int> ints;
    QHash<Key, bool> bits;
    // Rows come in id order and the first one of a name or key wins, as the single look-ups do.
    auto names = [this](const char* table, QHash<QString, qint64>& into) {
        QSqlQuery q =
            db_.exec(QStringLiteral("SELECT ID, Name FROM %1 ORDER BY ID").arg(QLatin1String(table)));
        while (q.next()) {
            const QString k = key(q.value(1).toString());
            if (!into.contains(k)) {
                into.insert(k, q.value(0).toLongLong());
            }
        }
    };
    names(classTable, classes);
    names(attributeTable, attributes);
    auto values = [this, user](const char* table, auto& into, auto convert) {
        QSqlQuery q =
            db_.exec(QStringLiteral("SELECT ID_CLASS, ID_ATTRIBUTE, Value FROM %1 WHERE USERID=? ORDER BY ID")
                         .arg(QLatin1String(table)),
                     {user});
        while (q.next()) {
            const Key k{q.value(0).toLongLong(), q.value(1).toLongLong()};
            if (!into.contains(k)) {
                into.insert(k, convert(q.value(2)));
            }
        }
    };
    values(intTable, ints, [](const QVariant& v) { return toInt32(v); });
    values(bitTable, bits, [](const QVariant& v) { return v.toBool(); });
    classes_ = std::move(classes);
    attributes_ = std::move(attributes);
    ints_ = std::move(ints);
    bits_ = std::move(bits);
    openUser_ = user;
    open_ = true;
}

void TDataModuleObject::close() {
    open_ = false;
    openUser_ = -1;
    classes_.clear();
    attributes_.clear();
    ints_.clear();
    bits_.clear();
}
