// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/windows/EmptyDatabasePanel.h"

#include "folders/windows/FolderCommands.h"
#include "ui/windows/CommandHost.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QPushButton* startButton(QWidget* parent, const char* name, const QString& text, const QString& hint,
                         bool main) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    QFont f = b->font();
    f.setPixelSize(14);
    f.setBold(main);
    b->setFont(f);
    b->setMinimumHeight(36);
    b->setMinimumWidth(b->fontMetrics().horizontalAdvance(QString(text).remove(QLatin1Char('&'))) + 28);
    // Enter presses the button that has the focus, as Space does.
    b->setAutoDefault(true);
    return b;
}

} // namespace

EmptyDatabasePanel::EmptyDatabasePanel(CommandHost& host, QWidget* parent) : QFrame(parent), host_(host) {
    setObjectName(QStringLiteral("Pan_EmptyDatabase"));
    setVisible(false);
    // The ledger's width is set by the window's columns; this panel takes what it is given and never
    // pushes the account column off a small screen.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 16, 12, 16);
    outer->addStretch(2);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("Img_EmptyDatabase"));
    // The program's own icon, the one its menu entry shows.
    const QIcon appIcon = QApplication::windowIcon();
    icon->setPixmap(appIcon.pixmap(80, 80));
    icon->setVisible(!appIcon.isNull());
    icon->setAlignment(Qt::AlignCenter);
    outer->addWidget(icon);
    outer->addSpacing(8);

    auto* title = new QLabel(QStringLiteral("Aucun dossier pour l'instant"), this);
    title->setObjectName(QStringLiteral("Lab_EmptyDatabaseTitle"));
    QFont tf = title->font();
    tf.setPixelSize(20);
    tf.setBold(true);
    title->setFont(tf);
    title->setAlignment(Qt::AlignCenter);
    outer->addWidget(title);
    outer->addSpacing(6);

    auto* text = new QLabel(
        QStringLiteral(
            "Un dossier réunit vos comptes bancaires, leurs opérations, vos catégories de dépenses "
            "et de recettes et votre budget.\n\nCréez votre propre dossier, ou ouvrez le dossier de "
            "démonstration : un compte courant et un livret sur les douze derniers mois, avec leurs "
            "prélèvements, une échéance et un budget, à explorer et modifier sans risque."),
        this);
    text->setObjectName(QStringLiteral("Lab_EmptyDatabase"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    text->setMaximumWidth(520);
    QFont bf = text->font();
    bf.setPixelSize(14);
    text->setFont(bf);
    auto* textRow = new QHBoxLayout;
    textRow->addStretch(1);
    textRow->addWidget(text, 10);
    textRow->addStretch(1);
    outer->addLayout(textRow);
    outer->addSpacing(18);

    // The menus already take Alt+C (account) and Alt+O (tools): these mnemonics are free.
    Btn_CreateFolder =
        startButton(this, "Btn_CreateFolder", QStringLiteral("Créer un &dossier"),
                    QStringLiteral("Un dossier vide, à votre nom, protégé ou non par un mot de passe"), true);
    Btn_OpenDemonstration = startButton(
        this, "Btn_OpenDemonstration", QStringLiteral("Ouvrir le dossier de dé&monstration"),
        QStringLiteral("Le dossier « Démonstration », rempli d'un an d'opérations fictives"), false);
    // Side by side where there is room, one above the other, of one width, in a narrow ledger.
    const int width = std::max(Btn_CreateFolder->minimumWidth(), Btn_OpenDemonstration->minimumWidth());
    Btn_CreateFolder->setMinimumWidth(width);
    Btn_OpenDemonstration->setMinimumWidth(width);
    buttons_ = new QBoxLayout(QBoxLayout::LeftToRight);
    buttons_->setSpacing(12);
    buttons_->addWidget(Btn_CreateFolder, 0, Qt::AlignHCenter);
    buttons_->addWidget(Btn_OpenDemonstration, 0, Qt::AlignHCenter);
    outer->addLayout(buttons_);
    outer->addStretch(3);
    setTabOrder(Btn_CreateFolder, Btn_OpenDemonstration);

    connect(Btn_CreateFolder, &QPushButton::clicked, this, &EmptyDatabasePanel::Btn_CreateFolderClick);
    connect(Btn_OpenDemonstration, &QPushButton::clicked, this,
            &EmptyDatabasePanel::Btn_OpenDemonstrationClick);
}

void EmptyDatabasePanel::Btn_CreateFolderClick() {
    // The file menu's own command, so that both ways of creating a folder stay one.
    if (QAction* create = host_.action(cmd::FileCreate); create && create->isEnabled()) {
        create->trigger();
    }
}

void EmptyDatabasePanel::Btn_OpenDemonstrationClick() {
    openDemonstrationFolder(host_);
}

void EmptyDatabasePanel::showEvent(QShowEvent* e) {
    QFrame::showEvent(e);
    // A first start answers the keyboard at once.
    Btn_CreateFolder->setFocus();
}

void EmptyDatabasePanel::resizeEvent(QResizeEvent* e) {
    QFrame::resizeEvent(e);
    const QMargins m = contentsMargins() + layout()->contentsMargins();
    const int sideBySide = 2 * Btn_CreateFolder->minimumWidth() + buttons_->spacing() + m.left() + m.right();
    buttons_->setDirection(width() >= sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}
