// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>

// Shown once when the database library is missing or too old: the page html/mdac.htm of the data root.
class TMdacMsg : public QDialog {
    Q_OBJECT
public:
    TMdacMsg(const QString& pagePath, QWidget* parent = nullptr);
};
