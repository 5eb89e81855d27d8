// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "reporting/windows/StatCommands.h"

#include "reporting/windows/TViewBankStat.h"
#include "ui/windows/CommandHost.h"

#include <QAction>

#include <iterator>

void installStatCommands(CommandHost& host) {
    static_assert(std::size(cmd::Stats) == static_cast<std::size_t>(Stats::chartCount),
                  "one menu item per statistic");
    for (int i = 0; i < Stats::chartCount; ++i) {
        const cmd::Action id = cmd::Stats[i];
        QAction* a = host.action(id);
        if (!a) {
            continue;
        }
        const auto chart = static_cast<Stats::Chart>(i);
        QObject::connect(a, &QAction::triggered, host.widget(), hostCommand(host, [&host, chart] {
                             if (!host.context().session.hasFolder()) {
                                 return;
                             }
                             TViewBankStat dlg(host.context(), chart, host.widget());
                             dlg.exec();
                         }));
        host.commandReady({id});
    }
}
