// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/windows/WindowContext.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTextBrowser;

// "  À propos": the program's name and version, its licence, and the libraries it is built on with
// their own licences and, where the running library tells it, their versions.
class TAbout : public QDialog {
    Q_OBJECT
public:
    TAbout(WindowContext& ctx, QWidget* parent);

    // The text of Memo_Libraries, as HTML.
    static QString librariesText(const QString& sqliteVersion);

private:
    QLabel* Lab_Version = nullptr;
    QLabel* Lab_Licence = nullptr;
    QTextBrowser* Memo_Libraries = nullptr;
    QPushButton* Btn_Close = nullptr;
};
