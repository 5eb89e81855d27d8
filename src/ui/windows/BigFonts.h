#pragma once

class QWidget;

// On a screen that is not 96 dots per inch, tells once that the program is made for normal fonts.
// Returns the new value of the HideBigFontMsg setting.
bool largeFontCheck(QWidget* parent, bool hideBigFontMsg);
bool largeFontCheck(QWidget* parent, bool hideBigFontMsg, int logicalDpiX);
