// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>

class QLabel;
class QFrame;

// The wait window of long commands: a task, a message and a gauge of 251 pixels.
class TWait : public QDialog {
    Q_OBJECT
public:
    TWait(QWidget* owner, const QString& task, const QString& message, int total = 1);

    void setTask(const QString& task);
    void setProgress(int done, int total);
    void step(); // one more done
    int done() const { return done_; }
    int total() const { return total_; }
    int gaugeWidth() const; // 251 x done / total

private:
    void redraw();

    QLabel* task_;
    QLabel* message_;
    QFrame* back_;
    QFrame* cursor_;
    int done_ = 0;
    int total_ = 1;
};
