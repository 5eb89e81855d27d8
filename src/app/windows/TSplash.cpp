// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/windows/TSplash.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

// Paints a frameless start-up window centred on the primary screen and lets the start-up code move
// its gauge and label through step(). The constructor creates both widgets, so step() can be
// called before the window is shown.
TSplash::TSplash(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("Splash"));
    setFixedSize(370, 170);
    setStyleSheet(QStringLiteral("#Splash { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, "
                                 "stop:0 #3398ff, stop:1 #0050d2); } QLabel { color: white; }"));
    auto* lay = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Cartovanel"), this);
    title->setObjectName(QStringLiteral("Lab_Product"));
    QFont f = title->font();
    f.setPointSize(f.pointSize() + 12);
    f.setBold(true);
    title->setFont(f);
    auto* version = new QLabel(QStringLiteral("Version ") + QStringLiteral(CARTOVANEL_VERSION), this);
    version->setObjectName(QStringLiteral("Lab_Version"));
    info = new QLabel(this);
    info->setObjectName(QStringLiteral("info"));
    barre = new QProgressBar(this);
    barre->setObjectName(QStringLiteral("barre"));
    barre->setTextVisible(false);
    // The gauge takes 0 to 6: step(3) fills half of it, and QProgressBar ignores a value outside
    // the range.
    barre->setRange(0, 6);
    lay->addWidget(title);
    lay->addWidget(version);
    lay->addStretch(1);
    lay->addWidget(info);
    lay->addWidget(barre);
    if (const QScreen* s = QApplication::primaryScreen()) {
        const QRect g = s->availableGeometry();
        move(g.center() - QPoint(width() / 2, height() / 2));
    }
}

void TSplash::step(int progress, const QString& text) {
    barre->setValue(progress);
    // A null text, the default argument, keeps the previous label; an empty but non-null one
    // clears it.
    if (!text.isNull()) {
        info->setText(text);
    }
    if (isVisible()) {
        // Paints at once, since start-up work may keep the event loop from running for a while.
        repaint();
    }
    QApplication::processEvents();
}
