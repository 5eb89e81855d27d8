// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QHash>
#include <QStringList>
#include <QString>

#include <vector>

class TDataModuleObject;

// The window colour theme of a folder.
//
// Theme text format (stored as Properties/StringList, applied by the main window): one line per entry,
// lines separated by "\n" (a "\r\n" is accepted on reading), each "Name=Value".
//   - every theme item without a bold flag: "<Item>=<colour>", e.g. "BankAccountTitle=clWhite";
//   - each of the eight grid column items: "<Item>Color=<colour>" and "<Item>Bold=true" or "=false",
//     e.g. "BankOperationGridTitleColor=clBlack", "BankOperationGridTitleBold=true".
// A colour is a standard name (clBlack, clMaroon, clGreen, clOlive, clNavy, clPurple, clTeal, clGray,
// clSilver, clRed, clLime, clYellow, clBlue, clFuchsia, clAqua, clWhite) when the value is exactly one
// of them, otherwise "$" and eight upper-case hexadecimal digits 00BBGGRR (red in the low byte), e.g.
// "$00EBA789". Items appear in the order of items().
namespace Theme {

struct Item {
    const char* name;
    quint32 color; // 0x00BBGGRR
    bool hasBold;  // the eight grid columns carry a bold flag too
    bool bold;
};

const std::vector<Item>& items();
const Item* item(const QString& name); // nullptr when the name is no theme item

// "clBlack", "clWhite"... where a standard name exists, else "$00BBGGRR".
QString colorText(quint32 bgr);
// Reads back what colorText() writes (names in any case, "$" hexadecimal, or a decimal number);
// false when the text is no colour.
bool parseColor(const QString& text, quint32* bgr);
// The same value as a Qt colour (red in the low byte of bgr).
inline quint32 toRgb(quint32 bgr) {
    return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}

// The theme text of the default colours.
QString defaultText();
// Builds the folder's theme from its attributes (storing the defaults of the missing ones), stores it
// as Properties/StringList of the folder and returns the text.
QString build(TDataModuleObject& store, qint64 folder);
// When a folder closes its theme text becomes the program's (user -1).
void copyToProgram(TDataModuleObject& store, qint64 folder);
// The theme text of user -1, or the one of the default colours when that is empty.
QString programTheme(TDataModuleObject& store);

// One theme as colours by item name, with the defaults for what the text lacks.
struct Colors {
    QHash<QString, quint32> color;
    QHash<QString, bool> bold;
    quint32 of(const QString& item) const;  // 0 for a name that is no item and not in the text
    bool boldOf(const QString& item) const; // false likewise
};
Colors parse(const QString& text);
// The program's own colours.
Colors defaults();
// The folder's colours from its attributes (storing the defaults of the missing ones).
Colors read(TDataModuleObject& store, qint64 folder);
// Stores every colour and bold flag as the folder's attributes, then its theme text as
// Properties/StringList, and returns that text. Items missing from colors are stored as 0 / false:
// callers pass a whole theme (read(), defaults()).
QString save(TDataModuleObject& store, qint64 folder, const Colors& colors);

} // namespace Theme
