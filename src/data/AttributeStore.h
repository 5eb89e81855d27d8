// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QHash>
#include <QImage>
#include <QPair>
#include <QString>

#include <optional>
#include <vector>

class Database;

// Per-user settings stored as typed values addressed by (user, class, attribute); user -1 stands for
// the program itself, any other user is a folder id. Integers live in OBJECT_VAL_INT, booleans in
// OBJECT_VAL_BIT, texts (as their UTF-8 bytes) and pictures in OBJECT_VAL_OLE.
//
// Class and attribute names are created on first use; an attribute records the kind of value that
// created it (1 integer, 2 boolean, 5 picture, 6 text first read, 3 text first written), which nothing
// reads back. A value read while missing is stored with the default given, so that later reads return
// that first default even if the caller's default has changed since.
//
// Every write runs in one transaction. Errors come out as DbError.
class TDataModuleObject {
public:
    enum AttributeType {
        IntegerType = 1,
        BooleanType = 2,
        TextWrittenType = 3,
        PictureType = 5,
        TextReadType = 6
    };

    // Pictures are decoded from the stored bytes in memory.
    explicit TDataModuleObject(Database& db);

    int getInteger(qint64 user, const QString& cls, const QString& attr, int def);
    void setInteger(qint64 user, const QString& cls, const QString& attr, int value);
    bool getBoolean(qint64 user, const QString& cls, const QString& attr, bool def);
    void setBoolean(qint64 user, const QString& cls, const QString& attr, bool value);
    QString getText(qint64 user, const QString& cls, const QString& attr, const QString& def);
    void setText(qint64 user, const QString& cls, const QString& attr, const QString& text);
    // Pictures are stored as PNG; any format Qt reads (BMP, JPEG...) is accepted back. A missing value
    // is stored with the default picture (an empty value when the default is a null image).
    QImage getPicture(qint64 user, const QString& cls, const QString& attr, const QImage& def = {});
    void setPicture(qint64 user, const QString& cls, const QString& attr, const QImage& picture);

    // Reads the class and attribute names and the integer and boolean values of one user at once; until
    // close(), integer and boolean look-ups of that user search those rows instead of querying, and
    // writes keep them in step. Opening for another user replaces the rows held.
    void openForUser(qint64 user);
    void close();
    bool isOpenFor(qint64 user) const { return openUser_ == user && open_; }
    bool isOpen() const { return open_; }
    qint64 openUser() const { return openUser_; }

    // Ids of a class or attribute name, created when missing (the type is only recorded at creation).
    qint64 classId(const QString& name);
    qint64 attributeId(const QString& name, int type);

private:
    using Key = QPair<qint64, qint64>; // class id, attribute id
    qint64 nameId(const char* table, QHash<QString, qint64>& cache, const QString& name, int type);
    // The ids of a key from the rows held open for that user, when both names are among them.
    std::optional<Key> cachedKey(qint64 user, const QString& cls, const QString& attr) const;
    void writeValue(const char* table, qint64 user, qint64 cls, qint64 attr, const QVariant& value);
    void insertValue(const char* table, qint64 user, qint64 cls, qint64 attr, const QVariant& value);
    bool cached(qint64 user) const { return open_ && openUser_ == user; }

    Database& db_;
    bool open_ = false;
    qint64 openUser_ = -1;
    // Filled only while open; names are keyed in lower case (look-ups ignore case, as the stored
    // names of older databases may differ in case).
    QHash<QString, qint64> classes_, attributes_;
    QHash<Key, int> ints_;
    QHash<Key, bool> bits_;
};
