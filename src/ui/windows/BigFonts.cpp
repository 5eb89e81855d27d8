// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/windows/BigFonts.h"

#include "ui/windows/PrepareWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

// Shows a modal notice when the horizontal logical density of the primary screen is not 96, unless
// hide is set. This overload finds the density and the one taking dpi builds the window. The
// result is true when nothing was shown, otherwise the state of the check box.
bool largeFontCheck(QWidget* parent, bool hide) {
    // Nobody can read or close a window on the offscreen platform (tests, headless runs): its screen
    // counts as a normal one.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        return largeFontCheck(parent, hide, 96);
    }
    const QScreen* s = QApplication::primaryScreen();
    // Rounding comes before the exact test against 96, so 96.3 shows nothing while 120 does.
    // Having no screen counts as 96.
    return largeFontCheck(parent, hide, s ? qRound(s->logicalDotsPerInchX()) : 96);
}

bool largeFontCheck(QWidget* parent, bool hide, int dpi) {
    // Densities below 96 bring up the message too.
    if (dpi == 96 || hide) {
        return true;
    }
    // The label, box and button are children of d and die with it, so the box is read before
    // returning.
    QDialog d(parent);
    d.setObjectName(QStringLiteral("TBigFontMsg"));
    auto* lay = new QVBoxLayout(&d);
    auto* text = new QLabel(
        QStringLiteral("Votre système utilise de grandes polices de caractères.\n\n"
                       "Ce logiciel est conçu pour la taille de police normale (96 ppp). "
                       "Pour un meilleur affichage, nous vous conseillons de choisir la taille normale "
                       "et, si besoin, une résolution d'écran plus faible (par exemple 1024x768)."),
        &d);
    text->setObjectName(QStringLiteral("Lab_Msg"));
    text->setWordWrap(true);
    auto* check = new QCheckBox(QStringLiteral("Ne afficher ce message"), &d);
    check->setObjectName(QStringLiteral("Check_Hide"));
    auto* close = new QPushButton(QStringLiteral("&Fermer"), &d);
    close->setObjectName(QStringLiteral("Btn_Close"));
    QObject::connect(close, &QPushButton::clicked, &d, &QDialog::accept);
    lay->addWidget(text);
    lay->addWidget(check);
    lay->addWidget(close, 0, Qt::AlignRight);
    d.resize(420, 200);
    prepareWindow(&d, QStringLiteral("  Détection de grandes polices"));
    d.exec();
    // The result of exec() is not looked at: a ticked box counts the same whether the window is
    // left by the button or by Escape.
    return check->isChecked();
}
