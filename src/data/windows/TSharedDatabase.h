// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "app/Config.h"

#include <QDialog>

class Dialogs;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// "Base de données partagée...": where the folders live, this computer's file or a PostgreSQL server
// shared by the household's computers. What is saved goes to db.ini (never a password: one typed here
// serves the connection test and the reopening, and is then forgotten); the program uses it at its next
// start, or at once when the caller reopens the database.
class TSharedDatabase : public QDialog {
    Q_OBJECT
public:
    TSharedDatabase(const DbIni& current, QString dbIniPath, Dialogs& dialogs, QWidget* parent = nullptr);

    // The settings as the fields give them.
    DbIni settings() const;
    // The password typed, for a reopening now; empty when none was.
    QString password() const;

public Q_SLOTS:
    void Btn_TestClick();
    void Btn_OkClick();

private:
    void providerChanged();

    DbIni current_;
    QString dbIniPath_;
    Dialogs& dialogs_;
    QComboBox* Cb_Provider = nullptr;
    QLineEdit* Ed_Host = nullptr;
    QSpinBox* Ed_Port = nullptr;
    QLineEdit* Ed_Database = nullptr;
    QLineEdit* Ed_User = nullptr;
    QComboBox* Cb_SslMode = nullptr;
    QLineEdit* Ed_Password = nullptr;
    QLabel* Lbl_File = nullptr;
    QPushButton* Btn_Test = nullptr;
    QPushButton* Btn_Ok = nullptr;
    QPushButton* Btn_Cancel = nullptr;
};
