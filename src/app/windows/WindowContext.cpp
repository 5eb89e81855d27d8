// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/windows/WindowContext.h"

#include "app/Core.h"

// Gathers the program core's services and the given dialogs into the context that windows work
// with. The two lambdas keep a reference to core, which must therefore outlive the context and its
// copies.
WindowContext makeWindowContext(Core& core, Dialogs& dialogs) {
    // Values are matched by position, so their order must follow WindowContext; core.session is
    // passed for two members in a row.
    return WindowContext{core.db,
                         core.session,
                         core.session,
                         core.dm1,
                         core.bank,
                         core.obj,
                         core.clock(),
                         core.paths,
                         core.ini,
                         core.dbIni,
                         core.log,
                         dialogs,
                         [&core] { return core.backupContext(); },
                         core.stopRequested,
                         [&core](const DbIni& settings, const QString& password) {
                             core.reopenDatabase(settings, password);
                         }};
}
