#pragma once

#include <QString>

// Currency signs that the usual fonts lack (the bitcoin sign U+20BF is in neither DejaVu nor Arial)
// are drawn from the symbol font that scripts/setup-deps installs, in place of an empty box: it is put
// after every family the program draws with, for the characters those families do not have.
namespace SymbolFont {

inline constexpr const char* family = "Symbola";

// Once per program, after the application object exists and before anything is drawn.
void install();

} // namespace SymbolFont
