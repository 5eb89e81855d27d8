// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "data/AppError.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/WindowContext.h"

#include <utility>

// Runs body; a failure escaping it is shown in an error box over window, its French text with the
// driver's or the system's words as details, so that a command that failed half-way tells the user
// instead of ending the event loop's handler. A command the user stopped shows nothing. False after a
// failure or a stop.
template <class Body>
bool runGuarded(Dialogs& dialogs, QWidget* window, Body&& body) {
    try {
        std::forward<Body>(body)();
        return true;
    } catch (const Cancellation&) {
        return false;
    } catch (const AppError& e) {
        dialogs.error(window, e.text(), e.detail());
        return false;
    }
}
