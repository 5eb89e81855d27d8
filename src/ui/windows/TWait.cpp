// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/windows/TWait.h"

#include "ui/windows/PrepareWindow.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

TWait::TWait(QWidget* owner, const QString& task, const QString& message, int total)
    : QDialog(owner), total_(total > 0 ? total : 1) {
    setObjectName(QStringLiteral("TWait"));
    auto* lay = new QVBoxLayout(this);
    task_ = new QLabel(task, this);
    task_->setObjectName(QStringLiteral("Lab_Task"));
    QFont f = task_->font();
    f.setBold(true);
    task_->setFont(f);
    message_ = new QLabel(message, this);
    message_->setObjectName(QStringLiteral("Lab_Msg"));
    back_ = new QFrame(this);
    back_->setObjectName(QStringLiteral("Gauge_Back"));
    back_->setFixedSize(251, 16);
    back_->setFrameShape(QFrame::Box);
    back_->setStyleSheet(QStringLiteral("#Gauge_Back { background: white; border: 1px solid #808080; }"));
    cursor_ = new QFrame(back_);
    cursor_->setObjectName(QStringLiteral("Gauge_Cursor"));
    cursor_->setStyleSheet(QStringLiteral("background: #2a6fd6;"));
    cursor_->setGeometry(0, 0, 0, 16);
    lay->addWidget(task_);
    lay->addWidget(message_);
    lay->addWidget(back_, 0, Qt::AlignHCenter);
    setModal(false);
    prepareWindow(this, QStringLiteral("  ") + task);
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    redraw();
}

void TWait::setTask(const QString& task) {
    task_->setText(task);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TWait::setProgress(int done, int total) {
    total_ = total > 0 ? total : 1;
    done_ = std::clamp(done, 0, total_);
    redraw();
}

void TWait::step() { setProgress(done_ + 1, total_); }

int TWait::gaugeWidth() const { return 251 * done_ / total_; }

void TWait::redraw() {
    cursor_->setGeometry(0, 0, gaugeWidth(), 16);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
