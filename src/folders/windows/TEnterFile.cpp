// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "folders/windows/TEnterFile.h"

#include "ui/windows/DialogButtons.h"
#include "ui/windows/PrepareWindow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

QLabel* caption(QWidget* parent, const char* name, const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setBuddy(buddy);
    return l;
}

} // namespace

TEnterFile::TEnterFile(WindowContext& ctx, QWidget* parent, const ProfileRow& row)
    : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("TEnterFile"));
    resize(420, 300);
    auto* grid = new QGridLayout(this);

    Ed_LoginName = new QLineEdit(row.LoginName.left(Folders::textSize), this);
    Ed_LoginName->setObjectName(QStringLiteral("Ed_LoginName"));
    Ed_LoginName->setMaxLength(Folders::textSize);

    Ed_Password = new QLineEdit(this);
    Ed_Password->setObjectName(QStringLiteral("Ed_Password"));
    Ed_Password->setEchoMode(QLineEdit::Password);
    Ed_Password->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    Ed_Password->setMaxLength(Folders::textSize);

    const bool hasPassword = hasPassword_ = Folders::hasPassword(row);
    Check_RemovePassword = new QCheckBox(QStringLiteral("Supprimer le mot de passe"), this);
    Check_RemovePassword->setObjectName(QStringLiteral("Check_RemovePassword"));
    Check_RemovePassword->setVisible(hasPassword);
    if (hasPassword) {
        Ed_Password->setPlaceholderText(QStringLiteral("inchangé"));
        Ed_Password->setToolTip(QStringLiteral("Laissez vide pour garder le mot de passe actuel"));
    }

    Ed_FullName = new QLineEdit(row.FullName.left(Folders::textSize), this);
    Ed_FullName->setObjectName(QStringLiteral("Ed_FullName"));
    Ed_FullName->setMaxLength(Folders::textSize);

    Ed_Functions = new QPlainTextEdit(this);
    Ed_Functions->setObjectName(QStringLiteral("Ed_Functions"));
    Ed_Functions->setPlainText(row.Functions);
    Ed_Functions->setTabChangesFocus(true);

    isNew_ = row.ID < 0;
    Check_DefaultCategories = new QCheckBox(
        QStringLiteral("Créer les &catégories usuelles (Alimentation, Logement, Transport, Santé...)"), this);
    Check_DefaultCategories->setObjectName(QStringLiteral("Check_DefaultCategories"));
    Check_DefaultCategories->setToolTip(
        QStringLiteral("Le dossier commence avec un classement des dépenses et des recettes, à modifier "
                       "à votre guise ; sans cette case, il n'a aucune catégorie."));
    Check_DefaultCategories->setChecked(isNew_);
    Check_DefaultCategories->setVisible(isNew_);

    int r = 0;
    grid->addWidget(caption(this, "Lab_LoginName", QStringLiteral("Dossier"), Ed_LoginName), r, 0);
    grid->addWidget(Ed_LoginName, r++, 1, 1, 3);
    grid->addWidget(caption(this, "Lab_Password", QStringLiteral("Mot de passe"), Ed_Password), r, 0);
    grid->addWidget(Ed_Password, r++, 1, 1, 3);
    if (hasPassword) {
        grid->addWidget(Check_RemovePassword, r++, 1, 1, 3);
    }
    grid->addWidget(caption(this, "Lab_FullName", QStringLiteral("Propriétaire"), Ed_FullName), r, 0);
    grid->addWidget(Ed_FullName, r++, 1, 1, 3);
    auto* obs = caption(this, "Lab_Functions", QStringLiteral("Observations"), Ed_Functions);
    grid->addWidget(obs, r, 0, Qt::AlignTop);
    grid->addWidget(Ed_Functions, r++, 1, 1, 3);
    grid->setRowStretch(r - 1, 1);
    if (isNew_) {
        grid->addWidget(Check_DefaultCategories, r++, 1, 1, 3);
    }

    okCancelButtons(this, EnterKey::LeftToWindow, Btn_Ok, Btn_Cancel);
    grid->addWidget(Btn_Ok, r, 2);
    grid->addWidget(Btn_Cancel, r, 3);
    grid->setColumnStretch(1, 1);
    prepareWindow(ctx_, this, QStringLiteral("  Dossier"));

    connect(Ed_LoginName, &QLineEdit::textChanged, this, &TEnterFile::updateState);
    connect(Check_RemovePassword, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            Ed_Password->clear();
        }
        updateState();
    });
    // Enter in a one-line field saves, as the " &Ok" button does (and not while it is disabled).
    for (QLineEdit* e : {Ed_LoginName, Ed_Password, Ed_FullName}) {
        connect(e, &QLineEdit::returnPressed, Btn_Ok, &QPushButton::click);
    }
    connect(Btn_Ok, &QPushButton::clicked, this, &TEnterFile::Btn_OkClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &TEnterFile::Btn_CancelClick);
    Ed_LoginName->setFocus();
    updateState();
}

FolderEdit TEnterFile::edit() const {
    FolderEdit e;
    e.LoginName = Ed_LoginName->text().trimmed();
    e.FullName = Ed_FullName->text();
    e.Functions = Ed_Functions->toPlainText();
    e.removePassword = hasPassword_ && Check_RemovePassword->isChecked();
    if (!e.removePassword) {
        e.newPassword = Ed_Password->text();
    }
    e.defaultCategories = isNew_ && Check_DefaultCategories->isChecked();
    return e;
}

void TEnterFile::updateState() {
    Btn_Ok->setEnabled(!Ed_LoginName->text().trimmed().isEmpty());
    Ed_Password->setEnabled(!Check_RemovePassword->isChecked());
}

void TEnterFile::Btn_OkClick() {
    if (!Ed_LoginName->text().trimmed().isEmpty()) {
        accept();
    }
}

void TEnterFile::Btn_CancelClick() {
    reject();
}
