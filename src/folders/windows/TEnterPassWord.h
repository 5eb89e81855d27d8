// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ui/windows/WindowContext.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

#include <functional>

// "  Identification": the password of the folder being opened, typed masked. With a check, " &Ok"
// closes the dialog only on the right password: a wrong one says "Mot de passe incorrect !" and the
// user types again in the same dialog, until it is right or cancelled.
class TEnterPassWord : public QDialog {
    Q_OBJECT
public:
    using Check = std::function<bool(const QString& typed)>;
    TEnterPassWord(WindowContext& ctx, QWidget* parent, Check check = {});

    QString password() const;

    void Btn_OkClick();
    void Btn_CancelClick();

private:
    void updateState();

    WindowContext& ctx_;
    Check check_;
    QLineEdit* Ed_PassWord = nullptr;
    QPushButton* Btn_Ok = nullptr;
    QPushButton* Btn_Cancel = nullptr;
};
