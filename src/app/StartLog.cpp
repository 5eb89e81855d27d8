// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/StartLog.h"

#include <QDateTime>
#include <QFile>

void StartLog::reset() const { QFile::remove(path_); }

void StartLog::trace(const QString& step) const {
    const QDateTime now = QDateTime::currentDateTime();
    const QString line =
        now.toString("dd/MM/yyyy") + "-" + now.toString("hh:mm:ss") + " : " + step + "\n";
    QFile f(path_);
    if (f.open(QIODevice::Append | QIODevice::Text)) {
        f.write(line.toUtf8());
        f.flush();
    }
}

QString StartLog::readAll() const {
    QFile f(path_);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    return QString::fromUtf8(f.readAll());
}
