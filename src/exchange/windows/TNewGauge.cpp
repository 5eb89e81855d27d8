// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "exchange/windows/TNewGauge.h"

#include "ui/windows/PrepareWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

// Shows how far a long task has got and lets the user stop it, without a thread of its own. The
// task calls step() as it goes, which rescales and moves the bar, shows the window if needed and
// processes waiting events from time to time. A click on "Annuler" only sets cancelled_; step()
// then returns false, and the task has to stop itself.
TNewGauge::TNewGauge(QWidget* owner, const QString& caption) : QDialog(owner) {
    setObjectName(QStringLiteral("TNewGauge"));
    setWindowModality(Qt::ApplicationModal);
    auto* lay = new QVBoxLayout(this);
    Lab_Caption = new QLabel(caption, this);
    Lab_Caption->setObjectName(QStringLiteral("Lab_Caption"));
    lay->addWidget(Lab_Caption);
    Gauge = new QProgressBar(this);
    Gauge->setObjectName(QStringLiteral("Gauge"));
    Gauge->setMinimumWidth(320);
    Gauge->setRange(0, 1000);
    Gauge->setValue(0);
    lay->addWidget(Gauge);
    auto* row = new QHBoxLayout;
    row->addStretch();
    Btn_Cancel = new QPushButton(QStringLiteral(" &Annuler"), this);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    row->addWidget(Btn_Cancel);
    lay->addLayout(row);
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] {
        cancelled_ = true;
        Btn_Cancel->setEnabled(false);
    });
    prepareWindow(this, caption);
}

void TNewGauge::setMaximum(qint64 max) {
    // At least 1, because setPosition() divides by it.
    maximum_ = std::max<qint64>(1, max);
    setPosition(position_);
}

void TNewGauge::setPosition(qint64 position) {
    // Clamped first, so 2500 out of 2000 shows a full bar; 250 gives 125 thousandths.
    position_ = std::clamp<qint64>(position, 0, maximum_);
    // The bar counts in thousandths, so that a million lines fit its int range.
    Gauge->setValue(static_cast<int>(position_ * 1000 / maximum_));
}

bool TNewGauge::step(qint64 done, qint64 total) {
    if (total != maximum_) {
        setMaximum(total);
    }
    setPosition(done);
    if (!isVisible()) {
        show();
    }
    // Repainting for each call would cost more than the work itself on a large file.
    if (!repainted_.isValid() || repainted_.elapsed() >= 50 || done >= total) {
        // The last call gets here whatever the time elapsed, so the full bar is painted.
        QApplication::processEvents();
        repainted_.restart();
    }
    return !cancelled_;
}
