// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class QWidget;

// On a screen that is not 96 dots per inch, tells once that the program is made for normal fonts.
// Returns the new value of the HideBigFontMsg setting. The two-argument form takes the primary screen's
// resolution (96 on the offscreen platform, where no window can be answered).
bool largeFontCheck(QWidget* parent, bool hideBigFontMsg);
bool largeFontCheck(QWidget* parent, bool hideBigFontMsg, int logicalDpiX);
