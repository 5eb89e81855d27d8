// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "support/Fixture.h"
#include "support/windows/ScriptedDialogs.h"
#include "ui/windows/WindowContext.h"

#include <functional>
#include <memory>

class QString;
class QWidget;

// Any core fixture with what a window needs on top: the scripted Dialogs service and the context
// windows are made with. The context goes before the core it points to.
// Where a main window made on this data root opens: as a window left at 800 x 600 in the middle of the
// screen, so that tests size it as they please (a first start would open it maximised). Only the
// placement is written: every other setting of compte.ini stays at its first-start default.
void storeNormalPlacement(const QString& compteIni);

template <class Base> struct WithWindows : Base {
    WithWindows() : ctx(std::make_unique<WindowContext>(makeWindowContext(*this->core, dialogs))) {
        storeNormalPlacement(this->core->paths.compteIni());
    }

    ScriptedDialogs dialogs;
    std::unique_ptr<WindowContext> ctx;
};

using WindowFixture = WithWindows<Fixture>;

// Runs f once the next modal window is up (from a queued call), then returns; for driving dialogs
// that a command opens with exec().
void whenModal(std::function<void(QWidget*)> f, int timeoutMs = 5000);
