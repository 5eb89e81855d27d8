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
// user types again in the same dialog, until it is right or cancelled. With a wait, " &Ok" stays disabled
// for as many seconds as it says after a wrong password, and a click before that says to wait.
class TEnterPassWord : public QDialog {
    Q_OBJECT
public:
    using Check = std::function<bool(const QString& typed)>;
    // Seconds to wait before the next check (0: at once).
    using Wait = std::function<int()>;
    TEnterPassWord(WindowContext& ctx, QWidget* parent, Check check = {}, Wait wait = {});

    QString password() const;

    void Btn_OkClick();
    void Btn_CancelClick();

private:
    void updateState();
    void holdOk(int seconds);

    WindowContext& ctx_;
    Check check_;
    Wait wait_;
    bool holding_ = false;
    QLineEdit* Ed_PassWord = nullptr;
    QPushButton* Btn_Ok = nullptr;
    QPushButton* Btn_Cancel = nullptr;
};
