// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/Rows.h"
#include "folders/Folders.h"
#include "ui/windows/WindowContext.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "  Dossier": name, password, owner and remarks of one folder. The stored password is never put
// back in the field: left empty it stays as it is, and Check_RemovePassword takes it away.
class TEnterFile : public QDialog {
    Q_OBJECT
public:
    // row: the folder being edited, or a new row (ID -1).
    TEnterFile(WindowContext& ctx, QWidget* parent, const ProfileRow& row);

    FolderEdit edit() const;

    void Btn_OkClick();
    void Btn_CancelClick();

private:
    void updateState();

    WindowContext& ctx_;
    bool hasPassword_ = false;
    bool isNew_ = false;
    QLineEdit* Ed_LoginName = nullptr;
    QLineEdit* Ed_Password = nullptr;
    QCheckBox* Check_RemovePassword = nullptr;
    // A new folder only: start with the default category tree (on by default).
    QCheckBox* Check_DefaultCategories = nullptr;
    QLineEdit* Ed_FullName = nullptr;
    QPlainTextEdit* Ed_Functions = nullptr;
    QPushButton* Btn_Ok = nullptr;
    QPushButton* Btn_Cancel = nullptr;
};
