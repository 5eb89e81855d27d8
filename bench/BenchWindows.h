// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Bench.h"

#include "app/Core.h"
#include "app/windows/TMainForm.h"
#include "ui/windows/WindowContext.h"

#include <QApplication>
#include <QTimer>

#include <memory>

namespace bench {

// The main window as the benches' user has it: 1200 × 800 at the corner of the screen (kept in
// compte.ini, as the program keeps it), shown, with the folder open.
inline std::unique_ptr<TMainForm> openMainForm(Core& core, WindowContext& ctx, qint64 folder) {
    placeWindow(core.ini, 1200, 800);
    core.saveIni();
    auto form = std::make_unique<TMainForm>(ctx);
    form->resize(1200, 800);
    form->show();
    form->OpenFolder(folder, QStringLiteral("Banc d'essai"));
    return form;
}

// Runs answer on the modal window of type W once it is up, as a user who waits for it does.
template <typename W, typename F>
void whenModal(F answer) {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, answer] {
        auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
        if (!w) {
            return;
        }
        timer->stop();
        timer->deleteLater();
        answer(w);
    });
    timer->start(1);
}

} // namespace bench
