// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// The start-up trace: one line per step, "dd/MM/yyyy-hh:mm:ss : step", written at once so that a
// crash leaves the number of the last step reached.
class StartLog {
public:
    explicit StartLog(QString path) : path_(std::move(path)) {}

    void reset() const;                      // deletes the file
    void trace(const QString& step) const;   // appends one line
    QString readAll() const;
    const QString& path() const { return path_; }

private:
    QString path_;
};
