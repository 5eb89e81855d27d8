// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/windows/AnalogClock.h"

#include <QPainter>
#include <QTimer>

#include <algorithm>

// Repaints a whole clock face at each one-second tick, or at once when setTime is called. No hand
// position is kept: the painting derives all angles from the time it reads.
AnalogClock::AnalogClock(QWidget* parent) : QWidget(parent), timer_(new QTimer(this)) {
    setObjectName(QStringLiteral("AnalogClock"));
    setMinimumSize(72, 72);
    connect(timer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    timer_->start(1000);
}

void AnalogClock::paintEvent(QPaintEvent*) {
    // A default QTime is invalid, which selects the system clock.
    const QTime t = fixed_.isValid() ? fixed_ : QTime::currentTime();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int side = std::min(width(), height());
    p.translate(width() / 2.0, height() / 2.0);
    // The face is drawn in a 200-unit square around the centre; a 96-pixel widget scales it by
    // 0.48.
    p.scale(side / 200.0, side / 200.0);

    const QColor ink = palette().color(QPalette::WindowText);
    p.setPen(QPen(ink.lighter(160), 3));
    p.setBrush(palette().color(QPalette::Base));
    p.drawEllipse(QPointF(0, 0), 94, 94);
    p.setPen(QPen(ink, 4, Qt::SolidLine, Qt::RoundCap));
    // Twelve turns of 30 degrees bring the painter back upright, which the hands rely on.
    for (int i = 0; i < 12; ++i) {
        p.drawLine(QPointF(0, -82), QPointF(0, i % 3 == 0 ? -68 : -74));
        p.rotate(30);
    }
    const auto hand = [&p](double degrees, double length, double width, const QColor& c) {
        p.save();
        p.rotate(degrees);
        p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, 12), QPointF(0, -length));
        p.restore();
    };
    // At 15:30:00 the hour hand stands at 30 x 3.5 = 105 degrees and the minute hand at 180.
    hand(30.0 * ((t.hour() % 12) + t.minute() / 60.0), 48, 8, ink);
    hand(6.0 * (t.minute() + t.second() / 60.0), 70, 5, ink);
    hand(6.0 * t.second(), 78, 2, QColor(0xC6, 0x28, 0x28));
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(QPointF(0, 0), 6, 6);
}
