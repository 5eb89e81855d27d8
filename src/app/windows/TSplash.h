// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

// The start-up splash: product, version, the gauge `barre` and the step label `info`.
class TSplash : public QWidget {
    Q_OBJECT
public:
    explicit TSplash(QWidget* parent = nullptr);
    void step(int progress, const QString& text = QString());
    QProgressBar* barre;
    QLabel* info;
};
