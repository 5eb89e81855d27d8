// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>

#include <cmath>

// Small builders shared by the main window's parts.
namespace parts {

// The font in which a figure fits a width whole: the given one, else smaller down to 8 pixels. An
// amount is never cut; it takes a smaller size instead.
inline QFont fittedFont(QFont f, const QString& text, int width) {
    while (f.pixelSize() > 8 && std::ceil(QFontMetricsF(f).horizontalAdvance(text)) > width) {
        f.setPixelSize(f.pixelSize() - 1);
    }
    return f;
}

inline QLabel* label(QWidget* parent, const char* name, const QString& text = {}) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

inline QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// A section title bar ("GRAND LIVRE", "COMPTE BANQUE") in the given bold font.
inline QLabel* sectionTitle(QWidget* parent, const char* name, const QString& text, const QFont& bold) {
    QLabel* l = label(parent, name, text);
    QFont f = bold;
    f.setPixelSize(15);
    l->setFont(f);
    l->setFixedHeight(28);
    l->setContentsMargins(8, 0, 8, 0);
    l->setAutoFillBackground(true);
    return l;
}

// A button of a bar under a list; it may narrow down to its caption on a small window.
inline QPushButton* barButton(QWidget* parent, const char* name, const QString& text) {
    QPushButton* b = button(parent, name, text);
    b->setMinimumHeight(26);
    b->setMinimumWidth(b->fontMetrics().horizontalAdvance(text) + 14);
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return b;
}

} // namespace parts
