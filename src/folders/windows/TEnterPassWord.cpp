// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "folders/windows/TEnterPassWord.h"

#include "folders/Folders.h"
#include "ui/windows/DialogButtons.h"
#include "ui/windows/GuardedCommand.h"
#include "ui/windows/PrepareWindow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

TEnterPassWord::TEnterPassWord(WindowContext& ctx, QWidget* parent, Check check, Wait wait)
    : QDialog(parent), ctx_(ctx), check_(std::move(check)), wait_(std::move(wait)) {
    setObjectName(QStringLiteral("TEnterPassWord"));
    auto* lay = new QGridLayout(this);
    auto* label = new QLabel(QStringLiteral("Saisissez le mot de passe"), this);
    label->setObjectName(QStringLiteral("Lab_PassWord"));
    Ed_PassWord = new QLineEdit(this);
    Ed_PassWord->setObjectName(QStringLiteral("Ed_PassWord"));
    Ed_PassWord->setEchoMode(QLineEdit::Password);
    // Every typed character shows as '*', whatever the style's own bullet.
    Ed_PassWord->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    Ed_PassWord->setMaxLength(Folders::textSize);
    Ed_PassWord->setMinimumWidth(220);
    label->setBuddy(Ed_PassWord);
    lay->addWidget(label, 0, 0, 1, 3);
    lay->addWidget(Ed_PassWord, 1, 0, 1, 3);
    okCancelButtons(this, EnterKey::LeftToWindow, Btn_Ok, Btn_Cancel);
    lay->addWidget(Btn_Ok, 2, 1);
    lay->addWidget(Btn_Cancel, 2, 2);
    lay->setColumnStretch(0, 1);
    prepareWindow(ctx_, this, QStringLiteral("  Identification"));

    connect(Ed_PassWord, &QLineEdit::textChanged, this, &TEnterPassWord::updateState);
    // A disabled " &Ok" ignores the click, so Enter in an empty field does nothing.
    connect(Ed_PassWord, &QLineEdit::returnPressed, Btn_Ok, &QPushButton::click);
    connect(Btn_Ok, &QPushButton::clicked, this, &TEnterPassWord::Btn_OkClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &TEnterPassWord::Btn_CancelClick);
    Ed_PassWord->setFocus();
    updateState();
}

QString TEnterPassWord::password() const {
    return Ed_PassWord->text();
}

void TEnterPassWord::updateState() {
    Btn_Ok->setEnabled(!Ed_PassWord->text().isEmpty() && !holding_);
}

void TEnterPassWord::holdOk(int seconds) {
    holding_ = true;
    updateState();
    QTimer::singleShot(seconds * 1000, this, [this] {
        holding_ = false;
        updateState();
    });
}

void TEnterPassWord::Btn_OkClick() {
    if (Ed_PassWord->text().isEmpty()) {
        return;
    }
    if (wait_) {
        if (const int s = wait_(); s > 0) {
            ctx_.dialogs.information(this, QStringLiteral("Trop d'essais manqués : attendez %1 avant de "
                                                          "recommencer.")
                                               .arg(s == 1 ? QStringLiteral("1 seconde")
                                                           : QStringLiteral("%1 secondes").arg(s)));
            holdOk(s);
            return;
        }
    }
    if (check_) {
        bool right = false;
        // The check reads (and may rehash) the stored password: a database failure ends the dialog.
        if (!runGuarded(ctx_.dialogs, this, [&] { right = check_(Ed_PassWord->text()); })) {
            reject();
            return;
        }
        if (!right) {
            ctx_.dialogs.information(this, QStringLiteral("Mot de passe incorrect !"));
            Ed_PassWord->clear();
            Ed_PassWord->setFocus();
            if (wait_) {
                if (const int s = wait_(); s > 0) {
                    holdOk(s);
                }
            }
            return;
        }
    }
    accept();
}

void TEnterPassWord::Btn_CancelClick() {
    reject();
}
