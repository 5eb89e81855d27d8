// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QProgressBar;
class QPushButton;

// The progress window of an import or export: its caption, a gauge and "Annuler". It stays above the
// window that opened it and takes the input while the work runs.
class TNewGauge : public QDialog {
    Q_OBJECT
public:
    TNewGauge(QWidget* owner, const QString& caption);

    void setMaximum(qint64 max);
    void setPosition(qint64 position);
    qint64 position() const { return position_; }
    qint64 maximum() const { return maximum_; }
    bool cancelled() const { return cancelled_; }
    // The progress callback of the exchange routines: moves the gauge, lets the window repaint and
    // answer "Annuler" (false once pressed).
    bool step(qint64 done, qint64 total);

    QLabel* Lab_Caption = nullptr;
    QProgressBar* Gauge = nullptr;
    QPushButton* Btn_Cancel = nullptr;

private:
    qint64 maximum_ = 1, position_ = 0;
    bool cancelled_ = false;
    QElapsedTimer repainted_;
};
