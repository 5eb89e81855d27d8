// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tools/windows/ToolCommands.h"

#include "tools/windows/TAbout.h"
#include "tools/windows/TBankConvNumToLetter.h"
#include "tools/windows/TLoanSimulation.h"
#include "tools/windows/TLoanTable.h"
#include "tools/windows/TProperties.h"
#include "ui/windows/CommandHost.h"
#include "ui/windows/PrepareWindow.h"

#include <QAction>

// Binds five command ids to handlers that build a dialog on the stack and run it modally, so each
// opening starts from a fresh window, destroyed when the handler returns. An id for which the host
// has no action is skipped and not reported ready. The handlers keep host by reference, so it must
// live as long as the connections, which end with host.widget().
void installToolCommands(CommandHost& host) {
    const auto wire = [&host](cmd::Action id, auto open) {
        if (QAction* a = host.action(id)) {
            QObject::connect(a, &QAction::triggered, host.widget(), hostCommand(host, open));
            host.commandReady({id});
        }
    };
    wire(cmd::ToolsWords, [&host] {
        TBankConvNumToLetter dlg(host.context(), host.widget());
        dlg.exec();
    });
    wire(cmd::ToolsLoanTable, [&host] {
        TLoanTable dlg(host.context(), host.widget());
        dlg.exec();
    });
    wire(cmd::ToolsLoanSimulation, [&host] {
        TLoanSimulation dlg(host.context(), host.widget());
        dlg.exec();
    });
    wire(cmd::FileProperties, [&host] {
        if (!host.context().session.hasFolder()) {
            return;
        }
        TProperties dlg(host.context(), host.widget());
        if (dlg.exec() == QDialog::Accepted) {
            // themeText() returns a reference into dlg, so it is used while dlg is still alive.
            host.applyTheme(dlg.themeText());
            applyHints(host.widget(), host.context().session.hints);
        }
    });
    wire(cmd::HelpAbout, [&host] {
        TAbout dlg(host.context(), host.widget());
        dlg.exec();
    });
}
