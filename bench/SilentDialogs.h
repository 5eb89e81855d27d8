// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/windows/Dialogs.h"

#include <QStringList>

// The benches drive real windows: their dialogs answer nothing and record what was said, so that a bench
// can check what the user would have read.
class SilentDialogs : public Dialogs {
public:
    void information(QWidget*, const QString& text) override { informations << text; }
    void error(QWidget*, const QString& text) override { errors << text; }
    bool confirm(QWidget*, const QString&) override { return false; }
    // A question with buttons of its own is closed without an answer, unless a bench gives one.
    int ask(QWidget*, const QString&, const QStringList&, int) override { return askAnswer; }
    QString openFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> askText(QWidget*, const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    bool openUrl(const QUrl&) override { return false; }
    bool choosePrinter(QWidget*, QPrinter&) override { return false; }

    QStringList informations, errors;
    int askAnswer = -1;
};
