// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/windows/WindowFixture.h"

#include "ui/Placement.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScreen>
#include <QTimer>

void storeNormalPlacement(const QString& compteIni) {
    if (QFile::exists(compteIni)) {
        return;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect r = Placement::centredDefault(screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768));
    QFile f(compteIni);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(QStringLiteral("[Windows]\nLeft=%1\nTop=%2\nWidth=%3\nHeight=%4\n")
                    .arg(r.left())
                    .arg(r.top())
                    .arg(r.width())
                    .arg(r.height())
                    .toUtf8());
    }
}

void whenModal(std::function<void(QWidget*)> f, int timeoutMs) {
    auto* timer = new QTimer(qApp);
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, f, started, timeoutMs] {
        QWidget* w = QApplication::activeModalWidget();
        if (w) {
            timer->stop();
            timer->deleteLater();
            f(w);
        } else if (started->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            qWarning("whenModal: no modal window appeared");
        }
    });
    timer->start(10);
}
