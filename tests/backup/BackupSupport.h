// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/Cabinet.h"
#include "support/Fixture.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <utility>
#include <vector>

namespace backuptest {

// Every row of every table (BACKUP apart when asked), as text, to compare a database with itself.
inline QStringList dump(Fixture& f, bool withHistory = true) {
    QStringList out;
    QStringList tables;
    {
        QSqlQuery q = f.db().exec(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name"));
        while (q.next()) {
            tables << q.value(0).toString();
        }
    }
    for (const QString& t : tables) {
        if (!withHistory && t.compare(QLatin1String("BACKUP"), Qt::CaseInsensitive) == 0) {
            continue;
        }
        QSqlQuery q = f.db().exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY 1").arg(t));
        while (q.next()) {
            QStringList cells;
            const QSqlRecord r = q.record();
            for (int i = 0; i < r.count(); ++i) {
                cells << q.value(i).toString();
            }
            out << t + QLatin1Char(':') + cells.join(QLatin1Char('|'));
        }
    }
    return out;
}

// Name -> bytes of every plain file of the images folder.
inline QMap<QString, QByteArray> pictures(Fixture& f) {
    QMap<QString, QByteArray> out;
    const QString dir = f.core->imagesFolder();
    for (const QString& n : QDir(dir).entryList(QDir::Files)) {
        QFile file(dir + n);
        if (file.open(QIODevice::ReadOnly)) {
            out.insert(n, file.readAll());
        }
    }
    return out;
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(bytes);
    }
}

inline void writePicture(Fixture& f, const QString& name, const QByteArray& bytes) {
    writeFile(f.core->imagesFolder() + name, bytes);
}

inline QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An archive with the given stored names and contents (a content starting with "@" is the file at
// that path).
inline bool makeCab(const QString& cabPath, const std::vector<std::pair<QString, QByteArray>>& entries) {
    QTemporaryDir src;
    std::vector<Cabinet::Entry> list;
    int i = 0;
    for (const auto& [name, bytes] : entries) {
        QString path;
        if (bytes.startsWith('@')) {
            path = QString::fromUtf8(bytes.mid(1));
        } else {
            path = src.filePath(QString::number(i++));
            writeFile(path, bytes);
        }
        list.push_back({name.toStdString(), QFile::encodeName(path).toStdString()});
    }
    Cabinet::Error error;
    return Cabinet::write(QFile::encodeName(cabPath).toStdString(), list, {}, &error);
}

inline QStringList cabNames(const QString& cabPath) {
    std::vector<Cabinet::Stored> names;
    Cabinet::Error error;
    Cabinet::list(QFile::encodeName(cabPath).toStdString(), &names, &error);
    QStringList out;
    for (const Cabinet::Stored& n : names) {
        out << QString::fromStdString(n.name);
    }
    return out;
}

// Files (recursively) under a folder whose name contains the text.
inline QStringList filesNamed(const QString& root, const QString& part) {
    QStringList found;
    QDir d(root);
    for (const QFileInfo& fi :
         d.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (fi.isDir()) {
            found << filesNamed(fi.absoluteFilePath(), part);
        } else if (fi.fileName().contains(part)) {
            found << fi.absoluteFilePath();
        }
    }
    return found;
}

} // namespace backuptest
