// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QTime>
#include <QWidget>

class QTimer;

// The small analogue clock of the left bar: hour, minute and second hands, redrawn every second.
class AnalogClock : public QWidget {
    Q_OBJECT
public:
    explicit AnalogClock(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {96, 96}; }
    // The time drawn; a null time follows the system clock.
    void setTime(const QTime& t) {
        fixed_ = t;
        update();
    }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QTimer* timer_;
    QTime fixed_;
};
